#include "treecache/Canceler.h"

namespace skg_800 {

bool Canceler::CheckCancel() {
    std::uint64_t word = fWord.load(std::memory_order_acquire);
    for (;;) {
        const int state = StateOf(word);
        if (state == kSeen) return true;
        if (state == kRequested) {
            if (fWord.compare_exchange_weak(word, Pack(kSeen, TypeOf(word)), std::memory_order_acq_rel)) {
                return true;
            }
            continue;  // changed meanwhile: look again
        }
        AkCommon_820::AkQueryCancel* query = GetQueryCancel();
        if (query == nullptr || !query->GetCancel()) return false;
        // The host cancelled: requested by the user and seen at once.
        if (fWord.compare_exchange_strong(word, Pack(kSeen, kUser), std::memory_order_acq_rel)) return true;
    }
}

} // namespace skg_800
