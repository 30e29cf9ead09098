#ifndef TREEMETA_ROUNDENCODER_H
#define TREEMETA_ROUNDENCODER_H

#include <memory>

#include "treemeta/Encoder.h"

namespace mdt_800 {

// A continuous field rounded up to a multiple of a factor: code c stands for (c - factor, c].
class RoundEncoder : public Encoder {
public:
    explicit RoundEncoder(double factor, const MissingValues* missing = nullptr);
    RoundEncoder(const RoundEncoder& other);
    RoundEncoder& operator=(const RoundEncoder& other);
    ~RoundEncoder() override = default;

    double GetFactor() const { return fFactor; }

    /// 0 for a string; the system-missing value for none or a missing value; else
    /// factor * ceil(value / factor), so the value lies in (code - factor, code]. A factor that
    /// is not a positive finite number leaves the value as it is.
    double Encode(const Variant& value) const override;
    double EncodeMissingValues() const override;
    /// The system-missing value exactly: the missing values' sets (none when the encoder has
    /// none); else the interval (code - factor, code].
    EncodingSets Decode(double code) const override;
    const MissingValues* GetMissingValues() const override { return fpMissing.get(); }
    Encoder* Clone() const override { return new RoundEncoder(*this); }

private:
    double fFactor;
    std::unique_ptr<MissingValues> fpMissing;
};

} // namespace mdt_800

#endif
