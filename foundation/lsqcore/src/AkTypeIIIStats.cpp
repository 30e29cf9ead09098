/*
 * Prints the Type III test of one effect. The two effect sizes are optional, and each is printed
 * with its bounds only when it is not missing.
 */
#include "lsqcore/AkTypeIIIStats.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

void AkTypeIIIStats::Display() const {
    using namespace AkDisplay_820;
    using AkCommon_820::AkMV;
    DisplayText(1L, "AkTypeIIIStats display start");
    DisplayI("Effect index", effectIndex);
    DisplayDF("Type III sum of squares", sumOfSquares);
    DisplayDF("Mean square", meanSquare);
    DisplayDF("F statistic", F);
    DisplayDF("Hypothesis degrees of freedom", df1);
    DisplayDF("Error degrees of freedom", df2);
    DisplayDF("Significance", sig);
    // The estimate decides for its bounds too: when it is missing, all three lines are left out.
    // Partial eta squared is tested separately below.
    if (!AkMV::IsMissing(etaSquared)) {
        DisplayDF("Eta squared", etaSquared);
        DisplayDF("Eta squared lower bound", etaSquaredLower);
        DisplayDF("Eta squared upper bound", etaSquaredUpper);
    }
    if (!AkMV::IsMissing(partialEtaSquared)) {
        DisplayDF("Partial eta squared", partialEtaSquared);
        DisplayDF("Partial eta squared lower bound", partialEtaSquaredLower);
        DisplayDF("Partial eta squared upper bound", partialEtaSquaredUpper);
    }
    DisplayText(1L, "AkTypeIIIStats display end");
}

} // namespace ReVero_820
