/*
 * Tests linear hypotheses on the parameter estimates of a model, and contrasts of means obtained
 * from them through a link function. Overall tests form a Wald quadratic form with an inverse
 * whose rank supplies the degrees of freedom; row tests compare one contrast with its standard
 * error. CheckRows finds the distinct rows, whose number m drives the adjustment for multiple
 * tests. The sequential adjustments need the significances of all rows first, so StepDown runs
 * after the row tests. Test type, adjustment method, confidence level and the optional link and
 * Satterthwaite objects are shared state read by nearly all of these steps.
 */
#include "lsqcore/AkModelTests.h"

#include "lsqcore/AkLsqConst.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/core/AkPower.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

const double kEpsilon = 2.220446049250313e-16;

bool IsMiss(double x) { return AkMV::IsMissing(x); }

// Callers test the result with IsMiss before using it as a probability.
double PowOrMissing(double base, double exponent) {
    double out = 0.0;
    AkPower::Power(base, exponent, out);
    return out;
}

// The Sidak adjustment 1 - (1 - sig)^m of a significance in [0, 1] for m tests, formed as
// -expm1(m log1p(-sig)) so that a small significance keeps its digits (1 - (1 - sig)^m is 0 for
// every sig below 1e-17); missing for a significance outside [0, 1].
double SidakAdjusted(double sig, double m) {
    // Written as a negated range test so that a NaN, for which both comparisons are false, also
    // ends up missing.
    if (!(sig >= 0.0 && sig <= 1.0)) return AkMV::Missing();
    // For sig 0.01 and m 5 this is 1 - 0.99^5 = 0.0490. For sig 1 the logarithm is minus infinity
    // and the result is exactly 1.
    return -std::expm1(m * std::log1p(-sig));
}

double Clamp01(double a) { return a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a); }

// The two types are grouped because a one-row F test on (1, d) degrees of freedom is the square of
// a t test on d, so rows of both use the t distribution.
bool IsFTest(AkConst::AkTestType t) { return t == AkConst::TEST_WALD_F || t == AkConst::TEST_T; }
// Both types share the one-row statistic and the normal percentiles; the overall Wald test is
// computed for TEST_CHI_SQUARE but not for TEST_CHI_SQUARE_T.
bool IsChiTest(AkConst::AkTestType t) { return t == AkConst::TEST_CHI_SQUARE || t == AkConst::TEST_CHI_SQUARE_T; }

// The matrix's column count is not the number of estimates.
AkStatus ColumnCountError(int columns, int nEstimates) {
    AkStatus s(AkLsqStatus::kLColumnMismatch, false);
    s.SetDiscreteDatum(0, columns);
    s.SetDiscreteDatum(1, nEstimates);
    return s;
}

// Degrees of freedom that stayed 0 (no testable row, or a row of variance 0) become missing.
void MissingForZeroDF(AkTestStats& t) {
    // Exactly 0 serves as the marker for "not testable", stored by SetIndivDF or from a rank of 0,
    // so this has to run after the degrees of freedom are set.
    if (t.GetDF() == 0.0) t.SetDF(AkMV::Missing());
    if (t.GetDF2() == 0.0) t.SetDF2(AkMV::Missing());
}

// Statistic and significance of an overall test whose rows have Wald chi-square w and rank
// `rank` > 0: for the Wald F test F = w / rank on (rank, df2) degrees of freedom, otherwise w
// against the chi-square distribution with rank degrees of freedom.
void SetOverallWald(AkConst::AkTestType type, double w, int rank, double df2, AkTestStats& t) {
    if (type == AkConst::TEST_WALD_F) {
        // Dividing by the rank is why it must be positive: w = 12 with rank 3 gives F = 4 on (3,
        // df2) degrees of freedom.
        const double f = w / rank;
        t.SetWald(f);
        t.SetDF2(df2);
        const double sig = AkDistFun::SigF(f, rank, df2);
        // A missing significance is not stored, so t keeps the value it had before.
        if (!IsMiss(sig)) t.SetSig(sig);
    } else {
        t.SetWald(w);
        const double sig = AkDistFun::SigChi(w, rank);
        if (!IsMiss(sig)) t.SetSig(sig);
    }
}

// An overall test without a testable row: significance 0 when some row's value differs from its
// hypothesis, and degrees of freedom that stayed 0 become missing.
void SetUntestableOverall(bool someRowNonZero, AkTestStats& t) {
    if (someRowNonZero) t.SetSig(0.0);
    MissingForZeroDF(t);
}

// Degrees of freedom of a one-row test of variance v (negatives already set to 0) and
// denominator degrees of freedom d2; 0 for a row of variance 0.
void SetIndivDF(AkConst::AkTestType type, double v, double d2, AkTestStats& t) {
    if (v <= 0.0) {
        // The 0 is temporary: for a variance of 0 the row tests call MissingForZeroDF next.
        if (type == AkConst::TEST_WALD_F || type == AkConst::TEST_CHI_SQUARE) t.SetDF(0.0);
        if (type == AkConst::TEST_WALD_F) t.SetDF2(d2);
    } else {
        t.SetDF(1.0);
        if (IsFTest(type)) t.SetDF2(d2);
    }
}

// Statistic of a one-row test with estimate minus hypothesis `delta`, variance v > 0 and standard
// error se, and its significance (missing when there is none): for the F and t tests
// t = delta / se, two-sided against the t distribution with d2 degrees of freedom (only for a
// positive d2 when positiveDF2Only); for the chi-square tests delta^2 / v on 1 degree of freedom.
double SetIndivWald(AkConst::AkTestType type, double delta, double v, double se, double d2, bool positiveDF2Only,
                    AkTestStats& t) {
    double sig = AkMV::Missing();
    if (IsFTest(type)) {
        // The signed t value is stored as the Wald statistic even for the F test. With delta 3 and
        // v 2.25, se is 1.5 and t is 2, while the chi-square branch stores 9 / 2.25 = 4, its
        // square.
        const double tv = delta / se;
        t.SetWald(tv);
        if (!positiveDF2Only || (d2 > 0.0 && !IsMiss(d2))) {
            // The tail is taken at the absolute value and doubled, so the sign of the contrast
            // does not affect the significance.
            const double upper = AkDistFun::SigT(std::fabs(tv), d2);
            if (!IsMiss(upper)) sig = 2.0 * upper;
        }
    } else if (IsChiTest(type)) {
        const double w = delta * delta / v;
        t.SetWald(w);
        const double upper = AkDistFun::SigChi(w, 1.0);
        if (!IsMiss(upper)) sig = upper;
    }
    return sig;
}

// A significance that is not missing adjusted for m tests (Bonferroni, Sidak; unchanged for the
// other methods), at most 1.
double AdjustIndivSig(AkConst::AkPAdjustMethod method, double sig, int m) {
    double adj = sig;
    if (method == AkConst::PADJ_BONFERRONI) {
        adj = m * sig;
    } else if (method == AkConst::PADJ_SIDAK) {
        adj = SidakAdjusted(sig, m);
    }
    // Bonferroni can pass 1: five tests with sig 0.3 give 1.5, which is cut to 1. A missing value
    // is kept as it is.
    if (!IsMiss(adj) && adj > 1.0) adj = 1.0;
    return adj;
}

// The overall adjusted significance from the smallest row significance of m tests: m times it
// (Bonferroni) or 1 - (1 - it)^m, within [0, 1]; nothing set when that is missing.
void SetOverallAdjFromMinSig(bool bonferroni, double minSig, int m, AkTestStats& t) {
    // This is the first step of the sequential methods, where the smallest significance is still
    // weighed against all m tests: 0.01 with m = 4 gives 0.04 under Bonferroni.
    double a;
    if (bonferroni) {
        a = m * minSig;
    } else {
        a = SidakAdjusted(minSig, m);
    }
    if (!IsMiss(a)) t.SetAdjSig(Clamp01(a));
}

// The smallest adjusted significance among the rows; missing when none has one.
double SmallestAdjSig(const std::vector<AkTestStats>& rows) {
    double minAdj = AkMV::Missing();
    // The first value that is not missing becomes the minimum whatever its size; later ones
    // replace it only when smaller.
    for (const AkTestStats& row : rows)
        if (!IsMiss(row.GetAdjSig()) && (IsMiss(minAdj) || row.GetAdjSig() < minAdj)) minAdj = row.GetAdjSig();
    return minAdj;
}

} // namespace

// Sorts the rows of L into classes: -1 for a distinct row, -2 for a zero row, otherwise the index
// of the earlier row it is a multiple of. m starts at the row count and drops for zero rows and
// multiples. The rows (0,0), (1,-1), (2,-2), (0,1) without hypotheses give -2, -1, 1, -1 and m =
// 2. A null h stands for hypotheses of 0.
void CheckRows(const AkRectMatrix& l, const double* h, std::vector<int>& classification, int& m) {
    const int r = l.GetNRows() > 0 ? l.GetNRows() : 0;
    classification.assign(static_cast<std::size_t>(r), -1);
    m = r;
    for (int i = 0; i < r; ++i) {
        if (l.IsRowZero(i)) {
            classification[i] = -2;
            --m;
            continue;
        }
        // A row already tied to an earlier one is not used as a base itself. The index stored for
        // a multiple therefore points to a row of class -1, and StepDown can follow it in a single
        // lookup.
        if (classification[i] != -1) continue;
        const double hi = h != nullptr ? h[i] : 0.0;
        for (int j = i + 1; j < r; ++j) {
            if (classification[j] != -1) continue;
            double factor = 0.0;
            // The hypothesized values are passed along with the rows, so that proportionality can
            // be judged for the whole equation and not just for its left side.
            if (l.IsERowMultipleOfAnother(i, j, hi, h != nullptr ? h[j] : 0.0, factor)) {
                classification[j] = i;
                --m;
            }
        }
    }
}

// Starts as a chi-square test without adjustment or confidence level. Until a level is set the row
// tests give no interval for rows of positive variance, and until a link is set the tests on means
// have nothing to work with.
AkModelTests::AkModelTests(const std::vector<double>& b, const AkBitSet& redundant, const AkSymMatrix& covariance,
                           double df, AkCommon_820::AkQueryCancel* cancel)
    : fEstimates(b),
      fCovariance(covariance),
      fRedundant(redundant),
      fDF(df),
      fTestType(AkConst::TEST_CHI_SQUARE),
      fPAdjust(AkConst::PADJ_LSD),
      fpLink(nullptr),
      fpCancel(cancel),
      fpSatterthwaite(nullptr),
      fCritical(AkMV::Missing()),
      fConfidenceLevel(AkMV::Missing()) {}

AkModelTests::~AkModelTests() = default;

// The stored percentile depends on the degrees of freedom, so it is refreshed here once a
// confidence level exists; otherwise ComputeIndivTest would build bounds from the old one.
void AkModelTests::SetDF(double df) {
    fDF = df;
    if (!IsMiss(fConfidenceLevel)) fCritical = ComputePercentile(fConfidenceLevel * 0.5 + 0.5, df);
}

// A two-sided interval at the given level needs the upper point at level / 2 + 0.5, so 0.95 asks
// for the 0.975 percentile. It is computed for the test type and degrees of freedom in force at
// the call.
void AkModelTests::SetConfidenceLevel(double level) {
    fConfidenceLevel = level;
    fCritical = ComputePercentile(level * 0.5 + 0.5, fDF);
}

// Inverts s and returns its rank, with the rows that took part marked in `used`. Both results
// matter to the callers: the rank becomes the degrees of freedom, and the marks tell which rows
// entered the overall test.
int AkModelTests::ComputeInverse(AkSymMatrix& s, AkSymMatrix& inverse, AkBitSet& used) {
    const int q = s.GetNRows();
    std::vector<double> d;
    if (q >= 2)
        s.GetNCheckDiagonal(d, kDefaultSingularityTolerance, 1.0);
    else
        s.GetDiagonal(d);
    // The set gets one cleared place per row before the inversion receives it.
    used.Resize(q, false);
    const int rank = s.CholInverse(d, kDefaultSingularityTolerance, inverse, used);
    // The tolerance grows with the matrix size, to drop rounding noise off the diagonal before the
    // quadratic form is taken.
    inverse.ZeroOutNonDiag(q * kEpsilon);
    return rank;
}

// Computes (Lb - h)' (L Sigma L')^-1 (Lb - h), with h taken as 0 when null. For a single row with
// Lb - h = 3 and variance 2 this is 9 / 2 = 4.5 with rank 1.
double AkModelTests::ComputeChiSquare(const AkRectMatrix& l, const std::vector<double>* h, int& rank,
                                      AkBitSet& used) {
    std::vector<double> v;
    l.ComputeRV(fEstimates, v);
    if (h != nullptr)
        for (std::size_t i = 0; i < v.size() && i < h->size(); ++i) v[i] -= (*h)[i];
    // Covariance of the contrasts, L Sigma L'. Dependent rows make it singular, which is why the
    // rank is returned along with the statistic.
    AkSymMatrix s;
    fCovariance.ComputeRSRTrans(l, s);
    AkSymMatrix inverse;
    rank = ComputeInverse(s, inverse, used);
    return inverse.ComputeVSV(v);
}

double AkModelTests::ComputePercentile(double p, double df) const {
    // A chi-square variable on 1 degree of freedom is a squared standard normal, so the bounds of
    // a one-row chi-square test use normal percentiles.
    if (IsChiTest(fTestType)) return AkDistFun::IdfStdNorm(p);
    // Degrees of freedom that are not positive fall back to those of the model.
    if (IsFTest(fTestType)) return AkDistFun::IdfT(p, df > 0.0 ? df : fDF);
    return AkMV::Missing();
}

// Turns the error rate alpha for m tests into the probability whose percentile scales the standard
// error. For alpha 0.05 and m = 5 this is 0.975 with LSD, 1 - 0.05 / 10 = 0.995 with Bonferroni
// and 0.5 + 0.5 * 0.95^(1/5) = 0.9949 with Sidak. m must not be 0 for the last two.
double AkModelTests::ComputeAdjPercentile(AkConst::AkPAdjustMethod method, double alpha, int m, double df) const {
    double p;
    switch (method) {
    case AkConst::PADJ_LSD: p = (1.0 - alpha) * 0.5 + 0.5; break;
    case AkConst::PADJ_BONFERRONI: p = alpha / (-2.0 * m) + 1.0; break;
    case AkConst::PADJ_SIDAK: {
        const double root = PowOrMissing(1.0 - alpha, 1.0 / m);
        if (IsMiss(root)) return AkMV::Missing();
        p = 0.5 + 0.5 * root;
        break;
    }
    // The sequential methods have no single percentile, since the count of remaining tests changes
    // from row to row; StepDown works out their bounds.
    default: return AkMV::Missing();
    }
    return ComputePercentile(p, df);
}

// Tests one row of L against the hypothesized value h, with m as the number of tests for the
// adjustment. Returns false when the row cannot be read or its variance is missing. A row of
// variance 0 counts as handled and returns true.
bool AkModelTests::ComputeIndivTest(const AkRectMatrix& l, int row, double h, int m, AkTestStats& t,
                                    bool withBounds) const {
    t.SetTestType(fTestType);
    t.SetPAdjMethod(fPAdjust);
    std::vector<double> lr;
    if (!l.GetRow(row, lr)) return false;
    const int p = static_cast<int>(std::min(lr.size(), fEstimates.size()));
    const double e = AkMathFun::DDot(p, lr, 0, 1, fEstimates, 0, 1);
    t.SetContrastEstimate(e);
    double v = fCovariance.ComputeVSV(lr);
    // A variance that comes out slightly negative by rounding is treated as 0, so the square root
    // below is defined.
    if (v < 0.0 && !IsMiss(v)) v = 0.0;
    // The Satterthwaite degrees of freedom belong to the contrast, so they are worked out again
    // for every row; without that object all rows share fDF.
    const double d2 = fpSatterthwaite != nullptr ? fpSatterthwaite->ComputeDF4XRow(lr) : fDF;

    SetIndivDF(fTestType, v, d2, t);
    double se = AkMV::Missing();
    if (v >= 0.0) {
        se = std::sqrt(v);
        t.SetStandardError(se);
        // With a standard error of 0 the interval shrinks to the estimate itself.
        if (se == 0.0 && withBounds) {
            t.SetLowerConfidenceInterval(e);
            t.SetUpperConfidenceInterval(e);
        }
    }
    // Negative numbers were set to 0 above, so nothing but a missing variance can leave here.
    if (v < 0.0) return false;
    // The statistic divides by the variance, so this case has to return before SetIndivWald.
    if (v == 0.0) {
        if (e != 0.0) {
            t.SetSig(0.0);
            t.SetAdjSig(0.0);
        }
        MissingForZeroDF(t);
        return true;
    }

    const double sig = SetIndivWald(fTestType, e - h, v, se, d2, false, t);
    t.SetSig(sig);
    // The sequential methods stop with the raw significance, because the adjusted one depends on
    // the rank of this row among the others.
    if (IsMiss(sig) || fPAdjust == AkConst::PADJ_SEQ_BONFERRONI || fPAdjust == AkConst::PADJ_SEQ_SIDAK) return true;

    t.SetAdjSig(AdjustIndivSig(fPAdjust, sig, m));

    if (withBounds && !IsMiss(fConfidenceLevel)) {
        // The stored percentile is valid for unadjusted tests on the model's own degrees of
        // freedom; otherwise one is computed for this row's d2 and m.
        const double q = (d2 == fDF && fPAdjust == AkConst::PADJ_LSD)
                             ? fCritical
                             : ComputeAdjPercentile(fPAdjust, 1.0 - fConfidenceLevel, m, d2);
        if (!IsMiss(q)) {
            t.SetLowerConfidenceInterval(e - q * se);
            t.SetUpperConfidenceInterval(e + q * se);
        }
    }
    return true;
}

// Tests all rows of L jointly against 0 and, unless the method is LSD, derives an adjusted
// significance from the separate row tests. L must have one column per estimate, else the mismatch
// is returned before a statistic is set.
AkStatus AkModelTests::ComputeOverallTest(const AkRectMatrix& l, AkTestStats& t) {
    t.SetTestType(fTestType);
    t.SetPAdjMethod(fPAdjust);
    const int p = static_cast<int>(fEstimates.size());
    if (l.GetNCols() != p)
        return ColumnCountError(l.GetNCols(), p);
    const int r = l.GetNRows();
    int rank = 0;
    // The other two test types have no joint statistic; for them rank stays 0 and the adjusted
    // significance below is the result.
    if (fTestType == AkConst::TEST_WALD_F || fTestType == AkConst::TEST_CHI_SQUARE) {
        AkBitSet used;
        const double w = ComputeChiSquare(l, nullptr, rank, used);
        if (rank >= 0) t.SetDF(rank);
        if (w >= 0.0 && rank > 0) {
            const double df2 = fTestType == AkConst::TEST_WALD_F && fpSatterthwaite != nullptr
                                   ? fpSatterthwaite->ComputeDF4FixedOverall(l)
                                   : fDF;
            SetOverallWald(fTestType, w, rank, df2, t);
        } else {
            std::vector<double> lb;
            l.ComputeRV(fEstimates, lb);
            SetUntestableOverall(std::any_of(lb.begin(), lb.end(), [](double x) { return x != 0.0; }), t);
        }
    }
    // Full rank means every row contributed. Rank 0 sets the flag as well, which covers the test
    // types without a joint statistic.
    t.SetUsedInOverallTest(rank == 0 || rank == r);

    if (fPAdjust != AkConst::PADJ_LSD) {
        std::vector<int> cls;
        int m = 0;
        CheckRows(l, nullptr, cls, m);
        t.SetNNonRedunRows(m);
        // The largest double marks "no significance found yet", so the adjusted value stays unset
        // when no distinct row yields one.
        const double kStart = std::numeric_limits<double>::max();
        double minSig = kStart;
        double minAdj = kStart;
        for (int i = 0; i < r; ++i) {
            // Zero rows and multiples are passed over, in line with m, which does not count them
            // either.
            if (cls[i] != -1) continue;
            AkTestStats scratch;
            ComputeIndivTest(l, i, 0.0, m, scratch, false);
            if (!IsMiss(scratch.GetSig())) minSig = std::min(minSig, scratch.GetSig());
            if (!IsMiss(scratch.GetAdjSig())) minAdj = std::min(minAdj, scratch.GetAdjSig());
        }
        // Single-step methods have adjusted every row already, so their minimum is the answer. The
        // sequential ones stored raw values, and the smallest of those is adjusted here for m
        // tests.
        if (fPAdjust == AkConst::PADJ_BONFERRONI || fPAdjust == AkConst::PADJ_SIDAK) {
            if (minAdj < kStart) t.SetAdjSig(minAdj);
        } else if (minSig < kStart) {
            SetOverallAdjFromMinSig(fPAdjust == AkConst::PADJ_SEQ_BONFERRONI, minSig, m, t);
        }
    }
    return AkStatus();
}

// Runs the overall test for one effect and records the outcome. An error in `prior`, or a warning
// other than kNothingToTest, is passed on without testing.
AkStatus AkModelTests::ComputeModelTest(const AkRectMatrix& l, const AkStatus& prior, AkModelTestStats& list) {
    AkTestStats t;
    AkStatus result;
    if (prior.IsError() || (prior.IsWarning() && prior.GetErrorCode() != AkLsqStatus::kNothingToTest))
        result = prior;
    else if (l.GetNRows() >= 1 && l.GetNCols() >= 1)
        result = ComputeOverallTest(l, t);
    else
        result = AkStatus(AkLsqStatus::kNothingToTest, true);
    // An entry is added even when no test was run, with untouched statistics, so the list
    // positions keep matching the effects.
    list.AddTestStatsAndLMatrixAndStatus(&t, l, result);
    return result;
}

// Tests the rows jointly and one by one against h. A positive nTests replaces the counted number
// of tests. The overall adjusted significance is the smallest one among the rows.
AkStatus AkModelTests::ComputeOvAndIndTests(const AkRectMatrix& l, const std::vector<double>& h,
                                            std::vector<AkTestStats>& rows, AkTestStats& t, int nTests) {
    const int p = static_cast<int>(fEstimates.size());
    if (l.GetNCols() != p)
        return ColumnCountError(l.GetNCols(), p);
    const int r = l.GetNRows() > 0 ? l.GetNRows() : 0;
    // Hypothesized values beyond the given ones are 0.
    std::vector<double> hv(static_cast<std::size_t>(r), 0.0);
    for (int i = 0; i < r && i < static_cast<int>(h.size()); ++i) hv[i] = h[i];

    int rank = 0;
    AkBitSet used;
    if (fTestType == AkConst::TEST_WALD_F || fTestType == AkConst::TEST_CHI_SQUARE) {
        const double w = ComputeChiSquare(l, &hv, rank, used);
        if (rank >= 0) t.SetDF(rank);
        if (w >= 0.0 && rank > 0) {
            // The F test needs at least as many error degrees of freedom as hypothesis ones.
            if (fTestType != AkConst::TEST_WALD_F || rank <= fDF) SetOverallWald(fTestType, w, rank, fDF, t);
        } else {
            std::vector<double> lb;
            l.ComputeRV(fEstimates, lb);
            SetUntestableOverall(std::any_of(lb.begin(), lb.end(), [](double x) { return x != 0.0; }), t);
        }
    }
    t.SetUsedInOverallTest(rank == 0 || rank == r);

    std::vector<int> cls;
    int m = 0;
    // With a given count all rows are marked distinct, so StepDown adjusts each by itself and
    // copies nothing between multiples.
    if (nTests >= 1) {
        m = nTests;
        cls.assign(static_cast<std::size_t>(r), -1);
    } else {
        CheckRows(l, hv.data(), cls, m);
    }
    t.SetNNonRedunRows(m);

    rows.assign(static_cast<std::size_t>(r), AkTestStats());
    for (int j = 0; j < r; ++j) {
        // The marks come from the inversion in the joint test, so that test has to precede this
        // loop.
        rows[j].SetUsedInOverallTest(used.IsIn(j));
        rows[j].SetNNonRedunRows(m);
    }
    for (int k = 0; k < r; ++k) ComputeIndivTest(l, k, hv[k], m, rows[k], false);
    // Must follow the loop over the rows, as it orders them by the significances stored there.
    if (fPAdjust == AkConst::PADJ_SEQ_BONFERRONI || fPAdjust == AkConst::PADJ_SEQ_SIDAK) StepDown(cls, m, rows);

    t.SetAdjSig(SmallestAdjSig(rows));
    return AkStatus();
}

// Adjusts the rows in order of significance, the smallest for m tests, the next for m - 1 and so
// on, without letting an adjusted value fall below the one before. Bonferroni with m = 3 and 0.01,
// 0.03, 0.04 gives 0.03, 0.06 and then 0.04 * 1, which is raised to 0.06.
void AkModelTests::StepDown(const std::vector<int>& cls, int m, std::vector<AkTestStats>& rows) const {
    const bool bonferroni = fPAdjust == AkConst::PADJ_SEQ_BONFERRONI;
    const double alpha = 1.0 - fConfidenceLevel;

    // Rows with a significance, ascending; ties keep row order.
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (!IsMiss(rows[i].GetSig())) order.push_back(i);
    // Sorting indices leaves `rows` in the order of L, which the classes in cls refer to.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].GetSig() < rows[b].GetSig(); });
    if (order.empty()) return;

    auto setAdjAndBounds = [&](AkTestStats& row, double a, double p) {
        row.SetAdjSig(a);
        // Each row uses its own denominator degrees of freedom, as Satterthwaite values can differ
        // between rows.
        const double q = ComputePercentile(p, row.GetDF2());
        const double se = row.GetStandardError();
        if (!IsMiss(se) && !IsMiss(q)) {
            row.SetLowerConfidenceInterval(row.GetContrastEstimate() - q * se);
            row.SetUpperConfidenceInterval(row.GetContrastEstimate() + q * se);
        }
    };
    // The adjustment of significance s among `count` remaining tests, with the probability of
    // its bound.
    auto adjust = [&](double s, double count, double& p) {
        double a;
        if (bonferroni) {
            a = s * count;
            p = alpha / (-2.0 * count) + 1.0;
        } else {
            a = SidakAdjusted(s, count);
            if (IsMiss(a)) a = 1.0;
            const double root = PowOrMissing(1.0 - alpha, 1.0 / count);
            p = IsMiss(root) ? AkMV::Missing() : 0.5 + 0.5 * root;
        }
        return Clamp01(a);
    };

    // Begins at the most significant distinct row. If no row with a significance is distinct, the
    // first in order is taken so that there is a starting value.
    std::size_t start = 0;
    while (start < order.size() && cls[order[start]] != -1) ++start;
    if (start == order.size()) start = 0;

    double p = 0.0;
    AkTestStats& first = rows[order[start]];
    double prevAdj = adjust(first.GetSig(), m, p);
    setAdjAndBounds(first, prevAdj, p);

    int k = 0;
    for (std::size_t pos = start + 1; pos < order.size(); ++pos) {
        const int i = order[pos];
        if (cls[i] != -1) continue;
        // Counts the distinct rows already passed, so m - k is the number of tests still open.
        ++k;
        AkTestStats& row = rows[i];
        const double s = row.GetSig();
        double a = adjust(s, m - k, p);
        // Holding the previous value keeps the adjusted significances from decreasing, and the
        // bound must then match the held value and not the count m - k.
        if (a <= prevAdj) {
            a = prevAdj;
            if (bonferroni) {
                // prevAdj / s acts as the effective number of tests. With s = 0.04, a held value
                // of 0.06 and alpha 0.05 it is 1.5, and p = 1 - 0.05 / 3 = 0.9833.
                if (s > 0.0) p = alpha / (-2.0 * prevAdj / s) + 1.0;
            } else if (s > 0.0 && s < 1.0 && prevAdj < 1.0) {
                // The inverse of the effective number of Sidak tests: the exponent for which (1 -
                // prevAdj)^rho equals 1 - s. For s = 0.04 and a held 0.0591 it is about 0.670, and
                // the F test then gets p = 0.5 + 0.5 * 0.95^0.670 = 0.983. The limits on s and
                // prevAdj keep both logarithms finite.
                const double rho = std::log1p(-s) / std::log1p(-prevAdj);
                if (fTestType == AkConst::TEST_WALD_F) {
                    const double pw = PowOrMissing(1.0 - alpha, rho);
                    p = IsMiss(pw) ? AkMV::Missing() : 0.5 + 0.5 * pw;
                } else if (fTestType == AkConst::TEST_CHI_SQUARE) {
                    p = 1.0 - 0.5 * alpha * rho;
                }
            }
        }
        setAdjAndBounds(row, a, p);
        prevAdj = a;
    }

    // Multiples of a distinct row share its adjustment, with bounds scaled by the standard errors.
    for (int i : order) {
        const int k0 = cls[i];
        if (k0 < 0) continue;
        AkTestStats& row = rows[i];
        const AkTestStats& base = rows[k0];
        row.SetAdjSig(base.GetAdjSig());
        if (IsMiss(base.GetLowerConfidenceInterval())) continue;
        // Half the width of the base interval. A row that doubles its base has twice the standard
        // error, so a half width of 0.98 becomes 1.96 around the row's own estimate.
        const double half = base.GetContrastEstimate() - base.GetLowerConfidenceInterval();
        double w = 0.0;
        // Equal standard errors take the width directly, which also covers the case where both are
        // 0 and no ratio exists.
        if (row.GetStandardError() == base.GetStandardError())
            w = half;
        else if (base.GetStandardError() > 0.0)
            w = row.GetStandardError() * half / base.GetStandardError();
        row.SetLowerConfidenceInterval(row.GetContrastEstimate() - w);
        row.SetUpperConfidenceInterval(row.GetContrastEstimate() + w);
    }
}

// Forms eta = X b, the means mu by the inverse link, and d = 1 / g'(mu), the derivative of the
// mean with respect to eta. With a log link and mu = 2, g' is 0.5 and d is 2. Returns false
// without a link or when X and b cannot be multiplied.
bool AkModelTests::MeansAndFactors(const AkRectMatrix& x, const std::vector<double>& b, std::vector<double>& mu,
                                   std::vector<double>& d) const {
    if (fpLink == nullptr) return false;
    std::vector<double> eta;
    if (!x.ComputeRV(b, eta)) return false;
    const std::size_t n = eta.size();
    mu.assign(n, 0.0);
    d.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        mu[i] = fpLink->GetInverseValue(eta[i], nullptr);
        // An unusable mean stays missing in mu with a factor of 0, and the same 0 marks a
        // derivative that is 0 or missing.
        if (IsMiss(mu[i])) continue;
        const double g1 = fpLink->Get1stDerivativeValue(mu[i], nullptr);
        if (g1 != 0.0 && !IsMiss(g1)) d[i] = 1.0 / g1;
    }
    return true;
}

bool AkModelTests::ComputeDiagMatrix(const AkRectMatrix& x, const std::vector<double>& b, AkRectMatrix& dm) {
    std::vector<double> mu, d;
    if (!MeansAndFactors(x, b, mu, d)) return false;
    const int n = static_cast<int>(d.size());
    dm.SetNRowsCols(n, n, true);
    // The marker 0 becomes missing here, so a reader of the matrix cannot take it for a real
    // factor.
    for (int i = 0; i < n; ++i) dm.SetElem(i, i, d[i] != 0.0 ? d[i] : AkMV::Missing());
    return true;
}

// Wald statistic for contrasts L of the means, by the delta method: the covariance of the
// estimates is carried over to the means with the factors d. L needs one column per row of X. On
// failure the result is missing, rank is 0 and df2 is fDF.
double AkModelTests::ComputeOriginalChiSquare(const AkRectMatrix& x, const std::vector<double>& b,
                                              const AkRectMatrix& l, int& rank, AkBitSet& used, double& df2) {
    df2 = fDF;
    rank = 0;
    std::vector<double> mu, d;
    if (!MeansAndFactors(x, b, mu, d) || l.GetNCols() != static_cast<int>(mu.size())) return AkMV::Missing();
    // An unusable mean enters neither the contrast nor its variance.
    std::vector<double> muUsed(mu);
    // The factor d is 0 for such a mean, so with the value set to 0 too it drops out of both sides
    // of the statistic.
    for (double& m : muUsed)
        if (IsMiss(m)) m = 0.0;
    std::vector<double> v;
    l.ComputeRV(muUsed, v);
    // T = D X Sigma X' D, then U = L T L'.
    AkSymMatrix s;
    if (!fCovariance.ComputeRSRTrans(x, s)) return AkMV::Missing();
    const int n = s.GetNRows();
    // Filling the lower triangle is enough for a symmetric matrix. Each element is scaled once, by
    // the factors of its row and its column.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) s.SetElem(i, j, d[i] * s.GetElem(i, j) * d[j]);
    AkSymMatrix u;
    if (!s.ComputeRSRTrans(l, u)) return AkMV::Missing();
    if (fpSatterthwaite != nullptr) {
        // The rows of L D X, the contrasts of the means as functions of the estimates.
        AkRectMatrix dx(x);
        for (int i = 0; i < dx.GetNRows(); ++i)
            for (int j = 0; j < dx.GetNCols(); ++j) dx.SetElem(i, j, d[i] * dx.GetElem(i, j));
        AkRectMatrix ldx;
        // If the product cannot be formed, df2 keeps the model's degrees of freedom.
        if (l.ComputeMatrixProduct(dx, ldx)) df2 = fpSatterthwaite->ComputeDF4FixedOverall(ldx);
    }
    AkSymMatrix inverse;
    rank = ComputeInverse(u, inverse, used);
    return inverse.ComputeVSV(v);
}

// Estimate, variance and denominator degrees of freedom for one row of L applied to the means. The
// variance is w' Sigma w with w = l' diag(d) X, so one vector serves both the variance and the
// Satterthwaite call. Variance and df2 hold missing and fDF until they are computed, which is what
// the caller sees after an early return.
double AkModelTests::ComputeOriginalEstimDenomDf(const AkRectMatrix& l, int row, const AkRectMatrix& x,
                                                 const std::vector<double>& b, double& variance, double& df2) {
    variance = AkMV::Missing();
    df2 = fDF;
    std::vector<double> mu, d, lr;
    if (!MeansAndFactors(x, b, mu, d) || !l.GetRow(row, lr) || lr.size() != mu.size()) return AkMV::Missing();
    double estimate = 0.0;
    for (std::size_t j = 0; j < mu.size(); ++j) {
        // Skipping zero coefficients comes first, so a missing mean spoils only the contrasts that
        // use it.
        if (lr[j] == 0.0) continue;
        // A mean that cannot be formed leaves the contrast undefined.
        if (IsMiss(mu[j])) return AkMV::Missing();
        estimate += lr[j] * mu[j];
    }
    // w = l' diag(d) X.
    std::vector<double> ld(mu.size());
    for (std::size_t j = 0; j < mu.size(); ++j) ld[j] = lr[j] * d[j];
    std::vector<double> w;
    if (!x.ComputeVR(ld, w)) return AkMV::Missing();
    variance = fCovariance.ComputeVSV(w);
    if (fpSatterthwaite != nullptr) df2 = fpSatterthwaite->ComputeDF4XRow(w);
    return estimate;
}

// Counterpart of ComputeIndivTest for a contrast of means whose estimate e and variance v are
// already known; the hypothesized value is 0. Returns false when the variance is missing.
bool AkModelTests::ComputeOriginalIndivTest(double e, double v, int m, AkTestStats& t, double d2,
                                            bool withBounds) const {
    t.SetContrastEstimate(e);
    t.SetTestType(fTestType);
    t.SetPAdjMethod(fPAdjust);
    if (v < 0.0 && !IsMiss(v)) v = 0.0;
    SetIndivDF(fTestType, v, d2, t);
    if (v >= 0.0) t.SetStandardError(std::sqrt(v));
    if (v < 0.0) return false;
    // No statistic exists for a variance of 0. A nonzero estimate then counts as certain, with
    // significance 0 and both bounds at the estimate.
    if (v == 0.0) {
        if (e != 0.0) {
            t.SetSig(0.0);
            t.SetAdjSig(0.0);
            t.SetLowerConfidenceInterval(e);
            t.SetUpperConfidenceInterval(e);
        }
        MissingForZeroDF(t);
        return true;
    }
    const double se = std::sqrt(v);
    // Here the t distribution is consulted only for positive d2; otherwise the statistic is stored
    // and the significance stays missing.
    const double sig = SetIndivWald(fTestType, e, v, se, d2, true, t);
    t.SetSig(sig);
    const bool sequential = fPAdjust == AkConst::PADJ_SEQ_BONFERRONI || fPAdjust == AkConst::PADJ_SEQ_SIDAK;
    if (!IsMiss(sig) && !sequential) t.SetAdjSig(AdjustIndivSig(fPAdjust, sig, m));
    // The percentile is always computed afresh from d2 and m, without the stored fCritical. The
    // sequential methods are left out because StepDown sets their bounds.
    if (withBounds && d2 > 0.0 && !IsMiss(fConfidenceLevel) && !sequential) {
        const double q = ComputeAdjPercentile(fPAdjust, 1.0 - fConfidenceLevel, m, d2);
        if (!IsMiss(q)) {
            t.SetLowerConfidenceInterval(e - q * se);
            t.SetUpperConfidenceInterval(e + q * se);
        }
    }
    return true;
}

double AkModelTests::ComputeOriginalEstimate(const AkRectMatrix& l, int row, const AkRectMatrix& x,
                                             const std::vector<double>& b) {
    double variance, df2;
    return ComputeOriginalEstimDenomDf(l, row, x, b, variance, df2);
}

// Gives the variance of the contrast, which is missing when the contrast itself cannot be formed.
double AkModelTests::ComputeOriginalDenom(const AkRectMatrix& l, int row, const AkRectMatrix& x,
                                          const std::vector<double>& b) {
    double variance, df2;
    ComputeOriginalEstimDenomDf(l, row, x, b, variance, df2);
    return variance;
}

// Joint part shared by the two overall tests on means. rank, used and df2 are set for the caller,
// and the row flags depend on `used` afterwards.
void AkModelTests::OriginalOverall(const AkRectMatrix& x, const std::vector<double>& b, const AkRectMatrix& l,
                                   AkTestStats& t, int& rank, AkBitSet& used, double& df2) {
    rank = 0;
    df2 = fDF;
    if (fTestType == AkConst::TEST_WALD_F || fTestType == AkConst::TEST_CHI_SQUARE) {
        const double w = ComputeOriginalChiSquare(x, b, l, rank, used, df2);
        if (rank >= 0) t.SetDF(rank);
        if (w >= 0.0 && rank > 0) {
            SetOverallWald(fTestType, w, rank, df2, t);
        } else {
            std::vector<double> mu, d, lm;
            // Without a usable statistic the contrasts are formed again just to see whether one
            // differs from 0. The conditions are joined so that mu is read only after it was
            // filled.
            SetUntestableOverall(MeansAndFactors(x, b, mu, d) && l.ComputeRV(mu, lm) &&
                                     std::any_of(lm.begin(), lm.end(), [](double v) { return v != 0.0; }),
                                 t);
        }
    }
    t.SetUsedInOverallTest(rank == 0 || rank == l.GetNRows());
}

// Joint test of contrasts of means plus an adjusted significance from the distinct rows. X must
// have one column per estimate, while the columns of L are matched with the rows of X further
// down.
AkStatus AkModelTests::ComputeOriginalOverallTest(const AkRectMatrix& x, const std::vector<double>& b,
                                                  const AkRectMatrix& l, AkTestStats& t) {
    t.SetTestType(fTestType);
    t.SetPAdjMethod(fPAdjust);
    const int p = static_cast<int>(fEstimates.size());
    if (x.GetNCols() != p)
        return ColumnCountError(x.GetNCols(), p);
    int rank = 0;
    AkBitSet used;
    double d2 = fDF;
    OriginalOverall(x, b, l, t, rank, used, d2);

    std::vector<int> cls;
    int m = 0;
    // The rows are classified for LSD too, so with that method the adjusted significance becomes
    // the smallest raw one.
    CheckRows(l, nullptr, cls, m);
    t.SetNNonRedunRows(m);
    const double kStart = std::numeric_limits<double>::max();
    double minSig = kStart;
    double minAdj = kStart;
    for (int i = 0; i < l.GetNRows(); ++i) {
        // Asked before each row, since a row forms all the means again and can be costly with a
        // large X.
        if (fpCancel != nullptr && fpCancel->GetCancel()) break;
        if (cls[i] != -1) continue;
        double v = 0.0, rowDf = fDF;
        const double e = ComputeOriginalEstimDenomDf(l, i, x, b, v, rowDf);
        AkTestStats scratch;
        ComputeOriginalIndivTest(e, v, m, scratch, rowDf, false);
        if (!IsMiss(scratch.GetSig())) minSig = std::min(minSig, scratch.GetSig());
        if (!IsMiss(scratch.GetAdjSig())) minAdj = std::min(minAdj, scratch.GetAdjSig());
    }
    // Stands before the adjustment, so a minimum taken over part of the rows is not reported; the
    // status is also kept in fStatus.
    if (!fStatus.IsError() && fpCancel != nullptr && fpCancel->GetCancel()) {
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
        return fStatus;
    }
    if (fPAdjust == AkConst::PADJ_SEQ_BONFERRONI || fPAdjust == AkConst::PADJ_SEQ_SIDAK) {
        if (minSig < kStart) SetOverallAdjFromMinSig(fPAdjust == AkConst::PADJ_SEQ_BONFERRONI, minSig, m, t);
    } else if (minAdj < kStart) {
        t.SetAdjSig(minAdj);
    }
    return AkStatus();
}

// Joint and row tests for contrasts of means. Unlike the version on the estimates it asks for
// bounds in the row tests, while sequential methods get theirs in StepDown.
AkStatus AkModelTests::ComputeOriginalOvAndIndTests(const AkRectMatrix& x, const std::vector<double>& b,
                                                    const AkRectMatrix& l, std::vector<AkTestStats>& rows,
                                                    AkTestStats& t, int nTests) {
    const int p = static_cast<int>(fEstimates.size());
    if (x.GetNCols() != p)
        return ColumnCountError(x.GetNCols(), p);
    t.SetTestType(fTestType);
    t.SetPAdjMethod(fPAdjust);
    int rank = 0;
    AkBitSet used;
    double d2 = fDF;
    OriginalOverall(x, b, l, t, rank, used, d2);

    const int r = l.GetNRows() > 0 ? l.GetNRows() : 0;
    std::vector<int> cls;
    int m = 0;
    if (r > 0) {
        // The caller's count takes precedence, and every row then counts as distinct.
        if (nTests >= 1) {
            m = nTests;
            cls.assign(static_cast<std::size_t>(r), -1);
        } else {
            const std::vector<double> zeros(static_cast<std::size_t>(r), 0.0);
            CheckRows(l, zeros.data(), cls, m);
        }
    }
    t.SetNNonRedunRows(m);

    rows.assign(static_cast<std::size_t>(r), AkTestStats());
    for (int k = 0; k < r; ++k) {
        rows[k].SetUsedInOverallTest(used.IsIn(k));
        rows[k].SetNNonRedunRows(m);
        double v = 0.0, rowDf = fDF;
        const double e = ComputeOriginalEstimDenomDf(l, k, x, b, v, rowDf);
        ComputeOriginalIndivTest(e, v, m, rows[k], rowDf, true);
    }
    // Needs the raw significances, standard errors and estimates of all rows, so it cannot move
    // into the loop.
    if (fPAdjust == AkConst::PADJ_SEQ_BONFERRONI || fPAdjust == AkConst::PADJ_SEQ_SIDAK) StepDown(cls, m, rows);

    // Taken after StepDown, since the sequential methods have no final adjusted values before it.
    t.SetAdjSig(SmallestAdjSig(rows));
    return AkStatus();
}

void AkModelTests::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkModelTests display start");
    DisplayDV("Parameter estimates", fEstimates, false);
    DisplayText(1L, "Redundancy indicators");
    fRedundant.Display();
    DisplayDF("Degrees of freedom", fDF);
    DisplayC("Test type", fTestType);
    DisplayC("p-value adjustment method", fPAdjust);
    // Percentile and confidence level are printed only once they have a value.
    if (!IsMiss(fCritical)) DisplayDF("Percentile", fCritical);
    if (!IsMiss(fConfidenceLevel)) DisplayDF("Confidence level", fConfidenceLevel);
    DisplayText(1L, "AkModelTests display end");
}

} // namespace ReVero_820
