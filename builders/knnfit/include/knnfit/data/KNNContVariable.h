#ifndef KNNFIT_KNNCONTVARIABLE_H
#define KNNFIT_KNNCONTVARIABLE_H

#include "knnfit/data/IKNNVariable.h"

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNSettings;

/// The handler of a continuous field. A feature, or any other continuous field that is not a
/// continuous target, the case identifier or the focal-case field, is rescaled when the
/// settings ask for it: x' = 2 (x - min) / (max - min) - 1 over the field's dictionary interval,
/// unclipped. A used field's value is missing when it is the system-missing value, NaN or
/// infinite.
class KNNContVariable : public IKNNVariable {
public:
    KNNContVariable(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, int field);

    AkCommon_820::AkStatus InputRecord(const AkCommon_820::Record& record, std::vector<double>& values) override;
    bool CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const override;
    const std::vector<int>* GetTrainingCombinOfCat() const override { return nullptr; }
    void SetUsedFlag(bool used) override { fUsed = used; }
    bool IsMissing(const AkCommon_820::Record& record) const override;
    bool IsConstant() const override { return fConstant; }
    void Display() const override {}

    /// The value as stored: rescaled when the handler rescales.
    double Transform(double value) const;
    bool IsRescaled() const { return fRescale; }

private:
    [[maybe_unused]] const KNNSettings* fpSettings;
    [[maybe_unused]] const AkXML_820::AkVarList* fpDictionary;
    double fMin;
    double fMax;
    int fField;
    bool fRescale;
    bool fConstant;
    bool fUsed;
    double fFirstValue;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
