#include "lsqcore/AkGLMComponent.h"

#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkGLMOutputStats.h"
#include "statbase/AkDisplay.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::Record;

AkGLMComponent::AkGLMComponent(const AkRegSettings& settings) : fCompSettings(settings) {
    fStatus = fCompSettings.IsValidSettings(false);
    if (!fStatus.IsError())
        fpAlgorithm = std::make_unique<AkGLMAlgorithm>(fCompSettings);
}

// The output statistics read the algorithm: they go first.
AkGLMComponent::~AkGLMComponent() {
    fpOutputStats.reset();
    fpAlgorithm.reset();
}

AkStatus AkGLMComponent::CreateParameters(MultiPassRecordIter& source, std::vector<AkRegrParameter>& parameters) {
    if (fStatus.IsError() || !fpAlgorithm)
        return fStatus;
    // Counting the data again would double every count of the tables the model is built on.
    if (fpAlgorithm->IsDataProcessed())
        return AkStatus(306, false);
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
        return AkStatus(310, false);
    fStatus = fpAlgorithm->BuildModel(source);
    return fStatus;
}

bool AkGLMComponent::IsModelBuilt() const {
    return !fStatus.IsError() && fpAlgorithm && fpAlgorithm->IsModelBuilt();
}

AkStatus AkGLMComponent::GetOutputStats(IAkRegOutputStats*& stats) {
    stats = nullptr;
    if (fStatus.IsError() || !fpAlgorithm)
        return fStatus;
    if (!fpAlgorithm->IsModelBuilt())
        return AkStatus(311, false);
    if (!fpOutputStats)
        fpOutputStats = std::make_unique<AkGLMOutputStats>(fCompSettings, fpAlgorithm.get());
    stats = fpOutputStats.get();
    return fStatus;
}

AkStatus AkGLMComponent::Score(const Record& record, double& predicted, std::vector<double>&) const {
    if (fStatus.IsError() || !fpAlgorithm)
        return fStatus;
    // Scoring before the fit is an error, not a success with nothing written.
    if (!fpAlgorithm->IsModelBuilt())
        return AkStatus(311, false);
    return fpAlgorithm->Score(record, predicted);
}

void AkGLMComponent::Cancel() {
    if (fpAlgorithm)
        fpAlgorithm->Cancel();
}

std::vector<AkStatus> AkGLMComponent::GetWarnings() const {
    return fpAlgorithm ? fpAlgorithm->GetWarnings() : std::vector<AkStatus>();
}

void AkGLMComponent::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkGLMComponent display start");
    DisplayText(1L, "fCompSettings");
    fCompSettings.Display();
    if (fpAlgorithm) {
        DisplayText(1L, "fpAlgorithm");
        fpAlgorithm->Display();
    }
    if (fpOutputStats) {
        DisplayText(1L, "fpOutputStats");
        fpOutputStats->Display();
    }
    DisplayText(1L, "AkGLMComponent display end");
}

} // namespace ReVero_820
