/*
 * Holds the statistics of one regression parameter, derives the square root of the design effect
 * and prints what is known. Missing values are passed on as missing or left out of the display.
 */
#include "lsqcore/AkRegrParameterStats.h"

#include "statbase/core/AkDisplay.h"

#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;

double AkRegrParameterStats::GetSqrtDeff() const {
    // The negated comparison rejects NaN as well as negative values. A design effect of 2.25 gives
    // 1.5.
    if (AkMV::IsMissing(designEffect) || !(designEffect >= 0.0))
        return AkMV::Missing();
    return std::sqrt(designEffect);
}

void AkRegrParameterStats::Display() const {
    using namespace AkDisplay_820;
    // Prints a line only for a value that is not missing, so the display contains just the
    // statistics that were computed.
    auto known = [](const char* label, double v) {
        if (!AkMV::IsMissing(v))
            DisplayDF(label, v);
    };
    DisplayText(1L, "AkRegrParameterStats display start");
    DisplayI("Parameter index", paramIndex);
    if (modelEffectIndex >= 0)
        DisplayI("Model effect index", modelEffectIndex);
    DisplayDF("Estimate", estimate);
    DisplayB("Redundant", redundant);
    known("Standard error", stdError);
    known("Lower confidence bound", confLower);
    known("Upper confidence bound", confUpper);
    known("t statistic", tStat);
    known("Degrees of freedom", df);
    known("Significance", sig);
    known("Design effect", designEffect);
    known("Wald chi-square", waldChiSquare);
    known("z statistic", zStat);
    if (expValues) {
        known("Exponentiated lower bound", expLower);
        known("Exponentiated upper bound", expUpper);
    }
    // The bounds are shown only together with an effect size.
    if (!AkMV::IsMissing(effectSize)) {
        DisplayDF("Effect size", effectSize);
        known("Effect size lower bound", effectSizeLower);
        known("Effect size upper bound", effectSizeUpper);
    }
    DisplayText(1L, "AkRegrParameterStats display end");
}

} // namespace ReVero_820
