/*
 * Holds the settings of a generalized linear model fit, including its GEE form, as additions to a
 * base class of logistic regression settings. The setters check their input as it arrives, and a
 * variable index also has its role recorded in the base's shared role vector, which later calls
 * use to refuse a second use. Rules that span several settings, such as distribution with link or
 * scale method with distribution, are tested only by IsValidSettings, which runs the base checks
 * first and then IsValid. The dependent variable exists in one of three forms, and fDependentType
 * decides how fDependent, fTrials and fTrialsValue are read. Factors and covariates must be known
 * to the base before AddModelEffect can collect them, and a distribution must be chosen before its
 * parameter.
 */
#include "genlinfit/GZLSettings.h"

#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLComponentDisplay.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using namespace AkConst;
using namespace GZLConst_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// Default tolerance of the Hessian, the parameter and the GEE parameter criteria.
constexpr double kDefaultCriterion = 1e-6;
// Default tolerances of the profile-likelihood, SQP and Type I/III refits.
constexpr double kDefaultRefitTolerance = 1e-4;

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Stores x in target when it is not negative (a NaN is refused as well).
bool SetNonNegative(double x, double& target) {
    // Written as a negated comparison because a NaN fails every ordered comparison, so x < 0.0
    // would let it through. Positive infinity passes.
    if (!(x >= 0.0))
        return false;
    target = x;
    return true;
}

// Overload for counts. An int argument binds here and a double to the version above, so the
// one-line setters below can share one name. Zero is accepted, and a refusal leaves target as it
// was.
bool SetNonNegative(int x, int& target) {
    if (x < 0)
        return false;
    target = x;
    return true;
}

// The two multinomial distributions take their category count from fNDepCategories, while a
// binomial single dependent has a fixed count of 2.
bool IsMultinomial(DistType d) { return d == DIST_ORDINAL_MULTINOMIAL || d == DIST_NOMINAL_MULTINOMIAL; }

} // namespace

// The base constructors run first; four of their defaults differ for these models: no
// intercept, no dependent categories, reference category 0, log-likelihood criterion 1e-6.
GZLSettings::GZLSettings()
    : fpIterProgressListener(nullptr),
      fpIterProgressListenerPLCI(nullptr),
      fpIterProgressListenerTypeI(nullptr),
      fpIterProgressListenerTypeIII(nullptr),
      fpRecProgressListener(nullptr),
      fNSkippedReports(0),
      fGZLModelType(MODEL_GZLM),
      fInitDistParam(AkMV::Missing()),
      fTrials(-1),
      fTrialsValue(AkMV::Missing()),
      fDependentType(DEPENDENT_UNKNOWN),
      fOffset(-1),
      fOffsetValue(AkMV::Missing()),
      fOffsetType(OFFSET_NONE),
      fDistType(DIST_NORMAL),
      fDistParamType(DIST_PARAM_FIXED),
      fDistParam(AkMV::Missing()),
      fLinkType(LINK_IDENTITY),
      fLinkParam(AkMV::Missing()),
      fbNegBin0(false),
      fbModelFittingTest(false),
      fbGEFTest(false),
      fHessianCompMethod(HESSIAN_FISHER_SCORING),
      fScaleType(SCALE_MLE),
      fScaleValue(1.0),
      fCSIteration(0),
      fFNIteration(1),
      fToleranceHessian(kDefaultCriterion),
      fEffectAnalysisType(ANALYSIS_NONE),
      fEffectAnalysisStat(EFFECT_STAT_NONE),
      fbSorted(true),
      fbAdjustCorr(true),
      fGEECovbType(COVB_ROBUST),
      fGEEHConverge(0.0),
      fGEEPConverge(kDefaultCriterion),
      fGEEPConvergeType(CONV_ABSOLUTE),
      fGEEMaxIterations(100),
      fUpdateCorr(1),
      fbGEESortBySubjectWS(false),
      fGEECorrType(CORR_INDEPENDENT),
      fGEEMDependentPar(0.0),
      fCIType(CI_WALD),
      fCIConvProfile(kDefaultRefitTolerance),
      fHConvergeType(CONV_ABSOLUTE),
      fLConvergeType(CONV_ABSOLUTE),
      fPConvergeType(CONV_ABSOLUTE),
      fLLType(LL_FULL),
      fMaxIterationsPLCI(0),
      fToleranceLogLikePLCI(kDefaultRefitTolerance),
      fToleranceHessianPLCI(kDefaultRefitTolerance),
      fMaxIterationsSQP(0),
      fToleranceLogLikeSQP(kDefaultRefitTolerance),
      fToleranceParamSQP(kDefaultRefitTolerance),
      fToleranceHessianSQP(kDefaultRefitTolerance),
      fTolLogLikeTypeIandIII(kDefaultRefitTolerance),
      fHConvergeTypeSQP(CONV_ABSOLUTE),
      fLConvergeTypeSQP(CONV_ABSOLUTE),
      fPConvergeTypeSQP(CONV_ABSOLUTE),
      fLConvergeTypeTypeIandIII(CONV_ABSOLUTE),
      fThetaEstTypeGZLMMM(THETA_EST_ML_AND_REML),
      fModelID(0) {
    // These four members are inherited, and a constructor's initializer list cannot name base
    // members, so they are assigned here after the base has set its own values.
    fbInterceptUse = false;
    fNDepCategories = 0;
    fDepRefCategory = 0;
    fLLCriterion = kDefaultCriterion;
}

GZLSettings::~GZLSettings() = default;

// Copies all settings, then optionally reduces this object to the intercept-only model. The self
// test lets Copy(*this, true) skip the assignment and still do the reduction in place.
void GZLSettings::Copy(const GZLSettings& other, bool interceptOnly) {
    if (this != &other)
        *this = other;
    if (!interceptOnly)
        return;
    const bool scaleByMLE = fScaleType == SCALE_MLE;
    // Counts the initial values that survive: the intercept's, stored first, and the scale's,
    // stored last when the scale is estimated by maximum likelihood.
    const std::size_t kept = (fbInterceptUse ? 1u : 0u) + (scaleByMLE ? 1u : 0u);
    // With an intercept and an estimated scale, {2.0, 0.5, 0.3, 1.5} becomes {2.0, 1.5}. The
    // strict comparison leaves a vector that is already short enough alone, and it guarantees that
    // front() and back() are never called on an empty vector or taken twice from the same element.
    // When nothing is kept, the vector ends up empty.
    if (kept < fvInitParams.size()) {
        std::vector<double> values;
        if (fbInterceptUse)
            values.push_back(fvInitParams.front());
        // The last initial value is the scale parameter's.
        if (scaleByMLE)
            values.push_back(fvInitParams.back());
        fvInitParams.swap(values);
    }
    // The effects and the three lists derived from them must be emptied together, since
    // AddModelEffect skips a factor that is already listed. The factors, covariates and roles
    // stay, so effects can be added again later.
    fvModelEffects.clear();
    fvEffectFactors.clear();
    fvEffectFactorSizes.clear();
    fvEffectCovariates.clear();
}

// Gives 1 for a binary single dependent or a nominal multinomial, 2 for an ordinal multinomial and
// 0 otherwise. A binomial model in events/trials form therefore gives 0, not 1.
int GZLSettings::GetModelType() const {
    if (IsSingleDependentForBinomial() || fDistType == DIST_NOMINAL_MULTINOMIAL)
        return 1;
    if (fDistType == DIST_ORDINAL_MULTINOMIAL)
        return 2;
    return 0;
}

AkStatus GZLSettings::IsValidSettings(bool allowEmptyModel) const {
    // The base is asked first and its error wins. If both checks pass, its own status is returned
    // rather than a fresh one, so a status that is not an error still reaches the caller.
    const AkStatus base = AkLogRegSettings::IsValidSettings(allowEmptyModel);
    if (base.IsError())
        return base;
    if (!IsValid())
        return GZLStatus::Error(GZLStatus::kInvalidSettings);
    return base;
}

// ---- dependent forms

bool GZLSettings::SetDependent(int index) { return SetSingleDependent(index); }

bool GZLSettings::SetSingleDependent(int index) {
    // The base setter runs before any member here changes, so a refused index leaves the dependent
    // form as it was.
    if (!AkLogRegSettings::SetDependent(index))
        return false;
    fDependentType = DEPENDENT_SINGLE;
    fTrials = -1;
    fTrialsValue = AkMV::Missing();
    return true;
}

// An index of -1, meaning no variable, fails the range test and does nothing, so callers need not
// check whether a variable was set.
void GZLSettings::ClearRole(int index) {
    if (index >= 0 && index < static_cast<int>(fvVariableTypes.size()))
        fvVariableTypes[index] = VAR_UNSPECIFIED;
}

// Removes the dependent whatever its form. Each role is cleared before its index is reset, because
// ClearRole needs the old index to find the entry. Without this the old variables would keep a
// role and could not be used again.
void GZLSettings::ClearDependentForm() {
    ClearRole(fDependent);
    fDependent = -1;
    // A trials variable of the former events form is no longer part of the model.
    ClearRole(fTrials);
    fTrials = -1;
    fTrialsValue = AkMV::Missing();
    fDependentType = DEPENDENT_UNKNOWN;
}

// Leaves fDependentType at DEPENDENT_UNKNOWN even on success, so the caller must set the form
// afterwards. If the base refuses the index, the settings have no dependent and IsValidVariables
// fails.
bool GZLSettings::SetEventsVariable(int events) {
    ClearDependentForm();
    return AkLogRegSettings::SetDependent(events);
}

bool GZLSettings::SetEventsTrials(int events, int trials) {
    // A variable with any role is refused, a subject or within-subject variable included: the
    // base setter would refuse it after the former dependent was cleared.
    if (events == trials || !IsFreeIndex(events) || !IsFreeIndex(trials))
        return false;
    // The role vector is grown first, so that no later step can fail halfway.
    if (!RecordKind(std::max(events, trials), VAR_UNSPECIFIED))
        return false;
    // The events variable goes first because SetEventsVariable clears the former form, including
    // fTrials and fDependentType. Members assigned before this call would be wiped by it.
    if (!SetEventsVariable(events) || !RecordKind(trials, VAR_TRIALS))
        return false;
    fTrials = trials;
    fTrialsValue = AkMV::Missing();
    fDependentType = DEPENDENT_EVENTS_TRIALS;
    return true;
}

// The same number of trials applies to each record. It need not be whole, but it must be positive,
// and a NaN is refused by the negated comparison. The checks come before SetEventsVariable, so bad
// input leaves the former dependent in place.
bool GZLSettings::SetEventsConstTrials(int events, double trials) {
    if (!IsFreeIndex(events) || AkMV::IsMissing(trials) || !(trials > 0.0))
        return false;
    if (!RecordKind(events, VAR_UNSPECIFIED))
        return false;
    if (!SetEventsVariable(events))
        return false;
    fTrials = -1;
    fTrialsValue = trials;
    fDependentType = DEPENDENT_EVENTS_CONST_TRIALS;
    return true;
}

// fDependent holds the events variable in both events forms and the plain response in the single
// form, so the form has to be tested before the index can be called an events variable.
int GZLSettings::GetEvents() const {
    return fDependentType == DEPENDENT_EVENTS_TRIALS || fDependentType == DEPENDENT_EVENTS_CONST_TRIALS ? fDependent
                                                                                                          : -1;
}

// Gives the number of response categories: the stored count for multinomials, 2 for a binary
// single dependent. A result of 0 means the response is not handled as categories, as with a
// normal or an events/trials model.
int GZLSettings::GetDependentSize() const {
    if (IsMultinomial(fDistType))
        return fNDepCategories;
    if (IsSingleDependentForBinomial())
        return 2;
    return 0;
}

// Accepts -1 as well as category numbers. No upper limit is tested against fNDepCategories, so the
// two can be set in either order.
bool GZLSettings::SetDependentRefCateg(int reference) {
    if (reference < -1)
        return false;
    fDepRefCategory = reference;
    return true;
}

bool GZLSettings::IsSingleDependentForBinomial() const {
    return fDistType == DIST_BINOMIAL && fDependentType == DEPENDENT_SINGLE;
}

bool GZLSettings::IsEventsTrialsForBinomial() const {
    return fDistType == DIST_BINOMIAL &&
           (fDependentType == DEPENDENT_EVENTS_TRIALS || fDependentType == DEPENDENT_EVENTS_CONST_TRIALS);
}

// The result depends on the model. A binary dependent gives 1.0 for the event and 0.0 for
// everything else, so a non-event and a value that is no category look the same. A multinomial
// gives 1.0 for a usable category and 0.0 otherwise. In the remaining models the value comes back
// unchanged.
double GZLSettings::CheckDepCategory(double value) const {
    // Categories are read with the one code conversion that the record checks, counts and
    // aggregation use, so a value accepted as a category is counted as that category.
    if (IsSingleDependentForBinomial()) {
        // With reference category 0 the event is category 1; otherwise it is category 0.
        const int event = fDepRefCategory == 0 ? 1 : 0;
        return GZLCategoryCode(value, 2) == event ? 1.0 : 0.0;
    }
    if (IsMultinomial(fDistType))
        return GZLCategoryCode(value, fNDepCategories) >= 0 ? 1.0 : 0.0;
    return value;
}

// ---- offset

bool GZLSettings::SetOffset(int index) {
    // RecordKind stands last in the condition, so no role is written for an index that is not
    // free, and the members below change only once the role is stored.
    if (!IsFreeIndex(index) || !RecordKind(index, VAR_OFFSET))
        return false;
    // The offset has one form at a time, so choosing a variable discards a constant set earlier.
    fOffset = index;
    fOffsetType = OFFSET_VARIABLE;
    fOffsetValue = AkMV::Missing();
    return true;
}

bool GZLSettings::SetOffsetValue(double value) {
    // A constant cannot replace an offset variable, although SetOffset may replace a constant. The
    // order of the two calls therefore matters.
    if (AkMV::IsMissing(value) || fOffset >= 0)
        return false;
    fOffsetValue = value;
    fOffsetType = OFFSET_VALUE;
    return true;
}

// ---- GEE variables

bool GZLSettings::AddGEEVariable(int index, int nCategories, std::vector<int>& vars, std::vector<int>& sizes) {
    // Both kinds of variable carry the role VAR_SUBJECT, so this test refuses an index already
    // found in either list. One variable can thus not be both a subject and a within-subject
    // variable.
    if (index < 0 || nCategories <= 0 || HasSubjectVar(index))
        return false;
    if (!RecordKind(index, VAR_SUBJECT))
        return false;
    // The two vectors run in parallel: sizes[k] belongs to vars[k]. They grow only after
    // RecordKind has succeeded, which keeps them the same length.
    vars.push_back(index);
    sizes.push_back(nCategories);
    return true;
}

bool GZLSettings::AddGEESubjectVar(int index, int nCategories) {
    return AddGEEVariable(index, nCategories, fvGEESubjectVars, fvGEESubjectVarSizes);
}

bool GZLSettings::AddGEEWSVar(int index, int nCategories) {
    return AddGEEVariable(index, nCategories, fvGEEWSVars, fvGEEWSVarSizes);
}

// True for within-subject variables too, because they share the role. HasWSVar searches its own
// list to tell them apart.
bool GZLSettings::HasSubjectVar(int index) const {
    return index >= 0 && index < static_cast<int>(fvVariableTypes.size()) && fvVariableTypes[index] == VAR_SUBJECT;
}

bool GZLSettings::HasWSVar(int index) const { return index >= 0 && Contains(fvGEEWSVars, index); }

// ---- variables and effects

bool GZLSettings::HasVariable(int index) const {
    if (index < 0 || index >= static_cast<int>(fvVariableTypes.size()))
        return false;
    // Subject and within-subject variables do not count here, so a caller that wants to know of
    // any use must ask HasSubjectVar as well.
    const AkVariableType role = fvVariableTypes[index];
    return role != VAR_UNSPECIFIED && role != VAR_SUBJECT;
}

bool GZLSettings::AddModelEffect(const ReVero_820::AkModelEffect& effect) {
    // The base refuses an effect over a factor or covariate that is not in the model's lists.
    if (!AkLogRegSettings::AddModelEffect(effect))
        return false;
    // Collects the distinct factors over all effects, in order of first appearance. After effects
    // A and A*B, factor A is listed once.
    for (int f : effect.GetFactors()) {
        if (Contains(fvEffectFactors, f))
            continue;
        // The search cannot miss, because the base has already refused factors outside fvFactors.
        // With fvFactors {4, 7} and fvFactorSizes {3, 2}, factor 7 is found at position 1 and gets
        // size 2.
        const auto pos = std::find(fvFactors.begin(), fvFactors.end(), f) - fvFactors.begin();
        fvEffectFactors.push_back(f);
        fvEffectFactorSizes.push_back(fvFactorSizes[pos]);
    }
    for (int c : effect.GetCovariates()) {
        if (!Contains(fvEffectCovariates, c))
            fvEffectCovariates.push_back(c);
    }
    return true;
}

// ---- distribution and link

void GZLSettings::SetDistType(DistType type) {
    // Stores the distribution without testing it against the link; IsValidDistLink does that
    // later, so the two can be set in either order.
    fDistType = type;
    if (type == DIST_NEGATIVE_BINOMIAL) {
        // A negative binomial needs a parameter, so 1.0 is used unless one is already stored.
        if (AkMV::IsMissing(fDistParam))
            fDistParam = 1.0;
        // The negative binomial link uses the distribution's parameter. This setter, SetDistParam
        // and SetLinkType each copy it, so the two stay equal whichever is called last.
        if (fLinkType == LINK_NEGATIVE_BINOMIAL)
            fLinkParam = fDistParam;
    }
}

// Only the negative binomial and Tweedie distributions take a parameter, and the accepted range
// depends on which is set, so SetDistType must come first. For any other distribution the value is
// refused and nothing is stored.
bool GZLSettings::SetDistParam(double p) {
    if (fDistType == DIST_NEGATIVE_BINOMIAL) {
        if (!(p > 0.0) || AkMV::IsMissing(p))
            return false;
        fDistParam = p;
        if (fLinkType == LINK_NEGATIVE_BINOMIAL)
            fLinkParam = p;
        return true;
    }
    if (fDistType == DIST_TWEEDIE) {
        // Both ends are excluded: 1.5 is accepted, while 1.0, 2.0 and NaN are refused.
        if (!(p > 1.0 && p < 2.0))
            return false;
        fDistParam = p;
        return true;
    }
    return false;
}

void GZLSettings::SetLinkType(LinkType type) {
    fLinkType = type;
    if (fDistType == DIST_NEGATIVE_BINOMIAL && type == LINK_NEGATIVE_BINOMIAL)
        fLinkParam = fDistParam;
}

// For distributions whose canonical link is a power, the exponent must match too, and it is
// compared exactly. An exponent computed with rounding error would not count as canonical.
bool GZLSettings::IsCanonicalLink() const {
    switch (fDistType) {
    case DIST_NORMAL:
        return fLinkType == LINK_IDENTITY || (fLinkType == LINK_POWER && fLinkParam == 1.0);
    case DIST_BINOMIAL:
        return fLinkType == LINK_LOGIT;
    case DIST_GAMMA:
        return fLinkType == LINK_POWER && fLinkParam == -1.0;
    case DIST_INVERSE_GAUSSIAN:
        return fLinkType == LINK_POWER && fLinkParam == -2.0;
    case DIST_NEGATIVE_BINOMIAL:
        return fLinkType == LINK_NEGATIVE_BINOMIAL;
    case DIST_POISSON:
        return fLinkType == LINK_LOG;
    case DIST_ORDINAL_MULTINOMIAL:
        return fLinkType == LINK_CUM_LOGIT;
    case DIST_TWEEDIE:
        // The canonical exponent follows from the distribution parameter: with 1.5 the link must
        // be a power link with exponent -0.5.
        return fLinkType == LINK_POWER && fLinkParam == 1.0 - fDistParam;
    case DIST_NOMINAL_MULTINOMIAL:
        return true;
    }
    return false;
}

bool GZLSettings::IsValidPair(DistType dist, LinkType link) const {
    // Both this range test and the one for the cumulative links rely on the order of the
    // enumerators. A new value added outside these ranges would be refused.
    if (dist < DIST_NORMAL || dist > DIST_NOMINAL_MULTINOMIAL)
        return false;
    // The nominal model never evaluates its link.
    if (dist == DIST_NOMINAL_MULTINOMIAL)
        return true;
    if (dist == DIST_ORDINAL_MULTINOMIAL)
        return link >= LINK_CUM_CAUCHIT && link <= LINK_CUM_PROBIT;
    // Only single-response distributions get this far. Six links are limited to the binomial,
    // while identity, log and power go with each of the remaining distributions. The cumulative
    // links are refused because the ordinal case has already returned.
    switch (link) {
    case LINK_CLOGLOG:
    case LINK_LOG_COMPLEMENT:
    case LINK_LOGIT:
    case LINK_NEGATIVE_LOGLOG:
    case LINK_ODDS_POWER:
    case LINK_PROBIT:
        return dist == DIST_BINOMIAL;
    case LINK_IDENTITY:
    case LINK_LOG:
    case LINK_POWER:
        return true;
    case LINK_NEGATIVE_BINOMIAL:
        // A missing parameter counts as not 0.
        return dist == DIST_NEGATIVE_BINOMIAL && fDistParam != 0.0;
    case LINK_CUM_CAUCHIT:
    case LINK_CUM_CLOGLOG:
    case LINK_CUM_LOGIT:
    case LINK_CUM_NEGATIVE_LOGLOG:
    case LINK_CUM_PROBIT:
        return false;
    }
    // No link function exists for any other code: a fit would evaluate none.
    return false;
}

bool GZLSettings::IsValidDistLink() const { return IsValidPair(fDistType, fLinkType); }

// Unlike IsValidDistLink, this may change the stored link. For an ordinal model it replaces a
// binomial link by its cumulative counterpart, for example LINK_LOGIT by LINK_CUM_LOGIT. IsValid
// makes no such replacement, so this has to run before validation if the link may have been given
// in its plain form.
bool GZLSettings::CheckDistLink() {
    if (IsValidDistLink())
        return true;
    if (fDistType != DIST_ORDINAL_MULTINOMIAL)
        return false;
    switch (static_cast<int>(fLinkType)) {
    case LINK_CLOGLOG:
        fLinkType = LINK_CUM_CLOGLOG;
        return true;
    case LINK_LOGIT:
    case 15:
        fLinkType = LINK_CUM_LOGIT;
        return true;
    case LINK_NEGATIVE_LOGLOG:
        fLinkType = LINK_CUM_NEGATIVE_LOGLOG;
        return true;
    case LINK_PROBIT:
        fLinkType = LINK_CUM_PROBIT;
        return true;
    // Links without a cumulative counterpart in this switch, such as LINK_LOG, stay as they are
    // and the pair remains invalid.
    default:
        return false;
    }
}

// ---- validation

bool GZLSettings::IsValidVariables() const {
    // A newly built object fails here until one of the dependent setters has succeeded.
    if (fDependentType == DEPENDENT_UNKNOWN)
        return false;
    // The events/trials forms are for the binomial only; other distributions need a single
    // dependent.
    if (fDistType != DIST_BINOMIAL && fDependentType != DEPENDENT_SINGLE)
        return false;
    if (fGZLModelType == MODEL_GEE && fvGEESubjectVars.empty())
        return false;
    return true;
}

// The maximum number of iterations and fCSIteration are not tested here, so their value 0 does not
// make the settings invalid.
bool GZLSettings::IsValidIterations() const { return GetMaxStepHalvingValue() > 0 && fFNIteration > 0; }

bool GZLSettings::IsValidTolerance() const {
    const double ll = GetLLConCriterion();
    const double param = GetParamEstConCriterion();
    // Negated comparisons make a NaN in any of the three criteria fail.
    if (!(ll >= 0.0) || !(param >= 0.0) || !(fToleranceHessian >= 0.0))
        return false;
    // Single criteria may be 0, but not all three: 1e-6, 0 and 0 pass, while 0, 0 and 0 fail,
    // since no positive tolerance would be left to test convergence with.
    return ll != 0.0 || param != 0.0 || fToleranceHessian != 0.0;
}

// The constructor chooses SCALE_MLE, which suits its default normal distribution. Switching to the
// binomial, Poisson, negative binomial or a multinomial makes the settings invalid until another
// scale method is chosen.
bool GZLSettings::IsValidScaleType() const {
    if (fScaleType == SCALE_DEVIANCE || fScaleType == SCALE_PEARSON || fScaleType == SCALE_FIXED)
        return true;
    if (fScaleType != SCALE_MLE)
        return false;
    // The maximum likelihood scale only for distributions that have a free scale.
    return fDistType == DIST_NORMAL || fDistType == DIST_GAMMA || fDistType == DIST_INVERSE_GAUSSIAN ||
           fDistType == DIST_TWEEDIE;
}

bool GZLSettings::IsValid() const {
    // In this order: variables (tests 1 to 3), the pair, iterations (5, 6), tolerance, scale.
    return IsValidVariables() && IsValidDistLink() && IsValidIterations() && IsValidTolerance() &&
           IsValidScaleType();
}

// ---- setters with refusals

bool GZLSettings::SetNSkippedReports(int n) { return SetNonNegative(n, fNSkippedReports); }

bool GZLSettings::SetScaleValue(double value) {
    // Zero is refused along with negative values and NaN, unlike in the tolerance setters.
    if (!(value > 0.0))
        return false;
    fScaleValue = value;
    return true;
}

bool GZLSettings::SetCSIteration(int n) {
    // The initial value 0 cannot be restored through this setter, since it takes positive numbers
    // only.
    if (n <= 0)
        return false;
    fCSIteration = n;
    return true;
}

bool GZLSettings::SetFNIteration(int n) {
    if (n <= 0)
        return false;
    fFNIteration = n;
    return true;
}

// These setters accept 0 and return false, with the old value kept, for negative input. A caller
// that ignores the result goes on with the former setting.
bool GZLSettings::SetToleranceHessian(double tol) { return SetNonNegative(tol, fToleranceHessian); }
bool GZLSettings::SetGEEHConverge(double tol) { return SetNonNegative(tol, fGEEHConverge); }
bool GZLSettings::SetGEEPConverge(double tol) { return SetNonNegative(tol, fGEEPConverge); }
bool GZLSettings::SetGEEMaxIterations(int n) { return SetNonNegative(n, fGEEMaxIterations); }
bool GZLSettings::SetUpdateCorr(int n) { return SetNonNegative(n, fUpdateCorr); }
bool GZLSettings::SetCIConvProfile(double tol) { return SetNonNegative(tol, fCIConvProfile); }
bool GZLSettings::SetMaxIterationsPLCI(int n) { return SetNonNegative(n, fMaxIterationsPLCI); }
bool GZLSettings::SetToleranceLogLikePLCI(double tol) { return SetNonNegative(tol, fToleranceLogLikePLCI); }
bool GZLSettings::SetToleranceHessianPLCI(double tol) { return SetNonNegative(tol, fToleranceHessianPLCI); }
bool GZLSettings::SetMaxIterationsSQP(int n) { return SetNonNegative(n, fMaxIterationsSQP); }
bool GZLSettings::SetToleranceLogLikeSQP(double tol) { return SetNonNegative(tol, fToleranceLogLikeSQP); }
bool GZLSettings::SetToleranceParamSQP(double tol) { return SetNonNegative(tol, fToleranceParamSQP); }
bool GZLSettings::SetToleranceHessianSQP(double tol) { return SetNonNegative(tol, fToleranceHessianSQP); }
bool GZLSettings::SetTolLogLikeTypeIandIII(double tol) { return SetNonNegative(tol, fTolLogLikeTypeIandIII); }

// ---- display

void GZLSettings::Display() const {
    using namespace AkDisplay_820;
    namespace GD = GZLComponentDisplay_800;
    DisplayText(1L, "GZLSettings display start");
    // Pointers are shown only as set or not set, which keeps the output independent of memory
    // addresses.
    DisplayB("Iteration progress listener set", fpIterProgressListener != nullptr);
    DisplayB("PLCI iteration progress listener set", fpIterProgressListenerPLCI != nullptr);
    DisplayB("Type I iteration progress listener set", fpIterProgressListenerTypeI != nullptr);
    DisplayB("Type III iteration progress listener set", fpIterProgressListenerTypeIII != nullptr);
    DisplayB("Record progress listener set", fpRecProgressListener != nullptr);
    DisplayB("Progress listener set", fpProgressListener != nullptr);
    DisplayB("Cancel object set", fpCancel != nullptr);
    DisplayI("Number of records between record reports", fNSkippedReports);
    GD::DisplayC("Model type", fGZLModelType);
    DisplayIV("Factors", fvFactors);
    DisplayIV("Factor sizes", fvFactorSizes);
    DisplayIV("Covariates", fvCovariates);
    DisplayIV("GEE subject variables", fvGEESubjectVars);
    DisplayIV("GEE subject variable sizes", fvGEESubjectVarSizes);
    DisplayIV("GEE within-subject variables", fvGEEWSVars);
    DisplayIV("GEE within-subject variable sizes", fvGEEWSVarSizes);
    DisplayC("Dependent form", fDependentType);
    // Prints just the members that carry meaning in the current form. With an unknown dependent
    // none of them is shown.
    if (fDependentType == DEPENDENT_SINGLE) {
        DisplayI("Dependent variable", fDependent);
        DisplayI("Number of dependent categories", fNDepCategories);
        DisplayI("Dependent reference category", fDepRefCategory);
    } else if (fDependentType == DEPENDENT_EVENTS_TRIALS) {
        DisplayI("Events variable", fDependent);
        DisplayI("Trials variable", fTrials);
    } else if (fDependentType == DEPENDENT_EVENTS_CONST_TRIALS) {
        DisplayI("Events variable", fDependent);
        DisplayD("Trials value", fTrialsValue);
    }
    // A negative index means that no weight variable was chosen, so the line is left out.
    if (fFreqWeightVar >= 0)
        DisplayI("Frequency weight variable", fFreqWeightVar);
    if (fRegrWeightVar >= 0)
        DisplayI("Scale weight variable", fRegrWeightVar);
    DisplayC("Offset form", fOffsetType);
    DisplayI("Offset variable", fOffset);
    DisplayD("Offset value", fOffsetValue);
    DisplayC("Distribution", fDistType);
    GD::DisplayC("Distribution parameter type", fDistParamType);
    DisplayD("Distribution parameter", fDistParam);
    DisplayD("Initial distribution parameter", fInitDistParam);
    DisplayB("Negative binomial with k = 0", fbNegBin0);
    DisplayC("Link", fLinkType);
    DisplayD("Link parameter", fLinkParam);
    DisplayB("Intercept", fbInterceptUse);
    DisplayI("Number of model effects", static_cast<int>(fvModelEffects.size()));
    for (const ReVero_820::AkModelEffect& effect : fvModelEffects)
        effect.Display();
    DisplayIV("Effect factors", fvEffectFactors);
    DisplayIV("Effect factor sizes", fvEffectFactorSizes);
    DisplayIV("Effect covariates", fvEffectCovariates);
    DisplayDV("Initial parameter values", fvInitParams, false);
    DisplayC("Hessian method", fHessianCompMethod);
    GD::DisplayC("Scale method", fScaleType);
    DisplayD("Scale value", fScaleValue);
    DisplayI("Maximum iterations", GetMaxIterations());
    DisplayI("Maximum step-halvings", GetMaxStepHalvingValue());
    DisplayI("Separation check from iteration", fCSIteration);
    DisplayI("Fisher scoring to Newton-Raphson at iteration", fFNIteration);
    DisplayD("Log-likelihood convergence", GetLLConCriterion());
    DisplayC("Log-likelihood convergence type", fLConvergeType);
    DisplayD("Parameter convergence", GetParamEstConCriterion());
    DisplayC("Parameter convergence type", fPConvergeType);
    DisplayD("Hessian convergence", fToleranceHessian);
    DisplayC("Hessian convergence type", fHConvergeType);
    DisplayD("Singularity tolerance", fTolerance);
    DisplayB("Transformed effects", fbTransformEffects);
    GD::DisplayC("Log-likelihood form", fLLType);
    DisplayC("Effect analysis", fEffectAnalysisType);
    GD::DisplayC("Effect analysis statistic", fEffectAnalysisStat);
    DisplayB("Model fitting test", fbModelFittingTest);
    DisplayB("General estimable function", fbGEFTest);
    DisplayC("Covariance estimator", fCovbType);
    GD::DisplayC("GEE working correlation", fGEECorrType);
    DisplayD("GEE m-dependent parameter", fGEEMDependentPar);
    DisplayDV("GEE fixed working correlation", fvWorkCorrMatrix, false);
    DisplayB("Data need sorting", fbSorted);
    DisplayB("Adjust correlation for parameters", fbAdjustCorr);
    DisplayC("GEE covariance estimator", fGEECovbType);
    DisplayD("GEE Hessian convergence", fGEEHConverge);
    DisplayD("GEE parameter convergence", fGEEPConverge);
    DisplayC("GEE parameter convergence type", fGEEPConvergeType);
    DisplayI("GEE maximum iterations", fGEEMaxIterations);
    DisplayI("Iterations between correlation updates", fUpdateCorr);
    DisplayB("Sort by subject and within-subject", fbGEESortBySubjectWS);
    GD::DisplayC("Confidence interval type", fCIType);
    DisplayD("Confidence level", fConfidenceLevel);
    DisplayD("Profile interval convergence", fCIConvProfile);
    DisplayI("Number of marginal means requests", static_cast<int>(fvEmmeans.size()));
    for (const ReVero_820::AkEmmeansSpec& spec : fvEmmeans)
        spec.Display();
    DisplayI("PLCI maximum iterations", fMaxIterationsPLCI);
    DisplayD("PLCI log-likelihood tolerance", fToleranceLogLikePLCI);
    DisplayD("PLCI Hessian tolerance", fToleranceHessianPLCI);
    DisplayI("SQP maximum iterations", fMaxIterationsSQP);
    DisplayD("SQP log-likelihood tolerance", fToleranceLogLikeSQP);
    DisplayD("SQP parameter tolerance", fToleranceParamSQP);
    DisplayD("SQP Hessian tolerance", fToleranceHessianSQP);
    DisplayC("SQP Hessian convergence type", fHConvergeTypeSQP);
    DisplayC("SQP log-likelihood convergence type", fLConvergeTypeSQP);
    DisplayC("SQP parameter convergence type", fPConvergeTypeSQP);
    DisplayD("Type I and III log-likelihood tolerance", fTolLogLikeTypeIandIII);
    DisplayC("Type I and III log-likelihood convergence type", fLConvergeTypeTypeIandIII);
    DisplayI("Estimation type for the mixed-model builder", fThetaEstTypeGZLMMM);
    DisplayI("Model identifier", fModelID);
    DisplayText(1L, "GZLSettings display end");
}

} // namespace GZLM_NAMESPACE_800
