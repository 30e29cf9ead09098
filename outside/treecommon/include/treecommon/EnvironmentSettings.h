#ifndef TREECOMMON_ENVIRONMENTSETTINGS_H
#define TREECOMMON_ENVIRONMENTSETTINGS_H

#include <memory>
#include <string>
#include <vector>

class TempFileStorage;

namespace AkTree_800 {

// Where and how the tree family keeps its temporary data: the temporary folder, the memory
// for buffers, the number of files an external-sort pass merges, the compression handed to
// every storage, and the host's storage prototype with the registry of storages made from it.
//
// Copies share one registry (a storage registered through one copy is found through every
// other by its sequence id) and the prototype, which the host owns and keeps alive.
class EnvironmentSettings {
public:
    enum CompressionLevel { kCompressionNone = 0, kCompressionFast = 1, kCompressionBest = 2 };

    using StorageRegistry = std::vector<std::shared_ptr<TempFileStorage>>;

    static constexpr int kDefaultMemBufSize = 64 * 1024 * 1024;
    static constexpr int kDefaultNumExtSortTempFiles = 16;

    EnvironmentSettings();
    EnvironmentSettings(const EnvironmentSettings&) = default;
    EnvironmentSettings& operator=(const EnvironmentSettings&) = default;
    virtual ~EnvironmentSettings() = default;

    // A new copy (caller owns) sharing this one's registry and prototype.
    EnvironmentSettings* Clone() const;

    // The temporary folder; empty when none was given.
    const char* GetTempDirectory() const { return fTempDirectory.c_str(); }
    // A null text clears the folder.
    void SetCPTempDirectory(const char* dir);

    int GetMemBufSize() const { return fMemBufSize; }
    void SetMemBufSize(int bytes) { fMemBufSize = bytes; }
    int GetNumExtSortTempFiles() const { return fNumExtSortTempFiles; }
    void SetNumExtSortTempFiles(int n) { fNumExtSortTempFiles = n; }
    CompressionLevel GetCompressionLevel() const { return fCompression; }
    void SetCompressionLevel(CompressionLevel level) { fCompression = level; }

    // The host's storage prototype (not owned; null when the host gives none).
    TempFileStorage* GetStoragePrototype() const { return fpStoragePrototype; }
    void SetStoragePrototype(TempFileStorage* prototype) { fpStoragePrototype = prototype; }
    bool HasHostStorage() const { return fpStoragePrototype != nullptr; }

    // The registry: an entry's position is its sequence id. Shared by every copy, so it can
    // grow through a const environment.
    StorageRegistry& GetStorageRegistry() const { return *fpRegistry; }

private:
    std::string fTempDirectory;
    int fMemBufSize = kDefaultMemBufSize;
    int fNumExtSortTempFiles = kDefaultNumExtSortTempFiles;
    CompressionLevel fCompression = kCompressionNone;
    TempFileStorage* fpStoragePrototype = nullptr;
    std::shared_ptr<StorageRegistry> fpRegistry;
};

} // namespace AkTree_800

#endif
