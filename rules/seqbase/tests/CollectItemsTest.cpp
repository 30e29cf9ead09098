/*
 * Checks how CollectItems numbers the distinct items, item sets and sequences taken from a
 * dictionary or from rules. Ids start at 1 and follow sort order, and -1 marks an unknown item. In
 * the texts a space joins items of one set and a bar starts the next set.
 */
#include "DisplayCapture.h"
#include "SeqTestSupport.h"
#include "seqbase/CollectItems.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace collect_items_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::Add;
using seqtest::MakeSequence;

// Flattens the item set map into text and id pairs in map order, checking on the way that
// collected sets carry time 0.
std::vector<std::pair<std::string, int>> Itemsets(const CollectItems& c) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& entry : c.GetUniqItemsets()) {
        std::string text;
        for (const int* it = entry.first.Begin(); it != entry.first.End(); ++it)
            text += (text.empty() ? "" : " ") + std::to_string(*it);
        EXPECT_EQ(entry.first.GetTime(), 0.0);
        out.emplace_back(text, entry.second);
    }
    return out;
}

TEST(CollectItems, FromADictionary) {
    SequenceDictionary d(4);
    for (const char* text : {"3", "7", "3 7", "3|7"}) Add(d, text, 0, 0, 1);
    const CollectItems c(&d);
    EXPECT_EQ(c.GetUniqItems(), (std::map<int, int>{{3, 1}, {7, 2}}));
    // The set {3, 7} sorts between {3} and {7}, hence id 2.
    EXPECT_EQ(Itemsets(c), (std::vector<std::pair<std::string, int>>{{"3", 1}, {"3 7", 2}, {"7", 3}}));
    // Four added sequences plus the empty one in level 0.
    EXPECT_EQ(c.GetNSequences(), 5);
    EXPECT_TRUE(c.GetUniqSequences().empty());
    EXPECT_EQ(c.IndexOfUniqItem(4), -1);
    TimedItemSet late;
    const int items[] = {3, 7};
    late.AddAllItems(items, 2, 9.0);
    // The time of 9.0 does not matter, because the ordering of item sets ignores it.
    EXPECT_EQ(c.IndexOfUniqItemset(late), 2);
}

TEST(CollectItems, FromRules) {
    std::vector<SeqAssociationRule> rules = {
        SeqAssociationRule(MakeSequence("1"), MakeSequence("2"), 0.3, 0.5, 0.6, 1),
        SeqAssociationRule(MakeSequence("1"), MakeSequence("3"), 0.2, 0.3, 0.5, 1)};
    const CollectItems c(rules);
    // Both rules share "1", so it counts once beside "2", "3" and the two joined sequences.
    EXPECT_EQ(c.GetNSequences(), 5);
    std::vector<std::string> order;
    for (const auto& entry : c.GetUniqSequences()) order.push_back(seqtest::TextOf(NTSequence(&entry.first)));
    EXPECT_EQ(order, (std::vector<std::string>{"1", "1|2", "1|3", "2", "3"}));
    EXPECT_EQ(c.IndexOfUniqSequence(MakeSequence("1|3", {5, 6})), 3);
    EXPECT_EQ(Itemsets(c), (std::vector<std::pair<std::string, int>>{{"1", 1}, {"2", 2}, {"3", 3}}));

    // With a last argument of 0 both sides fall into one set, giving "1 2" where 1 gave "1|2".
    std::vector<SeqAssociationRule> current = {SeqAssociationRule(MakeSequence("1"), MakeSequence("2"), 0, 0, 0, 0)};
    const CollectItems joined(current);
    EXPECT_EQ(joined.IndexOfUniqSequence(MakeSequence("1 2")), 2);
    EXPECT_EQ(Itemsets(joined), (std::vector<std::pair<std::string, int>>{{"1", 1}, {"1 2", 2}, {"2", 3}}));

    std::vector<SeqAssociationRule> none;
    const CollectItems empty(none);
    EXPECT_EQ(empty.GetNSequences(), 0);
    EXPECT_EQ(empty.GetNUniqItems(), 0);
    EXPECT_EQ(empty.GetNUniqItemsets(), 0);
}

TEST(CollectItems, Display) {
    std::vector<SeqAssociationRule> rules = {SeqAssociationRule(MakeSequence("1"), MakeSequence("2"), 0, 0, 0, 1)};
    const CollectItems c(rules);
    std::ostringstream os;
    const std::string shown = displaytest::Captured([&] { c.Display(os); });
    // Sets and sequences print themselves to the shared display stream, so the text in os has
    // nothing before the comma in their pairs.
    EXPECT_EQ(os.str(), "N of items = 2\n(item,id) pairs: ((1,1),(2,2))\nN of item sets = 2\n(itemset,id) pairs: ((,1),(,2))\n"
                        "N of sequences = 3\n(sequence,id) pairs: ((,1)(,2)(,3))\n");
    EXPECT_EQ(shown, "(1[0])(2[0])<(1[1])>\n<(1[1])(2[1])>\n<(2[1])>\n");
}

}  // namespace collect_items_test
