// A MiningModel's own Output element read through the scoring core's model factory: the
// ensemble's result holds its fields' values under their names. The average of y = x and
// y = 3 x is 2 x, by hand.
#include "EnsembleDocuments.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"

#include <gtest/gtest.h>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace output_fields_test {

using EnsembleOutputFields = FactoryReading;

// The average of y = x and y = 3 x, with the MiningModel's own Output element.
const char* const kEnsembleDocument =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
    "<MiningModel functionName=\"regression\">"
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
    "<Output><OutputField name=\"Mean\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Mean_plus_1\" dataType=\"double\" feature=\"transformedValue\"><Apply function=\"+\">"
    "<FieldRef field=\"Mean\"/><Constant>1</Constant></Apply></OutputField></Output>"
    "<Segmentation multipleModelMethod=\"average\">"
    "<Segment id=\"1\"><True/><RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
    "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><RegressionTable intercept=\"0\">"
    "<NumericPredictor name=\"x\" coefficient=\"1\"/></RegressionTable></RegressionModel></Segment>"
    "<Segment id=\"2\"><True/><RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
    "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><RegressionTable intercept=\"0\">"
    "<NumericPredictor name=\"x\" coefficient=\"3\"/></RegressionTable></RegressionModel></Segment>"
    "</Segmentation></MiningModel></PMML>";

// Scores one model three times through the same record and result, so the checks cover refilling a
// used result as well as filling a first one.
TEST_F(EnsembleOutputFields, TheEnsemblesOwnOutputFieldsUnderTheirNames) {
    std::unique_ptr<MiningModel> model = Read(kEnsembleDocument);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetResultDictionary(), nullptr);
    // The vector comparison fixes both count and order: the names come in the order the Output
    // element declares them, and the target y is not among them.
    EXPECT_EQ(model->GetResultDictionary()->GetVarNames(), (std::vector<std::string>{"Mean", "Mean_plus_1"}));
    CaseRecord record;
    record.Add("x", new NumericValue(0.0));
    // Null for the first pass, so GetScore has to supply the result; the later passes hand the
    // same pointer back in.
    ScoreResult* result = nullptr;
    // By hand, x = 3 gives 6 and 7, x = -2 gives -4 and -3, and x = 0.5 gives 1 and 2. Three
    // different answers show up a field left over from the pass before.
    for (double x : {3.0, -2.0, 0.5}) {
        SCOPED_TRACE(x);
        record.SetValue("x", x);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // The cast yields null for a missing result and for one of a kind without named fields, so
        // the single assertion below covers both.
        const auto* fields = dynamic_cast<const ScoreResultField*>(result);
        ASSERT_NE(fields, nullptr);
        ASSERT_NE(fields->GetResultValue("Mean"), nullptr);
        ASSERT_NE(fields->GetResultValue("Mean_plus_1"), nullptr);
        // The tolerance is absolute. Near 6 and 7 neighbouring doubles lie about 9e-16 apart, so
        // 1e-15 lets the answer be off by one step at most.
        EXPECT_NEAR(fields->GetResultValue("Mean")->GetDouble(), 2.0 * x, 1e-15);
        // This field is an expression over Mean, not over x, so it is right only if Mean was
        // worked out first for the same record.
        EXPECT_NEAR(fields->GetResultValue("Mean_plus_1")->GetDouble(), 2.0 * x + 1.0, 1e-15);
    }
    delete result;
}

}  // namespace output_fields_test
} // namespace ensembletest
