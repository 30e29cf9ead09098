/*
 * Checks two kinds of key over item sets: NTSequence, which holds items and their grouping, and
 * PackedSequence, which also holds a start and an end time for each set. Keys are mostly written
 * as text, with a blank between items and a bar between sets; MakeNT and SetArrays turn that text
 * into a key or into int arrays. Results are compared with a key built afresh from the expected
 * text, so the later tests lean on the encoding and equality checked first. The tests share no
 * state.
 */
#include "SeqTestSupport.h"
#include "seqbase/NTSequence.h"
#include "seqbase/Sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nt_sequence_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::MakeNT;
using seqtest::MakeSequence;
using seqtest::SetArrays;
using seqtest::TextOf;

// The pattern holds one bit per item, the first item highest, and the bit is 1 where the item ends
// its set. For <(1 4)(2)(3 5 6)> the bits are 0 1 1 0 0 1, so 16 + 8 + 1 = 25, with one 1 for each
// of the three sets.
TEST(NTSequence, EncodingOfTheExample) {
    const NTSequence s = MakeNT("1 4|2|3 5 6");
    EXPECT_EQ(s.size(), 6);
    EXPECT_EQ(s.getNSets(), 3);
    EXPECT_EQ(s.getPattern(), 25);
    EXPECT_EQ(std::vector<int>(s.getItems(), s.getItems() + 6), (std::vector<int>{1, 4, 2, 3, 5, 6}));
    EXPECT_EQ(s.getSizeOfSet(2), 3);
    // Sets count from 0, so set 3 is one past the end, where these getters answer 0 rather than
    // throw.
    EXPECT_EQ(s.getSizeOfSet(3), 0);
    EXPECT_EQ(s.getItemInSet(1, 0), 4);
    EXPECT_EQ(s.getItemInSet(3, 0), 0);
    EXPECT_EQ(s.getItemIndex(3), 3);
    EXPECT_EQ(s.getItemIndex(9), -1);
    int out[3] = {0, 0, 0};
    s.getSetAsArray(2, out);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{3, 5, 6}));
    std::ostringstream os;
    s.display(os);
    EXPECT_EQ(os.str(), "HashCode  " + std::to_string(s.getHash()) + "\nPattern  25\n<(1 4)(2)(3 5 6)>\n");
}

TEST(NTSequence, ConstructorsAgree) {
    const Sequence sequence = MakeSequence("1 4|2|3 5 6|8");
    const NTSequence fromSequence(&sequence);
    const NTSequence fromArrays = MakeNT("1 4|2|3 5 6|8");
    EXPECT_TRUE(fromSequence == fromArrays);
    EXPECT_EQ(fromSequence.getHash(), fromArrays.getHash());
    const NTSequence withoutLast(sequence, 1);
    EXPECT_TRUE(withoutLast == MakeNT("1 4|2|3 5 6"));
    // An array set starts with its item count: 2, then the items 3 and 9.
    int single[] = {2, 3, 9};
    const NTSequence one(single);
    EXPECT_EQ(one.getPattern(), 1);
    EXPECT_TRUE(one == MakeNT("3 9"));
    NTSequence reused;
    SetArrays arrays("1 4|2|3 5 6|8");
    reused.reuseAs(arrays.sets(), arrays.n());
    EXPECT_TRUE(reused == fromArrays);
    reused.reuseAs(&sequence);
    EXPECT_TRUE(reused == fromArrays);
    const PackedSequence packed(&sequence);
    // Overwrites the value first, so that the next comparison cannot pass on what the previous
    // reuse left behind.
    reused = MakeNT("7");
    reused.reuseAs(&packed);
    EXPECT_TRUE(reused == fromArrays);
    EXPECT_EQ(reused.getHash(), fromArrays.getHash());
}

// A single item hashes to itself and the empty key to 0. Two items are weighted into a sum a, and
// the hash is a shifted left by the pattern, plus a, plus 1.
TEST(NTSequence, SmallHashes) {
    EXPECT_EQ(MakeNT("7").getHash(), 7);
    EXPECT_EQ(NTSequence().getHash(), 0);
    // <(1)(2)> has pattern 3, <(1 2)> pattern 1: a = 9829 + 2 * 9817 = 29463.
    EXPECT_EQ(MakeNT("1|2").getHash(), (29463 << 3) + 29463 + 1);
    EXPECT_EQ(MakeNT("1 2").getHash(), (29463 << 1) + 29463 + 1);
    int two[] = {2, 1, 2};
    double times[] = {0};
    int* sets[] = {two};
    // PackedSequence weights items differently: <(1 2)> gives 59306 + 29653 + 1 = 88960 here, but
    // 58926 + 29463 + 1 = 88390 as an NTSequence.
    EXPECT_EQ(PackedSequence(sets, times, 1).getHash(), ((9887 + 2 * 9883) << 1) + (9887 + 2 * 9883) + 1);
}

// Reads the golden hashes and order that the Python script computed in two's complement.
TEST(NTSequence, HashesAndOrderMatchTheReference) {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqbase_hashes.txt");
    ASSERT_TRUE(in.good());
    std::vector<std::unique_ptr<NTSequence>> sequences;
    std::string line;
    std::vector<int> golden;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "order") {
            int index = 0;
            while (fields >> index) golden.push_back(index);
            continue;
        }
        // The first field, already read as text, is the NTSequence hash; the set sizes and the
        // flat item list follow as comma-separated fields.
        long long packedHash = 0, pattern = 0;
        std::string sizes, items;
        fields >> packedHash >> pattern >> sizes >> items;
        for (char& c : sizes) c = c == ',' ? ' ' : c;
        for (char& c : items) c = c == ',' ? ' ' : c;
        std::istringstream sizeStream(sizes), itemStream(items);
        std::vector<std::vector<int>> sets;
        int m = 0;
        while (sizeStream >> m) {
            std::vector<int> set(1, m);
            for (int i = 0; i < m; ++i) {
                int item = 0;
                itemStream >> item;
                set.push_back(item);
            }
            sets.push_back(set);
        }
        std::vector<int*> pointers;
        std::vector<double> times;
        for (auto& set : sets) {
            pointers.push_back(set.data());
            times.push_back(static_cast<double>(times.size()));
        }
        auto nt = std::make_unique<NTSequence>(pointers.data(), static_cast<int>(pointers.size()));
        const PackedSequence packed(pointers.data(), times.data(), static_cast<int>(pointers.size()));
        ASSERT_EQ(nt->getHash(), std::stoll(first)) << line;
        ASSERT_EQ(packed.getHash(), packedHash) << line;
        ASSERT_EQ(nt->getPattern(), pattern) << line;
        NTSequence reused = MakeNT("1 2 3");
        reused.reuseAs(pointers.data(), static_cast<int>(pointers.size()));
        ASSERT_TRUE(reused == *nt);
        sequences.push_back(std::move(nt));
    }
    // The fixed count keeps a shortened data file from passing with fewer comparisons.
    ASSERT_EQ(sequences.size(), 2000u);
    ASSERT_EQ(golden.size(), sequences.size());
    std::vector<int> order(sequences.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal keys keep their file order under a stable sort, so the golden order must break ties by
    // index too.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return *sequences[a] < *sequences[b]; });
    EXPECT_EQ(order, golden);
}

// Items decide first, so <(0)(5)> comes before <(1)>. A key comes before its own extension, and
// with equal items <(1)(2)> comes before <(1 2)>. Equal keys are not less, as sorting requires.
TEST(NTSequence, OrderOfPairs) {
    struct Case {
        const char* left;
        const char* right;
        bool less;
    } cases[] = {{"", "1", true},   {"1|2", "1 2", true}, {"1 2", "1|2", false}, {"1 2", "1 3", true},
                 {"1", "1|0", true}, {"1|0", "1", false}, {"1|2", "1|2", false}, {"0|5", "1", true}};
    for (const Case& c : cases) EXPECT_EQ(MakeNT(c.left) < MakeNT(c.right), c.less) << c.left << " < " << c.right;
}

// An even position 2k puts the item into set k at its sorted place, keeping duplicates; an odd
// position 2k + 1 makes it a new set before set k, or after the last set. With two sets, 5
// appends, while 4 would need a third set and throws.
TEST(NTSequence, ExtensionCodes) {
    const NTSequence base = MakeNT("1 3|5");
    struct Case {
        int item, position;
        const char* expected;
    } cases[] = {{2, 0, "1 2 3|5"}, {2, 1, "2|1 3|5"}, {2, 3, "1 3|2|5"}, {2, 5, "1 3|5|2"},
                 {2, 2, "1 3|2 5"}, {3, 0, "1 3 3|5"}, {9, 2, "1 3|5 9"}, {0, 0, "0 1 3|5"}};
    // One reused key, assigned each extension in turn from a longer and a shorter value, gives
    // what the constructor gives.
    NTSequence reused = MakeNT("1|2|3|4|5|6");
    for (const Case& c : cases) {
        const NTSequence extended(base, c.item, c.position);
        EXPECT_EQ(TextOf(extended), c.expected) << c.item << "@" << c.position;
        EXPECT_TRUE(extended == MakeNT(c.expected));
        EXPECT_EQ(extended.getHash(), MakeNT(c.expected).getHash());
        reused.assignExtension(base, c.item, c.position);
        EXPECT_TRUE(reused == extended) << c.item << "@" << c.position;
        EXPECT_EQ(reused.getNSets(), extended.getNSets());
        // Shrinks the key to one item, so the next round has to grow it again.
        reused.assignExtension(NTSequence(), c.item, 1);
        EXPECT_EQ(TextOf(reused), std::to_string(c.item));
    }
    EXPECT_THROW(reused.assignExtension(base, 1, 4), std::invalid_argument);
    EXPECT_EQ(TextOf(NTSequence(NTSequence(), 4, 1)), "4");
    EXPECT_THROW(NTSequence(base, 1, 4), std::invalid_argument);
    EXPECT_THROW(NTSequence(base, 1, 7), std::invalid_argument);
    EXPECT_THROW(NTSequence(base, 1, -1), std::invalid_argument);

    NTSequence grown = MakeNT("1 3|5");
    grown.addItemToSet(2, 1);
    EXPECT_TRUE(grown == MakeNT("1 3|2 5"));
    grown.addItemAfterLast(7);
    EXPECT_TRUE(grown == MakeNT("1 3|2 5|7"));
}

// The index k runs through the flat item list across all sets. The result is true just when the
// removed item was alone in its set.
TEST(NTSequence, RemovalCodes) {
    struct Case {
        const char* source;
        int k;
        const char* expected;
        bool vanished;
    } cases[] = {{"1 3|5", 2, "1 3", true}, {"1 3|5", 1, "1|5", false}, {"1 3|5", 0, "3|5", false},
                 {"2|4 6", 0, "4 6", true}, {"1", 0, "", true},        {"1 2|3 4|5", 4, "1 2|3 4", true}};
    for (const Case& c : cases) {
        const NTSequence source = MakeNT(c.source);
        NTSequence result;
        EXPECT_EQ(result.removeItem(c.k, &source), c.vanished) << c.source;
        EXPECT_TRUE(result == MakeNT(c.expected)) << c.source << " - " << c.k << " gave " << TextOf(result);
        // Source and target are the same object here, so removal must work in place.
        NTSequence self = source;
        EXPECT_EQ(self.removeItem(c.k, &self), c.vanished);
        EXPECT_TRUE(self == MakeNT(c.expected));
    }
}

TEST(NTSequence, CreateSequenceGivesTimesOneTwo) {
    std::unique_ptr<Sequence> created(MakeNT("2|4 6").createSequence());
    ASSERT_EQ(created->Length(), 2);
    EXPECT_EQ(created->GetTimeOfTimedItemSet(0), 1.0);
    EXPECT_EQ(created->GetTimeOfTimedItemSet(1), 2.0);
    EXPECT_TRUE(*created == MakeSequence("2|4 6"));
}

TEST(NTSequence, MoreThan31ItemsAreRefused) {
    std::string text = "1";
    for (int i = 2; i <= 32; ++i) text += " " + std::to_string(i);
    EXPECT_THROW(MakeNT(text), std::length_error);
    NTSequence full = MakeNT(text.substr(0, text.rfind(' ')));
    EXPECT_EQ(full.size(), 31);
    EXPECT_THROW(full.addItemAfterLast(1), std::length_error);
    // Position 0 is valid, so it is the 32nd item that causes the throw, with length_error rather
    // than invalid_argument.
    EXPECT_THROW(NTSequence(full, 1, 0), std::length_error);
}

// Each mask bit joins two neighbouring sets, the lowest bit the last pair. Joined sets must fit
// the window from the first start to the last end: mask 1 spans 6 - 2 = 4, too long for 3.9; mask
// 2 spans 2 - 0 = 2, too long for 1.9; mask 3 spans all 6.
TEST(PackedSequence, MergeOkWindows) {
    SetArrays arrays("1|2|3");
    const double starts[] = {0, 2, 5};
    const double ends[] = {0, 2, 6};
    const PackedSequence packed(arrays.sets(), starts, ends, 3);
    struct Case {
        int mask;
        double window;
        bool ok;
    } cases[] = {{3, 5, false}, {2, 5, true}, {1, 5, true}, {0, 0, true}, {3, 6, true}, {1, 3.9, false}, {2, 1.9, false}};
    for (const Case& c : cases) EXPECT_EQ(packed.mergeOk(c.mask, c.window), c.ok) << c.mask << " " << c.window;
    SetArrays single("1 2");
    const double t[] = {0};
    EXPECT_TRUE(PackedSequence(single.sets(), t, 1).mergeOk(7, -1));
}

TEST(PackedSequence, TimesRemovalReuseAndDisplay) {
    SetArrays arrays("1 4|2");
    const double starts[] = {3, 5};
    const double ends[] = {3, 7};
    PackedSequence packed(arrays.sets(), starts, ends, 2);
    std::ostringstream os;
    packed.display(os);
    EXPECT_EQ(os.str(), "HashCode  " + std::to_string(packed.getHash()) + "\nPattern  3\n<(1 4[3,3])(2[5,7])>\n");
    EXPECT_EQ(packed.getTimeForSet(1), std::make_pair(5.0, 7.0));
    PackedSequence removed;
    EXPECT_FALSE(removed.removeItem(1, &packed));
    EXPECT_EQ(TextOf(removed), "1|2");
    EXPECT_EQ(removed.getTimeForSet(1), std::make_pair(5.0, 7.0));
    EXPECT_TRUE(removed.removeItem(0, &packed) == false);
    PackedSequence alone;
    EXPECT_TRUE(alone.removeItem(2, &packed));
    EXPECT_EQ(alone.getNSets(), 1);
    EXPECT_EQ(alone.getTimeForSet(0), std::make_pair(3.0, 3.0));
    PackedSequence copy(packed);
    EXPECT_TRUE(copy == packed);
    // Times take no part in equality, so the copy still equals packed after its first set is
    // moved.
    copy.setTimeForSet({1, 2}, 0);
    EXPECT_TRUE(copy == packed);
    // A Sequence has one time per set, which becomes both start and end: (5, 5), not (5, 7).
    const Sequence sequence = MakeSequence("1 4|2", {3, 5});
    PackedSequence fromSequence(&sequence);
    EXPECT_TRUE(fromSequence == packed);
    EXPECT_EQ(fromSequence.getTimeForSet(1), std::make_pair(5.0, 5.0));
}

}  // namespace nt_sequence_test
