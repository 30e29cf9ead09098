/*
 * Turns a raw data row into a row of the design matrix, optionally followed by the
 * offset-corrected dependent variables. The constructor registers the model effects with the
 * factor tables, CreateParameters lists the parameters effect by effect, and the Expand methods
 * find which parameters a row activates and compute their covariate products. Until
 * CreateParameters has run, the expansions return false. The dense forms fill one slot per
 * parameter, while the sparse forms return matching lists of indices and values.
 */
#include "lsqcore/AkDesignMatrix.h"

#include "lsqcore/AkFactorLevel.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkWarnings.h"

#include <algorithm>

namespace ReVero_820 {

using AkCommon_820::AkStatus;

// The settings, their model effects, the cancel object and the warnings are kept as pointers, so
// they must outlive this object. The settings' dependent variable is the only one until SetDepVars
// replaces it.
AkDesignMatrix::AkDesignMatrix(const AkRegSettings& settings, AkCancelInfo& cancel,
                               AkCommon_820::AkWarnings& warnings)
    : fpSettings(&settings),
      fpCancelInfo(&cancel),
      fFreqWeightVar(settings.GetFrequencyWeightVar()),
      fRegrWeightVar(settings.GetRegrWeightVar()),
      fvDepVars(1, settings.GetDependent()),
      fvDepCategories(1, -1),
      fNDepVars(1),
      fvCovariates(settings.GetCovariates()),
      fOffsetVar(-1),
      fOffsetValue(0.0),
      fpModelEffects(&settings.GetModelEffects()),
      fNFixedParams(0),
      fbParamsCreated(false),
      fbHasFactorEffects(false),
      fpWarnings(&warnings) {
    for (const AkModelEffect& effect : *fpModelEffects)
        fbHasFactorEffects = fbHasFactorEffects || effect.GetNFactors() > 0;

    fpFactorTables = std::make_unique<AkFactorTables>(settings.GetFactors(), settings.GetFactorSizes(),
                                                      fFreqWeightVar, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE);
    if (fRegrWeightVar >= 0)
        fpFactorTables->SetRegrWeightVar(fRegrWeightVar);
    fpFactorTables->SetCovariates(fvCovariates);

    // The factor-table effects: an empty one for the intercept, then every settings effect with
    // its factors in ascending nesting level, the order of its parameters' factors.
    std::vector<std::vector<int>> effectFactors;
    // The intercept takes table index 0, which moves effect e of the settings to index e + 1.
    // CreateParameters applies the same shift, and the two must agree.
    if (settings.GetInterceptUse())
        effectFactors.emplace_back();
    AkRegrParameter parameter;
    for (int e = 0; e < static_cast<int>(fpModelEffects->size()); ++e) {
        parameter.Reset();
        parameter.SetupFromEffect((*fpModelEffects)[e], e, 0);
        effectFactors.push_back(parameter.GetFactors());
    }
    fpFactorTables->SetModelEffectFactors(effectFactors);
}

AkDesignMatrix::~AkDesignMatrix() = default;

// The number of dependent variables also sets the width of the rows that ExpandRowXY writes, so a
// buffer sized before this call may no longer fit.
void AkDesignMatrix::SetDepVars(const std::vector<int>& variables, const std::vector<int>& categories) {
    fvDepVars = variables;
    fvDepCategories = categories;
    fNDepVars = static_cast<int>(fvDepVars.size());
}

// Includes the intercept, which was registered as an effect of its own.
int AkDesignMatrix::GetNFixedEffects() const {
    return fpFactorTables ? fpFactorTables->GetNModelEffects() : 0;
}

// Lays out all parameters in one sequence and notes a first index and a count per effect. With an
// intercept, an effect of 3 parameters and one of 1, the firsts are 0, 1, 4 and the counts 1, 3,
// 1.
AkStatus AkDesignMatrix::CreateParameters() {
    if (!fpFactorTables) {
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
        return fStatus;
    }
    if (fpFactorTables->CreateParameterIndices(0) < 0)
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);

    const bool intercept = fpSettings->GetInterceptUse();
    const int nEffects = GetNFixedEffects();
    fvFixedParams.clear();
    // Effects that are not reached because of a cancel keep these zeros.
    fvEffectFirst.assign(nEffects, 0);
    fvEffectCount.assign(nEffects, 0);
    if (intercept) {
        fvFixedParams.emplace_back();
        fvEffectCount[0] = 1;
    }
    AkRegrParameter parameter;
    std::vector<int> levels;
    for (int e = 0; e < static_cast<int>(fpModelEffects->size()); ++e) {
        if (fpCancelInfo->IsCancel())
            break;
        parameter.Reset();
        parameter.SetupFromEffect((*fpModelEffects)[e], e, 0);
        const int t = intercept ? e + 1 : e;
        const int n = fpFactorTables->GetNEffectParameters(t);
        fvEffectFirst[t] = static_cast<int>(fvFixedParams.size());
        // Without factors there are no levels to look up, so the parameter is stored as it stands.
        if (n == 1 && parameter.GetNFactors() == 0) {
            fvFixedParams.push_back(parameter);
        } else {
            for (int k = 0; k < n; ++k) {
                if (!fpFactorTables->GetParameterFactorValues(levels, t, k) ||
                    static_cast<int>(levels.size()) != parameter.GetNFactors())
                    continue;
                parameter.GetCategories() = levels;
                fvFixedParams.push_back(parameter);
            }
        }
        // Taken from what was stored rather than from n, since the loop above can pass over a
        // parameter.
        fvEffectCount[t] = static_cast<int>(fvFixedParams.size()) - fvEffectFirst[t];
    }
    fNFixedParams = static_cast<int>(fvFixedParams.size());
    fvRowValues.assign(fNFixedParams + 1, 0.0);
    fbParamsCreated = true;
    return fStatus;
}

// effect counts the intercept, if there is one, as effect 0. The outputs are left unchanged when
// the result is false.
bool AkDesignMatrix::GetParamsForFixedEffect(int effect, int& first, int& count) const {
    if (!fbParamsCreated || effect < 0 || effect >= static_cast<int>(fvEffectFirst.size()))
        return false;
    first = fvEffectFirst[effect];
    count = fvEffectCount[effect];
    return true;
}

// values is indexed by variable number. Covariate values 3 and 2 with multiplicities 2 and 1 give
// 3 * 3 * 2 = 18. A parameter without covariates gives the empty product 1, which is what an
// active factor cell needs.
double AkDesignMatrix::ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter) {
    const std::vector<int>& covariates = parameter.GetCovariates();
    const std::vector<int>& powers = parameter.GetCovariateMultiplicities();
    double product = 1.0;
    for (std::size_t i = 0; i < covariates.size(); ++i) {
        const double x = values[covariates[i]];
        for (int k = 0; k < powers[i]; ++k)
            product *= x;
    }
    return product;
}

double AkDesignMatrix::ComputeDesignRowValueNorm(const double* /*values*/, const AkRegrParameter& /*parameter*/) {
    return 1.0;
}

// Decides from the row itself, without the factor tables, whether it falls in the parameter's
// cell. For categories {2, 1} and a covariate value of 4 with multiplicity 1, codes 2 and 1 give
// 4, while codes 2 and 3 give 0. A value that AkRoundCode rejects gives 0 too.
double AkDesignMatrix::ComputeDesignRowValueCheck(const double* values, const AkRegrParameter& parameter,
                                                  bool indicatorsOnly) {
    const std::vector<int>& factors = parameter.GetFactors();
    const std::vector<int>& categories = parameter.GetCategories();
    for (std::size_t i = 0; i < factors.size(); ++i) {
        int code;
        if (!AkRoundCode(values[factors[i]], code) || code != categories[i])
            return 0.0;
    }
    if (indicatorsOnly || parameter.GetNCovariates() == 0)
        return 1.0;
    return ComputeDesignRowValue(values, parameter);
}

// x needs room for fNFixedParams values. The indices are all checked before x is written, so a
// failed call leaves it as it was.
bool AkDesignMatrix::ExpandRowX(const double* values, double* x, bool indicatorsOnly) const {
    if (!fbParamsCreated)
        return false;
    // Without factors every parameter applies to every row, so no lookup is needed.
    if (!fbHasFactorEffects) {
        for (int i = 0; i < fNFixedParams; ++i)
            x[i] = indicatorsOnly ? 1.0 : ComputeDesignRowValue(values, fvFixedParams[i]);
        return true;
    }
    bool ok = false;
    const std::vector<int>& indices = fpFactorTables->GetRowParameterIndices(values, ok);
    if (!ok)
        return false;
    for (int p : indices) {
        if (p < 0 || p >= fNFixedParams)
            return false;
    }
    std::fill(x, x + fNFixedParams, 0.0);
    for (int p : indices)
        x[p] = indicatorsOnly ? 1.0 : ComputeDesignRowValue(values, fvFixedParams[p]);
    return true;
}

// xValues[k] belongs to parameter indices[k], and parameters not listed are zero for this row.
// indices is overwritten before it is checked, so its content means nothing after a false result.
bool AkDesignMatrix::ExpandRowX(const double* values, std::vector<int>& indices, std::vector<double>& xValues,
                                bool indicatorsOnly) const {
    if (!fbParamsCreated)
        return false;
    if (fbHasFactorEffects) {
        bool ok = false;
        indices = fpFactorTables->GetRowParameterIndices(values, ok);
        if (!ok)
            return false;
        for (int p : indices) {
            if (p < 0 || p >= fNFixedParams)
                return false;
        }
    } else {
        indices.resize(fNFixedParams);
        for (int i = 0; i < fNFixedParams; ++i)
            indices[i] = i;
    }
    xValues.resize(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        xValues[k] = indicatorsOnly ? 1.0 : ComputeDesignRowValue(values, fvFixedParams[indices[k]]);
    return true;
}

// The dependent variables follow the parameters, so xy needs fNFixedParams + fNDepVars values.
// fvRowIndices and fvRowValues are members written here although the method is const, so two
// threads must not expand rows on one object at the same time.
bool AkDesignMatrix::ExpandRowXY(const double* values, double* xy, bool indicatorsOnly) const {
    for (int d : fvDepVars) {
        if (d < 0)
            return false;
    }
    if (!ExpandRowX(values, fvRowIndices, fvRowValues, indicatorsOnly))
        return false;
    std::fill(xy, xy + fNFixedParams + fNDepVars, 0.0);
    for (std::size_t k = 0; k < fvRowIndices.size(); ++k)
        xy[fvRowIndices[k]] = fvRowValues[k];
    const double offset = fOffsetValue;
    // A dependent value of 10 with a constant offset of 1.5 and an offset variable value of 2 is
    // stored as 6.5.
    for (int d = 0; d < fNDepVars; ++d)
        xy[fNFixedParams + d] = values[fvDepVars[d]] - offset - (fOffsetVar >= 0 ? values[fOffsetVar] : 0.0);
    return true;
}

// The dependent variables are listed as if they were further columns: with 5 parameters and 2 of
// them, they get indices 5 and 6 at the end of the list.
bool AkDesignMatrix::ExpandRowXY(const double* values, std::vector<int>& indices, std::vector<double>& xyValues,
                                 bool indicatorsOnly) const {
    if (!fbParamsCreated)
        return false;
    for (int d : fvDepVars) {
        if (d < 0)
            return false;
    }
    bool ok = false;
    indices = fpFactorTables->GetRowParameterIndices(values, ok);
    if (!ok)
        return false;
    // Counts the active parameters and is taken before the dependent variables are appended. The
    // range check and the covariate products apply only below this position, and the dependent
    // values start at it.
    const std::size_t nEffects = indices.size();
    for (std::size_t k = 0; k < nEffects; ++k) {
        if (indices[k] < 0 || indices[k] >= fNFixedParams)
            return false;
    }
    for (int d = 0; d < fNDepVars; ++d)
        indices.push_back(fNFixedParams + d);
    xyValues.assign(indices.size(), 0.0);
    for (std::size_t k = 0; k < nEffects; ++k)
        xyValues[k] = indicatorsOnly ? 1.0 : ComputeDesignRowValue(values, fvFixedParams[indices[k]]);
    for (int d = 0; d < fNDepVars; ++d)
        xyValues[nEffects + d] =
            values[fvDepVars[d]] - fOffsetValue - (fOffsetVar >= 0 ? values[fOffsetVar] : 0.0);
    return true;
}

void AkDesignMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "Start display of AkDesignMatrix");
    DisplayI("Frequency weight variable", fFreqWeightVar);
    DisplayI("Regression weight variable", fRegrWeightVar);
    DisplayIV("Dependent variable", fvDepVars);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayI("Number of fixed parameters", fNFixedParams);
    DisplayI("Number of dependent variables", fNDepVars);
    DisplayText(1L, "End display of AkDesignMatrix");
}

} // namespace ReVero_820
