#ifndef STATBASE_AKDIAGMATRIX_H
#define STATBASE_AKDIAGMATRIX_H

#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkRectMatrix;
class IAkRectMatrix;

// The diagonal kind of symmetric matrix (GetType 1): an n x n matrix that stores only its n
// diagonal values d_0 .. d_{n-1}; every element off the diagonal is 0 and is never stored.
// Operations of the other kinds that meet an operand of kind 1 read its values directly
// through AsVectorConst. A value type, copied deeply. An allocation failure leaves n = -1
// and no values (IsValidMatrix answers false).
//
// A symmetric target "prepared for k rows" is cleared when it already has k rows and is
// otherwise given k rows with SetNRows(k, true); an operation whose target cannot be
// prepared (a block-diagonal target, whose size only its structure sets) refuses.
class AkDiagMatrix : public IAkSymMatrix {
public:
    AkDiagMatrix();
    // A negative n counts as 0; all values 0.
    AkDiagMatrix(int n, bool zero);
    explicit AkDiagMatrix(const std::vector<double>& v);
    AkDiagMatrix(const AkDiagMatrix& other);
    AkDiagMatrix& operator=(const AkDiagMatrix& other);
    ~AkDiagMatrix() override;

    // Sizes the values for nRows rows (existing values kept, new ones 0); an allocation
    // failure sets nRows to -1; nRows <= 0 empties the values. True when nRows >= 0.
    static bool ResizeNRows(std::vector<double>& values, int& nRows);

    std::vector<double>& AsVector() { return fvValues; }
    const std::vector<double>& AsVectorConst() const { return fvValues; }
    // False for an empty v; otherwise Resize(size of v) and, when that succeeded, the
    // values become a copy of v.
    bool ReplaceDiagonal(const std::vector<double>& v);

    // ---- IAkSymMatrix, in the interface's order ----
    int GetType() const override { return 1; }
    int GetNRows() const override { return fiN; }
    bool IsValidMatrix() const override;
    double GetElem(int i, int j) const override {
        return i == j ? fvValues[static_cast<std::size_t>(i)] : 0.0;
    }
    void GetDiagonal(std::vector<double>& d) const override;
    bool GetRow(int i, std::vector<double>& row) const override;
    void AddToDiagonal(double a) override;
    void ChangeSign() override;
    // The target gets 1/d_i where d_i > tol and 0 elsewhere; the answer is the number of
    // values inverted. The reference diagonal is not used.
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
    // ref_i = d_i when d_i >= ratio, else fill.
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

    // ---- the virtual operations this kind adds ----
    // d_i (index not checked).
    virtual double GetElem(int i) const { return fvValues[static_cast<std::size_t>(i)]; }
    // d_i * R(r, i * stride); missing unless 0 <= i < n.
    virtual double ComputeRVD(int i, const IAkRectMatrix& r, int row, int stride) const;
    // d_i * R(i * stride, c); missing unless 0 <= i < n.
    virtual double ComputeRTransVD(int i, const IAkRectMatrix& r, int col, int stride) const;
    // d_i = x (index not checked).
    virtual bool SetElem(int i, double x) {
        fvValues[static_cast<std::size_t>(i)] = x;
        return true;
    }

    // (I_b (x) D) * R: b copies of this matrix down the diagonal times the dense R of n*b rows.
    bool ComputeLTransR(const AkRectMatrix& r, AkRectMatrix& out, int b) const;

private:
    int fiN;
    std::vector<double> fvValues;
};

} // namespace ReVero_820

#endif
