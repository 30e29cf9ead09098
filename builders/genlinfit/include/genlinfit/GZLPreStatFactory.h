#ifndef GENLINFIT_GZLPRESTATFACTORY_H
#define GENLINFIT_GZLPRESTATFACTORY_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkCrossProductAccumulator.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// What an iterative fit starts from: starting parameters by one weighted least-squares step on
// the link scale, starting thresholds (ordinal) or logits (nominal), the aliasing of the
// parameters, the information matrix of the starting point and a starting scale. Every
// computation is one pass over the design matrix's rows. A matrix handed out through an
// AkSymMatrix*& replaces (and deletes) what the pointer held and belongs to the caller.
class GZLPreStatFactory {
public:
    explicit GZLPreStatFactory(GZLDesignMatrix& dm);
    GZLPreStatFactory(const GZLPreStatFactory&) = delete;
    GZLPreStatFactory& operator=(const GZLPreStatFactory&) = delete;
    ~GZLPreStatFactory();

    /// One weighted least-squares step of a single-response model at scale phi: parameters and
    /// their aliasing, info = the weighted cross products, kept = the aliasing of X'(f w)X
    /// (p + 1 bits); with keepFull, full = the weighted cross products with the working response.
    AkCommon_820::AkStatus Compute(double phi, ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                                   bool keepFull, ReVero_820::AkSymMatrix*& full);
    /// Compute without the aliasing of X'(f w)X, for a caller that does not read it: the same
    /// parameters, aliasing, info and full, one cross-product matrix fewer in the pass.
    AkCommon_820::AkStatus ComputeStart(double phi, ReVero_820::AkSymMatrix& info, bool keepFull,
                                        ReVero_820::AkSymMatrix*& full);
    /// The same pass for the aliasing and information of the starting point only (every row, the
    /// fixed scale or 1).
    AkCommon_820::AkStatus ComputeInitRedunInfo(ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                                                bool keepFull, ReVero_820::AkSymMatrix*& full);
    /// Starting thresholds of the ordinal model from the category counts (no pass).
    AkCommon_820::AkStatus ComputeInitBetaForOrdinal();
    AkCommon_820::AkStatus ComputeInitRedunOrdinal(ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                                                   bool keepFull, ReVero_820::AkSymMatrix*& full);
    /// Starting logits of the nominal model from the category counts (no pass).
    AkCommon_820::AkStatus ComputeInitBetaForNominal();
    AkCommon_820::AkStatus ComputeInitRedunNominal(ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                                                   bool keepFull, ReVero_820::AkSymMatrix*& full);
    /// p values, the first taken from b, the rest 0.
    void SetBeta(const std::vector<double>& b);
    /// Starting scale: the weighted mean squared residual on the link scale at the parameters.
    AkCommon_820::AkStatus ComputePhi();

    std::vector<double> GetInitBeta() const { return fvBeta; }
    double GetInitPhi() const { return fPhi; }
    int GetNBadRecords() const { return fNBadRecords; }
    ReVero_820::AkBitSet GetRedunInitHess() const { return fRedundancy; }
    void Display() const;

private:
    // One row of the least-squares step into A (weighted, with the working response) and B
    // (frequency times scale weight; none when null). False when the row is rejected.
    bool DoCompute(const GZLDesignMatrixRow& row, double phi, ReVero_820::AkCrossProductAccumulator& a,
                   ReVero_820::AkCrossProductAccumulator* b);
    // The same for a row given by its p design values x and its scalars.
    bool DoComputeValues(const double* x, std::size_t p, double y, double n, double f, double w, double offset,
                         double phi, ReVero_820::AkCrossProductAccumulator& a,
                         ReVero_820::AkCrossProductAccumulator* b);
    // One row's step: the weight of its (x, z) in A and its working response z, and its weight
    // in B; a weight is 0 for a row that adds nothing there. False when the row is rejected.
    bool RowStep(double y, double n, double f, double w, double offset, double phi, double& weight, double& z,
                 double& plainWeight);
    // Whether the weighted pass may read the packed rows in place: they are ready and as wide as
    // the rows Next serves.
    bool UsesPackedRows() const;
    // The weighted pass's loop over the packed rows, with the counts and polls of the row loop.
    AkCommon_820::AkStatus PackedWeightedLoop(double phi, bool skipFlagged, int& processed, int& bad, int& flagged,
                                              ReVero_820::AkCrossProductAccumulator& a,
                                              ReVero_820::AkCrossProductAccumulator* b);
    AkCommon_820::AkStatus WeightedPass(double phi, bool skipFlagged, ReVero_820::AkSymMatrix& a,
                                        ReVero_820::AkSymMatrix* b);
    // The weighted pass, the sweep and the parameters shared by Compute and ComputeStart; the
    // plain cross products into `plain` when it is not null.
    AkCommon_820::AkStatus StartingStep(double phi, ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                                        bool keepFull, ReVero_820::AkSymMatrix*& full, ReVero_820::AkSymMatrix* plain);
    // Output steps shared by Compute and ComputeInitRedunInfo: full, info and the sweep of A.
    void SweepWeighted(ReVero_820::AkSymMatrix& a, ReVero_820::AkBitSet& kept, ReVero_820::AkSymMatrix& info,
                       bool keepFull, ReVero_820::AkSymMatrix*& full);

    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings* fpSettings;
    int fNParams;
    double fNCases;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::vector<double> fvBeta;
    double fPhi;
    int fNBadRecords;
    bool fbBinomial;
    ReVero_820::AkBitSet fRedundancy;
    std::vector<double> fvWork;          // (x, z) of one row
    // A run of packed rows' steps, handed to the accumulators together.
    static constexpr std::size_t kStepRun = 256;
    std::vector<double> fvRunWeight;
    std::vector<double> fvRunResponse;
    std::vector<double> fvRunPlainWeight;
    // What a row's step takes from its response and trials alone (the link, its derivative, the
    // variance and 1 / d^2, which are functions of them), kept for the responses last seen: a
    // count or a 0/1 response takes few values, each worked out once instead of once a row.
    struct ResponseStep {
        std::uint64_t yBits = 0, nBits = 0;
        bool filled = false;
        bool usable = false;  // every check of the step but the scale's passed
        bool meanInUnit = false;
        double y = 0.0, mu = 0.0, eta = 0.0, v = 0.0, d = 0.0, u = 0.0;
        // The whole row step (RowStep's outputs) where frequency, scale weight and offset are the
        // same in every row of the packed pass, so that it too is a function of (y, n); worked out
        // at the response's first row in the pass.
        bool rowStepKnown = false;
        int rowTaken = 0;  // 1 when the row counts as processed, 0 when as bad
        double rowWeight = 0.0, rowResponse = 0.0, rowPlainWeight = 0.0;
    };
    static constexpr int kResponseSlotBits = 6;
    std::vector<ResponseStep> fvResponseSteps;
    // The slot of (y, n), worked out when the slot holds another response.
    ResponseStep& StepOfResponse(double y, double n);
    void FillResponseStep(ResponseStep& r, std::uint64_t yBits, std::uint64_t nBits, double y, double n);
    std::vector<int> fvSparseIdx;        // sparse rows of the multinomial layouts
    std::vector<double> fvSparseVal;
};

// The normal model with identity link in one pass: weighted least squares with the estimates,
// their aliasing, the log determinant of the cross products and the maximum-likelihood scale.
class GZLClosedFormFactory {
public:
    explicit GZLClosedFormFactory(GZLDesignMatrix& dm);
    GZLClosedFormFactory(const GZLClosedFormFactory&) = delete;
    GZLClosedFormFactory& operator=(const GZLClosedFormFactory&) = delete;

    AkCommon_820::AkStatus Compute(ReVero_820::AkSymMatrix& info, bool keepFull, ReVero_820::AkSymMatrix*& full);
    /// Scale = the weighted residual sum of squares over the number of cases.
    AkCommon_820::AkStatus ComputePhi();

    std::vector<double> GetEstimation() const { return fvEstimates; }
    const ReVero_820::AkBitSet* GetRedundancyInfo() const { return &fRedundancy; }
    double GetSumOfLogs() const { return fSumOfLogs; }
    double GetPhi() const { return fPhi; }
    int GetNBadRecords() const { return fNBadRecords; }
    void Display() const;

private:
    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings* fpSettings;
    double fNCases;
    int fNParams;
    std::vector<double> fvEstimates;
    double fPhi;
    ReVero_820::AkBitSet fRedundancy;
    int fNBadRecords;
    double fSumOfLogs;
    bool fbBinomial;
    std::vector<double> fvWork;
};

} // namespace GZLM_NAMESPACE_800

#endif
