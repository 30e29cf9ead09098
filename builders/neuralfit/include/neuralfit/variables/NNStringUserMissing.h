/*
 * Keeps the texts a string categorical field counts as missing, so that the NNStringEncoder owning
 * this definition answers -1 for them instead of a category code. Code that holds it as an
 * INNUserMissing can tell it from the numeric kind by GetDataType.
 */
#ifndef NEURALFIT_NNSTRINGUSERMISSING_H
#define NEURALFIT_NNSTRINGUSERMISSING_H

#include "neuralfit/variables/INNUserMissing.h"

#include <string>
#include <vector>

namespace AkNeural_820 {

/// User-missing texts of a string categorical field, with their labels.
class NNStringUserMissing : public INNUserMissing {
public:
    NNStringUserMissing() {}

    DataType GetDataType() const override { return StringData; }
    int GetNDiscreteValues() const override { return static_cast<int>(fvValues.size()); }
    // Constant because only discrete texts are stored; NNVarList::SetMissingInterval likewise
    // serves numeric fields only.
    bool HasInterval() const override { return false; }
    INNUserMissing* Clone() const override;
    bool IsEqualTo(const INNUserMissing* other) const override;
    std::vector<AkXML_820::XMLElement*> ExportXML() const override;
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;

    void AddValue(const std::string& value, const std::string& label);
    /// One of the discrete texts (exact comparison).
    bool Contains(const std::string& value) const;
    // Refers to the member itself, so the reference must not outlive this object.
    const std::vector<std::string>& GetDiscreteValues() const { return fvValues; }
    const std::vector<std::string>& GetValueLabels() const { return fvLabels; }

private:
    // Nothing but the position links a text to its label in fvLabels, so both vectors must keep
    // the same order.
    std::vector<std::string> fvValues;
    std::vector<std::string> fvLabels;
};

} // namespace AkNeural_820

#endif
