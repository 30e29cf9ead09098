#include "statbase/matrix/AkDiagMatrix.h"

#include "matrix/AkDiagMatrixHelpers.h"
#include "matrix/IAkSymMatrixUtil.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using symkinds::PrepareTarget;

using diaghelpers::DiagValues;
using diaghelpers::Index;
using diaghelpers::PutRect;
using diaghelpers::Shape;
using diaghelpers::U;

namespace {

std::string RowLabel(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d", i);
    return std::string("row ") + buf + ": ";
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction, copying and sizing

AkDiagMatrix::AkDiagMatrix() : fiN(0) {}

AkDiagMatrix::AkDiagMatrix(int n, bool zero) : fiN(n < 0 ? 0 : n) {
    if (ResizeNRows(fvValues, fiN) && zero)
        std::fill(fvValues.begin(), fvValues.end(), 0.0);
}

AkDiagMatrix::AkDiagMatrix(const std::vector<double>& v) : fiN(static_cast<int>(v.size())) {
    if (ResizeNRows(fvValues, fiN))
        std::copy(v.begin(), v.end(), fvValues.begin());
}

AkDiagMatrix::AkDiagMatrix(const AkDiagMatrix& other) : IAkSymMatrix(other), fiN(other.fiN) {
    if (ResizeNRows(fvValues, fiN))
        std::copy(other.fvValues.begin(), other.fvValues.end(), fvValues.begin());
}

AkDiagMatrix& AkDiagMatrix::operator=(const AkDiagMatrix& other) {
    if (this == &other)
        return *this;
    fiN = other.fiN;
    if (ResizeNRows(fvValues, fiN))
        std::copy(other.fvValues.begin(), other.fvValues.end(), fvValues.begin());
    return *this;
}

AkDiagMatrix::~AkDiagMatrix() = default;

bool AkDiagMatrix::ResizeNRows(std::vector<double>& values, int& nRows) {
    if (nRows > 0) {
        try {
            values.resize(U(nRows), 0.0);
        } catch (const std::bad_alloc&) {
            nRows = -1;
        } catch (const std::length_error&) {
            nRows = -1;
        }
    }
    if (nRows <= 0)
        std::vector<double>().swap(values);
    return nRows >= 0;
}

bool AkDiagMatrix::ReplaceDiagonal(const std::vector<double>& v) {
    if (v.empty())
        return false;
    const bool ok = Resize(static_cast<int>(v.size()));
    if (ok)
        std::copy(v.begin(), v.end(), fvValues.begin());
    return ok;
}

bool AkDiagMatrix::IsValidMatrix() const {
    return fiN >= 0 && fvValues.size() == U(fiN);
}

bool AkDiagMatrix::Resize(int k) {
    fiN = k < 0 ? 0 : k;
    return ResizeNRows(fvValues, fiN);
}

bool AkDiagMatrix::SetNRows(int k, bool zero) {
    const bool ok = Resize(k);
    if (ok && zero)
        Clear();
    return ok;
}

// ---------------------------------------------------------------------------------------
// Element, row and diagonal access

void AkDiagMatrix::GetDiagonal(std::vector<double>& d) const {
    if (d.size() != U(fiN))
        d.resize(U(fiN));
    std::copy(fvValues.begin(), fvValues.end(), d.begin());
}

bool AkDiagMatrix::GetRow(int i, std::vector<double>& row) const {
    if (i < 0 || i >= fiN)
        return false;
    row.assign(U(fiN), 0.0);
    row[U(i)] = fvValues[U(i)];
    return true;
}

bool AkDiagMatrix::PutRow(int i, const std::vector<double>& row) {
    if (i < 0 || i >= fiN || row.size() < U(fiN))
        return false;
    for (int k = 0; k < fiN; ++k) {
        if (k != i && !(row[U(k)] == 0.0))
            return false;
    }
    fvValues[U(i)] = row[U(i)];
    return true;
}

bool AkDiagMatrix::SetElem(int i, int j, double x) {
    if (i != j)
        return false;
    fvValues[U(i)] = x;
    return true;
}

bool AkDiagMatrix::SetRowColToConst(int i, double x) {
    if (i < 0 || i >= fiN)
        return false;
    fvValues[U(i)] = x;
    return true;
}

bool AkDiagMatrix::ZeroOut(int i) {
    return SetRowColToConst(i, 0.0);
}

void AkDiagMatrix::ZeroOutNonDiag(double) {}

void AkDiagMatrix::GetNCheckDiagonal(std::vector<double>& ref, double ratio, double fill) const {
    if (ref.size() != U(fiN))
        ref.resize(U(fiN));
    for (int i = 0; i < fiN; ++i) {
        const double d = fvValues[U(i)];
        ref[U(i)] = d >= ratio ? d : fill;
    }
}

void AkDiagMatrix::MaxMinDiag(double& max, double& min) const {
    if (fiN <= 0)
        return;
    double hi = -DBL_MAX, lo = DBL_MAX;
    for (double d : fvValues) {
        if (d > hi)
            hi = d;
        if (d < lo)
            lo = d;
    }
    max = hi;
    min = lo;
}

void AkDiagMatrix::MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff, double& minOff) const {
    maxOff = 0.0;
    minOff = 0.0;
    MaxMinDiag(maxDiag, minDiag);
}

bool AkDiagMatrix::IsZeroRow(int i, const AkBitSet& set) const {
    if (fiN == 0 || set.Size() == 0 || i < 0 || i >= fiN)
        return false;
    if (!set.IsIn(i))
        return true;
    return fvValues[U(i)] == 0.0;
}

bool AkDiagMatrix::IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a, bool check) const {
    if (check) {
        if (i < 0 || i >= fiN || m < 1 || m > fiN || start < 0 ||
            static_cast<int64_t>(start) + m > static_cast<int64_t>(v.size()))
            return false;
    }
    if (i < m)
        v[U(start + i)] += a * fvValues[U(i)];
    return true;
}

// ---------------------------------------------------------------------------------------
// Scalar operations

void AkDiagMatrix::Clear() {
    std::fill(fvValues.begin(), fvValues.end(), 0.0);
}

void AkDiagMatrix::AddToDiagonal(double a) {
    for (double& d : fvValues)
        d += a;
}

void AkDiagMatrix::ChangeSign() {
    for (double& d : fvValues)
        d = -d;
}

void AkDiagMatrix::MultiplyByNumber(double a) {
    for (double& d : fvValues)
        d *= a;
}

bool AkDiagMatrix::ComputeAXpY(double a, const IAkSymMatrix& x) {
    if (x.GetNRows() != fiN || x.GetType() != 1)
        return false;
    if (a == 0.0)
        return true;
    const std::vector<double>& xv = DiagValues(x);
    for (int i = 0; i < fiN; ++i)
        fvValues[U(i)] += a * xv[U(i)];
    return true;
}

double AkDiagMatrix::Trace() const {
    double t = 0.0;
    for (double d : fvValues)
        t += d;
    return t;
}

// ---------------------------------------------------------------------------------------
// Factorization, inversion, solving and the determinant

int AkDiagMatrix::CholInverse(const std::vector<double>&, double tol, IAkSymMatrix& inv) const {
    if (!PrepareTarget(inv, fiN))
        return -1;
    int count = 0;
    for (int i = 0; i < fiN; ++i) {
        const double d = fvValues[U(i)];
        if (d > tol) {
            inv.SetElem(i, i, 1.0 / d);
            ++count;
        }
    }
    return count;
}

int AkDiagMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                              AkBitSet& kept) const {
    const int count = CholInverse(ref, tol, inv);
    if (count < 0)
        return count;
    if (kept.Size() < fiN)
        kept.Resize(fiN, false);
    for (int i = 0; i < fiN; ++i)
        kept.Set(i, fvValues[U(i)] > tol);
    return count;
}

int AkDiagMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                              double& minPivot) const {
    if (fiN <= 0)
        return -1;
    double lo = fvValues[0];
    for (double d : fvValues) {
        if (d < lo)
            lo = d;
    }
    minPivot = lo;
    if (lo < 0.0) {
        minPivot = AkMV::Missing();
        return -1;
    }
    return CholInverse(ref, tol, inv);
}

bool AkDiagMatrix::ComputeDeterminant(double, double* det) const {
    if (fiN <= 0)
        return false;
    double m = 1.0, e = 0.0;
    for (double d : fvValues) {
        m *= d;
        if (m == 0.0) {
            det[0] = 0.0;
            det[1] = 0.0;
            return true;
        }
        symkinds::NormalizeDet(m, e);
    }
    det[0] = m;
    det[1] = e;
    return true;
}

int AkDiagMatrix::LTChol(const std::vector<double>& ref, double tol, bool check) {
    if (check) {
        if (tol < 0.0 || ref.size() < U(fiN))
            return -1;
        for (int i = 0; i < fiN; ++i) {
            const double r = ref[U(i)];
            if (r < 0.0 || std::isnan(r))
                return -1;
        }
    }
    int count = 0;
    for (int i = 0; i < fiN; ++i) {
        double& d = fvValues[U(i)];
        // Accepted only when strictly above the threshold (NaN is refused).
        if (d > ref[U(i)] * tol) {
            d = std::sqrt(d);
        } else {
            d = 0.0;
            ++count;
        }
    }
    return count;
}

int AkDiagMatrix::LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) {
    if (check) {
        if (tol < 0.0 || ref.size() < U(fiN))
            return -1;
        for (int i = 0; i < fiN; ++i) {
            const double r = ref[U(i)];
            if (r < 0.0 || std::isnan(r))
                return -1;
        }
    }
    if (kept.Size() < fiN)
        kept.Resize(fiN, false);
    else
        kept.Clear();
    int count = 0;
    for (int i = 0; i < fiN; ++i) {
        double& d = fvValues[U(i)];
        if (d > ref[U(i)] * tol) {
            d = std::sqrt(d);
            kept.Set(i, true);
        } else {
            d = 0.0;
            ++count;
        }
    }
    return count;
}

int AkDiagMatrix::LTChol(double tol, double& minPivot, bool check) {
    minPivot = AkMV::Missing();
    std::vector<double> ref;
    GetNCheckDiagonal(ref, tol, 1.0);
    const int r = LTChol(ref, tol, check);
    if (r >= 0 && fiN > 0) {
        double lo = fvValues[0];
        for (double d : fvValues) {
            if (d < lo)
                lo = d;
        }
        minPivot = lo;
    }
    return r;
}

int AkDiagMatrix::LTDetInverse(double* det, int job) {
    int zeros = 0;
    for (double d : fvValues) {
        if (d == 0.0)
            ++zeros;
    }
    if (job % 10 != 0) {
        if (zeros > 0) {
            det[0] = 0.0;
            det[1] = 0.0;
        } else {
            double m = 1.0, e = 0.0;
            for (double d : fvValues) {
                m *= d;
                symkinds::NormalizeDet(m, e);
            }
            det[0] = m;
            det[1] = e;
        }
    }
    if (job / 10 != 0)
        LTInverse();
    return zeros;
}

bool AkDiagMatrix::LTInverse() {
    for (double& d : fvValues) {
        if (d != 0.0)
            d = 1.0 / d;
    }
    return true;
}

void AkDiagMatrix::LTLLTrans() {
    for (double& d : fvValues)
        d *= d;
}

void AkDiagMatrix::LTLTransL() {
    LTLLTrans();
}

int AkDiagMatrix::LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) {
    if (!(tol > 0.0) || b.size() < U(fiN))
        return -1;
    if (x.size() != U(fiN))
        x.resize(U(fiN));
    int count = 0;
    for (int i = 0; i < fiN; ++i) {
        const double d = fvValues[U(i)];
        if (d < 0.0)
            return -1;
        if (d > tol) {
            x[U(i)] = b[U(i)] / d;
        } else {
            // A refused pivot gives the component 0, as the other kinds' solvers do.
            x[U(i)] = 0.0;
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Products with symmetric operands

double AkDiagMatrix::ComputeDotProduct2Rows(int i, int j) const {
    if (i < 0 || i >= fiN || j < 0 || j >= fiN)
        return AkMV::Missing();
    if (i != j)
        return 0.0;
    const double d = fvValues[U(i)];
    return d * d;
}

bool AkDiagMatrix::ComputeGMGNG(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out,
                                std::vector<double>&) const {
    if (g.GetNRows() != fiN || n.GetNRows() != fiN || g.GetType() != 1 || n.GetType() != 1)
        return false;
    if (fiN < 1)
        return PrepareTarget(out, 0);
    if (!PrepareTarget(out, fiN))
        return false;
    const std::vector<double>& gv = DiagValues(g);
    const std::vector<double>& nv = DiagValues(n);
    for (int i = 0; i < fiN; ++i) {
        const double d = fvValues[U(i)];
        out.SetElem(i, i, 2.0 * d * d * d * gv[U(i)] * nv[U(i)]);
    }
    return true;
}

double AkDiagMatrix::ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const {
    if (i < 0 || i >= fiN || j < 0 || j >= fiN || m.GetNRows() != fiN)
        return AkMV::Missing();
    return fvValues[U(i)] * m.GetElem(j, i);
}

void AkDiagMatrix::ComputeSTransS(IAkSymMatrix& out) const {
    if (!PrepareTarget(out, fiN))
        return;
    for (int i = 0; i < fiN; ++i) {
        const double d = fvValues[U(i)];
        out.SetElem(i, i, d * d);
    }
}

// ---------------------------------------------------------------------------------------
// Products with vectors

bool AkDiagMatrix::ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const {
    if (v.size() != U(fiN))
        return false;
    if (out.size() != U(fiN))
        out.resize(U(fiN));
    for (int i = 0; i < fiN; ++i)
        out[U(i)] = v[U(i)] * fvValues[U(i)];
    return true;
}

bool AkDiagMatrix::ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                                  std::vector<double>& out) const {
    if (idx.empty() || idx.size() != val.size() || idx.back() >= fiN)
        return false;
    out.assign(U(fiN), 0.0);
    for (std::size_t t = 0; t < idx.size(); ++t) {
        const int k = idx[t];
        out[U(k)] = val[t] * fvValues[U(k)];
    }
    return true;
}

bool AkDiagMatrix::ComputeLV(const std::vector<double>& v, std::vector<double>& out) const {
    return ComputeLTransV(v, out);
}

bool AkDiagMatrix::ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                             std::vector<double>& out) const {
    return ComputeLTransV(idx, val, out);
}

// The matrix and its triangular factor are stored alike (one value per row), so S v and L' v
// are the same product with the stored values.
bool AkDiagMatrix::ComputeSV(const std::vector<double>& v, std::vector<double>& out) const {
    return ComputeLTransV(v, out);
}

bool AkDiagMatrix::ComputeSV(int k, const std::vector<double>& v, std::vector<double>& out) const {
    if (k < 0 || U(k) > v.size() || k > fiN)
        return false;
    if (out.size() < U(k))
        out.resize(U(k));
    for (int i = 0; i < k; ++i)
        out[U(i)] = fvValues[U(i)] * v[U(i)];
    return true;
}

double AkDiagMatrix::ComputeVSV(const std::vector<double>& v) const {
    return ComputeVSW(v, v);
}

double AkDiagMatrix::ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const {
    if (v.size() != U(fiN) || w.size() != U(fiN))
        return AkMV::Missing();
    double s = 0.0;
    for (int k = 0; k < fiN; ++k)
        s += v[U(k)] * fvValues[U(k)] * w[U(k)];
    return s;
}

double AkDiagMatrix::ComputeVSW(const double* v, int vstride, const double* w, int wstride) const {
    double s = 0.0;
    for (int k = 0; k < fiN; ++k)
        s += v[static_cast<Index>(k) * vstride] * fvValues[U(k)] * w[static_cast<Index>(k) * wstride];
    return s;
}

double AkDiagMatrix::ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w,
                                     int q) const {
    if (p < 0 || v.size() < U(p) || q < 0 || w.size() != U(q))
        return AkMV::Missing();
    return ComputeVSWParts(v.data(), p, w.data(), q);
}

double AkDiagMatrix::ComputeVSWParts(const double* v, int p, const double* w, int q) const {
    const int m = std::min(fiN, std::min(p, q));
    double s = 0.0;
    for (int k = 0; k < m; ++k)
        s += v[k] * fvValues[U(k)] * w[k];
    return s;
}

double AkDiagMatrix::ComputeRVD(int i, const std::vector<double>& r, int stride) const {
    if (static_cast<int64_t>(r.size()) < static_cast<int64_t>(fiN) * stride)
        return AkMV::Missing();
    return ComputeRVD(i, r.data(), stride);
}

double AkDiagMatrix::ComputeRVD(int i, const double* r, int stride) const {
    if (i < 0 || i >= fiN)
        return AkMV::Missing();
    return fvValues[U(i)] * r[static_cast<Index>(i) * stride];
}

double AkDiagMatrix::ComputeRVD(int i, const IAkRectMatrix& r, int row, int stride) const {
    if (i < 0 || i >= fiN)
        return AkMV::Missing();
    return fvValues[U(i)] * r.GetElem(row, i * stride);
}

double AkDiagMatrix::ComputeRTransVD(int i, const IAkRectMatrix& r, int col, int stride) const {
    if (i < 0 || i >= fiN)
        return AkMV::Missing();
    return fvValues[U(i)] * r.GetElem(i * stride, col);
}

// ---------------------------------------------------------------------------------------
// Products with rectangular operands

bool AkDiagMatrix::ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    if (r.GetNCols() != fiN)
        return false;
    const int rows = r.GetNRows();
    if (!Shape(out, rows, fiN))
        return false;
    if (r.GetMatrixType() == 0 && out.GetMatrixType() == 0) {
        const double* rp = static_cast<const AkRectMatrix&>(r).AsVectorConst().data();
        double* op = static_cast<AkRectMatrix&>(out).AsVector().data();
        for (Index k = 0, i = 0; i < rows; ++i)
            for (int c = 0; c < fiN; ++c, ++k)
                op[k] = fvValues[U(c)] * rp[k];
        return true;
    }
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < fiN; ++c)
            if (!PutRect(out, i, c, fvValues[U(c)] * r.GetElem(i, c)))
                return false;
    return true;
}

bool AkDiagMatrix::ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    if (r.GetNRows() != fiN || out.GetMatrixType() != 0)
        return false;
    const int cols = r.GetNCols();
    if (!Shape(out, cols, fiN))
        return false;
    double* op = static_cast<AkRectMatrix&>(out).AsVector().data();
    for (int i = 0; i < cols; ++i)
        for (int c = 0; c < fiN; ++c)
            op[static_cast<Index>(i) * fiN + c] = fvValues[U(c)] * r.GetElem(c, i);
    return true;
}

bool AkDiagMatrix::ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                                   std::vector<double>& out) const {
    if (r.GetNRows() != fiN || v.size() != U(fiN))
        return false;
    const int cols = r.GetNCols();
    if (out.size() != U(cols))
        out.resize(U(cols));
    for (int i = 0; i < cols; ++i) {
        double s = 0.0;
        for (int k = 0; k < fiN; ++k)
            s += v[U(k)] * fvValues[U(k)] * r.GetElem(k, i);
        out[U(i)] = s;
    }
    return true;
}

double AkDiagMatrix::ComputeVSV(const IAkRectMatrix& r, int row) const {
    if (r.GetNCols() != fiN || row < 0 || row >= r.GetNRows())
        return AkMV::Missing();
    double s = 0.0;
    for (int k = 0; k < fiN; ++k) {
        const double x = r.GetElem(row, k);
        s += x * x * fvValues[U(k)];
    }
    return s;
}

bool AkDiagMatrix::ComputeLTransR(const AkRectMatrix& r, AkRectMatrix& out, int b) const {
    const int64_t rows = static_cast<int64_t>(fiN) * b;
    if (b < 0 || r.GetNRows() != rows)
        return false;
    const int cols = r.GetNCols();
    if (out.GetNRows() == rows && out.GetNCols() == cols)
        out.Clear();
    else if (!out.SetNRowsCols(static_cast<int>(rows), cols, true))
        return false;
    const double* rp = r.AsVectorConst().data();
    double* op = out.AsVector().data();
    for (int blk = 0; blk < b; ++blk) {
        for (int i = 0; i < fiN; ++i) {
            const Index row = static_cast<Index>(i + blk * fiN) * cols;
            const double d = fvValues[U(i)];
            for (int c = 0; c < cols; ++c)
                op[row + c] = rp[row + c] * d;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Extraction

void AkDiagMatrix::ExtractFirstNRows(IAkSymMatrix& out) const {
    if (fiN < 2) {
        PrepareTarget(out, 0);
        return;
    }
    if (!PrepareTarget(out, fiN - 1))
        return;
    for (int i = 0; i < fiN - 1; ++i)
        out.SetElem(i, i, fvValues[U(i)]);
}

bool AkDiagMatrix::ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const {
    if (idx.size() > U(fiN))
        return false;
    for (std::size_t k = 0; k < idx.size(); ++k) {
        if (idx[k] < 0 || idx[k] >= fiN || (k > 0 && idx[k] <= idx[k - 1]))
            return false;
    }
    const int k = static_cast<int>(idx.size());
    if (!out.SetNRows(k, true) || out.GetNRows() != k)
        return false;
    for (int p = 0; p < k; ++p)
        out.SetElem(p, p, fvValues[U(idx[U(p)])]);
    return true;
}

// ---------------------------------------------------------------------------------------
// Diagnostic dumps

void AkDiagMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "AkDiagMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", fiN);
    AkDisplay_820::DisplayI("Number of columns", fiN);
    std::vector<double> row;
    for (int i = 0; i < fiN; ++i) {
        GetRow(i, row);
        AkDisplay_820::DisplayDA(RowLabel(i), row.data(), i + 1, false);
    }
}

void AkDiagMatrix::DisplayF() const {
    AkDisplay_820::DisplayText(1, "AkDiagMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", fiN);
    AkDisplay_820::DisplayI("Number of columns", fiN);
    std::vector<double> row;
    for (int i = 0; i < fiN; ++i) {
        GetRow(i, row);
        AkDisplay_820::DisplayDA(RowLabel(i), row.data(), fiN, true);
    }
}

} // namespace ReVero_820
