#ifndef TREEMETA_SRC_MISSINGCOPY_H
#define TREEMETA_SRC_MISSINGCOPY_H

#include <memory>

#include "treemeta/EncodingSets.h"

namespace mdt_800 {
namespace detail {

// An owned copy of optional missing values (null for none).
inline std::unique_ptr<MissingValues> CopyMissing(const MissingValues* missing) {
    return missing != nullptr ? std::make_unique<MissingValues>(*missing) : nullptr;
}

// The missing values' sets; empty sets when there are none.
inline EncodingSets MissingSets(const MissingValues* missing) {
    return missing != nullptr ? missing->GetEncodingSets() : EncodingSets();
}

// One DiscreteValues holding a single non-inclusive item.
inline EncodingSets SingleValue(const Variant& value) {
    DiscreteValues values;
    values.AddItem(EncodingItem(value, false));
    EncodingSets sets;
    sets.AddEncodingSet(values);
    return sets;
}

} // namespace detail
} // namespace mdt_800

#endif
