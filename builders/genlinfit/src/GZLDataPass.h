#ifndef GENLINFIT_SRC_GZLDATAPASS_H
#define GENLINFIT_SRC_GZLDATAPASS_H

// The record loop shared by the data passes of the estimation: restart the design matrix, poll
// the cancel object before the first row and after every row, hand each row to a step and count
// processed, rejected and flagged rows. The step is a callable taking the row and answering
// whether it was processed; it is inlined, so the loop itself allocates nothing.

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

namespace GZLM_NAMESPACE_800 {
namespace GZLDataPass {

struct Counts {
    int processed = 0;
    int bad = 0;       // rejected rows, flagged ones included
    int flagged = 0;   // rows whose invalid flag was set (only when flagged rows are looked at)
};

inline bool Cancelled(AkCommon_820::AkQueryCancel* cancel) {
    return cancel != nullptr && cancel->GetCancel();
}

inline AkCommon_820::AkStatus CancelledStatus() {
    return AkCommon_820::AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
}

// Restarts the design matrix and asks the cancel object once. OK when the pass may start.
inline AkCommon_820::AkStatus Start(GZLDesignMatrix& dm) {
    if (!dm.NewPass())
        return AkCommon_820::AkStatus(GZLStatus::kNewPass, false);
    if (Cancelled(dm.GetSettings().GetCancelPointer()))
        return CancelledStatus();
    return AkCommon_820::AkStatus();
}

// Runs the rows of next() through step until the source is empty or the cancel object answers
// true. With skipFlagged a row whose invalid flag is set is counted as bad and flagged and not
// handed to the step.
template <class NextRow, class Step>
AkCommon_820::AkStatus Loop(AkCommon_820::AkQueryCancel* cancel, bool skipFlagged, Counts& counts, NextRow next,
                            Step step) {
    for (GZLDesignMatrixRow* row = next(); row != nullptr; row = next()) {
        if (skipFlagged && row->invalid) {
            ++counts.bad;
            ++counts.flagged;
        } else if (step(*row)) {
            ++counts.processed;
        } else {
            ++counts.bad;
        }
        if (Cancelled(cancel))
            return CancelledStatus();
    }
    return AkCommon_820::AkStatus();
}

// The end-of-pass checks, made only when the pass itself ended without error (an earlier error,
// such as a cancel, is kept): a flagged row gives 130079; rejected rows with none processed give
// 130073.
inline AkCommon_820::AkStatus EndChecks(const AkCommon_820::AkStatus& status, const Counts& counts) {
    if (status.IsError())
        return status;
    if (counts.flagged > 0)
        return AkCommon_820::AkStatus(GZLStatus::kInvalidRecordsOverflow, false);
    if (counts.bad > 0 && counts.processed == 0)
        return AkCommon_820::AkStatus(GZLStatus::kAllInvalidRecordsForLinkFunction, false);
    return status;
}

// The whole pass over the design matrix's Next rows.
template <class Step>
AkCommon_820::AkStatus Run(GZLDesignMatrix& dm, bool skipFlagged, Counts& counts, Step step) {
    counts = Counts();
    AkCommon_820::AkStatus status = Start(dm);
    if (status.IsError())
        return status;
    status = Loop(dm.GetSettings().GetCancelPointer(), skipFlagged, counts, [&dm]() { return dm.Next(); }, step);
    return EndChecks(status, counts);
}

} // namespace GZLDataPass
} // namespace GZLM_NAMESPACE_800

#endif
