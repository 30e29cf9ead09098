// The Apriori enumeration steps, and passes made with and without the pass's own index.
#include "../../carmafit/tests/TransactionFixtures.h"

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "apriorifit/AprioriSettings.h"
#include "apriorifit/AprioriTransactionManager.h"
#include "carmafit/Tolerant.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pass_test {

using namespace ASSOC_NAMESPACE_800;

OrderedArray Positions(const std::vector<int>& v) {
    OrderedArray a(4, 2);
    for (int x : v) a.add(x);
    return a;
}

std::vector<int> Of(const OrderedArray& a) { return std::vector<int>(a.getData(), a.getData() + a.getSize()); }

// Every stored set of every level in the tables' iteration order, with count and entry ordinal.
using Snapshot = std::vector<std::tuple<std::vector<int>, int, int>>;

Snapshot Take(const SetDictionary& dict) {
    Snapshot out;
    for (int k = 0; k <= dict.getMaxLevel(); ++k) {
        for (const_HashIterator it = static_cast<const HashtablePair&>(*dict.getLevel(k)).begin();
             it != static_cast<const HashtablePair&>(*dict.getLevel(k)).end(); ++it) {
            const ItemSet* s = it->set;
            out.emplace_back(std::vector<int>(s->getItems(), s->getItems() + s->getSize()), it->counter->getCount(),
                             it->counter->getOrdinalOfEntry());
        }
    }
    return out;
}

// The builder's level-by-level passes with the transaction manager driven directly, each pass
// indexed (startPass, endPass) or not: the dictionary after every pass (before its reduction)
// and the average steps of every pass.
struct Trace {
    std::vector<Snapshot> passes;
    std::vector<double> bumps;
};

Trace Passes(const assoctest::Baskets& baskets, double support, int maxLength, int maxTranLength, bool indexed) {
    Trace trace;
    AprioriSettings settings;
    settings.SetMaxLengthSet(maxLength);
    SetDictionary dict(maxLength, &settings.GetDictionarySettings(), false);
    dict.defineLevel0(new SetCounter(0, 0));
    AprioriTransactionManager manager(maxTranLength, maxLength, 0, false);
    assoctest::VectorTransaction t;
    for (int k = 1; k <= maxLength; ++k) {
        if (indexed) manager.startPass(&dict, k);
        for (const auto& basket : baskets) {
            t.fpItems = &basket;
            const auto status = manager.handleTransaction(&dict, t, k);
            EXPECT_TRUE(status.IsOK());
            if (!status.IsOK()) return trace;
        }
        if (indexed) manager.endPass();
        trace.passes.push_back(Take(dict));
        trace.bumps.push_back(manager.getAverageBump());
        dict.reduceDictionary(k, static_cast<double>(baskets.size()) * support);
        if (dict.CountSetsOfSize(k) <= k || k == maxLength) break;
        manager.reset();
        dict.nextLevel();
    }
    return trace;
}

// Baskets over items 1..40, some holding a frequent large item (too wide to pack in sets of 3 or
// 4 items, so those transactions take the pass's other road) and some repeating an item.
assoctest::Baskets Mixed() {
    std::mt19937 rng(1218);
    assoctest::Baskets out;
    for (int i = 0; i < 3000; ++i) {
        std::vector<int> b;
        const int kind = static_cast<int>(rng() % 50);
        for (int item = 1; item <= 40; ++item) {
            const double p = 0.05 + 0.5 * item / 40.0;
            if (static_cast<double>(rng() % 1000) < 1000.0 * p) b.push_back(item);
        }
        if (kind >= 3 && kind < 13) b.push_back(100000);
        if (kind >= 13 && kind < 23) b.push_back(2000000);
        if (kind == 23 && !b.empty()) b.push_back(b.front());
        std::shuffle(b.begin(), b.end(), rng);
        out.push_back(b);
    }
    return out;
}

// Fifty transactions {1, 2, 3}; on the third pass the host throws while transaction 30 is read.
class ThrowingSource : public MultiPassTransIter {
public:
    class Items : public Transaction {
    public:
        const ThrowingSource* fpOwner = nullptr;
        int GetItem(int i) const override {
            if (fpOwner->fPass == 3 && fpOwner->fNext == 30) throw std::runtime_error("host failure");
            return i + 1;
        }
        int GetNumItems() const override { return 3; }
    };
    ThrowingSource() { fItems.fpOwner = this; }
    bool HasMore() override { return fNext < 50; }
    Transaction* Next() override {
        ++fNext;
        return &fItems;
    }
    int NewPass() override {
        ++fPass;
        fNext = 0;
        return 0;
    }

private:
    int fPass = 1;
    int fNext = 0;
    Items fItems;
};

TEST(AprioriSteps, BumpAndBigBumpAdvanceAsTabled) {
    struct Case {
        std::vector<int> from;
        int last;
        bool big;
        bool end;
        std::vector<int> to;
    };
    const Case cases[] = {
        {{2, 3}, 3, false, true, {2, 3}},
        {{0, 3}, 3, false, false, {1, 2}},
        {{1, 3}, 3, false, false, {2, 3}},
        {{0, 1, 2}, 4, false, false, {0, 1, 3}},
        {{0, 1, 2}, 4, true, false, {0, 2, 3}}, // past every (0, 1, x)
        {{0, 3, 4}, 4, true, false, {1, 2, 3}},
        {{2, 3, 4}, 4, true, true, {2, 3, 4}},
        {{1, 2, 4}, 4, true, false, {1, 3, 4}},
        {{3}, 3, false, true, {3}},
        {{0}, 3, true, true, {0}},
    };
    for (const Case& c : cases) {
        OrderedArray p = Positions(c.from);
        const bool end = c.big ? AprioriTransactionManager::bigBump(p, c.last) : AprioriTransactionManager::bump(p, c.last);
        EXPECT_EQ(end, c.end);
        if (!c.end) {
            EXPECT_EQ(Of(p), c.to);
        }
    }
}

// A pass with its own index counts, adds, orders and steps exactly as a pass without it: same
// sets in the same table order with the same counts and entry ordinals after every pass, same
// average steps; on Titanic, the seeded baskets and baskets that make some transactions take
// the pass's other road (items too wide to pack; the sets they add join the index).
TEST(AprioriPassIndex, CountsAddsAndStepsAsWithoutIt) {
    struct Case {
        std::string name;
        assoctest::Baskets baskets;
        double support;
        int maxLength;
    };
    const Case cases[] = {
        {"titanic 0.005", assoctest::Titanic(), 0.005, 6},
        {"titanic 0.05", assoctest::Titanic(), 0.05, 6},
        {"baskets 0.01", assoctest::SeededBaskets(), 0.01, 5},
        {"mixed 0.05", Mixed(), 0.05, 6},
        {"mixed 0.1", Mixed(), 0.1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace plain = Passes(c.baskets, c.support, c.maxLength, 100, false);
        const Trace indexed = Passes(c.baskets, c.support, c.maxLength, 100, true);
        ASSERT_GE(plain.passes.size(), 4u);
        ASSERT_EQ(indexed.passes.size(), plain.passes.size());
        for (size_t k = 0; k < plain.passes.size(); ++k) {
            EXPECT_EQ(indexed.passes[k], plain.passes[k]) << "after pass " << k + 1;
            EXPECT_EQ(indexed.bumps[k], plain.bumps[k]) << "pass " << k + 1;
        }
    }
}

// The counts a pass made before the host's exception stopped it reach the counters, as they do
// without the index.
TEST(AprioriPassIndex, CountsSurviveAnExceptionThatEndsAPass) {
    AprioriSettings settings;
    settings.SetMaxLengthSet(3);
    settings.SetSupport(0.1);
    ThrowingSource source;
    AprioriAssociationAlgorithm builder(&settings, &source);
    EXPECT_FALSE(builder.Run(1000).IsOK());
    const int items[] = {1, 2, 3};
    const ItemSet triple(items, 3);
    EXPECT_EQ(builder.GetDictionary()->getCount(&triple), 29); // added at 1, then 28 more
    const ItemSet pair(items, 2);
    EXPECT_EQ(builder.GetDictionary()->getCount(&pair), 50);
}

}  // namespace pass_test
