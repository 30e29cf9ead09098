#ifndef STATBASE_AKROUNDENCODER_H
#define STATBASE_AKROUNDENCODER_H

#include "statbase/variables/AkUserMissing.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

namespace AkXML_820 {

// The encoder of a frequency-weight variable: truncates weights to the integer below
// (option 0), rounds them to the closest integer as floor(x + 0.5) (option 1) or leaves them
// as they are (option 2), and treats every weight that is not positive, before or after
// rounding, as missing.
class AkRoundEncoder : public IAkEncoder {
public:
    // Option 2 (as is).
    AkRoundEncoder();
    explicit AkRoundEncoder(IAkVariable::WRoundingOption option);

    IAkVariable::WRoundingOption GetRoundingOption() const { return fOption; }

    EncoderType GetEncoderType() const override { return RoundEncoderType; }
    int GetNumberOfCategories() const override { return 0; }
    double Encode(double value) override { return EncodeConst(value); }
    double EncodeConst(double value) const override;
    double Encode(const std::string& value) override;
    double EncodeConst(const std::string& value) const override;
    // System-missing, zero or negative, inside the interval, or a discrete missing value.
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
    // Object "AkRoundEncoder": the option and the missing-value definition.
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display() const override;

private:
    IAkVariable::WRoundingOption fOption;
    AkUserMissing fMissing;
};

} // namespace AkXML_820

#endif
