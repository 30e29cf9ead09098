// Saved states of the CARMA builder: a run saved and restored between calls ends as an
// uninterrupted one, damaged saves fail the restore cleanly, and failing streams fail the save.
#include "TransactionFixtures.h"

#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace save_test {

using namespace ASSOC_NAMESPACE_800;
using namespace assoctest;
using AkCommon_820::AkStatus;

// The stream lives only for the constructor call, so the builder has to take all it needs from the
// file there. A failed restore still gives a builder, never a null pointer, and callers must look
// at GetStatus. The source is passed as a raw pointer and must outlive the result.
std::unique_ptr<CarmaAssociationAlgorithm> RestoreBinary(const TempFile& f, MultiPassTransIter* source) {
    std::fstream in(f.Path(), std::ios::in | std::ios::binary);
    return std::make_unique<CarmaAssociationAlgorithm>(in, source);
}

// Differs from RestoreBinary in the stream type: an ifstream picks the constructor for the savexml
// form, an fstream the one for the binary form.
std::unique_ptr<CarmaAssociationAlgorithm> RestoreXML(const TempFile& f, MultiPassTransIter* source) {
    std::ifstream in(f.Path());
    return std::make_unique<CarmaAssociationAlgorithm>(in, source);
}

// The file is truncated first because the tests save to one TempFile again and again, and a
// shorter save must not keep the tail of a longer one. The stream closes on return, so the bytes
// are in the file before a restore opens it.
AkStatus SaveBinary(CarmaAssociationAlgorithm& c, const TempFile& f) {
    std::fstream out(f.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
    return c.SaveState(out);
}

AkStatus SaveXML(CarmaAssociationAlgorithm& c, const TempFile& f) {
    std::ofstream out(f.Path());
    return c.SaveStateXML(out);
}

// Equal sizes plus every key of the first found in the second mean equal sets of keys. The count
// of the empty set is compared apart, as Contents does not list it. A failed ASSERT leaves this
// helper but not the calling test.
void ExpectSameContents(const SetDictionary& a, const SetDictionary& b) {
    const auto x = Contents(a);
    const auto y = Contents(b);
    ASSERT_EQ(x.size(), y.size());
    for (const auto& kv : x) {
        auto it = y.find(kv.first);
        ASSERT_TRUE(it != y.end());
        EXPECT_EQ(kv.second.count, it->second.count);
        EXPECT_EQ(kv.second.ordinal, it->second.ordinal);
        EXPECT_EQ(kv.second.maxMissed, it->second.maxMissed);
    }
    EXPECT_EQ(a.getCountOfEmpty(), b.getCountOfEmpty());
}

// The schedule's three numbers are repeated where the first test hands a restored builder its
// schedule again. Change them together, or the restored run gets other ceilings than the
// uninterrupted one.
std::unique_ptr<CarmaSettings> Falling() {
    auto s = std::make_unique<CarmaSettings>();
    s->SetMaxLengthSet(4);
    s->SetRemoveSmallFreq(50);
    s->SetMaxNumSigmaChunks(40); // the falling schedule overflows the chunks: merges are saved too
    s->SetSupportSource(new FallingSupport(0.3, 0.005, 1000));
    return s;
}

// A fixture small enough to damage byte by byte, saved after phase I.
std::string SmallBinarySave() {
    static const Baskets b = {{1, 2, 3}, {1, 2}, {2, 3}, {1, 2, 3}, {1, 3}, {2}};
    VectorSource source(b);
    CarmaSettings settings;
    settings.SetMaxLengthSet(3);
    settings.SetRemoveSmallFreq(4);
    settings.SetSupportSource(new FallingSupport(0.5, 0.2, 3));
    CarmaAssociationAlgorithm carma(&settings, &source);
    // Ten transactions are asked for and the source has six: reaching its end is a normal end of
    // the run, and the save holds a total of 6.
    EXPECT_TRUE(carma.RunPhaseI(10).IsOK());
    TempFile f;
    EXPECT_TRUE(SaveBinary(carma, f).IsOK());
    return f.Read();
}

// Checks the whole behaviour of a builder whose restore failed: no dictionary (-1 sets), and later
// runs and saves that repeat the restore's code. The text in what names the damage in a failure
// message.
void ExpectFailedRestart(CarmaAssociationAlgorithm& c, const std::string& what) {
    EXPECT_EQ(c.GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
    EXPECT_TRUE(c.GetStatus().IsError()) << what;
    EXPECT_EQ(c.GetState(), CarmaAssociationAlgorithm::State::FailedRestart) << what;
    EXPECT_EQ(c.NumberOfSets(), -1) << what;
    EXPECT_EQ(c.RunPhaseI(5).GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
    std::ostringstream sink;
    EXPECT_EQ(c.SaveStateXML(sink).GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
    // The random second phase is the exception here: it answers with a warning of its own, not
    // with the restore's error. The last check below shows that the restore's code is the stored
    // status again after that.
    const AkStatus random = c.RunPhaseIIrandom();
    EXPECT_EQ(random.GetErrorCode(), BuilderStatus::kNotAllowed) << what;
    EXPECT_TRUE(random.IsWarning()) << what;
    c.SetSupportSource(new ConstantSupport(0.1)); // not taken: deleted (the leak check sees it)
    EXPECT_EQ(c.GetStatus().GetErrorCode(), BuilderStatus::kRestoreFailed) << what;
}

// Overwrites sizeof(T) bytes in place, so the length and all later offsets stay as they were. An
// int literal writes four bytes in the machine's own order; at plus that size must lie within the
// string. Copying with memcpy avoids an unaligned write.
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(&bytes[at], &value, sizeof value);
}

// Runs the same six calls of 400 twice, once in one builder and once with a save and restore after
// each call, then compares sets, counters and statistics. Both kinds of second phase are covered.
TEST(CarmaSave, ARunSavedAndRestoredBetweenCallsEndsAsAnUninterruptedOne) {
    const Baskets titanic = Titanic();
    for (bool random : {false, true}) {
        VectorSource plainSource(titanic);
        auto plainSettings = Falling();
        CarmaAssociationAlgorithm plain(plainSettings.get(), &plainSource);
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(plain.RunPhaseI(400).IsOK());
        ASSERT_TRUE((random ? plain.RunPhaseIIrandom() : plain.RunPhaseII()).IsOK());

        VectorSource source(titanic);
        auto settings = Falling();
        auto carma = std::make_unique<CarmaAssociationAlgorithm>(settings.get(), &source);
        TempFile f;
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(carma->RunPhaseI(400).IsOK());
            // Calls 0, 2 and 4 go through the binary form and 1, 3 and 5 through savexml, so each
            // form also has to carry on a state that came out of the other.
            const bool xml = i % 2 == 1;
            ASSERT_TRUE((xml ? SaveXML(*carma, f) : SaveBinary(*carma, f)).IsOK());
            const double average = carma->AverageSupport();
            const double sigma = carma->GetSigma();
            // The new builder gets the same source, whose position was not moved by the save, so
            // the next call goes on with the next transaction. The old builder is destroyed once
            // the new one exists.
            carma = xml ? RestoreXML(f, &source) : RestoreBinary(f, &source);
            ASSERT_TRUE(carma->GetStatus().IsOK());
            ASSERT_EQ(carma->GetState(), CarmaAssociationAlgorithm::State::PhaseI);
            // In the savexml turns the doubles pass through text, so equality holds only if the
            // text keeps enough digits to give back the same value.
            EXPECT_EQ(carma->AverageSupport(), average); // bit for bit
            EXPECT_EQ(carma->GetSigma(), sigma);
            // Restored: saving waits for the next good run, and the schedule is the host's again.
            EXPECT_EQ(SaveBinary(*carma, f).GetErrorCode(), BuilderStatus::kCannotSave);
            carma->SetSupportSource(new FallingSupport(0.3, 0.005, 1000));
        }
        ASSERT_TRUE((random ? carma->RunPhaseIIrandom() : carma->RunPhaseII()).IsOK());
        ExpectSameContents(*plain.GetLattice(), *carma->GetLattice());
        EXPECT_EQ(carma->GetRemovedTotal(), plain.GetRemovedTotal());
        EXPECT_EQ(carma->GetPeakSets(), plain.GetPeakSets());
        EXPECT_EQ(carma->GetManager()->getLongestAdded(), plain.GetManager()->getLongestAdded());
        EXPECT_EQ(carma->GetManager()->getAverageExtension(), plain.GetManager()->getAverageExtension());

        // After the lattice is built only the savexml form saves; it restores into phase II.
        EXPECT_EQ(SaveBinary(*carma, f).GetErrorCode(), BuilderStatus::kCannotSave);
        ASSERT_TRUE(SaveXML(*carma, f).IsOK());
        auto finished = RestoreXML(f, &source);
        ASSERT_TRUE(finished->GetStatus().IsOK());
        EXPECT_EQ(finished->GetState(), CarmaAssociationAlgorithm::State::PhaseII);
        std::vector<AssociationRule> want;
        std::vector<AssociationRule> got;
        // The rules are made from the restored lattice and from the one never saved. Their numbers
        // must agree, and the check for an empty result keeps two empty lists from passing.
        ASSERT_TRUE(plain.CreateNgetRules(0.05, 0.5, want).IsOK());
        ASSERT_TRUE(finished->CreateNgetRules(0.05, 0.5, got).IsOK());
        EXPECT_EQ(got.size(), want.size());
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(finished->RunPhaseI(10).GetErrorCode(), BuilderStatus::kNotAllowed);
    }
}

TEST(CarmaSave, EveryTruncationOfABinarySaveFailsTheRestore) {
    const std::string bytes = SmallBinarySave();
    // SmallBinarySave reports a failed save but still returns what it read, so a short string
    // would leave the loop below with next to nothing to cut.
    ASSERT_GT(bytes.size(), 100u);
    TempFile f;
    VectorSource none(Baskets{});
    // Starts with an empty file (n = 0) and ends one byte short of the full save. Every cut must
    // be noticed, even one that loses just the last byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        f.Write(bytes.substr(0, n));
        auto c = RestoreBinary(f, &none);
        ExpectFailedRestart(*c, "cut at " + std::to_string(n));
    }
    // The full bytes restore with the same empty source, so the failures above come from the cuts
    // and not from the source or the file handling.
    f.Write(bytes);
    EXPECT_TRUE(RestoreBinary(f, &none)->GetStatus().IsOK());
}

TEST(CarmaSave, DamagedBinaryFieldsFailTheRestore) {
    const std::string good = SmallBinarySave();
    CarmaSettings defaults;
    std::ostringstream settingsBytes;
    defaults.SetMaxLengthSet(3);
    defaults.WriteObject(settingsBytes);
    // Only the length of these default settings is used. The settings block opens the save, so its
    // size less four ints of four bytes is the offset of the first of them in the save as well.
    const size_t freqs = settingsBytes.str().size() - 16; // chunk capacity and three frequencies
    // Searched from the end, since the same two letters could turn up by chance in earlier bytes.
    const size_t ceil = good.rfind("CA");
    ASSERT_NE(ceil, std::string::npos);
    // Past the two tag bytes come the average (8 bytes) and the total (4 bytes), which puts the
    // chunk count at ceil + 14, the total at ceil + 10 and the first chunk's index at ceil + 18.
    const size_t chunks = ceil + 2 + 8 + 4;
    const size_t firstIndex = chunks + 4;
    const size_t lengths = 2 + 3; // "CS", "AAS": the transaction and set length limits follow
    struct Damage {
        std::string what;
        std::function<void(std::string&)> apply;
    };
    // Each entry breaks one rule of the format and keeps the length, so the reader has to check
    // values and not just run out of bytes. For example, the total becomes 99 while the chunk
    // counts add up to 6, and the first index becomes 1 where 0 belongs.
    const std::vector<Damage> damages = {
        {"settings tag", [](std::string& b) { b[1] = 'X'; }},
        {"ceiling tag", [&](std::string& b) { b[ceil + 1] = 'B'; }},
        {"chunk index", [&](std::string& b) { Put(b, firstIndex, 1); }},
        {"chunks above the capacity", [&](std::string& b) { Put(b, chunks, 1001); }},
        {"negative chunks", [&](std::string& b) { Put(b, chunks, -1); }},
        {"total not the sum of the counts", [&](std::string& b) { Put(b, chunks - 4, 99); }},
        {"zero chunk capacity", [&](std::string& b) { Put(b, freqs, 0); }},
        {"zero report frequency", [&](std::string& b) { Put(b, freqs + 4, 0); }},
        {"zero removal frequency", [&](std::string& b) { Put(b, freqs + 12, 0); }},
        {"huge transaction length", [&](std::string& b) { Put(b, lengths, 0x7fffffff); }},
        {"huge set length", [&](std::string& b) { Put(b, lengths + 4, 0x7fffffff); }},
        {"zero set length", [&](std::string& b) { Put(b, lengths + 4, 0); }},
    };
    TempFile f;
    VectorSource none(Baskets{});
    for (const Damage& d : damages) {
        std::string bytes = good;
        d.apply(bytes);
        f.Write(bytes);
        auto c = RestoreBinary(f, &none);
        ExpectFailedRestart(*c, d.what);
    }
}

TEST(CarmaSave, DamagedSavexmlDocumentsFailTheRestore) {
    static const Baskets b = {{1, 2, 3}, {1, 2}, {2, 3}, {1, 2, 3}, {1, 3}, {2}};
    VectorSource source(b);
    CarmaSettings settings;
    settings.SetMaxLengthSet(3);
    settings.SetSupportSource(new FallingSupport(0.5, 0.2, 3));
    CarmaAssociationAlgorithm carma(&settings, &source);
    ASSERT_TRUE(carma.RunPhaseI(10).IsOK());
    std::ostringstream out;
    ASSERT_TRUE(carma.SaveStateXML(out).IsOK());
    const std::string good = out.str();
    TempFile f;
    VectorSource none(Baskets{});
    // Cut at every line end before the last statistic.
    const size_t lastValue = good.rfind("<Int");
    // Each cut drops the line end and all that follows. The loop stops before the last Int, so
    // every cut document lacks at least that value; cuts that would lose closing tags alone are
    // not tried.
    for (size_t at = good.find('\n'); at != std::string::npos && at < lastValue; at = good.find('\n', at + 1)) {
        f.Write(good.substr(0, at));
        auto c = RestoreXML(f, &none);
        ExpectFailedRestart(*c, "cut at " + std::to_string(at));
    }
    struct Damage {
        std::string from, to;
        size_t start; // where the search for from begins
    };
    // The ceiling array's lines: average, total, chunks, then index, count, value per chunk.
    const size_t ceil = good.find("\"CeilArray\"");
    ASSERT_NE(ceil, std::string::npos);
    auto nthLine = [&](int n) {
        size_t at = ceil;
        for (int i = 0; i < n; ++i) at = good.find('\n', at) + 1;
        return good.substr(at, good.find('\n', at) - at);
    };
    // The number lines are searched from ceil on, because an equal line may stand earlier in the
    // document and would be changed instead. The two names differ from the right ones by one
    // letter, so a match on a prefix is not enough.
    const std::vector<Damage> damages = {
        {"\"CeilArray\"", "\"CeilArrays\"", 0},
        {"\"CarmaSettings\"", "\"CarmaSetting\"", 0},
        {nthLine(3), "\t\t<Int value=\"2000\"/>", ceil},   // chunks above the capacity
        {nthLine(4), "\t\t<Int value=\"7\"/>", ceil},      // first chunk's index
        {nthLine(5), "\t\t<Int value=\"0\"/>", ceil},      // first chunk's count
        {nthLine(2), "\t\t<Double value=\"1.5\"/>", ceil}, // total is an int
    };
    for (const Damage& d : damages) {
        std::string doc = good;
        const size_t at = doc.find(d.from, d.start);
        ASSERT_NE(at, std::string::npos) << d.from;
        doc.replace(at, d.from.size(), d.to);
        f.Write(doc);
        auto c = RestoreXML(f, &none);
        ExpectFailedRestart(*c, d.from + " -> " + d.to);
    }
    f.Write(good);
    EXPECT_TRUE(RestoreXML(f, &none)->GetStatus().IsOK());
}

TEST(CarmaSave, AFailingStreamFailsTheSaveAndKeepsTheState) {
    VectorSource source(Titanic());
    auto settings = Falling();
    CarmaAssociationAlgorithm carma(settings.get(), &source);
    ASSERT_TRUE(carma.RunPhaseI(300).IsOK());
    TempFile f;
    std::fstream out(f.Path(), std::ios::out | std::ios::binary);
    FailingBuffer failing;
    // An fstream's own rdbuf only returns its file buffer; the version that sets one is reached
    // through the base class. SaveState takes an fstream, so this is how it gets a buffer that
    // fails, while SaveStateXML below takes any ostream.
    static_cast<std::ios&>(out).rdbuf(&failing);
    const AkStatus s = carma.SaveState(out);
    EXPECT_EQ(s.GetErrorCode(), BuilderStatus::kSaveFailed);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(carma.GetState(), CarmaAssociationAlgorithm::State::PhaseI);
    std::ostream xml(&failing);
    EXPECT_EQ(carma.SaveStateXML(xml).GetErrorCode(), BuilderStatus::kSaveFailed);
    // A failed save does not use up the permission to save: the same builder saves to a working
    // stream straight away and then goes on with phase I.
    EXPECT_TRUE(SaveBinary(carma, f).IsOK());
    EXPECT_TRUE(carma.RunPhaseI(300).IsOK());
}

TEST(CarmaSave, OperationsArrivingDuringASaveDoNothing) {
    VectorSource source(Titanic());
    auto settings = Falling();
    CarmaAssociationAlgorithm carma(settings.get(), &source);
    ASSERT_TRUE(carma.RunPhaseI(300).IsOK());
    std::vector<std::pair<std::string, AkStatus>> seen;
    int deleted = 0;
    struct Counted : ConstantSupport {
        int* fpDeleted;
        explicit Counted(int* d) : ConstantSupport(0.1), fpDeleted(d) {}
        ~Counted() override { ++*fpDeleted; }
    };
    double average = -1;
    // The buffer calls this while SaveStateXML is writing, so each operation here meets a builder
    // in the middle of its save. Exactly seven results are expected, which also shows that the
    // callback ran once.
    CallbackBuffer buffer([&] {
        std::vector<AssociationRule> rules;
        std::vector<ConsequentDescriptor> items;
        std::ostringstream other;
        seen.emplace_back("RunPhaseI", carma.RunPhaseI(5));
        seen.emplace_back("RunPhaseII", carma.RunPhaseII());
        seen.emplace_back("CreateNgetRules", carma.CreateNgetRules(0.1, 0.1, rules));
        seen.emplace_back("GetRulesSpecial", carma.GetRulesSpecial(0.1, 1, 0.1, 1, 0, 'C', nullptr, nullptr, 1, 3,
                                                                   nullptr, nullptr, 1, 3, -1, false, rules));
        seen.emplace_back("GetItems", carma.GetItems(nullptr, 3, items));
        seen.emplace_back("SaveStateXML", carma.SaveStateXML(other));
        // Ownership passes with the call even though the schedule is refused, so the builder has
        // to delete it. The status is read right after, as this operation returns none.
        carma.SetSupportSource(new Counted(&deleted));
        seen.emplace_back("SetSupportSource", carma.GetStatus());
        average = carma.AverageSupport();
    });
    std::ostream out(&buffer);
    ASSERT_TRUE(carma.SaveStateXML(out).IsOK());
    // Code and warning flag for each call in the order above. GetRulesSpecial and the nested save
    // do not answer with a warning, unlike the others; the nested save has code 4 (kCannotSave),
    // the rest 6 (kNotAllowed).
    const std::vector<std::pair<int, bool>> want = {{6, true}, {6, true}, {6, true}, {6, false},
                                                    {6, true}, {4, false}, {6, true}};
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].second.GetErrorCode(), want[i].first) << seen[i].first;
        EXPECT_EQ(seen[i].second.IsWarning(), want[i].second) << seen[i].first;
    }
    EXPECT_EQ(deleted, 1);
    // Asking for the average is allowed during a save and gives the same value as afterwards. The
    // source still stands at 300, so the nested run of 5 read nothing.
    EXPECT_EQ(average, carma.AverageSupport());
    EXPECT_EQ(source.Position(), 300u);
    EXPECT_EQ(carma.GetState(), CarmaAssociationAlgorithm::State::PhaseI);
}

}  // namespace save_test
