/*
 * Scores records one at a time with the estimates of a fitted mixed model. The constructor
 * resolves the settings and usable matrix blocks once; Score then resets the per-record caches,
 * has ScorePreparation expand the record into its fixed and random rows, and fills the requested
 * statistics. Statistics come in two forms, kPQL with the random part and kMQL without it, each
 * with a cache in which later quantities build on earlier ones. Degrees of freedom must be
 * supplied before intervals are requested. The caches are members, so one object must not score
 * two records concurrently.
 */
#include "glmmfit/estimation/GLMMGeneralScorer.h"

#include "GLMMScorerParts.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GLMMConst_800::ScoreType;

namespace {

// Casts an index for vector access. A negative index would wrap to a huge value, so the entries of
// the expanded rows are tested for index >= 0 before they are cast.
std::size_t U(int i) { return static_cast<std::size_t>(i); }

AkStatus NotScored() { return GLMMStatus::Warning(GLMMStatus::kRecordNotScored); }

// The finiteness test is needed because floor of infinity equals infinity, which would otherwise
// pass as an integer.
bool IsInteger(double v) { return std::isfinite(v) && v == std::floor(v); }

} // namespace

// A null design, inference or accumStats is accepted: the entry counts become 0 or the matrix
// blocks stay unset, and quantities that need them come out missing. Without a design no record is
// scored at all. A missing constant offset is taken as 0, unlike a missing value of an offset
// variable, which later makes the linear predictor missing.
GLMMGeneralScorer::GLMMGeneralScorer(const std::vector<double>& beta, const std::vector<double>& gamma,
                                     const std::vector<double>& theta, const GLMMSettings& settings,
                                     const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                                     GLMMAccumStats* accumStats,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, int trueIndex,
                                     bool fixedTransformed, bool dependentTransformed)
    : frScoreTypes(scoreTypes),
      frBeta(beta),
      frGamma(gamma),
      frTheta(theta),
      frSettings(settings),
      fpDesign(design),
      fvRepeatedGroupVars(settings.GetRepeated().GetGroupVars()),
      fpAccumStats(accumStats),
      fpCovManager(accumStats != nullptr ? accumStats->GetCovManager() : nullptr),
      fbFixedTransformed(fixedTransformed),
      fbDependentTransformed(dependentTransformed),
      fOffset(0.0),
      fOffsetValue(AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fOffsetVar(settings.GetOffset()),
      fRegrWeightVar(settings.GetRegrWeightVar()),
      fWeight(1.0),
      fDependentVar(settings.GetDependent()),
      fDependentType(settings.GetDependentType()),
      fTrialsVar(settings.GetTrials()),
      fTrialsValue(settings.GetTrialsValue()),
      fRecordTrials(1.0),
      fbBinomial(settings.GetDistType() == AkConst::DIST_BINOMIAL),
      fDistType(settings.GetDistType()),
      fNFixedEntries(settings.GetNModelEffects() + (settings.GetInterceptUse() ? 1 : 0)),
      fNRandomEntries(design != nullptr ? design->GetNRandomEffects() : 0),
      fNRandParamsInSS(design != nullptr ? design->GetNRandParamsInSS() : 0),
      fpC21LeftPart(nullptr),
      fpC22FirstPart(nullptr),
      fpC11(nullptr),
      fpG(nullptr),
      fY(AkMV::Missing()),
      fRValue(AkMV::Missing()),
      fbRValueDone(false),
      fSSIndex(-1),
      fbSSIndexDone(false),
      fpLinkFunc(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
      fpVarianceFunc(GZLM_NAMESPACE_800::CreateVarianceFunction(settings.GetDistType(), settings.GetDistParam())),
      fTrueIndex(trueIndex),
      fpSatterthwaite(nullptr),
      fbSatterthwaiteBlocksGiven(false),
      fResidualDF(0.0),
      fTPercentile(AkMV::Missing()),
      fpRecord(nullptr),
      fMaxVarIndex(-1),
      fRefCategory(-1),
      fEventCategory(0) {
    // The constant stands until a record is prepared; ScorePreparation then sets the offset anew,
    // from the variable if there is one.
    fOffset = fOffsetValue;
    settings.GetSuperSubjects(fvSuperSubjectVars);
    fvSuperSubjectValues.assign(fvSuperSubjectVars.size(), 0);
    const std::vector<ReVero_820::AkModelEffect>& repeatedEffects = settings.GetRepeated().GetEffects();
    if (!repeatedEffects.empty())
        fvRepeatedFactorVars = repeatedEffects.front().GetFactors();

    // The blocks of the inverse coefficient matrix, used only when their orders fit the
    // estimates: C11 p x p, C21L (random parameters) x p, C22F of the order of gamma.
    const int p = static_cast<int>(frBeta.size());
    const int r = static_cast<int>(frGamma.size());
    if (inference != nullptr) {
        // The block is kept by pointer, not copied, so it must stay alive as long as this scorer.
        // The order test lets the quadratic forms run over the length of beta without leaving the
        // matrix.
        const ReVero_820::AkSymMatrix* c11 = inference->GetFixedPEMatrix();
        if (c11 != nullptr && c11->GetNRows() == p)
            fpC11 = c11;
        const ReVero_820::AkRectMatrix* c21l = inference->GetC21LeftPart();
        const ReVero_820::AkSymBlockDiagMatrix* c22f = inference->GetC22FirstPart();
        // Both parts are taken together or not at all, which is why PQLVariance tests just
        // fpC21LeftPart before it reads either.
        if (r > 0 && c21l != nullptr && c22f != nullptr && c21l->GetNRows() == r && c21l->GetNCols() == p &&
            c22f->GetNRows() == r) {
            fpC21LeftPart = c21l;
            fpC22FirstPart = c22f;
        }
    }
    // G is accepted when it has the order of one super-subject's random parameters; RandomVariance
    // shifts the row's indices to match. The pointer refers to the manager's own matrix.
    if (fpCovManager != nullptr && fNRandParamsInSS > 0) {
        const ReVero_820::AkSymBlockDiagMatrix& g = fpCovManager->GetG();
        if (g.GetNRows() == fNRandParamsInSS)
            fpG = &g;
    }

    // A reference of 0 makes category 1 the event and a reference of 1 makes it category 0. A
    // reference of -1 selects category 1 as reference and leaves the event at its initial 0.
    const int reference = settings.GetDependentRefCateg();
    fRefCategory = reference;
    if (IsSingleBinomial()) {
        if (reference == -1)
            fRefCategory = 1;
        else
            fEventCategory = 1 - reference;
    }

    // The dense rows start at zero with the lengths of beta and gamma. ScorePreparation relies on
    // this, since it clears just the entries the previous record has set.
    fvDenseX.assign(U(p), 0.0);
    fvXMinusU.assign(U(p), 0.0);
    fvDenseZ.assign(U(r), 0.0);
    // The reserved sizes are the entry counts per row, which saves reallocation during scoring; a
    // negative count is treated as 0.
    fvXIndices.reserve(U(std::max(fNFixedEntries, 0)));
    fvXValues.reserve(U(std::max(fNFixedEntries, 0)));
    fvZIndices.reserve(U(std::max(fNRandomEntries, 0)));
    fvZValues.reserve(U(std::max(fNRandomEntries, 0)));

    // The highest variable index read here is found once, so that ScorePreparation can check a
    // record's length with a single comparison. The trials variable counts only for events and
    // trials, the one case in which it is read.
    for (int v : {fOffsetVar, fRegrWeightVar, fDependentVar,
                  fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS ? fTrialsVar : -1})
        fMaxVarIndex = std::max(fMaxVarIndex, v);
    for (const std::vector<int>* list : {&fvRepeatedFactorVars, &fvRepeatedGroupVars, &fvSuperSubjectVars})
        for (int v : *list)
            fMaxVarIndex = std::max(fMaxVarIndex, v);
}

GLMMGeneralScorer::~GLMMGeneralScorer() = default;

// The first non-null object is kept and later calls change nothing, so the blocks already handed
// over always belong to the object in use. It is held by pointer.
void GLMMGeneralScorer::SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite) {
    if (fpSatterthwaite == nullptr)
        fpSatterthwaite = satterthwaite;
}

// With this method the percentile is the same for all records and is computed once. A df that is
// not positive leaves it as it was, initially missing, and then the intervals are missing too
// unless a Satterthwaite object is set.
void GLMMGeneralScorer::SetNDfByResidualMethod(double df) {
    fResidualDF = df;
    if (df > 0.0)
        fTPercentile = ComputePercentile(df);
}

// Shared by the residual method, which calls it once, and the Satterthwaite method, where df
// changes with the row.
double GLMMGeneralScorer::ComputePercentile(double df) const {
    return scorerparts::TPercentile(frSettings.GetConfidenceLevel(), df);
}

// ---- per record ----

AkStatus GLMMGeneralScorer::ScorePreparation(const AkCommon_820::Record& record) {
    // The record must reach the highest index noted by the constructor, because the values below
    // are read without further bounds checks.
    if (fpDesign == nullptr || record.GetAll() == nullptr || fMaxVarIndex >= record.Size())
        return NotScored();
    const double* values = record.GetAll();
    // The dense rows of the previous record are cleared entry by entry.
    for (int index : fvXIndices)
        if (index >= 0 && U(index) < fvDenseX.size())
            fvDenseX[U(index)] = 0.0;
    // Clearing has to come before the expansion calls, which overwrite the index lists that say
    // where the old entries are.
    for (int index : fvZIndices)
        if (index >= 0 && U(index) < fvDenseZ.size())
            fvDenseZ[U(index)] = 0.0;
    if (!fpDesign->ExpandRowX(values, fvXIndices, fvXValues, fbFixedTransformed, -1)) {
        // After a failed expansion the lists may hold anything. Emptying them is sound because
        // both dense rows have just been cleared, so the next record finds nothing left to clear.
        fvXIndices.clear();
        fvZIndices.clear();
        return NotScored();
    }
    if (!fpDesign->ExpandRowZ(values, fvZIndices, fvZValues, false, -1)) {
        // The fixed list can stay: its entries have not yet been copied into the dense row, and
        // clearing zeros again does no harm.
        fvZIndices.clear();
        return NotScored();
    }
    // The same row is kept twice: sparse for the linear predictor and dense for PQLVariance and
    // the Satterthwaite calls.
    for (std::size_t j = 0; j < fvXIndices.size(); ++j) {
        const int index = fvXIndices[j];
        if (index >= 0 && U(index) < fvDenseX.size())
            fvDenseX[U(index)] = fvXValues[j];
    }
    for (std::size_t j = 0; j < fvZIndices.size(); ++j) {
        const int index = fvZIndices[j];
        if (index >= 0 && U(index) < fvDenseZ.size())
            fvDenseZ[U(index)] = fvZValues[j];
    }

    // The offset, response and weight are taken as they are, even if missing. Whatever uses them
    // tests them, so a record without a response still gets its predictions.
    fOffset = fOffsetVar >= 0 ? values[fOffsetVar] : fOffsetValue;
    fY = fDependentVar >= 0 ? values[fDependentVar] : AkMV::Missing();
    fWeight = fRegrWeightVar >= 0 ? values[fRegrWeightVar] : 1.0;
    if (fbBinomial && fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS) {
        const double n = fTrialsVar >= 0 ? values[fTrialsVar] : AkMV::Missing();
        // The number of trials must be a positive integer because the response is divided by it.
        // Writing !(n > 0.0) rejects NaN as well as zero and negative counts.
        if (AkMV::IsMissing(n) || !(n > 0.0) || !IsInteger(n))
            return NotScored();
        fRecordTrials = n;
    } else if (fbBinomial && fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS) {
        fRecordTrials = fTrialsValue;
    } else {
        // Resetting to 1 keeps a count from an earlier record out of the scales and weights.
        fRecordTrials = 1.0;
    }
    // Set last, so a non-null pointer means that the design exists and the rows are complete.
    // RValue, SuperSubjectIndex and AreRepeatedOK read the record through it, so the record must
    // stay alive while it is scored.
    fpRecord = &record;
    return AkStatus();
}

AkStatus GLMMGeneralScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    // Zeroing the flags invalidates all cached values of both forms; the old numbers remain but
    // are not read. The R value and the super-subject index do not depend on the form and have
    // flags of their own.
    fvForms[kPQL].flags = 0;
    fvForms[kMQL].flags = 0;
    fbRValueDone = false;
    fbSSIndexDone = false;
    fpRecord = nullptr;
    const AkStatus status = ScorePreparation(record);
    // A refused record leaves stats untouched, so the caller has to look at the status before
    // using the fields.
    if (!status.IsOK())
        return status;
    const bool singleBinomial = IsSingleBinomial();
    // Fields whose type was not requested keep their former content. The order of the types does
    // not matter, as each quantity computes what it needs on first use.
    for (const ScoreType type : frScoreTypes) {
        switch (type) {
        case GLMMConst_800::SCORE_XBPRED:
            stats.xbPred = Eta(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_XBPRED:
            stats.mqlXbPred = Eta(kMQL);
            break;
        case GLMMConst_800::SCORE_XBSTDERROR:
            stats.xbStdError = StdErr(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_XBSTDERROR:
            stats.mqlXbStdError = StdErr(kMQL);
            break;
        case GLMMConst_800::SCORE_MEANPRED:
            // For a single binomial target the prediction is a category with its own field, and
            // predValue is left for the probability.
            if (singleBinomial)
                stats.predCategory = PredictedCategory(kPQL);
            else
                stats.predValue = Mean(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_MEANPRED:
            if (singleBinomial)
                stats.mqlPredCategory = PredictedCategory(kMQL);
            else
                stats.mqlPredValue = Mean(kMQL);
            break;
        case GLMMConst_800::SCORE_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_CIMEAN_UPPER: {
            // Either bound's type fills both fields, since the bounds are computed together and
            // cached; requesting both costs one computation.
            const std::pair<double, double> ci = CI4Mean(kPQL);
            stats.lbCIMeanPred = ci.first;
            stats.ubCIMeanPred = ci.second;
            break;
        }
        case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER: {
            const std::pair<double, double> ci = CI4Mean(kMQL);
            stats.mqlLbCIMeanPred = ci.first;
            stats.mqlUbCIMeanPred = ci.second;
            break;
        }
        case GLMMConst_800::SCORE_RESID_LINK:
            stats.xbResid = RawResidualOnLink(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_RESID_LINK:
            stats.mqlXbResid = RawResidualOnLink(kMQL);
            break;
        case GLMMConst_800::SCORE_RESID:
            stats.meanResid = RawResidualOnOrig(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_RESID:
            stats.mqlMeanResid = RawResidualOnOrig(kMQL);
            break;
        case GLMMConst_800::SCORE_PEARSON_LINK:
            stats.xbPearsonResid = PearsonOnLink(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_PEARSON_LINK:
            stats.mqlXbPearsonResid = PearsonOnLink(kMQL);
            break;
        case GLMMConst_800::SCORE_PEARSON:
            stats.pearsonResid = PearsonOnOrig(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_PEARSON:
            stats.mqlPearsonResid = PearsonOnOrig(kMQL);
            break;
        case GLMMConst_800::SCORE_PROBABILITIES:
            stats.predValue = SingleBinProbability(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_PROBABILITIES:
            stats.mqlPredValue = SingleBinProbability(kMQL);
            break;
        case GLMMConst_800::SCORE_CONF_HIGHEST:
            if (singleBinomial)
                stats.confidenceHighest = GetConf1(SingleBinProbability(kPQL));
            break;
        case GLMMConst_800::SCORE_MQL_CONF_HIGHEST:
            if (singleBinomial)
                stats.mqlConfidenceHighest = GetConf1(SingleBinProbability(kMQL));
            break;
        case GLMMConst_800::SCORE_CONF_DIFFERENCE:
            if (singleBinomial)
                stats.confidenceDifference = GetConf2(SingleBinProbability(kPQL));
            break;
        case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE:
            if (singleBinomial)
                stats.mqlConfidenceDifference = GetConf2(SingleBinProbability(kMQL));
            break;
        case GLMMConst_800::SCORE_PROPENSITY:
            if (singleBinomial)
                stats.propensity = GetRawPropensity(fTrueIndex, SingleBinProbability(kPQL));
            break;
        case GLMMConst_800::SCORE_MQL_PROPENSITY:
            if (singleBinomial)
                stats.mqlPropensity = GetRawPropensity(fTrueIndex, SingleBinProbability(kMQL));
            break;
        default:
            // 19, 21 and values outside the vocabulary produce nothing here.
            break;
        }
    }
    return AkStatus();
}

// ---- linear predictor and its standard error ----

double GLMMGeneralScorer::Eta(int form) {
    // Sums over the nonzero entries of the row. kMQL stops after the fixed part, while kPQL adds
    // the random predictions. Indices beyond the estimates are skipped, so they count as zero
    // coefficients.
    FormCache& c = fvForms[form];
    if (c.flags & kEtaDone)
        return c.eta;
    double eta = 0.0;
    for (std::size_t j = 0; j < fvXIndices.size(); ++j) {
        const int index = fvXIndices[j];
        if (index >= 0 && U(index) < frBeta.size())
            eta += frBeta[U(index)] * fvXValues[j];
    }
    if (form == kPQL) {
        for (std::size_t j = 0; j < fvZIndices.size(); ++j) {
            const int index = fvZIndices[j];
            if (index >= 0 && U(index) < frGamma.size())
                eta += frGamma[U(index)] * fvZValues[j];
        }
    }
    // A record without its offset value has no linear predictor.
    c.eta = AkMV::IsMissing(fOffset) ? AkMV::Missing() : eta + fOffset;
    c.flags |= kEtaDone;
    return c.eta;
}

double GLMMGeneralScorer::PQLVariance() {
    // The variance comes from the inverse coefficient matrix. The random part also needs C11,
    // because C21 and C22 are expressed through it; with neither part usable there is no variance,
    // which differs from a variance of 0.
    const bool fixedEmpty = fvXIndices.empty() || fpC11 == nullptr;
    const bool randomEmpty = fvZIndices.empty() || fpC21LeftPart == nullptr || fpC11 == nullptr;
    if (fixedEmpty && randomEmpty)
        return AkMV::Missing();
    const int p = static_cast<int>(fvDenseX.size());
    // Works on a scratch copy, because fvDenseX itself is needed unchanged for the degrees of
    // freedom.
    std::copy(fvDenseX.begin(), fvDenseX.end(), fvXMinusU.begin());
    double variance = 0.0;
    if (!randomEmpty) {
        // u = C21L'z over the row's random entries: C21 = -C21L C11 makes x'C21'z = -u'C11x and
        // C22 = C22F + C21L C11 C21L' makes z'C22z = z'C22F z + u'C11u, so the C-blocks of the
        // random part are never formed.
        // Entries outside C21L are passed over.
        scorerparts::SubtractC21LTransposeZ(fvXMinusU.data(), p, *fpC21LeftPart, fvZIndices, fvZValues, 0);
        // Adds z'C22F z from the lower triangle, with each off-diagonal pair counted twice.
        for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
            const double za = fvZValues[a];
            if (za == 0.0)
                continue;
            variance += za * za * fpC22FirstPart->GetElem(fvZIndices[a], fvZIndices[a]);
            for (std::size_t b = 0; b < a; ++b)
                variance += 2.0 * za * fvZValues[b] * fpC22FirstPart->GetElem(fvZIndices[a], fvZIndices[b]);
        }
    }
    // Adds (x - u)'C11(x - u), which gathers x'C11x, the cross term -2u'C11x and u'C11u in one
    // pass. With C11 = [2 1; 1 3] and x - u = (1, 2), row 0 gives 1 * 2 = 2 and row 1 gives 2 * (2
    // * 3 + 2 * 1) = 16, in total 18.
    if (fpC11 != nullptr) {
        for (int i = 0; i < p; ++i) {
            const double di = fvXMinusU[U(i)];
            if (di == 0.0)
                continue;
            double rowSum = 0.0;
            for (int k = 0; k < i; ++k)
                rowSum += fpC11->GetElem(i, k) * fvXMinusU[U(k)];
            variance += di * (di * fpC11->GetElem(i, i) + 2.0 * rowSum);
        }
    }
    return variance;
}

double GLMMGeneralScorer::StdErr(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kStdErrDone)
        return c.stdErr;
    double se = AkMV::Missing();
    if (form == kPQL) {
        // Rounding can push a variance that is nearly zero below it; the clamp then gives 0
        // instead of NaN.
        const double variance = PQLVariance();
        if (!AkMV::IsMissing(variance))
            se = std::sqrt(std::max(variance, 0.0));
    } else if (!fvXIndices.empty() && fpC11 != nullptr) {
        // Without the random part the variance is just x'C11x, summed over the sparse entries of
        // the row.
        double q = 0.0;
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            const double xa = fvXValues[a];
            if (xa == 0.0)
                continue;
            q += xa * xa * fpC11->GetElem(fvXIndices[a], fvXIndices[a]);
            for (std::size_t b = 0; b < a; ++b)
                q += 2.0 * xa * fvXValues[b] * fpC11->GetElem(fvXIndices[a], fvXIndices[b]);
        }
        se = std::sqrt(std::max(q, 0.0));
    }
    c.stdErr = se;
    c.flags |= kStdErrDone;
    return se;
}

// ---- mean and interval ----

double GLMMGeneralScorer::Inverse(double eta) const {
    // Both a missing predictor and an error code from the link function become the missing value,
    // so callers have a single case to test.
    if (!fpLinkFunc || AkMV::IsMissing(eta))
        return AkMV::Missing();
    int code = 0;
    const double mu = fpLinkFunc->GetInverseValue(eta, &code);
    return code != 0 ? AkMV::Missing() : mu;
}

double GLMMGeneralScorer::Mean(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kMeanDone)
        return c.mean;
    // The cache holds two values: mu, the inverse link on the scale of a single trial, and mean,
    // the prediction. For events and trials with mu = 0.3 and 10 trials, mean is 3. Residuals and
    // probabilities use mu.
    c.mu = Inverse(Eta(form));
    // The category stays -1 if the mean is missing or the target is not a single binomial one.
    c.category = -1;
    if (AkMV::IsMissing(c.mu)) {
        c.mean = AkMV::Missing();
    } else if (IsEventsTrials()) {
        c.mean = c.mu * fRecordTrials;
    } else {
        c.mean = c.mu;
        // The two forms name the category alike: the event category from 0.5 on.
        if (IsSingleBinomial())
            c.category = c.mu >= 0.5 ? fEventCategory : fRefCategory;
    }
    c.flags |= kMeanDone;
    return c.mean;
}

int GLMMGeneralScorer::PredictedCategory(int form) {
    // Called for its effect on the cache; the returned mean is not needed.
    Mean(form);
    return fvForms[form].category;
}

double GLMMGeneralScorer::SingleBinProbability(int form) {
    if (!IsSingleBinomial())
        return AkMV::Missing();
    Mean(form);
    return fvForms[form].mu;
}

double GLMMGeneralScorer::TPercentile(int form) {
    // Without a Satterthwaite object the percentile set by SetNDfByResidualMethod serves both
    // forms.
    if (fpSatterthwaite == nullptr)
        return fTPercentile;
    double df = AkMV::Missing();
    // The mixed row can be used only if the accumulated statistics have an inverse of G;
    // otherwise, and for kMQL, the degrees of freedom come from the fixed row alone.
    if (form == kPQL && fpAccumStats != nullptr && fpAccumStats->GetGInverse() != nullptr) {
        HandOverSatterthwaiteBlocks();
        const int s = SuperSubjectIndex();
        // A record without a known super-subject gets no degrees of freedom, and its interval
        // stays missing.
        if (s < 0)
            return AkMV::Missing();
        df = fpSatterthwaite->ComputeDF4XZRow(fvDenseX, fvDenseZ, s);
    } else {
        df = fpSatterthwaite->ComputeDF4XRow(fvDenseX);
    }
    return ComputePercentile(df);
}

void GLMMGeneralScorer::HandOverSatterthwaiteBlocks() {
    // The flag takes the result of the call, so the blocks are handed over once on success and
    // tried again for the next interval otherwise.
    if (!fbSatterthwaiteBlocksGiven)
        fbSatterthwaiteBlocksGiven = scorerparts::HandOverSatterthwaiteBlocks(
            fpSatterthwaite, fpAccumStats, frGamma, fpC21LeftPart, fpC22FirstPart, fvvWZXDeriv, fvvWZZDeriv);
}

std::pair<double, double> GLMMGeneralScorer::CI4Mean(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kCIDone)
        return {c.lower, c.upper};
    // Marking the interval as done before computing it, with both bounds missing, makes each early
    // return below a cached result too.
    c.flags |= kCIDone;
    c.lower = AkMV::Missing();
    c.upper = AkMV::Missing();
    const double se = StdErr(form);
    if (AkMV::IsMissing(se))
        return {c.lower, c.upper};
    const double t = TPercentile(form);
    if (AkMV::IsMissing(t))
        return {c.lower, c.upper};
    const double eta = Eta(form);
    if (AkMV::IsMissing(eta))
        return {c.lower, c.upper};
    // The interval is symmetric on the link scale and is then carried through the inverse link, so
    // it need not be symmetric about the mean.
    const double d = t * se;
    const double scale = IsEventsTrials() ? fRecordTrials : 1.0;
    double a = Inverse(eta - d);
    double b = Inverse(eta + d);
    if (!AkMV::IsMissing(a))
        a *= scale;
    if (!AkMV::IsMissing(b))
        b *= scale;
    const bool hasA = !AkMV::IsMissing(a);
    const bool hasB = !AkMV::IsMissing(b);
    // A decreasing link maps eta - d to the upper end, so the bounds are ordered by value and not
    // by their origin.
    if (hasA && hasB) {
        c.lower = std::min(a, b);
        c.upper = std::max(a, b);
    } else if (hasA || hasB) {
        // One bound failed: the other lies on the side of the mean it lies on.
        double m = Inverse(eta);
        if (AkMV::IsMissing(m))
            return {c.lower, c.upper};
        m *= scale;
        // If just a = 6 is available and the mean is 4, then 6 becomes the upper bound and the
        // lower one stays missing.
        if (hasA) {
            if (a > m)
                c.upper = a;
            else
                c.lower = a;
        } else {
            if (m > b)
                c.lower = b;
            else
                c.upper = b;
        }
    }
    return {c.lower, c.upper};
}

// ---- residuals ----

double GLMMGeneralScorer::ResponseOnMeanScale() const {
    // Puts the response on the scale of mu: 7 events in 10 trials become 0.7, and a single
    // binomial response becomes 0 for the reference category and 1 for the other. The divisor is
    // positive because ScorePreparation has checked a trials variable's value.
    if (IsEventsTrials())
        return fY / fRecordTrials;
    if (IsSingleBinomial())
        return fY == static_cast<double>(fRefCategory) ? 0.0 : 1.0;
    return fY;
}

double GLMMGeneralScorer::RawResidualOnLink(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kRawLinkDone)
        return c.rawLink;
    // Set before the checks, so a residual found to be missing is not worked out again.
    c.flags |= kRawLinkDone;
    c.rawLink = AkMV::Missing();
    if (!IsValidDependent())
        return c.rawLink;
    Mean(form);
    if (AkMV::IsMissing(c.mu))
        return c.rawLink;
    int code = 0;
    // The link function needs no null test here, because mu is non-missing only after Inverse has
    // used it. With a log link, mu = 2 and a response of 3, the derivative is 0.5 and the residual
    // 0.5 * (3 - 2) = 0.5.
    const double d = fpLinkFunc->Get1stDerivativeValue(c.mu, &code);
    if (code != 0 || AkMV::IsMissing(d))
        return c.rawLink;
    // The pseudo-response minus the fitted linear predictor, both without the offset.
    c.rawLink = d * (ResponseOnMeanScale() - c.mu);
    return c.rawLink;
}

double GLMMGeneralScorer::RawResidualOnOrig(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kRawOrigDone)
        return c.rawOrig;
    c.flags |= kRawOrigDone;
    c.rawOrig = AkMV::Missing();
    if (!IsValidDependent())
        return c.rawOrig;
    Mean(form);
    if (AkMV::IsMissing(c.mu))
        return c.rawOrig;
    // Events and trials are compared as counts: 7 events in 10 trials with mu = 0.6 leave 7 - 6 =
    // 1, where the proportion would leave 0.1.
    if (IsEventsTrials())
        c.rawOrig = fY - c.mu * fRecordTrials;
    else
        c.rawOrig = ResponseOnMeanScale() - c.mu;
    return c.rawOrig;
}

double GLMMGeneralScorer::RValue() {
    // The value depends on the record alone, so the Pearson residuals of both forms share it.
    if (fbRValueDone)
        return fRValue;
    fbRValueDone = true;
    fRValue = AkMV::Missing();
    if (fpCovManager == nullptr || fpRecord == nullptr)
        return fRValue;
    const double* values = fpRecord->GetAll();
    const int measure = fpDesign->GetRepeatedMeasIndex(values);
    const int group = fpDesign->GetRepeatedGroupIndex(values);
    // A negative index means that the record's repeated measure or group is not known to the
    // design, and there is no R value to look up.
    if (measure < 0 || group < 0)
        return fRValue;
    fRValue = fpCovManager->GetRValue(measure, group);
    return fRValue;
}

int GLMMGeneralScorer::SuperSubjectIndex() {
    // Also shared by both forms; -1 stands for no super-subject and is cached like any other
    // result.
    if (fbSSIndexDone)
        return fSSIndex;
    fbSSIndexDone = true;
    fSSIndex = fpRecord == nullptr ? -1
                                   : scorerparts::SuperSubjectOf(fpRecord->GetAll(), fpDesign, fvSuperSubjectVars,
                                                                 fvSuperSubjectValues);
    return fSSIndex;
}

double GLMMGeneralScorer::RandomVariance() {
    // Computes z'Gz. A row without random entries has variance 0 and needs neither a super-subject
    // nor G.
    if (fvZIndices.empty())
        return 0.0;
    const int s = SuperSubjectIndex();
    if (s < 0 || fpG == nullptr)
        return AkMV::Missing();
    // The row's indices run over all super-subjects, whereas G covers one. For super-subject 2
    // with 3 parameters each, the base is 6 and index 7 becomes row 1 of G.
    const int base = s * fNRandParamsInSS;
    double q = 0.0;
    for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
        const double za = fvZValues[a];
        const int ia = fvZIndices[a] - base;
        if (za == 0.0)
            continue;
        // A nonzero entry outside the record's own super-subject makes the variance missing, since
        // dropping it would give too small a value.
        if (ia < 0 || ia >= fNRandParamsInSS)
            return AkMV::Missing();
        q += za * za * fpG->GetElem(ia, ia);
        for (std::size_t b = 0; b < a; ++b) {
            const int ib = fvZIndices[b] - base;
            if (fvZValues[b] != 0.0 && ib >= 0 && ib < fNRandParamsInSS)
                q += 2.0 * za * fvZValues[b] * fpG->GetElem(ia, ib);
        }
    }
    return q;
}

double GLMMGeneralScorer::PearsonOnLink(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kPearsonLinkDone)
        return c.pearsonLink;
    c.flags |= kPearsonLinkDone;
    c.pearsonLink = AkMV::Missing();
    // These checks come first because the weight and the repeated codes must be valid before the R
    // value is looked up.
    if (!IsValidDependent() || !AreRepeatedOK() || !fpVarianceFunc)
        return c.pearsonLink;
    const double r = RValue();
    if (AkMV::IsMissing(r))
        return c.pearsonLink;
    // This call also fills c.mu through Mean, and the derivative and variance below rely on that.
    const double raw = RawResidualOnLink(form);
    if (AkMV::IsMissing(raw))
        return c.pearsonLink;
    int code = 0;
    const double d = fpLinkFunc->Get1stDerivativeValue(c.mu, &code);
    // A derivative of 0 would make both the residual and its variance 0, so no ratio is formed.
    if (code != 0 || AkMV::IsMissing(d) || d == 0.0)
        return c.pearsonLink;
    const double wn = fWeight * (IsEventsTrials() ? fRecordTrials : 1.0);
    if (!(fWeight > 0.0) || !(wn > 0.0))
        return c.pearsonLink;
    const double v = fpVarianceFunc->Compute(c.mu);
    if (AkMV::IsMissing(v) || !(v > 0.0))
        return c.pearsonLink;
    // Stored without the link derivative, R and the random part because PearsonOnOrig reuses it on
    // its own scale.
    c.varOverWN = v / wn;
    // The factor d * d carries the variance to the link scale. With a log link, a Poisson mean of
    // 2, response 3, weight 1 and R = 1 this is 2 * 0.25 = 0.5, and the kPQL residual is 0.5 /
    // sqrt(0.5), about 0.71.
    double denominator = c.varOverWN * d * d * r;
    if (form == kMQL) {
        // The marginal residual also carries the variance of the random part of the record.
        const double random = RandomVariance();
        if (AkMV::IsMissing(random))
            return c.pearsonLink;
        denominator += random;
    }
    if (!(denominator > 0.0))
        return c.pearsonLink;
    c.pearsonLink = raw / std::sqrt(denominator);
    return c.pearsonLink;
}

double GLMMGeneralScorer::PearsonOnOrig(int form) {
    FormCache& c = fvForms[form];
    if (c.flags & kPearsonOrigDone)
        return c.pearsonOrig;
    c.flags |= kPearsonOrigDone;
    c.pearsonOrig = AkMV::Missing();
    // Marginal residuals of a model with random effects have no original-scale form.
    if (form == kMQL && frSettings.GetNRandomSpecs() != 0)
        return c.pearsonOrig;
    if (!IsValidDependent() || !AreRepeatedOK())
        return c.pearsonOrig;
    Mean(form);
    if (AkMV::IsMissing(c.mu))
        return c.pearsonOrig;
    // Events and trials: the proportion's residual, on the scale of V(mu) / (w n).
    const double numerator = IsEventsTrials() ? fY / fRecordTrials - c.mu : RawResidualOnOrig(form);
    if (AkMV::IsMissing(numerator))
        return c.pearsonOrig;
    // Called for varOverWN, which is set on the way; the value itself is only tested. As a
    // consequence, a record without a link-scale residual has none here either.
    if (AkMV::IsMissing(PearsonOnLink(form)))
        return c.pearsonOrig;
    // The derivative drops out on this scale. In the log link example above, the residual is 1 /
    // sqrt(2), again about 0.71.
    const double denominator = c.varOverWN * RValue();
    if (!(denominator > 0.0))
        return c.pearsonOrig;
    c.pearsonOrig = numerator / std::sqrt(denominator);
    return c.pearsonOrig;
}

// ---- two-category extras and validity ----

double GLMMGeneralScorer::GetConf1(double p) const {
    if (!IsSingleBinomial() || AkMV::IsMissing(p))
        return AkMV::Missing();
    // Gives the probability of the predicted category: p = 0.3 yields 0.7. The limit of 0.5 is the
    // one Mean uses to choose the category.
    return p >= 0.5 ? p : 1.0 - p;
}

double GLMMGeneralScorer::GetConf2(double p) const {
    if (!IsSingleBinomial() || AkMV::IsMissing(p))
        return AkMV::Missing();
    // The distance between the two categories' probabilities, p and 1 - p: p = 0.3 yields 0.4.
    return std::fabs(1.0 - 2.0 * p);
}

double GLMMGeneralScorer::GetRawPropensity(int trueIndex, double p) const {
    if (!IsSingleBinomial() || AkMV::IsMissing(p))
        return AkMV::Missing();
    // Turns p into the probability of the category regarded as true; an index other than 0 or 1
    // has no propensity.
    if (trueIndex == 1)
        return p;
    if (trueIndex == 0)
        return 1.0 - p;
    return AkMV::Missing();
}

bool GLMMGeneralScorer::IsValidDependent() const {
    // Guards the residuals alone; predictions do not depend on the response. What counts as valid
    // follows from the target type first and then from the distribution.
    if (AkMV::IsMissing(fY) || !std::isfinite(fY))
        return false;
    // Events must be a whole number from 0 up to the record's trials, both ends included.
    if (IsEventsTrials())
        return IsInteger(fY) && fY >= 0.0 && fY <= fRecordTrials;
    if (IsSingleBinomial())
        return fY == 0.0 || fY == 1.0;
    switch (fDistType) {
    case AkConst::DIST_POISSON:
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return fY >= 0.0 && IsInteger(fY);
    case AkConst::DIST_GAMMA:
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return fY > 0.0;
    // Other distributions accept any finite response.
    default:
        return true;
    }
}

bool GLMMGeneralScorer::AreRepeatedOK() const {
    // The Pearson residuals divide by the weight, so a weight that is missing, zero or negative
    // rules them out. The null test protects the read of the record below.
    if (AkMV::IsMissing(fWeight) || !(fWeight > 0.0) || fpRecord == nullptr)
        return false;
    const double* values = fpRecord->GetAll();
    for (const std::vector<int>* list : {&fvRepeatedFactorVars, &fvRepeatedGroupVars}) {
        for (int v : *list) {
            const double code = values[v];
            // Repeated factors and groups are category codes, so they have to be non-negative
            // integers. A model without such variables passes, since there is nothing to check.
            if (AkMV::IsMissing(code) || code < 0.0 || !IsInteger(code))
                return false;
        }
    }
    return true;
}

// Shows the settings and which matrix blocks were accepted, not the cached results of a record.
// Beta is printed in full, but of the random predictions, which can be many, just the count.
void GLMMGeneralScorer::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMGeneralScorer display begin");
    DisplayI("Number of score types", static_cast<int>(frScoreTypes.size()));
    DisplayDV("Beta", frBeta, false);
    DisplayI("Number of random effects predictions", static_cast<int>(frGamma.size()));
    DisplayIV("Repeated factor variables", fvRepeatedFactorVars);
    DisplayIV("Repeated group variables", fvRepeatedGroupVars);
    DisplayIV("Super-subject variables", fvSuperSubjectVars);
    DisplayB("Fixed effects transformed", fbFixedTransformed);
    DisplayB("Dependent transformed", fbDependentTransformed);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayI("Regression weight variable", fRegrWeightVar);
    DisplayI("Dependent type", static_cast<int>(fDependentType));
    DisplayI("Trials variable", fTrialsVar);
    DisplayD("Trials value", fTrialsValue);
    DisplayI("Fixed entries per row", fNFixedEntries);
    DisplayI("Random entries per row", fNRandomEntries);
    DisplayI("Random parameters per super-subject", fNRandParamsInSS);
    DisplayB("C11 available", fpC11 != nullptr);
    DisplayB("C21 and C22 parts available", fpC21LeftPart != nullptr);
    DisplayI("True category index", fTrueIndex);
    DisplayI("Reference category", fRefCategory);
    DisplayI("Event category", fEventCategory);
    DisplayB("Satterthwaite", fpSatterthwaite != nullptr);
    DisplayD("Residual degrees of freedom", fResidualDF);
    DisplayD("t percentile", fTPercentile);
    DisplayText(1L, "GLMMGeneralScorer display end");
}

} // namespace AkGLMM_800
