#ifndef TREERULES_INTERVAL_H
#define TREERULES_INTERVAL_H

#include <cstdint>

#include "treemeta/Value.h"

namespace TreeOut_800 {

// A range of predictor values with two ends, each open or closed and bounded or not. A default
// interval is open and unbounded at both ends: it contains every value.
class Interval {
public:
    Interval() = default;

    const mdt_800::Value& GetLeftEnd() const { return fLeft; }
    const mdt_800::Value& GetRightEnd() const { return fRight; }
    bool IsOpenLeft() const { return (fLeftFlags & kOpen) != 0; }
    bool IsOpenRight() const { return (fRightFlags & kOpen) != 0; }
    bool IsBoundedLeft() const { return (fLeftFlags & kBounded) != 0; }
    bool IsBoundedRight() const { return (fRightFlags & kBounded) != 0; }

    // Copies the value and marks that end bounded; its openness stays.
    void SetLeftEnd(const mdt_800::Value& value);
    void SetRightEnd(const mdt_800::Value& value);
    void SetBoundedLeft(bool on) { Set(fLeftFlags, kBounded, on); }
    void SetBoundedRight(bool on) { Set(fRightFlags, kBounded, on); }
    void SetOpenLeft(bool on) { Set(fLeftFlags, kOpen, on); }
    void SetOpenRight(bool on) { Set(fRightFlags, kOpen, on); }

    // -1, 0 or 1 as a is below, equal to or above b.
    static int Compare(const mdt_800::Value& a, const mdt_800::Value& b);
    bool Contains(const mdt_800::Value& value) const;
    // Both ends bounded and left above right, or equal with an open end.
    bool IsEmpty() const;
    // Makes the interval empty: the left value becomes the right one, both bounded, left open.
    void Empty();

private:
    static constexpr std::uint32_t kOpen = 1;
    static constexpr std::uint32_t kBounded = 2;
    static void Set(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    mdt_800::Value fLeft;
    mdt_800::Value fRight;
    std::uint32_t fLeftFlags = kOpen;
    std::uint32_t fRightFlags = kOpen;
};

} // namespace TreeOut_800

#endif
