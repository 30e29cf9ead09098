/*
 * Scores one record at a time for a nominal target with a generalized logit model whose last
 * category is the reference. Score clears the caches, then runs the requested types in order; each
 * type pulls in what it needs, from linear predictors to probabilities, covariance, degrees of
 * freedom and intervals. Results are cached per form, where PQL includes the random effects and
 * MQL leaves them out, so types that share a step compute it once per record. Work vectors such as
 * the gradient and the dense rows are shared by both forms, so one scorer object must not score
 * two records at the same time.
 */
#include "glmmfit/estimation/GLMMNominalScorer.h"

#include "GLMMMultinomialScoring.h"
#include "GLMMScorerParts.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// One status serves for all scoring failures, so the caller learns that a record failed but not at
// which step.
AkStatus Failed() { return GLMMStatus::Error(GLMMStatus::kInternalError); }

} // namespace

// The final false given to the base says that fixed rows carry no threshold entry. The work areas
// are sized in the body because they depend on counts the base has set by then.
GLMMNominalScorer::GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                                     GLMMAccumStats* accumStats, const std::vector<double>& beta,
                                     const std::vector<double>& gamma, const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMMultinomialScorerBase(design, inference, accumStats, beta, gamma, settings, scoreTypes, transformed, false),
      fPX(0),
      fPZ(0),
      fSSIndex(-1),
      fbSSIndexDone(false) {
    SizeWorkAreas();
}

GLMMNominalScorer::GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design,
                                     const ReVero_820::AkSymMatrix* c11, const ReVero_820::AkRectMatrix* c21LeftPart,
                                     const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart, GLMMAccumStats* accumStats,
                                     const std::vector<double>& beta, const std::vector<double>& gamma,
                                     const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMMultinomialScorerBase(design, c11, c21LeftPart, c22FirstPart, accumStats, beta, gamma, settings, scoreTypes,
                                transformed, false),
      fPX(0),
      fPZ(0),
      fSSIndex(-1),
      fbSSIndexDone(false) {
    SizeWorkAreas();
}

GLMMNominalScorer::~GLMMNominalScorer() = default;

// Sizes all buffers once so that scoring a record can reuse them. With fewer than two categories
// the form caches stay empty, which also avoids a division by zero below.
void GLMMNominalScorer::SizeWorkAreas() {
    frSettings.GetSuperSubjects(fvSuperSubjectVars);
    fvSuperSubjectValues.assign(fvSuperSubjectVars.size(), 0);
    const int p = fNFixedParams;
    const int r = static_cast<int>(frGamma.size());
    if (fNCategories >= 2) {
        const int j = fNCategories - 1;
        // Parameters are stored category by category. With 12 fixed parameters and 4 categories, j
        // = 3 and fPX = 4, so the block of category k starts at k * 4; fPZ does the same within a
        // super-subject's random parameters.
        fPX = fNFixedParams / j;
        fPZ = fNRandParamsInSS / j;
        fvIntervalDF.assign(U(fNCategories), fResidualDF);
        for (FormCache& c : fvForms) {
            c.eta.assign(U(j), 0.0);
            c.probs.assign(U(fNCategories), 0.0);
            c.se.assign(U(j), 0.0);
            c.df.assign(U(fNCategories), AkMV::Missing());
            c.cov.Resize(j);
        }
        fvGradient.assign(U(j), 0.0);
        fvD.assign(U(j) * U(std::max(p, 0)), 0.0);
        fvCD.assign(U(j) * U(std::max(p, 0)), 0.0);
    }
    // Both dense rows start at zero, and DegreesOfFreedom relies on finding them so.
    fvDenseL.assign(U(std::max(p, 0)), 0.0);
    fvDenseM.assign(U(r), 0.0);
}

// ---- per record ----

bool GLMMNominalScorer::CopyRecord(const AkCommon_820::Record& record) {
    // Every cached result belongs to the previous record, so all flags must fall before anything
    // is computed. The buffers keep their old contents, which count only once a flag is set again.
    fbSSIndexDone = false;
    for (FormCache& c : fvForms) {
        c.etaDone = c.etaOK = false;
        c.probDone = false;
        c.covDone = c.covOK = false;
        c.dfDone = c.dfOK = false;
    }
    return StartRecord(record, fvSuperSubjectVars);
}

// The done flag is set before the work and the OK flag holds its outcome, so a failure is not
// retried for the same record.
bool GLMMNominalScorer::LinearPredictors(int form) {
    FormCache& c = fvForms[form];
    if (c.etaDone)
        return c.etaOK;
    c.etaDone = true;
    c.etaOK = form == kPQL ? ComputePQLPredValue(c.eta, c.sum) : ComputeMQLPredValue(c.eta, c.sum);
    return c.etaOK;
}

bool GLMMNominalScorer::ComputePQLPredValue(std::vector<double>& eta, double& sum) {
    return PredValue(eta, sum, true);
}

bool GLMMNominalScorer::ComputeMQLPredValue(std::vector<double>& eta, double& sum) {
    return PredValue(eta, sum, false);
}

// Computes eta_k = offset + x'beta_k, plus z'gamma_k when withRandom is set, for each
// non-reference category. The length of gamma is checked for both forms, although only PQL adds
// it.
bool GLMMNominalScorer::PredValue(std::vector<double>& eta, double& sum, bool withRandom) {
    if (!EstimatesFit(true) || !ExpandRows())
        return false;
    const int j = fNCategories - 1;
    eta.resize(U(j));
    double m = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < j; ++k) {
        double e = fOffset;
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            // The sparse index points into the first category's block and k * fPX moves it to
            // category k. With fPX = 4, entry 2 reads beta[2], beta[6] and beta[10]. Entries with
            // a negative index add nothing.
            const int index = fvXIndices[a] + k * fPX;
            if (fvXIndices[a] >= 0 && index < fNFixedParams)
                e += frBeta[U(index)] * fvXValues[a];
        }
        for (std::size_t a = 0; withRandom && a < fvZIndices.size(); ++a) {
            const int index = fvZIndices[a] + k * fPZ;
            if (fvZIndices[a] >= 0 && U(index) < frGamma.size())
                e += frGamma[U(index)] * fvZValues[a];
        }
        eta[U(k)] = e;
        m = std::max(m, e);
    }
    // The sum is taken relative to the largest predictor when that is positive, so that no
    // exponent overflows.
    double s = 0.0;
    // For predictors 800 and 799, exp(800) would overflow, while the scaled sum is 1 + exp(-1),
    // about 1.368. When no predictor is positive, each term is at most 1 and needs no scaling.
    for (double e : eta) s += m > 0.0 ? std::exp(e - m) : std::exp(e);
    sum = s;
    return true;
}

// Turns predictors into probabilities that add up to 1, the reference category having predictor 0.
// The sum must come from PredValue for the same eta, because the scaling is not passed along but
// worked out again from the largest predictor.
bool GLMMNominalScorer::ComputePredProb(std::vector<double>& probs, const std::vector<double>& eta,
                                        double sum) const {
    const int j = fNCategories - 1;
    if (j < 1 || static_cast<int>(eta.size()) != j)
        return false;
    const double m = *std::max_element(eta.begin(), eta.end());
    probs.resize(U(fNCategories));
    // Dividing everything by exp(m) turns the reference's 1 into exp(-m). Predictors 2 and 1 give
    // a sum of 1.368 and a denominator of 1.503, hence probabilities of about 0.665, 0.245 and
    // 0.090.
    if (m > 0.0) {
        const double reference = std::exp(-m);
        const double denominator = sum + reference;
        for (int k = 0; k < j; ++k) probs[U(k)] = std::exp(eta[U(k)] - m) / denominator;
        probs[U(j)] = reference / denominator;
    } else {
        // Here the sum is unscaled, so the reference contributes exactly 1: predictors 0 and 0
        // give a denominator of 3 and three probabilities of 1/3.
        const double denominator = sum + 1.0;
        for (int k = 0; k < j; ++k) probs[U(k)] = std::exp(eta[U(k)]) / denominator;
        probs[U(j)] = 1.0 / denominator;
    }
    return true;
}

// Needs no failure flag of its own: a failed predictor step is cached already, and probDone is set
// only on success.
bool GLMMNominalScorer::Probabilities(int form) {
    FormCache& c = fvForms[form];
    if (!LinearPredictors(form))
        return false;
    if (!c.probDone) {
        if (!ComputePredProb(c.probs, c.eta, c.sum))
            return false;
        c.probDone = true;
    }
    return true;
}

bool GLMMNominalScorer::ComputePredCat(int& category, const std::vector<double>& probs) {
    if (fNCategories < 2 || static_cast<int>(probs.size()) != fNCategories)
        return false;
    // The tolerance shrinks as categories are added; three categories divide the resolution by 4,
    // about 3.7e-9.
    const double eps = multinomialscoring::kTieResolution / (fNCategories + 1);
    category = multinomialscoring::PredictedCategory(probs, eps, fpDesign, fvTies);
    return category >= 0;
}

// ---- covariance of the linear predictors ----

bool GLMMNominalScorer::Covariance(int form) {
    // The matrix covers the j linear predictors of one form. Standard errors and intervals both
    // read it, so it is computed once per record and form.
    FormCache& c = fvForms[form];
    if (c.covDone)
        return c.covOK;
    c.covDone = true;
    c.covOK = form == kPQL ? ComputePQLPredValEstCovMat(c.cov) : ComputeMQLPredValEstCovMat(c.cov);
    return c.covOK;
}

// Uses the fixed effects alone. The fixed row has the same values for each category and only its
// position in C11 moves, so the sparse entries are enough and no dense row is built.
bool GLMMNominalScorer::ComputeMQLPredValEstCovMat(ReVero_820::AkSymMatrix& cov) {
    const int j = fNCategories - 1;
    if (fpC11 == nullptr || j < 1 || cov.GetNRows() != j || !ExpandRows())
        return false;
    // Sigma_ei = x_e' C11 x_i over the sparse rows at their category offsets.
    const std::size_t n = fvXIndices.size();
    for (int e = 0; e < j; ++e) {
        // Only the lower triangle is filled, since the matrix is symmetric.
        for (int i = 0; i <= e; ++i) {
            double q = 0.0;
            for (std::size_t a = 0; a < n; ++a) {
                const int ia = fvXIndices[a] + e * fPX;
                if (fvXIndices[a] < 0 || ia >= fNFixedParams || fvXValues[a] == 0.0)
                    continue;
                for (std::size_t b = 0; b < n; ++b) {
                    const int ib = fvXIndices[b] + i * fPX;
                    if (fvXIndices[b] < 0 || ib >= fNFixedParams)
                        continue;
                    q += fvXValues[a] * fvXValues[b] * fpC11->GetElem(ia, ib);
                }
            }
            cov.SetElem(e, i, q);
        }
    }
    return true;
}

bool GLMMNominalScorer::ComputePQLPredValEstCovMat(ReVero_820::AkSymMatrix& cov) {
    const int j = fNCategories - 1;
    if (fpC11 == nullptr || j < 1 || cov.GetNRows() != j || !ExpandRows())
        return false;
    // With no non-zero random entry the random terms vanish and the MQL formula gives the same
    // matrix, without needing C21L or C22F.
    bool randomPart = false;
    for (double z : fvZValues) randomPart = randomPart || z != 0.0;
    if (!randomPart || fNRandParamsInSS < 1)
        return ComputeMQLPredValEstCovMat(cov);
    if (fpC21LeftPart == nullptr || fpC22FirstPart == nullptr)
        return false;
    // With u_e = C21L'z_e, C21 = -C21L C11 and C22 = C22F + C21L C11 C21L':
    //   x_e'C11x_i + z_e'C21x_i + z_i'C21x_e + z_e'C22z_i = d_e'C11 d_i + z_e'C22F z_i,
    // d_e = x_e - u_e. Neither C21 nor C22 is ever formed.
    const int p = fNFixedParams;
    // The rows are built by adding and subtracting into the buffer, so leftovers from the previous
    // record must be cleared first.
    std::fill(fvD.begin(), fvD.end(), 0.0);
    for (int e = 0; e < j; ++e) {
        double* d = fvD.data() + U(e) * U(p);
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            const int index = fvXIndices[a] + e * fPX;
            if (fvXIndices[a] >= 0 && index < p)
                d[index] += fvXValues[a];
        }
        if (!scorerparts::SubtractC21LTransposeZ(d, p, *fpC21LeftPart, fvZIndices, fvZValues, e * fPZ))
            return false;
        // Storing C11 d_e for each category means j matrix products; each covariance element below
        // then costs only a dot product of length p.
        scorerparts::MultiplyC11(*fpC11, d, fvCD.data() + U(e) * U(p), p);
    }
    for (int e = 0; e < j; ++e) {
        const double* d = fvD.data() + U(e) * U(p);
        for (int i = 0; i <= e; ++i) {
            const double* cd = fvCD.data() + U(i) * U(p);
            double q = 0.0;
            // Row i of fvCD is ready for each pair because the loop above has filled all rows;
            // this is d_e'C11 d_i, to which the C22F term is added.
            for (int k = 0; k < p; ++k) q += d[k] * cd[k];
            q = scorerparts::AddZC22FZ(q, *fpC22FirstPart, fvZIndices, fvZValues, e * fPZ, i * fPZ);
            cov.SetElem(e, i, q);
        }
    }
    return true;
}

bool GLMMNominalScorer::ComputeEstStdErr(std::vector<double>& se, const ReVero_820::AkSymMatrix& cov) const {
    const int j = fNCategories - 1;
    if (j < 1 || cov.GetNRows() != j)
        return false;
    se.resize(U(j));
    // Rounding can push a variance slightly below zero; clamping it keeps the square root from
    // returning NaN.
    for (int k = 0; k < j; ++k) se[U(k)] = std::sqrt(std::max(0.0, cov.GetElem(k, k)));
    return true;
}

// ---- intervals ----

void GLMMNominalScorer::Gradient(const std::vector<double>& probs, int i) {
    const int j = fNCategories - 1;
    const double pi = probs[U(i)];
    // For probabilities 0.5, 0.3 and 0.2, category 0 gives (0.25, -0.15). The reference category
    // never meets k == i, so it gets the products alone: (-0.10, -0.06).
    for (int k = 0; k < j; ++k) fvGradient[U(k)] = k == i ? pi * (1.0 - pi) : -pi * probs[U(k)];
}

// Applies the delta method: the variance of a probability is g'Cov g, with g its gradient in the
// linear predictors. Each interval is symmetric around the probability before it is cut to the
// range 0 to 1.
bool GLMMNominalScorer::ComputeConfInterval(std::vector<std::pair<double, double>>& pairs,
                                            const std::vector<double>& eta, const std::vector<double>& probs,
                                            const ReVero_820::AkSymMatrix& cov) {
    const int j = fNCategories - 1;
    if (j < 1 || static_cast<int>(eta.size()) != j || static_cast<int>(probs.size()) != fNCategories ||
        cov.GetNRows() != j)
        return false;
    // Categories skipped below keep a missing pair, so the result has one pair per category in any
    // case.
    pairs.assign(U(fNCategories), {AkMV::Missing(), AkMV::Missing()});
    for (int i = 0; i < fNCategories; ++i) {
        const double pi = probs[U(i)];
        if (AkMV::IsMissing(pi) || i >= static_cast<int>(fvIntervalDF.size()))
            continue;
        // Satterthwaite degrees of freedom differ by category and need a percentile each;
        // otherwise the cached one serves all. If SetNDfByResidualMethod has not run, that one is
        // missing and so are the intervals.
        const double t = fpSatterthwaite != nullptr ? Percentile(fvIntervalDF[U(i)]) : fTPercentile;
        if (AkMV::IsMissing(t))
            continue;
        Gradient(probs, i);
        double v = 0.0;
        for (int a = 0; a < j; ++a) {
            const double ga = fvGradient[U(a)];
            v += ga * ga * cov.GetElem(a, a);
            // Off-diagonal terms are doubled because the loop visits each pair once.
            for (int b = 0; b < a; ++b) v += 2.0 * ga * fvGradient[U(b)] * cov.GetElem(a, b);
        }
        const double half = t * std::sqrt(std::max(0.0, v));
        // With a probability of 0.03, t = 1.96 and v = 0.0025, half is 0.098, so the lower end
        // becomes 0 and the upper end 0.128.
        pairs[U(i)].first = std::max(0.0, pi - half);
        pairs[U(i)].second = std::min(1.0, pi + half);
    }
    return true;
}

// Lower and upper limit requests both lead here; the second one reuses the cached inputs and
// writes the same pairs again.
bool GLMMNominalScorer::Intervals(int form, std::vector<std::pair<double, double>>& pairs) {
    FormCache& c = fvForms[form];
    if (!Probabilities(form) || !Covariance(form))
        return false;
    if (fpSatterthwaite != nullptr) {
        if (!DegreesOfFreedom(form))
            return false;
        // An unknown super-subject leaves the intervals of the record as they are.
        if (!c.dfOK)
            return true;
        // fvIntervalDF is shared by both forms, so this form's values must be copied in right
        // before the intervals are computed.
        std::copy(c.df.begin(), c.df.end(), fvIntervalDF.begin());
    }
    return ComputeConfInterval(pairs, c.eta, c.probs, c.cov);
}

// Looks up which super-subject the record belongs to, once per record; a negative index means it
// is not known.
int GLMMNominalScorer::SuperSubjectIndex() {
    if (fbSSIndexDone)
        return fSSIndex;
    fbSSIndexDone = true;
    fSSIndex = fpRecord == nullptr ? -1
                                   : scorerparts::SuperSubjectOf(fpRecord->GetAll(), fpDesign, fvSuperSubjectVars,
                                                                 fvSuperSubjectValues);
    return fSSIndex;
}

// Computes one Satterthwaite value per category from the gradient-weighted design rows. A true
// result with dfOK still false means that the super-subject is unknown, which the caller must tell
// apart from a failure.
bool GLMMNominalScorer::DegreesOfFreedom(int form) {
    FormCache& c = fvForms[form];
    if (c.dfDone)
        return true;
    c.dfDone = true;
    c.dfOK = false;
    if (fpSatterthwaite == nullptr || !Probabilities(form) || !ExpandRows())
        return false;
    // MQL, or a model without random parameters, needs fixed rows only and therefore no
    // super-subject.
    const bool random = form == kPQL && fNRandParamsInSS >= 1;
    int s = 0;
    if (random) {
        s = SuperSubjectIndex();
        if (s < 0)
            return true;
        // The derivative blocks must reach the Satterthwaite object before ComputeDF4XZRow is
        // called below.
        HandOverSatterthwaiteBlocks();
    }
    const int j = fNCategories - 1;
    const int p = fNFixedParams;
    const int r = static_cast<int>(fvDenseM.size());
    for (int i = 0; i < fNCategories; ++i) {
        // L_i = g' (category fixed rows), M_i = g' (category random rows).
        Gradient(c.probs, i);
        bool ok = true;
        for (int e = 0; e < j && ok; ++e) {
            const double g = fvGradient[U(e)];
            for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
                const int index = fvXIndices[a] + e * fPX;
                // An entry outside the parameters stops the computation here, whereas PredValue
                // merely skips it.
                if (fvXIndices[a] < 0 || index >= p) {
                    ok = false;
                    break;
                }
                fvDenseL[U(index)] += g * fvXValues[a];
            }
            for (std::size_t a = 0; random && ok && a < fvZIndices.size(); ++a) {
                const int index = fvZIndices[a] + e * fPZ;
                if (fvZIndices[a] < 0 || index >= r) {
                    ok = false;
                    break;
                }
                fvDenseM[U(index)] += g * fvZValues[a];
            }
        }
        if (ok)
            c.df[U(i)] = random ? fpSatterthwaite->ComputeDF4XZRow(fvDenseL, fvDenseM, s)
                                : fpSatterthwaite->ComputeDF4XRow(fvDenseL);
        // The dense rows are cleared entry by entry for the next category.
        for (int e = 0; e < j; ++e) {
            for (int index : fvXIndices)
                if (index >= 0 && index + e * fPX < p)
                    fvDenseL[U(index + e * fPX)] = 0.0;
            for (int index : fvZIndices)
                if (index >= 0 && index + e * fPZ < r)
                    fvDenseM[U(index + e * fPZ)] = 0.0;
        }
        if (!ok)
            return false;
    }
    // Set only after every category has its value, so a partly filled df vector is not used.
    c.dfOK = true;
    return true;
}

// ---- confidence measures ----

bool GLMMNominalScorer::ComputeConf1(double& out, const std::vector<double>& probs, int index) const {
    return HighestConfidence(out, probs, index);
}

bool GLMMNominalScorer::ComputeConf2(double& out, const std::vector<double>& probs) const {
    return ConfidenceDifference(out, probs);
}

// ---- Score ----

AkStatus GLMMNominalScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    using namespace multinomialscoring;
    // An empty list of score types is an error, as is a record too short for the offset or
    // super-subject variables.
    if (frScoreTypes.empty() || !CopyRecord(record))
        return Failed();
    // Linear predictors and probabilities are only computed here and reach the result through
    // publish; the other quantities are written to out directly.
    auto produce = [this](const Request& request, FormResults& out) {
        const int form = request.form;
        FormCache& c = fvForms[form];
        switch (request.quantity) {
        case kLinearPredictors:
            return LinearPredictors(form);
        case kStdErrors:
            if (!Covariance(form) || !ComputeEstStdErr(c.se, c.cov))
                return false;
            out.stdErrors = c.se;
            return true;
        case kCategory:
        // Both requests store the category; the confidence request then adds the probability of
        // that same category.
        case kConfHighest: {
            int category = -1;
            if (!Probabilities(form) || !ComputePredCat(category, c.probs))
                return false;
            out.category = category;
            return request.quantity != kConfHighest || ComputeConf1(out.confidenceHighest, c.probs, category);
        }
        case kIntervals:
            return Intervals(form, out.intervals);
        case kProbabilities:
            return Probabilities(form);
        case kConfDifference:
            return Probabilities(form) && ComputeConf2(out.confidenceDifference, c.probs);
        case kNotProduced:
            break;
        }
        return true;
    };
    // Copies both forms after each produced type, even a failed one, so predictors that were
    // computed before the failure still reach the result. Nothing clears stats, so members that
    // were not produced keep what the caller passed in.
    auto publish = [this, &stats] {
        for (int form : {kPQL, kMQL}) {
            const FormCache& c = fvForms[form];
            FormResults out = ResultsOf(stats, form);
            if (c.etaOK)
                out.linearPredictors = c.eta;
            if (c.probDone)
                out.probabilities = c.probs;
        }
    };
    // Residuals, propensities, 19 and 21 are not produced for a nominal target.
    return RunRequests(frScoreTypes, stats, produce, publish) ? AkStatus() : Failed();
}

// Shows the dimensions and index settings; the base adds which covariance parts are available and
// the current degrees of freedom.
void GLMMNominalScorer::Display() const {
    using namespace AkDisplay_820;
    DisplayBegin("GLMMNominalScorer");
    DisplayI("Number of categories", fNCategories);
    DisplayI("Fixed entries per row", fNFixedEntries);
    DisplayI("Fixed parameters", fNFixedParams);
    DisplayI("Fixed parameters per category", fPX);
    DisplayI("Random entries per row", fNRandomEntries);
    DisplayI("Random parameters per super-subject", fNRandParamsInSS);
    DisplayI("Random parameters per category", fPZ);
    DisplayI("Super-subjects", fNSuperSubjects);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayIV("Super-subject variables", fvSuperSubjectVars);
    DisplayEnd("GLMMNominalScorer");
}

} // namespace AkGLMM_800
