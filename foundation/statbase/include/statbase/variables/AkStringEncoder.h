#ifndef STATBASE_AKSTRINGENCODER_H
#define STATBASE_AKSTRINGENCODER_H

#include "statbase/variables/IAkEncoder.h"

#include <map>

namespace AkXML_820 {

// The encoder of a categorical field with text category values: each distinct text gets the
// code 0, 1, 2, ... in the order in which it is first met. Codes once given never change.
// Unknown and missing texts encode as -1.
//
// Beside the map from text to code the encoder keeps, for each code, the address of the text
// as stored in its own map (the links), so that Decode is constant-time. A copy rebuilds its
// links into its own map.
class AkStringEncoder : public IAkEncoder {
public:
    // An empty encoder, then Encode of each text in order.
    explicit AkStringEncoder(const std::vector<std::string>& values);
    // An empty encoder with room for n categories.
    explicit AkStringEncoder(int n);
    AkStringEncoder(const AkStringEncoder& other);
    AkStringEncoder& operator=(const AkStringEncoder& other);

    EncoderType GetEncoderType() const override { return StringEncoderType; }
    // Last code + 1.
    int GetNumberOfCategories() const override { return fLastCode + 1; }
    double Encode(double value) override;
    double EncodeConst(double value) const override;
    // -1 for a missing text; the code of a known text; otherwise the text is learned under
    // the next code.
    double Encode(const std::string& value) override;
    // -1 for a missing or unknown text, else its code.
    double EncodeConst(const std::string& value) const override;
    bool IsMissing(double value) const override;
    // The text equals one of the missing texts.
    bool IsMissing(const std::string& value) const override;
    // The text of the code; empty for an unknown code.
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
    // Object "AkStringEncoder": the texts in code order, the value labels, the missing texts
    // and their labels. Reading gives the texts the codes 0 to n - 1 in document order.
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display() const override;

private:
    // Points the links at this encoder's own map entries.
    void CreateLinks();

    std::map<std::string, int> fMap;
    std::vector<const std::string*> fvLinks;
    std::vector<std::string> fvLabels;
    int fLastCode = -1;
    std::vector<std::string> fvMissing;
    std::vector<std::string> fvMissingLabels;
};

} // namespace AkXML_820

#endif
