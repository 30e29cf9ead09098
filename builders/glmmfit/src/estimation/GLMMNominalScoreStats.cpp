/*
 * Sets the starting values of one record's nominal scores and writes them to the diagnostic
 * display, each quantity in a PQL and an MQL variant.
 */
#include "glmmfit/estimation/GLMMNominalScoreStats.h"

#include "statbase/core/AkDisplay.h"

namespace AkGLMM_800 {

// Zero is a starting value and not a marker: category index 0 is also a valid prediction, so it
// does not show whether a category was computed.
GLMMNominalScoreStats::GLMMNominalScoreStats()
    : predCategory(0),
      mqlPredCategory(0),
      confidenceHighest(0.0),
      mqlConfidenceHighest(0.0),
      confidenceDifference(0.0),
      mqlConfidenceDifference(0.0) {}

void GLMMNominalScoreStats::Display() const {
    using namespace AkDisplay_820;
    // The labels are the texts the diagnostic dumps have always carried, spelling included.
    DisplayText(1L, "GLMMNomianlScoreStats display begin");
    DisplayDV("Predicted value of linear predictor for PQL-type : ", xbPredCat, false);
    DisplayDV("Predicted value of linear predictor for MQL-type : ", mqlXbPredCat, false);
    DisplayDV("Estimated standard errors for linear predictor for PQL-type : ", xbStdErrorCat, false);
    DisplayDV("Estimated standard errors for linear predictor for MQL-type : ", mqlXbStdErrorCat, false);
    DisplayDV("Predicated probabilities for each category for PQL-type : ", predProbabilities, false);
    DisplayDV("Predicated probabilities for each category for MQL-type : ", mqlPredProbabilities, false);
    DisplayI("Predicated category for PQL-type : ", predCategory);
    DisplayI("Predicated category for MQL-type : ", mqlPredCategory);
    DisplayVPD("Confidence intervals for PQL-type : ", ciPairs);
    DisplayVPD("Confidence intervals for MQL-type : ", mqlCiPairs);
    // The first method is the probability of the predicted category.
    DisplayD("Confidence using first method for PQL-type : ", confidenceHighest);
    DisplayD("Confidence using first method for MQL-type: ", mqlConfidenceHighest);
    // The second method is the gap between the two largest probabilities, so it is near zero when
    // two categories compete closely.
    DisplayD("Confidence using second method for PQL-type: ", confidenceDifference);
    DisplayD("Confidence using second method for MQL-type: ", mqlConfidenceDifference);
    DisplayText(1L, "GLMMNomianlScoreStats display end");
}

} // namespace AkGLMM_800
