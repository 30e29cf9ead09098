#ifndef TREECACHE_SKFILE_H
#define TREECACHE_SKFILE_H

#include <memory>
#include <stdexcept>
#include <string>

#include "treecache/ViewTemplate.h"
#include "treecommon/EnvironmentSettings.h"

class TempFileStorage;

// The error of the view stores.
class CacheException : public std::runtime_error {
public:
    explicit CacheException(const char* message) : std::runtime_error(message) {}
};

namespace skg_800 {

class SkViewSetManager;
class SkViewBuffer;

// One view of one node in a temporary file of its own (rows back to back, native doubles, no
// header), reached through its storage and sorted by the external sort. The file is removed
// when the view goes, unless the storage is the host's: host storage objects are only deleted.
// While a disk file is open, rows pass through a block buffer of the view's own (64 KiB of
// whole rows): Peek and Store copy one row, the file is read and written in blocks, and Close
// writes what is held (a failed write makes Store or Close answer -1). A host storage sees
// one call per row, as it did.
class SkFile : public ObservationsDepot {
public:
    // A new, empty, closed view file. Throws CacheException("Error opening file").
    SkFile(const ViewTemplate& t, const AkTree_800::EnvironmentSettings& env);
    // Adopts an already written storage (owned from now on); uninitialised and closed.
    SkFile(const ViewTemplate& t, const AkTree_800::EnvironmentSettings& env, TempFileStorage* storage);
    SkFile(const SkFile&) = delete;
    SkFile& operator=(const SkFile&) = delete;
    ~SkFile() override;

    ObservationsDepot* Clone() override;
    int OpenRead() override;
    int OpenWrite() override;
    int Close() override;
    int Peek(Observation& o) override;
    int Store(const Observation& o) override;
    // Sorts by the template's sort column (nothing for -1). Throws CacheException when the
    // sorted storage cannot be found, and lets the sort's SkUtilsException pass.
    int Sort() override;

    // n rows in one call; the number of whole rows transferred.
    int ReadDisk(char* buffer, int n);
    int WriteDisk(const char* buffer, int n);

    bool IsUninitialized() const { return fUninitialized; }
    bool IsOpenWrite() const { return fOpenWrite; }
    bool IsOpenRead() const { return fOpenRead; }
    bool IsClosed() const { return fClosed; }
    bool IsSorted() const { return true; }
    bool TestSorted() const { return true; }
    void SetOpenRead() { SetState(false, false, true, false); }
    void SetOpenWrite() { SetState(false, true, false, false); }
    void SetClosed() { SetState(false, false, false, true); }
    void SetSorted() { fSorted = true; }
    void SetUninitialized() { SetState(true, false, false, true); }

    std::string GetFileName() const;
    const TempFileStorage* GetStorage() const { return fpStorage; }

private:
    void SetState(bool uninitialized, bool write, bool read, bool closed) {
        fUninitialized = uninitialized;
        fOpenWrite = write;
        fOpenRead = read;
        fClosed = closed;
    }
    void Open(int mode);
    // Buffer set-up at an open: whole rows of a disk storage, none for a host storage.
    void StartBuffer();
    // Writes the held rows; false when the storage took fewer bytes (they are dropped).
    bool Flush();
    // Moves an unread part of a row to the front and reads behind it until a whole row is
    // held; false at the end of the data.
    bool Refill();

    bool fUninitialized = false;
    bool fOpenWrite = false;
    bool fOpenRead = false;
    bool fClosed = true;
    bool fSorted = false;
    const ViewTemplate* fpTemplate;
    AkTree_800::EnvironmentSettings fEnv;
    TempFileStorage* fpStorage = nullptr;
    int fRowSize;
    int fLevel;
    // The block buffer while open (null for a host storage or when closed): bytes held for
    // writing, or the read position and the end of the bytes read.
    std::unique_ptr<char[]> fpBlock;
    int fBlockBytes = 0;
    int fBlockPos = 0;
    int fBlockEnd = 0;
};

// One view written into a shared view-set file; only OpenWrite, Store and Close are supported.
class SkVirtualView : public ObservationsDepot {
public:
    SkVirtualView(int index, SkViewSetManager& manager, SkViewBuffer* buffer)
        : fpManager(&manager), fpBuffer(buffer), fIndex(index) {}

    ObservationsDepot* Clone() override;
    int OpenRead() override;
    int OpenWrite() override { return fpBuffer != nullptr ? 0 : -1; }
    int Close() override;
    int Peek(Observation& o) override;
    int Store(const Observation& o) override;
    int Sort() override;

private:
    SkViewSetManager* fpManager;
    SkViewBuffer* fpBuffer;
    int fIndex;
};

} // namespace skg_800

#endif
