#include "pmmlcore/TraceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace AkVelmoraScore_820 {
namespace TraceFiles {

namespace {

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

} // namespace

std::string TrimWhitespace(const std::string& text) {
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
}

int ReadConfiguredLevel(const char* configFile, const char* key) {
    std::FILE* file = std::fopen(configFile, "re");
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
        if (!tooLong && comma != std::string::npos && TrimWhitespace(line.substr(0, comma)) == key) {
            const int value = ReadLevel(TrimWhitespace(line.substr(comma + 1)));
            if (value > 0) level = value;
        }
        line.clear();
        tooLong = false;
    }
    std::fclose(file);
    return level;
}

int OpenPrivateDir(const char* name) {
    // Private to this user: another user must not be able to plant files or links in it.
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

void AppendLine(int dirFd, const char* fileName, const char* text, size_t size) {
    if (dirFd < 0) return;
    // Appending only, never through a link planted in place of the file, private to this user.
    const int fd = ::openat(dirFd, fileName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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

} // namespace TraceFiles
} // namespace AkVelmoraScore_820
