#ifndef LSQCORE_AKTESTSTATS_H
#define LSQCORE_AKTESTSTATS_H

#include "statbase/core/AkConst.h"

namespace ReVero_820 {

// The result of one hypothesis test (an effect test, a contrast or a marginal-means comparison),
// copied by value. Statistics not computed are the system-missing value.
class AkTestStats {
public:
    // Reset(true).
    AkTestStats();

    // df 0; df2, the statistic, both significances, the contrast estimate, its standard error and
    // both confidence bounds missing; used in the overall test; 0 non-redundant rows. With
    // `resetTypes` also test type 2 (chi-square) and p adjustment 0.
    void Reset(bool resetTypes);

    AkConst::AkTestType GetTestType() const { return fTestType; }
    void SetTestType(AkConst::AkTestType type) { fTestType = type; }
    AkConst::AkPAdjustMethod GetPAdjMethod() const { return fPAdjMethod; }
    void SetPAdjMethod(AkConst::AkPAdjustMethod method) { fPAdjMethod = method; }
    double GetDF() const { return fDF; }
    void SetDF(double df) { fDF = df; }
    double GetDF2() const { return fDF2; }
    void SetDF2(double df2) { fDF2 = df2; }
    double GetWald() const { return fWald; }
    void SetWald(double wald) { fWald = wald; }
    double GetSig() const { return fSig; }
    void SetSig(double sig) { fSig = sig; }
    double GetAdjSig() const { return fAdjSig; }
    void SetAdjSig(double sig) { fAdjSig = sig; }
    double GetContrastEstimate() const { return fContrastEstimate; }
    void SetContrastEstimate(double estimate) { fContrastEstimate = estimate; }
    double GetStandardError() const { return fStandardError; }
    void SetStandardError(double se) { fStandardError = se; }
    bool IsUsedInOverallTest() const { return fbUsedInOverallTest; }
    void SetUsedInOverallTest(bool used) { fbUsedInOverallTest = used; }
    int GetNNonRedunRows() const { return fNNonRedunRows; }
    void SetNNonRedunRows(int n) { fNNonRedunRows = n; }
    double GetLowerConfidenceInterval() const { return fLowerCI; }
    void SetLowerConfidenceInterval(double v) { fLowerCI = v; }
    double GetUpperConfidenceInterval() const { return fUpperCI; }
    void SetUpperConfidenceInterval(double v) { fUpperCI = v; }

    void Display() const;

private:
    AkConst::AkTestType fTestType;
    AkConst::AkPAdjustMethod fPAdjMethod;
    double fDF;
    double fDF2;
    double fWald;
    double fSig;
    double fAdjSig;
    double fContrastEstimate;
    double fStandardError;
    bool fbUsedInOverallTest;
    int fNNonRedunRows;
    double fLowerCI;
    double fUpperCI;
};

} // namespace ReVero_820

#endif
