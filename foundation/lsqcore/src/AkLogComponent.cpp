#include "lsqcore/AkLogComponent.h"

#include "lsqcore/AkLogAlgorithm.h"
#include "lsqcore/AkLogOutputStats.h"
#include "statbase/AkDisplay.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;

AkLogComponent::AkLogComponent(const AkLogRegSettings& settings)
    : fSettings(settings), fStatus(fSettings.IsValidSettings(false)) {
    if (!fStatus.IsError())
        fpAlgorithm = std::make_unique<AkLogAlgorithm>(fSettings);
}

AkLogComponent::~AkLogComponent() {
    // The statistics borrow from the algorithm.
    fpOutputStats.reset();
    fpAlgorithm.reset();
}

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
        return AkStatus(310, false);
    if (result.IsError())
        return result;
    result = fpAlgorithm->BuildModel(source);
    if (!result.IsOK())
        fStatus = result;
    return result;
}

bool AkLogComponent::IsModelBuilt() const {
    return !fStatus.IsError() && fpAlgorithm && fpAlgorithm->IsModelBuilt();
}

AkStatus AkLogComponent::GetOutputStats(IAkRegOutputStats*& stats) {
    stats = nullptr;
    AkStatus result = fStatus;
    if (!result.IsError() && !IsModelBuilt())
        result = AkStatus(310, false);
    if (result.IsError())
        return result;
    if (!fpOutputStats)
        fpOutputStats = std::make_unique<AkLogOutputStats>(fSettings, *fpAlgorithm);
    stats = fpOutputStats.get();
    return result;
}

AkStatus AkLogComponent::Score(const AkCommon_820::Record& record, double& predicted,
                               std::vector<double>& probabilities) const {
    if (fStatus.IsError())
        return fStatus;
    // Scoring an unbuilt model is a call-order error, never a silent success.
    if (!IsModelBuilt())
        return AkStatus(311, false);
    int category = -1;
    const AkStatus result = fpAlgorithm->Score(record, probabilities, category);
    predicted = category;
    return result;
}

void AkLogComponent::Cancel() {
    if (fpAlgorithm)
        fpAlgorithm->Cancel();
    if (fpOutputStats)
        fpOutputStats->Cancel();
}

std::vector<AkStatus> AkLogComponent::GetWarnings() const {
    return fpAlgorithm ? fpAlgorithm->GetWarnings() : std::vector<AkStatus>();
}

void AkLogComponent::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkLogComponent display start");
    DisplayText(1L, "fCompSettings");
    fSettings.Display();
    if (fpAlgorithm) {
        DisplayText(1L, "fpAlgorithm");
        fpAlgorithm->Display();
    }
    if (fpOutputStats) {
        DisplayText(1L, "fpOutputStats");
        fpOutputStats->Display();
    }
    DisplayText(1L, "AkLogComponent display end");
}

} // namespace ReVero_820
