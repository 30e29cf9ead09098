#ifndef GLMMFIT_GLMMDATAHANDLER_H
#define GLMMFIT_GLMMDATAHANDLER_H

#include "glmmfit/design/GLMMFactorTables.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "minimizer/IAkOptDataHandler.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <string>

namespace AkGLMM_800 {

/// The data passes of a mixed-model fit over the host's multi-pass record source. The optimizer
/// asks for the objective, gradient and Hessian through ComputeStatsForOptimizer; the rest of
/// the fit runs the first pass that fills the factor tables, the cross-product passes, the beta
/// and gamma pass and the post-estimation pass. Every pass restarts the source, prepares the
/// accumulated statistics for its kind, hands them each record the validator accepts, polls the
/// cancel object once per record and lets the statistics finish. Owns nothing but its counters.
class GLMMDataHandler : public ReVero_820::IAkOptDataHandler {
public:
    GLMMDataHandler(AkCommon_820::MultiPassRecordIter& records, ReVero_820::AkCancelInfo& cancelInfo,
                    GLMMRecordValidator& validator, AkCommon_820::AkWarnings& warnings);
    ~GLMMDataHandler() override;
    GLMMDataHandler(const GLMMDataHandler&) = delete;
    GLMMDataHandler& operator=(const GLMMDataHandler&) = delete;

    // The optimizer's interface.
    void SetStatsModel(ReVero_820::IAkOptAccumStats* stats) override;
    void ResetAccumStats(AkConst::AkHessianCompMethod method, bool flag) override;
    const ReVero_820::IAkOptAccumStats* GetAccumStats() const override { return fpAccumStats; }
    ReVero_820::IAkOptAccumStats* GetAccumStats() override { return fpAccumStats; }
    void CleanStatsModel() override { fpAccumStats = nullptr; }
    /// Request bits: 1 objective, 2 gradient, 4 Hessian, 8 the Fisher form from what the
    /// statistics hold (no pass). The objective with a derivative reads the data twice.
    AkCommon_820::AkStatus ComputeStatsForOptimizer(unsigned request) override;
    /// The first warning list.
    AkCommon_820::AkWarnings GetWarnings() const override;
    void Display() const override {}

    /// The first pass: fills the factor tables before the parameters exist, checks the target
    /// and watches the grouping of super-subjects and repeated subjects.
    AkCommon_820::AkStatus FillFactorTables(GLMMCovar_800::GLMMFactorTables* tables);
    /// Cross-product pass for the residual-sum initial thetas.
    AkCommon_820::AkStatus FillZPrimeZ(bool flag);
    /// X'X for the model tests after the estimation.
    AkCommon_820::AkStatus FillXPrimeX(bool flag);
    /// Fixed-effect estimates and random-effect predictions at the current thetas.
    AkCommon_820::AkStatus ComputeBetaGamma();
    /// The post-estimation statistics.
    AkCommon_820::AkStatus ComputePostEstimation();

    /// Records of the last accumulator pass that were invalid for the link function.
    int GetNInvalidForLinkRecords() const { return fNInvalidForLink; }
    /// Records invalid for the distribution, counted over every pass.
    int GetNInvalidForDistRecords() const { return fNInvalidForDist; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The parameter texts of the "no usable record" errors: link keyword and distribution name
    /// (empty for the types without one).
    static std::string LinkFuncTypeToString(AkConst::LinkType link);
    static std::string DistTypeToString(AkConst::DistType dist);

private:
    GLMMAccumStats* Stats() const;

    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
    AkCommon_820::MultiPassRecordIter& frRecords;
    ReVero_820::AkCancelInfo& frCancelInfo;
    ReVero_820::IAkOptAccumStats* fpAccumStats = nullptr;
    GLMMRecordValidator& frValidator;
    int fNInvalidForLink = 0;
    bool fbHasTrials = false;
    int fNInvalidForDist = 0;
};

} // namespace AkGLMM_800

#endif
