// The CARMA transaction manager on fixtures small enough to follow by hand.
#include "TransactionFixtures.h"

#include "carmafit/CarmaTransactionManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace manager_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;

struct Dict {
    DictionarySettings settings;
    std::unique_ptr<SetDictionary> d;
    Dict() : d(std::make_unique<SetDictionary>(3, &settings, true)) { d->defineLevel0(new CarmaSetDescriptor(0, 0, 0)); }
};

void Feed(CarmaTransactionManager& m, SetDictionary& d, const std::vector<int>& items, double prev, double sigma,
          double c) {
    VectorTransaction t;
    t.fpItems = &items;
    ASSERT_TRUE(m.handleTransaction(&d, t, prev, sigma, c).IsOK());
}

TEST(CarmaManager, PhaseIAddsSingletonsFirstAndPairsWithinTheirBound) {
    {
        // Three new items: the singletons only (a singleton extends once it was stored before).
        Dict d;
        CarmaTransactionManager m(3, 10);
        Feed(m, *d.d, {3, 1, 2}, 0.0, 0.5, 1.0);
        const auto got = Contents(*d.d);
        ASSERT_EQ(got.size(), 3u);
        for (const auto& kv : got) {
            EXPECT_EQ(kv.first.size(), 1u);
            EXPECT_EQ(kv.second.count, 1);
            EXPECT_EQ(kv.second.ordinal, 1);
            EXPECT_EQ(kv.second.maxMissed, 0);
        }
        // Then {1, 2}: u = 2, T(2 x 0.5) = 1, b = min(1, 1, F(1 x 0.5) + 1) = 1, and 1 <= b + 1.
        Feed(m, *d.d, {1, 2}, 0.5, 0.5, 1.0);
        const auto after = Contents(*d.d);
        ASSERT_TRUE(after.count({1, 2}));
        EXPECT_EQ(after.at({1, 2}).count, 1);
        EXPECT_EQ(after.at({1, 2}).ordinal, 2);
        EXPECT_EQ(after.at({1, 2}).maxMissed, 1);
        EXPECT_EQ(after.at({1}).count, 2);
        EXPECT_EQ(d.d->getCountOfEmpty(), 2);
        EXPECT_EQ(m.getLongestAdded(), 2);
    }
    {
        // {1} and {2} seen once each before {1, 2} at sigma 1: u = 2 < T(3) = 3, so no pair.
        Dict d;
        CarmaTransactionManager m(3, 10);
        Feed(m, *d.d, {1}, 0.0, 1.0, 1.0);
        Feed(m, *d.d, {2}, 1.0, 1.0, 1.0);
        Feed(m, *d.d, {1, 2}, 1.0, 1.0, 1.0);
        const auto got = Contents(*d.d);
        EXPECT_EQ(got.size(), 2u);
        EXPECT_EQ(got.at({2}).ordinal, 2);
        EXPECT_EQ(got.at({2}).count, 2);
    }
}

TEST(CarmaManager, PhaseIICompletesLateSetsAndDropsSmallOnesWhereTheyEntered) {
    struct Case {
        int ordinal;   // where {1, 2} entered in phase I
        int count;     // its count after phase I
        bool kept;
        int countAfter;
    };
    // The transaction is the first of phase II; the threshold T(4 x 0.5) is 2.
    const Case cases[] = {
        {2, 1, true, 2},  // entered later: phase I missed this occurrence
        {1, 1, false, 0}, // entered here and complete: below the threshold, removed
        {1, 2, true, 2},  // entered here, enough
        {0, 1, true, 1},  // entered before: nothing to add
    };
    for (const Case& c : cases) {
        Dict d;
        d.d->addSet(std::vector<int>{1}.data(), 1, new CarmaSetDescriptor(3, 1, 0));
        d.d->addSet(std::vector<int>{2}.data(), 1, new CarmaSetDescriptor(3, 1, 0));
        d.d->addSet(std::vector<int>{1, 2}.data(), 2, new CarmaSetDescriptor(c.count, c.ordinal, 0));
        d.d->setSignature(2);
        CarmaTransactionManager m(3, 10);
        m.setTotalTrans(4);
        m.setLastSigma(0.5);
        const std::vector<int> items = {2, 1};
        VectorTransaction t;
        t.fpItems = &items;
        ASSERT_TRUE(m.handlePhaseIITrans(d.d.get(), t).IsOK());
        const auto got = Contents(*d.d);
        EXPECT_EQ(got.count({1, 2}) == 1, c.kept) << c.ordinal << " " << c.count;
        if (c.kept) {
            EXPECT_EQ(got.at({1, 2}).count, c.countAfter);
        }
        EXPECT_EQ(got.at({1}).count, 3); // singletons are complete after phase I
        EXPECT_EQ(m.getNumberOfTransII(), 1);
    }
}

TEST(CarmaManager, ClearedArraysMakeTheHandlersReturnAtOnce) {
    Dict d;
    CarmaTransactionManager m(3, 10);
    m.clearArrays();
    const std::vector<int> items = {1, 2};
    VectorTransaction t;
    t.fpItems = &items;
    EXPECT_TRUE(m.handleTransaction(d.d.get(), t, 0.0, 0.5, 1.0).IsOK());
    EXPECT_TRUE(m.handlePhaseIITrans(d.d.get(), t).IsOK());
    EXPECT_TRUE(m.handlePhaseIITransRandom(d.d.get(), t).IsOK());
    EXPECT_EQ(d.d->NumberOfSets(), 1);
    EXPECT_EQ(m.getNumberOfTransactions(), 0);
}

}  // namespace manager_test
