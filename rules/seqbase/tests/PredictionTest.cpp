/*
 * Checks the predictions and association rules of a sequence dictionary against figures that can
 * be worked out by hand from small tables of counts. The fixture fills a dictionary and builds its
 * lattice before a test body runs; the tests then query it, change it or cancel it, and compare
 * the descriptors and rules that come back, order included. With N the count of the empty
 * sequence, support is count / N, confidence is count / count of the antecedent, and cause is
 * confidence divided by the support of the predicted item.
 */
#include "SeqTestSupport.h"
#include "seqbase/SeqStatus.h"
#include "seqbase/SequenceDictionary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace prediction_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::Add;
using seqtest::Counter;
using seqtest::MakeSequence;
using seqtest::TextOf;

// Doubles just below 1 lie about 1.1e-16 apart, so this allows a few rounding steps in a quotient
// such as 4/6 and nothing more.
constexpr double kTolerance = 1e-15;

// The example dictionary: N = 10; <(1)> 6, <(2)> 5, <(3)> 4, <(1)(2)> 3, <(1)(3)> 2, <(1 2)> 2.
class TenCustomers : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no query runs on a half-built
    // dictionary.
    void SetUp() override {
        seqtest::FillTenCustomers(d_);
        ASSERT_TRUE(d_.buildLattice().IsOK());
        ASSERT_EQ(d_.LargestSequence(), 2);
    }

    // One row of the wanted answer; its place in the list is part of the expectation.
    struct Expected {
        int item;
        double support, confidence, cause;
    };
    static void ExpectPredictions(const std::vector<SeqConsequentDescriptor>& got, const std::vector<Expected>& want) {
        // A fatal assertion leaves only this helper, not the calling test; it keeps the loop below
        // from indexing past the end of a shorter result.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].GetItem(), want[i].item) << i;
            EXPECT_NEAR(got[i].GetSupport(), want[i].support, kTolerance) << i;
            EXPECT_NEAR(got[i].GetConfidence(), want[i].confidence, kTolerance) << i;
            EXPECT_NEAR(got[i].GetCause(), want[i].cause, kTolerance) << i;
        }
    }

    // GoogleTest creates a new fixture object for each test, so a cancel flag or a removed
    // sequence does not carry over to the next one.
    SequenceDictionary d_{4};
};

TEST_F(TenCustomers, FutureAndCurrentItems) {
    std::vector<SeqConsequentDescriptor> out;
    const Sequence one = MakeSequence("1");
    EXPECT_TRUE(d_.GetFutureItems(out, &one, 5, true).IsOK());
    // Item 2 comes from <(1)(2)>: support 3/10, confidence 3/6, cause 0.5 / (5/10) = 0.6. Item 3
    // comes from <(1)(3)>: 2/10, 2/6 and (2/6) / (4/10) = 0.5.
    ExpectPredictions(out, {{2, 0.3, 0.5, 0.6}, {3, 0.2, 1.0 / 3.0, 0.5}});
    // The queries append to the vector, so it must be emptied before the next comparison.
    out.clear();
    EXPECT_TRUE(d_.GetCurrentItems(out, &one, 5).IsOK());
    // Current items join the same set: <(1 2)> has count 2, which gives 2/10, 2/6 and (2/6) /
    // (5/10) = 0.4.
    ExpectPredictions(out, {{2, 0.2, 1.0 / 3.0, 0.4}});
    out.clear();
    const Sequence both = MakeSequence("1 2");
    EXPECT_TRUE(d_.GetCurrentItems(out, &both, 5).IsOK());
    EXPECT_TRUE(out.empty());
    // With the last argument false, the earlier set (1) still predicts 3 through <(1)(3)>. Item 2
    // would have the higher confidence 0.5, but the history already holds it and it is not offered
    // again.
    const Sequence history = MakeSequence("1|2");
    EXPECT_TRUE(d_.GetFutureItems(out, &history, 5, false).IsOK());
    ExpectPredictions(out, {{3, 0.2, 1.0 / 3.0, 0.5}});
    out.clear();
    // With true the answer must follow from the last set, and no stored sequence continues after
    // (2).
    EXPECT_TRUE(d_.GetFutureItems(out, &history, 5, true).IsOK());
    EXPECT_TRUE(out.empty());
    // The limit keeps the best by confidence: item 2 with 0.5 goes before item 3 with 1/3.
    EXPECT_TRUE(d_.GetFutureItems(out, &one, 1, true).IsOK());
    ExpectPredictions(out, {{2, 0.3, 0.5, 0.6}});
    out.clear();
    // A limit of zero is a valid request: status OK and no items.
    EXPECT_TRUE(d_.GetFutureItems(out, &one, 0, true).IsOK());
    EXPECT_TRUE(out.empty());
}

TEST_F(TenCustomers, PriorPredictions) {
    const Sequence empty;
    // A null input and an empty sequence must give the same answer: the single items by their own
    // support, with confidence equal to support and cause 1. The limit 2 cuts off item 3, whose
    // support is 0.4.
    for (const Sequence* input : {static_cast<const Sequence*>(nullptr), &empty}) {
        std::vector<SeqConsequentDescriptor> out;
        EXPECT_TRUE(d_.GetFutureItems(out, input, 2, false).IsOK());
        ExpectPredictions(out, {{1, 0.6, 0.6, 1}, {2, 0.5, 0.5, 1}});
        out.clear();
        EXPECT_TRUE(d_.GetCurrentItems(out, input, 2).IsOK());
        ExpectPredictions(out, {{1, 0.6, 0.6, 1}, {2, 0.5, 0.5, 1}});
    }
}

TEST_F(TenCustomers, CancelStopsFutureItems) {
    // The flag is set before the query starts and is not cleared by it, so the later GetRules call
    // reports the cancel too.
    d_.setCancel();
    std::vector<SeqConsequentDescriptor> out;
    const Sequence one = MakeSequence("1");
    const AkCommon_820::AkStatus status = d_.GetFutureItems(out, &one, 5, false);
    EXPECT_EQ(status.GetErrorCode(), SeqStatus::kCancelled);
    EXPECT_TRUE(status.IsError());
    EXPECT_TRUE(out.empty());
    std::vector<SeqAssociationRule> rules;
    EXPECT_EQ(d_.GetRules(rules, 0, 1, 0, 1, 0, 1, 'C', false).GetErrorCode(), SeqStatus::kCancelled);
    EXPECT_TRUE(rules.empty());
}

// The host cancels from its own thread while a query runs on another; the flag set there is
// the one the query polls (a plain flag here is a data race the thread sanitizer reports).
TEST_F(TenCustomers, CancelFromAnotherThreadReachesTheQuery) {
    // The loop below ends only once this thread sees the flag; the join comes before the query, so
    // the canceller is finished by then.
    std::thread canceller([this] { d_.setCancel(); });
    while (!d_.isCancelled()) std::this_thread::yield();
    canceller.join();
    std::vector<SeqAssociationRule> rules;
    EXPECT_EQ(d_.GetRules(rules, 0, 1, 0, 1, 0, 1, 'C', false).GetErrorCode(), SeqStatus::kCancelled);
    EXPECT_TRUE(rules.empty());
}

// The queries remember the extensions they looked up; a change of the tables between queries
// (a stored sequence removed, added again at another address, counts changed) shows in the next
// answer exactly as in a dictionary that never answered before.
TEST_F(TenCustomers, QueriesFollowChangesOfTheDictionary) {
    std::vector<SeqConsequentDescriptor> out;
    const Sequence one = MakeSequence("1");
    const Sequence history = MakeSequence("1|2");
    ASSERT_TRUE(d_.GetFutureItems(out, &one, 5, true).IsOK());
    ExpectPredictions(out, {{2, 0.3, 0.5, 0.6}, {3, 0.2, 1.0 / 3.0, 0.5}});
    out.clear();
    ASSERT_TRUE(d_.GetFutureItems(out, &history, 5, false).IsOK());
    ExpectPredictions(out, {{3, 0.2, 1.0 / 3.0, 0.5}});

    const Sequence oneThenTwo = MakeSequence("1|2");
    // Without <(1)(2)> item 2 loses its only source after (1), while the figures of item 3 stay as
    // they were.
    d_.remove(&oneThenTwo);
    out.clear();
    ASSERT_TRUE(d_.GetFutureItems(out, &one, 5, true).IsOK());
    ExpectPredictions(out, {{3, 0.2, 1.0 / 3.0, 0.5}});

    // Count 4 gives item 2 support 4/10, confidence 4/6 and cause 4/5; the count 1 set below gives
    // item 3 the values 1/10, 1/6 and 1/4. The lattice is not built again before the queries.
    Add(d_, "1|2", 0, 0, 4);
    Counter(d_, "1|3")->setCount(1);
    out.clear();
    ASSERT_TRUE(d_.GetFutureItems(out, &one, 5, true).IsOK());
    ExpectPredictions(out, {{2, 0.4, 4.0 / 6.0, 0.8}, {3, 0.1, 1.0 / 6.0, 0.25}});
    out.clear();
    ASSERT_TRUE(d_.GetFutureItems(out, &history, 5, false).IsOK());
    ExpectPredictions(out, {{3, 0.1, 1.0 / 6.0, 0.25}});

    // Emptied and filled again: the same answers as at first.
    d_.reset();
    // The filling dereferences the counter of the empty sequence at once, so reset() has to leave
    // that sequence stored.
    seqtest::FillTenCustomers(d_);
    ASSERT_TRUE(d_.buildLattice().IsOK());
    out.clear();
    ASSERT_TRUE(d_.GetFutureItems(out, &one, 5, true).IsOK());
    ExpectPredictions(out, {{2, 0.3, 0.5, 0.6}, {3, 0.2, 1.0 / 3.0, 0.5}});
    out.clear();
    ASSERT_TRUE(d_.GetCurrentItems(out, &one, 5).IsOK());
    ExpectPredictions(out, {{2, 0.2, 1.0 / 3.0, 0.4}});
}

TEST(Predictions, BestPerItemAndTies) {
    // Item 5 is predicted from <(1)> (confidence 2/4, support 0.2) and from <(2)> (2/4, 0.2),
    // and from <(3)> (confidence 3/6, support 0.3): equal confidence, higher support wins.
    SequenceDictionary d(4);
    Counter(d, "")->setCount(10);
    for (const auto& e : std::vector<std::pair<std::string, int>>{{"1", 4}, {"2", 4}, {"3", 6}, {"5", 8}, {"7", 8},
                                                                  {"1|5", 2}, {"2|5", 2}, {"3|5", 3}, {"3|7", 3}})
        Add(d, e.first, 0, 0, e.second);
    ASSERT_TRUE(d.buildLattice().IsOK());
    std::vector<SeqConsequentDescriptor> out;
    const Sequence input = MakeSequence("1 2 3");
    // The set (1 2 3) is not stored itself; its items match separately as <(1)>, <(2)> and <(3)>.
    // Five sequences lead to two answers, since an item is reported once with its best source.
    ASSERT_TRUE(d.GetFutureItems(out, &input, 10, true).IsOK());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].GetItem(), 7);  // equal confidence 0.5: the larger item first
    EXPECT_EQ(out[1].GetItem(), 5);
    EXPECT_DOUBLE_EQ(out[1].GetSupport(), 0.3);
    EXPECT_DOUBLE_EQ(out[1].GetCause(), 3.0 / 8.0);
}

TEST_F(TenCustomers, RulesUnderEachKeyAndBound) {
    // The bounds are for support and confidence; the limits count as inside, so 0.2 to 0.3 keeps
    // both rules. The rule 1=>2 leads in support (0.3 to 0.2) and confidence (1/2 to 1/3), so the
    // three known keys give one order. An unknown key gives no rules but still status OK. <(1 2)>
    // has a single set and thus nothing to split into antecedent and consequent.
    struct Case {
        double lowS, highS, lowC, highC;
        char key;
        std::vector<std::string> rules;
    } cases[] = {
        {0, 1, 0, 1, 'C', {"1=>2", "1=>3"}},
        {0, 1, 0, 1, 'A', {"1=>2", "1=>3"}},
        {0, 1, 0, 1, 'S', {"1=>2", "1=>3"}},
        {0, 1, 0, 1, 'X', {}},
        {0.25, 0.25, 0, 1, 'C', {}},
        {0.2, 0.3, 0, 1, 'C', {"1=>2", "1=>3"}},
        {0.21, 1, 0, 1, 'C', {"1=>2"}},
        {0, 0.29, 0, 1, 'C', {"1=>3"}},
        {0, 1, 0.5, 1, 'C', {"1=>2"}},
        {0, 1, 0, 0.4, 'C', {"1=>3"}},
    };
    for (const Case& c : cases) {
        std::vector<SeqAssociationRule> rules;
        ASSERT_TRUE(d_.GetRules(rules, c.lowS, c.highS, c.lowC, c.highC, 0, 1, c.key, false).IsOK());
        std::vector<std::string> texts;
        for (const SeqAssociationRule& r : rules) {
            // TextOf reads the compact form, so the timed sequences of the rule are converted
            // first.
            texts.push_back(TextOf(NTSequence(&r.GetAntecedent())) + "=>" + TextOf(NTSequence(&r.GetConsequent())));
            EXPECT_EQ(r.GetJoinType(), 1);
            EXPECT_EQ(r.GetAntecedent().GetTimeOfTimedItemSet(0), 0.0);
        }
        EXPECT_EQ(texts, c.rules) << c.lowS << " " << c.highS << " " << c.key;
    }
    std::vector<SeqAssociationRule> rules;
    d_.GetRules(rules, 0, 1, 0, 1, 0, 1, 'C', false);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_NEAR(rules[0].GetSupport(), 0.3, kTolerance);
    EXPECT_NEAR(rules[0].GetConfidence(), 0.5, kTolerance);
    EXPECT_NEAR(rules[0].GetCause(), 0.6, kTolerance);
    EXPECT_NEAR(rules[1].GetConfidence(), 1.0 / 3.0, kTolerance);
    EXPECT_NEAR(rules[1].GetCause(), 0.5, kTolerance);
    rules.clear();
    // The last pair of bounds limits the cause: 0.55 keeps 1=>2 with 0.6 and drops 1=>3 with 0.5.
    ASSERT_TRUE(d_.GetRules(rules, 0, 1, 0, 1, 0.55, 1, 'C', false).IsOK());
    EXPECT_EQ(rules.size(), 1u);
}

TEST(Rules, MaximalOnlyMissingPartsAndMissingCounters) {
    SequenceDictionary d(5);
    Counter(d, "")->setCount(10);
    for (const auto& e : std::vector<std::pair<std::string, int>>{
             {"1", 6}, {"2", 5}, {"3", 4}, {"1|2", 3}, {"2|3", 3}, {"1|3", 3}, {"1|2|3", 2}})
        Add(d, e.first, 0, 0, e.second);
    ASSERT_TRUE(d.buildLattice().IsOK());
    std::vector<SeqAssociationRule> rules;
    // The last argument true asks for maximal sequences only. The three pairs are contained in
    // <(1)(2)(3)>, so one rule is left, with the final set (3) as its consequent.
    ASSERT_TRUE(d.GetRules(rules, 0, 1, 0, 1, 0, 1, 'S', true).IsOK());
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(TextOf(NTSequence(&rules[0].GetAntecedent())), "1|2");
    rules.clear();
    // Without its antecedent stored a sequence gives no rule.
    const Sequence antecedent = MakeSequence("1|2");
    d.remove(&antecedent);
    // <(1)(2)(3)> now lacks its antecedent <(1)(2)> and is passed over without an error; <(2)(3)>
    // and <(1)(3)> give the two rules.
    ASSERT_TRUE(d.GetRules(rules, 0, 1, 0, 1, 0, 1, 'S', false).IsOK());
    EXPECT_EQ(rules.size(), 2u);
    rules.clear();
    seqtest::SetArrays bare("2|1");
    // A sequence stored with no counter is an error, unlike a missing antecedent: the query fails
    // as a whole and returns none of the rules it could have formed from the others.
    d.addSequence(bare.sets(), bare.n(), nullptr);
    EXPECT_EQ(d.GetRules(rules, 0, 1, 0, 1, 0, 1, 'S', false).GetErrorCode(), SeqStatus::kNoMemory);
    EXPECT_TRUE(rules.empty());
}

TEST_F(TenCustomers, TheInterfaceAnswersAsTheDictionary) {
    // Calls through the base type must reach the dictionary's own answers.
    SequenceSemiLattice& lattice = d_;
    // The six filled sequences plus the empty one.
    EXPECT_EQ(lattice.NumberOfSequences(), 7);
    EXPECT_EQ(lattice.LargestSequence(), 2);
    // Size counts items, not sets, so <(1 2)> is counted along with <(1)(2)> and <(1)(3)>.
    EXPECT_EQ(lattice.CountSequencesOfSize(2), 3);
    // The bound itself is included: three single items and three pairs, with only the empty
    // sequence left out.
    EXPECT_EQ(lattice.CountSequencesBiggerThan(1), 6);
    std::vector<SeqAssociationRule> rules;
    EXPECT_TRUE(lattice.GetRules(rules, 0, 1, 0, 1, 0, 1, 'S', false).IsOK());
    EXPECT_EQ(rules.size(), 2u);
    std::vector<SeqConsequentDescriptor> out;
    const Sequence one = MakeSequence("1");
    EXPECT_TRUE(lattice.GetFutureItems(out, &one, 5, true).IsOK());
    EXPECT_TRUE(lattice.GetCurrentItems(out, &one, 5).IsOK());
    // Two future items and one current item, as the second query appends to the answer of the
    // first.
    EXPECT_EQ(out.size(), 3u);
    std::set<Sequence*> found;
    EXPECT_TRUE(lattice.FindSequencesEnding(&one, found, 0, 100).IsOK());
    EXPECT_EQ(found.size(), 2u);
    // The caller owns the sequences put into the set and must delete them.
    for (Sequence* s : found) delete s;
}

}  // namespace prediction_test
