#ifndef HOSTUTIL_FIELDINFO_H
#define HOSTUTIL_FIELDINFO_H

#include "hostservices/DataHelper.h"

#include "statbase/core/Record.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLElement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkTb_820 {

/// What the host's data model says about one input field: name, label, storage, measurement
/// level, role, categories, missing values, statistics, display format and model-output tags.
/// It adds the field as a variable to statbase's variable list and reads the field's value from
/// the host's current record (at its host index) into the builders' record forms (at its variable
/// index). StrFieldInfo serves text fields, NumericFieldInfo every other storage.
class FieldInfo {
public:
    enum Storage : int { STORAGE_UNKNOWN_ID = 0, INTEGER = 1, REAL = 2, STRING = 3, DATE = 4, TIME = 5, TIMESTAMP = 6 };
    enum Type : int { AUTO = 0, RANGE = 1, DISCRETE = 2, SET = 3, ORDEREDSET = 4, FLAG = 5, TYPELESS = 6 };
    enum Direction : int { IN = 0, OUT = 1, BOTH = 2, NONE = 3, PARTITION = 4, FREQWEIGHT = 5, SPLIT = 6, RECORDID = 7 };

    static constexpr const char* STORAGE_UNKNOWN = "unknown";
    static constexpr const char* STORAGE_INTEGER = "integer";
    static constexpr const char* STORAGE_REAL = "real";
    static constexpr const char* STORAGE_STRING = "string";
    static constexpr const char* STORAGE_DATE = "date";
    static constexpr const char* STORAGE_TIME = "time";
    static constexpr const char* STORAGE_TIMESTAMP = "timestamp";
    static constexpr const char* TYPE_AUTO = "auto";
    static constexpr const char* TYPE_RANGE = "continuous";
    static constexpr const char* TYPE_DISCRETE = "discrete";
    static constexpr const char* TYPE_SET = "nominal";
    static constexpr const char* TYPE_OEDEREDSET = "ordinal";
    static constexpr const char* TYPE_FLAG = "flag";
    static constexpr const char* TYPE_TYPELESS = "typeless";
    static constexpr const char* Direction_IN = "input";
    static constexpr const char* Direction_OUT = "target";
    static constexpr const char* Direction_BOTH = "both";
    static constexpr const char* Direction_NONE = "none";
    static constexpr const char* Direction_PARTITION = "partition";
    static constexpr const char* Direction_FREQWEIGHT = "freqWeight";
    static constexpr const char* Direction_SPLIT = "split";
    static constexpr const char* Direction_RECORDID = "recordId";
    static constexpr const char* TAG_CONFIDENCE = "confidence";

    /// The host's summary statistics of a continuous field.
    struct ST_CTUSDATA {
        double SumCompWts = kMissing;
        double SumFreqWts = kMissing;
        double Minimum = kMissing;
        double Maximum = kMissing;
        double Mean = kMissing;
        double Variance = kMissing;
        int64_t ExactMinimum = 0;
        int64_t ExactMaximum = 0;
    };

    /// The host's model-output description of a field.
    class ModelField {
    public:
        bool IsValid() const { return !fKind.empty(); }
        bool IsPredictedValue() const;
        bool IsProbability() const;
        bool IsConfidence() const;
        const std::string& GetGroup() const { return fGroup; }
        const std::string& GetKind() const { return fKind; }
        const std::string& GetTargetField() const { return fTargetField; }
        Storage GetTargetFieldStorage() const { return fTargetFieldStorage; }
        const std::string& GetValue() const { return fValue; }
        const std::string& GetTag() const { return fTag; }

    private:
        friend class FieldInfo;
        std::string fGroup, fKind, fTargetField;
        Storage fTargetFieldStorage = STORAGE_UNKNOWN_ID;
        std::string fValue, fTag;
    };

    static constexpr double kMissing = -1.7976931348623157e308;

    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;
    virtual ~FieldInfo();

    /// A new descriptor owned by the caller: StrFieldInfo for string storage, NumericFieldInfo
    /// for the other five; null for any other storage text. A frequency weight of non-string
    /// storage that is not continuous is made continuous.
    static FieldInfo* CreateFieldInfo(const std::string& name, const std::string& label, const std::string& storage,
                                      const std::string& type, const std::string& direction, int hostIndex);
    static Storage ToFieldStorage(const std::string& text);
    static Type ToFieldType(const std::string& text);
    static Direction ToFieldDirection(const std::string& text);

    virtual bool IsValidVariable(int* error) const = 0;
    virtual void SetBinningNumber(int count, bool binned) = 0;
    virtual void SetBinningCutpoint(const std::vector<double>& cuts, bool binned) = 0;
    virtual void AddCategoryValue(std::string value, bool missing, double number, std::string label) = 0;
    virtual void SetMinMax(double low, double high, bool missing) = 0;
    virtual void GetMinMax(double& low, double& high, bool missing) const = 0;
    virtual void SetMean(double mean) = 0;
    virtual double GetMean() const = 0;
    virtual void SetStdDev(double stdDev) = 0;
    virtual double GetStdDev() const = 0;
    /// Adds the field's variable; its index, or -1 when the list refused the name.
    virtual int AddToVarList(AkXML_820::AkVarList& list, const Direction& direction, bool targetAsInput,
                             bool placeholderCategories, bool keepAsGiven) = 0;
    virtual bool SetFrequencyRoundingOption(AkXML_820::IAkVariable::WRoundingOption option) = 0;
    /// The current host record's value into slot "variable index" of the record. A descriptor
    /// whose variable index lies outside the record writes nothing and reports the value missing.
    virtual void GetValue(AkCommon_820::Record& record, bool& missing, bool learnCategories) = 0;
    virtual void GetValue(AkCommon_820::ValueRecord& record, bool& missing) = 0;
    virtual void GetRawValue(AkCommon_820::RawRecord& record, bool& missing) = 0;
    virtual int GetNumbersOfCategories() const = 0;
    virtual bool IsSubsetCategories(const std::vector<std::string>& categories, int* error) = 0;
    virtual void ClearCatValues() = 0;
    virtual void DealWithMissingValue(AkXML_820::AkVarList& list) = 0;

    void SetFieldBaseInfo(const std::string& name, const std::string& label, Storage storage, Type type,
                          Direction direction, int hostIndex);
    void PrepareDataHelper(TbCppHelperV1::DataHelper* helper) { fpDataHelper = helper; }
    void SetIndexInVarList(int index) { fVarIndex = index; }
    int GetIndexInVarList() const { return fVarIndex; }
    /// The encoder of the variable at the descriptor's variable index (owned by the list).
    void PrepareEncoder(AkXML_820::AkVarList& list) { fpEncoder = list.GetEncoderAt(fVarIndex); }

    void SetFieldLabel(const std::vector<std::string>& labels) { fvValueLabels = labels; }
    const std::vector<std::string>& GetFieldLabel() const { return fvValueLabels; }
    void AddMissValueLabel(const std::string& label) { fvMissingLabels.push_back(label); }
    const std::vector<std::string>& GetMissValueLabels() const { return fvMissingLabels; }
    /// Accepted only with exactly three values and three marks.
    void SetPartitionValue(const std::vector<std::string>& values, const std::vector<bool>& marks);
    void GetPartitionValue(std::vector<std::string>& values, std::vector<bool>& marks) const;
    /// The descriptor takes ownership.
    void SetFieldFormatXML(const AkXML_820::XMLElement* format);
    const AkXML_820::XMLElement* GetFieldFormatXML() const { return fpFieldFormat.get(); }
    /// Accepted (true) only once and for a non-null descriptor, which this one then owns.
    bool SetBaseField(FieldInfo* base);
    FieldInfo* GetBaseField() const { return fpBaseField.get(); }
    /// A non-empty map replaces the statistics; true when every entry was taken.
    bool SetDiscreteStatField(const std::map<std::string, double>& statistics);
    void GetDiscreteStatField(std::map<std::string, double>& statistics) const;
    void SetContinuousStatField(const ST_CTUSDATA& statistics) { fContinuousStats = statistics; }
    void GetContinuousStatField(ST_CTUSDATA& statistics) const { statistics = fContinuousStats; }
    void SetModelField(const std::string& group, const std::string& kind, const std::string& targetField,
                       const std::string& targetFieldStorage, const std::string& value, const std::string& tag);
    const ModelField& GetModelField() const { return fModelField; }
    /// Accepted only for 0 and 1.
    void SetBinaryFlagValue(int value);
    int GetBinaryFlagValue() const { return fBinaryFlagValue; }

    const std::string& GetName() const { return fName; }
    const std::string& GetLabel() const { return fLabel; }
    Direction GetDirection() const { return fDirection; }
    Storage GetStorage() const { return fStorage; }
    Type GetType() const { return fType; }
    int GetHostIndex() const { return fHostIndex; }
    bool GetLastAddedWasMissing() const { return fLastAddedMissing; }

    // The finishing steps of AddToVarList.
    void AddStorageType(AkXML_820::AkVarList& list);
    void SetOrdinalFlag(AkXML_820::AkVarList& list);
    void SetBinaryFlag(AkXML_820::AkVarList& list);
    void SetFieldFormatXML(AkXML_820::AkVarList& list);

protected:
    FieldInfo() = default;
    /// The role of the variable for a direction.
    static AkXML_820::IAkVariable::VariableRole RoleOf(Direction direction, bool targetAsInput);
    /// The variable at index made the descriptor's: missing values, storage, ordinal and binary
    /// flags, format; index, or -1 when the list refused the variable.
    int FinishCategorical(AkXML_820::AkVarList& list, int index);
    /// The variable index names a slot of a record of that size.
    bool InRecord(int size) const { return fVarIndex >= 0 && fVarIndex < size; }
    /// The leading number of a text in the classic form; 0 when it has none.
    static double LeadingNumber(const std::string& text);

    std::unique_ptr<FieldInfo> fpBaseField;
    std::map<std::string, double> fDiscreteStats;
    ST_CTUSDATA fContinuousStats;
    std::unique_ptr<AkXML_820::XMLElement> fpFieldFormat;
    std::string fName, fLabel;
    Direction fDirection = NONE;
    Storage fStorage = STORAGE_UNKNOWN_ID;
    Type fType = TYPELESS;
    int fBinaryFlagValue = -1;
    int fHostIndex = -1;
    bool fLastAddedMissing = false;
    AkXML_820::IAkEncoder* fpEncoder = nullptr;
    int fVarIndex = 0;
    TbCppHelperV1::DataHelper* fpDataHelper = nullptr;
    std::vector<std::string> fvValueLabels;
    std::vector<std::string> fvMissingLabels;
    std::vector<std::string> fvPartitionValues = std::vector<std::string>(3);
    std::vector<bool> fvPartitionMarks = std::vector<bool>(3, false);
    std::vector<double> fvCategoryNumbers;
    ModelField fModelField;
};

/// A text field: categories as texts.
class StrFieldInfo : public FieldInfo {
public:
    StrFieldInfo() = default;
    bool IsValidVariable(int* error) const override;
    void SetBinningNumber(int, bool) override {}
    void SetBinningCutpoint(const std::vector<double>&, bool) override {}
    void AddCategoryValue(std::string value, bool missing, double number, std::string label) override;
    void SetMinMax(double, double, bool missing) override { fLastAddedMissing = missing; }
    void GetMinMax(double&, double&, bool) const override {}
    void SetMean(double) override {}
    double GetMean() const override { return 0.0; }
    void SetStdDev(double) override {}
    double GetStdDev() const override { return 0.0; }
    int AddToVarList(AkXML_820::AkVarList& list, const Direction& direction, bool targetAsInput,
                     bool placeholderCategories, bool keepAsGiven) override;
    bool SetFrequencyRoundingOption(AkXML_820::IAkVariable::WRoundingOption) override { return false; }
    void GetValue(AkCommon_820::Record& record, bool& missing, bool learnCategories) override;
    void GetValue(AkCommon_820::ValueRecord& record, bool& missing) override;
    void GetRawValue(AkCommon_820::RawRecord& record, bool& missing) override;
    int GetNumbersOfCategories() const override { return static_cast<int>(fvCategories.size()); }
    bool IsSubsetCategories(const std::vector<std::string>& categories, int* error) override;
    void ClearCatValues() override { fvCategories.clear(); }
    void DealWithMissingValue(AkXML_820::AkVarList& list) override;

    const std::vector<std::string>& GetCategories() const { return fvCategories; }
    const std::vector<std::string>& GetMissingTexts() const { return fvMissingTexts; }

private:
    std::vector<std::string> fvCategories;
    std::vector<std::string> fvMissingTexts;
};

/// A field of integer, real, date, time or timestamp storage: categories as numbers, ranges,
/// mean and standard deviation, binning and the frequency-weight option.
class NumericFieldInfo : public FieldInfo {
public:
    NumericFieldInfo() = default;
    bool IsValidVariable(int* error) const override;
    void SetBinningNumber(int count, bool binned) override;
    void SetBinningCutpoint(const std::vector<double>& cuts, bool binned) override;
    void AddCategoryValue(std::string value, bool missing, double number, std::string label) override;
    void SetMinMax(double low, double high, bool missing) override;
    void GetMinMax(double& low, double& high, bool missing) const override;
    void SetMean(double mean) override { fMean = mean; }
    double GetMean() const override { return fMean; }
    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }
    int AddToVarList(AkXML_820::AkVarList& list, const Direction& direction, bool targetAsInput,
                     bool placeholderCategories, bool keepAsGiven) override;
    bool SetFrequencyRoundingOption(AkXML_820::IAkVariable::WRoundingOption option) override;
    void GetValue(AkCommon_820::Record& record, bool& missing, bool learnCategories) override;
    void GetValue(AkCommon_820::ValueRecord& record, bool& missing) override;
    void GetRawValue(AkCommon_820::RawRecord& record, bool& missing) override;
    int GetNumbersOfCategories() const override { return static_cast<int>(fvValues.size()); }
    bool IsSubsetCategories(const std::vector<std::string>& categories, int* error) override;
    void ClearCatValues() override { fvValues.clear(); }
    void DealWithMissingValue(AkXML_820::AkVarList& list) override;

    const std::vector<double>& GetValues() const { return fvValues; }
    const std::vector<double>& GetMissingValues() const { return fvMissingValues; }

private:
    // Reads the current host value: an integer storage as 64 bits, converted to a real.
    bool ReadHostValue(double& value, long long& integer);

    std::vector<double> fvValues;
    std::vector<double> fvMissingValues;
    double fMean = kMissing;
    double fStdDev = kMissing;
    bool fMissingRangeSet = false;
    double fMissingLow = -1.0;
    double fMissingHigh = -1.0;
    bool fBinned = false;
    int fBinCount = -1;
    std::vector<double> fvCutpoints;
    bool fWeight = false;
    AkXML_820::IAkVariable::WRoundingOption fRounding = AkXML_820::IAkVariable::AsIsWeight;
};

} // namespace AkTb_820

#endif
