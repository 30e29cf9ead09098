/*
 * Gathers helpers for temporary files and folders, number formatting and dates held as seconds.
 * The temp name functions share one counter under one mutex, and the lower helpers expect that
 * mutex to be held already. Formatting goes either through the current locale or through a classic
 * "C" locale set for the calling thread alone. Dates are split into whole days, turned into a
 * calendar date, and a time of day; a value that cannot be converted is printed as a plain number.
 */
#include "treeutil/SkUtils.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "statbase/xml/AkXMLFormat.h"
#include "treeutil/SkUtilsException.h"

namespace skg_800 {

namespace {

// Serialises the making of temporary names and the folder checks.
std::mutex gGate;
// The counter part of temporary names; guarded by gGate.
unsigned gFnCounter = 0;

constexpr std::size_t kMaxNameLength = 1023;
// How many names CreateTempFile tries before it gives up.
constexpr int kMaxCreateTries = 10000;

const char* const kDefaultFormat = "%.15g";

// The name for the current counter; empty when it is too long. Called under gGate.
std::string BuildTempName(const char* dir, const char* prefix, const char* ext) {
    std::string name;
    if (dir != nullptr && *dir != '\0') {
        name = dir;
        if (name.back() != '/' && name.back() != '\\') name += '/';
    }
    if (prefix != nullptr) name += prefix;
    char digits[40];
    // Process id and counter are joined in hex: process 6699 with counter 3 gives "1a2b3".
    std::snprintf(digits, sizeof digits, "%x%x", static_cast<unsigned>(getpid()), gFnCounter);
    name += digits;
    if (ext != nullptr) {
        name += '.';
        name += ext;
    }
    // Callers take the empty string as the sign to stop, since a higher counter would not shorten
    // the name.
    if (name.size() > kMaxNameLength) return std::string();
    return name;
}

// True when a file of that name exists and can be read, or may not be looked at.
bool NameTaken(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f != nullptr) {
        std::fclose(f);
        return true;
    }
    return errno == EACCES;
}

// The classic "C" locale object, made once.
locale_t ClassicLocale() {
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// The foundation's Format under the classic locale of this thread only.
std::string FormatClassic(double x, const char* format) {
    locale_t classic = ClassicLocale();
    if (classic == static_cast<locale_t>(nullptr)) return AkXML_820::ReplaceSep(x, kDefaultFormat);
    // uselocale returns the locale it replaces, which has to be put back or the thread's later
    // formatting would change too.
    locale_t previous = uselocale(classic);
    std::string text = AkXML_820::Format(x, true, format);
    uselocale(previous);
    return text;
}

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Days from 1 March of year 0 (proleptic Gregorian) to 14 October 1582.
constexpr long kEpochShift = 578040L;
// Values beyond this many days are refused (the conversions would overflow long otherwise).
constexpr double kMaxDays = 1e9;

// Truncates seconds to days: 86399 gives 0 and 86400 gives 1. On refusal *days is left untouched.
bool WholeDays(double value, long* days) {
    if (!(value >= 0)) return false;  // negative or NaN
    const double d = std::trunc(value / 86400.0);
    if (!(d <= kMaxDays)) return false;
    *days = static_cast<long>(d);
    return true;
}

} // namespace

// Picks a name without making the file, so nothing is reserved on disk. The counter advances only
// past names that are taken; a name that is too long comes back empty.
std::string GenerateTempName(const char* dir, const char* prefix, const char* ext) {
    std::lock_guard<std::mutex> lock(gGate);
    for (;;) {
        std::string name = BuildTempName(dir, prefix, ext);
        if (name.empty() || !NameTaken(name)) return name;
        ++gFnCounter;
    }
}

// Unlike GenerateTempName this creates the file, and failure is an exception rather than an empty
// string. A caller that passes fd receives the open descriptor and must close it.
std::string CreateTempFile(const char* dir, const char* prefix, const char* ext, int* fd) {
    std::lock_guard<std::mutex> lock(gGate);
    for (int attempt = 0; attempt < kMaxCreateTries; ++attempt) {
        std::string name = BuildTempName(dir, prefix, ext);
        if (name.empty()) break;
        // O_EXCL makes the existence test and the creation one step, so another process cannot
        // take the name in between.
        int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle >= 0) {
            ++gFnCounter;
            if (fd != nullptr) {
                *fd = handle;
            } else {
                ::close(handle);
            }
            return name;
        }
        // Only an occupied name is worth another counter value; errors such as a missing folder
        // would recur for each name.
        if (errno != EEXIST && errno != ELOOP) break;
        ++gFnCounter;
    }
    throw SkUtilsException("Error opening file");
}

// An empty or unusable dir is not an error: the folder is then made relative to the current one.
// An empty result means that the name was too long or mkdtemp failed.
std::string CreateTempSubDirectory(const std::string& dir, const char* prefix) {
    std::string base;
    if (!dir.empty() && IsValidDirectory(dir)) {
        base = dir;
        if (base.back() != '/' && base.back() != '\\') base += '/';
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(getpid()));
    std::string pattern = base + (prefix != nullptr ? prefix : "") + digits + "XXXXXX";
    if (pattern.size() > kMaxNameLength) return std::string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return std::string();
    return std::string(buffer.data());
}

bool IsValidDirectory(const std::string& dir) {
    // The mutex is not recursive: code that already holds gGate must not call this function.
    std::lock_guard<std::mutex> lock(gGate);
    struct stat info;
    if (dir.empty() || ::stat(dir.c_str(), &info) != 0) return false;
    // Execute permission on a folder is the right to reach the entries in it.
    return S_ISDIR(info.st_mode) && ::access(dir.c_str(), X_OK) == 0;
}

int RemoveFolder(const std::string& dir) { return ::rmdir(dir.c_str()) == 0 ? 0 : -1; }

std::string GetCurrentFolder() {
    char buffer[1024];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return std::string(buffer);
}

// Mode "wb" keeps existing content and appends to it, as there is no O_TRUNC; any other mode
// string opens for reading. The result is -1 on failure, else a descriptor that the caller closes.
int OpenFile(const std::string& name, const std::string& mode) {
    if (mode == "wb") {
        return ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

long GetMaxOpenFiles() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // The soft limit is the one in force for this process; without a finite one the system's
        // figure is used.
        return static_cast<long>(limit.rlim_cur);
    }
    return ::sysconf(_SC_OPEN_MAX);
}

double GetInfinity() { return std::numeric_limits<double>::infinity(); }

std::string Format(double x, bool useLocale, const char* format) {
    if (useLocale) return AkXML_820::Format(x, true, format != nullptr ? format : kDefaultFormat);
    return ReplaceSep(x, format);
}

std::string Format(long n) { return ReplaceSep(static_cast<double>(n), kDefaultFormat); }

// Gives the shortest text that reads back as the same double, so 0.1 stays "0.1". Infinities and
// NaN take the ordinary Format path.
std::string FormatExact(double x, bool useLocale) {
    if (!std::isfinite(x)) return Format(x, false, nullptr);
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    std::string text(buffer, r.ptr);
    // to_chars ignores the locale and writes '.', so the local decimal point, possibly several
    // bytes long, is put in afterwards.
    if (useLocale) {
        const char* point = std::localeconv()->decimal_point;
        const std::string::size_type dot = text.find('.');
        if (dot != std::string::npos && point != nullptr && point[0] != '\0') text.replace(dot, 1, point);
    }
    return text;
}

std::string GetListSeparator() { return ","; }

std::string GetDecimalCharacter() { return AkXML_820::GetDecimalCharacter(); }

std::string GetDefaultNumericFormat() { return kDefaultFormat; }

// Zero prints as "14-OCT-1582 00:00:00" and 90061.5 as "15-OCT-1582 01:01:01", the fraction of a
// second being cut off.
std::string FormatRulesDate(double value, bool asDate) {
    int day = 0, month = 0, year = 0, hours = 0, minutes = 0;
    long days = 0;
    double seconds = 0;
    if (asDate && vornConvertVORNDate(&day, &month, &year, value) &&
        vornConvertVORNTime(&days, &hours, &minutes, &seconds, value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%02d-%s-%d %02d:%02d:%02d", day, kMonths[month - 1], year,
                      hours, minutes, static_cast<int>(seconds));
        return text;
    }
    return ReplaceSep(value, kDefaultFormat);
}

} // namespace skg_800

// A null format means the default one. Other formats are applied under the classic locale.
std::string ReplaceSep(double x, const char* format) {
    if (format == nullptr || std::strcmp(format, skg_800::GetDefaultNumericFormat().c_str()) == 0) {
        return AkXML_820::ReplaceSep(x, "%.15g");
    }
    return skg_800::FormatClassic(x, format);
}

// The outputs are written only on success. Day 0 gives 578040, which is era 3, year 382 of it and
// day 227, hence 14 October 1582.
bool vornConvertVORNDate(int* day, int* month, int* year, double value) {
    long days = 0;
    if (!skg_800::WholeDays(value, &days)) return false;
    // Civil date from a day count since 1 March of year 0 (400-year eras of 146097 days).
    const long z = days + skg_800::kEpochShift;
    const long era = z / 146097;
    const long doe = z - era * 146097;
    // The corrections take out the leap days, so that dividing by 365 cannot run over into the
    // next year.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the end of the year; January and
    // February are 10 and 11 and belong to the next calendar year.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
    return true;
}

// Splits 90061.5 into 1 day, 1 hour, 1 minute and 1.5 seconds; the seconds keep their fraction.
bool vornConvertVORNTime(long* days, int* hours, int* minutes, double* seconds, double value) {
    long whole = 0;
    if (!skg_800::WholeDays(value, &whole)) return false;
    *days = whole;
    *seconds = std::fmod(value, 60.0);
    const double t = std::fmod(value, 86400.0);
    const long totalMinutes = static_cast<long>(t / 60.0);
    *minutes = static_cast<int>(totalMinutes % 60);
    *hours = static_cast<int>(totalMinutes / 60);
    return true;
}
