#ifndef AK_EXAMPLES_DEMOSUPPORT_H
#define AK_EXAMPLES_DEMOSUPPORT_H

// What the example programs share: how a number is printed, how a failed step is said, and how
// a finished document reaches its file.

#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace demosupport {

// The first line of a run: the program, the files it reads (their names without the folder) and
// what the run shows, as "program on a.csv and b.xml: what".
inline void PrintTitle(const char* program, const std::vector<std::string>& files, const std::string& what) {
    std::string names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        const std::size_t slash = f.find_last_of('/');
        names += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + (slash == std::string::npos ? f : f.substr(slash + 1));
    }
    std::printf("%s on %s: %s\n", program, names.c_str(), what.c_str());
}

// The number to 4 significant digits; "." for a missing or non-finite one.
inline std::string G4(double v) {
    if (AkCommon_820::AkMV::IsMissing(v) || !std::isfinite(v)) return ".";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// The number with 6 decimals; "." for a missing or non-finite one.
inline std::string Num(double v) {
    if (AkCommon_820::AkMV::IsMissing(v) || !std::isfinite(v)) return ".";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A significance with 3 decimals, "<.001" below 0.0005; "." for a missing or non-finite one.
inline std::string Sig(double p) {
    if (AkCommon_820::AkMV::IsMissing(p) || !std::isfinite(p)) return ".";
    if (p < 0.0005) return "<.001";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3f", p);
    return buf;
}

// The whole text read as a number (subnormal values included); false for a text that is not a
// number, has anything after it, or lies beyond the range of a double.
inline bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end;
}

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

// Writes the document that exportTo (a callable taking the output stream and answering a status)
// makes into path, only once the export succeeded, and says so on standard output; false (said
// on standard error) when the export or the writing fails.
template <typename Export>
bool WriteDocument(const std::string& path, const char* what, Export&& exportTo) {
    std::ostringstream document;
    if (!Report(exportTo(document), what)) {
        std::fprintf(stderr, "%s not written\n", path.c_str());
        return false;
    }
    if (!WriteFile(path, document.str())) return false;
    std::printf("%s written to %s\n", what, path.c_str());
    return true;
}

} // namespace demosupport

#endif
