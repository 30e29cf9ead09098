/*
 * Holds the scoring results of one record in two parallel sets, one for PQL-type predictions and
 * one, prefixed mql, for MQL-type. Scalars serve targets with a single predictor, and the vectors
 * have one entry per category or threshold. Reset puts the missing value everywhere, so a result
 * that is not computed for a record stays recognisable and does not carry over from the record
 * before.
 */
#include "glmmfit/estimation/GLMMScoreStats.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;

// Without this call the plain double members could start with indeterminate values.
GLMMScoreStats::GLMMScoreStats() { Reset(); }

void GLMMScoreStats::Reset() {
    const double missing = AkMV::Missing();
    // The members are reached through a list of addresses, so a new scalar has to be added here or
    // it will keep its value from one record to the next.
    for (double* member : {&xbPred, &xbStdError, &predValue, &lbCIMeanPred, &ubCIMeanPred, &xbResid, &meanResid,
                           &xbPearsonResid, &pearsonResid, &mqlXbPred, &mqlXbStdError, &mqlPredValue,
                           &mqlLbCIMeanPred, &mqlUbCIMeanPred, &mqlXbResid, &mqlMeanResid, &mqlXbPearsonResid,
                           &mqlPearsonResid, &confidenceHighest, &mqlConfidenceHighest, &confidenceDifference,
                           &mqlConfidenceDifference, &propensity, &mqlPropensity})
        *member = missing;
    // Filling overwrites existing entries and never resizes: a vector of 3 stays at 3, all
    // missing, and an empty one stays empty. The sizes must therefore be set elsewhere before
    // entries are written by index.
    for (std::vector<double>* v : {&xbPredCat, &mqlXbPredCat, &xbStdErrorCat, &mqlXbStdErrorCat, &predProbabilities,
                                   &mqlPredProbabilities})
        std::fill(v->begin(), v->end(), missing);
    // Both bounds of a pair are cleared, so no interval is left half valid.
    for (std::vector<std::pair<double, double>>* v : {&ciPairs, &mqlCiPairs})
        std::fill(v->begin(), v->end(), std::make_pair(missing, missing));
    // Category indices start at 0, so -1 marks that no category has been predicted.
    predCategory = -1;
    mqlPredCategory = -1;
}

void GLMMScoreStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMScoreStats display begin");
    DisplayD("Predicted value of linear predictor for PQL-type : ", xbPred);
    DisplayD("Estimated standard errors for linear predictor for PQL-type : ", xbStdError);
    DisplayD("Predicted value of the means for PQL-type : ", predValue);
    DisplayText(1L, "Confidence intervals for the means for PQL-type : ");
    DisplayD("lower bound : ", lbCIMeanPred);
    DisplayD("upper bound : ", ubCIMeanPred);
    DisplayD("Raw residual on the link function transformation for PQL-type : ", xbResid);
    DisplayD("Raw residual on the original scale of the response for PQL-type : ", meanResid);
    DisplayD("Conditional Pearson-type residual on the link function transformation for PQL-type : ",
             xbPearsonResid);
    DisplayD("Conditional Pearson-type residual on the original scale for PQL-type : ", pearsonResid);
    DisplayD("Predicted value of linear predictor for MQL-type : ", mqlXbPred);
    DisplayD("Estimated standard errors for linear predictor for MQL-type : ", mqlXbStdError);
    DisplayD("Predicted value of the means for MQL-type : ", mqlPredValue);
    DisplayText(1L, "Confidence intervals for the means for MQL-type : ");
    DisplayD("lower bound : ", mqlLbCIMeanPred);
    DisplayD("upper bound : ", mqlUbCIMeanPred);
    DisplayD("Raw residual on the link function transformation for MQL-type : ", mqlXbResid);
    DisplayD("Raw residual on the original scale of the response for MQL-type : ", mqlMeanResid);
    DisplayD("Conditional Pearson-type residual on the link function transformation for MQL-type : ",
             mqlXbPearsonResid);
    DisplayD("Conditional Pearson-type residual on the original scale for MQL-type : ", mqlPearsonResid);
    // In these labels the first method is the confidenceHighest pair of fields and the second is
    // the confidenceDifference pair.
    DisplayD("Confidence using first method for PQL-type : ", confidenceHighest);
    DisplayD("Confidence using first method for MQL-type: ", mqlConfidenceHighest);
    DisplayD("Confidence using second method for PQL-type: ", confidenceDifference);
    DisplayD("Confidence using second method for MQL-type: ", mqlConfidenceDifference);
    // The multinomial part is printed for every target type; after a Reset with no later results
    // it shows missing values, or nothing for empty vectors.
    DisplayText(1L, "GLMMScoreStats display for multinomial begin");
    DisplayDV("Predicted value of linear predictor for PQL-type : ", xbPredCat, false);
    DisplayDV("Predicted value of linear predictor for MQL-type : ", mqlXbPredCat, false);
    DisplayDV("Estimated standard errors for linear predictor for PQL-type : ", xbStdErrorCat, false);
    DisplayDV("Estimated standard errors for linear predictor for MQL-type : ", mqlXbStdErrorCat, false);
    DisplayDV("Predicted probabilities for each category for PQL-type : ", predProbabilities, false);
    DisplayDV("Predicted probabilities for each category for MQL-type : ", mqlPredProbabilities, false);
    DisplayI("Predicted category for PQL-type : ", predCategory);
    DisplayI("Predicted category for MQL-type : ", mqlPredCategory);
    DisplayVPD("Confidence intervals for PQL-type : ", ciPairs);
    DisplayVPD("Confidence intervals for MQL-type : ", mqlCiPairs);
    DisplayText(1L, "GLMMScoreStats display end");
}

} // namespace AkGLMM_800
