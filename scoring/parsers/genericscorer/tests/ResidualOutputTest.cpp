// The Output feature "residual" on both roads: observed minus predicted for a regression, 1 minus
// the probability of the observed category for a classification (with the field's "value": 1 for
// that category observed, else 0, minus its probability), missing when the record does not carry
// the target. Values worked by hand in the cases.
#include "EndToEndFixture.h"

#include "pmmlcore/ScoreResultField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace residual_output_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// The most negative finite double marks a missing number on both roads. It is an ordinary value,
// so it must be compared for explicitly, and arithmetic on it would go unnoticed.
constexpr double kSystemMissing = -1.7976931348623157e308;
// A subtraction of small binary fractions.
constexpr double kTolerance = 1e-12;

// y = 1 + 2 x.
const char* const kRegression =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
    "<RegressionModel functionName=\"regression\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Pred\" feature=\"predictedValue\"/><OutputField name=\"Res\" feature=\"residual\"/>"
    "</Output><RegressionTable intercept=\"1\"><NumericPredictor name=\"x\" coefficient=\"2\"/></RegressionTable>"
    "</RegressionModel></PMML>";

// P(A) = 0.8, P(B) = 0.2 for x <= 5; P(A) = 0.25, P(B) = 0.75 otherwise.
const char* const kTree =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
    "</DataField></DataDictionary>"
    "<TreeModel functionName=\"classification\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Res\" feature=\"residual\"/>"
    "<OutputField name=\"ResA\" feature=\"residual\" value=\"A\"/></Output>"
    "<Node score=\"A\" recordCount=\"20\"><True/>"
    "<Node score=\"A\" recordCount=\"10\"><SimplePredicate field=\"x\" operator=\"lessOrEqual\" value=\"5\"/>"
    "<ScoreDistribution value=\"A\" recordCount=\"8\"/><ScoreDistribution value=\"B\" recordCount=\"2\"/></Node>"
    "<Node score=\"B\" recordCount=\"4\"><True/>"
    "<ScoreDistribution value=\"A\" recordCount=\"1\"/><ScoreDistribution value=\"B\" recordCount=\"3\"/></Node>"
    "</Node></TreeModel></PMML>";

// One record scored against one document. `fields` and `values` run in parallel: both tests read
// the value of field i at index i, so the two lists must have the same length. A record without
// the target simply leaves y out of both.
struct Case {
    const char* what;
    const char* document;
    std::vector<Field> fields;
    std::vector<std::string> values;
    // Looked up by output name, so the order here need not follow the document's Output element.
    std::vector<std::pair<const char*, double>> expected;  // NaN: missing
};

// Both tests run this one table, so a case added here is checked on either road. For "class B
// observed", x = 2 reaches the leaf with counts 8 and 2 of 10: Res is 1 - 0.2 = 0.8, while ResA is
// 0 - 0.8 = -0.8 because A was not the category observed.
std::vector<Case> Cases() {
    // NaN serves only as a marker within the table; the scorer is not expected to return it.
    const double missing = std::numeric_limits<double>::quiet_NaN();
    return {
        {"regression above", kRegression, {{"x", true}, {"y", true}}, {"3", "10"}, {{"Pred", 7.0}, {"Res", 3.0}}},
        {"regression below", kRegression, {{"x", true}, {"y", true}}, {"-1", "-4"}, {{"Pred", -1.0}, {"Res", -3.0}}},
        {"regression without the target", kRegression, {{"x", true}}, {"3"}, {{"Pred", 7.0}, {"Res", missing}}},
        {"class A observed", kTree, {{"x", true}, {"y", false}}, {"2", "A"}, {{"Res", 0.2}, {"ResA", 0.2}}},
        {"class B observed", kTree, {{"x", true}, {"y", false}}, {"2", "B"}, {{"Res", 0.8}, {"ResA", -0.8}}},
        {"other leaf, B observed", kTree, {{"x", true}, {"y", false}}, {"7", "B"}, {{"Res", 0.25}, {"ResA", -0.25}}},
        {"an observed value that is no category", kTree, {{"x", true}, {"y", false}}, {"7", "C"},
         {{"Res", missing}, {"ResA", missing}}},
        {"classification without the target", kTree, {{"x", true}}, {"7"}, {{"Res", missing}, {"ResA", missing}}},
    };
}

// The NaN marker has to be caught first: NaN compares false with everything, so the tolerance
// check could never pass for a missing value.
void Expect(double got, double expected, const char* name) {
    if (std::isnan(expected)) {
        EXPECT_EQ(got, kSystemMissing) << name;
    } else {
        EXPECT_NEAR(got, expected, kTolerance) << name;
    }
}

TEST(ResidualOutput, ModelFactoryRoad) {
    using namespace AkVelmoraScore_820;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.document);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
        ASSERT_NE(model, nullptr);
        CaseRecord record(static_cast<int>(c.fields.size()));
        for (size_t i = 0; i < c.fields.size(); ++i) {
            // The numeric flag decides how the text enters the record. Categories such as "A" must
            // stay strings, since std::stod throws on text that is no number.
            if (c.fields[i].numeric) record.Add(c.fields[i].name, new NumericValue(std::stod(c.values[i])));
            else record.Add(c.fields[i].name, new StringValue(c.values[i]));
        }
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // Lookup by output name goes through ScoreResultField, so a result of another type stops
        // the test here.
        auto* named = dynamic_cast<ScoreResultField*>(result);
        ASSERT_NE(named, nullptr);
        for (const auto& [name, number] : c.expected) {
            const ScoreValue* value = named->GetResultValue(name);
            // A missing residual must still be present as a value: absence from the result is a
            // failure, and missing shows only in the number.
            ASSERT_NE(value, nullptr) << name;
            Expect(value->GetDouble(), number, name);
        }
        // `named` points to the same object, so every lookup has to come before this.
        delete result;
    }
}

TEST(ResidualOutput, FrontEndRoad) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        AkXML_820::AkSettings settings;
        auto computer = Computer(c.document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        // Scorable comes before Score, and the same `out` record is passed to both.
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        Block block;
        block.fields = c.fields;
        ValueRecord in = InputRecord(block, {c.values, {}});
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        for (const auto& [name, number] : c.expected) {
            // Separates an output that is absent from one that is present but missing, which the
            // number alone decides below.
            ASSERT_GE(out.IndexOf(name), 0) << name;
            const Value value = out.Get(name);
            // Res and ResA must come back as numbers even for a string target, so the type is
            // checked before GetReal.
            ASSERT_NE(value.GetType(), Value::STRING_TYPE) << name;
            Expect(value.GetReal(), number, name);
        }
    }
}

}  // namespace residual_output_test
