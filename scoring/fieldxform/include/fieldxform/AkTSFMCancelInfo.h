#ifndef FIELDXFORM_AKTSFMCANCELINFO_H
#define FIELDXFORM_AKTSFMCANCELINFO_H

#include "statbase/protocol/AkQueryCancel.h"

namespace AkTransformNS_8_0_0 {

/// The cancel state of a transformation component: the host's cancel object (not owned, none
/// at first) and a cancelled flag that, once set, stays set.
class AkTSFMCancelInfo {
public:
    AkTSFMCancelInfo() = default;

    /// Sets the cancelled flag.
    void SetCancel() { fCancelled = true; }
    /// Keeps the host's cancel object (not owned).
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) { fpCancel = cancel; }
    AkCommon_820::AkQueryCancel* GetCancelPtr() const { return fpCancel; }
    /// True when the flag is set; otherwise false without a cancel object, else the cancel
    /// object's answer, which is kept in the flag.
    bool IsCancel();

private:
    AkCommon_820::AkQueryCancel* fpCancel = nullptr;
    bool fCancelled = false;
};

} // namespace AkTransformNS_8_0_0

#endif
