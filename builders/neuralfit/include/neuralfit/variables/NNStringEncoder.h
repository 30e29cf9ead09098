#ifndef NEURALFIT_NNSTRINGENCODER_H
#define NEURALFIT_NNSTRINGENCODER_H

#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/NNStringUserMissing.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkNeural_820 {

/// The encoder of a string categorical field: each distinct text (compared exactly, the empty
/// text included) gets a code 0, 1, 2, ... in order of first appearance. User-missing texts
/// get no code (-1).
class NNStringEncoder : public INNEncoder {
public:
    /// Empty, with room for n categories.
    explicit NNStringEncoder(int n);
    /// Empty, then Encode of each value in order.
    explicit NNStringEncoder(const std::vector<std::string>& values);
    NNStringEncoder(const NNStringEncoder& other);
    NNStringEncoder& operator=(const NNStringEncoder& other);
    ~NNStringEncoder() override;

    EncoderType GetEncoderType() const override { return StringEncoderType; }
    int GetNumberOfCategories() const override { return fLastCode + 1; }
    void SetValueLabels(const std::vector<std::string>& labels) override { fvLabels = labels; }
    void SetValueLabel(int code, const std::string& label) override;
    const std::vector<std::string>* GetValueLabels() const override { return &fvLabels; }
    bool SetUserMissingInfo(INNUserMissing* definition) override;
    const INNUserMissing* GetUserMissingInfo() const override { return fpUserMissing.get(); }
    INNUserMissing* GetUserMissingInfo() override { return fpUserMissing.get(); }
    INNEncoder* Clone() const override;
    /// "STEN", the texts in code order, the labels, has definition, the definition.
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;
    /// Appends the category texts in code order (out is not cleared).
    virtual void GetCateValues(std::vector<std::string>& out) const;

    /// The text's code, giving a new code to a new text; -1 for a user-missing text.
    int Encode(const std::string& value);
    /// The code of a known text; -1 for a user-missing or unknown text.
    int EncodeConst(const std::string& value) const;
    /// The text of the code; the empty text for an unknown code.
    std::string Decode(int code) const;

private:
    // The code index refers to this encoder's own map: as many entries as codes, each map
    // entry's text at its code.
    void CreateLinks();
    void Reset();

    std::map<std::string, int> fCodes;
    std::vector<const std::string*> fvCodeIndex;
    std::vector<std::string> fvLabels;
    int fLastCode;
    std::unique_ptr<NNStringUserMissing> fpUserMissing;
};

} // namespace AkNeural_820

#endif
