#ifndef GENLINFIT_GZLCANCELINFO_H
#define GENLINFIT_GZLCANCELINFO_H

#include "statbase/protocol/AkQueryCancel.h"

namespace GZLM_NAMESPACE_800 {

// The cancel holder that a long computation of an algorithm (the marginal means) polls: the
// host's cancel object, not owned and possibly null, and a cancelled mark that stays set once a
// cancel has been seen or asked for, so the host is not asked again.
class GZLCancelInfo {
public:
    explicit GZLCancelInfo(AkCommon_820::AkQueryCancel* query = nullptr) : fpQuery(query), fbCancelled(false) {}

    /// True when the mark is set; otherwise false without a cancel object, else the host's
    /// GetCancel answer, which is remembered in the mark.
    bool IsCancel();
    /// Sets the mark.
    void SetCancel() { fbCancelled = true; }

private:
    AkCommon_820::AkQueryCancel* fpQuery;
    bool fbCancelled;
};

} // namespace GZLM_NAMESPACE_800

#endif
