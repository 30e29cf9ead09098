#ifndef GLMMFIT_GLMMCOVARMANAGER_H
#define GLMMFIT_GLMMCOVARMANAGER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/design/IGLMMCovarBuilder.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GLMMCovar_800 {

// The covariance side of a mixed model: one covariance-structure builder per random block (for
// a nominal target the list repeats for every further category, sharing the first copy's
// objects) and one for the repeated block, the layout of every covariance parameter (theta) in
// one vector with its descriptor, G (the covariance of one super-subject's random parameters)
// filled from the thetas, R blocks of repeated subjects with their derivatives and R-inverse
// products, and the initial thetas.
//
// Theta layout: G thetas block by block and group by group (a VC block with several effects has
// one theta per effect), the whole run again for each further nominal category, then the R
// thetas repeated group by repeated group (none with a fixed scale). G rows follow the factor
// tables' random parameter order within a super-subject.
//
// Failures set status 230055 and are answered by false, a missing value or a partly filled G;
// nothing throws. The full R of one repeated group and its derivatives are cached per group and
// parameter indices until ResetConceptRMat. One thread at a time.
class GLMMCovarManager {
public:
    GLMMCovarManager(std::vector<double>& thetas, const GLMMDesignMatrix& design,
                     const std::vector<AkGLMM_800::GLMMRandomSpec>& randomSpecs,
                     const AkGLMM_800::GLMMRandomSpec& repeated, AkCommon_820::AkWarnings& warnings,
                     bool fixedScale);
    GLMMCovarManager(const GLMMCovarManager&) = delete;
    GLMMCovarManager& operator=(const GLMMCovarManager&) = delete;
    ~GLMMCovarManager();

    // A new builder of the structure; null (status 230055) for a structure that has none.
    IGLMMCovarBuilder* CreateCovarObject(GLMMConst_800::CovarType type, int band);

    int GetNTheta() const { return static_cast<int>(fvThetaDescriptors.size()); }
    int GetNRandomCovParams() const { return GetNTheta() - GetNRepeatedCovParams(); }
    int GetNRepeatedCovParams() const { return fbFixedScale ? 0 : fNRepeatedGroups * fNRParamsInGroup; }
    int GetNRParamsInGroup() const { return fNRParamsInGroup; }
    int GetNRepeatedGroups() const { return fNRepeatedGroups; }
    const std::vector<GLMMThetaDescriptor>& GetThetaDescriptors() const { return fvThetaDescriptors; }
    bool IsDefalutRepeatedSpec() const { return frRepeated.IsDefault(); }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    // ---- G ----
    ReVero_820::AkSymBlockDiagMatrix& GetG();
    bool GetGBlock(int block, int group, ReVero_820::AkSymMatrix& out, int category);
    bool GetGThetaFirstDeriv(int theta, ReVero_820::AkSymMatrix& out, int& rowOffset, int& nSubjects) const;
    bool GetGThetaFirstDeriv(int theta, ReVero_820::AkDiagMatrix& out, int& rowOffset, int& nSubjects) const;
    bool GetGThetaSecondDeriv(int theta1, int theta2, ReVero_820::AkSymMatrix& out, int& rowOffset,
                              int& nSubjects) const;
    bool GetGThetaSecondDeriv(int theta1, int theta2, ReVero_820::AkDiagMatrix& out, int& rowOffset,
                              int& nSubjects) const;
    // True when the second derivative of G by the two thetas is zero: different blocks, groups
    // or nominal category copies, a VC block, or the structure says so.
    bool IsSecondDerivThetaGZero(int theta1, int theta2) const;
    bool IsGBlockDiagonal(int theta) const;
    bool IsGDiagonal() const { return fbGDiagonal; }
    bool IsGMatPd() const;

    // ---- R ----
    double GetRValue(int row, int repGroup);
    bool GetRBlock(const std::vector<int>& segment, int repGroup, ReVero_820::AkSymMatrix& out);
    bool GetRThetaFirstDeriv(const std::vector<int>& segment, int repGroup, int theta, ReVero_820::IAkSymMatrix& out);
    bool GetRThetaSecondDeriv(const std::vector<int>& segment, int repGroup, int theta1, int theta2,
                              ReVero_820::IAkSymMatrix& out);
    bool GetRinvRdotRinv(const std::vector<int>& segment, int repGroup, int theta, const ReVero_820::IAkSymMatrix& rInv,
                         const ReVero_820::IAkSymMatrix& rDot, ReVero_820::IAkSymMatrix& out);
    bool GetRinvR2ndDerivRinv(const std::vector<int>& segment, int repGroup, int theta1, int theta2,
                              const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& rDDot,
                              const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                              ReVero_820::IAkSymMatrix& out);
    bool GetRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, int repGroup, int theta1, int theta2,
                                   const ReVero_820::IAkSymMatrix& rInv,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                   ReVero_820::IAkSymMatrix& out);
    bool IsThetaParamUsedInRBlock(int theta, const std::vector<int>& segment, int repGroup) const;
    bool IsSecondDerivThetaRZero(int theta1, int theta2) const;
    bool IsRDiagonal() const;
    bool Is1stDerivRDiagonal(int k) const;
    bool IsRMatPd() const;
    // Forgets the cached R matrices (after the thetas have changed).
    void ResetConceptRMat();

    // ---- both ----
    bool IsValidTheta() const;
    // Empties the thetas and appends every builder's initial thetas, the variance shared evenly
    // over the random blocks and the residual.
    bool SetInitThetas(double variance);
    void Display() const;

private:
    void CreateBuilders();
    void MakeGSkeleton();
    bool IsMultiEffectVC(int block) const;
    int BlockOfEntry(int entry) const { return fNBlocks > 0 ? entry % fNBlocks : 0; }
    bool IsEntryDiagonal(int entry) const;
    bool IsGoodSegment(const std::vector<int>& segment) const;
    bool IsGoodRepGroup(int repGroup) const { return repGroup >= 0 && repGroup < fNRepeatedGroups; }
    // The full m x m R of a repeated group, cached; null on failure.
    const ReVero_820::IAkSymMatrix* FullR(int repGroup);
    void Fail();

    std::vector<double>& frThetas;
    int fNRParamsInGroup;
    const GLMMDesignMatrix& frDesign;
    const std::vector<AkGLMM_800::GLMMRandomSpec>& frRandomSpecs;
    const AkGLMM_800::GLMMRandomSpec& frRepeated;
    ReVero_820::AkSymBlockDiagMatrix fG;
    std::vector<IGLMMCovarBuilder*> fvpBuilders;
    std::vector<int> fvBlockSizes;
    const std::vector<std::vector<int>>* fpvvNRandEffectParams;
    const std::vector<int>* fpvNRandSubjects;
    const std::vector<int>* fpvNRandGroups;
    std::vector<std::vector<int>> fvvThetaStarts;
    std::vector<std::vector<int>> fvvSubBlockSizes;
    std::vector<int> fvRThetaStarts;
    IGLMMCovarBuilder* fpRepeatedBuilder;
    int fRepeatedDim;
    int fNRepeatedGroups;
    std::vector<GLMMThetaDescriptor> fvThetaDescriptors;
    bool fbGDiagonal;
    bool fbFixedScale;
    ReVero_820::IAkSymMatrix* fpR;
    ReVero_820::AkDiagMatrix* fpRFirstDerivDiag;
    ReVero_820::AkSymMatrix* fpRFirstDerivSym;
    bool fbFirstDerivDiag;
    ReVero_820::IAkSymMatrix* fpRSecondDeriv;
    int fRGroupKey;
    int fFirstDerivGroupKey;
    int fFirstDerivParamKey;
    int fSecondDerivGroupKey;
    int fSecondDerivParamKey1;
    int fSecondDerivParamKey2;
    std::vector<std::vector<int>> fvvGRowOffsets;
    bool fbNominal;
    int fNTargetCategories;
    int fNBlocks;
    int fNCopies;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
};

} // namespace GLMMCovar_800

#endif
