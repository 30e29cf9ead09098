#ifndef PMMLCORE_SCOREDICTVAR_H
#define PMMLCORE_SCOREDICTVAR_H

#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

class ScoreVarStats;
class ScoreValueLabelSet;
class ScoreMissingValueSet;
class ScoreValueProbabilitySet;
class ScoreEncoder;

/// A field of a scoring dictionary: name, storage type, measurement level, date-time data type,
/// format, value labels, missing values, statistics, target priors, default value, encoder and
/// the per-field switches the plug-ins read while scoring. An interface without data; the
/// virtual slot order is part of the interface and never changes. A variable owns the objects
/// given to its pointer setters; the getters lend them.
class ScoreDictVar {
public:
    /// Storage type; no other code is produced.
    enum VariableType : int {
        kNUMERIC_VAR = 0,
        STRING_VAR = 1,
        DATE_TIME_VAR = 4
    };

    /// The PMML optypes "continuous", "ordinal" and "categorical".
    enum MeasureLevel : int {
        CONTINUOUS = 0,
        ORDINAL = 1,
        NOMINAL = 2
    };

    /// The PMML dataType of a numeric field.
    enum NumericDataType : int {
        NDT_NONE = 0,
        NDT_INTEGER = 1,   // "integer"
        NDT_DOUBLE = 2,    // "double"
        NDT_FLOAT = 3      // "float": IEEE single precision
    };

    /// The PMML date-time data type of a field; 0 for a field that is not a date-time field.
    /// The codes are stored and never renumbered.
    enum DateTimeType : int {
        DT_NONE = 0,
        DT_DATE = 1,                        // "date"
        DT_TIME = 2,                        // "time"
        DT_DATE_TIME = 3,                   // "dateTime"
        DT_DATE_DAYS_SINCE_0 = 4,           // "dateDaysSince[0]"
        DT_DATE_DAYS_SINCE_1960 = 5,        // "dateDaysSince[1960]"
        DT_DATE_DAYS_SINCE_1970 = 6,        // "dateDaysSince[1970]"
        DT_DATE_DAYS_SINCE_1980 = 7,        // "dateDaysSince[1980]"
        DT_TIME_SECONDS = 8,                // "timeSeconds"
        DT_DATE_TIME_SECONDS_SINCE_0 = 9,   // "dateTimeSecondsSince[0]"
        DT_DATE_TIME_SECONDS_SINCE_1960 = 10, // "dateTimeSecondsSince[1960]"
        DT_DATE_TIME_SECONDS_SINCE_1970 = 11, // "dateTimeSecondsSince[1970]"
        DT_DATE_TIME_SECONDS_SINCE_1980 = 12  // "dateTimeSecondsSince[1980]"
    };

    /// The PMML outlier treatments "asIs", "asMissingValues" and "asExtremeValues".
    enum OutlierHandleMethod : int {
        AS_IS = 0,
        AS_MISSING_VALUES = 1,
        AS_EXTREME_VALUES = 2
    };

    virtual ~ScoreDictVar() = default;
    /// A deep copy owned by the caller.
    virtual ScoreDictVar* Clone() const = 0;
    /// Names byte-equal.
    virtual bool operator==(const ScoreDictVar& other) const = 0;
    /// Null, system-missing (numeric and date-time variables) or user-missing.
    virtual bool IsMissingValue(const ScoreValue* value) const = 0;
    virtual bool IsValidValue(const ScoreValue* value) const = 0;
    /// False and unchanged for the empty name.
    virtual bool SetName(const std::string& name) = 0;
    virtual void SetLabel(const std::string& label) = 0;
    virtual void SetVarType(VariableType type) = 0;
    virtual void SetMLevel(MeasureLevel level) = 0;
    virtual void SetFormat(int decimals, int width) = 0;
    virtual void SetDecimal(int decimals) = 0;
    virtual void SetWidth(int width) = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetLabel() const = 0;
    virtual VariableType GetVarType() const = 0;
    virtual MeasureLevel GetMLevel() const = 0;
    virtual int GetDecimal() const = 0;
    virtual int GetWidth() const = 0;
    virtual ScoreVarStats* GetVarStats() const = 0;
    /// The variable owns stats; a different object held before is deleted.
    virtual void SetVarStats(ScoreVarStats* stats) = 0;
    virtual ScoreValueLabelSet* GetValueLabels() const = 0;
    /// The label of value in the label set; empty without a set or a match.
    virtual std::string GetLabelOfValue(const ScoreValue* value) const = 0;
    virtual ScoreMissingValueSet* GetMissingValues() const = 0;
    /// The variable owns missing; a different object held before is deleted.
    virtual void SetMissingValues(ScoreMissingValueSet* missing) = 0;
    /// The variable owns labels; a different object held before is deleted.
    virtual void SetValueLabels(ScoreValueLabelSet* labels) = 0;
    /// A new value of the variable's kind read from text (numeric or string), owned by the
    /// caller; null for other types.
    virtual ScoreValue* ToMyValue(const std::string& text) const = 0;
    virtual void Display(std::ostream& out) const = 0;
    /// 1 for a continuous variable, else the number of value labels.
    virtual int GetNumberOfCats() const = 0;
    virtual void SetValueIndex(int index) = 0;
    virtual void SetEncodedValueIndex(int index) = 0;
    virtual int GetValueIndex() const = 0;
    virtual int GetEncodedValueIndex() const = 0;
    /// Stored for string variables only.
    virtual void SetNoSpaceTrim(bool on) = 0;
    virtual bool GetNoSpaceTrim() const = 0;
    /// Stored for string variables only.
    virtual void SetEmptyStringOK(bool on) = 0;
    virtual bool GetEmptyStringOK() const = 0;
    virtual const std::string& GetXMeasure() const = 0;
    virtual void SetXMeasure(const std::string& measure) = 0;
    /// Stored (true) for ordinal and nominal variables only; false and unchanged otherwise.
    virtual bool SetFlagVariable(bool on) = 0;
    virtual bool IsFlagVariable() const = 0;
    virtual void SetOutlierHandleMethod(OutlierHandleMethod method) = 0;
    virtual OutlierHandleMethod GetOutlierHandleMethod() const = 0;
    virtual bool IsDerivedVariable() const = 0;
    virtual void SetDateTimeType(DateTimeType type) = 0;
    virtual DateTimeType GetDateTimeType() const = 0;
    /// The variable owns value; a different object held before is deleted.
    virtual void SetDefValue(ScoreValue* value) = 0;
    virtual ScoreValue* GetDefValue() const = 0;
    /// The variable owns priors; a different object held before is deleted.
    virtual void SetValueProbabilities(ScoreValueProbabilitySet* priors) = 0;
    virtual ScoreValueProbabilitySet* GetValueProbabilities() const = 0;
    virtual const ScoreEncoder* GetEncoder() const = 0;
    virtual ScoreEncoder* GetEncoder() = 0;
    /// The variable owns encoder; a different object held before is deleted.
    virtual void SetEncoder(ScoreEncoder* encoder) = 0;
    virtual void SetEmptyCateValues(bool on) = 0;
    virtual bool IsEmptyCateValues() const = 0;
    /// Appends a label owning value to the label set (created when absent, even on failure).
    /// False for a null value or empty label (value stays the caller's) and for a value already
    /// labelled (value is deleted).
    virtual bool AddScoreValueLabel(ScoreValue* value, const std::string& label) = 0;
    virtual void SetNumericDataType(NumericDataType type) = 0;
    virtual NumericDataType GetNumericDataType() const = 0;
    virtual bool IsUsageTypeEnable() const = 0;
    virtual void SetUsageType(bool enabled) = 0;
    /// The text of the true category of a flag field.
    virtual void SetFalgTypeTrueValue(const std::string& text) = 0;
    virtual std::string GetFalgTypeTrueValue() const = 0;
    /// The number of the value ToMyValue would read from text (its GetDouble), without making
    /// the value: true with x set for a numeric or string variable, false (x unchanged) for
    /// other types.
    virtual bool ToMyNumber(const std::string& text, double& x) const = 0;

protected:
    ScoreDictVar() = default;
    ScoreDictVar(const ScoreDictVar&) = default;
    ScoreDictVar& operator=(const ScoreDictVar&) = default;
};

} // namespace AkVelmoraScore_820

#endif
