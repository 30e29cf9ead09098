/*
 * Writes fitted-model statistics to the display log, one Display per record type. Each prints a
 * start line, the stored fields in a fixed order and an end line, so that several records in one
 * log can be told apart. Nothing is calculated, checked or changed here: a field that was never
 * filled is printed as it stands.
 */
#include "autolinfit/estimation/ALMStatsRecords.h"

#include "statbase/core/AkDisplay.h"

namespace AkALM_820 {

using namespace AkDisplay_820;

// The mean squares and F are printed as stored, not rederived from the sums of squares and degrees
// of freedom above them, so a mismatch between them shows in the log.
void ALMANOVA::Display() const {
    DisplayText(1L, "Start display of ALMANOVA");
    DisplayD("Total sum of squares", totalSS);
    DisplayD("Total degrees of freedom", totalDF);
    DisplayD("Residual sum of squares", residualSS);
    DisplayD("Residual degrees of freedom", residualDF);
    DisplayD("Regression sum of squares", regressionSS);
    DisplayD("Regression degrees of freedom", regressionDF);
    DisplayD("Regression mean square", regressionMS);
    DisplayD("Residual mean square", residualMS);
    DisplayD("F statistic", fStatistic);
    DisplayD("Significance of F", fSignificance);
    DisplayText(1L, "End display of ALMANOVA");
}

void ALMModelSumStats::Display() const {
    DisplayText(1L, "Start display of ALMModelSumStats");
    DisplayD("R square", rSquare);
    DisplayD("Adjusted R square", adjRSquare);
    DisplayD("R square change", rSquareChange);
    DisplayD("F change", fChange);
    DisplayD("Degrees of freedom 1", df1);
    DisplayD("Degrees of freedom 2", df2);
    DisplayD("Significance of F change", fChangeSignificance);
    DisplayD("ASE", ase);
    DisplayText(1L, "End display of ALMModelSumStats");
}

void ALMModelInfoCriteria::Display() const {
    DisplayText(1L, "Start display of ALMModelInfoCriteria");
    DisplayD("AIC", aic);
    DisplayD("SBC", sbc);
    DisplayD("AICC", aicc);
    DisplayText(1L, "End display of ALMModelInfoCriteria");
}

// The effect index goes through the integer display; both degrees of freedom are held and printed
// as doubles.
void ALMTypeIIIStats::Display() const {
    DisplayText(1L, "Start display of ALMTypeIIIStats");
    DisplayI("Effect index", effectIndex);
    DisplayD("Sum of squares", sumOfSquares);
    DisplayD("Mean square", meanSquare);
    DisplayD("F statistic", fStatistic);
    DisplayD("Numerator degrees of freedom", df1);
    DisplayD("Denominator degrees of freedom", df2);
    DisplayD("Significance", significance);
    DisplayText(1L, "End display of ALMTypeIIIStats");
}

} // namespace AkALM_820
