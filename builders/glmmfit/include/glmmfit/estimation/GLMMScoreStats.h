#ifndef GLMMFIT_GLMMSCORESTATS_H
#define GLMMFIT_GLMMSCORESTATS_H

#include <utility>
#include <vector>

namespace AkGLMM_800 {

/// The scores of one record, as the mixed-model scorers fill them: the conditional (PQL) and
/// the marginal (MQL) form of every quantity. A scorer writes only the members of the score
/// types it was asked for; the caller resets the record before each record, so every other
/// member keeps its reset value (missing, -1 for the categories). The record does not know the
/// target type: the reader picks the member by score type and distribution. The scalar members
/// serve every target that is neither nominal nor ordinal; the vectors and pairs serve the
/// multinomial targets, whose scorers size them.
struct GLMMScoreStats {
    GLMMScoreStats();

    /// Members 1 to 24 missing, every element of the vectors and both bounds of every pair
    /// missing (the lengths stay), both categories -1.
    void Reset();
    /// Writes the members to the diagnostic stream (the propensities are not shown).
    void Display() const;

    double xbPred;
    double xbStdError;
    double predValue;
    double lbCIMeanPred;
    double ubCIMeanPred;
    double xbResid;
    double meanResid;
    double xbPearsonResid;
    double pearsonResid;
    double mqlXbPred;
    double mqlXbStdError;
    double mqlPredValue;
    double mqlLbCIMeanPred;
    double mqlUbCIMeanPred;
    double mqlXbResid;
    double mqlMeanResid;
    double mqlXbPearsonResid;
    double mqlPearsonResid;
    double confidenceHighest;
    double mqlConfidenceHighest;
    double confidenceDifference;
    double mqlConfidenceDifference;
    double propensity;
    double mqlPropensity;
    std::vector<double> xbPredCat;
    std::vector<double> mqlXbPredCat;
    std::vector<double> xbStdErrorCat;
    std::vector<double> mqlXbStdErrorCat;
    std::vector<double> predProbabilities;
    std::vector<double> mqlPredProbabilities;
    int predCategory;
    int mqlPredCategory;
    std::vector<std::pair<double, double>> ciPairs;
    std::vector<std::pair<double, double>> mqlCiPairs;
};

} // namespace AkGLMM_800

#endif
