#ifndef TESTSUPPORT_FASTESTRUN_H
#define TESTSUPPORT_FASTESTRUN_H

// Timing for the tests that show a reading takes time linear in its document: the fastest of a
// few runs of one read, which a busy machine disturbs least. A test reads a document and one of
// four times its size and bounds the ratio well below the sixteen of a quadratic reading.

#include <algorithm>
#include <chrono>

namespace testsupport {

// The least time in seconds that runs calls of read() took.
template <typename Read>
double FastestRunSeconds(Read read, int runs = 3) {
    double best = 0.0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        read();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = i == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace testsupport

#endif
