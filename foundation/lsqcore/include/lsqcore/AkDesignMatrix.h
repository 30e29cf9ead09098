#ifndef LSQCORE_AKDESIGNMATRIX_H
#define LSQCORE_AKDESIGNMATRIX_H

#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace AkCommon_820 {
class AkWarnings;
}

namespace ReVero_820 {

class AkCancelInfo;

// The fixed-effect design of a linear model built from a regression settings record: the
// parameter list (the intercept first when used, then the parameters of every effect in the
// settings' order, one per observed level combination of its factors) and the expansion of a
// record into its row of X, optionally followed by the dependent values (XY).
//
// Use: construct; optionally SetDepVars; pass every valid record to GetFactorTables()->UpdateAll;
// CreateParameters once; then expand rows. The expansions write into the design's and the factor
// tables' scratch: one thread at a time.
class AkDesignMatrix {
public:
    // The settings, cancel information and warnings must outlive the design.
    AkDesignMatrix(const AkRegSettings& settings, AkCancelInfo& cancel, AkCommon_820::AkWarnings& warnings);
    AkDesignMatrix(const AkDesignMatrix&) = delete;
    AkDesignMatrix& operator=(const AkDesignMatrix&) = delete;
    ~AkDesignMatrix();

    // The dependents appended by the XY expansions and their category counts (-1: continuous).
    void SetDepVars(const std::vector<int>& variables, const std::vector<int>& categories);
    const std::vector<int>& GetDepVarsIndices() const { return fvDepVars; }
    const std::vector<int>& GetDepVarsCategories() const { return fvDepCategories; }

    AkFactorTables* GetFactorTables() { return fpFactorTables.get(); }
    const AkFactorTables* GetFactorTables() const { return fpFactorTables.get(); }

    // Numbers the factor tables' parameters and builds the parameter list. Error 303 without
    // factor tables or when the numbering fails. A cancellation stops the list where it is and is
    // left for the caller to see on the cancel object.
    AkCommon_820::AkStatus CreateParameters();

    bool AreParamsCreated() const { return fbParamsCreated; }
    const AkRegSettings& GetRegSetings() const { return *fpSettings; }
    const std::vector<AkRegrParameter>& GetFixedParameters() const { return fvFixedParams; }
    int GetNFixedParameters() const { return fNFixedParams; }
    // The number of factor-table effects, the intercept included.
    int GetNFixedEffects() const;
    // The first parameter and the number of parameters of a factor-table effect; false before
    // the parameters exist or for a bad index.
    bool GetParamsForFixedEffect(int effect, int& first, int& count) const;

    // The X row. Dense: x has room for every parameter; false, x untouched, when some effect's
    // combination was not observed. Sparse: one entry per factor-table effect (its parameter
    // index and value); without factor effects every parameter. With indicatorsOnly every
    // selected column holds 1 instead of the covariate product.
    bool ExpandRowX(const double* values, double* x, bool indicatorsOnly) const;
    bool ExpandRowX(const double* values, std::vector<int>& indices, std::vector<double>& xValues,
                    bool indicatorsOnly) const;
    // The X row followed by the dependent values less the offsets.
    bool ExpandRowXY(const double* values, double* xy, bool indicatorsOnly) const;
    bool ExpandRowXY(const double* values, std::vector<int>& indices, std::vector<double>& xyValues,
                     bool indicatorsOnly) const;

    // The product of the parameter's covariate values raised to their powers; 1 without.
    static double ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter);
    static double ComputeDesignRowValueNorm(const double* values, const AkRegrParameter& parameter);
    // 0 when some factor value of the record is not the parameter's category; else 1 with
    // indicatorsOnly or without covariates, else the covariate product.
    static double ComputeDesignRowValueCheck(const double* values, const AkRegrParameter& parameter,
                                             bool indicatorsOnly);

    void Display() const;

private:
    const AkRegSettings* fpSettings;
    AkCancelInfo* fpCancelInfo;
    int fFreqWeightVar;
    int fRegrWeightVar;
    std::vector<int> fvDepVars;
    std::vector<int> fvDepCategories;
    int fNDepVars;
    std::vector<int> fvCovariates;
    int fOffsetVar;
    double fOffsetValue;
    const std::vector<AkModelEffect>* fpModelEffects;
    std::unique_ptr<AkFactorTables> fpFactorTables;
    std::vector<AkRegrParameter> fvFixedParams;
    int fNFixedParams;
    bool fbParamsCreated;
    mutable std::vector<double> fvRowValues;
    mutable std::vector<int> fvRowIndices;
    bool fbHasFactorEffects;
    AkCommon_820::AkStatus fStatus;
    [[maybe_unused]] AkCommon_820::AkWarnings* fpWarnings;
    // Per factor-table effect, its first parameter and its number of parameters.
    std::vector<int> fvEffectFirst;
    std::vector<int> fvEffectCount;
};

} // namespace ReVero_820

#endif
