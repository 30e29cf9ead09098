#ifndef KNNFIT_KNNCATVARIABLE_H
#define KNNFIT_KNNCATVARIABLE_H

#include "knnfit/data/IKNNVariable.h"

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNSettings;

/// The handler of a categorical field: values are category codes 0 to n - 1. A code is valid
/// only when it is a whole number in that range; anything else (-1, any other negative, n or
/// more, a fraction, NaN) is missing. Counts the stored training cases per category, except for
/// the case-label field, which never makes a record missing.
class KNNCatVariable : public IKNNVariable {
public:
    KNNCatVariable(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, int field);

    AkCommon_820::AkStatus InputRecord(const AkCommon_820::Record& record, std::vector<double>& values) override;
    bool CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const override;
    const std::vector<int>* GetTrainingCombinOfCat() const override { return &fvCategoryCounts; }
    void SetUsedFlag(bool used) override { fUsed = used; }
    bool IsMissing(const AkCommon_820::Record& record) const override;
    bool IsConstant() const override { return fConstant; }
    void Display() const override {}

    /// True when the value is a category code of the field.
    bool IsValidCode(double value) const;

private:
    [[maybe_unused]] const KNNSettings* fpSettings;
    [[maybe_unused]] const AkXML_820::AkVarList* fpDictionary;
    std::vector<int> fvCategoryCounts;
    int fCategoryCount;
    int fField;
    bool fConstant;
    bool fUsed;
    int fFirstValue;
    bool fCaseLabel;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
