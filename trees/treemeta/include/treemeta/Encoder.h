#ifndef TREEMETA_ENCODER_H
#define TREEMETA_ENCODER_H

#include "treemeta/EncodingSets.h"
#include "treemeta/Variant.h"

namespace mdt_800 {

// Turns field values into the numbers the growers read and numbers back into the values they
// stand for. Kinds: MapEncoder, BinEncoder, ContinuousEncoder, RoundEncoder.
class Encoder {
public:
    virtual ~Encoder() = default;
    /// The code of a value.
    virtual double Encode(const Variant& value) const = 0;
    /// The code that stands for "missing": -1 for map and bin encoders, the system-missing value
    /// for continuous and round encoders.
    virtual double EncodeMissingValues() const = 0;
    /// The value sets a code stands for.
    virtual EncodingSets Decode(double code) const = 0;
    /// The user-missing values; null when the encoder has none.
    virtual const MissingValues* GetMissingValues() const = 0;
    /// A copy of the same kind (caller owns).
    virtual Encoder* Clone() const = 0;

protected:
    Encoder() = default;
    Encoder(const Encoder&) = default;
    Encoder& operator=(const Encoder&) = default;
};

} // namespace mdt_800

#endif
