#ifndef AK_TESTSUPPORT_CANCELPOLLERS_H
#define AK_TESTSUPPORT_CANCELPOLLERS_H

// The race a cancel holder must survive: the host's thread sets the mark while pollers on other
// threads keep asking a host object that answers false. Every poller must see the cancel, and no
// false answer may undo the mark.

#include "statbase/protocol/AkQueryCancel.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace aktest {

// A host cancel object that never asks to cancel.
class NeverCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return false; }
    bool CheckCancel() const override { return false; }
};

// Starts `pollers` threads that call info.IsCancel() until it answers true, sets the mark with
// info.SetCancel() once all of them run, and answers, per poller, whether it saw the cancel (1)
// or answered false to a poll that began after the mark was set (0), where it stops: the answer
// does not depend on how fast the threads run.
template <typename CancelHolder>
std::vector<char> PollersThatSawACancelFromAnotherThread(CancelHolder& info, std::size_t pollers = 4) {
    std::atomic<int> running{0};
    std::atomic<bool> marked{false};
    std::vector<char> saw(pollers, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < pollers; ++i)
        threads.emplace_back([&, i] {
            ++running;
            for (;;) {
                const bool afterMark = marked.load();
                if (info.IsCancel()) {
                    saw[i] = 1;
                    return;
                }
                if (afterMark) return;
            }
        });
    while (running.load() < static_cast<int>(pollers))
        std::this_thread::yield();
    info.SetCancel();
    marked.store(true);
    for (std::thread& t : threads)
        t.join();
    return saw;
}

} // namespace aktest

#endif
