// Damaged saved states of the Apriori builder: every bit of a binary state flipped and every Int
// of a savexml state replaced is refused, or restores to the original's sets and lattice, within
// a heap the file can justify.
#include "../../carmafit/tests/DamagedStates.h"

#include "CountingOperatorNew.h"

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace apriori_damaged_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using namespace damagedstates;

// Items whose ids differ from one another in two bits or more, and 9 transactions: one flipped
// bit never turns a stored item into another stored item, nor the count of the pass under way (0
// between passes) into the other count a save can hold (all of them).
const Baskets& Fixture() {
    static const Baskets b = {{1, 2, 4}, {1, 2}, {2, 4, 8}, {1, 2, 4, 8}, {1, 4}, {2, 8}, {1, 2, 8}, {4, 8}, {2, 4}};
    return b;
}

std::unique_ptr<AprioriSettings> SmallSettings() {
    auto s = std::make_unique<AprioriSettings>();
    s->SetMaxLengthSet(3);
    s->SetSupport(0.2);
    return s;
}

std::unique_ptr<AprioriAssociationAlgorithm> RestoreBytes(const std::string& bytes, bool xml, MultiPassTransIter* source) {
    return RestoreStateBytes<AprioriAssociationAlgorithm>(bytes, xml, source);
}

// The state after the levels of 1 and 2 items (binary) or after the whole run (savexml).
std::string SavedState(bool xml) {
    VectorSource source(Fixture());
    auto settings = SmallSettings();
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    EXPECT_TRUE((xml ? apriori.Run(100) : apriori.RunSome(100, 2)).IsOK());
    return SavedStateBytes(apriori, xml);
}

// The settings and the support a run goes on with.
std::string RunKey(const AprioriAssociationAlgorithm& a) {
    return SettingsBytes(a) + " " + std::to_string(a.GetSupport());
}

// Runs what is left and builds the lattice; whether that answered OK.
bool Finish(AprioriAssociationAlgorithm& a) {
    if (a.GetState() != AprioriAssociationAlgorithm::State::PassingData) return true;
    return a.Run(100).IsOK();
}

void ExpectDamagedFormsHandled(bool xml) {
    const std::string good = SavedState(xml);
    VectorSource source(Fixture());
    auto original = RestoreBytes(good, xml, &source);
    ASSERT_TRUE(original->GetStatus().IsOK());
    const Shape restored = ShapeOf(*original->GetDictionary());
    const std::string settings = RunKey(*original);
    ASSERT_TRUE(Finish(*original));
    const Shape finished = ShapeOf(*original->GetDictionary());
    // By hand at a count of 2 (1.8 rounded up): the empty set, 4 items, 6 pairs and 3 triples ({1, 4, 8} is in one
    // basket).
    ASSERT_EQ(finished.size(), 14u);
    ExpectEveryDamagedFormRefusedOrTheSame(
        xml ? ReplacedInts(good) : FlippedBits(good), restored, &finished, settings,
        [&](const std::string& bytes) {
            source.Seek(0); // a host resumes the pass from its start
            return RestoreBytes(bytes, xml, &source);
        },
        [](const SetDictionary& d) { return ShapeOf(d); },
        RunKey, Finish);
}

TEST(AprioriDamagedState, EveryFlippedBitOfABinaryStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(false);
}

TEST(AprioriDamagedState, EveryReplacedIntOfASavexmlStateIsRefusedOrRestoresTheSameLattice) {
    ExpectDamagedFormsHandled(true);
}

TEST(AprioriDamagedState, SizesTheFileCannotJustifyAreRefusedBeforeAnyTableIsMade) {
    // The nine ints of the dictionary settings follow "AAS", the two lengths, "DS", the label's
    // length and the label; the table sizes are the second to the sixth. The set size sizes
    // the levels of nine items or more only, which this state (sets of up to 3) has not.
    const std::string good = SavedState(false);
    const std::size_t ds = good.find("DS");
    int label = 0;
    std::memcpy(&label, &good[ds + 2], sizeof label);
    const std::size_t sizes = ds + 6 + static_cast<std::size_t>(label) + 4;
    const char* const names[] = {"boundary size", "boundary search size", "pair and triple size"};
    VectorSource source(Fixture());
    for (int field = 0; field < 3; ++field) {
        for (int value : {1 << 24, 1 << 30, INT_MAX}) {
            SCOPED_TRACE(std::string(names[field]) + " = " + std::to_string(value));
            std::string bytes = good;
            std::memcpy(&bytes[sizes + 4 * static_cast<std::size_t>(field + 1)], &value, sizeof value);
            AllocationCounting::ArmedCounter counter;
            auto a = RestoreBytes(bytes, false, &source);
            EXPECT_EQ(a->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed);
            EXPECT_LT(counter.Largest(), 1u << 20);
        }
        // Negative sizes give the fewest buckets; none overflows on the way, with sets of up to 8
        // items whose levels derive their sizes from the search size (the undefined-behaviour
        // sanitizer of the test build stops the test if one does). The set length follows "AAS"
        // and the transaction length.
        for (int value : {-1, INT_MIN}) {
            std::string bytes = good;
            const int longest = 8;
            std::memcpy(&bytes[7], &longest, sizeof longest);
            std::memcpy(&bytes[sizes + 4 * static_cast<std::size_t>(field + 1)], &value, sizeof value);
            RestoreBytes(bytes, false, &source);
        }
    }
}

// A run and a restore meet one bound on the tables their settings ask for. Pair and triple
// tables of 2,100,000 buckets each (about 34 MB of pointers) are within it: the run saves, and
// its own state restores in both forms to the lattice of the default sizes (14 sets by hand,
// as above). Tables of 3,200,000 buckets each (51 MB) are past it: the run is refused before
// it makes a table, so no state of them is ever written.
TEST(AprioriDamagedState, TheLargestTablesARunTakesAreTheLargestARestoreTakes) {
    struct Case {
        int pairAndTripleSize;
        bool runs;
    };
    for (const Case& c : {Case{2100000, true}, Case{3200000, false}}) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::to_string(c.pairAndTripleSize) + (xml ? " savexml" : " binary"));
            VectorSource source(Fixture());
            auto settings = SmallSettings();
            settings->GetDictionarySettings().SetInitialHashtableSet23Size(c.pairAndTripleSize);
            std::unique_ptr<AprioriAssociationAlgorithm> apriori;
            {
                AllocationCounting::ArmedCounter counter;
                apriori = std::make_unique<AprioriAssociationAlgorithm>(settings.get(), &source);
                if (!c.runs) {
                    EXPECT_LT(counter.Largest(), 1u << 20);
                }
            }
            if (!c.runs) {
                EXPECT_EQ(apriori->GetStatus().GetErrorCode(), BuilderStatus::kSetRefused);
                continue;
            }
            ASSERT_TRUE(apriori->GetStatus().IsOK());
            ASSERT_TRUE((xml ? apriori->Run(100) : apriori->RunSome(100, 2)).IsOK());
            const std::string bytes = SavedStateBytes(*apriori, xml);
            source.Seek(0);
            auto restored = RestoreBytes(bytes, xml, &source);
            ASSERT_TRUE(restored->GetStatus().IsOK()) << restored->GetStatus().GetErrorCode() << ", " << bytes.size()
                                                      << " bytes";
            ASSERT_TRUE(Finish(*restored));
            EXPECT_EQ(ShapeOf(*restored->GetDictionary()).size(), 14u);
        }
    }
}

// The lengths a run takes are the lengths a restore takes: sets of up to 1024 items and
// transactions of up to 2^20 items run, save and restore in both forms to the same lattice (no
// set of four items is frequent here); longer ones, or none, are refused before the run starts.
TEST(AprioriDamagedState, TheLongestLengthsARunTakesAreTheLongestARestoreTakes) {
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
            auto settings = SmallSettings();
            settings->SetMaxLengthSet(c.setLength);
            settings->SetMaxTranLength(c.transactionLength);
            AprioriAssociationAlgorithm apriori(settings.get(), &source);
            if (!c.runs) {
                EXPECT_EQ(apriori.GetStatus().GetErrorCode(), BuilderStatus::kSetRefused);
                continue;
            }
            ASSERT_TRUE((xml ? apriori.Run(100) : apriori.RunSome(100, 2)).IsOK());
            const std::string bytes = SavedStateBytes(apriori, xml);
            source.Seek(0);
            auto restored = RestoreBytes(bytes, xml, &source);
            ASSERT_TRUE(restored->GetStatus().IsOK()) << restored->GetStatus().GetErrorCode();
            ASSERT_TRUE(Finish(*restored));
            EXPECT_EQ(ShapeOf(*restored->GetDictionary()).size(), 14u);
        }
    }
}

} // namespace apriori_damaged_test
