#ifndef PMMLCORE_SCOREBINNINGENCODER_H
#define PMMLCORE_SCOREBINNINGENCODER_H

#include "pmmlcore/ScoreEncoder.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Maps numbers to bins between ascending cutpoints (encoder type 1). The bin of x is the
/// number of cutpoints strictly below x: bins are closed on the right, a value equal to a
/// cutpoint falls in the bin that cutpoint closes, and with no cutpoints every number is in
/// bin 0. A NaN is in no bin: -1. The system-missing number is an ordinary (very small) number.
class ScoreBinningEncoder : public ScoreEncoder {
public:
    static constexpr int kEncoderType = 1;

    /// No cutpoints, 0 bins.
    ScoreBinningEncoder() = default;
    /// Takes the cutpoints, which must be ascending; bins = cutpoints + 1.
    explicit ScoreBinningEncoder(const std::vector<double>& cutpoints);
    ScoreBinningEncoder(const ScoreBinningEncoder& other) = default;
    ScoreBinningEncoder& operator=(const ScoreBinningEncoder& other) = default;
    ~ScoreBinningEncoder() override = default;

    /// Replaces the cutpoints (ascending) and answers the new bin count.
    int SetBinningCutpoints(const std::vector<double>& cutpoints);
    const std::vector<double>& GetBinningCutpoints() const { return fvCutpoints; }

    int GetEncoderType() const override { return kEncoderType; }
    /// The bin count.
    int GetNumberOfCategories() const override { return fBinCount; }
    /// The bin of x as a number; -1 for NaN. Traces its entry and exit at level 1.
    double Encode(double x) const;
    /// As EncodeConst.
    int Encode(const std::string& text) override { return EncodeConst(text); }
    /// As EncodeConst.
    int Encode(const ScoreValue* value) override { return EncodeConst(value); }
    /// The bin of a numeric value's number; -1 for null and for a value of another kind.
    int EncodeConst(const ScoreValue* value) const override;
    /// The bin of the number NumericValue(text) holds.
    int EncodeConst(const std::string& text) const override;
    /// Always the empty text.
    std::string Decode(int code) const override;
    /// Always the system-missing number.
    double DecodeNum(int code) const override;
    ScoreEncoder* Clone() const override;
    /// Bins have no labels: does nothing.
    void SetValueLabels(const std::vector<std::string>& labels) override;
    /// Bins have no labels: does nothing.
    void SetValueLabel(int code, const std::string& label) override;
    /// Null.
    const std::vector<std::string>* GetValueLabels() const override { return nullptr; }
    std::ostream& Display(std::ostream& out) const override;

private:
    int fBinCount = 0;
    std::vector<double> fvCutpoints;
};

} // namespace AkVelmoraScore_820

#endif
