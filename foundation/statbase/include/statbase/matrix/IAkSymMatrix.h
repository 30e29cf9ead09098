#ifndef STATBASE_IAKSYMMATRIX_H
#define STATBASE_IAKSYMMATRIX_H

#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkSymMatrix;
class IAkRectMatrix;

// The interface of the symmetric matrix kinds: packed (GetType 0, AkSymMatrix), diagonal
// (1, AkDiagMatrix) and block-diagonal (2, AkSymBlockDiagMatrix). Operations that take
// another IAkSymMatrix dispatch on its kind. Refusals are by result only: false, -1, 0 or
// the system-missing value; nothing is thrown or printed. The order of the declarations
// below is the order of the virtual table and must not change.
class IAkSymMatrix {
public:
    virtual ~IAkSymMatrix();

    virtual int GetType() const = 0;
    virtual int GetNRows() const = 0;
    virtual bool IsValidMatrix() const = 0;
    virtual double GetElem(int i, int j) const = 0;
    virtual void GetDiagonal(std::vector<double>& d) const = 0;
    virtual bool GetRow(int i, std::vector<double>& row) const = 0;
    virtual void AddToDiagonal(double a) = 0;
    virtual void ChangeSign() = 0;
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv) const = 0;
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                            AkBitSet& kept) const = 0;
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                            double& minPivot) const = 0;
    virtual void Clear() = 0;
    virtual bool ComputeAXpY(double a, const IAkSymMatrix& x) = 0;
    virtual bool ComputeDeterminant(double tol, double* det) const = 0;
    virtual double ComputeDotProduct2Rows(int i, int j) const = 0;
    virtual bool ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const = 0;
    virtual bool ComputeGMGNG(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out,
                              std::vector<double>& work) const = 0;
    virtual bool ComputeMGN(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out) const = 0;
    virtual bool ComputeGSG(const IAkSymMatrix& s, IAkSymMatrix& out) const = 0;
    virtual bool ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const = 0;
    virtual bool ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const = 0;
    virtual bool ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual bool ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                                std::vector<double>& out) const = 0;
    virtual bool ComputeLV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual bool ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                           std::vector<double>& out) const = 0;
    virtual double ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const = 0;
    virtual double ComputeRowDotProductS(int i, const std::vector<double>& packed, int j) const = 0;
    virtual bool ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const = 0;
    virtual bool ComputeRSRTrans(const IAkRectMatrix& r, IAkSymMatrix& out) const = 0;
    virtual bool ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const = 0;
    virtual bool ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const = 0;
    virtual bool ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                                 std::vector<double>& out) const = 0;
    virtual double ComputeRVD(int i, const std::vector<double>& r, int stride) const = 0;
    virtual double ComputeRVD(int i, const double* r, int stride) const = 0;
    virtual bool ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const = 0;
    virtual void ComputeSTransS(IAkSymMatrix& out) const = 0;
    virtual bool ComputeSV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual bool ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual double ComputeVSV(const std::vector<double>& v) const = 0;
    virtual double ComputeVSV(const IAkRectMatrix& r, int row) const = 0;
    virtual double ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const = 0;
    virtual double ComputeVSW(const double* v, int vstride, const double* w, int wstride) const = 0;
    virtual double ComputeVSW(const std::vector<double>& packed, int m, int a, int b) const = 0;
    virtual double ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w,
                                   int q) const = 0;
    virtual double ComputeVSWParts(const double* v, int p, const double* w, int q) const = 0;
    virtual void ExtractFirstNRows(IAkSymMatrix& out) const = 0;
    virtual bool ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const = 0;
    virtual void GetNCheckDiagonal(std::vector<double>& ref, double ratio, double fill) const = 0;
    virtual bool IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a,
                              bool check) const = 0;
    virtual bool IsZeroRow(int i, const AkBitSet& set) const = 0;
    virtual int LTChol(const std::vector<double>& ref, double tol, bool check) = 0;
    virtual int LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) = 0;
    virtual int LTChol(double tol, double& minPivot, bool check) = 0;
    virtual int LTDetInverse(double* det, int job) = 0;
    virtual bool LTInverse() = 0;
    virtual void LTLLTrans() = 0;
    virtual void LTLTransL() = 0;
    virtual int LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) = 0;
    virtual void MaxMinDiag(double& max, double& min) const = 0;
    virtual void MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff,
                                   double& minOff) const = 0;
    virtual void MultiplyByNumber(double a) = 0;
    virtual bool PutRow(int i, const std::vector<double>& row) = 0;
    virtual bool Resize(int n) = 0;
    virtual bool SetElem(int i, int j, double x) = 0;
    virtual bool SetNRows(int n, bool zero) = 0;
    virtual bool SetRowColToConst(int i, double x) = 0;
    virtual double Trace() const = 0;
    virtual double TraceOfProduct(const IAkSymMatrix& m) const = 0;
    virtual double TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const = 0;
    virtual bool ZeroOut(int i) = 0;
    virtual void ZeroOutNonDiag(double ratio) = 0;
    virtual void Display() const = 0;
    virtual void DisplayF() const = 0;

protected:
    IAkSymMatrix() = default;
    IAkSymMatrix(const IAkSymMatrix&) = default;
    IAkSymMatrix& operator=(const IAkSymMatrix&) = default;
};

} // namespace ReVero_820

#endif
