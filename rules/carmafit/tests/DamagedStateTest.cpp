// Damaged saved states of the CARMA builder: every bit of a binary state flipped and every Int
// of a savexml state replaced is refused, or restores to the original's sets and lattice, within
// a heap the file can justify; counts the state's totals cannot hold are refused.
#include "DamagedStates.h"

#include "CountingOperatorNew.h"

#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace carma_damaged_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using namespace damagedstates;

// Items whose ids differ from one another in two bits or more, and 9 transactions: one flipped
// bit never turns a stored item into another stored item, nor a total into another total.
const Baskets& Fixture() {
    static const Baskets b = {{1, 2, 4}, {1, 2}, {2, 4, 8}, {1, 2, 4, 8}, {1, 4}, {2, 8}, {1, 2, 8}, {4, 8}, {2, 4}};
    return b;
}

std::unique_ptr<CarmaSettings> SmallSettings() {
    auto s = std::make_unique<CarmaSettings>();
    s->SetMaxLengthSet(3);
    s->SetRemoveSmallFreq(4);
    s->SetSupportSource(new FallingSupport(0.5, 0.2, 3)); // several ceiling chunks
    return s;
}

std::unique_ptr<CarmaAssociationAlgorithm> RestoreBytes(const std::string& bytes, bool xml, MultiPassTransIter* source) {
    return RestoreStateBytes<CarmaAssociationAlgorithm>(bytes, xml, source);
}

// The state after phase I (binary) or after phase II (savexml, the only form of a lattice). Phase
// II goes on from the counts of phase I: only the lattice of the second is compared whole after
// the finish.
std::string SavedState(bool xml) {
    VectorSource source(Fixture());
    auto settings = SmallSettings();
    CarmaAssociationAlgorithm carma(settings.get(), &source);
    EXPECT_TRUE(carma.RunPhaseI(100).IsOK());
    if (xml) {
        EXPECT_TRUE(carma.RunPhaseII().IsOK());
    }
    return SavedStateBytes(carma, xml);
}

// Completes the counts in phase II and builds the lattice; whether that answered OK.
bool Finish(CarmaAssociationAlgorithm& c) {
    if (c.GetState() != CarmaAssociationAlgorithm::State::PhaseI) return true;
    return c.RunPhaseII().IsOK();
}

// The settings and the phase I figures phase II goes on with.
std::string RunKey(const CarmaAssociationAlgorithm& c) {
    return SettingsBytes(c) + " " + std::to_string(c.AverageSupport()) + " " + std::to_string(c.GetSigma());
}

void ExpectDamagedFormsHandled(bool xml) {
    const std::string good = SavedState(xml);
    VectorSource source(Fixture());
    auto original = RestoreBytes(good, xml, &source);
    ASSERT_TRUE(original->GetStatus().IsOK());
    const Shape restored = ShapeOf(*original->GetDictionary());
    const std::string key = RunKey(*original);
    ASSERT_TRUE(Finish(*original));
    const Shape finished = ShapeOf(*original->GetDictionary());
    // Pairs and longer sets are in it (phase I under the falling support does not find all 14
    // sets that Apriori counts over these baskets at 0.2).
    ASSERT_GT(finished.size(), 5u);
    ExpectEveryDamagedFormRefusedOrTheSame(
        xml ? ReplacedInts(good) : FlippedBits(good), restored, xml ? &finished : nullptr, key,
        [&](const std::string& bytes) {
            source.Seek(0);
            return RestoreBytes(bytes, xml, &source);
        },
        [](const SetDictionary& d) { return ShapeOf(d); },
        [](CarmaAssociationAlgorithm& c) { return RunKey(c); }, Finish);
}

TEST(CarmaDamagedState, EveryFlippedBitOfABinaryStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(false);
}

TEST(CarmaDamagedState, EveryReplacedIntOfASavexmlStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(true);
}

// The offsets of the counters' fields in a binary state: each "CSD" tag is followed by the
// count, the entry ordinal and the missed bound.
std::vector<std::size_t> CounterOffsets(const std::string& bytes) {
    std::vector<std::size_t> out;
    for (std::size_t at = bytes.find("CSD"); at != std::string::npos; at = bytes.find("CSD", at + 1)) out.push_back(at + 3);
    return out;
}

TEST(CarmaDamagedState, CountsTheTransactionsCannotHoldAreRefused) {
    const std::string good = SavedState(false);
    const std::vector<std::size_t> counters = CounterOffsets(good);
    ASSERT_GT(counters.size(), 6u); // the empty set, the items and longer sets
    const int n = static_cast<int>(Fixture().size());
    struct Field {
        const char* name;
        std::size_t offset;
    };
    const Field fields[] = {{"count", 0}, {"ordinal", 4}, {"missed bound", 8}};
    VectorSource source(Fixture());
    for (std::size_t at : counters) {
        for (const Field& f : fields) {
            for (int value : {n + 1, INT_MAX, -1}) {
                SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(at) + " = " + std::to_string(value));
                std::string bytes = good;
                std::memcpy(&bytes[at + f.offset], &value, sizeof value);
                auto c = RestoreBytes(bytes, false, &source);
                EXPECT_EQ(c->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
                EXPECT_EQ(c->GetState(), CarmaAssociationAlgorithm::State::FailedRestart);
                if (c->GetStatus().IsOK()) {
                    // What an accepted state goes on to: removals and completions of its counts.
                    source.Seek(0);
                    c->SetSupportSource(new ConstantSupport(0.2));
                    c->RunPhaseII();
                }
            }
        }
    }
}

TEST(CarmaDamagedState, CeilingsAndSupportsThatAreNoFractionsAreRefused) {
    // "CA", the average, the total, the chunks, then index, count and ceiling per chunk; the
    // support sigma is the third of the builder's fields after the dictionary.
    const std::string good = SavedState(false);
    const std::size_t ceil = good.rfind("CA");
    ASSERT_NE(ceil, std::string::npos);
    const std::size_t average = ceil + 2;
    const std::size_t firstCeiling = ceil + 2 + 8 + 4 + 4 + 4 + 4;
    const std::size_t sigma = ceil - 4 - 8 - 8;
    VectorSource source(Fixture());
    for (std::size_t at : {average, firstCeiling, sigma}) {
        for (double value : {-4.45e74, -0.5, 1.5, 1e300, std::nan("")}) {
            SCOPED_TRACE(std::to_string(at) + " = " + std::to_string(value));
            std::string bytes = good;
            std::memcpy(&bytes[at], &value, sizeof value);
            auto c = RestoreBytes(bytes, false, &source);
            EXPECT_EQ(c->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
        }
    }
}

// A run and a restore meet one bound on the tables their settings ask for. Pair and triple
// tables of 2,100,000 buckets each (about 34 MB of pointers) are within it: the run saves, and
// its own state restores in both forms to the lattice the default sizes give. Tables of
// 3,200,000 buckets each (51 MB) are past it: the run is refused before it makes a table, so no
// state of them is ever written.
TEST(CarmaDamagedState, TheLargestTablesARunTakesAreTheLargestARestoreTakes) {
    struct Case {
        int pairAndTripleSize;
        bool runs;
    };
    for (const Case& c : {Case{2100000, true}, Case{3200000, false}}) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::to_string(c.pairAndTripleSize) + (xml ? " savexml" : " binary"));
            const std::string usual = SavedState(xml);
            VectorSource source(Fixture());
            auto expected = RestoreBytes(usual, xml, &source);
            ASSERT_TRUE(expected->GetStatus().IsOK());
            ASSERT_TRUE(Finish(*expected));

            source.Seek(0);
            auto settings = SmallSettings();
            settings->GetDictionarySettings().SetInitialHashtableSet23Size(c.pairAndTripleSize);
            std::unique_ptr<CarmaAssociationAlgorithm> carma;
            {
                AllocationCounting::ArmedCounter counter;
                carma = std::make_unique<CarmaAssociationAlgorithm>(settings.get(), &source);
                if (!c.runs) {
                    EXPECT_LT(counter.Largest(), 1u << 20);
                }
            }
            if (!c.runs) {
                EXPECT_EQ(carma->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
                continue;
            }
            ASSERT_TRUE(carma->GetStatus().IsOK());
            ASSERT_TRUE(carma->RunPhaseI(100).IsOK());
            if (xml) {
                ASSERT_TRUE(carma->RunPhaseII().IsOK());
            }
            const std::string bytes = SavedStateBytes(*carma, xml);
            source.Seek(0);
            auto restored = RestoreBytes(bytes, xml, &source);
            ASSERT_TRUE(restored->GetStatus().IsOK()) << restored->GetStatus().GetErrorCode() << ", " << bytes.size()
                                                      << " bytes";
            ASSERT_TRUE(Finish(*restored));
            EXPECT_EQ(ShapeOf(*restored->GetDictionary()), ShapeOf(*expected->GetDictionary()));
        }
    }
}

// The lengths a run takes are the lengths a restore takes: sets of up to 1024 items and
// transactions of up to 2^20 items run, save and restore in both forms to the lattice of the
// usual lengths (no set of four items is frequent here); longer ones, or none, are refused
// before the run starts.
TEST(CarmaDamagedState, TheLongestLengthsARunTakesAreTheLongestARestoreTakes) {
    struct Case {
        int setLength;
        int transactionLength;
        bool runs;
    };
    for (const Case& c : {Case{1024, 1 << 20, true}, Case{1025, 1000, false}, Case{3, (1 << 20) + 1, false},
                          Case{0, 1000, false}}) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::to_string(c.setLength) + " " + std::to_string(c.transactionLength) +
                         (xml ? " savexml" : " binary"));
            VectorSource source(Fixture());
            auto expected = RestoreBytes(SavedState(xml), xml, &source);
            ASSERT_TRUE(expected->GetStatus().IsOK());
            ASSERT_TRUE(Finish(*expected));
            source.Seek(0);
            auto settings = SmallSettings();
            settings->SetMaxLengthSet(c.setLength);
            settings->SetMaxTranLength(c.transactionLength);
            CarmaAssociationAlgorithm carma(settings.get(), &source);
            if (!c.runs) {
                EXPECT_EQ(carma.GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
                continue;
            }
            ASSERT_TRUE(carma.RunPhaseI(100).IsOK());
            if (xml) {
                ASSERT_TRUE(carma.RunPhaseII().IsOK());
            }
            const std::string bytes = SavedStateBytes(carma, xml);
            source.Seek(0);
            auto restored = RestoreBytes(bytes, xml, &source);
            ASSERT_TRUE(restored->GetStatus().IsOK()) << restored->GetStatus().GetErrorCode();
            ASSERT_TRUE(Finish(*restored));
            EXPECT_EQ(ShapeOf(*restored->GetDictionary()), ShapeOf(*expected->GetDictionary()));
        }
    }
}

// Where a state holds the memory cap of its settings (the dictionary settings' eighth int, after
// the label): in a binary state the bytes after "DS", the label's length and the label and seven
// ints; in a savexml one the value of the ninth Int of the DictionarySettings object (its first is
// the label's length).
std::size_t MemoryCapAt(const std::string& bytes, bool xml) {
    if (!xml) {
        const std::size_t ds = bytes.find("DS", bytes.find("AAS") + 3 + 8);
        int length = 0;
        std::memcpy(&length, &bytes[ds + 2], sizeof length);
        return ds + 2 + 4 + static_cast<std::size_t>(length) + 7 * 4;
    }
    std::size_t at = bytes.find("\"DictionarySettings\"");
    for (int k = 0; k < 9; ++k) at = bytes.find("<Int value=\"", at + 1);
    return at + std::strlen("<Int value=\"");
}

// The state after phase I in either form, with the cap the run had.
std::string PhaseIState(bool xml) {
    VectorSource source(Fixture());
    auto settings = SmallSettings();
    CarmaAssociationAlgorithm carma(settings.get(), &source);
    EXPECT_TRUE(carma.RunPhaseI(100).IsOK());
    return SavedStateBytes(carma, xml);
}

std::string WithMemoryCap(const std::string& good, bool xml, int cap) {
    std::string bytes = good;
    const std::size_t at = MemoryCapAt(bytes, xml);
    if (xml) {
        bytes.replace(at, bytes.find('"', at) - at, std::to_string(cap));
    } else {
        std::memcpy(&bytes[at], &cap, sizeof cap);
    }
    return bytes;
}

// The memory cap of the settings is the bound phase II holds the dictionary's sets to: a cap
// below the sets the state holds (INT_MAX damaged into -1, 0, one set short) would restore and
// stop the next run with code 3, so the restore refuses it. A cap that holds the sets exactly
// restores, and phase II goes on from it to the same lattice.
TEST(CarmaDamagedState, AMemoryCapBelowTheSetsHeldIsRefused) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "savexml" : "binary");
        const std::string good = PhaseIState(xml);
        VectorSource source(Fixture());
        auto original = RestoreBytes(good, xml, &source);
        ASSERT_TRUE(original->GetStatus().IsOK());
        ASSERT_EQ(original->GetState(), CarmaAssociationAlgorithm::State::PhaseI);
        ASSERT_EQ(original->GetSettings()->GetDictionarySettings().GetMaxInStoreSets(), INT_MAX);
        const int sets = original->NumberOfSets();
        ASSERT_GT(sets, 5);
        ASSERT_TRUE(original->RunPhaseII().IsOK());
        const Shape expected = ShapeOf(*original->GetDictionary());
        for (int cap : {-1, 0, sets - 1}) {
            SCOPED_TRACE(cap);
            source.Seek(0);
            auto c = RestoreBytes(WithMemoryCap(good, xml, cap), xml, &source);
            EXPECT_EQ(c->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
            EXPECT_EQ(c->GetState(), CarmaAssociationAlgorithm::State::FailedRestart);
            if (c->GetStatus().IsOK()) {
                EXPECT_EQ(c->RunPhaseII().GetErrorCode(), BuilderStatus::kSetRefused);
            }
        }
        source.Seek(0);
        auto exact = RestoreBytes(WithMemoryCap(good, xml, sets), xml, &source);
        ASSERT_TRUE(exact->GetStatus().IsOK()) << exact->GetStatus().GetErrorCode();
        EXPECT_EQ(exact->GetSettings()->GetDictionarySettings().GetMaxInStoreSets(), sets);
        ASSERT_TRUE(exact->RunPhaseII().IsOK());
        EXPECT_EQ(ShapeOf(*exact->GetDictionary()), expected);
    }
}

} // namespace carma_damaged_test
