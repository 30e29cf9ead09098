// MadeOnFirstUse: readers of a part never written see one empty part shared by every object; the
// first write makes the object's own part, which later writes and reads find with what was put in.
#include "pmmlcore/MadeOnFirstUse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace made_on_first_use_test {

using AkVelmoraScore_820::MadeOnFirstUse;

TEST(MadeOnFirstUse, ReadersShareOneEmptyPartUntilTheFirstWrite) {
    MadeOnFirstUse<std::vector<int>> a, b;
    EXPECT_EQ(a.IfMade(), nullptr);
    EXPECT_TRUE(a.Get().empty());
    // Reading makes nothing: both objects see the same empty part.
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_EQ(a.IfMade(), nullptr);

    a.Own().push_back(7);
    ASSERT_NE(a.IfMade(), nullptr);
    EXPECT_EQ(&a.Get(), a.IfMade());
    EXPECT_EQ(a.Get(), std::vector<int>{7});
    // The other object and the shared empty part are untouched.
    EXPECT_EQ(b.IfMade(), nullptr);
    EXPECT_TRUE(b.Get().empty());
    EXPECT_NE(&a.Get(), &b.Get());
}

TEST(MadeOnFirstUse, ThePartIsMadeOnceAndKeptWithItsRoom) {
    MadeOnFirstUse<std::vector<int>> part;
    std::vector<int>& first = part.Own();
    first.assign(100, 1);
    const std::size_t room = first.capacity();
    first.clear();
    std::vector<int>& again = part.Own();
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(part.Get().empty());
    EXPECT_EQ(part.Get().capacity(), room);
}

TEST(MadeOnFirstUse, AMovedPartGoesWithItsObject) {
    MadeOnFirstUse<std::string> from;
    from.Own() = "kept";
    const std::string* made = from.IfMade();
    MadeOnFirstUse<std::string> to(std::move(from));
    EXPECT_EQ(to.IfMade(), made);
    EXPECT_EQ(to.Get(), "kept");
    const MadeOnFirstUse<std::string>& readOnly = to;
    EXPECT_EQ(readOnly.IfMade(), made);
}

}  // namespace made_on_first_use_test
