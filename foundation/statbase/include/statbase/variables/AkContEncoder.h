#ifndef STATBASE_AKCONTENCODER_H
#define STATBASE_AKCONTENCODER_H

#include "statbase/variables/AkBinningEncoder.h"
#include "statbase/variables/AkUserMissing.h"
#include "statbase/variables/IAkEncoder.h"

#include <memory>

namespace AkXML_820 {

// The encoder of a continuous variable: passes values through unchanged unless they are
// system- or user-missing, keeps a category count for binned use and may own an
// AkBinningEncoder.
class AkContEncoder : public IAkEncoder {
public:
    // Category count 1, no binning encoder.
    AkContEncoder();
    // Category count n, owns AkBinningEncoder(min, max, n).
    AkContEncoder(double min, double max, int n);
    // Category count = cut-point count + 1, owns AkBinningEncoder(cutpoints).
    explicit AkContEncoder(const std::vector<double>& cutpoints);
    AkContEncoder(const AkContEncoder& other);
    AkContEncoder& operator=(const AkContEncoder& other);
    ~AkContEncoder() override;

    // The owned binning encoder or null.
    const AkBinningEncoder* GetBinningEncoder() const { return fpBinning.get(); }
    AkBinningEncoder* GetBinningEncoder() { return fpBinning.get(); }

    EncoderType GetEncoderType() const override { return ContEncoderType; }
    // The binning encoder's count when one is owned, else the stored count.
    int GetNumberOfCategories() const override;
    double Encode(double value) override { return EncodeConst(value); }
    // System-missing when the value is missing, else the value (no binning).
    double EncodeConst(double value) const override;
    double Encode(const std::string& value) override;
    double EncodeConst(const std::string& value) const override;
    // System-missing, inside the interval, or equal to a discrete missing value.
    bool IsMissing(double value) const override;
    bool IsMissing(const std::string& value) const override;
    std::string Decode(int code) const override;
    double DecodeNum(int code) const override;
    IAkEncoder* Clone() const override;
    void SetValueLabels(const std::vector<std::string>& labels) override;
    void SetValueLabel(int code, const std::string& label) override;
    bool AddDiscreteUserMissing(const std::string& value, const std::string& label) override;
    bool AddDiscreteUserMissing(double value, const std::string& label) override;
    bool SetMissingInterval(double low, double high) override;
    const std::vector<std::string>* GetValueLabels() const override;
    const std::vector<double>* GetDiscreteMissValues() const override;
    const std::vector<std::string>* GetDiscreteMissValuesStr() const override;
    const std::vector<std::string>* GetMissValueLabels() const override;
    bool GetMissingInterval(double& low, double& high) const override;
    // Object "AkContEncoder": the stored category count and the missing-value definition;
    // the binning encoder is not written (a read leaves an owned one as it was).
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display() const override;

private:
    int fNCategories;
    AkUserMissing fMissing;
    std::unique_ptr<AkBinningEncoder> fpBinning;
};

} // namespace AkXML_820

#endif
