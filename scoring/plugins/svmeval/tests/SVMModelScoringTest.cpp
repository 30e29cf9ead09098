// Scoring routes of the support vector machine model on small documents: the threshold rule,
// one against all, one-against-one votes, the vendor binary and pairwise routes, regression
// intervals, prediction-only results, missing inputs and the routes a model cannot serve.
#include "SvmTestSupport.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/StringValue.h"
#include "svmeval/SVMClsResult.h"
#include "svmeval/SVMConst.h"
#include "svmeval/SVMRegResult.h"

#include <cmath>
#include <limits>

namespace svm_model_scoring_test {


using namespace svmtest;

// Categories 0 and 1 instead of letters. MissingInputsGetThePlaceholderOrTheReplacement also
// compares against this string to decide when the machine has to name numeric categories.
const std::string kNumericTarget = "<DataField name=\"y\" optype=\"categorical\" dataType=\"integer\">"
                                   "<Value value=\"0\"/><Value value=\"1\"/></DataField>";

// Builds the vendor record of one machine: the category pair it separates and the two sigmoid
// parameters, passed as text so that they reach the document exactly as written. The response
// category is the one whose probability the sigmoid gives.
std::string Vendor(const std::string& response, const std::string& nonResponse, const std::string& a,
                   const std::string& b) {
    return "<Extension extender=\"" + std::string(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
           "\"><ResponseCategory Response=\"" + response + "\" NonResponse=\"" + nonResponse +
           "\"/><ProbabilityParameter paramA=\"" + a + "\" paramB=\"" + b + "\"/></Extension>";
}


// A null prediction becomes "(none)", so a comparison fails with a readable text instead of
// crashing. It also stays distinct from the empty string, which is a valid placeholder for string
// targets.
std::string PredictionText(const ScoreResult* result) {
    return result->GetPrediction() == nullptr ? "(none)" : result->GetPrediction()->GetString();
}

// One result pointer serves all Score calls of a test. It starts null, the first successful call
// fills it in, and later calls reuse the object, so stale content from an earlier record would
// show up in the checks.
class SVMModelScoring : public SvmPluginTest {
protected:
    // Scores (x1, x2, x3) into fpResult, kept across calls.
    AkScore::AkStatus Score(SVMModel& model, double x1, double x2, double x3) {
        // The record dies when Score returns, while the tests read fpResult afterwards. A result
        // therefore must not depend on values held by the record.
        const std::unique_ptr<CaseRecord> record = Inputs(x1, x2, x3);
        return model.GetScore(record.get(), fpResult, false);
    }
    void TearDown() override {
        // Runs after the test body, when a model held in a local there is already destroyed, so
        // deleting a result must not reach into its model. A test that deletes fpResult itself has
        // to set it to null first.
        delete fpResult;
        SvmPluginTest::TearDown();
    }
    ScoreResult* fpResult = nullptr;
};

// Traced rows: (0, 0, 2) gives f = 1 - 2 = -1 and "b"; (0, 0, 1) gives exactly 0 and "a"; (2, 1,
// 0) gives 1 + 0.5·4 = 3 and "a"; the last row falls about 1e-7 below the threshold and gives "b".
TEST_F(SVMModelScoring, ThresholdRuleSelectsTargetBelowTheThreshold) {
    std::unique_ptr<SVMModel> model = BuildModel(SmallDocument().Text());
    ASSERT_TRUE(model);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // f = 1 + 0.5·(x1 + 2 x2) - x3, threshold 0: below selects "b", equality "a".
    const struct {
        double x1, x2, x3;
        const char* expected;
    } rows[] = {{0, 0, 2, "b"}, {0, 0, 1, "a"}, {2, 1, 0, "a"}, {0, 0, 1.0000001, "b"}};
    for (const auto& r : rows) {
        ASSERT_TRUE(Score(*model, r.x1, r.x2, r.x3).IsOK());
        EXPECT_EQ(PredictionText(fpResult), r.expected) << r.x1 << " " << r.x2 << " " << r.x3;
        EXPECT_EQ(model->GetDecisionValues()[0], 1 + 0.5 * (r.x1 + 2 * r.x2) - r.x3);
    }
    // A NaN input gives no decision value: it is answered as the same input missing, never as
    // the category a NaN decision value would fall to.
    CaseRecord record;
    // Fields are added in the same order as in the other records, because the model fixes the
    // field positions on the first record it scores.
    record.Add("x1", new NumericValue(nan));
    record.Add("x2", new NumericValue(0.0));
    record.Add("x3", new NumericValue(0.0));
    const AkScore::AkStatus withNaN = model->GetScore(&record, fpResult, false);
    // The same record with the system-missing number in place of NaN. Comparing the two error
    // codes, rather than naming one, ties both kinds of missing input to the same answer.
    CaseRecord missing;
    missing.Add("x1", new NumericValue(NumericValue::GetSysmisValue()));
    missing.Add("x2", new NumericValue(0.0));
    missing.Add("x3", new NumericValue(0.0));
    const AkScore::AkStatus withMissing = model->GetScore(&missing, fpResult, false);
    EXPECT_FALSE(withNaN.IsOK());
    EXPECT_EQ(withNaN.GetErrorCode(), withMissing.GetErrorCode());
}

// A bias machine's decision value is its bias, whatever the inputs. With 0.3, -1.2 and -1.2,
// machines b and c tie for the smallest; only a strictly smaller value may replace the current
// best, so b stays.
TEST_F(SVMModelScoring, OneAgainstAllTakesTheFirstSmallestDecisionValue) {
    SmallDocument doc;
    doc.target = kThreeCategories;
    doc.machines = BiasMachine("targetCategory=\"a\"", "0.3") + BiasMachine("targetCategory=\"b\"", "-1.2") +
                   BiasMachine("targetCategory=\"c\"", "-1.2");
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
    EXPECT_EQ(PredictionText(fpResult), "b");
    // The winning machine's whole vote: b 1, a and c 0.
    EXPECT_EQ(fpResult->GetConfidence(), 1.0);
    // The cast relies on a classification model creating an SVMClsResult. The pairs follow the
    // order of the target's categories, here a, b, c, which is why the shares can be checked by
    // position.
    const auto& pairs = static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent();
    ASSERT_EQ(pairs.size(), 3u);
    const double shares[] = {0.0, 1.0, 0.0};
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(pairs[c].second, shares[c]) << c;
}

// Without the vendor extension one binary machine gives its whole vote to the class it selects:
// the probabilities are 1 and 0, never 0 for both. f = 1 + 0.5·(x1 + 2 x2) - x3 (threshold 0:
// below selects b).
TEST_F(SVMModelScoring, VotesWithoutTheVendorExtensionShareOne) {
    std::unique_ptr<SVMModel> binary = BuildModel(SmallDocument().Text());
    ASSERT_TRUE(binary);
    // With x1 = x2 = 0, x3 = 2 gives f = -1 and selects b, while x3 = 0 gives f = 1 and selects a.
    // Both rows go through one result, so the second also shows that the shares of the first are
    // replaced, not added to.
    const struct {
        double x3;
        const char* expected;
        double pa;
        double pb;
    } rows[] = {{2, "b", 0.0, 1.0}, {0, "a", 1.0, 0.0}};
    for (const auto& r : rows) {
        ASSERT_TRUE(Score(*binary, 0, 0, r.x3).IsOK());
        EXPECT_EQ(PredictionText(fpResult), r.expected);
        EXPECT_EQ(fpResult->GetConfidence(), 1.0);
        const auto& pairs = static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].first->GetString(), "a");
        EXPECT_EQ(pairs[0].second, r.pa) << r.x3;
        EXPECT_EQ(pairs[1].second, r.pb) << r.x3;
    }
}

TEST_F(SVMModelScoring, OneAgainstOneCountsVotes) {
    SmallDocument doc;
    doc.target = kThreeCategories;
    doc.modelAttributes += " classificationMethod=\"OneAgainstOne\"";
    // Pairs (a,b), (a,c), (b,c); a positive value votes the alternate (first) category.
    const auto machines = [](const char* ab, const char* ac, const char* bc) {
        return BiasMachine("targetCategory=\"b\" alternateTargetCategory=\"a\"", ab) +
               BiasMachine("targetCategory=\"c\" alternateTargetCategory=\"a\"", ac) +
               BiasMachine("targetCategory=\"c\" alternateTargetCategory=\"b\"", bc);
    };
    // Row 1: the votes go to a, c and b, one each, and the tie falls to the first category with a
    // share of 1/3. Row 2: b, c, c gives c two votes of three. Row 3: b, a, b gives b two and a
    // one.
    const struct {
        const char* ab;
        const char* ac;
        const char* bc;
        const char* expected;
        double confidence;
        double p[3];
    } rows[] = {{"1", "-1", "1", "a", 1.0 / 3, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                {"-1", "-1", "-1", "c", 2.0 / 3, {0.0, 1.0 / 3, 2.0 / 3}},
                {"-1", "1", "1", "b", 2.0 / 3, {1.0 / 3, 2.0 / 3, 0.0}}};
    for (const auto& r : rows) {
        // The biases are part of the document, so each row needs a newly built model; the result
        // is carried over from one model to the next.
        doc.machines = machines(r.ab, r.ac, r.bc);
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model);
        ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
        EXPECT_EQ(PredictionText(fpResult), r.expected);
        EXPECT_EQ(fpResult->GetConfidence(), r.confidence);
        const auto& pairs = static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 3u);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pairs[c].second, r.p[c]) << r.expected << c;
    }
}

// The arguments are the decision value f and the parameters A and B, and the value is 1/(1 +
// e^(A·f + B)). An exponent of 0 gives exactly 0.5.
TEST_F(SVMModelScoring, PlattSigmoidIsClampedAndStable) {
    EXPECT_EQ(SVMModel::ComputeVORNZValue(0.0, 1.0, 0.0), 0.5);
    // 1/(1 + e^20.7) is about 1e-9: stored as 1e-7; the other side as 0.9999999.
    EXPECT_EQ(SVMModel::ComputeVORNZValue(20.7, 1.0, 0.0), SVMConst::kMinPairProbability);
    EXPECT_EQ(SVMModel::ComputeVORNZValue(-20.7, 1.0, 0.0), SVMConst::kMaxPairProbability);
    // e^1000000 does not fit a double. The result must still be the lower or upper bound, not a
    // NaN or a plain 0 or 1.
    EXPECT_EQ(SVMModel::ComputeVORNZValue(1e6, 1.0, 0.0), SVMConst::kMinPairProbability);
    EXPECT_EQ(SVMModel::ComputeVORNZValue(-1e6, 1.0, 0.0), SVMConst::kMaxPairProbability);
    // The exponent is -0.5·2 + 0.25 = -0.75 here and 0.5·2 + 0.25 = 1.25 on the next line. The
    // second expectation is written with e^-1.25, the equal form that cannot overflow for large
    // positive exponents.
    EXPECT_DOUBLE_EQ(SVMModel::ComputeVORNZValue(2.0, -0.5, 0.25), 1.0 / (1.0 + std::exp(-0.75)));
    EXPECT_DOUBLE_EQ(SVMModel::ComputeVORNZValue(2.0, 0.5, 0.25), std::exp(-1.25) / (1.0 + std::exp(-1.25)));
}

// f is 2 in every row, so the plain threshold rule would select a each time. The probability
// decides instead: A = 0 gives 0.5 and the tie goes to a, A = 1 gives about 0.119 for a and so b
// wins, A = -1 gives about 0.881 for a.
TEST_F(SVMModelScoring, VendorBinaryProbability) {
    const struct {
        const char* a;
        const char* expected;
        double p0;
    } rows[] = {{"0", "a", 0.5}, {"1", "b", 1.0 / (1.0 + std::exp(2.0))}, {"-1", "a", 1.0 / (1.0 + std::exp(-2.0))}};
    for (const auto& r : rows) {
        SmallDocument doc;
        // The machine has no category attributes: the pair comes from the vendor record, with a as
        // the response category that p0 belongs to.
        doc.machines = BiasMachine("", "2", Vendor("a", "b", r.a, "0"));
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model);
        ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
        EXPECT_EQ(PredictionText(fpResult), r.expected) << r.a;
        const auto& pairs = static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_DOUBLE_EQ(pairs[0].second, r.p0);
        EXPECT_DOUBLE_EQ(pairs[1].second, 1.0 - r.p0);
        EXPECT_DOUBLE_EQ(fpResult->GetConfidence(), std::max(r.p0, 1.0 - r.p0));
    }
}

TEST_F(SVMModelScoring, VendorRoutesRefuseMachinesTheyCannotRead) {
    // The last machine sets the vendor flag; the pairwise walk needs k(k-1)/2 machines, each
    // with its record.
    const struct {
        // The first case has the 3 machines that 3 categories need, but the first one lacks its
        // record. In the second, 4 categories need 4·3/2 = 6 machines and only 4 are present, a
        // number that would fit one against all.
        const char* name;
        std::string target;
        std::string method;
        std::string machines;
    } rows[] = {
        {"first machine without its record", kThreeCategories, " classificationMethod=\"OneAgainstOne\"",
         BiasMachine("targetCategory=\"b\" alternateTargetCategory=\"a\"", "1") +
             BiasMachine("", "1", Vendor("a", "c", "1", "0")) + BiasMachine("", "1", Vendor("b", "c", "1", "0"))},
        {"one against all with fewer machines than pairs",
         "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
         "<Value value=\"c\"/><Value value=\"d\"/></DataField>",
         "",
         BiasMachine("", "1", Vendor("a", "b", "1", "0")) + BiasMachine("", "1", Vendor("a", "c", "1", "0")) +
             BiasMachine("", "1", Vendor("a", "d", "1", "0")) + BiasMachine("", "1", Vendor("b", "c", "1", "0"))},
    };
    for (const auto& r : rows) {
        SmallDocument doc;
        doc.target = r.target;
        doc.modelAttributes += r.method;
        doc.machines = r.machines;
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model) << r.name;
        // Makes sure the vendor route is the one taken; without the flag, the error below could
        // come from another route. Building succeeds for both documents, and the refusal comes
        // only with the first record.
        ASSERT_TRUE(model->GetSupportVectorMachineModel()->IsVORNExtension()) << r.name;
        const AkScore::AkStatus status = Score(*model, 1, 1, 1);
        EXPECT_TRUE(status.IsError()) << r.name;
        EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kNoMissingValueFallback) << r.name;
    }
}

TEST_F(SVMModelScoring, VendorPairwiseCoupling) {
    // All three pairwise probabilities 0.5 couple into 1/3 each; the first category wins ties.
    SmallDocument doc;
    doc.target = kThreeCategories;
    doc.modelAttributes += " classificationMethod=\"OneAgainstOne\"";
    // Bias 0 with A = 1 and B = 0 gives 1/(1 + e^0) = 0.5 for each pair. The records list the
    // pairs in the order (a,b), (a,c), (b,c).
    doc.machines = BiasMachine("", "0", Vendor("a", "b", "1", "0")) + BiasMachine("", "0", Vendor("a", "c", "1", "0")) +
                   BiasMachine("", "0", Vendor("b", "c", "1", "0"));
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
    EXPECT_EQ(PredictionText(fpResult), "a");
    // A tolerance is needed because the shares come out of an iterative coupling, unlike the vote
    // shares, which are compared exactly.
    for (const auto& pair : static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent()) {
        EXPECT_NEAR(pair.second, 1.0 / 3, 1e-15);
    }
}

// For (1, 2, 0) the support vector contributes 1 + 2·2 = 5; times the coefficient 2, plus the
// absolute value 3, this makes 13. The interval lies symmetrically around that prediction.
TEST_F(SVMModelScoring, RegressionIntervalAndPredictionOnly) {
    SmallDocument doc;
    doc.target = "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>";
    doc.modelAttributes = "functionName=\"regression\"";
    doc.machines = "<SupportVectorMachine><Extension extender=\"" +
                   std::string(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                   "\"><StandardDeviation>1</StandardDeviation></Extension><SupportVectors>"
                   "<SupportVector vectorId=\"v1\"/></SupportVectors><Coefficients absoluteValue=\"3\">"
                   "<Coefficient value=\"2\"/></Coefficients></SupportVectorMachine>";
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    ASSERT_TRUE(Score(*model, 1, 2, 0).IsOK());
    auto* reg = static_cast<SVMRegResult*>(fpResult);
    EXPECT_EQ(reg->GetPrediction()->GetDouble(), 3.0 + 2.0 * 5.0);
    EXPECT_EQ(reg->GetStdDev(), 1.0);
    // The spread of a regression is given by its deviation and interval; the confidence stays at
    // the "no value" mark.
    EXPECT_EQ(reg->GetConfidence(), -1.0);
    double low = 0.0;
    double high = 0.0;
    reg->GetCI(low, high);
    EXPECT_EQ(low, 13.0 - 2.99573227355399);
    EXPECT_EQ(high, 13.0 + 2.99573227355399);

    model->SetPredictionOnly(true);
    // A new result is used because fpResult already holds a deviation of 1 from the full run. Here
    // -1 shows that the deviation was not filled in. All-zero inputs leave only the absolute value
    // 3.
    ScoreResult* fresh = nullptr;
    const std::unique_ptr<CaseRecord> record = Inputs(0, 0, 0);
    ASSERT_TRUE(model->GetScore(record.get(), fresh, false).IsOK());
    EXPECT_EQ(fresh->GetPrediction()->GetDouble(), 3.0);
    EXPECT_EQ(static_cast<SVMRegResult*>(fresh)->GetStdDev(), -1.0);
    delete fresh;
}

// f = 2 with A = 1 gives a about 0.119, so b is still chosen by the vendor probability and not by
// the sign of f. Only the reporting is reduced: no shares and no confidence.
TEST_F(SVMModelScoring, PredictionOnlyClassificationFillsThePredictionAlone) {
    SmallDocument doc;
    doc.machines = BiasMachine("", "2", Vendor("a", "b", "1", "0"));
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    model->SetPredictionOnly(true);
    ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
    EXPECT_EQ(PredictionText(fpResult), "b");
    EXPECT_TRUE(static_cast<SVMClsResult*>(fpResult)->GetAllValuePercent().empty());
    EXPECT_EQ(fpResult->GetConfidence(), -1.0);
}

TEST_F(SVMModelScoring, MissingInputsGetThePlaceholderOrTheReplacement) {
    // The placeholder depends on the target: a string target gets an empty string, numeric
    // categories and regression get "Undefined".
    const struct {
        const char* name;
        std::string target;
        std::string function;
        std::string expected;
    } rows[] = {{"string target", SmallDocument().target, "classification", ""},
                {"numeric target", kNumericTarget, "classification", "Undefined"},
                {"regression", "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>", "regression",
                 "Undefined"}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& r : rows) {
        SmallDocument doc;
        doc.target = r.target;
        // Assigns the whole attribute text instead of appending to it, since the function name
        // itself changes between the rows.
        doc.modelAttributes = "functionName=\"" + r.function + "\"";
        // The machine has to name categories that the target declares, so the numeric target gets
        // one for 1 and 0.
        if (r.target == kNumericTarget) doc.machines = BiasMachine("targetCategory=\"1\" alternateTargetCategory=\"0\"", "1");
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model) << r.name;
        // Placeholders depend on this policy, which a newly built model has without any call to
        // set it.
        EXPECT_EQ(model->GetMissingValuePolicy(), ScoreModel::kMVPolicyReplace) << r.name;
        ScoreResult* result = nullptr;
        const std::unique_ptr<CaseRecord> lacking = Inputs(1, nan, 1);
        // The status is an error, yet a result is created and carries the placeholder. Callers
        // must check the status before using the prediction, and must delete the result even after
        // a refusal.
        const AkScore::AkStatus status = model->GetScore(lacking.get(), result, false);
        EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kInvalidRecord) << r.name;
        ASSERT_NE(result, nullptr) << r.name;
        ASSERT_NE(result->GetPrediction(), nullptr) << r.name;
        EXPECT_EQ(result->GetPrediction()->GetString(), r.expected) << r.name;
        delete result;
    }

    // A mining field's replacement is used instead (f = 1 + 0.5·(1 + 2·4) - 1).
    SmallDocument doc;
    doc.miningSchema = "<MiningSchema><MiningField name=\"x1\"/><MiningField name=\"x2\" missingValueReplacement=\"4\"/>"
                       "<MiningField name=\"x3\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    // With the replacement the record counts as complete: the status is OK and f = 1 + 0.5·9 - 1 =
    // 4.5.
    ASSERT_TRUE(Score(*model, 1, nan, 1).IsOK());
    EXPECT_EQ(model->GetDecisionValues()[0], 4.5);
    // Under another policy a missing input is refused without a placeholder.
    model->SetMissingValuePolicy(2);
    ScoreResult* untouched = nullptr;
    // x1 is the missing field this time, because x2 has a replacement and would not be refused.
    const std::unique_ptr<CaseRecord> lacking = Inputs(nan, 1, 1);
    EXPECT_EQ(model->GetScore(lacking.get(), untouched, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // The result object is still created, so it has to be deleted, but its prediction stays null.
    // Code that reads it has to allow for that under this policy.
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->GetPrediction(), nullptr);
    delete untouched;
}

// Refused and scored records alternate through one result, so its prediction keeps switching
// between the model's placeholder and a computed value. Deleting the placeholder, or losing a
// computed value, would show within the 1000 rounds.
TEST_F(SVMModelScoring, ManyRecordsWithMissingInputsThroughOneResult) {
    // Placeholders belong to the model; the reused results take and release nothing else, so
    // the leak checker at exit stays silent.
    for (const bool regression : {false, true}) {
        SmallDocument doc;
        if (regression) {
            doc.target = "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>";
            doc.modelAttributes = "functionName=\"regression\"";
        }
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model);
        ScoreResult* result = nullptr;
        // Every record has the same layout (the model fixes the positions on the first one); the
        // missing inputs hold the system-missing number.
        int refused = 0;
        // Even rounds lack x1, so the very first record, on which the positions are fixed, is a
        // refused one. Half of 1000 gives the 500 refusals expected below.
        for (int i = 0; i < 1000; ++i) {
            const std::unique_ptr<CaseRecord> record =
                Inputs(i % 2 == 0 ? NumericValue::gSysmisValue : 1.0, 1, 1);
            refused += model->GetScore(record.get(), result, false).IsError() ? 1 : 0;
            if (i % 2 == 0) {
                EXPECT_EQ(result->GetPrediction()->GetString(), regression ? "Undefined" : "");
            }
        }
        EXPECT_EQ(refused, 500);
        // The result goes before the model, which is released at the end of the loop body and owns
        // the placeholders.
        delete result;
    }
}

// Without vector fields there is nothing to compute from. The call reports success but writes
// nothing, so an OK status alone does not prove that the result was filled for this record.
TEST_F(SVMModelScoring, ModelWithoutFieldReferencesLeavesTheResultAlone) {
    SmallDocument doc;
    doc.vectorFields = "";
    doc.instances = "<VectorInstance id=\"v1\"><REAL-SparseArray/></VectorInstance>";
    doc.machines = BiasMachine("targetCategory=\"b\" alternateTargetCategory=\"a\"", "1");
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    // The result is prepared with recognisable values, so that any write by GetScore would be
    // noticed, including replacement of the object itself.
    auto* result = new SVMClsResult(model->GetTargetVar());
    StringValue mark("mark");
    // A classification result borrows its prediction, which is why a stack value may be passed.
    // SVMRegResult differs: it takes ownership and would delete the pointer.
    result->SetPrediction(&mark);
    result->SetConfidence(0.25);
    fpResult = result;
    ASSERT_TRUE(Score(*model, 1, 1, 1).IsOK());
    EXPECT_EQ(fpResult, result);
    EXPECT_EQ(PredictionText(fpResult), "mark");
    EXPECT_EQ(fpResult->GetConfidence(), 0.25);
    delete fpResult;
    // Keeps TearDown from deleting the result a second time.
    fpResult = nullptr;
}

TEST_F(SVMModelScoring, WithoutRecordOrTargetTheStatusIs90029) {
    std::unique_ptr<SVMModel> model = BuildModel(SmallDocument().Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetScore(nullptr, fpResult, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // A model that was never built from a document has no target variable. It is refused with the
    // same code as a null record, though the record passed here is complete.
    SVMModel empty;
    const std::unique_ptr<CaseRecord> record = Inputs(1, 1, 1);
    EXPECT_EQ(empty.GetScore(record.get(), fpResult, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // Both checks come before any result is created, so the caller's pointer is still null after
    // the two refusals.
    EXPECT_EQ(fpResult, nullptr);
}



using namespace svmtest;

// Uses the base fixture directly, since nothing is scored and no result has to be kept.
TEST_F(SvmPluginTest, RolesAndDisplayOfTheModel) {
    std::unique_ptr<SVMModel> model = BuildModel(SmallDocument().Text());
    ASSERT_TRUE(model);
    // Each call returns a dictionary that the caller owns, hence the unique_ptr. A role without
    // variables, or a model without a target, gives null instead of an empty dictionary, so
    // callers must check before use.
    std::unique_ptr<ScoreDictionary> target(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetVarNames(), (std::vector<std::string>{"y"}));
    std::unique_ptr<ScoreDictionary> inputs(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->Size(), 3);
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleNone), nullptr);
    EXPECT_EQ(SVMModel().GetVarsOfRole(ScoreModel::kRoleTarget), nullptr);

    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // The header must start the text, hence position 0. The closing part is only searched for,
    // because the target variable's own display stands in between. Categories are written without
    // a separator, so a and b appear as "ab".
    EXPECT_EQ(text.find("\nBegin Display of SupportVectorMachineModel.\nInput Vector fields is: x1 x2 x3  Only "
                        "prediction? False.\nTarget variable: "),
              0u)
        << text;
    EXPECT_NE(text.find("Target categories: abEnd of SupportVectorMachineModel display.\n"), std::string::npos) << text;
}


}  // namespace svm_model_scoring_test
