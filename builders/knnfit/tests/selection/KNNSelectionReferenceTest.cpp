// The choice of K by V-fold cross-validation, the forward feature selection (fixed number,
// automatic stop, forced features), the joint choice and the importances on the fixture of
// tools/refgen/knnfit_model.R, against tools/refgen/knnfit_selection.py (scikit-learn's
// cross_val_predict and SequentialFeatureSelector, and a transcription of the forward rule).
#include "KNNModelFixture.h"

#include "knnfit/model/KNNModel.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/selection/KNNAutoKSelection.h"
#include "knnfit/selection/KNNFeatureSelection.h"
#include "knnfit/selection/KNNModelSelection.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace knn_selection_reference_test {

using KNN_800::KNNModel;
using KNN_800::KNNSingleResponseModel;
using namespace knntest;

// Sums of 300 squared errors or hit counts in another order than the reference's.
constexpr double kErrorTolerance = 1e-12;

// One reference result. What the values mean depends on the kind of line: errors for the
// selections, importances for the weighting test. The K and the features are compared just where
// the kind has them.
struct GoldenLine {
    int k = 0;
    std::vector<int> features;
    std::vector<double> values;
};

// kind + target -> line.
std::map<std::string, GoldenLine> ReadGolden() {
    const quotedcsv::CsvTable table =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/knn_selection_golden.csv");
    std::map<std::string, GoldenLine> golden;
    for (const quotedcsv::CsvRow& row : table.rows) {
        GoldenLine g;
        g.k = std::stoi(row[2].text);
        std::istringstream features(row[3].text), values(row[4].text);
        // A new stream takes the global locale, which might expect a decimal comma; the classic
        // one reads "0.25" the same way everywhere.
        values.imbue(std::locale::classic());
        // Extraction stops at the end of the field, so an empty field leaves an empty list.
        for (int f; features >> f;) g.features.push_back(f);
        for (double v; values >> v;) g.values.push_back(v);
        // The key joins both columns with a space, as in "kselect y". The tests look it up with
        // at(), which throws on an absent key instead of comparing against an empty line.
        golden[row[0].text + " " + row[1].text] = g;
    }
    return golden;
}

// The tolerance is relative above 1 and absolute below it: an expected 250 allows 2.5e-10, an
// expected 0.2 allows 1e-12.
void ExpectErrors(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what) {
    // The loop indexes both vectors by the actual size, so a mismatch has to stop here. It leaves
    // this helper alone; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], kErrorTolerance * std::max(1.0, std::fabs(expected[i]))) << what << " " << i;
}

// The algorithm must already hold a model, and callers keep the algorithm alive for as long as
// they use the reference.
const KNNModel& ModelOf(const KNN_800::KNNAlgorithm& algorithm) { return *algorithm.GetModel(); }

// Both targets over the five continuous inputs, with feature selection and the changes given.
std::vector<Param> SelectionParams(const std::vector<Param>& changes) {
    // The inner call sets the inputs and turns selection on; the caller's changes are applied to
    // that result last.
    return With(With(ModelParams(), {L("inputs", {"x1", "x2", "x3", "x4", "x5"}), P("IsFeatureSelection", "true")}),
                changes);
}

// Each test gets its own fixture object, so the reference lines are read again per test and no
// test sees another's map.
class KNNSelectionReference : public ::testing::Test {
protected:
    void SetUp() override { golden = ReadGolden(); }
    std::map<std::string, GoldenLine> golden;
};

TEST_F(KNNSelectionReference, KByFiveFoldCrossValidation) {
    // The folds come from a field of the records, not from a random draw, so the reference can use
    // the same split.
    auto algorithm = BuiltModel(With(ModelParams(), {P("IsAutoKSelection", "true"), P("MinK", "3"), P("MaxK", "7"),
                                                     P("VFoldVar", "fold"), P("VFoldValue", "5")}));
    const KNNModel& model = ModelOf(*algorithm);
    const auto* selection = model.GetModelSelection()->GetAutoKSelettion();
    ASSERT_NE(selection, nullptr);
    const std::vector<std::string> targets{"y", "z"};
    for (size_t r = 0; r < targets.size(); ++r) {
        const GoldenLine& g = golden.at("kselect " + targets[r]);
        // The outer index is the target, in the order y, z; the same index picks its response
        // model below.
        ExpectErrors(selection->GetPredResult()[r], g.values, "K errors of " + targets[r]);
        EXPECT_EQ(model.GetAllModels()[r]->GetNumberOfK(), g.k) << targets[r];
    }
    // The targets share one search for the larger of their K: both blocks span it.
    const int largest = std::max(golden.at("kselect y").k, golden.at("kselect z").k);
    EXPECT_EQ(model.GetLargestK(), largest);
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    ASSERT_TRUE(algorithm->Score(AsRecord(ModelRecords("knn_model_queries.csv")[0]), values, results).IsOK());
    // Each neighbour takes four values and y has three more: a largest K of 5 would give 23 for y
    // and 20 for z.
    EXPECT_EQ(results[0].size(), size_t(4 * largest + 3));
    EXPECT_EQ(results[1].size(), size_t(4 * largest));
}

TEST_F(KNNSelectionReference, ForwardSelectionWithItsThreeStops) {
    const struct {
        std::string kind;
        std::vector<Param> changes;
    } cases[] = {
        {"fixed", {P("NSpecifiedFeatures", "3")}},
        {"auto", {P("IsAutoFeatureSelection", "true"), P("SpecifiedErrRange", "0.01")}},
        {"forced", {L("ForcedVariables", {"x3"}), P("NSpecifiedFeatures", "2")}},
    };
    // The kind serves as the first half of the reference key and as the failure label.
    for (const auto& c : cases) {
        auto algorithm = BuiltModel(SelectionParams(c.changes));
        const KNNModel& model = ModelOf(*algorithm);
        const auto* selection = model.GetModelSelection()->GetFeatureSelection();
        ASSERT_NE(selection, nullptr) << c.kind;
        const std::vector<std::string> targets{"y", "z"};
        for (size_t r = 0; r < targets.size(); ++r) {
            const GoldenLine& g = golden.at(c.kind + " " + targets[r]);
            const std::string what = c.kind + " " + targets[r];
            // Vector equality also checks the order of the features, and the response model must
            // hold the same list as the selection object.
            EXPECT_EQ(model.GetAllModels()[r]->GetFeatureList(), g.features) << what;
            EXPECT_EQ(selection->GetFeatureList()[r], g.features) << what;
            ExpectErrors(selection->GetFeatureErrors()[r], g.values, what);
        }
        // Selection makes the targets search on their own: each vector spans its own K.
        EXPECT_FALSE(model.IsSharedNeighbours());
    }
    // Without forced features and with a fixed number the continuous target's set is the one
    // scikit-learn's forward SequentialFeatureSelector picks on leave-one-out errors.
    std::vector<int> fixedZ = golden.at("fixed z").features;
    // Sorting removes the order of selection, so the two lists are compared as sets.
    std::sort(fixedZ.begin(), fixedZ.end());
    EXPECT_EQ(fixedZ, golden.at("sfs z").features);
}

TEST_F(KNNSelectionReference, JointChoiceOfKAndFeatures) {
    auto algorithm = BuiltModel(
        SelectionParams({P("IsAutoKSelection", "true"), P("MinK", "3"), P("MaxK", "7"), P("NSpecifiedFeatures", "2")}));
    const KNNModel& model = ModelOf(*algorithm);
    const auto* joint = model.GetModelSelection()->GetBothKAndFeaSelection();
    ASSERT_NE(joint, nullptr);
    EXPECT_NE(model.GetModelSelection()->GetFeatureSelection(), nullptr);
    // The joint choice leaves a feature selection object beside its own, but no separate one for
    // K.
    EXPECT_EQ(model.GetModelSelection()->GetAutoKSelettion(), nullptr);
    const std::vector<std::string> targets{"y", "z"};
    for (size_t r = 0; r < targets.size(); ++r) {
        const GoldenLine& g = golden.at("joint " + targets[r]);
        EXPECT_EQ(joint->GetSeletedK()[r], g.k) << targets[r];
        EXPECT_EQ(joint->GetSelectedFeaList()[r], g.features) << targets[r];
        EXPECT_EQ(model.GetAllModels()[r]->GetNumberOfK(), g.k) << targets[r];
        EXPECT_EQ(model.GetAllModels()[r]->GetFeatureList(), g.features) << targets[r];
        std::vector<double> finals;
        // The error list is flat, one block per target. With five values per target, the third of
        // z is entry 1 * 5 + 2 = 7. Each entry is itself a list, and its last error is the one
        // compared.
        for (size_t i = 0; i < g.values.size(); ++i) finals.push_back(joint->GetErrorList()[r * g.values.size() + i].back());
        ExpectErrors(finals, g.values, "final errors of " + targets[r]);
    }
}

TEST_F(KNNSelectionReference, ImportancesOfTheSelectedFeaturesBecomeTheWeights) {
    // "IsFeatureWeight" asks for both the importances and the weighting by them.
    for (bool weighting : {false, true}) {
        // Both passes select from the same inputs, and the feature list must match the same
        // reference line whether weighting is on or off.
        auto algorithm = BuiltModel(SelectionParams({P("NSpecifiedFeatures", "3"),
                                                     P("IsFeatureWeight", weighting ? "true" : "false")}));
        const KNNModel& model = ModelOf(*algorithm);
        const std::vector<std::string> targets{"y", "z"};
        for (size_t r = 0; r < targets.size(); ++r) {
            const KNNSingleResponseModel& response = *model.GetAllModels()[r];
            const GoldenLine& g = golden.at("importance " + targets[r]);
            EXPECT_EQ(response.GetFeatureList(), g.features);
            if (!weighting) {
                EXPECT_TRUE(response.GetFeatureImportance().empty());
                // There are five ones, as many as the inputs, although three features are asked
                // for.
                EXPECT_EQ(response.GetFeatureWeight(), std::vector<double>(5, 1.0));
                continue;
            }
            ExpectErrors(response.GetFeatureImportance(), g.values, "importance of " + targets[r]);
            double sum = 0.0;
            for (double v : response.GetFeatureImportance()) sum += v;
            // The importances are shares of a whole, so the sum is checked apart from the single
            // values.
            EXPECT_NEAR(sum, 1.0, kErrorTolerance);
            // Exact equality is meant here: the weights are the importances unchanged, with no
            // further scaling.
            EXPECT_EQ(response.GetFeatureWeight(), response.GetFeatureImportance());
        }
    }
}

}  // namespace knn_selection_reference_test
