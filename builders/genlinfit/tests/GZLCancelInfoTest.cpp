#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLCombinations.h"

#include "DisplayCapture.h"

#include "CancelPollers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gzl_cancel_info_test {

using namespace GZLM_NAMESPACE_800;

// Answers the scripted values in turn (the last one from then on) and counts the questions.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit ScriptedCancel(std::vector<bool> answers) : fvAnswers(std::move(answers)) {}
    bool GetCancel() override {
        const std::size_t at = std::min(fCalls, fvAnswers.size() - 1);
        ++fCalls;
        return fvAnswers[at];
    }
    bool CheckCancel() const override { return false; }
    std::size_t fCalls = 0;
    std::vector<bool> fvAnswers;
};

// Every combination Next gives for the chosen variables of `current` until it answers false.
std::vector<std::vector<int>> Enumerate(GZLCombinations& c, std::vector<int> current, int limit = 100) {
    std::vector<std::vector<int>> out;
    while (static_cast<int>(out.size()) < limit && c.Next(current))
        out.push_back(current);
    return out;
}

TEST(GZLCancelInfoTest, WithoutQueryObjectOnlyItsOwnMark) {
    GZLCancelInfo info(nullptr);
    EXPECT_FALSE(info.IsCancel());
    EXPECT_FALSE(info.IsCancel());
    info.SetCancel();
    EXPECT_TRUE(info.IsCancel());
}

// The host's thread sets the mark (the algorithm's Cancel) while pollers on other threads keep
// asking a host object that answers false: every poller sees the cancel, and no false answer
// undoes the mark.
TEST(GZLCancelInfoTest, MarkSetFromAnotherThreadReachesEveryPoller) {
    aktest::NeverCancel never;
    GZLCancelInfo info(&never);
    EXPECT_EQ(aktest::PollersThatSawACancelFromAnotherThread(info), std::vector<char>(4, 1));
    EXPECT_TRUE(info.IsCancel());
}

TEST(GZLCancelInfoTest, AsksUntilTrueThenRemembers) {
    ScriptedCancel host({false, false, true, false});
    GZLCancelInfo info(&host);
    EXPECT_FALSE(info.IsCancel());
    EXPECT_FALSE(info.IsCancel());
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(host.fCalls, 3u);
    // The host would now answer false; the mark keeps the cancel and the host is not asked.
    EXPECT_TRUE(info.IsCancel());
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(host.fCalls, 3u);
}

TEST(GZLCancelInfoTest, OwnMarkSparesTheQuestion) {
    ScriptedCancel host({false});
    GZLCancelInfo info(&host);
    info.SetCancel();
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(host.fCalls, 0u);
}

// Lists of sizes 2 and 3, the second turning fastest; values come from the lists, not positions.
TEST(GZLCombinationsTest, OdometerOverTwoLists) {
    const std::vector<std::vector<int>> lists = {{10, 11}, {5, 7, 9}};
    GZLCombinations c;
    ASSERT_TRUE(c.Set(&lists, {0, 1}));
    EXPECT_EQ(c.GetNCombinations(), 6.0);
    const std::vector<std::vector<int>> want = {{10, 5}, {10, 7}, {10, 9}, {11, 5}, {11, 7}, {11, 9}};
    std::vector<int> current(2, -1);
    for (const std::vector<int>& w : want) {
        ASSERT_TRUE(c.Next(current));
        EXPECT_EQ(current, w);
    }
    EXPECT_FALSE(c.Next(current));
    EXPECT_FALSE(c.Next(current));
    // Reset starts over at the first combination.
    c.Reset();
    ASSERT_TRUE(c.Next(current));
    EXPECT_EQ(current, want[0]);
}

// The chosen order decides which variable turns fastest; other positions are left alone.
TEST(GZLCombinationsTest, ChosenOrderAndUntouchedPositions) {
    const std::vector<std::vector<int>> lists = {{0, 1}, {4}, {2, 3}};
    GZLCombinations c;
    ASSERT_TRUE(c.Set(&lists, {2, 0}));
    EXPECT_EQ(Enumerate(c, {-1, 99, -1}),
              (std::vector<std::vector<int>>{{0, 99, 2}, {1, 99, 2}, {0, 99, 3}, {1, 99, 3}}));
}

struct SetCase {
    const char* name;
    std::vector<int> chosen;
    std::vector<int> excluded;
    bool ok;
    double nCombinations;
    int nEnumerated;
};

TEST(GZLCombinationsTest, SetTable) {
    const std::vector<std::vector<int>> lists = {{0, 1, 2}, {0, 1}, {7}};
    const SetCase cases[] = {
        {"both chosen", {0, 1}, {}, true, 6.0, 6},
        {"one excluded", {0, 1}, {1}, true, 3.0, 3},
        {"all excluded", {0, 1}, {0, 1}, true, 1.0, 1},
        {"none chosen", {}, {}, true, 1.0, 1},
        {"single-category list", {2}, {}, true, 1.0, 1},
        {"chosen twice", {1, 1}, {}, true, 4.0, 4},
        {"index equal to the list count", {0, 3}, {}, false, 1.0, 1},
        {"negative index", {-1}, {}, false, 1.0, 1},
    };
    for (const SetCase& k : cases) {
        SCOPED_TRACE(k.name);
        GZLCombinations c;
        EXPECT_EQ(c.Set(&lists, k.chosen, k.excluded), k.ok);
        EXPECT_EQ(c.GetNCombinations(), k.nCombinations);
        EXPECT_EQ(static_cast<int>(Enumerate(c, std::vector<int>(3, 0)).size()), k.nEnumerated);
    }
}

TEST(GZLCombinationsTest, NullListsAndEmptyList) {
    GZLCombinations c;
    EXPECT_FALSE(c.Set(nullptr, {0}));
    const std::vector<std::vector<int>> lists = {{1, 2}, {}};
    ASSERT_TRUE(c.Set(&lists, {0, 1}));
    EXPECT_EQ(c.GetNCombinations(), 0.0);
    std::vector<int> current = {-1, -1};
    EXPECT_FALSE(c.Next(current));
    EXPECT_FALSE(c.Next(current));
}

// A varying variable beyond `current` makes an answer false when that variable is to be
// written; the other variables are still written.
TEST(GZLCombinationsTest, VariableOutsideCurrent) {
    const std::vector<std::vector<int>> lists = {{0, 1}, {5, 6}};
    GZLCombinations c;
    ASSERT_TRUE(c.Set(&lists, {1, 0}));
    std::vector<int> current = {-1};
    EXPECT_FALSE(c.Next(current));   // both written at the start
    EXPECT_EQ(current[0], 0);
    EXPECT_TRUE(c.Next(current));    // only variable 0 moves
    EXPECT_EQ(current[0], 1);
    EXPECT_FALSE(c.Next(current));   // variable 1 moves, variable 0 restarts
    EXPECT_EQ(current[0], 0);
    EXPECT_TRUE(c.Next(current));
    EXPECT_EQ(current[0], 1);
    EXPECT_FALSE(c.Next(current));   // done
}

TEST(GZLCombinationsTest, CopyContinuesIndependently) {
    const std::vector<std::vector<int>> lists = {{0, 1, 2}};
    GZLCombinations a;
    ASSERT_TRUE(a.Set(&lists, {0}));
    std::vector<int> current(1);
    ASSERT_TRUE(a.Next(current));
    GZLCombinations b = a;
    ASSERT_TRUE(a.Next(current));
    ASSERT_TRUE(a.Next(current));
    EXPECT_FALSE(a.Next(current));
    ASSERT_TRUE(b.Next(current));
    EXPECT_EQ(current[0], 1);
}

TEST(GZLCombinationsTest, DisplayNamesItsMembers) {
    const std::vector<std::vector<int>> lists = {{0, 1}, {0, 1, 2}};
    GZLCombinations c;
    ASSERT_TRUE(c.Set(&lists, {1}));
    const std::string text = displaytest::Captured([&] { c.Display(); });
    EXPECT_NE(text.find("GZLCombinations display start"), std::string::npos);
    EXPECT_NE(text.find("fNFreeVars"), std::string::npos);
    EXPECT_NE(text.find("fbReset"), std::string::npos);
    EXPECT_NE(text.find("GZLCombinations display end"), std::string::npos);
}

}  // namespace gzl_cancel_info_test
