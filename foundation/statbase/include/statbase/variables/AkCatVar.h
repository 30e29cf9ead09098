#ifndef STATBASE_AKCATVAR_H
#define STATBASE_AKCATVAR_H

#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace AkXML_820 {

// A categorical field, numeric (measure level 2, with an AkCatNumEncoder) or textual
// (level 3, with an AkStringEncoder). Carries the category count, the ordinal and
// binary-flag markers, and optionally the sum of frequency weights of each category.
//
// The stored category count is raised to the encoder's by UpdateNumberOfCategories and
// GetVarStatus; it only goes down through SetNumberOfCategories or ChangeEncoder.
class AkCatVar : public IAkVariable {
public:
    // The encoder is AkCatNumEncoder(nCategories) for level 2, else
    // AkStringEncoder(nCategories); it starts without categories.
    AkCatVar(const std::string& name, const std::string& label, int nCategories,
             MeasureLevel level, VariableRole role, bool ordinal);
    // The same, with the category weights copied.
    AkCatVar(const std::string& name, const std::string& label,
             const std::vector<double>& categoryWeights, int nCategories, MeasureLevel level,
             VariableRole role, bool ordinal);
    AkCatVar(const AkCatVar& other);
    AkCatVar& operator=(const AkCatVar& other);
    ~AkCatVar() override;

    MeasureLevel GetMeasureLevel() const override { return fLevel; }
    std::string GetVariableName() const override { return fName; }
    std::string GetVariableLabel() const override { return fLabel; }
    void SetVariableLabel(const std::string& label) override { fLabel = label; }
    // The stored number of categories (not the encoder's).
    int GetNumberOfCategories() const override { return fNCategories; }
    VariableRole GetVariableRole() const override { return fRole; }
    void SetVariableRole(VariableRole role) override { fRole = role; }
    VariableStorage GetVariableStorage() const override { return fStorage; }
    void SetVariableStorage(VariableStorage storage) override { fStorage = storage; }
    void SetFieldFormatElement(XMLElement* element) override;
    XMLElement* GetFieldFormatElement() const override { return fpFieldFormat.get(); }
    XMLElement* GetFieldFormatElement() override { return fpFieldFormat.get(); }
    // Raises the stored number to the encoder's count when that is larger; returns it.
    int UpdateNumberOfCategories() override;
    void SetMissingValueReplacement(const std::string& text) override;
    const std::string* GetMissingValueReplacement() const override;
    IAkVariable* Clone() const override;
    const IAkEncoder* GetEncoder() const override { return fpEncoder.get(); }
    IAkEncoder* GetEncoder() override { return fpEncoder.get(); }
    // After UpdateNumberOfCategories: 1 category constant, fewer invalid, more usable.
    VarStatus GetVarStatus() override;
    // Object "AkCatVar": name, label, role, storage, categories, level, ordinal and binary
    // markers, replacement, encoder type and the encoder. The flag-variable marker, the
    // category weights and the field-format element are not written.
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    // Stores the marker and answers true for levels 2 and 3; false otherwise.
    bool SetFlagVariable(bool flag) override;
    bool IsFlagVariable() const override { return fFlagVariable; }
    void Display() const override;

    void SetNumberOfCategories(int n) { fNCategories = n; }
    void SetOrdinalFlag(bool ordinal) { fOrdinal = ordinal; }
    bool GetOrdinalFlag() const { return fOrdinal; }
    // With flag set, trueIndex (0 or 1) is the code that means true; any other index
    // leaves the variable without the binary flag and keeps the earlier index.
    void SetBinaryFlag(bool flag, int trueIndex);
    bool GetBinaryFlag() const { return fBinaryFlag; }
    int GetBinaryFlagTrueIndex() const { return fTrueIndex; }
    // Takes the encoder over (not null; a null one is ignored) and sets the number of
    // categories to its count. The measure level stays.
    void ChangeEncoder(IAkEncoder* encoder);
    // A copy of the category weights and true, or false (out untouched) when there are none.
    bool GetSumFreqWts(std::vector<double>& out) const;

private:
    std::string fName;
    std::string fLabel;
    bool fOrdinal;
    bool fBinaryFlag = false;
    int fTrueIndex = -1;
    VariableRole fRole;
    VariableStorage fStorage = UndefinedStorage;
    int fNCategories;
    MeasureLevel fLevel;
    std::string fReplacement;
    bool fReplacementSet = false;
    std::unique_ptr<IAkEncoder> fpEncoder;
    std::unique_ptr<XMLElement> fpFieldFormat;
    std::vector<double> fvCategoryWeights;
    bool fFlagVariable = false;
};

} // namespace AkXML_820

#endif
