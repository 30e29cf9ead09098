/*
 * Polls the host's cancel query until it first answers yes, then remembers that.
 */
#include "knnfit/common/KNNCancelInfo.h"

namespace KNN_800 {

bool KNNCancelInfo::IsCancel() {
    if (fCancelled) return true;
    if (fpQueryCancel == nullptr) return false;
    fCancelled = fpQueryCancel->GetCancel();
    return fCancelled;
}

} // namespace KNN_800
