#ifndef LSQCORE_AKREGANOVA_H
#define LSQCORE_AKREGANOVA_H

#include "statbase/core/AkMV.h"

namespace ReVero_820 {

// The ANOVA table of a linear model: the Model, Error and Total rows, every value missing until
// the fitting builder fills it.
struct AkRegANOVA {
    double modelSS = AkCommon_820::AkMV::Missing();
    double modelDF = AkCommon_820::AkMV::Missing();
    double modelMS = AkCommon_820::AkMV::Missing();
    double F = AkCommon_820::AkMV::Missing();
    double pValue = AkCommon_820::AkMV::Missing();
    double errorSS = AkCommon_820::AkMV::Missing();
    double errorDF = AkCommon_820::AkMV::Missing();
    double errorMS = AkCommon_820::AkMV::Missing();
    double totalSS = AkCommon_820::AkMV::Missing();
    double totalDF = AkCommon_820::AkMV::Missing();

    void Display() const;
};

} // namespace ReVero_820

#endif
