/*
 * Computes the eigenvalues, and on request the eigenvectors, of a symmetric matrix H, or of H
 * reduced by the Cholesky factor of a second matrix E. A copy of the matrix in use is brought to
 * tridiagonal form by Householder reflections, implicit QL steps make that form diagonal, and the
 * reflections are then applied to the vectors. Results stay in the object: the sorted getters
 * reuse them, while the positive definiteness methods compute afresh. H has to be set before E,
 * and Compute has to run after either changes, before sorted results are read.
 */
#include "statbase/matrix/AkEigenValues.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

namespace {

// Used twice: as the tolerance handed to the Cholesky factorization of E, and as the relative
// bound under which a subdiagonal element counts as zero.
constexpr double kDefaultTolerance = 1e-12;
constexpr int kDefaultMaxIter = 30;
// Threshold for the smallest acceptable eigenvalue when the caller passes a tolerance that is not
// positive.
constexpr double kDefaultPDTolerance = 1e-6;
// The smallest normal double: a row whose scale is not above it is not reduced.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

using std::size_t;

size_t U(int i) {
    return static_cast<size_t>(i);
}

} // namespace

// The comparison is strict, as std::stable_sort requires; a >= here would break its ordering rules
// on equal values.
bool CompareD(double a, double b) {
    return a > b;
}

bool CompareA(double a, double b) {
    return a < b;
}

// Looks at the value alone and not at the index, so equal eigenvalues keep the order in which they
// were computed under a stable sort.
bool PCompareD(const std::pair<double, int>& a, const std::pair<double, int>& b) {
    return a.first > b.first;
}

bool PCompareA(const std::pair<double, int>& a, const std::pair<double, int>& b) {
    return a.first < b.first;
}

// ---------------------------------------------------------------------------------------
// Set-up

AkEigenValues::AkEigenValues()
    : fiNRows(0), fdTolerance(kDefaultTolerance), fiMaxIter(kDefaultMaxIter), fbComputeVectors(false), fiRankE(0),
      fbValidE(false), fiNComputed(0) {}

// An argument that is not positive, or a NaN tolerance, leaves the default in place; the setters
// refuse the same values by returning false.
AkEigenValues::AkEigenValues(double tol, int maxIter) : AkEigenValues() {
    if (tol > 0.0)
        fdTolerance = tol;
    if (maxIter > 0)
        fiMaxIter = maxIter;
}

AkEigenValues::AkEigenValues(const AkSymMatrix& h, double tol, int maxIter) : AkEigenValues(tol, maxIter) {
    SetHMatrix(h);
}

// The delegated constructor stores H first, because SetEMatrix compares sizes with it and
// multiplies by it.
AkEigenValues::AkEigenValues(const AkSymMatrix& h, const AkSymMatrix& e, double tol, int maxIter)
    : AkEigenValues(h, tol, maxIter) {
    fbValidE = SetEMatrix(e);
}

// Sets the dimension all later steps work with. fmVHV is not rebuilt here, so with an E in use
// SetEMatrix has to be called again after H changes.
void AkEigenValues::SetHMatrix(const AkSymMatrix& h) {
    fmH = h;
    fiNRows = fmH.GetNRows();
}

// Factors E, inverts the factor L and stores the product of inv(L), H and inv(L)' in fmVHV, which
// TriDiag then uses in place of H. Every failure (wrong size, failed factorization, rank 0, failed
// product) falls through to the reset at the end, after which H is used alone.
bool AkEigenValues::SetEMatrix(const AkSymMatrix& e) {
    if (e.GetNRows() == fiNRows) {
        fmE = e;
        fmCholE = e;
        fmCholE.GetDiagonal(fvEDiag);
        // The result is the number of redundant rows, or negative on failure. With 5 rows of which
        // 2 are redundant the rank is 3.
        const int redundant = fmCholE.LTChol(fvEDiag, fdTolerance, false);
        fiRankE = 0;
        if (redundant >= 0) {
            fiRankE = fiNRows - redundant;
            if (fiRankE > 0) {
                fmGenInvCholE = fmCholE;
                double det[2] = {0.0, 0.0};
                fmGenInvCholE.LTDetInverse(det, 10); // the inverse only; zero pivots stay zero
                if (fmH.ComputeLSLTrans(fmGenInvCholE, fmVHV)) {
                    fbValidE = true;
                    return true;
                }
            }
        }
    }
    fmE.Resize(0);
    fmCholE.Resize(0);
    fmGenInvCholE.Resize(0);
    fiRankE = 0;
    fbValidE = false;
    return false;
}

// Written as a negated comparison so that NaN is refused as well as zero and negative values.
bool AkEigenValues::SetTolerance(double tol) {
    if (!(tol > 0.0))
        return false;
    fdTolerance = tol;
    return true;
}

bool AkEigenValues::SetMaxIter(int maxIter) {
    if (maxIter <= 0)
        return false;
    fiMaxIter = maxIter;
    return true;
}

// ---------------------------------------------------------------------------------------
// The steps

void AkEigenValues::TriDiag() {
    // Tred3 overwrites its matrix, so it works on a copy and fmH and fmVHV stay intact for later
    // calls.
    fmOrthInfo = fiRankE > 0 ? fmVHV : fmH;
    Tred3();
    if (!fbComputeVectors)
        fmOrthInfo = AkSymMatrix(); // the Householder vectors are only needed for vectors
}

// Reduces fmOrthInfo in place, from the last row up. Afterwards fvDiag3 holds the diagonal,
// fvSubdiag3[i] the element joining i-1 and i, and each packed row i a Householder vector with its
// scaling factor in the diagonal place, as BackTransVectors expects.
void AkEigenValues::Tred3() {
    const int n = fmOrthInfo.GetNRows();
    if (n < 0)
        return;
    std::vector<double>& d = fvDiag3;
    std::vector<double>& e = fvSubdiag3;
    if (d.size() != U(n))
        d.assign(U(n), 0.0);
    if (e.size() != U(n))
        e.assign(U(n), 0.0);
    // Refers to the packed storage itself, so ComputeSV below sees the leading block as the
    // earlier reflections left it.
    std::vector<double>& a = fmOrthInfo.AsVector();

    for (int i = n - 1; i >= 1; --i) {
        const int l = i;
        const size_t row = AkSymMatrix::PackedIndex(i, 0);
        // The first i places of d serve as work space for row i; the final diagonal values already
        // stored lie at i+1 and above and are not touched.
        std::copy(a.begin() + static_cast<std::ptrdiff_t>(row), a.begin() + static_cast<std::ptrdiff_t>(row + U(l)),
                  d.begin());
        // Dividing the row by the sum of its absolute values keeps the squares in h from
        // overflowing or vanishing.
        double scale = AkMathFun::DASum(l, d, 1, 0);
        if (scale > kSmallestNormal) {
            AkMathFun::DScal(l, 1.0 / scale, d, 0, 1);
            double h = AkMathFun::DDot(l, d, 0, 1, d, 0, 1);
            const double f = d[U(l - 1)];
            // g takes the sign opposite to f, so f - g below adds magnitudes and loses no digits
            // to cancellation.
            const double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
            e[U(i)] = scale * g;
            // After this h is half the squared length of u. For the row (3, 4): scale 7, f = 4/7,
            // g = -5/7, subdiagonal -5 and h = 45/49.
            h = h - f * g;
            d[U(l - 1)] = f - g;
            // Only the last element of u differs from the scaled row, so this one write turns row
            // i into scale * u. In the example the row becomes (3, 9).
            a[row + U(l - 1)] = scale * d[U(l - 1)];
            // e = A_l u, A_l the leading l x l block, then p = e / h and K = u'p / (2h).
            fmOrthInfo.ComputeSV(l, d, e);
            AkMathFun::DScal(l, 1.0 / h, e, 0, 1);
            const double hh = (1.0 / h) * 0.5 * AkMathFun::DDot(l, d, 0, 1, e, 0, 1);
            // q = p - K u; A_l := A_l - u q' - q u'.
            for (int j = 0; j < l; ++j) {
                // Element j of e becomes q just before row j needs it; the update of row j reads e
                // only up to j, where all elements are already converted.
                e[U(j)] = e[U(j)] - hh * d[U(j)];
                double* aj = a.data() + AkSymMatrix::PackedIndex(j, 0);
                const double dj = d[U(j)];
                for (int k = 0; k <= j; ++k)
                    aj[k] = aj[k] - dj * e[U(k)];
                const double ej = e[U(j)];
                for (int k = 0; k <= j; ++k)
                    aj[k] = aj[k] - ej * d[U(k)];
            }
            // Stored on the diagonal, this is the root of half the squared length of the stored
            // vector: for (3, 9) it is sqrt(45).
            scale = scale * std::sqrt(h);
        } else {
            // A row with nothing to eliminate gets a zero factor, which BackTransVectors takes as
            // no reflection.
            e[U(i)] = 0.0;
            scale = 0.0;
        }
        // The diagonal element has to be moved to d before its place is reused for the factor.
        const size_t ii = AkSymMatrix::PackedIndex(i, i);
        d[U(i)] = a[ii];
        a[ii] = scale;
    }
    if (n >= 1) {
        e[0] = 0.0;
        d[0] = a[0];
        a[0] = 0.0;
    }
}

// Turns the tridiagonal form into eigenvalues, left unsorted in fvDiag3. Returns 0 when all
// converged, l + 1 when the value at index l stalled (the l values before it are good), and -1
// when the tridiagonal form does not have the size of H.
int AkEigenValues::EigenValuesTQLI() {
    const int n = fiNRows;
    if (n < 1 || fvDiag3.size() != U(n) || fvSubdiag3.size() != U(n))
        return -1;
    // Starting from the identity, the rotations build up the eigenvectors of the tridiagonal
    // matrix; they become those of the full matrix only in BackTransVectors.
    if (fbComputeVectors) {
        fmEigenVectors.SetNRowsCols(n, n, true);
        for (int i = 0; i < n; ++i)
            fmEigenVectors.SetElem(i, i, 1.0);
    }
    std::vector<double>& d = fvDiag3;
    std::vector<double> e(U(n), 0.0);
    // Shifts the subdiagonal down by one so that e[k] joins k and k + 1; the last element stays 0.
    // The member itself is left unchanged.
    for (int k = 0; k + 1 < n; ++k)
        e[U(k)] = fvSubdiag3[U(k + 1)];
    double* z = fbComputeVectors ? fmEigenVectors.AsVector().data() : nullptr;

    for (int l = 0; l < n; ++l) {
        int iter = 0;
        for (;;) {
            if (iter == fiMaxIter) {
                fiNComputed = l;
                return l + 1;
            }
            // The first negligible subdiagonal element from l on.
            int m = l;
            // The test is relative to the neighbouring diagonal elements: with tolerance 1e-12 and
            // diagonals 2 and 3, anything up to 5e-12 counts as zero. The negated form makes a NaN
            // count as not negligible.
            while (m < n - 1 && !(std::fabs(e[U(m)]) <= fdTolerance * (std::fabs(d[U(m)]) + std::fabs(d[U(m + 1)]))))
                ++m;
            if (m == l)
                break;
            // One implicit QL step with the Wilkinson shift.
            double g = (d[U(l + 1)] - d[U(l)]) / (2.0 * e[U(l)]);
            double r = std::sqrt(g * g + 1.0);
            // The root takes the sign of g, so the divisor has magnitude at least 1 and cannot be
            // zero.
            g = d[U(m)] - d[U(l)] + e[U(l)] / (g >= 0.0 ? g + r : g - r);
            double s = 1.0;
            double c = 1.0;
            double p = 0.0;
            for (int i = m - 1; i >= l; --i) {
                const double f = s * e[U(i)];
                const double b = c * e[U(i)];
                // The larger of the two is the divisor, which keeps the squared ratio at most 1.
                // For f = 3 and g = 4: s = 0.75, r = 1.25, the new e is 5, c = 0.8 and s = 0.6.
                if (std::fabs(f) >= std::fabs(g)) {
                    c = g / f;
                    r = std::sqrt(c * c + 1.0);
                    e[U(i + 1)] = f * r;
                    s = 1.0 / r;
                    c = c * s;
                } else {
                    s = f / g;
                    r = std::sqrt(s * s + 1.0);
                    e[U(i + 1)] = g * r;
                    c = 1.0 / r;
                    s = s * c;
                }
                g = d[U(i + 1)] - p;
                r = (d[U(i)] - g) * s + 2.0 * c * b;
                p = s * r;
                d[U(i + 1)] = g + p;
                g = c * r - b;
                if (z != nullptr) {
                    // Rows i and i+1 of the vectors (each row is one eigenvector).
                    double* zi = z + U(i) * U(n);
                    double* zi1 = zi + n;
                    for (int k = 0; k < n; ++k) {
                        // The old element of row i+1 is saved because both new elements are formed
                        // from both old ones.
                        const double t = zi1[k];
                        zi1[k] = s * zi[k] + c * t;
                        zi[k] = c * zi[k] - s * t;
                    }
                }
            }
            d[U(l)] = d[U(l)] - p;
            e[U(l)] = g;
            e[U(m)] = 0.0;
            ++iter;
        }
    }
    fiNComputed = n;
    return 0;
}

// Applies the reflections of Tred3 to the computed rows, in ascending i, the reverse of the order
// in which they were made. Does nothing when the Householder vectors were not kept.
void AkEigenValues::BackTransVectors() {
    const int n = fiNRows;
    if (n < 1 || fmOrthInfo.GetNRows() != n || fmEigenVectors.GetNRows() != n || fmEigenVectors.GetNCols() != n)
        return;
    const std::vector<double>& a = fmOrthInfo.AsVectorConst();
    std::vector<double>& z = fmEigenVectors.AsVector();
    const int rows = std::min(fiNComputed, n);
    for (int i = 1; i < n; ++i) {
        const double h = a[AkSymMatrix::PackedIndex(i, i)];
        if (h == 0.0)
            continue;
        const int off = static_cast<int>(AkSymMatrix::PackedIndex(i, 0));
        for (int r = 0; r < rows; ++r) {
            const int zoff = r * n;
            double s = AkMathFun::DDot(i, a, off, 1, z, zoff, 1);
            // Two divisions avoid an underflow of h * h.
            s = (s / h) / h;
            AkMathFun::Daxpy(i, -s, a, off, 1, z, zoff, 1);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Computation

int AkEigenValues::Compute(std::vector<double>& values) {
    // Returns the number of eigenvalues obtained, or -2 when there is no matrix. With a count of 0
    // or less, values is left as it was.
    const int n = fiNRows;
    if (n <= 0)
        return -2;
    TriDiag();
    const int r = EigenValuesTQLI();
    // A result of 4 means index 3 stalled, so 3 values are usable; -1 becomes -2, the same code as
    // for an empty matrix.
    const int count = r == 0 ? n : r - 1;
    if (count > 0) {
        // The vector keeps full length n, with zeros after the values obtained.
        fvEigenVal.assign(U(n), 0.0);
        std::copy(fvDiag3.begin(), fvDiag3.begin() + count, fvEigenVal.begin());
        values = fvEigenVal;
        // Held vectors are always those of H (or of the reduced matrix), whichever call
        // computed them.
        if (fbComputeVectors)
            BackTransVectors();
    }
    return count;
}

int AkEigenValues::Compute(std::vector<double>& values, AkRectMatrix& vectors) {
    // The flag stays set, so later calls that ask for values only also refresh the held vectors.
    fbComputeVectors = true;
    const int count = Compute(values);
    if (count > 0)
        vectors = fmEigenVectors;
    return count;
}

int AkEigenValues::GetSorted(std::vector<double>& values, bool descending) {
    int count;
    if (fvEigenVal.empty()) {
        count = Compute(values);
    } else {
        count = fiNComputed;
        if (count <= 0)
            return count;
        // The caller's copy is sorted; fvEigenVal keeps the computed order, because its positions
        // match the rows of fmEigenVectors.
        values = fvEigenVal;
    }
    if (count > 0) {
        // Only the values obtained: after a stalled iteration the zeros that pad the rest
        // are not eigenvalues.
        const auto last = values.begin() + std::min(count, static_cast<int>(values.size()));
        if (descending)
            std::stable_sort(values.begin(), last, CompareD);
        else
            std::stable_sort(values.begin(), last, CompareA);
    }
    return count;
}

int AkEigenValues::GetSorted(std::vector<double>& values, AkRectMatrix& vectors, bool descending) {
    const int n = fiNRows;
    // Values held from a computation without vectors do not suffice; in that case everything is
    // computed again.
    const bool held = fmEigenVectors.GetNRows() > 0 && fvEigenVal.size() == U(n);
    const int count = held ? fiNComputed : Compute(values, vectors);
    if (count <= 0)
        return count;
    fvEigPairs.clear();
    // The index remembers the row of the matching vector. Values 2, 5, 1 sorted descending give
    // (5,1), (2,0), (1,2), so output row 0 is held row 1.
    for (int i = 0; i < count; ++i)
        fvEigPairs.emplace_back(fvEigenVal[U(i)], i);
    if (descending)
        std::stable_sort(fvEigPairs.begin(), fvEigPairs.end(), PCompareD);
    else
        std::stable_sort(fvEigPairs.begin(), fvEigPairs.end(), PCompareA);
    if (values.size() != U(n))
        values.resize(U(n));
    if (vectors.GetNRows() != n || vectors.GetNCols() != n)
        vectors.Resize(n, n);
    for (int j = 0; j < count; ++j) {
        values[U(j)] = fvEigPairs[U(j)].first;
        fmEigenVectors.CopyRowToRow(fvEigPairs[U(j)].second, j, vectors);
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Positive definiteness

bool AkEigenValues::IsPDHMatrix(double tol, bool& isPD) {
    const double t = tol > 0.0 ? tol : kDefaultPDTolerance;
    std::vector<double> values;
    const int count = Compute(values);
    if (count != fiNRows)
        return false;
    isPD = true;
    for (double v : values) {
        if (v < t)
            isPD = false;
    }
    return true;
}

// Raises eigenvalues below the threshold to it and rebuilds the matrix as the sum of lambda * v *
// v'. Values 3 and -0.5 with threshold 1e-6 are rebuilt with 3 and 1e-6.
bool AkEigenValues::GetPDHMatrix(double tol, AkSymMatrix& out, bool& changed) {
    changed = false;
    // With an E the decomposition is that of the reduced matrix: its repair is not a repair
    // of H.
    if (fmE.GetNRows() > 0)
        return false;
    const int n = fiNRows;
    if (out.GetNRows() != n && !out.Resize(n))
        return false;
    // The sum below builds on zeros. A call that fails later can leave out cleared or partly
    // summed, so it counts only when true is returned.
    out.Clear();
    const double t = tol > 0.0 ? tol : kDefaultPDTolerance;
    fbComputeVectors = true;
    std::vector<double> values;
    const int count = Compute(values); // also back-transforms the vectors
    if (count != n)
        return false;
    const double smallest = *std::min_element(values.begin(), values.end());
    // With no eigenvalue to raise, H is copied as it is, free of the rounding a rebuild would
    // bring.
    if (!(smallest < t)) {
        out = fmH;
        return true;
    }
    fmVVTrans.SetNRows(n, true);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        const double lambda = values[U(i)] < t ? t : values[U(i)];
        fmEigenVectors.GetRow(i, v);
        if (!fmVVTrans.SetToVV(v) || !out.ComputeAXpY(lambda, fmVVTrans))
            return false;
    }
    changed = true;
    return true;
}

bool AkEigenValues::GetPDHMatrix(double tol, AkSymMatrix& out) {
    bool changed = false;
    return GetPDHMatrix(tol, out, changed);
}

// ---------------------------------------------------------------------------------------
// Display

void AkEigenValues::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkEigenValues display start");
    DisplayI("Number of rows", fiNRows);
    DisplayD("Tolerance", fdTolerance);
    DisplayI("Maximum number of iterations", fiMaxIter);
    DisplayB("Compute eigenvectors indicator", fbComputeVectors);

    DisplayText(1, "");
    DisplayText(1, "Matrix H:");
    fmH.Display();

    // Without an E the decomposition is that of H itself, which is the case of an identity E.
    if (fmE.GetNRows() == 0) {
        DisplayText(1, "");
        DisplayText(1, "Matrix E is identity");
    } else {
        DisplayText(1, "");
        DisplayText(1, "Matrix E:");
        fmE.Display();
        DisplayDV("fvEDiag", fvEDiag, false);
        DisplayText(1, "");
        DisplayText(1, "Chol(E):");
        fmCholE.Display();
        DisplayText(1, "");
        DisplayText(1, "Gen.Inverse of Chol(E):");
        fmGenInvCholE.Display();
        DisplayText(1, "");
        DisplayText(1, "fmVHV:");
        fmVHV.Display();
        DisplayI("Rank of the E matrix", fiRankE);
    }

    // Empty unless the last reduction kept its Householder vectors for eigenvectors.
    if (fmOrthInfo.GetNRows() > 0) {
        DisplayText(1, "");
        DisplayText(1, "fmOrthInfo:");
        fmOrthInfo.Display();
        DisplayText(1, "");
    }

    if (!fvDiag3.empty())
        DisplayDV("fvDiag3", fvDiag3, false);
    if (!fvSubdiag3.empty())
        DisplayDV("fvSubdiag3", fvSubdiag3, false);
    DisplayI("Number of computed eigenvalues", fiNComputed);
    if (!fvEigenVal.empty())
        DisplayDV("fvEigenVal", fvEigenVal, false);

    if (fmEigenVectors.GetNRows() > 0) {
        DisplayText(1, "");
        DisplayText(1, "fmEigenVectors:");
        fmEigenVectors.Display();
        DisplayText(1, "");
    }

    if (!fvEigPairs.empty())
        DisplayVPDI("fvEigPairs", fvEigPairs);
    DisplayText(1, "AkEigenValues display end");
}

} // namespace ReVero_820
