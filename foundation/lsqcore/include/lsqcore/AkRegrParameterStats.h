#ifndef LSQCORE_AKREGRPARAMETERSTATS_H
#define LSQCORE_AKREGRPARAMETERSTATS_H

#include "statbase/core/AkMV.h"

namespace ReVero_820 {

// The statistics of one parameter estimate: a plain record whose fields the estimators and
// writers read and write directly. Statistics not computed stay the system-missing value.
struct AkRegrParameterStats {
    int paramIndex = -1; // index in the parameter vector; -1 = entry not used
    double estimate = AkCommon_820::AkMV::Missing();
    bool redundant = true;
    double stdError = AkCommon_820::AkMV::Missing();
    double confLower = AkCommon_820::AkMV::Missing();
    double confUpper = AkCommon_820::AkMV::Missing();
    double tStat = AkCommon_820::AkMV::Missing();
    double df = 0.0;
    double sig = AkCommon_820::AkMV::Missing();
    double designEffect = AkCommon_820::AkMV::Missing();
    int modelEffectIndex = -1;
    double waldChiSquare = AkCommon_820::AkMV::Missing();
    bool expValues = false; // the exponentiated estimate and bounds are meaningful
    double expLower = AkCommon_820::AkMV::Missing();
    double expUpper = AkCommon_820::AkMV::Missing();
    double zStat = AkCommon_820::AkMV::Missing();
    double effectSize = AkCommon_820::AkMV::Missing();
    double effectSizeLower = AkCommon_820::AkMV::Missing();
    double effectSizeUpper = AkCommon_820::AkMV::Missing();

    // The square root of the design effect when it is known and not negative, else missing.
    double GetSqrtDeff() const;

    void Display() const;
};

} // namespace ReVero_820

#endif
