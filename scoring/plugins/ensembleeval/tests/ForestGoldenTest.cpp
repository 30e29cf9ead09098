// scikit-learn random forests on iris, written as MiningModel documents by
// tools/refgen/ensembleeval_sklearn_forests.py, scored through the model factory: the
// 100-tree forest against predict and predict_proba, the 5-tree forest's other rules against
// numpy formulas over its trees' probabilities. Scoring allocates nothing once warm.
#include "EnsembleDocuments.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include "CountingOperatorNew.h"
#include "QuotedCsv.h"
#include "SklearnIrisTree.h"

#include <cmath>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace forest_golden_test {

// The order matters: values are taken from the iris rows by position, so feature f must be the
// f-th measurement that ReadIrisMeasurements returns.
const std::vector<std::string> kFeatures{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
// Kept in the order of the score columns in the expected-value files, as class k is compared with
// the k-th of them.
const char* const kClasses[] = {"setosa", "versicolor", "virginica"};

// What is kept of one answer once the shared result is overwritten by the next row; scores[k]
// belongs to kClasses[k].
struct ScoredRow {
    std::string predicted;
    double scores[3];
};

// Scores every iris row with one record and one result, as a caller scoring a file would;
// the allocations after the first row are counted.
std::vector<ScoredRow> ScoreIris(MiningModel& model, long& allocationsAfterFirst) {
    const auto iris = sklearniris::ReadIrisMeasurements(AK_TESTDATA_DIR "/iris.csv");
    CaseRecord record;
    for (const std::string& name : kFeatures) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    // The rows start with an empty prediction and zero scores, so a row skipped below keeps its
    // place and later rows still line up with the expected values.
    std::vector<ScoredRow> rows(iris.size());
    allocationsAfterFirst = 0;
    for (std::size_t i = 0; i < iris.size(); ++i) {
        // Done before the counter is armed, so filling the record is not counted as scoring.
        for (std::size_t f = 0; f < kFeatures.size(); ++f) record.SetValue(kFeatures[f], iris[i][f]);
        AkScore::AkStatus status;
        {
            // The counter lives only in this block and covers GetScore alone; the checks and
            // string copies after it may allocate freely. Row 0 is left out of the total because
            // its call starts from a null result.
            AllocationCounting::ArmedCounter counter;
            status = model.GetScore(&record, result, false);
            if (i > 0) allocationsAfterFirst += counter.Count();
        }
        EXPECT_TRUE(status.IsOK()) << "row " << i << " status " << status.GetErrorCode();
        const auto* answer = dynamic_cast<const MiningClsResult*>(result);
        if (answer == nullptr || answer->GetPrediction() == nullptr) {
            ADD_FAILURE() << "row " << i << " has no prediction";
            continue;
        }
        // Copied out at once, because the next GetScore reuses the same result object.
        rows[i].predicted = answer->GetPrediction()->GetString();
        for (int k = 0; k < 3; ++k) {
            const StringValue category(kClasses[k]);
            rows[i].scores[k] = answer->GetPercent(&category);
        }
    }
    delete result;
    return rows;
}

TEST_F(FactoryReading, HundredTreeForestMatchesPredictAndPredictProba) {
    auto model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/forest_iris_sklearn.xml"));
    ASSERT_NE(model, nullptr);
    // The 100 trees and the element that carries the combination rule.
    ASSERT_EQ(model->GetBaseModels().size(), 101u);
    long allocations = 0;
    const std::vector<ScoredRow> rows = ScoreIris(*model, allocations);
    EXPECT_EQ(allocations, 0);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/forest_iris_sklearn.csv");
    // Checked before the loop, which indexes the expected rows by the scored rows' positions.
    ASSERT_EQ(golden.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].predicted, golden.rows[i][1].text) << "row " << i;
        for (int k = 0; k < 3; ++k) {
            // Column 1 holds the predicted class and columns 2 to 4 the probabilities, so
            // virginica, k = 2, is read from column 4.
            EXPECT_NEAR(rows[i].scores[k], quotedcsv::ParseNumber(golden.rows[i][2 + k].text), 1e-12)
                << "row " << i << " class " << kClasses[k];
        }
    }
}

// Every mtcars row through the randomForest regression forest under "avg" (predict) and under
// "median" (the median of the trees' predictions), one record and one result throughout.
TEST_F(FactoryReading, RandomForestRegressionMatchesPredictAndTheTreesMedian) {
    auto model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/forest_mtcars_randomforest.xml"));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetBaseModels().size(), 51u);
    EXPECT_EQ(model->GetModelType(), MiningModel::kTypeRegression);
    const quotedcsv::CsvTable cars = quotedcsv::ReadCsvFile(AK_TESTDATA_DIR "/mtcars.csv");
    const quotedcsv::CsvTable golden =
        quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/forest_mtcars_randomforest.csv");
    ASSERT_EQ(golden.rows.size(), cars.rows.size());
    const std::vector<std::string> features{"cyl", "disp", "hp", "drat", "wt", "qsec"};
    CaseRecord record;
    for (const std::string& name : features) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    // The document is read once and only the rule is switched, so the first "median" row is scored
    // into the result that the last "avg" row left behind.
    for (const char* rule : {"avg", "median"}) {
        model->SetCombinerType(rule);
        // The column is found by its header, once for each rule, so the order of columns in the
        // file does not matter.
        const int column = golden.Column(std::string(rule) == "avg" ? "predict" : "median");
        for (std::size_t i = 0; i < cars.rows.size(); ++i) {
            for (const std::string& name : features) {
                record.SetValue(name, quotedcsv::ParseNumber(cars.rows[i][cars.Column(name)].text));
            }
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << rule << " row " << i;
            const double expected = quotedcsv::ParseNumber(golden.rows[i][column].text);
            // The tolerance is relative to the expected value: a prediction of 20 may differ by
            // 2e-11.
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected, 1e-12 * std::fabs(expected))
                << rule << " row " << i;
        }
    }
    delete result;
}

// The parameter is the name of a rule; the fixture adds nothing else to FactoryReading.
class FiveTreeRules : public FactoryReading, public ::testing::WithParamInterface<const char*> {};

TEST_P(FiveTreeRules, MatchNumpyOverTheTrees) {
    const std::string rule = GetParam();
    // The rule's name does three jobs, so its spelling must agree in all of them: it picks the
    // document, must equal the combiner type read from it, and selects the lines of the shared
    // expected-value file.
    auto model = Read(ReadFile(AK_SOURCE_TESTS_DIR "/data/forest5_iris_" + rule + ".xml"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetCombinerType(), rule);
    long allocations = 0;
    const std::vector<ScoredRow> rows = ScoreIris(*model, allocations);
    EXPECT_EQ(allocations, 0);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/forest5_iris_rules.csv");
    // Counts the lines that belong to this rule. Without it, a file holding no line for the rule
    // would pass with nothing compared.
    std::size_t compared = 0;
    for (const quotedcsv::CsvRow& line : golden.rows) {
        if (line[0].text != rule) continue;
        // Column 1 is the zero-based iris row, so the lines may come in any order; the index is
        // checked before it is used.
        const std::size_t i = static_cast<std::size_t>(std::stoul(line[1].text));
        ASSERT_LT(i, rows.size());
        EXPECT_EQ(rows[i].predicted, line[2].text) << "row " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rows[i].scores[k], quotedcsv::ParseNumber(line[3 + k].text), 1e-12)
                << "row " << i << " class " << kClasses[k];
        }
        ++compared;
    }
    EXPECT_EQ(compared, rows.size());
}

// "avg" is missing from the list because the 100-tree forest above covers averaging. A rule added
// here also needs its own forest5_iris document and one expected line for each iris row.
INSTANTIATE_TEST_SUITE_P(Rules, FiveTreeRules,
                         ::testing::Values("max", "median", "weightedAverage", "ensembleVoting",
                                           "ensembleWeightedVoting"));

}  // namespace forest_golden_test
} // namespace ensembletest
