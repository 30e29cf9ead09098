// The output configuration of the score computer: which outputs the switches of the settings
// describe for a classification, a regression and a clustering document, as dumps of the output
// variables and the result records reviewed against the rules (names, result types, levels,
// storages, categories).
#include "EndToEndFixture.h"

#include "genericscorer/AkScorer.h"

#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <gtest/gtest.h>

namespace output_config_test {

using namespace e2e;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

// These paths go through Source before ReadFile opens them. kTree and kLm serve several purposes:
// kTree is also the model of the getter test, and the last test edits the text of kLm in memory.
const char* const kTree = "testdata/pmml/iris_rpart_tree.xml";
const char* const kLm = "scoring/plugins/regeval/tests/data/documents/lm.xml";
const char* const kKMeans = "testdata/pmml/clustering_kmeans_iris.xml";

// One line per output variable ("name level storage [categories]") and per result
// ("type name value target").
std::string Dump(const AkXML_820::IAkScoreComputer& computer) {
    AkVarList outputs;
    // Filled beside the variables by the same GetOutputInfo call. Its status is dropped here, so a
    // failing call shows up as a text that differs from the expected dump.
    std::vector<AkXML_820::AkScoringResult> results;
    (void)computer.GetOutputInfo(outputs, results);
    std::ostringstream out;
    for (int i = 0; i < outputs.Size(); ++i) {
        const IAkVariable* v = outputs.GetVarAt(i);
        // Level and storage are printed as their numbers, so the expected texts depend on the
        // enumeration values: "1 2" is a continuous real output, as in "var prediction_y 1 2".
        // Renumbering either enumeration breaks the dumps below without any change in behaviour.
        out << "var " << v->GetVariableName() << " " << v->GetMeasureLevel() << " " << v->GetVariableStorage();
        // The encoder is touched just for the two categorical levels. Other variables end after
        // the storage, without brackets.
        if (v->GetMeasureLevel() == IAkVariable::StringCategoricalLevel ||
            v->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel) {
            out << " [";
            // The comma stands before every category but the first, so empty names still show how
            // many there are: "[,]" is two categories that both decode to the empty text.
            for (int k = 0; k < v->GetNumberOfCategories(); ++k)
                out << (k ? "," : "")
                    << (v->GetMeasureLevel() == IAkVariable::StringCategoricalLevel
                            ? v->GetEncoder()->Decode(k)
                            : NumericCategoryKeyText(v->GetEncoder()->DecodeNum(k)));
            out << "]";
        }
        out << "\n";
    }
    // Results follow all the variables, in the order the computer gives them. A null value and an
    // empty target print as "-", so "result 0 prediction - Species" has no value but a target, and
    // "result 2 probability setosa -" the reverse. Numbers go through NumericCategoryKeyText
    // because a stream's default six digits would print 1000001 and 1000002 both as 1e+06.
    for (const auto& r : results)
        out << "result " << r.fType << " " << r.fName << " "
            << (r.fValue.IsNull()           ? "-"
                : r.fValue.IsNumericValue() ? NumericCategoryKeyText(r.fValue.GetReal())
                                            : r.fValue.GetString())
            << " " << (r.fTarget.empty() ? "-" : r.fTarget) << "\n";
    return out.str();
}

// Settings must be complete before this call, since they are handed over while the computer is
// made. The result can be null, so the tests assert on it before using it.
std::unique_ptr<AkXML_820::IAkScoreComputer> Build(const char* document, AkSettings& settings) {
    return Computer(ReadFile(Source(document)), settings);
}

// The cases below initialise this as an aggregate, so the order of the fields matters. The label
// becomes the suffix of the test name and must be unique and free of spaces and punctuation that
// GoogleTest refuses.
struct ConfigCase {
    const char* label;
    const char* document;
    // Name and value pairs, added in the order written. An empty list leaves the defaults in
    // force.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string dump;
};

// Variables and results are kept in separate strings because Dump writes every variable before the
// first result. A case with confidence has to insert its line between prediction and probabilities
// in both halves.
const std::string kTreeProbabilities =
    "var probability_setosa 1 2\nvar probability_versicolor 1 2\nvar probability_virginica 1 2\n"
    "var probcategory_setosa 1 2\nvar probcategory_versicolor 1 2\nvar probcategory_virginica 1 2\n";
// The category stands in the value column and the target stays "-". Both probability outputs share
// result type 2, so the name alone tells them apart.
const std::string kTreeProbabilityResults =
    "result 2 probability setosa -\nresult 2 probability versicolor -\nresult 2 probability virginica -\n"
    "result 2 probcategory setosa -\nresult 2 probcategory versicolor -\nresult 2 probcategory virginica -\n";
// The prediction keeps its three categories whatever maxCategories says; that limit cuts the
// probability outputs alone.
const std::string kTreePrediction = "var prediction_Species 3 0 [setosa,versicolor,virginica]\n";

class Switches : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(Switches, DescribeTheAllowedOutputs) {
    const ConfigCase& c = GetParam();
    AkSettings settings;
    // Runs before Build, because settings added later would not take part in making the computer.
    for (const auto& kv : c.settings) settings.AddSetting(kv.first, kv.second, true);
    auto computer = Build(c.document, settings);
    // A fatal assertion, since the next lines dereference the pointer.
    ASSERT_NE(computer, nullptr);
    EXPECT_TRUE(computer->GetStatus().IsOK());
    // The whole text is compared, so the order of the outputs and the absence of unlisted ones are
    // checked as well.
    EXPECT_EQ(Dump(*computer), c.dump);
}

// The pairs of cases show which switch wins. isOutputAll brings the prediction back although
// isPrediction is false, but it does not bring in "stddev" for the document without a covariance
// matrix; isStandardDeviationRequired has to be added. For maxCategories, 2 drops virginica from
// both probability outputs, 0 removes those outputs altogether, and -1 gives the same dump as the
// defaults.
INSTANTIATE_TEST_SUITE_P(
    Documents, Switches,
    ::testing::Values(
        // Defaults: prediction and probabilities (both probability outputs), no confidence, no node id.
        ConfigCase{"tree_defaults", kTree, {},
                   kTreePrediction + kTreeProbabilities + "result 0 prediction - Species\n" + kTreeProbabilityResults},
        ConfigCase{"tree_output_all", kTree, {{"isOutputAll", "true"}, {"isPrediction", "false"}},
                   kTreePrediction + "var confidence 1 2\n" + kTreeProbabilities +
                       "result 0 prediction - Species\nresult 3 confidence - -\n" + kTreeProbabilityResults},
        ConfigCase{"tree_no_prediction", kTree, {{"isPrediction", "false"}, {"isConfidence", "true"}},
                   "var confidence 1 2\n" + kTreeProbabilities + "result 3 confidence - -\n" + kTreeProbabilityResults},
        ConfigCase{"tree_two_categories", kTree, {{"maxCategories", "2"}},
                   kTreePrediction +
                       "var probability_setosa 1 2\nvar probability_versicolor 1 2\n"
                       "var probcategory_setosa 1 2\nvar probcategory_versicolor 1 2\n"
                       "result 0 prediction - Species\n"
                       "result 2 probability setosa -\nresult 2 probability versicolor -\n"
                       "result 2 probcategory setosa -\nresult 2 probcategory versicolor -\n"},
        ConfigCase{"tree_all_categories", kTree, {{"maxCategories", "-1"}},
                   kTreePrediction + kTreeProbabilities + "result 0 prediction - Species\n" + kTreeProbabilityResults},
        ConfigCase{"tree_no_categories", kTree, {{"maxCategories", "0"}},
                   kTreePrediction + "result 0 prediction - Species\n"},
        // Numeric categories are named by their category keys, so 1000001 and 1000002 stay apart.
        ConfigCase{"numeric_categories", "scoring/plugins/regeval/tests/data/documents/multinom_numeric.xml",
                   {{"maxCategories", "2"}},
                   "var prediction_tn 2 0 [1000001,1000002,1000003,1000004]\n"
                   "var probability_1000001 1 2\nvar probability_1000002 1 2\n"
                   "var probcategory_1000001 1 2\nvar probcategory_1000002 1 2\n"
                   "result 0 prediction - tn\n"
                   "result 2 probability 1000001 -\nresult 2 probability 1000002 -\n"
                   "result 2 probcategory 1000001 -\nresult 2 probcategory 1000002 -\n"},
        // A regression document with a parameter covariance declares "stddev"; its switch shows it.
        ConfigCase{"regression_defaults", "scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", {},
                   "var prediction_y 1 2\nresult 0 prediction - y\n"},
        ConfigCase{"regression_stddev", "scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml",
                   {{"isStandardDeviation", "true"}},
                   "var prediction_y 1 2\nvar stddev 1 2\nresult 0 prediction - y\nresult 4 stddev - -\n"},
        // Without a covariance matrix "stddev" is declared only when it is required.
        ConfigCase{"regression_no_covariance", "testdata/pmml/gzlm_poisson_offset.xml", {{"isOutputAll", "true"}},
                   "var prediction_events 1 2\nresult 0 prediction - events\n"},
        ConfigCase{"regression_required", "testdata/pmml/gzlm_poisson_offset.xml",
                   {{"isOutputAll", "true"}, {"isStandardDeviationRequired", "true"}},
                   "var prediction_events 1 2\nvar stddev 1 2\nresult 0 prediction - events\nresult 4 stddev - -\n"},
        // A cluster id is described whatever the switches say; the distance only when asked.
        ConfigCase{"clustering_all_off", kKMeans,
                   {{"isPrediction", "false"}, {"isProbability", "false"}, {"isDistance", "false"}},
                   "var clustering-kmeans-clusterid 3 0 [,]\nresult 6 clustering-kmeans-clusterid - -\n"},
        ConfigCase{"clustering_distance", kKMeans, {{"isDistance", "true"}},
                   "var clustering-kmeans-clusterid 3 0 [,]\nvar clustering-kmeans-distance 1 2\n"
                   "result 6 clustering-kmeans-clusterid - -\nresult 7 clustering-kmeans-distance - -\n"}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.label); });

// No record is scored here: the getters must answer from the document as soon as the computer is
// built.
TEST(OutputConfig, ScorerGettersAndCloning) {
    AkSettings settings;
    auto computer = Build(kTree, settings);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetType(), 11);  // TreeModel
    // Guards the index 0 used on the next line.
    EXPECT_EQ(computer->GetNTargetVariables(), 1);
    EXPECT_EQ(computer->GetTargetVarInfo(0)->GetVariableName(), "Species");
    AkVarList inputs;
    EXPECT_TRUE(computer->GetInputVariables(inputs).IsOK());
    // The four predictors of the tree; the target Species is reported through GetTargetVarInfo
    // instead.
    EXPECT_EQ(inputs.Size(), 4);
    EXPECT_NE(computer->GetSettings(), nullptr);
    EXPECT_NE(computer->GetVarList(), nullptr);
    // The scoring models answer no clone: no computer is made that would fail every record.
    EXPECT_EQ(computer->Clone(), nullptr);
}

TEST(OutputConfig, ComputerModelTypes) {
    // The position is the argument and the element the expected answer: 1 to 10 give one less, 13
    // gives 11, the number the tree computer above returns from GetType, and 0, 11, 16, 17 and 18
    // share the answer 17. The loop bound of 19 must grow with this table.
    const int expected[] = {17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 10, 11, 15, 12, 17, 17, 17};
    for (int type = 0; type < 19; ++type)
        EXPECT_EQ(AkScoring_820::AkScorer::ComputerModelType(type), expected[type]) << type;
}

TEST(OutputConfig, IntegerContinuousTargetGivesARealPrediction) {
    std::string document = e2e::ReadFile(e2e::Source(kLm));
    // Must match the document byte for byte, including the order of the attributes.
    const std::string field = "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>";
    const size_t at = document.find(field);
    // Reformatting the document makes the search fail and stops the test here; replacing at npos
    // would throw instead.
    ASSERT_NE(at, std::string::npos);
    document.replace(at, field.size(), "<DataField name=\"y\" optype=\"continuous\" dataType=\"integer\"/>");
    AkSettings settings;
    auto computer = e2e::Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    ASSERT_EQ(computer->GetNTargetVariables(), 1);
    // Proves that the edit reached the model. If the target were still a double, the check for
    // real storage at the end would pass without testing anything.
    ASSERT_EQ(computer->GetTargetVarInfo(0)->GetVariableStorage(), IAkVariable::IntegerStorage);
    AkVarList outputs;
    std::vector<AkXML_820::AkScoringResult> results;
    ASSERT_TRUE(computer->GetOutputInfo(outputs, results).IsOK());
    // The output's name is "prediction_" followed by the target's name, here y.
    const IAkVariable* prediction = outputs.GetVariable("prediction_y");
    ASSERT_NE(prediction, nullptr);
    EXPECT_EQ(prediction->GetMeasureLevel(), IAkVariable::ContinuousLevel);
    // A linear model's value for an integer target can be fractional, such as 2.5, which integer
    // storage could not hold.
    EXPECT_EQ(prediction->GetVariableStorage(), IAkVariable::RealStorage);
}

}  // namespace output_config_test
