// The casts the scoring roads make once per class: CastTo (one type comparison for the usual
// class, the full cast otherwise) and RememberedCast (the full cast remembered for the class of
// the last object), each answering what dynamic_cast answers for objects of alternating classes,
// for a base part at a non-zero offset, for a class derived from the usual one and for null.
#include "pmmlcore/RememberedCast.h"

#include <gtest/gtest.h>

#include <vector>

namespace remembered_cast_test {

using AkVelmoraScore_820::CastTo;
using AkVelmoraScore_820::RememberedCast;

struct Base {
    virtual ~Base() = default;
    int tag = 0;
};
struct Other {
    virtual ~Other() = default;
    double pad = 0.0;
};
struct Wanted {
    virtual ~Wanted() = default;
    int wanted = 0;
};
// Base at offset 0, Wanted after it.
struct First : Base, Wanted {};
// Base after Other: a pointer to the Base part is not the object's address.
struct Shifted : Other, Base, Wanted {};
// Neither wanted nor shifted.
struct Plain : Base {};
// Derived from First: not the usual class of CastTo<Wanted, First>.
struct Deeper : First {
    long more = 0;
};

TEST(RememberedCastTest, AnswersAsDynamicCastForAlternatingClasses) {
    First first;
    Shifted shifted;
    Plain plain;
    Deeper deeper;
    const std::vector<Base*> objects = {&first, &first, &shifted, &plain, &shifted, &shifted, &deeper,
                                        &first, &plain, &plain,   &deeper, nullptr, &first};
    RememberedCast<Wanted, Base> cast;
    for (Base* object : objects) {
        const Wanted* expected = dynamic_cast<const Wanted*>(static_cast<const Base*>(object));
        EXPECT_EQ(cast(static_cast<const Base*>(object)), expected);
        // The overload for objects that are not const answers the same pointer.
        Wanted* writable = cast(object);
        EXPECT_EQ(writable, expected);
    }
}

TEST(RememberedCastTest, CastToTakesTheUsualClassAndFallsBackForOthers) {
    First first;
    Shifted shifted;
    Plain plain;
    Deeper deeper;
    for (Base* object : std::vector<Base*>{&first, &shifted, &plain, &deeper, nullptr}) {
        EXPECT_EQ((CastTo<Wanted, First>(object)), dynamic_cast<Wanted*>(object));
        EXPECT_EQ(CastTo<First>(object), dynamic_cast<First*>(object));
        EXPECT_EQ(CastTo<const Shifted>(static_cast<const Base*>(object)), dynamic_cast<const Shifted*>(object));
    }
}

} // namespace remembered_cast_test
