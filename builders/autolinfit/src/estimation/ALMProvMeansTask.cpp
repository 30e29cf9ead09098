/*
 * Feeds the records of one source into one accumulator of provisional means, as a task of a thread
 * pool. Each accepted record is expanded into a design row and added with its case weight. Errors
 * go to the status slot, not the return value, which is always true. The optional lock is held
 * during the expansion, which uses the design's scratch.
 */
#include "autolinfit/estimation/ALMProvMeansTask.h"

#include "estimation/ALMRecordExpansion.h"

#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkProvMeans.h"
#include "taskpool/IAkThreadLock.h"

namespace AkALM_820 {

using AkCommon_820::AkStatus;

ALMProvMeansTask::ALMProvMeansTask(AkCommon_820::RecordIterator& source, ReVero_820::AkProvMeans* accumulator,
                                   const ReVero_820::AkDesignMatrix* design, ReVero_820::AkCancelInfo& cancel,
                                   const ReVero_820::AkRegRecordValidator& validator, AkStatus* slot,
                                   int freqWeight, int regrWeight, int index, AkThread_820::IAkThreadLock* expandLock)
    : fSource(source),
      fpAccumulator(accumulator),
      fpDesign(design),
      fCancel(cancel),
      fValidator(validator),
      fFreqWeight(freqWeight),
      fRegrWeight(regrWeight),
      fIndex(index),
      fpStatus(slot),
      fpExpandLock(expandLock) {}

bool ALMProvMeansTask::RunTask() {
    AkStatus& status = *fpStatus;
    status = AkStatus();
    // An empty source succeeds before the pointers are checked, so it needs neither a design nor
    // an accumulator.
    if (!fSource.HasMore())
        return true;
    if (fpDesign == nullptr || fpAccumulator == nullptr) {
        status = ALMStatus::Error(ALMStatus::kInternalError);
        return true;
    }
    // The row has the parameter columns and then the dependents: 6 parameters and 1 dependent give
    // 7.
    fvRow.assign(static_cast<std::size_t>(fpDesign->GetNFixedParameters()) + fpDesign->GetDepVarsIndices().size(),
                 0.0);
    while (fSource.HasMore()) {
        // A cancellation leaves the status without an error, so whoever reads the slot has to ask
        // the cancel info too.
        if (status.IsError() || fCancel.WillCancel())
            break;
        const double* values = nullptr;
        const ALMRecordOutcome outcome =
            ALMExpandNextRecord(fSource, fValidator, *fpDesign, fvRow.data(), status, values, fpExpandLock);
        if (outcome == ALMRecordOutcome::kFailed)
            break;
        if (outcome == ALMRecordOutcome::kSkipped)
            continue;
        if (!fpAccumulator->Update(fvRow, ALMCaseWeight(values, fFreqWeight, fRegrWeight))) {
            status = ALMStatus::Error(ALMStatus::kInternalError);
            break;
        }
    }
    return true;
}

} // namespace AkALM_820
