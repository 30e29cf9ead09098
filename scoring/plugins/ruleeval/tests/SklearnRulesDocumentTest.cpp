// The rule set documents of tools/refgen/ruleeval_sklearn_rules.py (scikit-learn 1.2's
// DecisionTreeClassifier(random_state=0) on iris as leaf rules, node rules under weightedSum and
// weightedMax, with costs, with the species coded 1000001 to 1000003, two bootstrap trees and a
// decision list; testdata/pmml/iris_rules*.xml) read through the model factory and scored over
// testdata/iris.csv and a copy with ten blanked cells: class, fired rules and confidence (1e-15)
// equal the script's numpy evaluation, and the leaf rules give sklearn's predict.
#include "RuleFixture.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace sklearn_rules_document_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

// Scores each rule set document over the iris rows twice, first complete and then with some cells
// missing, and compares every row with a table of expected answers. ReadExpected keeps the entries
// in file order, so entry i belongs to data row i. The blanks are written into the same rows that
// the complete pass used, so "full" has to run before "blanked". Within a pass, one record and one
// result serve all rows, which also exercises their reuse.
constexpr double kTolerance = 1e-15;
// In the order of the first four columns of iris.csv, since value k of a row is set under name k.
const std::array<std::string, 4> kFeatures = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
// The cells the script blanked (row, column).
const std::pair<int, int> kBlanks[] = {{2, 0}, {3, 1}, {10, 3}, {25, 2}, {60, 3}, {70, 2}, {77, 3}, {106, 2}, {120, 3}, {133, 2}};

// The category is compared with the CategoryKey text, fired holds the rule ids joined by "|", and
// sklearn is used only for the complete rows of "iris_rules".
struct Expected {
    std::string category;
    double confidence;
    std::string fired;
    std::string sklearn;
};

// By document, then "full" or "blanked": one entry per row.
using ExpectedTable = std::map<std::string, std::map<std::string, std::vector<Expected>>>;

// std::getline yields no cell after a final separator, so one is added: "a,b," gives "a", "b" and
// an empty cell. An empty line gives no cells.
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, separator);) out.push_back(cell);
    if (!line.empty() && line.back() == separator) out.emplace_back();
    return out;
}

ExpectedTable ReadExpected() {
    ExpectedTable table;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/iris_rules_expected.csv");
    EXPECT_TRUE(in.good());
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        // An empty last column still counts as a cell thanks to Split. A line of another width is
        // reported and skipped, which also leaves its table short for the size check in the test.
        if (cells.size() != 7u) {
            ADD_FAILURE() << line;
            continue;
        }
        table[cells[0]][cells[1]].push_back({cells[3], std::stod(cells[4]), cells[5], cells[6]});
    }
    return table;
}

// A missing file gives no rows, which the check for 150 rows catches; a row with fewer than four
// cells throws from at().
std::vector<std::array<double, 4>> ReadIris() {
    std::vector<std::array<double, 4>> rows;
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/iris.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        std::array<double, 4> row{};
        for (size_t k = 0; k < 4; ++k) row[k] = std::stod(cells.at(k));
        rows.push_back(row);
    }
    return rows;
}

// The ids "b" and "a" give "b|a"; no ids give an empty text.
std::string Join(const std::vector<std::string>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) out += (i > 0 ? "|" : "") + ids[i];
    return out;
}

class SklearnRuleDocuments : public testing::TestWithParam<const char*> {
protected:
    // The plug-in folder is set through a static call and not on an object, so TearDown sets it
    // again after each test.
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_P(SklearnRuleDocuments, ScoreAsNumpy) {
    const std::string name = GetParam();
    // Static, so the file is read once for all the documents.
    static const ExpectedTable expected = ReadExpected();
    ASSERT_EQ(expected.count(name), 1u);
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/pmml/" + name + ".xml");
    ASSERT_TRUE(in.good()) << name;
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"RuleSetModel"}, "UTF-8"));
    // A null model fails here as well as a model of another type.
    ASSERT_NE(dynamic_cast<RuleSetModel*>(model.get()), nullptr);
    std::vector<std::array<double, 4>> rows = ReadIris();
    ASSERT_EQ(rows.size(), 150u);
    for (const char* which : {"full", "blanked"}) {
        if (std::string(which) == "blanked") {
            // Rows count from 0 without the header: {2, 0} blanks Sepal.Length in the third data
            // row. NAN is only a marker that the loop below turns into a missing value.
            for (const auto& [row, column] : kBlanks) rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = NAN;
        }
        const std::vector<Expected>& answers = expected.at(name).at(which);
        ASSERT_EQ(answers.size(), rows.size());
        CaseRecord record;
        // Null for the first row, so GetScore creates the result; later rows pass the same one
        // back in.
        ScoreResult* result = nullptr;
        for (size_t i = 0; i < rows.size(); ++i) {
            for (size_t k = 0; k < 4; ++k) {
                // Adds the four fields on the first row only; later rows just overwrite their
                // values.
                if (record.Get(kFeatures[k]) == nullptr) record.Add(kFeatures[k], new NumericValue(0.0));
                if (std::isnan(rows[i][k])) {
                    record.SetMissingValue(kFeatures[k]);
                } else {
                    record.SetValue(kFeatures[k], rows[i][k]);
                }
            }
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            const Expected& e = answers[i];
            // Numbers by the category key, which keeps all seven digits of the coded species.
            ASSERT_NE(result->GetPrediction(), nullptr) << which << " row " << i;
            EXPECT_EQ(CategoryKey(*result->GetPrediction()), e.category) << which << " row " << i;
            EXPECT_NEAR(result->GetConfidence(), e.confidence, kTolerance) << which << " row " << i;
            EXPECT_EQ(Join(FiredIDs(result)), e.fired) << which << " row " << i;
            if (name == "iris_rules" && std::string(which) == "full") {
                EXPECT_EQ(PredictionText(result), e.sklearn) << "row " << i;
            }
        }
        delete result;
    }
}

// GoogleTest allows only letters, digits and underscores in these names, and the name also selects
// the XML file and the rows of the expected table. A new document needs both under the same name.
INSTANTIATE_TEST_SUITE_P(Documents, SklearnRuleDocuments,
                         testing::Values("iris_rules", "iris_rules_sum", "iris_rules_max", "iris_rules_cost", "iris_rules_coded",
                                         "iris_rules_two", "iris_rules_list"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace sklearn_rules_document_test
