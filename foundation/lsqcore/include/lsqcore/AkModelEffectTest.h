#ifndef LSQCORE_AKMODELEFFECTTEST_H
#define LSQCORE_AKMODELEFFECTTEST_H

#include "lsqcore/AkBaseModelEffectTest.h"
#include "lsqcore/AkMETDataImpl.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// The effect tests of a fitted model: makes the shared effect-test data and the type I and/or
// type III test objects for the requested analysis, runs them, and hands out their lists, the L
// matrix of an effect (optionally carried through a parameter transformation), the general
// estimable functions and the corrected-model test (every non-redundant parameter but the
// intercept).
//
// The effect list excludes the intercept; the first-parameter and parameter-count vectors
// include it as entry 0 when the settings use an intercept. The settings, the two parameter
// vectors, the covariance and cross-product matrices, the sets and the Satterthwaite object are
// the caller's and must outlive this object. Lists and matrices handed out stay owned by it;
// the L matrices handed out by GetGeneralEstimableFunction, ComputeLMatrix and the corrected-
// model test share one working matrix whose contents the next of them overwrites.
class AkModelEffectTest {
public:
    // Without a covariance only the L matrices and estimable functions are available (a test
    // run answers 303). set1, when given, is the set of non-redundant parameters on which sscp
    // is already swept (set2 plays that role for the multinomial distributions); a negative df
    // stands for the settings' residual df.
    AkModelEffectTest(const AkRegSettings& settings, const std::vector<AkModelEffect>& effects,
                      const std::vector<double>& estimates, const std::vector<int>& firstParameter,
                      const std::vector<int>& parameterCount, AkConst::AkEffectAnalysisType analysis,
                      const AkSymMatrix* covariance, const AkSymMatrix* sscp, const AkBitSet* set1,
                      AkConst::DistType distribution, int categories, const AkBitSet* set2, double df,
                      AkSatterthwaite* satterthwaite);
    AkModelEffectTest(const AkModelEffectTest&) = delete;
    AkModelEffectTest& operator=(const AkModelEffectTest&) = delete;
    ~AkModelEffectTest();

    // Runs every test object once (type III before type I); the last result is kept and
    // returned. Nothing runs after a set-up error.
    AkCommon_820::AkStatus TestModelEffect();
    const AkModelTestStats* GetTypeITestStats() const { return fpTypeITestStats; }
    const AkModelTestStats* GetTypeIIITestStats() const { return fpTypeIIITestStats; }
    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }

    // The centering and scaling of the transformed parameters; before TestModelEffect.
    void SetScaleValus(const std::vector<double>& centering, const std::vector<double>& scaling);

    // out = H' (one row per non-redundant parameter), indices their 1-based parameter indices.
    // Error 303 without H or working L, warning 323 when H has no column; out null then.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(AkRectMatrix*& out, std::vector<int>& indices) const;
    // The tested L of an effect for analysis 0 (type I; with a transform T it becomes
    // D L T^-1, D the diagonal of T at the parameter each row belongs to) or 1 (type III,
    // never transformed). False for any other analysis, a failed product, or a transform
    // without an L to apply it to.
    bool GetLMatrix(int effect, const AkRectMatrix*& out, AkConst::AkEffectAnalysisType analysis,
                    const AkRectMatrix* transform);
    // The corrected-model test (made once, on the first successful request); null when the
    // estimable functions are missing or the test ends in an error.
    const AkModelTestStats* GetCorrectedModelTestStats(const AkRectMatrix* transform);
    // The raw type III L of an effect (before widening and removal of dependent rows), or null.
    const AkRectMatrix* ComputeLMatrix(int effect);

    void Display() const;

    // The inverse of a transformation with a diagonal and a first row only (T[0][0] = 1).
    static void GetInvTransformedA(const AkRectMatrix* t, AkRectMatrix& out);

private:
    void CreateModelEffectTest();
    void SetDataImp();
    void SetTestStats();
    bool BackTransformHMatrix(const AkRectMatrix* t);
    bool ComputeModelContrast() const;
    void ExpandLMAtrix();

    [[maybe_unused]] const AkRegSettings* fpSettings;
    std::unique_ptr<AkMETDataImpl> fpDataImpl;
    const AkModelTestStats* fpTypeITestStats;
    const AkModelTestStats* fpTypeIIITestStats;
    std::vector<std::unique_ptr<AkBaseModelEffectTest>> fvTests;
    AkCommon_820::AkStatus fStatus;
    AkConst::AkEffectAnalysisType fAnalysis;
    std::unique_ptr<AkModelTestStats> fpCorrectedModel;
    // H is carried through the transformation once, however often the corrected model is asked.
    bool fbHBackTransformed;
};

} // namespace ReVero_820

#endif
