/*
 * Reads records from a shared source in batches and folds them into a means and cross-products
 * accumulator. The task expands records into its own buffer while holding the lock, then updates
 * the accumulator with the lock released, so the numeric work does not hold up other users of the
 * source. RunTask drives the cycle, LoadRecords fills one batch, and both report errors through
 * the caller's status slot.
 */
#include "autolinfit/estimation/ALMMeansXProdTask.h"

#include "estimation/ALMRecordExpansion.h"

#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkMeansXProducts.h"
#include "taskpool/IAkThreadLock.h"

#include <algorithm>

namespace AkALM_820 {

using AkCommon_820::AkStatus;

namespace {

// The constructor calls this before RunTask can reject a null design, so null has to give width 0
// here.
int DesignWidth(const ReVero_820::AkDesignMatrix* design) {
    return design == nullptr
               ? 0
               : design->GetNFixedParameters() + static_cast<int>(design->GetDepVarsIndices().size());
}

} // namespace

// A buffer row holds the design columns, then the frequency weight, then the regression weight.
// With 5 design columns and both weights the width is 7 and the weights sit in columns 5 and 6;
// without a frequency weight the regression weight moves to column 5. A negative weight index
// means no such weight.
ALMMeansXProdTask::ALMMeansXProdTask(AkCommon_820::RecordIterator& source, int capacity,
                                     AkThread_820::IAkThreadLock& lock, ReVero_820::AkMeansXProducts* accumulator,
                                     const ReVero_820::AkDesignMatrix* design, ReVero_820::AkCancelInfo& cancel,
                                     const ReVero_820::AkRegRecordValidator& validator, AkStatus* slot,
                                     int freqWeight, int regrWeight, int index)
    : fSource(source),
      fCapacity(std::max(capacity, 1)),
      fLock(lock),
      fNLoaded(0),
      fpAccumulator(accumulator),
      fpDesign(design),
      fCancel(cancel),
      fValidator(validator),
      fFreqWeight(freqWeight),
      fRegrWeight(regrWeight),
      fIndex(index),
      fNVars(DesignWidth(design)),
      fWidth(fNVars + (freqWeight >= 0 ? 1 : 0) + (regrWeight >= 0 ? 1 : 0)),
      fFreqWeightCol(freqWeight >= 0 ? fNVars : -1),
      fRegrWeightCol(regrWeight >= 0 ? fNVars + (freqWeight >= 0 ? 1 : 0) : -1),
      fpStatus(slot) {
    fBuffer = ReVero_820::AkRectMatrix(fCapacity, fWidth, true);
}

// Returns true on failure as well; the outcome is in the status slot, which is reset at the start.
bool ALMMeansXProdTask::RunTask() {
    AkStatus& status = *fpStatus;
    status = AkStatus();
    if (fpDesign == nullptr || fpAccumulator == nullptr || fBuffer.GetNRows() != fCapacity) {
        status = ALMStatus::Error(ALMStatus::kInternalError);
        return true;
    }
    fpAccumulator->StartUpdate();
    for (;;) {
        const int loaded = LoadRecords();
        // An error or cancellation during loading also drops the rows already loaded in that
        // batch.
        if (loaded == 0 || status.IsError() || fCancel.WillCancel())
            break;
        if (!fpAccumulator->Update(fBuffer, loaded)) {
            status = ALMStatus::Error(ALMStatus::kInternalError);
            break;
        }
    }
    // Runs after a break on error or cancellation too, so a started update is finished on each
    // path.
    fpAccumulator->FinishUpdate();
    return true;
}

int ALMMeansXProdTask::LoadRecords() {
    AkStatus& status = *fpStatus;
    fNLoaded = 0;
    // Held for the whole batch, because testing for a record and reading it must not be split by
    // another reader. The loop leaves by break, not return, so Unlock is reached.
    fLock.Lock();
    while (fSource.HasMore() && fNLoaded < fCapacity && !status.IsError() && !fCancel.WillCancel()) {
        double* row = fBuffer.GetRowPtr(fNLoaded);
        const double* values = nullptr;
        const ALMRecordOutcome outcome = ALMExpandNextRecord(fSource, fValidator, *fpDesign, row, status, values);
        if (outcome == ALMRecordOutcome::kFailed)
            break;
        // fNLoaded stays as it is, so the next record reuses this row.
        if (outcome == ALMRecordOutcome::kSkipped)
            continue;
        if (fFreqWeightCol >= 0)
            row[fFreqWeightCol] = values[fFreqWeight];
        if (fRegrWeightCol >= 0)
            row[fRegrWeightCol] = values[fRegrWeight];
        ++fNLoaded;
    }
    fLock.Unlock();
    return fNLoaded;
}

} // namespace AkALM_820
