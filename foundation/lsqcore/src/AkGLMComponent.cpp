#include "lsqcore/AkGLMComponent.h"

#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkGLMOutputStats.h"
#include "AkRegComponentShellImpl.h"
#include "lsqcore/AkLsqStatus.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::Record;

template class AkRegComponentShell<AkRegSettings, AkGLMAlgorithm, AkGLMOutputStats>;

AkGLMComponent::AkGLMComponent(const AkRegSettings& settings) : AkRegComponentShell(settings) {}

AkGLMComponent::~AkGLMComponent() = default;

AkStatus AkGLMComponent::CreateParameters(MultiPassRecordIter& source, std::vector<AkRegrParameter>& parameters) {
    if (fStatus.IsError() || !fpAlgorithm)
        return fStatus;
    // Counting the data again would double every count of the tables the model is built on.
    if (fpAlgorithm->IsDataProcessed())
        return AkStatus(AkLsqStatus::kDataAlreadyProcessed, false);
    fStatus = fpAlgorithm->ProcessData(source);
    if (!fStatus.IsError())
        fStatus = fpAlgorithm->CreateParameters(parameters);
    return fStatus;
}

AkStatus AkGLMComponent::BuildModel(MultiPassRecordIter& source) {
    if (fStatus.IsError() || !fpAlgorithm)
        return fStatus;
    if (!fpAlgorithm->AreParamsCreated()) {
        std::vector<AkRegrParameter> scratch;
        CreateParameters(source, scratch);
        if (fStatus.IsError())
            return fStatus;
    }
    // A second fit is refused; the model already built stays in use.
    if (fpAlgorithm->IsModelBuilt())
        return AkStatus(AkLsqStatus::kModelAlreadyBuilt, false);
    fStatus = fpAlgorithm->BuildModel(source);
    return fStatus;
}

AkStatus AkGLMComponent::GetOutputStats(IAkRegOutputStats*& stats) {
    return HandOutOutputStats(AkLsqStatus::kModelNotBuilt, stats);
}

AkStatus AkGLMComponent::Score(const Record& record, double& predicted, std::vector<double>&) const {
    // Scoring before the fit is an error, not a success with nothing written.
    const AkStatus ready = ReadyStatus(AkLsqStatus::kModelNotBuilt);
    if (ready.IsError())
        return ready;
    return fpAlgorithm->Score(record, predicted);
}

void AkGLMComponent::Cancel() {
    if (fpAlgorithm)
        fpAlgorithm->Cancel();
}

void AkGLMComponent::Display() const {
    DisplayShell("AkGLMComponent");
}

} // namespace ReVero_820
