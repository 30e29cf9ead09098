#ifndef TREEUTIL_IOBINFILE_H
#define TREEUTIL_IOBINFILE_H

#include <cstdio>
#include <memory>
#include <string>

#include "treecommon/EnvironmentSettings.h"

namespace skg_800 {

class SkViewSetManager;
class SkViewBuffer;

// Something bytes can be written to and closed.
class IOBinFileWriter {
public:
    virtual ~IOBinFileWriter() = default;
    virtual int Write(const char* buffer, int bytes) = 0;
    virtual bool Close() = 0;
};

// A plain binary file. Writing starts the file empty (an empty file is not truncated again);
// a file is never reached through a symbolic link at its name. The stream has a buffer of
// 64 KiB. The compression level is recorded only.
class IOBinFile : public IOBinFileWriter {
public:
    enum IOModeFile { kRead = 0, kWrite = 1 };

    explicit IOBinFile(const AkTree_800::EnvironmentSettings& env);
    IOBinFile(const IOBinFile&) = delete;
    IOBinFile& operator=(const IOBinFile&) = delete;
    // Closes an open file; the file stays on disk.
    ~IOBinFile() override;

    // False for an empty name or when the file cannot be opened.
    bool Open(const std::string& name, int mode, AkTree_800::EnvironmentSettings::CompressionLevel level);
    int Read(char* buffer, int bytes);
    int Write(const char* buffer, int bytes) override;
    bool Seek(long offset);
    // True when no file is open or it closed cleanly.
    bool Close() override;
    void Remove() {}
    const std::string& GetFileName() const { return fName; }
    void SetFileName(const std::string& name) { fName = name; }

private:
    int fMode = kRead;
    std::FILE* fpFile = nullptr;
    // The stream's buffer while a file is open.
    std::unique_ptr<char[]> fpBuffer;
    std::string fName;
    int fLevel = 0;
    [[maybe_unused]] const AkTree_800::EnvironmentSettings* fpEnv;
};

// Opens a file in binary mode for writing (created 0600 or truncated; mode != 0) or reading;
// null on failure. Never follows a symbolic link at the name.
std::FILE* OpenImp(const std::string& name, int mode, int level);
// Levels 0-9 map to themselves, anything else to 0.
int ConvertToZlibLevel(int level);

// One view of a view set seen as a file that can only be written and closed.
class IOBinVirtualFile : public IOBinFileWriter {
public:
    IOBinVirtualFile(int index, SkViewSetManager& manager, SkViewBuffer* buffer)
        : fpManager(&manager), fpBuffer(buffer), fIndex(index) {}
    // Flushes a full buffer first; -1 when the rows cannot be taken.
    int Write(const char* buffer, int bytes) override;
    bool Close() override;

private:
    SkViewSetManager* fpManager;
    SkViewBuffer* fpBuffer;
    int fIndex;
};

} // namespace skg_800

#endif
