#include "treemeta/EncodingItem.h"

#include "treeutil/SkUtils.h"

namespace mdt_800 {

EncodingItem::EncodingItem(const Variant& value, bool inclusive)
    : fValue(value), fInclusive(inclusive && !(value.IsPlusInfinity() || value.IsMinusInfinity())) {}

bool EncodingItem::operator<(const EncodingItem& other) const {
    const int c = compare(fValue, other.fValue);
    if (c == -1) return true;
    return c == 0 && !fInclusive && other.fInclusive;
}

Variant EncodingItem::PlusInfinity() { return Variant(skg_800::GetInfinity()); }

Variant EncodingItem::MinusInfinity() { return Variant(-skg_800::GetInfinity()); }

} // namespace mdt_800
