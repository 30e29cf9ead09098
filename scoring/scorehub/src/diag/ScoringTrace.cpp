/*
 * Appends trace lines to files in a directory named after the process, filtered by a level read
 * from a config file in the working directory. The printf-style functions format into a bounded
 * buffer and pass the text to Log_Trace, which opens the directory anew for the line it appends.
 * The first formatted call reads the level and caches it in two atomics; later calls use the cache
 * until SetLogLevel runs again.
 */
#include "scorehub/diag/ScoringTrace.h"

#include "pmmlcore/TraceFiles.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace TraceFiles = AkVelmoraScore_820::TraceFiles;

namespace {

constexpr char kConfigFile[] = "component.cfg";
constexpr char kLevelKey[] = "loglevel";
constexpr char kLogDirPrefix[] = "log";
constexpr int kLevelNotRead = -1;

// The cached level and whether it was read; concurrent first calls may each read the file and
// store the same value.
std::atomic<int> gTraceLevel{kLevelNotRead};
std::atomic<bool> gLevelRead{false};

// Process 4321 gets "log4321", relative to the working directory.
std::string LogDirName() {
    return kLogDirPrefix + std::to_string(static_cast<long>(::getpid()));
}

int CachedLevel() {
    // The acquire load pairs with the release store in SetLogLevel: a thread that sees the flag
    // set also sees the level stored before it, which is why the level itself can be read relaxed.
    if (!gLevelRead.load(std::memory_order_acquire)) SetLogLevel();
    return gTraceLevel.load(std::memory_order_relaxed);
}

// Formats into a buffer of `bufferSize` bytes (the text cut to one byte less) and writes it.
void FormatAndWrite(const char* fileName, bool threadPrefix, int level, size_t bufferSize,
                    const char* format, va_list args) {
    // Tested before the buffer is allocated, so a suppressed line costs no formatting.
    if (CachedLevel() < level) return;
    std::vector<char> buffer(bufferSize, '\0');
    const int written = std::vsnprintf(buffer.data(), bufferSize, format, args);
    if (written < 0 || fileName == nullptr || fileName[0] == '\0') return;
    // vsnprintf returns the length the whole text would have had: 25 characters into a 10-byte
    // buffer return 25, and the minimum keeps the 9 really stored.
    const size_t size = std::min(static_cast<size_t>(written), bufferSize - 1);
    Log_Trace(fileName, threadPrefix, level, std::string(buffer.data(), size));
}

} // namespace

std::string trimWhitespace(const std::string& text) { return TraceFiles::TrimWhitespace(text); }

bool isConfigFileExist() {
    std::FILE* file = std::fopen(kConfigFile, "re");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

int GetConfigTraceLevel() { return TraceFiles::ReadConfiguredLevel(kConfigFile, kLevelKey); }

int log_Level() { return GetConfigTraceLevel(); }

int SetLogLevel() {
    const int level = GetConfigTraceLevel();
    gTraceLevel.store(level, std::memory_order_relaxed);
    gLevelRead.store(true, std::memory_order_release);
    return level;
}

std::string makeLogDir() {
    const std::string name = LogDirName();
    const int fd = TraceFiles::OpenPrivateDir(name.c_str());
    if (fd < 0) return std::string();
    ::close(fd);
    return name;
}

int Log_Trace(const std::string& fileName, bool threadPrefix, int level, const std::string& message) {
    // Looked up again for every line, so removing the config file stops the output although the
    // cached level stays.
    if (!isConfigFileExist()) return 0;
    const int cached = gTraceLevel.load(std::memory_order_relaxed);
    // The cache starts at -1, so a direct call writes nothing until SetLogLevel or a formatted
    // call has loaded a level.
    if (cached <= 0 || cached < level) return 0;
    const int dirFd = TraceFiles::OpenPrivateDir(LogDirName().c_str());
    if (dirFd < 0) return 0;
    std::string file;
    if (threadPrefix) {
        // The thread handle's low 32 bits as a signed number, so the name may begin with '-'.
        const auto handle = static_cast<std::uint32_t>(::pthread_self());
        file = std::to_string(static_cast<std::int32_t>(handle)) + "_";
    }
    file += fileName;
    TraceFiles::AppendLine(dirFd, file.c_str(), message.data(), message.size());
    ::close(dirFd);
    return 0;
}

void logTrace(const char* fileName, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatAndWrite(fileName, true, level, kAkTraceBufferSize, format, args);
    va_end(args);
}

void logTraceFile(const char* fileName, bool threadPrefix, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatAndWrite(fileName, threadPrefix, level, kAkTraceBufferSize, format, args);
    va_end(args);
}

void logTraceData(const char* fileName, bool threadPrefix, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatAndWrite(fileName, threadPrefix, level, kAkTraceDataBufferSize, format, args);
    va_end(args);
}
