/*
 * Computes Satterthwaite denominator degrees of freedom for combinations of fixed and random
 * effects in a mixed model. For a row with variance v it forms the gradient g of v in the
 * covariance parameters and returns v * v / (g' H g), with H the inverse Hessian, capped at fCap.
 * In g the fMG parameters of G come first and the fMR residual ones follow. Rows with a random
 * part need SetAdditionalInfo first, while SetLinearCovariance is optional and shortens the
 * gradient of fixed rows.
 */
#include "lsqcore/AkSatterthwaite.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkEigenValues.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

} // namespace

AkSatterthwaite::AkSatterthwaite(const AkSymMatrix& hessianInverse, const AkSymMatrix& c11,
                                 const std::vector<double>& beta, const std::vector<AkSymMatrix*>& d, double cap)
    : fHInv(hessianInverse),
      fC11(c11),
      fBeta(beta),
      fD(d),
      fCap(cap),
      fM(hessianInverse.GetNRows() > 0 ? hessianInverse.GetNRows() : 0),
      fMG(0),
      // Until SetAdditionalInfo names the G parameters, every theta is a residual parameter:
      // a model without a random part needs no further information.
      fMR(fM),
      fbInfoSet(false),
      fpGamma(nullptr),
      fpGInverse(nullptr),
      fpLambda(nullptr),
      fpC22a(nullptr),
      fpB(nullptr),
      fpA(nullptr),
      fpW(nullptr) {}

// Keeps the addresses of the arguments, not copies, so they must outlive this object. The number
// of blocks in b splits the parameters: with fM = 5 and two blocks, thetas 0 and 1 belong to G and
// thetas 2 to 4 to the residual.
void AkSatterthwaite::SetAdditionalInfo(const std::vector<double>& gamma, const AkSymBlockDiagMatrix& gInverse,
                                        const AkRectMatrix& lambda, const AkSymBlockDiagMatrix& c22a,
                                        const BlockList& b, const std::vector<std::vector<AkRectMatrix*>>& a,
                                        const std::vector<std::vector<AkSymMatrix*>>& w) {
    if (fpGamma == nullptr) fpGamma = &gamma;
    if (fpGInverse == nullptr) fpGInverse = &gInverse;
    if (fpLambda == nullptr) fpLambda = &lambda;
    if (fpC22a == nullptr) fpC22a = &c22a;
    if (fpB == nullptr) fpB = &b;
    if (fpA == nullptr) fpA = &a;
    if (fpW == nullptr) fpW = &w;
    fbInfoSet = true;
    fMG = static_cast<int>(b.size());
    fMR = fM - fMG;
}

// Divides the random effects evenly among the subjects: 6 entries in gamma and 3 subjects give q =
// 2. A false return means the row is treated as fixed effects only, also when gamma has fewer
// entries than there are subjects and q rounds down to 0.
bool AkSatterthwaite::RandomLayout(int& nSub, int& q) const {
    nSub = 0;
    q = 0;
    if (!fbInfoSet || fpGamma->empty()) return false;
    nSub = static_cast<int>(fpW->size());
    // Without subjects the random-effect estimates cannot be divided among them: no random part.
    if (nSub == 0) return false;
    q = static_cast<int>(fpGamma->size()) / nSub;
    return q > 0;
}

// Adds one subject's share to the G entries of g: f = G^-1 e, then f_j' B_j f_j for each block,
// f_j being the slice of f at the block's offset. Offset 1 with 2 rows takes f[1] and f[2]. The
// terms accumulate over subjects, so the caller must zero g first.
bool AkSatterthwaite::AddGComponentTerms(const std::vector<double>& e, std::vector<double>& f,
                                         std::vector<double>& fj, std::vector<double>& g) const {
    if (fMG <= 0) return true;
    if (!fpGInverse->ComputeSV(e, f)) return false;
    for (int j = 0; j < fMG; ++j) {
        const AkSymBlockDiagMatrix* bj = (*fpB)[j].first;
        const int oj = (*fpB)[j].second;
        if (bj == nullptr) continue;
        const int nj = bj->GetNRows();
        if (oj < 0 || oj + nj > static_cast<int>(f.size())) return false;
        fj.assign(f.begin() + oj, f.begin() + oj + nj);
        g[static_cast<std::size_t>(j)] += bj->ComputeVSV(fj);
    }
    return true;
}

double AkSatterthwaite::GHinvG(const std::vector<double>& g) const {
    if (static_cast<int>(g.size()) != fHInv.GetNRows()) return AkMV::Missing();
    return fHInv.ComputeVSV(g);
}

// Returns g' H g for a fixed-effects row, with g built from t = C11 x. The work vectors are
// members reused between calls, so calls on one object must not overlap. x may be fvX, which the
// sparse overload passes in, so fvX must not become a work vector here.
double AkSatterthwaite::ComputegHinvg(const std::vector<double>& x) const {
    std::vector<double>& g = fvG;
    g.assign(static_cast<std::size_t>(fM), 0.0);
    if (fBeta.empty()) return 0.0;
    std::vector<double>& t = fvT;
    if (static_cast<int>(x.size()) < fC11.GetNRows() || !fC11.ComputeSV(x, t)) return AkMV::Missing();

    int nSub = 0, q = 0;
    const bool random = RandomLayout(nSub, q);
    // Under a linear V the last parameter's term follows from the others' (see below): its
    // cross products are not read.
    const bool lastFromVariance = !fvLinearTheta.empty() && fM > 0 && (random || fMG == 0);
    // With fMR = 3 and the shortcut on, only residual parameters 0 and 1 are summed; their places
    // in g are fMG and fMG + 1.
    const int summed = lastFromVariance ? fMR - 1 : fMR;
    for (int i = 0; i < summed; ++i) {
        const int k = fMG + i;
        if (k < static_cast<int>(fD.size()) && fD[k] != nullptr) g[k] += fD[k]->ComputeVSV(t);
    }

    if (random) {
        // u = -Lambda C11 x, the C21 part of the row.
        std::vector<double>& u = fvU;
        if (!fpLambda->ComputeRV(t, u) || static_cast<int>(u.size()) < nSub * q) return AkMV::Missing();
        for (double& v : u) v = -v;
        std::vector<double>& us = fvE;
        us.resize(static_cast<std::size_t>(q));
        for (int s = 0; s < nSub; ++s) {
            std::copy(u.begin() + static_cast<std::ptrdiff_t>(s) * q, u.begin() + static_cast<std::ptrdiff_t>(s + 1) * q,
                      us.begin());
            if (!AddGComponentTerms(us, fvF, fvFj, g)) return AkMV::Missing();
            for (int i = 0; i < summed; ++i) {
                const int k = fMG + i;
                if (s < static_cast<int>(fpA->size()) && i < static_cast<int>((*fpA)[s].size()) &&
                    (*fpA)[s][i] != nullptr) {
                    // The cross term between the fixed and the random part occurs twice in the
                    // symmetric quadratic form, hence the factor 2.
                    if (!(*fpA)[s][i]->ComputeRV(t, fvA)) return AkMV::Missing();
                    g[k] += 2.0 * Dot(fvA, us);
                }
                if (i < static_cast<int>((*fpW)[s].size()) && (*fpW)[s][i] != nullptr)
                    g[k] += (*fpW)[s][i]->ComputeVSV(us);
            }
        }
    }
    // Under a linear V, sum_k theta_k g_k = v: the last term is (v - the others' theta_k g_k) /
    // theta_last, which needs the G terms formed (a random part, or none declared).
    if (lastFromVariance) {
        const std::size_t last = static_cast<std::size_t>(fM - 1);
        // Dot(x, t) is v itself, because t = C11 x. With theta = {2, 4}, v = 10 and g[0] = 3, rest
        // becomes 10 - 6 = 4 and g[1] = 4 / 4 = 1.
        double rest = Dot(x, t);
        for (std::size_t k = 0; k < last; ++k) rest -= fvLinearTheta[k] * g[k];
        g[last] = rest / fvLinearTheta[last];
    }
    return GHinvG(g);
}

// Clearing first means that a rejected vector switches the shortcut off instead of leaving the old
// values active. The last theta must be positive because ComputegHinvg divides by it.
void AkSatterthwaite::SetLinearCovariance(const std::vector<double>& theta) {
    fvLinearTheta.clear();
    if (fM > 0 && static_cast<int>(theta.size()) == fM && theta.back() > 0.0) fvLinearTheta = theta;
}

// With v = 2 and d = 0.5 the result is 4 / 0.5 = 8, or fCap if that is smaller. A zero d, which an
// empty beta also produces, gives missing.
double AkSatterthwaite::ComputeDF4XRow(const std::vector<double>& x) const {
    const double d = ComputegHinvg(x);
    if (d == 0.0 || AkMV::IsMissing(d)) return AkMV::Missing();
    const double v = fC11.ComputeVSV(x);
    return std::min(fCap, v * v / d);
}

// Turns index and value pairs into a dense row of length n: {0, 2} with {1, -1} and n = 4 gives
// {1, 0, -1, 0}. A repeated index keeps its last value. After a false return dense may be partly
// filled and must not be used.
bool AkSatterthwaite::Spread(const std::vector<int>& index, const std::vector<double>& value, int n,
                             std::vector<double>& dense) {
    dense.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
    if (index.size() != value.size()) return false;
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (index[i] < 0 || index[i] >= n) return false;
        dense[static_cast<std::size_t>(index[i])] = value[i];
    }
    return true;
}

double AkSatterthwaite::ComputeDF4XRow(const std::vector<int>& index, const std::vector<double>& value) const {
    if (!Spread(index, value, fC11.GetNRows(), fvX)) return AkMV::Missing();
    return ComputeDF4XRow(fvX);
}

double AkSatterthwaite::ComputeDF4XZRow(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                                        const std::vector<int>& zIndex, const std::vector<double>& zValue) const {
    if (zValue.empty()) return ComputeDF4XRow(xIndex, xValue);
    if (!fbInfoSet) return AkMV::Missing();
    if (!Spread(xIndex, xValue, fC11.GetNRows(), fvX) || !Spread(zIndex, zValue, fpLambda->GetNRows(), fvZ))
        return AkMV::Missing();
    return XZRow(fvX, xValue.empty(), fvZ, -1);
}

double AkSatterthwaite::ComputeDF4XZRow(const std::vector<double>& x, const std::vector<double>& z, int s) const {
    if (z.empty()) return ComputeDF4XRow(x);
    if (!fbInfoSet) return AkMV::Missing();
    // Negative values are refused here because XZRow takes them to mean the complete z.
    if (s < 0) return AkMV::Missing();
    if (!x.empty()) return XZRow(x, false, z, s);
    // An empty fixed row contributes nothing.
    fvX.assign(static_cast<std::size_t>(fC11.GetNRows()), 0.0);
    return XZRow(fvX, true, z, s);
}

// Multiplies the row by the joint covariance matrix of fixed and random effects, giving wx and wz,
// from which both the gradient and v are formed. The SetLinearCovariance shortcut plays no part
// here. xv and z may be fvX and fvZ, so neither may be used as a work vector.
double AkSatterthwaite::XZRow(const std::vector<double>& xv, bool xEmpty, const std::vector<double>& z,
                              int s) const {
    std::vector<double>& t = fvT;
    if (!fC11.ComputeSV(xv, t)) return AkMV::Missing();

    // w_x = C11 x - C11 Lambda' z; w_z = -Lambda w_x + C22a z.
    std::vector<double>& lz = fvLz;
    std::vector<double>& clz = fvClz;
    std::vector<double>& wx = fvWx;
    std::vector<double>& wz = fvWz;
    std::vector<double>& cz = fvCz;
    if (!fpLambda->ComputeVR(z, lz) || !fC11.ComputeSV(lz, clz)) return AkMV::Missing();
    wx.resize(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) wx[i] = t[i] - clz[i];
    if (!fpLambda->ComputeRV(wx, wz)) return AkMV::Missing();
    std::vector<double>& zc = fvZc;
    zc.assign(static_cast<std::size_t>(fpC22a->GetNRows() > 0 ? fpC22a->GetNRows() : 0), 0.0);
    std::copy(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(std::min(z.size(), zc.size())), zc.begin());
    if (!fpC22a->ComputeSV(zc, cz) || cz.size() != wz.size()) return AkMV::Missing();
    // wz still holds Lambda w_x at this point, so the subtraction supplies the minus sign of the
    // formula above.
    for (std::size_t i = 0; i < wz.size(); ++i) wz[i] = cz[i] - wz[i];

    std::vector<double>& g = fvG;
    g.assign(static_cast<std::size_t>(fM), 0.0);
    const int nSub = static_cast<int>(fpA->size());
    const int q = nSub > 0 ? static_cast<int>(fpGamma->size()) / nSub : 0;
    if (nSub * q > static_cast<int>(wz.size())) return AkMV::Missing();
    std::vector<double>& e = fvE;
    e.resize(static_cast<std::size_t>(q));
    for (int sub = 0; sub < nSub && q > 0; ++sub) {
        std::copy(wz.begin() + static_cast<std::ptrdiff_t>(sub) * q, wz.begin() + static_cast<std::ptrdiff_t>(sub + 1) * q,
                  e.begin());
        if (!AddGComponentTerms(e, fvF, fvFj, g)) return AkMV::Missing();
        for (int i = 0; i < fMR; ++i) {
            const int k = fMG + i;
            if (!xEmpty && i < static_cast<int>((*fpA)[sub].size()) && (*fpA)[sub][i] != nullptr) {
                if (!(*fpA)[sub][i]->ComputeVR(e, fvA)) return AkMV::Missing();
                g[k] += 2.0 * Dot(fvA, wx);
            }
            if (sub < static_cast<int>(fpW->size()) && i < static_cast<int>((*fpW)[sub].size()) &&
                (*fpW)[sub][i] != nullptr)
                g[k] += (*fpW)[sub][i]->ComputeVSV(e);
        }
    }
    if (!xEmpty) {
        for (int i = 0; i < fMR; ++i) {
            const int k = fMG + i;
            if (k < static_cast<int>(fD.size()) && fD[k] != nullptr) g[k] += fD[k]->ComputeVSV(wx);
        }
    }
    const double d = GHinvG(g);
    if (AkMV::IsMissing(d) || d == 0.0) return AkMV::Missing();
    double v = Dot(xv, wx);
    // For a given subject only its own q entries of z and wz enter v: with q = 2 and s = 1 these
    // are entries 2 and 3.
    if (s < 0) {
        v += Dot(z, wz);
    } else {
        if (q < 1 || (s + 1) * q > static_cast<int>(z.size())) return AkMV::Missing();
        for (int i = 0; i < q; ++i)
            v += z[static_cast<std::size_t>(s * q + i)] * wz[static_cast<std::size_t>(s * q + i)];
    }
    return std::min(fCap, v * v / d);
}

// Combines the rows of L into one value for a joint test. After the rotation row i has nu_i =
// lambda_i^2 / d_i; with E the sum of nu_i / (nu_i - 2), the result is 2E / (E - count). Two rows
// with lambda = 2 and d = 0.5 have nu_i = 8, so E = 8/3 and the result is (16/3) / (2/3) = 8
// again.
double AkSatterthwaite::ComputeDF4FixedOverall(const AkRectMatrix& l) {
    const int r = l.GetNRows();
    std::vector<double> row;
    if (r == 1) return l.GetRow(0, row) ? ComputeDF4XRow(row) : AkMV::Missing();
    fvEigenValues.clear();
    fEigenVectors.SetNRowsCols(0, 0, false);
    if (r < 1) return AkMV::Missing();

    // M = L C11 L' and its eigen decomposition, largest value first.
    AkSymMatrix m;
    if (!fC11.ComputeRSRTrans(l, m) || m.GetNRows() != r) return AkMV::Missing();
    AkEigenValues eigen(m, 1e-12, 30);
    // Every value is needed: a stalled iteration leaves the joint test undefined.
    if (eigen.GetSorted(fvEigenValues, fEigenVectors, true) != r) return AkMV::Missing();

    // P = E L: the rows of P are uncorrelated, row i with variance lambda_i.
    AkRectMatrix pm;
    if (!fEigenVectors.ComputeMatrixProduct(l, pm)) return AkMV::Missing();
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < r; ++i) {
        if (!pm.GetRow(i, row)) return AkMV::Missing();
        const double d = ComputegHinvg(row);
        // A row without a value is left out of both sum and count, so that the two stay
        // comparable.
        if (AkMV::IsMissing(d)) continue;
        ++count;
        const double lambda = fvEigenValues[static_cast<std::size_t>(i)];
        const double f = lambda * lambda;
        const double h = 2.0 * d;
        // The term is defined as a positive number only for nu_i > 2, that is f > 2d. A row below
        // that raises count but adds nothing to sum.
        if (f > h) {
            // nu_i / (nu_i - 2) with nu_i = f / d; 1 when the correction is negligible.
            if (AkMathFun::QLReps(h / (f - h), 2.0))
                sum += 1.0;
            else
                sum += f / (f - h);
        }
    }
    // The formula needs sum above count. Otherwise nu is 0, which fails the range test below and
    // yields fCap; this covers the case where all terms are 1, the limit for very large nu_i.
    const double nu = sum > count ? 2.0 * sum / (sum - count) : 0.0;
    return (nu > 1e-12 && nu <= fCap) ? nu : fCap;
}

// Gives each row of L its own value by the formula of ComputeDF4XRow. A row that cannot be
// evaluated keeps the missing value set at the start, so positions in df match the rows of L.
void AkSatterthwaite::ComputeDF4FixedOverallNIndiv(const AkRectMatrix& l, const std::vector<double>&,
                                                   std::vector<double>& df) const {
    const int r = l.GetNRows() > 0 ? l.GetNRows() : 0;
    df.assign(static_cast<std::size_t>(r), AkMV::Missing());
    std::vector<double> row;
    for (int i = 0; i < r; ++i) {
        if (!l.GetRow(i, row)) continue;
        const double d = ComputegHinvg(row);
        if (d == 0.0 || AkMV::IsMissing(d)) continue;
        const double v = fC11.ComputeVSV(row);
        df[static_cast<std::size_t>(i)] = std::min(fCap, v * v / d);
    }
}

void AkSatterthwaite::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkSatterthwaite display start");
    DisplayText(1L, "Inverse Hessian of the covariance parameters");
    fHInv.Display();
    DisplayText(1L, "Covariance matrix of the fixed effects C11");
    fC11.Display();
    DisplayI("Number of thetas", fM);
    for (std::size_t k = 0; k < fD.size(); ++k) {
        DisplayI("Derivative matrix", static_cast<int>(k));
        if (fD[k] != nullptr) fD[k]->Display();
    }
    DisplayDV("Eigenvalues", fvEigenValues, false);
    DisplayText(1L, "Eigenvectors");
    fEigenVectors.Display();
    DisplayDF("Residual DF", fCap);
    DisplayText(1L, "AkSatterthwaite display end");
}

} // namespace ReVero_820
