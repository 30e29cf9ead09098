#ifndef STATBASE_AKDISKTEMPFILESTORAGE_H
#define STATBASE_AKDISKTEMPFILESTORAGE_H

#include "statbase/protocol/IAkTempFileStorageFactory.h"

#include <cstdio>
#include <string>

namespace AkCommon_820 {

/// A temporary storage on disk: one private file (mode 0600) created under a fresh random name
/// with O_EXCL and close-on-exec, so no existing file or planted link is ever opened. The file
/// is never reopened by name: its descriptor stays open for the storage's whole life, "wb"
/// empties it and "rb" rewinds it. The file is removed when the storage is destroyed.
/// *error is the errno of a failed call, 0 on success.
class AkDiskTempFileStorage : public IAkTempFileStorage {
public:
    /// Made by AkDiskTempFileStorageFactory over an open read-write stream of the file at path.
    AkDiskTempFileStorage(std::FILE* file, std::string path);
    ~AkDiskTempFileStorage() override;
    AkDiskTempFileStorage(const AkDiskTempFileStorage&) = delete;
    AkDiskTempFileStorage& operator=(const AkDiskTempFileStorage&) = delete;

    /// "wb" or "rb"; any other mode answers -1 with EINVAL and leaves the storage closed.
    int Open(char* mode, int* error) override;
    /// As Open; the size is only a hint.
    int OpenAdj(char* mode, unsigned long size, int* error) override;
    bool IsReadOpen() const override { return fMode == kRead; }
    bool IsWriteOpen() const override { return fMode == kWrite; }
    /// Pushes written bytes to the file and closes the storage (the file stays).
    int Close(int* error) override;
    int IsOpen(int* error) override;
    int Clear(int* error) override;
    int Good(int* error) override;
    /// Bytes read; 0 (EBADF) unless opened for reading.
    unsigned long Read(void* buffer, unsigned long length, int* error) override;
    /// Bytes written; 0 (EBADF) unless opened for writing.
    unsigned long Write(void* buffer, unsigned long length, int* error) override;
    int Seek(long long offset, unsigned long whence, int* error) override;
    int EndOfFile(int* error) override;
    int Flush(int* error) override;
    long long Tell(int* error) override;

    /// Where the file lives, for diagnostics.
    const std::string& GetPath() const { return fPath; }

private:
    enum Mode { kClosed, kRead, kWrite };
    int OpenIn(const char* mode, int* error);
    bool Usable(int* error) const;

    std::FILE* fpFile;
    std::string fPath;
    Mode fMode = kClosed;
};

/// Makes disk storages in a folder: the one given, else $TMPDIR, else /tmp.
class AkDiskTempFileStorageFactory : public IAkTempFileStorageFactory {
public:
    explicit AkDiskTempFileStorageFactory(std::string folder = std::string());

    /// A new storage, or null with the errno of the failed creation.
    IAkTempFileStorage* CreateTempFileStorage(int* error) override;
    /// The folder the next storage goes to.
    std::string GetFolder() const;

private:
    std::string fFolder;
};

} // namespace AkCommon_820

#endif
