#ifndef TREEUTIL_TEMPFILESTORAGEMGR_H
#define TREEUTIL_TEMPFILESTORAGEMGR_H

#include <memory>
#include <string>

#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TempFileStorage.h"
#include "treeutil/IOBinFile.h"

namespace skg_800 {

class SkViewSetManager;
class SkViewBuffer;

// The default storage: a disk file, or one view of a view set (which can only be written and
// closed, and answers the placeholder name "abc").
class DroskTempFileStorage : public TempFileStorage {
public:
    // Disk mode without a file: transfers answer 0, Open, Seek and Close false.
    DroskTempFileStorage();
    explicit DroskTempFileStorage(const AkTree_800::EnvironmentSettings& env);
    DroskTempFileStorage(int index, SkViewSetManager& manager, SkViewBuffer* buffer);
    // Closes the file; it stays on disk.
    ~DroskTempFileStorage() override = default;

    bool Open(const std::string& name, int mode, AkTree_800::EnvironmentSettings::CompressionLevel level) override;
    int Read(char* buffer, int bytes) override;
    int Write(const char* buffer, int bytes) override;
    bool Seek(long offset) override;
    bool Close() override;
    void Remove() override {}
    std::string GetFileName() const override;
    void SetFileName(const std::string& name) override;
    bool IsDiskMode() const { return fDiskMode; }

private:
    std::unique_ptr<IOBinFile> fpFile;
    std::unique_ptr<IOBinVirtualFile> fpVirtual;
    bool fDiskMode = true;
};

} // namespace skg_800

// Makes every storage of the tree family: from the host's prototype when the environment has
// one (each registered under the next sequence id), else a disk storage.
class TempFileStorageMgr {
public:
    static TempFileStorageMgr& instance();

    // A new storage (caller owns). With a prototype: the prototype's new object, given the
    // next sequence id, with a clone appended to the environment's registry.
    TempFileStorage* getObject(const AkTree_800::EnvironmentSettings& env);
    // A clone of the storage registered under seqId (caller owns); null outside the registry.
    TempFileStorage* getObject(const AkTree_800::EnvironmentSettings& env, int seqId);
    // A view-set storage writing into view `index` through its buffer (caller owns).
    TempFileStorage* getObject(int index, skg_800::SkViewSetManager& manager, skg_800::SkViewBuffer* buffer);

private:
    TempFileStorageMgr() = default;
};

#endif
