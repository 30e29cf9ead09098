#include "autolinfit/estimation/ALMBestSubsetTask.h"

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"
#include "autolinfit/settings/ALMStatus.h"

#include <climits>
#include <cstddef>

namespace AkALM_820 {

ALMBestSubsetTask::ALMBestSubsetTask(const ALMSubsetSearchState& start, const std::vector<int>& positions,
                                     ALMConst_820::SelectCriterion criterion, const ALMBuilderUtils& utilities,
                                     ReVero_820::AkCancelInfo& cancel, int p, ALMModelManager& manager,
                                     AkCommon_820::AkStatus& slot, int taskNumber,
                                     AkCommon_820::ProgressListener* listener, int reportInterval, int scanStart)
    : fState(start),
      fvCoefficients(static_cast<std::size_t>(start.exclusion.Size()), 0.0),
      fvPositions(positions),
      fCriterion(criterion),
      fpUtils(&utilities),
      fpCancel(&cancel),
      fTaskNumber(taskNumber),
      fpStatus(&slot),
      fpListener(listener),
      fReportInterval(reportInterval < 1 ? 1 : reportInterval),
      fP(p),
      fpManager(&manager),
      fScanStart(scanStart) {}

ALMBestSubsetTask::~ALMBestSubsetTask() = default;

std::uint64_t ALMBestSubsetTask::GetStepCount() const {
    return ALMSweepSeqGenerator::StepCount(static_cast<int>(fvPositions.size()));
}

bool ALMBestSubsetTask::RunTask() {
    if (fvPositions.size() > static_cast<std::size_t>(ALMSweepSeqGenerator::kMaxPositions)) {
        *fpStatus = ALMStatus::Error(ALMStatus::kInternalError);
        return false;
    }
    // The start model is a subset no step reaches: without it a task's first state would
    // never be evaluated.
    fpUtils->RecordSubset(fCriterion, fP, fState, fScanStart, fvCoefficients, fRecord, *fpManager);

    const std::uint64_t steps = GetStepCount();
    const std::uint64_t interval = static_cast<std::uint64_t>(fReportInterval);
    for (std::uint64_t j = 0; j < steps; ++j) {
        if (fpCancel->WillCancel()) {
            *fpStatus = ALMStatus::Error(ALMStatus::kSubsetSearchCancelled);
            return false;
        }
        if (fpListener != nullptr && j % interval == 0) {
            const std::uint64_t step = j / interval;
            ALMReporter::ReportStage(fpListener, ALMReporterConst_820::kStageSelectionStep,
                                     step > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(step));
        }
        const int effect = fvPositions[static_cast<std::size_t>(ALMSweepSeqGenerator::TogglePosition(j))];
        if (fpUtils->StepSubsetSearch(effect, fState))
            fpUtils->RecordSubset(fCriterion, fP, fState, fScanStart, fvCoefficients, fRecord, *fpManager);
    }
    return true;
}

} // namespace AkALM_820
