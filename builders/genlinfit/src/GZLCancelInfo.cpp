#include "genlinfit/GZLCancelInfo.h"

namespace GZLM_NAMESPACE_800 {

bool GZLCancelInfo::IsCancel() {
    if (fbCancelled)
        return true;
    if (fpQuery == nullptr)
        return false;
    fbCancelled = fpQuery->GetCancel();
    return fbCancelled;
}

} // namespace GZLM_NAMESPACE_800
