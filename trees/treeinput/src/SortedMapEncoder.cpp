/*
 * Builds a map whose codes follow the sorted order of the values, and keeps a table from the
 * source map's codes to the new ones. Data already written with the source codes can then be
 * translated without the original values.
 */
#include "treeinput/SortedMapEncoder.h"

#include <algorithm>
#include <cmath>

namespace tia {

SortedMapEncoder::SortedMapEncoder(const mdt_800::MapEncoder& source) : MapEncoder(source.GetMissingValues()) {
    std::vector<mdt_800::Variant> values;
    for (int code : source.EncodedValues()) {
        if (code < 0) continue;
        const mdt_800::EncodingSets sets = source.Decode(code);
        for (const mdt_800::EncodingSet* set : sets.GetEncodingSetList()) {
            if (set == nullptr || set->GetEncodingItems().empty()) continue;
            values.push_back(set->GetEncodingItems().front().GetValue());
            break;
        }
    }
    std::sort(values.begin(), values.end());
    // If the source gave b 0 and a 1, and AddMapping counts from 0, the table becomes {1, 0}.
    fvFinalCodes.assign(values.size(), 0);
    for (const mdt_800::Variant& value : values) {
        const double final = AddMapping(value);
        const double intermediate = source.Encode(value);
        if (intermediate >= 0 && intermediate < static_cast<double>(fvFinalCodes.size())) {
            fvFinalCodes[static_cast<std::size_t>(intermediate)] = static_cast<int>(final);
        }
    }
}

double SortedMapEncoder::EncodeIntermediate(double code) const {
    // The negated comparison also catches NaN, which must not reach the index cast.
    if (code == -1.0 || !(code >= 0.0) || code >= static_cast<double>(fvFinalCodes.size())) return -1.0;
    return fvFinalCodes[static_cast<std::size_t>(code)];
}

} // namespace tia
