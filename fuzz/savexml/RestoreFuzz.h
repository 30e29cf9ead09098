#ifndef AK_FUZZ_SAVEXML_RESTOREFUZZ_H
#define AK_FUZZ_SAVEXML_RESTOREFUZZ_H

// The shared body of the savexml restore fuzz targets. The input is a whole saved-state
// document (declaration, document type, root start tag, one object). A fresh object of the
// target's class, in a fixed non-default state, restores from it; when the restore fails the
// object must still save exactly as before, or the target aborts. A restored object is saved
// again so that the writer sees every state a restore can produce.

#include "statbase/core/IOException.h"
#include "statbase/xml/SaveXML.h"

#include "SaveXMLSamples.h"
#include "SilenceStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace savexmlfuzz {

// Runs the class's reader on the stream; false when it failed (an IOException thrown, or a
// reader that answers 0).
template <typename T>
bool RunReader(T& object, std::ifstream& in) {
    try {
        return object.ReadObjectXML(in) != 0;
    } catch (AkXML_820::IOException* e) {
        delete e;
        return false;
    }
}

// Restores a fresh object made by make() from the input and checks the outcome.
template <typename Make>
int RestoreOne(const std::uint8_t* data, std::size_t size, Make make) {
    SilenceStandardStreams();
    auto object = make();
    const std::string before = savexmlsamples::Saved(object);

    // The readers take a file stream; it reads the input from memory through a string buffer,
    // which seeks and tells like the file buffer.
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size),
                          std::ios::in);
    std::ifstream in;
    static_cast<std::ios&>(in).rdbuf(&buffer);
    if (!AkXML_820::ParseStartXML(in)) return 0;

    if (RunReader(object, in)) {
        (void)savexmlsamples::Saved(object);
        return 0;
    }
    const std::string after = savexmlsamples::Saved(object);
    if (after != before) {
        std::fprintf(stderr, "failed restore changed the object\n--- before\n%s\n--- after\n%s\n",
                     before.c_str(), after.c_str());
        std::abort();
    }
    return 0;
}

} // namespace savexmlfuzz

#endif
