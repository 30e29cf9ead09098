// The Apriori builder against brute force (tools/refgen/assocbase_counts.py: every set of 1 to 4
// items of R's Titanic transactions and of 1,000 seeded baskets, counted with itertools), its
// passes, saved states and states.
#include "../../carmafit/tests/TransactionFixtures.h"

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/Tolerant.h"

#include "statbase/protocol/ProgressReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

namespace apriori_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using AkCommon_820::AkStatus;

// Runs the Apriori builder over in-memory baskets and checks what it counts, stores and answers.
// The brute-force tests take transactions and exact counts from Both(), make settings with
// Settings(), run a builder and hand its dictionary to ExpectBruteForce; Save and Restore carry a
// builder's state through a temporary file in either format. The other tests use tiny baskets
// whose counts can be followed by hand, or provoke refusals, cancels and broken files. The
// settings and the source reach a builder as raw pointers, so they are declared before it and
// outlive it.
struct Data {
    std::string name;
    Baskets baskets;
    Counts exact;
};

// The data is loaded on the first call and kept for the life of the process, so the references
// that tests take into it stay valid. The order matters: tests pick the Titanic data as Both()[0]
// and the seeded baskets as Both()[1].
const std::vector<Data>& Both() {
    static const std::vector<Data> d = {{"titanic", Titanic(), BruteForce("titanic")},
                                        {"baskets", SeededBaskets(), BruteForce("baskets")}};
    return d;
}

// The length of 4 matches the reference counts, which stop at sets of 4 items; a longer limit
// could yield frequent sets that the reference lacks. The caller must hold the returned pointer
// for as long as a builder uses it.
std::unique_ptr<AprioriSettings> Settings(double support) {
    auto s = std::make_unique<AprioriSettings>();
    s->SetMaxLengthSet(4);
    s->SetSupport(support);
    return s;
}

// Turns the support into a smallest count and keeps the reference sets that reach it. For the
// 2,201 Titanic transactions at 0.05 the product is 110.05, so a set needs 111 transactions. A
// failed ASSERT in here leaves this helper but not the test that called it.
void ExpectBruteForce(const Data& d, double support, const SetDictionary& dict, const std::string& how) {
    SCOPED_TRACE(d.name + " at " + std::to_string(support) + " " + how);
    const Counts want = Frequent(d.exact, Tolerant::Ceiling(static_cast<double>(d.baskets.size()) * support));
    // Guards against an empty comparison: with a threshold too high for the data, both sides could
    // agree on next to nothing.
    ASSERT_GT(want.size(), 4u);
    EXPECT_EQ(CountsOf(dict), want);
    for (int k = 1; k <= 4; ++k) {
        int n = 0;
        // Counts the expected sets of k items, so the dictionary's own tally per size is checked
        // apart from its contents.
        for (const auto& kv : want) n += static_cast<int>(kv.first.size()) == k ? 1 : 0;
        EXPECT_EQ(dict.CountSetsOfSize(k), n) << k;
    }
    // Every transaction contains the empty set, so its count must be the number of transactions.
    EXPECT_EQ(dict.getCountOfEmpty(), static_cast<int>(d.baskets.size()));
}

// No format flag is passed on: the two constructor calls differ only in the type and mode of the
// stream. The stream closes on return, so the constructor has to read all it needs. A bad file
// still gives a builder, and the caller learns of the failure from its GetStatus().
std::unique_ptr<AprioriAssociationAlgorithm> Restore(const TempFile& f, bool xml, MultiPassTransIter* source) {
    if (xml) {
        std::ifstream in(f.Path());
        return std::make_unique<AprioriAssociationAlgorithm>(in, source);
    }
    std::fstream in(f.Path(), std::ios::in | std::ios::binary);
    return std::make_unique<AprioriAssociationAlgorithm>(in, source);
}

// Both branches replace the file's old contents, so one TempFile can take state after state
// without the tail of a longer one remaining. The file is closed on return, which lets a Restore
// right after it read the whole state.
AkStatus Save(AprioriAssociationAlgorithm& a, const TempFile& f, bool xml) {
    if (xml) {
        std::ofstream out(f.Path());
        return a.SaveStateXML(out);
    }
    std::fstream out(f.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
    return a.SaveState(out);
}

// As smallest counts these are 12, 23, 111 and 221 of the 2,201 Titanic transactions, and 5, 10,
// 50 and 100 of the 1,000 baskets.
const double kSupports[] = {0.005, 0.01, 0.05, 0.1};

TEST(AprioriBruteForce, RunCountsEveryFrequentSetExactly) {
    for (const Data& d : Both()) {
        for (double support : kSupports) {
            VectorSource source(d.baskets);
            auto settings = Settings(support);
            AprioriAssociationAlgorithm apriori(settings.get(), &source);
            // The first argument is far above the size of either data set, so a single call has to
            // get through every level and build the lattice.
            ASSERT_TRUE(apriori.Run(1 << 30).IsOK());
            ASSERT_EQ(apriori.GetState(), AprioriAssociationAlgorithm::State::AfterData);
            ASSERT_TRUE(apriori.IsLatticeBuilt());
            ExpectBruteForce(d, support, *apriori.GetLattice(), "Run");
        }
    }
}

// After each level the builder is replaced by one read from its saved state, so whatever the next
// level needs must survive the file. Odd levels go through the binary form and even ones through
// XML, so each form also has to carry a state that came from the other.
TEST(AprioriBruteForce, LevelsRunOneAtATimeWithSavesBetweenCountTheSame) {
    for (const Data& d : Both()) {
        for (double support : kSupports) {
            VectorSource source(d.baskets);
            auto settings = Settings(support);
            auto apriori = std::make_unique<AprioriAssociationAlgorithm>(settings.get(), &source);
            TempFile f;
            for (int level = 1; level <= 4; ++level) {
                const int before = apriori->GetLevel();
                ASSERT_TRUE(apriori->RunSome(1 << 30, 1).IsOK());
                // The level stays once too few sets are left to make a longer one.
                const int next = apriori->GetLevel();
                // A set of n items can be frequent only if its n subsets of n - 1 items are. With
                // before = 3, a triple needs three frequent pairs, as {1,2,3} needs {1,2}, {1,3}
                // and {2,3}; with two pairs left the level stays at 3, otherwise it becomes 4.
                ASSERT_TRUE(next == before + 1 || (next == before && apriori->CountSetsOfSize(before - 1) < before));
                const bool xml = level % 2 == 0;
                ASSERT_TRUE(Save(*apriori, f, xml).IsOK());
                // The new builder is read in full before the assignment destroys the old one. Both
                // use the same source, which lives outside the loop.
                apriori = Restore(f, xml, &source);
                ASSERT_TRUE(apriori->GetStatus().IsOK()) << apriori->GetStatus().GetErrorCode();
                ASSERT_EQ(apriori->GetLevel(), next);
                // The doubles are compared exactly. A support such as 0.005 has no finite binary
                // form, so an XML state written with too few digits would fail here.
                EXPECT_EQ(apriori->GetSupport(), support);
                EXPECT_EQ(apriori->GetSettings()->GetSupport(), support); // the builder's, whole
            }
            // RunSome stops at counted levels, so the lattice has to be asked for. Run does this
            // step itself.
            ASSERT_TRUE(apriori->BuildLattice().IsOK());
            ExpectBruteForce(d, support, *apriori->GetLattice(), "RunSome");

            // Saved after the lattice (savexml only), restored, and queried at once.
            EXPECT_EQ(Save(*apriori, f, false).GetErrorCode(), BuilderStatus::kCannotSave);
            ASSERT_TRUE(Save(*apriori, f, true).IsOK());
            auto done = Restore(f, true, &source);
            ASSERT_EQ(done->GetState(), AprioriAssociationAlgorithm::State::AfterData);
            ExpectBruteForce(d, support, *done->GetLattice(), "restored lattice");
        }
    }
}

TEST(AprioriBruteForce, RulesMatchTheCarmaBuildersOverTheSameSets) {
    // Both builders end with the same exact counts, so the core makes the same rules of them.
    const Data& d = Both()[0];
    VectorSource source(d.baskets);
    auto settings = Settings(0.01);
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    ASSERT_TRUE(apriori.Run(1 << 30).IsOK());
    // Reading moves a source along, so the second builder gets a source of its own.
    VectorSource source2(d.baskets);
    CarmaSettings carmaSettings;
    carmaSettings.SetMaxLengthSet(4);
    carmaSettings.SetSupportSource(new ConstantSupport(0.01));
    CarmaAssociationAlgorithm carma(&carmaSettings, &source2);
    ASSERT_TRUE(carma.RunPhaseI(1 << 30).IsOK());
    // CARMA's first phase leaves bounds on the counts; the second pass over the data makes them
    // exact, which the comparison of confidences relies on.
    ASSERT_TRUE(carma.RunPhaseIIrandom().IsOK());
    std::vector<AssociationRule> a;
    std::vector<AssociationRule> c;
    ASSERT_TRUE(apriori.CreateNgetRules(0.01, 0.6, a).IsOK());
    ASSERT_TRUE(carma.CreateNgetRules(0.01, 0.6, c).IsOK());
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), c.size());
    // Compares confidences position by position and leaves the items out, since rules of equal
    // confidence may change places without altering this sequence. The size check above keeps c[i]
    // in range.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].getConfidence(), c[i].getConfidence());
}

TEST(AprioriPasses, FirstLevelCountsAndEntryOrdinals) {
    const Baskets b = {{1, 2}, {2, 3}};
    VectorSource source(b);
    // A support of 0 makes the smallest count 0, so the first pass drops nothing and all three
    // items can be inspected.
    auto settings = Settings(0.0);
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    ASSERT_TRUE(apriori.RunSome(10, 1).IsOK());
    EXPECT_EQ(apriori.GetLevel(), 2);
    EXPECT_EQ(source.Passes(), 1);
    const auto stored = Contents(*apriori.GetDictionary());
    // The ordinal is the number, from 1, of the transaction in which an item first appears: 1 and
    // 2 enter with the first basket and 3 with the second. Item 2 is met again in the second
    // basket, which raises its count to 2 but leaves its ordinal at 1.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at({1}).count, 1);
    EXPECT_EQ(stored.at({1}).ordinal, 1);
    EXPECT_EQ(stored.at({2}).count, 2);
    EXPECT_EQ(stored.at({2}).ordinal, 1);
    EXPECT_EQ(stored.at({3}).count, 1);
    EXPECT_EQ(stored.at({3}).ordinal, 2);
    EXPECT_EQ(apriori.NumberOfTransactions(), 2);
    TempFile f;
    EXPECT_TRUE(Save(apriori, f, false).IsOK()); // may save after RunSome
}

TEST(AprioriPasses, RepeatedItemsCountOnceAndLongTransactionsStopTheRun) {
    const Baskets b = {{5, 5, 9}, {9, 5, 5}, {5}};
    VectorSource source(b);
    auto settings = Settings(0.1);
    // The limit applies to distinct items: {5, 5, 9} has three entries but two items, so it
    // passes. At 0.1 of three baskets one occurrence is enough, and the expected counts are 3 for
    // {5}, 2 for {9} and 2 for the pair.
    settings->SetMaxTranLength(2);
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    ASSERT_TRUE(apriori.Run(10).IsOK());
    EXPECT_EQ(CountsOf(*apriori.GetLattice()), (Counts{{{5}, 3}, {{9}, 2}, {{5, 9}, 2}}));

    const Baskets tooLong = {{1, 2}, {1, 2, 3}};
    VectorSource source2(tooLong);
    AprioriAssociationAlgorithm apriori2(settings.get(), &source2);
    // The second basket has three distinct items against a limit of 2. The run stops there with an
    // error, having counted one transaction, and the builder stays in the state of passing data.
    const AkStatus s = apriori2.Run(10);
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSetRefused);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(apriori2.GetState(), AprioriAssociationAlgorithm::State::PassingData);
    EXPECT_EQ(apriori2.NumberOfTransactions(), 1);
}

TEST(AprioriPasses, ASourceThatCannotRewindEndsWithTheSingletons) {
    VectorSource source(Both()[0].baskets, 7);
    auto settings = Settings(0.05);
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    // Each level after the first has to read the data again from its start. When that fails, Run
    // reports the error but still builds a lattice of the single items it had counted. The code is
    // kSaveFailed although nothing is being saved here.
    const AkStatus s = apriori.Run(1 << 30);
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSaveFailed);
    EXPECT_TRUE(s.IsError());
    EXPECT_TRUE(apriori.IsLatticeBuilt());
    EXPECT_EQ(apriori.LongestSet(), 1);

    VectorSource source2(Both()[0].baskets, 7);
    AprioriAssociationAlgorithm some(settings.get(), &source2);
    // Two levels are asked for and the second cannot start. The level stays at 1, where a first
    // level that ends normally moves it to 2.
    EXPECT_EQ(some.RunSome(1 << 30, 2).GetErrorCode(), BuilderStatus::kSaveFailed);
    EXPECT_EQ(some.GetLevel(), 1); // the level just counted
}

TEST(AprioriStates, OperationsPerState) {
    const Baskets b = {{1, 2, 3}, {1, 2}, {2, 3}, {1, 2, 3}};
    auto settings = Settings(0.25);
    std::vector<AssociationRule> rules;
    TempFile f;
    {
        VectorSource source(b);
        AprioriAssociationAlgorithm fresh(settings.get(), &source);
        // Nothing has been counted yet, so there is no state to write; this is answered with a
        // warning and not an error.
        EXPECT_EQ(Save(fresh, f, false).GetErrorCode(), BuilderStatus::kCannotSave);
        EXPECT_TRUE(Save(fresh, f, false).IsWarning());
        EXPECT_EQ(fresh.CreateNgetRules(0.1, 0.1, rules).GetErrorCode(), BuilderStatus::kNotAllowed);
        EXPECT_EQ(fresh.GetLattice(), nullptr);
        ASSERT_TRUE(fresh.Run(10).IsOK());
        EXPECT_EQ(fresh.Run(10).GetErrorCode(), BuilderStatus::kNotAllowed);
        // A refused call leaves its warning as the stored status, but this does not block the
        // builder: the rules asked for below still come back OK.
        EXPECT_TRUE(fresh.GetStatus().IsWarning());
        EXPECT_EQ(fresh.BuildLattice().GetErrorCode(), BuilderStatus::kNotAllowed);
        EXPECT_TRUE(fresh.CreateNgetRules(0.1, 0.1, rules).IsOK());
    }
    {
        VectorSource source(b);
        AprioriAssociationAlgorithm cancelled(settings.get(), &source);
        ASSERT_TRUE(cancelled.RunSome(2, 1).IsOK());
        cancelled.Cancel();
        // The cancel is answered by the next call that runs, as an error. From then on the
        // operations tried below all give that same error.
        const AkStatus s = cancelled.RunSome(10, 1);
        EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kCancelled);
        EXPECT_TRUE(s.IsError());
        EXPECT_EQ(cancelled.NumberOfSets(), -1);
        // The list is evaluated in full, from left to right, before the loop body starts, so all
        // five operations have been tried by the time the first answer is checked.
        for (const AkStatus& r : {cancelled.Run(3), cancelled.BuildLattice(), cancelled.CreateNgetRules(0.1, 0.1, rules),
                                  Save(cancelled, f, false), Save(cancelled, f, true)}) {
            EXPECT_EQ(r.GetErrorCode(), BuilderStatus::kCancelled);
            EXPECT_TRUE(r.IsError());
        }
    }
    {
        // Operations arriving while a save is written do nothing.
        VectorSource source(b);
        AprioriAssociationAlgorithm saving(settings.get(), &source);
        ASSERT_TRUE(saving.RunSome(10, 1).IsOK());
        std::vector<std::pair<int, bool>> seen;
        // The callback runs in the middle of SaveStateXML, when the buffer is written to, and
        // calls back into the same builder. SetProgressListener is judged by the status stored
        // after it, which makes the sixth pair.
        CallbackBuffer buffer([&] {
            std::ostringstream other;
            for (const AkStatus& r : {saving.Run(3), saving.RunSome(3, 1), saving.BuildLattice(),
                                      saving.CreateNgetRules(0.1, 0.1, rules), saving.SaveStateXML(other)}) {
                seen.emplace_back(static_cast<int>(r.GetErrorCode()), r.IsWarning());
            }
            saving.SetProgressListener(nullptr);
            seen.emplace_back(static_cast<int>(saving.GetStatus().GetErrorCode()), saving.GetStatus().IsWarning());
        });
        std::ostream out(&buffer);
        ASSERT_TRUE(saving.SaveStateXML(out).IsOK());
        // In call order: Run, RunSome, BuildLattice and CreateNgetRules are refused with an error,
        // the nested save with a warning, and the stored status is an error again. Having exactly
        // six pairs also shows that the callback ran once.
        const std::vector<std::pair<int, bool>> want = {{6, false}, {6, false}, {6, false},
                                                        {6, false}, {6, true},  {6, false}};
        EXPECT_EQ(seen, want);
        EXPECT_EQ(saving.GetState(), AprioriAssociationAlgorithm::State::PassingData);
        EXPECT_EQ(saving.GetLevel(), 2);
    }
}

TEST(AprioriSave, DamagedSavesFailTheRestoreAndFailingStreamsTheSave) {
    const Baskets b = {{1, 2, 3}, {1, 2}, {2, 3}, {1, 2, 3}, {1, 3}};
    VectorSource source(b);
    auto settings = Settings(0.2);
    settings->SetMaxLengthSet(3);
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    ASSERT_TRUE(apriori.RunSome(10, 2).IsOK());
    TempFile f;
    ASSERT_TRUE(Save(apriori, f, false).IsOK());
    const std::string bytes = f.Read();
    // The restores get an empty source, so their outcome depends on the file alone.
    VectorSource none(Baskets{});
    // The Save at the end opens f with truncation, so f is empty afterwards. Write the file anew
    // before every call.
    auto expectFailed = [&](bool xml, const std::string& what) {
        auto r = Restore(f, xml, &none);
        EXPECT_EQ(r->GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
        EXPECT_EQ(r->GetState(), AprioriAssociationAlgorithm::State::FailedRestart) << what;
        EXPECT_EQ(r->Run(3).GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
        EXPECT_EQ(Save(*r, f, false).GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
    };
    // Tries every proper prefix of the state, starting with the empty file at n = 0.
    for (size_t n = 0; n < bytes.size(); ++n) {
        f.Write(bytes.substr(0, n));
        expectFailed(false, "cut at " + std::to_string(n));
    }
    // The level (12 bytes from the end) outside 1..4, a negative support.
    for (int level : {0, 5, -3}) {
        std::string d = bytes;
        // The level starts 16 bytes from the end and stops 12 bytes from it; four more bytes and
        // the 8-byte support follow. Each round damages a fresh copy, so one fault is tested at a
        // time.
        std::memcpy(&d[d.size() - 16], &level, 4);
        f.Write(d);
        expectFailed(false, "level " + std::to_string(level));
    }
    {
        std::string d = bytes;
        const double negative = -0.5;
        std::memcpy(&d[d.size() - 8], &negative, 8);
        f.Write(d);
        expectFailed(false, "negative support");
    }
    std::ostringstream xml;
    ASSERT_TRUE(apriori.SaveStateXML(xml).IsOK());
    const std::string doc = xml.str();
    // Every cut before the root's end line, which the restore does not read.
    const size_t rootEnd = doc.rfind('\n');
    // Stops short of the last newline, because a document cut there can still restore.
    for (size_t at = doc.find('\n'); at < rootEnd; at = doc.find('\n', at + 1)) {
        f.Write(doc.substr(0, at));
        expectFailed(true, "xml cut at " + std::to_string(at));
    }
    // The intact document restores with the same empty source, which shows that the failures above
    // came from the cuts.
    f.Write(doc);
    EXPECT_TRUE(Restore(f, true, &none)->GetStatus().IsOK());

    FailingBuffer failing;
    std::fstream out(f.Path(), std::ios::out | std::ios::binary);
    // std::fstream declares its own rdbuf() without arguments, which hides the inherited one that
    // takes a buffer; the cast reaches that one. The file stream then writes into the failing
    // buffer, which is declared first and so outlives it.
    static_cast<std::ios&>(out).rdbuf(&failing);
    const AkStatus s = apriori.SaveState(out);
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSaveFailed);
    EXPECT_TRUE(s.IsError());
    std::ostream xmlOut(&failing);
    EXPECT_EQ(apriori.SaveStateXML(xmlOut).GetErrorCode(), BuilderStatus::kSaveFailed);
    // Unlike a failed restore, a failed save leaves the builder usable: its state is unchanged and
    // the run can be completed.
    EXPECT_EQ(apriori.GetState(), AprioriAssociationAlgorithm::State::PassingData);
    EXPECT_TRUE(apriori.Run(10).IsOK());
}

TEST(AprioriPasses, EachPassReportsItsTransactionsRemovalsAndSets) {
    // Adds one row per report, with the columns nTrans, removed, setTotal, avBump and two measures
    // of an unknown name. The rows belong to the test, which reads them after the run.
    struct Seen : AkCommon_820::ProgressListener {
        std::vector<std::vector<double>>* fpRows;
        explicit Seen(std::vector<std::vector<double>>* rows) : fpRows(rows) {}
        int OnProgress(AkCommon_820::ProgressReport* r) override {
            fpRows->push_back({static_cast<double>(r->DiscreteMeasure("nTrans")),
                               static_cast<double>(r->DiscreteMeasure("removed")),
                               static_cast<double>(r->DiscreteMeasure("setTotal")), r->ScaleMeasure("avBump"),
                               static_cast<double>(r->DiscreteMeasure("unknown")), r->ScaleMeasure("unknown")});
            return 0;
        }
    };
    const Data& d = Both()[0];
    VectorSource source(d.baskets);
    auto settings = Settings(0.05);
    std::vector<std::vector<double>> rows;
    settings->SetProgressListener(new Seen(&rows));
    AprioriAssociationAlgorithm apriori(settings.get(), &source);
    ASSERT_TRUE(apriori.Run(1 << 30).IsOK());
    const Counts all = d.exact;
    const int threshold = Tolerant::Ceiling(d.baskets.size() * 0.05);
    // At least two passes are needed, or the check on avBump further down would never be reached.
    ASSERT_GE(rows.size(), 2u);
    // The reported total runs over all passes and is taken after the small sets are gone. After
    // pass 2 it is 1 for the empty set plus the frequent items plus the frequent pairs.
    int kept = 1; // the empty set
    for (size_t k = 1; k <= rows.size(); ++k) {
        const auto& row = rows[k - 1];
        EXPECT_EQ(row[0], static_cast<double>(d.baskets.size()));
        int frequent = 0;
        for (const auto& kv : all) frequent += kv.first.size() == k && kv.second >= threshold ? 1 : 0;
        kept += frequent;
        EXPECT_EQ(row[2], kept) << "sets after pass " << k;
        EXPECT_GE(row[1], 0);
        // A measure asked for by an unknown name answers 0.
        EXPECT_EQ(row[4], 0);
        EXPECT_EQ(row[5], 0.0);
        if (k >= 2) {
            EXPECT_GT(row[3], 0.0);
        }
    }
    int small = 0;
    for (const auto& kv : all) small += kv.first.size() == 1 && kv.second < threshold ? 1 : 0;
    EXPECT_EQ(rows[0][1], small); // the first pass stores every item and removes the small ones
}

TEST(AprioriBruteForce, ASpillingDictionaryCountsTheSame) {
    // With the in-store limit reached the level being counted goes to the disk store, and the
    // completion of the previous level is skipped.
    {
        const Data& d = Both()[1]; // 738 pairs and 5,830 triples met, 421 and 101 kept
        VectorSource source(d.baskets);
        auto settings = Settings(0.01);
        settings->SetSpillToDisk(true);
        // The limit lies below the 738 pairs met in the second pass, so that pass already spills,
        // and the triples go far beyond it. Raising it above these numbers would leave the disk
        // store untested.
        settings->SetMaxInStoreSets(700);
        AprioriAssociationAlgorithm apriori(settings.get(), &source);
        ASSERT_TRUE(apriori.Run(1 << 30).IsOK()) << apriori.GetStatus().GetErrorCode();
        ExpectBruteForce(d, 0.01, *apriori.GetLattice(), "spilling");
    }
}

}  // namespace apriori_test
