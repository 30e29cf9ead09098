#ifndef AK_EXAMPLES_DEMOSUPPORT_H
#define AK_EXAMPLES_DEMOSUPPORT_H

// What the example programs share: how a failed step is said, and how a finished document
// reaches its file.

#include "statbase/core/AkStatus.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace demosupport {

// True unless the status is an error, which is said on standard error with the step's name.
inline bool Report(const AkCommon_820::AkStatus& status, const char* step) {
    if (!status.IsError()) return true;
    std::fprintf(stderr, "%s failed with status %ld\n", step, static_cast<long>(status.GetErrorCode()));
    return false;
}

// Writes the text as the whole file at path; false (said on standard error) when it cannot.
inline bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace demosupport

#endif
