/*
 * Checks a list that keeps test statistics, L matrices, row indices and statuses as four separate
 * sequences, each read by index. The tests go from an empty list, through appends that leave the
 * sequences at different lengths, to the order of the printed dump. An index past the end of one
 * sequence yields null there, even when the other sequences have an entry at that index.
 */
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkLsqStatus.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

namespace ReVero_820 {
namespace ak_model_test_stats_test {

using AkCommon_820::AkStatus;

TEST(AkModelTestStatsTest, NewListIsEmpty) {
    const AkModelTestStats list;
    EXPECT_EQ(list.GetNTests(), 0);
    EXPECT_EQ(list.GetTestStats(0), nullptr);
    EXPECT_EQ(list.GetLMatrix(0), nullptr);
    EXPECT_EQ(list.GetRowIndices(0), nullptr);
    EXPECT_EQ(list.GetStatus(0), nullptr);
}

TEST(AkModelTestStatsTest, SequencesGrowIndependentlyAndHoldCopies) {
    AkModelTestStats list;
    AkTestStats t;
    t.SetWald(3.5);
    AkRectMatrix l(1, 2, true);
    l.SetElem(0, 1, 4.0);
    list.AddTestStatsAndLMatrixAndStatus(&t, l, AkStatus(AkLsqStatus::kNothingToTest, true));
    // Changing the originals leaves the stored copies.
    t.SetWald(9.0);
    l.SetElem(0, 1, -1.0);
    EXPECT_EQ(list.GetNTests(), 1);
    ASSERT_NE(list.GetStatus(0), nullptr);
    EXPECT_EQ(list.GetStatus(0)->GetErrorCode(), 321);
    EXPECT_TRUE(list.GetStatus(0)->IsWarning());
    EXPECT_EQ(list.GetRowIndices(0), nullptr);
    EXPECT_EQ(list.GetTestStats(0)->GetWald(), 3.5);
    EXPECT_EQ(list.GetLMatrix(0)->GetElem(0, 1), 4.0);
    EXPECT_EQ(list.GetTestStats(-1), nullptr);
    EXPECT_EQ(list.GetTestStats(list.GetNTests()), nullptr);

    // Earlier pointers survive later appends.
    const AkTestStats* first = list.GetTestStats(0);
    // Forty more appends give 41 tests and matrices, last index 40, while the status sequence
    // stays at one entry. Elements held by value in a growing contiguous array would move here and
    // leave `first` dangling.
    for (int i = 0; i < 40; ++i) list.AddTestStatsAndLMatrix(&t, l);
    // The first row-index vector lands at index 0 although 41 tests already exist: position
    // follows the sequence's own length, not the latest test.
    list.AddRowIndices({1, 3});
    EXPECT_EQ(first, list.GetTestStats(0));
    EXPECT_EQ(first->GetWald(), 3.5);
    EXPECT_EQ(list.GetNTests(), 41);
    EXPECT_EQ(*list.GetRowIndices(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetRowIndices(1), nullptr);
    EXPECT_EQ(list.GetStatus(1), nullptr);
    EXPECT_NE(list.GetLMatrix(40), nullptr);

    list.AddTestStats(AkTestStats());
    list.AddLMatrix(AkRectMatrix());
    // This is only the second status, so it is read at index 1, while the test added just above is
    // number 42.
    list.AddStatus(AkStatus());
    EXPECT_EQ(list.GetNTests(), 42);
    EXPECT_TRUE(list.GetStatus(1)->IsOK());
}

TEST(AkModelTestStatsTest, DisplayListsEverySequence) {
    AkModelTestStats list;
    AkTestStats t;
    list.AddTestStatsAndLMatrixAndStatus(&t, AkRectMatrix(1, 1, true), AkStatus());
    list.AddRowIndices({7});
    const std::string text = displaytest::Captured([&] { list.Display(); });
    const char* expected[] = {"Start of AkModelTestStats display", "Number of test statistics objects = 1",
                              "Test statistics for this effect", "Number of computed L matrices = 1",
                              "L matrix for this effect", "Number of vectors of row indices = 1",
                              "Vector of row indices for this effect", "End of AkModelTestStats display"};
    // Each search starts at the previous match, so the texts must appear in this order, not merely
    // be present.
    std::size_t at = 0;
    for (const char* e : expected) {
        const std::size_t pos = text.find(e, at);
        ASSERT_NE(pos, std::string::npos) << e;
        at = pos;
    }
}

}  // namespace ak_model_test_stats_test
} // namespace ReVero_820
