#ifndef GLMMFIT_IGLMMCOVARBUILDER_H
#define GLMMFIT_IGLMMCOVARBUILDER_H

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/settings/GLMMConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <vector>

namespace GLMMCovar_800 {

// Tolerance of the positive-definiteness tests of the covariance blocks: the Cholesky pivot
// tolerance and the bound below which a variance or the factor's smallest diagonal counts as 0.
inline constexpr double kCovarPdTolerance = 1e-12;

/// One covariance structure. A builder turns the run of thetas of one block into the block
/// matrix, gives its derivatives, checks validity and positive definiteness, describes and
/// initialises its thetas, and computes the products of the inverse residual matrix with the
/// derivatives that the accumulated statistics need. A builder holds no state: every operation
/// is const and one object serves every block of its structure.
///
/// Arguments: dim is the block's order; thetas the whole theta vector and offset the position
/// of the block's first theta (the run thetas[offset .. offset + p - 1] must fit, p =
/// GetNParams(dim)); k and l index parameters inside the block; diag and start are the output
/// vector of a diagonal block and the position of its first entry. A segment is the ascending
/// list of block rows a subject has; the R matrices of the R-inverse products are the
/// segment's submatrices. Every boolean operation answers false, leaving its output untouched,
/// when an argument is out of range. Nothing throws or reports a status.
///
/// The order of the declarations is the order of the virtual table and must not change.
class IGLMMCovarBuilder {
public:
    virtual ~IGLMMCovarBuilder();

    /// The structure's code.
    virtual GLMMConst_800::CovarType GetCovType() const = 0;
    /// p, the number of thetas of a block of order dim; -1 when dim is not acceptable.
    virtual int GetNParams(int dim) const = 0;
    /// True when the run fits and its thetas satisfy the structure's constraints (not the
    /// positive-definiteness test).
    virtual bool IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const = 0;
    /// 0 positive definite, 1 singular (positive semi-definite within the tolerance), 2 not
    /// positive definite or not computable.
    virtual int CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const = 0;
    /// True when every block of the structure is diagonal whatever the thetas.
    virtual bool IsDiagonal() const = 0;
    /// out becomes the dim x dim block (resized only when its order differs).
    virtual bool GetMatrix(int dim, const std::vector<double>& thetas, int offset,
                           ReVero_820::AkSymMatrix& out) const = 0;
    /// Writes the block's dim diagonal entries to diag[start ..]; a structure that is not
    /// diagonal does so only for dim 1.
    virtual bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                           int start) const = 0;
    /// True when the second derivative with respect to thetas k and l is the zero matrix.
    virtual bool IsSecondDerivZero(int dim, int k, int l) const = 0;
    /// out becomes the derivative of the block with respect to theta k.
    virtual bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                               ReVero_820::AkSymMatrix& out) const = 0;
    /// Vector form of the same, for a diagonal derivative.
    virtual bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                               std::vector<double>& diag, int start) const = 0;
    /// out becomes the second derivative of the block with respect to thetas k and l.
    virtual bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                ReVero_820::AkSymMatrix& out) const = 0;
    /// Vector form of the same.
    virtual bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                std::vector<double>& diag, int start) const = 0;
    /// Appends the block's p descriptors in parameter order (thetaIndex and blockStartIndex
    /// counted from the list's length before the call) and answers p; -1, appending nothing,
    /// when dim is not acceptable.
    virtual int GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const = 0;
    /// Appends the block's p initial thetas and answers p; -1, appending nothing, when dim is
    /// not acceptable or the variance is negative.
    virtual int GetInitThetas(int dim, double variance, std::vector<double>& thetas) const = 0;
    /// True when theta k enters the submatrix the segment selects.
    virtual bool IsThetaInSegmentMat(const std::vector<int>& segment, int k) const = 0;
    /// out = rInv rDot rInv, rDot the derivative of the segment's R submatrix by theta k.
    virtual bool ComputeRinvRdotRinv(const std::vector<int>& segment, const std::vector<double>& thetas,
                                     int offset, int k, const ReVero_820::IAkSymMatrix& rInv,
                                     const ReVero_820::IAkSymMatrix& rDot,
                                     ReVero_820::IAkSymMatrix& out) const = 0;
    /// out = rInv Rdot_k P_l + P_l Rdot_k rInv with Rdot_k = rDots[k] and P_l =
    /// rInvRdotRinvs[l] (the products of ComputeRinvRdotRinv); both lists are indexed by the
    /// parameter's index in the block.
    virtual bool ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, const std::vector<double>& thetas,
                                               int offset, int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                               const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                                               const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                               ReVero_820::IAkSymMatrix& out) const = 0;
    /// out = rInv rDDot rInv, rDDot the second derivative by thetas k and l.
    virtual bool ComputeRinvR2ndDerivRinv(const std::vector<int>& segment, const std::vector<double>& thetas,
                                          int offset, int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                          const ReVero_820::IAkSymMatrix& rDDot,
                                          const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                          ReVero_820::IAkSymMatrix& out) const = 0;
    /// True when the first derivative by theta k is diagonal for every block order.
    virtual bool IsFirstDerivDiagonal(int k) const = 0;
    /// Two line breaks and the builder's name to the diagnostic stream.
    virtual void Display() const = 0;

protected:
    IGLMMCovarBuilder() = default;
    IGLMMCovarBuilder(const IGLMMCovarBuilder&) = default;
    IGLMMCovarBuilder& operator=(const IGLMMCovarBuilder&) = default;
};

// Declares every operation of the interface in a structure class, so that each structure
// states only what it adds.
#define GLMM_COVAR_BUILDER_OVERRIDES                                                                                 \
    GLMMConst_800::CovarType GetCovType() const override;                                                            \
    int GetNParams(int dim) const override;                                                                          \
    bool IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const override;                       \
    int CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const override;                    \
    bool IsDiagonal() const override;                                                                                \
    bool GetMatrix(int dim, const std::vector<double>& thetas, int offset,                                           \
                   ReVero_820::AkSymMatrix& out) const override;                                                     \
    bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,                \
                   int start) const override;                                                                        \
    bool IsSecondDerivZero(int dim, int k, int l) const override;                                                    \
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,                                \
                       ReVero_820::AkSymMatrix& out) const override;                                                 \
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,     \
                       int start) const override;                                                                    \
    bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,                        \
                        ReVero_820::AkSymMatrix& out) const override;                                                \
    bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,                        \
                        std::vector<double>& diag, int start) const override;                                        \
    int GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const override;                         \
    int GetInitThetas(int dim, double variance, std::vector<double>& thetas) const override;                         \
    bool IsThetaInSegmentMat(const std::vector<int>& segment, int k) const override;                                 \
    bool ComputeRinvRdotRinv(const std::vector<int>& segment, const std::vector<double>& thetas, int offset, int k,  \
                             const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& rDot,             \
                             ReVero_820::IAkSymMatrix& out) const override;                                          \
    bool ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, const std::vector<double>& thetas,           \
                                       int offset, int k, int l, const ReVero_820::IAkSymMatrix& rInv,               \
                                       const std::vector<ReVero_820::IAkSymMatrix*>& rDots,                          \
                                       const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,                  \
                                       ReVero_820::IAkSymMatrix& out) const override;                                \
    bool ComputeRinvR2ndDerivRinv(const std::vector<int>& segment, const std::vector<double>& thetas, int offset,    \
                                  int k, int l, const ReVero_820::IAkSymMatrix& rInv,                                \
                                  const ReVero_820::IAkSymMatrix& rDDot,                                             \
                                  const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,                       \
                                  ReVero_820::IAkSymMatrix& out) const override;                                     \
    bool IsFirstDerivDiagonal(int k) const override;                                                                 \
    void Display() const override;

} // namespace GLMMCovar_800

#endif
