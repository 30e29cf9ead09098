// CARMA against brute force (tools/refgen/assocbase_counts.py: every set of 1 to 4 items of R's
// Titanic transactions and of 1,000 seeded baskets, counted with itertools).
#include "TransactionFixtures.h"

#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/Tolerant.h"

#include <gtest/gtest.h>

#include <memory>

namespace brute_force_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;

// One data set with its reference answer: exact maps an item set to the number of baskets that
// hold it.
struct Data {
    std::string name;
    Baskets baskets;
    Counts exact;
};

// Built on the first call and then shared by the tests, so the reference counts are loaded once
// and the returned reference stays valid.
const Data& Titanic4() {
    static const Data d{"titanic", Titanic(), BruteForce("titanic")};
    return d;
}

const Data& Baskets4() {
    static const Data d{"baskets", SeededBaskets(), BruteForce("baskets")};
    return d;
}

// The length limit of 4 matches the reference counts, which stop at four items; a longer set would
// have no exact count to compare with. Callers pass a newly created schedule and keep no pointer
// to it.
std::unique_ptr<CarmaSettings> Settings(SupportSource* schedule, int removeFreq = 50) {
    auto s = std::make_unique<CarmaSettings>();
    s->SetMaxLengthSet(4);
    s->SetRemoveSmallFreq(removeFreq);
    s->SetSupportSource(schedule);
    return s;
}

// The smallest whole count that reaches the support: 1,000 baskets at 0.02 need 20, and 2,201
// transactions at 0.01 give 22.01 and so need 23.
int Threshold(const Data& d, double support) {
    return Tolerant::Ceiling(static_cast<double>(d.baskets.size()) * support);
}

// The occurrences of set among transactions first..last (1-based, inclusive).
int Occurrences(const Baskets& b, const std::vector<int>& set, int first, int last) {
    // An empty range, such as 1 to 0 for a set that entered at the first transaction, gives 0.
    int n = 0;
    for (int t = first; t <= last; ++t) n += Holds(b[static_cast<size_t>(t - 1)], set) ? 1 : 0;
    return n;
}

// Selects which of the two second passes completes the counts; both must give the same result.
enum class Finish { Second, Random };

// Compares the lattice with the reference in both directions: no frequent set may be missing or
// miscounted, and no other set may remain. A failed ASSERT leaves only this helper, so the calling
// test goes on to its next support.
void ExpectFrequentSetsExact(const Data& d, double support, Finish finish) {
    SCOPED_TRACE(d.name + " at " + std::to_string(support));
    VectorSource source(d.baskets);
    auto settings = Settings(new ConstantSupport(support));
    CarmaAssociationAlgorithm carma(settings.get(), &source);
    // The limit is far above the number of baskets, so one call reads the source to its end.
    ASSERT_TRUE(carma.RunPhaseI(1 << 30).IsOK());
    const AkCommon_820::AkStatus s = finish == Finish::Second ? carma.RunPhaseII() : carma.RunPhaseIIrandom();
    ASSERT_TRUE(s.IsOK()) << s.GetErrorCode();
    EXPECT_TRUE(carma.IsLatticeBuilt());
    EXPECT_EQ(carma.NumberOfTransactions(), static_cast<int>(d.baskets.size()));
    const Counts want = Frequent(d.exact, Threshold(d, support));
    // Keeps the comparison from passing on a nearly empty reference.
    ASSERT_GT(want.size(), 4u);
    const Counts got = CountsOf(*carma.GetLattice());
    for (const auto& kv : want) {
        auto it = got.find(kv.first);
        if (it == got.end()) {
            ADD_FAILURE() << "missing a frequent set of " << kv.first.size() << " items, count " << kv.second;
        } else {
            EXPECT_EQ(it->second, kv.second);
        }
    }
    for (const auto& kv : got) EXPECT_TRUE(want.count(kv.first)) << "kept a set below the support";
    // CountSetsOfSize is checked against the reference separately for each length, since the loops
    // above never call it.
    for (int k = 1; k <= 4; ++k) {
        int n = 0;
        for (const auto& kv : want) n += static_cast<int>(kv.first.size()) == k ? 1 : 0;
        EXPECT_EQ(carma.CountSetsOfSize(k), n) << k;
    }
}

TEST(CarmaBruteForce, PhaseIIGivesTheFrequentSetsWithExactCountsUnderAConstantSchedule) {
    for (double support : {0.005, 0.01, 0.05, 0.1}) {
        ExpectFrequentSetsExact(Titanic4(), support, Finish::Second);
        ExpectFrequentSetsExact(Titanic4(), support, Finish::Random);
    }
    for (double support : {0.01, 0.02, 0.05}) {
        ExpectFrequentSetsExact(Baskets4(), support, Finish::Second);
        ExpectFrequentSetsExact(Baskets4(), support, Finish::Random);
    }
}

TEST(CarmaBruteForce, PhaseIBoundsHoldForConstantAndFallingSchedules) {
    struct Case {
        const Data* data;
        // A factory rather than an object, so each run gets a schedule of its own. The casts in
        // the table give every lambda exactly this return type, which the conversion to a function
        // pointer needs.
        SupportSource* (*schedule)();
    };
    const Case cases[] = {
        {&Titanic4(), [] { return static_cast<SupportSource*>(new ConstantSupport(0.01)); }},
        {&Titanic4(), [] { return static_cast<SupportSource*>(new FallingSupport(0.3, 0.005, 1000)); }},
        {&Baskets4(), [] { return static_cast<SupportSource*>(new ConstantSupport(0.02)); }},
        {&Baskets4(), [] { return static_cast<SupportSource*>(new FallingSupport(0.2, 0.01, 600)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data->name);
        VectorSource source(c.data->baskets);
        auto settings = Settings(c.schedule());
        CarmaAssociationAlgorithm carma(settings.get(), &source);
        // In calls of uneven length, so removals happen inside and at the ends of calls.
        const int n = static_cast<int>(c.data->baskets.size());
        // The last call asks for more than is left: with 1,000 baskets the fourth starts at 999
        // and finds one. It must still answer OK.
        for (int done = 0; done < n; done += 333) ASSERT_TRUE(carma.RunPhaseI(333).IsOK());
        ASSERT_EQ(carma.GetPhaseITransactions(), n);
        ASSERT_NE(carma.GetDictionary(), nullptr);
        int checked = 0;
        for (const auto& kv : Contents(*carma.GetDictionary())) {
            const int o = kv.second.ordinal;
            ASSERT_GE(o, 1);
            // The entry ordinal splits the transactions in two. The count may not exceed the
            // occurrences from the entry on, and maxMissed may not fall below those before it. For
            // an entry at 101, the ranges are 101 to n and 1 to 100.
            const int since = Occurrences(c.data->baskets, kv.first, o, n);
            const int before = Occurrences(c.data->baskets, kv.first, 1, o - 1);
            EXPECT_LE(kv.second.count, since) << kv.first.size() << " items entered at " << o;
            EXPECT_GE(kv.second.maxMissed, before) << kv.first.size() << " items entered at " << o;
            ++checked;
        }
        // Without this an empty dictionary would pass, as the loop would check nothing.
        EXPECT_GT(checked, 10);
    }
}

// Finishes without a second pass over the data, so the counts are checked as upper bounds and not
// as exact figures.
TEST(CarmaBruteForce, NullPhaseIIKeepsUpperBoundsAndDropsTheLateSets) {
    const Data& d = Titanic4();
    const int n = static_cast<int>(d.baskets.size());
    for (double f : {0.0, 0.2}) {
        VectorSource source(d.baskets);
        auto settings = Settings(new FallingSupport(0.2, 0.01, 800));
        CarmaAssociationAlgorithm carma(settings.get(), &source);
        ASSERT_TRUE(carma.RunPhaseI(n).IsOK());
        std::map<std::vector<int>, Stored> before = Contents(*carma.GetDictionary());
        ASSERT_TRUE(carma.RunNullPhaseII(f).IsOK());
        ASSERT_TRUE(carma.IsLatticeBuilt());
        // The last transaction at which a kept set may have entered. With 2,201 transactions and f
        // = 0.2, the floor of 440.2 is 440 and the cut is 1,761; with f = 0 it is n.
        const int cut = n - Tolerant::Floor(n * f);
        int kept = 0;
        for (const auto& kv : Contents(*carma.GetLattice())) {
            // The core's dropAfter leaves the top level's bound apart from its count.
            EXPECT_GE(kv.second.count + kv.second.maxMissed, d.exact.at(kv.first)) << "an upper bound";
            if (kv.first.size() < 4) {
                EXPECT_GE(kv.second.count, d.exact.at(kv.first));
                EXPECT_EQ(kv.second.maxMissed, 0);
            }
            // The null phase may only drop sets, never add them. This also has to come before the
            // lookup below, where operator[] would insert a blank entry for an unknown set.
            ASSERT_TRUE(before.count(kv.first));
            if (kv.first.size() < 4) {
                EXPECT_LE(before[kv.first].ordinal, cut);
            }
            ++kept;
        }
        EXPECT_GT(kept, 10);
        // The converse check: a shorter set whose upper bound reaches the final support must still
        // be there. The threshold comes from GetSigma because the schedule falls during the run.
        if (f == 0.0) {
            // No set entered after the last transaction: only the support prunes (below the top
            // level, which the core's dropAfter does not visit).
            for (const auto& kv : before) {
                if (kv.first.size() < 4 && kv.second.count + kv.second.maxMissed >= Tolerant::Ceiling(n * carma.GetSigma())) {
                    EXPECT_TRUE(carma.GetLattice()->getDescriptor(kv.first.data(), static_cast<int>(kv.first.size())) !=
                                nullptr);
                }
            }
        }
    }
}

}  // namespace brute_force_test
