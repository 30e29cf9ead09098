#include "treemeta/MapEncoder.h"

#include "MissingCopy.h"
#include "NumberCast.h"

namespace mdt_800 {

MapEncoder::MapEncoder(const MissingValues* missing) : fpMissing(detail::CopyMissing(missing)) {}

MapEncoder::MapEncoder(const MapEncoder& other)
    : Encoder(other), fMap(other.fMap), fNextCode(other.fNextCode),
      fpMissing(detail::CopyMissing(other.fpMissing.get())) {}

MapEncoder& MapEncoder::operator=(const MapEncoder& other) {
    if (this != &other) {
        std::unique_ptr<MissingValues> missing = detail::CopyMissing(other.fpMissing.get());
        fMap = other.fMap;
        fNextCode = other.fNextCode;
        fpMissing = std::move(missing);
    }
    return *this;
}

double MapEncoder::AddMapping(const Variant& value, int code) {
    auto found = fMap.find(value);
    if (found != fMap.end()) return found->second;
    const bool missing =
        value.GetType() == Variant::kNone || (fpMissing != nullptr && fpMissing->IsMissing(value));
    const int assigned = missing ? -1 : code;
    fMap.emplace(value, assigned);
    return assigned;
}

double MapEncoder::AddMapping(const Variant& value) {
    const double answer = AddMapping(value, fNextCode);
    if (answer == fNextCode) ++fNextCode;
    return answer;
}

double MapEncoder::AddMapping(const EncodingSet& set) {
    const int code = fNextCode;
    bool used = false;
    double answer = -1.0;
    for (const EncodingItem& item : set.GetEncodingItems()) {
        answer = AddMapping(item.GetValue(), code);
        if (answer == code) used = true;
    }
    if (used) ++fNextCode;
    return answer;
}

double MapEncoder::Encode(const Variant& value) const {
    auto found = fMap.find(value);
    return found != fMap.end() ? found->second : EncodeMissingValues();
}

EncodingSets MapEncoder::Decode(double code) const {
    const int wanted = detail::TruncateSaturated<int>(code);
    DiscreteValues values;
    for (const auto& entry : fMap) {
        if (entry.second == wanted) values.AddItem(EncodingItem(entry.first, false));
    }
    EncodingSets sets;
    sets.AddEncodingSet(values);
    return sets;
}

std::vector<int> MapEncoder::EncodedValues() const {
    std::vector<int> codes;
    codes.reserve(fMap.size());
    for (const auto& entry : fMap) codes.push_back(entry.second);
    return codes;
}

} // namespace mdt_800
