/*
 * Prints an already filled ANOVA table between a start and an end line, as model rows with F and p
 * value, then error rows, then totals; nothing is computed or checked here.
 */
#include "lsqcore/AkRegANOVA.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

void AkRegANOVA::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRegANOVA display start");
    DisplayDF("Model sum of squares", modelSS);
    DisplayDF("Model degrees of freedom", modelDF);
    DisplayDF("Model mean square", modelMS);
    DisplayDF("F statistic", F);
    DisplayDF("p value", pValue);
    DisplayDF("Error sum of squares", errorSS);
    DisplayDF("Error degrees of freedom", errorDF);
    DisplayDF("Error mean square", errorMS);
    DisplayDF("Total sum of squares", totalSS);
    DisplayDF("Total degrees of freedom", totalDF);
    DisplayText(1L, "AkRegANOVA display end");
}

} // namespace ReVero_820
