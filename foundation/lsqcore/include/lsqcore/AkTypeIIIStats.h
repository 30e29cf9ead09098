#ifndef LSQCORE_AKTYPEIIISTATS_H
#define LSQCORE_AKTYPEIIISTATS_H

#include "statbase/core/AkMV.h"

namespace ReVero_820 {

// The type III test of one effect with its effect sizes; every statistic missing until filled.
struct AkTypeIIIStats {
    int effectIndex = -1;
    double sumOfSquares = AkCommon_820::AkMV::Missing();
    double meanSquare = AkCommon_820::AkMV::Missing();
    double F = AkCommon_820::AkMV::Missing();
    double df1 = AkCommon_820::AkMV::Missing(); // the hypothesis rank
    double df2 = AkCommon_820::AkMV::Missing();
    double sig = AkCommon_820::AkMV::Missing();
    double etaSquared = AkCommon_820::AkMV::Missing();
    double partialEtaSquared = AkCommon_820::AkMV::Missing();
    double etaSquaredLower = AkCommon_820::AkMV::Missing();
    double etaSquaredUpper = AkCommon_820::AkMV::Missing();
    double partialEtaSquaredLower = AkCommon_820::AkMV::Missing();
    double partialEtaSquaredUpper = AkCommon_820::AkMV::Missing();

    void Display() const;
};

} // namespace ReVero_820

#endif
