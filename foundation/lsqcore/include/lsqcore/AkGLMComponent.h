#ifndef LSQCORE_AKGLMCOMPONENT_H
#define LSQCORE_AKGLMCOMPONENT_H

#include "lsqcore/AkRegComponentShell.h"
#include "lsqcore/AkRegSettings.h"

namespace ReVero_820 {

class AkGLMAlgorithm;
class AkGLMOutputStats;

extern template class AkRegComponentShell<AkRegSettings, AkGLMAlgorithm, AkGLMOutputStats>;

// The general linear model component: an ordinary (weighted) least-squares regression of one
// continuous dependent on factors and covariates, with frequency and regression weights as case
// weights. It keeps its own copy of the settings (the host's hooks stay the host's), checks it at
// construction and, when it is valid, drives one AkGLMAlgorithm.
//
// The component status starts as the settings check and then follows the steps; an error stays
// for the life of the component and every later step answers it. Calls out of order are answered
// without touching the status: 310 for a second fit, 306 for a second CreateParameters, 311 for
// scoring or results before the fit.
class AkGLMComponent : public AkRegComponentShell<AkRegSettings, AkGLMAlgorithm, AkGLMOutputStats> {
public:
    explicit AkGLMComponent(const AkRegSettings& settings);
    ~AkGLMComponent() override;

    int GetModelType() const override { return REG_MODEL_GENERAL_LINEAR; }
    AkCommon_820::AkStatus CreateParameters(AkCommon_820::MultiPassRecordIter& source,
                                            std::vector<AkRegrParameter>& parameters) override;
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& source) override;
    AkCommon_820::AkStatus GetOutputStats(IAkRegOutputStats*& stats) override;
    // The linear predictor into predicted; the probabilities are not used.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, double& predicted,
                                 std::vector<double>& probabilities) const override;
    void Cancel() override;
    void Display() const override;
};

} // namespace ReVero_820

#endif
