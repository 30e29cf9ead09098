#include "pmmlcore/ScoringLog.h"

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
// Longest configuration line read; a longer line is skipped whole, so that its tail is never
// taken for a line of its own.
constexpr size_t kMaxConfigLine = 63;
constexpr char kTrimmed[] = " \t\f";

// A decimal integer read like atoi (leading blanks, a sign, digits up to the first other
// character), saturated instead of overflowing.
int ReadLevel(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The level set by the configuration file: the first line with the key and a positive value;
// 0 when there is none or the file cannot be read.
int ReadConfiguredLevel() {
    std::FILE* file = std::fopen(kConfigFile, "re");
    if (file == nullptr) return 0;
    int level = 0;
    std::string line;
    bool tooLong = false;
    bool atEnd = false;
    while (level <= 0 && !atEnd) {
        const int c = std::fgetc(file);
        atEnd = (c == EOF);
        if (!atEnd && c != '\n') {
            if (line.size() < kMaxConfigLine)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
            continue;
        }
        const size_t comma = line.find(',');
        if (!tooLong && comma != std::string::npos &&
            ScoringLog::TrimWhitespace(line.substr(0, comma)) == kLevelKey) {
            const int value = ReadLevel(ScoringLog::TrimWhitespace(line.substr(comma + 1)));
            if (value > 0) level = value;
        }
        line.clear();
        tooLong = false;
    }
    std::fclose(file);
    return level;
}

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
    const int level = ReadConfiguredLevel();
    if (level <= 0) return;
    fLogDir = MakeLogDir();
    // Without a usable directory no line could be written: tracing stays off, and TraceText
    // keeps returning before it formats anything.
    fLevel = fLogDir.empty() ? 0 : level;
}

std::string ScoringLog::MakeLogDir() {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", kLogDirPrefix, static_cast<int>(::getpid()));
    // Private to this user: another user must not be able to plant files or links in it.
    if (::mkdir(name, 0700) != 0 && errno != EEXIST) return std::string();
    // An existing entry is reused only when it is a real directory of this user. Opening it
    // without following a link and checking the opened directory leaves no gap between the
    // check and the use; trace files are then opened relative to this descriptor.
    const int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return std::string();
    }
    if (fLogDirFd >= 0) ::close(fLogDirFd);
    fLogDirFd = fd;
    return name;
}

std::string ScoringLog::TrimWhitespace(const std::string& text) {
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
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
    // Appending only, never through a link planted in place of the file, private to this user.
    const int fd = ::openat(fLogDirFd, fileName,
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // The text and its newline in one write, so that the line lands whole.
    char newline = '\n';
    struct iovec parts[2] = {{const_cast<char*>(text), size}, {&newline, 1}};
    ssize_t result;
    do {
        result = ::writev(fd, parts, 2);
    } while (result < 0 && errno == EINTR);
    ::close(fd);
}

} // namespace AkVelmoraScore_820
