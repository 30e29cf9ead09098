#include "glmmfit/estimation/GLMMNominalScorer.h"

#include "GLMMMultinomialScoring.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GLMMConst_800::ScoreType;

namespace {

std::size_t U(int i) { return static_cast<std::size_t>(i); }

AkStatus Failed() { return GLMMStatus::Error(GLMMStatus::kInternalError); }

bool IntegerPart(double v, int& out) {
    if (AkMV::IsMissing(v) || !std::isfinite(v) || v < static_cast<double>(std::numeric_limits<int>::min()) ||
        v > static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

GLMMNominalScorer::GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                                     GLMMAccumStats* accumStats, const std::vector<double>& beta,
                                     const std::vector<double>& gamma, const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMNominalScorer(design, inference != nullptr ? inference->GetFixedPEMatrix() : nullptr,
                        inference != nullptr ? inference->GetC21LeftPart() : nullptr,
                        inference != nullptr ? inference->GetC22FirstPart() : nullptr, accumStats, beta, gamma,
                        settings, scoreTypes, transformed) {}

GLMMNominalScorer::GLMMNominalScorer(const GLMMCovar_800::GLMMDesignMatrix* design,
                                     const ReVero_820::AkSymMatrix* c11, const ReVero_820::AkRectMatrix* c21LeftPart,
                                     const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart, GLMMAccumStats* accumStats,
                                     const std::vector<double>& beta, const std::vector<double>& gamma,
                                     const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : fpDesign(design),
      fpAccumStats(accumStats),
      frSettings(settings),
      frScoreTypes(scoreTypes),
      frBeta(beta),
      frGamma(gamma),
      fpC11(nullptr),
      fpC21LeftPart(nullptr),
      fpC22FirstPart(nullptr),
      fpRecord(nullptr),
      fNFixedEntries(design != nullptr ? design->GetNFixedEffects() : 0),
      fNFixedParams(design != nullptr ? design->GetNFixedParameters() : 0),
      fPX(0),
      fNRandomEntries(design != nullptr ? design->GetNRandomEffects() : 0),
      fNRandParamsInSS(design != nullptr ? design->GetNRandParamsInSS() : 0),
      fPZ(0),
      fNSuperSubjects(design != nullptr ? design->GetNSuperSubjects() : 0),
      fNCategories(settings.GetDependentNCategs()),
      fOffset(0.0),
      fOffsetVar(settings.GetOffset()),
      fOffsetValue(AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fbRowsDone(false),
      fbRowsOK(false),
      fbTransformed(transformed),
      fSSIndex(-1),
      fbSSIndexDone(false),
      fpSatterthwaite(nullptr),
      fbSatterthwaiteBlocksGiven(false),
      fResidualDF(settings.GetDF()),
      fTPercentile(AkMV::Missing()) {
    settings.GetSuperSubjects(fvSuperSubjectVars);
    fvSuperSubjectValues.assign(fvSuperSubjectVars.size(), 0);
    const int p = fNFixedParams;
    const int r = static_cast<int>(frGamma.size());
    if (c11 != nullptr && c11->GetNRows() == p)
        fpC11 = c11;
    if (r > 0 && c21LeftPart != nullptr && c22FirstPart != nullptr && c21LeftPart->GetNRows() == r &&
        c21LeftPart->GetNCols() == p && c22FirstPart->GetNRows() == r) {
        fpC21LeftPart = c21LeftPart;
        fpC22FirstPart = c22FirstPart;
    }
    if (fNCategories >= 2) {
        const int j = fNCategories - 1;
        fPX = fNFixedParams / j;
        fPZ = fNRandParamsInSS / j;
        fvCategoryDF.assign(U(fNCategories), fResidualDF);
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
        fvTies.reserve(U(fNCategories));
    }
    fvDenseL.assign(U(std::max(p, 0)), 0.0);
    fvDenseM.assign(U(r), 0.0);
    fvXIndices.reserve(U(std::max(fNFixedEntries, 0)));
    fvXValues.reserve(U(std::max(fNFixedEntries, 0)));
    fvZIndices.reserve(U(std::max(fNRandomEntries, 0)));
    fvZValues.reserve(U(std::max(fNRandomEntries, 0)));
}

GLMMNominalScorer::~GLMMNominalScorer() = default;

void GLMMNominalScorer::SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite) {
    fpSatterthwaite = satterthwaite;
    fbSatterthwaiteBlocksGiven = false;
}

double GLMMNominalScorer::SetNDfByResidualMethod(double df) {
    fResidualDF = df;
    std::fill(fvCategoryDF.begin(), fvCategoryDF.end(), df);
    fTPercentile = Percentile(df);
    return fTPercentile;
}

double GLMMNominalScorer::Percentile(double df) const {
    return multinomialscoring::TPercentile(frSettings.GetConfidenceLevel(), df);
}

// ---- per record ----

bool GLMMNominalScorer::CopyRecord(const AkCommon_820::Record& record) {
    fpRecord = &record;
    fbRowsDone = false;
    fbRowsOK = false;
    fbSSIndexDone = false;
    for (FormCache& c : fvForms) {
        c.etaDone = c.etaOK = false;
        c.probDone = false;
        c.covDone = c.covOK = false;
        c.dfDone = c.dfOK = false;
    }
    if (record.GetAll() == nullptr || fOffsetVar >= record.Size())
        return false;
    for (int v : fvSuperSubjectVars)
        if (v >= record.Size())
            return false;
    fOffset = fOffsetVar >= 0 ? record.GetAll()[fOffsetVar] : fOffsetValue;
    return true;
}

bool GLMMNominalScorer::ExpandRows() {
    if (fbRowsDone)
        return fbRowsOK;
    fbRowsDone = true;
    fbRowsOK = false;
    if (fpDesign == nullptr || fpRecord == nullptr || fNCategories < 2)
        return false;
    const double* values = fpRecord->GetAll();
    if (!fpDesign->ExpandRowX(values, fvXIndices, fvXValues, fbTransformed, 0) ||
        static_cast<int>(fvXIndices.size()) != fNFixedEntries)
        return false;
    if (!fpDesign->ExpandRowZ(values, fvZIndices, fvZValues, false, 0) ||
        static_cast<int>(fvZIndices.size()) != fNRandomEntries)
        return false;
    fbRowsOK = true;
    return true;
}

bool GLMMNominalScorer::LinearPredictors(int form) {
    FormCache& c = fvForms[form];
    if (c.etaDone)
        return c.etaOK;
    c.etaDone = true;
    c.etaOK = form == kPQL ? ComputePQLPredValue(c.eta, c.sum) : ComputeMQLPredValue(c.eta, c.sum);
    return c.etaOK;
}

bool GLMMNominalScorer::ComputePQLPredValue(std::vector<double>& eta, double& sum) {
    if (static_cast<int>(frBeta.size()) != fNFixedParams ||
        static_cast<int>(frGamma.size()) != fNSuperSubjects * fNRandParamsInSS || !ExpandRows())
        return false;
    const int j = fNCategories - 1;
    eta.resize(U(j));
    double m = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < j; ++k) {
        double e = fOffset;
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            const int index = fvXIndices[a] + k * fPX;
            if (fvXIndices[a] >= 0 && index < fNFixedParams)
                e += frBeta[U(index)] * fvXValues[a];
        }
        for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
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
    for (double e : eta) s += m > 0.0 ? std::exp(e - m) : std::exp(e);
    sum = s;
    return true;
}

bool GLMMNominalScorer::ComputeMQLPredValue(std::vector<double>& eta, double& sum) {
    if (static_cast<int>(frBeta.size()) != fNFixedParams ||
        static_cast<int>(frGamma.size()) != fNSuperSubjects * fNRandParamsInSS || !ExpandRows())
        return false;
    const int j = fNCategories - 1;
    eta.resize(U(j));
    double m = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < j; ++k) {
        double e = fOffset;
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            const int index = fvXIndices[a] + k * fPX;
            if (fvXIndices[a] >= 0 && index < fNFixedParams)
                e += frBeta[U(index)] * fvXValues[a];
        }
        eta[U(k)] = e;
        m = std::max(m, e);
    }
    double s = 0.0;
    for (double e : eta) s += m > 0.0 ? std::exp(e - m) : std::exp(e);
    sum = s;
    return true;
}

bool GLMMNominalScorer::ComputePredProb(std::vector<double>& probs, const std::vector<double>& eta,
                                        double sum) const {
    const int j = fNCategories - 1;
    if (j < 1 || static_cast<int>(eta.size()) != j)
        return false;
    const double m = *std::max_element(eta.begin(), eta.end());
    probs.resize(U(fNCategories));
    if (m > 0.0) {
        const double reference = std::exp(-m);
        const double denominator = sum + reference;
        for (int k = 0; k < j; ++k) probs[U(k)] = std::exp(eta[U(k)] - m) / denominator;
        probs[U(j)] = reference / denominator;
    } else {
        const double denominator = sum + 1.0;
        for (int k = 0; k < j; ++k) probs[U(k)] = std::exp(eta[U(k)]) / denominator;
        probs[U(j)] = 1.0 / denominator;
    }
    return true;
}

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
    const double eps = multinomialscoring::kTieResolution / (fNCategories + 1);
    category = multinomialscoring::PredictedCategory(probs, eps, fpDesign, fvTies);
    return category >= 0;
}

// ---- covariance of the linear predictors ----

bool GLMMNominalScorer::Covariance(int form) {
    FormCache& c = fvForms[form];
    if (c.covDone)
        return c.covOK;
    c.covDone = true;
    c.covOK = form == kPQL ? ComputePQLPredValEstCovMat(c.cov) : ComputeMQLPredValEstCovMat(c.cov);
    return c.covOK;
}

bool GLMMNominalScorer::ComputeMQLPredValEstCovMat(ReVero_820::AkSymMatrix& cov) {
    const int j = fNCategories - 1;
    if (fpC11 == nullptr || j < 1 || cov.GetNRows() != j || !ExpandRows())
        return false;
    // Sigma_ei = x_e' C11 x_i over the sparse rows at their category offsets.
    const std::size_t n = fvXIndices.size();
    for (int e = 0; e < j; ++e) {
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
    const int r = fpC21LeftPart->GetNRows();
    std::fill(fvD.begin(), fvD.end(), 0.0);
    for (int e = 0; e < j; ++e) {
        double* d = fvD.data() + U(e) * U(p);
        for (std::size_t a = 0; a < fvXIndices.size(); ++a) {
            const int index = fvXIndices[a] + e * fPX;
            if (fvXIndices[a] >= 0 && index < p)
                d[index] += fvXValues[a];
        }
        for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
            const int row = fvZIndices[a] + e * fPZ;
            const double z = fvZValues[a];
            if (z == 0.0)
                continue;
            if (fvZIndices[a] < 0 || row >= r)
                return false;
            const double* c21l = fpC21LeftPart->GetRowPtr(row);
            for (int k = 0; k < p; ++k) d[k] -= z * c21l[k];
        }
        double* cd = fvCD.data() + U(e) * U(p);
        for (int k = 0; k < p; ++k) {
            double s = 0.0;
            for (int l = 0; l < p; ++l) s += fpC11->GetElem(k, l) * d[l];
            cd[k] = s;
        }
    }
    for (int e = 0; e < j; ++e) {
        const double* d = fvD.data() + U(e) * U(p);
        for (int i = 0; i <= e; ++i) {
            const double* cd = fvCD.data() + U(i) * U(p);
            double q = 0.0;
            for (int k = 0; k < p; ++k) q += d[k] * cd[k];
            for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
                if (fvZValues[a] == 0.0)
                    continue;
                const int ra = fvZIndices[a] + e * fPZ;
                for (std::size_t b = 0; b < fvZIndices.size(); ++b) {
                    if (fvZValues[b] == 0.0)
                        continue;
                    q += fvZValues[a] * fvZValues[b] * fpC22FirstPart->GetElem(ra, fvZIndices[b] + i * fPZ);
                }
            }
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
    for (int k = 0; k < j; ++k) se[U(k)] = std::sqrt(std::max(0.0, cov.GetElem(k, k)));
    return true;
}

// ---- intervals ----

void GLMMNominalScorer::Gradient(const std::vector<double>& probs, int i) {
    const int j = fNCategories - 1;
    const double pi = probs[U(i)];
    for (int k = 0; k < j; ++k) fvGradient[U(k)] = k == i ? pi * (1.0 - pi) : -pi * probs[U(k)];
}

bool GLMMNominalScorer::ComputeConfInterval(std::vector<std::pair<double, double>>& pairs,
                                            const std::vector<double>& eta, const std::vector<double>& probs,
                                            const ReVero_820::AkSymMatrix& cov) {
    const int j = fNCategories - 1;
    if (j < 1 || static_cast<int>(eta.size()) != j || static_cast<int>(probs.size()) != fNCategories ||
        cov.GetNRows() != j)
        return false;
    pairs.assign(U(fNCategories), {AkMV::Missing(), AkMV::Missing()});
    for (int i = 0; i < fNCategories; ++i) {
        const double pi = probs[U(i)];
        if (AkMV::IsMissing(pi) || i >= static_cast<int>(fvCategoryDF.size()))
            continue;
        const double t = fpSatterthwaite != nullptr ? Percentile(fvCategoryDF[U(i)]) : fTPercentile;
        if (AkMV::IsMissing(t))
            continue;
        Gradient(probs, i);
        double v = 0.0;
        for (int a = 0; a < j; ++a) {
            const double ga = fvGradient[U(a)];
            v += ga * ga * cov.GetElem(a, a);
            for (int b = 0; b < a; ++b) v += 2.0 * ga * fvGradient[U(b)] * cov.GetElem(a, b);
        }
        const double half = t * std::sqrt(std::max(0.0, v));
        pairs[U(i)].first = std::max(0.0, pi - half);
        pairs[U(i)].second = std::min(1.0, pi + half);
    }
    return true;
}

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
        std::copy(c.df.begin(), c.df.end(), fvCategoryDF.begin());
    }
    return ComputeConfInterval(pairs, c.eta, c.probs, c.cov);
}

int GLMMNominalScorer::SuperSubjectIndex() {
    if (fbSSIndexDone)
        return fSSIndex;
    fbSSIndexDone = true;
    fSSIndex = -1;
    if (fpRecord == nullptr || fpDesign == nullptr || fpDesign->GetFactorTables() == nullptr)
        return fSSIndex;
    if (fvSuperSubjectVars.empty()) {
        fSSIndex = 0;
        return fSSIndex;
    }
    const double* values = fpRecord->GetAll();
    for (std::size_t k = 0; k < fvSuperSubjectVars.size(); ++k)
        if (!IntegerPart(values[fvSuperSubjectVars[k]], fvSuperSubjectValues[k]))
            return fSSIndex;
    fSSIndex = fpDesign->GetFactorTables()->GetSSIndex(fvSuperSubjectValues);
    return fSSIndex;
}

void GLMMNominalScorer::HandOverSatterthwaiteBlocks() {
    if (fbSatterthwaiteBlocksGiven || fpAccumStats == nullptr || fpAccumStats->GetGInverse() == nullptr ||
        fpC21LeftPart == nullptr || fpC22FirstPart == nullptr)
        return;
    // The calculator reads the residual-parameter blocks as plain pointers; the lists live as
    // long as the scorer.
    fvvWZXDeriv.clear();
    for (const auto& perSubject : fpAccumStats->GetWZXDeriv4RParams()) {
        fvvWZXDeriv.emplace_back();
        for (const auto& m : perSubject) fvvWZXDeriv.back().push_back(m.get());
    }
    fvvWZZDeriv.clear();
    for (const auto& perSubject : fpAccumStats->GetWZZDeriv4RParams()) {
        fvvWZZDeriv.emplace_back();
        for (const auto& m : perSubject) fvvWZZDeriv.back().push_back(m.get());
    }
    fpSatterthwaite->SetAdditionalInfo(frGamma, *fpAccumStats->GetGInverse(), *fpC21LeftPart, *fpC22FirstPart,
                                       fpAccumStats->GetNZDerivGBlk(), fvvWZXDeriv, fvvWZZDeriv);
    fbSatterthwaiteBlocksGiven = true;
}

bool GLMMNominalScorer::DegreesOfFreedom(int form) {
    FormCache& c = fvForms[form];
    if (c.dfDone)
        return true;
    c.dfDone = true;
    c.dfOK = false;
    if (fpSatterthwaite == nullptr || !Probabilities(form) || !ExpandRows())
        return false;
    const bool random = form == kPQL && fNRandParamsInSS >= 1;
    int s = 0;
    if (random) {
        s = SuperSubjectIndex();
        if (s < 0)
            return true;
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
    c.dfOK = true;
    return true;
}

// ---- confidence measures ----

bool GLMMNominalScorer::ComputeConf1(double& out, const std::vector<double>& probs, int index) const {
    if (static_cast<int>(probs.size()) != fNCategories || index < 0 || index >= fNCategories)
        return false;
    out = probs[U(index)];
    return true;
}

bool GLMMNominalScorer::ComputeConf2(double& out, const std::vector<double>& probs) const {
    if (fNCategories < 2 || static_cast<int>(probs.size()) != fNCategories)
        return false;
    double first = 0.0;
    double second = 0.0;
    ReVero_820::AkMathFun::FindTwoLargest(probs, first, second);
    out = first - second;
    return true;
}

// ---- Score ----

AkStatus GLMMNominalScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
    if (frScoreTypes.empty() || !CopyRecord(record))
        return Failed();
    FormCache& pql = fvForms[kPQL];
    FormCache& mql = fvForms[kMQL];
    for (const ScoreType type : frScoreTypes) {
        bool ok = true;
        switch (type) {
        case GLMMConst_800::SCORE_XBPRED:
            ok = LinearPredictors(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_XBPRED:
            ok = LinearPredictors(kMQL);
            break;
        case GLMMConst_800::SCORE_XBSTDERROR:
            ok = Covariance(kPQL) && ComputeEstStdErr(pql.se, pql.cov);
            if (ok)
                stats.xbStdErrorCat = pql.se;
            break;
        case GLMMConst_800::SCORE_MQL_XBSTDERROR:
            ok = Covariance(kMQL) && ComputeEstStdErr(mql.se, mql.cov);
            if (ok)
                stats.mqlXbStdErrorCat = mql.se;
            break;
        case GLMMConst_800::SCORE_MEANPRED:
        case GLMMConst_800::SCORE_CONF_HIGHEST: {
            int category = -1;
            ok = Probabilities(kPQL) && ComputePredCat(category, pql.probs);
            if (ok)
                stats.predCategory = category;
            if (ok && type == GLMMConst_800::SCORE_CONF_HIGHEST)
                ok = ComputeConf1(stats.confidenceHighest, pql.probs, category);
            break;
        }
        case GLMMConst_800::SCORE_MQL_MEANPRED:
        case GLMMConst_800::SCORE_MQL_CONF_HIGHEST: {
            int category = -1;
            ok = Probabilities(kMQL) && ComputePredCat(category, mql.probs);
            if (ok)
                stats.mqlPredCategory = category;
            if (ok && type == GLMMConst_800::SCORE_MQL_CONF_HIGHEST)
                ok = ComputeConf1(stats.mqlConfidenceHighest, mql.probs, category);
            break;
        }
        case GLMMConst_800::SCORE_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_CIMEAN_UPPER:
            ok = Intervals(kPQL, stats.ciPairs);
            break;
        case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER:
            ok = Intervals(kMQL, stats.mqlCiPairs);
            break;
        case GLMMConst_800::SCORE_PROBABILITIES:
            ok = Probabilities(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_PROBABILITIES:
            ok = Probabilities(kMQL);
            break;
        case GLMMConst_800::SCORE_CONF_DIFFERENCE:
            ok = Probabilities(kPQL) && ComputeConf2(stats.confidenceDifference, pql.probs);
            break;
        case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE:
            ok = Probabilities(kMQL) && ComputeConf2(stats.mqlConfidenceDifference, mql.probs);
            break;
        default:
            // Residuals, propensities, 19 and 21 are not produced for a nominal target.
            continue;
        }
        // The linear predictors and probabilities go to the result whenever they exist.
        if (pql.etaOK)
            stats.xbPredCat = pql.eta;
        if (mql.etaOK)
            stats.mqlXbPredCat = mql.eta;
        if (pql.probDone)
            stats.predProbabilities = pql.probs;
        if (mql.probDone)
            stats.mqlPredProbabilities = mql.probs;
        if (!ok)
            return Failed();
    }
    return AkStatus();
}

void GLMMNominalScorer::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMNominalScorer display begin");
    DisplayI("Number of score types", static_cast<int>(frScoreTypes.size()));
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
    DisplayB("C11 available", fpC11 != nullptr);
    DisplayB("C21 and C22 parts available", fpC21LeftPart != nullptr);
    DisplayB("Satterthwaite", fpSatterthwaite != nullptr);
    DisplayD("Residual degrees of freedom", fResidualDF);
    DisplayD("t percentile", fTPercentile);
    DisplayText(1L, "GLMMNominalScorer display end");
}

} // namespace AkGLMM_800
