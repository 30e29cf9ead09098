/*
 * Checks a collector that keeps warnings in two lists and, separately, parameter values filed
 * under a warning's code. A destination number picks the first list, the second or both, and each
 * list drops duplicates on its own by comparing the full status. Parameters follow another rule:
 * they are looked up by code alone and repeated additions are appended. GetParameters returns a
 * reference to one buffer that each call refills, so a result has to be read before the next
 * query. Merging one collector into another combines these rules.
 */
#include "statbase/core/AkWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ak_warnings_test {

using namespace AkCommon_820;

// Builds a warning whose first detail can vary, which gives statuses with equal codes that are
// still not duplicates.
AkStatus Warning(long code, long d0 = 0) {
    AkStatus s(code, true);
    s.SetDiscreteDatum(0, d0);
    return s;
}

// Reduces a list to its codes in stored order, so one comparison covers both content and insertion
// order.
std::vector<long> Codes(const std::vector<AkStatus>& list) {
    std::vector<long> codes;
    for (const AkStatus& s : list)
        codes.push_back(s.GetErrorCode());
    return codes;
}

TEST(AkWarnings, DestinationsAndDuplicates) {
    AkWarnings w;
    const AkStatus s = Warning(10);
    w.AddWarning(s, AkWarnings::FIRST_LIST);
    // The same status for the same list a second time is dropped.
    w.AddWarning(s, AkWarnings::FIRST_LIST);
    EXPECT_EQ(w.GetWarnings(true).size(), 1u);
    EXPECT_TRUE(w.GetWarnings(false).empty());

    // Both lists: the first already has it, so only the second grows.
    w.AddWarning(s, AkWarnings::BOTH_LISTS);
    EXPECT_EQ(w.GetWarnings(true).size(), 1u);
    EXPECT_EQ(w.GetWarnings(false).size(), 1u);

    // A plain number works as a destination; anything but 0 and 1 means both lists.
    w.AddWarning(Warning(11), 1);
    w.AddWarning(Warning(12), 7);
    w.AddWarning(Warning(13), -1);
    EXPECT_EQ(Codes(w.GetWarnings(true)), (std::vector<long>{10, 12, 13}));
    EXPECT_EQ(Codes(w.GetWarnings(false)), (std::vector<long>{10, 11, 12, 13}));
}

TEST(AkWarnings, OnlyWarningsAreKept) {
    AkWarnings w;
    // Destinations 0, 1 and 2 cover the first list, the second and both; an OK status and an error
    // must be ignored in each case.
    for (int d : {0, 1, 2}) {
        w.AddWarning(AkStatus(), d);
        w.AddWarning(AkStatus(5, false), d);
    }
    // Without a destination the statuses go to the first list, and the second warning 7 is dropped
    // as a duplicate.
    w.AddWarnings(std::vector<AkStatus>{AkStatus(6, false), Warning(7), AkStatus(), Warning(7)});
    EXPECT_EQ(Codes(w.GetWarnings(true)), (std::vector<long>{7}));
    EXPECT_TRUE(w.GetWarnings(false).empty());
}

TEST(AkWarnings, DuplicateTestCoversEveryDetail) {
    // Each variant differs from the base in exactly one detail and must be kept.
    AkWarnings w;
    const AkStatus base = Warning(20);
    w.AddWarning(base, 0);
    std::vector<AkStatus> variants;
    // Three slots with one discrete and one scale variant each, plus the variant with another
    // code, make 7; with the base the list holds 8.
    for (unsigned i = 0; i < 3; ++i) {
        AkStatus d = base;
        d.SetDiscreteDatum(i, 1);
        variants.push_back(d);
        AkStatus r = base;
        r.SetScaleDatum(i, 0.5);
        variants.push_back(r);
    }
    variants.push_back(Warning(21));
    for (const AkStatus& v : variants)
        w.AddWarning(v, 0);
    ASSERT_EQ(w.GetWarnings(true).size(), 1u + variants.size());
    // The base sits at index 0, so variant i is found at i + 1.
    for (size_t i = 0; i < variants.size(); ++i)
        EXPECT_EQ(w.GetWarnings(true)[i + 1], variants[i]) << "variant " << i;

    // Adding them all again changes nothing.
    for (const AkStatus& v : variants)
        w.AddWarning(v, 0);
    EXPECT_EQ(w.GetWarnings(true).size(), 1u + variants.size());
}

TEST(AkWarnings, ParametersAreKeyedByCode) {
    AkWarnings w;
    // These three statuses are unequal but share code 30, so their parameters end up in one entry
    // in the order of adding.
    const AkStatus a = Warning(30, 1);
    const AkStatus b = Warning(30, 2);  // same code, other detail
    const AkStatus error(30, false);    // same code, error severity
    EXPECT_FALSE(w.HasParameter(a));
    EXPECT_TRUE(w.AddParameter(a, 4));
    EXPECT_TRUE(w.AddParameter(b, 2.5));
    EXPECT_TRUE(w.AddParameter(error, std::string("LOGIT")));
    EXPECT_TRUE(w.HasParameter(b));
    EXPECT_FALSE(w.HasParameter(Warning(31)));

    const std::vector<AkWarnings::AkParameterValue>& p = w.GetParameters(error);
    ASSERT_EQ(p.size(), 3u);
    // The type numbers are 0 for integer, 1 for real and 2 for text.
    EXPECT_EQ(p[0].GetType(), 0);
    EXPECT_EQ(p[0].ToInteger(), 4);
    EXPECT_EQ(p[1].GetType(), 1);
    EXPECT_EQ(p[1].ToDouble(), 2.5);
    EXPECT_EQ(p[2].GetType(), 2);
    EXPECT_EQ(p[2].ToString(), "LOGIT");

    // The result buffer is shared: asking for a code without parameters empties it.
    const std::vector<AkWarnings::AkParameterValue>& q = w.GetParameters(Warning(31));
    EXPECT_EQ(&p, &q);
    EXPECT_TRUE(q.empty());
    w.AddParameter(Warning(32), std::string("x"));
    // The result is read through the earlier reference p: the refill must replace the old content,
    // leaving just the one value of code 32.
    w.GetParameters(Warning(32));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].ToString(), "x");
}

TEST(AkWarnings, ParameterValueKeepsOtherFields) {
    AkWarnings::AkParameterValue p;
    EXPECT_EQ(p.GetType(), 0);
    EXPECT_EQ(p.ToInteger(), 0);
    EXPECT_EQ(p.ToDouble(), 0.0);
    EXPECT_EQ(p.ToString(), "");
    // Each SetValue writes the field of its own kind and switches the type; the fields of the
    // other kinds keep their last values.
    p.SetValue(7);
    p.SetValue(1.5);
    p.SetValue(std::string("t"));
    EXPECT_EQ(p.GetType(), 2);
    EXPECT_EQ(p.ToInteger(), 7);
    EXPECT_EQ(p.ToDouble(), 1.5);
    p.SetValue(3);
    EXPECT_EQ(p.GetType(), 0);
    EXPECT_EQ(p.ToString(), "t");
    // A copy takes the type and all three fields, including those the type does not currently
    // point to.
    AkWarnings::AkParameterValue copy = p;
    EXPECT_EQ(copy.GetType(), 0);
    EXPECT_EQ(copy.ToInteger(), 3);
    EXPECT_EQ(copy.ToDouble(), 1.5);
    EXPECT_EQ(copy.ToString(), "t");
}

TEST(AkWarnings, ClearWarningsEmptiesOnlyTheFirstList) {
    AkWarnings w;
    // Destination 2 puts the warning in both lists, so clearing the first can be told apart from
    // clearing everything.
    w.AddWarning(Warning(40), 2);
    w.AddParameter(Warning(40), 1);
    w.ClearWarnings();
    EXPECT_TRUE(w.GetWarnings(true).empty());
    EXPECT_EQ(Codes(w.GetWarnings(false)), (std::vector<long>{40}));
    EXPECT_TRUE(w.HasParameter(Warning(40)));
    EXPECT_EQ(w.GetParameters(Warning(40)).size(), 1u);
}

TEST(AkWarnings, MergeKeepsOwnParametersAndAppendsNewLists) {
    AkWarnings mine;
    mine.AddWarning(Warning(1), 0);
    mine.AddWarning(Warning(2), 1);
    // Code 7 gets parameters on both sides, which shows which side wins in the merge.
    mine.AddParameter(Warning(7), 1);

    AkWarnings other;
    other.AddWarning(Warning(3), 0);
    // This puts warning 1 in both lists of the other collector: it is a duplicate for the first
    // list here but new for the second.
    other.AddWarning(Warning(1), 2);
    other.AddWarning(Warning(4), 1);
    other.AddParameter(Warning(9), std::string("nine"));
    other.AddParameter(Warning(7), std::string("x"));
    other.AddParameter(Warning(7), std::string("y"));
    other.AddParameter(Warning(8), 8.5);

    // Each list is merged into its counterpart. The first, {1}, receives 3 and skips 1; the
    // second, {2}, receives 1 and 4.
    mine.AddWarnings(other);
    EXPECT_EQ(Codes(mine.GetWarnings(true)), (std::vector<long>{1, 3}));
    EXPECT_EQ(Codes(mine.GetWarnings(false)), (std::vector<long>{2, 1, 4}));

    // Code 7 already has a parameter here, so the other side's two texts are not taken over; codes
    // 8 and 9 are new and come across whole.
    const auto& p7 = mine.GetParameters(Warning(7));
    ASSERT_EQ(p7.size(), 1u);
    EXPECT_EQ(p7[0].GetType(), 0);
    EXPECT_EQ(p7[0].ToInteger(), 1);
    // This call refills the buffer that p7 also refers to, so the checks on p7 have to come first.
    const auto& p8 = mine.GetParameters(Warning(8));
    ASSERT_EQ(p8.size(), 1u);
    EXPECT_EQ(p8[0].ToDouble(), 8.5);
    const auto& p9 = mine.GetParameters(Warning(9));
    ASSERT_EQ(p9.size(), 1u);
    EXPECT_EQ(p9[0].ToString(), "nine");

    // Merging a collection into itself changes nothing.
    mine.AddWarnings(mine);
    EXPECT_EQ(mine.GetWarnings(true).size(), 2u);
    EXPECT_EQ(mine.GetWarnings(false).size(), 3u);
    EXPECT_EQ(mine.GetParameters(Warning(7)).size(), 1u);
    // The other collection is untouched by the merge.
    EXPECT_EQ(other.GetParameters(Warning(7)).size(), 2u);
}

}  // namespace ak_warnings_test
