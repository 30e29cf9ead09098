#ifndef TREECACHE_PACKEDROW_H
#define TREECACHE_PACKEDROW_H

#include <cmath>
#include <cstdint>

#include "treecache/ViewTemplate.h"

namespace skg_800 {

// A row of a sorted view in memory whose columns are just the record id, the target and the
// sort value, when every target is a whole number that an int32 holds (a class code): 16 bytes
// instead of three doubles. Widened back, it gives the same three doubles to the bit.
struct PackedRow {
    std::uint32_t id;
    std::int32_t target;
    double value;
};

// Whether a target value is kept to the bit by a PackedRow (not -0, not NaN, a whole int32).
inline bool FitsPackedTarget(double t) {
    return t >= -2147483648.0 && t <= 2147483647.0 && static_cast<double>(static_cast<std::int32_t>(t)) == t &&
           !(t == 0 && std::signbit(t));
}

// Whether the rows of a view of template t can be packed (given targets that fit): three
// columns, the id, the target and the sort column.
inline bool HasPackedShape(const ViewTemplate& t) {
    const int id = t.GetIDPosition();
    const int target = t.GetTargetPosition();
    const int key = t.GetSortColumn();
    return t.GetNumColumns() == 3 && id >= 0 && target >= 0 && key >= 0 && key < 3 && id != target && id != key &&
           target != key;
}

// The row widened to the view's three columns.
inline void WidenPackedRow(const PackedRow& r, const ViewTemplate& t, double* out) {
    out[t.GetIDPosition()] = static_cast<double>(r.id);
    out[t.GetTargetPosition()] = static_cast<double>(r.target);
    out[t.GetSortColumn()] = r.value;
}

} // namespace skg_800

#endif
