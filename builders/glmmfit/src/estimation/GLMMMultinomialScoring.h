#ifndef GLMMFIT_SRC_GLMMMULTINOMIALSCORING_H
#define GLMMFIT_SRC_GLMMMULTINOMIALSCORING_H

// Pieces the nominal and the ordinal record scorers share: the predicted category with its
// tolerance and tie-break, and the two-sided t percentile.

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>
#include <cstddef>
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

// The two-sided t quantile IdfT(c / 2 + 1/2, df) of the confidence level c; missing when df is
// missing or not positive.
inline double TPercentile(double confidenceLevel, double df) {
    using AkCommon_820::AkMV;
    if (AkMV::IsMissing(df) || !(df > 0.0))
        return AkMV::Missing();
    return ReVero_820::AkDistFun::IdfT(confidenceLevel / 2.0 + 0.5, df);
}

} // namespace multinomialscoring
} // namespace AkGLMM_800

#endif
