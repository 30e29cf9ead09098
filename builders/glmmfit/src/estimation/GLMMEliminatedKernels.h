#ifndef GLMMFIT_GLMMELIMINATEDKERNELS_H
#define GLMMFIT_GLMMELIMINATEDKERNELS_H

// The small dense kernels of the eliminated equations (GLMMEliminatedMME), shared by its factor,
// its derivative parts and their second-order sums (defined in GLMMEliminatedMME.cpp: called, not
// inlined, where the loops around them are long).

#include "GLMMAccumStatsDense.h"

#include <algorithm>
#include <vector>

namespace AkGLMM_800 {
namespace elimk {

using densek::Z;

// Four running sums, so that the products do not wait on one another.
double UnrolledDot(const double* a, const double* b, int n);
// y += a x over n entries.
void AddScaledUnrolled(double a, const double* x, double* y, int n);
// out = a b (k x k).
void SmallMul(const double* a, const double* b, int k, double* out);
// tr(a b) (k x k).
double SmallTraceProd(const double* a, const double* b, int k);
// tr(a b c d) (k x k), work of 2 k^2.
double SmallTraceProd4(const double* a, const double* b, const double* c, const double* d, int k, double* work);

// Blocks of at least this many parameters sum their traces over blocks (and pairs of blocks)
// through TraceProductSums: block by block, the products with each parameter's alpha cost
// nE (k^3 + nE k^2) a block, with nE up to k (k + 1) / 2 parameters (an unstructured block),
// where the sums cost k^4. Smaller blocks keep the products, as cheap as the sums there.
constexpr int kTraceSumsBlock = 3;

// Sums over many pairs of k x k matrices (X, Y) of tr(alpha_j X alpha_l Y), for every pair of
// parameters (j, l): held as the sum of the outer products vec(X) vec(Y)' (k^4 numbers), so that
// a pair of matrices costs k^4 whatever the number of parameters, and read once for all pairs:
//   sum tr(alpha_j X alpha_l Y) = sum_pqrs alpha_j[p][q] alpha_l[r][s] M[(q, r), (s, p)],
// as H_j[r][s] = sum_pq alpha_j[p][q] M[(q, r), (s, p)] (k^4 a parameter), then
// sum_rs alpha_l[r][s] H_j[r][s] (k^2 a pair).
class TraceProductSums {
public:
    // Empty sums of k x k matrices, keeping their room.
    void Start(int k) {
        fK = k;
        fvSums.assign(Z(k) * Z(k) * Z(k) * Z(k), 0.0);
    }
    // Adds vec(x) vec(y)' (x, y row-major k x k).
    void Add(const double* x, const double* y) {
        const int kk = fK * fK;
        for (int a = 0; a < kk; ++a) {
            const double xa = x[a];
            if (xa == 0.0)
                continue;
            double* row = fvSums.data() + Z(a) * Z(kk);
            for (int b = 0; b < kk; ++b)
                row[b] += xa * y[b];
        }
    }
    // out[j * nE + l] += the sums' tr(alpha_j X alpha_l Y) for every pair of the nE alphas.
    void AddTraces(const std::vector<std::vector<double>>& alpha, double* out) {
        const int k = fK;
        const int kk = k * k;
        const int nE = static_cast<int>(alpha.size());
        fvH.assign(Z(kk), 0.0);
        for (int j = 0; j < nE; ++j) {
            const double* aj = alpha[Z(j)].data();
            std::fill(fvH.begin(), fvH.end(), 0.0);
            for (int p = 0; p < k; ++p)
                for (int q = 0; q < k; ++q) {
                    const double a = aj[p * k + q];
                    if (a == 0.0)
                        continue;
                    for (int r = 0; r < k; ++r) {
                        const double* m = fvSums.data() + Z(q * k + r) * Z(kk) + Z(p);
                        double* h = fvH.data() + Z(r) * Z(k);
                        for (int s = 0; s < k; ++s)
                            h[s] += a * m[s * k];
                    }
                }
            for (int l = 0; l < nE; ++l) {
                double v = 0.0;
                for (int i = 0; i < kk; ++i)
                    v += alpha[Z(l)][Z(i)] * fvH[Z(i)];
                out[j * nE + l] += v;
            }
        }
    }

private:
    int fK = 1;
    std::vector<double> fvSums;
    std::vector<double> fvH;
};

} // namespace elimk
} // namespace AkGLMM_800

#endif // GLMMFIT_GLMMELIMINATEDKERNELS_H
