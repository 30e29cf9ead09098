#include "pmmlcore/ScoringLog.h"

#include "pmmlcore/TraceFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

constexpr char kConfigFile[] = "vl.cfg";
constexpr char kLevelKey[] = "trace_leve"; // exactly these ten characters
constexpr char kTraceName[] = "scoring_trace";
constexpr char kLogDirPrefix[] = "log";

} // namespace

ScoringLog* ScoringLog::GetInstance() {
    // A function-local static is initialised once, also under concurrent first calls; the
    // object is deliberately never destroyed, so that tracing works during static destruction.
    static ScoringLog* const instance = new ScoringLog();
    return instance;
}

ScoringLog::ScoringLog() { Initialize(); }

ScoringLog::~ScoringLog() {
    if (fLogDirFd >= 0) ::close(fLogDirFd);
}

void ScoringLog::Initialize() {
    const int level = TraceFiles::ReadConfiguredLevel(kConfigFile, kLevelKey);
    if (level <= 0) return;
    fLogDir = MakeLogDir();
    // Without a usable directory no line could be written: tracing stays off, and TraceText
    // keeps returning before it formats anything.
    fLevel = fLogDir.empty() ? 0 : level;
}

std::string ScoringLog::MakeLogDir() {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", kLogDirPrefix, static_cast<int>(::getpid()));
    // Trace files are opened relative to this descriptor, so that the checked directory is
    // the one written to.
    const int fd = TraceFiles::OpenPrivateDir(name);
    if (fd < 0) return std::string();
    if (fLogDirFd >= 0) ::close(fLogDirFd);
    fLogDirFd = fd;
    return name;
}

std::string ScoringLog::TrimWhitespace(const std::string& text) {
    return TraceFiles::TrimWhitespace(text);
}

void ScoringLog::TraceText(int level, const char* format, ...) {
    if (fLevel <= 0 || level > fLevel) return;
    // One buffer per thread, made on the thread's first traced line and reused after that;
    // held on the heap, so that the library asks for no large static thread-local block.
    thread_local std::vector<char> buffer;
    if (buffer.size() != kTraceBufferSize) buffer.assign(kTraceBufferSize, '\0');
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (written < 0) return;
    const size_t size = std::min(static_cast<size_t>(written), kTraceBufferSize - 1);
    WriteLine(buffer.data(), size, true, kTraceName);
}

void ScoringLog::Trace(const std::string& text, int level, bool perThread, const char* name) {
    if (fLevel <= 0 || level > fLevel) return;
    WriteLine(text.data(), text.size(), perThread, name);
}

void ScoringLog::WriteLine(const char* text, size_t size, bool perThread, const char* name) {
    if (fLogDirFd < 0) return;
    char fileName[256];
    const int length =
        perThread ? std::snprintf(fileName, sizeof fileName, "%lu_%s.log",
                                  static_cast<unsigned long>(::pthread_self()), name)
                  : std::snprintf(fileName, sizeof fileName, "%s.log", name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof fileName) return;
    TraceFiles::AppendLine(fLogDirFd, fileName, text, size);
}

} // namespace AkVelmoraScore_820
