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

GLMMEliminatedRandomInverse::GLMMEliminatedRandomInverse(GLMMEliminatedLayout layout, std::vector<double> d,
                                                         std::vector<double> schurInverse)
    : fLayout(std::move(layout)), fvD(std::move(d)), fvSchurInverse(std::move(schurInverse)) {
    // The rows hold N: M = D^-1 N.
    for (int i = 0; i < fLayout.elimCount; ++i)
        for (int a = fLayout.rowStart[Z(i)]; a < fLayout.rowStart[Z(i) + 1]; ++a)
            fLayout.val[Z(a)] /= fvD[Z(i)];
}

double GLMMEliminatedRandomInverse::CrossEntry(int i, int r) const {
    const int qr = fLayout.qRest;
    double sum = 0.0;
    for (int a = fLayout.rowStart[Z(i)]; a < fLayout.rowStart[Z(i) + 1]; ++a)
        sum += fLayout.val[Z(a)] * fvSchurInverse[Z(fLayout.col[Z(a)]) * Z(qr) + Z(r)];
    return sum;
}

double GLMMEliminatedRandomInverse::GetElem(int i, int j) const {
    const int q = fLayout.q;
    if (i < 0 || j < 0 || i >= q || j >= q)
        return AkCommon_820::AkMV::Missing();
    const int qr = fLayout.qRest;
    const int ri = fLayout.restOfZ[Z(i)];
    const int rj = fLayout.restOfZ[Z(j)];
    if (ri >= 0 && rj >= 0)
        return fvSchurInverse[Z(ri) * Z(qr) + Z(rj)];
    if (ri >= 0)
        return -CrossEntry(j - fLayout.elimFirst, ri);
    if (rj >= 0)
        return -CrossEntry(i - fLayout.elimFirst, rj);
    // Both in the eliminated span: [i = j] / d_i + m_i' S^-1 m_j.
    const int ei = i - fLayout.elimFirst;
    const int ej = j - fLayout.elimFirst;
    double v = ei == ej ? 1.0 / fvD[Z(ei)] : 0.0;
    for (int a = fLayout.rowStart[Z(ei)]; a < fLayout.rowStart[Z(ei) + 1]; ++a) {
        const double* row = fvSchurInverse.data() + Z(fLayout.col[Z(a)]) * Z(qr);
        double inner = 0.0;
        for (int b = fLayout.rowStart[Z(ej)]; b < fLayout.rowStart[Z(ej) + 1]; ++b)
            inner += fLayout.val[Z(b)] * row[fLayout.col[Z(b)]];
        v += fLayout.val[Z(a)] * inner;
    }
    return v;
}

void GLMMEliminatedRandomInverse::GetDiagonal(std::vector<double>& d) const {
    d.resize(Z(fLayout.q));
    for (int i = 0; i < fLayout.q; ++i)
        d[Z(i)] = GetElem(i, i);
}

bool GLMMEliminatedRandomInverse::GetRow(int i, std::vector<double>& row) const {
    if (i < 0 || i >= fLayout.q)
        return false;
    std::vector<double> unit(Z(fLayout.q), 0.0);
    unit[Z(i)] = 1.0;
    return ComputeSV(unit, row);
}

bool GLMMEliminatedRandomInverse::ComputeSV(const std::vector<double>& v, std::vector<double>& out) const {
    // x_rest = S^-1 (v_rest - M' v_E), x_E = D^-1 v_E - M x_rest.
    const int q = fLayout.q;
    const int qr = fLayout.qRest;
    if (static_cast<int>(v.size()) != q)
        return false;
    std::vector<double>& rest = fvWork;
    SpreadOverRest(fLayout, v, rest);
    for (int i = 0; i < fLayout.elimCount; ++i) {
        const double ve = v[Z(fLayout.elimFirst + i)];
        if (ve == 0.0)
            continue;
        for (int a = fLayout.rowStart[Z(i)]; a < fLayout.rowStart[Z(i) + 1]; ++a)
            rest[Z(fLayout.col[Z(a)])] -= fLayout.val[Z(a)] * ve;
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
    for (int i = 0; i < fLayout.elimCount; ++i) {
        double value = v[Z(fLayout.elimFirst + i)] / fvD[Z(i)];
        for (int a = fLayout.rowStart[Z(i)]; a < fLayout.rowStart[Z(i) + 1]; ++a)
            value -= fLayout.val[Z(a)] * x[Z(fLayout.col[Z(a)])];
        result[Z(fLayout.elimFirst + i)] = value;
    }
    out.swap(result);
    return true;
}

bool GLMMEliminatedRandomInverse::ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const {
    // The leading m x m block times v[0, m): C^-1 times v padded with zeros, cut to m.
    if (m < 0 || m > fLayout.q || static_cast<int>(v.size()) < m)
        return false;
    std::vector<double> padded(Z(fLayout.q), 0.0);
    std::copy(v.begin(), v.begin() + m, padded.begin());
    std::vector<double>& product = fvWorkProduct;
    if (!ComputeSV(padded, product))
        return false;
    if (static_cast<int>(out.size()) < m)
        out.resize(Z(m));
    std::copy(product.begin(), product.begin() + m, out.begin());
    return true;
}

double GLMMEliminatedRandomInverse::ComputeVSV(const std::vector<double>& v) const {
    std::vector<double>& product = fvWorkProduct;
    if (!ComputeSV(v, product))
        return AkCommon_820::AkMV::Missing();
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i)
        sum += v[i] * product[i];
    return sum;
}

GLMMEliminatedCrossProducts::GLMMEliminatedCrossProducts(GLMMEliminatedLayout layout, std::vector<double> diagonal,
                                                         std::vector<double> restBlock, double scale)
    : fLayout(std::move(layout)), fvDiagonal(std::move(diagonal)), fvRestBlock(std::move(restBlock)), fScale(scale) {}

double GLMMEliminatedCrossProducts::GetElem(int i, int j) const {
    const int q = fLayout.q;
    if (i < 0 || j < 0 || i >= q || j >= q)
        return AkCommon_820::AkMV::Missing();
    const int qr = fLayout.qRest;
    const int ri = fLayout.restOfZ[Z(i)];
    const int rj = fLayout.restOfZ[Z(j)];
    if (ri >= 0 && rj >= 0)
        return fScale * fvRestBlock[Z(ri) * Z(qr) + Z(rj)];
    if (ri < 0 && rj < 0)
        return i == j ? fScale * fvDiagonal[Z(i - fLayout.elimFirst)] : 0.0;
    const int e = (ri < 0 ? i : j) - fLayout.elimFirst;
    const int r = ri < 0 ? rj : ri;
    for (int a = fLayout.rowStart[Z(e)]; a < fLayout.rowStart[Z(e) + 1]; ++a) {
        if (fLayout.col[Z(a)] == r)
            return fScale * fLayout.val[Z(a)];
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
    if (static_cast<int>(v.size()) != q)
        return AkCommon_820::AkMV::Missing();
    std::vector<double>& rest = fvWork;
    SpreadOverRest(fLayout, v, rest);
    double sum = 0.0;
    for (int r = 0; r < qr; ++r)
        sum += rest[Z(r)] * RowDot(fvRestBlock.data() + Z(r) * Z(qr), rest, qr);
    for (int i = 0; i < fLayout.elimCount; ++i) {
        const double ve = v[Z(fLayout.elimFirst + i)];
        if (ve == 0.0)
            continue;
        double cross = 0.0;
        for (int a = fLayout.rowStart[Z(i)]; a < fLayout.rowStart[Z(i) + 1]; ++a)
            cross += fLayout.val[Z(a)] * rest[Z(fLayout.col[Z(a)])];
        sum += ve * (fvDiagonal[Z(i)] * ve + 2.0 * cross);
    }
    return fScale * sum;
}

} // namespace AkGLMM_800
