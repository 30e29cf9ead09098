#ifndef LSQCORE_AKGLMMODEL_H
#define LSQCORE_AKGLMMODEL_H

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

class AkCancelInfo;
class AkCrossProductAccumulator;
class AkFactorTables;
class AkRegSettings;
class AkSymMatrix;

// The general linear model itself: the parameter list, the weighted cross-product matrix Z'Z of
// the design and the dependent, the estimates found by sweeping it, and the fit statistics.
//
// Parameters: the intercept (when used) first, then the parameters of each model effect in the
// settings' order, as numbered by the factor tables. Z'Z has one row per parameter plus a last
// one for the dependent; a record enters it with the case weight (frequency weight x regression
// weight) / W, W being the total frequency weight. After the sweep the parameter block, scaled
// by 1/W, holds minus the inverse of X' diag(f r) X over the estimable parameters.
//
// The fit statistics are those of the weighted residuals e and the case weights a = f r / W:
// the root mean square error sqrt(sum a e^2) (no correction for the number of parameters) and
// R-square 1 - sum a e^2 / sum a (y - ybar)^2, with the sum taken about 0 without an intercept.
//
// Row expansions write into the model's own row buffer: one thread at a time.
class AkGLMModel {
public:
    AkGLMModel(const AkRegSettings* settings, AkCancelInfo* cancel);
    AkGLMModel(const AkGLMModel&) = delete;
    AkGLMModel& operator=(const AkGLMModel&) = delete;
    ~AkGLMModel();

    // Record positions of the factors, the covariates, the weights and the dependent (-1 when
    // absent); rebuilds the covariate position map.
    void SetOffsets(const std::vector<int>& factorPositions, const std::vector<int>& covariatePositions,
                    int freqWeightPosition, int regrWeightPosition, int dependentPosition);
    // Builds the parameter list from the numbered factor tables (kept, not owned) and creates
    // Z'Z. Error 305 for more than kMaxParameters parameters; 1 when cancelled.
    AkCommon_820::AkStatus CreateParameters(AkFactorTables* tables);
    bool AreParamsCreated() const { return fbParamsCreated; }

    // Adds one record to Z'Z. False when the parameters do not exist, the model is built or the
    // values are null. A record whose level combination has no parameter row is left out (true).
    // Rows are buffered and applied block by block; every reader of Z'Z here applies what is
    // buffered first, and FlushZPrimeZ does so explicitly.
    bool UpdateZPrimeZ(const double* values);
    // Applies the rows UpdateZPrimeZ has buffered to Z'Z.
    void FlushZPrimeZ();
    // Zeroes the row and fills the design values of the record's parameters; a row one longer
    // than the parameter list gets the dependent's value last. Answers whether every effect found
    // its parameter row.
    bool ExpandRow(std::vector<double>& row, const double* values) const;
    // Sweeps Z'Z and reads the estimates. Error 309 when no record was added, 310 when built,
    // 1 when cancelled.
    AkCommon_820::AkStatus BuildModel();
    bool IsModelBuilt() const { return fbModelBuilt; }
    void SetDepMeanAndTotalW(double depMean, double totalWeight);
    // Adds the record's weighted squared residual and total deviation to the sums; out (one entry
    // per parameter) receives the record's weighted score contribution. Records whose level
    // combination has no parameter row are left out.
    void GetDResiduals(std::vector<double>& out, const double* values);
    // The root mean square error and R-square from the sums. Error 308 when no record with a
    // nonzero weight was seen or W is not above 0.
    AkCommon_820::AkStatus FinishErrors();
    // The linear predictor of the record; the missing value when its level combination has no
    // parameter row.
    double Score(const double* values) const;

    // Effect 0 is the intercept when one is used; false for an effect out of range.
    bool GetParamsForEffect(int effect, int& first, int& count) const;
    // The design value of one parameter for the record: 0 when a factor's level differs from the
    // parameter's, else the product of the covariate powers (1 without covariates).
    double ComputeDesignRowValue(const double* values, const AkRegrParameter& parameter) const;
    // The product of the parameter's covariate powers, factor membership being known already.
    double ComputeDesignRowValue2(const double* values, const AkRegrParameter& parameter) const;
    void ClearZPrimeZMatrix();

    // Z'Z with every record added so far (buffered rows are applied first).
    const AkSymMatrix* GetZPrimeZ() const;
    AkFactorTables* GetFactorTables() const { return fpFactorTables; }
    const std::vector<int>& GetFactorOffsets() const { return fvFactorPositions; }
    const std::vector<int>& GetCovariateOffsets() const { return fvCovariatePositions; }
    const std::vector<AkRegrParameter>& GetParameters() const { return fvParameters; }
    int GetNParameters() const { return static_cast<int>(fvParameters.size()); }
    const std::vector<double>& GetParamEstimates() const { return fvEstimates; }
    // One flag per parameter plus a last one for the dependent (never set); a set flag marks a
    // swept (estimable) parameter.
    const AkBitSet& GetRedundancyInfo() const { return fRedundancy; }
    double GetMultipleRSquare() const { return fMultipleRSquare; }
    double GetRootMeanSquareError() const { return fRootMSE; }
    // The weighted sums of the residual pass, each case weight divided by W.
    double GetResidualSS() const { return fResidualSS; }
    double GetTotalSS() const { return fTotalSS; }
    int GetNResidualRecords() const { return fNResidualRecords; }
    int GetNRecordsAdded() const { return fNRecordsAdded; }
    std::vector<AkCommon_820::AkStatus> GetWarnings() const { return fvWarnings; }
    void Display() const;

    // The largest number of parameters: it bounds the packed Z'Z, whose size grows with its square.
    static constexpr int kMaxParameters = 46339;

private:
    // The case weight of a record: (1/W) x frequency weight x regression weight.
    double CaseWeight(const double* values) const {
        double a = 1.0 / fTotalWeight;
        if (fFreqWeightPosition >= 0)
            a *= values[fFreqWeightPosition];
        if (fRegrWeightPosition >= 0)
            a *= values[fRegrWeightPosition];
        return a;
    }
    // Resolves, once per parameter list, the record position and power of every covariate of
    // every parameter, so that row expansion looks nothing up per record.
    void ResolveCovariatePositions();
    // ComputeDesignRowValue2 of parameter j through the resolved positions (same products in
    // the same order).
    double ResolvedDesignValue(const double* values, int j) const;
    // The design value of parameter j: 1 without covariates, the covariate itself for a single
    // covariate to the power 1, else ResolvedDesignValue (all the same numbers).
    double DesignValue(const double* values, int j) const {
        const int mode = fvParamDesignMode[static_cast<std::size_t>(j)];
        if (mode >= 0)
            return values[mode];
        return mode == kDesignOne ? 1.0 : ResolvedDesignValue(values, j);
    }
    // The record's non-zero design entries as a sparse row in fvSparseIndices / fvSparseValues
    // (parameters in ascending order, then the dependent at index n when it has a position);
    // answers the number of entries, 0 when some effect found no parameter row (the record is
    // left out, as ExpandRow's flag says) and -1 when the factor tables' indices do not ascend
    // or leave an effect's own parameters, in which case the caller takes the dense row.
    int BuildSparseRow(const double* values) const;
    // BuildSparseRow from the effects' indices alone, when no fixed layout was resolved.
    int BuildSparseRowFromIndices(const std::vector<int>& indices, const double* values) const;
    // Resolves the fixed layout of the sparse row: when every effect has one entry in a known
    // parameter range, the ranges ascend, and every parameter of an effect has the same design
    // value rule, entry t belongs to effect t (the dependent last), the indices of the effects
    // without factors and the constant values are written once, and a record only fills in its
    // factor effects' indices and its covariate values.
    void ResolveSparseLayout();
    // GetDResiduals through the dense row (the tables' indices do not ascend).
    void GetDResidualsDense(std::vector<double>& out, const double* values);

    // Design modes per parameter besides a covariate's record position.
    static constexpr int kDesignOne = -1;
    static constexpr int kDesignProduct = -2;

    const AkRegSettings* fpSettings;
    AkCancelInfo* fpCancel;
    std::vector<int> fvFactorPositions;
    std::vector<int> fvCovariatePositions;
    std::vector<int> fvCovariateMap;
    int fFreqWeightPosition;
    int fRegrWeightPosition;
    int fDependentPosition;
    const std::vector<AkModelEffect>* fpModelEffects;
    int fNRecordsAdded;
    std::unique_ptr<AkSymMatrix> fpZPrimeZ;
    // Buffers the rows of Z'Z; declared after it so that it is destroyed (and flushed) first.
    std::unique_ptr<AkCrossProductAccumulator> fpAccumulator;
    AkFactorTables* fpFactorTables;
    AkBitSet fRedundancy;
    std::vector<double> fvEstimates;
    std::vector<AkRegrParameter> fvParameters;
    bool fbParamsCreated;
    bool fbModelBuilt;
    double fMultipleRSquare;
    double fRootMSE;
    mutable std::vector<double> fvRow;
    double fDepMean;
    double fTotalWeight;
    double fResidualSS;
    double fTotalSS;
    int fNResidualRecords;
    std::vector<int> fvEffectFirst;
    std::vector<int> fvEffectCount;
    // Parameter j's covariates are entries fvParamCovStart[j] .. fvParamCovStart[j + 1] - 1 of
    // the two lists: record position and power.
    std::vector<int> fvParamCovStart;
    std::vector<int> fvParamCovPosition;
    std::vector<int> fvParamCovPower;
    // Per parameter: the record position of its one covariate (power 1), kDesignOne without
    // covariates, kDesignProduct otherwise.
    std::vector<int> fvParamDesignMode;
    // The sparse row scratch: one entry per model effect plus the dependent.
    mutable std::vector<int> fvSparseIndices;
    mutable std::vector<double> fvSparseValues;
    // The fixed layout (see ResolveSparseLayout), valid while fbSparseLayout: its number of
    // entries; per effect with factors its entry and parameter range [low, high); the entries
    // that take a covariate as it is and its record position; the entries whose value is a
    // product of covariate powers.
    mutable bool fbSparseLayout;
    int fSparseEntries;
    std::vector<int> fvSparseFactorEntries;
    std::vector<int> fvSparseFactorLow;
    std::vector<int> fvSparseFactorHigh;
    std::vector<int> fvSparseCovEntries;
    std::vector<int> fvSparseCovPositions;
    std::vector<int> fvSparseProductEntries;
    AkCommon_820::AkStatus fStatus;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
};

} // namespace ReVero_820

#endif
