#include "fieldxform/AkTSFMCancelInfo.h"

namespace AkTransformNS_8_0_0 {

bool AkTSFMCancelInfo::IsCancel() {
    if (fCancelled) return true;
    if (fpCancel == nullptr) return false;
    fCancelled = fpCancel->GetCancel();
    return fCancelled;
}

} // namespace AkTransformNS_8_0_0
