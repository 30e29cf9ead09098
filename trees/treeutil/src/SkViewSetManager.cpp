/*
 * Collects rows for several views through one shared temporary file, then deals them out into one
 * file per view. Each view has a memory buffer; a flush appends it to the shared file and records
 * its offset and row count as a chunk. Closing the last open view starts the split, which replays
 * each view's chunks in order. Only after that does GetFile have files to give. Files not fetched
 * are deleted with the manager.
 */
#include "treeutil/SkViewSetManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "treeutil/SkUtils.h"
#include "treeutil/SkUtilsException.h"
#include "treeutil/TempFileStorageMgr.h"

namespace SkUtils_800 {
const char* const FileOpenError = "Error opening file";
const char* const FileSeekError = "Error seeking in file";
const char* const FileReadError = "Error reading from file";
const char* const FileWriteError = "Error writing to file";
} // namespace SkUtils_800

namespace skg_800 {

namespace {

// A new temporary file's name: created on disk (0600, never through a link) without host
// storage, only named with it.
std::string MakeTempFile(const AkTree_800::EnvironmentSettings& env, const char* prefix) {
    if (env.HasHostStorage()) return GenerateTempName(env.GetTempDirectory(), prefix, "tmp");
    return CreateTempFile(env.GetTempDirectory(), prefix, "tmp");
}

} // namespace

// An item size of zero or less still gets one byte per row, which keeps the allocation size valid;
// Store then refuses all data.
SkViewBuffer::SkViewBuffer(int capacityRows, int itemSize)
    : fpData(new char[static_cast<std::size_t>(capacityRows) * static_cast<std::size_t>(itemSize > 0 ? itemSize : 1)]),
      fItemSize(itemSize), fCapacity(capacityRows) {}

// Takes all the bytes or none. With 8-byte items, 24 bytes add 3 rows, while 20 bytes, or more
// rows than are free, give -1.
int SkViewBuffer::Store(const char* src, int bytes) {
    if (fItemSize <= 0 || bytes <= 0 || bytes % fItemSize != 0 || IsFull()) return -1;
    const long rows = bytes / fItemSize;
    if (rows > fCapacity - fSize) return -1;
    std::memcpy(fpData.get() + fSize * fItemSize, src, static_cast<std::size_t>(bytes));
    fSize += rows;
    return bytes;
}

SkViewSetManager::SkViewSetManager(long memBufSize, const std::vector<ViewInfo>& views,
                                   const AkTree_800::EnvironmentSettings& env)
    : fMemBufSize(memBufSize), fViews(views), fpEnv(&env) {
    fpShared = TempFileStorageMgr::instance().getObject(env);
    if (fpShared == nullptr) throw SkUtilsException(SkUtils_800::FileOpenError);
    long total = 0;
    for (const ViewInfo& v : fViews) total += v.fItemSize;
    if (!fViews.empty() && total > 0) {
        // All views get the same number of rows: 1000 bytes shared by items of 8 and 12 make 50
        // rows each. The floor of 10 rows may exceed the requested memory.
        const long capacity = std::max(10L, memBufSize / total);
        for (const ViewInfo& v : fViews) fBuffers.push_back(new SkViewBuffer(static_cast<int>(capacity), v.fItemSize));
    }
    fFiles.assign(fViews.size(), nullptr);
    fChunks.resize(fViews.size());
    fClosed.assign(fViews.size(), false);
    try {
        fSharedName = MakeTempFile(env, "skfBIG");
        // Set before Open, so that the file just created is also removed when opening fails.
        fSharedOnDisk = !env.HasHostStorage();
        if (!fpShared->Open(fSharedName, 1, env.GetCompressionLevel())) {
            throw SkUtilsException(SkUtils_800::FileOpenError);
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so everything made so far is
        // released here.
        RemoveShared();
        delete fpShared;
        for (SkViewBuffer* b : fBuffers) delete b;
        throw;
    }
}

SkViewSetManager::~SkViewSetManager() {
    for (SkViewBuffer* b : fBuffers) delete b;
    RemoveShared();
    delete fpShared;
    for (TempFileStorage* f : fFiles) {
        if (f == nullptr) continue;
        // With host storage the names were never created on disk here, so deleting the object is
        // all that is done.
        if (!fpEnv->HasHostStorage()) {
            f->Close();
            ::unlink(f->GetFileName().c_str());
        }
        delete f;
    }
}

void SkViewSetManager::RemoveShared() {
    // The flag makes repeated calls harmless: Split and the destructor both come through here.
    if (!fSharedOnDisk || fpShared == nullptr) return;
    fpShared->Close();
    ::unlink(fSharedName.c_str());
    fSharedOnDisk = false;
}

SkViewBuffer* SkViewSetManager::GetViewBuffer(int i, int size) {
    if (i < 0 || static_cast<std::size_t>(i) >= fBuffers.size()) return nullptr;
    SkViewBuffer* b = fBuffers[static_cast<std::size_t>(i)];
    return b->GetItemSize() == size ? b : nullptr;
}

void SkViewSetManager::Write(int i) { WriteBufferToFile(fBuffers[static_cast<std::size_t>(i)], i); }

// The index must match the file's layout. Ten 8-byte rows flushed first give chunk (0, 10) and end
// offset 80; five 4-byte rows of another view then give (80, 5) and end 100. A failed write throws
// before anything is recorded.
void SkViewSetManager::WriteBufferToFile(SkViewBuffer* buffer, int i) {
    const long bytes = buffer->GetSize() * buffer->GetItemSize();
    if (bytes > 0 && fpShared->Write(buffer->GetBuffer(), static_cast<int>(bytes)) != bytes) {
        throw SkUtilsException(SkUtils_800::FileWriteError);
    }
    fChunks[static_cast<std::size_t>(i)].emplace_back(fEndOffset, buffer->GetSize());
    fEndOffset += bytes;
    buffer->Reset();
}

// Records rows without writing them; Split will read them from the shared file at this offset.
void SkViewSetManager::UpdateIndex(int i, long rows) {
    fChunks[static_cast<std::size_t>(i)].emplace_back(fEndOffset, rows);
    fEndOffset += rows * fViews[static_cast<std::size_t>(i)].fItemSize;
}

bool SkViewSetManager::CheckAllClosed() const {
    return std::all_of(fClosed.begin(), fClosed.end(), [](bool c) { return c; });
}

// The remaining rows are flushed before the view counts as closed, since the last close splits at
// once. Errors arrive as exceptions, not through the result.
int SkViewSetManager::Close(int i) {
    Write(i);
    fClosed[static_cast<std::size_t>(i)] = true;
    if (CheckAllClosed()) Split();
    return 0;
}

// Passes ownership to the caller and clears the slot, so a second call for the same view gives
// null, as does a call before the split.
TempFileStorage* SkViewSetManager::GetFile(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= fFiles.size()) return nullptr;
    TempFileStorage* f = fFiles[static_cast<std::size_t>(i)];
    fFiles[static_cast<std::size_t>(i)] = nullptr;
    return f;
}

// The view's own buffer serves as scratch space, which is possible because Close has already
// flushed it. One seek is enough, as the pieces follow each other: 25 rows with capacity 10 go as
// 10, 10 and 5.
void SkViewSetManager::CopyChunk(int view, long offset, long rows, TempFileStorage& out) {
    SkViewBuffer* buffer = fBuffers[static_cast<std::size_t>(view)];
    const long itemSize = buffer->GetItemSize();
    if (!fpShared->Seek(offset)) throw SkUtilsException(SkUtils_800::FileSeekError);
    // A chunk may hold more rows than the buffer (UpdateIndex records any count): copy it in
    // pieces of at most the buffer's capacity.
    while (rows > 0) {
        const long piece = std::min(rows, buffer->GetCapacity());
        const int bytes = static_cast<int>(piece * itemSize);
        if (fpShared->Read(buffer->GetBuffer(), bytes) != bytes) throw SkUtilsException(SkUtils_800::FileReadError);
        if (out.Write(buffer->GetBuffer(), bytes) != bytes) throw SkUtilsException(SkUtils_800::FileWriteError);
        rows -= piece;
    }
}

void SkViewSetManager::Split() {
    const auto level = fpEnv->GetCompressionLevel();
    // The shared file was open for writing; it is closed and reopened in mode 0 to be read back.
    fpShared->Close();
    if (!fpShared->Open(fSharedName, 0, level)) throw SkUtilsException(SkUtils_800::FileOpenError);
    for (std::size_t j = 0; j < fViews.size(); ++j) {
        TempFileStorage* out = TempFileStorageMgr::instance().getObject(*fpEnv);
        if (out == nullptr) throw SkUtilsException(SkUtils_800::FileOpenError);
        std::string name;
        try {
            name = MakeTempFile(*fpEnv, "skf");
        } catch (...) {
            delete out;
            throw;
        }
        // Held from now on, so that the destructor removes it whatever happens next.
        fFiles[j] = out;
        if (!out->Open(name, 1, level)) {
            // The destructor unlinks by the storage's own name, so the name is set even though
            // Open failed.
            out->SetFileName(name);
            throw SkUtilsException(SkUtils_800::FileOpenError);
        }
        for (const auto& chunk : fChunks[j]) CopyChunk(static_cast<int>(j), chunk.first, chunk.second, *out);
        // Buffered bytes may reach the disk only on closing, so a failure here counts as a write
        // error.
        if (!out->Close()) throw SkUtilsException(SkUtils_800::FileWriteError);
        fBuffers[j]->Reset();
    }
    fpShared->Close();
    RemoveShared();
}

} // namespace skg_800
