// The centre-based models against reference packages: scikit-learn's KMeans on z-scored iris,
// scipy's cdist on raw iris and on 0/1 data (tools/refgen/clustereval_references.py), and the
// kohonen package's self-organising map on min-max-scaled iris (tools/refgen/clustereval_kohonen.R).
#include "ClusterTestModels.h"
#include "GoldenLines.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace reference_scoring_test {

using namespace clustertest;

const std::vector<std::string> kIrisFields{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

double Num(const std::string& text) { return std::stod(text); }

std::vector<double> Nums(const std::vector<std::string>& words, size_t from, size_t count) {
    std::vector<double> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(Num(words.at(i)));
    return out;
}

std::vector<DictVar*> IrisVars() {
    std::vector<DictVar*> vars;
    for (const std::string& name : kIrisFields) vars.push_back(Continuous(name));
    return vars;
}

CaseRecord IrisRecord(const std::vector<double>& x) {
    CaseRecord record;
    for (size_t j = 0; j < kIrisFields.size(); ++j) record.Add(kIrisFields[j], new NumericValue(x[j]));
    return record;
}

int Cluster(const ScoreResult* result) { return std::stoi(result->GetPrediction()->GetString().substr(1)); }

// K-means on the z-scores: the LinearNorm points (mean, 0) and (mean + sd, 1) with "asIs" give the
// z-score inside and beyond the training range. predict exactly, the distance as the minimum of
// transform to 1e-12 relative (both are sums of four squares of z-differences).
TEST(ReferenceScoring, KMeansMatchesScikitLearnOnZScoredIris) {
    auto golden = ReadTagged("kmeans_iris_sklearn.txt");
    ASSERT_EQ(golden["Z"].size(), 4u);
    ASSERT_EQ(golden["C"].size(), 3u);
    ASSERT_EQ(golden["R"].size(), 200u);
    KMeansModel model;
    Configure(model, IrisVars(), 3);
    std::vector<Norm> norms;
    for (const auto& z : golden["Z"]) norms.push_back(NormOf({{Num(z[0]), 0.0}, {Num(z[0]) + Num(z[1]), 1.0}}));
    SetNorms(model, norms, ClusteringModel::OutlierMethods(4, ScoreDictVar::AS_IS));
    std::vector<std::vector<double>> centres;
    for (const auto& c : golden["C"]) centres.push_back(Nums(c, 0, 4));
    model.SetClusterCenters(centres);

    ScoreResult* result = nullptr;
    for (size_t i = 0; i < golden["R"].size(); ++i) {
        const auto& row = golden["R"][i];
        const CaseRecord record = IrisRecord(Nums(row, 0, 4));
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        EXPECT_EQ(Cluster(result), std::stoi(row[4])) << "row " << i;
        const double expected = Num(row[5]);
        auto* clustering = static_cast<ClusteringResult*>(result);
        EXPECT_NEAR(clustering->GetDistance(), expected, 1e-12 * expected) << "row " << i;
        EXPECT_EQ(clustering->GetConfidence(), clustering->GetDistance());
    }
    delete result;
}

// The standard model without normalisation on raw iris: every weighted distance measure against
// scipy's cdist (chebychev as numpy's max of w |a - b|): the winner is argmin and the confidence
// the minimum to 1e-12 relative.
TEST(ReferenceScoring, DistanceMeasuresMatchScipyCdist) {
    auto golden = ReadTagged("cdist_iris_scipy.txt");
    auto rows = ReadTagged("kmeans_iris_sklearn.txt")["R"];
    ASSERT_EQ(golden["W"].size(), 1u);
    const std::vector<double> weights = Nums(golden["W"][0], 0, 4);
    std::vector<std::vector<double>> centres;
    for (const auto& c : golden["C"]) centres.push_back(Nums(c, 0, 4));
    const std::map<std::string, StandardClusteringModel::ComparisonMeasureType> measures{
        {"sqeuclidean", StandardClusteringModel::kSquaredEuclidean},
        {"euclidean", StandardClusteringModel::kEuclidean},
        {"cityblock", StandardClusteringModel::kCityBlock},
        {"minkowski3", StandardClusteringModel::kMinkowski},
        {"chebychev", StandardClusteringModel::kChebychev}};
    std::map<std::string, int> checked;
    StandardClusteringModel model;
    Configure(model, IrisVars(), 3);
    model.SetClusterCenters(centres);
    model.SetFieldWeight(weights);
    int p = 3;
    model.SetParameterForMinkowski(p);
    ScoreResult* result = nullptr;
    for (const auto& line : golden["D"]) {
        model.SetComparisonType(measures.at(line[0]));
        const size_t row = static_cast<size_t>(std::stoi(line[1]));
        const CaseRecord record = IrisRecord(Nums(rows.at(row), 0, 4));
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        EXPECT_EQ(Cluster(result), std::stoi(line[2])) << line[0] << " row " << row;
        const double expected = Num(line[3]);
        EXPECT_NEAR(result->GetConfidence(), expected, 1e-12 * expected) << line[0] << " row " << row;
        ++checked[line[0]];
    }
    EXPECT_EQ(checked.size(), 5u);
    EXPECT_EQ(checked["minkowski3"], 200);
    delete result;
}

// simpleMatching, jaccard and tanimoto on 0/1 data equal 1 - scipy's hamming, jaccard and
// rogerstanimoto dissimilarities; the winner is the first largest similarity.
TEST(ReferenceScoring, BinaryMeasuresMatchScipy) {
    auto golden = ReadTagged("binary_scipy.txt");
    std::vector<std::vector<double>> centres;
    for (const auto& c : golden["C"]) centres.push_back(Nums(c, 0, 8));
    std::vector<DictVar*> vars;
    for (int j = 0; j < 8; ++j) vars.push_back(Continuous("b" + std::to_string(j)));
    StandardClusteringModel model;
    Configure(model, vars, static_cast<int>(centres.size()));
    model.SetClusterCenters(centres);
    const std::map<std::string, StandardClusteringModel::ComparisonMeasureType> measures{
        {"simpleMatching", StandardClusteringModel::kSimpleMatching},
        {"jaccard", StandardClusteringModel::kJaccard},
        {"tanimoto", StandardClusteringModel::kTanimoto}};
    ScoreResult* result = nullptr;
    int checked = 0;
    for (const auto& line : golden["S"]) {
        model.SetComparisonType(measures.at(line[0]));
        const auto& row = golden["R"].at(static_cast<size_t>(std::stoi(line[1])));
        CaseRecord record;
        for (int j = 0; j < 8; ++j) record.Add("b" + std::to_string(j), new NumericValue(Num(row[static_cast<size_t>(j)])));
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        EXPECT_EQ(Cluster(result), std::stoi(line[2])) << line[0] << " row " << line[1];
        EXPECT_NEAR(result->GetConfidence(), Num(line[3]), 1e-15) << line[0] << " row " << line[1];
        ++checked;
    }
    EXPECT_EQ(checked, 120);
    delete result;
}

// The Kohonen model with the LinearNorm points (min, 0) and (max, 1) on every row of iris: the
// winner is kohonen's map()$unit.classif and the position its grid point.
TEST(ReferenceScoring, KohonenMatchesTheKohonenPackage) {
    auto golden = ReadTagged("kohonen_iris_r.txt");
    ASSERT_EQ(golden["U"].size(), 9u);
    ASSERT_EQ(golden["R"].size(), 150u);
    KohonenModel model;
    Configure(model, IrisVars(), 9);
    std::vector<Norm> norms;
    for (const auto& s : golden["S"]) norms.push_back(NormOf({{Num(s[0]), 0.0}, {Num(s[1]), 1.0}}));
    SetNorms(model, norms, ClusteringModel::OutlierMethods(4, ScoreDictVar::AS_EXTREME_VALUES));
    std::vector<std::vector<double>> centres;
    std::vector<std::pair<int, int>> positions;
    for (const auto& u : golden["U"]) {
        positions.emplace_back(std::stoi(u[0]), std::stoi(u[1]));
        centres.push_back(Nums(u, 2, 4));
    }
    model.SetClusterCenters(centres);
    model.SetPositions(positions);
    ScoreResult* result = nullptr;
    for (size_t i = 0; i < golden["R"].size(); ++i) {
        const auto& row = golden["R"][i];
        const CaseRecord record = IrisRecord(Nums(row, 0, 4));
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        const int unit = std::stoi(row[4]);
        EXPECT_EQ(Cluster(result), unit) << "row " << i;
        EXPECT_EQ(static_cast<ClusteringResult*>(result)->GetPosition(), positions[static_cast<size_t>(unit)]);
    }
    delete result;
}

}  // namespace reference_scoring_test
