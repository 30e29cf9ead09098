#ifndef TREEUTIL_SKVIEWSETMANAGER_H
#define TREEUTIL_SKVIEWSETMANAGER_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treecommon/EnvironmentSettings.h"

class TempFileStorage;

namespace skg_800 {

// One view of a view set: bytes per row and the column it will be sorted by.
struct ViewInfo {
    int fItemSize;
    int fSortColumn;
};

// The memory buffer of one view: capacity rows of a fixed item size.
class SkViewBuffer {
public:
    SkViewBuffer(int capacityRows, int itemSize);
    char* GetBuffer() { return fpData.get(); }
    const char* GetBuffer() const { return fpData.get(); }
    void Reset() { fSize = 0; }
    int GetItemSize() const { return fItemSize; }
    long GetCapacity() const { return fCapacity; }
    long GetSize() const { return fSize; }
    bool IsFull() const { return fSize == fCapacity; }
    // Takes whole rows (bytes a positive multiple of the item size that fit) behind the held
    // rows and answers the bytes taken; otherwise -1 and nothing changes.
    int Store(const char* src, int bytes);

private:
    std::unique_ptr<char[]> fpData;
    int fItemSize;
    long fCapacity;
    long fSize = 0;
};

// Many views written at once through one open file: each view's rows collect in its buffer,
// full buffers are appended as chunks to one shared temporary file ("skfBIG..."), and when every
// view is closed the shared file is split into one temporary file ("skf...") per view. Throws
// SkUtilsException on every file failure.
class SkViewSetManager {
public:
    // Buffers of max(10, memBufSize / sum of item sizes) rows each. The environment must outlive
    // the manager.
    SkViewSetManager(long memBufSize, const std::vector<ViewInfo>& views,
                     const AkTree_800::EnvironmentSettings& env);
    SkViewSetManager(const SkViewSetManager&) = delete;
    SkViewSetManager& operator=(const SkViewSetManager&) = delete;
    // Removes what is still its own: the per-view files not handed over and a shared file of a
    // set that was never completely closed (host storage objects are only deleted).
    ~SkViewSetManager();

    // View i's buffer when its item size is `size`, else null.
    SkViewBuffer* GetViewBuffer(int i, int size);
    void Write(int i);
    void WriteBufferToFile(SkViewBuffer* buffer, int i);
    // Flushes view i and marks it closed; the last close splits the set. Returns 0.
    int Close(int i);
    // Hands view i's split-off file to the caller, who owns it from then on.
    TempFileStorage* GetFile(int i);
    bool CheckAllClosed() const;
    // Records a chunk of `rows` rows of view i at the current end offset.
    void UpdateIndex(int i, long rows);
    int GetNumViews() const { return static_cast<int>(fViews.size()); }
    const std::string& GetSharedFileName() const { return fSharedName; }

private:
    void Split();
    void CopyChunk(int view, long offset, long rows, TempFileStorage& out);
    void RemoveShared();

    [[maybe_unused]] long fMemBufSize;
    std::vector<ViewInfo> fViews;
    const AkTree_800::EnvironmentSettings* fpEnv;
    TempFileStorage* fpShared = nullptr;
    std::string fSharedName;
    bool fSharedOnDisk = false;
    std::vector<SkViewBuffer*> fBuffers;
    std::vector<TempFileStorage*> fFiles;
    std::vector<std::vector<std::pair<long, long>>> fChunks;
    std::vector<bool> fClosed;
    long fEndOffset = 0;
};

} // namespace skg_800

#endif
