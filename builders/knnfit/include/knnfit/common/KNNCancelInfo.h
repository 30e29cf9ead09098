#ifndef KNNFIT_KNNCANCELINFO_H
#define KNNFIT_KNNCANCELINFO_H

#include "statbase/protocol/AkQueryCancel.h"

namespace KNN_800 {

/// The polled cancel state of one build: every long loop of the builder asks IsCancel. One
/// true answer (from Cancel or from the host's object) makes every later poll true.
class KNNCancelInfo {
public:
    KNNCancelInfo() = default;

    /// Marks the build cancelled without asking the host.
    void SetCancel() { fCancelled = true; }
    /// True once cancelled; asks the host's object (when one is set) while not yet cancelled and
    /// keeps its answer.
    bool IsCancel();
    /// Keeps the host's cancel object (not owned); the component filters out null.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) { fpQueryCancel = cancel; }
    /// The host's cancel object, null when none was set.
    AkCommon_820::AkQueryCancel* GetCancelPtr() const { return fpQueryCancel; }

private:
    bool fCancelled = false;
    AkCommon_820::AkQueryCancel* fpQueryCancel = nullptr;
};

} // namespace KNN_800

#endif
