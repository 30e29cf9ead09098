/*
 * Scores records for an ordinal target from one linear predictor per threshold, in two forms: kMQL
 * uses the fixed effects and the offset, kPQL adds the random effects. Score resets the per-form
 * caches through CopyRecord, then has RunRequests call back for each quantity it needs. Each
 * quantity pulls in what it rests on: predictors lead to cumulative probabilities, these to
 * category probabilities and the predicted category, while variances lead to standard errors and
 * intervals. Flags in FormCache keep the shared steps from running twice for a record. The work
 * vectors are members that calls overwrite, so one object can score only one record at a time.
 */
#include "glmmfit/estimation/GLMMOrdinalScorer.h"

#include "GLMMMultinomialScoring.h"
#include "GLMMScorerParts.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// The argument must not be negative, since -1 would wrap to a huge index or size; callers test the
// sign or clamp with std::max first.
std::size_t U(int i) { return static_cast<std::size_t>(i); }

AkStatus Failed() { return GLMMStatus::Error(GLMMStatus::kInternalError); }

// The ordinal row of threshold 0 holds the threshold's parameter first.
constexpr bool kThresholdEntry = true;

} // namespace

// Thresholds number one fewer than the target's categories, so 4 categories give 3. The link
// function may turn out null, which Inverse answers with missing values.
GLMMOrdinalScorer::GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                                     GLMMAccumStats* accumStats, const std::vector<double>& beta,
                                     const std::vector<double>& gamma, const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMMultinomialScorerBase(design, inference, accumStats, beta, gamma, settings, scoreTypes, transformed,
                                kThresholdEntry),
      fpLinkFunc(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
      fNThresholds(settings.GetDependentNCategs() - 1) {
    // Sizing waits for the constructor body because it reads the base class's parameter counts and
    // residual df as well as fNThresholds.
    SizeWorkAreas();
}

// Takes the covariance blocks directly instead of an inference object; everything after the base
// constructor is the same as above.
GLMMOrdinalScorer::GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design,
                                     const ReVero_820::AkSymMatrix* c11, const ReVero_820::AkRectMatrix* c21LeftPart,
                                     const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart, GLMMAccumStats* accumStats,
                                     const std::vector<double>& beta, const std::vector<double>& gamma,
                                     const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMMultinomialScorerBase(design, c11, c21LeftPart, c22FirstPart, accumStats, beta, gamma, settings, scoreTypes,
                                transformed, kThresholdEntry),
      fpLinkFunc(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
      fNThresholds(settings.GetDependentNCategs() - 1) {
    SizeWorkAreas();
}

GLMMOrdinalScorer::~GLMMOrdinalScorer() = default;

// Gives the vectors that are indexed by threshold or parameter their size once. Variances and
// DegreesOfFreedom write by index without resizing, so they rely on this having run.
void GLMMOrdinalScorer::SizeWorkAreas() {
    const int p = fNFixedParams;
    if (fNThresholds > 0) {
        const std::size_t j = U(fNThresholds);
        // The residual df stands in here until Intervals overwrites it with Satterthwaite values;
        // without that calculator it stays.
        fvIntervalDF.assign(j, fResidualDF);
        fvCategoryProbs.assign(j + 1, 0.0);
        for (FormCache& c : fvForms) {
            c.eta.assign(j, 0.0);
            c.cumulative.assign(j, 0.0);
            c.variance.assign(j, 0.0);
            c.se.assign(j, 0.0);
            c.df.assign(j, AkMV::Missing());
        }
    }
    fvD.assign(U(std::max(p, 0)), 0.0);
    fvCD.assign(U(std::max(p, 0)), 0.0);
    fvXjIndices.reserve(U(std::max(fNFixedEntries, 0)));
}

// A missing predictor or an absent link gives a missing probability rather than a failure, so
// callers that need a number must test the result.
double GLMMOrdinalScorer::Inverse(double eta) const {
    if (!fpLinkFunc || AkMV::IsMissing(eta))
        return AkMV::Missing();
    return fpLinkFunc->GetInverseValue(eta, nullptr);
}

// ---- per record ----

bool GLMMOrdinalScorer::CopyRecord(const AkCommon_820::Record& record) {
    // Only the flags and the category are reset. The vectors keep the previous record's numbers,
    // so they may be read only after the matching flag is set again.
    for (FormCache& c : fvForms) {
        c.etaDone = c.etaOK = false;
        c.cumDone = false;
        c.catDone = false;
        c.varDone = c.varOK = false;
        c.dfDone = c.dfOK = false;
        c.category = -1;
    }
    return StartRecord(record, {});
}

bool GLMMOrdinalScorer::ComputePQLPredValue(std::vector<double>& eta) {
    if (!EstimatesFit(true) || !ExpandRows())
        return false;
    // The random part does not depend on the threshold, so it is summed once and added to every
    // predictor.
    double random = 0.0;
    for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
        const int index = fvZIndices[a];
        // Entries with a negative index or one beyond the gamma estimates contribute nothing.
        if (index >= 0 && U(index) < frGamma.size())
            random += frGamma[U(index)] * fvZValues[a];
    }
    // This must come before the random part is added, because it overwrites eta with the fixed
    // part.
    if (!ComputeMQLPredValue(eta))
        return false;
    for (double& e : eta) e += random;
    return true;
}

bool GLMMOrdinalScorer::ComputeMQLPredValue(std::vector<double>& eta) {
    if (!EstimatesFit(false) || !ExpandRows())
        return false;
    // The effects' part is the same for every threshold.
    double effects = fOffset;
    // Entry 0 belongs to the threshold and is left out here. With threshold parameters 1 and 2, an
    // entry value of 1 and an effects sum of 0.5, the predictors become 1.5 and 2.5.
    for (std::size_t a = 1; a < fvXIndices.size(); ++a) {
        const int index = fvXIndices[a];
        if (index >= 0 && index < fNFixedParams)
            effects += frBeta[U(index)] * fvXValues[a];
    }
    eta.resize(U(fNThresholds));
    for (int j = 0; j < fNThresholds; ++j)
        eta[U(j)] = (j < fNFixedParams ? frBeta[U(j)] * fvXValues[0] : 0.0) + effects;
    return true;
}

// Computes the predictors at most once per record and form. A failure is remembered too, so later
// requests get the same answer without another attempt.
bool GLMMOrdinalScorer::LinearPredictors(int form) {
    FormCache& c = fvForms[form];
    if (c.etaDone)
        return c.etaOK;
    c.etaDone = true;
    c.etaOK = form == kPQL ? ComputePQLPredValue(c.eta) : ComputeMQLPredValue(c.eta);
    return c.etaOK;
}

// The results are cumulative probabilities, one per threshold, not category probabilities. Single
// values may be missing although the call succeeds.
bool GLMMOrdinalScorer::ComputePredProb(std::vector<double>& probs, const std::vector<double>& eta) const {
    if (fNThresholds < 1 || static_cast<int>(eta.size()) != fNThresholds)
        return false;
    probs.resize(eta.size());
    for (std::size_t j = 0; j < eta.size(); ++j) probs[j] = Inverse(eta[j]);
    return true;
}

bool GLMMOrdinalScorer::Cumulative(int form) {
    FormCache& c = fvForms[form];
    if (!LinearPredictors(form))
        return false;
    if (!c.cumDone) {
        if (!ComputePredProb(c.cumulative, c.eta))
            return false;
        c.cumDone = true;
    }
    return true;
}

// Differences neighbouring cumulative values; the last category takes what is left up to 1.
// Cumulative 0.2, 0.5, 0.9 give the categories 0.2, 0.3, 0.4, 0.1, which sum to 1.
bool GLMMOrdinalScorer::DeriveCategoryProbs(const std::vector<double>& cumulative, std::vector<double>& pi) const {
    const int j = fNThresholds;
    if (j < 1 || static_cast<int>(cumulative.size()) != j)
        return false;
    pi.resize(U(j + 1));
    pi[0] = cumulative[0];
    for (int k = 1; k < j; ++k) pi[U(k)] = cumulative[U(k)] - cumulative[U(k - 1)];
    pi[U(j)] = 1.0 - cumulative[U(j - 1)];
    return true;
}

bool GLMMOrdinalScorer::ComputePredCat(int& category, const std::vector<double>& cumulative) {
    if (!DeriveCategoryProbs(cumulative, fvCategoryProbs))
        return false;
    // The tie tolerance shrinks as categories are added: with 4 categories there are 3 thresholds
    // and the resolution is divided by 5.
    const double eps = multinomialscoring::kTieResolution / (fNThresholds + 2);
    category = multinomialscoring::PredictedCategory(fvCategoryProbs, eps, fpDesign, fvTies);
    // A negative category means none could be chosen and counts as failure.
    return category >= 0;
}

bool GLMMOrdinalScorer::Category(int form) {
    FormCache& c = fvForms[form];
    if (!Cumulative(form))
        return false;
    if (!c.catDone) {
        if (!ComputePredCat(c.category, c.cumulative))
            return false;
        c.catDone = true;
    }
    return true;
}

// ---- variances, standard errors and intervals ----

bool GLMMOrdinalScorer::Variances(int form) {
    // Finds the variance of each threshold's predictor in one pass. varOK is set only at the very
    // end, so an early return leaves the form marked as failed for this record.
    FormCache& c = fvForms[form];
    if (c.varDone)
        return c.varOK;
    c.varDone = true;
    c.varOK = false;
    if (fpC11 == nullptr || !ExpandRows())
        return false;
    const int p = fNFixedParams;
    bool randomPart = false;
    // A row whose random entries are all zero is treated as having no random part, so it can be
    // scored even without the C21 and C22 blocks.
    if (form == kPQL && fNRandParamsInSS >= 1)
        for (double z : fvZValues) randomPart = randomPart || z != 0.0;
    if (randomPart && (fpC21LeftPart == nullptr || fpC22FirstPart == nullptr))
        return false;
    // d = the effects' part of the row minus u, u = C21L'z (PQL). The row of threshold j is d
    // plus x0 at parameter j, so with w = C11 d:
    //   Sigma_jj = d'w + 2 x0 w_j + x0^2 C11_jj + z'C22F z,
    // which is x_j'C11x_j + 2 z'C21x_j + z'C22z for C21 = -C21L C11, C22 = C22F + C21L C11 C21L'.
    std::fill(fvD.begin(), fvD.end(), 0.0);
    // Values are added rather than assigned, so entries that share a parameter index accumulate.
    for (std::size_t a = 1; a < fvXIndices.size(); ++a) {
        const int index = fvXIndices[a];
        if (index >= 0 && index < p)
            fvD[U(index)] += fvXValues[a];
    }
    if (randomPart && !scorerparts::SubtractC21LTransposeZ(fvD.data(), p, *fpC21LeftPart, fvZIndices, fvZValues, 0))
        return false;
    const double zc22z =
        randomPart ? scorerparts::AddZC22FZ(0.0, *fpC22FirstPart, fvZIndices, fvZValues, 0, 0) : 0.0;
    // One matrix product serves all thresholds, as the rows differ only in where x0 sits.
    scorerparts::MultiplyC11(*fpC11, fvD.data(), fvCD.data(), p);
    double dcd = 0.0;
    for (int k = 0; k < p; ++k) dcd += fvD[U(k)] * fvCD[U(k)];
    const double x0 = fvXValues[0];
    for (int j = 0; j < fNThresholds; ++j) {
        if (j >= p)
            return false;
        // With C11 the identity, d = (0, 0, 2), x0 = 1 and no random part, threshold 0 gets 4 + 0
        // + 1 = 5, the squared length of its full row (1, 0, 2).
        c.variance[U(j)] = dcd + 2.0 * x0 * fvCD[U(j)] + x0 * x0 * fpC11->GetElem(j, j) + zc22z;
    }
    c.varOK = true;
    return true;
}

bool GLMMOrdinalScorer::StdErrors(int form) {
    FormCache& c = fvForms[form];
    if (!Variances(form) || static_cast<int>(c.variance.size()) != fNThresholds)
        return false;
    c.se.resize(c.variance.size());
    // Rounding can push a variance that is really zero slightly below it; the floor keeps the
    // square root from giving NaN.
    for (std::size_t j = 0; j < c.variance.size(); ++j) c.se[j] = std::sqrt(std::max(0.0, c.variance[j]));
    return true;
}

bool GLMMOrdinalScorer::ComputeConfInterval(std::vector<std::pair<double, double>>& pairs,
                                            const std::vector<double>& eta, const std::vector<double>& se) {
    const int j = fNThresholds;
    if (j < 1 || static_cast<int>(eta.size()) != j || static_cast<int>(se.size()) != j)
        return false;
    // Bounds start as missing and stay so where the percentile or the inverse link gives no value.
    pairs.assign(U(j), {AkMV::Missing(), AkMV::Missing()});
    for (int k = 0; k < j && k < static_cast<int>(fvIntervalDF.size()); ++k) {
        // With a Satterthwaite calculator each threshold has its own df and so its own percentile;
        // otherwise one shared percentile serves them all.
        const double t = fpSatterthwaite != nullptr ? Percentile(fvIntervalDF[U(k)]) : fTPercentile;
        if (AkMV::IsMissing(t))
            continue;
        // The interval is built on the predictor's scale and then mapped to probabilities, so it
        // need not be symmetric around the estimate. With a logistic inverse, eta 0, se 0.5 and t
        // 2, the ends -1 and 1 map to about 0.27 and 0.73.
        const double lower = Inverse(eta[U(k)] - t * se[U(k)]);
        const double upper = Inverse(eta[U(k)] + t * se[U(k)]);
        if (!AkMV::IsMissing(lower))
            pairs[U(k)].first = std::max(0.0, lower);
        if (!AkMV::IsMissing(upper))
            pairs[U(k)].second = std::min(1.0, upper);
    }
    return true;
}

// Needs the calculator and fails without one, so Intervals calls it only when there is one. The
// outcome is cached like that of the predictors.
bool GLMMOrdinalScorer::DegreesOfFreedom(int form) {
    FormCache& c = fvForms[form];
    if (c.dfDone)
        return c.dfOK;
    c.dfDone = true;
    c.dfOK = false;
    if (fpSatterthwaite == nullptr || !ExpandRows())
        return false;
    const bool random = form == kPQL && fNRandParamsInSS >= 1;
    // The covariance blocks go to the calculator before the loop asks it for rows with a random
    // part.
    if (random)
        HandOverSatterthwaiteBlocks();
    // Works on a copy because only entry 0 changes from threshold to threshold; the record's own
    // row must keep its indices for the other quantities.
    fvXjIndices = fvXIndices;
    for (int j = 0; j < fNThresholds; ++j) {
        fvXjIndices[0] = j;
        c.df[U(j)] = random ? fpSatterthwaite->ComputeDF4XZRow(fvXjIndices, fvXValues, fvZIndices, fvZValues)
                            : fpSatterthwaite->ComputeDF4XRow(fvXjIndices, fvXValues);
    }
    c.dfOK = true;
    return true;
}

bool GLMMOrdinalScorer::Intervals(int form, std::vector<std::pair<double, double>>& pairs) {
    FormCache& c = fvForms[form];
    if (!LinearPredictors(form) || !StdErrors(form))
        return false;
    if (fpSatterthwaite != nullptr) {
        if (!DegreesOfFreedom(form))
            return false;
        // fvIntervalDF is shared by both forms, so it is refilled right before use; otherwise one
        // form could get the other's df.
        std::copy(c.df.begin(), c.df.end(), fvIntervalDF.begin());
    }
    return ComputeConfInterval(pairs, c.eta, c.se);
}

// ---- confidence measures ----

bool GLMMOrdinalScorer::ComputeConf1(double& out, const std::vector<double>& pi, int index) const {
    return HighestConfidence(out, pi, index);
}

bool GLMMOrdinalScorer::ComputeConf2(double& out, const std::vector<double>& pi) const {
    return ConfidenceDifference(out, pi);
}

// ---- Score ----

AkStatus GLMMOrdinalScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    using namespace multinomialscoring;
    // An empty list of score types is an error, not a request for nothing.
    if (frScoreTypes.empty() || !CopyRecord(record))
        return Failed();
    // Answers one request for one form. Some results go straight into out, while predictors,
    // standard errors and probabilities stay in the cache for publish to copy.
    auto produce = [this](const Request& request, FormResults& out) {
        const int form = request.form;
        FormCache& c = fvForms[form];
        bool ok = true;
        switch (request.quantity) {
        case kLinearPredictors:
            return LinearPredictors(form);
        case kStdErrors:
            return StdErrors(form);
        case kCategory:
            if (!Category(form))
                return false;
            out.category = c.category;
            return true;
        case kIntervals:
            return Intervals(form, out.intervals);
        case kProbabilities:
            return Cumulative(form);
        // Each confidence measure derives the category probabilities of its own form again: the
        // scratch vector may hold those of the other form from an earlier request.
        case kConfHighest:
            ok = Category(form) && DeriveCategoryProbs(c.cumulative, fvCategoryProbs) &&
                 ComputeConf1(out.confidenceHighest, fvCategoryProbs, c.category);
            // The category is handed over even when its confidence could not be computed.
            if (c.catDone)
                out.category = c.category;
            return ok;
        case kConfDifference:
            return Cumulative(form) && DeriveCategoryProbs(c.cumulative, fvCategoryProbs) &&
                   ComputeConf2(out.confidenceDifference, fvCategoryProbs);
        // Such a request succeeds without producing a value, so it does not make the whole score
        // fail.
        case kNotProduced:
            break;
        }
        return ok;
    };
    // Linear predictors, standard errors and cumulative probabilities go to the result whenever
    // they exist.
    auto publish = [this, &stats] {
        // Both forms are visited, whichever was requested; the flags decide what is copied, so a
        // form that was not computed leaves its results untouched.
        for (int form : {kPQL, kMQL}) {
            const FormCache& c = fvForms[form];
            FormResults out = ResultsOf(stats, form);
            if (c.etaOK)
                out.linearPredictors = c.eta;
            // The flag belongs to the variances, but it can stand for c.se because StdErrors is
            // what calls Variances here and fills c.se right after.
            if (c.varOK)
                out.stdErrors = c.se;
            if (c.cumDone)
                out.probabilities = c.cumulative;
        }
    };
    // Residuals, propensities, 19 and 21 are not produced for an ordinal target.
    return RunRequests(frScoreTypes, stats, produce, publish) ? AkStatus() : Failed();
}

void GLMMOrdinalScorer::Display() const {
    using namespace AkDisplay_820;
    DisplayBegin("GLMMOrdinalScorer");
    DisplayI("Number of thresholds", fNThresholds);
    DisplayI("Fixed entries per row", fNFixedEntries);
    DisplayI("Fixed parameters", fNFixedParams);
    DisplayI("Random entries per row", fNRandomEntries);
    DisplayI("Random parameters per super-subject", fNRandParamsInSS);
    DisplayI("Super-subjects", fNSuperSubjects);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayB("Link available", fpLinkFunc != nullptr);
    DisplayEnd("GLMMOrdinalScorer");
}

} // namespace AkGLMM_800
