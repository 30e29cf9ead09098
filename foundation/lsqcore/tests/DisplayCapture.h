#ifndef LSQCORE_TESTS_DISPLAYCAPTURE_H
#define LSQCORE_TESTS_DISPLAYCAPTURE_H

#include "statbase/AkDisplay.h"

#include <sstream>
#include <string>

namespace lsqtest {

// The text that f writes to the display stream.
template <typename F>
std::string Captured(F f) {
    std::ostringstream out;
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    f();
    if (saved != nullptr)
        AkDisplay_820::SetOutStream(*saved);
    return out.str();
}

} // namespace lsqtest

#endif
