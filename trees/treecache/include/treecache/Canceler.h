#ifndef TREECACHE_CANCELER_H
#define TREECACHE_CANCELER_H

#include <atomic>
#include <cstdint>

#include "statbase/protocol/AkQueryCancel.h"

namespace skg_800 {

// The cancellation state of one tree algorithm, checked by the framework, the data cache and
// the growers before every expensive step. Cancel may come from another thread: the state and
// the cancel type live together in one atomic word, written by one store and read by one load.
class Canceler {
public:
    enum CancelType : int {
        kNone = 1000,
        kUser = 1001,      // cancelled by the host
        kFailure = 1002,   // a failure stopped the work (a write came up short, ...)
        kTempFile = 1003   // a temporary file failed to open
    };
    enum State : int {
        kRunning = 0,
        kRequested = 1,    // cancellation requested and not yet seen
        kSeen = 2          // cancellation seen: work in progress stops at its next check
    };

    Canceler() = default;
    Canceler(const Canceler&) = delete;
    Canceler& operator=(const Canceler&) = delete;

    int GetState() const { return StateOf(fWord.load(std::memory_order_acquire)); }
    int GetCancelType() const { return TypeOf(fWord.load(std::memory_order_acquire)); }
    // Writes state and type together.
    void Set(int state, int type) { fWord.store(Pack(state, type), std::memory_order_release); }
    // (1, 1001): what the tree algorithm's Cancel writes.
    void Cancel() { Set(kRequested, kUser); }
    // (1, type): a grower or the cache stops the loops above it.
    void Stop(CancelType type) { Set(kRequested, type); }
    // Back to (0, 1000).
    void Reset() { Set(kRunning, kNone); }

    // The host's cancel query; not owned, may be null.
    void SetQueryCancel(AkCommon_820::AkQueryCancel* query) { fpQuery.store(query, std::memory_order_release); }
    AkCommon_820::AkQueryCancel* GetQueryCancel() const { return fpQuery.load(std::memory_order_acquire); }

    // The check before an expensive step; true means stop. A running canceler asks the host's
    // query and, when it answers true, becomes (2, 1001); a requested cancellation becomes
    // seen (state 2, type kept); a seen one stays.
    bool CheckCancel();

private:
    static std::uint64_t Pack(int state, int type) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(type)) << 32) |
               static_cast<std::uint32_t>(state);
    }
    static int StateOf(std::uint64_t w) { return static_cast<int>(static_cast<std::uint32_t>(w)); }
    static int TypeOf(std::uint64_t w) { return static_cast<int>(static_cast<std::uint32_t>(w >> 32)); }

    std::atomic<std::uint64_t> fWord{Pack(kRunning, kNone)};
    std::atomic<AkCommon_820::AkQueryCancel*> fpQuery{nullptr};
};

} // namespace skg_800

#endif
