// C^-1 and Z'R^-1Z of the eliminated equations held by their factors (see the header).

#include "glmmfit/estimation/GLMMEliminatedBlocks.h"

#include "GLMMAccumStatsDense.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <utility>

namespace AkGLMM_800 {

using densek::Z;

namespace {

// The entries of v (one per random parameter) at the other random parameters' positions.
void SpreadOverRest(const GLMMEliminatedLayout& layout, const std::vector<double>& v, std::vector<double>& rest) {
    // Eliminated parameters carry a negative restOfZ and are skipped, and the refill with zeros
    // drops what an earlier call left in the work vector. With restOfZ = {0, -1, -1, 1} and v =
    // {5, 6, 7, 8}, rest becomes {5, 8}.
    rest.assign(Z(layout.qRest), 0.0);
    for (int j = 0; j < layout.q; ++j) {
        const int r = layout.restOfZ[Z(j)];
        if (r >= 0)
            rest[Z(r)] = v[Z(j)];
    }
}

double RowDot(const double* a, const std::vector<double>& v, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += a[k] * v[Z(k)];
    return sum;
}

} // namespace

GLMMEliminatedRandomInverse::GLMMEliminatedRandomInverse(GLMMEliminatedLayout layout,
                                                         const std::vector<double>& dFactors,
                                                         std::vector<double> schurInverse)
    : fLayout(std::move(layout)), fvSchurInverse(std::move(schurInverse)) {
    // D_c^-1 from its factor, and the blocks' rows M_c = D_c^-1 N_c.
    const int k = fLayout.block;
    const int blocks = fLayout.elimCount / k;
    fvDInverse.assign(Z(blocks) * Z(k) * Z(k), 0.0);
    std::vector<double> v(Z(k));
    for (int c = 0; c < blocks; ++c) {
        const double* l = dFactors.data() + Z(c) * Z(k) * Z(k);
        densek::SmallInverse(l, k, fvDInverse.data() + Z(c) * Z(k) * Z(k));
        // blockStart counts columns, and each column of a block has k values, so a block's values
        // start at k * first and lie row by row, u to a row. With k = 2 and blockStart = {0, 3,
        // 5}, block 1 has u = 2 and its row i starts at val[6 + 2 * i].
        const int first = fLayout.blockStart[Z(c)];
        const int u = fLayout.blockStart[Z(c) + 1] - first;
        double* values = fLayout.val.data() + Z(k) * Z(first);
        // The solve works on one column of k values, which is scattered through the row-wise
        // storage: it is gathered into v, solved, and put back in the same places.
        for (int t = 0; t < u; ++t) {
            for (int i = 0; i < k; ++i)
                v[Z(i)] = values[Z(i) * Z(u) + Z(t)];
            densek::SmallSolve(l, k, v.data());
            for (int i = 0; i < k; ++i)
                values[Z(i) * Z(u) + Z(t)] = v[Z(i)];
        }
    }
}

// Entry (i, r) of M S^-1, without the minus sign it has in C^-1: the callers negate it. Here i
// counts from the start of the eliminated span and r is an index among the rest. Only the u
// columns the block touches enter the sum. With k = 3, i = 7 falls in block 2, row 1.
double GLMMEliminatedRandomInverse::CrossEntry(int i, int r) const {
    const int qr = fLayout.qRest;
    const int k = fLayout.block;
    const int c = i / k;
    const int first = fLayout.blockStart[Z(c)];
    const int u = fLayout.blockStart[Z(c) + 1] - first;
    const double* row = fLayout.val.data() + Z(k) * Z(first) + Z(i - c * k) * Z(u);
    double sum = 0.0;
    for (int t = 0; t < u; ++t)
        sum += row[t] * fvSchurInverse[Z(fLayout.col[Z(first + t)]) * Z(qr) + Z(r)];
    return sum;
}

// Installs the map from the caller's rows to the equations. A code of 0 or more is a position, -1
// is a row with no equation, and -2 or less names combination -2 - code, so -2 is combination 0
// and -3 is combination 1. Each check comes before the first member is written, so a refused map
// leaves the earlier order in force.
bool GLMMEliminatedRandomInverse::SetCallerOrder(std::vector<int> positionOf, std::vector<Combination> combinations) {
    const int q = fLayout.q;
    const int nc = static_cast<int>(combinations.size());
    // Marks how each position is reached: 0 not yet, 1 by a row of its own, 2 through a
    // combination. Combinations may share positions with one another, while a direct row is
    // refused when its position is already marked.
    std::vector<char> seen(Z(q), 0);
    for (int position : positionOf) {
        if (position <= -2) {
            if (-2 - position >= nc)
                return false;
            const Combination& combination = combinations[Z(-2 - position)];
            if (combination.count < 1 || combination.first < 0 || combination.first + combination.count > q ||
                static_cast<int>(combination.coefficients.size()) != combination.count)
                return false;
            for (int t = 0; t < combination.count; ++t)
                seen[Z(combination.first + t)] = 2;
            continue;
        }
        if (position < 0)
            continue;
        if (position >= q || seen[Z(position)] != 0)
            return false;
        seen[Z(position)] = 1;
    }
    // A position that no row reaches refuses the map. This also refuses an empty map whenever q is
    // above 0; an empty positionOf in the layout is how the methods below recognise the equations'
    // own order.
    if (std::find(seen.begin(), seen.end(), 0) != seen.end())
        return false;
    // The spans are written out as explicit positions so that CallerPositions can hand out a plain
    // pointer for them. Spans (first 4, count 2) and (first 9, count 3) give positions {4, 5, 9,
    // 10, 11} and starts {0, 2, 5}.
    fvCombinationStart.assign(1, 0);
    fvCombinationPositions.clear();
    for (const Combination& combination : combinations) {
        for (int t = 0; t < combination.count; ++t)
            fvCombinationPositions.push_back(combination.first + t);
        fvCombinationStart.push_back(static_cast<int>(fvCombinationPositions.size()));
    }
    fvCombinations = std::move(combinations);
    fLayout.positionOf = std::move(positionOf);
    return true;
}

// Expresses a caller's row as a weighted list of equation positions and returns its length, so
// that callers treat direct rows and combinations with one loop. The pointers lead into this
// object's own storage and hold only until SetCallerOrder replaces it. For a row with no equation
// the count is 0 and both pointers are left untouched, so the count must bound the reading.
int GLMMEliminatedRandomInverse::CallerPositions(int i, const int*& positions, const double*& coefficients) const {
    static const double one = 1.0;
    const int* at = fLayout.positionOf.data() + i;
    if (*at >= 0) {
        // A direct row's code is itself the position, so the map entry serves as a list of length
        // one, with the static 1.0 as its weight.
        positions = at;
        coefficients = &one;
        return 1;
    }
    if (*at == -1)
        return 0;
    const int c = -2 - *at;
    positions = fvCombinationPositions.data() + fvCombinationStart[Z(c)];
    coefficients = fvCombinations[Z(c)].coefficients.data();
    return fvCombinations[Z(c)].count;
}

double GLMMEliminatedRandomInverse::GetElem(int i, int j) const {
    const int n = GetNRows();
    if (i < 0 || j < 0 || i >= n || j >= n)
        return AkCommon_820::AkMV::Missing();
    if (fLayout.positionOf.empty())
        return ElemInEquations(i, j);
    const int* pi = nullptr;
    const int* pj = nullptr;
    const double* ci = nullptr;
    const double* cj = nullptr;
    const int ni = CallerPositions(i, pi, ci);
    const int nj = CallerPositions(j, pj, cj);
    // With weights on both sides the element is a double sum. If row i is 0.5 of position 4 plus
    // 0.5 of position 5 and j is position 7, the result is 0.5 * E(4, 7) + 0.5 * E(5, 7). A row
    // with no equation has an empty list and gives 0.
    double sum = 0.0;
    for (int a = 0; a < ni; ++a)
        for (int b = 0; b < nj; ++b)
            sum += ci[a] * cj[b] * ElemInEquations(pi[a], pj[b]);
    return sum;
}

// Reads one element of C^-1 from its partitioned form; i and j must already be valid equation
// positions. For C = {{2, 1}, {1, 3}} with the first equation eliminated, M = 0.5 and S^-1 = 0.4:
// the rest element is 0.4, the cross element -0.5 * 0.4 = -0.2, and the eliminated one 0.5 + 0.5 *
// 0.4 * 0.5 = 0.6.
double GLMMEliminatedRandomInverse::ElemInEquations(int i, int j) const {
    const int qr = fLayout.qRest;
    const int ri = fLayout.restOfZ[Z(i)];
    const int rj = fLayout.restOfZ[Z(j)];
    if (ri >= 0 && rj >= 0)
        return fvSchurInverse[Z(ri) * Z(qr) + Z(rj)];
    // The inverse is symmetric, so both cross cases use the same product with the eliminated index
    // first.
    if (ri >= 0)
        return -CrossEntry(j - fLayout.elimFirst, ri);
    if (rj >= 0)
        return -CrossEntry(i - fLayout.elimFirst, rj);
    // Both in the eliminated span: [same block] (D_c^-1)_ab + m_i' S^-1 m_j.
    const int k = fLayout.block;
    const int ei = i - fLayout.elimFirst;
    const int ej = j - fLayout.elimFirst;
    const int ci = ei / k;
    const int cj = ej / k;
    double v = ci == cj ? fvDInverse[Z(ci) * Z(k) * Z(k) + Z(ei - ci * k) * Z(k) + Z(ej - cj * k)] : 0.0;
    const int firstI = fLayout.blockStart[Z(ci)];
    const int ui = fLayout.blockStart[Z(ci) + 1] - firstI;
    const int firstJ = fLayout.blockStart[Z(cj)];
    const int uj = fLayout.blockStart[Z(cj) + 1] - firstJ;
    const double* rowI = fLayout.val.data() + Z(k) * Z(firstI) + Z(ei - ci * k) * Z(ui);
    const double* rowJ = fLayout.val.data() + Z(k) * Z(firstJ) + Z(ej - cj * k) * Z(uj);
    // Different blocks are also linked here, through the rest equations they touch, so this term
    // is added even where the D_c^-1 part is 0.
    for (int a = 0; a < ui; ++a) {
        const double* row = fvSchurInverse.data() + Z(fLayout.col[Z(firstI + a)]) * Z(qr);
        double inner = 0.0;
        for (int b = 0; b < uj; ++b)
            inner += rowJ[b] * row[fLayout.col[Z(firstJ + b)]];
        v += rowI[a] * inner;
    }
    return v;
}

void GLMMEliminatedRandomInverse::GetDiagonal(std::vector<double>& d) const {
    d.resize(Z(GetNRows()));
    for (int i = 0; i < GetNRows(); ++i)
        d[Z(i)] = GetElem(i, i);
}

// A row is obtained as C^-1 times a unit vector, which by symmetry is the row as well as the
// column. A row with no equation comes back as all zeros.
bool GLMMEliminatedRandomInverse::GetRow(int i, std::vector<double>& row) const {
    if (i < 0 || i >= GetNRows())
        return false;
    std::vector<double> unit(Z(GetNRows()), 0.0);
    unit[Z(i)] = 1.0;
    return ComputeSV(unit, row);
}

// Applies the inverse in the caller's order: the vector is spread onto the equations, solved
// there, and gathered back with the same weights. The work vectors are members written by this
// const method, so two calls on one object must not run at the same time.
bool GLMMEliminatedRandomInverse::ComputeSV(const std::vector<double>& v, std::vector<double>& out) const {
    const std::vector<int>& positionOf = fLayout.positionOf;
    if (positionOf.empty())
        return SolveInEquations(v, out);
    const int n = GetNRows();
    if (static_cast<int>(v.size()) != n)
        return false;
    std::vector<double>& ordered = fvWorkOrdered;
    ordered.assign(Z(fLayout.q), 0.0);
    const int* positions = nullptr;
    const double* coefficients = nullptr;
    for (int i = 0; i < n; ++i) {
        const int count = CallerPositions(i, positions, coefficients);
        // Added and not assigned, because several rows may lead to the same position when
        // combinations share it.
        for (int a = 0; a < count; ++a)
            ordered[Z(positions[a])] += coefficients[a] * v[Z(i)];
    }
    std::vector<double>& solved = fvWorkSolved;
    if (!SolveInEquations(ordered, solved))
        return false;
    // out may be v itself: v has been read.
    out.resize(Z(n));
    for (int i = 0; i < n; ++i) {
        const int count = CallerPositions(i, positions, coefficients);
        double value = 0.0;
        for (int a = 0; a < count; ++a)
            value += coefficients[a] * solved[Z(positions[a])];
        out[Z(i)] = value;
    }
    return true;
}

bool GLMMEliminatedRandomInverse::SolveInEquations(const std::vector<double>& v, std::vector<double>& out) const {
    // x_rest = S^-1 (v_rest - M' v_E), x_E = D^-1 v_E - M x_rest.
    const int q = fLayout.q;
    const int qr = fLayout.qRest;
    const int k = fLayout.block;
    const int blocks = fLayout.elimCount / k;
    if (static_cast<int>(v.size()) != q)
        return false;
    std::vector<double>& rest = fvWork;
    SpreadOverRest(fLayout, v, rest);
    for (int c = 0; c < blocks; ++c) {
        const int first = fLayout.blockStart[Z(c)];
        const int u = fLayout.blockStart[Z(c) + 1] - first;
        const double* values = fLayout.val.data() + Z(k) * Z(first);
        for (int i = 0; i < k; ++i) {
            const double ve = v[Z(fLayout.elimFirst + c * k + i)];
            // A zero entry changes nothing in rest, so the unit vectors of GetRow cost at most one
            // row of one block in this loop.
            if (ve == 0.0)
                continue;
            for (int t = 0; t < u; ++t)
                rest[Z(fLayout.col[Z(first + t)])] -= values[Z(i) * Z(u) + Z(t)] * ve;
        }
    }
    std::vector<double>& x = fvWorkRest;
    x.resize(Z(qr));
    for (int r = 0; r < qr; ++r)
        x[Z(r)] = RowDot(fvSchurInverse.data() + Z(r) * Z(qr), rest, qr);
    // out may be v itself: v is read to its end before out is written.
    std::vector<double>& result = fvWorkResult;
    result.assign(Z(q), 0.0);
    for (int j = 0; j < q; ++j) {
        const int r = fLayout.restOfZ[Z(j)];
        if (r >= 0)
            result[Z(j)] = x[Z(r)];
    }
    for (int c = 0; c < blocks; ++c) {
        const int first = fLayout.blockStart[Z(c)];
        const int u = fLayout.blockStart[Z(c) + 1] - first;
        const double* values = fLayout.val.data() + Z(k) * Z(first);
        const double* inverse = fvDInverse.data() + Z(c) * Z(k) * Z(k);
        const double* ve = v.data() + Z(fLayout.elimFirst + c * k);
        for (int i = 0; i < k; ++i) {
            double value = 0.0;
            for (int t = 0; t < k; ++t)
                value += inverse[i * k + t] * ve[t];
            for (int t = 0; t < u; ++t)
                value -= values[Z(i) * Z(u) + Z(t)] * x[Z(fLayout.col[Z(first + t)])];
            result[Z(fLayout.elimFirst + c * k + i)] = value;
        }
    }
    // The swap hands over the finished vector without copying; the work vector is left with the
    // old buffer of out, which the assign of the next call overwrites.
    out.swap(result);
    return true;
}

bool GLMMEliminatedRandomInverse::ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const {
    // The leading m x m block times v[0, m): C^-1 times v padded with zeros, cut to m.
    if (m < 0 || m > GetNRows() || static_cast<int>(v.size()) < m)
        return false;
    // The padding is a separate copy, so out may be the same vector as v. The block is the leading
    // one in the caller's order when such an order is set.
    std::vector<double> padded(Z(GetNRows()), 0.0);
    std::copy(v.begin(), v.begin() + m, padded.begin());
    std::vector<double>& product = fvWorkProduct;
    if (!ComputeSV(padded, product))
        return false;
    // out only grows: a longer vector keeps its length and its entries from m on.
    if (static_cast<int>(out.size()) < m)
        out.resize(Z(m));
    std::copy(product.begin(), product.begin() + m, out.begin());
    return true;
}

double GLMMEliminatedRandomInverse::ComputeVSV(const std::vector<double>& v) const {
    std::vector<double>& product = fvWorkProduct;
    // The length of v is checked inside ComputeSV, so past this point product has as many entries
    // as v.
    if (!ComputeSV(v, product))
        return AkCommon_820::AkMV::Missing();
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i)
        sum += v[i] * product[i];
    return sum;
}

// The values are kept unscaled and fScale is applied on reading. Unlike in the inverse above,
// fLayout.val stays as given here: the cross products between a block's rows and the rest columns
// it touches.
GLMMEliminatedCrossProducts::GLMMEliminatedCrossProducts(GLMMEliminatedLayout layout, std::vector<double> blocks,
                                                         std::vector<double> restBlock, double scale)
    : fLayout(std::move(layout)), fvBlocks(std::move(blocks)), fvRestBlock(std::move(restBlock)), fScale(scale) {}

// Indices are positions in the equations; positionOf is not consulted. Two rest parameters read
// the dense block, two eliminated ones their own diagonal block, and elements between different
// blocks are 0.
double GLMMEliminatedCrossProducts::GetElem(int i, int j) const {
    const int q = fLayout.q;
    if (i < 0 || j < 0 || i >= q || j >= q)
        return AkCommon_820::AkMV::Missing();
    const int qr = fLayout.qRest;
    const int k = fLayout.block;
    const int ri = fLayout.restOfZ[Z(i)];
    const int rj = fLayout.restOfZ[Z(j)];
    if (ri >= 0 && rj >= 0)
        return fScale * fvRestBlock[Z(ri) * Z(qr) + Z(rj)];
    if (ri < 0 && rj < 0) {
        const int ei = i - fLayout.elimFirst;
        const int ej = j - fLayout.elimFirst;
        const int c = ei / k;
        if (ej / k != c)
            return 0.0;
        return fScale * fvBlocks[Z(c) * Z(k) * Z(k) + Z(ei - c * k) * Z(k) + Z(ej - c * k)];
    }
    // In the mixed case either index may be the eliminated one: e takes that one and r the rest
    // index, as the cross products are stored only once.
    const int e = (ri < 0 ? i : j) - fLayout.elimFirst;
    const int r = ri < 0 ? rj : ri;
    const int c = e / k;
    const int first = fLayout.blockStart[Z(c)];
    const int u = fLayout.blockStart[Z(c) + 1] - first;
    // Only the columns a block touches are stored, so a column not found in its list is an element
    // of 0.
    for (int t = 0; t < u; ++t) {
        if (fLayout.col[Z(first + t)] == r)
            return fScale * fLayout.val[Z(k) * Z(first) + Z(e - c * k) * Z(u) + Z(t)];
    }
    return 0.0;
}

void GLMMEliminatedCrossProducts::GetDiagonal(std::vector<double>& d) const {
    d.resize(Z(fLayout.q));
    for (int i = 0; i < fLayout.q; ++i)
        d[Z(i)] = GetElem(i, i);
}

double GLMMEliminatedCrossProducts::ComputeVSV(const std::vector<double>& v) const {
    const int q = fLayout.q;
    const int qr = fLayout.qRest;
    const int k = fLayout.block;
    const int blocks = fLayout.elimCount / k;
    if (static_cast<int>(v.size()) != q)
        return AkCommon_820::AkMV::Missing();
    std::vector<double>& rest = fvWork;
    SpreadOverRest(fLayout, v, rest);
    // A rest entry of 0 adds nothing: one super-subject's block (ComputeVSVAt) reads its own rows only.
    double sum = 0.0;
    for (int r = 0; r < qr; ++r) {
        if (rest[Z(r)] != 0.0)
            sum += rest[Z(r)] * RowDot(fvRestBlock.data() + Z(r) * Z(qr), rest, qr);
    }
    for (int c = 0; c < blocks; ++c) {
        const double* ve = v.data() + Z(fLayout.elimFirst + c * k);
        const double* block = fvBlocks.data() + Z(c) * Z(k) * Z(k);
        const int first = fLayout.blockStart[Z(c)];
        const int u = fLayout.blockStart[Z(c) + 1] - first;
        const double* values = fLayout.val.data() + Z(k) * Z(first);
        for (int i = 0; i < k; ++i) {
            if (ve[i] == 0.0)
                continue;
            double inner = 0.0;
            for (int t = 0; t < k; ++t)
                inner += block[i * k + t] * ve[t];
            double cross = 0.0;
            for (int t = 0; t < u; ++t)
                cross += values[Z(i) * Z(u) + Z(t)] * rest[Z(fLayout.col[Z(first + t)])];
            // The cross products are stored on one side only, hence the factor 2. With block value
            // 2, cross value 1, rest value 3 and v = {1, 2}, the rest gives 3 * 4 = 12 and the
            // block 1 * (2 + 2 * 2) = 6, together 18 before scaling.
            sum += ve[i] * (inner + 2.0 * cross);
        }
    }
    return fScale * sum;
}

// The quadratic form of a few positions, by spreading them into a full-length vector of zeros.
// Negative positions are passed over, so a caller with columns outside the equations has to add
// their part itself. Positions are taken as distinct: values are assigned, so a repeated one would
// keep only its last value.
double GLMMEliminatedCrossProducts::ComputeVSVAt(const std::vector<int>& positions, const std::vector<double>& v) const {
    const int q = fLayout.q;
    if (v.size() != positions.size())
        return AkCommon_820::AkMV::Missing();
    std::vector<double>& spread = fvSpread;
    if (static_cast<int>(spread.size()) != q)
        spread.assign(Z(q), 0.0);
    // Every position checked before any is spread: the spread stays 0 between calls.
    for (int position : positions) {
        if (position >= q)
            return AkCommon_820::AkMV::Missing();
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] >= 0)
            spread[Z(positions[i])] = v[i];
    }
    const double sum = ComputeVSV(spread);
    // Only the entries just written are cleared, which restores the all-zero vector the next call
    // relies on.
    for (int position : positions) {
        if (position >= 0)
            spread[Z(position)] = 0.0;
    }
    return sum;
}

GLMMEliminatedCrossProductsBlock::GLMMEliminatedCrossProductsBlock(
    std::shared_ptr<const GLMMEliminatedCrossProducts> whole, std::vector<int> positions,
    std::shared_ptr<const OutsideColumns> outside)
    : fpWhole(std::move(whole)), fvPositions(std::move(positions)), fpOutside(std::move(outside)) {}

// Uses the same kind of codes as the caller's order above: 0 or more is a position in the whole
// matrix, -1 an empty column, and -2 or less the outside column -2 - code. Without outside columns
// the last kind also reads as 0.
double GLMMEliminatedCrossProductsBlock::GetElem(int i, int j) const {
    const int n = GetNRows();
    if (fpWhole == nullptr || i < 0 || j < 0 || i >= n || j >= n)
        return AkCommon_820::AkMV::Missing();
    int pi = fvPositions[Z(i)];
    int pj = fvPositions[Z(j)];
    if (pi >= 0 && pj >= 0)
        return fpWhole->GetElem(pi, pj);
    if (pi == -1 || pj == -1 || fpOutside == nullptr)
        return 0.0;
    const OutsideColumns& outside = *fpOutside;
    // After the swap pi is an outside column in both remaining cases, so cross is always read with
    // the outside column as its row.
    if (pi >= 0)
        std::swap(pi, pj);
    const std::size_t zi = Z(-2 - pi);
    // A row of cross spans width columns, with the random parameters starting at randomFirst. With
    // width 10, randomFirst 4, pi = -3 and pj = 2, the entry is 1 * 10 + 4 + 2 = 16.
    if (pj >= 0)
        return outside.scale * outside.cross[zi * Z(outside.width) + Z(outside.randomFirst + pj)];
    const std::size_t columns = outside.cross.size() / Z(outside.width);
    return outside.scale * outside.outside[zi * columns + Z(-2 - pj)];
}

void GLMMEliminatedCrossProductsBlock::GetDiagonal(std::vector<double>& d) const {
    d.resize(fvPositions.size());
    for (int i = 0; i < GetNRows(); ++i)
        d[Z(i)] = GetElem(i, i);
}

// Adds two parts: the positions inside the equations through the whole matrix, which ignores
// negative codes, and then everything that involves an outside column.
double GLMMEliminatedCrossProductsBlock::ComputeVSV(const std::vector<double>& v) const {
    if (fpWhole == nullptr || v.size() != fvPositions.size())
        return AkCommon_820::AkMV::Missing();
    double sum = fpWhole->ComputeVSVAt(fvPositions, v);
    if (fpOutside == nullptr)
        return sum;
    // The outside columns against the equations' columns (twice) and against each other.
    const OutsideColumns& outside = *fpOutside;
    const std::size_t columns = outside.cross.size() / Z(outside.width);
    double extra = 0.0;
    for (std::size_t i = 0; i < fvPositions.size(); ++i) {
        // Pairs with both columns in the equations are already in sum, so only outside columns
        // lead the outer loop.
        if (fvPositions[i] > -2 || v[i] == 0.0)
            continue;
        const std::size_t zi = Z(-2 - fvPositions[i]);
        const double* cross = outside.cross.data() + zi * Z(outside.width) + Z(outside.randomFirst);
        const double* own = outside.outside.data() + zi * columns;
        double inner = 0.0;
        for (std::size_t j = 0; j < fvPositions.size(); ++j) {
            const int pj = fvPositions[j];
            // A pair of an outside column and an equation column is met once, from the outside
            // column, and so counts twice. A pair of two outside columns is met from both ends and
            // so takes no factor.
            if (pj >= 0)
                inner += 2.0 * cross[pj] * v[j];
            else if (pj <= -2)
                inner += own[-2 - pj] * v[j];
        }
        extra += v[i] * inner;
    }
    // The outside part has its own scale, while sum already includes the scale of the whole
    // matrix.
    return sum + outside.scale * extra;
}

} // namespace AkGLMM_800
