#ifndef NEURALFIT_NNSCOREREPORT_H
#define NEURALFIT_NNSCOREREPORT_H

#include "statbase/core/AkStatus.h"

namespace AkNeural_820 {
namespace NNAlgorithmShared {

/// A failed single-record score is shown by GetStatus until the next guarded operation, which
/// judges by the status it replaced.
struct ScoreReport {
    AkCommon_820::AkStatus before;
    bool on = false;

    /// True when the operation must do nothing (cancelled, or the stored status an error);
    /// otherwise the score's report is dropped.
    bool Blocked(bool cancelled, AkCommon_820::AkStatus& stored) {
        const AkCommon_820::AkStatus& judged = on ? before : stored;
        if (cancelled || judged.IsError()) return true;
        if (on) {
            stored = before;
            on = false;
        }
        return false;
    }
    void Show(AkCommon_820::AkStatus& stored, const AkCommon_820::AkStatus& scored) {
        if (!on) before = stored;
        on = true;
        stored = scored;
    }
};

} // namespace NNAlgorithmShared
} // namespace AkNeural_820

#endif
