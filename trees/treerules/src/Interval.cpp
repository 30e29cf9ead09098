/*
 * Tests whether a value lies in a range, and whether the range holds no value at all; each end may
 * be unbounded, open or closed, giving an end a value also bounds it, and an unbounded end
 * excludes nothing.
 */
#include "treerules/Interval.h"

namespace TreeOut_800 {

void Interval::SetLeftEnd(const mdt_800::Value& value) {
    fLeft = value;
    SetBoundedLeft(true);
}

void Interval::SetRightEnd(const mdt_800::Value& value) {
    fRight = value;
    SetBoundedRight(true);
}

int Interval::Compare(const mdt_800::Value& a, const mdt_800::Value& b) {
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

bool Interval::Contains(const mdt_800::Value& value) const {
    if (IsBoundedLeft()) {
        const int c = Compare(value, fLeft);
        if (c < 0 || (c == 0 && IsOpenLeft())) return false;
    }
    if (IsBoundedRight()) {
        const int c = Compare(value, fRight);
        if (c > 0 || (c == 0 && IsOpenRight())) return false;
    }
    return true;
}

bool Interval::IsEmpty() const {
    if (!IsBoundedLeft() || !IsBoundedRight()) return false;
    const int c = Compare(fLeft, fRight);
    return c > 0 || (c == 0 && (IsOpenLeft() || IsOpenRight()));
}

void Interval::Empty() {
    // Equal ends with the left one open make IsEmpty true, even if an end was unbounded before.
    fLeft = fRight;
    SetBoundedLeft(true);
    SetBoundedRight(true);
    SetOpenLeft(true);
}

} // namespace TreeOut_800
