// The comparison measures and compare functions of the standard model and its winner search.
#include "ClusterTestModels.h"

#include "clustereval/StandardClusteringModel.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace comparison_measures_test {

using namespace clustertest;
using SCM = StandardClusteringModel;

TEST(ComparisonMeasures, WeightedDistancesTable) {
    SCM model;
    const std::vector<double> centre{0.0, 0.0};
    const std::vector<double> x{1.0, 1.0};
    const std::vector<double> w{2.0, 1.0};
    EXPECT_EQ(model.SquaredEDistance(centre, x, w), 3.0);
    EXPECT_EQ(model.EDistance(centre, x, w), std::sqrt(3.0));
    EXPECT_EQ(model.CityBlock(centre, x, w), 3.0);
    EXPECT_EQ(model.Chebychev(centre, x, w), 2.0);
    EXPECT_EQ(model.Chebychev({}, {}, {}), 0.0);
    int p = 3;
    model.SetParameterForMinkowski(p);
    EXPECT_DOUBLE_EQ(model.Minkowski(centre, {1.0, 2.0}), std::pow(9.0, 1.0 / 3.0));
}

TEST(ComparisonMeasures, CompareFunctions) {
    EXPECT_EQ(SCM::GaussSim(2.5, 2.5, 0.1), 1.0);
    EXPECT_EQ(SCM::GaussSim(0.0, 1.0, 1.0), 0.5);
    EXPECT_EQ(SCM::Delta(1.0, 1.0 + 1e-15), 0.0);
    EXPECT_EQ(SCM::Equal(1.0, 1.0 + 1e-15), 1.0);
    EXPECT_EQ(SCM::Delta(1.0, 1.5), 1.0);
    EXPECT_EQ(SCM::Equal(1.0, 1.5), 0.0);
    EXPECT_EQ(SCM::AbsDiff(-1.0, 2.0), 3.0);
}

TEST(ComparisonMeasures, BinarySimilarities) {
    SCM model;
    const std::vector<double> centre{1, 0, 1, 0.5};
    const std::vector<double> x{1, 1, 0, 0.5};
    EXPECT_DOUBLE_EQ(model.SimpleMatching(centre, x), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(model.Jaccard(centre, x), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(model.Tanimoto(centre, x), 1.0 / 5.0);
    EXPECT_EQ(model.Jaccard({0, 0, 0}, {0, 0, 0}), 0.0);
    EXPECT_EQ(model.SimpleMatching({0.5}, {0.5}), 0.0);
    // c: a00 counts 1, a11 counts 2; d: every pair counts 1.
    std::vector<std::vector<int>> c{{1, 0}, {0, 2}};
    std::vector<std::vector<int>> d{{1, 1}, {1, 1}};
    model.SetBinarySimilarityParameter(c, d);
    EXPECT_DOUBLE_EQ(model.BinarySimilarity({1, 1, 0, 0}, {1, 0, 0, 1}), 3.0 / 4.0);
    std::vector<std::vector<int>> zero{{0, 0}, {0, 0}};
    model.SetBinarySimilarityParameter(c, zero);
    EXPECT_EQ(model.BinarySimilarity({1}, {1}), 0.0);
}

// Compare functions by position: entries beyond the list use absDiff, scales beyond theirs 1;
// the table function reads the matrix through the position-to-field map, and a cell outside the
// matrix is 0.
TEST(ComparisonMeasures, CompareFunctionListsAndTheTable) {
    SCM model;
    Configure(model, {Continuous("x"), Categorical("g", {"A", "B", "C"})}, 1);
    ASSERT_EQ(model.GetPositionFields(), (std::vector<int>{0, 1, 1, 1}));
    model.SetCompareFunctionType({SCM::kGaussSim});
    const std::vector<double> w(4, 1.0);
    // Position 0: gaussSim with scale 1 (no scale list), the others absDiff.
    EXPECT_DOUBLE_EQ(model.CityBlock({0, 0, 0, 0}, {1, 2, 0, 0}, w), 0.5 + 2.0);
    model.SetMatrix({{0.0, 7.0}, {5.0, 9.0}});
    model.SetCompareFunctionType({SCM::kTable, SCM::kTable});
    // Position 0: cell (field of 0, field of 2) = (0, 1) = 7; position 1: (field of 3, field
    // of 9, a position outside the map) = (1, 0) = 5.
    EXPECT_EQ(model.CityBlock({0, 3, 0, 0}, {2, 9, 0, 0}, w), 7.0 + 5.0);
    model.SetMatrix({{1.0}});
    EXPECT_EQ(model.Table(1.0, 2.0), 0.0);
    EXPECT_EQ(model.Table(0.0, 0.9), 1.0);
    // A code outside the table of compare functions adds nothing.
    model.SetCompareFunctionType({static_cast<SCM::CompareFunctionType>(9)});
    EXPECT_EQ(model.SquaredEDistance({0, 0, 0, 0}, {5, 1, 0, 0}, w), 1.0);
}

TEST(ComparisonMeasures, ConstructorChoosesEuclideanWithPTwo) {
    const SCM model;
    EXPECT_EQ(model.GetComparisonType(), SCM::kEuclidean);
    EXPECT_EQ(model.GetParameterForMinkowski(), 2);
    EXPECT_EQ(model.GetSetEncValue(), 0.7071067811865476);
}

// Standard models of two continuous fields without normalisation.
struct TwoFieldModel {
    explicit TwoFieldModel(const std::vector<std::vector<double>>& centres) {
        Configure(model, {Continuous("a"), Continuous("b")}, static_cast<int>(centres.size()));
        model.SetClusterCenters(centres);
    }
    std::string Winner(double a, double b, double* best = nullptr) {
        const CaseRecord record = Numbers({{"a", a}, {"b", b}});
        EXPECT_TRUE(model.GetScore(&record, result, false).IsOK());
        if (best != nullptr) *best = result->GetConfidence();
        return result->GetPrediction()->GetString();
    }
    ~TwoFieldModel() { delete result; }
    SCM model;
    ScoreResult* result = nullptr;
};

TEST(ComparisonMeasures, FirstOfEqualCentresWins) {
    TwoFieldModel equal({{1, 0}, {-1, 0}, {0, 5}});
    EXPECT_EQ(equal.Winner(0, 0), "c0");
    // Every similarity 0: the first centre wins with confidence 0.
    TwoFieldModel similar({{0.5, 0.5}, {0.5, 0.5}});
    similar.model.SetComparisonType(SCM::kJaccard);
    double best = -1;
    EXPECT_EQ(similar.Winner(1, 1, &best), "c0");
    EXPECT_EQ(best, 0.0);
    // The most similar centre wins under a similarity measure.
    TwoFieldModel binary({{0, 0}, {1, 1}, {1, 0}});
    binary.model.SetComparisonType(SCM::kSimpleMatching);
    EXPECT_EQ(binary.Winner(1, 1, &best), "c1");
    EXPECT_EQ(best, 1.0);
}

TEST(ComparisonMeasures, WeightsArePaddedForGood) {
    TwoFieldModel padded({{0, 0}, {3, 3}});
    padded.model.SetComparisonType(SCM::kSquaredEuclidean);
    padded.model.SetFieldWeight({4.0});
    double best = 0;
    EXPECT_EQ(padded.Winner(1, 1, &best), "c0");
    EXPECT_EQ(best, 5.0);
    EXPECT_EQ(padded.model.GetFieldWeight(), (std::vector<double>{4.0, 1.0}));
}

TEST(ComparisonMeasures, RefusedCaseLeavesNothingOfTheLastOne) {
    TwoFieldModel model({{0, 0}, {3, 4}});
    auto* result = new ClusteringResult();
    model.result = result;
    EXPECT_EQ(model.Winner(3, 4), "c1");
    ScoreValue* prediction = result->GetPrediction();
    const CaseRecord partial = Numbers({{"a", 1.0}});
    // Refused: a missing input is no cluster (90029).
    EXPECT_EQ(model.model.GetScore(&partial, model.result, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    EXPECT_EQ(model.result, result);
    EXPECT_EQ(result->GetPrediction(), prediction);
    EXPECT_EQ(result->GetPrediction()->GetString(), "");
    EXPECT_EQ(result->GetConfidence(), kSysmis);
    EXPECT_EQ(result->GetDistance(), kSysmis);
}

}  // namespace comparison_measures_test
