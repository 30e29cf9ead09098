#ifndef NEURALFIT_NNCATNUMENCODER_H
#define NEURALFIT_NNCATNUMENCODER_H

#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/NNNumericUserMissing.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkNeural_820 {

/// The encoder of a numeric categorical field: each distinct number gets a code 0, 1, 2, ...
/// in order of first appearance (code k is the field's unit k). Missing and user-missing
/// numbers get no code (-1).
class NNCatNumEncoder : public INNEncoder {
public:
    /// Empty, with room for n categories.
    explicit NNCatNumEncoder(int n);
    /// Empty, then Encode of each value in order.
    explicit NNCatNumEncoder(const std::vector<double>& values);
    NNCatNumEncoder(const NNCatNumEncoder& other);
    NNCatNumEncoder& operator=(const NNCatNumEncoder& other);
    ~NNCatNumEncoder() override;

    EncoderType GetEncoderType() const override { return CatNumEncoderType; }
    int GetNumberOfCategories() const override { return static_cast<int>(fCodes.size()); }
    void SetValueLabels(const std::vector<std::string>& labels) override { fvLabels = labels; }
    void SetValueLabel(int code, const std::string& label) override;
    const std::vector<std::string>* GetValueLabels() const override { return &fvLabels; }
    bool SetUserMissingInfo(INNUserMissing* definition) override;
    const INNUserMissing* GetUserMissingInfo() const override { return fpUserMissing.get(); }
    INNUserMissing* GetUserMissingInfo() override { return fpUserMissing.get(); }
    INNEncoder* Clone() const override;
    /// "CNEN", the values in code order, the labels, has definition, the definition.
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;
    /// The category values in code order.
    virtual const std::vector<double>& GetCateValues() const { return fvValues; }

    /// The value's code, giving a new code to a new value; -1 for a missing or user-missing value.
    int Encode(double value);
    /// The code of a known value; -1 for a missing, user-missing or unknown value.
    int EncodeConst(double value) const;
    /// The category value of the code; the missing value for an unknown code.
    double Decode(int code) const;

private:
    // Orders NaN after every number and keeps all NaNs one key, so the map stays ordered.
    struct ValueLess {
        bool operator()(double a, double b) const { return a < b || (b != b && a == a); }
    };

    bool IsMissingValue(double value) const;
    void Reset();

    std::map<double, int, ValueLess> fCodes;
    std::vector<double> fvValues;
    std::vector<std::string> fvLabels;
    int fLastCode;
    std::unique_ptr<NNNumericUserMissing> fpUserMissing;
};

} // namespace AkNeural_820

#endif
