// The fixed-effect block of a near-collinear design, factored again in double-double arithmetic.
//
// The sweep of X'V^-1X in double forms the last pivots of nearly collinear columns as small
// differences of entries many orders larger: with 7e10 between the two (a covariate and a
// near-copy of it), a rounding of the entries is 1e-5 of the pivot, and the solution, the
// log-determinant and the inverse carry that error, which moreover jumps from one set of
// variances to the next. When the swept block shows such a pivot, the kept rows of the unswept
// block (with the rounding errors of its sums where the pass kept them) are factored by
// Cholesky in double-double arithmetic, about 32 digits, and the swept entries, the solution and
// the log-determinant replaced by what that factor gives. Which parameters are kept is the
// double sweep's decision and stays as it was.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace AkGLMM_800 {

namespace {

// A kept column whose rounding errors grow by this factor or more in the sweep (about six of the
// sixteen digits lost) has its block factored again.
constexpr double kFixedBlockRefinementGrowth = 1e6;

// A number as the unevaluated sum hi + lo with |lo| at most half a rounding of hi.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

DoubleDouble TwoSum(double a, double b) {
    double error = 0.0;
    const double s = densek::TwoSum(a, b, error);
    return {s, error};
}

// The exact product of two doubles (Dekker's splitting: no fused multiply-add is assumed).
DoubleDouble TwoProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ca = kSplitter * a;
    const double aHi = ca - (ca - a);
    const double aLo = a - aHi;
    const double cb = kSplitter * b;
    const double bHi = cb - (cb - b);
    const double bLo = b - bHi;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

DoubleDouble Add(DoubleDouble x, DoubleDouble y) {
    const DoubleDouble s = TwoSum(x.hi, y.hi);
    return QuickTwoSum(s.hi, s.lo + x.lo + y.lo);
}

DoubleDouble Negate(DoubleDouble x) { return {-x.hi, -x.lo}; }

DoubleDouble Multiply(DoubleDouble x, DoubleDouble y) {
    const DoubleDouble p = TwoProduct(x.hi, y.hi);
    return QuickTwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

DoubleDouble Divide(DoubleDouble x, DoubleDouble y) {
    const double q1 = x.hi / y.hi;
    const DoubleDouble r = Add(x, Negate(Multiply(y, {q1, 0.0})));
    const double q2 = r.hi / y.hi;
    const DoubleDouble r2 = Add(r, Negate(Multiply(y, {q2, 0.0})));
    return Add(QuickTwoSum(q1, q2), {r2.hi / y.hi, 0.0});
}

DoubleDouble SquareRoot(DoubleDouble x) {
    const double s = std::sqrt(x.hi);
    const DoubleDouble r = Add(x, Negate(TwoProduct(s, s)));
    return QuickTwoSum(s, r.hi / (2.0 * s));
}

// A square matrix of double-doubles over two row-major arrays of its order's square.
class DoubleDoubleMatrix {
public:
    DoubleDoubleMatrix(std::vector<double>& hi, std::vector<double>& lo, int order) : fHi(hi), fLo(lo), fOrder(order) {
        const std::size_t size = static_cast<std::size_t>(order) * static_cast<std::size_t>(order);
        fHi.assign(size, 0.0);
        fLo.assign(size, 0.0);
    }
    DoubleDouble Get(int i, int j) const { return {fHi[At(i, j)], fLo[At(i, j)]}; }
    void Set(int i, int j, DoubleDouble v) {
        fHi[At(i, j)] = v.hi;
        fLo[At(i, j)] = v.lo;
    }

private:
    std::size_t At(int i, int j) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(fOrder) + static_cast<std::size_t>(j); }
    std::vector<double>& fHi;
    std::vector<double>& fLo;
    int fOrder;
};

} // namespace

bool GLMMAccumStats::NeedsFixedBlockRefinement(const ReVero_820::AkBitSet& kept) const {
    // (X'V^-1X)^-1_jj times (X'V^-1X)_jj, read off the swept and the unswept diagonals: the
    // factor by which column j's rounding errors grow in the sweep.
    const int p = fNFixed;
    for (int j = 0; j < p; ++j) {
        if (!kept.IsIn(j))
            continue;
        const double growth = std::fabs(fXvxBlock.GetElem(j, j)) * fXvxUnswept.GetElem(j, j);
        if (!(growth < kFixedBlockRefinementGrowth))
            return true;
    }
    return false;
}

bool GLMMAccumStats::RefineFixedBlock(const ReVero_820::AkBitSet& kept, double& logDet) {
    const int p = fNFixed;
    if (fXvxUnswept.GetNRows() != p + 1 || !NeedsFixedBlockRefinement(kept))
        return true;
    const bool withRounding = fbEliminatedPass && fXvxRounding.GetNRows() == p + 1;
    // The kept parameters, then nu.
    std::vector<int>& at = fvRefineIndex;
    at.clear();
    for (int j = 0; j < p; ++j)
        if (kept.IsIn(j))
            at.push_back(j);
    const int r = static_cast<int>(at.size());
    at.push_back(p);
    const int n = r + 1;
    DoubleDoubleMatrix f(fvRefineHi, fvRefineLo, n);
    auto get = [&f](int i, int j) { return f.Get(i, j); };
    auto set = [&f](int i, int j, DoubleDouble v) { f.Set(i, j, v); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            const int a = at[static_cast<std::size_t>(i)];
            const int b = at[static_cast<std::size_t>(j)];
            set(i, j, TwoSum(fXvxUnswept.GetElem(a, b), withRounding ? fXvxRounding.GetElem(a, b) : 0.0));
        }

    // Lower Cholesky factor L of [A b; b' c] in place: the nu row becomes L^-1 b and its last
    // entry the square root of c - b'A^-1 b.
    double refinedLogDet = 0.0;
    for (int j = 0; j < n; ++j) {
        DoubleDouble pivot = get(j, j);
        for (int k = 0; k < j; ++k)
            pivot = Add(pivot, Negate(Multiply(get(j, k), get(j, k))));
        // The double sweep accepted these pivots; one that is not positive here leaves its
        // results as they are. The residual's may be 0 (a perfect fit).
        if (!(pivot.hi > 0.0))
            return j == r;
        const DoubleDouble l = SquareRoot(pivot);
        set(j, j, l);
        if (j < r)
            refinedLogDet += 2.0 * (std::log(l.hi) + l.lo / l.hi);
        for (int i = j + 1; i < n; ++i) {
            DoubleDouble v = get(i, j);
            for (int k = 0; k < j; ++k)
                v = Add(v, Negate(Multiply(get(i, k), get(j, k))));
            set(i, j, Divide(v, l));
        }
    }
    // beta = L^-T (L^-1 b), into the nu row.
    for (int i = r - 1; i >= 0; --i) {
        DoubleDouble v = get(r, i);
        for (int k = i + 1; k < r; ++k)
            v = Add(v, Negate(Multiply(get(k, i), get(r, k))));
        set(r, i, Divide(v, get(i, i)));
    }
    // W = L^-1 (lower triangular), then A^-1 = W'W.
    DoubleDoubleMatrix w(fvRefineInverse, fvRefineInverseLo, r);
    auto getW = [&w](int i, int j) { return w.Get(i, j); };
    auto setW = [&w](int i, int j, DoubleDouble v) { w.Set(i, j, v); };
    for (int j = 0; j < r; ++j) {
        setW(j, j, Divide({1.0, 0.0}, get(j, j)));
        for (int i = j + 1; i < r; ++i) {
            DoubleDouble v;
            for (int k = j; k < i; ++k)
                v = Add(v, Multiply(get(i, k), getW(k, j)));
            setW(i, j, Negate(Divide(v, get(i, i))));
        }
    }
    // The swept block holds -A^-1, the nu row beta and its last entry c - b'A^-1 b.
    for (int i = 0; i < r; ++i)
        for (int j = 0; j <= i; ++j) {
            DoubleDouble v;
            for (int k = i; k < r; ++k)
                v = Add(v, Multiply(getW(k, i), getW(k, j)));
            fXvxBlock.SetElem(at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(j)], -v.hi);
        }
    for (int i = 0; i < r; ++i)
        fXvxBlock.SetElem(p, at[static_cast<std::size_t>(i)], get(r, i).hi);
    const DoubleDouble residual = Multiply(get(r, r), get(r, r));
    fXvxBlock.SetElem(p, p, residual.hi);
    logDet = refinedLogDet;
    return true;
}

} // namespace AkGLMM_800
