#include "statbase/protocol/AkCancelInfo.h"

namespace ReVero_820 {

bool AkCancelInfo::IsCancel() {
    if (fCancelled) return true;
    if (fpCancel == nullptr) return false;
    fCancelled = fpCancel->GetCancel();
    return fCancelled;
}

bool AkCancelInfo::WillCancel() const {
    if (fCancelled) return true;
    if (fpCancel == nullptr) return false;
    return fpCancel->CheckCancel();
}

} // namespace ReVero_820
