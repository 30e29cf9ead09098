// The CARMA builder's states: what each operation answers in each state, cancellation, the
// ownership of schedules handed over at the wrong time, and the timing of removals and reports.
#include "TransactionFixtures.h"

#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/Tolerant.h"

#include "statbase/protocol/ProgressReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace state_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using AkCommon_820::AkStatus;

// Eight baskets over three items. All seven possible sets occur, from {2} in 7 baskets down to {1,
// 2, 3} in 3, so each reaches 0.25 x 8 = 2. Each call returns the same object, which lets a test
// recognise it by its address.
const Baskets& Small() {
    static const Baskets b = {{1, 2, 3}, {1, 2}, {2, 3}, {1, 2, 3}, {1, 3}, {2}, {1, 2, 3}, {1, 2}};
    return b;
}

// Appends the transaction count and the average ceiling of each report to vectors that belong to
// the test, so they can still be read when the listener is gone.
struct Reports : AkCommon_820::ProgressListener {
    std::vector<int>* fpTrans;
    std::vector<double>* fpAvSigma;
    std::function<void()> fOnReport;
    Reports(std::vector<int>* t, std::vector<double>* s) : fpTrans(t), fpAvSigma(s) {}
    int OnProgress(AkCommon_820::ProgressReport* r) override {
        fpTrans->push_back(r->DiscreteMeasure("nTrans"));
        fpAvSigma->push_back(r->ScaleMeasure("avSigma"));
        // A measure the report does not know must read as zero, checked on each report as it
        // arrives.
        EXPECT_EQ(r->DiscreteMeasure("no such measure"), 0);
        EXPECT_EQ(r->ScaleMeasure("no such measure"), 0.0);
        if (fOnReport) fOnReport();
        return 0;
    }
};

/// Counts the schedules deleted.
struct CountedSupport : ConstantSupport {
    int* fpDeleted;
    CountedSupport(double s, int* deleted) : ConstantSupport(s), fpDeleted(deleted) {}
    ~CountedSupport() override { ++*fpDeleted; }
};

struct Expect {
    int code; // 0 for OK
    bool warning;
};

// For code 0 the warning flag is not looked at. For any other code the status must be a warning or
// an error, not both and not neither.
void ExpectStatus(const AkStatus& s, Expect e, const std::string& what) {
    if (e.code == 0) {
        EXPECT_TRUE(s.IsOK()) << what << ": " << s.GetErrorCode();
        return;
    }
    EXPECT_EQ(s.GetErrorCode(), e.code) << what;
    EXPECT_EQ(s.IsWarning(), e.warning) << what;
    EXPECT_EQ(s.IsError(), !e.warning) << what;
}

// The builder holds plain pointers to the source and the settings. Members are destroyed in
// reverse order, so carma must stay the last one declared to go first.
struct Built {
    VectorSource source{Small()};
    std::unique_ptr<CarmaSettings> settings = std::make_unique<CarmaSettings>();
    std::unique_ptr<CarmaAssociationAlgorithm> carma;
    Built() {
        settings->SetMaxLengthSet(3);
        settings->SetRemoveSmallFreq(3);
        settings->SetSupportSource(new ConstantSupport(0.25));
        carma = std::make_unique<CarmaAssociationAlgorithm>(settings.get(), &source);
    }
};

// Runs every operation in every state, 3 x 7 = 21 combinations, and checks both the returned
// status and the one the builder stores.
TEST(CarmaStates, EachStateAnswersTheOperationsItDoesNotAllow) {
    using Op = std::function<AkStatus(CarmaAssociationAlgorithm&)>;
    std::vector<AssociationRule> rules;
    std::vector<ConsequentDescriptor> items;
    std::ostringstream sink;
    // The position in this list is the link to the expected values: entry i of a row belongs to
    // operation i. A new operation needs a new value at the same place in each row.
    const std::vector<std::pair<std::string, Op>> ops = {
        {"RunPhaseI", [](CarmaAssociationAlgorithm& c) { return c.RunPhaseI(3); }},
        {"RunNullPhaseII", [](CarmaAssociationAlgorithm& c) { return c.RunNullPhaseII(0.0); }},
        {"CreateNgetRules", [&](CarmaAssociationAlgorithm& c) { return c.CreateNgetRules(0.1, 0.1, rules); }},
        {"GetRulesSpecial",
         [&](CarmaAssociationAlgorithm& c) {
             return c.GetRulesSpecial(0.1, 1, 0.1, 1, 0, 'C', nullptr, nullptr, 1, 3, nullptr, nullptr, 1, 3, -1, false,
                                      rules);
         }},
        {"GetItems", [&](CarmaAssociationAlgorithm& c) { return c.GetItems(nullptr, 3, items); }},
        {"SaveStateXML", [&](CarmaAssociationAlgorithm& c) { return c.SaveStateXML(sink); }},
        {"RunPhaseIIrandom", [](CarmaAssociationAlgorithm& c) { return c.RunPhaseIIrandom(); }},
    };
    struct Row {
        std::string state;
        std::function<void(Built&)> reach;
        std::vector<Expect> expected; // per op above
    };
    const Expect ok{0, false};
    // The codes are 1 for kCancelled, 4 for kCannotSave and 6 for kNotAllowed. A save before the
    // first run is a warning, but after a cancel the same code comes as an error.
    const std::vector<Row> rows = {
        {"new phase I", [](Built&) {},
         {ok, ok, {6, true}, {6, true}, {6, true}, {4, true}, ok}},
        {"phase II",
         [](Built& s) {
             ASSERT_TRUE(s.carma->RunPhaseI(100).IsOK());
             ASSERT_TRUE(s.carma->RunPhaseII().IsOK());
         },
         {{6, true}, {6, true}, ok, ok, ok, ok, ok}},
        {"cancelled",
         [](Built& s) {
             // The cancelled state is reached through a run that meets the request and answers
             // kCancelled; the operation under test comes after that run.
             s.carma->Cancel();
             ASSERT_EQ(s.carma->RunPhaseI(3).GetErrorCode(), BuilderStatus::kCancelled);
         },
         {{1, false}, {1, false}, {1, false}, {1, false}, {6, true}, {4, false}, {6, true}}},
    };
    for (const Row& row : rows) {
        for (size_t i = 0; i < ops.size(); ++i) {
            // A fresh builder per operation: several of them change the state.
            Built s;
            row.reach(s);
            const AkStatus got = ops[i].second(*s.carma);
            ExpectStatus(got, row.expected[i], row.state + " " + ops[i].first);
            // The stored status must match the returned one, so a successful operation replaces an
            // earlier code and a refused one leaves its own.
            ExpectStatus(s.carma->GetStatus(), row.expected[i], row.state + " " + ops[i].first + " stored");
        }
    }
}

TEST(CarmaStates, NonPositiveRunsChangeNothingNotEvenTheStatus) {
    Built s;
    std::ostringstream sink;
    // Puts a code other than OK into the status first; with OK stored, a run that wrongly reset it
    // could not be told from one that left it alone.
    ASSERT_EQ(s.carma->SaveStateXML(sink).GetErrorCode(), BuilderStatus::kCannotSave);
    for (int n : {0, -5}) {
        // The call itself returns OK while the stored status keeps kCannotSave, so here the two
        // differ on purpose.
        EXPECT_TRUE(s.carma->RunPhaseI(n).IsOK());
        EXPECT_EQ(s.carma->GetStatus().GetErrorCode(), BuilderStatus::kCannotSave);
        EXPECT_EQ(s.source.Position(), 0u);
    }
}

// Saving opens with a good phase-I run and closes when a later run fails. A refused save must
// write nothing, hence the checks for empty streams.
TEST(CarmaStates, SavingNeedsAGoodPhaseIRunAndASecondRunClearsIt) {
    Built s;
    std::ostringstream first;
    EXPECT_EQ(s.carma->SaveStateXML(first).GetErrorCode(), BuilderStatus::kCannotSave);
    EXPECT_TRUE(first.str().empty());
    ASSERT_TRUE(s.carma->RunPhaseI(4).IsOK());
    std::ostringstream second;
    EXPECT_TRUE(s.carma->SaveStateXML(second).IsOK());
    EXPECT_NE(second.str().find("CarmaAssociationAlgorithm"), std::string::npos);
    // A run that ends on a refused transaction leaves saving closed.
    const Baskets withLong = {{1, 2}, {1, 2, 3, 4}};
    VectorSource source(withLong);
    CarmaSettings settings;
    settings.SetMaxTranLength(3);
    settings.SetSupportSource(new ConstantSupport(0.5));
    CarmaAssociationAlgorithm carma(&settings, &source);
    ASSERT_TRUE(carma.RunPhaseI(1).IsOK());
    std::ostringstream third;
    EXPECT_TRUE(carma.SaveStateXML(third).IsOK());
    // The first run took {1, 2}; this one meets four items with a limit of 3. The save that worked
    // a moment ago is refused from here on, as the failed run has closed it.
    EXPECT_EQ(carma.RunPhaseI(1).GetErrorCode(), BuilderStatus::kSetRefused);
    std::ostringstream fourth;
    EXPECT_EQ(carma.SaveStateXML(fourth).GetErrorCode(), BuilderStatus::kCannotSave);
    EXPECT_TRUE(fourth.str().empty());
}

TEST(CarmaStates, CancelDropsTheDictionaryAndLaterCallsCancelAgain) {
    Built s;
    std::vector<int> trans;
    std::vector<double> sigma;
    auto* listener = new Reports(&trans, &sigma);
    s.carma->SetProgressListener(listener);
    ASSERT_TRUE(s.carma->RunPhaseI(3).IsOK());
    const size_t reportsBefore = trans.size();
    s.carma->Cancel();
    // The run that meets the cancel returns a warning. Once the state is Cancelled, the same code
    // is an error, as the status after SetSupportSource shows below.
    const AkStatus r = s.carma->RunPhaseI(3);
    EXPECT_EQ(r.GetErrorCode(), BuilderStatus::kCancelled);
    EXPECT_TRUE(r.IsWarning()); // a cancelled phase-I run
    EXPECT_EQ(trans.size(), reportsBefore); // no report after a cancel
    EXPECT_EQ(s.carma->GetState(), CarmaAssociationAlgorithm::State::Cancelled);
    EXPECT_EQ(s.carma->NumberOfSets(), -1);
    EXPECT_FALSE(s.carma->IsLatticeBuilt());
    int deleted = 0;
    s.carma->SetSupportSource(new CountedSupport(0.1, &deleted));
    EXPECT_EQ(deleted, 1); // not taken, not leaked
    EXPECT_EQ(s.carma->GetStatus().GetErrorCode(), BuilderStatus::kCancelled);
    EXPECT_TRUE(s.carma->GetStatus().IsError());
    // Taking the listener away in the cancelled state is accepted without changing the status.
    s.carma->SetProgressListener(nullptr);
    EXPECT_EQ(s.carma->GetStatus().GetErrorCode(), BuilderStatus::kCancelled);
}

TEST(CarmaStates, ASupportSourceOutsidePhaseIIsDeletedAndNoneAtAllIsRefused) {
    VectorSource source(Small());
    CarmaSettings settings;
    CarmaAssociationAlgorithm carma(&settings, &source);
    // With no schedule the run is refused before it reads anything, so the source stays at 0. It
    // is a warning and the builder stays usable: the same builder runs once it gets a schedule.
    const AkStatus none = carma.RunPhaseI(3);
    EXPECT_EQ(none.GetErrorCode(), BuilderStatus::kNotAllowed);
    EXPECT_TRUE(none.IsWarning());
    EXPECT_EQ(source.Position(), 0u);
    int deleted = 0;
    carma.SetSupportSource(new CountedSupport(0.25, &deleted));
    ASSERT_TRUE(carma.RunPhaseI(100).IsOK());
    ASSERT_TRUE(carma.RunPhaseII().IsOK());
    carma.SetSupportSource(new CountedSupport(0.5, &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_DOUBLE_EQ(settings.GetSupportSource()->GetSupport(1), 0.25);
}

TEST(CarmaStates, RepeatedAndTooManyItems) {
    // A repeated item counts once; a transaction longer than the limit stops the run before it
    // counts anything.
    const Baskets repeated = {{4, 4, 7}, {7, 4, 4, 4}, {4}};
    VectorSource source(repeated);
    CarmaSettings settings;
    // The limit applies to different items: {7, 4, 4, 4} has four entries but two items, and
    // passes.
    settings.SetMaxTranLength(2);
    settings.SetRemoveSmallFreq(1);
    settings.SetSupportSource(new ConstantSupport(0.1));
    CarmaAssociationAlgorithm carma(&settings, &source);
    ASSERT_TRUE(carma.RunPhaseI(10).IsOK());
    ASSERT_TRUE(carma.RunPhaseIIrandom().IsOK());
    const Counts got = CountsOf(*carma.GetLattice());
    // Item 4 is in all three transactions, 7 in two and the pair in the same two; counting entries
    // instead would give 4 a count of 6.
    EXPECT_EQ(got, (Counts{{{4}, 3}, {{7}, 2}, {{4, 7}, 2}}));

    const Baskets tooLong = {{1, 2}, {1, 2, 3}, {1}};
    VectorSource source2(tooLong);
    CarmaSettings settings2;
    settings2.SetMaxTranLength(2);
    settings2.SetSupportSource(new ConstantSupport(0.1));
    CarmaAssociationAlgorithm carma2(&settings2, &source2);
    const AkStatus s = carma2.RunPhaseI(10);
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSetRefused);
    EXPECT_TRUE(s.IsError());
    // The first transaction was counted, the second stopped the run and the third was not counted.
    EXPECT_EQ(carma2.NumberOfTransactions(), 1);
    EXPECT_EQ(carma2.GetPhaseITransactions(), 0); // not updated after a failed run
}

TEST(CarmaPhases, RemovalsAndReportsFollowTheFrequenciesAcrossCalls) {
    const Baskets titanic = Titanic();
    struct Case {
        int reportFreq;
        std::vector<int> reportedAt;
    };
    // Each call reports at its end, so 700 and 1200 appear in every case, even when the frequency
    // of 10000 is out of reach. With 1000 the second call also reports 300 transactions in, as the
    // count goes on from the first call.
    const Case cases[] = {
        {10000, {700, 1200}},
        {1000, {700, 1000, 1200}},
        {700, {700, 1200}}, // 3500 is beyond the run
    };
    for (const Case& c : cases) {
        VectorSource source(titanic);
        CarmaSettings settings;
        std::vector<int> asked;
        settings.SetSupportSource(new RecordingSupport(&asked, 0.003));
        settings.SetRemoveSmallFreq(500);
        settings.SetReportFreqPhaseI(c.reportFreq);
        std::vector<int> trans;
        std::vector<double> sigma;
        settings.SetProgressListener(new Reports(&trans, &sigma));
        CarmaAssociationAlgorithm carma(&settings, &source);
        ASSERT_TRUE(carma.RunPhaseI(700).IsOK());
        // 700 is no multiple of 500: a last removal at the tolerant floor of 700 x 0.003 = 2.1.
        EXPECT_EQ(carma.GetLastRemovalThreshold(), 2.0);
        ASSERT_TRUE(carma.RunPhaseI(500).IsOK());
        EXPECT_EQ(carma.GetLastRemovalThreshold(), 3.0); // the tolerant floor of 1200 x 0.003 = 3.6
        EXPECT_EQ(trans, c.reportedAt);
        // The schedule is asked once per transaction, with numbers from 1 to 1200 that do not
        // start again at the second call. A second question for a number, or a gap, would fail
        // here.
        ASSERT_EQ(asked.size(), 1200u);
        for (int i = 0; i < 1200; ++i) ASSERT_EQ(asked[static_cast<size_t>(i)], i + 1);
    }
    // At 1000 transactions the threshold is 1000 x 0.003 = 3.0000000000000004, taken as 3.
    VectorSource source(titanic);
    CarmaSettings settings;
    settings.SetSupportSource(new ConstantSupport(0.003));
    CarmaAssociationAlgorithm carma(&settings, &source);
    ASSERT_TRUE(carma.RunPhaseI(1000).IsOK());
    // Rounding the raw product up would give 4, and sets seen three times would fall below the
    // threshold.
    EXPECT_EQ(carma.GetLastRemovalThreshold(), 3.0);
}

TEST(CarmaPhases, PhaseIIWithoutARewind) {
    // Sets of two items need the second pass: code 2 error. With only singletons left the
    // lattice is built without one.
    const Baskets singletons = {{1}, {2}, {1}, {2}};
    for (const Baskets* b : {&Small(), &singletons}) {
        // With the second argument 1 the source gives no second pass, unlike in the tests that
        // leave it out.
        VectorSource source(*b, 1);
        CarmaSettings settings;
        settings.SetSupportSource(new ConstantSupport(0.25));
        CarmaAssociationAlgorithm carma(&settings, &source);
        ASSERT_TRUE(carma.RunPhaseI(100).IsOK());
        const AkStatus s = carma.RunPhaseII();
        // Compares addresses, not contents, which works because Small() returns one static object.
        if (b == &Small()) {
            // The name speaks of saving, but a second pass that cannot start has this code too.
            EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSaveFailed);
            EXPECT_TRUE(s.IsError());
            EXPECT_FALSE(carma.IsLatticeBuilt());
        } else {
            EXPECT_TRUE(s.IsOK());
            EXPECT_TRUE(carma.IsLatticeBuilt());
            EXPECT_EQ(carma.LongestSet(), 1);
        }
    }
}

TEST(CarmaPhases, PhaseIIRefusesMoreSetsThanTheInStoreLimit) {
    VectorSource source(Small());
    CarmaSettings settings;
    settings.SetSupportSource(new ConstantSupport(0.1));
    CarmaAssociationAlgorithm carma(&settings, &source);
    ASSERT_TRUE(carma.RunPhaseI(100).IsOK());
    // The limit is lowered after phase I, so that phase is not held back by it. The builder works
    // on the caller's settings object, and the change reaches the second phase, where the baskets'
    // seven sets exceed 3.
    settings.GetDictionarySettings().SetMaxInStoreSets(3);
    const AkStatus s = carma.RunPhaseII();
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSetRefused);
    EXPECT_TRUE(s.IsError());
}

}  // namespace state_test
