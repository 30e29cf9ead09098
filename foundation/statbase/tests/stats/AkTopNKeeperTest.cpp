#include "statbase/stats/AkTopNKeeper.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ak_top_n_keeper_test {

using ReVero_820::AkTopNKeeper;

using IntKeeper = AkTopNKeeper<int>;
using Pairs = std::vector<std::pair<double, int>>;

Pairs Offered(IntKeeper& keeper, const Pairs& offers) {
    for (const auto& p : offers)
        keeper.UpdateOneValue(p.first, p.second);
    return keeper.GetTopNValues();
}

// An item that counts its copies (moves are free).
struct Counted {
    int key = 0;
    static int copies;
    explicit Counted(int k) : key(k) {}
    Counted(const Counted& o) : key(o.key) { ++copies; }
    Counted(Counted&&) = default;
    Counted& operator=(const Counted& o) {
        key = o.key;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) = default;
    bool operator<(const Counted& o) const { return key < o.key; }
};
int Counted::copies = 0;

TEST(AkTopNKeeper, KeepsTheBestRankedSortedBestFirst) {
    const double kTie = 5e-13;  // inside the tie tolerance of 1e-12
    const double kApart = 2e-12; // outside it
    struct Case {
        const char* what;
        int capacity;
        bool ascending;
        Pairs offers;
        Pairs kept; // best first
    };
    const Case cases[] = {
        {"more offers than N, ascending", 3, true, {{5, 0}, {4, 1}, {3, 2}, {2, 3}, {6, 4}},
         {{2, 3}, {3, 2}, {4, 1}}},
        {"more offers than N, descending", 3, false, {{1, 0}, {5, 1}, {2, 2}, {4, 3}, {3, 4}},
         {{5, 1}, {4, 3}, {3, 4}}},
        {"fewer offers than N stay in, sorted", 4, true, {{3, 0}, {1, 1}, {2, 2}},
         {{1, 1}, {2, 2}, {3, 0}}},
        {"N = 1 ascending", 1, true, {{3, 0}, {1, 1}, {2, 2}, {0.5, 3}, {0.7, 4}}, {{0.5, 3}}},
        {"N = 1 descending", 1, false, {{3, 0}, {1, 1}, {7, 2}, {4, 3}}, {{7, 2}}},
        // Ascending ties: the smaller item ranks first, whichever value of the tie is smaller.
        {"tie with a smaller item replaces", 2, true, {{1, 7}, {2, 5}, {2 + kTie, 4}},
         {{1, 7}, {2 + kTie, 4}}},
        {"tie with a larger item is dropped", 2, true, {{1, 7}, {2, 5}, {2 - kTie, 6}},
         {{1, 7}, {2, 5}}},
        {"a tie is not a better value", 1, true, {{2, 1}, {2 - kTie, 3}}, {{2, 1}}},
        {"better beyond the tolerance replaces", 1, true, {{2, 1}, {2 - kApart, 3}},
         {{2 - kApart, 3}}},
        // Descending ties: the larger item ranks first.
        {"descending tie with a larger item replaces", 2, false, {{9, 0}, {4, 1}, {4 - kTie, 2}},
         {{9, 0}, {4 - kTie, 2}}},
        {"descending tie with a smaller item is dropped", 2, false,
         {{9, 0}, {4, 5}, {4 + kTie, 2}}, {{9, 0}, {4, 5}}},
        {"descending better beyond the tolerance replaces", 1, false, {{4, 5}, {4 + kApart, 2}},
         {{4 + kApart, 2}}},
        {"ties inside the kept pairs sort by item", 3, true, {{1, 3}, {1 + kTie, 1}, {1, 2}},
         {{1 + kTie, 1}, {1, 2}, {1, 3}}},
        {"capacity 0 keeps nothing", 0, true, {{1, 1}}, {}},
    };
    for (const Case& c : cases) {
        IntKeeper keeper(c.capacity, c.ascending);
        EXPECT_EQ(Offered(keeper, c.offers), c.kept) << c.what;
        EXPECT_EQ(keeper.GetCount(), static_cast<int>(c.kept.size())) << c.what;
    }
}

TEST(AkTopNKeeper, HeapFormsAtTheNthPairWithTheLastRankedOnTop) {
    IntKeeper ascending(3, true);
    ascending.UpdateOneValue(3, 0);
    ascending.UpdateOneValue(5, 1);
    // Below capacity the pairs stay in the order offered.
    EXPECT_EQ(ascending.GetValues(), (Pairs{{3, 0}, {5, 1}}));
    ascending.UpdateOneValue(1, 2);
    EXPECT_EQ(ascending.GetValues().front(), (std::pair<double, int>{5, 1}));
    ascending.UpdateOneValue(2, 3);
    EXPECT_EQ(ascending.GetValues().front(), (std::pair<double, int>{3, 0}));

    IntKeeper descending(3, false);
    for (int i = 0; i < 3; ++i)
        descending.UpdateOneValue(4, i);
    // Descending ties rank the larger item first, so the smallest item is on top.
    EXPECT_EQ(descending.GetValues().front(), (std::pair<double, int>{4, 0}));
    EXPECT_EQ(*descending.GetPair(0), (std::pair<double, int>{4, 0}));
    EXPECT_EQ(descending.GetPair(3), nullptr);
    EXPECT_EQ(descending.GetPair(-1), nullptr);
}

TEST(AkTopNKeeper, OffersAfterSortingStillReplaceTheLastRanked) {
    // Sorting leaves the best pair at the front, where the heap keeps its last-ranked one.
    IntKeeper keeper(3, true);
    EXPECT_EQ(Offered(keeper, {{1, 0}, {2, 1}, {3, 2}}), (Pairs{{1, 0}, {2, 1}, {3, 2}}));
    EXPECT_EQ(Offered(keeper, {{0, 3}}), (Pairs{{0, 3}, {1, 0}, {2, 1}}));
    EXPECT_EQ(Offered(keeper, {{1.5, 4}, {9, 5}}), (Pairs{{0, 3}, {1, 0}, {1.5, 4}}));

    // A keeper sorted before it was full forms its heap at the N-th pair as usual.
    IntKeeper partial(3, false);
    EXPECT_EQ(Offered(partial, {{1, 0}, {2, 1}}), (Pairs{{2, 1}, {1, 0}}));
    EXPECT_EQ(Offered(partial, {{3, 2}, {4, 3}}), (Pairs{{4, 3}, {3, 2}, {2, 1}}));
}

TEST(AkTopNKeeper, CopiesAnItemOnlyWhenItIsKept) {
    AkTopNKeeper<Counted> keeper(2, true);
    const Counted a(1), b(2), c(3);
    keeper.UpdateOneValue(1.0, a);
    keeper.UpdateOneValue(2.0, b);
    Counted::copies = 0;
    keeper.UpdateOneValue(3.0, c); // worse than every kept pair
    keeper.UpdateOneValue(2.0, c); // a tie whose item ranks after
    EXPECT_EQ(Counted::copies, 0);
    keeper.UpdateOneValue(2.0, a); // a tie whose item ranks before
    EXPECT_EQ(Counted::copies, 1);
    EXPECT_EQ(keeper.GetTopNValues()[1].second.key, 1);
}

// WouldKeep answers what the next offer would do, for values better, worse and tied.
TEST(AkTopNKeeper, WouldKeepAnswersTheNextOffersDecision) {
    for (bool ascending : {true, false}) {
        IntKeeper keeper(2, ascending);
        EXPECT_TRUE(keeper.WouldKeep(9.0, 0)); // below capacity every pair is kept
        keeper.UpdateOneValue(1.0, 1);
        keeper.UpdateOneValue(2.0, 2);
        const double worst = ascending ? 2.0 : 1.0;
        const double better = ascending ? 1.5 : 1.5;
        const double worse = ascending ? 3.0 : 0.5;
        const struct {
            double value;
            int item;
        } offers[] = {{better, 7}, {worse, 7}, {worst, 0}, {worst, 9}, {worst + 1e-13, 0}};
        for (const auto& offer : offers) {
            IntKeeper copy = keeper;
            const bool predicted = copy.WouldKeep(offer.value, offer.item);
            const Pairs before = copy.GetTopNValues();
            copy.UpdateOneValue(offer.value, offer.item);
            EXPECT_EQ(predicted, copy.GetTopNValues() != before) << offer.value << " " << offer.item;
        }
    }
    IntKeeper none(0, true);
    EXPECT_FALSE(none.WouldKeep(1.0, 1));
}

TEST(AkTopNKeeper, CanKeepValueRulesOutOnlyWhatNoItemCanRescue) {
    // A value can be kept when some item offered with it would be: CanKeepValue is false
    // exactly when WouldKeep is false for every item, here the smallest and the largest.
    for (bool ascending : {true, false}) {
        IntKeeper keeper(2, ascending);
        EXPECT_TRUE(keeper.CanKeepValue(1e300)); // below capacity
        keeper.UpdateOneValue(1.0, 5);
        keeper.UpdateOneValue(2.0, 5);
        const double worst = ascending ? 2.0 : 1.0;
        const double step = ascending ? 1.0 : -1.0;
        for (double value : {worst - step, worst, worst + 0.5e-12 * step, worst + 2e-12 * step, worst + step}) {
            const bool some = keeper.WouldKeep(value, -1000) || keeper.WouldKeep(value, 1000);
            EXPECT_EQ(keeper.CanKeepValue(value), some) << ascending << " " << value;
        }
        EXPECT_FALSE(keeper.CanKeepValue(worst + step));
        EXPECT_TRUE(keeper.CanKeepValue(worst + 0.5e-12 * step)); // a tie: the item decides
        keeper.GetTopNValues(); // sorted: undecided until the next offer, as WouldKeep
        EXPECT_TRUE(keeper.CanKeepValue(worst + step));
    }
    IntKeeper none(0, true);
    EXPECT_FALSE(none.CanKeepValue(-1e300));
}

}  // namespace ak_top_n_keeper_test
