/*
 * Holds the results of one test, from the statistic and its degrees of freedom to the adjusted
 * significance and confidence bounds. The constructor and Reset share one set of defaults, in
 * which most results start as missing. Display prints the fields between a start and an end line.
 */
#include "lsqcore/AkTestStats.h"

#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;

AkTestStats::AkTestStats() : fTestType(AkConst::TEST_CHI_SQUARE), fPAdjMethod(AkConst::PADJ_LSD) {
    Reset(true);
}

// With resetTypes false the test type and the adjustment method survive, so one object can serve
// further tests of the same kind. fDF starts at 0.0, not at missing.
void AkTestStats::Reset(bool resetTypes) {
    if (resetTypes) {
        fTestType = AkConst::TEST_CHI_SQUARE;
        fPAdjMethod = AkConst::PADJ_LSD;
    }
    fDF = 0.0;
    fDF2 = AkMV::Missing();
    fWald = AkMV::Missing();
    fSig = AkMV::Missing();
    fAdjSig = AkMV::Missing();
    fContrastEstimate = AkMV::Missing();
    fStandardError = AkMV::Missing();
    fbUsedInOverallTest = true;
    fNNonRedunRows = 0;
    fLowerCI = AkMV::Missing();
    fUpperCI = AkMV::Missing();
}

void AkTestStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkTestStats display start");
    DisplayC("Test type", fTestType);
    DisplayC("P-value adjustment", fPAdjMethod);
    DisplayDF("DF", fDF);
    DisplayDF("DF2", fDF2);
    DisplayDF("Wald", fWald);
    DisplayDF("Sig", fSig);
    DisplayDF("AdjSig", fAdjSig);
    DisplayDF("Contrast estimate", fContrastEstimate);
    DisplayDF("Standard error", fStandardError);
    DisplayB("Used in overall test", fbUsedInOverallTest);
    DisplayI("Non-redundant rows", fNNonRedunRows);
    DisplayDF("Lower confidence bound", fLowerCI);
    DisplayDF("Upper confidence bound", fUpperCI);
    DisplayText(1L, "AkTestStats display end");
}

} // namespace ReVero_820
