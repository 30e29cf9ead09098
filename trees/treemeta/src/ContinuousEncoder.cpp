#include "treemeta/ContinuousEncoder.h"

#include "MissingCopy.h"
#include "treecommon/SystemMissing.h"

namespace mdt_800 {

double ContinuousEncoder::Encode(const Variant& value) const {
    if (value.GetType() == Variant::kNone || fMissing.IsMissing(value)) return systemMissingValue();
    return static_cast<double>(value);
}

double ContinuousEncoder::EncodeMissingValues() const { return systemMissingValue(); }

EncodingSets ContinuousEncoder::Decode(double code) const {
    if (code == systemMissingValue()) return fMissing.GetEncodingSets();
    return detail::SingleValue(Variant(code));
}

} // namespace mdt_800
