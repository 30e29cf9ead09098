// The phases of the sequence builder and its support ceilings on customers small enough to
// follow by hand.
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"
#include "statbase/protocol/ProgressReport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace phase_test {

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;
using AkCommon_820::AkStatus;

class Schedule : public SequenceSupportSource {
public:
    explicit Schedule(std::vector<double> values) : fValues(std::move(values)) {}
    double GetSupport(int n) override {
        asked.push_back(n);
        return fValues[static_cast<size_t>(n - 1) % fValues.size()];
    }
    std::vector<int> asked;

private:
    std::vector<double> fValues;
};

class Listener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* r) override {
        customers.push_back(r->DiscreteMeasure("nCustomers"));
        customersII.push_back(r->DiscreteMeasure("nCustomersII"));
        thresholds.push_back(r->ScaleMeasure("threshold"));
        unknown += r->DiscreteMeasure("no such measure") + r->ScaleMeasure("no such measure");
        return 0;
    }
    std::vector<int> customers, customersII;
    std::vector<double> thresholds;
    double unknown = 0;
};

const char* const kShop = "1@1|2@2;1@1|2@3|3@4;1 2@1|3@5;2@1|3@2;1@1|3@2;1@2|2@4|3@6";

struct Builder {
    Schedule schedule;
    VectorSequenceSource source;
    std::unique_ptr<CarmaSequentialAlgorithm> b;
    Builder(const Customers& customers, std::vector<double> support, SeqCarmaSettings s = SeqCarmaSettings(),
            std::vector<size_t> nulls = {})
        : schedule(std::move(support)), source(customers, nulls) {
        s.SetMaxSequenceSize(4);
        s.SetSupportSource(&schedule);
        b = std::make_unique<CarmaSequentialAlgorithm>(s, &source);
    }
};

TEST(SeqCeilArray, CeilingsOfSchedules) {
    struct Case {
        std::vector<double> values;
        int capacity;
        std::vector<std::pair<int, double>> chunks; // count, ceiling
        double average;
        std::vector<int> items; // getItemAt(0 .. total)
    };
    const std::vector<Case> cases = {
        {{0.3, 0.3, 0.3}, 10, {{3, 0.3}}, 0.3, {0, 0, 0, 0}},
        {{0.5, 0.2, 0.4}, 10, {{1, 0.5}, {2, 0.4}}, (0.5 + 0.4 + 0.4) / 3, {0, 0, 0, 0}},
        // Ceilings above 1 show the truncation of getItemAt; a rise lifts every lower chunk.
        {{5.5, 2.0, 3.7, 1.0}, 10, {{1, 5.5}, {2, 3.7}, {1, 1.0}}, (5.5 + 3.7 + 3.7 + 1.0) / 4, {5, 3, 3, 1, 0}},
        // Full: the last two chunks merge at the larger ceiling.
        {{4.0, 3.0, 2.0}, 2, {{2, 4.0}, {1, 2.0}}, (4.0 + 4.0 + 2.0) / 3, {4, 4, 2, 0}},
    };
    for (const Case& c : cases) {
        SeqCeilArray a(c.capacity);
        for (double x : c.values) a.addValue(x);
        ASSERT_EQ(a.getChunks(), static_cast<int>(c.chunks.size()));
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(a.getCount(static_cast<int>(i)), c.chunks[i].first);
            EXPECT_EQ(a.getValue(static_cast<int>(i)), c.chunks[i].second);
        }
        EXPECT_NEAR(a.getAvCeil(), c.average, 1e-15);
        EXPECT_EQ(a.getLength(), static_cast<int>(c.values.size()));
        for (size_t k = 0; k < c.items.size(); ++k) EXPECT_EQ(a.getItemAt(static_cast<int>(k)), c.items[k]) << k;
        EXPECT_EQ(a.getItemAt(-1), 0);
    }
}

TEST(SeqCarmaPhases, PhaseIReadsAtMostNAndReportsOncePerCall) {
    Listener listener;
    SeqCarmaSettings s;
    s.SetProgressListener(&listener);
    const Customers four = Parse("1@1|2@2;1@1;2@1;1 2@1");
    Builder run(four, {0.5}, s);
    ASSERT_TRUE(run.b->RunPhaseI(10).IsOK());
    EXPECT_EQ(run.b->NumberOfSequences(), 4);
    EXPECT_EQ(listener.customers, std::vector<int>({4}));
    EXPECT_DOUBLE_EQ(listener.thresholds[0], 2.0);
    EXPECT_EQ(listener.unknown, 0.0);
    ASSERT_TRUE(run.b->RunPhaseI(10).IsOK());
    EXPECT_EQ(run.b->NumberOfSequences(), 4);
    EXPECT_EQ(run.schedule.asked, std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(run.b->GetLongestCustomerSequence(), 2);
    EXPECT_DOUBLE_EQ(run.b->GetMeanCustomerSequenceSize(), 1.5);
}

TEST(SeqCarmaPhases, ANullSequenceUsesOneReadAndCountsNothing) {
    Builder run(Parse(kShop), {0.3}, SeqCarmaSettings(), {1});
    ASSERT_TRUE(run.b->RunPhaseI(3).IsOK());
    EXPECT_EQ(run.source.Position(), 3u);
    EXPECT_EQ(run.b->NumberOfSequences(), 2);
    EXPECT_EQ(run.schedule.asked, std::vector<int>({1, 2}));
    EXPECT_EQ(run.b->GetCeilArray()->getLength(), 2);
}

TEST(SeqCarmaPhases, PrunePointsCountCustomersOverAllCalls) {
    SeqCarmaSettings s;
    s.SetPruneFrequency(4);
    Builder run(Parse(kShop), {0.5}, s);
    ASSERT_TRUE(run.b->RunPhaseI(3).IsOK());
    EXPECT_EQ(run.b->GetLastPruneThreshold(), 0.0);
    ASSERT_TRUE(run.b->RunPhaseI(2).IsOK());
    EXPECT_DOUBLE_EQ(run.b->GetLastPruneThreshold(), 2.0); // at customer 4: 4 x 0.5
    ASSERT_TRUE(run.b->RunPhaseI(2).IsOK());
    EXPECT_DOUBLE_EQ(run.b->GetLastPruneThreshold(), 2.0);
}

TEST(SeqCarmaPhases, ThePhaseIIPassesReadAtMostPhaseIsCustomers) {
    for (int variant = 0; variant < 2; ++variant) {
        Listener listener;
        SeqCarmaSettings s;
        s.SetProgressFrequency(1);
        s.SetProgressListener(&listener);
        Builder run(Parse(kShop), {0.3}, s);
        ASSERT_TRUE(run.b->RunPhaseI(3).IsOK());
        listener.customersII.clear();
        ASSERT_TRUE((variant == 0 ? run.b->RunPhaseII() : run.b->RunPhaseIIRandom()).IsOK());
        EXPECT_EQ(run.source.Position(), 3u);
        EXPECT_EQ(run.source.Passes(), 1);
        EXPECT_EQ(run.b->GetPhaseIICustomers(), 3);
        // A report per customer (progress frequency 1).
        EXPECT_EQ(listener.customersII, std::vector<int>({1, 2, 3}));
        EXPECT_TRUE(run.b->IsLatticeBuilt());
    }
}

TEST(SeqCarmaPhases, NullPhaseIIFoldsTheMissedBoundsAndDropsLateEntries) {
    // A falling schedule makes the later customers' candidates carry missed bounds.
    for (double f : {0.0, 0.5}) {
        Builder run(Parse(kShop), {0.6, 0.5, 0.4, 0.3, 0.2, 0.2});
        ASSERT_TRUE(run.b->RunPhaseI(10).IsOK());
        const auto before = Contents(*run.b->GetDictionary());
        ASSERT_TRUE(run.b->RunNullPhaseII(f).IsOK());
        const auto after = Contents(*run.b->GetDictionary());
        const int cut = 6 - static_cast<int>(6 * f);
        const double threshold = 6 * run.b->GetAverageSigma();
        int kept = 0, missed = 0;
        for (const auto& kv : before) {
            const int estimate = kv.second.count + kv.second.missed;
            missed += kv.second.missed > 0;
            const bool keep = kv.second.entry <= cut && estimate >= SequenceDictionary::CountThreshold(threshold);
            // The count-only reduction keeps sub-sequences of kept ones only when they qualify.
            if (!keep) {
                EXPECT_EQ(after.count(kv.first), 0u) << kv.first;
                continue;
            }
            ASSERT_EQ(after.count(kv.first), 1u) << kv.first;
            EXPECT_EQ(after.at(kv.first).count, estimate) << kv.first;
            EXPECT_EQ(after.at(kv.first).missed, 0) << kv.first;
            ++kept;
        }
        EXPECT_EQ(static_cast<int>(after.size()), kept);
        EXPECT_GT(missed, 0);
        EXPECT_GT(kept, 0);
    }
}

TEST(SeqCarmaPhases, AnEarlierWarningDoesNotStopPhaseII) {
    // An early save (4 warning) or an export in phase I (6 warning) is recorded, and phase II
    // still closes the run.
    for (int warning = 0; warning < 2; ++warning) {
        Builder run(Parse(kShop), {0.3});
        std::fstream none;
        if (warning == 0) {
            // Straight after construction: an empty phase I is closed.
            EXPECT_EQ(run.b->SaveState(none).GetErrorCode(), SeqBuilderStatus::kCannotSave);
        } else {
            ASSERT_TRUE(run.b->RunPhaseI(10).IsOK());
            std::ostringstream out;
            EXPECT_EQ(run.b->ExportLatticeXML(out).GetErrorCode(), SeqBuilderStatus::kNotAllowed);
        }
        ASSERT_FALSE(run.b->GetStatus().IsOK());
        const AkStatus s = run.b->RunPhaseII();
        EXPECT_TRUE(s.IsOK()) << s.GetErrorCode();
        EXPECT_TRUE(run.b->IsLatticeBuilt());
        EXPECT_EQ(run.source.Position(), warning == 0 ? 0u : 6u);
        EXPECT_EQ(run.b->RunPhaseII().GetErrorCode(), SeqBuilderStatus::kNotAllowed); // one finish per phase I
    }
}

TEST(SeqCarmaPhases, NoScheduleReadsNothing) {
    VectorSequenceSource source(Parse(kShop));
    CarmaSequentialAlgorithm b(SeqCarmaSettings(), &source);
    const AkStatus s = b.RunPhaseI(5);
    EXPECT_EQ(s.GetErrorCode(), SeqBuilderStatus::kNotAllowed);
    EXPECT_TRUE(s.IsWarning());
    EXPECT_EQ(source.Position(), 0u);
    // The default maximum sequence size (40) is more than a stored sequence holds: the
    // dictionary stops at 31 items.
    EXPECT_EQ(b.GetDictionary()->getLevelCount(), 32);
}

TEST(SeqCarmaPhases, CancelStopsARunAndTheNextCallDeletesTheDictionary) {
    struct CancelAt : AkCommon_820::ProgressListener {
        CarmaSequentialAlgorithm* b = nullptr;
        int OnProgress(AkCommon_820::ProgressReport* r) override {
            if (r->DiscreteMeasure("nCustomers") == 2) b->Cancel();
            return 0;
        }
    } listener;
    SeqCarmaSettings s;
    s.SetProgressFrequency(1);
    s.SetProgressListener(&listener);
    Builder run(Parse(kShop), {0.3}, s);
    listener.b = run.b.get();
    const AkStatus first = run.b->RunPhaseI(10);
    EXPECT_EQ(first.GetErrorCode(), SeqBuilderStatus::kCancelled);
    EXPECT_TRUE(first.IsError());
    EXPECT_EQ(run.b->NumberOfSequences(), 2);
    EXPECT_NE(run.b->GetDictionary(), nullptr); // intact until the next call
    EXPECT_EQ(run.b->RunPhaseII().GetErrorCode(), SeqBuilderStatus::kCancelled);
    EXPECT_EQ(run.b->GetState(), CarmaSequentialAlgorithm::State::Cancelled);
    EXPECT_EQ(run.b->GetDictionary(), nullptr);
    EXPECT_FALSE(run.b->IsLatticeBuilt());
    EXPECT_EQ(run.b->AverageSupport(), 0.0);
    EXPECT_EQ(run.b->GetStatus().GetErrorCode(), SeqBuilderStatus::kNotAllowed);
    EXPECT_TRUE(run.b->GetStatus().IsError());
    EXPECT_EQ(run.b->CountSequencesOfSize(1), 0);
    std::vector<const Sequence*> found;
    EXPECT_EQ(run.b->GetSequencesOfSize(found, 1, false).GetErrorCode(), SeqBuilderStatus::kRestoreFailed);
}

TEST(SeqCarmaPhases, QueriesAndDisplays) {
    Builder run(Parse(kShop), {0.3});
    ASSERT_TRUE(run.b->RunPhaseI(10).IsOK());
    ASSERT_TRUE(run.b->RunPhaseII().IsOK());
    const Sequence oneTwo = ToSequence(Parse("1@1|2@2")[0]);
    EXPECT_DOUBLE_EQ(run.b->GetSupportForSequence(oneTwo), 3.0 / 6);
    std::ostringstream sizes;
    run.b->DisplaySizeCounts(sizes);
    std::string want;
    for (int i = 0; i <= run.b->LargestSequence(); ++i)
        want += "size " + std::to_string(i) + " " + std::to_string(run.b->CountSequencesOfSize(i)) + "\n";
    EXPECT_EQ(sizes.str(), want);
    EXPECT_EQ(run.b->CountSequencesOfSize(0), 1);
    std::ostringstream info;
    run.b->DisplayDictInfo(oneTwo, info, false);
    EXPECT_NE(info.str().find("Support 0.5000000000\n"), std::string::npos) << info.str();
    EXPECT_FALSE(run.b->GetComponentVersion().empty());
}

}  // namespace phase_test
