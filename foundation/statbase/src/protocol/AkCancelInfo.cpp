#include "statbase/protocol/AkCancelInfo.h"

namespace ReVero_820 {

bool AkCancelInfo::IsCancel() {
    if (m_cancelled) return true;
    if (m_cancel == nullptr) return false;
    m_cancelled = m_cancel->GetCancel();
    return m_cancelled;
}

bool AkCancelInfo::WillCancel() const {
    if (m_cancelled) return true;
    if (m_cancel == nullptr) return false;
    return m_cancel->CheckCancel();
}

} // namespace ReVero_820
