#ifndef TREEMETA_MAPENCODER_H
#define TREEMETA_MAPENCODER_H

#include <map>
#include <memory>
#include <vector>

#include "treemeta/Encoder.h"

namespace mdt_800 {

// Categories to codes 0, 1, 2, ...: each new value takes the next free code; missing values
// take -1 without using one up.
class MapEncoder : public Encoder {
public:
    /// An empty map, next code 0, a copy of the missing values (none for null).
    explicit MapEncoder(const MissingValues* missing = nullptr);
    MapEncoder(const MapEncoder& other);
    MapEncoder& operator=(const MapEncoder& other);
    ~MapEncoder() override = default;

    /// The code of an equal value already mapped; otherwise maps the value to -1 when it is
    /// missing (none, or one of the missing values) and to `code` otherwise, and answers that.
    /// The next free code is not touched.
    double AddMapping(const Variant& value, int code);
    /// AddMapping(value, next); the next free code grows when it was answered.
    double AddMapping(const Variant& value);
    /// Maps every new value of the set to one code, the next free one, which is then used up;
    /// values already mapped keep theirs. The code of the last item; -1 for an empty set.
    double AddMapping(const EncodingSet& set);
    int GetNextCode() const { return fNextCode; }

    /// The code of the mapped value equal to it; -1 when none is.
    double Encode(const Variant& value) const override;
    double EncodeMissingValues() const override { return -1.0; }
    /// One DiscreteValues of the values whose code is the code truncated toward zero, in
    /// ascending value order; empty when none has it (a system-missing or NaN code included).
    EncodingSets Decode(double code) const override;
    const MissingValues* GetMissingValues() const override { return fpMissing.get(); }
    Encoder* Clone() const override { return new MapEncoder(*this); }

    /// The code of every mapped value, in ascending value order.
    std::vector<int> EncodedValues() const;

private:
    std::map<Variant, int> fMap;
    int fNextCode = 0;
    std::unique_ptr<MissingValues> fpMissing;
};

} // namespace mdt_800

#endif
