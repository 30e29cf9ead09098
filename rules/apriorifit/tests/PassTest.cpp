// The Apriori enumeration steps.
#include "apriorifit/AprioriTransactionManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ASSOC_NAMESPACE_800;

namespace {

OrderedArray Positions(const std::vector<int>& v) {
    OrderedArray a(4, 2);
    for (int x : v) a.add(x);
    return a;
}

std::vector<int> Of(const OrderedArray& a) { return std::vector<int>(a.getData(), a.getData() + a.getSize()); }

} // namespace

TEST(AprioriSteps, BumpAndBigBumpAdvanceAsTabled) {
    struct Case {
        std::vector<int> from;
        int last;
        bool big;
        bool end;
        std::vector<int> to;
    };
    const Case cases[] = {
        {{2, 3}, 3, false, true, {2, 3}},
        {{0, 3}, 3, false, false, {1, 2}},
        {{1, 3}, 3, false, false, {2, 3}},
        {{0, 1, 2}, 4, false, false, {0, 1, 3}},
        {{0, 1, 2}, 4, true, false, {0, 2, 3}}, // past every (0, 1, x)
        {{0, 3, 4}, 4, true, false, {1, 2, 3}},
        {{2, 3, 4}, 4, true, true, {2, 3, 4}},
        {{1, 2, 4}, 4, true, false, {1, 3, 4}},
        {{3}, 3, false, true, {3}},
        {{0}, 3, true, true, {0}},
    };
    for (const Case& c : cases) {
        OrderedArray p = Positions(c.from);
        const bool end = c.big ? AprioriTransactionManager::bigBump(p, c.last) : AprioriTransactionManager::bump(p, c.last);
        EXPECT_EQ(end, c.end);
        if (!c.end) {
            EXPECT_EQ(Of(p), c.to);
        }
    }
}
