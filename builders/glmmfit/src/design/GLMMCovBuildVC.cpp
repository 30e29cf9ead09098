/*
 * Covariance builder for a block with one variance on its whole diagonal, done by handing each
 * request to the ScaledIdentity functions. What it adds is the structure's own type, descriptor
 * name and the fixed answers that the matrix is diagonal and linear in its theta.
 * GLMMCovarManager::CreateBuilders uses one such object for all effects of a random specification,
 * calling it once per effect with that effect's size, and puts a DIAG builder in its place for the
 * repeated specification.
 */
#include "glmmfit/design/GLMMCovBuildVC.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildScaledIdentity.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

GLMMCovBuildVC::~GLMMCovBuildVC() = default;

GLMMConst_800::CovarType GLMMCovBuildVC::GetCovType() const { return GLMMConst_800::COVAR_VC; }

int GLMMCovBuildVC::GetNParams(int dim) const { return ScaledIdentity::GetNParams(dim); }

bool GLMMCovBuildVC::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return ScaledIdentity::IsValidMatrix(dim, thetas, offset);
}

// The manager takes 0 as positive definite and anything else as a failure.
int GLMMCovBuildVC::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    return ScaledIdentity::CheckMatrixPdType(dim, thetas, offset);
}

bool GLMMCovBuildVC::IsDiagonal() const { return true; }

bool GLMMCovBuildVC::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    return ScaledIdentity::GetMatrix(dim, thetas, offset, out);
}

// start lets several sub-blocks share one diagonal: the manager moves it on by the sub-block's
// size after each call. Effects of sizes 2 and 3 write at 0 and 2.
bool GLMMCovBuildVC::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return ScaledIdentity::GetMatrix(dim, thetas, offset, diag, start);
}

// The block is linear in its variance, so no pair of indexes can give a nonzero second derivative.
bool GLMMCovBuildVC::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildVC::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    return ScaledIdentity::GetFirstDeriv(dim, thetas, offset, k, out);
}

bool GLMMCovBuildVC::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    return ScaledIdentity::GetFirstDeriv(dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildVC::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    return ScaledIdentity::GetSecondDeriv(dim, thetas, offset, k, l, out);
}

bool GLMMCovBuildVC::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    return ScaledIdentity::GetSecondDeriv(dim, thetas, offset, k, l, diag, start);
}

// The manager requires a return value of 1 for each effect of a multi-effect specification, and
// counts its thetas by it.
int GLMMCovBuildVC::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    // Pattern index 0: the covariance manager sets it to the effect's index.
    return ScaledIdentity::GetParamDescriptors(dim, GLMMConst_800::COVAR_VC, GLMMXMLTags_800::XML_VAL_VAROFEFFECT, 0,
                                               list);
}

int GLMMCovBuildVC::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return ScaledIdentity::GetInitThetas(dim, variance, thetas);
}

bool GLMMCovBuildVC::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return ScaledIdentity::IsThetaInSegmentMat(segment, k);
}

bool GLMMCovBuildVC::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    return ScaledIdentity::ComputeRinvRdotRinv(k, rInv, rDot, out);
}

bool GLMMCovBuildVC::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    return ScaledIdentity::ComputeRinvRdot1RinvRdot2Rinv(k, l, rInv, rDots, rInvRdotRinvs, out);
}

// With a zero second derivative the product is zero as well; rInv supplies just the order of the
// result.
bool GLMMCovBuildVC::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return CovBuildCommon::MakeZero(out, rInv.GetNRows());
}

// The derivative of a scaled identity is the identity, so diagonal storage is enough for it.
bool GLMMCovBuildVC::IsFirstDerivDiagonal(int) const { return true; }

void GLMMCovBuildVC::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildVC"); }

} // namespace GLMMCovar_800
