// The mixed-model equations with one random effect's block-diagonal part eliminated (see the
// header).
//
// Dense work is on S, of order s + 1 (s = the other random parameters and the kept fixed
// columns, nu last), in row-major square storage of which the lower triangle is used. The
// Cholesky factor is formed a block of columns at a time (right-looking: the block's rows below
// it solved in a transposed copy, then the trailing rows updated by their product), and the
// inverse as X'X from X = L^-1, formed a block of rows at a time; the products are the library's
// vector kernels (densek::MultiplyInLanes), whose sums have the same bits on every road.
// The eliminated blocks are k x k (k the parameters of one subject of the eliminated effect),
// each factored on its own. The second-order sums over them and their pairs read each
// parameter's alpha against a block's k x k matrices; for wide blocks (many parameters) they are
// summed as outer products first (elimk::TraceProductSums), so that a block costs k^4, not the
// square of the number of parameters times k^2.
//
// Derivatives. With H = G^-1 - G^-1 C G^-1 (C the random part of T^-1, or of
// (Z'R^-1Z + G^-1)^-1 for the likelihood), b the random solution, u = G^-1 b, A_j = G^-1 G_j G^-1:
//   tr(H G_j)         = tr(G^-1 G_j) - tr(C A_j)
//   u'G_j u           = b'A_j b
//   tr(H G_j H G_l)   = tr(G^-1 G_j G^-1 G_l) - tr(C (A_jl + A_lj)) + tr(C A_j C A_l)
//   u'G_j H G_l u     = b'A_jl b - (A_j b)'C (A_l b),       A_jl = G^-1 G_j G^-1 G_l G^-1.
// Over E, C's blocks are C_cc' = [c = c'] D_c^-1 + W_c E W_c'' with W_c = D_c^-1 N_c and E the
// inverse of S, so that with alpha_j = Sigma^-1 Sigma_j Sigma^-1 and F_c = W_c E W_c':
//   tr(C A_j)       = tr(Chat alpha_j), Chat = sum_c D_c^-1 + F_c,
//   tr(C A_j C A_l) = sum_c tr(D_c^-1 alpha_j D_c^-1 alpha_l) + 2 tr(D_c^-1 alpha_j F_c alpha_l)
//                     + tr(E K_j E K_l),  K_j = sum_c W_c' alpha_j W_c,
// and between a parameter j of E and a parameter l of a group of the rest (copies c of its block)
//   tr(C A_j C A_l) = sum_c tr((E K_j E)_cc alpha_l);
// within and between the rest's groups C is E itself.

#include "glmmfit/estimation/GLMMEliminatedMME.h"

#include "GLMMAccumStatsDense.h"
#include "GLMMEliminatedKernels.h"
#include "glmmfit/estimation/GLMMEliminatedBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace AkGLMM_800 {

using densek::Z;
using elimk::AddScaledUnrolled;
using elimk::SmallMul;
using elimk::SmallTraceProd;
using elimk::UnrolledDot;

namespace elimk {

// Four running sums, so that the products do not wait on one another.
double UnrolledDot(const double* a, const double* b, int n) {
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; ++k)
        s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

// y += a x over n entries.
void AddScaledUnrolled(double a, const double* x, double* y, int n) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        y[k] += a * x[k];
        y[k + 1] += a * x[k + 1];
        y[k + 2] += a * x[k + 2];
        y[k + 3] += a * x[k + 3];
    }
    for (; k < n; ++k)
        y[k] += a * x[k];
}

// out = a b (k x k).
void SmallMul(const double* a, const double* b, int k, double* out) { densek::Mul(a, b, k, k, k, out); }

// tr(a b) (k x k).
double SmallTraceProd(const double* a, const double* b, int k) { return densek::TraceProd(a, b, k); }

// tr(a b c d) (k x k), work of 2 k^2.
double SmallTraceProd4(const double* a, const double* b, const double* c, const double* d, int k, double* work) {
    SmallMul(a, b, k, work);
    SmallMul(c, d, k, work + k * k);
    return SmallTraceProd(work, work + k * k, k);
}

} // namespace elimk

namespace {

// Adds term to sum and the rounding error of that addition to rounding (two-sum), so that a sum
// and its rounding together hold the exact total of the terms.
inline void AddKeepingRounding(double& sum, double& rounding, double term) {
    double error = 0.0;
    sum = densek::TwoSum(sum, term, error);
    rounding += error;
}

// Columns of S factored, and rows of L^-1 formed, at a time: a block's transposed panel of the
// rows below it stays in the second-level cache while the trailing rows take its product.
constexpr int kFactorBlock = 64;
// Rows of L^-1 whose outer products the inverse takes at a time.
constexpr int kInverseDepthBlock = 128;

// A pivot that has lost all but this fraction of its diagonal entry to the elimination is taken
// as zero: S is then not positive definite to working precision.
constexpr double kEliminationPivotFloor = 1e-13;

// The lower Cholesky factor of a small block, its pivots taken as zero as S's are.
bool SmallCholesky(const double* a, int k, double* l, double& logDet) {
    return densek::SmallCholesky(a, k, l, kEliminationPivotFloor, true, logDet);
}

using densek::SmallInverse;
using densek::SmallSolve;

// A 64-bit fingerprint of a sequence of 8-byte words: four lanes, each taking every fourth
// word into a multiply-rotate round (so that the lanes' multiplications overlap), merged and
// mixed at the end with the count of words. Every bit of a word and its place in the sequence
// move the result.
class WordFingerprint {
public:
    void Add(const void* data, std::size_t words) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        std::size_t w = 0;
        for (; w < words && fNext != 0; ++w)
            AddOne(Load(bytes + 8 * w));
        for (; w + 4 <= words; w += 4) {
            fLanes[0] = Round(fLanes[0], Load(bytes + 8 * w));
            fLanes[1] = Round(fLanes[1], Load(bytes + 8 * w + 8));
            fLanes[2] = Round(fLanes[2], Load(bytes + 8 * w + 16));
            fLanes[3] = Round(fLanes[3], Load(bytes + 8 * w + 24));
        }
        for (; w < words; ++w)
            AddOne(Load(bytes + 8 * w));
        fWords += words;
    }
    std::uint64_t Value() const {
        std::uint64_t h = Rotate(fLanes[0], 1) + Rotate(fLanes[1], 7) + Rotate(fLanes[2], 12) + Rotate(fLanes[3], 18);
        for (const std::uint64_t lane : fLanes)
            h = (h ^ Round(0, lane)) * kPrime1 + kPrime4;
        h += fWords;
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        h *= kPrime3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
    static constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
    static std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
        return Rotate(lane + word * kPrime2, 31) * kPrime1;
    }
    static std::uint64_t Load(const unsigned char* p) {
        std::uint64_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    void AddOne(std::uint64_t word) {
        fLanes[fNext] = Round(fLanes[fNext], word);
        fNext = (fNext + 1) % 4;
    }
    std::uint64_t fLanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::uint64_t fWords = 0;
    int fNext = 0;
};

} // namespace

bool GLMMEliminatedMME::Configure(int p, int q, const std::vector<Parameter>& parameters, int elimFirst,
                                  int elimCount, int k) {
    if (p < 0 || q < 1 || k < 1 || elimFirst < 0 || elimCount < k || elimFirst + elimCount > q || elimCount % k != 0)
        return false;
    // Groups by span, E's first; a variance's pattern is a block of one.
    std::vector<int> groupFirst = {elimFirst};
    std::vector<int> groupCount = {elimCount};
    std::vector<int> groupBlock = {k};
    std::vector<int> groupOf;
    std::vector<Parameter> kept = parameters;
    for (Parameter& parameter : kept) {
        if (parameter.pattern.empty())
            parameter.pattern = {1.0};
        const int b = static_cast<int>(std::lround(std::sqrt(static_cast<double>(parameter.pattern.size()))));
        if (b < 1 || b * b != static_cast<int>(parameter.pattern.size()) || parameter.first < 0 || parameter.count < b ||
            parameter.first + parameter.count > q || parameter.count % b != 0)
            return false;
        int g = 0;
        while (g < static_cast<int>(groupFirst.size()) &&
               (groupFirst[Z(g)] != parameter.first || groupCount[Z(g)] != parameter.count))
            ++g;
        if (g == static_cast<int>(groupFirst.size())) {
            groupFirst.push_back(parameter.first);
            groupCount.push_back(parameter.count);
            groupBlock.push_back(b);
        }
        if (groupBlock[Z(g)] != b)
            return false;
        groupOf.push_back(g);
    }
    if (std::find(groupOf.begin(), groupOf.end(), 0) == groupOf.end())
        return false;
    std::vector<char> covered(Z(q), 0);
    for (std::size_t g = 0; g < groupFirst.size(); ++g)
        for (int j = groupFirst[g]; j < groupFirst[g] + groupCount[g]; ++j) {
            if (covered[Z(j)] != 0)
                return false;
            covered[Z(j)] = 1;
        }
    fP = p;
    fQ = q;
    fvParameters = kept;
    fvGroupFirst = groupFirst;
    fvGroupCount = groupCount;
    fvGroupBlock = groupBlock;
    fvGroupOf = groupOf;
    fElimFirst = elimFirst;
    fElimCount = elimCount;
    fBlock = k;
    fNBlocks = elimCount / k;
    fvRestOfZ.assign(Z(q), -1);
    int rest = 0;
    for (int j = 0; j < q; ++j) {
        if (j >= fElimFirst && j < fElimFirst + fElimCount)
            continue;
        fvRestOfZ[Z(j)] = rest++;
    }
    fQRest = rest;
    fNRest = fQRest + p + 1;
    fvBlockFirstOfRest.assign(Z(fNRest), -1);
    fvBlockSizeOfRest.assign(Z(fNRest), 0);
    fWidestRestBlock = 1;
    for (std::size_t g = 1; g < groupFirst.size(); ++g) {
        const int b = groupBlock[g];
        fWidestRestBlock = std::max(fWidestRestBlock, b);
        for (int j = groupFirst[g]; j < groupFirst[g] + groupCount[g]; ++j) {
            const int copyFirst = groupFirst[g] + (j - groupFirst[g]) / b * b;
            fvBlockFirstOfRest[Z(fvRestOfZ[Z(j)])] = fvRestOfZ[Z(copyFirst)];
            fvBlockSizeOfRest[Z(fvRestOfZ[Z(j)])] = b;
        }
    }
    SetEliminatedBasis({}, {}, {});
    // A factor of another layout never stands, whatever its sums.
    fbFactored = false;
    fbPartsKept = false;
    fInverseOrder = -1;
    fbCompressed = false;
    fbFingerprinted = false;
    return true;
}

bool GLMMEliminatedMME::SetEliminatedBasis(const std::vector<double>& basis, const std::vector<char>& outside,
                                           const std::vector<double>& block) {
    const int k = fBlock;
    if (basis.empty()) {
        fbBasis = false;
        fvBasis.clear();
        fvBasisInverse.clear();
        fvBasisInverseTransposed.clear();
        fvBasisBlock.clear();
        fvOutside.clear();
        return true;
    }
    if (basis.size() != Z(k) * Z(k) || outside.size() != Z(k) || block.size() != Z(k) * Z(k))
        return false;
    for (int i = 0; i < k; ++i) {
        if (!(basis[Z(i) * Z(k) + Z(i)] != 0.0) || !std::isfinite(basis[Z(i) * Z(k) + Z(i)]))
            return false;
        for (int j = i + 1; j < k; ++j) {
            if (basis[Z(i) * Z(k) + Z(j)] != 0.0)
                return false;
        }
    }
    // M^-1, lower triangular: M X = I column by column.
    std::vector<double> inverse(Z(k) * Z(k), 0.0);
    for (int col = 0; col < k; ++col)
        for (int i = col; i < k; ++i) {
            double v = i == col ? 1.0 : 0.0;
            for (int t = col; t < i; ++t)
                v -= basis[Z(i) * Z(k) + Z(t)] * inverse[Z(t) * Z(k) + Z(col)];
            inverse[Z(i) * Z(k) + Z(col)] = v / basis[Z(i) * Z(k) + Z(i)];
        }
    fbBasis = true;
    fvBasis = basis;
    fvBasisInverseTransposed.assign(Z(k) * Z(k), 0.0);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            fvBasisInverseTransposed[Z(j) * Z(k) + Z(i)] = inverse[Z(i) * Z(k) + Z(j)];
    fvBasisInverse.swap(inverse);
    fvBasisBlock = block;
    fvOutside = outside;
    return true;
}

void GLMMEliminatedMME::FromBasis(double* v, double* work) const {
    // Z_c = (Z_c M) M^-1, so Z_c'w = M^-T (Z_c M)'w.
    const int k = fBlock;
    std::copy(v, v + k, work);
    for (int i = 0; i < k; ++i) {
        double sum = 0.0;
        for (int j = 0; j < k; ++j)
            sum += fvBasisInverseTransposed[Z(i) * Z(k) + Z(j)] * work[j];
        v[i] = sum;
    }
}

std::vector<double> GLMMEliminatedMME::BasisKey() const {
    std::vector<double> key = fvBasis;
    for (char outside : fvOutside)
        key.push_back(outside != 0 ? 1.0 : 0.0);
    return key;
}

void GLMMEliminatedMME::ShiftOutside(int c, const double* x, double* v) const {
    const int k = fBlock;
    const double* records = fvElimBlocks.data() + Z(c) * Z(k) * Z(k);
    for (int a = 0; a < k; ++a) {
        if (fvOutside[Z(a)] != 0)
            continue;
        for (int t = 0; t < k; ++t) {
            if (fvOutside[Z(t)] != 0)
                v[a] -= records[Z(a) * Z(k) + Z(t)] * x[t];
        }
    }
    for (int t = 0; t < k; ++t) {
        if (fvOutside[Z(t)] != 0)
            v[t] = 0.0;
    }
}

double GLMMEliminatedMME::InsideProducts(int c, int t, const double* v) const {
    const int k = fBlock;
    const double* records = fvElimBlocks.data() + Z(c) * Z(k) * Z(k) + Z(t) * Z(k);
    double sum = 0.0;
    for (int j = 0; j < k; ++j) {
        if (fvOutside[Z(j)] == 0)
            sum += records[j] * v[j];
    }
    return sum;
}

void GLMMEliminatedMME::CompleteOutsideRow(int c, int a, double* v) const {
    // v holds D~_c^-1 times the block's column a over the columns in the equations (0 outside):
    // an outside row t becomes N_t - D_tK D~^-1 N_K there, its row of the rows H is formed from.
    const int k = fBlock;
    const int first = fvBlockStart[Z(c)];
    const int u = fvBlockStart[Z(c) + 1] - first;
    const double* raw = fvValWithOutside.data() + Z(k) * Z(first);
    for (int t = 0; t < k; ++t) {
        if (fvOutside[Z(t)] != 0)
            v[t] = raw[Z(t) * Z(u) + Z(a)] - InsideProducts(c, t, v);
    }
}

void GLMMEliminatedMME::CompleteOutsideInverse(int c, double* dInv) const {
    // dInv holds the inverse of D~_c (the columns in the equations, with the identity blocks)
    // beside the identity outside; it becomes I - Delta_c over all k, Delta_c the block's own
    // part of H: with Y = D_c's outside rows over the columns in the equations,
    // [D~^-1, -D~^-1 Y'; -Y D~^-1, I - D_outside + Y D~^-1 Y'].
    const int k = fBlock;
    const double* records = fvElimBlocks.data() + Z(c) * Z(k) * Z(k);
    for (int a = 0; a < k; ++a) {
        if (fvOutside[Z(a)] != 0)
            continue;
        for (int t = 0; t < k; ++t) {
            if (fvOutside[Z(t)] == 0)
                continue;
            double v = 0.0;
            for (int b = 0; b < k; ++b) {
                if (fvOutside[Z(b)] == 0)
                    v -= dInv[a * k + b] * records[Z(b) * Z(k) + Z(t)];
            }
            dInv[a * k + t] = v;
            dInv[t * k + a] = v;
        }
    }
    for (int t = 0; t < k; ++t) {
        if (fvOutside[Z(t)] == 0)
            continue;
        for (int u = 0; u < k; ++u) {
            if (fvOutside[Z(u)] == 0)
                continue;
            double v = (t == u ? 1.0 : 0.0) - records[Z(t) * Z(k) + Z(u)];
            for (int a = 0; a < k; ++a) {
                if (fvOutside[Z(a)] == 0)
                    v -= records[Z(t) * Z(k) + Z(a)] * dInv[a * k + u];
            }
            dInv[t * k + u] = v;
        }
    }
}

void GLMMEliminatedMME::StartPass() {
    fvElimBlocks.assign(Z(fNBlocks) * Z(fBlock) * Z(fBlock), 0.0);
    fvEntries.clear();
    fvRestBlock.assign(Z(fNRest) * Z(fNRest), 0.0);
    fvRestRounding.assign(Z(fNRest - fQRest) * Z(fNRest), 0.0);
    fNRows = 0;
    fLargestDenseOrder = fNRest;
    fbCompressed = false;
    fbFingerprinted = false;
}

bool GLMMEliminatedMME::AddRow(int count, const int* indices, const double* values, double weight) {
    fvRowRest.clear();
    fvRowValue.clear();
    fvRowElim.clear();
    fvRowElimValue.clear();
    int block = -1;
    for (int t = 0; t < count; ++t) {
        const int c = indices[t];
        const double v = values[t];
        if (c < 0 || c > fP + fQ)
            return false;
        if (v == 0.0)
            continue;
        int rest = 0;
        if (c < fP) {
            rest = fQRest + c;
        } else if (c < fP + fQ) {
            const int z = c - fP;
            if (z >= fElimFirst && z < fElimFirst + fElimCount) {
                const int row = z - fElimFirst;
                if (block >= 0 && row / fBlock != block)
                    return false;
                block = row / fBlock;
                fvRowElim.push_back(row);
                fvRowElimValue.push_back(v);
                continue;
            }
            rest = fvRestOfZ[Z(z)];
        } else {
            rest = fQRest + fP;
        }
        fvRowRest.push_back(rest);
        fvRowValue.push_back(v);
    }
    const int n = static_cast<int>(fvRowRest.size());
    if (fbBasis && block >= 0) {
        // The record's values over the block's columns in E's basis: x'M.
        const int k = fBlock;
        std::vector<double>& x = fvRowBasisWork;
        x.assign(Z(k), 0.0);
        for (std::size_t e = 0; e < fvRowElim.size(); ++e)
            x[Z(fvRowElim[e] - block * k)] += fvRowElimValue[e];
        fvRowElim.clear();
        fvRowElimValue.clear();
        for (int j = 0; j < k; ++j) {
            double y = 0.0;
            for (int i = 0; i < k; ++i)
                y += x[Z(i)] * fvBasis[Z(i) * Z(k) + Z(j)];
            fvRowElim.push_back(block * k + j);
            fvRowElimValue.push_back(y);
        }
    }
    // Every ordered pair with the second position not above the first: the lower triangle, a
    // column repeated in the row counted as the square of its summed value. The rounding error
    // of each addition is kept (two-sum): near-collinear columns have cross products whose
    // differences are many digits below the sums, and the fixed-effect solution and the
    // criterion read those differences.
    for (int a = 0; a < n; ++a) {
        const int ra = fvRowRest[Z(a)];
        const double wa = weight * fvRowValue[Z(a)];
        double* row = fvRestBlock.data() + Z(ra) * Z(fNRest);
        if (ra < fQRest) {
            // The other random parameters' own block: its roundings matter to no difference.
            for (int b = 0; b < n; ++b) {
                const int rb = fvRowRest[Z(b)];
                if (rb <= ra)
                    row[rb] += wa * fvRowValue[Z(b)];
            }
            continue;
        }
        double* rounding = fvRestRounding.data() + Z(ra - fQRest) * Z(fNRest);
        for (int b = 0; b < n; ++b) {
            const int rb = fvRowRest[Z(b)];
            if (rb <= ra)
                AddKeepingRounding(row[rb], rounding[rb], wa * fvRowValue[Z(b)]);
        }
    }
    const int k = fBlock;
    for (std::size_t e = 0; e < fvRowElim.size(); ++e) {
        const int row = fvRowElim[e];
        const double we = weight * fvRowElimValue[e];
        double* d = fvElimBlocks.data() + Z(block) * Z(k) * Z(k);
        const int r = row - block * k;
        for (std::size_t f = 0; f < fvRowElim.size(); ++f)
            d[r * k + (fvRowElim[f] - block * k)] += we * fvRowElimValue[f];
        for (int a = 0; a < n; ++a)
            fvEntries.push_back({row, fvRowRest[Z(a)], we * fvRowValue[Z(a)]});
    }
    ++fNRows;
    fbCompressed = false;
    fbFingerprinted = false;
    return true;
}

void GLMMEliminatedMME::CompressEliminatedRows() {
    // A block's entries in the order they came: where the records come grouped by block (a
    // subject's records together) they stand so in fvEntries already; otherwise their positions
    // are put in block order (a counting sort). Each block's columns are gathered and sorted, and
    // its k rows summed over them, the entries of one row and column in the order they came.
    const int blocks = fNBlocks;
    const int k = fBlock;
    fvCount.assign(Z(blocks) + 1, 0);
    bool grouped = true;
    int previous = 0;
    for (const Entry& e : fvEntries) {
        const int c = e.row / k;
        ++fvCount[Z(c) + 1];
        grouped = grouped && c >= previous;
        previous = c;
    }
    for (int c = 0; c < blocks; ++c)
        fvCount[Z(c) + 1] += fvCount[Z(c)];
    if (!grouped) {
        fvEntryOrder.resize(fvEntries.size());
        fvEntryAt.assign(fvCount.begin(), fvCount.end() - 1);
        for (std::size_t i = 0; i < fvEntries.size(); ++i)
            fvEntryOrder[Z(fvEntryAt[Z(fvEntries[i].row / k)]++)] = static_cast<int>(i);
    }
    const auto entryOf = [&](int a) -> const Entry& {
        return fvEntries[grouped ? Z(a) : Z(fvEntryOrder[Z(a)])];
    };
    std::vector<int>& slot = fvColumnSlot;
    slot.assign(Z(fNRest), -1);
    fvBlockStart.assign(Z(blocks) + 1, 0);
    fvCol.clear();
    for (int c = 0; c < blocks; ++c) {
        const std::size_t from = fvCol.size();
        for (int a = fvCount[Z(c)]; a < fvCount[Z(c) + 1]; ++a) {
            const int col = entryOf(a).col;
            if (slot[Z(col)] < 0) {
                slot[Z(col)] = 0;
                fvCol.push_back(col);
            }
        }
        for (std::size_t t = from; t < fvCol.size(); ++t)
            slot[Z(fvCol[t])] = -1;
        std::sort(fvCol.begin() + static_cast<std::ptrdiff_t>(from), fvCol.end());
        fvBlockStart[Z(c) + 1] = static_cast<int>(fvCol.size());
    }
    fvVal.assign(fvCol.size() * Z(k), 0.0);
    for (int c = 0; c < blocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        for (int t = 0; t < u; ++t)
            slot[Z(fvCol[Z(first + t)])] = t;
        double* values = fvVal.data() + Z(k) * Z(first);
        for (int a = fvCount[Z(c)]; a < fvCount[Z(c) + 1]; ++a) {
            const Entry& e = entryOf(a);
            values[Z(e.row - c * k) * Z(u) + Z(slot[Z(e.col)])] += e.value;
        }
        for (int t = 0; t < u; ++t)
            slot[Z(fvCol[Z(first + t)])] = -1;
    }
    if (fbBasis) {
        // The outside rows leave the equations: kept apart for the derivative parts, 0 in the
        // rows the factor and solution read.
        fvValWithOutside = fvVal;
        for (int c = 0; c < blocks; ++c) {
            const int first = fvBlockStart[Z(c)];
            const int u = fvBlockStart[Z(c) + 1] - first;
            double* values = fvVal.data() + Z(k) * Z(first);
            for (int i = 0; i < k; ++i) {
                if (fvOutside[Z(i)] != 0)
                    std::fill(values + Z(i) * Z(u), values + Z(i) * Z(u) + Z(u), 0.0);
            }
        }
    }
    fbCompressed = true;
}

void GLMMEliminatedMME::SolveBlock(int c, double* v) const {
    SmallSolve(fvD.data() + Z(c) * Z(fBlock) * Z(fBlock), fBlock, v);
}

bool GLMMEliminatedMME::Factor(const std::vector<std::vector<double>>& blocks, const std::vector<char>& keepFixed,
                               bool withFixed) {
    const int k = fBlock;
    const int groups = GetNGroups();
    if (static_cast<int>(blocks.size()) != groups || (!keepFixed.empty() && static_cast<int>(keepFixed.size()) != fP))
        return false;
    for (int g = 0; g < groups; ++g) {
        if (static_cast<int>(blocks[Z(g)].size()) != fvGroupBlock[Z(g)] * fvGroupBlock[Z(g)])
            return false;
    }
    // The same sums at the same G and columns: the factor of the last call stands (its
    // compressed rows are those of these entries).
    const std::uint64_t fingerprint = SumsFingerprint();
    if (fbFactored && withFixed == fbWithFixed && blocks == fvFactoredBlocks && BasisKey() == fvFactoredBasis &&
        keepFixed == fvFactoredKeep &&
        fNRows == fFactoredRows && fvEntries.size() == fFactoredEntries && fingerprint == fFactoredFingerprint) {
        fbCompressed = true;
        return true;
    }
    // The random part factored at the same sums and G with these fixed columns or more (the
    // log-likelihood pass's, before the derivative pass at the same thetas): the factor goes on
    // over the kept fixed columns from the Schur complement that pass formed, rather than
    // factoring the random part again.
    const bool extend = withFixed && fbFactored && !fbWithFixed && blocks == fvFactoredBlocks &&
                        BasisKey() == fvFactoredBasis &&
                        fNRows == fFactoredRows && fvEntries.size() == fFactoredEntries &&
                        fingerprint == fFactoredFingerprint && KeptWithin(keepFixed, fvFactoredKeep);
    fbFactored = false;
    fbPartsKept = false;
    // The inverse of the last factor goes with it: held beside the next factor and the pass's
    // other dense matrices it would add one of their size to the pass's peak.
    fInverseOrder = -1;
    std::vector<double>().swap(fvInverse);
    if (extend) {
        fbCompressed = true;
        if (ExtendFactorOverFixed(keepFixed)) {
            fbWithFixed = true;
            SolveFactored();
            KeepFactored(blocks, keepFixed);
            return true;
        }
    }
    fbWithFixed = withFixed;
    if (!fbCompressed)
        CompressEliminatedRows();
    // Kept positions: the other random parameters, the kept fixed columns, nu last.
    fvKeptOfRest.assign(Z(fNRest), -1);
    for (int j = 0; j < fQRest; ++j)
        fvKeptOfRest[Z(j)] = j;
    int kept = fQRest;
    for (int c = 0; c < fP; ++c) {
        if (keepFixed.empty() || keepFixed[Z(c)] != 0)
            fvKeptOfRest[Z(fQRest + c)] = kept++;
    }
    fNKeptFixed = kept - fQRest;
    fOrder = kept;
    fvKeptOfRest[Z(fNRest) - 1] = kept;
    const int m = kept + 1;
    fLargestDenseOrder = std::max(fLargestDenseOrder, m);

    // Each group's block inverse and log |G|; Sigma^-1 is E's.
    std::vector<double>& work = fvBlockWork;
    fvGroupInverse.resize(Z(groups));
    double logDetG = 0.0;
    for (int g = 0; g < groups; ++g) {
        const int b = fvGroupBlock[Z(g)];
        work.assign(Z(b) * Z(b), 0.0);
        double logDetBlock = 0.0;
        if (!SmallCholesky(blocks[Z(g)].data(), b, work.data(), logDetBlock))
            return false;
        fvGroupInverse[Z(g)].assign(Z(b) * Z(b), 0.0);
        SmallInverse(work.data(), b, fvGroupInverse[Z(g)].data());
        logDetG += static_cast<double>(fvGroupCount[Z(g)] / b) * logDetBlock;
    }
    fvSigmaInverse = fvGroupInverse[0];
    fLogDetG = logDetG;
    work.assign(Z(k) * Z(k), 0.0);

    // D_c + Sigma^-1 per block, factored.
    fvD.resize(Z(fNBlocks) * Z(k) * Z(k));
    double logDet = 0.0;
    for (int c = 0; c < fNBlocks; ++c) {
        const double* records = fvElimBlocks.data() + Z(c) * Z(k) * Z(k);
        for (int i = 0; i < k * k; ++i)
            work[Z(i)] = records[i] + fvSigmaInverse[Z(i)];
        // In E's basis the columns outside stand apart at the identity: they add nothing.
        for (int i = 0; fbBasis && i < k; ++i)
            for (int j = 0; j < k; ++j) {
                if (fvOutside[Z(i)] != 0 || fvOutside[Z(j)] != 0)
                    work[Z(i) * Z(k) + Z(j)] = i == j ? 1.0 : 0.0;
            }
        double logDetBlock = 0.0;
        if (!SmallCholesky(work.data(), k, fvD.data() + Z(c) * Z(k) * Z(k), logDetBlock))
            return false;
        logDet += logDetBlock;
    }

    // S = B + G^-1 (other random parameters) - N'D^-1N, lower triangle. The fixed columns'
    // entries of S are what is left of X'R^-1X after the random parts are taken out;
    // near-collinear columns make their differences many digits below them, so that S carries
    // the rounding errors of its sums (those of the records' sums first) until the Schur
    // complement is formed.
    fvS.assign(Z(m) * Z(m), 0.0);
    // The rounding is kept on the rows of the fixed columns and nu (from fQRest on).
    fvSRounding.assign(Z(m - fQRest) * Z(m), 0.0);
    for (int a = 0; a < fNRest; ++a) {
        const int ka = fvKeptOfRest[Z(a)];
        if (ka < 0)
            continue;
        const double* from = fvRestBlock.data() + Z(a) * Z(fNRest);
        double* to = fvS.data() + Z(ka) * Z(m);
        if (a < fQRest) {
            for (int b = 0; b <= a; ++b) {
                const int kb = fvKeptOfRest[Z(b)];
                if (kb >= 0)
                    to[kb] += from[b];
            }
            continue;
        }
        const double* fromRounding = fvRestRounding.data() + Z(a - fQRest) * Z(fNRest);
        double* toRounding = fvSRounding.data() + Z(ka - fQRest) * Z(m);
        for (int b = 0; b <= a; ++b) {
            const int kb = fvKeptOfRest[Z(b)];
            if (kb >= 0) {
                to[kb] += from[b];
                toRounding[kb] += fromRounding[b];
            }
        }
    }
    // G^-1 over the rest: each copy's block inverse, lower triangle.
    for (int g = 1; g < groups; ++g) {
        const int b = fvGroupBlock[Z(g)];
        const std::vector<double>& inverse = fvGroupInverse[Z(g)];
        for (int copy = fvGroupFirst[Z(g)]; copy < fvGroupFirst[Z(g)] + fvGroupCount[Z(g)]; copy += b)
            for (int a = 0; a < b; ++a) {
                const int ra = fvRestOfZ[Z(copy + a)];
                for (int c = 0; c <= a; ++c)
                    fvS[Z(ra) * Z(m) + Z(fvRestOfZ[Z(copy + c)])] += inverse[Z(a) * Z(b) + Z(c)];
            }
    }
    std::vector<double>& scaled = fvWork2;
    for (int c = 0; c < fNBlocks; ++c) {
        // Y = L_c^-1 N_c; N_c'D_c^-1N_c = Y'Y. The block's columns ascend, and so do their kept
        // positions.
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* l = fvD.data() + Z(c) * Z(k) * Z(k);
        const double* values = fvVal.data() + Z(k) * Z(first);
        scaled.assign(values, values + static_cast<std::ptrdiff_t>(Z(k) * Z(u)));
        for (int i = 0; i < k; ++i) {
            double* row = scaled.data() + Z(i) * Z(u);
            for (int t = 0; t < i; ++t)
                AddScaledUnrolled(-l[i * k + t], scaled.data() + Z(t) * Z(u), row, u);
            const double d = l[i * k + i];
            for (int a = 0; a < u; ++a)
                row[a] /= d;
        }
        for (int a = 0; a < u; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(first + a)])];
            if (ka < 0)
                continue;
            double* row = fvS.data() + Z(ka) * Z(m);
            double* rounding = ka >= fQRest ? fvSRounding.data() + Z(ka - fQRest) * Z(m) : nullptr;
            for (int b = 0; b <= a; ++b) {
                const int kb = fvKeptOfRest[Z(fvCol[Z(first + b)])];
                if (kb < 0)
                    continue;
                double v = 0.0;
                for (int i = 0; i < k; ++i)
                    v += scaled[Z(i) * Z(u) + Z(a)] * scaled[Z(i) * Z(u) + Z(b)];
                if (rounding != nullptr)
                    AddKeepingRounding(row[kb], rounding[kb], -v);
                else
                    row[kb] -= v;
            }
        }
    }

    // Cholesky factor of the first columns (the other random parameters, and the kept fixed
    // columns with withFixed), every row of S; the trailing block becomes the Schur complement
    // onto the remaining columns.
    const int factored = withFixed ? kept : fQRest;
    // The factored columns take their roundings in; the trailing block (the columns left to the
    // Schur complement, few) keeps its own and is formed again below with every term's rounding.
    for (int i = fQRest; i < m; ++i)
        for (int j = 0; j < std::min(i + 1, factored); ++j)
            fvS[Z(i) * Z(m) + Z(j)] += fvSRounding[Z(i - fQRest) * Z(m) + Z(j)];
    const int t = m - factored;
    fvTrailing.assign(Z(t) * Z(t), 0.0);
    for (int i = 0; i < t; ++i)
        for (int j = 0; j <= i; ++j)
            fvTrailing[Z(i) * Z(t) + Z(j)] = fvS[Z(factored + i) * Z(m) + Z(factored + j)];
    if (!FactorLeadingColumns(factored, logDet))
        return false;
    fLogDetRandom = logDet;
    // The trailing block less the factored part, S_ij - sum_c L_ic L_jc, summed keeping the
    // rounding of every term; the entry becomes the rounded total, its rounding what the total
    // lacks of it.
    for (int i = 0; i < t; ++i) {
        const double* rowI = fvS.data() + Z(factored + i) * Z(m);
        for (int j = 0; j <= i; ++j) {
            const double* rowJ = fvS.data() + Z(factored + j) * Z(m);
            double sum = fvTrailing[Z(i) * Z(t) + Z(j)];
            double rounding = fvSRounding[Z(factored + i - fQRest) * Z(m) + Z(factored + j)];
            for (int c = 0; c < factored; ++c)
                AddKeepingRounding(sum, rounding, -rowI[c] * rowJ[c]);
            double total = 0.0;
            double part = 0.0;
            AddKeepingRounding(total, part, sum);
            AddKeepingRounding(total, part, rounding);
            fvS[Z(factored + i) * Z(m) + Z(factored + j)] = total;
            fvSRounding[Z(factored + i - fQRest) * Z(m) + Z(factored + j)] = part;
        }
    }

    if (!withFixed) {
        fFixedSchur.assign(Z(t) * Z(t), 0.0);
        fFixedSchurRounding.assign(Z(t) * Z(t), 0.0);
        for (int i = 0; i < t; ++i)
            for (int j = 0; j <= i; ++j) {
                const std::size_t at = Z(factored + i) * Z(m) + Z(factored + j);
                const std::size_t roundingAt = Z(factored + i - fQRest) * Z(m) + Z(factored + j);
                fFixedSchur[Z(i) * Z(t) + Z(j)] = fvS[at];
                fFixedSchur[Z(j) * Z(t) + Z(i)] = fvS[at];
                fFixedSchurRounding[Z(i) * Z(t) + Z(j)] = fvSRounding[roundingAt];
                fFixedSchurRounding[Z(j) * Z(t) + Z(i)] = fvSRounding[roundingAt];
            }
        KeepFactored(blocks, keepFixed);
        return true;
    }

    SolveFactored();
    KeepFactored(blocks, keepFixed);
    return true;
}

bool GLMMEliminatedMME::KeptWithin(const std::vector<char>& keep, const std::vector<char>& within) const {
    for (int c = 0; c < fP; ++c) {
        const bool kept = keep.empty() || keep[Z(c)] != 0;
        const bool keptBefore = within.empty() || within[Z(c)] != 0;
        if (kept && !keptBefore)
            return false;
    }
    return true;
}

bool GLMMEliminatedMME::ExtendFactorOverFixed(const std::vector<char>& keepFixed) {
    // The standing factor: L over the random part's columns, every row; below and right of it
    // the Schur complement onto the kept fixed columns and nu (FixedSchur, with its rounding).
    const int mBefore = fOrder + 1;
    const int tBefore = mBefore - fQRest;
    if (tBefore < 1 || static_cast<int>(fFixedSchur.size()) != tBefore * tBefore ||
        static_cast<int>(fvTrailing.size()) != tBefore * tBefore)
        return false;
    // Each position of the new trailing block (the fixed columns kept now, nu last) in the old.
    std::vector<int> from;
    std::vector<int> keptOfRest(Z(fNRest), -1);
    for (int j = 0; j < fQRest; ++j)
        keptOfRest[Z(j)] = j;
    int kept = fQRest;
    for (int c = 0; c < fP; ++c) {
        if (!keepFixed.empty() && keepFixed[Z(c)] == 0)
            continue;
        const int before = fvKeptOfRest[Z(fQRest + c)];
        if (before < fQRest)
            return false;
        from.push_back(before - fQRest);
        keptOfRest[Z(fQRest + c)] = kept++;
    }
    from.push_back(tBefore - 1);
    keptOfRest[Z(fNRest) - 1] = kept;
    const int m = kept + 1;
    const int t = m - fQRest;
    // The rows' random part moved to the new layout in place: a row's new place lies at or
    // before its old one, and before every later row's old place.
    double* s = fvS.data();
    for (int r = 0; r < m; ++r) {
        const int before = r < fQRest ? r : fQRest + from[Z(r - fQRest)];
        const int width = std::min(r + 1, fQRest);
        std::memmove(s + Z(r) * Z(m), s + Z(before) * Z(mBefore), Z(width) * sizeof(double));
    }
    // The trailing block's factor: the kept fixed columns' Cholesky factor of the Schur
    // complement (each entry its rounded total with its rounding), then nu's row, and nu's own
    // entry less its row's squares summed keeping every term's rounding.
    fvPivotReference.resize(Z(kept));
    for (int i = 0; i + 1 < t; ++i)
        fvPivotReference[Z(fQRest + i)] = fvTrailing[Z(from[Z(i)]) * Z(tBefore) + Z(from[Z(i)])];
    const auto schur = [&](int i, int j) {
        const std::size_t at = Z(from[Z(i)]) * Z(tBefore) + Z(from[Z(j)]);
        return fFixedSchur[at] + fFixedSchurRounding[at];
    };
    for (int j = 0; j + 1 < t; ++j) {
        double* rowJ = s + Z(fQRest + j) * Z(m) + Z(fQRest);
        double pivot = schur(j, j);
        for (int u = 0; u < j; ++u)
            pivot -= rowJ[u] * rowJ[u];
        if (!(pivot > kEliminationPivotFloor * fvPivotReference[Z(fQRest + j)]) || !std::isfinite(pivot))
            return false;
        const double l = std::sqrt(pivot);
        rowJ[j] = l;
        for (int i = j + 1; i < t; ++i) {
            double* rowI = s + Z(fQRest + i) * Z(m) + Z(fQRest);
            double v = schur(i, j);
            for (int u = 0; u < j; ++u)
                v -= rowI[u] * rowJ[u];
            rowI[j] = v / l;
        }
    }
    {
        const std::size_t at = Z(from[Z(t - 1)]) * Z(tBefore) + Z(from[Z(t - 1)]);
        double* nuRow = s + Z(fQRest + t - 1) * Z(m) + Z(fQRest);
        double sum = fFixedSchur[at];
        double rounding = fFixedSchurRounding[at];
        for (int u = 0; u + 1 < t; ++u)
            AddKeepingRounding(sum, rounding, -nuRow[u] * nuRow[u]);
        double total = 0.0;
        double part = 0.0;
        AddKeepingRounding(total, part, sum);
        AddKeepingRounding(total, part, rounding);
        nuRow[t - 1] = total;
    }
    fvS.resize(Z(m) * Z(m));
    fvKeptOfRest = std::move(keptOfRest);
    fNKeptFixed = kept - fQRest;
    fOrder = kept;
    fLargestDenseOrder = std::max(fLargestDenseOrder, m);
    return true;
}

void GLMMEliminatedMME::SolveFactored() {
    // The solution: L' x = (the nu row of L), then the eliminated parameters.
    const int k = fBlock;
    const int s = fOrder;
    const int m = s + 1;
    fvRestSolution.assign(fvS.begin() + static_cast<std::ptrdiff_t>(Z(s) * Z(m)),
                          fvS.begin() + static_cast<std::ptrdiff_t>(Z(s) * Z(m) + Z(s)));
    for (int i = s - 1; i >= 0; --i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        const double x = fvRestSolution[Z(i)] / rowI[i];
        fvRestSolution[Z(i)] = x;
        for (int j = 0; j < i; ++j)
            fvRestSolution[Z(j)] -= rowI[j] * x;
    }
    fvRandomSolution.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            fvRandomSolution[Z(j)] = fvRestSolution[Z(r)];
    }
    const int nuRest = fNRest - 1;
    std::vector<double>& v = fvBlockWork;
    v.assign(Z(k), 0.0);
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* values = fvVal.data() + Z(k) * Z(first);
        // A row's entry at nu less its products with the solution at the kept rest positions.
        const auto residual = [&](const double* row) {
            double rhs = 0.0;
            double fitted = 0.0;
            for (int a = 0; a < u; ++a) {
                const int col = fvCol[Z(first + a)];
                if (col == nuRest) {
                    rhs += row[a];
                    continue;
                }
                const int ka = fvKeptOfRest[Z(col)];
                if (ka >= 0)
                    fitted += row[a] * fvRestSolution[Z(ka)];
            }
            return rhs - fitted;
        };
        for (int i = 0; i < k; ++i)
            v[Z(i)] = residual(values + Z(i) * Z(u));
        SolveBlock(c, v.data());
        if (fbBasis) {
            // A column outside: its z'Py, the rows' residual at the solution.
            const double* raw = fvValWithOutside.data() + Z(k) * Z(first);
            for (int i = 0; i < k; ++i) {
                if (fvOutside[Z(i)] != 0)
                    v[Z(i)] = residual(raw + Z(i) * Z(u)) - InsideProducts(c, i, v.data());
            }
        }
        for (int i = 0; i < k; ++i)
            fvRandomSolution[Z(fElimFirst + c * k + i)] = v[Z(i)];
    }
}

void GLMMEliminatedMME::KeepFactored(const std::vector<std::vector<double>>& blocks, const std::vector<char>& keepFixed) {
    fvFactoredBlocks = blocks;
    fvFactoredBasis = BasisKey();
    fvFactoredKeep = keepFixed;
    fFactoredRows = fNRows;
    fFactoredEntries = fvEntries.size();
    fFactoredFingerprint = SumsFingerprint();
    fbFactored = true;
}

std::uint64_t GLMMEliminatedMME::SumsFingerprint() {
    if (fbFingerprinted)
        return fSumsFingerprint;
    static_assert(sizeof(Entry) == 16, "an entry is two words");
    WordFingerprint fingerprint;
    fingerprint.Add(fvEntries.data(), 2 * fvEntries.size());
    fingerprint.Add(fvElimBlocks.data(), fvElimBlocks.size());
    // The rest block's lower triangle (its upper part stays zero).
    for (int a = 0; a < fNRest; ++a)
        fingerprint.Add(fvRestBlock.data() + Z(a) * Z(fNRest), Z(a) + 1);
    fingerprint.Add(fvRestRounding.data(), fvRestRounding.size());
    fSumsFingerprint = fingerprint.Value();
    fbFingerprinted = true;
    return fSumsFingerprint;
}

bool GLMMEliminatedMME::FactorLeadingColumns(int factored, double& logDet) {
    ++fLeadingFactorings;
    const int m = fOrder + 1;
    const std::size_t ld = Z(m);
    const int lanes = densek::DenseLanes();
    double* s = fvS.data();
    // A pivot is judged against its entry of S before the elimination.
    fvPivotReference.resize(Z(factored));
    for (int j = 0; j < factored; ++j)
        fvPivotReference[Z(j)] = s[Z(j) * ld + Z(j)];
    for (int k0 = 0; k0 < factored; k0 += kFactorBlock) {
        const int k1 = std::min(factored, k0 + kFactorBlock);
        const int kb = k1 - k0;
        // The block's own columns, left-looking over the block (the earlier blocks are already
        // subtracted from these rows).
        for (int j = k0; j < k1; ++j) {
            double* rowJ = s + Z(j) * ld;
            double squares = 0.0;
            for (int t = k0; t < j; ++t)
                squares += rowJ[t] * rowJ[t];
            const double pivot = rowJ[j] - squares;
            if (!(pivot > kEliminationPivotFloor * fvPivotReference[Z(j)]) || !std::isfinite(pivot))
                return false;
            const double l = std::sqrt(pivot);
            rowJ[j] = l;
            if (j < fQRest)
                logDet += 2.0 * std::log(l);
            for (int i = j + 1; i < k1; ++i) {
                double* rowI = s + Z(i) * ld;
                double dot = 0.0;
                for (int t = k0; t < j; ++t)
                    dot += rowI[t] * rowJ[t];
                rowI[j] = (rowI[j] - dot) / l;
            }
        }
        const int below = m - k1;
        if (below == 0)
            continue;
        // The rows below the block at its columns, transposed (column t of the block a row of
        // the panel), solved with the block's triangle: L_B = S_B L_kk^-T.
        fvPanel.resize(Z(kb) * Z(below));
        double* panel = fvPanel.data();
        for (int r = 0; r < below; ++r) {
            const double* from = s + Z(k1 + r) * ld + Z(k0);
            for (int t = 0; t < kb; ++t)
                panel[Z(t) * Z(below) + Z(r)] = from[t];
        }
        for (int j = 0; j < kb; ++j) {
            const double* rowJ = s + Z(k0 + j) * ld + Z(k0);
            double* pj = panel + Z(j) * Z(below);
            for (int t = 0; t < j; ++t)
                densek::SubtractScaledInLanes(lanes, rowJ[t], panel + Z(t) * Z(below), pj, below);
            const double l = rowJ[j];
            for (int r = 0; r < below; ++r)
                pj[r] /= l;
        }
        for (int r = 0; r < below; ++r) {
            double* to = s + Z(k1 + r) * ld + Z(k0);
            for (int t = 0; t < kb; ++t)
                to[t] = panel[Z(t) * Z(below) + Z(r)];
        }
        // The trailing rows less the block's part: S_ij -= sum_t L_it L_jt, lower triangle.
        densek::ProductShape shape;
        shape.rows = below;
        shape.cols = below;
        shape.depth = kb;
        shape.aRow = 1;
        shape.aDepth = Z(below);
        shape.ldb = Z(below);
        shape.ldc = ld;
        shape.lower = true;
        densek::MultiplyInLanes(lanes, shape, panel, panel, s + Z(k1) * ld + Z(k1));
    }
    return true;
}

void GLMMEliminatedMME::InvertLeading(int n, std::vector<double>& inverse) {
    // The inverse of L L' over the first n positions as X'X with X = L^-1 (lower triangular,
    // row-major n x n, zero above the diagonal), formed a block of rows at a time:
    //   X_ij = (delta_ij - sum_{k < i} L_ik X_kj) / L_ii,
    // the terms of the earlier blocks' rows as one product, those of the block's own rows one
    // row at a time.
    const int m = fOrder + 1;
    const std::size_t ld = Z(m);
    const std::size_t nn = Z(n);
    const int lanes = densek::DenseLanes();
    const double* s = fvS.data();
    fvInverseFactorT.assign(nn * nn, 0.0);
    double* x = fvInverseFactorT.data();
    for (int i0 = 0; i0 < n; i0 += kFactorBlock) {
        const int i1 = std::min(n, i0 + kFactorBlock);
        for (int i = i0; i < i1; ++i)
            x[Z(i) * nn + Z(i)] = 1.0;
        if (i0 > 0) {
            densek::ProductShape shape;
            shape.rows = i1 - i0;
            shape.cols = i0;
            shape.depth = i0;
            shape.aRow = ld;
            shape.aDepth = 1;
            shape.ldb = nn;
            shape.ldc = nn;
            shape.zeros = densek::ProductZeros::kBelowColumn;
            densek::MultiplyInLanes(lanes, shape, s + Z(i0) * ld, x, x + Z(i0) * nn);
        }
        for (int i = i0; i < i1; ++i) {
            const double* rowI = s + Z(i) * ld;
            double* xi = x + Z(i) * nn;
            for (int k = i0; k < i; ++k)
                densek::SubtractScaledInLanes(lanes, rowI[k], x + Z(k) * nn, xi, k + 1);
            const double l = rowI[i];
            for (int j = 0; j <= i; ++j)
                xi[j] /= l;
        }
    }
    // (L L')^-1_ij = sum_{t >= max(i, j)} X_ti X_tj: the lower triangle a block of X's rows at a
    // time (rows t of a block reach only i, j <= t), then mirrored.
    inverse.assign(nn * nn, 0.0);
    for (int t0 = 0; t0 < n; t0 += kInverseDepthBlock) {
        const int t1 = std::min(n, t0 + kInverseDepthBlock);
        densek::ProductShape shape;
        shape.rows = t1;
        shape.cols = t1;
        shape.depth = t1 - t0;
        shape.aRow = 1;
        shape.aDepth = nn;
        shape.ldb = nn;
        shape.ldc = nn;
        shape.lower = true;
        shape.add = true;
        shape.zeros = densek::ProductZeros::kBelowRow;
        shape.zeroOffset = -t0;
        densek::MultiplyInLanes(lanes, shape, x + Z(t0) * nn, x + Z(t0) * nn, inverse.data());
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            inverse[Z(j) * nn + Z(i)] = inverse[Z(i) * nn + Z(j)];
    fvInverseFactorT.clear();
    fvInverseFactorT.shrink_to_fit();
}

bool GLMMEliminatedMME::RandomPrediction(const std::vector<double>& fixed, std::vector<double>& out) const {
    if (static_cast<int>(fixed.size()) != fP)
        return false;
    std::vector<double> weights(Z(fP) + 1, 1.0);
    for (int c = 0; c < fP; ++c)
        weights[Z(c)] = -fixed[Z(c)];
    return RandomSolution(weights, out);
}

bool GLMMEliminatedMME::RandomTimesFixedColumn(int column, std::vector<double>& out) const {
    if (column < 0 || column >= fP || fvKeptOfRest[Z(fQRest + column)] < 0)
        return false;
    std::vector<double> weights(Z(fP) + 1, 0.0);
    weights[Z(column)] = 1.0;
    return RandomSolution(weights, out);
}

bool GLMMEliminatedMME::RandomSolution(const std::vector<double>& weights, std::vector<double>& out) const {
    // C b = Z'R^-1 w, C = Z'R^-1Z + G^-1: with S's random part factored, the rows of L at the
    // fixed columns and nu hold L_Z^-1 times their columns of S.
    if (fbWithFixed || static_cast<int>(weights.size()) != fP + 1)
        return false;
    const int m = fOrder + 1;
    std::vector<double> x(Z(fQRest), 0.0);
    const double nuWeight = weights[Z(fP)];
    const double* nuRow = fvS.data() + Z(fOrder) * Z(m);
    for (int j = 0; j < fQRest; ++j)
        x[Z(j)] = nuWeight * nuRow[j];
    for (int c = 0; c < fP; ++c) {
        const int kc = fvKeptOfRest[Z(fQRest + c)];
        if (kc < 0 || weights[Z(c)] == 0.0)
            continue;
        const double* row = fvS.data() + Z(kc) * Z(m);
        for (int j = 0; j < fQRest; ++j)
            x[Z(j)] += weights[Z(c)] * row[j];
    }
    for (int i = fQRest - 1; i >= 0; --i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        const double v = x[Z(i)] / rowI[i];
        x[Z(i)] = v;
        for (int j = 0; j < i; ++j)
            x[Z(j)] -= rowI[j] * v;
    }
    out.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            out[Z(j)] = x[Z(r)];
    }
    const int nuRest = fNRest - 1;
    const int k = fBlock;
    std::vector<double> v(Z(k));
    std::vector<double> work(Z(k));
    // A record's residual at its rest columns: w's part there less the other random parameters'
    // solution.
    const auto residualAt = [&](int col) {
        if (col == nuRest)
            return nuWeight;
        if (col < fQRest)
            return -x[Z(col)];
        return fvKeptOfRest[Z(col)] >= 0 ? weights[Z(col - fQRest)] : 0.0;
    };
    // A row of block c over its columns (first, u) times that residual.
    const auto timesResidual = [&](const double* row, int first, int u) {
        double value = 0.0;
        for (int a = 0; a < u; ++a)
            value += row[a] * residualAt(fvCol[Z(first + a)]);
        return value;
    };
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* values = fvVal.data() + Z(k) * Z(first);
        for (int i = 0; i < k; ++i)
            v[Z(i)] = timesResidual(values + Z(i) * Z(u), first, u);
        SolveBlock(c, v.data());
        if (fbBasis) {
            // The columns in the equations' identity blocks give W_c'V^-1 w; an outside column
            // z'V^-1 w is its rows' residual less its cross products with them times that. Back
            // in E's own columns, Z_c'V^-1 w, times the thetas' block.
            const double* raw = fvValWithOutside.data() + Z(k) * Z(first);
            for (int t = 0; t < k; ++t) {
                if (fvOutside[Z(t)] != 0)
                    v[Z(t)] = timesResidual(raw + Z(t) * Z(u), first, u) - InsideProducts(c, t, v.data());
            }
            FromBasis(v.data(), work.data());
            for (int i = 0; i < k; ++i) {
                double sum = 0.0;
                for (int j = 0; j < k; ++j)
                    sum += fvBasisBlock[Z(i) * Z(k) + Z(j)] * v[Z(j)];
                out[Z(fElimFirst + c * k + i)] = sum;
            }
            continue;
        }
        for (int i = 0; i < k; ++i)
            out[Z(fElimFirst + c * k + i)] = v[Z(i)];
    }
    return true;
}

GLMMEliminatedLayout GLMMEliminatedMME::RandomLayout(bool original) const {
    // The eliminated blocks over the other random parameters only.
    GLMMEliminatedLayout layout;
    const int k = fBlock;
    layout.q = fQ;
    layout.elimFirst = fElimFirst;
    layout.elimCount = fElimCount;
    layout.block = k;
    layout.qRest = fQRest;
    layout.restOfZ = fvRestOfZ;
    layout.blockStart.assign(Z(fNBlocks) + 1, 0);
    const bool back = original && fbBasis;
    std::vector<double> column(Z(k));
    std::vector<double> work(Z(k));
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const std::size_t start = layout.col.size();
        for (int a = 0; a < u; ++a) {
            if (fvCol[Z(first + a)] < fQRest)
                layout.col.push_back(fvCol[Z(first + a)]);
        }
        const int kept = static_cast<int>(layout.col.size() - start);
        const std::size_t at = layout.val.size();
        layout.val.resize(at + Z(k) * Z(kept), 0.0);
        const double* values = (back ? fvValWithOutside.data() : fvVal.data()) + Z(k) * Z(first);
        int t = 0;
        for (int a = 0; a < u; ++a) {
            if (fvCol[Z(first + a)] >= fQRest)
                continue;
            for (int i = 0; i < k; ++i)
                column[Z(i)] = values[Z(i) * Z(u) + Z(a)];
            if (back)
                FromBasis(column.data(), work.data());
            for (int i = 0; i < k; ++i)
                layout.val[at + Z(i) * Z(kept) + Z(t)] = column[Z(i)];
            ++t;
        }
        layout.blockStart[Z(c) + 1] = layout.blockStart[Z(c)] + kept;
    }
    return layout;
}

std::unique_ptr<GLMMEliminatedRandomInverse> GLMMEliminatedMME::MakeRandomInverse() {
    if (fbWithFixed || !fbFactored)
        return nullptr;
    std::vector<double> schurInverse;
    InvertLeading(fQRest, schurInverse);
    fLargestDenseOrder = std::max(fLargestDenseOrder, fQRest);
    return std::make_unique<GLMMEliminatedRandomInverse>(RandomLayout(false), fvD, std::move(schurInverse));
}

double GLMMEliminatedMME::RestSum(int a, int b) const {
    const double sum = fvRestBlock[Z(a) * Z(fNRest) + Z(b)];
    return a < fQRest ? sum : sum + fvRestRounding[Z(a - fQRest) * Z(fNRest) + Z(b)];
}

std::unique_ptr<GLMMEliminatedCrossProducts> GLMMEliminatedMME::MakeCrossProducts(double scale) const {
    // The other random parameters' block of the records, both triangles.
    const int qr = fQRest;
    std::vector<double> block(Z(qr) * Z(qr), 0.0);
    for (int a = 0; a < qr; ++a)
        for (int b = 0; b <= a; ++b) {
            const double v = RestSum(a, b);
            block[Z(a) * Z(qr) + Z(b)] = v;
            block[Z(b) * Z(qr) + Z(a)] = v;
        }
    if (!fbBasis)
        return std::make_unique<GLMMEliminatedCrossProducts>(RandomLayout(false), fvElimBlocks, std::move(block), scale);
    // In E's own columns: M^-T D_c M^-1 for each block.
    const int k = fBlock;
    std::vector<double> blocks(fvElimBlocks.size(), 0.0);
    std::vector<double> half(Z(k) * Z(k));
    for (int c = 0; c < fNBlocks; ++c) {
        const std::size_t at = Z(c) * Z(k) * Z(k);
        SmallMul(fvBasisInverseTransposed.data(), fvElimBlocks.data() + at, k, half.data());
        SmallMul(half.data(), fvBasisInverse.data(), k, blocks.data() + at);
    }
    return std::make_unique<GLMMEliminatedCrossProducts>(RandomLayout(true), std::move(blocks), std::move(block), scale);
}

bool GLMMEliminatedMME::FixedCrossProducts(double scale, ReVero_820::AkRectMatrix& zx, ReVero_820::AkSymMatrix& xx) const {
    // Z'R^-1X and X'R^-1X of the pass's records, times scale.
    const int qr = fQRest;
    const int k = fBlock;
    if (!zx.Resize(fQ, fP) || !xx.SetNRows(fP, true))
        return false;
    zx.Clear();
    std::vector<double> column(Z(k));
    std::vector<double> work(Z(k));
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r < 0)
            continue;
        for (int c = 0; c < fP; ++c)
            zx.SetElem(j, c, scale * RestSum(qr + c, r));
    }
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        // In E's own columns where the equations hold E in a basis.
        const double* values = (fbBasis ? fvValWithOutside.data() : fvVal.data()) + Z(k) * Z(first);
        for (int a = 0; a < u; ++a) {
            const int col = fvCol[Z(first + a)];
            if (col < qr || col >= qr + fP)
                continue;
            for (int i = 0; i < k; ++i)
                column[Z(i)] = values[Z(i) * Z(u) + Z(a)];
            if (fbBasis)
                FromBasis(column.data(), work.data());
            for (int i = 0; i < k; ++i)
                zx.SetElem(fElimFirst + c * k + i, col - qr, scale * column[Z(i)]);
        }
    }
    for (int c = 0; c < fP; ++c)
        for (int d = 0; d <= c; ++d)
            xx.SetElem(c, d, scale * RestSum(qr + c, qr + d));
    return true;
}

void GLMMEliminatedMME::ApplyInverse(const std::vector<double>& xRandom, std::vector<double>& outRandom) {
    // T x = u with u = (u_E, u_rest, 0): x_rest = S^-1 (u_rest - N'D^-1 u_E), x_E = D^-1 (u_E - N x_rest),
    // S^-1 applied through its factor: L y = v, then L' x = y.
    const int s = fOrder;
    const int m = s + 1;
    const int k = fBlock;
    fvWork.assign(Z(s), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            fvWork[Z(r)] = xRandom[Z(j)];
    }
    std::vector<double>& v = fvBlockWork;
    v.assign(Z(k), 0.0);
    for (int c = 0; c < fNBlocks; ++c) {
        bool any = false;
        for (int i = 0; i < k; ++i) {
            v[Z(i)] = xRandom[Z(fElimFirst + c * k + i)];
            any = any || v[Z(i)] != 0.0;
        }
        if (!any)
            continue;
        const double* x = xRandom.data() + Z(fElimFirst + c * k);
        if (fbBasis)
            ShiftOutside(c, x, v.data());
        SolveBlock(c, v.data());
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* values = fvVal.data() + Z(k) * Z(first);
        const double* raw = fbBasis ? fvValWithOutside.data() + Z(k) * Z(first) : nullptr;
        for (int a = 0; a < u; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(first + a)])];
            if (ka < 0 || ka >= s)
                continue;
            double sum = 0.0;
            for (int i = 0; i < k; ++i)
                sum += values[Z(i) * Z(u) + Z(a)] * v[Z(i)];
            // In E's basis the outside rows enter at their own values.
            for (int i = 0; raw != nullptr && i < k; ++i) {
                if (fvOutside[Z(i)] != 0)
                    sum += raw[Z(i) * Z(u) + Z(a)] * x[i];
            }
            fvWork[Z(ka)] -= sum;
        }
    }
    std::vector<double>& x = fvWork;
    for (int i = 0; i < s; ++i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        x[Z(i)] = (x[Z(i)] - UnrolledDot(rowI, x.data(), i)) / rowI[i];
    }
    for (int i = s - 1; i >= 0; --i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        const double value = x[Z(i)] / rowI[i];
        x[Z(i)] = value;
        AddScaledUnrolled(-value, rowI, x.data(), i);
    }
    outRandom.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            outRandom[Z(j)] = x[Z(r)];
    }
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* values = fvVal.data() + Z(k) * Z(first);
        for (int i = 0; i < k; ++i) {
            double value = xRandom[Z(fElimFirst + c * k + i)];
            for (int a = 0; a < u; ++a) {
                const int ka = fvKeptOfRest[Z(fvCol[Z(first + a)])];
                if (ka >= 0 && ka < s)
                    value -= values[Z(i) * Z(u) + Z(a)] * x[Z(ka)];
            }
            v[Z(i)] = value;
        }
        const double* xc = xRandom.data() + Z(fElimFirst + c * k);
        if (fbBasis)
            ShiftOutside(c, xc, v.data());
        SolveBlock(c, v.data());
        if (fbBasis) {
            // A column outside: x_t - D_tt' x_t' - D_tK out_K - N_t x_rest, its row of I - H.
            const double* raw = fvValWithOutside.data() + Z(k) * Z(first);
            const double* records = fvElimBlocks.data() + Z(c) * Z(k) * Z(k);
            for (int t = 0; t < k; ++t) {
                if (fvOutside[Z(t)] == 0)
                    continue;
                double value = xc[t];
                for (int j = 0; j < k; ++j)
                    value -= records[Z(t) * Z(k) + Z(j)] * (fvOutside[Z(j)] != 0 ? xc[j] : v[Z(j)]);
                for (int a = 0; a < u; ++a) {
                    const int ka = fvKeptOfRest[Z(fvCol[Z(first + a)])];
                    if (ka >= 0 && ka < s)
                        value -= raw[Z(t) * Z(u) + Z(a)] * x[Z(ka)];
                }
                v[Z(t)] = value;
            }
        }
        for (int i = 0; i < k; ++i)
            outRandom[Z(fElimFirst + c * k + i)] = v[Z(i)];
    }
}

void GLMMEliminatedMME::ScaleBlockRows(int n) {
    // Each block's columns at kept positions below n, and D_c^-1 times its rows over them.
    const int k = fBlock;
    fvWStart.assign(Z(fNBlocks) + 1, 0);
    fvWPos.clear();
    fvW.clear();
    std::vector<double>& v = fvBlockWork;
    v.assign(Z(k), 0.0);
    for (int c = 0; c < fNBlocks; ++c) {
        const int first = fvBlockStart[Z(c)];
        const int u = fvBlockStart[Z(c) + 1] - first;
        const double* values = fvVal.data() + Z(k) * Z(first);
        const std::size_t from = fvWPos.size();
        for (int a = 0; a < u; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(first + a)])];
            if (ka >= 0 && ka < n)
                fvWPos.push_back(a);
        }
        const int w = static_cast<int>(fvWPos.size() - from);
        const std::size_t at = fvW.size();
        fvW.resize(at + Z(k) * Z(w), 0.0);
        for (int t = 0; t < w; ++t) {
            const int a = fvWPos[from + Z(t)];
            for (int i = 0; i < k; ++i)
                v[Z(i)] = values[Z(i) * Z(u) + Z(a)];
            SolveBlock(c, v.data());
            if (fbBasis)
                CompleteOutsideRow(c, a, v.data());
            for (int i = 0; i < k; ++i)
                fvW[at + Z(i) * Z(w) + Z(t)] = v[Z(i)];
        }
        // From here on the positions are the kept ones.
        for (int t = 0; t < w; ++t)
            fvWPos[from + Z(t)] = fvKeptOfRest[Z(fvCol[Z(first + fvWPos[from + Z(t)])])];
        fvWStart[Z(c) + 1] = static_cast<int>(fvWPos.size());
    }
}

bool GLMMEliminatedMME::ComputeDerivativeParts(DerivativeParts& parts, bool withSecond, bool restricted) {
    const int s = fOrder;
    const int m = s + 1;
    const int k = fBlock;
    const int kk = k * k;
    if (!fbWithFixed || !fbFactored)
        return false;
    if (fbPartsKept && fbPartsRestricted == restricted && (fbPartsWithSecond || !withSecond)) {
        parts = fKeptParts;
        return true;
    }
    // C reads the inverse of the equations with the fixed columns (the restricted likelihood's
    // T^-1) or of the random part alone, the leading n positions of the factor; the quadratic
    // forms in b read T^-1.
    const int n = restricted ? s : fQRest;
    if (fInverseOrder != n) {
        InvertLeading(n, fvInverse);
        fInverseOrder = n;
    }
    const double* e = fvInverse.data();
    const int nG = static_cast<int>(fvParameters.size());
    parts.trace.assign(Z(nG), 0.0);
    parts.quad.assign(Z(nG), 0.0);
    parts.info.assign(Z(nG) * Z(nG), 0.0);
    parts.forms.assign(Z(nG) * Z(nG), 0.0);
    parts.yPy = fvS[Z(s) * Z(m) + Z(s)];

    // Every parameter's beta_j = Sigma_g^-1 Sigma_j and alpha_j = beta_j Sigma_g^-1 in its
    // group g; E's parameters listed apart.
    std::vector<std::vector<double>> beta(Z(nG));
    std::vector<std::vector<double>> alpha(Z(nG));
    std::vector<int> overE;
    std::vector<int> indexInE(Z(nG), -1);
    // In E's basis E's parameters' blocks are M^-1 G_j M^-T (Sigma^-1 the identity there).
    std::vector<double> inBasis;
    std::vector<double> half;
    for (int j = 0; j < nG; ++j) {
        const int g = fvGroupOf[Z(j)];
        const int b = fvGroupBlock[Z(g)];
        beta[Z(j)].assign(Z(b) * Z(b), 0.0);
        alpha[Z(j)].assign(Z(b) * Z(b), 0.0);
        const double* pattern = fvParameters[Z(j)].pattern.data();
        if (fbBasis && g == 0) {
            half.assign(Z(kk), 0.0);
            inBasis.assign(Z(kk), 0.0);
            SmallMul(fvBasisInverse.data(), pattern, k, half.data());
            SmallMul(half.data(), fvBasisInverseTransposed.data(), k, inBasis.data());
            pattern = inBasis.data();
        }
        SmallMul(fvGroupInverse[Z(g)].data(), pattern, b, beta[Z(j)].data());
        SmallMul(beta[Z(j)].data(), fvGroupInverse[Z(g)].data(), b, alpha[Z(j)].data());
        if (g == 0) {
            indexInE[Z(j)] = static_cast<int>(overE.size());
            overE.push_back(j);
        }
    }
    const int nE = static_cast<int>(overE.size());
    std::vector<std::vector<double>> alphaE(Z(nE));
    for (int j = 0; j < nE; ++j)
        alphaE[Z(j)] = alpha[Z(overE[Z(j)])];

    // Per eliminated block: D_c^-1, F_c = W_c E W_c', and their sums.
    std::vector<double> cHat(Z(kk), 0.0);
    std::vector<double> bHat(Z(kk), 0.0);
    std::vector<double> dd(Z(nE) * Z(nE), 0.0);
    std::vector<double> df(Z(nE) * Z(nE), 0.0);
    std::vector<double> dInv(Z(kk));
    std::vector<double> f(Z(kk));
    std::vector<double> first(Z(nE) * Z(kk));
    std::vector<double> second(Z(nE) * Z(kk));
    // Wide blocks sum the traces through the outer products of D_c^-1 and F_c.
    const bool traceSums = k >= elimk::kTraceSumsBlock;
    elimk::TraceProductSums ddSums;
    elimk::TraceProductSums dfSums;
    if (withSecond && traceSums) {
        ddSums.Start(k);
        dfSums.Start(k);
    }
    // E W_c' over the block's positions (w x k, by rows of W_c): k w^2, then F_c in k^2 w.
    std::vector<double>& inverseTimesRows = fvWork2;
    const int wideRest = fWidestRestBlock;
    double pairWork = 0.0;
    double columnsSoFar = 0.0;
    ScaleBlockRows(n);
    for (int c = 0; c < fNBlocks; ++c) {
        SmallInverse(fvD.data() + Z(c) * Z(kk), k, dInv.data());
        if (fbBasis)
            CompleteOutsideInverse(c, dInv.data());
        const int w = fvWStart[Z(c) + 1] - fvWStart[Z(c)];
        const int* wpos = fvWPos.data() + fvWStart[Z(c)];
        const double* wv = fvW.data() + Z(k) * Z(fvWStart[Z(c)]);
        inverseTimesRows.assign(Z(k) * Z(w), 0.0);
        for (int b = 0; b < k; ++b)
            for (int t = 0; t < w; ++t) {
                const double* row = e + Z(wpos[Z(t)]) * Z(n);
                double inner = 0.0;
                for (int r = 0; r < w; ++r)
                    inner += row[wpos[Z(r)]] * wv[Z(b) * Z(w) + Z(r)];
                inverseTimesRows[Z(b) * Z(w) + Z(t)] = inner;
            }
        for (int a = 0; a < k; ++a)
            for (int b = 0; b <= a; ++b) {
                const double* inner = inverseTimesRows.data() + Z(b) * Z(w);
                double v = 0.0;
                for (int t = 0; t < w; ++t)
                    v += wv[Z(a) * Z(w) + Z(t)] * inner[t];
                f[Z(a) * Z(k) + Z(b)] = v;
                f[Z(b) * Z(k) + Z(a)] = v;
            }
        const double* bc = fvRandomSolution.data() + Z(fElimFirst + c * k);
        for (int i = 0; i < kk; ++i)
            cHat[Z(i)] += dInv[Z(i)] + f[Z(i)];
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                bHat[Z(i) * Z(k) + Z(j)] += bc[i] * bc[j];
        columnsSoFar += w;
        // The pairs' work: Y_c = W_c E, F_cc' over the earlier blocks, and the traces of each
        // pair of blocks (with the sums, k^4 a pair and Y_c's outer products over the rest's
        // blocks).
        if (traceSums)
            pairWork += static_cast<double>(k) * w * n + static_cast<double>(kk) * columnsSoFar +
                        static_cast<double>(c + 1) * 2.0 * kk * kk + static_cast<double>(kk) * n * wideRest;
        else
            pairWork += static_cast<double>(k) * w * n + static_cast<double>(kk) * columnsSoFar +
                        static_cast<double>(c + 1) * nE * nE * kk * k;
        if (!withSecond)
            continue;
        if (traceSums) {
            // tr(D^-1 alpha_j D^-1 alpha_l) and tr(D^-1 alpha_j F alpha_l) = tr(alpha_j F alpha_l D^-1).
            ddSums.Add(dInv.data(), dInv.data());
            dfSums.Add(f.data(), dInv.data());
            continue;
        }
        for (int j = 0; j < nE; ++j) {
            SmallMul(dInv.data(), alphaE[Z(j)].data(), k, first.data() + Z(j) * Z(kk));
            SmallMul(f.data(), alphaE[Z(j)].data(), k, second.data() + Z(j) * Z(kk));
        }
        for (int j = 0; j < nE; ++j)
            for (int l = 0; l < nE; ++l) {
                dd[Z(j) * Z(nE) + Z(l)] +=
                    SmallTraceProd(first.data() + Z(j) * Z(kk), first.data() + Z(l) * Z(kk), k);
                df[Z(j) * Z(nE) + Z(l)] +=
                    SmallTraceProd(first.data() + Z(j) * Z(kk), second.data() + Z(l) * Z(kk), k);
            }
    }
    if (withSecond && traceSums) {
        ddSums.AddTraces(alphaE, dd.data());
        dfSums.AddTraces(alphaE, df.data());
    }
    // The copies' blocks of E (the rest's groups) and of b, and their sums over a group.
    // E_cc' of copies c of group g (first position pg) and c' of group h: E at the rows of c.
    const auto copyBlock = [&](int g, int copy, int h, int other, double* out) {
        const int bg = fvGroupBlock[Z(g)];
        const int bh = fvGroupBlock[Z(h)];
        const int rowFirst = fvRestOfZ[Z(fvGroupFirst[Z(g)] + copy * bg)];
        const int colFirst = fvRestOfZ[Z(fvGroupFirst[Z(h)] + other * bh)];
        for (int a = 0; a < bg; ++a)
            for (int c = 0; c < bh; ++c)
                out[a * bh + c] = e[Z(rowFirst + a) * Z(n) + Z(colFirst + c)];
    };
    const double blocks = static_cast<double>(fNBlocks);
    for (int j = 0; j < nG; ++j) {
        const int g = fvGroupOf[Z(j)];
        const int b = fvGroupBlock[Z(g)];
        const int copies = fvGroupCount[Z(g)] / b;
        double traceBeta = 0.0;
        for (int i = 0; i < b; ++i)
            traceBeta += beta[Z(j)][Z(i) * Z(b) + Z(i)];
        if (g == 0) {
            parts.trace[Z(j)] = blocks * traceBeta - SmallTraceProd(cHat.data(), alpha[Z(j)].data(), k);
            parts.quad[Z(j)] = SmallTraceProd(alpha[Z(j)].data(), bHat.data(), k);
            continue;
        }
        std::vector<double> block(Z(b) * Z(b));
        double traceCA = 0.0;
        double quad = 0.0;
        for (int copy = 0; copy < copies; ++copy) {
            copyBlock(g, copy, g, copy, block.data());
            traceCA += SmallTraceProd(block.data(), alpha[Z(j)].data(), b);
            const double* bc = fvRandomSolution.data() + Z(fvGroupFirst[Z(g)] + copy * b);
            for (int a = 0; a < b; ++a)
                for (int c = 0; c < b; ++c)
                    quad += bc[a] * alpha[Z(j)][Z(a) * Z(b) + Z(c)] * bc[c];
        }
        parts.trace[Z(j)] = copies * traceBeta - traceCA;
        parts.quad[Z(j)] = quad;
    }
    fLargestDenseOrder = std::max(fLargestDenseOrder, s);

    if (withSecond) {
        std::vector<double> quartic;
        std::vector<double> diagonal;
        SecondOrderEliminatedSums(n, alphaE, pairWork, quartic, diagonal);
        const int wide = fWidestRestBlock;
        std::vector<double> pair;
        std::vector<double> alphaPair;
        std::vector<double> blockGH;
        std::vector<double> blockHG;
        // Wide blocks: Sigma^-1 Chat beta_j and Sigma^-1 bHat beta_j for each of E's parameters.
        std::vector<double> inverseTimesCHatBeta;
        std::vector<double> inverseTimesBHatBeta;
        if (traceSums) {
            std::vector<double> inverseTimesCHat(Z(kk));
            std::vector<double> inverseTimesBHat(Z(kk));
            SmallMul(fvSigmaInverse.data(), cHat.data(), k, inverseTimesCHat.data());
            SmallMul(fvSigmaInverse.data(), bHat.data(), k, inverseTimesBHat.data());
            inverseTimesCHatBeta.assign(Z(nE) * Z(kk), 0.0);
            inverseTimesBHatBeta.assign(Z(nE) * Z(kk), 0.0);
            for (int j = 0; j < nE; ++j) {
                const double* betaJ = beta[Z(overE[Z(j)])].data();
                SmallMul(inverseTimesCHat.data(), betaJ, k, inverseTimesCHatBeta.data() + Z(j) * Z(kk));
                SmallMul(inverseTimesBHat.data(), betaJ, k, inverseTimesBHatBeta.data() + Z(j) * Z(kk));
            }
        }
        // Within a group of the rest with blocks of two or more: sum over its pairs of copies
        // (c, c') of tr(alpha_j E_cc' alpha_l E_c'c), for every pair of its parameters at once,
        // through the outer products of the pairs' blocks (b^4 a pair of copies, whatever the
        // number of parameters).
        std::vector<std::vector<double>> restQuartets(Z(GetNGroups()));
        std::vector<std::size_t> groupParams(Z(GetNGroups()), 0);
        std::vector<int> indexInGroup(Z(nG), -1);
        {
            elimk::TraceProductSums sums;
            std::vector<std::vector<double>> groupAlpha;
            std::vector<double> across;
            std::vector<double> back;
            for (int g = 1; g < GetNGroups(); ++g) {
                const int b = fvGroupBlock[Z(g)];
                if (b < 2)
                    continue;
                groupAlpha.clear();
                for (int j = 0; j < nG; ++j) {
                    if (fvGroupOf[Z(j)] != g)
                        continue;
                    indexInGroup[Z(j)] = static_cast<int>(groupAlpha.size());
                    groupAlpha.push_back(alpha[Z(j)]);
                }
                const int copies = fvGroupCount[Z(g)] / b;
                across.assign(Z(b) * Z(b), 0.0);
                back.assign(Z(b) * Z(b), 0.0);
                sums.Start(b);
                for (int copy = 0; copy < copies; ++copy)
                    for (int other = 0; other < copies; ++other) {
                        copyBlock(g, copy, g, other, across.data());
                        copyBlock(g, other, g, copy, back.data());
                        sums.Add(across.data(), back.data());
                    }
                groupParams[Z(g)] = groupAlpha.size();
                restQuartets[Z(g)].assign(groupAlpha.size() * groupAlpha.size(), 0.0);
                sums.AddTraces(groupAlpha, restQuartets[Z(g)].data());
            }
        }
        for (int j = 0; j < nG; ++j) {
            const int gj = fvGroupOf[Z(j)];
            const int bj = fvGroupBlock[Z(gj)];
            for (int l = 0; l <= j; ++l) {
                const int gl = fvGroupOf[Z(l)];
                const int bl = fvGroupBlock[Z(gl)];
                double info = 0.0;
                double formsFirst = 0.0;
                if (gj == 0 && gl == 0 && traceSums) {
                    // Wide blocks: tr(Chat alpha_jl) = tr(Sigma^-1 Chat beta_j beta_l) and
                    // tr(alpha_jl bHat) = tr(Sigma^-1 bHat beta_j beta_l), k^2 a pair.
                    const int ej = indexInE[Z(j)];
                    const int el = indexInE[Z(l)];
                    const double* betaL = beta[Z(l)].data();
                    info = blocks * SmallTraceProd(beta[Z(j)].data(), betaL, k) -
                           2.0 * SmallTraceProd(inverseTimesCHatBeta.data() + Z(ej) * Z(kk), betaL, k) +
                           dd[Z(ej) * Z(nE) + Z(el)] + 2.0 * df[Z(ej) * Z(nE) + Z(el)] + quartic[Z(ej) * Z(nE) + Z(el)];
                    formsFirst = SmallTraceProd(inverseTimesBHatBeta.data() + Z(ej) * Z(kk), betaL, k);
                } else if (gj == gl) {
                    // nB tr(beta_j beta_l) - 2 tr(C_cc alpha_jl) summed over the copies, with
                    // the quartic sums of the group.
                    const int b = bj;
                    const int copies = fvGroupCount[Z(gj)] / b;
                    pair.assign(Z(b) * Z(b), 0.0);
                    alphaPair.assign(Z(b) * Z(b), 0.0);
                    SmallMul(beta[Z(j)].data(), beta[Z(l)].data(), b, pair.data());
                    SmallMul(pair.data(), fvGroupInverse[Z(gj)].data(), b, alphaPair.data());
                    double trBB = 0.0;
                    for (int i = 0; i < b; ++i)
                        trBB += pair[Z(i) * Z(b) + Z(i)];
                    if (gj == 0) {
                        // tr(Chat alpha_lj) = tr(Chat alpha_jl') = tr(Chat alpha_jl): Chat is symmetric.
                        const int ej = indexInE[Z(j)];
                        const int el = indexInE[Z(l)];
                        info = blocks * trBB - 2.0 * SmallTraceProd(cHat.data(), alphaPair.data(), k) +
                               dd[Z(ej) * Z(nE) + Z(el)] + 2.0 * df[Z(ej) * Z(nE) + Z(el)] +
                               quartic[Z(ej) * Z(nE) + Z(el)];
                        formsFirst = SmallTraceProd(alphaPair.data(), bHat.data(), k);
                    } else {
                        blockGH.assign(Z(b) * Z(b), 0.0);
                        double traceCA = 0.0;
                        double quartet = 0.0;
                        double bAb = 0.0;
                        const int from = fvRestOfZ[Z(fvGroupFirst[Z(gj)])];
                        for (int copy = 0; copy < copies; ++copy) {
                            copyBlock(gj, copy, gj, copy, blockGH.data());
                            traceCA += SmallTraceProd(blockGH.data(), alphaPair.data(), b);
                            if (b == 1) {
                                // A variance's span: alpha_j alpha_l times the squares of E there.
                                const double* row = e + Z(from + copy) * Z(n) + Z(from);
                                quartet += alpha[Z(j)][0] * alpha[Z(l)][0] * UnrolledDot(row, row, copies);
                            }
                            const double* bc = fvRandomSolution.data() + Z(fvGroupFirst[Z(gj)] + copy * b);
                            for (int a = 0; a < b; ++a)
                                for (int c = 0; c < b; ++c)
                                    bAb += bc[a] * alphaPair[Z(a) * Z(b) + Z(c)] * bc[c];
                        }
                        if (b > 1)
                            quartet = restQuartets[Z(gj)][Z(indexInGroup[Z(j)]) * groupParams[Z(gj)] +
                                                          Z(indexInGroup[Z(l)])];
                        info = copies * trBB - 2.0 * traceCA + quartet;
                        formsFirst = bAb;
                    }
                } else if (gj == 0 || gl == 0) {
                    // E's parameter against a group of the rest: the entries of E K E within the
                    // group's copies against its alpha.
                    const int overEIndex = gj == 0 ? indexInE[Z(j)] : indexInE[Z(l)];
                    const int rest = gj == 0 ? l : j;
                    const int g = fvGroupOf[Z(rest)];
                    const int b = fvGroupBlock[Z(g)];
                    double sum = 0.0;
                    for (int z = fvGroupFirst[Z(g)]; z < fvGroupFirst[Z(g)] + fvGroupCount[Z(g)]; ++z) {
                        const int p = fvRestOfZ[Z(z)];
                        const int a = p - fvBlockFirstOfRest[Z(p)];
                        const double* row = diagonal.data() + (Z(overEIndex) * Z(n) + Z(p)) * Z(wide);
                        for (int c = 0; c < b; ++c)
                            sum += row[c] * alpha[Z(rest)][Z(c) * Z(b) + Z(a)];
                    }
                    info = sum;
                } else {
                    // Two groups of the rest: sum over their copies of tr(alpha_j E_cc' alpha_l E_c'c).
                    const int copiesJ = fvGroupCount[Z(gj)] / bj;
                    const int copiesL = fvGroupCount[Z(gl)] / bl;
                    int copiesJ0 = copiesJ;
                    blockGH.assign(Z(bj) * Z(bl), 0.0);
                    blockHG.assign(Z(bl) * Z(bj), 0.0);
                    double quartet = 0.0;
                    if (bj == 1 && bl == 1) {
                        // Two variances' spans: alpha_j alpha_l times the squares of E between them.
                        const int fromJ = fvRestOfZ[Z(fvGroupFirst[Z(gj)])];
                        const int fromL = fvRestOfZ[Z(fvGroupFirst[Z(gl)])];
                        for (int copy = 0; copy < copiesJ; ++copy) {
                            const double* row = e + Z(fromJ + copy) * Z(n) + Z(fromL);
                            quartet += UnrolledDot(row, row, copiesL);
                        }
                        quartet *= alpha[Z(j)][0] * alpha[Z(l)][0];
                        copiesJ0 = 0;
                    }
                    for (int copy = 0; copy < copiesJ0; ++copy)
                        for (int other = 0; other < copiesL; ++other) {
                            copyBlock(gj, copy, gl, other, blockGH.data());
                            copyBlock(gl, other, gj, copy, blockHG.data());
                            // tr(alpha_j X alpha_l X'), X = E_cc' (bj x bl).
                            for (int a = 0; a < bj; ++a)
                                for (int c = 0; c < bj; ++c) {
                                    const double aj = alpha[Z(j)][Z(a) * Z(bj) + Z(c)];
                                    if (aj == 0.0)
                                        continue;
                                    double v = 0.0;
                                    for (int t = 0; t < bl; ++t)
                                        for (int u = 0; u < bl; ++u)
                                            v += blockGH[Z(c) * Z(bl) + Z(t)] * alpha[Z(l)][Z(t) * Z(bl) + Z(u)] *
                                                 blockHG[Z(u) * Z(bj) + Z(a)];
                                    quartet += aj * v;
                                }
                        }
                    info = quartet;
                }
                parts.info[Z(j) * Z(nG) + Z(l)] = info;
                parts.info[Z(l) * Z(nG) + Z(j)] = info;
                parts.forms[Z(j) * Z(nG) + Z(l)] = formsFirst;
                parts.forms[Z(l) * Z(nG) + Z(j)] = formsFirst;
            }
        }
        // - (A_j b)' T^-1 (A_l b): T^-1 applied to each A_j b (alpha_j on each copy of b).
        std::vector<std::vector<double>> scaledB(Z(nG), std::vector<double>(Z(fQ), 0.0));
        for (int j = 0; j < nG; ++j) {
            const int g = fvGroupOf[Z(j)];
            const int b = fvGroupBlock[Z(g)];
            std::vector<double>& v = scaledB[Z(j)];
            for (int copy = fvGroupFirst[Z(g)]; copy < fvGroupFirst[Z(g)] + fvGroupCount[Z(g)]; copy += b) {
                const double* bc = fvRandomSolution.data() + Z(copy);
                for (int a = 0; a < b; ++a) {
                    double sum = 0.0;
                    for (int t = 0; t < b; ++t)
                        sum += alpha[Z(j)][Z(a) * Z(b) + Z(t)] * bc[t];
                    v[Z(copy + a)] = sum;
                }
            }
        }
        std::vector<double> applied;
        // Wide blocks: over E, (A_j b)'x = tr(alpha_j sum_c x_c b_c') for E's parameters j, so that
        // a pair costs k^2 rather than E's span.
        std::vector<double> solutionCross(traceSums ? Z(kk) : 0);
        for (int l = 0; l < nG; ++l) {
            ApplyInverse(scaledB[Z(l)], applied);
            if (traceSums) {
                std::fill(solutionCross.begin(), solutionCross.end(), 0.0);
                for (int c = 0; c < fNBlocks; ++c) {
                    const double* x = applied.data() + Z(fElimFirst + c * k);
                    const double* bc = fvRandomSolution.data() + Z(fElimFirst + c * k);
                    for (int a = 0; a < k; ++a)
                        AddScaledUnrolled(x[a], bc, solutionCross.data() + Z(a) * Z(k), k);
                }
            }
            for (int j = 0; j < nG; ++j) {
                double form = 0.0;
                if (traceSums && fvGroupOf[Z(j)] == 0)
                    form = densek::Dot(alpha[Z(j)].data(), solutionCross.data(), kk);
                else
                    form = densek::Dot(scaledB[Z(j)].data(), applied.data(), fQ);
                parts.forms[Z(j) * Z(nG) + Z(l)] -= form;
            }
        }
        // The two orders of a pair agree but for rounding: one value for both.
        for (int j = 0; j < nG; ++j)
            for (int l = 0; l < j; ++l) {
                const double v = 0.5 * (parts.forms[Z(j) * Z(nG) + Z(l)] + parts.forms[Z(l) * Z(nG) + Z(j)]);
                parts.forms[Z(j) * Z(nG) + Z(l)] = v;
                parts.forms[Z(l) * Z(nG) + Z(j)] = v;
            }
    }
    fKeptParts = parts;
    fbPartsKept = true;
    fbPartsWithSecond = withSecond;
    fbPartsRestricted = restricted;
    return true;
}

} // namespace AkGLMM_800
