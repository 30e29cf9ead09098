#ifndef AK_FUZZ_SAVEXML_SILENCESTREAMS_H
#define AK_FUZZ_SAVEXML_SILENCESTREAMS_H

#include <iostream>
#include <sstream>

namespace savexmlfuzz {

// Readers report failures on the standard streams; a fuzz run would spend its time there.
inline void SilenceStandardStreams() {
    static std::ostringstream sink;
    static const bool silenced = [] {
        sink.setstate(std::ios::badbit);
        std::cerr.rdbuf(sink.rdbuf());
        std::cout.rdbuf(sink.rdbuf());
        return true;
    }();
    (void)silenced;
}

} // namespace savexmlfuzz

#endif
