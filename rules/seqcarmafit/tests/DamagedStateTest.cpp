// Damaged saved states of the sequence builder: every bit of a binary state flipped and every
// Int of a savexml state replaced is refused, or restores to the original's sequences and
// lattice, within a heap the file can justify (FailureTest.cpp counts the allocations).
#include "DamagedSavedStates.h"
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace seq_damaged_test {

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;
using namespace damagedstates;

// Each stored sequence (the empty one too) with its (item, position) extensions.
using SeqShape = std::map<std::string, std::vector<std::pair<int, int>>>;

SeqShape ShapeOf(const SequenceDictionary& d) {
    SeqShape out;
    for (int k = 0; k < d.getLevelCount(); ++k) {
        const HashtableSQPair* level = d.getLevel(k);
        for (auto it = level->begin(); it != level->end(); ++it) {
            std::vector<std::pair<int, int>> adjacent;
            if (it->counter != nullptr && it->counter->getAdjacentItems() != nullptr)
                for (const auto& p : *it->counter->getAdjacentItems()) adjacent.push_back(p);
            out["<" + Text(*it->sequence) + ">"] = adjacent;
        }
    }
    return out;
}

// Items 1, 2, 4 and 8 (one flipped bit never makes one of another), each in a stored sequence
// of two, over 9 customers.
const Customers& Shop() {
    static const Customers c =
        Parse("1@1|2@2;1@1|2@3|4@4;1 2@1|4@5;2@1|4@2;1@1|8@2;1@2|2@4|4@6;2 8@1|4@3;4@1|8@3;1@1|8@4");
    return c;
}

std::unique_ptr<CarmaSequentialAlgorithm> RestoreBytes(const std::string& bytes, bool xml, SequenceIterator* source) {
    return RestoreStateBytes<CarmaSequentialAlgorithm>(bytes, xml, source);
}

// The state after phase I under two supports (binary) or after phase II (savexml).
std::string SavedState(bool xml) {
    ConstantSequenceSupport schedule(0.5);
    VectorSequenceSource source(Shop());
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(3);
    s.SetSupportSource(&schedule);
    CarmaSequentialAlgorithm b(s, &source);
    EXPECT_TRUE(b.RunPhaseI(3).IsOK());
    schedule = ConstantSequenceSupport(0.25); // a second chunk
    EXPECT_TRUE(b.RunPhaseI(10).IsOK());
    if (xml) {
        EXPECT_TRUE(b.RunPhaseII().IsOK());
    }
    return SavedStateBytes(b, xml);
}

bool Finish(CarmaSequentialAlgorithm& b) {
    if (b.GetState() != CarmaSequentialAlgorithm::State::PhaseI) return true;
    return b.RunPhaseII().IsOK();
}

void ExpectDamagedFormsHandled(bool xml) {
    const std::string good = SavedState(xml);
    VectorSequenceSource source(Shop());
    auto original = RestoreBytes(good, xml, &source);
    ASSERT_TRUE(original->GetStatus().IsOK());
    const SeqShape restored = ShapeOf(*original->GetDictionary());
    ASSERT_TRUE(Finish(*original));
    const SeqShape finished = ShapeOf(*original->GetDictionary());
    ASSERT_GT(finished.size(), 5u);
    // Phase II goes on from the counts of phase I: only the lattice of a phase II state is
    // compared whole after the finish.
    ExpectEveryDamagedFormRefusedOrTheSame(
        xml ? ReplacedInts(good) : FlippedBits(good), restored, xml ? &finished : nullptr, std::string(),
        [&](const std::string& bytes) {
            source.NewPass();
            return RestoreBytes(bytes, xml, &source);
        },
        [](const SequenceDictionary& d) { return ShapeOf(d); }, [](const CarmaSequentialAlgorithm&) { return std::string(); },
        Finish);
}

TEST(SeqCarmaDamagedState, EveryFlippedBitOfABinaryStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(false);
}

TEST(SeqCarmaDamagedState, EveryReplacedIntOfASavexmlStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(true);
}

// The largest settings a run takes are ones a restore takes: sequences and sets of more items
// than the state's reader accepts and more ceiling chunks than it accepts are held at those
// limits by the settings, so the run saves a state it restores, in both forms, to the same
// sequences and lattice as a run with the usual sizes (the builder keeps at most 31 items in a
// sequence either way, and these customers' sets and supports need neither limit).
TEST(SeqCarmaDamagedState, TheLargestSettingsARunTakesGiveAStateThatRestores) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "savexml" : "binary");
        SeqShape expected;
        {
            VectorSequenceSource source(Shop());
            auto usual = RestoreBytes(SavedState(xml), xml, &source);
            ASSERT_TRUE(usual->GetStatus().IsOK());
            ASSERT_TRUE(Finish(*usual));
            expected = ShapeOf(*usual->GetDictionary());
        }
        ConstantSequenceSupport schedule(0.5);
        VectorSequenceSource source(Shop());
        SeqCarmaSettings s;
        s.SetMaxSequenceSize(SeqCarmaSettings::kMaxSizeLimit * 4);
        s.SetMaxItems(SeqCarmaSettings::kMaxSizeLimit + 1);
        s.SetMaxNumSigmaChunks(SeqCarmaSettings::kMaxChunkLimit * 2);
        s.SetSupportSource(&schedule);
        CarmaSequentialAlgorithm b(s, &source);
        ASSERT_TRUE(b.RunPhaseI(3).IsOK());
        schedule = ConstantSequenceSupport(0.25);
        ASSERT_TRUE(b.RunPhaseI(10).IsOK());
        if (xml) {
            ASSERT_TRUE(b.RunPhaseII().IsOK());
        }
        const std::string bytes = SavedStateBytes(b, xml);
        source.NewPass();
        auto restored = RestoreBytes(bytes, xml, &source);
        ASSERT_TRUE(restored->GetStatus().IsOK()) << restored->GetStatus().GetErrorCode();
        ASSERT_TRUE(Finish(*restored));
        EXPECT_EQ(ShapeOf(*restored->GetDictionary()), expected);
    }
}

} // namespace seq_damaged_test
