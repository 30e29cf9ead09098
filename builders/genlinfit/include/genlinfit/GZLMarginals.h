#ifndef GENLINFIT_GZLMARGINALS_H
#define GENLINFIT_GZLMARGINALS_H

#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLHashTable.h"
#include "genlinfit/GZLKey.h"
#include "genlinfit/GZLMultiCompareMarginals.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTests.h"
#include "lsqcore/AkTestStats.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLDesignMatrix;
class GZLOptimizer;
class GZLOutputStats;
class IGZLAlgorithm;

// Estimated marginal means of a fitted model. For every request of the settings it builds the L
// matrix whose rows give the linear predictor of one cell (one combination of the request's
// factor levels, the other factors averaged with equal weights over their observed categories,
// covariates fixed at the request's values or at their means) and answers the cell means with
// standard errors and confidence bounds on the linear-predictor or the response scale, the
// contrast tests of a compare factor within each combination of the other factors, and pairwise
// comparisons of the compare levels with their overall test.
//
// A design in which some effect lacks level combinations is handled through a cell index: every
// level combination the design can produce is filed under its cell in a hash table per request,
// and a cell's L row averages the design rows filed under it.
//
// Calling order: constructor, ComputeEmmeans, SetEmmeansTesting, then the getters. The L matrix of
// the last selected request is kept and rebuilt only when another request is selected; matrices
// handed out through pointers belong to the object and to the last selected request.
class GZLMarginals {
public:
    using TableFactors = std::vector<std::pair<int, int>>;
    using CellTable = GZLHashTable<int, std::vector<double>>;
    using CellNode = PairNode<int, std::vector<double>>;
    using CellList = std::vector<CellNode*>;

    GZLMarginals(const GZLSettings& settings, const IGZLAlgorithm& algorithm, GZLCancelInfo& cancelInfo);
    /// The same over a given design; p is the design's parameter count. Used to list pairwise
    /// combinations before or without a fit of the means (only GetPWCombinations is then usable).
    GZLMarginals(const GZLSettings& settings, const IGZLAlgorithm& algorithm, const GZLDesignMatrix& design,
                 GZLCancelInfo& cancelInfo);
    GZLMarginals(const GZLMarginals&) = delete;
    GZLMarginals& operator=(const GZLMarginals&) = delete;
    ~GZLMarginals();

    /// Category lists, covariate values, per-request checks and, for an incomplete design, the
    /// cell index; answers the object's status.
    AkCommon_820::AkStatus ComputeEmmeans();
    /// Takes the parameter covariance (not owned) and the residual degrees of freedom and creates
    /// the test object.
    AkCommon_820::AkStatus SetEmmeansTesting(const ReVero_820::AkSymMatrix* covariance, const GZLOutputStats& outputStats);
    /// The same with the degrees of freedom given directly.
    AkCommon_820::AkStatus SetEmmeansTesting(const ReVero_820::AkSymMatrix* covariance, double df);

    /// The cell means of request s, one record per L row in row order.
    AkCommon_820::AkStatus GetEmmeansStats(int s, const ReVero_820::AkEmmeansSpec*& spec,
                                           const ReVero_820::AkRectMatrix*& lMatrix,
                                           std::vector<ReVero_820::AkEmmeansStats>& stats);
    /// Selects request s and answers its number of tests (-1 when the object's status is an error).
    int GetNEmmeansTests(int s, AkCommon_820::AkStatus& status);
    /// The contrast tests of test t of request s: the table factors, the compare categories (the
    /// simple contrast's reference last), the contrast L matrix, one result per contrast row and
    /// the overall test.
    AkCommon_820::AkStatus GetEmmeansTests(int s, int t, TableFactors& tableFactors, std::vector<int>& categories,
                                           ReVero_820::AkRectMatrix*& contrastL,
                                           std::vector<ReVero_820::AkTestStats>& tests,
                                           ReVero_820::AkTestStats& overall);
    /// The non-compare factors of the current test with their categories.
    AkCommon_820::AkStatus GetTableFactors(int s, TableFactors& tableFactors);

    /// Selects test t of the current request; answers k(k - 1) for its k cells (1 when that is
    /// 0), -1 when the selection fails.
    int GetNPairwiseEmmeansTests(int s, int t);
    /// Pair j of test t of request s; the first call for a test computes every pair of it.
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                   std::vector<int>& categories, ReVero_820::AkEmmeansStats& stats);
    /// The overall test of equal means of the cells of test t of request s.
    AkCommon_820::AkStatus GetPairwiseOverallTest(int s, int t, TableFactors& tableFactors,
                                                  ReVero_820::AkTestStats& overall);
    /// The compare-level combinations (category codes) of request s; false when they cannot be
    /// formed.
    bool GetPWCombinations(int s, std::vector<std::vector<int>>& combinations);

    /// Diagnostic dump to the display stream.
    void Display() const;

    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    const AkCommon_820::AkStatus& GetSpecStatus(int s) const { return fvSpecStatus[static_cast<std::size_t>(s)]; }
    const std::vector<std::vector<int>>& GetCellCategories() const { return fvCellCategories; }
    bool IsCompleteDesign() const { return fbCompleteDesign; }
    double GetPercentile() const { return fPercentile; }
    int GetTestStartRow() const { return fTestStartRow; }
    /// The cell table of request s (incomplete designs only; null otherwise).
    const CellTable* GetCellTable(int s) const;

private:
    friend class GZLMultiCompareMarginals;
    // The tests select a test of the current request directly, as the contrast and pairwise
    // getters do.
    friend class GZLMarginalsTestAccess;

    // Shared by both constructors: everything but the optimizer, the design and p.
    void Init(const GZLSettings& settings);
    // ---- preparation, request selection and L rows (complete designs)
    AkCommon_820::AkStatus SetEmmeansData(int s);
    AkCommon_820::AkStatus SetEmmeansTest(int t);
    AkCommon_820::AkStatus SetCompleteLMatrix(int s);
    AkCommon_820::AkStatus ReorderFactors(const std::vector<int>& factors, const std::vector<int>& nestLevels,
                                          std::vector<int>& out) const;
    // Local indices of the request's factors, the compare factor (or factors) last.
    void GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setTestFactor);
    void ComputeCovarExpressions(int s, std::vector<double>& out) const;
    int GetIncompleteEffectIndex() const;
    double ComputePercentile(double x) const;
    void UpdateSpecStatus(int s, const AkCommon_820::AkStatus& status);
    // Number of compare factors of request s.
    int CountCompareFactors(int s) const;
    int LocalIndex(int variable) const;
    // ---- contrasts
    // The reference position among the categories (searched downward from min(r, Q - 1)) and the
    // contrast matrix of request s over them, into fpContrastMatrix; 130038 (warning) when the
    // simple contrast's reference is not among them, 320 when the contrast cannot be built.
    AkCommon_820::AkStatus ComputeContrastMatrix(int s, const std::vector<int>& categories, int& referencePosition);
    // ---- incomplete designs
    AkCommon_820::AkStatus ComputeIncompleteCounts(int effect);
    bool GetParameterIndices(const std::vector<int>& levels, std::vector<int>& out) const;
    void UpdateHashtable(int s, GZLKey<int>& key, const std::vector<int>& indices);
    AkCommon_820::AkStatus SetIncompleteLMatrix(int s);
    void ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key, const CellList& list);
    // Test selection of an incomplete design with one compare factor.
    AkCommon_820::AkStatus SetIncompleteEmmeansTest(int t);
    // ---- pairwise comparisons
    AkCommon_820::AkStatus ComputePairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                       std::vector<int>& categories, ReVero_820::AkEmmeansStats& stats);
    double ComputeAdjPercentile(int method, int m) const;
    void ProcessSequentialAdjustment(int m, int method);

    GZLCancelInfo& fCancelInfo;
    std::vector<ReVero_820::AkEmmeansSpec> fvSpecs;
    std::vector<int> fvCovariates;
    int fNSpecs;
    bool fbCompleteDesign;
    int fCurrentSpec;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpEMLMatrix;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpTestLMatrix;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpContrastLMatrix;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpContrastMatrix;
    std::vector<std::vector<int>> fvCellCategories;
    int fNTests;
    int fTestStartRow;
    int fTestFactor;
    int fTestFactorPos;
    std::vector<int> fvTestCategories;
    std::vector<int> fvFactors;
    int fNFactors;
    std::vector<std::vector<int>> fvFactorCategories;
    std::vector<int> fvLocalIndex;
    std::vector<std::vector<int>> fvEffectFactors;
    int fNEffects;
    std::vector<int> fvEffectSizes;
    // Cell index of an incomplete design: one table and one key-sorted cell list per request
    // (the list's nodes belong to the table); fvTestRows holds the first L row of every test
    // group, then the number of rows.
    std::vector<std::unique_ptr<CellTable>> fvCellTables;
    std::vector<std::unique_ptr<CellList>> fvCellLists;
    std::vector<int> fvTestRows;
    const GZLOptimizer* fpOptimizer;
    int fNParameters;
    const ReVero_820::AkSymMatrix* fpPECovar;
    double fPercentile;
    double fAdjPercentile;
    double fDF;
    int fTestType;
    int fPAdjust;
    double fConfidenceLevel;
    bool fbInterceptUse;
    std::vector<ReVero_820::AkModelEffect> fvModelEffects;
    std::vector<double> fvBeta;
    ReVero_820::AkBitSet fRedundancy;
    std::unique_ptr<ReVero_820::AkModelTests> fpModelTests;
    std::vector<AkCommon_820::AkStatus> fvSpecStatus;
    AkCommon_820::AkStatus fStatus;
    const GZLDesignMatrix* fpDesignMatrix;
    const GZLSettings* fpSettings;
    const IGZLAlgorithm* fpAlgorithm;
    std::vector<double> fvCovariateMeans;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLinkFunc;
    std::unique_ptr<GZLMultiCompareMarginals> fpMultiCompare;
    // Pairwise results of one test, computed together; the cache belongs to request
    // fPWCacheSpec and test fPWCacheTest (-1 when empty).
    std::vector<ReVero_820::AkEmmeansStats> fvPWStats;
    std::vector<TableFactors> fvPWFactors;
    std::vector<std::vector<int>> fvPWCategs;
    std::vector<AkCommon_820::AkStatus> fvPWStatus;
    int fPWCacheSpec;
    int fPWCacheTest;
    // Work vectors of the L-row build, sized per request.
    std::vector<int> fvLevels;
    std::vector<int> fvKey;
    // Key buffer of the parameter look-up of one full combination (incomplete designs).
    mutable std::vector<int> fvEffectKey;
};

} // namespace GZLM_NAMESPACE_800

#endif
