#ifndef TREEMETA_ENCODINGITEM_H
#define TREEMETA_ENCODINGITEM_H

#include "treemeta/Variant.h"

namespace mdt_800 {

// One value of a value set with an inclusive flag (the end of an interval that belongs to it).
class EncodingItem {
public:
    /// An infinite value is never inclusive, whatever the flag.
    EncodingItem(const Variant& value, bool inclusive);
    virtual ~EncodingItem() = default;

    const Variant& GetValue() const { return fValue; }
    bool IsInclusive() const { return fInclusive; }
    /// Sets the flag as given, also on an infinite item.
    void SetInclusive(bool inclusive) { fInclusive = inclusive; }
    bool IsInfinity() const { return fValue.IsPlusInfinity() || fValue.IsMinusInfinity(); }

    /// By value; at equal values the non-inclusive item first.
    bool operator<(const EncodingItem& other) const;
    bool operator==(const EncodingItem& other) const {
        return fValue == other.fValue && fInclusive == other.fInclusive;
    }
    bool operator!=(const EncodingItem& other) const { return !(*this == other); }

    /// The reals plus and minus infinity.
    static Variant PlusInfinity();
    static Variant MinusInfinity();

private:
    Variant fValue;
    bool fInclusive;
};

} // namespace mdt_800

#endif
