/*
 * Estimates the working correlation matrix R used in GEE, from the residuals of repeated
 * measurements grouped by subject. ComputeCorrMatrix stores the parameter count and dispatches on
 * the structure; the independent and fixed structures need only the largest group size, while the
 * others run over the groups of the design matrix, accumulate weighted residual products, and
 * divide by adjusted pair counts. The base class keeps one Pearson residual per position and also
 * divides by a scale estimate phi. The multinomial class keeps a vector of K - 1 residuals per
 * position, so its R is made of blocks, and it uses no phi. The design matrix is a shared cursor:
 * a pass must be started before groups are read, and the member buffers are overwritten for each
 * group.
 */
#include "genlinfit/GEEWorkCorrelation.h"

#include "GEESubjectWork.h"

#include "genlinfit/GZLCategoryCode.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

extern "C" {
// Read at the start of each MomentPass. Zero skips the extra pass that finds the largest residual
// and leaves the residuals unscaled.
unsigned char bScaleResiduals = 1;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

namespace {

// A moment estimate at or beyond +-1 is stored as +-(1 - kCorrMargin): a working correlation of
// exactly 1 would make the subject covariance singular.
constexpr double kCorrMargin = 1e-4;
constexpr double kCorrBound = 1.0 - kCorrMargin;
// Residual scaling uses 16^1 .. 16^kScalePowers.
constexpr int kScalePowers = 40;

bool IsMultinomial(AkConst::DistType d) {
    return d == AkConst::DIST_ORDINAL_MULTINOMIAL || d == AkConst::DIST_NOMINAL_MULTINOMIAL;
}

// R of order n: the identity.
void Identity(AkSymMatrix& r, int n) {
    r.SetNRows(n, true);
    for (int i = 0; i < n; ++i)
        r.SetElem(i, i, 1.0);
}

// The number of lags of the M-dependent structure: floor(M), at most t - 1, at least 0.
int LagCount(double m, int t) {
    // Example: M = 2.7 with t = 5 gives 2 lags, and M = 9 with t = 5 gives 4.
    const double lags = std::floor(m);
    // The negated comparison also sends a NaN M to zero lags, and a group size below 2 has no
    // pairs at all.
    if (!(lags >= 1.0) || t < 2)
        return 0;
    // The cap is compared in double before the cast, because converting a double too large for int
    // is undefined.
    return lags >= static_cast<double>(t - 1) ? t - 1 : static_cast<int>(lags);
}

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Starting from missing rather than 0 lets a caller tell "no usable entry" from "all entries are
// zero". Example: {-3, missing, 2} gives 3.
double VecMaxAbs(const std::vector<double>& v) {
    double largest = AkMV::Missing();
    for (double x : v) {
        if (AkMV::IsMissing(x))
            continue;
        const double a = std::fabs(x);
        if (AkMV::IsMissing(largest) || a > largest)
            largest = a;
    }
    return largest;
}

// Missing entries are stepped over so that they keep their marker and the later IsMissing tests
// still drop them.
void VecScale(std::vector<double>& v, double factor) {
    for (double& x : v) {
        if (!AkMV::IsMissing(x))
            x *= factor;
    }
}

// ---- GEEWorkCorrelation

GEEWorkCorrelation::GEEWorkCorrelation(const GZLSettings& settings, GEEDesignMatrix& dm)
    : fCorrType(settings.GetGEECorrType()),
      fP(0.0),
      fpDesignMatrix(&dm),
      fpLink(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
      fpVariance(IsMultinomial(settings.GetDistType())
                     ? nullptr
                     : CreateVarianceFunction(settings.GetDistType(), settings.GetDistParam())),
      fbAdjust(settings.IsAdjustCorr()),
      fvFixedValues(settings.GetWorkCorrMatrix()),
      fM(settings.GetGEEMDependentPar()),
      fpSettings(&settings),
      fLn16(2.772588722239781),
      fvPowersOf16(kScalePowers),
      fvPowersOfInv16(kScalePowers),
      fT(0) {
    // Slot k holds the exponent k + 1, so slot 0 is 16 or 1/16. ldexp builds exact powers of two,
    // so multiplying by one shifts the exponent and adds no rounding error within the normal
    // range.
    for (int k = 0; k < kScalePowers; ++k) {
        fvPowersOf16[Index(k)] = std::ldexp(1.0, 4 * (k + 1));
        fvPowersOfInv16[Index(k)] = std::ldexp(1.0, -4 * (k + 1));
    }
}

GEEWorkCorrelation::~GEEWorkCorrelation() = default;

// The parameter count has to be stored before the dispatch because the ComputePhiAndDenominator
// overloads read fP, not an argument. The status is both returned and kept in fStatus. On an
// error, r must not be used as a result: the structures return before filling it.
AkStatus GEEWorkCorrelation::ComputeCorrMatrix(const std::vector<double>& beta, double p, AkSymMatrix& r) {
    fP = p;
    AkStatus status;
    switch (fCorrType) {
    case GZLConst_800::CORR_INDEPENDENT:
        status = ComputeIndependentCorrMatrix(beta, r);
        break;
    case GZLConst_800::CORR_AR1:
        status = ComputeAROneCorrMatrix(beta, r);
        break;
    case GZLConst_800::CORR_EXCHANGEABLE:
        status = ComputeExchangeableCorrMatrix(beta, r);
        break;
    case GZLConst_800::CORR_FIXED:
        status = ComputeFixedCorrMatrix(beta, r);
        break;
    case GZLConst_800::CORR_M_DEPENDENT:
        status = ComputeMDependentCorrMatrix(beta, r);
        break;
    case GZLConst_800::CORR_UNSTRUCTURED:
        status = ComputeUnstructuredCorrMatrix(beta, r);
        break;
    }
    fStatus = status;
    return status;
}

// The helper receives this object's own variance and link, the ones the residuals are computed
// with. The variance pointer is null for the multinomial distributions.
bool GEEWorkCorrelation::SetParam(double k) {
    return SetNegativeBinomialParam(*fpSettings, fpVariance.get(), fpLink.get(), k);
}

// Counts distinct within-subject positions, so rows that repeat an index count once: indices 0, 2,
// 2 give 2. If no row carries an index, the rows are taken as consecutive positions and their
// number is returned. In a mixed group, rows with a negative index are not counted.
int GEEWorkCorrelation::GetWSCount(const GEEDesignMatrixRowGroup& group) {
    int largest = -1;
    for (const auto& entry : group.rows)
        largest = std::max(largest, entry.first);
    if (largest < 0)
        return static_cast<int>(group.rows.size());
    if (fvSeen.size() < Index(largest) + 1)
        fvSeen.resize(Index(largest) + 1);
    // fvSeen is a scratch buffer that only grows, so just the part this group can touch is
    // cleared.
    std::fill(fvSeen.begin(), fvSeen.begin() + largest + 1, 0);
    int count = 0;
    for (const auto& entry : group.rows) {
        if (entry.first >= 0 && fvSeen[Index(entry.first)] == 0) {
            fvSeen[Index(entry.first)] = 1;
            ++count;
        }
    }
    return count;
}

// Fills residuals by position and returns whether at least one is usable. The caller sizes
// residuals to the largest group beforehand, as its size is the limit for positions. A weight
// passed in as missing is replaced by the frequency weight of the first row, which then stands for
// the whole group.
bool GEEWorkCorrelation::ComputeRowGroupResiduals(const GEEDesignMatrixRowGroup& group,
                                                  const std::vector<double>& beta, double& weight,
                                                  std::vector<double>& residuals) {
    std::fill(residuals.begin(), residuals.end(), AkMV::Missing());
    if (group.rows.empty())
        return false;
    if (AkMV::IsMissing(weight))
        weight = group.rows.front().second.frequencyWeight;
    const int size = static_cast<int>(residuals.size());
    int place = 0;
    for (const auto& [index, row] : group.rows) {
        // Rows without an index fall back to their order in the group: three rows with index -1
        // land at 0, 1 and 2. A later row at the same position overwrites the earlier one, even
        // with a missing value.
        const int position = index >= 0 ? index : place;
        ++place;
        if (position < size)
            residuals[Index(position)] = ComputePearsonResidualValue(row, beta);
    }
    return std::any_of(residuals.begin(), residuals.end(), [](double e) { return !AkMV::IsMissing(e); });
}

// Computes sqrt(omega / V(mu)) * (y - mu), with mu the inverse link of offset + x'beta. Example:
// omega = 1, V = 4, y = 7, mu = 5 gives 1. Whatever cannot be evaluated comes back as missing,
// which removes the position from the sums rather than failing the pass.
double GEEWorkCorrelation::ComputePearsonResidualValue(const GZLDesignMatrixRow& row,
                                                       const std::vector<double>& beta) const {
    if (row.invalid || !fpVariance)
        return AkMV::Missing();
    const std::size_t m = std::min(beta.size(), row.effectValues.size());
    double eta = row.offset;
    for (std::size_t i = 0; i < m; ++i)
        eta += row.effectValues[i] * beta[i];
    const double mu = fpLink->GetInverseValue(eta, nullptr);
    if (AkMV::IsMissing(mu))
        return AkMV::Missing();
    const double v = fpVariance->Compute(mu);
    if (AkMV::IsMissing(v) || v <= 0.0)
        return AkMV::Missing();
    const double y =
        fpSettings->IsSingleDependentForBinomial() ? fpSettings->CheckDepCategory(row.dependent) : row.dependent;
    const double e = std::sqrt(row.omegaWeight / v) * (y - mu);
    // Catches an overflow, or the NaN from a negative omega weight, before it can spread into the
    // running sums.
    return std::isfinite(e) ? e : AkMV::Missing();
}

// Returns a power of 16 that brings x near 1. For x = 1000, log16 is about 2.49, so k = 2 and the
// factor is 16^-3, giving 0.244. For x = 0.01, log16 is about -1.66, so k = 1 and the factor is
// 16^2, giving 2.56. Zero, NaN and exactly 1 need no scaling.
double GEEWorkCorrelation::ScalingCoefficient(double x) const {
    if (!(x > 0.0) || x == 1.0)
        return 1.0;
    // The bound is tested on the double q, so an infinite x picks the last table slot instead of
    // overflowing the cast.
    const double q = std::fabs(std::log(x)) / fLn16;
    const int k = q >= static_cast<double>(kScalePowers - 1) ? kScalePowers - 1 : static_cast<int>(q);
    return x > 1.0 ? fvPowersOfInv16[Index(k)] : fvPowersOf16[Index(k)];
}

// The group's share of the numerator of phi. Example: residuals 1, missing, 2 with w = 3 give 3 *
// (1 + 4) = 15.
double GEEWorkCorrelation::ComputeGroupPartPhi(const std::vector<double>& residuals, double w) const {
    double sum = 0.0;
    for (double e : residuals) {
        if (!AkMV::IsMissing(e))
            sum += e * e;
    }
    return w * sum;
}

// Example: numerator 6, denominator 4 and phi 2 give 0.75. Without pairs or without a usable phi
// the estimate is 0, so those positions are treated as uncorrelated instead of dividing by zero.
double GEEWorkCorrelation::Correlation(double numerator, double denominator, double phi) {
    if (AkMV::IsMissing(denominator) || AkMV::IsMissing(phi) || denominator == 0.0 || phi == 0.0)
        return 0.0;
    const double a = numerator / denominator / phi;
    if (a >= 1.0)
        return kCorrBound;
    if (a <= -1.0)
        return -kCorrBound;
    return a;
}

// Refreshes fT, the order of R in positions, and returns it. The methods that make no pass over
// the data call this directly, since otherwise fT could be left at its initial 0.
int GEEWorkCorrelation::MaxGroupSize() {
    fT = std::max(fpDesignMatrix->GetMaxGroupSize(), 0);
    return fT;
}

// Rewinds the design matrix and then refreshes fT. Buffers sized from fT must therefore be resized
// after this call.
bool GEEWorkCorrelation::StartPass() {
    if (!fpDesignMatrix->NewPass())
        return false;
    MaxGroupSize();
    return true;
}

// Runs the callback pairs(residuals, w) on each group with a usable residual, while summing s
// (weighted squared residuals) and nStar (weighted position counts). With scaling on, the data are
// read twice: once for the largest residual, once for the sums. The callback gets the shared
// buffer, so it must not keep a reference to it beyond the call. A false return means that a pass
// could not be started and the sums are not complete.
template <class PairSums>
bool GEEWorkCorrelation::MomentPass(const std::vector<double>& beta, double& s, double& nStar, PairSums pairs) {
    s = 0.0;
    nStar = 0.0;
    if (!StartPass())
        return false;
    fvResiduals.resize(Index(fT));
    double c = 1.0;
    if (bScaleResiduals != 0) {
        double largest = 0.0;
        while (const GEEDesignMatrixRowGroup* group = fpDesignMatrix->NextGroup()) {
            double w = AkMV::Missing();
            if (!ComputeRowGroupResiduals(*group, beta, w, fvResiduals))
                continue;
            // VecMaxAbs cannot return missing here, because groups without a usable residual were
            // skipped just above.
            largest = std::max(largest, VecMaxAbs(fvResiduals));
        }
        // One factor serves all groups. The pair products and s both carry c squared, so it
        // cancels when Correlation divides by phi, and nothing has to be scaled back.
        c = ScalingCoefficient(largest);
        // The search for the largest residual has used up the groups, so the cursor must be
        // rewound before the summing pass.
        if (!fpDesignMatrix->NewPass())
            return false;
    }
    while (const GEEDesignMatrixRowGroup* group = fpDesignMatrix->NextGroup()) {
        double w = AkMV::Missing();
        if (!ComputeRowGroupResiduals(*group, beta, w, fvResiduals))
            continue;
        if (c != 1.0)
            VecScale(fvResiduals, c);
        s += ComputeGroupPartPhi(fvResiduals, w);
        nStar += static_cast<double>(GetWSCount(*group)) * w;
        pairs(fvResiduals, w);
    }
    return true;
}

AkStatus GEEWorkCorrelation::ComputeIndependentCorrMatrix(const std::vector<double>& /*beta*/, AkSymMatrix& r) {
    Identity(r, MaxGroupSize());
    return AkStatus();
}

// All pairs share one alpha, so R has 1 on the diagonal and alpha everywhere else.
AkStatus GEEWorkCorrelation::ComputeExchangeableCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    double alpha = 0.0;
    if (!ScalarCorrelation(beta, false, alpha))
        return GZLStatus::Error(GZLStatus::kNewPass);
    Identity(r, fT);
    for (int i = 1; i < fT; ++i) {
        for (int j = 0; j < i; ++j)
            r.SetElem(i, j, alpha);
    }
    return AkStatus();
}

// Raises the lag-1 estimate to the distance between positions: alpha = 0.5 gives 0.25 at lag 2 and
// 0.125 at lag 3. If alpha is 0, all off-diagonal elements are 0, since the exponent is at least
// 1.
AkStatus GEEWorkCorrelation::ComputeAROneCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    double alpha = 0.0;
    if (!ScalarCorrelation(beta, true, alpha))
        return GZLStatus::Error(GZLStatus::kNewPass);
    Identity(r, fT);
    for (int i = 1; i < fT; ++i) {
        for (int j = 0; j < i; ++j)
            r.SetElem(i, j, std::pow(alpha, static_cast<double>(i - j)));
    }
    return AkStatus();
}

// Pools residual products over position pairs into a single moment estimate. With residuals (1,
// missing, 2, 3) and w = 1, all pairs give 2 + 3 + 6 = 11 over 3 pairs. With adjacentOnly just the
// last two positions pair up, giving 6 over 1; a gap is not bridged.
bool GEEWorkCorrelation::ScalarCorrelation(const std::vector<double>& beta, bool adjacentOnly, double& alpha) {
    double numerator = 0.0;
    double pairs = 0.0;
    double s = 0.0;
    double nStar = 0.0;
    const bool ok = MomentPass(beta, s, nStar, [&](const std::vector<double>& e, double w) {
        for (int i = 1; i < fT; ++i) {
            if (AkMV::IsMissing(e[Index(i)]))
                continue;
            for (int j = adjacentOnly ? i - 1 : 0; j < i; ++j) {
                if (AkMV::IsMissing(e[Index(j)]))
                    continue;
                numerator += w * e[Index(i)] * e[Index(j)];
                pairs += w;
            }
        }
    });
    if (!ok)
        return false;
    double phi = 0.0;
    double denominator = 0.0;
    ComputePhiAndDenominator(s, nStar, pairs, phi, denominator);
    alpha = Correlation(numerator, denominator, phi);
    return true;
}

// Estimates one correlation per lag by pooling the pairs that are d positions apart. Lags above
// the limit stay 0: with fT = 4 and 2 lags, R(3, 0) is 0. The lag count is needed to size the
// sums, so the group size is read before the pass as well as within it.
AkStatus GEEWorkCorrelation::ComputeMDependentCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    // Numerators and pair counts of lag d at index d - 1.
    const int lags = LagCount(fM, MaxGroupSize());
    std::vector<double> numerators(Index(lags), 0.0);
    std::vector<double> counts(Index(lags), 0.0);
    double s = 0.0;
    double nStar = 0.0;
    const bool ok = MomentPass(beta, s, nStar, [&](const std::vector<double>& e, double w) {
        for (int i = 1; i < fT; ++i) {
            if (AkMV::IsMissing(e[Index(i)]))
                continue;
            for (int d = 1; d <= lags && d <= i; ++d) {
                if (AkMV::IsMissing(e[Index(i - d)]))
                    continue;
                numerators[Index(d - 1)] += w * e[Index(i)] * e[Index(i - d)];
                counts[Index(d - 1)] += w;
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    double phi = 0.0;
    ComputePhiAndDenominator(s, nStar, counts, phi);
    Identity(r, fT);
    for (int d = 1; d <= lags; ++d) {
        const double alpha = Correlation(numerators[Index(d - 1)], counts[Index(d - 1)], phi);
        for (int i = d; i < fT; ++i)
            r.SetElem(i, i - d, alpha);
    }
    return AkStatus();
}

// Each pair of positions has its own sum and count, kept in the lower triangle. Both matrices are
// sized before the pass but indexed up to fT inside it, so the largest group size must be the same
// before and after NewPass.
AkStatus GEEWorkCorrelation::ComputeUnstructuredCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    const int t = MaxGroupSize();
    AkSymMatrix numerators(t, true);
    AkSymMatrix counts(t, true);
    double s = 0.0;
    double nStar = 0.0;
    const bool ok = MomentPass(beta, s, nStar, [&](const std::vector<double>& e, double w) {
        for (int i = 1; i < fT; ++i) {
            if (AkMV::IsMissing(e[Index(i)]))
                continue;
            for (int j = 0; j < i; ++j) {
                if (AkMV::IsMissing(e[Index(j)]))
                    continue;
                numerators.SetElem(i, j, numerators.GetElem(i, j) + w * e[Index(i)] * e[Index(j)]);
                counts.SetElem(i, j, counts.GetElem(i, j) + w);
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    double phi = 0.0;
    ComputePhiAndDenominator(s, nStar, counts, phi);
    Identity(r, fT);
    for (int i = 1; i < fT; ++i) {
        for (int j = 0; j < i; ++j)
            r.SetElem(i, j, Correlation(numerators.GetElem(i, j), counts.GetElem(i, j), phi));
    }
    return AkStatus();
}

// Expects one value per element below the diagonal, t(t - 1)/2 in all, so 6 for t = 4. The product
// of two consecutive integers is even, so the division is exact.
AkStatus GEEWorkCorrelation::CheckFixedValues(int t) const {
    const std::size_t needed = static_cast<std::size_t>(t) * static_cast<std::size_t>(std::max(t - 1, 0)) / 2;
    if (fvFixedValues.size() != needed)
        return GZLStatus::Error(GZLStatus::kCorrFixedNumberMismatch);
    for (double v : fvFixedValues) {
        // Written as a negated range test so that a NaN is rejected too.
        if (!(v >= 0.0 && v <= 1.0))
            return GZLStatus::Error(GZLStatus::kCorrFixedNumberOutRange);
    }
    return AkStatus();
}

// The values are read row by row below the diagonal: (1,0), (2,0), (2,1), (3,0) and so on. The
// count check must come first, as the loop indexes the list without a bound of its own.
AkStatus GEEWorkCorrelation::ComputeFixedCorrMatrix(const std::vector<double>& /*beta*/, AkSymMatrix& r) {
    const AkStatus status = CheckFixedValues(MaxGroupSize());
    if (status.IsError())
        return status;
    Identity(r, fT);
    std::size_t k = 0;
    for (int i = 1; i < fT; ++i) {
        for (int j = 0; j < i; ++j)
            r.SetElem(i, j, fvFixedValues[k++]);
    }
    return AkStatus();
}

// Subtracts the parameter count from both denominators, or from neither. Example: s = 90, nStar =
// 100, fP = 10 and 150 pairs give phi = 1 and a denominator of 140; unadjusted they are 0.9 and
// 150. Requiring both counts to exceed fP keeps the adjusted denominators positive.
void GEEWorkCorrelation::ComputePhiAndDenominator(double s, double nStar, double pairCount, double& phi,
                                                  double& denominator) const {
    if (fbAdjust && nStar > fP && pairCount > fP) {
        phi = s / (nStar - fP);
        denominator = pairCount - fP;
    } else if (nStar > 0.0) {
        phi = s / nStar;
        denominator = pairCount;
    } else {
        // Without any weighted observation both values are missing, which Correlation turns into
        // 0.
        phi = AkMV::Missing();
        denominator = AkMV::Missing();
    }
}

// Adjusts the counts in place, all or none: a single position pair with a count of fP or less
// turns the adjustment off for phi and for the other pairs, so the elements of R stay on one
// footing.
void GEEWorkCorrelation::ComputePhiAndDenominator(double s, double nStar, AkSymMatrix& counts, double& phi) const {
    const int n = counts.GetNRows();
    bool adjust = fbAdjust && nStar > fP;
    for (int i = 1; i < n && adjust; ++i) {
        for (int j = 0; j < i && adjust; ++j)
            adjust = counts.GetElem(i, j) > fP;
    }
    if (adjust) {
        phi = s / (nStar - fP);
        for (int i = 1; i < n; ++i) {
            for (int j = 0; j < i; ++j)
                counts.SetElem(i, j, counts.GetElem(i, j) - fP);
        }
    } else {
        phi = nStar > 0.0 ? s / nStar : AkMV::Missing();
    }
}

// The same all-or-none rule applied to the lag counts. An empty list passes the test, so with zero
// lags phi is adjusted on nStar alone.
void GEEWorkCorrelation::ComputePhiAndDenominator(double s, double nStar, std::vector<double>& counts,
                                                  double& phi) const {
    const bool adjust =
        fbAdjust && nStar > fP && std::all_of(counts.begin(), counts.end(), [this](double c) { return c > fP; });
    if (adjust) {
        phi = s / (nStar - fP);
        for (double& c : counts)
            c -= fP;
    } else {
        phi = nStar > 0.0 ? s / nStar : AkMV::Missing();
    }
}

void GEEWorkCorrelation::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEWorkCorrelation display start");
    DisplayI("Working correlation type", static_cast<int>(fCorrType));
    DisplayD("Number of non-redundant parameters", fP);
    std::ostringstream dm;
    // Keeps the digit grouping of a global locale out of the address text.
    dm.imbue(std::locale::classic());
    dm << static_cast<const void*>(fpDesignMatrix);
    DisplayS("Design matrix", dm.str());
    DisplayB("Adjust the denominators for the parameters", fbAdjust);
    DisplayDV("Fixed working correlation values", fvFixedValues, false);
    DisplayText(1L, "GEEWorkCorrelation display end");
}

// ---- GEEWorkCorrForMultinomial

GEEWorkCorrForMultinomial::GEEWorkCorrForMultinomial(const GZLSettings& settings, GEEDesignMatrix& dm)
    : GEEWorkCorrelation(settings, dm),
      fNCategories(settings.GetDependentSize()),
      fNCatMinusOne(std::max(settings.GetDependentSize() - 1, 0)),
      fOffset(std::max(settings.GetDependentSize() - 1, 0)),
      fvProbs(Index(std::max(settings.GetDependentSize(), 0)), 0.0) {}

GEEWorkCorrForMultinomial::~GEEWorkCorrForMultinomial() = default;

// Cumulative probability of categories 0 to j. The ends are fixed at 0 for j = -1 and 1 for the
// last category, so only K - 1 thresholds are needed; they are the leading elements of beta, ahead
// of the slopes.
double GEEWorkCorrForMultinomial::ComputeCumProb(int j, double eta, const std::vector<double>& beta) const {
    if (j == -1)
        return 0.0;
    if (j == fNCatMinusOne)
        return 1.0;
    if (j < 0 || j > fNCatMinusOne || Index(j) >= beta.size())
        return AkMV::Missing();
    return fpLink->GetInverseValue(beta[Index(j)] - eta, nullptr);
}

// Takes differences of neighbouring cumulative probabilities: 0.2, 0.7, 1 gives 0.2, 0.5, 0.3. The
// slopes start at fOffset in beta, after the thresholds.
void GEEWorkCorrForMultinomial::ComputeProbabilities(const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                                                     std::vector<double>& probs) const {
    const std::size_t k = Index(std::max(fNCategories, 0));
    if (probs.size() != k)
        probs.resize(k);
    const std::size_t slopes = beta.size() > Index(fOffset) ? beta.size() - Index(fOffset) : 0;
    const std::size_t m = std::min(slopes, row.effectValues.size());
    double eta = 0.0;
    for (std::size_t i = 0; i < m; ++i)
        eta += row.effectValues[i] * beta[Index(fOffset) + i];
    // ComputeCumProb subtracts eta from the threshold, so the offset ends up being added to it.
    eta -= row.offset;
    double previous = 0.0;
    for (int j = 0; j < fNCategories; ++j) {
        double gamma = ComputeCumProb(j, eta, beta);
        // Reusing the previous value gives this category probability 0. Its row is then found
        // unusable in ComputeRowGroupRes if the category is one of the first K - 1.
        if (AkMV::IsMissing(gamma))
            gamma = previous;
        const double p = gamma - previous;
        probs[Index(j)] = p > 0.0 ? p : 0.0;
        previous = gamma;
    }
}

bool GEEWorkCorrForMultinomial::ComputeRowGroupRes(const GEEDesignMatrixRowGroup& group,
                                                   const std::vector<double>& beta, double& weight,
                                                   std::vector<double>& residuals, std::vector<bool>& valid) {
    std::fill(residuals.begin(), residuals.end(), AkMV::Missing());
    std::fill(valid.begin(), valid.end(), false);
    if (group.rows.empty() || fNCatMinusOne <= 0)
        return false;
    if (AkMV::IsMissing(weight))
        weight = group.rows.front().second.frequencyWeight;
    const int kk = fNCatMinusOne;
    // Both buffers limit the positions. The division relies on the earlier return for kk <= 0.
    const int positions = std::min(static_cast<int>(valid.size()), static_cast<int>(residuals.size()) / kk);
    int place = 0;
    for (const auto& [index, row] : group.rows) {
        const int position = index >= 0 ? index : place;
        ++place;
        if (position >= positions)
            continue;
        double* e = residuals.data() + Index(kk * position);
        // A later record at the same position replaces the earlier one, usable or not.
        valid[Index(position)] = false;
        std::fill(e, e + kk, AkMV::Missing());
        const int y = GZLCategoryCode(row.dependent, fNCategories);
        if (row.invalid || y < 0)
            continue;
        ComputeProbabilities(row, beta, fvProbs);
        bool usable = true;
        for (int j = 0; j < kk && usable; ++j) {
            const double pi = fvProbs[Index(j)];
            const double l = std::sqrt(row.omegaWeight / (pi * (1.0 - pi)));
            e[j] = y == j ? (1.0 - pi) * l : -pi * l;
            // A probability of 0 or 1 makes the factor above infinite; the test afterwards
            // discards the whole position, so that infinity or NaN never reaches the sums.
            usable = pi > 0.0 && pi < 1.0 && std::isfinite(e[j]);
        }
        if (!usable) {
            std::fill(e, e + kk, AkMV::Missing());
            continue;
        }
        valid[Index(position)] = true;
    }
    return std::any_of(valid.begin(), valid.end(), [](bool v) { return v; });
}

// The multinomial counterpart of MomentPass: one pass, no scaling and no sums for phi. The buffers
// are resized after StartPass because that call sets fT, and groups without a valid position are
// skipped.
template <class PairSums>
bool GEEWorkCorrForMultinomial::MultinomialPass(const std::vector<double>& beta, PairSums pairs) {
    if (!StartPass())
        return false;
    fvResiduals.resize(Index(fT) * Index(fNCatMinusOne));
    fvValid.resize(Index(fT));
    while (const GEEDesignMatrixRowGroup* group = fpDesignMatrix->NextGroup()) {
        double w = AkMV::Missing();
        if (!ComputeRowGroupRes(*group, beta, w, fvResiduals, fvValid))
            continue;
        pairs(fvResiduals, fvValid, w);
    }
    return true;
}

// Adds w/2 * (es et' + et es') to c, stored row by row. With es = (2, -0.5), et = (1, 3) and w =
// 1, elements (0,1) and (1,0) both grow by 2.75. The symmetry means that a block reads the same
// whichever of the two positions comes first. The caller must zero c before the first pair.
void GEEWorkCorrForMultinomial::AddSymmetricPair(const std::vector<double>& e, int s, int t, double w,
                                                 std::vector<double>& c) const {
    const int kk = fNCatMinusOne;
    const double* es = e.data() + Index(kk * s);
    const double* et = e.data() + Index(kk * t);
    const double h = 0.5 * w;
    for (int j = 0; j < kk; ++j) {
        for (int k = 0; k < kk; ++k)
            c[Index(j * kk + k)] += h * (es[j] * et[k] + et[j] * es[k]);
    }
}

// Writes blocks[d] wherever two positions are d apart, below the diagonal only. The block of a
// position with itself stays an identity block.
void GEEWorkCorrForMultinomial::FillByLag(const std::vector<std::vector<double>>& blocks, AkSymMatrix& r) const {
    const int kk = fNCatMinusOne;
    Identity(r, fT * kk);
    for (int s = 1; s < fT; ++s) {
        for (int t = 0; t < s; ++t) {
            const std::size_t d = Index(s - t);
            // A lag with no block keeps its zeros, which is how the M-dependent structure cuts off
            // beyond its last lag.
            if (d >= blocks.size() || blocks[d].empty())
                continue;
            for (int j = 0; j < kk; ++j) {
                for (int k = 0; k < kk; ++k)
                    r.SetElem(kk * s + j, kk * t + k, blocks[d][Index(j * kk + k)]);
            }
        }
    }
}

// Leaves n as it is when it does not exceed fP, so the adjusted count never reaches zero or below.
void GEEWorkCorrForMultinomial::ComputePhiAndDenominator(double& n) const {
    if (fbAdjust && n > fP)
        n -= fP;
}

// All lags are adjusted or none. The test uses fP itself but only its whole part is taken off, so
// with fP = 2.5 a count of 10 becomes 8.
void GEEWorkCorrForMultinomial::ComputePhiAndDenominator(std::vector<double>& counts) const {
    if (!fbAdjust || !std::all_of(counts.begin(), counts.end(), [this](double c) { return c > fP; }))
        return;
    const double whole = std::floor(fP);
    for (double& c : counts)
        c -= whole;
}

// Checks every pair of positions before changing the first one, so an early return leaves the
// counts untouched.
void GEEWorkCorrForMultinomial::ComputePhiAndDenominator(AkSymMatrix& counts) const {
    if (!fbAdjust)
        return;
    const int n = counts.GetNRows();
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            if (!(counts.GetElem(i, j) > fP))
                return;
        }
    }
    const double whole = std::floor(fP);
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < i; ++j)
            counts.SetElem(i, j, counts.GetElem(i, j) - whole);
    }
}

AkStatus GEEWorkCorrForMultinomial::ComputeIndependentCorrMatrix(const std::vector<double>& /*beta*/,
                                                                 AkSymMatrix& r) {
    Identity(r, MaxGroupSize() * fNCatMinusOne);
    return AkStatus();
}

// Averages the symmetrised products over all valid pairs into one block and repeats it at each
// lag. With no pairs n is 0 and the block is set to zero.
AkStatus GEEWorkCorrForMultinomial::ComputeExchangeableCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    const int kk = fNCatMinusOne;
    std::vector<double> c(Index(kk * kk), 0.0);
    double n = 0.0;
    const bool ok = MultinomialPass(beta, [&](const std::vector<double>& e, const std::vector<bool>& valid, double w) {
        for (int s = 1; s < fT; ++s) {
            if (!valid[Index(s)])
                continue;
            for (int t = 0; t < s; ++t) {
                if (!valid[Index(t)])
                    continue;
                AddSymmetricPair(e, s, t, w, c);
                n += w;
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    ComputePhiAndDenominator(n);
    for (double& x : c)
        x = n != 0.0 ? x / n : 0.0;
    std::vector<std::vector<double>> blocks(Index(std::max(fT, 1)), c);
    blocks[0].clear();
    FillByLag(blocks, r);
    // The averages did not go through Correlation, so no bound has been applied to them up to
    // here.
    r.AdjustOffDiagCorr(kCorrMargin);
    return AkStatus();
}

// Estimates the lag-1 block from neighbouring positions that are both valid, then extends it to
// longer lags by matrix products. The lag-1 block is symmetric, so its powers are too, and their
// orientation in R does not matter.
AkStatus GEEWorkCorrForMultinomial::ComputeAROneCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    const int kk = fNCatMinusOne;
    std::vector<double> c(Index(kk * kk), 0.0);
    double n = 0.0;
    const bool ok = MultinomialPass(beta, [&](const std::vector<double>& e, const std::vector<bool>& valid, double w) {
        for (int s = 1; s < fT; ++s) {
            if (valid[Index(s)] && valid[Index(s - 1)]) {
                AddSymmetricPair(e, s, s - 1, w, c);
                n += w;
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    ComputePhiAndDenominator(n);
    for (double& x : c)
        x = n != 0.0 ? x / n : 0.0;
    // The block at lag d is the d-th matrix power of the lag-1 block.
    std::vector<std::vector<double>> blocks(Index(std::max(fT, 1)));
    if (fT > 1)
        blocks[1] = c;
    // Each step multiplies the previous power by c, so lags must be built in rising order. With kk
    // = 1 this reduces to the scalar case: 0.5, 0.25, 0.125. The references stay valid because
    // blocks has its full size from the start.
    for (int d = 2; d < fT; ++d) {
        const std::vector<double>& previous = blocks[Index(d - 1)];
        std::vector<double>& power = blocks[Index(d)];
        power.assign(Index(kk * kk), 0.0);
        for (int i = 0; i < kk; ++i) {
            for (int j = 0; j < kk; ++j) {
                double sum = 0.0;
                for (int m = 0; m < kk; ++m)
                    sum += previous[Index(i * kk + m)] * c[Index(m * kk + j)];
                power[Index(i * kk + j)] = sum;
            }
        }
    }
    FillByLag(blocks, r);
    r.AdjustOffDiagCorr(kCorrMargin);
    return AkStatus();
}

// Keeps one summed block and one count per lag, and divides each block by its own count. FillByLag
// gets lags + 1 blocks, so longer distances find none and remain 0.
AkStatus GEEWorkCorrForMultinomial::ComputeMDependentCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    const int kk = fNCatMinusOne;
    // The sums of lag d in block d (block 0 unused), their pair counts at index d - 1.
    const int lags = LagCount(fM, MaxGroupSize());
    std::vector<std::vector<double>> blocks(Index(lags + 1), std::vector<double>(Index(kk * kk), 0.0));
    std::vector<double> counts(Index(lags), 0.0);
    const bool ok = MultinomialPass(beta, [&](const std::vector<double>& e, const std::vector<bool>& valid, double w) {
        for (int s = 1; s < fT; ++s) {
            if (!valid[Index(s)])
                continue;
            for (int d = 1; d <= lags && d <= s; ++d) {
                if (!valid[Index(s - d)])
                    continue;
                AddSymmetricPair(e, s, s - d, w, blocks[Index(d)]);
                counts[Index(d - 1)] += w;
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    ComputePhiAndDenominator(counts);
    blocks[0].clear();
    for (int d = 1; d <= lags; ++d) {
        const double n = counts[Index(d - 1)];
        for (double& x : blocks[Index(d)])
            x = n != 0.0 ? x / n : 0.0;
    }
    FillByLag(blocks, r);
    r.AdjustOffDiagCorr(kCorrMargin);
    return AkStatus();
}

// Each pair of positions gets its own block, with the categories of the later position as rows and
// those of the earlier one as columns. That orientation carries information, so the products are
// not symmetrised here. As in the base class, the matrices are sized before the pass and rely on
// an unchanged group size.
AkStatus GEEWorkCorrForMultinomial::ComputeUnstructuredCorrMatrix(const std::vector<double>& beta, AkSymMatrix& r) {
    const int kk = fNCatMinusOne;
    const int t = MaxGroupSize();
    // Block (s, t), s > t, of the sums lies in the strict lower triangle, unsymmetrised.
    AkSymMatrix sums(t * kk, true);
    AkSymMatrix counts(t, true);
    const bool ok = MultinomialPass(beta, [&](const std::vector<double>& e, const std::vector<bool>& valid, double w) {
        for (int s = 1; s < fT; ++s) {
            if (!valid[Index(s)])
                continue;
            for (int u = 0; u < s; ++u) {
                if (!valid[Index(u)])
                    continue;
                for (int j = 0; j < kk; ++j) {
                    // Since s > u, row is at least kk * (u + 1) and so exceeds every col of the
                    // block; all writes stay below the diagonal.
                    const int row = kk * s + j;
                    const double wes = w * e[Index(row)];
                    for (int k = 0; k < kk; ++k) {
                        const int col = kk * u + k;
                        sums.SetElem(row, col, sums.GetElem(row, col) + wes * e[Index(col)]);
                    }
                }
                counts.SetElem(s, u, counts.GetElem(s, u) + w);
            }
        }
    });
    if (!ok)
        return GZLStatus::Error(GZLStatus::kNewPass);
    ComputePhiAndDenominator(counts);
    Identity(r, fT * kk);
    for (int s = 1; s < fT; ++s) {
        for (int u = 0; u < s; ++u) {
            const double n = counts.GetElem(s, u);
            for (int j = 0; j < kk; ++j) {
                for (int k = 0; k < kk; ++k) {
                    const int row = kk * s + j;
                    const int col = kk * u + k;
                    r.SetElem(row, col, n != 0.0 ? sums.GetElem(row, col) / n : 0.0);
                }
            }
        }
    }
    r.AdjustOffDiagCorr(kCorrMargin);
    return AkStatus();
}

// Uses the same list and order as the base class, one value per pair of positions and not per pair
// of categories.
AkStatus GEEWorkCorrForMultinomial::ComputeFixedCorrMatrix(const std::vector<double>& /*beta*/, AkSymMatrix& r) {
    const AkStatus status = CheckFixedValues(MaxGroupSize());
    if (status.IsError())
        return status;
    const int kk = fNCatMinusOne;
    Identity(r, fT * kk);
    std::size_t v = 0;
    for (int s = 1; s < fT; ++s) {
        for (int t = 0; t < s; ++t) {
            const double value = fvFixedValues[v++];
            // The value links equal categories only; elements for two different categories at
            // different positions keep the 0 from Identity.
            for (int j = 0; j < kk; ++j)
                r.SetElem(kk * s + j, kk * t + j, value);
        }
    }
    return AkStatus();
}

void GEEWorkCorrForMultinomial::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEWorkCorrForMultinomial display start");
    GEEWorkCorrelation::Display();
    DisplayI("Number of categories", fNCategories);
    DisplayI("Number of categories minus one", fNCatMinusOne);
    DisplayI("Index of the first slope parameter", fOffset);
    DisplayText(1L, "GEEWorkCorrForMultinomial display end");
}

// The caller owns the returned object. It stores the addresses of settings and dm, so both must
// outlive it.
GEEWorkCorrelation* CreateWorkCorrelation(const GZLSettings& settings, GEEDesignMatrix& dm) {
    if (settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL)
        return new GEEWorkCorrForMultinomial(settings, dm);
    return new GEEWorkCorrelation(settings, dm);
}

} // namespace GZLM_NAMESPACE_800
