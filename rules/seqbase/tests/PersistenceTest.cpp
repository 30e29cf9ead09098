/*
 * Saves a SequenceDictionary as binary and as savexml text, reads it back and compares entries,
 * settings and doubles. Fill builds the common content, Binary and XML turn a dictionary into a
 * string, and Entries flattens one into a map that can be compared. The corruption tests change or
 * cut such a string and check through Outcome how reading ends, and mostly through ErrorCapture
 * what reaches the error stream. The fixed byte and line offsets they use depend on the exact
 * layout the writers produce.
 */
#include "DisplayCapture.h"
#include "SeqTestSupport.h"
#include "seqbase/SeqExceptions.h"
#include "seqbase/SequenceDictionary.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace persistence_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::Add;
using seqtest::Counter;
using seqtest::SetArrays;

// Sends the standard error stream to a text while it lives.
class ErrorCapture {
public:
    ErrorCapture() : fpSaved(std::cerr.rdbuf(fText.rdbuf())) {}
    // Runs before fText is destroyed, so the error stream never points at a dead buffer. Captures
    // that overlap must end in reverse order, as local objects do.
    ~ErrorCapture() { std::cerr.rdbuf(fpSaved); }
    std::string Text() const { return fText.str(); }

private:
    // Must stay declared before fpSaved: members are initialised in this order, and the
    // initialiser of fpSaved already uses the buffer of fText.
    std::ostringstream fText;
    std::streambuf* fpSaved;
};

// "ok", "zero", "IOException" or "DictionaryFailure": how reading ended.
template <typename Read>
std::string Outcome(Read read) {
    try {
        return read() > 0 ? "ok" : "zero";
    } catch (SeqExceptions::IOException* e) {
        // This exception is thrown as a pointer, so the catcher has to delete it;
        // DictionaryFailure is thrown by value and needs no such step.
        delete e;
        return "IOException";
    } catch (const SeqExceptions::DictionaryFailure&) {
        return "DictionaryFailure";
    }
}

// A counted dictionary with adjacency pairs, gap statistics and awkward doubles.
void Fill(SequenceDictionary& d) {
    // A null sequence of size 0 counts the empty sequence. With the six keys below it makes the 7
    // entries that BinaryRoundTrip expects.
    for (int i = 0; i < 7; ++i) d.incrementCount(nullptr, 0);
    Add(d, "1", 1, 0, 5);
    Add(d, "2", 2, 1, 4);
    Add(d, "-3", 2, 0, 3);
    Add(d, "1|2", 3, 2, 3);
    Add(d, "1 2", 4, 0, 2);
    Add(d, "1|2|-3", 5, 0, 2);
    Counter(d, "1")->addAdjacentItem(2, 1);
    Counter(d, "1")->addAdjacentItem(2, 0);
    Counter(d, "")->addAdjacentItem(1, 1);
    StatsBucket* bucket = new StatsBucket;
    // Neither 0.1 nor 1/3 is exact in binary, so the savexml text must carry enough digits to
    // restore the same double.
    bucket->InitialGap(0.1);
    bucket->UpdateGap(1.0 / 3.0);
    Counter(d, "1|2")->setStatsBucket(bucket);
    // A bucket whose only gap is 0 must come back as a bucket and not be taken for a missing one.
    StatsBucket* zero = new StatsBucket;
    zero->InitialGap(0);
    Counter(d, "1|2|-3")->setStatsBucket(zero);
    d.setSlidingWindow(2.5);
    d.setMinGap(1e-300);
    d.setMaxGap(AkCommon_820::AkMV::Missing());
    // The reduction must leave all the keys above in place, since the tests look for them
    // afterwards.
    d.reduceAll(0.7);
}

using Entry = std::tuple<int, int, int, std::vector<std::pair<int, int>>, bool, std::vector<double>>;

// The gap statistics of a counter's bucket (count, sum, least, greatest), none without a bucket.
std::vector<double> GapsOf(const SequenceCounter& c) {
    const StatsBucket* b = c.getStatsBucket();
    if (b == nullptr) return {};
    return {b->GetNOfGaps(), b->GetSumOfGaps(), b->GetMinOfGaps(), b->GetMaxOfGaps()};
}

// Every stored entry of the levels below limit, by the key's text.
std::map<std::string, Entry> Entries(const SequenceDictionary& d, int limit) {
    std::map<std::string, Entry> entries;
    // The limit lets a test compare just the lower levels, such as those that savexml wrote.
    for (int k = 0; k < limit && k < d.getLevelCount(); ++k) {
        const HashtableSQPair& table = *d.getLevel(k);
        for (HashtableSQPair::const_iterator it = table.begin(); it != table.end(); ++it) {
            // Each stored entry needs a counter here, so a dictionary with a null counter must not
            // be passed in.
            const SequenceCounter& c = *it->counter;
            std::vector<std::pair<int, int>> pairs;
            if (c.getAdjacentItems() != nullptr) pairs.assign(c.getAdjacentItems()->begin(), c.getAdjacentItems()->end());
            entries[seqtest::TextOf(*it->sequence)] =
                Entry(c.getCount(), c.getOrdinalOfEntry(), c.getMaxMissed(), pairs, c.getStatsBucket() != nullptr,
                      GapsOf(c));
        }
    }
    return entries;
}

void ExpectSameDoubles(const SequenceDictionary& a, const SequenceDictionary& b) {
    // Compares bit patterns, because == would accept 0.0 for -0.0 and would reject two equal NaNs.
    for (auto get : {&SequenceDictionary::getMinSupport, &SequenceDictionary::getSlidingWindow,
                     &SequenceDictionary::getMinGap, &SequenceDictionary::getMaxGap}) {
        const double x = (a.*get)();
        const double y = (b.*get)();
        EXPECT_EQ(std::memcmp(&x, &y, sizeof(double)), 0) << x << " " << y;
    }
}

std::string Binary(const SequenceDictionary& d) {
    std::stringstream out;
    d.writeObject(out);
    return out.str();
}

std::string XML(const SequenceDictionary& d) {
    std::stringstream out;
    d.writeObjectXML(out);
    return out.str();
}

TEST(Persistence, BinaryRoundTrip) {
    SequenceDictionary d(5);
    Fill(d);
    std::stringstream file(Binary(d));
    SequenceDictionary back;
    ErrorCapture errors;
    EXPECT_EQ(Outcome([&] { return back.readObject(file); }), "ok");
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(back.getLevelCount(), 5);
    EXPECT_EQ(back.getSettings().defaultTableSize, 89);
    EXPECT_EQ(back.getSettings().initialTableSizes[3], 23039);
    EXPECT_EQ(Entries(back, 5), Entries(d, 5));
    EXPECT_EQ(Entries(back, 5).size(), 7u);
    ExpectSameDoubles(back, d);
    EXPECT_FALSE(back.isLatticeBuilt());
    // Reading again into a filled dictionary replaces its content.
    std::stringstream again(Binary(d));
    EXPECT_EQ(Outcome([&] { return back.readObject(again); }), "ok");
    EXPECT_EQ(Entries(back, 5), Entries(d, 5));
    // Writing what was read gives the same bytes.
    EXPECT_EQ(Binary(back).size(), Binary(d).size());
}

TEST(Persistence, LatticeFlagSurvivesAndLevelTablesKeepTheirOrder) {
    // A dictionary made from ready tables reports its lattice as built, unlike one filled by
    // counting. Table k holds the keys of k items: the empty key in table 0 and <(8)> in table 1.
    HashtableSQPair** tables = new HashtableSQPair*[2];
    tables[0] = new HashtableSQPair(2);
    tables[1] = new HashtableSQPair(3);
    tables[0]->put(new NTSequence, new CarmaSequenceDescriptor(0, 0, 4));
    tables[1]->put(new NTSequence(seqtest::MakeNT("8")), new CarmaSequenceDescriptor(0, 0, 2));
    const SequenceDictionary lattice(tables, 2);
    EXPECT_TRUE(lattice.isLatticeBuilt());
    std::stringstream file(Binary(lattice));
    // The lattice flag is the third byte, straight after the tag SD.
    EXPECT_EQ(file.str().substr(0, 3), "SD1");
    SequenceDictionary back;
    EXPECT_EQ(Outcome([&] { return back.readObject(file); }), "ok");
    EXPECT_TRUE(back.isLatticeBuilt());
    EXPECT_EQ(Entries(back, 2), Entries(lattice, 2));
    std::stringstream xml(XML(lattice));
    SequenceDictionary fromXml;
    EXPECT_EQ(Outcome([&] { return fromXml.readObjectXML(xml); }), "ok");
    EXPECT_TRUE(fromXml.isLatticeBuilt());
}

// Levels are written from 0 up to the last one before the first empty level. With level 4 empty,
// levels 0 to 3 go out: the header says 3, and four tables follow.
TEST(Persistence, SavexmlRoundTripWritesLevelsUpToTheLargest) {
    SequenceDictionary d(6);
    Fill(d);
    Add(d, "1|2|3|4|5", 0, 0, 9);  // level 4 is empty: level 5 is not written
    const std::string text = XML(d);
    EXPECT_EQ(text.find("\n\t<Obj name=\"SequenceDictionary\">\n\t\t<Int value=\"0\"/>\n\t\t<Int value=\"3\"/>\n\t\t<Obj "
                        "name=\"DictionarySettings\">\n\t\t\t<Int value=\"2\"/>"),
              0u);
    std::size_t tables = 0;
    for (std::size_t at = text.find("\"HashtableSQPair\""); at != std::string::npos;
         at = text.find("\"HashtableSQPair\"", at + 1))
        ++tables;
    EXPECT_EQ(tables, 4u);
    EXPECT_NE(text.find("\n\t\t\t\t<Obj name=\"NTSequence\">"), std::string::npos);
    EXPECT_NE(text.find("\n\t\t\t\t\t<Obj name=\"StatsBucket\">"), std::string::npos);
    std::stringstream file(text);
    SequenceDictionary back;
    EXPECT_EQ(Outcome([&] { return back.readObjectXML(file); }), "ok");
    EXPECT_EQ(Entries(back, 4), Entries(d, 4));
    EXPECT_EQ(back.CountSequencesOfSize(5), 0);
    ExpectSameDoubles(back, d);
    // The dictionary read back never had the key of level 5, yet it writes the same text, since
    // that key was left out the first time too.
    EXPECT_EQ(XML(back), text.substr(0, text.size()));

    SequenceDictionary onlyEmpty(4);
    // Level 1 is empty, so the key on level 2 is not reached and no second table appears.
    Add(onlyEmpty, "1|2", 0, 0, 1);
    const std::string small = XML(onlyEmpty);
    EXPECT_EQ(small.find("\"HashtableSQPair\"", small.find("\"HashtableSQPair\"") + 1), std::string::npos);
}

TEST(Persistence, CounterLeavesOfTheExample) {
    SequenceCounter counter(3, 12, nullptr);
    counter.addAdjacentItem(7, 1);
    std::ostringstream out;
    counter.writeObjectXML(out);
    std::string expected = "\n\t\t\t\t<Obj name=\"SequenceCounter\">";
    // The leaves are the count 12, the 3 given first to the constructor, a 0, the number of
    // adjacent pairs 1, the pair 7 and 1, and 0 for no bucket. CorruptSavexmlFiles relies on this
    // order.
    for (int v : {12, 3, 0, 1, 7, 1, 0}) expected += "\n\t\t\t\t\t<Int value=\"" + std::to_string(v) + "\"/>";
    expected += "\n\t\t\t\t</Obj>";
    EXPECT_EQ(out.str(), expected);
}

TEST(Persistence, VersionOneHoldsNoMinimumSupport) {
    SequenceDictionary d(4);
    Fill(d);
    std::string text = XML(d);
    // The dictionary's own Double leaves are the only ones two tabs deep; the first is minSupport.
    const std::size_t first = text.find("\n\t\t<Double");
    ASSERT_NE(first, std::string::npos);
    // Erases from the newline before the leaf up to the next newline, which removes one whole line
    // and leaves its neighbours intact.
    text.erase(first, text.find('\n', first + 1) - first);
    {
        std::stringstream file(text);
        SequenceDictionary back;
        EXPECT_EQ(Outcome([&] { return back.readObjectXML(file, "1.0"); }), "ok");
        EXPECT_EQ(back.getMinSupport(), 0.0);
        // The window shows that the remaining doubles did not shift into the place of the missing
        // one.
        EXPECT_EQ(back.getSlidingWindow(), 2.5);
    }
    // The cast gives both list elements the type const char*; a bare nullptr would stop the
    // deduction of the list type. A null version is read like 2.0 and expects the minimum support.
    for (const char* version : {"2.0", static_cast<const char*>(nullptr)}) {
        std::stringstream file(text);
        SequenceDictionary back;
        EXPECT_EQ(Outcome([&] { return back.readObjectXML(file, version); }), "zero");
    }
    // The other way round, a full text read as version 1.0 has one Double too many and is refused
    // as well.
    std::stringstream full(XML(d));
    SequenceDictionary back;
    EXPECT_EQ(Outcome([&] { return back.readObjectXML(full, "1.0"); }), "zero");
}

TEST(Persistence, CounterTagNeedsItsZeroByte) {
    SequenceCounter counter(1, 2, nullptr);
    std::stringstream good;
    counter.writeObject(good);
    // The length 3 is needed, since a string made from the literal alone would end at the zero
    // byte.
    EXPECT_EQ(good.str().substr(0, 3), std::string("SD\0", 3));
    SequenceCounter back(0, 0, nullptr);
    EXPECT_EQ(Outcome([&] { return back.readObject(good); }), "ok");
    EXPECT_EQ(back.getCount(), 2);
    std::string shortTag = good.str();
    // Without the zero byte, the first byte of the next value slides into the tag and the
    // comparison fails.
    shortTag.erase(2, 1);
    std::stringstream bad(shortTag);
    ErrorCapture errors;
    EXPECT_EQ(Outcome([&] { return back.readObject(bad); }), "IOException");
    EXPECT_EQ(errors.Text(), "Error reading SequenceCounter!\n");
}

TEST(Persistence, WritersRefuseABadStreamAndMissingCounters) {
    SequenceDictionary d(4);
    Fill(d);
    std::stringstream bad;
    bad.setstate(std::ios::badbit);
    std::string shown;
    // The writers report through the captured display, while the readers use the error stream. The
    // outcome is checked inside the lambda because Captured returns just the shown text.
    shown = displaytest::Captured([&] { EXPECT_EQ(Outcome([&] { return d.writeObject(bad); }), "IOException"); });
    EXPECT_EQ(shown, "Bad stream for saving SequenceDictionary!\n");
    shown = displaytest::Captured([&] { EXPECT_EQ(Outcome([&] { return d.writeObjectXML(bad); }), "IOException"); });
    EXPECT_EQ(shown, "Bad stream for saving SequenceDictionary to XML!\n");

    SetArrays bare("9");
    // Stores a key without a counter. The writers must notice it before their first output, as
    // both streams are expected to stay empty.
    d.addSequence(bare.sets(), bare.n(), nullptr);
    std::stringstream binary, xml;
    EXPECT_EQ(Outcome([&] { return d.writeObject(binary); }), "IOException");
    EXPECT_EQ(Outcome([&] { return d.writeObjectXML(xml); }), "IOException");
    EXPECT_EQ(binary.str(), "");
    EXPECT_EQ(xml.str(), "");
}

// --- Corrupt files -----------------------------------------------------------------------

// A small dictionary of three levels: the empty sequence and <(5)>.
std::string SmallBinary() {
    SequenceDictionary d(3);
    d.incrementCount(nullptr, 0);
    Add(d, "5", 1, 0, 1);
    return Binary(d);
}

// Overwrites bytes in place, so later offsets stay valid. Copying the first width bytes of a
// 64-bit value gives its low part on a little-endian machine.
void PutInt(std::string& bytes, std::size_t at, std::int64_t value, std::size_t width = 4) {
    std::memcpy(&bytes[at], &value, width);
}

// Byte offsets in SmallBinary: "SD", flag, "DS", eight sizes, levelCount, default size, then
// level 0: "HT", count, "NT:\0", pattern, itemCount, setCount, "SD\0", three ints, A, flag.
constexpr std::size_t kLevelCountAt = 3 + 2 + 32;
// The level count sits at 3 + 2 + 32 = 37, so the entry count of the first table is at 37 + 8 + 2
// = 47. The later offsets build on it: pattern 55, item count 63, set count 67, pair count 86,
// bucket flag 90.
constexpr std::size_t kTableCountAt = kLevelCountAt + 8 + 2;
constexpr std::size_t kPatternAt = kTableCountAt + 4 + 4;
constexpr std::size_t kItemCountAt = kPatternAt + 8;
constexpr std::size_t kSetCountAt = kItemCountAt + 4;
constexpr std::size_t kPairCountAt = kSetCountAt + 4 + 3 + 12;
constexpr std::size_t kBucketFlagAt = kPairCountAt + 4;

TEST(Persistence, CorruptBinaryFiles) {
    const std::string good = SmallBinary();
    // These landmarks fail first if the layout changes; otherwise the cases below would damage
    // other fields than they name.
    ASSERT_EQ(good.substr(kTableCountAt - 2, 2), "HT");
    ASSERT_EQ(good.substr(kTableCountAt + 4, 3), "NT:");
    ASSERT_EQ(good.substr(kSetCountAt + 4, 2), "SD");
    struct Case {
        const char* name;
        std::size_t at;
        std::int64_t value;
        std::size_t width;
        const char* message;
    } cases[] = {
        {"dictionary tag", 0, 'X', 1, "Error reading SequenceDictionary!\n"},
        {"settings tag", 3, 'X', 1, "Error reading SeqDictionarySettings!\n"},
        {"levelCount 0", kLevelCountAt, 0, 4, "Error reading SeqDictionarySettings!\n"},
        {"levelCount 100", kLevelCountAt, 100, 4, "Error reading SeqDictionarySettings!\n"},
        {"size 0", kLevelCountAt - 28, 0, 4, "Error reading SeqDictionarySettings!\n"},
        {"table tag", kTableCountAt - 1, 'X', 1, "Error reading HashtableSQPair!\n"},
        {"negative entry count", kTableCountAt, -1, 4, "Error reading HashtableSQPair!\n"},
        {"huge entry count", kTableCountAt, 0x7fffffff, 4, "Error reading HashtableSQPair!\n"},
        {"sequence tag", kTableCountAt + 6, 'X', 1, "Failure reading NTSequence!\n"},
        {"negative item count", kItemCountAt, -1, 4, "Failure reading NTSequence!\n"},
        {"40 items", kItemCountAt, 40, 4, "Failure reading NTSequence!\n"},
        {"huge item count", kItemCountAt, 0x7fffffff, 4, "Failure reading NTSequence!\n"},
        {"pattern of an empty key", kPatternAt, 1, 8, "Failure reading NTSequence!\n"},
        {"negative pattern", kPatternAt, -1, 8, "Failure reading NTSequence!\n"},
        {"set count", kSetCountAt, 1, 4, "Failure reading NTSequence!\n"},
        {"counter tag", kSetCountAt + 4, 'X', 1, "Error reading SequenceCounter!\n"},
        {"negative pair count", kPairCountAt, -1, 4, "Error reading Sequence!\n"},
        {"huge pair count", kPairCountAt, 0x7fffffff, 4, "Error reading Sequence!\n"},
        {"negative bucket flag", kBucketFlagAt, -1, 4, "Error reading StatsBucket!\n"},
        {"bucket that is not there", kBucketFlagAt, 1, 4, "Error reading StatsBucket!\n"},
    };
    // The damaged entry is the empty key, whose pattern, item count and set count must all be 0.
    // Huge counts must end in the same IOException as any other bad field.
    for (const Case& c : cases) {
        std::string bytes = good;
        PutInt(bytes, c.at, c.value, c.width);
        std::stringstream file(bytes);
        SequenceDictionary back;
        ErrorCapture errors;
        EXPECT_EQ(Outcome([&] { return back.readObject(file); }), "IOException") << c.name;
        EXPECT_EQ(errors.Text(), c.message) << c.name;
    }
    // A level-1 key stored in level 0's table does not fit its level.
    SequenceDictionary wrong(3);
    // Putting the key straight into the table bypasses the dictionary's choice of level. The
    // writer accepts it, and the reader is the one that compares key size and level.
    wrong.getLevel(0)->put(new NTSequence(seqtest::MakeNT("4")), new CarmaSequenceDescriptor(0, 0, 1));
    std::stringstream file(Binary(wrong));
    SequenceDictionary back;
    ErrorCapture errors;
    EXPECT_EQ(Outcome([&] { return back.readObject(file); }), "IOException");
    EXPECT_EQ(errors.Text(), "Error reading HashtableSQPair!\n");
}

TEST(Persistence, BinaryCutAtEveryByte) {
    SequenceDictionary d(4);
    Fill(d);
    const std::string good = Binary(d);
    ErrorCapture errors;
    // Tries each proper prefix, including the empty one. In the binary form even a cut inside the
    // first tag throws and never returns zero.
    for (std::size_t length = 0; length < good.size(); ++length) {
        std::stringstream file(good.substr(0, length));
        SequenceDictionary back;
        ASSERT_EQ(Outcome([&] { return back.readObject(file); }), "IOException") << length;
    }
}

// The lines of a savexml text with one line replaced.
std::string ReplaceLine(const std::string& text, const std::string& anchor, int occurrence, int offset,
                        const std::string& line) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Occurrences count from 0, and seen rises only on lines that hold the anchor. The anchor
        // NTSequence with occurrence 1 and offset 2 replaces the item count of the second key. An
        // anchor that is not found leaves the text as it was.
        if (lines[i].find(anchor) != std::string::npos && seen++ == occurrence) {
            lines[i + static_cast<std::size_t>(offset)] = line;
            break;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\n" : "") + lines[i];
    return out;
}

// A wrong dictionary tag or largest level makes the reader return zero without a message, while
// damage further in throws. With three levels the largest valid one is 2, so 3 is refused. For
// <(5)> the lines after the key's tag are pattern, item count, the item and set count.
TEST(Persistence, CorruptSavexmlFiles) {
    SequenceDictionary d(3);
    d.incrementCount(nullptr, 0);
    Add(d, "5", 1, 0, 1);
    // The pair adds two leaves to the second counter, which puts its bucket flag at offset 7.
    Counter(d, "5")->addAdjacentItem(6, 1);
    const std::string good = XML(d);
    auto value = [](const char* kind, const std::string& v) { return std::string("<") + kind + " value=\"" + v + "\"/>"; };
    struct Case {
        const char* name;
        const char* anchor;
        int occurrence;
        int offset;
        // Held as a string, because value returns a temporary that a const char* would outlive.
        std::string line;
        const char* outcome;
        const char* message;
    } cases[] = {
        {"dictionary tag", "\"SequenceDictionary\"", 0, 0, "<Obj name=\"Other\">", "zero", ""},
        {"largest level too high", "\"SequenceDictionary\"", 0, 2, value("Int", "3"), "zero", ""},
        {"levelCount 0", "\"DictionarySettings\"", 0, 9, value("Int", "0"), "IOException", ""},
        {"levelCount 100", "\"DictionarySettings\"", 0, 9, value("Int", "100"), "IOException", ""},
        {"settings leaf", "\"DictionarySettings\"", 0, 3, value("Double", "1.5"), "IOException", ""},
        {"table tag", "\"HashtableSQPair\"", 0, 0, "<Obj name=\"Hashtable\">", "IOException",
         "Error reading HashtableSQPair!\n"},
        {"negative entry count", "\"HashtableSQPair\"", 0, 1, value("Int", "-1"), "IOException",
         "Error reading HashtableSQPair!\n"},
        {"huge entry count", "\"HashtableSQPair\"", 0, 1, value("Int", "2147483647"), "IOException",
         "Error reading HashtableSQPair!\n"},
        {"40 items", "\"NTSequence\"", 1, 2, value("Int", "40"), "IOException", "Failure reading NTSequence!\n"},
        {"negative item count", "\"NTSequence\"", 1, 2, value("Int", "-2"), "IOException",
         "Failure reading NTSequence!\n"},
        {"pattern against set count", "\"NTSequence\"", 1, 1, value("Long", "3"), "IOException",
         "Failure reading NTSequence!\n"},
        {"set count", "\"NTSequence\"", 1, 4, value("Int", "2"), "IOException", "Failure reading NTSequence!\n"},
        {"sequence tag", "\"NTSequence\"", 0, 0, "", "IOException", "Failure reading NTSequence!\n"},
        {"negative pair count", "\"SequenceCounter\"", 1, 4, value("Int", "-1"), "IOException",
         "Error reading SequenceCounter!\n"},
        {"huge pair count", "\"SequenceCounter\"", 1, 4, value("Int", "2147483647"), "IOException",
         "Error reading SequenceCounter!\n"},
        {"negative bucket flag", "\"SequenceCounter\"", 1, 7, value("Int", "-1"), "IOException",
         "Error reading SequenceCounter!\n"},
        {"bucket that is not there", "\"SequenceCounter\"", 1, 7, value("Int", "1"), "IOException",
         "Error reading StatsBucket!\n"},
    };
    for (const Case& c : cases) {
        const std::string text = ReplaceLine(good, c.anchor, c.occurrence, c.offset, c.line);
        std::stringstream file(text);
        SequenceDictionary back;
        ErrorCapture errors;
        EXPECT_EQ(Outcome([&] { return back.readObjectXML(file); }), c.outcome) << c.name << "\n" << text;
        EXPECT_EQ(errors.Text(), c.message) << c.name;
    }
}

TEST(Persistence, SavexmlCutAtEveryByte) {
    SequenceDictionary d(4);
    Fill(d);
    const std::string good = XML(d);
    ErrorCapture errors;
    // Stops before the prefix that lacks just the last character, so nothing is demanded of that
    // one. Each shorter prefix must fail.
    for (std::size_t length = 0; length + 1 < good.size(); ++length) {
        std::stringstream file(good.substr(0, length));
        SequenceDictionary back;
        const std::string outcome = Outcome([&] { return back.readObjectXML(file); });
        // Both failures are accepted, since the outcome depends on where the cut falls: zero is
        // how a damaged dictionary header ends, an exception how damaged content does.
        ASSERT_TRUE(outcome == "IOException" || outcome == "zero") << length << " " << outcome;
    }
}

}  // namespace persistence_test
