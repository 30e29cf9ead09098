#ifndef STATBASE_AKSYMMATRIX_H
#define STATBASE_AKSYMMATRIX_H

#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ReVero_820 {

class AkRectMatrix;
class AkSparseRectMatrix;
class AkSymBlockDiagMatrix;

// The dense symmetric matrix: the lower triangle packed by rows, element (i, j) with i >= j
// at i(i+1)/2 + j (the same memory as an upper triangle packed by columns). Row i is the
// consecutive run (i, 0..i) followed by the increasing-increment walk down column i.
// A value type, copied deeply. nRows == -1 marks a matrix whose storage could not be
// allocated. Element accessors and raw-array forms do not check their indices.
class AkSymMatrix : public IAkSymMatrix {
public:
    AkSymMatrix();
    AkSymMatrix(int n, bool zero);
    AkSymMatrix(int nBlocks, int blockSize, bool zero);
    AkSymMatrix(const AkSymMatrix& other);
    AkSymMatrix& operator=(const AkSymMatrix& other);
    ~AkSymMatrix() override;

    // Packed position of (i, j), i >= j, computed in 64 bits.
    static std::size_t PackedIndex(int i, int j) {
        return static_cast<std::size_t>(static_cast<int64_t>(i) * (static_cast<int64_t>(i) + 1) / 2 + j);
    }
    // Number of packed elements of order n.
    static std::size_t PackedSize(int n) {
        return n > 0 ? static_cast<std::size_t>(static_cast<int64_t>(n) * (static_cast<int64_t>(n) + 1) / 2) : 0;
    }
    // dst becomes a copy of src; false (dst untouched) when the copy cannot be allocated.
    static bool ResizeNCopy(std::vector<double>& dst, const std::vector<double>& src);
    // Sizes the storage for nRows rows (contents kept, new elements 0); on an allocation
    // failure nRows becomes -1 and the storage is emptied. True when nRows >= 0 afterwards.
    static bool ResizeNRows(std::vector<double>& data, int& nRows);

    // ---- IAkSymMatrix, in the interface's order ----
    int GetType() const override { return 0; }
    int GetNRows() const override { return nRows; }
    bool IsValidMatrix() const override { return nRows >= 0; }
    double GetElem(int i, int j) const override {
        return i >= j ? data[PackedIndex(i, j)] : data[PackedIndex(j, i)];
    }
    void GetDiagonal(std::vector<double>& d) const override;
    bool GetRow(int i, std::vector<double>& row) const override;
    void AddToDiagonal(double a) override;
    void ChangeSign() override;
    int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv) const override;
    int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                    AkBitSet& kept) const override;
    int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                    double& minPivot) const override;
    void Clear() override;
    bool ComputeAXpY(double a, const IAkSymMatrix& x) override;
    bool ComputeDeterminant(double tol, double* det) const override;
    double ComputeDotProduct2Rows(int i, int j) const override;
    bool ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const override;
    bool ComputeGMGNG(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out,
                      std::vector<double>& work) const override;
    bool ComputeMGN(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out) const override;
    bool ComputeGSG(const IAkSymMatrix& s, IAkSymMatrix& out) const override;
    bool ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const override;
    bool ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const override;
    bool ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const override;
    bool ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                        std::vector<double>& out) const override;
    bool ComputeLV(const std::vector<double>& v, std::vector<double>& out) const override;
    bool ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                   std::vector<double>& out) const override;
    double ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const override;
    double ComputeRowDotProductS(int i, const std::vector<double>& packed, int j) const override;
    bool ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const override;
    bool ComputeRSRTrans(const IAkRectMatrix& r, IAkSymMatrix& out) const override;
    bool ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const override;
    bool ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const override;
    bool ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                         std::vector<double>& out) const override;
    double ComputeRVD(int i, const std::vector<double>& r, int stride) const override;
    double ComputeRVD(int i, const double* r, int stride) const override;
    bool ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const override;
    void ComputeSTransS(IAkSymMatrix& out) const override;
    bool ComputeSV(const std::vector<double>& v, std::vector<double>& out) const override;
    bool ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const override;
    double ComputeVSV(const std::vector<double>& v) const override;
    double ComputeVSV(const IAkRectMatrix& r, int row) const override;
    double ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const override;
    double ComputeVSW(const double* v, int vstride, const double* w, int wstride) const override;
    double ComputeVSW(const std::vector<double>& packed, int m, int a, int b) const override;
    double ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w,
                           int q) const override;
    double ComputeVSWParts(const double* v, int p, const double* w, int q) const override;
    void ExtractFirstNRows(IAkSymMatrix& out) const override;
    bool ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const override;
    // ref = the diagonal, every entry raised to at least ratio * max(0, largest diagonal
    // element). The third argument is not used by this kind.
    void GetNCheckDiagonal(std::vector<double>& ref, double ratio, double fill) const override;
    bool IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a,
                      bool check) const override;
    bool IsZeroRow(int i, const AkBitSet& set) const override;
    int LTChol(const std::vector<double>& ref, double tol, bool check) override;
    int LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) override;
    int LTChol(double tol, double& minPivot, bool check) override;
    int LTDetInverse(double* det, int job) override;
    bool LTInverse() override;
    void LTLLTrans() override;
    void LTLTransL() override;
    int LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) override;
    void MaxMinDiag(double& max, double& min) const override;
    void MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff,
                           double& minOff) const override;
    void MultiplyByNumber(double a) override;
    bool PutRow(int i, const std::vector<double>& row) override;
    bool Resize(int n) override;
    bool SetElem(int i, int j, double x) override {
        if (i >= j)
            data[PackedIndex(i, j)] = x;
        else
            data[PackedIndex(j, i)] = x;
        return true;
    }
    bool SetNRows(int n, bool zero) override;
    bool SetRowColToConst(int i, double x) override;
    double Trace() const override;
    double TraceOfProduct(const IAkSymMatrix& m) const override;
    double TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const override;
    bool ZeroOut(int i) override;
    void ZeroOutNonDiag(double ratio) override;
    void Display() const override;
    void DisplayF() const override;

    // The one virtual operation this kind adds: off-diagonal elements >= 1 become 1 - a and
    // those <= -1 become -(1 - a). False (nothing changed) unless 0 <= a < 1.
    virtual bool AdjustOffDiagCorr(double a);

    // ---- sizing and block layout ----
    bool SetNBlocks(int b);
    int GetNBlocks() const { return nBlocks; }
    int GetBlockSize() const { return blockSize; }
    void SetData(const AkSymMatrix& m);
    // Copies the leading k x k block of m.
    bool ReplaceFirstRows(const AkSymMatrix& m, int k);
    // Removes row and column k.
    bool DeleteOneRow(int k);
    std::vector<double>& AsVector() { return data; }
    const std::vector<double>& AsVectorConst() const { return data; }

    // ---- element access (indices not checked, except the packed-position form) ----
    double GetElem(int bi, int bj, int i, int j) const {
        return GetElem(blockSize * bi + i, blockSize * bj + j);
    }
    bool SetElem(int k, double x);

    // ---- rows, columns and the diagonal ----
    bool GetPCol(int row, int first, int last, std::vector<double>& out, int step) const;
    bool ExtractPartOfLastRow(int first, int m, std::vector<double>& out) const;
    bool CopyRowToRColumn(int i, AkRectMatrix& r, int col, int m) const;
    void GetNCheckDiagonalOld(std::vector<double>& ref, double threshold, double replacement) const;

    // ---- scalar operations and zeroing rules ----
    bool AddToDiagonalPart(int first, int count, double a);
    bool ZeroOutRedundant(const AkBitSet& set);
    void ZeroOutAllSmall(double ratio);
    void ZeroOutRowsForSmallDiag(double ratio);
    bool SetCovarZeros(AkSymMatrix& other);

    // Rows of the packed storage without header or labels.
    void DisplayS() const;

    // ---- sweep operator ----
    // Sweeps pivot k in place: a = S(k, k) becomes -1/a, the rest of row and column k is
    // divided by |a| and every other element (i, j) loses S(i, k) S(j, k) / a. An unswept
    // pivot is accepted only when a > tol * ref[k], and only when no swept row i would get
    // (S(i, i) - S(i, k)^2 / a) * tol * ref[i] <= -1 (near collinearity); a swept pivot (bit
    // k set) is swept back without tests. Toggles bit k. With check, also refuses k outside
    // [0, n), tol <= 0, fewer than n bits or a negative reference value. A null ref stands
    // for the diagonal as it is before this sweep (a copy of it judges alike).
    bool Sweep(int k, double tol, const double* ref, AkBitSet& swept, bool check);
    // Sweep's computation on the leading block of the given order (rows and columns 0 ..
    // order - 1) alone: the rest of the matrix is left as it is. The block evolves exactly as
    // it does under Sweep of the whole matrix, so a caller that reads only the block can skip
    // the rest. The tests of an unswept pivot (over the block's rows) are made only with
    // test; bit k is toggled. scratch (2 * order values) is the caller's, or null for a
    // buffer of the calling thread. False, nothing changed, for k outside [0, order), an
    // order above n, fewer than order bits, a refused pivot or no scratch memory.
    bool SweepLeading(int k, int order, double tol, const double* ref, AkBitSet& swept, bool test,
                      double* scratch = nullptr);
    bool Sweep(int k, double tol, const std::vector<double>& ref, AkBitSet& swept, bool check);
    // The same computation by the plain loop.
    bool SweepOrig(int k, double tol, const std::vector<double>& ref, AkBitSet& swept, bool check);
    // Sweeps pivots 0 .. m-1 from the unswept state and sums the logarithms of the accepted
    // pivots (their values before the sweep with pivotBefore, else 1/a). ref null means the
    // diagonal; with check, reference values below 1 are raised to 1 in ref.
    bool SweepOnMany(int m, double tol, bool pivotBefore, AkBitSet& swept, double& logDet, bool check,
                     double* ref);
    // Eliminates pivots 0 .. m-1 from the unswept state, in order, with SweepOnMany's test of
    // a pivot against its reference (ref null: the diagonal; with check, references below 1
    // raised to 1 in ref) but not its test of the earlier pivots' swept diagonals: the trailing
    // block (rows and columns m .. n-1) becomes the Schur complement that SweepOnMany leaves
    // there, bit for bit, and the rows and columns 0 .. m-1 are left as the elimination leaves
    // them, not swept (only the trailing block is to be read). eliminated gets the accepted
    // pivots, logDet the sum of the logarithms of their positive values. The work of a pivot is
    // its column's nonzero entries below it times their rows' lengths after it, so that a
    // sparse leading block costs its fill, not the inverse the sweep forms. False for m outside
    // [1, n], a tolerance not above 0 or a negative reference (with check).
    bool EliminateLeading(int m, double tol, AkBitSet& eliminated, double& logDet, bool check, double* ref);
    // Sweeps the listed pivots in list order (a pivot listed twice is swept back).
    bool SweepOnSelected(const std::vector<int>& pivots, double tol, AkBitSet& swept, bool check,
                         double* ref);
    // coef[j] = S(n-1, j) for j < n-1, 0 where bit j of kept is clear.
    bool GetRegCoeffs(std::vector<double>& coef, const AkBitSet& kept) const;
    // Zeroes the rows of m (n rows) whose bit of set is set and whose diagonal in the packed
    // g is negative (marked in `negative`), then those whose own diagonal is not positive.
    bool CheckGMG(const std::vector<double>& g, const AkBitSet& set, AkSymMatrix& m, AkBitSet& negative,
                  bool& allZeroed, int& count) const;
    // This matrix becomes the selected rows and columns of the packed p (m rows), factored
    // in place; answers the number of dependent rows among them (-1 bad arguments, -2 no
    // storage).
    int CheckMDependent(int m, const std::vector<double>& p, const AkBitSet& set, double tol);

    // ---- Cholesky factor, inversion and triangular solving ----
    // The rows accepted by a factorization of a copy with the matrix's own diagonal as
    // reference, at most maxCount of them (maxCount < 1 or > n: n).
    int CholIndNonRed(int maxCount, double tol, std::vector<int>& rows) const;
    // Solves L L' x = b with the factor held (zero pivots give zero components).
    int LTSubstitute(const std::vector<double>& b, std::vector<double>& x) const;
    // L' x = b (back) or L x = b with the factor held.
    bool TSolveSubst(const std::vector<double>& b, std::vector<double>& x, bool back) const;
    // Rank-one update of the held factor: L L' += v v'. The diagonal stays positive.
    bool LTCholUpdateR1(const std::vector<double>& v, std::vector<double>& c, std::vector<double>& s);
    // Rank-one downdate: L L' -= v v' (of the factor scaled so that it exists, with
    // allowScale). A refused downdate changes nothing.
    bool LTCholDowndate(const std::vector<double>& v, std::vector<double>& c, std::vector<double>& s,
                        bool allowScale);

    // ---- quadratic forms over parts, blocks and sparse vectors ----
    // v'Sv for a sparse v (ascending indices); 0 unless the last index is below n.
    double ComputeVSV(const std::vector<int>& idx, const std::vector<double>& val) const;
    // sum over i < min(wn, n - ws0), j < min(vn, n - vs0) of w_i v_j S(vs0 + j, ws0 + i).
    double ComputeVSWParts(const double* v, int vs0, int vn, const double* w, int ws0, int wn) const;
    // v'S w over the diagonal block S[h .. h+l-1] with offsets and strides into v and w.
    double ComputeVSSubWParts(const double* v, int vs0, int vn, int vstep, const double* w, int ws0, int wn,
                              int wstep, int h, int l) const;
    double ComputeVSymSubW(int s, int m, const std::vector<double>& v, int vo, const std::vector<double>& w,
                           int wo) const;
    double ComputeBlockVSW(int bi, int bj, const std::vector<double>& v, const std::vector<double>& w) const;
    double ComputeBlockVSV(int bi, int bj, const std::vector<double>& v) const;
    // v'S w for two sparse vectors whose indices are shifted by ov and ow; 0 when either is
    // empty, missing for unequal lengths or an index beyond n.
    double ComputeSpVSSpW(int ov, const std::vector<int>& iv, const std::vector<double>& xv, int ow,
                          const std::vector<int>& iw, const std::vector<double>& xw) const;
    // x'S w with x read from v by the increasing-increment walk from 0 with first step t.
    double ComputeViiSW(const double* v, int t, const double* w, int ws) const;
    // v'S y with y read from w by the increasing-increment walk from 0 with first step t.
    double ComputeVSWii(const double* v, int vs, const double* w, int t) const;
    // Sum over t < cnt of val[t] * S(i, idx[t]).
    double ComputeRVD(int i, const int* idx, const double* val, int cnt) const;
    // out = sum over B's rows r, c of S(k+i, k+r) B(r, c) S(k+j, k+c).
    bool ComputeVBW(int k, int i, int j, const IAkSymMatrix& b, double& out) const;
    // The same with the columns of S shifted by off inside a band of m rows.
    bool ComputeVBW(int k, int i, int j, const IAkSymMatrix& b, int m, int off, double& out) const;
    // The first form over the blocks sb .. sb+nb-1 of B, rows numbered from block sb.
    bool ComputeVBW(int k, int i, int j, const AkSymBlockDiagMatrix& b, int first, int sb, int nb,
                    double& out) const;
    // out = trace(S_s M), S_s the diagonal block at s of M's order.
    bool TraceOfProductSubMatSym(int s, const IAkSymMatrix& m, double& out) const;
    // out = trace(P_s this), P_s the diagonal block at s of the larger packed matrix P.
    bool TraceOfProductSubSym(const std::vector<double>& p, int s, double& out) const;

    // ---- dot products over rows and columns of the packed triangle (false and out = 0
    // when refused; L is the lower triangle) ----
    bool ComputeDotColVecIIncrPart(int i, const std::vector<double>& v, int s, int t, double& out) const;
    bool ComputeDotLColVecIIncrPart(int i, const std::vector<double>& v, int s, int t, double& out) const;
    bool ComputeDotLColVecIIncrDiag(int i, const std::vector<double>& v, int s, int t, double& out) const;
    bool ComputeDotLColVecPart(int i, const std::vector<double>& v, int s, double& out) const;
    bool ComputeDotLRowVecPart(int i, const std::vector<double>& v, int s, double& out) const;
    bool DotProdColBelowDiagBackVec(int i, const std::vector<double>& v, double& out) const;
    bool DotProdRowBeforeDiagFrontVec(int i, const std::vector<double>& v, double& out) const;
    bool DotRowVecDelayedIIncrPart(int i, const std::vector<double>& v, int s, int z, int t, double& out) const;
    bool DotLColVecDelayedIIncrPart(int i, const std::vector<double>& v, int s, int z, int t, double& out) const;
    bool DotLColRowPart(int f, const AkSymMatrix& m, int d, int e, double& out) const;
    bool DotProductLColRowPart(int d, const std::vector<double>& p, int e, int f, int g, double& out) const;
    bool DotProductLBlockColRow(int j, const std::vector<double>& p, int copies, int i, double& out) const;

    // ---- products (see also the interface's products) ----
    // out = S v for a sparse v (ascending indices with values); out resized to n.
    bool ComputeSV(const std::vector<int>& idx, const std::vector<double>& val, std::vector<double>& out) const;
    // This becomes R R' (rows of R) or R' R (columns of R), one block; the allocation result.
    bool ComputeRByRTrans(const IAkRectMatrix& r);
    bool ComputeRTransByR(const IAkRectMatrix& r);
    // out = R~ S R~', R~ the block-diagonal matrix of n / c copies of the r x c matrix R.
    bool ComputeRDiagSRDiagTrans(const AkRectMatrix& r, AkSymMatrix& out) const;
    // out = R1' S R2 + R2' S R1 for dense R1, R2 of n rows and the same columns.
    bool ComputeRSRTrans2(const AkRectMatrix& r1, const AkRectMatrix& r2, AkSymMatrix& out) const;
    // The same with R1 = M[d .. d+n-1, e .. e+c-1], a block of the lower triangle of M.
    bool ComputeRSRTrans2(const AkSymMatrix& m, int d, int e, const AkRectMatrix& r, AkSymMatrix& out) const;
    // This becomes R' T R (m x m), R = P[d .. d+k-1, e .. e+m-1] a block of the lower triangle
    // of the packed p, T of k rows (plain, diagonal or block-diagonal).
    bool ComputeRTransSymR(const std::vector<double>& p, int k, int m, int d, int e, const IAkSymMatrix& t);
    // The same for a block-diagonal T; a refusal clears this matrix (its size kept).
    bool ComputeRTransBlockDiagR(const std::vector<double>& p, int k, int m, int d, int e,
                                 const AkSymBlockDiagMatrix& b);
    // out = D B D, D the diagonal block of S at k of B's order.
    bool ComputeSSubBSSub(int k, const IAkSymMatrix& b, AkSymMatrix& out) const;
    // out = C B C', C = S[k .. k+m-1, k+off .. k+off+b-1].
    bool ComputeSSubBSSub(int k, int m, const IAkSymMatrix& b, int off, AkSymMatrix& out) const;
    // Updates this augmented matrix of k + 2m + 1 rows with the block-diagonal factor B of m
    // rows, in the four steps below (false at the first step that refuses).
    bool AugmentUsingBlockDiagL(int k, int m, const AkSymBlockDiagMatrix& b);
    bool SubSymVectBlockL(int m, const AkSymBlockDiagMatrix& b);
    bool SubSymSBlockL(int k, int m, const AkSymBlockDiagMatrix& b);
    bool SubSymRectTBlockL(int k, int m, const AkSymBlockDiagMatrix& b);
    bool SubSymBlockLTSBlockL(int k, int m, const AkSymBlockDiagMatrix& b);
    // out[0 .. m) = S[s .. s+m-1, s .. s+m-1] v; out grown to m.
    bool SubSymSV(int m, int s, const std::vector<double>& v, std::vector<double>& out) const;
    // out[0 .. k) = B v and out[0 .. m) = B' v, B = S[r0 .. r0+k-1, c0 .. c0+m-1] in the lower
    // triangle (c0 + m <= r0 + 1); out grown to the length written.
    bool SubSymRectV(int k, int m, int r0, int c0, const std::vector<double>& v, std::vector<double>& out) const;
    bool SubSymRectTV(int k, int m, int r0, int c0, const std::vector<double>& v, std::vector<double>& out) const;
    // vec[s + i] = sum over k >= i of L(k, i) vec[d + k] (L' x read at d, written at s).
    bool ComputeVecPartByL(std::vector<double>& vec, int d, int s) const;
    // The same with x_k read by the increasing-increment walk from d with first step t.
    bool ComputeVecIIncPartByL(std::vector<double>& vec, int d, int t, int s) const;
    // out = (S B~)(i, j), B~ = copies of the lower triangle of the block-diagonal B.
    bool DotProductLBlockDiagColRow(int j, const AkSymBlockDiagMatrix& b, int copies, int i, double& out) const;

    // ---- cross-product accumulation (added to what the matrix holds) ----
    // S(j, k) += w x_j x_k for k <= j; rows with x_j == 0 skipped; w > 0.
    bool UpdateXX(const std::vector<double>& x, double w);
    // The same for a weight of any sign.
    bool UpdateXXPosNegW(const std::vector<double>& x, double w);
    // The same over the rows and columns whose bit is set.
    bool UpdateXXNonRedun(const std::vector<double>& x, const AkBitSet& set, double w);
    // S += w x x' over the n values of x; zeros are not skipped; nothing checked.
    void IncrementByVV(const double* x, double w);
    // S(a, b) += val_i w val_j for every pair with a = idx[i] >= b = idx[j], i, j < m. Every
    // index is checked before anything is added: one outside [0, n) refuses the record.
    bool UpdateXXSparse(int m, const std::vector<int>& idx, const std::vector<double>& val, double w);
    // With off > 0: S(off + idx[i], off + idx[j]) += val_i w val_j for ascending indices,
    // skipping negative indices and those past the matrix; answers off < n.
    bool UpdateXXCornerSparse(int m, const std::vector<int>& idx, const std::vector<double>& val, double w,
                              int off);
    // The trailing p x p corner += Z' G Z (or Z' diag(g) Z), Z sparse r x p.
    bool UpdateXXCornerBlock(const AkSparseRectMatrix& z, const AkSymMatrix& g);
    bool UpdateXXCornerBlock(const AkSparseRectMatrix& z, const std::vector<double>& g);
    // S += w [A B]' [A B] for dense A (r x p) and B (r x q), p + q = n.
    bool UpdateXXMat2(const AkRectMatrix& a, const AkRectMatrix& b, double w);
    // This becomes v v' or v w' + w v' (resized, one block).
    bool SetToVV(const std::vector<double>& v);
    bool SetToVW(const std::vector<double>& v, const std::vector<double>& w);

    // ---- sub-matrices and expansion ----
    // Adds S[s .. s+m-1, s .. s+m-1] into out (m rows).
    bool ExtractDiagBlock(int s, int m, AkSymMatrix& out) const;
    // Adds that block, the last row at its columns and the last diagonal element into out
    // (m + 1 rows); the block may not include the last row.
    bool ExtractBlockAndLastRow(int s, int m, AkSymMatrix& out) const;
    // Adds S[r0 .. r0+k-1, c0 .. c0+m-1] (lower triangle) into the k x m matrix r.
    bool ExtractBlockInLowTriangular(int r0, int c0, int k, int m, AkRectMatrix& r) const;
    // Appends to h from column col one column per row of [first, last] selected in `in`: the
    // first m elements of the row, the selected rows zeroed but for a 1 at the row itself,
    // each column cleaned relative to its norm; marks the rows in `out`, advances col. h must
    // have more than `last` rows.
    bool ExtractH(int first, int last, const AkBitSet& in, AkRectMatrix& h, int& col, AkBitSet& out, int m) const;
    // out (as many rows as the set has bits) receives this matrix at the set positions.
    void Expand(const AkBitSet& set, AkSymMatrix& out) const;
    // out = [[S, R'], [R, 0]] for R with n columns, as a packed or a dense matrix.
    bool ExpandSym(const AkRectMatrix& r, AkSymMatrix& out) const;
    bool ExpandSymToRect(const AkRectMatrix& r, AkRectMatrix& out) const;

    // ---- indefinite systems and positive-definite repair (b must hold n values; x is
    // untouched when a solve answers false) ----
    // S x = b for an indefinite, possibly singular S: the rows kept by a pivot-tolerant
    // factorization of S'S (pivot above 2 tol times its diagonal) are solved by the
    // symmetric indefinite factorization, the others get 0. False when tol < 0, n == 0, no
    // row is kept or the reduced system is exactly singular.
    bool SolveIndefinite(double tol, const std::vector<double>& b, std::vector<double>& x) const;
    // S x = b over the rows and columns flagged in `use` (rows beyond its size included)
    // that are not zero over the flagged columns; 0 elsewhere.
    bool SolveIndefinite(const AkBitSet& use, const std::vector<double>& b, std::vector<double>& x) const;
    // A generalized-inverse solution through the normal equations S'S x = S b.
    bool SolveIndefiniteGI(double tol, const std::vector<double>& b, std::vector<double>& x) const;
    // Adds the smallest ridge (found by growth and bisection to relative width 2 tol) that
    // lets the pivot-tolerant Cholesky factorization accept every pivot, plus 1% of the
    // largest diagonal element, and rescales so that a unit first diagonal stays 1. Answers
    // the number of factorizations tried (1 and nothing changed for a matrix that needs no
    // ridge); -1 when n < 2, -2 when tol is not positive, -3 when an element is not finite,
    // -4 when no ridge was settled within 1000 factorizations (the matrix is then
    // unchanged).
    int TransformToPositiveDefinite(double tol, bool& changed, double& ridge);
    // sqrt(v'S v) computed without overflow: 0 for a v of another length or a form that is
    // not positive, the missing value when the result overflows.
    double SquareRootVSV(const std::vector<double>& v) const;
    // Diagonal elements <= 0, or whose ratio to the largest is <= tol, become the largest.
    // False (nothing changed) when tol < 0 or no diagonal element is positive.
    bool ReplaceDiagZeroes(double tol);

private:
    int nRows;
    int nBlocks;
    int blockSize;
    std::vector<double> data;
};

// dst[k] = src[idx[k]] for k below the current length of dst (dst is not resized; the
// last argument is not used).
void VecExtract(const std::vector<double>& src, const std::vector<int>& idx, std::vector<double>& dst,
                bool unused);
// dst becomes zero except dst[idx[k]] = src[k]; nothing unless the lengths match and the
// indices are non-negative, strictly increasing and below the length of dst.
void VecExpand2(const std::vector<double>& src, const std::vector<int>& idx, std::vector<double>& dst);

} // namespace ReVero_820

#endif
