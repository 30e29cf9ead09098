// Result reuse, prediction-only scoring and the chained form.
#include "EnsembleDocuments.h"
#include "ComparisonCountingValue.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace scoring_test {

// Fixture with an averaging ensemble of three constant trees. They give A the probabilities 0.6,
// 0.3 and 0.7 and B the rest, so A averages 1.6 / 3 and wins over B with 1.4 / 3. GoogleTest
// builds a new fixture for each test, so a changed model or record does not reach the next one.
class EnsembleScoring : public FactoryReading {
protected:
    // The base SetUp runs before Read, which belongs to it. A failed assertion here leaves SetUp
    // at once, and GoogleTest then skips the test body, so the tests can use the model without
    // checking it.
    void SetUp() override {
        FactoryReading::SetUp();
        model = Read(Document("classification", "ensemble",
                              ConstantTree(0.6) + ConstantTree(0.3) + ConstantTree(0.7) + Combiner("classification", "avg")));
        ASSERT_NE(model, nullptr);
        record.Add("x", new NumericValue(1.0));
    }
    std::unique_ptr<MiningModel> model;
    CaseRecord record;
    // Keys for looking up percents. They are separate objects from the values held in a result, so
    // a lookup that finds its pair has matched by value and not by address.
    const StringValue a{"A"};
    const StringValue b{"B"};
};

// Starts from a result with the wrong prediction, B, and a pair for B only, so that every update
// is visible and a newly added pair for A would be too.
TEST_F(EnsembleScoring, ReusedResultUpdatesItsPairsInPlaceAndAddsNone) {
    auto* reused = new MiningClsResult(model->GetTargetVar());
    // The plain pointer is kept so that the test can tell an overwritten value from a replaced
    // one.
    auto* prediction = new StringValue("B");
    reused->SetPrediction(prediction);
    reused->AddValuePercent(new StringValue("B"), 0.0);
    ScoreResult* result = reused;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    // Ownership is taken only after the call, because GetScore may change the pointer it is given.
    std::unique_ptr<ScoreResult> owned(result);
    ASSERT_EQ(result, reused);
    EXPECT_EQ(result->GetPrediction(), prediction);  // overwritten in place
    EXPECT_EQ(prediction->GetString(), "A");
    ASSERT_EQ(reused->GetAllValuePercent().size(), 1u);
    // B gets 0.4, 0.7 and 0.3 from the three trees, 1.4 in all.
    EXPECT_NEAR(reused->GetPercent(&b), 1.4 / 3, 1e-15);
    // -1.0 is the answer for a category without a pair. A wins the vote and still gets none, since
    // the result came in with B alone.
    EXPECT_EQ(reused->GetPercent(&a), -1.0);
}

TEST_F(EnsembleScoring, ReusedResultWithoutPredictionReceivesOne) {
    // A result left without a prediction by a failed call is scored again.
    ScoreResult* result = new MiningClsResult(model->GetTargetVar());
    std::unique_ptr<ScoreResult> owned(result);
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    // The empty result is filled, not exchanged for a new one. The cast below also relies on this:
    // the object is known to be the MiningClsResult made above.
    ASSERT_EQ(result, owned.get());
    ASSERT_NE(result->GetPrediction(), nullptr);
    EXPECT_EQ(result->GetPrediction()->GetString(), "A");
    // Both categories are added here, unlike in a result that already holds a prediction and a
    // pair.
    EXPECT_EQ(static_cast<MiningClsResult*>(result)->GetAllValuePercent().size(), 2u);
}

// A regression result cannot carry a classification answer, so GetScore has to put another object
// in its place. The test looks at the result's type and not its address, since an allocator may
// hand a freed address out again.
TEST_F(EnsembleScoring, ResultOfAnotherKindIsReplaced) {
    ScoreResult* result = new MiningRegResult(model->GetTargetVar());
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MINING_CLS);
    EXPECT_EQ(result->GetPrediction()->GetString(), "A");
}

// The flag is set before scoring and changes only how much is filled in: the winner is still A,
// while the confidence reads -1.0 and the list of pairs stays empty.
TEST_F(EnsembleScoring, PredictionOnlyFillsNoConfidenceAndNoPairs) {
    model->SetPredictionOnly(true);
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetPrediction()->GetString(), "A");
    EXPECT_EQ(result->GetConfidence(), -1.0);
    EXPECT_TRUE(static_cast<MiningClsResult*>(result)->GetAllValuePercent().empty());
}

// AddValuePercent does not merge equal categories, so the list can hold A twice. Reading and
// writing then reach different pairs: after SetPercent stores 0.5 in the first, the second still
// holds 0.2, the one GetPercent answers from.
TEST(MiningClsResult, GetPercentAnswersTheLastMatchAndSetPercentTheFirst) {
    MiningClsResult result(nullptr);
    result.AddValuePercent(new StringValue("A"), 0.1);
    result.AddValuePercent(new StringValue("A"), 0.2);
    const StringValue a("A");
    const StringValue c("C");
    EXPECT_EQ(result.GetPercent(&a), 0.2);
    EXPECT_TRUE(result.SetPercent(&a, 0.5));
    EXPECT_EQ(result.GetAllValuePercent()[0].second, 0.5);
    EXPECT_EQ(result.GetAllValuePercent()[1].second, 0.2);
    // An unknown category is reported by false and is not added, as the -1.0 that follows shows.
    EXPECT_FALSE(result.SetPercent(&c, 0.5));
    EXPECT_EQ(result.GetPercent(&c), -1.0);
}

// Two trees in a chain: the first publishes the probability of its prediction as "t1" (0.9 for
// x <= 0, where it predicts A; 0.7 above), which the second splits on: B above 0.8, else A.
std::string ChainDocument() {
    // The leaves give 9 of 10 records to A and 7 of 10 to B, hence 0.9 and 0.7. The two predicates
    // cover every number, but a missing x satisfies neither.
    const std::string first =
        "<DecisionTree functionName=\"classification\">"
        "<ResultField name=\"t1\" optype=\"continuous\" dataType=\"double\" feature=\"probability\"/>"
        "<Node score=\"A\" recordCount=\"10\"><True/>"
        "<Node score=\"A\" recordCount=\"10\"><SimplePredicate field=\"x\" operator=\"lessOrEqual\" value=\"0\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"9\"/><ScoreDistribution value=\"B\" recordCount=\"1\"/></Node>"
        "<Node score=\"B\" recordCount=\"10\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"3\"/><ScoreDistribution value=\"B\" recordCount=\"7\"/></Node>"
        "</Node></DecisionTree>";
    // Splits on t1 alone and answers the opposite of the first tree: B where that one says A, and
    // A where it says B. The chain's answer therefore cannot be mistaken for the first member's.
    const std::string second =
        "<DecisionTree functionName=\"classification\"><Node score=\"A\" recordCount=\"2\"><True/>"
        "<Node score=\"B\" recordCount=\"1\"><SimplePredicate field=\"t1\" operator=\"greaterThan\" value=\"0.8\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"0\"/><ScoreDistribution value=\"B\" recordCount=\"1\"/></Node>"
        "<Node score=\"A\" recordCount=\"1\"><SimplePredicate field=\"t1\" operator=\"lessOrEqual\" value=\"0.8\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"1\"/><ScoreDistribution value=\"B\" recordCount=\"0\"/></Node>"
        "</Node></DecisionTree>";
    // No Combiner follows the trees, unlike in the averaging documents.
    return Document("classification", "chain", first + second);
}

TEST_F(FactoryReading, ChainedMembersSeeTheOutputsOfThoseBefore) {
    auto model = Read(ChainDocument());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetBaseModels().size(), 2u);
    ASSERT_NE(model->GetDictionary()->GetVar("t1"), nullptr);  // the first member's output joined the fields
    // The third row returns to the first row's leaf. Record and result are kept across the rows,
    // so a t1 or prediction left from the row before would show.
    const struct {
        double x;
        double t1;
        const char* predicted;
    } rows[] = {{-1.0, 0.9, "B"}, {1.0, 0.7, "A"}, {-2.0, 0.9, "B"}};
    // If the preset 99 were not overwritten, it would pass the 0.8 split and turn the second row's
    // answer from A into B.
    for (bool preset : {false, true}) {
        CaseRecord record;
        record.Add("x", new NumericValue(0.0));
        // A record field named like the output is overwritten; otherwise the output is added.
        if (preset) record.Add("t1", new NumericValue(99.0));
        ScoreResult* result = nullptr;
        for (const auto& row : rows) {
            record.SetValue("x", row.x);
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            ASSERT_TRUE(status.IsOK()) << row.x << ": status " << status.GetErrorCode();
            ASSERT_NE(record.Get("t1"), nullptr);
            EXPECT_DOUBLE_EQ(record.Get("t1")->GetDouble(), row.t1) << row.x;
            ASSERT_NE(result->GetPrediction(), nullptr);
            EXPECT_EQ(result->GetPrediction()->GetString(), row.predicted) << row.x;
        }
        // One result serves all three rows; the next round starts again from null.
        delete result;
    }
}

// With t1 already at 0.9 the second tree would answer B, so a chain that went on after the first
// tree's error would look successful.
TEST_F(FactoryReading, ChainStopsAtTheFirstMemberError) {
    auto model = Read(ChainDocument());
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(NumericValue::gSysmisValue));
    record.Add("t1", new NumericValue(0.9));  // a value the second tree could score from
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model->GetScore(&record, result, false);
    // Deleting is harmless if the failed call left the pointer null.
    delete result;
    // The first tree cannot score a missing x; the second must not turn that into success.
    EXPECT_TRUE(status.IsError());
    // The failed member has neither overwritten nor cleared the field.
    EXPECT_EQ(record.Get("t1")->GetDouble(), 0.9);
}

using CountedCategory = aktest::ComparisonCountingValue;

// An ensemble of two like trees over categories c0 .. c(n-1), each answering category k with a
// probability proportional to k + 1.
std::string ManyCategoryDocument(int n) {
    // The counts run from 1 to n and add up to n(n + 1) / 2, 1830 for n = 60. Both trees are
    // equal, so their average is each tree's own distribution: category k gets (k + 1) / 1830.
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
        << "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
        << "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\">";
    for (int k = 0; k < n; ++k) out << "<Value value=\"c" << k << "\"/>";
    out << "</DataField></DataDictionary><MiningModel functionName=\"classification\" modelName=\"ensemble\">"
        << "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
        ;
    for (int tree = 0; tree < 2; ++tree) {
        // The score names the last category, which also has the largest count, so score and
        // distribution agree on the winner.
        out << "<DecisionTree functionName=\"classification\"><Node score=\"c" << n - 1 << "\" recordCount=\""
            << n * (n + 1) / 2 << "\"><True/>";
        for (int k = 0; k < n; ++k) out << "<ScoreDistribution value=\"c" << k << "\" recordCount=\"" << k + 1 << "\"/>";
        out << "</Node></DecisionTree>";
    }
    out << Combiner("classification", "avg") << "</MiningModel></PMML>\n";
    return out.str();
}

TEST_F(FactoryReading, ReusedResultOfManyCategoriesIsRefilledWithoutASearchPerCategory) {
    // A result scored before holds one pair per category in the target's order; refilling it
    // compares each category with its own pair only, so the work grows with the category
    // count and not with its square.
    long counts[2] = {0, 0};
    // Four times the categories should cost about four times the comparisons; a search per
    // category would cost about sixteen times.
    const int sizes[2] = {60, 240};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        auto model = Read(ManyCategoryDocument(n));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetCategories().size(), static_cast<std::size_t>(n));
        long comparisons = 0;
        auto* reused = new MiningClsResult(model->GetTargetVar());
        // Neither the prediction c0 nor the percents of -1.0 below can be a right answer, so what
        // is checked later must have been written by GetScore.
        reused->SetPrediction(new StringValue("c0"));
        // The values count into comparisons, which is declared before the result's owner and so
        // outlives them.
        for (int k = 0; k < n; ++k) reused->AddValuePercent(new CountedCategory("c" + std::to_string(k), comparisons), -1.0);
        ScoreResult* result = reused;
        CaseRecord record;
        record.Add("x", new NumericValue(1.0));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        // Had another result been returned, the count would say nothing about refilling this one.
        ASSERT_EQ(result, reused);
        counts[s] = comparisons;
        const std::vector<ScoreClsResult::ValuePercent>& pairs = reused->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), static_cast<std::size_t>(n));
        const double total = n * (n + 1) / 2.0;
        // Six samples for either size, in steps of 10 or 40. For n = 60 and k = 50 the expected
        // value is 51 / 1830.
        for (int k = 0; k < n; k += n / 6) EXPECT_NEAR(pairs[static_cast<std::size_t>(k)].second, (k + 1) / total, 1e-12) << k;
        EXPECT_EQ(result->GetPrediction()->GetString(), "c" + std::to_string(n - 1));
    }
    // At least one comparison per category must have been counted; with a count of zero the upper
    // bound below would prove nothing.
    EXPECT_GE(counts[0], sizes[0]);
    // With one comparison per category, 240 stays under 5 * 60 = 300. With a full search for each,
    // 57600 would exceed 5 * 3600 = 18000.
    EXPECT_LE(counts[1], 5 * counts[0]) << counts[0] << " comparisons for " << sizes[0] << " categories, " << counts[1]
                                        << " for " << sizes[1];
}

}  // namespace scoring_test
} // namespace ensembletest
