// The output statistics of a mixed-model build: the two ways of filling them (from the mixed-model
// builder or from a generalized linear model fit) and the getters.

#include "glmmfit/estimation/GLMMOutputStats.h"

#include "GLMMOutStatsImpl.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLOutputStats.h"
#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/design/GLMMFactorTables.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkMV.h"

#include <numeric>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkRegrParameterStats;

namespace {

// The descriptor of the residual variance that stands for a scale without covariance parameter.
GLMMThetaDescriptor ResidualVarianceDescriptor() {
    // This sets only what a residual variance needs to be named: not random, output position 0 and
    // no pattern index (-1). TakeScaleParameter adds the covariance fields when the scale was
    // really estimated, so a descriptor with nothing but these settings stands for a variance that
    // was not.
    GLMMThetaDescriptor d;
    d.isRandom = false;
    d.outputIndex = 0;
    d.pattern = GLMMXMLTags_800::XML_VAL_VARIANCE;
    d.patternIndex = -1;
    return d;
}

// The statistics row of a residual variance that was not estimated: 1 for a fixed-scale
// distribution, otherwise estimate, standard error and bounds 0.
void SetUnestimatedResidualRow(AkRegrParameterStats& row, AkConst::DistType dist) {
    // The row counts as not redundant even though nothing was estimated, whichever of the two
    // cases below applies.
    row.redundant = false;
    if (GLMMUtils::IsFixedScaleDistribution(dist)) {
        // Only the estimate is set here. Standard error and bounds keep what the row held before,
        // which for both callers is a newly created or resized element.
        row.estimate = 1.0;
        return;
    }
    row.estimate = 0.0;
    row.stdError = 0.0;
    row.confLower = 0.0;
    row.confUpper = 0.0;
}

// Null becomes an empty vector, so the constructor that reads a generalized linear model fit can
// take over lists the fit does not have without testing each pointer. The result is a copy, so
// later changes to it, such as the exponentiated bounds, do not reach the fit.
template <class T>
std::vector<T> CopyOrEmpty(const std::vector<T>* v) {
    return v != nullptr ? *v : std::vector<T>();
}

// Models whose parameters are log odds or log rates: their bounds are also shown exponentiated.
bool HasRatioParameters(AkConst::DistType dist, AkConst::LinkType link) {
    // The nominal model qualifies whatever its link is, while the others need the one link that
    // makes the parameters logarithms of a ratio. A binomial model with the logit link gives true,
    // for example, and the same model with another link gives false.
    switch (dist) {
    case AkConst::DIST_NOMINAL_MULTINOMIAL: return true;
    case AkConst::DIST_BINOMIAL: return link == AkConst::LINK_LOGIT;
    case AkConst::DIST_ORDINAL_MULTINOMIAL: return link == AkConst::LINK_CUM_LOGIT;
    case AkConst::DIST_POISSON:
    case AkConst::DIST_NEGATIVE_BINOMIAL: return link == AkConst::LINK_LOG;
    default: return false;
    }
}

} // namespace

// ---- the mixed-model way

GLMMOutputStats::GLMMOutStatsImpl::GLMMOutStatsImpl(const GLMMSettings& settings, GLMMModelBuilder& builder,
                                                    const GLMMRecordValidator& validator,
                                                    ReVero_820::AkCancelInfo& cancel)
    : fSettings(settings),
      fTotalFreqWeight(AkMV::Missing()),
      fTotalRegrWeight(AkMV::Missing()),
      fUnweightedCount(AkMV::Missing()),
      fNDegFreedom(AkMV::Missing()),
      fpRecordValidator(&validator),
      fLogLikehood(AkMV::Missing()),
      fPearsonChiSquare(AkMV::Missing()),
      fAICC(AkMV::Missing()),
      fBIC(AkMV::Missing()),
      fNegBinK(AkMV::Missing()),
      fpCancelInfo(&cancel),
      fLiteDesign(settings.GetFactors(), settings.GetFactorSizes(), settings.GetCovariates()) {
    // This comes before the check of the builder, so the parameter is set even when the
    // constructor leaves early. In this way of filling there is no generalized linear model fit,
    // and the value comes from the settings.
    fNegBinK = NegBinK();
    const GLMMInference* inference = builder.GetInference();
    const GLMMCovar_800::GLMMDesignMatrix* design = builder.GetDesignMatrix();
    const GLMMCovar_800::GLMMCovarManager* manager = builder.GetCovManager();
    // All four objects are dereferenced further down, so one missing object ends the filling. The
    // caller learns of it only through GetStatus, as the constructor does not throw here, and the
    // numbers set to missing in the initializer list stay missing.
    if (inference == nullptr || design == nullptr || manager == nullptr || design->GetFactorTables() == nullptr) {
        // A builder without a finished fit has nothing to show.
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return;
    }
    const GLMMCovar_800::GLMMFactorTables& tables = *design->GetFactorTables();

    fvMeanValues = tables.GetCovariateMeans();
    // The address is kept, not a copy. The tables belong to the design matrix of the builder, so
    // the builder's design has to stay alive as long as these statistics use the tables for factor
    // counts and marginal means.
    fpFactorTables = &tables;

    fvThetaParamEstimates = inference->GetTheta();
    fvBetaParamEstimates = inference->GetBeta();
    fvGammaParamEstimates = inference->GetGamma();
    fvThetaParameters = manager->GetThetaDescriptors();
    fvBetaParameters = design->GetFixedParameters();
    fvGammaBasicParameters = design->GetBasicRandomParams();
    // BuildGBlocks reads these group parameters to label the groups, so they have to be in place
    // before it is called.
    fvRandomGroupParameters = design->GetRandomGroupParams();
    fvRepeatedGroupParameters = design->GetResidualGroupParams();
    fvRepeatedMeasParameters = design->GetResidualMeasParams();
    fvThetaParamStats = inference->GetThetaParamStats();
    fvBetaParamStats = inference->GetBetaParamStats();
    // CreateMarginals hands this redundancy on to the tests of the marginal means, together with
    // the degrees of freedom set further down. Both must be filled before that call.
    fBetaRedundancy = inference->GetBetaRedundancy();
    fThetaRedundancy = inference->GetThetaRedundancy();

    fTotalFreqWeight = tables.GetTotalWeight();
    fTotalRegrWeight = tables.GetTotalRegrWeight();
    fUnweightedCount = tables.GetSampleSize();
    // A single value for the degrees of freedom is kept here. The marginal means get it along with
    // the Satterthwaite object of the builder.
    fNDegFreedom = inference->GetDF();
    const GLMMGoodnessOfFit& fit = inference->GetGoodnessOfFit();
    fLogLikehood = fit.GetLL();
    fPearsonChiSquare = fit.GetPearsonValue();
    fAICC = fit.GetAICCValue();
    fBIC = fit.GetBICValue();
    // The test tables are held by pointer and stay with the inference object. The type III table
    // also drives the choice of the significant effects in CreateMarginals, so it must be set
    // before the marginal means are built.
    fpTypeIModelTestStats = inference->GetTypeITestStats();
    fpTypeIIIModelTestStats = inference->GetTypeIIITestStats();
    fpCorrectedModelTest = inference->GetCorrectedModelTest();
    fpFactorCounts = &tables;

    // These two counts split the covariance parameters into residual and random ones.
    // AppendResidualVariance uses the random count as the position of the row it adds, so they are
    // needed before that step.
    fNThetaResidual = manager->GetNRepeatedCovParams();
    fNThetaRandom = manager->GetNRandomCovParams();
    fNRandParamsInSS = design->GetNRandParamsInSS();
    fNSuperSubjects = design->GetNSuperSubjects();

    BuildGBlocks(builder);
    // Without fixed parameters there is nothing to copy per category and nothing to compute means
    // from, so both steps are skipped and fStatus stays as it was.
    if (!fvBetaParameters.empty()) {
        CopyFixedParametersPerCategory();
        if (HasMarginalMeans())
            fStatus = CreateMarginals(inference->GetFixedPEMatrix(), builder.GetSatterthwaite());
    }
    // The count is taken after the copies per category were added. A nominal model with 4 fixed
    // parameters and 3 target categories has 2 blocks, so the count is 8 and not 4.
    fNFixedParameters = static_cast<int>(fvBetaParameters.size());
    // A model whose covariance parameters are all random still shows a residual variance. The row
    // is added after everything was taken from the inference and the manager, because those
    // assignments would overwrite it.
    if (fNThetaResidual == 0)
        AppendResidualVariance();
    // A missing AICC does not make the build fail. It is reported as a warning next to the
    // results, and fStatus is left alone.
    if (AkMV::IsMissing(fAICC))
        fvStatComputeWarnings.push_back(GLMMStatus::Warning(GLMMStatus::kNumericalProblem));
}

// There is one block per random specification, in the order of the settings, and the matrices come
// from the covariance manager. The caller has already checked that design and manager exist, so
// they are dereferenced without a test.
void GLMMOutputStats::GLMMOutStatsImpl::BuildGBlocks(GLMMModelBuilder& builder) {
    const GLMMCovar_800::GLMMDesignMatrix& design = *builder.GetDesignMatrix();
    GLMMCovar_800::GLMMCovarManager& manager = *builder.GetCovManager();
    const std::vector<GLMMRandomSpec>& specs = fSettings.GetRandomSpecs();
    const std::vector<std::vector<int>>& nEffectParams = design.GetVvNRandEffectParams();
    const bool nominal = fSettings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL;
    fvGBlocks.resize(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        GLMMGBlock& block = fvGBlocks[i];
        const int spec = static_cast<int>(i);
        block.randomSpecIndex = spec;
        // The parameter count of a specification is the sum over its effects, so effects with 3
        // and 2 parameters give 5. A specification beyond the end of the list keeps the initial
        // count of the block.
        if (i < nEffectParams.size())
            block.nRandomParams = std::accumulate(nEffectParams[i].begin(), nEffectParams[i].end(), 0);
        // The target variable takes the place of the group variables for a nominal model, so the
        // grouping of the specification itself is not used in this branch.
        if (nominal) {
            // One G block per non-reference target category; each is its own group.
            block.groupVars = {fSettings.GetDependent()};
            // The reference category has no block of its own: 4 categories give 3 groups, labelled
            // 0, 1 and 2. The lower limit of 0 keeps a negative number from turning into a huge
            // size in the cast below.
            const int nGroups = std::max(fSettings.GetDependentNCategs() - 1, 0);
            block.groups.resize(static_cast<std::size_t>(nGroups));
            for (int j = 0; j < nGroups; ++j) {
                block.groups[static_cast<std::size_t>(j)].first = {j};
                // The group index is fixed at 0 and the last argument selects the category. The
                // branch for the other distributions does the reverse, passing the group index and
                // -1 as the category.
                manager.GetGBlock(spec, 0, block.groups[static_cast<std::size_t>(j)].second, j);
            }
            continue;
        }
        block.groupVars = specs[i].GetGroupVars();
        // The number of groups is limited to 0 from below because it is cast to an unsigned size
        // for the resize.
        const int nGroups = std::max(design.GetNRandomGroups(spec), 0);
        // The list of group parameters may be shorter than the list of specifications. A null
        // pointer then means that the groups get their matrices but no labels.
        const std::vector<ReVero_820::AkRegrParameter>* groupParams =
            i < fvRandomGroupParameters.size() ? &fvRandomGroupParameters[i] : nullptr;
        block.groups.resize(static_cast<std::size_t>(nGroups));
        for (int j = 0; j < nGroups; ++j) {
            auto& group = block.groups[static_cast<std::size_t>(j)];
            // Labels are set only if the specification has group variables and a parameter exists
            // for this group. Otherwise the category list stays empty while the matrix is still
            // fetched, so a specification without grouping shows an unlabelled block.
            if (!block.groupVars.empty() && groupParams != nullptr && j < static_cast<int>(groupParams->size()))
                group.first = (*groupParams)[static_cast<std::size_t>(j)].GetCategories();
            manager.GetGBlock(spec, j, group.second, -1);
        }
    }
}

// This expands the fixed parameters for a nominal target and records the target categories to
// show. Other distributions keep their parameters unchanged, and apart from the binomial case
// below their category list stays empty.
void GLMMOutputStats::GLMMOutStatsImpl::CopyFixedParametersPerCategory() {
    if (fSettings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        // One block of the fixed parameters per target category but the last (the reference).
        const std::size_t nFixed = fvBetaParameters.size();
        // The existing parameters become the block of category 0. They are marked first, and the
        // copies made below then replace that mark with their own category.
        for (auto& p : fvBetaParameters)
            p.SetTargetCategory(0);
        fvDependCats.push_back(0);
        const int nCategories = fSettings.GetDependentNCategs();
        int c = 1;
        // With 4 categories the loop adds blocks for 1 and 2, so the parameters are stored block
        // by block as categories 0, 1, 2. The limit nFixed was read before the vector grew, and
        // index k therefore stays inside the first block.
        for (; c <= nCategories - 2; ++c) {
            fvDependCats.push_back(c);
            for (std::size_t k = 0; k < nFixed; ++k) {
                fvBetaParameters.push_back(fvBetaParameters[k]);
                fvBetaParameters.back().SetTargetCategory(c);
            }
        }
        // After the loop c is the last category, the reference, which is listed although it has no
        // parameters. Four categories give the list 0, 1, 2, 3. With two categories the loop body
        // does not run, c is still 1 and the list is 0, 1.
        fvDependCats.push_back(c);
    } else if (fSettings.IsSingleDependentForBinomial()) {
        // A binomial target given by a single variable has two outcomes, listed by index. Its
        // parameters are not copied, since one set describes both outcomes.
        fvDependCats = {0, 1};
    }
}

void GLMMOutputStats::GLMMOutStatsImpl::AppendResidualVariance() {
    // The new row follows the random parameters. With 2 random parameters it goes to index 2, and
    // the statistics and the descriptors both end up with 3 entries. The list of plain estimates
    // is not extended, so it must not be assumed to have the same length as the statistics.
    const std::size_t last = static_cast<std::size_t>(fNThetaRandom);
    fvThetaParamStats.resize(last + 1);
    SetUnestimatedResidualRow(fvThetaParamStats[last], fSettings.GetDistType());
    fvThetaParameters.resize(last + 1);
    fvThetaParameters[last] = ResidualVarianceDescriptor();
    fThetaRedundancy.Append(true);
}

// ---- the generalized-linear-model way

GLMMOutputStats::GLMMOutStatsImpl::GLMMOutStatsImpl(const GLMMSettings& settings,
                                                    GZLM_NAMESPACE_800::GZLOutputStats& gzlStats,
                                                    const GLMMRecordValidator& validator,
                                                    ReVero_820::AkCancelInfo& cancel)
    : fSettings(settings),
      fvMeanValues(CopyOrEmpty(gzlStats.GetMeanValues())),
      fpGZLOutputStats(&gzlStats),
      fvBetaParamEstimates(CopyOrEmpty(gzlStats.GetParamEstimates())),
      fvBetaParameters(CopyOrEmpty(gzlStats.GetParameters())),
      fvBetaParamStats(CopyOrEmpty(gzlStats.GetParamStats())),
      fvDependCats(CopyOrEmpty(gzlStats.GetDependCategories())),
      fvStatComputeWarnings(CopyOrEmpty(gzlStats.GetStatComputeWarnings())),
      fTotalFreqWeight(gzlStats.GetPopulationSize()),
      fTotalRegrWeight(AkMV::Missing()),
      fUnweightedCount(gzlStats.GetNumOfRecords()),
      fNDegFreedom(gzlStats.GetNDegFreedom()),
      fpRecordValidator(&validator),
      fLogLikehood(gzlStats.GetLogLikehood()),
      fpTypeIModelTestStats(gzlStats.GetTypeITestStats()),
      fpTypeIIIModelTestStats(gzlStats.GetTypeIIITestStats()),
      fpCorrectedModelTest(gzlStats.GetCorrectedModelTest()),
      fPearsonChiSquare(gzlStats.GetPearsonChiSquareValue()),
      fAICC(gzlStats.GetAICC()),
      fBIC(gzlStats.GetBIC()),
      fpFactorCounts(gzlStats.GetFactorCounts()),
      fNegBinK(AkMV::Missing()),
      fNThetaResidual(settings.GetScaleType() == GZLConst_800::SCALE_FIXED ? 0 : 1),
      fNThetaRandom(0),
      fNFixedParameters(static_cast<int>(fvBetaParameters.size())),
      fNRandParamsInSS(0),
      fNSuperSubjects(1),
      fpCancelInfo(&cancel),
      fLiteDesign(settings.GetFactors(), settings.GetFactorSizes(), settings.GetCovariates()),
      fPerfectFit(gzlStats.IsPerfectFit()) {
    // A fit without redundancy indicators leaves the bit set in its initial state. This has to be
    // settled before the marginal means are created, because their tests receive it.
    if (gzlStats.GetRedundancyIndicators() != nullptr)
        fBetaRedundancy = *gzlStats.GetRedundancyIndicators();
    fNegBinK = NegBinK();
    // The scale row is copied out before ExponentiateBounds runs over the parameter statistics, so
    // the copy kept for the covariance parameters holds no exponentiated bounds.
    TakeScaleParameter();
    // The covariance matrix comes from the fit here, and no Satterthwaite object is passed, so the
    // marginal means have only the single value in fNDegFreedom to go by.
    if (HasMarginalMeans())
        fStatus = CreateMarginals(gzlStats.GetCovarianceMatrix(), nullptr);
    ExponentiateBounds();
    // With a scale taken from the deviance or the Pearson statistic, the log likelihood from the
    // initializer list is replaced by the one the fit holds for a fixed scale. This must happen
    // before the factor below is applied.
    const GZLConst_800::ScaleMethod scale = settings.GetScaleType();
    if (scale == GZLConst_800::SCALE_DEVIANCE || scale == GZLConst_800::SCALE_PEARSON)
        fLogLikehood = gzlStats.GetLogLikehoodScaleFixed();
    // The stored value becomes minus twice the log likelihood, so -120.5 turns into 241. A missing
    // value is not multiplied, so that it can still be recognized as missing. The other
    // constructor stores the value of its goodness of fit without such a factor.
    if (!AkMV::IsMissing(fLogLikehood))
        fLogLikehood *= -2.0;
}

// This fills estimates, statistics and descriptors of the covariance parameters with exactly one
// entry, the scale, whether it was estimated or not. It relies on fNFixedParameters and
// fPerfectFit, which the initializer list has set.
void GLMMOutputStats::GLMMOutStatsImpl::TakeScaleParameter() {
    // The parameter statistics list the scale right after the fixed parameters.
    const std::size_t n = static_cast<std::size_t>(fNFixedParameters);
    // With 5 fixed parameters the scale would be at index 5, so a list of only 5 rows holds none.
    // A fixed scale and a perfect fit take the same way out, and the size test also protects the
    // access to that index below.
    if (fSettings.GetScaleType() == GZLConst_800::SCALE_FIXED || fvBetaParamStats.size() <= n || fPerfectFit) {
        fvThetaParamStats.assign(1, AkRegrParameterStats());
        SetUnestimatedResidualRow(fvThetaParamStats[0], fSettings.GetDistType());
        fvThetaParamEstimates = {fvThetaParamStats[0].estimate};
        fvThetaParameters.assign(1, ResidualVarianceDescriptor());
        return;
    }
    // This is a reference, so clearing the flag also changes the row in fvBetaParamStats. The row
    // stays there as well, which makes that list longer than the list of fixed parameters.
    AkRegrParameterStats& scale = fvBetaParamStats[n];
    scale.redundant = false;
    fvThetaParamEstimates = {scale.estimate};
    fThetaRedundancy.Resize(1, true);
    fvThetaParamStats = {scale};
    GLMMThetaDescriptor d = ResidualVarianceDescriptor();
    // An estimated scale is described as a variance with lower limit 0 that forms a block of size
    // 1 with one parameter. It is the only covariance parameter, hence index 0 everywhere.
    d.covType = GLMMConst_800::COVAR_ID;
    d.paramType = GLMMConst_800::PARAM_VARIANCE;
    d.minValue = 0.0;
    d.thetaIndex = 0;
    d.blockStartIndex = 0;
    d.nParamsInBlock = 1;
    d.blockSize = 1;
    fvThetaParameters = {d};
}

void GLMMOutputStats::GLMMOutStatsImpl::ExponentiateBounds() {
    if (!HasRatioParameters(fSettings.GetDistType(), fSettings.GetLinkType()))
        return;
    for (AkRegrParameterStats& row : fvBetaParamStats) {
        // Rows without an estimate are skipped altogether and do not get the flag for
        // exponentiated values.
        if (AkMV::IsMissing(row.estimate))
            continue;
        row.expValues = true;
        // Each bound is handled by itself, so a row with only one known bound still gets that one
        // exponentiated. Bounds of 0 and 0.693 give about 1 and 2 on the ratio scale.
        if (!AkMV::IsMissing(row.confLower))
            row.expLower = GLMMUtils::ExponentOrMissing(row.confLower);
        if (!AkMV::IsMissing(row.confUpper))
            row.expUpper = GLMMUtils::ExponentOrMissing(row.confUpper);
    }
}

// ---- shared

GLMMOutputStats::GLMMOutStatsImpl::~GLMMOutStatsImpl() {
    // The marginal-means objects refer to the light design; they go first.
    fpCustomMarginals.reset();
    fpOverallMarginals.reset();
}

// The estimated value exists only in a generalized linear model fit with a negative binomial
// target whose parameter was found by maximum likelihood. In the other cases the parameter of the
// settings is returned, whatever the distribution is.
double GLMMOutputStats::GLMMOutStatsImpl::NegBinK() const {
    if (fpGZLOutputStats != nullptr && fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL &&
        fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE)
        return fpGZLOutputStats->GetNegBinK();
    return fSettings.GetDistParam();
}

// Multinomial targets get no marginal means, and neither does a model with no effects and no
// intercept. Both constructors ask this before CreateMarginals, so the queries must expect that
// the marginal-means objects do not exist.
bool GLMMOutputStats::GLMMOutStatsImpl::HasMarginalMeans() const {
    const AkConst::DistType dist = fSettings.GetDistType();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        return false;
    return !fSettings.GetModelEffects().empty() || fSettings.GetInterceptUse();
}

// Results of the scoring pass arrive after construction. The classification table is stored as the
// address of a matrix reached through the pass, so that object has to live as long as the table is
// read. A pass without classification gives a null table.
void GLMMOutputStats::GLMMOutStatsImpl::SetScoringDataPass(GLMMScoringDataPass& pass) {
    fFirstSubjectData = pass.GetFirstSubjectData();
    const ReVero_820::AkClassificationMatrix* classification = pass.GetClassification();
    fpClassificationTable = classification != nullptr ? &classification->GetMatrix() : nullptr;
    fpTargetHistogram = pass.GetHistogramOfTarget(NegBinK());
    fpTargetBarChart = pass.GetBarChartOfTarget();
    fpPredictedVsObserved = pass.GetScatterPlotInfo();
}

// ---- the public face

GLMMOutputStats::GLMMOutputStats(const GLMMSettings& settings, GLMMModelBuilder& builder,
                                 const GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancel)
    : fpImpl(std::make_unique<GLMMOutStatsImpl>(settings, builder, validator, cancel)) {}

// The fit is kept by address and not only read here: later queries for requested means go to it.
// It must therefore outlive this object, as must the validator and the cancel information.
GLMMOutputStats::GLMMOutputStats(const GLMMSettings& settings, GZLM_NAMESPACE_800::GZLOutputStats& gzlStats,
                                 const GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancel)
    : fpImpl(std::make_unique<GLMMOutStatsImpl>(settings, gzlStats, validator, cancel)) {}

// The destructor is defined here and not in the header because the unique pointer needs the
// complete implementation class to delete it.
GLMMOutputStats::~GLMMOutputStats() = default;

void GLMMOutputStats::SetScoringDataPass(GLMMScoringDataPass& pass) { fpImpl->SetScoringDataPass(pass); }
// The queries for requested means store their outcome in the same field, so after such a query
// this is the outcome of that query and no longer that of the construction.
AkStatus GLMMOutputStats::GetStatus() const { return fpImpl->fStatus; }
// The flag is set in the cancel object the caller supplied, which the marginal means also use, so
// the request reaches everyone sharing that object.
void GLMMOutputStats::Cancel() { fpImpl->fpCancelInfo->SetCancel(); }
void GLMMOutputStats::Display() const { fpImpl->Display(); }

int GLMMOutputStats::GetModelType() const { return fpImpl->fSettings.GetModelType(); }
// The vector getters from here on mostly return references into the implementation. They are valid
// only while this object lives.
const std::vector<double>& GLMMOutputStats::GetMeanValues() const { return fpImpl->fvMeanValues; }
const std::vector<double>& GLMMOutputStats::GetThetaParamEtimates() const { return fpImpl->fvThetaParamEstimates; }
const std::vector<double>& GLMMOutputStats::GetBetaParamEtimates() const { return fpImpl->fvBetaParamEstimates; }
const std::vector<double>& GLMMOutputStats::GetGammaParamEtimates() const { return fpImpl->fvGammaParamEstimates; }
const std::vector<GLMMThetaDescriptor>& GLMMOutputStats::GetThetaParameters() const {
    return fpImpl->fvThetaParameters;
}
const std::vector<ReVero_820::AkRegrParameter>& GLMMOutputStats::GetBetaParameters() const {
    return fpImpl->fvBetaParameters;
}
const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GLMMOutputStats::GetGammaBasicParameters() const {
    return fpImpl->fvGammaBasicParameters;
}
const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GLMMOutputStats::GetRandomGroupBasicParameters() const {
    return fpImpl->fvRandomGroupParameters;
}
const std::vector<ReVero_820::AkRegrParameter>& GLMMOutputStats::GetRepeatedGroupParameters() const {
    return fpImpl->fvRepeatedGroupParameters;
}
const std::vector<ReVero_820::AkRegrParameter>& GLMMOutputStats::GetRepeatedMeasParameters() const {
    return fpImpl->fvRepeatedMeasParameters;
}
// This list can be one entry longer than the theta estimates, because a residual variance added by
// AppendResidualVariance has a row here but no entry there.
const std::vector<AkRegrParameterStats>& GLMMOutputStats::GetThetaParamStats() const {
    return fpImpl->fvThetaParamStats;
}
const ReVero_820::AkBitSet& GLMMOutputStats::GetRedundancyIndicatorsTheta() const { return fpImpl->fThetaRedundancy; }
// After a generalized linear model fit with an estimated scale, the row following the fixed
// parameters is the scale, so loops over the parameters should be limited by the number of fixed
// parameters.
const std::vector<AkRegrParameterStats>& GLMMOutputStats::GetBetaParamStats() const {
    return fpImpl->fvBetaParamStats;
}
const ReVero_820::AkBitSet& GLMMOutputStats::GetRedundancyIndicatorsBeta() const { return fpImpl->fBetaRedundancy; }
int GLMMOutputStats::GetNFixedParameters() const { return fpImpl->fNFixedParameters; }
int GLMMOutputStats::GetNThetaResidual() const { return fpImpl->fNThetaResidual; }
int GLMMOutputStats::GetNThetaRandom() const { return fpImpl->fNThetaRandom; }
int GLMMOutputStats::GetNRandParamsInSS() const { return fpImpl->fNRandParamsInSS; }
int GLMMOutputStats::GetNSuperSubjects() const { return fpImpl->fNSuperSubjects; }
double GLMMOutputStats::GetTotalFreqWeight() const { return fpImpl->fTotalFreqWeight; }
// This is missing when the statistics come from a generalized linear model fit, as that
// constructor sets no value for it.
double GLMMOutputStats::GetTotalRegrWeight() const { return fpImpl->fTotalRegrWeight; }
double GLMMOutputStats::GetUnweightedCount() const { return fpImpl->fUnweightedCount; }
double GLMMOutputStats::GetNDegFreedom() const { return fpImpl->fNDegFreedom; }
double GLMMOutputStats::GetLogLikehood() const { return fpImpl->fLogLikehood; }
double GLMMOutputStats::GetPearsonChiSquareValue() const { return fpImpl->fPearsonChiSquare; }
double GLMMOutputStats::GetAICC() const { return fpImpl->fAICC; }
double GLMMOutputStats::GetBIC() const { return fpImpl->fBIC; }
// The three test getters return the pointers as they were taken over, so a caller has to be ready
// for null.
const ReVero_820::AkModelTestStats* GLMMOutputStats::GetTypeITestStats() const {
    return fpImpl->fpTypeIModelTestStats;
}
const ReVero_820::AkModelTestStats* GLMMOutputStats::GetTypeIIITestStats() const {
    return fpImpl->fpTypeIIIModelTestStats;
}
const ReVero_820::AkModelTestStats* GLMMOutputStats::GetCorrectedModelTestStats() const {
    return fpImpl->fpCorrectedModelTest;
}
const ReVero_820::AkFactorCounts* GLMMOutputStats::GetFactorCounts() const { return fpImpl->fpFactorCounts; }
const std::vector<int>& GLMMOutputStats::GetDependCategories() const { return fpImpl->fvDependCats; }
double GLMMOutputStats::GetNegBinK() const { return fpImpl->fNegBinK; }
const GLMMRecordValidator* GLMMOutputStats::GetRecordValidator() const { return fpImpl->fpRecordValidator; }
const GLMMFirstSubjectData& GLMMOutputStats::GetFirstSubjectData() const { return fpImpl->fFirstSubjectData; }
// The list is empty after a generalized linear model fit, because only the mixed-model constructor
// builds these blocks.
const std::vector<GLMMGBlock>& GLMMOutputStats::GetGBlocks() const { return fpImpl->fvGBlocks; }
const ReVero_820::AkRectMatrix* GLMMOutputStats::GetClassificationTable() const {
    return fpImpl->fpClassificationTable;
}
const AkXML_820::AkVariateData* GLMMOutputStats::GetTargetHistogram() const { return fpImpl->fpTargetHistogram; }
const AkXML_820::AkVariateData* GLMMOutputStats::GetTargetBarChart() const { return fpImpl->fpTargetBarChart; }
const AkXML_820::AkVariateData* GLMMOutputStats::GetPredictedVSObserved() const {
    return fpImpl->fpPredictedVsObserved;
}
const std::vector<AkStatus>& GLMMOutputStats::GetBuildModelWarnings() const {
    return fpImpl->fBuildModelWarnings.GetWarnings(true);
}
const std::vector<AkStatus>& GLMMOutputStats::GetEffectAnalysisWarnings() const {
    return fpImpl->fvEffectAnalysisWarnings;
}
const std::vector<AkStatus>& GLMMOutputStats::GetEmmeansWarnings() const { return fpImpl->fvEmmeansWarnings; }
const std::vector<AkStatus>& GLMMOutputStats::GetStatComputeWarnings() const {
    return fpImpl->fvStatComputeWarnings;
}
// Valid arguments of GetTopFactorEffectEmmeans run from 0 to this count minus 1. The count is 0 if
// no marginal means were created.
int GLMMOutputStats::GetNTopSigFactorEffects() const { return static_cast<int>(fpImpl->fvTopSigEffects.size()); }
std::vector<int> GLMMOutputStats::GetTopSigFactorEffects() const { return fpImpl->fvTopSigEffects; }

} // namespace AkGLMM_800
