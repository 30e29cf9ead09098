#ifndef PMMLCORE_DICTVAR_H
#define PMMLCORE_DICTVAR_H

#include "pmmlcore/ScoreDictVar.h"

#include <string>

namespace AkVelmoraScore_820 {

/// The dictionary variable. It owns its missing-value set, label set, statistics, default
/// value, value probabilities and encoder; copies clone all six. A pointer setter takes
/// ownership of its argument and deletes the object held before unless it is the same one, so
/// handing back what the getter returned is safe.
class DictVar : public ScoreDictVar {
public:
    DictVar(const std::string& name, VariableType type);
    DictVar(const DictVar& other);
    /// Deletes the owned objects, then copies and clones the source's; self-assignment does
    /// nothing.
    DictVar& operator=(const DictVar& other);
    ~DictVar() override;

    ScoreDictVar* Clone() const override;
    bool operator==(const ScoreDictVar& other) const override;
    bool IsMissingValue(const ScoreValue* value) const override;
    bool IsValidValue(const ScoreValue* value) const override;
    bool SetName(const std::string& name) override;
    void SetLabel(const std::string& label) override { fLabel = label; }
    void SetVarType(VariableType type) override { fVarType = type; }
    void SetMLevel(MeasureLevel level) override { fMLevel = level; }
    void SetFormat(int decimals, int width) override;
    void SetDecimal(int decimals) override { fDecimals = decimals; }
    void SetWidth(int width) override { fWidth = width; }
    const std::string& GetName() const override { return fName; }
    const std::string& GetLabel() const override { return fLabel; }
    VariableType GetVarType() const override { return fVarType; }
    MeasureLevel GetMLevel() const override { return fMLevel; }
    int GetDecimal() const override { return fDecimals; }
    int GetWidth() const override { return fWidth; }
    ScoreVarStats* GetVarStats() const override { return fpStats; }
    void SetVarStats(ScoreVarStats* stats) override;
    ScoreValueLabelSet* GetValueLabels() const override { return fpValueLabels; }
    std::string GetLabelOfValue(const ScoreValue* value) const override;
    ScoreMissingValueSet* GetMissingValues() const override { return fpMissingValues; }
    void SetMissingValues(ScoreMissingValueSet* missing) override;
    void SetValueLabels(ScoreValueLabelSet* labels) override;
    ScoreValue* ToMyValue(const std::string& text) const override;
    bool ToMyNumber(const std::string& text, double& x) const override;
    void Display(std::ostream& out) const override;
    int GetNumberOfCats() const override;
    void SetValueIndex(int index) override { fValueIndex = index; }
    void SetEncodedValueIndex(int index) override { fEncodedValueIndex = index; }
    int GetValueIndex() const override { return fValueIndex; }
    int GetEncodedValueIndex() const override { return fEncodedValueIndex; }
    void SetNoSpaceTrim(bool on) override;
    bool GetNoSpaceTrim() const override { return fNoSpaceTrim; }
    void SetEmptyStringOK(bool on) override;
    bool GetEmptyStringOK() const override { return fEmptyStringOK; }
    const std::string& GetXMeasure() const override { return fXMeasure; }
    void SetXMeasure(const std::string& measure) override { fXMeasure = measure; }
    bool SetFlagVariable(bool on) override;
    bool IsFlagVariable() const override { return fFlagVariable; }
    void SetOutlierHandleMethod(OutlierHandleMethod method) override { fOutlierHandling = method; }
    OutlierHandleMethod GetOutlierHandleMethod() const override { return fOutlierHandling; }
    bool IsDerivedVariable() const override { return false; }
    void SetDateTimeType(DateTimeType type) override { fDateTimeType = type; }
    DateTimeType GetDateTimeType() const override { return fDateTimeType; }
    void SetDefValue(ScoreValue* value) override;
    ScoreValue* GetDefValue() const override { return fpDefValue; }
    void SetValueProbabilities(ScoreValueProbabilitySet* priors) override;
    ScoreValueProbabilitySet* GetValueProbabilities() const override { return fpValueProbabilities; }
    const ScoreEncoder* GetEncoder() const override { return fpEncoder; }
    ScoreEncoder* GetEncoder() override { return fpEncoder; }
    void SetEncoder(ScoreEncoder* encoder) override;
    void SetEmptyCateValues(bool on) override { fEmptyCateValues = on; }
    bool IsEmptyCateValues() const override { return fEmptyCateValues; }
    bool AddScoreValueLabel(ScoreValue* value, const std::string& label) override;
    void SetNumericDataType(NumericDataType type) override { fNumericDataType = type; }
    NumericDataType GetNumericDataType() const override { return fNumericDataType; }
    bool IsUsageTypeEnable() const override { return fUsageEnabled; }
    void SetUsageType(bool enabled) override { fUsageEnabled = enabled; }
    void SetFalgTypeTrueValue(const std::string& text) override { fFlagTrueValue = text; }
    std::string GetFalgTypeTrueValue() const override { return fFlagTrueValue; }

    /// The variable type is 1 (string).
    bool IsString() const { return fVarType == STRING_VAR; }
    /// The answer of DictVar::IsValidValue (false for a missing value, so also "not missing
    /// and valid") with this class's own missing test, for callers that know the variable is
    /// exactly a DictVar. A variable without missing values and labels, the common continuous
    /// case, is decided by one look at the value's kind.
    bool IsUsableValue(const ScoreValue* value) const;

private:
    // The part of IsValidValue after the missing test: the labels of a nominal or ordinal
    // variable, else the kind of value a numeric variable takes.
    bool PassesLabelsAndKind(const ScoreValue* value) const;
    // Deletes the six owned objects and nulls their pointers.
    void DeleteOwned();
    // Copies every field of other, cloning the six owned objects; the pointers must be null.
    void CopyFrom(const DictVar& other);
    // Whether some label's value == value; false without a label set.
    bool IsLabelledValue(const ScoreValue* value) const;

    std::string fName;
    std::string fLabel;
    VariableType fVarType;
    DateTimeType fDateTimeType = DT_NONE;
    NumericDataType fNumericDataType = NDT_NONE;
    MeasureLevel fMLevel = CONTINUOUS;
    int fDecimals = -1;
    int fWidth = -1;
    ScoreMissingValueSet* fpMissingValues = nullptr;
    ScoreValueLabelSet* fpValueLabels = nullptr;
    ScoreVarStats* fpStats = nullptr;
    int fValueIndex = -1;
    int fEncodedValueIndex = -1;
    bool fNoSpaceTrim = false;
    bool fEmptyStringOK = false;
    std::string fXMeasure;
    bool fFlagVariable = false;
    bool fUsageEnabled = true;
    OutlierHandleMethod fOutlierHandling = AS_IS;
    ScoreValue* fpDefValue = nullptr;
    ScoreValueProbabilitySet* fpValueProbabilities = nullptr;
    ScoreEncoder* fpEncoder = nullptr;
    bool fEmptyCateValues = false;
    std::string fFlagTrueValue;
};

} // namespace AkVelmoraScore_820

#endif
