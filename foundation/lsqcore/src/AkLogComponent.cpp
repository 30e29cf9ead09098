#include "lsqcore/AkLogComponent.h"

#include "lsqcore/AkLogAlgorithm.h"
#include "lsqcore/AkLogOutputStats.h"
#include "AkRegComponentShellImpl.h"
#include "lsqcore/AkLsqStatus.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;

template class AkRegComponentShell<AkLogRegSettings, AkLogAlgorithm, AkLogOutputStats>;

AkLogComponent::AkLogComponent(const AkLogRegSettings& settings) : AkRegComponentShell(settings) {}

AkLogComponent::~AkLogComponent() = default;

AkStatus AkLogComponent::CreateParameters(AkCommon_820::MultiPassRecordIter& source,
                                          std::vector<AkRegrParameter>& parameters) {
    if (!fStatus.IsError())
        fStatus = fpAlgorithm->CreateParameters(source, parameters);
    return fStatus;
}

AkStatus AkLogComponent::BuildModel(AkCommon_820::MultiPassRecordIter& source) {
    if (fStatus.IsError())
        return fStatus;
    if (!fpAlgorithm->AreParamsCreated()) {
        std::vector<AkRegrParameter> scratch;
        CreateParameters(source, scratch);
    }
    AkStatus result = fStatus;
    if (fpAlgorithm->IsModelBuilt())
        return AkStatus(AkLsqStatus::kModelAlreadyBuilt, false);
    if (result.IsError())
        return result;
    result = fpAlgorithm->BuildModel(source);
    if (!result.IsOK())
        fStatus = result;
    return result;
}

AkStatus AkLogComponent::GetOutputStats(IAkRegOutputStats*& stats) {
    // The multinomial logistic component answers 310, not 311, for output statistics before the build.
    return HandOutOutputStats(AkLsqStatus::kModelAlreadyBuilt, stats);
}

AkStatus AkLogComponent::Score(const AkCommon_820::Record& record, double& predicted,
                               std::vector<double>& probabilities) const {
    // Scoring an unbuilt model is a call-order error, never a silent success.
    const AkStatus ready = ReadyStatus(AkLsqStatus::kModelNotBuilt);
    if (ready.IsError())
        return ready;
    int category = -1;
    const AkStatus result = fpAlgorithm->Score(record, probabilities, category);
    predicted = category;
    return result;
}

void AkLogComponent::Cancel() {
    // The output statistics cancel through this same algorithm; they are not asked, since the
    // build thread may be making them while the host cancels from its own thread.
    if (fpAlgorithm)
        fpAlgorithm->Cancel();
}

void AkLogComponent::Display() const {
    DisplayShell("AkLogComponent");
}

} // namespace ReVero_820
