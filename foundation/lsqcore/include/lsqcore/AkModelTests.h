#ifndef LSQCORE_AKMODELTESTS_H
#define LSQCORE_AKMODELTESTS_H

#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkSatterthwaite.h"
#include "lsqcore/AkTestStats.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace AkCommon_820 {
class AkQueryCancel;
}

namespace ReVero_820 {

// Wald tests of linear hypotheses L b = h about the parameters b of a fitted model with
// covariance matrix Sigma: the overall test (F or chi-square through a generalized inverse of
// L Sigma L'), the test of every row of L on its own, and significances adjusted for multiple
// testing (Bonferroni, Sidak and their sequential step-down forms) with matching confidence
// bounds. The object keeps references to the estimates, the covariance matrix and the
// redundancy set: the caller keeps them alive and unchanged for the life of the object.
class AkModelTests {
public:
    AkModelTests(const std::vector<double>& b, const AkBitSet& redundant, const AkSymMatrix& covariance, double df,
                 AkCommon_820::AkQueryCancel* cancel);
    ~AkModelTests();

    void SetTestType(AkConst::AkTestType type) { fTestType = type; }
    AkConst::AkTestType GetTestType() const { return fTestType; }
    void SetPAdjustment(AkConst::AkPAdjustMethod method) { fPAdjust = method; }
    AkConst::AkPAdjustMethod GetPAdjustment() const { return fPAdjust; }
    void SetLinkFunction(const IAkLinkFunc* link) { fpLink = link; }
    // With a Satterthwaite object (not owned), the denominator df of every F and t test is its
    // approximation for the tested rows instead of the stored df (ComputeOvAndIndTests keeps
    // the stored df for its overall test).
    void SetSatterthwaite(AkSatterthwaite* satterthwaite) { fpSatterthwaite = satterthwaite; }
    // New denominator degrees of freedom; refreshes the critical value when a confidence level
    // is set.
    void SetDF(double df);
    double GetDF() const { return fDF; }
    // Stores the level (0.95, say) and computes the two-sided critical value.
    void SetConfidenceLevel(double level);
    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }

    // Overall test of L b = 0; error 322 when L's column count is not the number of estimates.
    AkCommon_820::AkStatus ComputeOverallTest(const AkRectMatrix& l, AkTestStats& result);
    // Test of one row of L against h, with m tests for the adjustment; false when the row's
    // variance is missing.
    bool ComputeIndivTest(const AkRectMatrix& l, int row, double h, int m, AkTestStats& result,
                          bool withBounds) const;
    // Overall test appended, with L and its status, to the list: warning 321 for an empty L; a
    // prior error, or a prior warning other than 321, is passed on untested.
    AkCommon_820::AkStatus ComputeModelTest(const AkRectMatrix& l, const AkCommon_820::AkStatus& prior,
                                            AkModelTestStats& list);
    // Overall test of L b = h and the test of every row, adjusted; nTests >= 1 tests the rows as
    // members of a family of that many tests.
    AkCommon_820::AkStatus ComputeOvAndIndTests(const AkRectMatrix& l, const std::vector<double>& h,
                                                std::vector<AkTestStats>& rows, AkTestStats& overall, int nTests);

    // The same tests for contrasts of the means mu = g^-1(X b) on the original scale of the
    // response, with the covariance of the means from the delta method; the link function must
    // be set. Error 322 when X's column count is not the number of estimates; the overall test
    // polls the cancel source between rows and ends with error 1 (kept in the object) when the
    // host cancels.
    AkCommon_820::AkStatus ComputeOriginalOverallTest(const AkRectMatrix& x, const std::vector<double>& b,
                                                      const AkRectMatrix& l, AkTestStats& result);
    AkCommon_820::AkStatus ComputeOriginalOvAndIndTests(const AkRectMatrix& x, const std::vector<double>& b,
                                                        const AkRectMatrix& l, std::vector<AkTestStats>& rows,
                                                        AkTestStats& overall, int nTests);

    // D = diag(1 / g'(g^-1(eta_i))) for eta = X b; an element whose mean or derivative is
    // unusable (missing, or a zero derivative) is the missing value. False when X b cannot be
    // formed or no link is set.
    bool ComputeDiagMatrix(const AkRectMatrix& x, const std::vector<double>& b, AkRectMatrix& d);
    // W = v' U^- v with v = L mu and U = L D X Sigma X' D L'; df2 is the denominator df.
    double ComputeOriginalChiSquare(const AkRectMatrix& x, const std::vector<double>& b, const AkRectMatrix& l,
                                    int& rank, AkBitSet& used, double& df2);
    // The estimate l mu of row i, with its delta-method variance and denominator df.
    double ComputeOriginalEstimDenomDf(const AkRectMatrix& l, int row, const AkRectMatrix& x,
                                       const std::vector<double>& b, double& variance, double& df2);
    // Test of an original-scale estimate e with variance v against 0.
    bool ComputeOriginalIndivTest(double estimate, double variance, int m, AkTestStats& result, double df2,
                                  bool withBounds) const;
    double ComputeOriginalEstimate(const AkRectMatrix& l, int row, const AkRectMatrix& x,
                                   const std::vector<double>& b);
    double ComputeOriginalDenom(const AkRectMatrix& l, int row, const AkRectMatrix& x, const std::vector<double>& b);

    // Generalized inverse of S through a pivoted Cholesky factorization (tolerance 1e-12);
    // `used` marks the accepted rows; answers the rank.
    int ComputeInverse(AkSymMatrix& s, AkSymMatrix& inverse, AkBitSet& used);
    // W = (L b - h)' (L Sigma L')^- (L b - h); h may be null.
    double ComputeChiSquare(const AkRectMatrix& l, const std::vector<double>* h, int& rank, AkBitSet& used);
    // The quantile of p for the test type: normal for chi-square tests, t for F and t tests (a
    // df not above 0 stands for the denominator df); missing for other types.
    double ComputePercentile(double p, double df) const;
    // The quantile for two-sided bounds at 1 - alpha adjusted for m tests by the method
    // (0, 1 or 3; missing for the others).
    double ComputeAdjPercentile(AkConst::AkPAdjustMethod method, double alpha, int m, double df) const;

    void Display() const;

private:
    // The step-down adjustment of the sequential methods over the tested rows.
    void StepDown(const std::vector<int>& classification, int m, std::vector<AkTestStats>& rows) const;
    // The overall original-scale statistic into t (shared by both original-scale tests).
    void OriginalOverall(const AkRectMatrix& x, const std::vector<double>& b, const AkRectMatrix& l, AkTestStats& t,
                         int& rank, AkBitSet& used, double& df2);
    // mu = g^-1(X b) and the delta-method factors d (0 where unusable); false without a link or
    // when X b cannot be formed.
    bool MeansAndFactors(const AkRectMatrix& x, const std::vector<double>& b, std::vector<double>& mu,
                         std::vector<double>& d) const;

    const std::vector<double>& fEstimates;
    const AkSymMatrix& fCovariance;
    const AkBitSet& fRedundant;
    double fDF;
    AkConst::AkTestType fTestType;
    AkConst::AkPAdjustMethod fPAdjust;
    AkCommon_820::AkStatus fStatus;
    const IAkLinkFunc* fpLink;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkSatterthwaite* fpSatterthwaite;
    double fCritical;
    double fConfidenceLevel;
};

// Classifies the rows of L (with the hypothesized values h, null for zeros): -1 a distinct row,
// -2 a row of zeros, k >= 0 a multiple of the earlier distinct row k. m is the number of
// distinct rows.
void CheckRows(const AkRectMatrix& l, const double* h, std::vector<int>& classification, int& m);

} // namespace ReVero_820

#endif
