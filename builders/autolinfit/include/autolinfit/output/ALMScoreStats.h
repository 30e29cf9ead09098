#ifndef AUTOLINFIT_ALMSCORESTATS_H
#define AUTOLINFIT_ALMSCORESTATS_H

#include "statbase/core/AkMV.h"

namespace ALMSCORE_NAMESPACE_820 {

/// The five results of scoring one record with the selected linear model, in the order the
/// builder's Score returns them: predicted value, residual, studentized residual, leverage and
/// Cook's distance. Each is the system-missing value until set.
class ALMScoreStats {
public:
    ALMScoreStats() { Reset(); }

    /// Makes all five values missing.
    void Reset() {
        fPredictedValue = AkCommon_820::AkMV::kMissing;
        fResidual = AkCommon_820::AkMV::kMissing;
        fStudentizedResidual = AkCommon_820::AkMV::kMissing;
        fLeverageValue = AkCommon_820::AkMV::kMissing;
        fCooksDistance = AkCommon_820::AkMV::kMissing;
    }

    void SetPredictedValue(double v) { fPredictedValue = v; }
    double GetPredictedValue() const { return fPredictedValue; }
    void SetResidual(double v) { fResidual = v; }
    double GetResidual() const { return fResidual; }
    void SetStudentizedResidual(double v) { fStudentizedResidual = v; }
    double GetStudentizedResidual() const { return fStudentizedResidual; }
    void SetLeverageValue(double v) { fLeverageValue = v; }
    double GetLeverageValue() const { return fLeverageValue; }
    void SetCooksDistance(double v) { fCooksDistance = v; }
    double GetCooksDistance() const { return fCooksDistance; }

private:
    double fPredictedValue;
    double fResidual;
    double fStudentizedResidual;
    double fLeverageValue;
    double fCooksDistance;
};

} // namespace ALMSCORE_NAMESPACE_820

#endif
