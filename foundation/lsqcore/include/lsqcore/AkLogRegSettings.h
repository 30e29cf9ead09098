#ifndef LSQCORE_AKLOGREGSETTINGS_H
#define LSQCORE_AKLOGREGSETTINGS_H

#include "lsqcore/AkRegSettings.h"

namespace ReVero_820 {

// The settings of a multinomial logistic fit: the regression settings record plus the dependent
// categories and the reference category, the convergence criteria and how each change is
// measured, the iteration and step-halving limits, the iteration from which separation is
// tested, how often progress is reported and which data road the estimation takes. Setters
// refuse bad values (false, nothing changed); IsValidSettings is the base record's check.
// Copying carries every field, the base's included.
class AkLogRegSettings : public AkRegSettings {
public:
    AkLogRegSettings();
    AkLogRegSettings(const AkLogRegSettings&) = default;
    AkLogRegSettings& operator=(const AkLogRegSettings&) = default;
    ~AkLogRegSettings() override;

    // 1: multinomial logistic.
    int GetModelType() const override;
    AkCommon_820::AkStatus IsValidSettings(bool allowEmptyModel) const override;
    void Display() const override;

    // Reference first, category count second. Accepted when the count is above 1, the reference
    // at least -2 (-1: the last category present, -2: the first one present) and below the count.
    bool SetDependentRefCat(int reference, int nCategories);
    int GetDependentNCategs() const { return fNDepCategories; }
    int GetDependentRefCateg() const { return fDepRefCategory; }

    // Accepted when >= 0 (a NaN is refused). A criterion of 0 can never be met.
    bool SetLLConCriterion(double criterion);
    double GetLLConCriterion() const { return fLLCriterion; }
    bool SetParamEstConCriterion(double criterion);
    double GetParamEstConCriterion() const { return fParamCriterion; }

    // True: the absolute change; false: the change relative to the previous value.
    void SetLLFuncChange(bool absolute) { fbLLAbsoluteChange = absolute; }
    bool GetLLFuncChange() const { return fbLLAbsoluteChange; }
    void SetParamEstChange(bool absolute) { fbParamAbsoluteChange = absolute; }
    bool GetParamEstChange() const { return fbParamAbsoluteChange; }

    // >= 0; 0 makes no iteration.
    bool SetMaxIterations(int n);
    int GetMaxIterations() const { return fMaxIterations; }
    // >= 1.
    bool SetMaxStepHalvingValue(int n);
    int GetMaxStepHalvingValue() const { return fMaxStepHalvings; }
    // >= 0; 0 switches the separation check off.
    bool SetStartingIteration(int n);
    int GetStartingIteration() const { return fStartingIteration; }
    // >= 1.
    bool SetIterationFrequency(int n);
    int GetIterationFrequency() const { return fIterationFrequency; }

    // True: the records are kept in memory grouped by covariate pattern after the factor-table
    // pass; false: every pass reads the record source again.
    void SetUsePatternTabulator(bool use) { fbUsePatternTabulator = use; }
    bool GetUsePatternTabulator() const { return fbUsePatternTabulator; }

protected:
    // Derived settings (the generalized linear model's) start from other defaults and store the
    // category count and reference under their own rules.
    int fNDepCategories;
    int fDepRefCategory;
    double fLLCriterion;
    double fParamCriterion;
    int fMaxIterations;
    int fMaxStepHalvings;
    int fStartingIteration;
    bool fbLLAbsoluteChange;
    bool fbParamAbsoluteChange;
    bool fbUsePatternTabulator;
    int fIterationFrequency;
};

} // namespace ReVero_820

#endif
