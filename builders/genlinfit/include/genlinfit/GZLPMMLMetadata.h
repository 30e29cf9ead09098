#ifndef GENLINFIT_GZLPMMLMETADATA_H
#define GENLINFIT_GZLPMMLMETADATA_H

#include <string>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The description of one field for a PMML document: index, name, label, measurement level, data
// type, valid values with their labels and the user-missing values.
class GZLPMMLVariable {
public:
    enum GZLMeasLevel : int { LEVEL_UNKNOWN = 0, LEVEL_CONTINUOUS = 1, LEVEL_NOMINAL = 2, LEVEL_ORDINAL = 3 };
    enum GZLDataType : int { TYPE_NUMERIC = 0, TYPE_STRING = 1 };

    GZLPMMLVariable() = default;
    GZLPMMLVariable(const GZLPMMLVariable&) = default;
    GZLPMMLVariable& operator=(const GZLPMMLVariable&) = default;

    /// Stores the index (when >= 0), name, label and level; a continuous level with a string type
    /// keeps the previous data type and fails. True when the index was >= 0, the type accepted,
    /// the name not empty and the level set.
    bool Setup(int index, const std::string& name, const std::string& label, GZLMeasLevel level, GZLDataType type);
    void AddDiscreteUserMissing(const std::string& value, const std::string& label);
    void SetMissingInterval(const std::string& low, const std::string& high);
    /// Only for nominal and ordinal variables and lists of equal length; false otherwise.
    bool SetValidValues(const std::vector<std::string>& values, const std::vector<std::string>& labels);

    int GetVarIndex() const { return fVarIndex; }
    const std::string& GetVarName() const { return fName; }
    const std::string& GetVarLabel() const { return fLabel; }
    GZLMeasLevel GetMeasLevel() const { return fLevel; }
    GZLDataType GetDataType() const { return fType; }
    int GetNValidValues() const { return static_cast<int>(fvValidValues.size()); }
    const std::vector<std::string>& GetValidValues() const { return fvValidValues; }
    const std::vector<std::string>& GetValueLabels() const { return fvValueLabels; }
    const std::vector<std::string>& GetMissingValues() const { return fvMissingValues; }
    const std::vector<std::string>& GetMissingValueLabels() const { return fvMissingLabels; }
    /// False when no interval is set; else both ends.
    bool GetMissingInterval(std::string& low, std::string& high) const;

    /// Equal index, name and label.
    bool operator==(const GZLPMMLVariable& other) const;
    /// Back to index -1, unknown level, numeric type, no interval and empty texts and lists (the
    /// list of doubles is left alone).
    void Reset();
    void Display() const;

private:
    int fVarIndex = -1;
    std::string fName;
    std::string fLabel;
    GZLMeasLevel fLevel = LEVEL_UNKNOWN;
    GZLDataType fType = TYPE_NUMERIC;
    std::vector<std::string> fvMissingValues;
    std::vector<std::string> fvMissingLabels;
    bool fbHasMissingInterval = false;
    std::string fMissingLow;
    std::string fMissingHigh;
    std::vector<std::string> fvValidValues;
    std::vector<std::string> fvValueLabels;
    std::vector<double> fvDoubles;
};

// A list of field descriptions with a map from variable index to list position, and the
// application texts of a PMML header.
class GZLPMMLMetadata {
public:
    void SetApplicInfo(const std::string& name, const std::string& version, const std::string& copyright);
    /// Appends the variable when its index is >= 0 and not mapped yet, its name is not empty and
    /// no stored variable has that name; false (nothing changes) otherwise.
    bool AddVariableInfo(const GZLPMMLVariable& variable);
    int GetNVariables() const { return static_cast<int>(fvVariables.size()); }
    const std::vector<GZLPMMLVariable>& GetVariableInfo() const { return fvVariables; }
    /// Null for a negative or unmapped index.
    const GZLPMMLVariable* GetVariable(int index) const;
    const std::string& GetApplicName() const { return fApplicName; }
    const std::string& GetApplicVersion() const { return fApplicVersion; }
    const std::string& GetCopyrightStr() const { return fCopyright; }
    void SetUTF8Recoding(bool recode) { fbUTF8Recoding = recode; }
    bool NeedUTF8Recoding() const { return fbUTF8Recoding; }
    void Display() const;

private:
    std::vector<GZLPMMLVariable> fvVariables;
    std::vector<int> fvIndexMap;
    std::string fApplicName;
    std::string fApplicVersion;
    std::string fCopyright;
    bool fbUTF8Recoding = true;
};

} // namespace GZLM_NAMESPACE_800

#endif
