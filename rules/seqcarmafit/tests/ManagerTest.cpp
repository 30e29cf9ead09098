// The sequence candidate manager on customers small enough to follow by hand.
#include "seqcarmafit/CarmaSequenceManager.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace manager_test {

using namespace SEQUENCE_NAMESPACE_800;

// A customer from text such as "1 2@1|3@4": sets split by '|', items then '@' and the time.
Sequence Customer(const std::string& text) {
    Sequence s;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, '|')) {
        const auto at = part.find('@');
        TimedItemSet set(4, std::stod(part.substr(at + 1)));
        std::stringstream items(part.substr(0, at));
        int item = 0;
        while (items >> item) set.AddItem(item);
        s.AddTimedItemSet(&set);
    }
    return s;
}

// Stored sequences as "(1 2)(3)" -> {count, entry ordinal, max missed}.
struct Entry {
    int count, entry, missed;
    bool operator==(const Entry& o) const { return count == o.count && entry == o.entry && missed == o.missed; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.count << "," << e.entry << "," << e.missed << "}";
}

std::string Key(const NTSequence& key) {
    std::string out;
    for (int s = 0; s < key.getNSets(); ++s) {
        out += "(";
        for (int i = 0; i < key.getSizeOfSet(s); ++i) out += (i ? " " : "") + std::to_string(key.getItemInSet(i, s));
        out += ")";
    }
    return out;
}

std::map<std::string, Entry> Contents(const SequenceDictionary& d) {
    std::map<std::string, Entry> out;
    for (int k = 1; k < d.getLevelCount(); ++k) {
        const HashtableSQPair* level = d.getLevel(k);
        for (auto it = level->begin(); it != level->end(); ++it) {
            const SequenceCounter* c = it->counter;
            out[Key(*it->sequence)] = Entry{c->getCount(), c->getOrdinalOfEntry(), c->getMaxMissed()};
        }
    }
    return out;
}

struct Mined {
    std::unique_ptr<SequenceDictionary> d;
    std::unique_ptr<CarmaSequenceManager> m;
    explicit Mined(const SeqCarmaSettings& s) {
        d = std::make_unique<SequenceDictionary>(s.GetMaxSequenceSize() + 1);
        d->defineLevel0();
        m = std::make_unique<CarmaSequenceManager>(d.get(), s);
    }
};

SeqCarmaSettings Small() {
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(4);
    s.SetMaxItems(3);
    return s;
}

// Phase I over hand-made customers (sigma 0.5, threshold 1, no earlier ceiling average): each
// case names what the dictionary must hold afterwards and what it must not.
struct PhaseICase {
    const char* name;
    std::vector<const char*> customers;
    void (*adjust)(SeqCarmaSettings&);
    std::map<std::string, Entry> expected;
    std::vector<std::string> absent;
};

std::map<std::string, Entry> MinePhaseI(const PhaseICase& pc, bool trace) {
    SeqCarmaSettings s = Small();
    if (pc.adjust != nullptr) pc.adjust(s);
    Mined run(s);
    int c = 0;
    for (const char* text : pc.customers) {
        const Sequence customer = Customer(text);
        const AkCommon_820::AkStatus st = run.m->handleSequence(&customer, 0.0, 0.5, 1.0, ++c, trace);
        EXPECT_TRUE(st.IsOK()) << pc.name << " customer " << c;
    }
    EXPECT_EQ(run.d->getDescriptor(static_cast<int**>(nullptr), 0)->getCount(), c) << pc.name;
    return Contents(*run.d);
}

TEST(SeqCarmaManager, PhaseIEdgeCases) {
    const std::vector<PhaseICase> cases = {
        // New items are stored with count 1 at the customer; an item in two sets counts once and
        // nothing added in a customer extends in it.
        {"new items", {"1@1|2@2|1@3"}, nullptr, {{"(1)", {1, 1, 0}}, {"(2)", {1, 1, 0}}}, {"(1)(2)", "(2)(1)"}},
        // Both items stored before with count/c >= sigma: the pair's missed bound is
        // max(1, min(initial bound, count - 1, count - 1)).
        {"same-set pair", {"1 2@1", "1 2@1"}, nullptr,
         {{"(1)", {2, 1, 0}}, {"(2)", {2, 1, 0}}, {"(1 2)", {1, 2, 1}}}, {}},
        {"different-set pair", {"1@1|2@2", "1@1|2@2"}, nullptr,
         {{"(1)", {2, 1, 0}}, {"(2)", {2, 1, 0}}, {"(1)(2)", {1, 2, 1}}}, {"(1 2)"}},
        // Items entered at this customer: the pair is rejected.
        {"pair of new items", {"1@1", "2@1|3@2"}, nullptr, {{"(1)", {1, 1, 0}}, {"(2)", {1, 2, 0}}}, {"(2)(3)"}},
        // A set that starts 1 after the previous one ends is not appended under a minimum gap of 2.
        {"minimum gap", {"1@1|2@2", "1@1|2@2"}, [](SeqCarmaSettings& s) { s.SetMinGap(2.0); },
         {{"(2)", {2, 1, 0}}}, {"(1)(2)"}},
        {"maximum window", {"1@1|2@3", "1@1|2@3"}, [](SeqCarmaSettings& s) { s.SetMaxWindow(1.0); },
         {{"(2)", {2, 1, 0}}}, {"(1)(2)"}},
        // Under a maximum gap the check skips the inner one-item set: a -> c is never formed
        // (its gap is 2), yet a -> b -> c is admitted on a -> b and b -> c.
        {"contiguous", {"1@1|2@2|3@3", "1@1|2@2|3@3", "1@1|2@2|3@3"},
         [](SeqCarmaSettings& s) { s.SetMaxGap(1.0); },
         {{"(1)(2)", {2, 2, 1}}, {"(2)(3)", {2, 2, 1}}, {"(1)(2)(3)", {1, 3, 2}}}, {"(1)(3)"}},
        // A set of the maximum items is never extended within its set.
        {"maximum items", {"1 2 3@1", "1 2 3@1", "1 2 3@1"}, [](SeqCarmaSettings& s) { s.SetMaxItems(2); },
         {{"(1 2)", {2, 2, 1}}, {"(1 3)", {2, 2, 1}}, {"(2 3)", {2, 2, 1}}}, {"(1 2 3)"}},
        {"three items in a set", {"1 2 3@1", "1 2 3@1", "1 2 3@1"}, nullptr,
         {{"(1 2)", {2, 2, 1}}, {"(1 3)", {2, 2, 1}}, {"(2 3)", {2, 2, 1}}, {"(1 2 3)", {1, 3, 2}}}, {}},
        // A sliding window of 1 also tries the two sets merged into one.
        {"sliding window", {"1@1|2@2", "1@1|2@2"}, [](SeqCarmaSettings& s) { s.SetSlidingWindow(1.0); },
         {{"(1)(2)", {1, 2, 1}}, {"(1 2)", {1, 2, 1}}}, {}},
        {"sliding window too narrow", {"1@1|2@3", "1@1|2@3"}, [](SeqCarmaSettings& s) { s.SetSlidingWindow(1.0); },
         {{"(1)(2)", {1, 2, 1}}}, {"(1 2)"}},
        // A merge that makes a set above the maximum items is no candidate.
        {"merge above maximum items", {"1@1|2@2", "1@1|2@2"},
         [](SeqCarmaSettings& s) {
             s.SetSlidingWindow(1.0);
             s.SetMaxItems(1);
         },
         {{"(1)(2)", {1, 2, 1}}}, {"(1 2)"}},
        // Nothing above the maximum sequence size.
        {"maximum size", {"1 2@1|3 4@2|5@3", "1 2@1|3 4@2|5@3", "1 2@1|3 4@2|5@3", "1 2@1|3 4@2|5@3",
                          "1 2@1|3 4@2|5@3"},
         nullptr, {{"(1 2)(3 4)", {2, 4, 3}}}, {"(1 2)(3 4)(5)"}},
    };
    for (const PhaseICase& pc : cases) {
        const std::map<std::string, Entry> got = MinePhaseI(pc, false);
        for (const auto& kv : pc.expected) {
            const auto it = got.find(kv.first);
            ASSERT_NE(it, got.end()) << pc.name << ": " << kv.first;
            EXPECT_EQ(it->second, kv.second) << pc.name << ": " << kv.first;
        }
        for (const std::string& key : pc.absent) EXPECT_EQ(got.count(key), 0u) << pc.name << ": " << key;
    }
    // The trace writes lines and changes nothing.
    std::map<std::string, Entry> traced;
    const std::string shown = displaytest::Captured([&] { traced = MinePhaseI(cases[6], true); });
    EXPECT_EQ(traced, MinePhaseI(cases[6], false));
    EXPECT_NE(shown.find("--- Customer sequence #"), std::string::npos);
}

TEST(SeqCarmaManager, PhaseIFailures) {
    {
        Mined run(Small());
        run.m->setCancel();
        const Sequence c = Customer("1@1");
        EXPECT_EQ(run.m->handleSequence(&c, 0.0, 0.5, 1.0, 1, false).GetErrorCode(), SeqBuilderStatus::kCancelled);
    }
    {
        // The empty sequence fills the in-store limit of 1: the first new item fails the customer.
        SeqCarmaSettings s = Small();
        s.SetMaxInStoreSequences(1);
        Mined run(s);
        const Sequence c = Customer("1@1");
        const AkCommon_820::AkStatus st = run.m->handleSequence(&c, 0.0, 0.5, 1.0, 1, false);
        EXPECT_FALSE(st.IsOK());
        EXPECT_EQ(st.GetErrorCode(), SeqBuilderStatus::kCustomerFailed);
    }
}

// A dictionary with the given sequences ("(1)(2)" -> count, entry, missed).
void Store(SequenceDictionary& d, const std::string& key, Entry e) {
    std::vector<std::vector<int>> sets;
    std::stringstream in(key);
    char ch;
    while (in >> ch) {
        if (ch == '(') sets.emplace_back(1, 0);
        else if (ch != ')') {
            in.putback(ch);
            int item;
            in >> item;
            sets.back().push_back(item);
            ++sets.back()[0];
        }
    }
    std::vector<int*> rows;
    for (auto& set : sets) rows.push_back(set.data());
    CarmaSequenceDescriptor counter(e.entry, e.missed, e.count);
    d.addSequence(rows.data(), static_cast<int>(rows.size()), &counter);
}

TEST(SeqCarmaManager, CountingPassCompletesCountsOnce) {
    Mined run(Small());
    Store(*run.d, "(1)", {3, 5, 2});
    Store(*run.d, "(2)", {4, 1, 0});
    Store(*run.d, "(1)(2)", {1, 5, 2});
    // Customer 2 comes before the entry at 5: its occurrences were missed (one each, however
    // often they occur in it); customer 7 makes the counts exact. Item 9 is not stored.
    const std::vector<const char*> customers = {"9@1", "1@1|2@2|1@3|2@4", "9@1", "9@1", "9@1", "9@1", "1@1|9 2@2"};
    for (const char* text : customers) {
        const Sequence c = Customer(text);
        ASSERT_TRUE(run.m->handlePhaseIISequence(&c, false, 2).IsOK());
    }
    const auto got = Contents(*run.d);
    EXPECT_EQ(got.at("(1)"), (Entry{4, 5, 0}));
    EXPECT_EQ(got.at("(2)"), (Entry{4, 1, 0}));
    EXPECT_EQ(got.at("(1)(2)"), (Entry{2, 5, 0}));
    EXPECT_EQ(got.size(), 3u);
}

TEST(SeqCarmaManager, RecountWithAndWithoutTimeStatistics) {
    struct Case {
        bool timeStats, lastGap;
        double meanGap;
    };
    const Case cases[] = {{true, true, 5.0}, {true, false, 8.0}, {false, true, 0.0}};
    for (const Case& tc : cases) {
        SeqCarmaSettings s = Small();
        s.SetTimeStatistics(tc.timeStats);
        s.SetLastGapStats(tc.lastGap);
        Mined run(s);
        for (const char* key : {"(1)", "(2)", "(3)", "(1)(2)", "(2)(3)", "(1)(3)", "(1)(2)(3)"})
            Store(*run.d, key, {7, 1, 3});
        // Every stored sequence held by two customers counts 2, whatever its phase-I count.
        for (const char* text : {"1@1|2@4|3@9", "1@1|2@4|3@9|3@10", "9@1"}) {
            const Sequence c = Customer(text);
            ASSERT_TRUE(run.m->handlePhaseIINewData(&c, false, 3).IsOK());
        }
        const auto got = Contents(*run.d);
        for (const auto& kv : got) EXPECT_EQ(kv.second.count, 2) << kv.first << " time statistics " << tc.timeStats;
        SequenceCounter* triple = nullptr;
        {
            std::vector<int> a = {1, 1}, b = {1, 2}, c = {1, 3};
            int* rows[] = {a.data(), b.data(), c.data()};
            triple = run.d->getDescriptor(rows, 3);
        }
        ASSERT_NE(triple, nullptr);
        if (!tc.timeStats) {
            EXPECT_EQ(triple->getStatsBucket(), nullptr);
            continue;
        }
        ASSERT_NE(triple->getStatsBucket(), nullptr);
        EXPECT_EQ(triple->getStatsBucket()->GetMinOfGaps(), tc.meanGap);
    }
}

}  // namespace manager_test
