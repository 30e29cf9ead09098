#ifndef PREPFIT_ADPCANCELINFO_H
#define PREPFIT_ADPCANCELINFO_H

#include "statbase/protocol/AkQueryCancel.h"

#include <atomic>

namespace AkADP_8_0_0 {

/// The cancel poll of data preparation: the host's cancel object (not owned, may be unbound)
/// and a cancelled flag that, once set, stays set. The process and every data pass poll it on
/// the build's thread while the host may call the algorithm's Cancel from another thread, so
/// the flag is atomic.
class ADPCancelInfo {
public:
    ADPCancelInfo() = default;
    ADPCancelInfo(const ADPCancelInfo&) = delete;
    ADPCancelInfo& operator=(const ADPCancelInfo&) = delete;

    /// Binds the host's cancel object (null unbinds it); the flag stays as it is.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) { fpCancel = cancel; }
    AkCommon_820::AkQueryCancel* GetCancelPtr() const { return fpCancel; }

    /// Sets the cancelled flag; safe to call from any thread.
    void SetCancel() { fCancelled.store(true); }

    /// The poll: true at once when the flag is set; otherwise the bound object's GetCancel,
    /// whose true answer is kept in the flag for good; false without a bound object.
    bool IsCancel();

private:
    AkCommon_820::AkQueryCancel* fpCancel = nullptr;
    std::atomic<bool> fCancelled{false};
};

} // namespace AkADP_8_0_0

#endif
