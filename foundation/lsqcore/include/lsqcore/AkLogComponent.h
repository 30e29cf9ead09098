#ifndef LSQCORE_AKLOGCOMPONENT_H
#define LSQCORE_AKLOGCOMPONENT_H

#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqConst.h"
#include "lsqcore/AkRegComponentShell.h"

#include <vector>

namespace ReVero_820 {

class AkLogAlgorithm;
class AkLogOutputStats;

extern template class AkRegComponentShell<AkLogRegSettings, AkLogAlgorithm, AkLogOutputStats>;

// The multinomial logistic regression component: a private copy of the settings, the algorithm
// that fits and scores, and the output statistics it hands out once the model is built. A
// component whose settings are not valid has no algorithm and answers every call with that error.
class AkLogComponent : public AkRegComponentShell<AkLogRegSettings, AkLogAlgorithm, AkLogOutputStats> {
public:
    explicit AkLogComponent(const AkLogRegSettings& settings);
    ~AkLogComponent() override;

    int GetModelType() const override { return REG_MODEL_MULTINOMIAL_LOGISTIC; }
    AkCommon_820::AkStatus CreateParameters(AkCommon_820::MultiPassRecordIter& source,
                                            std::vector<AkRegrParameter>& parameters) override;
    // 310 (not kept) when the model is already built.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& source) override;
    // 310 before the build; the same object on every later call.
    AkCommon_820::AkStatus GetOutputStats(IAkRegOutputStats*& stats) override;
    // The predicted category code (-1 when none) and the probabilities in local order, the
    // reference last. Error 311, outputs untouched, before the model is built.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, double& predicted,
                                 std::vector<double>& probabilities) const override;
    void Cancel() override;
    void Display() const override;
};

} // namespace ReVero_820

#endif
