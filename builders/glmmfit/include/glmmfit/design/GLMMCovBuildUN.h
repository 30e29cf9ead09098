#ifndef GLMMFIT_GLMMCOVBUILDUN_H
#define GLMMFIT_GLMMCOVBUILDUN_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Unstructured block: its thetas are the block's own elements, the packed lower triangle row by
// row (theta k is element (r, c), k = r(r + 1)/2 + c), dim(dim + 1)/2 of them. Variances are
// bounded below by 0, covariances are free; second derivatives are all zero.
class GLMMCovBuildUN : public IGLMMCovarBuilder {
public:
    GLMMCovBuildUN() = default;
    ~GLMMCovBuildUN() override;

    GLMMConst_800::CovarType GetCovType() const override;
    int GetNParams(int dim) const override;
    bool IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const override;
    int CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const override;
    bool IsDiagonal() const override;
    bool GetMatrix(int dim, const std::vector<double>& thetas, int offset,
                   ReVero_820::AkSymMatrix& out) const override;
    bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                   int start) const override;
    bool IsSecondDerivZero(int dim, int k, int l) const override;
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                       ReVero_820::AkSymMatrix& out) const override;
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,
                       int start) const override;
    bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                        ReVero_820::AkSymMatrix& out) const override;
    bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                        std::vector<double>& diag, int start) const override;
    int GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const override;
    int GetInitThetas(int dim, double variance, std::vector<double>& thetas) const override;
    bool IsThetaInSegmentMat(const std::vector<int>& segment, int k) const override;
    bool ComputeRinvRdotRinv(const std::vector<int>& segment, const std::vector<double>& thetas, int offset, int k,
                             const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& rDot,
                             ReVero_820::IAkSymMatrix& out) const override;
    bool ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, const std::vector<double>& thetas,
                                       int offset, int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                       const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                                       const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                       ReVero_820::IAkSymMatrix& out) const override;
    bool ComputeRinvR2ndDerivRinv(const std::vector<int>& segment, const std::vector<double>& thetas, int offset,
                                  int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                  const ReVero_820::IAkSymMatrix& rDDot,
                                  const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                  ReVero_820::IAkSymMatrix& out) const override;
    bool IsFirstDerivDiagonal(int k) const override;
    void Display() const override;

    // Row r and column c (c <= r) of the block element that theta k of the packed lower
    // triangle stands for.
    static void GetThetaRowColIndex(const int& k, int& r, int& c);
    // The derivative by the element (r, c) given by its position instead of its theta index:
    // the zero matrix with 1 at (r, c) and (c, r).
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int r, int c,
                       ReVero_820::AkSymMatrix& out) const;
};

} // namespace GLMMCovar_800

#endif
