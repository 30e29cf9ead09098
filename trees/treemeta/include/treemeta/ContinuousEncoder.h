#ifndef TREEMETA_CONTINUOUSENCODER_H
#define TREEMETA_CONTINUOUSENCODER_H

#include "treemeta/Encoder.h"

namespace mdt_800 {

// The number itself; none and the user-missing values give the system-missing value.
class ContinuousEncoder : public Encoder {
public:
    explicit ContinuousEncoder(const MissingValues& missing) : fMissing(missing) {}

    /// The system-missing value for none or a missing value; else the value as a double.
    double Encode(const Variant& value) const override;
    double EncodeMissingValues() const override;
    /// The system-missing value exactly: the missing values' sets; else the one value.
    EncodingSets Decode(double code) const override;
    /// Never null.
    const MissingValues* GetMissingValues() const override { return &fMissing; }
    Encoder* Clone() const override { return new ContinuousEncoder(*this); }

private:
    MissingValues fMissing;
};

} // namespace mdt_800

#endif
