#include "autolinfit/estimation/ALMProvMeansTask.h"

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
using AkCommon_820::Record;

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
    if (!fSource.HasMore())
        return true;
    if (fpDesign == nullptr || fpAccumulator == nullptr) {
        status = ALMStatus::Error(ALMStatus::kInternalError);
        return true;
    }
    fvRow.assign(static_cast<std::size_t>(fpDesign->GetNFixedParameters()) + fpDesign->GetDepVarsIndices().size(),
                 0.0);
    while (fSource.HasMore()) {
        if (status.IsError() || fCancel.WillCancel())
            break;
        const Record* record = fSource.Next();
        if (record == nullptr) {
            status = ALMStatus::Error(ALMStatus::kDataPassFailed);
            break;
        }
        if (!fValidator.IsValidRecord(*record, status))
            continue;
        const double* values = record->GetAll();
        if (fpExpandLock != nullptr)
            fpExpandLock->Lock();
        const bool expanded = fpDesign->ExpandRowXY(values, fvRow.data(), false);
        if (fpExpandLock != nullptr)
            fpExpandLock->Unlock();
        if (!expanded) {
            status = ALMStatus::Error(ALMStatus::kInternalError);
            break;
        }
        const double f = fFreqWeight >= 0 ? values[fFreqWeight] : 1.0;
        const double r = fRegrWeight >= 0 ? values[fRegrWeight] : 1.0;
        if (!fpAccumulator->Update(fvRow, f * r)) {
            status = ALMStatus::Error(ALMStatus::kInternalError);
            break;
        }
    }
    return true;
}

} // namespace AkALM_820
