#ifndef GLMMFIT_GLMMNOMINALSCORESTATS_H
#define GLMMFIT_GLMMNOMINALSCORESTATS_H

#include <utility>
#include <vector>

namespace AkGLMM_800 {

/// A stand-alone record of the multinomial results of one record in both forms (the scorers
/// write GLMMScoreStats instead): linear predictors, their standard errors, category
/// probabilities, predicted categories, intervals and the two confidence measures.
struct GLMMNominalScoreStats {
    /// Everything zero: empty vectors, zero numbers.
    GLMMNominalScoreStats();

    /// Writes the members to the diagnostic stream in member order.
    void Display() const;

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
    double confidenceHighest;
    double mqlConfidenceHighest;
    double confidenceDifference;
    double mqlConfidenceDifference;
};

} // namespace AkGLMM_800

#endif
