#include "statbase/protocol/AkDiskTempFileStorage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AkCommon_820 {

namespace {

// Writes the code and answers whether it is 0.
bool Report(int* error, int code) {
    if (error != nullptr) *error = code;
    return code == 0;
}

// Writes a failure's code and answers -1.
int Fail(int* error, int code) {
    Report(error, code);
    return -1;
}

} // namespace

AkDiskTempFileStorage::AkDiskTempFileStorage(std::FILE* file, std::string path) : fpFile(file), fPath(std::move(path)) {}

AkDiskTempFileStorage::~AkDiskTempFileStorage() {
    if (fpFile != nullptr) std::fclose(fpFile);
    if (!fPath.empty()) ::unlink(fPath.c_str());
}

bool AkDiskTempFileStorage::Usable(int* error) const {
    if (fpFile == nullptr || fMode == kClosed) return Report(error, EBADF);
    return Report(error, 0);
}

int AkDiskTempFileStorage::OpenIn(const char* mode, int* error) {
    fMode = kClosed;
    if (fpFile == nullptr) return Fail(error, EBADF);
    if (mode == nullptr || (std::strcmp(mode, "wb") != 0 && std::strcmp(mode, "rb") != 0))
        return Fail(error, EINVAL);
    const bool write = mode[0] == 'w';
    if (std::fflush(fpFile) != 0) return Fail(error, errno);
    if (write && ::ftruncate(::fileno(fpFile), 0) != 0) return Fail(error, errno);
    errno = 0;
    if (std::fseek(fpFile, 0, SEEK_SET) != 0) return Fail(error, errno);
    std::clearerr(fpFile);
    fMode = write ? kWrite : kRead;
    Report(error, 0);
    return 0;
}

int AkDiskTempFileStorage::Open(char* mode, int* error) { return OpenIn(mode, error); }

int AkDiskTempFileStorage::OpenAdj(char* mode, unsigned long /*size*/, int* error) { return OpenIn(mode, error); }

int AkDiskTempFileStorage::Close(int* error) {
    if (!Usable(error)) return -1;
    fMode = kClosed;
    if (std::fflush(fpFile) != 0) return Fail(error, errno);
    return 0;
}

int AkDiskTempFileStorage::IsOpen(int* error) {
    Report(error, 0);
    return fMode == kClosed ? 0 : 1;
}

int AkDiskTempFileStorage::Clear(int* error) {
    if (!Usable(error)) return -1;
    std::clearerr(fpFile);
    return 0;
}

int AkDiskTempFileStorage::Good(int* error) {
    if (!Usable(error)) return 0;
    return std::feof(fpFile) == 0 && std::ferror(fpFile) == 0 ? 1 : 0;
}

unsigned long AkDiskTempFileStorage::Read(void* buffer, unsigned long length, int* error) {
    if (!Usable(error)) return 0;
    if (fMode != kRead || buffer == nullptr) return Report(error, fMode != kRead ? EBADF : EINVAL), 0;
    errno = 0;
    const size_t n = std::fread(buffer, 1, length, fpFile);
    Report(error, n < length && std::ferror(fpFile) != 0 ? (errno != 0 ? errno : EIO) : 0);
    return n;
}

unsigned long AkDiskTempFileStorage::Write(void* buffer, unsigned long length, int* error) {
    if (!Usable(error)) return 0;
    if (fMode != kWrite || buffer == nullptr) return Report(error, fMode != kWrite ? EBADF : EINVAL), 0;
    errno = 0;
    const size_t n = std::fwrite(buffer, 1, length, fpFile);
    Report(error, n < length ? (errno != 0 ? errno : EIO) : 0);
    return n;
}

int AkDiskTempFileStorage::Seek(long long offset, unsigned long whence, int* error) {
    if (!Usable(error)) return -1;
    if (whence > 2) return Fail(error, EINVAL);
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    errno = 0;
    if (::fseeko(fpFile, static_cast<off_t>(offset), kWhence[whence]) != 0) return Fail(error, errno);
    return 0;
}

int AkDiskTempFileStorage::EndOfFile(int* error) {
    if (!Usable(error)) return -1;
    return std::feof(fpFile) != 0 ? 1 : 0;
}

int AkDiskTempFileStorage::Flush(int* error) {
    if (!Usable(error)) return -1;
    if (std::fflush(fpFile) != 0) return Fail(error, errno);
    return 0;
}

long long AkDiskTempFileStorage::Tell(int* error) {
    if (!Usable(error)) return -1;
    errno = 0;
    const off_t position = ::ftello(fpFile);
    if (position < 0) Report(error, errno);
    return static_cast<long long>(position);
}

AkDiskTempFileStorageFactory::AkDiskTempFileStorageFactory(std::string folder) : fFolder(std::move(folder)) {}

std::string AkDiskTempFileStorageFactory::GetFolder() const {
    if (!fFolder.empty()) return fFolder;
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && tmp[0] != '\0') return tmp;
    return "/tmp";
}

IAkTempFileStorage* AkDiskTempFileStorageFactory::CreateTempFileStorage(int* error) {
    std::string name = GetFolder();
    if (name.back() != '/') name += '/';
    name += "akstore-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // mkostemp creates the file with O_CREAT | O_EXCL and mode 0600: an existing name, a link
    // included, is never opened.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Report(error, errno);
        return nullptr;
    }
    std::string path(pattern.data());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        const int code = errno;
        ::close(fd);
        ::unlink(path.c_str());
        Report(error, code);
        return nullptr;
    }
    Report(error, 0);
    return new AkDiskTempFileStorage(file, std::move(path));
}

} // namespace AkCommon_820
