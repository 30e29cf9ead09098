#ifndef PREPFIT_ADPTRANSFORMRULE_H
#define PREPFIT_ADPTRANSFORMRULE_H

#include "prepfit/process/ADPOperationInfo.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {

/// How a derived field is computed from a raw record: the operation that derived it and the
/// fields it is computed from (name and index, in parallel). The field list reads the operation
/// and the references to walk a derived field back to its origin.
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
    /// Computes the derived value of one record; valid until the next call.
    virtual const AkCommon_820::RawData* TransformData(const AkCommon_820::RawRecord& record) = 0;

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

private:
    ADPOperation_8_0_0::ADPOperationInfo fOperation;
    std::vector<int> fvRefIndexes;
    std::vector<std::string> fvRefNames;
};

} // namespace ADPTransformation_8_0_0

namespace AkADP_8_0_0 {

/// Makes the rule class of an operation. No rule class is built yet: every operation is
/// refused with error 210005 and no rule.
class ADPTransformRuleFactory {
public:
    /// A new rule owned by the caller, or null with the reason in the status.
    ADPTransformation_8_0_0::ADPTransformRule* CreateTransformRule(const ADPOperation_8_0_0::ADPOperationInfo& operation);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkADP_8_0_0

#endif
