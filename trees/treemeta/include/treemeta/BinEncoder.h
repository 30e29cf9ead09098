#ifndef TREEMETA_BINENCODER_H
#define TREEMETA_BINENCODER_H

#include <memory>
#include <vector>

#include "treemeta/Encoder.h"

namespace mdt_800 {

// A continuous field cut into bins closed on the right: with k finite cut points c1 < ... < ck,
// code j holds the values in (cj, cj+1] (c0 = -inf, ck+1 = +inf); a value equal to a cut point
// (within Variant::epsilon) falls into the lower bin, a string into the top bin k.
class BinEncoder : public Encoder {
public:
    /// Copies of both (no missing values for null).
    explicit BinEncoder(const CutPoints& cuts, const MissingValues* missing = nullptr);
    BinEncoder(const BinEncoder& other);
    BinEncoder& operator=(const BinEncoder& other);
    ~BinEncoder() override = default;

    const CutPoints& GetEncoding() const { return fCuts; }

    /// -1 for none or a missing value; else the number of finite cut points below the value.
    double Encode(const Variant& value) const override;
    double EncodeMissingValues() const override { return -1.0; }
    /// -1 exactly: the missing values' sets. Else with j the code truncated toward zero
    /// (saturated; a system-missing or NaN code counts as below 0): j < 0 the -inf item alone,
    /// j > k the +inf item alone, else the interval (cj, cj+1].
    EncodingSets Decode(double code) const override;
    const MissingValues* GetMissingValues() const override { return fpMissing.get(); }
    Encoder* Clone() const override { return new BinEncoder(*this); }

private:
    CutPoints fCuts;
    std::vector<Variant> fvCuts;  // the finite cut points ascending (fCuts.GetCutPoints())
    std::unique_ptr<MissingValues> fpMissing;
};

} // namespace mdt_800

#endif
