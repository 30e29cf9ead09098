#ifndef GLMMFIT_SRC_GLMMMULTINOMIALSCORING_H
#define GLMMFIT_SRC_GLMMMULTINOMIALSCORING_H

// Pieces the nominal and the ordinal record scorers share: the predicted category with its
// tolerance and tie-break, the quantity and form a score type asks for, and the members of the
// result record that belong to one form.

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace AkGLMM_800 {
namespace multinomialscoring {

// 2^-26: the relative resolution below which two category probabilities count as equal; the
// scorers divide it by the number of probabilities compared plus one.
constexpr double kTieResolution = 1.4901161193847656e-08;

// The category of the largest of `probs`. Walking the categories in order, a probability within
// eps of the best so far joins the tied list, a larger one starts a new list. Of two or more
// tied categories the one with the largest weighted training count wins (the earliest of equal
// counts; the first when the counts are unknown). `ties` is a work area.
inline int PredictedCategory(const std::vector<double>& probs, double eps,
                             const GLMMCovar_800::GLMMDesignMatrix* design, std::vector<int>& ties) {
    ties.clear();
    if (probs.empty())
        return -1;
    double best = probs[0];
    ties.push_back(0);
    for (std::size_t i = 1; i < probs.size(); ++i) {
        const double p = probs[i];
        if (std::fabs(p - best) < eps) {
            ties.push_back(static_cast<int>(i));
        } else if (p > best) {
            ties.clear();
            ties.push_back(static_cast<int>(i));
            best = p;
        }
    }
    int category = ties.front();
    if (ties.size() < 2 || design == nullptr || design->GetFactorTables() == nullptr)
        return category;
    const ReVero_820::AkFactorCounts::CountList* counts = design->GetFactorTables()->GetDependCountsPtr();
    if (counts == nullptr || counts->size() < probs.size())
        return category;
    double bestCount = (*counts)[static_cast<std::size_t>(category)].first;
    for (std::size_t k = 1; k < ties.size(); ++k) {
        const double count = (*counts)[static_cast<std::size_t>(ties[k])].first;
        if (count > bestCount) {
            bestCount = count;
            category = ties[k];
        }
    }
    return category;
}

// What a score type asks a multinomial scorer for.
enum Quantity : int {
    kNotProduced = 0,   // residuals, propensities, 19, 21: skipped
    kLinearPredictors,
    kStdErrors,
    kCategory,
    kConfHighest,       // the category and its probability
    kIntervals,
    kProbabilities,
    kConfDifference
};

struct Request {
    Quantity quantity;
    int form;           // 0 PQL, 1 MQL, as the scorers' Form
};

inline Request RequestOf(GLMMConst_800::ScoreType type) {
    using namespace GLMMConst_800;
    switch (type) {
    case SCORE_XBPRED: return {kLinearPredictors, 0};
    case SCORE_MQL_XBPRED: return {kLinearPredictors, 1};
    case SCORE_XBSTDERROR: return {kStdErrors, 0};
    case SCORE_MQL_XBSTDERROR: return {kStdErrors, 1};
    case SCORE_MEANPRED: return {kCategory, 0};
    case SCORE_MQL_MEANPRED: return {kCategory, 1};
    case SCORE_CONF_HIGHEST: return {kConfHighest, 0};
    case SCORE_MQL_CONF_HIGHEST: return {kConfHighest, 1};
    case SCORE_CIMEAN_LOWER:
    case SCORE_CIMEAN_UPPER: return {kIntervals, 0};
    case SCORE_MQL_CIMEAN_LOWER:
    case SCORE_MQL_CIMEAN_UPPER: return {kIntervals, 1};
    case SCORE_PROBABILITIES: return {kProbabilities, 0};
    case SCORE_MQL_PROBABILITIES: return {kProbabilities, 1};
    case SCORE_CONF_DIFFERENCE: return {kConfDifference, 0};
    case SCORE_MQL_CONF_DIFFERENCE: return {kConfDifference, 1};
    default: return {kNotProduced, 0};
    }
}

// The members of the result record that hold one form's multinomial scores.
struct FormResults {
    std::vector<double>& linearPredictors;
    std::vector<double>& stdErrors;
    std::vector<double>& probabilities;
    int& category;
    double& confidenceHighest;
    double& confidenceDifference;
    std::vector<std::pair<double, double>>& intervals;
};

inline FormResults ResultsOf(GLMMScoreStats& stats, int form) {
    if (form == 0)
        return {stats.xbPredCat,          stats.xbStdErrorCat,        stats.predProbabilities, stats.predCategory,
                stats.confidenceHighest, stats.confidenceDifference, stats.ciPairs};
    return {stats.mqlXbPredCat,          stats.mqlXbStdErrorCat,        stats.mqlPredProbabilities,
            stats.mqlPredCategory,       stats.mqlConfidenceHighest,    stats.mqlConfidenceDifference,
            stats.mqlCiPairs};
}

// Runs the requested score types in list order; types the scorers do not produce are skipped.
// produce(request, results of the request's form) computes one and answers success; after each
// produced type publish() copies what the record has computed so far (the linear predictors and
// probabilities go to the result whenever they exist). False at the first failure, the results
// of the types before it kept.
template <class Produce, class Publish>
bool RunRequests(const std::vector<GLMMConst_800::ScoreType>& types, GLMMScoreStats& stats, Produce&& produce,
                 Publish&& publish) {
    for (const GLMMConst_800::ScoreType type : types) {
        const Request request = RequestOf(type);
        if (request.quantity == kNotProduced)
            continue;
        FormResults out = ResultsOf(stats, request.form);
        const bool ok = produce(request, out);
        publish();
        if (!ok)
            return false;
    }
    return true;
}

} // namespace multinomialscoring
} // namespace AkGLMM_800

#endif
