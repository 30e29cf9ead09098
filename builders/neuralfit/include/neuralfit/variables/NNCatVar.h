#ifndef NEURALFIT_NNCATVAR_H
#define NEURALFIT_NNCATVAR_H

#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/INNVariable.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <string>

namespace AkNeural_820 {

/// A categorical field: one unit per category, with a numeric (measure level 2) or string
/// (level 3) category encoder, the flag and ordinal markers.
class NNCatVar : public INNVariable {
public:
    /// Creates the encoder of the level with room for the categories, empty.
    NNCatVar(const std::string& name, const std::string& label, int numberOfCategories, MeasureLevel level,
             VariableRole role, VariableStorage storage);
    NNCatVar(const NNCatVar& other);
    NNCatVar& operator=(const NNCatVar& other) = delete;
    ~NNCatVar() override;

    MeasureLevel GetMeasureLevel() const override { return fMeasureLevel; }
    std::string GetVariableName() const override { return fName; }
    std::string GetVariableLabel() const override { return fLabel; }
    void SetVariableLabel(const std::string& label) override { fLabel = label; }
    int GetNumberOfCategories() const override { return fNumberOfCategories; }
    VariableRole GetVariableRole() const override { return fRole; }
    void SetVariableRole(VariableRole role) override { fRole = role; }
    VariableStorage GetVariableStorage() const override { return fStorage; }
    void SetVariableStorage(VariableStorage storage) override { fStorage = storage; }
    int UpdateNumberOfCategories() override;
    bool SetUserMissingInfo(INNUserMissing* definition) override;
    const INNUserMissing* GetUserMissingInfo() const override;
    INNUserMissing* GetUserMissingInfo() override;
    void SetMissingValueReplacement(const std::string& text) override;
    const std::string* GetMissingValueReplacement() const override;
    INNVariable* Clone() const override;
    const INNEncoder* GetEncoder() const override { return fpEncoder.get(); }
    INNEncoder* GetEncoder() override { return fpEncoder.get(); }
    /// After raising the count to the encoder's: 1 for one category, 2 for none, else 0.
    int GetVarStatus() override;
    /// "CAVR": name, label, role, storage, categories, measure level, encoder type (2 or 3)
    /// and the encoder's record; 32 bytes plus the texts and the encoder.
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;
    void SetFieldFormatElement(AkXML_820::XMLElement* element) override { fpFieldFormat.reset(element); }
    const AkXML_820::XMLElement* GetFieldFormatElement() const override { return fpFieldFormat.get(); }
    AkXML_820::XMLElement* GetFieldFormatElement() override { return fpFieldFormat.get(); }

    virtual void GetBinaryFlag(bool& flag, int& trueIndex) const {
        flag = fBinaryFlag;
        trueIndex = fTrueIndex;
    }
    virtual void SetBinaryFlag(bool flag, int trueIndex) {
        fBinaryFlag = flag;
        fTrueIndex = trueIndex;
    }
    virtual bool GetOrdinalFlag() const { return fOrdinalFlag; }
    virtual void SetOrdinalFlag(bool flag) { fOrdinalFlag = flag; }
    void SetNumberOfCategories(int n) { fNumberOfCategories = n; }

private:
    // A new empty encoder of the stored type (2 or 3); null for any other type.
    static INNEncoder* NewEncoder(int type, int room);

    std::string fName;
    std::string fLabel;
    VariableRole fRole;
    VariableStorage fStorage;
    bool fBinaryFlag;
    int fTrueIndex;
    bool fOrdinalFlag;
    int fNumberOfCategories;
    MeasureLevel fMeasureLevel;
    std::unique_ptr<INNEncoder> fpEncoder;
    std::string fReplacement;
    bool fHasReplacement;
    std::unique_ptr<AkXML_820::XMLElement> fpFieldFormat;
};

} // namespace AkNeural_820

#endif
