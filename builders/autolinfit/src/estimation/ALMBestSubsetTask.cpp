/*
 * Runs one task of the best-subsets search: it walks through the subsets its positions span and
 * offers the promising ones to the model manager. RunTask checks the size and works on local
 * copies; Enumerate evaluates the start model, then steps, records, reports progress and watches
 * for a cancel. A failure is told twice, by a false result and by an error in the status slot,
 * which a completed run leaves untouched.
 */
#include "autolinfit/estimation/ALMBestSubsetTask.h"

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMSubsetEnumeration.h"
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"
#include "autolinfit/settings/ALMStatus.h"

#include <climits>
#include <cstddef>
#include <utility>

namespace AkALM_820 {

// The utilities, cancel information, manager, status slot and listener are held by pointer and
// must outlive the task. An interval below 1 becomes 1, because Enumerate divides by it.
ALMBestSubsetTask::ALMBestSubsetTask(const ALMSubsetSearchState& start, const std::vector<int>& positions,
                                     ALMConst_820::SelectCriterion criterion, const ALMBuilderUtils& utilities,
                                     ReVero_820::AkCancelInfo& cancel, int p, ALMModelManager& manager,
                                     AkCommon_820::AkStatus& slot, int taskNumber,
                                     AkCommon_820::ProgressListener* listener, int reportInterval, int scanStart)
    : fState(start),
      fNCoefficients(static_cast<std::size_t>(start.exclusion.Size())),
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
    // Tested before Enumerate asks for the step count of these positions.
    if (fvPositions.size() > static_cast<std::size_t>(ALMSweepSeqGenerator::kMaxPositions)) {
        *fpStatus = ALMStatus::Error(ALMStatus::kInternalError);
        return false;
    }
    // The steps write to copies made here, on the task's thread, rather than to the members
    // the creating thread allocated side by side for every task: no cache line that one task
    // writes at every step is shared with another task.
    ALMSubsetSearchState state(fState);
    std::vector<double> coefficients(fNCoefficients, 0.0);
    ALMModelInfo record;
    const bool completed = Enumerate(state, coefficients, record);
    fState = std::move(state);
    return completed;
}

bool ALMBestSubsetTask::Enumerate(ALMSubsetSearchState& state, std::vector<double>& coefficients,
                                  ALMModelInfo& record) {
    // The start model is a subset no step reaches: without it a task's first state would
    // never be evaluated.
    fpUtils->RecordSubset(fCriterion, fP, state, fScanStart, coefficients, record, *fpManager);

    const std::uint64_t steps = GetStepCount();
    const std::uint64_t interval = static_cast<std::uint64_t>(fReportInterval);
    ALMSubsetEnumeration enumeration(*fpUtils, fvPositions, fCriterion, state, fP);
    for (std::uint64_t j = 0; j < steps; ++j) {
        // Checked before each step, so a cancel takes effect within one step. Models recorded up
        // to then stay with the manager.
        if (fpCancel->WillCancel()) {
            *fpStatus = ALMStatus::Error(ALMStatus::kSubsetSearchCancelled);
            return false;
        }
        // With an interval of 100, the steps j = 0, 100 and 200 are reported as 0, 1 and 2.
        if (fpListener != nullptr && j % interval == 0) {
            const std::uint64_t step = j / interval;
            ALMReporter::ReportStage(fpListener, ALMReporterConst_820::kStageSelectionStep,
                                     step > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(step));
        }
        // The order matters: the ranking reads the state Step has just changed, and it spares
        // RecordSubset for subsets that rank below the models already kept.
        if (enumeration.Step(j) && !fpUtils->RanksBelowKept(fCriterion, fP, state, *fpManager))
            fpUtils->RecordSubset(fCriterion, fP, state, fScanStart, coefficients, record, *fpManager, &enumeration);
    }
    return true;
}

} // namespace AkALM_820
