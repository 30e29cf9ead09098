#include "treeutil/IOBinFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "treeutil/SkViewSetManager.h"

namespace skg_800 {

namespace {
constexpr std::size_t kStreamBufferBytes = 64 * 1024;
} // namespace

std::FILE* OpenImp(const std::string& name, int mode, int) {
    // Writing starts the file empty, but an already empty file (every new view file) is not
    // truncated: on ext4 a truncation to size 0 marks the file to have its data flushed to disk
    // on close, which turns every short-lived view file into real disk writes.
    const int flags = mode != 0 ? (O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC) : (O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = ::open(name.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    if (mode != 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
            ::close(fd);
            return nullptr;
        }
    }
    std::FILE* f = ::fdopen(fd, mode != 0 ? "wb" : "rb");
    if (f == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return f;
}

int ConvertToZlibLevel(int level) { return level >= 0 && level <= 9 ? level : 0; }

IOBinFile::IOBinFile(const AkTree_800::EnvironmentSettings& env) : fpEnv(&env) {}

IOBinFile::~IOBinFile() { Close(); }

bool IOBinFile::Open(const std::string& name, int mode, AkTree_800::EnvironmentSettings::CompressionLevel level) {
    Close();
    fLevel = level;
    fName = name;
    fMode = mode != 0 ? kWrite : kRead;
    if (name.empty()) return false;
    fpFile = OpenImp(name, fMode, fLevel);
    if (fpFile == nullptr) return false;
    // A larger stream buffer than the default one of a disk block: row-sized transfers cost
    // fewer system calls.
    if (!fpBuffer) fpBuffer.reset(new char[kStreamBufferBytes]);
    std::setvbuf(fpFile, fpBuffer.get(), _IOFBF, kStreamBufferBytes);
    return true;
}

int IOBinFile::Read(char* buffer, int bytes) {
    if (fpFile == nullptr || bytes <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(bytes), fpFile));
}

int IOBinFile::Write(const char* buffer, int bytes) {
    if (fpFile == nullptr || bytes <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), fpFile));
}

bool IOBinFile::Seek(long offset) {
    return fpFile != nullptr && std::fseek(fpFile, offset, SEEK_SET) == 0;
}

bool IOBinFile::Close() {
    if (fpFile == nullptr) return true;
    const int r = std::fclose(fpFile);
    fpFile = nullptr;
    fpBuffer.reset();
    return r == 0;
}

int IOBinVirtualFile::Write(const char* buffer, int bytes) {
    if (fpBuffer == nullptr) return -1;
    if (fpBuffer->IsFull()) fpManager->Write(fIndex);
    if (fpBuffer->IsFull()) return -1;
    return fpBuffer->Store(buffer, bytes);
}

bool IOBinVirtualFile::Close() { return fpManager->Close(fIndex) == 0; }

} // namespace skg_800
