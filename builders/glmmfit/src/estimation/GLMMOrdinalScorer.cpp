#include "glmmfit/estimation/GLMMOrdinalScorer.h"

#include "GLMMMultinomialScoring.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GLMMConst_800::ScoreType;

namespace {

std::size_t U(int i) { return static_cast<std::size_t>(i); }

AkStatus Failed() { return GLMMStatus::Error(GLMMStatus::kInternalError); }

} // namespace

GLMMOrdinalScorer::GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                                     GLMMAccumStats* accumStats, const std::vector<double>& beta,
                                     const std::vector<double>& gamma, const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : GLMMOrdinalScorer(design, inference != nullptr ? inference->GetFixedPEMatrix() : nullptr,
                        inference != nullptr ? inference->GetC21LeftPart() : nullptr,
                        inference != nullptr ? inference->GetC22FirstPart() : nullptr, accumStats, beta, gamma,
                        settings, scoreTypes, transformed) {}

GLMMOrdinalScorer::GLMMOrdinalScorer(const GLMMCovar_800::GLMMDesignMatrix* design,
                                     const ReVero_820::AkSymMatrix* c11, const ReVero_820::AkRectMatrix* c21LeftPart,
                                     const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart, GLMMAccumStats* accumStats,
                                     const std::vector<double>& beta, const std::vector<double>& gamma,
                                     const GLMMSettings& settings,
                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed)
    : fpDesign(design),
      fpAccumStats(accumStats),
      fpLinkFunc(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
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
      fNRandomEntries(design != nullptr ? design->GetNRandomEffects() : 0),
      fNRandParamsInSS(design != nullptr ? design->GetNRandParamsInSS() : 0),
      fNSuperSubjects(design != nullptr ? design->GetNSuperSubjects() : 0),
      fNThresholds(settings.GetDependentNCategs() - 1),
      fOffset(0.0),
      fOffsetVar(settings.GetOffset()),
      fOffsetValue(AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fbRowsDone(false),
      fbRowsOK(false),
      fbTransformed(transformed),
      fpSatterthwaite(nullptr),
      fbSatterthwaiteBlocksGiven(false),
      fResidualDF(settings.GetDF()),
      fTPercentile(AkMV::Missing()) {
    const int p = fNFixedParams;
    const int r = static_cast<int>(frGamma.size());
    if (c11 != nullptr && c11->GetNRows() == p)
        fpC11 = c11;
    if (r > 0 && c21LeftPart != nullptr && c22FirstPart != nullptr && c21LeftPart->GetNRows() == r &&
        c21LeftPart->GetNCols() == p && c22FirstPart->GetNRows() == r) {
        fpC21LeftPart = c21LeftPart;
        fpC22FirstPart = c22FirstPart;
    }
    if (fNThresholds > 0) {
        const std::size_t j = U(fNThresholds);
        fvThresholdDF.assign(j, fResidualDF);
        fvCategoryProbs.assign(j + 1, 0.0);
        for (FormCache& c : fvForms) {
            c.eta.assign(j, 0.0);
            c.cumulative.assign(j, 0.0);
            c.variance.assign(j, 0.0);
            c.se.assign(j, 0.0);
            c.df.assign(j, AkMV::Missing());
        }
        fvTies.reserve(j + 1);
    }
    fvD.assign(U(std::max(p, 0)), 0.0);
    fvCD.assign(U(std::max(p, 0)), 0.0);
    fvXIndices.reserve(U(std::max(fNFixedEntries, 0)));
    fvXValues.reserve(U(std::max(fNFixedEntries, 0)));
    fvXjIndices.reserve(U(std::max(fNFixedEntries, 0)));
    fvZIndices.reserve(U(std::max(fNRandomEntries, 0)));
    fvZValues.reserve(U(std::max(fNRandomEntries, 0)));
}

GLMMOrdinalScorer::~GLMMOrdinalScorer() = default;

void GLMMOrdinalScorer::SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite) {
    fpSatterthwaite = satterthwaite;
    fbSatterthwaiteBlocksGiven = false;
}

double GLMMOrdinalScorer::SetNDfByResidualMethod(double df) {
    fResidualDF = df;
    std::fill(fvThresholdDF.begin(), fvThresholdDF.end(), df);
    fTPercentile = Percentile(df);
    return fTPercentile;
}

double GLMMOrdinalScorer::Percentile(double df) const {
    return multinomialscoring::TPercentile(frSettings.GetConfidenceLevel(), df);
}

double GLMMOrdinalScorer::Inverse(double eta) const {
    if (!fpLinkFunc || AkMV::IsMissing(eta))
        return AkMV::Missing();
    return fpLinkFunc->GetInverseValue(eta, nullptr);
}

// ---- per record ----

bool GLMMOrdinalScorer::CopyRecord(const AkCommon_820::Record& record) {
    fpRecord = &record;
    fbRowsDone = false;
    fbRowsOK = false;
    for (FormCache& c : fvForms) {
        c.etaDone = c.etaOK = false;
        c.cumDone = false;
        c.catDone = false;
        c.varDone = c.varOK = false;
        c.dfDone = c.dfOK = false;
        c.category = -1;
    }
    if (record.GetAll() == nullptr || fOffsetVar >= record.Size())
        return false;
    fOffset = fOffsetVar >= 0 ? record.GetAll()[fOffsetVar] : fOffsetValue;
    return true;
}

bool GLMMOrdinalScorer::ExpandRows() {
    if (fbRowsDone)
        return fbRowsOK;
    fbRowsDone = true;
    fbRowsOK = false;
    if (fpDesign == nullptr || fpRecord == nullptr || fNThresholds < 1)
        return false;
    const double* values = fpRecord->GetAll();
    // The row of threshold 0: the threshold's parameter first, the effects with the sign of the
    // cumulative model; the other thresholds differ only in the first index.
    if (!fpDesign->ExpandRowX(values, fvXIndices, fvXValues, fbTransformed, 0) || fvXIndices.empty() ||
        static_cast<int>(fvXIndices.size()) != fNFixedEntries)
        return false;
    if (!fpDesign->ExpandRowZ(values, fvZIndices, fvZValues, false, 0) ||
        static_cast<int>(fvZIndices.size()) != fNRandomEntries)
        return false;
    fbRowsOK = true;
    return true;
}

bool GLMMOrdinalScorer::ComputePQLPredValue(std::vector<double>& eta) {
    if (static_cast<int>(frBeta.size()) != fNFixedParams ||
        static_cast<int>(frGamma.size()) != fNSuperSubjects * fNRandParamsInSS || !ExpandRows())
        return false;
    double random = 0.0;
    for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
        const int index = fvZIndices[a];
        if (index >= 0 && U(index) < frGamma.size())
            random += frGamma[U(index)] * fvZValues[a];
    }
    if (!ComputeMQLPredValue(eta))
        return false;
    for (double& e : eta) e += random;
    return true;
}

bool GLMMOrdinalScorer::ComputeMQLPredValue(std::vector<double>& eta) {
    if (static_cast<int>(frBeta.size()) != fNFixedParams || !ExpandRows())
        return false;
    // The effects' part is the same for every threshold.
    double effects = fOffset;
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

bool GLMMOrdinalScorer::LinearPredictors(int form) {
    FormCache& c = fvForms[form];
    if (c.etaDone)
        return c.etaOK;
    c.etaDone = true;
    c.etaOK = form == kPQL ? ComputePQLPredValue(c.eta) : ComputeMQLPredValue(c.eta);
    return c.etaOK;
}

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
    const double eps = multinomialscoring::kTieResolution / (fNThresholds + 2);
    category = multinomialscoring::PredictedCategory(fvCategoryProbs, eps, fpDesign, fvTies);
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
    FormCache& c = fvForms[form];
    if (c.varDone)
        return c.varOK;
    c.varDone = true;
    c.varOK = false;
    if (fpC11 == nullptr || !ExpandRows())
        return false;
    const int p = fNFixedParams;
    bool randomPart = false;
    if (form == kPQL && fNRandParamsInSS >= 1)
        for (double z : fvZValues) randomPart = randomPart || z != 0.0;
    if (randomPart && (fpC21LeftPart == nullptr || fpC22FirstPart == nullptr))
        return false;
    // d = the effects' part of the row minus u, u = C21L'z (PQL). The row of threshold j is d
    // plus x0 at parameter j, so with w = C11 d:
    //   Sigma_jj = d'w + 2 x0 w_j + x0^2 C11_jj + z'C22F z,
    // which is x_j'C11x_j + 2 z'C21x_j + z'C22z for C21 = -C21L C11, C22 = C22F + C21L C11 C21L'.
    std::fill(fvD.begin(), fvD.end(), 0.0);
    for (std::size_t a = 1; a < fvXIndices.size(); ++a) {
        const int index = fvXIndices[a];
        if (index >= 0 && index < p)
            fvD[U(index)] += fvXValues[a];
    }
    double zc22z = 0.0;
    if (randomPart) {
        const int r = fpC21LeftPart->GetNRows();
        for (std::size_t a = 0; a < fvZIndices.size(); ++a) {
            const double z = fvZValues[a];
            if (z == 0.0)
                continue;
            if (fvZIndices[a] < 0 || fvZIndices[a] >= r)
                return false;
            const double* c21l = fpC21LeftPart->GetRowPtr(fvZIndices[a]);
            for (int k = 0; k < p; ++k) fvD[U(k)] -= z * c21l[k];
            for (std::size_t b = 0; b < fvZIndices.size(); ++b)
                zc22z += z * fvZValues[b] * fpC22FirstPart->GetElem(fvZIndices[a], fvZIndices[b]);
        }
    }
    double dcd = 0.0;
    for (int k = 0; k < p; ++k) {
        double s = 0.0;
        for (int l = 0; l < p; ++l) s += fpC11->GetElem(k, l) * fvD[U(l)];
        fvCD[U(k)] = s;
        dcd += fvD[U(k)] * s;
    }
    const double x0 = fvXValues[0];
    for (int j = 0; j < fNThresholds; ++j) {
        if (j >= p)
            return false;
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
    for (std::size_t j = 0; j < c.variance.size(); ++j) c.se[j] = std::sqrt(std::max(0.0, c.variance[j]));
    return true;
}

bool GLMMOrdinalScorer::ComputeConfInterval(std::vector<std::pair<double, double>>& pairs,
                                            const std::vector<double>& eta, const std::vector<double>& se) {
    const int j = fNThresholds;
    if (j < 1 || static_cast<int>(eta.size()) != j || static_cast<int>(se.size()) != j)
        return false;
    pairs.assign(U(j), {AkMV::Missing(), AkMV::Missing()});
    for (int k = 0; k < j && k < static_cast<int>(fvThresholdDF.size()); ++k) {
        const double t = fpSatterthwaite != nullptr ? Percentile(fvThresholdDF[U(k)]) : fTPercentile;
        if (AkMV::IsMissing(t))
            continue;
        const double lower = Inverse(eta[U(k)] - t * se[U(k)]);
        const double upper = Inverse(eta[U(k)] + t * se[U(k)]);
        if (!AkMV::IsMissing(lower))
            pairs[U(k)].first = std::max(0.0, lower);
        if (!AkMV::IsMissing(upper))
            pairs[U(k)].second = std::min(1.0, upper);
    }
    return true;
}

void GLMMOrdinalScorer::HandOverSatterthwaiteBlocks() {
    if (fbSatterthwaiteBlocksGiven || fpAccumStats == nullptr || fpAccumStats->GetGInverse() == nullptr ||
        fpC21LeftPart == nullptr || fpC22FirstPart == nullptr)
        return;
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

bool GLMMOrdinalScorer::DegreesOfFreedom(int form) {
    FormCache& c = fvForms[form];
    if (c.dfDone)
        return c.dfOK;
    c.dfDone = true;
    c.dfOK = false;
    if (fpSatterthwaite == nullptr || !ExpandRows())
        return false;
    const bool random = form == kPQL && fNRandParamsInSS >= 1;
    if (random)
        HandOverSatterthwaiteBlocks();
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
        std::copy(c.df.begin(), c.df.end(), fvThresholdDF.begin());
    }
    return ComputeConfInterval(pairs, c.eta, c.se);
}

// ---- confidence measures ----

bool GLMMOrdinalScorer::ComputeConf1(double& out, const std::vector<double>& pi, int index) const {
    if (static_cast<int>(pi.size()) != fNThresholds + 1 || index < 0 || index > fNThresholds)
        return false;
    out = pi[U(index)];
    return true;
}

bool GLMMOrdinalScorer::ComputeConf2(double& out, const std::vector<double>& pi) const {
    if (fNThresholds < 1 || static_cast<int>(pi.size()) != fNThresholds + 1)
        return false;
    double first = 0.0;
    double second = 0.0;
    ReVero_820::AkMathFun::FindTwoLargest(pi, first, second);
    out = first - second;
    return true;
}

// ---- Score ----

AkStatus GLMMOrdinalScorer::Score(const AkCommon_820::Record& record, GLMMScoreStats& stats) {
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
            ok = StdErrors(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_XBSTDERROR:
            ok = StdErrors(kMQL);
            break;
        case GLMMConst_800::SCORE_MEANPRED:
            ok = Category(kPQL);
            if (ok)
                stats.predCategory = pql.category;
            break;
        case GLMMConst_800::SCORE_MQL_MEANPRED:
            ok = Category(kMQL);
            if (ok)
                stats.mqlPredCategory = mql.category;
            break;
        case GLMMConst_800::SCORE_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_CIMEAN_UPPER:
            ok = Intervals(kPQL, stats.ciPairs);
            break;
        case GLMMConst_800::SCORE_MQL_CIMEAN_LOWER:
        case GLMMConst_800::SCORE_MQL_CIMEAN_UPPER:
            ok = Intervals(kMQL, stats.mqlCiPairs);
            break;
        case GLMMConst_800::SCORE_PROBABILITIES:
            ok = Cumulative(kPQL);
            break;
        case GLMMConst_800::SCORE_MQL_PROBABILITIES:
            ok = Cumulative(kMQL);
            break;
        // Each confidence measure derives the category probabilities of its own form again: the
        // scratch vector may hold those of the other form from an earlier request.
        case GLMMConst_800::SCORE_CONF_HIGHEST:
            ok = Category(kPQL) && DeriveCategoryProbs(pql.cumulative, fvCategoryProbs) &&
                 ComputeConf1(stats.confidenceHighest, fvCategoryProbs, pql.category);
            if (pql.catDone)
                stats.predCategory = pql.category;
            break;
        case GLMMConst_800::SCORE_MQL_CONF_HIGHEST:
            ok = Category(kMQL) && DeriveCategoryProbs(mql.cumulative, fvCategoryProbs) &&
                 ComputeConf1(stats.mqlConfidenceHighest, fvCategoryProbs, mql.category);
            if (mql.catDone)
                stats.mqlPredCategory = mql.category;
            break;
        case GLMMConst_800::SCORE_CONF_DIFFERENCE:
            ok = Cumulative(kPQL) && DeriveCategoryProbs(pql.cumulative, fvCategoryProbs) &&
                 ComputeConf2(stats.confidenceDifference, fvCategoryProbs);
            break;
        case GLMMConst_800::SCORE_MQL_CONF_DIFFERENCE:
            ok = Cumulative(kMQL) && DeriveCategoryProbs(mql.cumulative, fvCategoryProbs) &&
                 ComputeConf2(stats.mqlConfidenceDifference, fvCategoryProbs);
            break;
        default:
            // Residuals, propensities, 19 and 21 are not produced for an ordinal target.
            continue;
        }
        // Linear predictors, standard errors and cumulative probabilities go to the result
        // whenever they exist.
        if (pql.etaOK)
            stats.xbPredCat = pql.eta;
        if (mql.etaOK)
            stats.mqlXbPredCat = mql.eta;
        if (pql.varOK)
            stats.xbStdErrorCat = pql.se;
        if (mql.varOK)
            stats.mqlXbStdErrorCat = mql.se;
        if (pql.cumDone)
            stats.predProbabilities = pql.cumulative;
        if (mql.cumDone)
            stats.mqlPredProbabilities = mql.cumulative;
        if (!ok)
            return Failed();
    }
    return AkStatus();
}

void GLMMOrdinalScorer::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMOrdinalScorer display begin");
    DisplayI("Number of score types", static_cast<int>(frScoreTypes.size()));
    DisplayI("Number of thresholds", fNThresholds);
    DisplayI("Fixed entries per row", fNFixedEntries);
    DisplayI("Fixed parameters", fNFixedParams);
    DisplayI("Random entries per row", fNRandomEntries);
    DisplayI("Random parameters per super-subject", fNRandParamsInSS);
    DisplayI("Super-subjects", fNSuperSubjects);
    DisplayI("Offset variable", fOffsetVar);
    DisplayD("Offset value", fOffsetValue);
    DisplayB("Link available", fpLinkFunc != nullptr);
    DisplayB("C11 available", fpC11 != nullptr);
    DisplayB("C21 and C22 parts available", fpC21LeftPart != nullptr);
    DisplayB("Satterthwaite", fpSatterthwaite != nullptr);
    DisplayD("Residual degrees of freedom", fResidualDF);
    DisplayD("t percentile", fTPercentile);
    DisplayText(1L, "GLMMOrdinalScorer display end");
}

} // namespace AkGLMM_800
