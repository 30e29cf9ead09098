// The saved forms of the association core: byte layouts written out from the format's rules,
// round trips of counted dictionaries in both forms and all three counter kinds, and corrupt
// files (wrong tags, bad counts, other sizes, cuts) that must end in IOException or 0 without
// leaking.
#include "DisplayCapture.h"
#include "assocbase/AssocExceptions.h"
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace persistence_test {

using namespace ASSOC_NAMESPACE_800;

// Expected bytes, built field by field: tags as text, ints in the machine's byte order.
class Bytes {
public:
    // Appends the characters alone, with no terminator. Formats that store a zero byte after the
    // text, such as the set tag and the settings label, need an explicit Nul() next.
    Bytes& Tag(const std::string& text) {
        fBytes += text;
        return *this;
    }
    Bytes& Nul() {
        fBytes.push_back('\0');
        return *this;
    }
    // Copies the four bytes as they lie in memory, so an expectation matches only output written
    // in the same machine's byte order. No byte order is fixed by these tests.
    Bytes& Int(std::int32_t v) {
        fBytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& Ints(std::initializer_list<std::int32_t> vs) {
        for (std::int32_t v : vs) Int(v);
        return *this;
    }
    const std::string& Str() const { return fBytes; }

private:
    std::string fBytes;
};

// Sends the standard error stream to a text while it lives.
class ErrorCapture {
public:
    // The rdbuf call swaps in the new buffer and returns the old one, so a single expression
    // redirects the stream and keeps what the destructor needs to undo it.
    ErrorCapture() : fpSaved(std::cerr.rdbuf(fText.rdbuf())) {}
    // The old buffer goes back before fText is destroyed, since members die after the destructor
    // body. Otherwise std::cerr would be left pointing at a dead buffer. Nested captures work as
    // long as they end in reverse order, which scoping guarantees.
    ~ErrorCapture() { std::cerr.rdbuf(fpSaved); }
    std::string Text() const { return fText.str(); }

private:
    // Must stay declared before fpSaved: members are initialised in declaration order, and the
    // initialiser of fpSaved already uses this stream's buffer.
    std::ostringstream fText;
    std::streambuf* fpSaved;
};

// "ok", "zero" or "IOException": how a read ended. Display and error text are swallowed.
template <typename Read>
std::string Outcome(Read read) {
    // Lives for the whole call, so the stream is restored on every way out of the function, also
    // when read throws something other than an IOException.
    ErrorCapture errors;
    std::string outcome;
    displaytest::Captured([&] {
        try {
            // A reader returns the number of bytes or characters it took, so any positive value
            // counts as success. Zero and negative values both become "zero".
            outcome = read() > 0 ? "ok" : "zero";
        } catch (IOException* e) {
            // The readers throw a pointer to a heap object, so the catcher owns it. Without this
            // delete each refused file would leak its exception.
            delete e;
            outcome = "IOException";
        }
    });
    return outcome;
}

// Serves every class with a writeObject(stream) member: sets, counters, tables and dictionaries.
// The returned string may hold zero bytes, so it has to be compared as a std::string, not as a C
// string.
template <typename T>
std::string Binary(const T& object) {
    std::stringstream out;
    object.writeObject(out);
    return out.str();
}

template <typename T>
std::string XML(const T& object) {
    std::stringstream out;
    object.writeObjectXML(out);
    return out.str();
}

// Keeps the order in which the items are given; the callers here list them ascending.
OrderedArray Array(std::vector<int> items) {
    OrderedArray a(static_cast<int>(items.size()) + 1, 4);
    for (int i : items) a.add(i);
    return a;
}

// Everything a stored pair carries: count, ordinal, missed bound, adjacent items and the class.
using Entry = std::tuple<int, int, int, std::vector<int>, std::string>;
using Entries = std::map<std::vector<int>, Entry>;

// The derived classes are tested first and "SC" is what remains, so a plain counter, a null
// pointer and a class unknown to this function all give "SC".
std::string ClassOf(const SetCounter* c) {
    if (dynamic_cast<const LatticeSetDescriptor*>(c) != nullptr) return "LSD";
    if (dynamic_cast<const CarmaSetDescriptor*>(c) != nullptr) return "CSD";
    return "SC";
}

// Copies the table into a map sorted by item list, so two tables compare equal whatever their
// bucket counts and pair order. The copied values hold no pointers into the table and stay valid
// after it changes. If one set occurred twice, the later pair would overwrite the earlier one.
Entries EntriesOf(const HashtablePair& table) {
    Entries out;
    for (const_HashIterator it = table.begin(); it != table.end(); ++it) {
        const ItemSet& s = *it->set;
        const SetCounter* c = it->counter;
        std::vector<int> adjacent;
        // Only lattice descriptors have adjacent items. For the other two kinds the vector stays
        // empty and still compares equal on both sides of a round trip.
        if (const auto* l = dynamic_cast<const LatticeSetDescriptor*>(c))
            for (int j = 0; j < l->getNumberOfAdjacent(); ++j) adjacent.push_back(l->getAdjacentItem(j));
        out[std::vector<int>(s.getItems(), s.getItems() + s.getSize())] =
            Entry(c->getCount(), c->getOrdinalOfEntry(), c->getMaxMissed(), adjacent, ClassOf(c));
    }
    return out;
}

// Merges levels 0 up to and including the maximum. Sets of different levels differ in length, so
// their keys do not collide, and the empty set of level 0 appears under the empty vector.
Entries EntriesOf(const SetDictionary& d) {
    Entries out;
    for (int k = 0; k <= d.getMaxLevel(); ++k) {
        const Entries level = EntriesOf(*d.getLevel(k));
        out.insert(level.begin(), level.end());
    }
    return out;
}

// Counts every subset of up to maxLevel items of 300 seeded baskets over 25 items, as the
// builders count (incrementCount, else addSet), then prunes below 3 in the Apriori cycle or,
// in CARMA mode, gives every counter a missed bound.
void Count(SetDictionary& d, bool carma) {
    // The fixed seed repeats the same baskets on every run with one standard library. The
    // distributions may yield other numbers with another library, so the tests compare a
    // dictionary with its restored copy and not with literal counts.
    std::mt19937 rng(97);
    std::uniform_int_distribution<int> item(1, 25);
    std::uniform_int_distribution<int> size(1, 6);
    // Level 0 is set up before any counting and holds the counter of the empty set. Its class has
    // to match the mode, as a restored dictionary reads all counters as one kind.
    d.defineLevel0(carma ? new CarmaSetDescriptor(0, 0, 0) : new SetCounter(0, 0));
    std::vector<std::vector<int>> baskets(300);
    for (auto& b : baskets) {
        std::vector<bool> in(26, false);
        // Drawing an item twice marks the same slot, so a basket has at most six items and may
        // have fewer than were drawn. Slot 0 stays unused because items start at 1.
        for (int n = size(rng); n > 0; --n) in[static_cast<size_t>(item(rng))] = true;
        // Walking the marks upwards makes each basket ascending and free of repeats. Every subset
        // taken from it by rising positions is then ascending too, the form the set reader insists
        // on.
        for (int i = 1; i <= 25; ++i)
            if (in[static_cast<size_t>(i)]) b.push_back(i);
    }
    for (int k = 1; k <= d.getMaxLevel(); ++k) {
        for (size_t tid = 0; tid < baskets.size(); ++tid) {
            const std::vector<int>& b = baskets[tid];
            const int n = static_cast<int>(b.size());
            // A basket with fewer than k items has no subset of that size. Without the skip, the
            // start positions 0 to k-1 would index past its end.
            if (n < k) continue;
            std::vector<int> idx(static_cast<size_t>(k));
            for (int j = 0; j < k; ++j) idx[static_cast<size_t>(j)] = j;
            // Visits all k-subsets of the basket in lexicographic order; idx holds the chosen
            // positions. With n=4 and k=2 the order is 01, 02, 03, 12, 13, 23.
            while (true) {
                std::vector<int> items;
                for (int j : idx) items.push_back(b[static_cast<size_t>(j)]);
                // In the plain mode, from size 2 up, a subset is counted only if its first item
                // passes itemOk, which reflects the pruning of the level before. Size 1 has no
                // earlier level to consult, and CARMA mode does not maintain the signature, so
                // both skip the test.
                if (k == 1 || carma || d.itemOk(items[0])) {
                    // A null result means the dictionary does not hold the set yet. The new
                    // counter then starts at 1 for this basket and takes the basket index as its
                    // ordinal. In CARMA mode the missed bound is k, so it differs from level to
                    // level and a mixed-up level would show.
                    if (d.incrementCount(items.data(), k) == nullptr) {
                        SetCounter* c = carma ? new CarmaSetDescriptor(1, static_cast<int>(tid), k)
                                              : new SetCounter(1, static_cast<int>(tid));
                        d.addSet(items.data(), k, c);
                    }
                }
                // Finds the rightmost position that can still move. Position j may go no further
                // than n-k+j, or the ones after it would not fit. For n=4, k=2 and idx {0,3},
                // position 1 is at its limit 3, position 0 is not at its limit 2, so j becomes 0.
                int j = k - 1;
                while (j >= 0 && idx[static_cast<size_t>(j)] == n - k + j) --j;
                // All positions are at their limits, so the last subset has been counted.
                if (j < 0) break;
                ++idx[static_cast<size_t>(j)];
                // Restarts the positions after j directly behind it: from {0,3}, idx[0] becomes 1
                // and idx[1] becomes 2.
                for (int m = j + 1; m < k; ++m) idx[static_cast<size_t>(m)] = idx[static_cast<size_t>(m - 1)] + 1;
            }
        }
        if (!carma) {
            // Prunes level k only after all baskets have been counted for it, then moves on. After
            // the last level nextLevel is not called, so a dictionary of maxLevel 3 ends with
            // dictLevel 3, which the Apriori round trip checks.
            d.reduceDictionary(k, 3);
            if (k < d.getMaxLevel()) d.nextLevel();
        }
    }
}

// A built lattice over levels 0 to 2: every pair a lattice descriptor with adjacent items.
SetDictionary* Lattice() {
    // Three tables, indexed by set length 0 to 2. The returned dictionary belongs to the caller;
    // both users hold it in a unique_ptr.
    auto** levels = new HashtablePair*[3];
    for (int k = 0; k < 3; ++k) levels[k] = new HashtablePair(5);
    // The number of items picks the table, so a set cannot land in a level of another length. All
    // descriptors share ordinal 4 and missed bound 1; only the counts and adjacent items tell them
    // apart.
    auto add = [&](std::vector<int> items, int count, std::vector<int> adjacent) {
        auto* c = new LatticeSetDescriptor(count, 4, 1, 2);
        for (int a : adjacent) c->addAdjacentItem(a);
        levels[items.size()]->put(new ItemSet(items.data(), static_cast<int>(items.size())), c);
    };
    add({}, 10, {2, 5, 9});
    add({2}, 7, {5, 9});
    add({5}, 6, {2});
    add({9}, 4, {2});
    add({2, 5}, 5, {});
    add({2, 9}, 3, {});
    // The 6 matches the six add calls above and the 2 is the highest level. Both have to be
    // changed together with the sets.
    return new SetDictionary(levels, 6, 2, true);
}

// A dictionary of maxLevel 2 with one set per level: its binary form does not depend on the
// order of a table's pairs.
void FillSmall(SetDictionary& d) {
    // Each count and ordinal pair is different, so a value restored to another level would show.
    // The level-0 count 5 is what getCountOfEmpty returns after a read.
    d.defineLevel0(new SetCounter(5, 0));
    d.addSet(Array({3}), new SetCounter(4, 1));
    d.addSet(Array({3, 7}), new SetCounter(2, 3));
}

// The 65 bytes are 3 for the outer tag, 8 for two ints, 2 for the inner tag, 4 for the label
// length, 12 for the label and 36 for nine ints. The stored length 12 counts the eleven characters
// of the label and its zero byte.
TEST(PersistenceTest, SettingsBytesOfTheDefaults) {
    AssociationAlgorithmSettings settings;
    EXPECT_STREQ(settings.GetDictionarySettings().GetSpillFileName(), "assoc_spill");
    // Turned on before writing to show that the bytes stay the same: no field in the expectation
    // stands for it, and the settings read back below have it off.
    settings.GetDictionarySettings().SetDiskSpill(true);
    std::stringstream out;
    EXPECT_EQ(settings.WriteObject(out), 65);
    const std::string expected = Bytes()
                                     .Tag("AAS")
                                     .Ints({1000, 10})
                                     .Tag("DS")
                                     .Int(12)
                                     .Tag("assoc_spill")
                                     .Nul()
                                     .Ints({10, 89, 89, 2879, 23039, 200, 1000, INT_MAX, 0})
                                     .Str();
    EXPECT_EQ(out.str(), expected);

    // Fields are first moved off their defaults, so the checks pass only if the values really come
    // from the bytes. The longer label shows that a shorter one replaces it completely.
    AssociationAlgorithmSettings back;
    back.SetMaxTranLength(3);
    back.GetDictionarySettings().SetSpillFileName("a much longer label than the saved one");
    back.GetDictionarySettings().SetInitialSetSize(7);
    std::stringstream in(expected);
    EXPECT_EQ(back.ReadObject(in), 65);
    EXPECT_EQ(back.GetMaxTranLength(), 1000);
    EXPECT_STREQ(back.GetDictionarySettings().GetSpillFileName(), "assoc_spill");
    EXPECT_EQ(back.GetDictionarySettings().GetInitialSetSize(), 89);
    EXPECT_FALSE(back.GetDictionarySettings().GetDiskSpill());  // the switch is not saved
}

TEST(PersistenceTest, SettingsSavexmlRoundTripKeepsTheLabel) {
    // The label holds quotes, an ampersand and angle brackets, all special in XML, and must come
    // back unchanged. Its stored length is 23: 22 characters and the terminator.
    AssociationAlgorithmSettings settings;
    settings.SetMaxLengthSet(4);
    DictionarySettings& ds = settings.GetDictionarySettings();
    ds.SetSpillFileName("spill \"quoted\" & <odd>");
    ds.SetMaxInStoreSets(5000);
    ds.SetLeaveInMainStoreCount(3);
    std::stringstream out;
    settings.WriteObjectXML(out);
    // Only the start of the text is pinned, up to the label length. How the label itself is
    // written is left open and checked by reading it back.
    std::string expected = "\n\t\t<Obj name=\"AssociationAlgorithmSettings\">\n\t\t\t<Int value=\"1000\"/>"
                           "\n\t\t\t<Int value=\"4\"/>\n\t\t\t<Obj name=\"DictionarySettings\">\n\t\t\t\t<Int value=\"23\"/>";
    EXPECT_EQ(out.str().substr(0, expected.size()), expected);
    AssociationAlgorithmSettings back;
    std::stringstream in(out.str());
    EXPECT_GT(back.ReadObjectXML(in), 0);
    EXPECT_EQ(back.GetMaxLengthSet(), 4);
    EXPECT_STREQ(back.GetDictionarySettings().GetSpillFileName(), "spill \"quoted\" & <odd>");
    EXPECT_EQ(back.GetDictionarySettings().GetMaxInStoreSets(), 5000);
    EXPECT_EQ(back.GetDictionarySettings().GetLeaveInMainStoreCount(), 3);
}

// A set takes 4 bytes of tag with its zero byte, then the item count and the items: 4 + 12 = 16
// for two items. The counter tags have no zero byte.
TEST(PersistenceTest, SetAndCounterBytes) {
    const int items[] = {1, 2};
    const ItemSet s(items, 2);
    EXPECT_EQ(Binary(s), Bytes().Tag("IS:").Nul().Ints({2, 1, 2}).Str());
    std::stringstream out;
    EXPECT_EQ(s.writeObject(out), 16);
    ItemSet back;
    EXPECT_EQ(back.readObject(out), 16);
    EXPECT_TRUE(back == s);
    EXPECT_EQ(back.getNext(), nullptr);

    const SetCounter plain(7, 3);
    EXPECT_EQ(Binary(plain), Bytes().Tag("SC").Ints({7, 3}).Str());
    EXPECT_EQ(Binary(CarmaSetDescriptor(7, 3, 2)), Bytes().Tag("CSD").Ints({7, 3, 2}).Str());
    // The last argument, 3, does not appear in the bytes. Those are 3 for the tag and six ints,
    // the fourth being the number of adjacent items: 27 in all. The items are added as 9, 3 and
    // saved as 3, 9, so the descriptor keeps them ascending.
    LatticeSetDescriptor lattice(4, 2, 1, 3);
    lattice.addAdjacentItem(9);
    lattice.addAdjacentItem(3);
    std::stringstream lsd;
    EXPECT_EQ(lattice.writeObject(lsd), 27);
    EXPECT_EQ(lsd.str(), Bytes().Tag("LSD").Ints({4, 2, 1, 2, 3, 9}).Str());
    LatticeSetDescriptor lback;
    EXPECT_EQ(lback.readObject(lsd), 27);
    EXPECT_EQ(lback.getNumberOfAdjacent(), 2);
    EXPECT_EQ(lback.getAdjacentItem(1), 9);
    EXPECT_EQ(lback.getMaxMissed(), 1);

    // A plain counter's bytes do not read as a CARMA descriptor, which stays as it was.
    std::stringstream sc(Binary(plain));
    CarmaSetDescriptor carma(1, 0, 5);
    std::string shown;
    std::string outcome;
    // Written out instead of calling Outcome, because Outcome discards the display text that is
    // compared here.
    shown = displaytest::Captured([&] {
        try {
            carma.readObject(sc);
            outcome = "read";
        } catch (IOException* e) {
            delete e;
            outcome = "IOException";
        }
    });
    EXPECT_EQ(outcome, "IOException");
    EXPECT_EQ(shown, "Error reading CarmaSetDescriptor!\n");
    EXPECT_EQ(carma.getMaxMissed(), 5);
}

TEST(PersistenceTest, SavexmlShapesOfSetAndCounters) {
    const int items[] = {4, 8};
    std::ostringstream set;
    // The second argument is the number of tabs before the object's own line; its values stand one
    // tab deeper.
    ItemSet(items, 2).writeObjectXML(set, 4);
    EXPECT_EQ(set.str(), "\n\t\t\t\t<Obj name=\"ItemSet\">\n\t\t\t\t\t<Int value=\"2\"/>\n\t\t\t\t\t<Int value=\"4\"/>"
                         "\n\t\t\t\t\t<Int value=\"8\"/>\n\t\t\t\t</Obj>");
    LatticeSetDescriptor lattice(4, 2, 1, 3);
    lattice.addAdjacentItem(6);
    std::string expected = "\n\t\t\t\t<Obj name=\"LatticeSetDescriptor\">";
    for (int v : {4, 2, 1, 1, 6}) expected += "\n\t\t\t\t\t<Int value=\"" + std::to_string(v) + "\"/>";
    expected += "\n\t\t\t\t</Obj>";
    EXPECT_EQ(XML(lattice), expected);
    std::istringstream in(expected);
    LatticeSetDescriptor back;
    EXPECT_GT(back.readObjectXML(in), 0);
    EXPECT_EQ(back.getNumberOfAdjacent(), 1);
    EXPECT_EQ(back.getAdjacentItem(0), 6);
    // Another class's object is a miss: 0 and the class's message.
    std::istringstream wrong(expected);
    // A counter reader only answers 0 on another class's name. Inside a dictionary the same
    // mismatch ends in IOException, as the "counter name" case of CorruptSavexmlIsRefused shows.
    SetCounter plain;
    EXPECT_EQ(displaytest::Captured([&] { EXPECT_EQ(plain.readObjectXML(wrong), 0); }), "Error reading SetCounter!\n");
}

// The bucket count is near 1.55 times the pairs and divisible by neither 2 nor 3. For 10 pairs the
// product is 15.5: 15 is divisible by 3 and 16 by 2, which leaves 17. For 4 pairs, 6.2 leads from
// 6 to 7.
TEST(PersistenceTest, RestoredTablesGetTheirBucketCounts) {
    EXPECT_EQ(HashtablePair::RestoredBucketCount(10), 17);
    EXPECT_EQ(HashtablePair::RestoredBucketCount(4), 7);
    EXPECT_EQ(HashtablePair::RestoredBucketCount(5), 7);
    for (int n : {1, 2, 3, 6, 7, 8, 9, 100, 1001}) {
        const int b = HashtablePair::RestoredBucketCount(n);
        EXPECT_TRUE(b % 2 != 0 && b % 3 != 0) << n;
        EXPECT_LE(std::abs(b - static_cast<int>(n * 1.55)), 2) << n;
    }
    HashtablePair table(3);
    for (int i = 1; i <= 10; ++i) table.put(new ItemSet(i), new SetCounter(i, 0));
    std::stringstream file(Binary(table));
    HashtablePair back(2);
    // A table's bytes hold a tag, a pair count and the pairs, but no field for the counter kind,
    // so the caller has to name it. The return value must cover the whole file; str() gives the
    // full text even after reading.
    EXPECT_EQ(back.readObject(file, kDescPlain), static_cast<int>(file.str().size()));
    EXPECT_EQ(back.getBucketCount(), 17);
    EXPECT_EQ(back.getThreshold(), 12);
    EXPECT_EQ(EntriesOf(back), EntriesOf(table));
    std::stringstream xml(XML(table));
    HashtablePair fromXml(2);
    EXPECT_GT(fromXml.readObjectXML(xml, kDescPlain), 0);
    EXPECT_EQ(fromXml.getBucketCount(), 17);
    EXPECT_EQ(EntriesOf(fromXml), EntriesOf(table));
    // A table saved empty reads back as 6 bytes and keeps its buckets. The reader empties the
    // table without deleting its pairs (they may be shared), so they are deleted first here.
    back.clearDeep();
    HashtablePair empty(2);
    std::stringstream none(Binary(empty));
    // The 6 bytes are the two-character tag and the pair count 0.
    EXPECT_EQ(back.readObject(none, kDescPlain), 6);
    EXPECT_EQ(back.getBucketCount(), 17);
}

TEST(PersistenceTest, DictionaryBytesOfOneSetPerLevel) {
    DictionarySettings settings;
    SetDictionary d(2, &settings, false);
    FillSmall(d);
    // The header is 28 bytes: the tag, six ints starting with maxLevel, and two flag characters.
    // One table per level follows, each with its tag and pair count and then every set directly
    // followed by its counter. CorruptBinaryFilesAreRefused computes its offsets from this layout,
    // so a change here has to be carried over there.
    const std::string expected = Bytes()
                                     .Tag("SD")
                                     .Ints({2, 1, 3, INT_MAX, 0, 3})
                                     .Tag("00")
                                     .Tag("HT")
                                     .Int(1)
                                     .Tag("IS:")
                                     .Nul()
                                     .Int(0)
                                     .Tag("SC")
                                     .Ints({5, 0})
                                     .Tag("HT")
                                     .Int(1)
                                     .Tag("IS:")
                                     .Nul()
                                     .Ints({1, 3})
                                     .Tag("SC")
                                     .Ints({4, 1})
                                     .Tag("HT")
                                     .Int(1)
                                     .Tag("IS:")
                                     .Nul()
                                     .Ints({2, 3, 7})
                                     .Tag("SC")
                                     .Ints({2, 3})
                                     .Str();
    std::stringstream out;
    EXPECT_EQ(d.writeObject(out), static_cast<int>(expected.size()));
    EXPECT_EQ(out.str(), expected);

    // Read back into a dictionary that held other sets: they are replaced.
    DictionarySettings other;
    SetDictionary back(2, &other, false);
    back.defineLevel0(new SetCounter(1, 0));
    back.addSet(Array({1, 2}), new SetCounter(9, 0));
    std::stringstream in(expected);
    EXPECT_EQ(back.readObject(in), static_cast<int>(expected.size()));
    EXPECT_EQ(EntriesOf(back), EntriesOf(d));
    EXPECT_EQ(back.getSetsInStore(), 3);
    EXPECT_EQ(back.getCountOfEmpty(), 5);
    EXPECT_FALSE(back.isLatticeBuilt());
    // Apriori: the signature marks the items of level dictLevel - 1 (here the empty level 0).
    EXPECT_FALSE(back.itemOk(3));
}

TEST(PersistenceTest, AprioriRoundTripsInBothForms) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, false);
    Count(d, false);
    // Guards the test against proving nothing: if pruning left hardly any 3-sets, the round trip
    // would not exercise level 3.
    ASSERT_GT(d.CountSetsOfSize(3), 5);
    const Entries saved = EntriesOf(d);

    DictionarySettings again;
    SetDictionary back(3, &again, false);
    std::stringstream file(Binary(d));
    EXPECT_EQ(back.readObject(file), static_cast<int>(file.str().size()));
    EXPECT_EQ(EntriesOf(back), saved);
    EXPECT_EQ(back.getDictLevel(), 3);
    EXPECT_EQ(back.getSetsInStore(), d.getSetsInStore());
    // The signature marks the items of the frequent 2-sets, as after pruning level 2.
    for (int item = 1; item <= 25; ++item) {
        bool inTwoSet = false;
        for (const auto& e : saved)
            if (e.first.size() == 2 && (e.first[0] == item || e.first[1] == item)) inTwoSet = true;
        EXPECT_EQ(back.itemOk(item), inTwoSet) << item;
    }

    DictionarySettings fromXmlSettings;
    SetDictionary fromXml(3, &fromXmlSettings, false);
    std::stringstream xml(XML(d));
    EXPECT_GT(fromXml.readObjectXML(xml), 0);
    EXPECT_EQ(EntriesOf(fromXml), saved);
    // A restored table has its own bucket count, so its pairs may come in another order.
    EXPECT_EQ(XML(fromXml).size(), xml.str().size());
}

TEST(PersistenceTest, CarmaRoundTripKeepsBoundsAndLeavesTheSignature) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, true);
    Count(d, true);
    const Entries saved = EntriesOf(d);
    // The map sorts the empty vector first, so begin() is the empty set of level 0, and index 4 of
    // the entry is the class name.
    ASSERT_EQ(std::get<4>(saved.begin()->second), "CSD");
    const std::string bytes = Binary(d);
    // The flags follow the tag and six ints, 2 + 24 = 26 bytes. A plain dictionary has "00" there;
    // the second character marks CARMA mode.
    EXPECT_EQ(bytes.substr(26, 2), "01");
    DictionarySettings again;
    SetDictionary back(3, &again, false);  // the saved mode wins
    std::stringstream file(bytes);
    EXPECT_GT(back.readObject(file), 0);
    EXPECT_TRUE(back.isCarmaMode());
    EXPECT_EQ(EntriesOf(back), saved);
    for (int item = 1; item <= 25; ++item) EXPECT_FALSE(back.itemOk(item));
    // The small queue and the signature stay untouched by pruning the restored CARMA levels.
    EXPECT_GT(back.removeSmall(40, false), 0);

    DictionarySettings xmlSettings;
    SetDictionary fromXml(3, &xmlSettings, true);
    std::stringstream xml(XML(d));
    EXPECT_GT(fromXml.readObjectXML(xml), 0);
    EXPECT_EQ(EntriesOf(fromXml), saved);
}

TEST(PersistenceTest, LatticeBuiltDictionaryReadsBackInBothForms) {
    std::unique_ptr<SetDictionary> lattice(Lattice());
    const Entries saved = EntriesOf(*lattice);
    DictionarySettings settings;
    // Created as an ordinary dictionary with counters of no lattice kind; the built state and the
    // descriptor class have to come from the file.
    SetDictionary back(2, &settings, false);
    std::stringstream file(Binary(*lattice));
    EXPECT_EQ(Outcome([&] { return back.readObject(file); }), "ok");
    EXPECT_TRUE(back.isLatticeBuilt());
    EXPECT_EQ(EntriesOf(back), saved);
    // Index 3 of the entry is the list of adjacent items. Had the set {2} been lost, operator[]
    // would create an empty entry and the comparison would fail.
    EXPECT_EQ(std::get<3>(EntriesOf(back)[{2}]), (std::vector<int>{5, 9}));

    DictionarySettings xmlSettings;
    SetDictionary fromXml(2, &xmlSettings, false);
    std::stringstream xml(XML(*lattice));
    EXPECT_EQ(Outcome([&] { return fromXml.readObjectXML(xml); }), "ok");
    EXPECT_TRUE(fromXml.isLatticeBuilt());
    EXPECT_EQ(EntriesOf(fromXml), saved);
}

TEST(PersistenceTest, SavexmlWritesLevelsUpToTheLongestSet) {
    DictionarySettings settings;
    SetDictionary d(4, &settings, false);
    d.defineLevel0(new SetCounter(3, 0));
    d.addSet(Array({1}), new SetCounter(3, 0));
    d.addSet(Array({1, 2, 3}), new SetCounter(2, 0));  // level 2 is empty: level 3 is not saved
    const std::string text = XML(d);
    std::string head = "\n\t<Obj name=\"SetDictionary\">";
    // The seventh value is the longest set length reached without a gap. It is 1 here although a
    // 3-set exists, because level 2 is empty. CorruptSavexmlIsRefused raises this same value above
    // maxLevel.
    for (int v : {0, 4, 1, 3, INT_MAX, 0, 1, 0, 0}) head += "\n\t\t<Int value=\"" + std::to_string(v) + "\"/>";
    head += "\n\t\t<Obj name=\"HashtablePair\">\n\t\t\t<Int value=\"1\"/>\n\t\t\t<Obj name=\"ISCPair\">"
            "\n\t\t\t\t<Obj name=\"ItemSet\">\n\t\t\t\t\t<Int value=\"0\"/>\n\t\t\t\t</Obj>";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Searches for the 3-set's item count followed by its first items, which must not occur
    // anywhere in the text.
    EXPECT_EQ(text.find("<Int value=\"3\"/>\n\t\t\t\t\t<Int value=\"1\"/>\n\t\t\t\t\t<Int value=\"2\""), std::string::npos);
    DictionarySettings s2;
    SetDictionary back(4, &s2, false);
    std::stringstream in(text);
    EXPECT_EQ(Outcome([&] { return back.readObjectXML(in); }), "ok");
    EXPECT_EQ(back.CountSetsOfSize(1), 1);
    EXPECT_EQ(back.CountSetsOfSize(3), 0);
}

TEST(PersistenceTest, MessagesGoToTheirStreams) {
    // Tables and the dictionary report to the standard error stream, sets to the display.
    std::stringstream notTable("XX");
    HashtablePair table(2);
    ErrorCapture errors;
    std::string outcome;
    const std::string shown = displaytest::Captured([&] {
        try {
            // A table with another tag throws, while the set below answers 0 for the same kind of
            // input. The message repeats the two tag characters that were read.
            table.readObject(notTable, kDescPlain);
        } catch (IOException* e) {
            delete e;
            outcome = "IOException";
        }
        std::stringstream notSet("XXXX");
        ItemSet s;
        EXPECT_EQ(s.readObject(notSet), 0);
    });
    EXPECT_EQ(outcome, "IOException");
    EXPECT_EQ(errors.Text(), "Failure reading Hashtable!\ninputStr: XX\n");
    EXPECT_EQ(shown, "Failure reading ItemSet!\n");
}

TEST(PersistenceTest, CorruptBinaryFilesAreRefused) {
    DictionarySettings settings;
    SetDictionary small(2, &settings, false);
    FillSmall(small);
    const std::string good = Binary(small);
    // Offsets into the small dictionary's bytes (DictionaryBytesOfOneSetPerLevel).
    const std::size_t kLevel1 = 28 + 6 + 8 + 10;  // the level-1 table
    // Level 1 starts at 52: header 28, table head 6, empty set 8, counter 10. Its one-item set
    // takes 12 bytes, so level 2 starts at 80. Within a table the set tag is at +6, the item count
    // at +10 and the items at +14; in level 2 the counter follows at +22.
    const std::size_t kLevel2 = kLevel1 + 6 + 12 + 10;
    // Overwrites as many bytes as it is given, so everything behind the patch keeps its offset and
    // only the chosen field changes.
    auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Most cases alter one field. "Set in the wrong level" lowers the item count to 1 and erases
    // the second item, leaving a well-formed one-item set in the level-2 table. "Two pairs of one
    // set" raises the pair count to 2 and repeats the 22 bytes of the level-1 pair, so only the
    // duplicate is at odds with the format.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"dictionary tag", patched(0, "DX")},
        {"larger maxLevel", patched(2, Bytes().Int(3).Str())},
        {"other numberOfFixedSets", patched(22, Bytes().Int(9).Str())},
        {"table tag", patched(kLevel1, "TH")},
        {"negative pair count", patched(kLevel1 + 2, Bytes().Int(-1).Str())},
        {"huge pair count", patched(kLevel1 + 2, Bytes().Int(INT_MAX).Str())},
        {"set tag", patched(kLevel1 + 6, "IS;")},
        {"negative item count", patched(kLevel2 + 10, Bytes().Int(-2).Str())},
        {"huge item count", patched(kLevel2 + 10, Bytes().Int(1 << 30).Str())},
        {"unsorted items", patched(kLevel2 + 14, Bytes().Ints({7, 3}).Str())},
        {"repeated item", patched(kLevel2 + 14, Bytes().Ints({3, 3}).Str())},
        {"set in the wrong level", patched(kLevel2 + 10, Bytes().Ints({1, 3}).Str()).erase(kLevel2 + 18, 4)},
        {"counter tag", patched(kLevel2 + 22, "SX")},
        {"two pairs of one set", good.substr(0, kLevel1 + 2) + Bytes().Int(2).Str() + good.substr(kLevel1 + 6, 22) +
                                     good.substr(kLevel1 + 6)},
    };
    for (const auto& c : cases) {
        DictionarySettings s;
        SetDictionary d(2, &s, false);
        std::stringstream in(c.bytes);
        EXPECT_EQ(Outcome([&] { return d.readObject(in); }), "IOException") << c.what;
    }
    // A cut at every byte.
    for (std::size_t n = 0; n < good.size(); ++n) {
        DictionarySettings s;
        SetDictionary d(2, &s, false);
        std::stringstream in(good.substr(0, n));
        // Either refusal is accepted, 0 or IOException; what matters is that a shortened file
        // never counts as read. The loop stops before the full length, which would succeed.
        EXPECT_NE(Outcome([&] { return d.readObject(in); }), "ok") << n;
    }
    // The lattice form cut at every byte.
    std::unique_ptr<SetDictionary> lattice(Lattice());
    const std::string lsd = Binary(*lattice);
    for (std::size_t n = 0; n < lsd.size(); ++n) {
        DictionarySettings s;
        SetDictionary d(2, &s, false);
        std::stringstream in(lsd.substr(0, n));
        EXPECT_NE(Outcome([&] { return d.readObject(in); }), "ok") << n;
    }
}

TEST(PersistenceTest, CorruptSettingsAreRefusedAndLeaveTheRecord) {
    // The label length is at offset 2, the label at 6 and its zero byte at 9. The cases below cut
    // and join at these offsets, and the length 4 includes the zero byte.
    const std::string good = Bytes()
                                 .Tag("DS")
                                 .Int(4)
                                 .Tag("abc")
                                 .Nul()
                                 .Ints({10, 89, 89, 2879, 23039, 200, 1000, 7, 0})
                                 .Str();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"tag", "SD" + good.substr(2)},
        {"zero length", good.substr(0, 2) + Bytes().Int(0).Str() + good.substr(6)},
        {"length above 4096", good.substr(0, 2) + Bytes().Int(4097).Str() + good.substr(6)},
        {"negative length", good.substr(0, 2) + Bytes().Int(-4).Str() + good.substr(6)},
        {"no NUL", good.substr(0, 9) + "d" + good.substr(10)},
    };
    for (const auto& c : cases) {
        DictionarySettings s;
        // The file holds another label and a limit of 7, so a reader that stored values before it
        // had checked the label would be caught by the two checks after the read.
        s.SetSpillFileName("kept");
        std::stringstream in(c.bytes);
        EXPECT_EQ(Outcome([&] { return s.ReadObject(in); }), "IOException") << c.what;
        EXPECT_STREQ(s.GetSpillFileName(), "kept") << c.what;
        EXPECT_EQ(s.GetMaxInStoreSets(), INT_MAX) << c.what;
    }
    for (std::size_t n = 0; n < good.size(); ++n) {
        DictionarySettings s;
        std::stringstream in(good.substr(0, n));
        // Stricter than the dictionary test: a cut settings record has to throw at every length,
        // including the empty file, and may not answer 0.
        EXPECT_EQ(Outcome([&] { return s.ReadObject(in); }), "IOException") << n;
    }
    DictionarySettings s;
    std::stringstream in(good);
    EXPECT_EQ(Outcome([&] { return s.ReadObject(in); }), "ok");
    EXPECT_STREQ(s.GetSpillFileName(), "abc");
    EXPECT_EQ(s.GetMaxInStoreSets(), 7);
    // The algorithm settings answer 0 for their own tag.
    AssociationAlgorithmSettings algorithm;
    std::stringstream wrong("AAX");
    EXPECT_EQ(Outcome([&] { return algorithm.ReadObject(wrong); }), "zero");
}

TEST(PersistenceTest, CorruptSavexmlIsRefused) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, false);
    d.defineLevel0(new SetCounter(5, 0));
    d.addSet(Array({3}), new SetCounter(4, 1));
    d.addSet(Array({3, 7}), new SetCounter(2, 3));
    const std::string good = XML(d);
    // Changes the first match only, so each pattern has to be specific enough to hit its target
    // first. If the pattern is not found, the expectation fails and replace then throws
    // std::out_of_range, so a changed format cannot leave a case unaltered without notice.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        return s;
    };
    // An item count 2 followed by items 3 and 7 at five tabs occurs only in the two-item set, so
    // the item cases hit that set and not a header value.
    const std::string twoSet = "<Int value=\"2\"/>\n\t\t\t\t\t<Int value=\"3\"/>\n\t\t\t\t\t<Int value=\"7\"/>";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"object name", replaced("\"SetDictionary\"", "\"SetDictionarx\"")},
        {"larger maxLevel", replaced("<Int value=\"3\"/>", "<Int value=\"4\"/>")},
        {"longest set above maxLevel", replaced("\n\t\t<Int value=\"2\"/>\n\t\t<Int value=\"0\"/>",
                                                "\n\t\t<Int value=\"5\"/>\n\t\t<Int value=\"0\"/>")},
        {"table name", replaced("\"HashtablePair\"", "\"Hashtable\"")},
        {"negative pair count", replaced("\"HashtablePair\">\n\t\t\t<Int value=\"1\"/>",
                                         "\"HashtablePair\">\n\t\t\t<Int value=\"-1\"/>")},
        {"huge pair count", replaced("\"HashtablePair\">\n\t\t\t<Int value=\"1\"/>",
                                     "\"HashtablePair\">\n\t\t\t<Int value=\"99999999\"/>")},
        {"negative item count", replaced(twoSet, "<Int value=\"-2\"/>\n\t\t\t\t\t<Int value=\"3\"/>\n\t\t\t\t\t<Int value=\"7\"/>")},
        {"unsorted items", replaced(twoSet, "<Int value=\"2\"/>\n\t\t\t\t\t<Int value=\"7\"/>\n\t\t\t\t\t<Int value=\"3\"/>")},
        {"counter name", replaced("\"SetCounter\"", "\"CarmaSetDescriptor\"")},
    };
    for (const auto& c : cases) {
        DictionarySettings s;
        SetDictionary back(3, &s, false);
        std::stringstream in(c.text);
        EXPECT_EQ(Outcome([&] { return back.readObjectXML(in); }), "IOException") << c.what;
    }
    // A cut at every byte. The end line is read by its first token, so a file that lost only
    // the final '>' still holds every value and reads.
    ASSERT_EQ(good.substr(good.size() - 8), "\n\t</Obj>");
    // The bound n + 1 leaves out the cut that loses just the last character, as that one reads
    // successfully.
    for (std::size_t n = 0; n + 1 < good.size(); ++n) {
        DictionarySettings s;
        SetDictionary back(3, &s, false);
        std::stringstream in(good.substr(0, n));
        EXPECT_NE(Outcome([&] { return back.readObjectXML(in); }), "ok") << n;
    }
}

}  // namespace persistence_test
