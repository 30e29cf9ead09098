#ifndef AUTOLINFIT_ALMMODELINFO_H
#define AUTOLINFIT_ALMMODELINFO_H

#include "autolinfit/estimation/ALMStatsRecords.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"

#include <vector>

namespace AkALM_820 {

/// One model visited by the effect selection: its effects, coefficients, criterion value and
/// fit. A value type; the model manager keeps a list of them or the N best.
class ALMModelInfo {
public:
    ALMModelInfo() = default;
    ALMModelInfo(const ALMModelInfo&) = default;
    ALMModelInfo& operator=(const ALMModelInfo&) = default;
    // Moves keep a keeper's heap operations free of allocations.
    ALMModelInfo(ALMModelInfo&&) = default;
    ALMModelInfo& operator=(ALMModelInfo&&) = default;

    /// The ranking order among models of one selection: criterion value, then second value,
    /// then the number of parameters in the model, then the first effect (from the scan start)
    /// in exactly one of the two models, then the exclusion flags. The direction follows this
    /// record's ascending flag.
    bool operator<(const ALMModelInfo& other) const;
    /// The effect flags, coefficients, criterion and second values and R-square, between
    /// "Start display of ALMModelInfo. Included effect flags:" and "End display of ALMModelInfo".
    void Display() const;

    /// One bit per model effect (intercept excluded); set = effect in the model.
    const ReVero_820::AkBitSet& GetEffects() const { return fEffects; }
    void SetEffects(const ReVero_820::AkBitSet& effects) { fEffects = effects; }
    /// Raw coefficients over all design parameters (intercept first when used); may be empty.
    const std::vector<double>& GetCoefficients() const { return fvCoefficients; }
    void SetCoefficients(const std::vector<double>& coefficients) { fvCoefficients = coefficients; }
    /// The selection criterion of the model (ASE, adjusted R-square, corrected AIC, or the
    /// significance of the step under the F criterion).
    double GetCriterionValue() const { return fCriterionValue; }
    void SetCriterionValue(double value) { fCriterionValue = value; }
    /// The F statistic of the step under the F criterion, 0 for other criteria in stepwise.
    double GetSecondValue() const { return fSecondValue; }
    void SetSecondValue(double value) { fSecondValue = value; }
    double GetRSquare() const { return fRSquare; }
    void SetRSquare(double r2) { fRSquare = r2; }
    const ALMANOVA& GetANOVA() const { return fANOVA; }
    ALMANOVA& GetANOVA() { return fANOVA; }
    void SetANOVA(const ALMANOVA& anova) { fANOVA = anova; }
    /// One bit per design parameter (the intercept's, when used, at bit 0); set = parameter not
    /// in the model (its effect is out, or it is redundant).
    const ReVero_820::AkBitSet& GetExclusionFlags() const { return fExclusionFlags; }
    void SetExclusionFlags(const ReVero_820::AkBitSet& flags) { fExclusionFlags = flags; }
    /// Copied from the manager that records the model; the direction of the ranking.
    bool IsAscending() const { return fbAscending; }
    void SetAscending(bool ascending) { fbAscending = ascending; }
    /// The effect index at which the ranking's effect scan starts.
    int GetScanStart() const { return fScanStart; }
    void SetScanStart(int start) { fScanStart = start; }

private:
    ReVero_820::AkBitSet fEffects;
    std::vector<double> fvCoefficients;
    double fCriterionValue = AkCommon_820::AkMV::kMissing;
    double fSecondValue = AkCommon_820::AkMV::kMissing;
    double fRSquare = AkCommon_820::AkMV::kMissing;
    ALMANOVA fANOVA;
    ReVero_820::AkBitSet fExclusionFlags;
    bool fbAscending = true;
    int fScanStart = 0;
};

} // namespace AkALM_820

#endif
