#ifndef STATBASE_AKCATNUMENCODER_H
#define STATBASE_AKCATNUMENCODER_H

#include "statbase/variables/AkUserMissing.h"
#include "statbase/variables/IAkEncoder.h"

#include <map>

namespace AkXML_820 {

// The encoder of a categorical field with numeric category values: each distinct value gets
// the code 0, 1, 2, ... in the order in which it is first met. Codes once given never change.
// Unknown and missing values encode as -1 (not the system-missing value).
class AkCatNumEncoder : public IAkEncoder {
public:
    // Orders by value; all NaNs are one key above every number, so a NaN category cannot
    // break the ordering of the map.
    struct ValueLess {
        bool operator()(double a, double b) const { return a < b || (b != b && a == a); }
    };

    // An empty encoder, then Encode of each value in order.
    explicit AkCatNumEncoder(const std::vector<double>& values);
    // An empty encoder with room for n categories.
    explicit AkCatNumEncoder(int n);

    EncoderType GetEncoderType() const override { return CatNumEncoderType; }
    // The number of categories learned.
    int GetNumberOfCategories() const override { return static_cast<int>(fMap.size()); }
    // -1 for a missing value; the code of a known value; otherwise the value is learned
    // under the next code.
    double Encode(double value) override;
    // -1 for a missing or unknown value, else its code.
    double EncodeConst(double value) const override;
    double Encode(const std::string& value) override;
    double EncodeConst(const std::string& value) const override;
    // System-missing, inside the interval, or equal to a discrete missing value.
    bool IsMissing(double value) const override;
    bool IsMissing(const std::string& value) const override;
    // The value of the code with 15 significant digits in the classic locale; empty for an
    // unknown code.
    std::string Decode(int code) const override;
    double DecodeNum(int code) const override;
    IAkEncoder* Clone() const override;
    void SetValueLabels(const std::vector<std::string>& labels) override;
    // First lengthens the labels to the number of categories; then sets label code when the
    // code is known.
    void SetValueLabel(int code, const std::string& label) override;
    bool AddDiscreteUserMissing(const std::string& value, const std::string& label) override;
    bool AddDiscreteUserMissing(double value, const std::string& label) override;
    bool SetMissingInterval(double low, double high) override;
    const std::vector<std::string>* GetValueLabels() const override { return &fvLabels; }
    const std::vector<double>* GetDiscreteMissValues() const override;
    const std::vector<std::string>* GetDiscreteMissValuesStr() const override;
    const std::vector<std::string>* GetMissValueLabels() const override;
    bool GetMissingInterval(double& low, double& high) const override;
    // Object "AkCatNumEncoder": the values in code order, the value labels and the
    // missing-value definition. Reading gives the values the codes 0 to n - 1 in document
    // order.
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display() const override;

private:
    std::map<double, int, ValueLess> fMap;
    std::vector<double> fvValues;
    std::vector<std::string> fvLabels;
    int fLastCode = -1;
    AkUserMissing fMissing;
};

} // namespace AkXML_820

#endif
