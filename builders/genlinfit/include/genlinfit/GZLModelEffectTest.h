#ifndef GENLINFIT_GZLMODELEFFECTTEST_H
#define GENLINFIT_GZLMODELEFFECTTEST_H

#include "genlinfit/GZLDataImpl.h"
#include "genlinfit/GZLDefaultModelEffectTest.h"
#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelTestStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The Wald tests of the model effects of a fit: Type I, Type III or both as the settings ask
// (GetEffectAnalysisType), the general estimable function and the corrected-model test of every
// non-aliased parameter but the intercept. Type III runs before Type I, which consumes the shared
// X'WX, so TestModelEffect runs once.
//
// The settings, the optimizer and the covariance matrix are the caller's and must outlive this
// object. Result lists and matrices handed out stay owned by it; the general estimable function
// and the corrected-model test share one working L matrix that later calls overwrite.
class GZLModelEffectTest {
public:
    /// Creates the analyses and the shared data over the covariance of the estimates (on the
    /// original predictor scale when the design transforms predictors) and the residual degrees
    /// of freedom of F tests. A set-up failure (null covariance: 130094) is kept in GetStatus and
    /// returned by TestModelEffect.
    GZLModelEffectTest(const GZLSettings& settings, const GZLOptimizer& optimizer,
                       const ReVero_820::AkSymMatrix* covariance, double residualDF);
    GZLModelEffectTest(const GZLModelEffectTest&) = delete;
    GZLModelEffectTest& operator=(const GZLModelEffectTest&) = delete;
    ~GZLModelEffectTest();

    /// Runs the analyses (Type III first). The set-up error when there was one; else the last
    /// status of an analysis that was not OK (error 130030 when every parameter is aliased,
    /// warning 130094 or 321 for effects that could not be tested), else OK.
    AkCommon_820::AkStatus TestModelEffect();
    /// Type I results; null when not requested or not yet run.
    const ReVero_820::AkModelTestStats* GetTypeITestStats() const { return fpTypeIStats; }
    /// Type III results; null when not requested or not yet run.
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const { return fpTypeIIIStats; }
    /// gef = H' (one row per non-aliased parameter), indices their 1-based numbers; the matrix
    /// stays owned by this object. Error 130094 when the settings do not request it or H or L is
    /// missing, error 130030 when H has no column; gef null then.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& gef,
                                                      std::vector<int>& indices) const;
    /// The Wald test of every non-aliased parameter but the intercept, computed on the first call
    /// and kept (later calls return it whatever the scale matrix). With a scale matrix the
    /// functions are first taken to the original scale. Null when it cannot be formed or the
    /// test ends in an error.
    ReVero_820::AkModelTestStats* GetCorrectedModelTestStats(const ReVero_820::AkRectMatrix* scaleMatrix);
    /// The status of the set-up.
    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    void Display() const;

    /// The inverse of a matrix whose off-diagonal elements lie in its first row and whose (0, 0)
    /// element is 1: 1 / a(i, i) on the diagonal, -a(0, i) / a(i, i) in the first row. inverse is
    /// resized to the order of a when its row count differs; nothing for a null a.
    static void GetInvTransformedA(const ReVero_820::AkRectMatrix* a, ReVero_820::AkRectMatrix& inverse);

private:
    void CreateModelEffectTest();
    void SetDataImp();
    void SetTestStats();
    bool BackTransformHMatrix(const ReVero_820::AkRectMatrix* scaleMatrix);
    bool ComputeModelContrast() const;
    void ExpandLMAtrix();

    const GZLSettings& fSettings;
    std::unique_ptr<GZLDataImpl> fpData;
    const ReVero_820::AkModelTestStats* fpTypeIStats;
    const ReVero_820::AkModelTestStats* fpTypeIIIStats;
    std::vector<std::unique_ptr<GZLDefaultModelEffectTest>> fTests;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<ReVero_820::AkModelTestStats> fpCorrectedModelStats;
};

} // namespace GZLM_NAMESPACE_800

#endif
