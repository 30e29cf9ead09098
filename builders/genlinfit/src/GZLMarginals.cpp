/*
 * Builds an L matrix for a requested table of marginal means, with a row per cell and a column per
 * parameter, and turns it into means, standard errors, bounds and contrast tests. ComputeEmmeans
 * has to run first, because it collects the categories and covariate values and allocates the
 * matrix; SetEmmeansTesting then supplies the covariance and degrees of freedom. The statistics
 * and tests go through SetEmmeansData, which rebuilds the matrix only when another request is
 * selected. One request and one test are therefore current at a time, and returned pointers show
 * that shared state. Errors of the whole object are kept in fStatus, those of a single request in
 * fvSpecStatus.
 */
#include "genlinfit/GZLMarginals.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLDesignMatrixEffect.h"
#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLStatus.h"
#include "genlinfit/GZLMultiCompareMarginals.h"
#include "genlinfit/IGZLAlgorithm.h"
#include "lsqcore/AkCombinations.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/AkMarginals.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkCombinations;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkMarginals;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using namespace GZLStatus;

namespace {

bool IsMissing(double x) { return AkMV::IsMissing(x); }

AkStatus WithDatum(AkStatus status, long d0) {
    status.SetDiscreteDatum(0, d0);
    return status;
}

AkStatus WithData(AkStatus status, long d0, long d1) {
    status.SetDiscreteDatum(0, d0);
    status.SetDiscreteDatum(1, d1);
    return status;
}

// The simple contrast's reference position among the categories of request s (-1 for the other
// types); 130038 (warning) when the requested code is not among them and the last one is used.
AkStatus FindReference(const AkEmmeansSpec& spec, int s, const std::vector<int>& categories, int& position) {
    // Set before the early return, so a caller can tell from -1 that no reference applies.
    position = -1;
    if (spec.GetContrastType() != AkConst::CONTRAST_SIMPLE || categories.empty())
        return AkStatus();
    position = AkMarginals::ReferencePosition(spec.GetRefCateg(), categories);
    // A negative code names no category and so never draws the warning. With categories 0, 2, 5
    // and a requested code 3, position 2 comes back, its code 5 differs from 3, and the warning is
    // set.
    if (spec.GetRefCateg() >= 0 && categories[static_cast<std::size_t>(position)] != spec.GetRefCateg())
        return WithDatum(Warning(kInvalidContrastCateg), s);
    return AkStatus();
}

} // namespace

// The later initializers read fpOptimizer, so it has to be declared ahead of them in the class.
// Without an optimizer the object is still built, with no parameters and no design, and its error
// status makes ComputeEmmeans return before it would use the null design pointer.
GZLMarginals::GZLMarginals(const GZLSettings& settings, const IGZLAlgorithm& algorithm, GZLCancelInfo& cancelInfo)
    : fCancelInfo(cancelInfo),
      fpOptimizer(algorithm.GetOptimizer()),
      fNParameters(fpOptimizer != nullptr ? fpOptimizer->GetNParameters() : 0),
      fpDesignMatrix(fpOptimizer != nullptr ? &fpOptimizer->GetDesignMatrix() : nullptr),
      fpSettings(&settings),
      fpAlgorithm(&algorithm) {
    Init(settings);
    if (fpOptimizer == nullptr)
        fStatus = Error(kInternalError);
}

// Takes the parameter count and the columns from the design passed in instead of the optimizer's
// own. The design, like the settings and the algorithm, is held by pointer and must outlive this
// object.
GZLMarginals::GZLMarginals(const GZLSettings& settings, const IGZLAlgorithm& algorithm, const GZLDesignMatrix& design,
                           GZLCancelInfo& cancelInfo)
    : fCancelInfo(cancelInfo),
      fpOptimizer(algorithm.GetOptimizer()),
      fNParameters(design.GetParamSize()),
      fpDesignMatrix(&design),
      fpSettings(&settings),
      fpAlgorithm(&algorithm) {
    Init(settings);
}

// Shared by both constructors. An index of -1 means that nothing is selected yet, and the
// percentile and degrees of freedom stay missing until SetEmmeansTesting fills them.
void GZLMarginals::Init(const GZLSettings& settings) {
    fvSpecs = settings.GetEmmeans();
    fvCovariates = settings.GetCovariates();
    fNSpecs = static_cast<int>(fvSpecs.size());
    fbCompleteDesign = false;
    fCurrentSpec = -1;
    fNTests = 0;
    fTestStartRow = -1;
    fTestFactor = -1;
    fTestFactorPos = -1;
    fvFactors = settings.GetFactors();
    fNFactors = static_cast<int>(fvFactors.size());
    fNEffects = 0;
    fpPECovar = nullptr;
    fPercentile = AkMV::Missing();
    fAdjPercentile = AkMV::Missing();
    fDF = AkMV::Missing();
    // A GEE fit has no residual degrees of freedom: its means are tested with chi-square tests and
    // bounded with normal quantiles whatever test type the settings carry.
    fTestType = settings.GetGZLModelType() == GZLConst_800::MODEL_GEE ? static_cast<int>(AkConst::TEST_CHI_SQUARE)
                                                                      : static_cast<int>(settings.GetTestType());
    fPAdjust = static_cast<int>(settings.GetPAdjustment());
    fConfidenceLevel = settings.GetConfidenceLevel();
    fbInterceptUse = settings.GetInterceptUse();
    fvModelEffects = settings.GetModelEffects();
    fvSpecStatus.assign(fvSpecs.size(), AkStatus());
    fpLinkFunc.reset(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam()));
    fPWCacheSpec = -1;
    fPWCacheTest = -1;
    // The first request's adjustment replaces the one from the settings as the starting value;
    // SetEmmeansData later installs the adjustment of the request it selects.
    if (fNSpecs > 0)
        fPAdjust = static_cast<int>(fvSpecs[0].GetPAdjust());
    if (fpLinkFunc == nullptr)
        fStatus = Error(kInternalError);
}

GZLMarginals::~GZLMarginals() = default;

// An error replaces whatever is stored, while a warning gets in only over an OK status. The first
// warning thus survives later warnings, and a later OK cannot erase it.
void GZLMarginals::UpdateSpecStatus(int s, const AkStatus& status) {
    AkStatus& stored = fvSpecStatus[static_cast<std::size_t>(s)];
    if (status.IsError() || stored.IsOK())
        stored = status;
}

// Finds the first effect whose table holds fewer category combinations than its factors can form,
// for example 5 out of 6. The result -1 means that the design is complete, which decides between
// the two ways of building the L matrix.
int GZLMarginals::GetIncompleteEffectIndex() const {
    const std::vector<GZLDesignMatrixEffect*>& effects = fpDesignMatrix->GetEffects();
    for (int e = 0; e < static_cast<int>(effects.size()); ++e)
        if (effects[static_cast<std::size_t>(e)]->GetSize() < effects[static_cast<std::size_t>(e)]->GetMaxFactorCombinations())
            return e;
    return -1;
}

// The steps build on one another: first the factor categories, then the map from variables to list
// positions, then the effect factors and covariate means read through that map, and last the
// requests, which need all of these.
AkStatus GZLMarginals::ComputeEmmeans() {
    if (fStatus.IsError())
        return fStatus;
    fbCompleteDesign = GetIncompleteEffectIndex() == -1;

    // Categories with a positive count in the fitted data, ascending codes.
    const ReVero_820::AkFactorCounts& counts = fpDesignMatrix->GetFactorCounts();
    fvFactorCategories.assign(static_cast<std::size_t>(fNFactors), std::vector<int>());
    for (int i = 0; i < fNFactors; ++i) {
        const ReVero_820::AkFactorCounts::CountList* list = counts.GetCountsPtr(i);
        const int n = counts.GetNCategories(i);
        for (int j = 0; list != nullptr && j < n && j < static_cast<int>(list->size()); ++j)
            if ((*list)[static_cast<std::size_t>(j)].first > 0.0)
                fvFactorCategories[static_cast<std::size_t>(i)].push_back(j);
    }
    // Factors and covariates share this one map, but their positions count in separate lists.
    // Factors 4 and 7 with covariate 5 give 4 -> 0, 7 -> 1 and 5 -> 0, and the gaps hold -1. A
    // position therefore means something only together with the right list.
    auto setLocal = [this](int var, int local) {
        if (var < 0)
            return;
        if (var >= static_cast<int>(fvLocalIndex.size()))
            fvLocalIndex.resize(static_cast<std::size_t>(var) + 1, -1);
        fvLocalIndex[static_cast<std::size_t>(var)] = local;
    };
    for (int i = 0; i < fNFactors; ++i)
        setLocal(fvFactors[static_cast<std::size_t>(i)], i);
    for (int k = 0; k < static_cast<int>(fvCovariates.size()); ++k)
        setLocal(fvCovariates[static_cast<std::size_t>(k)], k);
    auto local = [this](int var) {
        return var >= 0 && var < static_cast<int>(fvLocalIndex.size()) ? fvLocalIndex[static_cast<std::size_t>(var)] : -1;
    };

    // The translated lists are made on the first run and kept; without this test a second call
    // would append every effect again. The enumerators need positions in fvFactorCategories, not
    // variable indices.
    if (fvEffectFactors.empty()) {
        for (const ReVero_820::AkModelEffect& effect : fvModelEffects) {
            std::vector<int> factors = effect.GetFactors();
            for (int& f : factors)
                f = local(f);
            fvEffectFactors.push_back(factors);
        }
        fNEffects = static_cast<int>(fvEffectFactors.size());
    }

    // Covariate means, indexed like the model's covariate list.
    fvCovariateMeans.assign(fvCovariates.size(), AkMV::Missing());
    for (const DataStat& stat : fpDesignMatrix->GetDataStats().GetCovariateStats()) {
        const int k = local(stat.variable);
        // A factor can have the same position as a covariate, so the variable itself must also be
        // in the covariate list before its mean is stored under k.
        if (k >= 0 && k < static_cast<int>(fvCovariateMeans.size()) &&
            std::find(fvCovariates.begin(), fvCovariates.end(), stat.variable) != fvCovariates.end())
            fvCovariateMeans[static_cast<std::size_t>(k)] = stat.mean;
    }

    for (int s = 0; s < fNSpecs; ++s) {
        AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
        const std::vector<int>& compare = spec.GetCompareFactors();
        if (!compare.empty() && compare[0] >= 0 && local(compare[0]) >= 0) {
            const std::vector<int>& cats = fvFactorCategories[static_cast<std::size_t>(local(compare[0]))];
            const int k = static_cast<int>(cats.size());
            // With a single category there is nothing to compare. The request gets a warning
            // rather than an error, because its means can still be computed.
            if (k == 1) {
                fvSpecStatus[static_cast<std::size_t>(s)] = WithDatum(Warning(kOneCategCompareFactor), s);
            } else {
                if (spec.GetContrastType() == AkConst::CONTRAST_POLYNOMIAL) {
                    // The list is changed inside the stored request, so the default metric 1 to k
                    // written here is what the contrast computation later receives. With 4
                    // categories, 3 values are an error, which keeps SetCompleteLMatrix from
                    // setting up tests, while 5 values give only a warning.
                    std::vector<double>& metric = spec.GetMetricValueList();
                    if (metric.empty()) {
                        for (int i = 1; i <= k; ++i)
                            metric.push_back(i);
                    } else if (static_cast<int>(metric.size()) < k) {
                        fvSpecStatus[static_cast<std::size_t>(s)] = Error(kPolynShortMetric);
                    } else if (static_cast<int>(metric.size()) > k) {
                        fvSpecStatus[static_cast<std::size_t>(s)] = Warning(kPolynLongMetric);
                    }
                }
                if (spec.GetContrastType() == AkConst::CONTRAST_SIMPLE && spec.GetRefCateg() >= 0 &&
                    std::find(cats.begin(), cats.end(), spec.GetRefCateg()) == cats.end())
                    fvSpecStatus[static_cast<std::size_t>(s)] = WithDatum(Warning(kInvalidContrastCateg), s);
            }
        }
        // Complete the covariate values: missing or unlisted covariates take their means.
        std::vector<std::pair<int, double>>& covs = spec.GetCovariates();
        for (auto& c : covs) {
            const int k = local(c.first);
            if (IsMissing(c.second) && k >= 0 && k < static_cast<int>(fvCovariateMeans.size()))
                c.second = fvCovariateMeans[static_cast<std::size_t>(k)];
        }
        // After this loop the request has an entry for each covariate of the model, so
        // ComputeCovarExpressions finds a value for it. Values given in the request are kept.
        for (int k = 0; k < static_cast<int>(fvCovariates.size()); ++k) {
            const int var = fvCovariates[static_cast<std::size_t>(k)];
            const bool listed = std::any_of(covs.begin(), covs.end(), [var](const std::pair<int, double>& c) { return c.first == var; });
            if (!listed)
                covs.emplace_back(var, fvCovariateMeans[static_cast<std::size_t>(k)]);
        }
    }

    if (!fStatus.IsError() && !fbCompleteDesign) {
        const std::vector<GZLEffectInfo>* info = fpAlgorithm->GetEffectInfo();
        // The sizes start at 0 and stay there for effects the algorithm gives no information on.
        // They are filled before ComputeIncompleteCounts is called, and a complete design skips
        // this step.
        fvEffectSizes.assign(static_cast<std::size_t>(fNEffects), 0);
        for (int e = 0; info != nullptr && e < fNEffects && e < static_cast<int>(info->size()); ++e)
            fvEffectSizes[static_cast<std::size_t>(e)] = (*info)[static_cast<std::size_t>(e)].nValues;
        ComputeIncompleteCounts(GetIncompleteEffectIndex());
    }
    if (!fStatus.IsError())
        fpEMLMatrix = std::make_unique<AkRectMatrix>(0, 0, true);
    if (bDisplayMarginals)
        Display();
    return fStatus;
}

// A negative x asks for the two-sided confidence quantile: at level 0.95 it becomes 0.5 * 0.95 +
// 0.5 = 0.975, about 1.96 for the normal distribution. The chi-square types use normal quantiles,
// because a chi-square with one degree of freedom is a squared standard normal. The F and t types
// need fDF, and without it the result is missing and GetEmmeansStats computes no bounds.
double GZLMarginals::ComputePercentile(double x) const {
    if (x < 0.0)
        x = 0.5 * fConfidenceLevel + 0.5;
    switch (fTestType) {
    case AkConst::TEST_CHI_SQUARE:
    case AkConst::TEST_CHI_SQUARE_T:
        return ReVero_820::AkDistFun::IdfStdNorm(x);
    case AkConst::TEST_WALD_F:
    case AkConst::TEST_T:
        return IsMissing(fDF) ? AkMV::Missing() : ReVero_820::AkDistFun::IdfT(x, fDF);
    default:
        return AkMV::Missing();
    }
}

AkStatus GZLMarginals::SetEmmeansTesting(const AkSymMatrix* covariance, const GZLOutputStats& outputStats) {
    return SetEmmeansTesting(covariance, outputStats.GetNDegFreedom());
}

// The covariance is held by pointer, so it must stay alive for as long as means or tests are
// requested. A null pointer puts the whole object into an error state, and later calls return that
// error.
AkStatus GZLMarginals::SetEmmeansTesting(const AkSymMatrix* covariance, double df) {
    fpPECovar = covariance;
    if (covariance == nullptr && !fStatus.IsError())
        fStatus = Error(kInternalError);
    if (!fStatus.IsError()) {
        // The degrees of freedom must be stored before the percentile is computed, since the t
        // quantile reads fDF.
        fDF = df;
        fPercentile = ComputePercentile(-1.0);
        fvBeta = fpOptimizer->GetParameters(false);
        fRedundancy = fpOptimizer->GetRedundancyInfo(true);
        fpModelTests = std::make_unique<ReVero_820::AkModelTests>(fvBeta, fRedundancy, *fpPECovar, fDF, nullptr);
        fpModelTests->SetTestType(static_cast<AkConst::AkTestType>(fTestType));
        fpModelTests->SetPAdjustment(static_cast<AkConst::AkPAdjustMethod>(fPAdjust));
        fpModelTests->SetLinkFunction(fpLinkFunc.get());
        fpModelTests->SetConfidenceLevel(fConfidenceLevel);
        // Pairwise results of an earlier set-up were computed with another covariance.
        fPWCacheSpec = -1;
        fPWCacheTest = -1;
    }
    fpTestLMatrix = std::make_unique<AkRectMatrix>(0, 0, true);
    fpContrastLMatrix = std::make_unique<AkRectMatrix>(0, 0, true);
    // A contrast matrix built with an L matrix selected before this set-up stays that request's.
    if (fpContrastMatrix == nullptr)
        fpContrastMatrix = std::make_unique<AkRectMatrix>(0, 0, true);
    return fStatus;
}

// Orders factors from the highest nest level down to 0 and keeps the given order within a level:
// factors 3, 5, 8 with levels 0, 1, 0 become 5, 3, 8. Without levels the order is unchanged. Lists
// of different lengths are an error and leave the output empty.
AkStatus GZLMarginals::ReorderFactors(const std::vector<int>& factors, const std::vector<int>& nestLevels,
                                      std::vector<int>& out) const {
    out.clear();
    if (nestLevels.empty()) {
        out = factors;
        return AkStatus();
    }
    if (nestLevels.size() != factors.size())
        return Error(kInternalError);
    const int top = *std::max_element(nestLevels.begin(), nestLevels.end());
    for (int level = top; level >= 0; --level)
        for (std::size_t i = 0; i < factors.size(); ++i)
            if (nestLevels[i] == level)
                out.push_back(factors[i]);
    return AkStatus();
}

int GZLMarginals::CountCompareFactors(int s) const {
    return static_cast<int>(fvSpecs[static_cast<std::size_t>(s)].GetCompareFactors().size());
}

// Gives the position of a variable in the factor or covariate list it belongs to, or -1 when the
// map does not know it.
int GZLMarginals::LocalIndex(int variable) const {
    return variable >= 0 && variable < static_cast<int>(fvLocalIndex.size()) ? fvLocalIndex[static_cast<std::size_t>(variable)]
                                                                             : -1;
}

// Lists the request's factors by local position, with the compare factor moved to the end. Rows
// that differ only in that factor then lie next to each other, which SetEmmeansTest relies on when
// it finds a test's first row. With ordered factors 5, 3, 8 and compare factor 5, the output holds
// the positions of 3, 8, 5.
void GZLMarginals::GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setTestFactor) {
    if (CountCompareFactors(s) >= 2) {
        // Two or more compare factors: a fresh multi-compare object orders the factors (and, when
        // the members are set, becomes the owner's).
        if (setTestFactor) {
            fTestFactor = -1;
            fTestFactorPos = -1;
            fpMultiCompare = std::make_unique<GZLMultiCompareMarginals>(*this);
            fpMultiCompare->GetEmmeansFactorIndices(s, out, true);
        } else {
            // A temporary object does the ordering here, so asking for the order alone leaves the
            // current test factor and fpMultiCompare as they are.
            GZLMultiCompareMarginals(*this).GetEmmeansFactorIndices(s, out, false);
        }
        return;
    }
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    std::vector<int> ordered;
    ReorderFactors(spec.GetFactors(), spec.GetFactorsNestLevel(), ordered);
    const int compare = spec.GetCompareFactors().empty() ? -1 : spec.GetCompareFactors()[0];
    int testFactor = -1;
    int testPos = -1;
    out.clear();
    for (int pos = 0; pos < static_cast<int>(ordered.size()); ++pos) {
        const int var = ordered[static_cast<std::size_t>(pos)];
        const int loc = var >= 0 && var < static_cast<int>(fvLocalIndex.size()) ? fvLocalIndex[static_cast<std::size_t>(var)] : -1;
        if (compare >= 0 && var == compare) {
            testFactor = loc;
            // This is the place in the ordered list, not in the output. Cell labels follow the
            // ordered list, and GetTableFactors uses this place to skip the compare factor.
            testPos = pos;
        } else {
            out.push_back(loc);
        }
    }
    if (testFactor >= 0)
        out.push_back(testFactor);
    if (setTestFactor) {
        fTestFactor = testFactor;
        fTestFactorPos = testPos;
    }
}

// Computes for each effect the product of its covariate values raised to their multiplicities.
// Values 2 and 3 with multiplicities 2 and 1 give 4 * 3 = 12; an effect without covariates keeps
// 1, so its weights depend on the category averaging alone.
void GZLMarginals::ComputeCovarExpressions(int s, std::vector<double>& out) const {
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    out.assign(fvModelEffects.size(), 1.0);
    for (std::size_t e = 0; e < fvModelEffects.size(); ++e) {
        const std::vector<int> covs = fvModelEffects[e].GetCovariates();
        const std::vector<int> mult = fvModelEffects[e].GetCovMultiplicities();
        for (std::size_t c = 0; c < covs.size(); ++c) {
            double value = 0.0;
            // The scan does not stop at the first match, so the last of several entries for a
            // covariate counts. A covariate without an entry counts as 0.
            for (const auto& listed : spec.GetCovariates())
                if (listed.first == covs[c])
                    value = listed.second;
            const int k = c < mult.size() ? mult[c] : 1;
            out[e] *= std::pow(value, k);
        }
    }
}

// Fills one row per cell. An effect's weight is its covariate product divided by the number of
// combinations of its factors outside the request, which averages over them with equal weights. If
// the request holds one factor of a two-factor effect and the other has 3 categories, each of the
// 3 matching parameters gets 1/3.
AkStatus GZLMarginals::SetCompleteLMatrix(int s) {
    if (fStatus.IsError())
        return fStatus;
    // Records which request the matrix belongs to, so that SetEmmeansData can reuse it. If the
    // build breaks off later, fStatus holds the error and the unfinished matrix is not used.
    fCurrentSpec = s;
    fvCellCategories.clear();
    std::vector<double> m;
    ComputeCovarExpressions(s, m);
    std::vector<int> cellFactors;
    GetEmmeansFactorIndices(s, cellFactors, true);

    // One enumerator per effect over its factors outside the request.
    std::vector<AkCombinations> others(static_cast<std::size_t>(fNEffects));
    std::vector<double> nOthers(static_cast<std::size_t>(fNEffects), 1.0);
    for (int e = 0; e < fNEffects; ++e) {
        std::vector<int>& factors = fvEffectFactors[static_cast<std::size_t>(e)];
        others[static_cast<std::size_t>(e)].Set(&fvFactorCategories, factors, cellFactors);
        nOthers[static_cast<std::size_t>(e)] = others[static_cast<std::size_t>(e)].GetNCombinations();
    }
    AkCombinations cells;
    cells.Set(&fvFactorCategories, cellFactors);
    const int nCells = static_cast<int>(cells.GetNCombinations());
    fpEMLMatrix->Resize(nCells, fNParameters);
    // The cell loop writes only the columns that take part in a cell, so the others have to be 0
    // beforehand.
    for (int r = 0; r < nCells; ++r)
        for (int c = 0; c < fNParameters; ++c)
            fpEMLMatrix->SetElem(r, c, 0.0);
    fvCellCategories.assign(static_cast<std::size_t>(nCells), std::vector<int>());

    // The request's factors in the ordered-list order, to label the cells.
    std::vector<int> ordered;
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    const AkStatus orderStatus = ReorderFactors(spec.GetFactors(), spec.GetFactorsNestLevel(), ordered);
    if (orderStatus.IsError()) {
        fStatus = orderStatus;
        return fStatus;
    }

    const std::vector<GZLDesignMatrixEffect*>& effects = fpDesignMatrix->GetEffects();
    // One buffer holds the current category of each factor, indexed by local position. The cell
    // enumerator sets the request's factors and the effect enumerators set the others, so a key
    // read from it combines both.
    fvLevels.assign(static_cast<std::size_t>(fNFactors), 0);
    bool cancelled = false;
    for (int i = 0; i < nCells; ++i) {
        if (fCancelInfo.IsCancel()) {
            cancelled = true;
            break;
        }
        // The result needs no check, because the loop runs exactly once per combination counted
        // above.
        cells.Next(fvLevels);
        if (fbInterceptUse)
            fpEMLMatrix->SetElem(i, 0, 1.0);
        for (int e = 0; e < fNEffects && e < static_cast<int>(effects.size()); ++e) {
            const GZLDesignMatrixEffect& effect = *effects[static_cast<std::size_t>(e)];
            const std::vector<int>& factors = fvEffectFactors[static_cast<std::size_t>(e)];
            AkCombinations& enumerator = others[static_cast<std::size_t>(e)];
            const double w = m[static_cast<std::size_t>(e)] / nOthers[static_cast<std::size_t>(e)];
            // An effect of covariates alone has no category combination to look up, so its weight
            // goes straight to its first column.
            if (factors.empty()) {
                fpEMLMatrix->SetElem(i, effect.GetStart(), w);
                continue;
            }
            // Every combination of the effect's factors outside the request addresses its own
            // parameter, so the weight is set, not added.
            enumerator.Reset();
            fvKey.resize(factors.size());
            while (enumerator.Next(fvLevels)) {
                // The key follows the effect's own factor order, not the order of the request,
                // because the effect's table is searched with it.
                for (std::size_t f = 0; f < factors.size(); ++f)
                    fvKey[f] = fvLevels[static_cast<std::size_t>(factors[f])];
                const int pos = effect.GetFactorTable().GetIndex(fvKey);
                fpEMLMatrix->SetElem(i, effect.GetStart() + (pos < 0 ? 0 : pos), w);
            }
        }
        if (fpMultiCompare != nullptr) {
            fpMultiCompare->SetCompleteEMCellCats(i, fvLevels, cellFactors);
        } else {
            std::vector<int>& cats = fvCellCategories[static_cast<std::size_t>(i)];
            // Rows are enumerated with the compare factor last, but labels are stored in the
            // ordered-list order, so that GetTableFactors can pair them with the factors by
            // position.
            for (int var : ordered)
                cats.push_back(fvLevels[static_cast<std::size_t>(LocalIndex(var))]);
        }
    }
    // Rows after the cancellation are still 0. Storing the error in fStatus keeps later calls from
    // reading means out of a partly filled matrix.
    if (cancelled && !fStatus.IsError())
        fStatus = Error(AkCommon_820::AkStatusCodes::kCancelled);
    if (fStatus.IsError())
        return fStatus;

    // With several compare factors the tests and their categories are set up by the multi-compare
    // object, so the single-factor part below is skipped.
    if (fpMultiCompare != nullptr) {
        UpdateSpecStatus(s, fpMultiCompare->DoAfterCompleteLMatrix(s));
        return fStatus;
    }
    fNTests = 0;
    fvTestCategories.clear();
    if (fTestFactor >= 0 && !fvSpecStatus[static_cast<std::size_t>(s)].IsError()) {
        fvTestCategories = fvFactorCategories[static_cast<std::size_t>(fTestFactor)];
        const int k = static_cast<int>(fvTestCategories.size());
        if (k > 1) {
            // Each test covers one block of k neighbouring rows: 12 cells and a compare factor
            // with 3 categories give 4 tests. With one category, or after an error of the request,
            // the count stays 0 and SetEmmeansTest refuses any test.
            fNTests = nCells / k;
            // The position is not kept here; GetEmmeansTests determines it again when it arranges
            // the categories for its caller.
            int reference = -1;
            UpdateSpecStatus(s, ComputeContrastMatrix(s, fvTestCategories, reference));
        }
    }
    return fStatus;
}

// Makes request s the current one. The p-value adjustment is set on each call, while the L matrix,
// the costly part, is rebuilt only when s differs from the request it was built for.
AkStatus GZLMarginals::SetEmmeansData(int s) {
    AkStatus status = fStatus;
    // The multi-compare object is kept only while the selected request has two or more compare
    // factors. Other methods take its presence as the sign for that case, so a leftover object
    // would send a single-factor request down the wrong path.
    if (CountCompareFactors(s) < 2)
        fpMultiCompare.reset();
    else if (fpMultiCompare == nullptr)
        fpMultiCompare = std::make_unique<GZLMultiCompareMarginals>(*this);
    if (fpModelTests != nullptr)
        fpModelTests->SetPAdjustment(fvSpecs[static_cast<std::size_t>(s)].GetPAdjust());
    if (!fStatus.IsError() && s != fCurrentSpec)
        status = fbCompleteDesign ? SetCompleteLMatrix(s) : SetIncompleteLMatrix(s);
    return status;
}

// Selects test t of the current request, so SetEmmeansData must have run for that request. An
// index out of range returns an error that carries the index and the highest valid one.
AkStatus GZLMarginals::SetEmmeansTest(int t) {
    if (fNTests < 1)
        return Error(kInternalError);
    if (t < 0 || t >= fNTests)
        return WithData(Error(kInvalidEmmeansTestIndex), t, fNTests - 1);
    // In an incomplete design the tests can have different categories, so a first row cannot be
    // found by multiplying and the selection is handed on.
    if (!fbCompleteDesign)
        return fpMultiCompare != nullptr ? fpMultiCompare->DoAfterSetEmmeansTest(t) : SetIncompleteEmmeansTest(t);
    const int cellsPerTest =
        fpMultiCompare != nullptr ? fpMultiCompare->GetTestCatsSize() : static_cast<int>(fvTestCategories.size());
    // With 3 categories per test, test 2 starts at row 6 and covers rows 6 to 8.
    fTestStartRow = t * cellsPerTest;
    return AkStatus();
}

// Computes mean, standard error and bounds for each cell of request s. The returned request and L
// matrix belong to this object, and the matrix contents change when another request is selected.
// Without a covariance from SetEmmeansTesting the call fails with an internal error.
AkStatus GZLMarginals::GetEmmeansStats(int s, const AkEmmeansSpec*& spec, const AkRectMatrix*& lMatrix,
                                       std::vector<AkEmmeansStats>& stats) {
    AkStatus status = fStatus;
    spec = nullptr;
    lMatrix = nullptr;
    stats.clear();
    if (status.IsError())
        return status;
    if (fpPECovar == nullptr)
        return Error(kInternalError);
    if (s < 0 || s >= fNSpecs)
        return WithData(Error(kInvalidEmmeansIndex), s, fNSpecs - 1);
    status = SetEmmeansData(s);
    if (status.IsError())
        return status;
    spec = &fvSpecs[static_cast<std::size_t>(s)];
    lMatrix = fpEMLMatrix.get();
    if (bDisplayLMatrix) {
        AkDisplay_820::DisplayI("Emmeans L matrix for spec", s);
        fpEMLMatrix->Display();
        AkDisplay_820::DisplayDV("Parameter Estimates", fvBeta, false);
    }

    const bool transformed = spec->GetEmmScaleType() == AkConst::EMM_SCALE_TRANSFORMED;
    const int rows = fpEMLMatrix->GetNRows();
    stats.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        double eta = 0.0;
        double v = 0.0;
        // For the row l, the loop sums eta = l'b and the variance v = l'Cl, with C the covariance.
        // A zero coefficient adds nothing to either sum, so skipping it saves the inner loop.
        for (int a = 0; a < fNParameters; ++a) {
            const double la = fpEMLMatrix->GetElem(i, a);
            if (la == 0.0)
                continue;
            eta += la * fvBeta[static_cast<std::size_t>(a)];
            double vl = 0.0;
            for (int b = 0; b < fNParameters; ++b)
                vl += fpPECovar->GetElem(a, b) * fpEMLMatrix->GetElem(i, b);
            v += la * vl;
        }
        // Rounding can leave a variance that should be 0 slightly negative, and its square root
        // would not be a number.
        if (v < 0.0)
            v = 0.0;
        const double seEta = std::sqrt(v);
        AkEmmeansStats& out = stats[static_cast<std::size_t>(i)];
        out.Reset();
        const bool bounds = !IsMissing(fPercentile);
        if (transformed) {
            out.mean = eta;
            out.standardError = seEta;
            if (bounds) {
                out.lower = eta - fPercentile * seEta;
                out.upper = eta + fPercentile * seEta;
            }
        } else {
            // The standard error moves to the response scale by the delta method, with the slope 1
            // / g'(mu) of the inverse link. For a log link with mu = 2, g'(2) = 0.5 and the slope
            // is 2, so a standard error of 0.1 becomes 0.2. If the derivative is missing or 0, the
            // standard error is missing while the mean is still reported.
            int code = 0;
            const double mu = fpLinkFunc->GetInverseValue(eta, &code);
            const double d = IsMissing(mu) ? AkMV::Missing() : fpLinkFunc->Get1stDerivativeValue(mu, &code);
            const double r = !IsMissing(d) && d != 0.0 ? 1.0 / d : AkMV::Missing();
            double vMu = IsMissing(r) ? AkMV::Missing() : v * r * r;
            if (!IsMissing(vMu) && vMu < 0.0)
                vMu = 0.0;
            out.mean = mu;
            out.standardError = IsMissing(vMu) ? AkMV::Missing() : std::sqrt(vMu);
            if (bounds) {
                // The interval is formed on the linear scale and its ends are transformed, so it
                // need not be symmetric about the mean. A decreasing link swaps the ends, hence
                // the minimum and maximum. If either end is missing, both bounds keep their values
                // from Reset.
                const double a = fpLinkFunc->GetInverseValue(eta - fPercentile * seEta, &code);
                const double b = fpLinkFunc->GetInverseValue(eta + fPercentile * seEta, &code);
                if (!IsMissing(a) && !IsMissing(b)) {
                    out.lower = std::min(a, b);
                    out.upper = std::max(a, b);
                }
            }
        }
        out.categories = fvCellCategories[static_cast<std::size_t>(i)];
    }
    return status;
}

// Returns -1 for an error of the object, a bad index or a failed selection. An error or warning
// that belongs to the request itself comes back in status next to the count, so the caller should
// look at both.
int GZLMarginals::GetNEmmeansTests(int s, AkStatus& status) {
    if (fStatus.IsError()) {
        status = fStatus;
        return -1;
    }
    if (s < 0 || s >= fNSpecs) {
        status = WithData(Error(kInvalidEmmeansIndex), s, fNSpecs - 1);
        return -1;
    }
    status = SetEmmeansData(s);
    if (status.IsError())
        return -1;
    status = fvSpecStatus[static_cast<std::size_t>(s)];
    return fNTests;
}

// ---- contrast tests

AkStatus GZLMarginals::ComputeContrastMatrix(int s, const std::vector<int>& categories, int& referencePosition) {
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    const AkStatus status = FindReference(spec, s, categories, referencePosition);
    // The L matrix may be built before the testing set-up (for the pairwise combinations).
    if (fpContrastMatrix == nullptr)
        fpContrastMatrix = std::make_unique<AkRectMatrix>(0, 0, true);
    const AkStatus built = AkMarginals::ComputeContrast(spec, categories, *fpContrastMatrix);
    return built.IsError() ? built : status;
}

// Runs the contrasts of test t in request s. The call selects the request and the test, cuts the
// test's rows out of the L matrix, multiplies them by the contrast matrix and passes the result to
// the model tests. The contrast matrix handed back belongs to this object and is overwritten by
// the next call.
AkStatus GZLMarginals::GetEmmeansTests(int s, int t, TableFactors& tableFactors, std::vector<int>& categories,
                                       AkRectMatrix*& contrastL, std::vector<ReVero_820::AkTestStats>& tests,
                                       ReVero_820::AkTestStats& overall) {
    contrastL = nullptr;
    if (fStatus.IsError())
        return fStatus;
    if (s < 0 || s >= fNSpecs)
        return WithData(Error(kInvalidEmmeansIndex), s, fNSpecs - 1);
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    // Pairwise requests and requests with several compare factors are answered by the pairwise
    // comparisons only; without the testing set-up there is nothing to test with.
    if (fpModelTests == nullptr || CountCompareFactors(s) >= 2 || spec.GetContrastType() == AkConst::CONTRAST_PAIRWISE)
        return Error(kInternalError);
    AkStatus answer = SetEmmeansData(s);
    if (!answer.IsError())
        answer = fvSpecStatus[static_cast<std::size_t>(s)];
    if (!answer.IsError()) {
        // The selection replaces the stored status only with a status of its own.
        const AkStatus selected = SetEmmeansTest(t);
        if (!selected.IsOK())
            answer = selected;
    }
    const int q = static_cast<int>(fvTestCategories.size());
    // With fewer than two categories there is no contrast; contrastL stays null and the other
    // outputs are left as they were passed in.
    if (answer.IsError() || q < 2)
        return answer;

    // Keeps a warning collected so far, because answer is overwritten by the test computation
    // below.
    AkStatus saved = answer;
    const AkStatus factorStatus = GetTableFactors(s, tableFactors);
    if (factorStatus.IsError())
        return factorStatus;
    categories = fvTestCategories;
    int reference = -1;
    // A complete design's K was built with the L matrix over the same categories; an incomplete
    // design's tests have categories of their own.
    const AkStatus referenceStatus = fbCompleteDesign ? FindReference(spec, s, categories, reference)
                                                      : ComputeContrastMatrix(s, categories, reference);
    if (referenceStatus.IsError())
        return referenceStatus;
    if (referenceStatus.IsWarning())
        saved = referenceStatus;
    if (spec.GetContrastType() == AkConst::CONTRAST_SIMPLE) {
        const auto found = categories.begin() + reference;
        if (spec.GetRefCateg() >= 0 && *found == spec.GetRefCateg()) {
            // Moves the reference category to the end of the reported list: categories 0, 1, 2, 3
            // with reference 1 become 0, 2, 3, 1. The contrast matrix was built before this step,
            // so its columns still follow the original order.
            std::rotate(found, found + 1, categories.end());
        } else if (spec.GetRefCateg() < 0 && fTestFactor >= 0 &&
                   categories.back() != fvFactorCategories[static_cast<std::size_t>(fTestFactor)].back()) {
            saved = WithData(Warning(kHiRefCatDifferent), s, t);
        }
    }

    // The q rows copied must match the columns of the contrast matrix, one per category of the
    // test. The product has a row per contrast and a column per parameter.
    if (!fpTestLMatrix->CopyRows(*fpEMLMatrix, fTestStartRow, q) ||
        !fpContrastMatrix->ComputeMatrixProduct(*fpTestLMatrix, *fpContrastLMatrix))
        return Error(kInternalError);
    contrastL = fpContrastLMatrix.get();
    // On the transformed scale a contrast is linear in the parameters, so the product is tested
    // directly against zeros. On the original scale the contrast applies to means after the
    // inverse link, which is not linear, so the L rows and the contrast matrix are passed
    // separately.
    if (spec.GetEmmScaleType() == AkConst::EMM_SCALE_TRANSFORMED) {
        const std::vector<double> zeros(static_cast<std::size_t>(fpContrastLMatrix->GetNRows()), 0.0);
        answer = fpModelTests->ComputeOvAndIndTests(*fpContrastLMatrix, zeros, tests, overall, -1);
    } else {
        answer = fpModelTests->ComputeOriginalOvAndIndTests(*fpTestLMatrix, fvBeta, *fpContrastMatrix, tests, overall, -1);
    }
    // The saved warning is returned only when the computation itself has nothing to report;
    // otherwise the newer status wins.
    return answer.IsOK() && !saved.IsOK() ? saved : answer;
}

// Lists the factors held fixed in the current test, each with its category. SetEmmeansTest has to
// select the test first, since the labels are read from the row where it starts.
AkStatus GZLMarginals::GetTableFactors(int s, TableFactors& tableFactors) {
    tableFactors.clear();
    AkStatus status = fStatus;
    if (status.IsError())
        return status;
    if (s < 0 || s >= fNSpecs)
        return WithData(Error(kInvalidEmmeansIndex), s, fNSpecs - 1);
    status = SetEmmeansData(s);
    if (status.IsError())
        return status;
    if (fpMultiCompare != nullptr)
        return fpMultiCompare->GetTableFactors(s, tableFactors);
    const AkEmmeansSpec& spec = fvSpecs[static_cast<std::size_t>(s)];
    std::vector<int> ordered;
    const AkStatus orderStatus = ReorderFactors(spec.GetFactors(), spec.GetFactorsNestLevel(), ordered);
    if (orderStatus.IsError()) {
        fStatus = orderStatus;
        return fStatus;
    }
    // As long as no test has been selected the start row is -1, and the list stays empty without
    // an error.
    if (fTestStartRow < 0 || fTestStartRow >= static_cast<int>(fvCellCategories.size()))
        return status;
    // The first row is enough: within a test of a complete design the rows differ only in the
    // compare factor, which is skipped below.
    const std::vector<int>& cats = fvCellCategories[static_cast<std::size_t>(fTestStartRow)];
    for (int pos = 0; pos < static_cast<int>(ordered.size()) && pos < static_cast<int>(cats.size()); ++pos)
        if (pos != fTestFactorPos)
            tableFactors.emplace_back(ordered[static_cast<std::size_t>(pos)], cats[static_cast<std::size_t>(pos)]);
    return status;
}

// Prints the state without changing it. ComputeEmmeans can call it before SetEmmeansTesting has
// run, so the matrix and the testing object may still be null and are checked before use.
void GZLMarginals::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLMarginals display start");
    for (const AkEmmeansSpec& spec : fvSpecs)
        spec.Display();
    DisplayI("Number of emmeans specifications", fNSpecs);
    DisplayB("True if model design is complete", fbCompleteDesign);
    DisplayI("Current emmeans specification index", fCurrentSpec);
    if (fpEMLMatrix != nullptr) {
        DisplayText(1L, "L matrix pointer for the current specification");
        fpEMLMatrix->Display();
    } else {
        DisplayText(1L, "fpEMLMatrix is 0");
    }
    DisplayI("The number of tests", fNTests);
    DisplayI("Row of the L matrix where the current test begins", fTestStartRow);
    DisplayI("Test factor index in the factor list", fTestFactor);
    DisplayI("Test factor index in the emmeans specification", fTestFactorPos);
    DisplayIV("Vector of current categories for the test factor", fvTestCategories);
    DisplayIV("Factor indices", fvFactors);
    AkMarginals::DisplayFactorsAndTesting(fNFactors, fvFactorCategories, fvLocalIndex, fpPECovar, fPercentile, fDF);
    DisplayI("Statistical test type", fTestType);
    DisplayI("p-Adjustment method type", fPAdjust);
    DisplayText(1L, "Model effects from the settings");
    for (const ReVero_820::AkModelEffect& effect : fvModelEffects)
        effect.Display();
    if (fpModelTests != nullptr) {
        DisplayText(1L, "Pointer for the model testing object");
        fpModelTests->Display();
    } else {
        DisplayText(1L, "fpModelTests is 0");
    }
    DisplayText(1L, "GZLMarginals display end");
}

// Returns null for an index outside the stored tables as well as for an empty entry, so callers
// must check the pointer. The table remains owned by this object.
const GZLMarginals::CellTable* GZLMarginals::GetCellTable(int s) const {
    return s >= 0 && s < static_cast<int>(fvCellTables.size()) ? fvCellTables[static_cast<std::size_t>(s)].get() : nullptr;
}

} // namespace GZLM_NAMESPACE_800
