#ifndef GLMMFIT_TESTS_DENSEMIXEDMODEL_H
#define GLMMFIT_TESTS_DENSEMIXEDMODEL_H

// The objective of a linear mixed model written out densely, as the reference of the pass
// tests: per subject V = Z G Z' + D R D (D = diag(1/sqrt(w)), R the residual matrix on the
// subject's repeated measures), beta by generalized least squares, and
//   PL:   N ln(2 pi) + sum log|V_s| + r'V^-1 r
//   REPL: (N - p) ln(2 pi) + sum log|V_s| + r'V^-1 r + log|X'V^-1 X|.
// Plain Cholesky factorizations of full matrices; X must have full column rank.

#include <cmath>
#include <vector>

namespace densemm {

using Matrix = std::vector<std::vector<double>>;

struct Record {
    int subject;
    std::vector<double> x;
    std::vector<double> z;
    double y;
    int measure;  // row of the residual matrix
    double w;
    int group = 0;  // repeated group: records of different groups have independent residuals
};

// Lower Cholesky factor of a positive definite a; the log determinant of a into logDet.
inline Matrix Cholesky(const Matrix& a, double& logDet) {
    const std::size_t n = a.size();
    Matrix l(n, std::vector<double>(n, 0.0));
    logDet = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k) d -= l[j][k] * l[j][k];
        l[j][j] = std::sqrt(d);
        logDet += std::log(d);
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k) s -= l[i][k] * l[j][k];
            l[i][j] = s / l[j][j];
        }
    }
    return l;
}

// Solves (L L') x = b.
inline std::vector<double> Solve(const Matrix& l, std::vector<double> b) {
    const std::size_t n = l.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) b[i] -= l[i][k] * b[k];
        b[i] /= l[i][i];
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) b[i] -= l[k][i] * b[k];
        b[i] /= l[i][i];
    }
    return b;
}

struct Result {
    double objective = 0.0;
    std::vector<double> beta;
    Matrix xvxInverse;
};

// Records grouped by subject; g of the order of z, rs[group] of the number of measures. With
// uncorrelated, distinct records have independent residuals whatever their measures.
inline Result Objective(const std::vector<Record>& records, const Matrix& g, const std::vector<Matrix>& rs,
                        bool reml, bool uncorrelated = false) {
    const std::size_t p = records.front().x.size();
    Matrix xvx(p, std::vector<double>(p, 0.0));
    std::vector<double> xvy(p, 0.0);
    double yvy = 0.0;
    double logDetV = 0.0;
    for (std::size_t first = 0; first < records.size();) {
        std::size_t last = first;
        while (last < records.size() && records[last].subject == records[first].subject) ++last;
        const std::size_t n = last - first;
        Matrix v(n, std::vector<double>(n, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            const Record& a = records[first + i];
            for (std::size_t j = 0; j < n; ++j) {
                const Record& b = records[first + j];
                double zgz = 0.0;
                for (std::size_t k = 0; k < a.z.size(); ++k)
                    for (std::size_t m = 0; m < b.z.size(); ++m) zgz += a.z[k] * g[k][m] * b.z[m];
                const Matrix& r = rs[static_cast<std::size_t>(a.group)];
                const double rab = (uncorrelated && i != j) || a.group != b.group
                                       ? 0.0
                                       : r[static_cast<std::size_t>(a.measure)][static_cast<std::size_t>(b.measure)];
                v[i][j] = zgz + rab / std::sqrt(a.w * b.w);
            }
        }
        double logDet = 0.0;
        const Matrix l = Cholesky(v, logDet);
        logDetV += logDet;
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) y[i] = records[first + i].y;
        const std::vector<double> vy = Solve(l, y);
        for (std::size_t i = 0; i < n; ++i) yvy += y[i] * vy[i];
        for (std::size_t c = 0; c < p; ++c) {
            std::vector<double> xc(n);
            for (std::size_t i = 0; i < n; ++i) xc[i] = records[first + i].x[c];
            const std::vector<double> vx = Solve(l, xc);
            for (std::size_t i = 0; i < n; ++i) {
                xvy[c] += vx[i] * y[i];
                for (std::size_t d = 0; d < p; ++d) xvx[d][c] += records[first + i].x[d] * vx[i];
            }
        }
        first = last;
    }
    Result out;
    double logDetXVX = 0.0;
    const Matrix lx = Cholesky(xvx, logDetXVX);
    out.beta = Solve(lx, xvy);
    out.xvxInverse.assign(p, std::vector<double>(p, 0.0));
    for (std::size_t c = 0; c < p; ++c) {
        std::vector<double> e(p, 0.0);
        e[c] = 1.0;
        const std::vector<double> col = Solve(lx, e);
        for (std::size_t i = 0; i < p; ++i) out.xvxInverse[i][c] = col[i];
    }
    double quad = yvy;
    for (std::size_t c = 0; c < p; ++c) quad -= out.beta[c] * xvy[c];
    const double ln2pi = std::log(2.0 * 3.14159265358979323846);
    const double n = static_cast<double>(records.size());
    out.objective = reml ? (n - static_cast<double>(p)) * ln2pi + logDetV + quad + logDetXVX
                         : n * ln2pi + logDetV + quad;
    return out;
}

inline Result Objective(const std::vector<Record>& records, const Matrix& g, const Matrix& r, bool reml,
                        bool uncorrelated = false) {
    return Objective(records, g, std::vector<Matrix>{r}, reml, uncorrelated);
}

} // namespace densemm

#endif
