#include "glmmfit/design/GLMMCovBuildID.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildScaledIdentity.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

GLMMCovBuildID::~GLMMCovBuildID() = default;

GLMMConst_800::CovarType GLMMCovBuildID::GetCovType() const { return GLMMConst_800::COVAR_ID; }

int GLMMCovBuildID::GetNParams(int dim) const { return ScaledIdentity::GetNParams(dim); }

bool GLMMCovBuildID::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return ScaledIdentity::IsValidMatrix(dim, thetas, offset);
}

int GLMMCovBuildID::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    return ScaledIdentity::CheckMatrixPdType(dim, thetas, offset);
}

bool GLMMCovBuildID::IsDiagonal() const { return true; }

bool GLMMCovBuildID::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    return ScaledIdentity::GetMatrix(dim, thetas, offset, out);
}

bool GLMMCovBuildID::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return ScaledIdentity::GetMatrix(dim, thetas, offset, diag, start);
}

bool GLMMCovBuildID::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildID::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    return ScaledIdentity::GetFirstDeriv(dim, thetas, offset, k, out);
}

bool GLMMCovBuildID::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    return ScaledIdentity::GetFirstDeriv(dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildID::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    return ScaledIdentity::GetSecondDeriv(dim, thetas, offset, k, l, out);
}

bool GLMMCovBuildID::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    return ScaledIdentity::GetSecondDeriv(dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildID::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    return ScaledIdentity::GetParamDescriptors(dim, GLMMConst_800::COVAR_ID, GLMMXMLTags_800::XML_VAL_VARIANCE, -1,
                                               list);
}

int GLMMCovBuildID::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return ScaledIdentity::GetInitThetas(dim, variance, thetas);
}

bool GLMMCovBuildID::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return ScaledIdentity::IsThetaInSegmentMat(segment, k);
}

bool GLMMCovBuildID::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    return ScaledIdentity::ComputeRinvRdotRinv(k, rInv, rDot, out);
}

bool GLMMCovBuildID::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    return ScaledIdentity::ComputeRinvRdot1RinvRdot2Rinv(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildID::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return CovBuildCommon::MakeZero(out, rInv.GetNRows());
}

bool GLMMCovBuildID::IsFirstDerivDiagonal(int) const { return true; }

void GLMMCovBuildID::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildID"); }

} // namespace GLMMCovar_800
