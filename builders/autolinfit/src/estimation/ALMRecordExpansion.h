#ifndef AUTOLINFIT_SRC_ALMRECORDEXPANSION_H
#define AUTOLINFIT_SRC_ALMRECORDEXPANSION_H

#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "taskpool/IAkThreadLock.h"

namespace AkALM_820 {

// What became of the next record of a source in a data pass.
enum class ALMRecordOutcome {
    kAccepted, // expanded into the row; values points at the record
    kSkipped,  // refused by the validator without an error
    kFailed    // the status holds the error that ends the pass
};

// Takes the next record of the source and, when the validator accepts it, expands it into the
// design row xy (parameter columns, then the dependent). A null record gives 250023, a record
// the design cannot expand 250033, a malformed record the validator's error. The design's
// expansion writes into the design's own scratch: with a lock, the expansion runs while the
// lock is held.
inline ALMRecordOutcome ALMExpandNextRecord(AkCommon_820::RecordIterator& source,
                                            const ReVero_820::AkRegRecordValidator& validator,
                                            const ReVero_820::AkDesignMatrix& design, double* xy,
                                            AkCommon_820::AkStatus& status, const double*& values,
                                            AkThread_820::IAkThreadLock* expandLock = nullptr) {
    const AkCommon_820::Record* record = source.Next();
    if (record == nullptr) {
        status = ALMStatus::Error(ALMStatus::kDataPassFailed);
        return ALMRecordOutcome::kFailed;
    }
    if (!validator.IsValidRecord(*record, status))
        return status.IsError() ? ALMRecordOutcome::kFailed : ALMRecordOutcome::kSkipped;
    values = record->GetAll();
    if (expandLock != nullptr)
        expandLock->Lock();
    const bool expanded = design.ExpandRowXY(values, xy, false);
    if (expandLock != nullptr)
        expandLock->Unlock();
    if (!expanded) {
        status = ALMStatus::Error(ALMStatus::kInternalError);
        return ALMRecordOutcome::kFailed;
    }
    return ALMRecordOutcome::kAccepted;
}

// The case weight f × r of an accepted record (a missing weight variable counts 1).
inline double ALMCaseWeight(const double* values, int freqWeight, int regrWeight) {
    const double f = freqWeight >= 0 ? values[freqWeight] : 1.0;
    const double r = regrWeight >= 0 ? values[regrWeight] : 1.0;
    return f * r;
}

} // namespace AkALM_820

#endif
