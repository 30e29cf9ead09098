#ifndef STATBASE_TESTS_DISPLAYCAPTURE_H
#define STATBASE_TESTS_DISPLAYCAPTURE_H

#include "statbase/AkDisplay.h"

#include <sstream>
#include <string>

namespace displaytest {

// The text the function writes to the display stream.
template <typename F>
std::string Captured(F f) {
    std::ostringstream out;
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    f();
    if (saved != nullptr) AkDisplay_820::SetOutStream(*saved);
    return out.str();
}

} // namespace displaytest

#endif
