// A document's Output fields through the front end: the output record gets one field per
// OutputField, under its name, beside the scorer's own outputs, and every record fills them with
// the values the scoring core's result holds. The model: a probit classification of a target
// whose categories the tables name, P(1) = Phi(-0.2 + 0.7 x) (Phi from R's pnorm).
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <locale>
#include <sstream>
#include <utility>

namespace output_fields_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// The system-missing number the scoring core writes for a value a model cannot give.
constexpr double kSystemMissing = -1.7976931348623157e308;

// The suite's normal distribution function against R's pnorm.
constexpr double kTolerance = 1e-14;

// The table of category 1 carries the linear predictor; the other is the reference, with intercept
// 0 and no predictor, so P(0) = 1 - P(1). The Output section asks for Probability_1 before
// Probability_0, while the dictionary lists 0 first. Matching by position instead of by the value
// attribute would therefore swap the two probabilities.
const char* const kDocument =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"Adjusted\" optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/><Value value=\"1\"/>"
    "</DataField></DataDictionary>"
    "<RegressionModel functionName=\"classification\" normalizationMethod=\"probit\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"Adjusted\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Predicted_Adjusted\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Probability_1\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" value=\"1\"/>"
    "<OutputField name=\"Probability_0\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" value=\"0\"/>"
    "</Output>"
    "<RegressionTable intercept=\"-0.2\" targetCategory=\"1\"><NumericPredictor name=\"x\" coefficient=\"0.7\"/>"
    "</RegressionTable><RegressionTable intercept=\"0\" targetCategory=\"0\"/></RegressionModel></PMML>";

TEST(OutputFields, FrontEndWritesEveryOutputFieldUnderItsName) {
    AkXML_820::AkSettings settings;
    auto computer = Computer(kDocument, settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    // Scorable puts the output fields into the record, and Score then fills the same record for
    // each row. It has to come first, as the name lookups below rely on it.
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    // The last name is the scorer's own output, which must stay present beside the three the
    // document declares. The check is not fatal, so one run reports every absent name.
    for (const char* name : {"Predicted_Adjusted", "Probability_1", "Probability_0", "prediction"}) {
        EXPECT_GE(out.IndexOf(name), 0) << name;
    }
    Block block;
    block.fields = {{"x", true}};
    // Phi(0.5) and Phi(-0.9).
    for (const auto& [x, p1] : {std::pair<const char*, double>{"1", 0.69146246127401310},
                                {"-1", 0.18406012534675947}}) {
        SCOPED_TRACE(x);
        // The cells are given as text in the order of block.fields, which is why x is a string in
        // the loop.
        ValueRecord in = InputRecord(block, {{x}, {}});
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        // With two categories the predicted one is 1 exactly when P(1) reaches one half: 0.691 for
        // x = 1 gives 1, and 0.184 for x = -1 gives 0. The target is an integer field, so the
        // category is read as a number.
        EXPECT_EQ(out.Get("Predicted_Adjusted").GetReal(), p1 >= 0.5 ? 1.0 : 0.0);
        EXPECT_NEAR(out.Get("Probability_1").GetReal(), p1, kTolerance);
        // For x = -1 this is 1 - 0.184, about 0.816.
        EXPECT_NEAR(out.Get("Probability_0").GetReal(), 1.0 - p1, kTolerance);
        // The document's field and the scorer's own output have to agree on the same record.
        EXPECT_EQ(out.Get("prediction").GetReal(), out.Get("Predicted_Adjusted").GetReal());
    }
}

// R's predictions are matched to 1e-10 (the probit document's normal distribution function).
constexpr double kRTolerance = 1e-10;

TEST(OutputFields, FrontEndWritesTheGeneralRegressionOutputFieldsOfRsDocuments) {
    // One table holds the rows of both documents; the first column names the document a row
    // belongs to.
    std::ifstream rows(Source("scoring/plugins/genregeval/tests/data/genreg_rform_r.txt"));
    ASSERT_TRUE(rows.good());
    Block block;
    block.fields = {{"x1", true}, {"f", false}};
    // Runs parallel to block.rows: both vectors grow together in the loop, so one index finds the
    // inputs and the expected values of a row.
    std::vector<std::pair<std::string, std::pair<double, std::string>>> expected;  // document, (P(1), class)
    std::string line;
    while (std::getline(rows, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        // A new stream takes the global locale, and one with a decimal comma would misread P(1).
        // The classic locale fixes the decimal point.
        is.imbue(std::locale::classic());
        // x1 and f stay text because InputRecord takes the cells in that form; P(1) is the one
        // column converted here.
        std::string document, x1, f, predicted;
        double p1 = 0.0;
        is >> document >> x1 >> f >> p1 >> predicted;
        // A row with too few columns or a malformed number stops the test, so damaged data cannot
        // shrink the comparison unnoticed.
        ASSERT_FALSE(is.fail()) << line;
        block.rows.push_back({{x1, f}, {}});
        expected.push_back({document, {p1, predicted}});
    }
    for (const char* name : {"glm_logit_rform", "glm_probit_rform"}) {
        SCOPED_TRACE(name);
        const std::string document =
            ReadFile(Source(std::string("scoring/plugins/genregeval/tests/data/documents/") + name + ".xml"));
        // Makes an unreadable document fail here with a clear cause, before the computer is built.
        ASSERT_FALSE(document.empty());
        AkXML_820::AkSettings settings;
        auto computer = Computer(document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        // The later Get calls use these names, so a missing field ends the test at this point.
        ASSERT_GE(out.IndexOf("Probability_1"), 0);
        ASSERT_GE(out.IndexOf("Predicted_y"), 0);
        int scored = 0;
        for (size_t r = 0; r < block.rows.size(); ++r) {
            // Skips the rows of the other document while r keeps its place in both vectors.
            if (expected[r].first != name) continue;
            SCOPED_TRACE("row " + std::to_string(r));
            ValueRecord in = InputRecord(block, block.rows[r]);
            ASSERT_TRUE(computer->Score(in, out, false).IsOK());
            const double p1 = expected[r].second.first;
            // The tolerance is relative to P(1), so tiny probabilities are still compared sharply:
            // 1e-12 may be off by 1e-22 at most. The floor of 1e-300 keeps the tolerance above
            // zero when R gives a probability of 0.
            EXPECT_NEAR(out.Get("Probability_1").GetReal(), p1, kRTolerance * std::max(p1, 1e-300));
            const Value predicted = out.Get("Predicted_y");
            // The class can come back as text or as a number. Both forms are brought to "1" or "0"
            // before the comparison with R's class, and a number other than 1 counts as "0".
            const std::string text = predicted.GetType() == Value::STRING_TYPE ? predicted.GetString()
                                                                              : (predicted.GetReal() == 1.0 ? "1" : "0");
            EXPECT_EQ(text, expected[r].second.second);
            ++scored;
        }
        // Without this count the test would pass with nothing compared if the names in the table
        // no longer matched the documents.
        EXPECT_EQ(scored, 44);
    }
}

// A tree document asking for every kind of Output field value (testdata/pmml/output_fields_tree.xml):
// through the front end each record fills the node reached, the transformed values over the
// record, a derived field and earlier output fields, and missing values for the features a tree
// cannot answer. Expected by hand: P(yes) = 2/10 for x < 5 (node "L"), 6/8 otherwise (node "R").
TEST(OutputFields, FrontEndWritesEntityIdsAndTransformedValues) {
    const std::string document = ReadFile(Source("testdata/pmml/output_fields_tree.xml"));
    ASSERT_FALSE(document.empty());
    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    // Looked up right after Scorable, so the fields must exist before any record is scored,
    // including those for features a tree cannot answer.
    for (const char* name : {"Predicted_y", "P_yes", "Node", "Twice_P_yes", "Scaled_x", "Band", "Yes01", "Affinity"}) {
        EXPECT_GE(out.IndexOf(name), 0) << name;
    }
    Block block;
    block.fields = {{"x", true}};
    // Holds just the values that need working out by hand; Twice_P_yes, Scaled_x and Yes01 are
    // derived from them in the loop.
    struct Expected {
        const char* x;
        const char* predicted;
        double pYes;
        const char* node;
        const char* band;
    };
    // The third row separates Band from the node: 3.5 reaches "L" as 2 does, yet its band is
    // "high". Band therefore depends on x through a limit of its own, between 2 and 3.5, and a
    // value taken from the node would fail here.
    for (const Expected& e : {Expected{"2", "no", 0.2, "L", "low"}, Expected{"7", "yes", 0.75, "R", "high"},
                              Expected{"3.5", "no", 0.2, "L", "high"}}) {
        SCOPED_TRACE(e.x);
        ValueRecord in = InputRecord(block, {{e.x}, {}});
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        EXPECT_EQ(out.Get("Predicted_y").GetString(), e.predicted);
        EXPECT_NEAR(out.Get("P_yes").GetReal(), e.pYes, 1e-15);
        EXPECT_EQ(out.Get("Node").GetString(), e.node);
        // Computed from the earlier output field P_yes, giving 0.4 for "L" and 1.5 for "R". It is
        // a plain number and not held to the range of a probability.
        EXPECT_NEAR(out.Get("Twice_P_yes").GetReal(), 2.0 * e.pYes, 1e-15);
        // x = 7 gives 0.7, taken from the input and not from the tree's result.
        EXPECT_NEAR(out.Get("Scaled_x").GetReal(), std::stod(e.x) / 10.0, 1e-15);
        EXPECT_EQ(out.Get("Band").GetString(), e.band);
        // The predicted class turned into a number: 1 for "yes", 0 for "no".
        EXPECT_EQ(out.Get("Yes01").GetReal(), std::string(e.predicted) == "yes" ? 1.0 : 0.0);
    }
}

// One small document per plug-in family, each asking for the Output field values its results can
// answer, scored through the front end; expected values by hand.
const char* const kClusteringDocument =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"1\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
    "<ClusteringModel functionName=\"clustering\" modelClass=\"centerBased\" numberOfClusters=\"2\">"
    "<MiningSchema><MiningField name=\"x\"/></MiningSchema>"
    "<Output><OutputField name=\"Cluster\" feature=\"entityId\"/><OutputField name=\"OldId\" feature=\"clusterId\"/>"
    "<OutputField name=\"Aff\" feature=\"affinity\"/><OutputField name=\"Second\" feature=\"entityId\" rank=\"2\"/>"
    "<OutputField name=\"Half_x\" feature=\"transformedValue\"><Apply function=\"/\"><FieldRef field=\"x\"/>"
    "<Constant>2</Constant></Apply></OutputField></Output>"
    "<ComparisonMeasure kind=\"distance\"><squaredEuclidean/></ComparisonMeasure>"
    "<ClusteringField field=\"x\"/>"
    "<Cluster id=\"c1\" name=\"low\"><Array n=\"1\" type=\"real\">0</Array></Cluster>"
    "<Cluster name=\"high\"><Array n=\"1\" type=\"real\">10</Array></Cluster>"
    "</ClusteringModel></PMML>";

// p0 has no cell in the PPMatrix and so acts as the intercept, while p1 multiplies x. Pred_plus_x
// refers to Pred, an earlier output field, and to the input x, so the fields have to be filled in
// document order. Node asks for an entity that a regression does not have.
const char* const kGeneralLinearDocument =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
    "<GeneralRegressionModel modelType=\"generalLinear\" functionName=\"regression\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Pred\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Pred_plus_x\" dataType=\"double\" feature=\"transformedValue\"><Apply function=\"+\">"
    "<FieldRef field=\"Pred\"/><FieldRef field=\"x\"/></Apply></OutputField>"
    "<OutputField name=\"Node\" feature=\"entityId\"/></Output>"
    "<Targets><Target field=\"y\"><TargetValue defaultValue=\"0\"/></Target></Targets>"
    "<ParameterList><Parameter name=\"p0\"/><Parameter name=\"p1\"/></ParameterList>"
    "<CovariateList><Predictor name=\"x\"/></CovariateList>"
    "<PPMatrix><PPCell value=\"1\" predictorName=\"x\" parameterName=\"p1\"/></PPMatrix>"
    "<ParamMatrix><PCell parameterName=\"p0\" beta=\"1\" df=\"1\"/><PCell parameterName=\"p1\" beta=\"2\" df=\"1\"/>"
    "</ParamMatrix></GeneralRegressionModel></PMML>";

// f(x) = 1.5 K(x, 2) + 0.5 with the linear kernel K(x, v) = x v.
const char* const kSupportVectorDocument =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
    "<SupportVectorMachineModel functionName=\"regression\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Pred\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Half\" dataType=\"double\" feature=\"transformedValue\"><Apply function=\"/\">"
    "<FieldRef field=\"Pred\"/><Constant>2</Constant></Apply></OutputField>"
    "<OutputField name=\"Reason\" feature=\"reasonCode\"/></Output>"
    "<Targets><Target field=\"y\"><TargetValue defaultValue=\"0\"/></Target></Targets>"
    "<LinearKernelType/>"
    "<VectorDictionary numberOfVectors=\"1\"><VectorFields numberOfFields=\"1\"><FieldRef field=\"x\"/></VectorFields>"
    "<VectorInstance id=\"v1\"><REAL-SparseArray n=\"1\"><Indices>1</Indices><REAL-Entries>2</REAL-Entries>"
    "</REAL-SparseArray></VectorInstance></VectorDictionary>"
    "<SupportVectorMachine><SupportVectors numberOfAttributes=\"1\" numberOfSupportVectors=\"1\">"
    "<SupportVector vectorId=\"v1\"/></SupportVectors>"
    "<Coefficients numberOfCoefficients=\"1\" absoluteValue=\"0.5\"><Coefficient value=\"1.5\"/></Coefficients>"
    "</SupportVectorMachine></SupportVectorMachineModel></PMML>";

TEST(OutputFields, FrontEndFamiliesTable) {
    // Text and number expectations are kept apart because they are read through different
    // accessors, GetString and GetReal.
    struct Expected {
        const char* x;
        std::vector<std::pair<const char*, std::string>> texts;   // field, text value
        std::vector<std::pair<const char*, double>> numbers;      // field, number (NaN: missing)
    };
    struct Family {
        const char* name;
        const char* document;
        std::vector<Expected> rows;
    };
    // NaN serves purely as a marker in the table. It equals nothing, itself included, so the loop
    // tests for it with isnan and never compares a result with it.
    const double missing = std::numeric_limits<double>::quiet_NaN();
    // Worked values: for x = 3 the squared distances are 9 and 49, so "c1" wins with affinity 9;
    // for x = 8 they are 64 and 4, so the second cluster wins with 4. The linear model gives 1 + 2
    // * 3 = 7, plus x = 10. The support vector machine gives 1.5 * 3 * 2 + 0.5 = 9.5 for x = 3 and
    // -3 + 0.5 = -2.5 for x = -1, and Half is half of each.
    const std::vector<Family> families = {
        // Squared distances to the centres 0 and 10; the second cluster has no id: its position.
        // An id that cannot be given is a text field's missing value, the empty text.
        {"clustering", kClusteringDocument,
         {{"3", {{"Cluster", "c1"}, {"OldId", "c1"}, {"Second", ""}}, {{"Aff", 9.0}, {"Half_x", 1.5}}},
          {"8", {{"Cluster", "2"}, {"OldId", "2"}, {"Second", ""}}, {{"Aff", 4.0}, {"Half_x", 4.0}}}}},
        // y = 1 + 2 x; Pred_plus_x = 1 + 3 x; a regression has no entity. The Target without an
        // optype is read with the field's own level (the document was refused before).
        {"general linear", kGeneralLinearDocument,
         {{"3", {{"Node", ""}}, {{"Pred", 7.0}, {"Pred_plus_x", 10.0}}},
          {"-0.5", {{"Node", ""}}, {{"Pred", 0.0}, {"Pred_plus_x", -0.5}}}}},
        // No model's result holds reason codes: missing.
        {"support vector machine", kSupportVectorDocument,
         {{"3", {}, {{"Pred", 9.5}, {"Half", 4.75}, {"Reason", missing}}},
          {"-1", {}, {{"Pred", -2.5}, {"Half", -1.25}, {"Reason", missing}}}}},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        // Settings and computer are made anew per family, so nothing carries over from the model
        // before.
        AkXML_820::AkSettings settings;
        auto computer = Computer(family.document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        Block block;
        block.fields = {{"x", true}};
        // The rows of a family share one output record, so the second row also checks that the
        // values of the first are overwritten.
        for (const Expected& row : family.rows) {
            SCOPED_TRACE(row.x);
            ValueRecord in = InputRecord(block, {{row.x}, {}});
            // Must succeed even where the document asks for a feature the model cannot answer:
            // such a field is filled as missing and does not fail the record.
            ASSERT_TRUE(computer->Score(in, out, false).IsOK());
            for (const auto& [name, text] : row.texts) {
                // Fatal, because the value is fetched by name on the next line; an absent field
                // ends the test for the remaining families too.
                ASSERT_GE(out.IndexOf(name), 0) << name;
                EXPECT_EQ(out.Get(name).GetString(), text) << name;
            }
            for (const auto& [name, number] : row.numbers) {
                ASSERT_GE(out.IndexOf(name), 0) << name;
                const Value value = out.Get(name);
                // The type is checked before GetReal, so a text value fails the expectation
                // without being read as a number. The comparison is exact because the missing
                // number is a stored constant and not the result of arithmetic; a NaN in the
                // output would not pass as missing.
                if (std::isnan(number)) {
                    EXPECT_TRUE(value.GetType() != Value::STRING_TYPE && value.GetReal() == kSystemMissing) << name;
                } else {
                    EXPECT_NEAR(value.GetReal(), number, 1e-12) << name;
                }
            }
        }
    }
}

}  // namespace output_fields_test
