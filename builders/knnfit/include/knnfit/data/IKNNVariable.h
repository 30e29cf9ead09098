#ifndef KNNFIT_IKNNVARIABLE_H
#define KNNFIT_IKNNVARIABLE_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <vector>

namespace KNN_800 {

/// The handler of one dictionary field: stores the field of training records and transforms it
/// in records to score the same way.
class IKNNVariable {
public:
    virtual ~IKNNVariable() = default;

    /// Appends the field's value of the record to the training values (rescaled where the
    /// handler rescales); called only for records without a missing value in a used field.
    virtual AkCommon_820::AkStatus InputRecord(const AkCommon_820::Record& record, std::vector<double>& values) = 0;
    /// Writes the transformed value at the field's position of out; false when the field is
    /// used and its value missing.
    virtual bool CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const = 0;
    /// The number of stored training cases per category; null for a continuous field.
    virtual const std::vector<int>* GetTrainingCombinOfCat() const = 0;
    /// Marks the field as read by the build (only used fields are checked and transformed).
    virtual void SetUsedFlag(bool used) = 0;
    /// True when the field is used and the record's value is missing.
    virtual bool IsMissing(const AkCommon_820::Record& record) const = 0;
    /// True while every stored value of the used field has been the same.
    virtual bool IsConstant() const = 0;
    /// A diagnostic dump (nothing for the two handlers).
    virtual void Display() const = 0;
};

} // namespace KNN_800

#endif
