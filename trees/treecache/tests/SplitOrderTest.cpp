/*
 * Pins the order in which split rules are ranked, then checks a progress report and a canceler.
 * The first test calls the pairwise comparators directly; they answer 1 when the first rule goes
 * ahead, 2 when the second does and 0 for a tie. The second test runs the same ranking through the
 * predicate given to std::sort. The canceler is tested step by step on one thread, then in a
 * worker loop that is stopped from the main thread, either directly or through a host query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "treecache/Canceler.h"
#include "treecache/SplitRuleSort.h"
#include "treecache/TreeProgressReport.h"

namespace split_order_test {

using namespace statcom_800;
using namespace tree_800;

struct Stat { StatisticFlag flag; double value; };

// Only the statistics listed are set, so a comparator meets a rule that lacks a statistic rather
// than one that holds zero. The cut point is 0.0 in each rule and so cannot tell two rules apart.
std::unique_ptr<SplitRuleImp> Rule(int predictor, std::vector<Stat> stats, bool custom = false) {
    auto r = std::make_unique<OSplitRule>(predictor, 0.0);
    for (const Stat& s : stats) r->SetStatistic(s.flag, s.value);
    r->SetProperty(kRuleCustom, custom);
    return r;
}

// In several rows the winner has the higher predictor index, so that falling back to predictor
// order would give the wrong answer and fail the row.
TEST(TreeSplitOrder, ComparatorTable) {
    struct Case {
        const char* name;
        int (*compare)(const SplitRuleImp*, const SplitRuleImp*);
        // The owning pointers make Case move-only. That is why the table is filled by push_back of
        // temporaries: a braced vector initializer would have to copy its elements.
        std::unique_ptr<SplitRuleImp> a, b;
        int expected;
    };
    std::vector<Case> cases;
    cases.push_back({"cart equal improvement: lower predictor", Cart_SortCompetitors,
                     Rule(3, {{kImprovement, 0.2}}), Rule(1, {{kImprovement, 0.2}}), 2});
    cases.push_back({"cart higher improvement", Cart_SortCompetitors, Rule(3, {{kImprovement, 0.3}}),
                     Rule(1, {{kImprovement, 0.2}}), 1});
    cases.push_back({"cart custom whatever its statistics", Cart_SortCompetitors,
                     Rule(5, {{kImprovement, 0.0}}, true), Rule(1, {{kImprovement, 0.9}}), 1});
    // A rule with an adjusted p-value is ranked by it even against a rule that has only a plain
    // one: 0.01 beats 0.02 here, and 0.03 loses to 0.02 in the next row.
    cases.push_back({"chaid adjusted p against p", Chaid_SortCompetitors,
                     Rule(2, {{kAdjustedPValue, 0.01}}), Rule(1, {{kPValue, 0.02}}), 1});
    cases.push_back({"chaid adjusted p against p, larger", Chaid_SortCompetitors,
                     Rule(1, {{kAdjustedPValue, 0.03}}), Rule(2, {{kPValue, 0.02}}), 2});
    cases.push_back({"chaid custom second", Chaid_SortCompetitors, Rule(1, {{kPValue, 0.001}}),
                     Rule(2, {{kPValue, 0.5}}, true), 2});
    cases.push_back({"chaid larger F on equal p", Chaid_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kFStatistic, 4}}), Rule(1, {{kPValue, 0.01}, {kLeveneF, 5}}), 2});
    cases.push_back({"chaid larger chi-square", Chaid_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kChiSquare, 9}}), Rule(1, {{kPValue, 0.01}, {kChiSquare, 5}}), 1});
    cases.push_back({"chaid smaller df1", Chaid_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kChiSquare, 9}, {kDF1, 3}}),
                     Rule(1, {{kPValue, 0.01}, {kChiSquare, 9}, {kDF1, 2}}), 2});
    // The two p-values differ only in their last bits. An exact comparison would put a first with
    // 1; treated as equal, they leave the choice to the lower predictor, which is b.
    cases.push_back({"chaid p within tolerance", Chaid_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}}), Rule(1, {{kPValue, 0.01 * (1 + 1e-15)}}), 2});
    cases.push_back({"quest both chi-square", Quest_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kChiSquare, 3}}), Rule(1, {{kPValue, 0.01}, {kChiSquare, 4}}), 2});
    // p and F are equal, so the degrees of freedom decide: 1 + 50 = 51 against 1 + 40 = 41 puts a
    // first, although b has the lower predictor.
    cases.push_back({"quest neither: larger df sum", Quest_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kFStatistic, 4}, {kDF1, 1}, {kDF2, 50}}),
                     Rule(1, {{kPValue, 0.01}, {kFStatistic, 4}, {kDF1, 1}, {kDF2, 40}}), 1});
    // A chi-square and an F are not measured against each other. The 100 does not help a, and
    // predictor 1 goes before predictor 2.
    cases.push_back({"quest one chi-square: file order", Quest_SortCompetitors,
                     Rule(2, {{kPValue, 0.01}, {kChiSquare, 100}}), Rule(1, {{kPValue, 0.01}, {kFStatistic, 1}}), 2});
    // With the same predictor on both sides predictor order cannot decide, so the rule with the F
    // goes first. The next row swaps the sides to show that the answer follows the statistic and
    // not the position.
    cases.push_back({"quest same predictor: F first", Quest_SortCompetitors,
                     Rule(1, {{kPValue, 0.01}, {kChiSquare, 3}}), Rule(1, {{kPValue, 0.01}, {kFStatistic, 3}}), 2});
    cases.push_back({"quest same predictor: a has F", Quest_SortCompetitors,
                     Rule(1, {{kPValue, 0.01}, {kFStatistic, 3}}), Rule(1, {{kPValue, 0.01}, {kChiSquare, 3}}), 1});
    cases.push_back({"surrogates higher association", SortSurrogates,
                     Rule(4, {{kAssociation, 0.5}}), Rule(1, {{kAssociation, 0.4}}), 1});
    cases.push_back({"surrogates tie: improvement", SortSurrogates,
                     Rule(4, {{kAssociation, 0.5}, {kImprovement, 0.2}}),
                     Rule(1, {{kAssociation, 0.5}, {kImprovement, 0.1}}), 1});
    // Improvement breaks a tie in association only when both rules have it. Here only a does, so
    // the lower predictor wins.
    cases.push_back({"surrogates tie, one without improvement: file order", SortSurrogates,
                     Rule(4, {{kAssociation, 0.5}, {kImprovement, 0.2}}), Rule(1, {{kAssociation, 0.5}}), 2});
    // The sums are 3 and 3 + 1e-11, which count as equal within the tolerance. The answer is 0
    // because this helper leaves further tie-breaking to its caller.
    cases.push_back({"sum df tie", CompareSumDF, Rule(1, {{kDF1, 1}, {kDF2, 2}}),
                     Rule(2, {{kDF1, 2}, {kDF2, 1 + 1e-11}}), 0});
    for (const Case& c : cases) EXPECT_EQ(c.compare(c.a.get(), c.b.get()), c.expected) << c.name;

    auto a = Rule(1, {{kPValue, 0.5}});
    auto b = Rule(2, {{kPValue, 0.25}});
    EXPECT_EQ(CompareStatistic(a.get(), b.get(), kPValue), 2);  // 1 means a has the smaller value
    EXPECT_EQ(CompareStatistic(b.get(), a.get(), kPValue), 1);
    EXPECT_EQ(CompareStatistic(a.get(), b.get(), kChiSquare), 0);  // neither has one
    EXPECT_EQ(CompareCustom(a.get(), b.get()), 0);
    EXPECT_EQ(CompareFileOrder(a.get(), a.get()), 0);
}

// The three statistics rank the same rules differently: improvement gives 1, 2, 0, the p-value 2,
// 1, 0 and association 0, 2, 1. The resulting order therefore shows which statistic the predicate
// used.
TEST(TreeSplitOrder, PredicateSortsPerAlgorithm) {
    std::vector<std::unique_ptr<SplitRuleImp>> rules;
    rules.push_back(Rule(0, {{kImprovement, 0.1}, {kPValue, 0.3}, {kAssociation, 0.9}}));
    rules.push_back(Rule(1, {{kImprovement, 0.5}, {kPValue, 0.2}, {kAssociation, 0.1}}));
    rules.push_back(Rule(2, {{kImprovement, 0.3}, {kPValue, 0.1}, {kAssociation, 0.5}}));
    std::vector<const SplitRuleImp*> list;
    for (const auto& r : rules) list.push_back(r.get());
    // Sorts a copy, so that each call starts from the order 0, 1, 2 and not from the result of the
    // call before.
    auto order = [&](AlgorithmType type, bool surrogates) {
        std::vector<const SplitRuleImp*> l = list;
        std::sort(l.begin(), l.end(), SplitRuleSortPredicate(type, surrogates));
        std::vector<int> p;
        for (const SplitRuleImp* r : l) p.push_back(r->GetPredictorIndex());
        return p;
    };
    EXPECT_EQ(order(kCartClassification, false), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(order(kChaidClassification, false), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(order(kChaidRegression, true), (std::vector<int>{2, 1, 0}));  // no surrogates in CHAID
    EXPECT_EQ(order(kCartRegression, true), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(order(kQuest, false), (std::vector<int>{2, 1, 0}));
    SplitRuleSortPredicate cart(kCartClassification, false);
    // std::sort needs a strict ordering, so a rule must not come before itself.
    EXPECT_FALSE(cart(list[0], list[0]));
    // Rule 1 beats rule 0 on both improvement and p-value, yet a predicate built with the value 7
    // answers false.
    SplitRuleSortPredicate other(static_cast<AlgorithmType>(7), false);
    EXPECT_FALSE(other(list[1], list[0]));
}

// A name can be known to both kinds of measure with separate answers: "nodes" is 2 as a discrete
// measure and 0.0 as a scale measure. The fractions used are exact in binary, so plain equality
// works.
TEST(TreeProgressReport, Measures) {
    TreeProgressReport report;
    report.SetRootPreprocessingProgress(3.0 / 6.0);
    EXPECT_EQ(report.ScaleMeasure("root node"), 0.5);
    report.SetPercentNode(0.25);
    EXPECT_EQ(report.ScaleMeasure("current node"), 0.25);
    report.IncreaseNumberOfNodes();
    report.IncreaseNumberOfNodes();
    EXPECT_EQ(report.DiscreteMeasure("nodes"), 2);
    // Counting a new node also sets the share of the current node back from 0.25 to zero.
    EXPECT_EQ(report.ScaleMeasure("current node"), 0.0);
    EXPECT_EQ(report.DiscreteMeasure("current node"), 0);
    EXPECT_EQ(report.ScaleMeasure("nodes"), 0.0);
}

class HostCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { ++fCalls; return fCancel.load(); }
    bool CheckCancel() const override { return fCancel.load(); }
    // Atomic because the loop test sets it on the main thread while the worker may be reading it
    // through the canceler.
    std::atomic<bool> fCancel{false};
    int fCalls = 0;
};

TEST(TreeCanceler, CheckSteps) {
    using skg_800::Canceler;
    // Each row gives the state and type before one check, then the answer and what the check
    // leaves behind. A check that answers true leaves state 2, whether it started from a request
    // (1), an earlier stop (2) or the host's query.
    struct Case { int state; int type; bool hostCancel; bool stop; int stateAfter; int typeAfter; };
    const Case cases[] = {
        {0, 1000, false, false, 0, 1000},
        {0, 1000, true, true, 2, 1001},
        {1, 1001, false, true, 2, 1001},
        {1, 1002, false, true, 2, 1002},
        {1, 1003, true, true, 2, 1003},   // a stop already requested keeps its type
        {2, 1002, false, true, 2, 1002},
    };
    for (const Case& c : cases) {
        Canceler canceler;
        HostCancel host;
        host.fCancel = c.hostCancel;
        canceler.SetQueryCancel(&host);
        canceler.Set(c.state, c.type);
        EXPECT_EQ(canceler.CheckCancel(), c.stop) << c.state << " " << c.type;
        EXPECT_EQ(canceler.GetState(), c.stateAfter);
        EXPECT_EQ(canceler.GetCancelType(), c.typeAfter);
    }
    // Without a query the check must still work, and it then depends on the canceler's own state
    // alone.
    Canceler fresh;
    EXPECT_EQ(fresh.GetState(), 0);
    EXPECT_EQ(fresh.GetCancelType(), Canceler::kNone);
    EXPECT_EQ(fresh.GetQueryCancel(), nullptr);
    EXPECT_FALSE(fresh.CheckCancel());
    fresh.Cancel();
    EXPECT_EQ(fresh.GetState(), 1);
    EXPECT_EQ(fresh.GetCancelType(), Canceler::kUser);
    // An explicit Stop replaces the type that Cancel had recorded, unlike a host cancel, which
    // leaves the type of a pending stop as it is.
    fresh.Stop(Canceler::kTempFile);
    EXPECT_EQ(fresh.GetCancelType(), 1003);
    fresh.Reset();
    EXPECT_FALSE(fresh.CheckCancel());
}

// A loop that checks the canceler stops at its first check after a cancel from another thread,
// made on the canceler or through the host's query: no check that begins after the cancel was
// made answers false. The loop ends at its first check after the cancel whatever it answers, so
// that a cancel never seen fails the test rather than hanging it.
TEST(TreeCanceler, LoopStopsAtTheFirstCheckAfterCancelFromAnotherThread) {
    for (bool throughHost : {false, true}) {
        skg_800::Canceler canceler;
        HostCancel host;
        canceler.SetQueryCancel(&host);
        std::atomic<bool> started{false};
        std::atomic<bool> cancelMade{false};
        bool stoppedByCancel = false;
        long checksAfterCancel = 0;
        std::thread worker([&] {
            started = true;
            // Volatile keeps the compiler from removing the filler loop that puts some work
            // between two checks.
            volatile double work = 0;
            for (;;) {
                // Must be read before the check. Read afterwards, it could be true for a check
                // that began before the cancel, and a correct false answer would be counted as a
                // failure.
                const bool afterCancel = cancelMade.load();
                if (canceler.CheckCancel()) {
                    stoppedByCancel = true;
                    break;
                }
                if (afterCancel) {
                    ++checksAfterCancel;
                    break;
                }
                for (int i = 0; i < 1000; ++i) work = work + i;
            }
        });
        while (!started) std::this_thread::yield();
        // Gives the worker time to go round the loop with checks that answer false, so that the
        // cancel meets a running loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (throughHost) {
            host.fCancel = true;
        } else {
            canceler.Cancel();
        }
        // Set only once the cancel is complete, so a worker that reads true here knows that its
        // next check begins after the cancel.
        cancelMade = true;
        worker.join();
        // The plain variables written by the worker can be read here because join has already
        // ordered its writes before these reads.
        EXPECT_TRUE(stoppedByCancel) << throughHost;
        EXPECT_EQ(checksAfterCancel, 0) << throughHost;
        EXPECT_EQ(canceler.GetState(), 2);
        EXPECT_EQ(canceler.GetCancelType(), 1001);
    }
}

}  // namespace split_order_test
