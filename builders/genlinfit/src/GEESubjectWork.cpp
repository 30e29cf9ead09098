/*
 * Does the matrix work of one subject at a time for the GEE passes. Evaluating the records fills
 * D, the standard deviations A and the residuals; LoadPositions says which rows of the working
 * correlation belong to them; ComputeAR or ComputeARMultinomial combines these into V, and
 * ComputeDerivativeV replaces V by its inverse and forms M. Ordinal records use several responses
 * each, and their correlation is repaired between loading the positions and building V. All of
 * this lives in reused members, so a step depends on the earlier ones having run for the same
 * subject.
 */
#include "GEESubjectWork.h"

#include "genlinfit/GZLSparseVector.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

// Off-diagonal elements of the inverse below n times this, relative to their diagonal elements,
// are rounding noise and are set to 0.
constexpr double kTwoToMinus52 = std::numeric_limits<double>::epsilon();

} // namespace

GEESubjectWork::GEESubjectWork(const GZLSettings& settings, int p, const ReVero_820::IAkLinkFunc* link,
                               const IGZLVarianceFunc* variance, int k1)
    : fSettings(settings),
      fP(std::max(p, 0)),
      fK1(std::max(k1, 0)),
      fpLink(link),
      fpVariance(variance),
      fbSingleBinomial(settings.IsSingleDependentForBinomial()),
      fTolerance(settings.GetTolerance()) {
    // The ordinal buffers have one entry per category below the last; negative sizes were clamped
    // to 0 above, so a scalar model may pass any k1.
    const std::size_t k = static_cast<std::size_t>(fK1);
    fvCumProb.assign(k, 0.0);
    fvProb.assign(k, 0.0);
    fvDensity.assign(k, 0.0);
    fvL.assign(k, 0.0);
    fvSparseIndex.reserve(static_cast<std::size_t>(fP));
    fvSparseValue.reserve(static_cast<std::size_t>(fP));
}

// The zeros matter: a record that is refused later leaves its column, A and residual at 0 and so
// adds nothing to the subject.
void GEESubjectWork::StartSubject(int n) {
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0));
    fD.SetNRowsCols(fP, n, true);
    fvA.assign(size, 0.0);
    fvResiduals.assign(size, 0.0);
}

// The link derivative is that of eta with respect to mu, so x / g1 is the derivative of the mean
// with respect to a coefficient. Nothing is written until all checks have passed.
bool GEESubjectWork::EvaluateRecord(const GZLDesignMatrixRow& row, const std::vector<double>& beta, int c,
                                    GEERecordValues& out) {
    const std::vector<double>& x = row.effectValues;
    const std::size_t p = static_cast<std::size_t>(fP);
    const std::size_t m = std::min({p, beta.size(), x.size()});
    double eta = row.offset;
    for (std::size_t i = 0; i < m; ++i)
        eta += x[i] * beta[i];
    const double mu = fpLink->GetInverseValue(eta, nullptr);
    if (AkMV::IsMissing(mu))
        return false;
    const double v = fpVariance->Compute(mu);
    const double g1 = fpLink->Get1stDerivativeValue(mu, nullptr);
    // A zero derivative would divide by 0 in D. A variance of 0 is let through with A = 0, and the
    // caller decides whether such a record counts.
    if (AkMV::IsMissing(v) || v < 0.0 || AkMV::IsMissing(g1) || g1 == 0.0)
        return false;
    const std::size_t columns = std::min(p, x.size());
    for (std::size_t i = 0; i < columns; ++i)
        fD.SetElem(static_cast<int>(i), c, x[i] / g1);
    // A is the square root of variance over weight: a variance of 0.25 with omegaWeight 4 gives
    // 0.0625 and A = 0.25.
    const double ratio = v / row.omegaWeight;
    const std::size_t at = static_cast<std::size_t>(c);
    // sqrt of minus infinity would be NaN, so that case is given infinity; fabs turns a negative
    // zero into plain 0.
    fvA[at] = ratio == -std::numeric_limits<double>::infinity() ? std::numeric_limits<double>::infinity()
                                                                : std::fabs(std::sqrt(ratio));
    const double y = fbSingleBinomial ? fSettings.CheckDepCategory(row.dependent) : row.dependent;
    fvResiduals[at] = y - mu;
    out.mu = mu;
    out.variance = v;
    out.y = y;
    return true;
}

void GEESubjectWork::LoadPositions(const GEEDesignMatrixRowGroup& group) {
    const std::size_t n = group.rows.size();
    fvPositions.resize(n);
    // Only the first record is asked, so a group must have positions for all its records or for
    // none. Positions -1, -1, -1 become 0, 1, 2, while 0, 2 stay as they are and pick rows 0 and 2
    // of the correlation, leaving out the missing occasion.
    const bool numbered = n > 0 && group.rows[0].first == -1;
    for (std::size_t i = 0; i < n; ++i)
        fvPositions[i] = numbered ? static_cast<int>(i) : group.rows[i].first;
}

bool GEESubjectWork::ComputeAR(const AkSymMatrix& r, double phi) {
    const int n = static_cast<int>(fvPositions.size());
    // Guards against positions loaded for another subject than the one whose A is held.
    if (static_cast<int>(fvA.size()) != n)
        return false;
    const int order = r.GetNRows();
    // Checked before V is touched, since the positions index r directly.
    for (int position : fvPositions) {
        if (position < 0 || position >= order)
            return false;
    }
    fV.SetNRows(n, false);
    for (int i = 0; i < n; ++i) {
        const double ai = fvA[static_cast<std::size_t>(i)];
        const int pi = fvPositions[static_cast<std::size_t>(i)];
        // Only the lower triangle is set, as V is symmetric. With R = 0.5, A values 2 and 3 and
        // phi = 1.5 the element is 4.5.
        for (int j = 0; j <= i; ++j)
            fV.SetElem(i, j,
                       r.GetElem(pi, fvPositions[static_cast<std::size_t>(j)]) * ai * fvA[static_cast<std::size_t>(j)] *
                           phi);
    }
    return true;
}

void GEESubjectWork::StartOrdinalSubject(int n) {
    // The factor of the previous subject must not carry over, even when the repair is not called
    // for this one.
    fBetweenFactor = 1.0;
    // Three records with four categories give 9 columns in D and 9 entries in A.
    StartSubject(std::max(n, 0) * fK1);
}

// The parameters are ordered thresholds first, K-1 of them, then slopes. Record c owns the
// responses from (K-1)c on, whereas its correlation block is placed by position, so the two differ
// when occasions are missing.
void GEESubjectWork::EvaluateOrdinalRecord(const GZLDesignMatrixRow& row, const std::vector<double>& beta, int c,
                                           AkSymMatrix& rStar, int position) {
    const int k1 = fK1;
    fvSparseIndex.clear();
    fvSparseValue.clear();
    // With no slopes, or fewer parameters than thresholds, the limit is 0 or negative and the loop
    // is skipped.
    const int slopes = std::min(fP - k1, static_cast<int>(row.effectValues.size()));
    for (int i = 0; i < slopes; ++i) {
        const double v = row.effectValues[static_cast<std::size_t>(i)];
        if (v != 0.0) {
            fvSparseIndex.push_back(i);
            fvSparseValue.push_back(v);
        }
    }
    const GZLSparseVector x(fvSparseIndex, fvSparseValue);
    // The slopes start at beta[k1]. The offset is subtracted here because eta is itself subtracted
    // from the threshold below, so it ends up added.
    const double eta = x.InnerProductWithPart(beta, k1) - row.offset;

    // Cumulative probabilities, category probabilities and densities of categories 0 .. K-2.
    double previous = 0.0;
    for (int j = 0; j < k1; ++j) {
        const std::size_t at = static_cast<std::size_t>(j);
        // A threshold that is absent or gives no probability takes the previous cumulative value,
        // which makes the category's own probability 0.
        double gamma = at < beta.size() ? fpLink->GetInverseValue(beta[at] - eta, nullptr) : AkMV::Missing();
        if (AkMV::IsMissing(gamma))
            gamma = previous;
        fvCumProb[at] = gamma;
        // Cumulative values 0.2 and 0.7 give probabilities 0.2 and 0.5, and the last category
        // keeps the implied 0.3. Thresholds out of order would give a negative difference, which
        // becomes 0.
        const double p = gamma - previous;
        fvProb[at] = p > 0.0 ? p : 0.0;
        // A density that cannot be formed gives the category no derivative.
        const double density = fpLink->Get1stDerivativeValue(gamma, nullptr);
        fvDensity[at] = AkMV::IsMissing(density) ? 0.0 : density;
        previous = gamma;
    }

    const double omega = row.omegaWeight;
    const int base = k1 * c;
    for (int j = 0; j < k1; ++j) {
        const std::size_t at = static_cast<std::size_t>(j);
        const double p = fvProb[at];
        // At 0 or 1 the division is impossible and the indicator has no variance. For p = 0.2 and
        // omega = 1, fvL is 2.5 and A is 0.4.
        if (p > 0.0 && p < 1.0) {
            fvL[at] = std::sqrt(omega / (p * (1.0 - p)));
            fvA[static_cast<std::size_t>(base + j)] = 1.0 / fvL[at];
        } else {
            fvL[at] = 0.0;
            fvA[static_cast<std::size_t>(base + j)] = 0.0;
        }
    }

    // The exact correlation of the record's category indicators.
    if (position >= 0 && k1 * (position + 1) <= rStar.GetNRows()) {
        // A position whose block does not fit in rStar is not written here, and PositionsFit later
        // refuses the subject. With four categories, position 2 covers rows 6 to 8.
        const int block = k1 * position;
        for (int j = 0; j < k1; ++j) {
            rStar.SetElem(block + j, block + j, 1.0);
            for (int k = 0; k < j; ++k) {
                const double lj = fvL[static_cast<std::size_t>(j)];
                const double lk = fvL[static_cast<std::size_t>(k)];
                // fvL contains the root of omega twice in this product, so dividing by omega
                // leaves a correlation free of the weight. Probabilities 0.2 and 0.5 have fvL 2.5
                // and 2 at omega 1, giving -0.1 * 5 = -0.5.
                const double value = lj != 0.0 && lk != 0.0 ? -fvProb[static_cast<std::size_t>(j)] *
                                                                  fvProb[static_cast<std::size_t>(k)] * lj * lk / omega
                                                            : 0.0;
                rStar.SetElem(block + j, block + k, value);
            }
        }
    }

    // Categories are coded from 0. With three categories, probabilities 0.2 and 0.5 and y = 1 the
    // residuals are -0.2 and 0.5; the last category matches no indicator and gives -0.2 and -0.5.
    const double y = row.dependent;
    for (int j = 0; j < k1; ++j)
        fvResiduals[static_cast<std::size_t>(base + j)] =
            (y == static_cast<double>(j) ? 1.0 : 0.0) - fvProb[static_cast<std::size_t>(j)];

    // D, one column per response: the thresholds, then the slopes.
    for (int j = 0; j < k1 && j < fP; ++j) {
        // A category probability is the difference of two neighbouring cumulative ones, so
        // threshold j enters response j with plus and response j + 1 with minus. The other
        // responses keep their 0.
        const double f = fvDensity[static_cast<std::size_t>(j)];
        fD.SetElem(j, base + j, f);
        if (j + 1 < k1)
            fD.SetElem(j, base + j + 1, -f);
    }
    for (int s = 0; s < x.GetNElements(); ++s) {
        const int parameter = k1 + x.GetIndex(s);
        if (parameter >= fP)
            continue;
        const double value = x.GetValue(s);
        // There is no threshold below the first category, so its lower term is 0. The minus sign
        // follows from eta being subtracted from the thresholds.
        double lower = 0.0;
        for (int j = 0; j < k1; ++j) {
            const double f = fvDensity[static_cast<std::size_t>(j)];
            fD.SetElem(parameter, base + j, -(f - lower) * value);
            lower = f;
        }
    }
}

bool GEESubjectWork::PositionsFit(const AkSymMatrix& rStar) const {
    // Starting at -1 lets a subject without positions fit any matrix.
    int largest = -1;
    for (int position : fvPositions) {
        if (position < 0)
            return false;
        largest = std::max(largest, position);
    }
    return fK1 * (largest + 1) <= rStar.GetNRows();
}

// Gathers the blocks the subject really uses, in record order, and tries a Cholesky factorization
// on them. The work is done in fTrial, so neither rStar nor V changes.
bool GEESubjectWork::SubjectBlocksAccepted(const AkSymMatrix& rStar, double own, double factor) {
    const int n = static_cast<int>(fvPositions.size());
    const int k1 = fK1;
    fTrial.SetNRows(k1 * n, false);
    for (int s = 0; s < n; ++s) {
        const int ps = k1 * fvPositions[static_cast<std::size_t>(s)];
        for (int j = 0; j < k1; ++j) {
            const int row = k1 * s + j;
            for (int t = 0; t <= s; ++t) {
                const int pt = k1 * fvPositions[static_cast<std::size_t>(t)];
                // Within a record's own block only the part up to the diagonal is set; a block
                // between two records is needed whole.
                const int last = t == s ? j : k1 - 1;
                const double scale = t == s ? own : factor;
                for (int k = 0; k <= last; ++k)
                    fTrial.SetElem(row, k1 * t + k, scale * rStar.GetElem(ps + j, pt + k));
            }
        }
    }
    // The pivots are judged against the trial's own diagonal, so scaling the blocks by own does
    // not make the test stricter.
    fTrial.GetDiagonal(fvTrialReference);
    return fTrial.LTChol(fvTrialReference, kGEEPositiveDefiniteTolerance, false) == 0;
}

bool GEESubjectWork::RepairOrdinalSubject(AkSymMatrix& rStar) {
    fBetweenFactor = 1.0;
    bool changed = false;
    double ridge = 0.0;
    // The whole copy is treated, including positions at which this subject has no record.
    rStar.TransformToPositiveDefinite(kGEEPositiveDefiniteTolerance, changed, ridge);
    // A repair that succeeded leaves every principal part of the copy positive definite with a
    // margin, so the subject's blocks fail the test below only when the repair refused the copy.
    if (static_cast<int>(fvPositions.size()) < 2 || fK1 < 1 || !PositionsFit(rStar) ||
        SubjectBlocksAccepted(rStar, 1.0, 1.0))
        return changed;
    // rStar itself is not scaled: the factor is kept in fBetweenFactor and applied when V is
    // built.
    return LimitBetweenRecords(rStar) || changed;
}

bool GEESubjectWork::LimitBetweenRecords(const AkSymMatrix& rStar) {
    fBetweenFactor = 1.0;
    const int n = static_cast<int>(fvPositions.size());
    const int k1 = fK1;
    if (n < 2 || k1 < 1 || !PositionsFit(rStar))
        return false;
    const double own = 1.0 - kGEEOrdinalOwnVarianceShare;
    // A NaN compares as different from 0, so it counts as a between-record element and leads on to
    // the test.
    bool anyBetween = false;
    for (int s = 1; s < n && !anyBetween; ++s) {
        const int ps = k1 * fvPositions[static_cast<std::size_t>(s)];
        for (int t = 0; t < s && !anyBetween; ++t) {
            const int pt = k1 * fvPositions[static_cast<std::size_t>(t)];
            for (int j = 0; j < k1 && !anyBetween; ++j)
                for (int k = 0; k < k1 && !anyBetween; ++k)
                    anyBetween = rStar.GetElem(ps + j, pt + k) != 0.0;
        }
    }
    // With only zeros between the records there is nothing to scale, and the factor stays 1.
    if (!anyBetween || SubjectBlocksAccepted(rStar, own, 1.0))
        return false;
    // low is the largest factor accepted so far, or the untested 0, and high the smallest one
    // refused. For a limit near 0.3 the search tries 0.5 (refused), 0.25 (accepted), then 0.375
    // (refused).
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < kGEEOrdinalFactorHalvings; ++i) {
        const double middle = 0.5 * (low + high);
        if (SubjectBlocksAccepted(rStar, own, middle))
            low = middle;
        else
            high = middle;
    }
    // Taking low rather than the middle ensures that a factor above 0 has itself passed the test.
    fBetweenFactor = low;
    return true;
}

bool GEESubjectWork::ComputeARMultinomial(const AkSymMatrix& rStar, double phi) {
    const int n = static_cast<int>(fvPositions.size());
    const int k1 = fK1;
    // A has K-1 entries per record, so this also refuses a subject that was started as a scalar
    // one.
    if (static_cast<int>(fvA.size()) != k1 * n || !PositionsFit(rStar))
        return false;
    const int order = k1 * n;
    fV.SetNRows(order, false);
    for (int s = 0; s < n; ++s) {
        const int ps = k1 * fvPositions[static_cast<std::size_t>(s)];
        for (int j = 0; j < k1; ++j) {
            const int row = k1 * s + j;
            const double a = fvA[static_cast<std::size_t>(row)];
            for (int t = 0; t <= s; ++t) {
                const int pt = k1 * fvPositions[static_cast<std::size_t>(t)];
                const int last = t == s ? j : k1 - 1;
                // The between-record factor leaves a record's own block at full size. For R = 0.3
                // between two records, A values 0.4 and 0.5, factor 0.5 and phi = 1 the element is
                // 0.03.
                const double factor = t == s ? 1.0 : fBetweenFactor;
                for (int k = 0; k <= last; ++k) {
                    const int column = k1 * t + k;
                    // A factor of 0 drops the block, whatever its elements (0 times a NaN is NaN).
                    fV.SetElem(row, column,
                               factor == 0.0 ? 0.0
                                             : factor * rStar.GetElem(ps + j, pt + k) * a *
                                                   fvA[static_cast<std::size_t>(column)] * phi);
                }
            }
        }
    }
    return true;
}

// Needs V freshly built for this subject, because the inverse is written over it; a second call
// would invert the inverse. It also needs D with one column per row of V.
bool GEESubjectWork::ComputeDerivativeV(double w) {
    const int n = fV.GetNRows();
    if (n < 2)
        fV.GetDiagonal(fvReference);
    else
        fV.GetNCheckDiagonal(fvReference, fTolerance, 1.0);
    fV.CholInverse(fvReference, fTolerance, fV, fKept);
    // The limit grows with the order, for example 4 times 2^-52 for four responses.
    fV.ZeroOutNonDiag(n * kTwoToMinus52);
    // One accepted pivot is enough, as the generalized inverse copes with dropped responses. An
    // empty V has none and gives false.
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = fKept.IsIn(i);
    if (!any || !fV.ComputeRS(fD, fM))
        return false;
    // The weight goes into M only, so D and the residuals stay unweighted for the products the
    // caller forms from them.
    if (w != 1.0) {
        for (double& value : fM.AsVector())
            value *= w;
    }
    return true;
}

} // namespace GZLM_NAMESPACE_800
