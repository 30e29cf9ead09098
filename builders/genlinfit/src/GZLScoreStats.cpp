/*
 * Resets and prints the score statistics held by one object. The constructor stores the model type
 * and then runs the reset, which marks the scalar statistics as missing and empties the vectors,
 * so a statistic that has not been filled in reads as missing rather than as zero. The print
 * routine writes the stored values between a start and an end marker and changes nothing.
 */
#include "genlinfit/GZLScoreStats.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

using AkCommon_820::AkMV;
using namespace AkDisplay_820;

namespace GZLM_NAMESPACE_800 {

GZLScoreStats::GZLScoreStats(GZLConst_800::ModelType modelType) : fModelType(modelType) { Initialize(); }

// Leaves fModelType alone, so one object can be reset and filled again for the same type of model.
void GZLScoreStats::Initialize() {
    const double m = AkMV::Missing();
    fXBPRED = fXBSTDERROR = fMEANPRED = m;
    // Both ends are set, so an interval is never half missing after a reset.
    fCIMEANPRED = Interval(m, m);
    fLEVERAGE = fRESID = fPEARSONRESID = fDEVIANCERESID = m;
    fSTDPEARSONRESID = fSTDDEVIANCERESID = fLIKELIHOODRESID = fCOOK = m;
    fCATPRED = fConf1 = fConf2 = fRawPropensity = m;
    fvXBPREDs.clear();
    fvXBSTDERRORs.clear();
    fvMEANPREDs.clear();
    fvCIMEANPREDs.clear();
}

void GZLScoreStats::Display() const {
    DisplayText(1L, "GZLScoreStats display start");
    DisplayD("Predicted value of linear predictor", fXBPRED);
    DisplayD("Estimated standard error for linear predictor", fXBSTDERROR);
    DisplayD("Predicted value of the mean", fMEANPRED);
    DisplayText(1L, "Confidence interval for the mean");
    DisplayD("left end", fCIMEANPRED.first);
    DisplayD("right end", fCIMEANPRED.second);
    DisplayD("Predicted category for multinomial models", fCATPRED);
    DisplayD("Leverage", fLEVERAGE);
    DisplayD("Raw residual", fRESID);
    DisplayD("Pearson residual", fPEARSONRESID);
    DisplayD("Deviance residual", fDEVIANCERESID);
    DisplayD("Standardized (and studentized) Pearson residual", fSTDPEARSONRESID);
    DisplayD("Standardized (and studentized) deviance residual", fSTDDEVIANCERESID);
    DisplayD("Likelihood residual", fLIKELIHOODRESID);
    DisplayD("Cook's distance", fCOOK);
    DisplayDV("Predicted values of linear predictor", fvXBPREDs, false);
    DisplayDV("Estimated standard errors for linear predictor", fvXBSTDERRORs, false);
    DisplayDV("Predicted values of the means", fvMEANPREDs, false);
    DisplayText(1L, "Confidence intervals for the means");
    // An empty vector leaves just the heading above; the loop pairs a left and a right end for
    // each stored interval.
    for (const Interval& ci : fvCIMEANPREDs) {
        DisplayD("left end", ci.first);
        DisplayD("right end", ci.second);
    }
    DisplayD("Predicted category for multinomial models", fCATPRED);
    DisplayD("Confidence using the first method", fConf1);
    DisplayD("Confidence using the second method", fConf2);
    DisplayD("Raw propensity", fRawPropensity);
    DisplayText(1L, "GZLScoreStats display end");
}

} // namespace GZLM_NAMESPACE_800
