#include "questgrow/NominalToContinuous.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "treecache/MathUtils.h"

namespace quest_800 {

double pythag(double a, double b) {
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB) return absA * std::sqrt(1.0 + SQR(absB / absA));
    if (absB == 0.0) return 0.0;
    return absB * std::sqrt(1.0 + SQR(absA / absB));
}

double SIGN(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

double FMAX(double a, double b) { return a > b ? a : b; }

int IMIN(int a, int b) { return a < b ? a : b; }

double SQR(double x) { return x * x; }

void nrerror(const char* text) {
    std::fprintf(stderr, "Numerical Recipes run-time error...\n");
    std::fprintf(stderr, "%s\n", text);
}

namespace {

constexpr int kMaxIterations = 300;
// Singular values of the total matrix at or below both count as 0.
constexpr double kMinSingularValue = 1e-12;
constexpr double kRelativeRank = 1e-10;

// A square (n + 1) x (n + 1) matrix of zeros as row pointers; row and column 0 stay unused.
class Matrix {
public:
    explicit Matrix(int n) : fN(n + 1), fCells(static_cast<std::size_t>(fN) * fN, 0.0), fRows(fN) {
        for (int i = 0; i < fN; ++i) fRows[i] = fCells.data() + static_cast<std::size_t>(i) * fN;
    }
    double** Rows() { return fRows.data(); }
    double* operator[](int i) { return fRows[i]; }

private:
    int fN;
    std::vector<double> fCells;
    std::vector<double*> fRows;
};

// Applies the plane rotation (c, s) to columns p and q of the 1-based matrix x of the given
// number of rows: x_p <- c x_p + s x_q, x_q <- c x_q - s x_p.
void RotateColumns(double** x, int rows, int p, int q, double c, double s) {
    for (int r = 1; r <= rows; ++r) {
        const double xp = x[r][p];
        const double xq = x[r][q];
        x[r][p] = xp * c + xq * s;
        x[r][q] = xq * c - xp * s;
    }
}

// Householder reduction of a to upper bidiagonal form: diagonal in w, superdiagonal in e
// (e[i] couples columns i - 1 and i; e[1] = 0). The reflectors are left in a. Answers the
// largest |w_i| + |e_i|.
double Bidiagonalize(double** a, int m, int n, double* w, double* e) {
    double g = 0.0;
    double scale = 0.0;
    double anorm = 0.0;
    for (int i = 1; i <= n; ++i) {
        const int l = i + 1;
        e[i] = scale * g;
        g = 0.0;
        scale = 0.0;
        if (i <= m) {
            // Column reflector zeroing a[i+1..m][i].
            for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                const double f = a[i][i];
                g = -SIGN(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j) {
                    double dot = 0.0;
                    for (int k = i; k <= m; ++k) dot += a[k][i] * a[k][j];
                    const double factor = dot / h;
                    for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
                }
                for (int k = i; k <= m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = 0.0;
        scale = 0.0;
        if (i <= m && i != n) {
            // Row reflector zeroing a[i][i+2..n].
            for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const double f = a[i][l];
                g = -SIGN(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k <= n; ++k) e[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    double dot = 0.0;
                    for (int k = l; k <= n; ++k) dot += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k) a[j][k] += dot * e[k];
                }
                for (int k = l; k <= n; ++k) a[i][k] *= scale;
            }
        }
        anorm = FMAX(anorm, std::fabs(w[i]) + std::fabs(e[i]));
    }
    return anorm;
}

// Builds V from the row reflectors stored in a (e holds the superdiagonal).
void AccumulateRight(double** a, int n, const double* e, double** v) {
    double g = 0.0;
    int l = n + 1;
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0) {
                // The division by a[i][l] first avoids a possible underflow.
                for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j) {
                    double dot = 0.0;
                    for (int k = l; k <= n; ++k) dot += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k) v[k][j] += dot * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j) {
                v[i][j] = 0.0;
                v[j][i] = 0.0;
            }
        }
        v[i][i] = 1.0;
        g = e[i];
        l = i;
    }
}

// Turns a into U from the column reflectors it holds.
void AccumulateLeft(double** a, int m, int n, const double* w) {
    for (int i = IMIN(m, n); i >= 1; --i) {
        const int l = i + 1;
        double g = w[i];
        for (int j = l; j <= n; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                double dot = 0.0;
                for (int k = l; k <= m; ++k) dot += a[k][i] * a[k][j];
                const double factor = (dot / a[i][i]) * g;
                for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
            }
            for (int j = i; j <= m; ++j) a[j][i] *= g;
        } else {
            for (int j = i; j <= m; ++j) a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }
}

} // namespace

void svdcmp(double** a, int m, int n, double* w, double** v) {
    if (m <= 0 || n <= 0) return;
    static const double kEpsilon = std::ldexp(1.0, -52);
    std::vector<double> e(static_cast<std::size_t>(n) + 1, 0.0);
    const double anorm = Bidiagonalize(a, m, n, w, e.data());
    AccumulateRight(a, n, e.data(), v);
    AccumulateLeft(a, m, n, w);

    const double limit = kEpsilon * anorm;
    // With anorm 0 every element is negligible.
    auto negligible = [&](double x) { return anorm == 0.0 || std::fabs(x) < limit; };

    // Diagonalisation of the bidiagonal form by implicit-shift QR steps, one singular value
    // at a time from the bottom.
    for (int k = n; k >= 1; --k) {
        for (int its = 1; its <= kMaxIterations; ++its) {
            bool cancel = true;
            int l = k;
            int nm = 0;
            for (; l >= 1; --l) {
                nm = l - 1;
                if (negligible(e[l])) {
                    cancel = false;
                    break;
                }
                // e[1] is always 0, so nm >= 1 here.
                if (negligible(w[nm])) break;
            }
            if (cancel) {
                // w[nm] is negligible: chase e[l] off the matrix with rotations from the left.
                double c = 0.0;
                double s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (negligible(f)) break;
                    const double g = w[i];
                    double h = pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    RotateColumns(a, m, nm, i, c, s);
                }
            }
            double z = w[k];
            if (l == k) {
                // Converged; a negative singular value becomes positive through v's column.
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (its == kMaxIterations) nrerror("no convergence in 300 svdcmp iterations");
            // The shift from the bottom 2 x 2 minor.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            double g = e[nm];
            double h = e[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + SIGN(g, f))) - h)) / x;
            // The QR step by Givens rotations.
            double c = 1.0;
            double s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                RotateColumns(v, n, j, i, c, s);
                z = pythag(f, h);
                w[j] = z;
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                RotateColumns(a, m, j, i, c, s);
            }
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
}

void NominalToContinuous(const statcom_800::ContingencyTable& table, std::vector<double>& coordinates) {
    const std::vector<int> classes = table.GetDependentValues(nullptr);
    const std::vector<int> cats = table.GetPredictorValues();
    const int nCats = static_cast<int>(cats.size());
    if (nCats == 0) return;
    if (coordinates.size() < cats.size()) coordinates.resize(cats.size(), 0.0);
    const int dim = nCats + 1;

    // Cells by class and category, 1-based in the category.
    std::vector<std::vector<double>> cell(classes.size(), std::vector<double>(dim, 0.0));
    std::vector<double> classTotal(classes.size(), 0.0);
    std::vector<double> pbar(dim, 0.0);
    double total = 0.0;
    for (std::size_t j = 0; j < classes.size(); ++j)
        for (int k = 1; k <= nCats; ++k) {
            const double o = table.GetCellValue(classes[j], cats[k - 1]);
            cell[j][k] = o;
            classTotal[j] += o;
            pbar[k] += o;
            total += o;
        }
    if (total == 0.0) return;
    for (int k = 1; k <= nCats; ++k) pbar[k] /= total;

    // Between matrix B = sum_j n_j (P_j - pbar)(P_j - pbar)'.
    Matrix between(nCats);
    std::vector<double> diff(dim, 0.0);
    for (std::size_t j = 0; j < classes.size(); ++j) {
        if (classTotal[j] == 0.0) continue;
        for (int k = 1; k <= nCats; ++k) diff[k] = cell[j][k] / classTotal[j] - pbar[k];
        for (int r = 1; r <= nCats; ++r)
            for (int t = 1; t <= nCats; ++t) between[r][t] += classTotal[j] * diff[r] * diff[t];
    }
    // Total matrix T = sum_k N_k (e_k - pbar)(e_k - pbar)', N_k the category's total.
    Matrix totalM(nCats);
    for (int k = 1; k <= nCats; ++k) {
        const double nk = pbar[k] * total;
        if (nk == 0.0) continue;
        for (int r = 1; r <= nCats; ++r) {
            const double dr = (r == k ? 1.0 : 0.0) - pbar[r];
            for (int t = 1; t <= nCats; ++t) totalM[r][t] += nk * dr * ((t == k ? 1.0 : 0.0) - pbar[t]);
        }
    }

    std::vector<double> d(dim, 0.0);
    Matrix v(nCats);
    svdcmp(totalM.Rows(), nCats, nCats, d.data(), v.Rows());

    // Decreasing order of the singular values by selection sort, columns of V alike.
    std::vector<int> order(dim);
    for (int i = 0; i < dim; ++i) order[i] = i;
    std::vector<double> sorted(d);
    for (int i = 1; i <= nCats; ++i) {
        int best = i;
        for (int j = i + 1; j <= nCats; ++j)
            if (sorted[j] > sorted[best]) best = j;
        if (best != i) {
            std::swap(sorted[i], sorted[best]);
            std::swap(order[i], order[best]);
        }
    }
    Matrix vs(nCats);
    for (int r = 1; r <= nCats; ++r)
        for (int c = 1; c <= nCats; ++c) vs[r][c] = v[r][order[c]];

    // The total matrix is singular (the dummies of all categories sum to 1): its null singular
    // value comes out of the decomposition as rounding noise, tiny but often positive.
    // Whitening by it would blow the noise up and make the null direction the most
    // discriminating one, so in the whitening as in the coordinates a singular value at or
    // below 1e-12, or below 1e-10 of the largest, counts as 0.
    const double rank = std::max(kMinSingularValue, kRelativeRank * sorted[1]);

    // M = Vs' B Vs, whitened by the total matrix's singular values.
    Matrix work(nCats);
    Matrix m(nCats);
    statcom_800::SquareMatrixMult(between.Rows(), vs.Rows(), work.Rows(), dim);
    statcom_800::SquareMatrixTrans(vs.Rows(), dim);
    statcom_800::SquareMatrixMult(vs.Rows(), work.Rows(), m.Rows(), dim);
    statcom_800::SquareMatrixTrans(vs.Rows(), dim);
    for (int r = 1; r <= nCats; ++r)
        for (int t = 1; t <= nCats; ++t)
            m[r][t] = (sorted[r] > rank && sorted[t] > rank) ? m[r][t] / std::sqrt(sorted[r] * sorted[t]) : 0.0;

    std::vector<double> ev(dim, 0.0);
    Matrix wm(nCats);
    svdcmp(m.Rows(), nCats, nCats, ev.data(), wm.Rows());
    int q = 1;
    for (int i = 2; i <= nCats; ++i)
        if (ev[i] > ev[q]) q = i;

    std::vector<double> u(dim, 0.0);
    for (int r = 1; r <= nCats; ++r) u[r] = sorted[r] > rank ? m[r][q] / std::sqrt(sorted[r]) : 0.0;
    for (int k = 1; k <= nCats; ++k) {
        double z = 0.0;
        for (int r = 1; r <= nCats; ++r) z += vs[k][r] * u[r];
        coordinates[k - 1] += z;
    }
}

} // namespace quest_800
