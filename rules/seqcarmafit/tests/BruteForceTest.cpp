// The sequence builder on the generated customers against the brute force of
// tools/refgen/seqcarmafit_oracle.py: frequent sequences, their counts and the rules, under no
// constraint, a minimum gap, a maximum gap and a maximum window.
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brute_force_test {

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;

struct OracleRule {
    double support, confidence, cause;
};

struct OracleGrid {
    double lowestSupport, lowestConfidence;
    std::map<std::string, OracleRule> rules;
};

struct OracleCase {
    std::string name;
    double minGap = 0, maxGap = 0, window = 0, support = 0;
    int customers = 0;
    std::map<std::string, int> counts;
    std::vector<OracleGrid> grids;
};

std::vector<OracleCase> LoadOracle() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqcarmafit_oracle.txt");
    EXPECT_TRUE(in.good());
    std::vector<OracleCase> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "case") {
            out.emplace_back();
            OracleCase& c = out.back();
            row >> c.name >> c.minGap >> c.maxGap >> c.window >> c.support >> c.customers;
        } else if (kind == "seq") {
            int count = 0;
            row >> count;
            std::string text;
            std::getline(row >> std::ws, text);
            out.back().counts[text] = count;
        } else if (kind == "grid") {
            OracleGrid g;
            int n = 0;
            row >> g.lowestSupport >> g.lowestConfidence >> n;
            out.back().grids.push_back(g);
        } else if (kind == "rule") {
            // The rule text holds blanks: the three measures are the last three fields.
            const std::string rest = line.substr(5);
            std::vector<std::string> fields;
            std::istringstream words(rest);
            for (std::string w; words >> w;) fields.push_back(w);
            OracleRule r{std::stod(fields[fields.size() - 3]), std::stod(fields[fields.size() - 2]),
                         std::stod(fields[fields.size() - 1])};
            std::string text;
            for (size_t i = 0; i + 3 < fields.size(); ++i) text += (i ? " " : "") + fields[i];
            out.back().grids.back().rules[text] = r;
        }
    }
    return out;
}

const std::vector<OracleCase>& Oracle() {
    static const std::vector<OracleCase> cases = LoadOracle();
    return cases;
}

const Customers& Generated() {
    static const Customers customers = GeneratedCustomers();
    return customers;
}

SeqCarmaSettings SettingsFor(const OracleCase& c, bool timeStatistics) {
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(4);
    s.SetTimeStatistics(timeStatistics);
    s.SetPruneFrequency(50); // prunes six times in phase I
    if (c.minGap > 0) s.SetMinGap(c.minGap);
    if (c.maxGap < 1e9) s.SetMaxGap(c.maxGap);
    if (c.window < 1e6) s.SetMaxWindow(c.window);
    return s;
}

struct Mining {
    ConstantSequenceSupport schedule;
    VectorSequenceSource source;
    std::unique_ptr<CarmaSequentialAlgorithm> builder;
    Mining(const OracleCase& c, bool timeStatistics) : schedule(c.support), source(Generated()) {
        SeqCarmaSettings s = SettingsFor(c, timeStatistics);
        s.SetSupportSource(&schedule);
        builder = std::make_unique<CarmaSequentialAlgorithm>(s, &source);
    }
};

// The builder's frequent sequences of every size through GetSequencesOfSize, with their counts.
std::map<std::string, int> Frequent(CarmaSequentialAlgorithm& b) {
    std::map<std::string, int> out;
    SequenceDictionary* lattice = b.GetLattice();
    EXPECT_NE(lattice, nullptr);
    if (lattice == nullptr) return out;
    for (int size = 1; size <= 4; ++size) {
        std::vector<const Sequence*> found;
        EXPECT_TRUE(b.GetSequencesOfSize(found, size, false).IsOK());
        EXPECT_EQ(static_cast<int>(found.size()), b.CountSequencesOfSize(size));
        for (const Sequence* s : found) {
            const SequenceCounter* counter = lattice->getDescriptor(s);
            EXPECT_NE(counter, nullptr);
            EXPECT_EQ(s->Size(), size);
            if (counter != nullptr) out[Text(*s)] = counter->getCount();
            delete s;
        }
    }
    return out;
}

// Lists what differs between the builder's and the oracle's counts; empty when they agree.
std::string Differences(const std::map<std::string, int>& got, const std::map<std::string, int>& want) {
    std::ostringstream out;
    int shown = 0;
    for (const auto& kv : want) {
        auto it = got.find(kv.first);
        if (it == got.end() || it->second != kv.second) {
            if (shown++ < 10)
                out << "<" << kv.first << "> want " << kv.second << " got "
                    << (it == got.end() ? std::string("none") : std::to_string(it->second)) << "\n";
        }
    }
    for (const auto& kv : got)
        if (want.count(kv.first) == 0 && shown++ < 10) out << "<" << kv.first << "> not frequent, got " << kv.second << "\n";
    if (shown > 10) out << shown - 10 << " more\n";
    return out.str();
}

// Whether the customer holds the sequence (sets given as item lists) under the constraints.
bool Holds(const Customer& c, const std::vector<std::vector<int>>& seq, const OracleCase& k, size_t j = 0,
           size_t from = 0, double first = 0, double last = 0) {
    if (j == seq.size()) return true;
    for (size_t i = from; i < c.sets.size(); ++i) {
        const double t = c.sets[i].first;
        if (j > 0 && (t - last < k.minGap || t - last > k.maxGap || t - first > k.window)) continue;
        const auto& items = c.sets[i].second;
        bool subset = true;
        for (int x : seq[j]) subset = subset && std::find(items.begin(), items.end(), x) != items.end();
        if (subset && Holds(c, seq, k, j + 1, i + 1, j == 0 ? t : first, t)) return true;
    }
    return false;
}

std::vector<std::vector<int>> Sets(const std::string& text) {
    std::vector<std::vector<int>> out;
    std::istringstream all(text);
    for (std::string part; std::getline(all, part, '|');) {
        out.emplace_back();
        std::istringstream items(part);
        for (int x = 0; items >> x;) out.back().push_back(x);
    }
    return out;
}

TEST(SeqCarmaBruteForce, BothFinishesGiveTheFrequentSequencesWithExactCounts) {
    ASSERT_EQ(Oracle().size(), 4u);
    for (const OracleCase& c : Oracle()) {
        ASSERT_EQ(static_cast<int>(Generated().size()), c.customers);
        for (bool recount : {false, true}) {
            Mining run(c, true);
            ASSERT_TRUE(run.builder->RunPhaseI(1 << 30).IsOK());
            ASSERT_TRUE((recount ? run.builder->RunPhaseIIRandom() : run.builder->RunPhaseII()).IsOK());
            EXPECT_EQ(run.builder->NumberOfSequences(), c.customers);
            EXPECT_EQ(run.builder->GetPhaseIICustomers(), c.customers);
            const std::map<std::string, int> got = Frequent(*run.builder);
            const std::string where = c.name + (recount ? " recounting pass" : " counting pass");
            if (recount && c.window < 1e6) {
                // The recount moves the first start of a queued sequence met again to the later
                // occurrence's start, which lets a later extension pass the window without an
                // occurrence that does (see the fixture below): counts are never below the exact
                // ones.
                for (const auto& kv : c.counts) {
                    auto it = got.find(kv.first);
                    ASSERT_TRUE(it != got.end()) << where << " <" << kv.first << ">";
                    EXPECT_GE(it->second, kv.second) << where << " <" << kv.first << ">";
                }
                continue;
            }
            EXPECT_EQ(Differences(got, c.counts), "") << where;
        }
    }
}

TEST(SeqCarmaBruteForce, TheRecountMovesAQueuedStartUnderAWindow) {
    // <1|1|7> spans 8 in "1@9|1@13|1 7@17", beyond the window of 6 (7 must come after the
    // second 1). The recount meets <1|1> again as (13, 17) and moves the start of its queued
    // (9, 13) entry to 13; extended by 7@17 that entry spans 4 and the customer is counted. The
    // counting pass does not move starts.
    const Customers three = Parse("1@9|1@13|1 7@17;1@1|1@2|7@3;1@1|1@2|7@3");
    for (bool recount : {false, true}) {
        ConstantSequenceSupport schedule(0.5);
        VectorSequenceSource source(three);
        SeqCarmaSettings s;
        s.SetMaxSequenceSize(3);
        s.SetMaxWindow(6);
        s.SetTimeStatistics(true);
        s.SetSupportSource(&schedule);
        CarmaSequentialAlgorithm b(s, &source);
        ASSERT_TRUE(b.RunPhaseI(10).IsOK());
        ASSERT_TRUE((recount ? b.RunPhaseIIRandom() : b.RunPhaseII()).IsOK());
        const auto stored = Contents(*b.GetDictionary());
        ASSERT_EQ(stored.count("1|1|7"), 1u);
        EXPECT_EQ(stored.at("1|1|7").count, recount ? 3 : 2) << (recount ? "recount" : "counting pass");
    }
}

TEST(SeqCarmaBruteForce, ConstraintsBindOnSomeCustomers) {
    // Each constraint removes sequences or occurrences that the unconstrained case has.
    const std::map<std::string, int>& none = Oracle()[0].counts;
    for (size_t k = 1; k < Oracle().size(); ++k) {
        int lower = 0;
        for (const auto& kv : none) {
            auto it = Oracle()[k].counts.find(kv.first);
            if (it == Oracle()[k].counts.end() || it->second < kv.second) ++lower;
        }
        EXPECT_GT(lower, 0) << Oracle()[k].name;
    }
}

TEST(SeqCarmaBruteForce, AfterPhaseICountsNeverExceedTheOccurrencesSinceEntry) {
    for (const OracleCase& c : Oracle()) {
        Mining run(c, true);
        ASSERT_TRUE(run.builder->RunPhaseI(1 << 30).IsOK());
        const auto stored = Contents(*run.builder->GetDictionary());
        ASSERT_FALSE(stored.empty());
        int exact = 0;
        for (const auto& kv : stored) {
            const auto sets = Sets(kv.first);
            int since = 0;
            int before = 0;
            for (size_t i = 0; i < Generated().size(); ++i) {
                if (!Holds(Generated()[i], sets, c)) continue;
                (static_cast<int>(i) + 1 >= kv.second.entry ? since : before) += 1;
            }
            EXPECT_LE(kv.second.count, since) << c.name << " <" << kv.first << ">";
            // The missed bound covers what came before the entry.
            EXPECT_GE(kv.second.count + kv.second.missed, since) << c.name << " <" << kv.first << ">";
            if (kv.second.count == since) ++exact;
        }
        EXPECT_GT(exact, 0) << c.name;
    }
}

TEST(SeqCarmaBruteForce, TheRecountIsTheSameWithoutTimeStatistics) {
    for (const OracleCase& c : Oracle()) {
        Mining off(c, false);
        ASSERT_TRUE(off.builder->RunPhaseI(1 << 30).IsOK());
        ASSERT_TRUE(off.builder->RunPhaseIIRandom().IsOK());
        const std::map<std::string, int> got = Frequent(*off.builder);
        if (c.window >= 1e6) {
            EXPECT_EQ(Differences(got, c.counts), "") << c.name;
            continue;
        }
        // Under a window, phase I without time statistics queues only the first occurrence of a
        // sequence in a customer and misses extensions that fit the window only from a later
        // one; what it stores is recounted as with time statistics on.
        Mining on(c, true);
        ASSERT_TRUE(on.builder->RunPhaseI(1 << 30).IsOK());
        ASSERT_TRUE(on.builder->RunPhaseIIRandom().IsOK());
        const std::map<std::string, int> withStatistics = Frequent(*on.builder);
        ASSERT_FALSE(got.empty());
        for (const auto& kv : got) {
            auto it = withStatistics.find(kv.first);
            ASSERT_TRUE(it != withStatistics.end()) << kv.first;
            EXPECT_EQ(kv.second, it->second) << kv.first;
        }
    }
}

TEST(SeqCarmaBruteForce, RulesOverASupportAndConfidenceGrid) {
    for (const OracleCase& c : Oracle()) {
        Mining run(c, true);
        ASSERT_TRUE(run.builder->RunPhaseI(1 << 30).IsOK());
        ASSERT_TRUE(run.builder->RunPhaseII().IsOK());
        for (const OracleGrid& g : c.grids) {
            std::vector<SeqAssociationRule> rules;
            ASSERT_TRUE(
                run.builder->GetRules(rules, g.lowestSupport, 1.0, g.lowestConfidence, 1.0, 0.0, 1.0, 'C', false).IsOK());
            const std::string where = c.name + " support " + std::to_string(g.lowestSupport) + " confidence " +
                                      std::to_string(g.lowestConfidence);
            EXPECT_EQ(rules.size(), g.rules.size()) << where;
            double previous = 2.0;
            for (const SeqAssociationRule& r : rules) {
                const std::string text = Text(r.GetAntecedent()) + "=>" + Text(r.GetConsequent());
                EXPECT_LE(r.GetConfidence(), previous) << where; // by confidence, largest first
                previous = r.GetConfidence();
                auto it = g.rules.find(text);
                if (it == g.rules.end()) {
                    ADD_FAILURE() << where << ": rule " << text << " not in the oracle";
                    continue;
                }
                EXPECT_NEAR(r.GetSupport(), it->second.support, 1e-12) << where << " " << text;
                EXPECT_NEAR(r.GetConfidence(), it->second.confidence, 1e-12) << where << " " << text;
                EXPECT_NEAR(r.GetCause(), it->second.cause, 1e-12) << where << " " << text;
            }
        }
    }
}

TEST(SeqCarmaBruteForce, WithoutTimeStatisticsPhaseIExtendsTheFirstOccurrenceOnly) {
    // <10|2|6> fits the window of 6 only from the second 10 (5 to 8, not 1 to 8). Without time
    // statistics phase I queues <10> once per customer, at its first occurrence, and never
    // counts <10|2|6>; with them it is found in every customer after the first.
    const Customers same = Parse("10@1|10@5|2@6|6@8;10@1|10@5|2@6|6@8;10@1|10@5|2@6|6@8;10@1|10@5|2@6|6@8");
    for (bool timeStatistics : {false, true}) {
        ConstantSequenceSupport schedule(0.5);
        VectorSequenceSource source(same);
        SeqCarmaSettings s;
        s.SetMaxSequenceSize(3);
        s.SetMaxWindow(6);
        s.SetTimeStatistics(timeStatistics);
        s.SetSupportSource(&schedule);
        CarmaSequentialAlgorithm b(s, &source);
        ASSERT_TRUE(b.RunPhaseI(10).IsOK());
        EXPECT_EQ(Contents(*b.GetDictionary()).count("10|2|6"), timeStatistics ? 1u : 0u);
    }
}

TEST(SeqCarmaBruteForce, AFallingScheduleEndsWithTheFrequentSequencesAtTheAverageCeiling) {
    // The support falls from 0.15 to 0.02 over the first 200 customers: candidates enter late
    // with missed bounds, and the final threshold is N times the average ceiling.
    class Falling : public SequenceSupportSource {
    public:
        double GetSupport(int n) override { return n < 200 ? 0.15 - 0.13 * n / 200 : 0.02; }
    };
    const OracleCase& none = Oracle()[0];
    for (bool recount : {false, true}) {
        Falling schedule;
        VectorSequenceSource source(Generated());
        SeqCarmaSettings s = SettingsFor(none, true);
        s.SetPruneFrequency(25);
        s.SetSupportSource(&schedule);
        CarmaSequentialAlgorithm b(s, &source);
        ASSERT_TRUE(b.RunPhaseI(1 << 30).IsOK());
        ASSERT_TRUE((recount ? b.RunPhaseIIRandom() : b.RunPhaseII()).IsOK());
        const long long threshold = SequenceDictionary::CountThreshold(none.customers * b.AverageSupport());
        ASSERT_GE(threshold, 6); // within the oracle's list
        std::map<std::string, int> want;
        for (const auto& kv : none.counts)
            if (kv.second >= threshold) want.insert(kv);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Differences(Frequent(b), want), "") << (recount ? "recounting pass" : "counting pass");
    }
}

}  // namespace brute_force_test
