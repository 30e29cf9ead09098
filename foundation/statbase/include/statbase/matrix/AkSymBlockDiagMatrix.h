#ifndef STATBASE_AKSYMBLOCKDIAGMATRIX_H
#define STATBASE_AKSYMBLOCKDIAGMATRIX_H

#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

// The block-diagonal kind of symmetric matrix (GetType 2): zero outside a chain of square
// blocks on its diagonal, each block either dense (an AkSymMatrix) or diagonal (the vector
// of its diagonal values). Blocks of size 0 are allowed and own no rows. Element (i, j)
// lies in block b = rowBlocks[max(i, j)] when the block is diagonal and i == j, or when it
// is dense and min(i, j) >= blockStarts[b]; every other element is a structural zero: it
// reads as 0 and cannot be set. The size changes only through the structure operations
// (Resize and SetNRows refuse). A value type, copied deeply.
//
// When the blocks hold a Cholesky factor, the lower triangle of each dense block and the
// values of each diagonal block form the block-diagonal factor L of the whole matrix.
class AkSymBlockDiagMatrix : public IAkSymMatrix {
public:
    AkSymBlockDiagMatrix();
    // One matrix from a list, in list order: a plain matrix gives a dense block, a diagonal
    // matrix a diagonal block, a block-diagonal matrix all its blocks; other kinds (and
    // null entries) are skipped.
    explicit AkSymBlockDiagMatrix(const std::vector<IAkSymMatrix*>& parts);
    AkSymBlockDiagMatrix(const std::vector<int>& sizes, const AkBitSet& kinds);
    AkSymBlockDiagMatrix(const AkSymBlockDiagMatrix& other) = default;
    AkSymBlockDiagMatrix& operator=(const AkSymBlockDiagMatrix& other);
    ~AkSymBlockDiagMatrix() override;

    // ---- structure ----
    // Zero blocks of the given sizes; bit b of kinds set makes block b diagonal. sizes
    // must have at least as many entries as kinds has bits (false otherwise, nothing
    // changed). A dense block that cannot be allocated leaves nRows = nBlocks = -1.
    bool SetStructure(const std::vector<int>& sizes, const AkBitSet& kinds);
    bool CopyStructure(AkSymBlockDiagMatrix& target) const;
    bool IsSameStructure(const IAkSymMatrix& m) const;
    // Appends a diagonal block; -1 for an empty vector, else the new block count.
    int AddBlock(const std::vector<double>& values);
    // Appends m (all its blocks for a block-diagonal m); -1 for fewer than 1 row or an
    // unknown kind, else the new block count.
    int AddBlock(const IAkSymMatrix& m);
    bool ReplaceBlock(int b, const IAkSymMatrix& m);
    bool ReplaceBlock(int b, const std::vector<double>& values);
    // Removes every block.
    void ClearAll();

    // ---- structure queries ----
    int GetNBlocks() const { return nBlocks; }
    int GetNDenseBlocks() const { return static_cast<int>(denseBlocks.size()); }
    int GetNDiagBlocks() const { return static_cast<int>(diagBlocks.size()); }
    int GetBlockSize(int b) const;
    int GetBlockStartIndex(int b) const;
    bool GetIsBlockDiagonal(int b) const;
    const std::vector<int>& GetBlockSizes() const { return blockSizes; }
    const std::vector<int>& GetStartingIndices() const { return blockStarts; }
    const std::vector<int>& GetBlockIndexForRow() const { return rowBlocks; }
    bool GetDiagonalBlock(int b, const std::vector<double>*& out) const;
    bool GetDiagonalBlock(int b, std::vector<double>*& out);
    bool GetDenseBlock(int b, const AkSymMatrix*& out) const;
    bool GetDenseBlock(int b, AkSymMatrix*& out);
    // Locates element (i, j): answers the position of its block in its kind's list, or -1
    // for a structural zero. isDiag is set in either case, r and c (the place inside the
    // block) only on success. i and j are not checked.
    int FindBlock(int i, int j, bool& isDiag, int& r, int& c) const;
    // Row i's block b, the block's first row, r = i - start and the kind; false when i is
    // out of range.
    bool FindAbsBlockRelColIndex(int i, int& b, int& start, int& r, bool& isDiag) const;

    // ---- IAkSymMatrix, in the interface's order ----
    int GetType() const override { return 2; }
    int GetNRows() const override { return nRows; }
    bool IsValidMatrix() const override { return nRows >= 0; }
    double GetElem(int i, int j) const override;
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
    // Block by block: a diagonal block's values below ratio become fill; a dense block
    // floors its values at ratio times its own largest diagonal value.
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
    bool SetElem(int i, int j, double x) override;
    bool SetNRows(int n, bool zero) override;
    bool SetRowColToConst(int i, double x) override;
    double Trace() const override;
    double TraceOfProduct(const IAkSymMatrix& m) const override;
    double TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const override;
    bool ZeroOut(int i) override;
    void ZeroOutNonDiag(double ratio) override;
    void Display() const override;
    void DisplayF() const override;

    // ---- row products over leading parts ----
    // Sum over k < len of B(i, k) v[k]; missing when i is out of range (or v is shorter
    // than len).
    double ComputeRVDParts(int i, const std::vector<double>& v, int len) const;
    double ComputeRVDParts(int i, const double* v, int len) const;

    // ---- extraction ----
    // out (sized to nRows, cleared) receives every block at its place.
    bool FillDenseMatrix(AkSymMatrix& out) const;

    // ---- helpers over a held factor L (see the packed symmetric matrix's products) ----
    bool GetIndexFirstInRow(int i, int& first) const;
    bool GetIndexFirstInRow(int i, int& first, const double*& row) const;
    // Sum over k >= r in r's block of L(k, r) * M(e, f + k - r).
    bool DotProductLColDenseRowPart(int r, const AkSymMatrix& m, int e, int f, double& out) const;
    // Sum over k >= r in r's block of L(k, r) * P[w_k], w the increasing-increment walk from
    // st with first step t (w_k = st + k*t + k(k-1)/2).
    bool DotProductLColVecIIncrPart(int r, const std::vector<double>& p, int st, int t,
                                    double& out) const;
    // Sum over k in r's block of B(r, k) * P[w_k] (the full row of the matrix held).
    bool DotProductColVecIIncrPart(int r, const std::vector<double>& p, int st, int t,
                                   double& out) const;
    // P[dst + i] = sum over k >= i in i's block of L(k, i) * P[src + k], i < nRows.
    bool ComputeVecPartByL(std::vector<double>& p, int src, int dst) const;
    // P[dst + i] = sum over k >= i in i's block of L(k, i) * P[w_k], w the walk from st.
    bool ComputeVecIIncrPartByL(std::vector<double>& p, int st, int t, int dst) const;
    // Row e - 1 of the packed P from column e - 1 - d, multiplied by L', into P[dst ...].
    bool ComputeSymRowByL(std::vector<double>& p, int d, int e, int dst) const;
    // The leading nRows x nRows part of the packed P becomes L' times the rows d - 1 ...
    bool ComputeProductLAndSquare(std::vector<double>& p, int d) const;
    // Adds row f of L, left of its diagonal, times x into column e of M from row f + d.
    bool UpdateDenseColumnPart(AkSymMatrix& m, int d, int e, int f, double x) const;

private:
    // Appends one block (copied) and updates every list.
    void AppendDense(const AkSymMatrix& m);
    void AppendDiag(const std::vector<double>& values);
    void SetBlockIndicesForRow();
    // B(i, k) for i and k in the same block b starting at s (not checked).
    double InBlock(int b, int s, int i, int k) const;
    // Whether the k-th diagonal and dense blocks of m match this matrix's in size and count
    // (the order in which the kinds alternate is not compared).
    bool SameBlockLists(const AkSymBlockDiagMatrix& m) const;
    // Writes the first rows rows of block b into the packed lower triangle p of a dense
    // matrix, at the block's own rows and columns (rows not checked against the block).
    void CopyBlockRowsIntoPacked(int b, int rows, double* p) const;
    // The values of the diagonal block b / the dense block b (b's kind not checked).
    std::vector<double>& DiagOf(int b) { return diagBlocks[static_cast<std::size_t>(kindIndex[static_cast<std::size_t>(b)])]; }
    const std::vector<double>& DiagOf(int b) const { return diagBlocks[static_cast<std::size_t>(kindIndex[static_cast<std::size_t>(b)])]; }
    AkSymMatrix& DenseOf(int b) { return denseBlocks[static_cast<std::size_t>(kindIndex[static_cast<std::size_t>(b)])]; }
    const AkSymMatrix& DenseOf(int b) const { return denseBlocks[static_cast<std::size_t>(kindIndex[static_cast<std::size_t>(b)])]; }
    bool IsDiagBlock(int b) const { return diagonalKinds.IsIn(b); }
    int StartOf(int b) const { return blockStarts[static_cast<std::size_t>(b)]; }
    int SizeOf(int b) const { return blockSizes[static_cast<std::size_t>(b)]; }

    int nRows;
    int nBlocks;
    std::vector<AkSymMatrix> denseBlocks;
    std::vector<std::vector<double>> diagBlocks;
    std::vector<int> blockSizes;
    AkBitSet diagonalKinds;
    std::vector<int> blockStarts;
    std::vector<int> kindIndex;
    std::vector<int> rowBlocks;
};

} // namespace ReVero_820

#endif
