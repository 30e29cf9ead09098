// Saved states of the sequence builder: runs saved and restored between calls end as
// uninterrupted ones, damaged saves fail the restore cleanly, failing streams fail the save.
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include "seqbase/SeqExceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace save_test {

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;
using AkCommon_820::AkStatus;

// The stream is local and closes on return, so the constructor has to read the whole save before
// it ends. Bad bytes don't surface here: the builder is returned either way, and the caller reads
// GetStatus to learn whether the restore worked. The source is passed as a plain pointer and must
// outlive the builder.
std::unique_ptr<CarmaSequentialAlgorithm> RestoreBinary(const TempFile& f, SequenceIterator* source) {
    std::fstream in(f.Path(), std::ios::in | std::ios::binary);
    return std::make_unique<CarmaSequentialAlgorithm>(in, source);
}

// A null version picks the two-argument constructor, so the builder's own choice of form is tested
// and not a default repeated here. Passing "1.0" asks for the older layout.
std::unique_ptr<CarmaSequentialAlgorithm> RestoreXML(const TempFile& f, SequenceIterator* source,
                                                     const char* version = nullptr) {
    std::ifstream in(f.Path());
    return version != nullptr ? std::make_unique<CarmaSequentialAlgorithm>(in, source, version)
                              : std::make_unique<CarmaSequentialAlgorithm>(in, source);
}

// Opening with trunc drops the earlier contents, so a shorter save leaves no tail of a longer one
// behind. The stream closes on return, which puts the bytes in the file before a restore opens it.
// The truncation happens even when SaveState then refuses.
AkStatus SaveBinary(CarmaSequentialAlgorithm& b, const TempFile& f) {
    std::fstream out(f.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
    return b.SaveState(out);
}

AkStatus SaveXML(CarmaSequentialAlgorithm& b, const TempFile& f) {
    std::ofstream out(f.Path());
    return b.SaveStateXML(out);
}

// A falling schedule over the generated customers, with a window: missed bounds, several
// chunks and pruning all reach the saves.
SeqCarmaSettings Falling(SequenceSupportSource* schedule) {
    // The settings carry only a pointer to the schedule, so the caller keeps that object alive for
    // as long as a builder may ask it for a support.
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(4);
    s.SetMaxNumSigmaChunks(50);
    s.SetPruneFrequency(40);
    s.SetMaxWindow(8);
    s.SetTimeStatistics(true);
    s.SetSupportSource(schedule);
    return s;
}

// Falls in a straight line and then stays flat, so the support changes from customer to customer
// during the early calls: 0.06 at n = 0, 0.04 at n = 100, and 0.03 from n = 150 on, where the line
// and the constant meet.
class FallingSupport : public SequenceSupportSource {
public:
    double GetSupport(int n) override { return n < 150 ? 0.06 - n * 0.0002 : 0.03; }
};

// Turns each rule into one line of text, so that comparing two vectors checks the rules, their
// figures and their order together.
std::vector<std::string> Rules(CarmaSequentialAlgorithm& b) {
    std::vector<SeqAssociationRule> rules;
    // A function that returns a value can't use the ASSERT macros, hence EXPECT: after a failure
    // the remaining lines still run on whatever the vector holds.
    EXPECT_TRUE(b.GetRules(rules, 0.02, 1.0, 0.1, 1.0, 0.0, 1.0, 'C', false).IsOK());
    std::vector<std::string> out;
    for (const SeqAssociationRule& r : rules) {
        std::ostringstream line;
        // Seventeen significant digits tell any two different doubles apart, so equal lines mean
        // equal supports and confidences and not merely close ones.
        line.precision(17);
        line << Text(r.GetAntecedent()) << "=>" << Text(r.GetConsequent()) << " " << r.GetSupport() << " "
             << r.GetConfidence() << " " << r.GetCause();
        out.push_back(line.str());
    }
    return out;
}

// Checks the whole contract of a failed restore: the error is recorded, no dictionary is left, and
// running, saving and exporting each answer the same restore error. The text in what names the
// damage that was applied, since the callers run this in loops.
void ExpectFailedRestart(CarmaSequentialAlgorithm& b, const std::string& what) {
    EXPECT_EQ(b.GetStatus().GetErrorCode(), SeqBuilderStatus::kRestoreFailed) << what;
    EXPECT_TRUE(b.GetStatus().IsError()) << what;
    EXPECT_EQ(b.GetState(), CarmaSequentialAlgorithm::State::FailedRestart) << what;
    EXPECT_EQ(b.GetDictionary(), nullptr) << what;
    EXPECT_EQ(b.RunPhaseI(5).GetErrorCode(), SeqBuilderStatus::kRestoreFailed) << what;
    std::ostringstream sink;
    EXPECT_EQ(b.SaveStateXML(sink).GetErrorCode(), SeqBuilderStatus::kRestoreFailed) << what;
    EXPECT_EQ(b.ExportLatticeXML(sink).GetErrorCode(), SeqBuilderStatus::kRestoreFailed) << what;
}

// A save small enough to damage byte by byte, taken after phase I.
std::string SmallSave(bool xml) {
    // Four customers, read two at a time below. The damage tests depend on that total of 4 and on
    // the sequence size of 3 set here.
    static const Customers customers = Parse("1@1|2@2;1@1|2@3|3@4;1 2@1|3@5;2@1|3@2");
    ConstantSequenceSupport schedule(0.5);
    VectorSequenceSource source(customers);
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(3);
    s.SetSupportSource(&schedule);
    CarmaSequentialAlgorithm b(s, &source);
    EXPECT_TRUE(b.RunPhaseI(2).IsOK());
    // Assigns to the same object because the builder reaches the schedule through its address. The
    // support drops from 0.5 to 0.3 between the two calls.
    schedule = ConstantSequenceSupport(0.3); // a second chunk
    EXPECT_TRUE(b.RunPhaseI(2).IsOK());
    TempFile f;
    EXPECT_TRUE((xml ? SaveXML(b, f) : SaveBinary(b, f)).IsOK());
    return f.Read();
}

// Overwrites sizeof(T) bytes in the machine's own byte order; at + sizeof(T) must stay within the
// string. The type of the argument sets the width: a plain literal such as 0 is an int and
// replaces four bytes. memcpy is used because the offsets need not be aligned.
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(&bytes[at], &value, sizeof value);
}

// Compares a builder that is never saved with one replaced by its restored copy after each call of
// phase I. Both read 300 customers in four calls of 75, so a difference at the end must come from
// saving and restoring.
TEST(SeqCarmaSave, RunsSavedAndRestoredBetweenCallsEndAsUninterruptedOnes) {
    const Customers& customers = GeneratedCustomers();
    // The second round finishes with RunPhaseIIRandom in place of RunPhaseII, on both builders
    // alike.
    for (bool recount : {false, true}) {
        FallingSupport schedule;
        VectorSequenceSource plainSource(customers);
        CarmaSequentialAlgorithm plain(Falling(&schedule), &plainSource);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(plain.RunPhaseI(75).IsOK());
        ASSERT_TRUE((recount ? plain.RunPhaseIIRandom() : plain.RunPhaseII()).IsOK());

        // Each run has its own source, because the reading position lives in the source and a
        // shared one would split the customers between the builders. This one outlives all the
        // builders that are restored onto it.
        VectorSequenceSource source(customers);
        auto b = std::make_unique<CarmaSequentialAlgorithm>(Falling(&schedule), &source);
        TempFile f;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(b->RunPhaseI(75).IsOK());
            // Even rounds save in binary and odd ones in XML, so one run passes through both forms
            // twice and each form also has to carry what the other restored.
            const bool xml = i % 2 == 1;
            ASSERT_TRUE((xml ? SaveXML(*b, f) : SaveBinary(*b, f)).IsOK());
            // The expected values are taken now because the assignment below destroys the builder
            // that was saved, along with its dictionary.
            const double average = b->AverageSupport();
            const auto contents = Contents(*b->GetDictionary());
            b = xml ? RestoreXML(f, &source) : RestoreBinary(f, &source);
            ASSERT_TRUE(b->GetStatus().IsOK());
            ASSERT_EQ(b->GetState(), CarmaSequentialAlgorithm::State::PhaseI);
            EXPECT_EQ(b->AverageSupport(), average); // bit for bit
            EXPECT_EQ(b->NumberOfSequences(), 75 * (i + 1));
            EXPECT_TRUE(Contents(*b->GetDictionary()) == contents);
            // The schedule and the in-store limit are not part of a save: the pointer comes back
            // null and the limit returns to its default.
            EXPECT_EQ(b->GetSettings().GetSupportSource(), nullptr);
            EXPECT_EQ(b->GetSettings().GetMaxInStoreSequences(), SeqCarmaSettings().GetMaxInStoreSequences());
            // Restored: saving waits for the next good run, and the schedule is the host's again.
            EXPECT_EQ(SaveBinary(*b, f).GetErrorCode(), SeqBuilderStatus::kCannotSave);
            // The next run needs a schedule again, since the restored builder holds none. The
            // refused save just above has emptied the file, which does no harm because the next
            // round writes it anew.
            b->SetSupportSource(&schedule);
        }
        ASSERT_TRUE((recount ? b->RunPhaseIIRandom() : b->RunPhaseII()).IsOK());
        EXPECT_TRUE(Contents(*b->GetDictionary()) == Contents(*plain.GetDictionary()));
        const std::vector<std::string> want = Rules(plain);
        // Two empty lists would also compare equal, so the comparison counts only if there are
        // rules.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(Rules(*b), want);
        EXPECT_EQ(b->GetLongestCustomerSequence(), plain.GetLongestCustomerSequence());
        EXPECT_EQ(b->GetMeanCustomerSequenceSize(), plain.GetMeanCustomerSequenceSize());

        // After phase II both forms restore into phase II, where rules answer at once.
        for (bool xml : {false, true}) {
            // The same builder is saved twice here, once per form, which also shows that a save
            // leaves it in a state that can be saved again.
            ASSERT_TRUE((xml ? SaveXML(*b, f) : SaveBinary(*b, f)).IsOK());
            auto finished = xml ? RestoreXML(f, &source) : RestoreBinary(f, &source);
            ASSERT_TRUE(finished->GetStatus().IsOK());
            EXPECT_EQ(finished->GetState(), CarmaSequentialAlgorithm::State::PhaseII);
            EXPECT_TRUE(Contents(*finished->GetDictionary()) == Contents(*plain.GetDictionary()));
            EXPECT_EQ(Rules(*finished), want);
            // Phase II can't be repeated on a restored result. The answer is a warning and not an
            // error, so the finished builder is not treated as broken.
            const AkStatus again = finished->RunPhaseII();
            EXPECT_EQ(again.GetErrorCode(), SeqBuilderStatus::kNotAllowed);
            EXPECT_TRUE(again.IsWarning());
        }
    }
}

TEST(SeqCarmaSave, AVersion10DocumentRestores) {
    TempFile f;
    std::ifstream fixture(AK_SOURCE_TESTS_DIR "/data/seqcarma_save_v10.xml", std::ios::binary);
    ASSERT_TRUE(fixture.good());
    // The fixture is copied byte for byte into the temporary file, because the restore helpers
    // take a TempFile. The empty braces stand for the end-of-stream iterator.
    f.Write(std::string(std::istreambuf_iterator<char>(fixture), {}));
    // A source without customers: whatever the restored builder reports must come from the
    // document. The braces also keep the line from being read as a function declaration.
    VectorSequenceSource none{Customers{}};
    auto b = RestoreXML(f, &none, "1.0");
    ASSERT_TRUE(b->GetStatus().IsOK());
    EXPECT_EQ(b->GetState(), CarmaSequentialAlgorithm::State::PhaseI);
    const SeqCarmaSettings& s = b->GetSettings();
    EXPECT_EQ(s.GetMinGap(), 1.0);
    EXPECT_EQ(s.GetMaxGap(), 5.0);
    EXPECT_EQ(s.GetSlidingWindow(), 0.0);
    EXPECT_EQ(s.GetMaxWindow(), 20.0);
    EXPECT_EQ(s.GetMaxNumSigmaChunks(), 100);
    EXPECT_EQ(s.GetProgressFrequency(), 500);
    EXPECT_EQ(s.GetMaxSequenceSize(), 3);
    EXPECT_EQ(s.GetPruneFrequency(), 200);
    EXPECT_EQ(s.GetMaxItems(), 5);
    EXPECT_TRUE(s.GetTimeStatistics());
    EXPECT_FALSE(s.GetLastGapStats());
    EXPECT_TRUE(s.GetContiguous()); // the extra value (7) is passed over
    EXPECT_EQ(b->NumberOfSequences(), 2);
    EXPECT_EQ(b->CountSequencesOfSize(1), 2);
    EXPECT_DOUBLE_EQ(b->AverageSupport(), 0.5);
    EXPECT_EQ(b->GetLongestCustomerSequence(), 1);
    // The same document read as the current form fails.
    auto current = RestoreXML(f, &none);
    // The layout is chosen by the version argument and not detected from the document, so the
    // caller must know which form it holds.
    ExpectFailedRestart(*current, "version 1.0 read as the current form");
    // Another version text reads the current form.
    auto other = RestoreXML(f, &none, "1.2");
    EXPECT_EQ(other->GetStatus().GetErrorCode(), SeqBuilderStatus::kRestoreFailed);
}

TEST(SeqCarmaSave, EveryTruncationOfABinarySaveFailsTheRestore) {
    const std::string bytes = SmallSave(false);
    // A save of a few bytes would make the loop below nearly empty, so the size is checked first.
    ASSERT_GT(bytes.size(), 100u);
    TempFile f;
    VectorSequenceSource none{Customers{}};
    // Starts with an empty file and ends one byte short of the full save. A restore that ignored
    // missing final bytes would fail here.
    for (size_t n = 0; n < bytes.size(); ++n) {
        f.Write(bytes.substr(0, n));
        auto b = RestoreBinary(f, &none);
        ExpectFailedRestart(*b, "cut at " + std::to_string(n));
    }
    // The control: the uncut bytes do restore, so the failures above are due to the cuts.
    f.Write(bytes);
    EXPECT_TRUE(RestoreBinary(f, &none)->GetStatus().IsOK());
}

TEST(SeqCarmaSave, DamagedBinaryFieldsFailTheRestore) {
    const std::string good = SmallSave(false);
    // The settings: "SC", four doubles, then chunks, progress, size, prune, items.
    const size_t ints = 2 + 4 * 8;
    // The ceilings follow the dictionary, whose length varies, so they are found by their tag.
    // Searching from the end avoids an earlier chance pair of the same letters.
    const size_t ceil = good.rfind("CA");
    ASSERT_NE(ceil, std::string::npos);
    // Skips the two tag bytes and an eight-byte field. Then come two four-byte ints, the total and
    // the number of chunks, and after them the chunks at 16 bytes each, which is why the second
    // index lies at firstIndex + 16.
    const size_t total = ceil + 2 + 8;
    const size_t chunks = total + 4;
    const size_t firstIndex = chunks + 4;
    // Counted from the end of the save: the customer count is a four-byte int with 12 more bytes
    // after it.
    const size_t customers = good.size() - 4 - 8 - 4;
    struct Damage {
        std::string what;
        std::function<void(std::string&)> apply;
    };
    // The settings' ints start at byte 34, so capacity is at 34, progress at 38, sequence size at
    // 42, prune at 46 and items at 50. The settings end at 57, where the dictionary's tag begins.
    // Several values are plausible alone and wrong only against another field: a size of 4 when
    // the dictionary was built with 3, or 5 customers when the ceilings count 4.
    const std::vector<Damage> damages = {
        {"settings tag", [](std::string& b) { b[1] = 'X'; }},
        {"dictionary tag", [](std::string& b) { b[57] = 'X'; }},
        {"ceiling tag", [&](std::string& b) { b[ceil + 1] = 'B'; }},
        {"chunk index", [&](std::string& b) { Put(b, firstIndex, 1); }},
        {"second chunk index", [&](std::string& b) { Put(b, firstIndex + 16, 0); }},
        {"chunks above the capacity", [&](std::string& b) { Put(b, chunks, 1001); }},
        {"huge chunks", [&](std::string& b) { Put(b, chunks, 0x7fffffff); }},
        {"negative chunks", [&](std::string& b) { Put(b, chunks, -1); }},
        {"total not the sum of the counts", [&](std::string& b) { Put(b, total, 99); }},
        {"zero chunk capacity", [&](std::string& b) { Put(b, ints, 0); }},
        {"huge chunk capacity", [&](std::string& b) { Put(b, ints, 0x7fffffff); }},
        {"zero progress frequency", [&](std::string& b) { Put(b, ints + 4, 0); }},
        {"huge sequence size", [&](std::string& b) { Put(b, ints + 8, 0x7fffffff); }},
        {"another sequence size than the dictionary's", [&](std::string& b) { Put(b, ints + 8, 4); }},
        {"zero prune frequency", [&](std::string& b) { Put(b, ints + 12, 0); }},
        {"huge item count", [&](std::string& b) { Put(b, ints + 16, 0x7fffffff); }},
        {"zero item count", [&](std::string& b) { Put(b, ints + 16, 0); }},
        {"customers other than the ceilings'", [&](std::string& b) { Put(b, customers, 5); }},
        {"negative customers", [&](std::string& b) { Put(b, customers, -4); }},
    };
    TempFile f;
    VectorSequenceSource none{Customers{}};
    for (const Damage& d : damages) {
        // Each damage is applied to a fresh copy, so a failure has a single cause.
        std::string bytes = good;
        d.apply(bytes);
        f.Write(bytes);
        auto b = RestoreBinary(f, &none);
        ExpectFailedRestart(*b, d.what);
    }
}

TEST(SeqCarmaSave, DamagedSavexmlDocumentsFailTheRestore) {
    const std::string good = SmallSave(true);
    TempFile f;
    VectorSequenceSource none{Customers{}};
    // Cut at every line end before the last counter.
    const size_t lastValue = good.rfind("<Int");
    // Cuts beyond the last counter would leave every value complete, so the loop stops before it
    // and does not demand a failure there.
    for (size_t at = good.find('\n'); at != std::string::npos && at < lastValue; at = good.find('\n', at + 1)) {
        f.Write(good.substr(0, at));
        auto b = RestoreXML(f, &none);
        ExpectFailedRestart(*b, "cut at " + std::to_string(at));
    }
    const size_t ceil = good.find("\"CeilArray\"");
    ASSERT_NE(ceil, std::string::npos);
    auto nthLine = [&](size_t from, int n) {
        size_t at = from;
        for (int i = 0; i < n; ++i) at = good.find('\n', at) + 1;
        return good.substr(at, good.find('\n', at) - at);
    };
    const size_t settings = good.find("\"SeqCarmaSettings\"");
    // The start matters because lines such as an Int of 0 can occur in several parts of the
    // document: the first match at or after it is replaced.
    struct Damage {
        std::string from, to;
        size_t start;
    };
    const std::vector<Damage> damages = {
        {"\"CeilArray\"", "\"CeilArrays\"", 0},
        {"\"SeqCarmaSettings\"", "\"SeqCarmaSetting\"", 0},
        {"\"CarmaSequentialAlgorithm\"", "\"CarmaAlgorithm\"", 0},
        {nthLine(ceil, 3), "\t\t<Int value=\"2000\"/>", ceil},    // chunks above the capacity
        {nthLine(ceil, 4), "\t\t<Int value=\"7\"/>", ceil},       // first chunk's index
        {nthLine(ceil, 5), "\t\t<Int value=\"0\"/>", ceil},       // first chunk's count
        {nthLine(ceil, 2), "\t\t<Double value=\"1.5\"/>", ceil},  // the total is an int
        {nthLine(settings, 5), "\t\t<Int value=\"0\"/>", settings}, // chunk capacity
        {nthLine(settings, 8), "\t\t<Int value=\"0\"/>", settings}, // prune frequency
        {nthLine(settings, 9), "\t\t<Int value=\"99999999\"/>", settings}, // item count
    };
    for (const Damage& d : damages) {
        std::string doc = good;
        const size_t at = doc.find(d.from, d.start);
        // Proves that the text to damage is there; replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << d.from;
        doc.replace(at, d.from.size(), d.to);
        f.Write(doc);
        auto b = RestoreXML(f, &none);
        ExpectFailedRestart(*b, d.from + " -> " + d.to);
    }
    f.Write(good);
    EXPECT_TRUE(RestoreXML(f, &none)->GetStatus().IsOK());
}

TEST(SeqCarmaSave, AFailingStreamFailsTheSaveAndKeepsTheState) {
    ConstantSequenceSupport schedule(0.1);
    VectorSequenceSource source(GeneratedCustomers());
    SeqCarmaSettings s;
    s.SetMaxSequenceSize(3);
    s.SetSupportSource(&schedule);
    CarmaSequentialAlgorithm b(s, &source);
    ASSERT_TRUE(b.RunPhaseI(100).IsOK());
    TempFile f;
    std::fstream out(f.Path(), std::ios::out | std::ios::binary);
    FailingBuffer failing;
    // The cast reaches the rdbuf overload that takes a buffer, which fstream hides behind its own
    // rdbuf. SaveState wants an fstream, so a real file is opened and its buffer then swapped for
    // the failing one.
    static_cast<std::ios&>(out).rdbuf(&failing);
    const AkStatus binary = b.SaveState(out);
    EXPECT_EQ(binary.GetErrorCode(), SeqBuilderStatus::kSaveFailed);
    EXPECT_TRUE(binary.IsError());
    EXPECT_EQ(b.GetState(), CarmaSequentialAlgorithm::State::PhaseI);
    std::ostream xml(&failing);
    EXPECT_EQ(b.SaveStateXML(xml).GetErrorCode(), SeqBuilderStatus::kSaveFailed);
    EXPECT_TRUE(SaveBinary(b, f).IsOK());
    EXPECT_TRUE(b.RunPhaseI(100).IsOK());
}

TEST(SeqCarmaSettingsForms, BinaryAndSavexmlRoundTrips) {
    SeqCarmaSettings a;
    std::ostringstream bytes;
    // The 57 bytes are the two-letter tag, four doubles (32), five ints (20) and three bytes for
    // the flags.
    EXPECT_EQ(a.WriteObject(bytes), 57);
    ASSERT_EQ(bytes.str().size(), 57u);
    EXPECT_EQ(bytes.str().substr(0, 2), "SC");

    SeqCarmaSettings changed;
    changed.SetMinGap(1.5);
    changed.SetMaxGap(7.25); // sets contiguous
    changed.SetSlidingWindow(0.5);
    changed.SetMaxWindow(30);
    changed.SetMaxNumSigmaChunks(12);
    changed.SetProgressFrequency(3);
    changed.SetMaxSequenceSize(6);
    changed.SetPruneFrequency(9);
    changed.SetMaxItems(4);
    changed.SetTimeStatistics(true);
    changed.SetLastGapStats(false);
    EXPECT_TRUE(changed.GetContiguous());
    for (bool xml : {false, true}) {
        std::stringstream io;
        // The binary form counts bytes. The XML form counts differently, and its writer reports
        // one more than its reader, so each direction has its own expected number.
        EXPECT_EQ(xml ? changed.WriteObjectXML(io) : changed.WriteObject(io), xml ? 14 : 57);
        SeqCarmaSettings back;
        // Set before reading, so the check at the end can tell a kept value from a default.
        back.SetMaxInStoreSequences(77);
        EXPECT_EQ(xml ? back.ReadObjectXML(io) : back.ReadObject(io), xml ? 13 : 57);
        EXPECT_EQ(back.GetMinGap(), 1.5);
        EXPECT_EQ(back.GetMaxGap(), 7.25);
        EXPECT_EQ(back.GetSlidingWindow(), 0.5);
        EXPECT_EQ(back.GetMaxWindow(), 30.0);
        EXPECT_EQ(back.GetMaxNumSigmaChunks(), 12);
        EXPECT_EQ(back.GetProgressFrequency(), 3);
        EXPECT_EQ(back.GetMaxSequenceSize(), 6);
        EXPECT_EQ(back.GetPruneFrequency(), 9);
        EXPECT_EQ(back.GetMaxItems(), 4);
        EXPECT_TRUE(back.GetTimeStatistics());
        // Nothing set this flag directly: it follows the time statistics, and the block after the
        // loop shows it going off with them.
        EXPECT_TRUE(back.GetAllowDuplicates());
        EXPECT_FALSE(back.GetLastGapStats());
        EXPECT_TRUE(back.GetContiguous());
        EXPECT_EQ(back.GetMaxInStoreSequences(), 77); // not saved: kept
    }
    SeqCarmaSettings off;
    off.SetTimeStatistics(true);
    off.SetTimeStatistics(false);
    EXPECT_FALSE(off.GetTimeStatistics());
    EXPECT_FALSE(off.GetAllowDuplicates());
}

TEST(SeqCarmaSettingsForms, AFlagIsSetOnlyByTheValueOne) {
    SeqCarmaSettings a;
    a.SetTimeStatistics(true);
    std::ostringstream out;
    a.WriteObjectXML(out);
    std::string doc = out.str();
    // The time statistics flag is the tenth value.
    size_t at = doc.find('\n');
    for (int i = 0; i < 10; ++i) at = doc.find('\n', at + 1);
    const size_t one = doc.find("\"1\"", at);
    ASSERT_NE(one, std::string::npos);
    doc.replace(one, 3, "\"2\"");
    std::istringstream in(doc);
    SeqCarmaSettings back;
    // Set to true first, so the false seen afterwards must have been written by the read: a value
    // of 2 clears the flag and does not merely leave it alone.
    back.SetTimeStatistics(true);
    back.ReadObjectXML(in);
    EXPECT_FALSE(back.GetTimeStatistics());
}

TEST(SeqCarmaSettingsForms, AnEmptyCeilingArray) {
    SeqCeilArray a(5);
    std::ostringstream bytes;
    // An empty array still writes its fixed part: two bytes of tag, eight more bytes, and two
    // ints, 18 in all.
    EXPECT_EQ(a.writeObject(bytes), 18);
    EXPECT_EQ(bytes.str().size(), 18u);
    EXPECT_EQ(bytes.str().substr(0, 2), "CA");
    std::ostringstream xml;
    EXPECT_EQ(a.writeObjectXML(xml), 5);
    std::istringstream in(xml.str());
    SeqCeilArray back(5);
    EXPECT_EQ(back.readObjectXML(in), 5);
    EXPECT_EQ(back.getChunks(), 0);
    // A restored array keeps taking chunks up to its capacity.
    a.addValue(0.5);
    // Two chunks at 16 bytes each add 32 bytes, so the binary form grows from 18 to 50.
    a.addValue(0.4);
    std::stringstream two;
    EXPECT_EQ(a.writeObject(two), 18 + 32);
    // A capacity of 3 leaves room for exactly one chunk after the two that are read.
    SeqCeilArray restored(3);
    EXPECT_EQ(restored.readObject(two), 50);
    restored.addValue(0.3);
    EXPECT_EQ(restored.getChunks(), 3);
    // The stream constructors restore too.
    TempFile f;
    // Reading moved only the stream's get position, so str() still returns all 50 bytes.
    f.Write(two.str());
    std::fstream binary(f.Path(), std::ios::in | std::ios::binary);
    EXPECT_EQ(SeqCeilArray(binary, 3).getChunks(), 2);
    f.Write(xml.str());
    std::ifstream savexml(f.Path());
    EXPECT_EQ(SeqCeilArray(savexml, 3).getChunks(), 0);
    std::istringstream wrong("XX");
    // The exception is thrown as a pointer, so the handler has to catch a pointer and delete it.
    // Reaching ADD_FAILURE means that the wrong tag was accepted.
    try {
        restored.readObject(wrong);
        ADD_FAILURE() << "a wrong tag reads";
    } catch (SeqExceptions::IOException* e) {
        delete e;
    }
}

}  // namespace save_test
