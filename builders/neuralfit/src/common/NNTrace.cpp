/*
 * Appends printf-style trace lines to files in a folder per process, once component.cfg in the
 * working directory sets a positive loglevel. logTrace filters by level, formats into a buffer
 * owned by the calling thread and passes the text to AppendLine, which opens the folder and the
 * file afresh for that line. A line that can't be formatted or written is dropped without telling
 * the caller.
 */
#include "neuralfit/common/NNTrace.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace AkNeural_820 {

const char* const kNNTraceFile = "NNlog.log";

namespace {

constexpr char kConfigFile[] = "component.cfg";
constexpr char kLevelKey[] = "loglevel";
constexpr char kLogDirPrefix[] = "log";
constexpr char kTrimmed[] = " \t\f";

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

// The first positive value of a "loglevel, <n>" line; 0 without the file or such a line.
int ReadConfiguredLevel() {
    std::FILE* file = std::fopen(kConfigFile, "re");
    if (file == nullptr) return 0;
    int level = 0;
    char line[256];
    while (level <= 0 && std::fgets(line, sizeof line, file) != nullptr) {
        const std::string text(line);
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos || Trim(text.substr(0, comma)) != kLevelKey) continue;
        const long value = std::strtol(Trim(text.substr(comma + 1)).c_str(), nullptr, 10);
        // Clamped before the cast because long can be wider than int; zero or a negative value
        // keeps the search going.
        if (value > 0) level = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    std::fclose(file);
    return level;
}

int ConfiguredLevel() {
    // Initialised once even when several threads call at the same time, so a later edit of the
    // level has no effect until the process restarts.
    static const int level = ReadConfiguredLevel();
    return level;
}

// The process's trace folder, made private when missing; an existing entry is used only when
// it is a real folder of this user (opened without following a link, then checked).
int OpenLogDir() {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", kLogDirPrefix, static_cast<int>(::getpid()));
    if (::mkdir(name, 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void AppendLine(const char* fileName, const char* text, std::size_t size) {
    const int dir = OpenLogDir();
    if (dir < 0) return;
    char name[512];
    const int length =
        std::snprintf(name, sizeof name, "%lu_%s", static_cast<unsigned long>(::pthread_self()), fileName);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof name) {
        const int fd = ::openat(dir, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char newline = '\n';
            // Text and newline go out in one appending call, so no other writer's line can land
            // between two separate writes.
            struct iovec parts[2] = {{const_cast<char*>(text), size}, {&newline, 1}};
            ssize_t result;
            do {
                result = ::writev(fd, parts, 2);
            } while (result < 0 && errno == EINTR);
            ::close(fd);
        }
    }
    ::close(dir);
}

} // namespace

void logTrace(const char* fileName, int level, const char* format, ...) {
    const int configured = ConfiguredLevel();
    // With loglevel 3, a call of level 3 passes and one of level 4 is dropped.
    if (configured <= 0 || level > configured || fileName == nullptr || *fileName == '\0' || format == nullptr)
        return;
    // Checked again for each call that passes the filter, so removing the file stops tracing in a
    // running process although the level stays cached.
    if (::access(kConfigFile, F_OK) != 0) return;
    thread_local std::vector<char> buffer;
    if (buffer.size() != static_cast<std::size_t>(kTraceLineChars) + 1) buffer.assign(kTraceLineChars + 1, '\0');
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf returns the length the full text needs, not what it stored: 50 characters into a
    // 21-byte buffer return 50, and 20 are written.
    const std::size_t size = static_cast<std::size_t>(written) < buffer.size() - 1 ? static_cast<std::size_t>(written)
                                                                                   : buffer.size() - 1;
    AppendLine(fileName, buffer.data(), size);
}

} // namespace AkNeural_820
