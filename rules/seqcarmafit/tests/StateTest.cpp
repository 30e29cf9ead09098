// The state table of the sequence builder, cell by cell: what each operation answers and
// records in phase I, phase II, cancelled, saving and failed restart.
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace state_test {

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;
using AkCommon_820::AkStatus;
using State = CarmaSequentialAlgorithm::State;

const char* const kShop = "1@1|2@2;1@1|2@3|3@4;1 2@1|3@5;2@1|3@2;1@1|3@2;1@2|2@4|3@6";

// A builder brought into one of the five states; Saving runs the operation from inside a save.
struct Fixture {
    ConstantSequenceSupport schedule{0.3};
    ConstantSequenceSupport other{0.2};
    VectorSequenceSource source{Parse(kShop)};
    std::unique_ptr<CarmaSequentialAlgorithm> b;
    State state;

    explicit Fixture(State s) : state(s) {
        if (s == State::FailedRestart) {
            TempFile f;
            f.Write("garbage");
            std::fstream in(f.Path(), std::ios::in | std::ios::binary);
            b = std::make_unique<CarmaSequentialAlgorithm>(in, &source);
            return;
        }
        SeqCarmaSettings settings;
        settings.SetMaxSequenceSize(3);
        settings.SetSupportSource(&schedule);
        b = std::make_unique<CarmaSequentialAlgorithm>(settings, &source);
        EXPECT_TRUE(b->RunPhaseI(4).IsOK());
        if (s == State::PhaseII) {
            EXPECT_TRUE(b->RunPhaseII().IsOK());
        }
        if (s == State::Cancelled) {
            b->Cancel();
            EXPECT_EQ(b->RunPhaseI(1).GetErrorCode(), SeqBuilderStatus::kCancelled);
        }
        EXPECT_EQ(b->GetState(), s == State::Saving ? State::PhaseI : s);
    }

    // The operation's answer, run in the fixture's state, and the status recorded right after
    // it (a save records its own answer when it ends).
    std::pair<AkStatus, AkStatus> Apply(const std::function<AkStatus(CarmaSequentialAlgorithm&)>& op) {
        if (state != State::Saving) {
            const AkStatus answer = op(*b);
            return {answer, b->GetStatus()};
        }
        std::pair<AkStatus, AkStatus> out;
        State during = State::PhaseI;
        CallbackBuffer buffer([&] {
            during = b->GetState();
            out.first = op(*b);
            out.second = b->GetStatus();
        });
        std::ostream stream(&buffer);
        EXPECT_TRUE(b->SaveStateXML(stream).IsOK());
        EXPECT_EQ(during, State::Saving);
        return out;
    }
};

const State kStates[] = {State::PhaseI, State::PhaseII, State::Cancelled, State::Saving, State::FailedRestart};
const char* const kStateNames[] = {"phase I", "phase II", "cancelled", "saving", "failed restart"};

// "ok", "6w", "6e", "4w", "4e", "5e", "1e".
std::string Code(const AkStatus& s) {
    if (s.IsOK()) return "ok";
    return std::to_string(s.GetErrorCode()) + (s.IsWarning() ? "w" : "e");
}

struct Row {
    std::string operation;
    std::function<AkStatus(CarmaSequentialAlgorithm&)> op;
    // Per state: the answer (for operations without one, the status afterwards) and the status
    // recorded afterwards ("=" when it is the answer).
    std::vector<std::pair<std::string, std::string>> cells;
};

AkStatus After(CarmaSequentialAlgorithm& b, const std::function<void()>& f) {
    f();
    return b.GetStatus();
}

TEST(SeqCarmaStates, TheStateTableCellByCell) {
    std::vector<SeqAssociationRule> rules;
    std::vector<const Sequence*> found;
    std::ostringstream sink;
    ConstantSequenceSupport late(0.1);
    const std::pair<std::string, std::string> ok{"ok", "="};
    // In the cancelled state the recorded status is 1 error (or 6 error once refused); in the
    // failed restart state 5 error; elsewhere OK.
    const std::pair<std::string, std::string> keepCancel{"1e", "1e"}, keepFailed{"5e", "5e"};
    const std::vector<Row> rows = {
        {"LargestSequence",
         [&](CarmaSequentialAlgorithm& b) { return After(b, [&] { b.LargestSequence(); }); },
         {ok, ok, {"6e", "="}, ok, keepFailed}},
        {"AverageSupport",
         [&](CarmaSequentialAlgorithm& b) { return After(b, [&] { b.AverageSupport(); }); },
         {ok, ok, {"6e", "="}, ok, keepFailed}},
        {"SetSupportSource",
         [&](CarmaSequentialAlgorithm& b) { return After(b, [&] { b.SetSupportSource(&late); }); },
         {ok, ok, {"6e", "="}, {"6w", "="}, keepFailed}},
        {"SetMaxInStoreSequences",
         [&](CarmaSequentialAlgorithm& b) { return After(b, [&] { b.SetMaxInStoreSequences(5); }); },
         {ok, ok, {"6e", "="}, ok, keepFailed}},
        {"SetProgressListener",
         [&](CarmaSequentialAlgorithm& b) { return After(b, [&] { b.SetProgressListener(nullptr); }); },
         {ok, ok, keepCancel, ok, keepFailed}},
        {"SaveState",
         [&](CarmaSequentialAlgorithm& b) {
             TempFile f;
             std::fstream out(f.Path(), std::ios::out | std::ios::binary);
             return b.SaveState(out);
         },
         {ok, ok, {"4e", "="}, {"4e", "="}, {"5e", "="}}},
        {"SaveStateXML", [&](CarmaSequentialAlgorithm& b) { return b.SaveStateXML(sink); },
         {ok, ok, {"4e", "="}, {"4e", "="}, {"5e", "="}}},
        {"RunPhaseI", [&](CarmaSequentialAlgorithm& b) { return b.RunPhaseI(1); },
         {ok, ok, {"1e", "="}, {"6w", "="}, {"5e", "="}}},
        {"RunPhaseII", [&](CarmaSequentialAlgorithm& b) { return b.RunPhaseII(); },
         {ok, {"6w", "="}, {"1e", "="}, {"6w", "="}, {"5e", "="}}},
        {"RunPhaseIIRandom", [&](CarmaSequentialAlgorithm& b) { return b.RunPhaseIIRandom(); },
         {ok, {"6w", "="}, {"1e", "="}, {"6w", "="}, {"5e", "="}}},
        {"RunNullPhaseII", [&](CarmaSequentialAlgorithm& b) { return b.RunNullPhaseII(0.5); },
         {ok, {"6w", "="}, {"1e", "="}, {"6w", "="}, {"5e", "="}}},
        {"ExportLatticeXML", [&](CarmaSequentialAlgorithm& b) { return b.ExportLatticeXML(sink); },
         {{"6w", "="}, {"ok", "ok"}, {"6w", "="}, {"6w", "="}, {"5e", "="}}},
        {"ExportRulesXML",
         [&](CarmaSequentialAlgorithm& b) { return b.ExportRulesXML(sink, 0.1, 1, 0, 1, 0, 1, 'C', false); },
         {{"6w", "="}, {"ok", "ok"}, {"6e", "="}, {"6w", "="}, {"5e", "="}}},
        {"GetRules",
         [&](CarmaSequentialAlgorithm& b) { return b.GetRules(rules, 0.1, 1, 0, 1, 0, 1, 'C', false); },
         {{"6w", "="}, {"ok", "ok"}, {"6w", "="}, {"6w", "="}, {"6w", "="}}},
        {"GetSequencesOfSize",
         [&](CarmaSequentialAlgorithm& b) {
             const AkStatus s = b.GetSequencesOfSize(found, 1, false);
             for (const Sequence* q : found) delete q;
             found.clear();
             return s;
         },
         {{"ok", "ok"}, {"ok", "ok"}, {"5e", "="}, {"ok", "ok"}, {"5e", "="}}},
    };
    for (const Row& row : rows) {
        for (size_t k = 0; k < 5; ++k) {
            Fixture fixture(kStates[k]);
            const auto result = fixture.Apply(row.op);
            const std::string where = row.operation + " in " + kStateNames[k];
            EXPECT_EQ(Code(result.first), row.cells[k].first) << where;
            const std::string recorded = row.cells[k].second == "=" ? row.cells[k].first : row.cells[k].second;
            EXPECT_EQ(Code(result.second), recorded) << where;
        }
    }
}

TEST(SeqCarmaStates, TransitionsAndWhatEachStateKeeps) {
    // RunPhaseI from phase II goes back to phase I and goes on reading.
    Fixture two(State::PhaseII);
    ASSERT_TRUE(two.b->RunPhaseI(1).IsOK());
    EXPECT_EQ(two.b->GetState(), State::PhaseI);
    EXPECT_EQ(two.b->NumberOfSequences(), 5);
    EXPECT_EQ(two.b->GetLattice(), nullptr);
    // Phase II ignores a new schedule and answers the dictionary's status without recording it.
    Fixture queries(State::PhaseII);
    EXPECT_NE(queries.b->GetLattice(), nullptr);
    EXPECT_EQ(queries.b->RunPhaseII().GetErrorCode(), SeqBuilderStatus::kNotAllowed);
    std::vector<SeqAssociationRule> rules;
    EXPECT_TRUE(queries.b->GetRules(rules, 0.1, 1, 0, 1, 0, 1, 'C', false).IsOK());
    EXPECT_EQ(Code(queries.b->GetStatus()), "6w");
    ConstantSequenceSupport late(0.9);
    queries.b->SetSupportSource(&late);
    EXPECT_NE(queries.b->GetSettings().GetSupportSource(), &late);
    // Phase I takes the schedule and the in-store limit (the manager keeps its own).
    Fixture one(State::PhaseI);
    one.b->SetSupportSource(&late);
    one.b->SetMaxInStoreSequences(5);
    EXPECT_EQ(one.b->GetSettings().GetSupportSource(), &late);
    EXPECT_EQ(one.b->GetSettings().GetMaxInStoreSequences(), 5);
    // A save in phase I waits for a good run.
    ConstantSequenceSupport schedule(0.3);
    VectorSequenceSource source(Parse(kShop));
    SeqCarmaSettings s;
    s.SetSupportSource(&schedule);
    CarmaSequentialAlgorithm fresh(s, &source);
    std::ostringstream out;
    EXPECT_EQ(Code(fresh.SaveStateXML(out)), "4w");
    EXPECT_TRUE(out.str().empty());
    // Cancel from the failed restart state touches nothing that is not there.
    Fixture failed(State::FailedRestart);
    failed.b->Cancel();
    EXPECT_EQ(Code(failed.b->RunPhaseII()), "1e");
    EXPECT_EQ(failed.b->GetState(), State::Cancelled);
    // A cancel that arrives during a save stops the next run.
    Fixture saving(State::Saving);
    saving.Apply([](CarmaSequentialAlgorithm& b) {
        b.Cancel();
        return AkStatus();
    });
    EXPECT_EQ(saving.b->GetState(), State::PhaseI);
    EXPECT_EQ(Code(saving.b->RunPhaseI(1)), "1e");
    EXPECT_EQ(saving.b->GetState(), State::Cancelled);
    // In the cancelled state Cancel does nothing and the displays write nothing.
    Fixture cancelled(State::Cancelled);
    cancelled.b->Cancel();
    std::ostringstream sizes;
    cancelled.b->DisplaySizeCounts(sizes);
    EXPECT_TRUE(sizes.str().empty());
    EXPECT_EQ(cancelled.b->ReduceDictionary(), 0);
    EXPECT_EQ(cancelled.b->ReduceDictionaryWithCount(), 0);
}

}  // namespace state_test
