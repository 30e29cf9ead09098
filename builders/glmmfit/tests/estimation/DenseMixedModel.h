#ifndef GLMMFIT_TESTS_DENSEMIXEDMODEL_H
#define GLMMFIT_TESTS_DENSEMIXEDMODEL_H

// The objective of a linear mixed model written out densely, as the reference of the pass
// tests: per subject V = Z G Z' + D R D (D = diag(1/sqrt(w)), R the residual matrix on the
// subject's repeated measures), beta by generalized least squares, and
//   PL:   N ln(2 pi) + sum log|V_s| + r'V^-1 r
//   REPL: (N - p) ln(2 pi) + sum log|V_s| + r'V^-1 r + log|X'V^-1 X|.
// Plain Cholesky factorizations of full matrices; X must have full column rank.

#include <algorithm>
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

// Plain dense products for the references: the r x c zero matrix, a b, a', the trace, a += b.
inline Matrix Zeros(std::size_t r, std::size_t c) { return Matrix(r, std::vector<double>(c, 0.0)); }

inline Matrix Mul(const Matrix& a, const Matrix& b) {
    Matrix out = Zeros(a.size(), b.empty() ? 0 : b[0].size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t t = 0; t < b.size(); ++t) {
            if (a[i][t] == 0.0) continue;
            for (std::size_t j = 0; j < b[0].size(); ++j) out[i][j] += a[i][t] * b[t][j];
        }
    return out;
}

inline Matrix Trans(const Matrix& a) {
    Matrix out = Zeros(a.empty() ? 0 : a[0].size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[0].size(); ++j) out[j][i] = a[i][j];
    return out;
}

inline double Trace(const Matrix& a) {
    double t = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) t += a[i][i];
    return t;
}

inline void AddTo(Matrix& a, const Matrix& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j) a[i][j] += b[i][j];
}

// The inverse of a positive definite a, column by column from its Cholesky factor.
inline Matrix Inverse(const Matrix& a) {
    double logDet = 0.0;
    const Matrix l = Cholesky(a, logDet);
    const std::size_t n = a.size();
    Matrix out(n, std::vector<double>(n, 0.0));
    for (std::size_t c = 0; c < n; ++c) {
        std::vector<double> e(n, 0.0);
        e[c] = 1.0;
        const std::vector<double> col = Solve(l, e);
        for (std::size_t i = 0; i < n; ++i) out[i][c] = col[i];
    }
    return out;
}

// What the estimates of a linear mixed model leave for inference, written out densely. The
// subject of a record is its index in the random-effect layout (0 .. S-1); records of one subject
// are contiguous. Random effects are numbered subject by subject, q each.
struct PostEstimates {
    std::vector<double> beta;   // (X'V^-1X)^-1 X'V^-1 y
    Matrix c11;                 // (X'V^-1X)^-1
    std::vector<double> gamma;  // G Z_s'V_s^-1 (y_s - X_s beta), subject by subject
    // Inverse of the coefficient matrix of the mixed-model equations
    // [[X'R^-1X, X'R^-1Z], [Z'R^-1X, Z'R^-1Z + G^-1]] over [beta | gamma].
    Matrix c;
    Matrix robust;              // C11 (sum_s u_s u_s') C11, u_s = X_s'V_s^-1 (y_s - X_s beta)
    double pearson = 0.0;       // sum_s r_s'V_s^-1 r_s, r = y - X beta
};

inline PostEstimates PostEstimate(const std::vector<Record>& records, const Matrix& g, const std::vector<Matrix>& rs,
                                  bool uncorrelated = false) {
    const std::size_t p = records.front().x.size();
    const std::size_t q = records.front().z.size();
    std::size_t nSubjects = 0;
    for (const Record& r : records) nSubjects = std::max(nSubjects, static_cast<std::size_t>(r.subject) + 1);
    const std::size_t order = p + nSubjects * q;
    Matrix mme(order, std::vector<double>(order, 0.0));
    const Matrix gInv = q > 0 ? Inverse(g) : Matrix();
    Matrix xvx(p, std::vector<double>(p, 0.0));
    std::vector<double> xvy(p, 0.0);
    struct Block {
        std::size_t first, last;
        Matrix vInv;
    };
    std::vector<Block> blocks;
    for (std::size_t first = 0; first < records.size();) {
        std::size_t last = first;
        while (last < records.size() && records[last].subject == records[first].subject) ++last;
        const std::size_t n = last - first;
        Matrix rm(n, std::vector<double>(n, 0.0)), v(n, std::vector<double>(n, 0.0));
        for (std::size_t i = 0; i < n; ++i) {
            const Record& a = records[first + i];
            for (std::size_t j = 0; j < n; ++j) {
                const Record& b = records[first + j];
                double zgz = 0.0;
                for (std::size_t k = 0; k < q; ++k)
                    for (std::size_t m = 0; m < q; ++m) zgz += a.z[k] * g[k][m] * b.z[m];
                const Matrix& r = rs[static_cast<std::size_t>(a.group)];
                const double rab = (uncorrelated && i != j) || a.group != b.group
                                       ? 0.0
                                       : r[static_cast<std::size_t>(a.measure)][static_cast<std::size_t>(b.measure)];
                rm[i][j] = rab / std::sqrt(a.w * b.w);
                v[i][j] = zgz + rm[i][j];
            }
        }
        const Matrix rInv = Inverse(rm);
        const Matrix vInv = Inverse(v);
        // [X Z_s] columns of the coefficient matrix: X at 0 .. p-1, Z_s at p + s q.
        const std::size_t zAt = p + static_cast<std::size_t>(records[first].subject) * q;
        auto column = [&](std::size_t i, std::size_t c) {
            const Record& rec = records[first + i];
            return c < p ? rec.x[c] : rec.z[c - p];
        };
        auto position = [&](std::size_t c) { return c < p ? c : zAt + (c - p); };
        for (std::size_t a = 0; a < p + q; ++a)
            for (std::size_t b = 0; b < p + q; ++b) {
                double s = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j) s += column(i, a) * rInv[i][j] * column(j, b);
                mme[position(a)][position(b)] += s;
            }
        for (std::size_t a = 0; a < p; ++a)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) {
                    xvy[a] += records[first + i].x[a] * vInv[i][j] * records[first + j].y;
                    for (std::size_t b = 0; b < p; ++b)
                        xvx[a][b] += records[first + i].x[a] * vInv[i][j] * records[first + j].x[b];
                }
        blocks.push_back({first, last, vInv});
        first = last;
    }
    for (std::size_t s = 0; s < nSubjects; ++s)
        for (std::size_t k = 0; k < q; ++k)
            for (std::size_t m = 0; m < q; ++m) mme[p + s * q + k][p + s * q + m] += gInv[k][m];
    PostEstimates out;
    out.c = Inverse(mme);
    out.c11 = p > 0 ? Inverse(xvx) : Matrix();
    out.beta.assign(p, 0.0);
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t b = 0; b < p; ++b) out.beta[a] += out.c11[a][b] * xvy[b];
    out.gamma.assign(nSubjects * q, 0.0);
    Matrix meat(p, std::vector<double>(p, 0.0));
    for (const Block& blk : blocks) {
        const std::size_t n = blk.last - blk.first;
        std::vector<double> resid(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Record& rec = records[blk.first + i];
            resid[i] = rec.y;
            for (std::size_t a = 0; a < p; ++a) resid[i] -= rec.x[a] * out.beta[a];
        }
        std::vector<double> vr(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) vr[i] += blk.vInv[i][j] * resid[j];
        std::vector<double> zvr(q, 0.0), u(p, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            out.pearson += resid[i] * vr[i];
            for (std::size_t k = 0; k < q; ++k) zvr[k] += records[blk.first + i].z[k] * vr[i];
            for (std::size_t a = 0; a < p; ++a) u[a] += records[blk.first + i].x[a] * vr[i];
        }
        const std::size_t at = static_cast<std::size_t>(records[blk.first].subject) * q;
        for (std::size_t k = 0; k < q; ++k)
            for (std::size_t m = 0; m < q; ++m) out.gamma[at + k] += g[k][m] * zvr[m];
        for (std::size_t a = 0; a < p; ++a)
            for (std::size_t b = 0; b < p; ++b) meat[a][b] += u[a] * u[b];
    }
    out.robust.assign(p, std::vector<double>(p, 0.0));
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t b = 0; b < p; ++b)
            for (std::size_t k = 0; k < p; ++k)
                for (std::size_t m = 0; m < p; ++m) out.robust[a][b] += out.c11[a][k] * meat[k][m] * out.c11[m][b];
    return out;
}

} // namespace densemm

#endif
