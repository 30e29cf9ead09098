// PMML TreeModel documents read through the scoring core's model factory: scikit-learn's
// iris classification tree and mtcars regression tree (tools/refgen/treeeval_sklearn_trees.py)
// score every row as sklearn's predict, predict_proba and apply; documents written here check
// the translator's readings (old-format test, costs, strategies, rule sets, several trees,
// embedded trees, node identifiers) and its failures.
#include "FactoryFixture.h"
#include "TreeFixture.h"

#include "QuotedCsv.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace pmml_document_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using PmmlDocument = FactoryReading;

// The columns of a data file in file order (numbers only).
std::vector<std::vector<double>> Columns(const quotedcsv::CsvTable& table, const std::vector<std::string>& names) {
    // The outer index is the record and the inner one the position in names, so a caller's
    // features[f] belongs to rows[r][f]. Columns are found by header name, which leaves the file
    // free to hold others or to order them differently.
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<double> values;
        for (const std::string& name : names) values.push_back(quotedcsv::ParseNumber(row[static_cast<size_t>(table.Column(name))].text));
        rows.push_back(values);
    }
    return rows;
}

// Scores the iris measurements through one record and one result and compares each answer with the
// golden row at the same position. The two files share no key, so both must keep the same row
// order.
TEST_F(PmmlDocument, ScikitLearnIrisTreeAsPredicted) {
    std::unique_ptr<SkTreePMMLModel> model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/tree_iris_sklearn.xml"));
    ASSERT_NE(model, nullptr);
    const std::vector<std::string> features = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    const std::vector<std::vector<double>> iris = Columns(quotedcsv::ReadCsvFile(AK_TESTDATA_DIR "/iris.csv"), features);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/tree_iris_sklearn.csv");
    // Equal length is asserted first because golden.rows is indexed below with the row number of
    // the measurements.
    ASSERT_EQ(golden.rows.size(), iris.size());
    const std::vector<std::string> classes = {"setosa", "versicolor", "virginica"};
    CaseRecord record;
    // Each field is added once with a placeholder; the loop then only overwrites all four values,
    // so nothing of an earlier row stays in the record.
    for (const std::string& name : features) record.Add(name, new NumericValue(0.0));
    // Null makes the first GetScore supply a result; later rows hand the same one back, so
    // anything left over from the row before would show as a mismatch. It is deleted once, after
    // the last row.
    ScoreResult* result = nullptr;
    for (size_t r = 0; r < iris.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        for (size_t f = 0; f < features.size(); ++f) record.SetValue(features[f], iris[r][f]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const auto* answer = dynamic_cast<const TreeClsResult*>(result);
        ASSERT_NE(answer, nullptr);
        const quotedcsv::CsvRow& expected = golden.rows[r];
        EXPECT_EQ(PredictionText(answer), expected[static_cast<size_t>(golden.Column("predict"))].text);
        // Node identifiers are compared as text, so the leaf column must spell them as the model
        // reports them.
        EXPECT_EQ(answer->GetNodeID(), expected[static_cast<size_t>(golden.Column("leaf"))].text);
        ASSERT_EQ(answer->GetAllValuePercent().size(), classes.size());
        double best = 0.0;
        for (size_t k = 0; k < classes.size(); ++k) {
            const double proba = quotedcsv::ParseNumber(expected[static_cast<size_t>(golden.Column("proba_" + classes[k]))].text);
            // The pairs are expected in the order of classes, not just as a set, since the
            // probability below is read by the same index.
            EXPECT_EQ(answer->GetAllValuePercent()[k].first->GetString(), classes[k]);
            EXPECT_NEAR(answer->GetAllValuePercent()[k].second, proba, 1e-15);
            best = std::max(best, proba);
        }
        // The Laplace confidence of the leaf's counts: (c + 1) / (n + 3).
        const double n = quotedcsv::ParseNumber(expected[static_cast<size_t>(golden.Column("count"))].text);
        // The golden file gives proportions and the leaf's size, not the class counts, so c is
        // recovered as best * n; the 3 is the number of classes. A pure leaf of 50 rows gives (50
        // + 1) / (50 + 3), about 0.962, not 1.
        EXPECT_NEAR(answer->GetConfidence(), (best * n + 1.0) / (n + 3.0), 1e-15);
    }
    delete result;
}

// Same pattern as the classification test, but a regression answer is checked only for its number
// and its node.
TEST_F(PmmlDocument, ScikitLearnRegressionTreeAsPredicted) {
    std::unique_ptr<SkTreePMMLModel> model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/tree_mtcars_sklearn.xml"));
    ASSERT_NE(model, nullptr);
    const std::vector<std::string> features = {"cyl", "disp", "hp", "drat", "wt", "qsec"};
    const std::vector<std::vector<double>> cars = Columns(quotedcsv::ReadCsvFile(AK_TESTDATA_DIR "/mtcars.csv"), features);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/tree_mtcars_sklearn.csv");
    ASSERT_EQ(golden.rows.size(), cars.size());
    CaseRecord record;
    for (const std::string& name : features) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (size_t r = 0; r < cars.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        for (size_t f = 0; f < features.size(); ++f) record.SetValue(features[f], cars[r][f]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const auto* answer = dynamic_cast<const TreeRegResult*>(result);
        ASSERT_NE(answer, nullptr);
        const double expected = quotedcsv::ParseNumber(golden.rows[r][static_cast<size_t>(golden.Column("predict"))].text);
        // The tolerance grows with the prediction: near 20 neighbouring doubles lie about 3.6e-15
        // apart, so a fixed 1e-15 would demand exact equality there, while 2e-14 allows a few
        // rounding steps.
        EXPECT_NEAR(answer->GetPrediction()->GetDouble(), expected, 1e-15 * std::fabs(expected));
        EXPECT_EQ(answer->GetNodeID(), golden.rows[r][static_cast<size_t>(golden.Column("leaf"))].text);
    }
    delete result;
}

// rpart's iris tree with its surrogate splits (tools/refgen/treeeval_rpart_surrogates.R), over
// a copy of the measurements with blanked cells: with usesurrogate = 1 as "lastPrediction" and
// with usesurrogate = 2 as "defaultChild" (the majority child, penalty 1), every row's class and
// probabilities are rpart's predict; the node is rpart's final node and the confidence its
// Laplace confidence times 0.9 per level decided by a surrogate.
TEST_F(PmmlDocument, RpartSurrogatesAsPredicted) {
    const std::vector<std::string> features = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    const quotedcsv::CsvTable blanked = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/iris_blanked.csv");
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/tree_iris_rpart.csv");
    // The golden file holds every blanked row twice, once for each surrogate setting.
    ASSERT_EQ(golden.rows.size(), 2 * blanked.rows.size());
    const std::vector<std::string> classes = {"setosa", "versicolor", "virginica"};
    // Both counters run on over the two documents, so the checks at the end apply to their sum.
    int surrogateRows = 0;
    int stoppedRows = 0;
    for (const char* document : {"tree_iris_rpart_last.xml", "tree_iris_rpart_default.xml"}) {
        SCOPED_TRACE(document);
        std::unique_ptr<SkTreePMMLModel> model = Read(ReadFile(std::string(AK_TESTDATA_DIR "/pmml/") + document));
        ASSERT_NE(model, nullptr);
        const std::string use = std::string(document) == "tree_iris_rpart_last.xml" ? "1" : "2";
        CaseRecord record;
        for (const std::string& name : features) record.Add(name, new NumericValue(0.0));
        ScoreResult* result = nullptr;
        for (const quotedcsv::CsvRow& expected : golden.rows) {
            // The first column holds the surrogate setting; rows of the other setting belong to
            // the other document.
            if (expected[0].text != use) continue;
            // The row column is used directly as an index into the blanked measurements, so it
            // counts from 0.
            const size_t row = static_cast<size_t>(std::stoi(expected[static_cast<size_t>(golden.Column("row"))].text));
            SCOPED_TRACE("row " + std::to_string(row));
            for (size_t f = 0; f < features.size(); ++f) {
                const quotedcsv::CsvField& cell = blanked.rows[row][static_cast<size_t>(blanked.Column(features[f]))];
                if (cell.IsBlank()) {
                    // A blank must be written too: the record is reused, and a skipped field would
                    // keep the value of the row before.
                    record.SetMissingValue(features[f]);
                } else {
                    record.SetValue(features[f], quotedcsv::ParseNumber(cell.text));
                }
            }
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            const auto* answer = dynamic_cast<const TreeClsResult*>(result);
            ASSERT_NE(answer, nullptr);
            auto column = [&](const char* name) { return expected[static_cast<size_t>(golden.Column(name))].text; };
            EXPECT_EQ(PredictionText(answer), column("class"));
            EXPECT_EQ(answer->GetNodeID(), column("node"));
            ASSERT_EQ(answer->GetAllValuePercent().size(), classes.size());
            for (size_t k = 0; k < classes.size(); ++k) {
                // The joined name is a temporary that lives until the whole expression ends, and
                // column returns a copy of the text, so no pointer outlives its string.
                EXPECT_NEAR(answer->GetAllValuePercent()[k].second, quotedcsv::ParseNumber(column(("prob_" + classes[k]).c_str())), 1e-15);
            }
            const double n = quotedcsv::ParseNumber(column("n"));
            const double count = quotedcsv::ParseNumber(column("count"));
            const int steps = std::stoi(column("steps"));
            // With count 49, n 50 and one surrogate step this is 50 / 53 * 0.9, about 0.849; with
            // no steps the factor is 1.
            EXPECT_NEAR(answer->GetConfidence(), (count + 1.0) / (n + 3.0) * std::pow(0.9, steps), 1e-15);
            if (steps > 0) ++surrogateRows;
            // rpart numbers the children of node k as 2k and 2k + 1, so 1 is the root and 3 its
            // right child; a row reported there did not reach a leaf.
            if (column("node") == "1" || column("node") == "3") ++stoppedRows;
        }
        delete result;
    }
    // Without these two checks the test could pass on data where no surrogate was ever used and no
    // walk ended early.
    EXPECT_GT(surrogateRows, 20); // surrogates decide many rows
    EXPECT_GT(stoppedRows, 0);    // and some rows stop at an internal node
}

}  // namespace pmml_document_test
