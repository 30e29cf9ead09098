#include "treemeta/RoundEncoder.h"

#include <cmath>

#include "MissingCopy.h"
#include "treecommon/SystemMissing.h"

namespace mdt_800 {

RoundEncoder::RoundEncoder(double factor, const MissingValues* missing)
    : fFactor(factor), fpMissing(detail::CopyMissing(missing)) {}

RoundEncoder::RoundEncoder(const RoundEncoder& other)
    : Encoder(other), fFactor(other.fFactor), fpMissing(detail::CopyMissing(other.fpMissing.get())) {}

RoundEncoder& RoundEncoder::operator=(const RoundEncoder& other) {
    if (this != &other) {
        std::unique_ptr<MissingValues> missing = detail::CopyMissing(other.fpMissing.get());
        fFactor = other.fFactor;
        fpMissing = std::move(missing);
    }
    return *this;
}

double RoundEncoder::Encode(const Variant& value) const {
    if (value.GetType() == Variant::kString) return 0.0;
    if (value.GetType() == Variant::kNone || (fpMissing != nullptr && fpMissing->IsMissing(value))) {
        return systemMissingValue();
    }
    const double x = static_cast<double>(value);
    if (!(fFactor > 0.0) || !std::isfinite(fFactor)) return x;
    return fFactor * std::ceil(x / fFactor);
}

double RoundEncoder::EncodeMissingValues() const { return systemMissingValue(); }

EncodingSets RoundEncoder::Decode(double code) const {
    if (code == systemMissingValue()) return detail::MissingSets(fpMissing.get());
    EncodingSets sets;
    sets.AddEncodingSet(Interval(EncodingItem(Variant(code - fFactor), false), EncodingItem(Variant(code), true)));
    return sets;
}

} // namespace mdt_800
