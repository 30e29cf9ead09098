#include "treemeta/BinEncoder.h"

#include <algorithm>

#include "MissingCopy.h"
#include "NumberCast.h"

namespace mdt_800 {

BinEncoder::BinEncoder(const CutPoints& cuts, const MissingValues* missing)
    : fCuts(cuts), fvCuts(cuts.GetCutPoints()), fpMissing(detail::CopyMissing(missing)) {}

BinEncoder::BinEncoder(const BinEncoder& other)
    : Encoder(other), fCuts(other.fCuts), fvCuts(other.fvCuts),
      fpMissing(detail::CopyMissing(other.fpMissing.get())) {}

BinEncoder& BinEncoder::operator=(const BinEncoder& other) {
    if (this != &other) {
        std::unique_ptr<MissingValues> missing = detail::CopyMissing(other.fpMissing.get());
        fCuts = other.fCuts;
        fvCuts = other.fvCuts;
        fpMissing = std::move(missing);
    }
    return *this;
}

double BinEncoder::Encode(const Variant& value) const {
    if (value.GetType() == Variant::kNone || (fpMissing != nullptr && fpMissing->IsMissing(value))) {
        return EncodeMissingValues();
    }
    // The cut points below the value form a prefix of the ascending list.
    auto end = std::partition_point(fvCuts.begin(), fvCuts.end(),
                                    [&value](const Variant& cut) { return compare(value, cut) == 1; });
    return static_cast<double>(end - fvCuts.begin());
}

EncodingSets BinEncoder::Decode(double code) const {
    if (code == EncodeMissingValues()) return detail::MissingSets(fpMissing.get());
    const long j = detail::TruncateSaturated<long>(code);
    const long k = static_cast<long>(fvCuts.size());
    if (j < 0) return detail::SingleValue(EncodingItem::MinusInfinity());
    if (j >= k + 1) return detail::SingleValue(EncodingItem::PlusInfinity());
    const Variant lower = j == 0 ? EncodingItem::MinusInfinity() : fvCuts[static_cast<std::size_t>(j - 1)];
    const Variant upper = j == k ? EncodingItem::PlusInfinity() : fvCuts[static_cast<std::size_t>(j)];
    EncodingSets sets;
    sets.AddEncodingSet(Interval(EncodingItem(lower, false), EncodingItem(upper, true)));
    return sets;
}

} // namespace mdt_800
