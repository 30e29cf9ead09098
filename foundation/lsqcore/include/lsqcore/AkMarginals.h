#ifndef LSQCORE_AKMARGINALS_H
#define LSQCORE_AKMARGINALS_H

#include "lsqcore/AkCombinations.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkHashtable.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkMarginalsRequest.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTests.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "lsqcore/AkTestStats.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkHashKey.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace ReVero_820 {

class AkMultiCompareMarginals;

// Estimated marginal means of a fitted linear model. Each marginal-means request becomes
// an L matrix, one row per cell of its factors and one column per model parameter, so that a row
// times the estimates is the cell's mean on the linear-predictor scale: factors the cell does not
// fix are averaged with equal weights over their present categories, covariates are held at the
// request's values (their means by default). On top of the rows the engine gives means,
// standard errors and bounds on either scale, contrast tests among the levels of a compare
// factor, overall tests of equal means and pairwise comparisons with multiplicity adjustments.
// Requests with two or more compare factors compare combinations of their categories
// (AkMultiCompareMarginals).
//
// The engine keeps references to the settings, the design, the cancel object, the factor counts
// and (after SetEmmeansTesting) the covariance matrix, the redundancy set and the Satterthwaite
// calculator: the caller keeps them alive. Matrices and requests it hands out stay owned by
// it and are valid until its next query. One thread at a time.
class AkMarginals {
public:
    using CellEntry = AkHashPair<std::vector<double>>;
    using TableFactors = std::vector<std::pair<int, int>>;

    AkMarginals(const AkRegSettings& settings, const std::vector<AkEmmeansSpec>& specs, AkLiteDesignMatrix& design,
                const std::vector<double>& estimates, AkCancelInfo& cancel, const std::vector<double>& covariateMeans,
                const AkFactorCounts* counts, AkConst::LinkType link, double linkParameter);
    // Profiles only (GetFactorEmmeans, GetCovarEmmeans): no requests, no link.
    AkMarginals(const AkRegSettings& settings, AkLiteDesignMatrix& design, const std::vector<double>& estimates,
                AkCancelInfo& cancel, const std::vector<double>& covariateMeans, const AkFactorCounts* counts);
    AkMarginals(const AkMarginals&) = delete;
    AkMarginals& operator=(const AkMarginals&) = delete;
    ~AkMarginals();

    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    // Replaces the link function (also for the model tests); true when the type gave one.
    bool SetLinkFunction(AkConst::LinkType link, double parameter);
    // Category count of the factor at that position of the settings' factor list.
    int GetNCategories(int factorPosition) const;
    // A new vector, handed to the caller, of the first (weighted) count of every category; null
    // without. (AkFactorCounts::GetCountsPtr lends its own pairs instead.)
    std::unique_ptr<std::vector<double>> GetCountsPtr(int factorPosition) const;
    const std::vector<double>& GetCovariateMeans() const { return fvCovariateMeans; }
    int GetNEffectParameters(int effect) const;
    int GetNSpecs() const { return static_cast<int>(fvSpecs.size()); }
    bool IsCompleteDesign() const { return fbComplete; }
    // Present categories of the factor at that settings position (ascending).
    const std::vector<int>& GetFactorCategories(int factorPosition) const { return fvFactorCategories[factorPosition]; }
    const AkCommon_820::AkStatus& GetSpecStatus(int spec) const { return fvSpecStatus[spec]; }
    // The current cell categories (one vector per L row).
    const std::vector<std::vector<int>>& GetCellCategories() const { return fRequest.fvCellCats; }

    // Testing data: covariance of the estimates, redundancy set (both the caller's), residual df
    // and an optional Satterthwaite calculator.
    AkCommon_820::AkStatus SetEmmeansTesting(const AkSymMatrix* covariance, const AkBitSet& redundant, double df,
                                             AkSatterthwaite* satterthwaite);
    // Means, standard errors and bounds of every cell of the request.
    AkCommon_820::AkStatus GetEmmeansStats(int spec, const AkEmmeansSpec*& specOut, const AkRectMatrix*& lMatrix,
                                           std::vector<AkEmmeansStats>& stats);
    // Profile of one factor (variable index) on the linear-predictor scale, covariates at their
    // means; one mean per category 0 .. largest present category.
    AkCommon_820::AkStatus GetFactorEmmeans(int factorIndex, const AkRectMatrix*& lMatrix, std::vector<double>& means);
    // Profile of one covariate (variable index) at n points from lower to upper.
    AkCommon_820::AkStatus GetCovarEmmeans(int covariateIndex, double lower, double upper, int n,
                                           const AkRectMatrix*& lMatrix, std::vector<double>& values,
                                           std::vector<double>& means);

    double ComputePercentile() const;
    double ComputePercentile(double df) const;
    double ComputePercentile(double p, double df) const;
    double ComputeAdjPercentile(AkConst::AkPAdjustMethod method, int k, double df) const;
    // Every element x becomes g^-1(x); false without a link function.
    bool ComputeInverseMatrix(AkRectMatrix& m) const;

    // Tests of the compare factor's levels.
    int GetNEmmeansTests(int spec, AkCommon_820::AkStatus& status);
    AkCommon_820::AkStatus GetEmmeansTests(int spec, int test, TableFactors& tableFactors, std::vector<int>& categories,
                                           AkRectMatrix*& contrastL, std::vector<AkTestStats>& tests,
                                           AkTestStats& overall);
    AkCommon_820::AkStatus GetPairwiseOverallTest(int spec, int test, TableFactors& tableFactors,
                                                  AkTestStats& overall);
    int GetNPairwiseEmmeansTests(int spec, int test);
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int spec, int test, int comparison, TableFactors& tableFactors,
                                                   std::vector<int>& categories, AkEmmeansStats& stats);
    bool GetPWCombinations(int spec, std::vector<std::vector<int>>& combinations);

    // Steps of the engine (also used by AkMultiCompareMarginals).
    // The request at that index (0 .. GetNSpecs() - 1).
    const AkEmmeansSpec& GetSpec(int spec) const { return fvSpecs[spec]; }
    // The local position of a variable that is a settings factor, -1 otherwise.
    int FactorPosition(int variable) const;
    // The state of the current request, which the multiple-compare steps fill in part.
    AkMarginalsRequest& GetRequest() { return fRequest; }
    // Tests of the first row of pairRows minus the second, as one of nPairs comparisons, on the
    // original scale (through the inverse link); 303 without model tests.
    AkCommon_820::AkStatus ComputeOriginalPairTests(const AkRectMatrix& pairRows, int nPairs,
                                                    std::vector<AkTestStats>& tests, AkTestStats& overall);
    // Tests of the difference row on the linear-predictor scale, as one of nPairs comparisons;
    // 303 without model tests.
    AkCommon_820::AkStatus ComputePairDifferenceTests(const AkRectMatrix& difference, int nPairs,
                                                      std::vector<AkTestStats>& tests, AkTestStats& overall);
    AkCommon_820::AkStatus SetEmmeansData(int spec);
    bool GetEmmeansFactorIndices(int spec, std::vector<int>& positions, bool rememberTestFactor);
    // Factors grouped by nesting level, highest level first, each group in the given order;
    // false for level and factor lists of unequal length.
    static bool ReorderFactors(const std::vector<int>& factors, const std::vector<int>& nestLevels,
                               std::vector<int>& ordered);
    void ComputeCovarExpressions(int spec, std::vector<double>& values) const;
    AkCommon_820::AkStatus SetCompleteLMatrix(int spec);
    AkCommon_820::AkStatus SetIncompleteLMatrix(int spec);
    AkCommon_820::AkStatus ComputeIncompleteCounts(int effect);
    void UpdateHashtable(int spec, AkHashKey& key, const std::vector<int>& parameterIndices);
    // The categories of the design's parameter, written at its factors' local positions.
    bool GetParameterFactorValues(std::vector<int>& values, int effect, int parameter) const;
    const std::vector<int>& GetParameterIndices(const std::vector<int>& values, bool& ok) const;
    void GetOriginalOrderFactorIndices(int effect, std::vector<int>& positions) const;
    void SetLocalEffectFactors();
    AkCommon_820::AkStatus CheckConsistency() const;
    AkCommon_820::AkStatus SetEmmeansTest(int test);
    AkCommon_820::AkStatus GetTableFactors(int spec, TableFactors& tableFactors);
    AkCommon_820::AkStatus ComputePairwiseEmmeansTests(int spec, int test, int comparison, TableFactors& tableFactors,
                                                       std::vector<int>& categories, AkEmmeansStats& stats);
    void ProcessSequentialAdjustment(int comparisons, AkConst::AkPAdjustMethod method);

    // The contrast of the request over its categories in the given order (no matrix for the
    // pairwise type); error 320 when the contrast cannot be formed.
    static AkCommon_820::AkStatus ComputeContrast(const AkEmmeansSpec& spec, const std::vector<int>& categories,
                                                  AkRectMatrix& contrast);
    // Position of the simple contrast's reference among the categories, searched downward from
    // min(refCateg, n - 1) (the last when unset or absent).
    static int ReferencePosition(int refCateg, const std::vector<int>& categories);

    // The factor and testing part of a marginal-means dump: the factor count, each factor's
    // categories, the local indices, the covariance (or that there is none), the critical value
    // and the degrees of freedom.
    static void DisplayFactorsAndTesting(int nFactors, const std::vector<std::vector<int>>& factorCategories,
                                         const std::vector<int>& localIndex, const AkSymMatrix* covariance,
                                         double percentile, double df);

    void Display() const;

private:
    // The inputs and the values derived from them alone; the public constructors add the checks
    // and the computation. The method of p-value adjustment is the first request's.
    AkMarginals(const AkRegSettings& settings, AkLiteDesignMatrix& design, const std::vector<double>& estimates,
                AkCancelInfo& cancel, const std::vector<double>& covariateMeans, const AkFactorCounts* counts,
                const std::vector<AkEmmeansSpec>& specs);

    void Init(const std::vector<double>& covariateMeans);
    void ComputeEmmeans();
    // Builds the L matrix of s (complete or incomplete design).
    AkCommon_820::AkStatus BuildLMatrix(int spec);
    // Number of categories (combinations) of the current test.
    int CurrentTestSize() const;
    // Copies the rows [first, first + count) of the L matrix.
    bool CopyTestRows(int first, int count, AkRectMatrix& out) const;
    void DropMultiCompare();
    // No request is current: its cells, tests and blocks are cleared.
    void ForgetCurrentSpec();
    // The checks before the tests of spec: the object's error, the range of spec (328), a
    // pairwise request when refused and missing model tests (303), the L matrix of spec;
    // then the request's own status.
    AkCommon_820::AkStatus PrepareSpecTests(int spec, bool refusePairwise);
    // Selects test of the current request: the selection's status when it is not OK,
    // otherwise status.
    AkCommon_820::AkStatus SelectTest(int test, const AkCommon_820::AkStatus& status);
    void EnsureMultiCompare();
    bool UsesMultiCompare(int spec) const;
    void SetCompleteLMatrix4Factor(int position);
    // One row of the L matrix of a cell: the intercept, then each usable effect's parameters over
    // its combinations, weighted by c[e] over their number. The combinations step through the
    // positions of values they vary and leave them at their last combination.
    void FillCellRow(double* row, const std::vector<double>& c, std::vector<AkCombinations>& combinations,
                     const std::vector<char>& usable, std::vector<int>& values) const;
    void SetEmmeansData4Covar(int covariate, const std::vector<double>& values);

    // Inputs.
    const AkRegSettings& fSettings;
    AkLiteDesignMatrix& fDesign;
    std::vector<double> fvEstimates;
    AkCancelInfo& fCancel;
    std::vector<double> fvCovariateMeans;
    std::vector<double> fvCovMeansByIndex;
    const AkFactorCounts* fpCounts;
    std::vector<AkEmmeansSpec> fvSpecs;
    std::vector<AkModelEffect> fvEffects;
    std::unique_ptr<IAkLinkFunc> fpLink;
    double fTolerance;
    AkConst::AkTestType fTestType;
    AkConst::AkPAdjustMethod fPAdjust;
    int fNParams;
    int fNFactors;
    int fFirstEffect;

    // Derived once.
    bool fbComplete = true;
    int fIncompleteEffect = -1;
    std::vector<std::vector<int>> fvFactorCategories;
    std::vector<int> fvLocalIndex;
    std::vector<std::vector<int>> fvEffectFactors;
    std::vector<int> fvEffectNParams;
    std::vector<AkCommon_820::AkStatus> fvSpecStatus;
    std::vector<std::unique_ptr<AkHashtable<std::vector<double>>>> fvCellTables;
    std::vector<std::vector<const CellEntry*>> fvCellEntries;
    AkCommon_820::AkStatus fStatus;

    // Current request; the categories of the selected one-factor test.
    AkMarginalsRequest fRequest;
    std::vector<int> fvTestCats;

    // Testing data.
    const AkSymMatrix* fpPECovar = nullptr;
    double fDF = AkCommon_820::AkMV::Missing();
    double fCritical = AkCommon_820::AkMV::Missing();
    AkSatterthwaite* fpSatterthwaite = nullptr;
    std::vector<double> fvRowDF;
    std::unique_ptr<AkModelTests> fpModelTests;
    AkRectMatrix fTestL;
    AkRectMatrix fContrastTestL;
    AkRectMatrix fContrast;

    // Pairwise caches of the current test.
    std::vector<AkEmmeansStats> fvPWStats;
    std::vector<TableFactors> fvPWTableFactors;
    std::vector<std::vector<int>> fvPWCategories;
    std::vector<AkCommon_820::AkStatus> fvPWStatus;

    std::unique_ptr<AkMultiCompareMarginals> fpMultiCompare;
};

} // namespace ReVero_820

#endif
