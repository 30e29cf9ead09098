#ifndef PREPFIT_ADPTRANSFORMRULE_H
#define PREPFIT_ADPTRANSFORMRULE_H

#include "prepfit/process/ADPOperationInfo.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ADPOperation_8_0_0 {

/// The PMML function that computes a function rule; the numbers are fixed (the PMML writer turns
/// them into function names). 18 and 19 are never produced.
enum DefineFunction : int32_t {
    kDefineNone = 0,
    kDefineTrimTrailing = 1,
    kDefineDateDurationYear = 2,
    kDefineDateDurationMonth = 3,
    kDefineDateDurationDay = 4,
    kDefineDateElementYear = 5,
    kDefineDateElementMonth = 6,
    kDefineDateElementDay = 7,
    kDefineTimeDurationHour = 8,
    kDefineTimeDurationMinute = 9,
    kDefineTimeDurationSecond = 10,
    kDefineTimeElementHour = 11,
    kDefineTimeElementMinute = 12,
    kDefineTimeElementSecond = 13,
    kDefineRecastToOrdinal = 14,
    kDefineRecastToScale = 15,
    kDefineTrimOutliers = 16,
    kDefineOutliersToMissing = 17,
    kDefineReplaceMissingScaleTarget = 20,
    kDefineReplaceMissingNominalTarget = 21,
    kDefineReplaceMissingOrdinalTarget = 22,
    kDefineReplaceMissingScaleFeature = 23,
    kDefineReplaceMissingNominalFeature = 24,
    kDefineReplaceMissingOrdinalFeature = 25,
    kDefineReorderTarget = 26,
    kDefineReorderFeature = 27,
    kDefineZscore = 28,
    kDefineMinMax = 29,
};

/// The function that computes a derived field of the operation; 0 when none does.
DefineFunction GetDefineFunctionByAction(const ADPOperationInfo& operation);
/// 1 for supervised binning (10, 41), else 0.
int32_t GetDiscretizationTypeByAction(const ADPOperationInfo& operation);
/// 1 for missing-value replacement (step 7), 3 for unsupervised merging (9, 35), 2 for
/// supervised merging (9, 38), else 0.
int32_t GetValueMappingTypeByAction(const ADPOperationInfo& operation);

} // namespace ADPOperation_8_0_0

namespace ADPTransformation_8_0_0 {

/// Copies a raw value: type, missing flag and number, and the text only for a text value (the
/// text of any other value is never read), so that copying numbers allocates nothing.
inline void CopyRawValue(AkCommon_820::RawData& to, const AkCommon_820::RawData& from) {
    to.storageType = from.storageType;
    to.missing = from.missing;
    if (from.storageType == 1) to.intValue = from.intValue;
    else to.realValue = from.realValue;
    if (from.storageType == 3) to.text = from.text;
}

/// How a derived field is computed from a raw record: the operation that derived it, the fields
/// it is computed from (name and index, in parallel) and the parameters the deciding handler
/// worked out. The record generator asks it for the value of each record; the PMML writer reads
/// the references and parameters.
class ADPTransformRule {
public:
    /// The kind of a rule; the numbers are fixed.
    enum TransformType : int32_t {
        Normalization = 0,
        Discretization = 1,
        ValueMapping = 2,
        Functions = 3,
        ConstructFeature = 4,
    };

    explicit ADPTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation) : fOperation(operation) {}
    virtual ~ADPTransformRule() = default;
    ADPTransformRule(const ADPTransformRule&) = delete;
    ADPTransformRule& operator=(const ADPTransformRule&) = delete;

    virtual TransformType GetTransformType() const = 0;
    /// Computes the derived value of one record; the pointer stays valid until the next call.
    virtual const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) = 0;
    /// The kind, the references and the operation, for diagnostic dumps.
    virtual void Display(std::ostream& out) const;

    /// "Normalization", "Discretization", "ValueMapping", "Functions", "ConstructFeature";
    /// "unrecognized" for any other number.
    static std::string GetTransformTypeString(TransformType type);

    const ADPOperation_8_0_0::ADPOperationInfo& GetOperationInfo() const { return fOperation; }
    /// Appends a source field.
    void AddFieldRef(const std::string& name, int index) {
        fvRefNames.push_back(name);
        fvRefIndexes.push_back(index);
    }
    /// The i-th source's name; empty outside the references.
    std::string GetFieldRef(int i) const {
        return (i >= 0 && i < GetFieldRefsCount()) ? fvRefNames[i] : std::string();
    }
    /// The i-th source's field index; -1 outside the references.
    int GetRefVarIndex(int i) const { return (i >= 0 && i < GetFieldRefsCount()) ? fvRefIndexes[i] : -1; }
    int GetFieldRefsCount() const { return static_cast<int>(fvRefIndexes.size()); }

    void AddDoubleParameter(double value) { fvDoubles.push_back(value); }
    /// The i-th numeric parameter; the caller keeps below GetDoubleParametersCount().
    double GetDoubleParameter(int i) const { return fvDoubles[i]; }
    int GetDoubleParametersCount() const { return static_cast<int>(fvDoubles.size()); }
    void AddStringParameter(const std::string& value) { fvStrings.push_back(value); }
    /// The i-th text parameter; the caller keeps below GetStringParametersCount().
    const std::string& GetStringParameter(int i) const { return fvStrings[i]; }
    int GetStringParametersCount() const { return static_cast<int>(fvStrings.size()); }

protected:
    /// Copies the first source's value into the result when its index lies inside the record;
    /// false (the result untouched) otherwise.
    bool CopySourceValue(const AkCommon_820::RawRecord& record);
    /// The value of a number slot as a real: the integer of type 1, the real of type 2 and 0
    /// for any other type.
    static double NumberOf(const AkCommon_820::RawData& value);

    AkCommon_820::RawData fResult;
    std::string fWorkText;

private:
    ADPOperation_8_0_0::ADPOperationInfo fOperation;
    std::vector<int> fvRefIndexes;
    std::vector<std::string> fvRefNames;
    std::vector<double> fvDoubles;
    std::vector<std::string> fvStrings;
};

/// A rule computed by a PMML function; the function is fixed by the operation.
class ADPFunctionTransformRule : public ADPTransformRule {
public:
    explicit ADPFunctionTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation)
        : ADPTransformRule(operation), fDefineFunction(ADPOperation_8_0_0::GetDefineFunctionByAction(operation)) {}
    TransformType GetTransformType() const override { return Functions; }
    ADPOperation_8_0_0::DefineFunction GetDefineFun() const { return fDefineFunction; }

private:
    ADPOperation_8_0_0::DefineFunction fDefineFunction;
};

/// A rule that sorts values into bins.
class ADPDiscretizationTransformRule : public ADPTransformRule {
public:
    explicit ADPDiscretizationTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation)
        : ADPTransformRule(operation), fDiscretizationType(ADPOperation_8_0_0::GetDiscretizationTypeByAction(operation)) {}
    TransformType GetTransformType() const override { return Discretization; }
    int32_t GetDiscretizationType() const { return fDiscretizationType; }

private:
    int32_t fDiscretizationType;
};

/// A rule that maps values to values.
class ADPValueMappingTransformRule : public ADPTransformRule {
public:
    explicit ADPValueMappingTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation)
        : ADPTransformRule(operation), fValueMappingType(ADPOperation_8_0_0::GetValueMappingTypeByAction(operation)) {}
    TransformType GetTransformType() const override { return ValueMapping; }
    int32_t GetValueMappingType() const { return fValueMappingType; }

private:
    int32_t fValueMappingType;
};

} // namespace ADPTransformation_8_0_0

namespace AkADP_8_0_0 {

/// Makes the rule class of an operation (the table of the rule classes in ADPTransformRules.h).
class ADPTransformRuleFactory {
public:
    /// A new rule owned by the caller, or null with error 210005 for an operation that derives
    /// no field.
    ADPTransformation_8_0_0::ADPTransformRule* CreateTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkADP_8_0_0

#endif
