/*
 * Stores fixed-size rows in a temporary file, or in storage supplied by the host, and reads them
 * back in order. Rows are written between OpenWrite and Close, optionally sorted, then read after
 * OpenRead. Store and Peek move single rows through a block buffer when the storage is a real disk
 * file, while WriteDisk and ReadDisk move many rows and first settle what the buffer holds.
 * SkVirtualView is the write-only counterpart that passes its rows to a view set manager.
 */
#include "treecache/SkFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "bigsort/SortManager.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkViewSetManager.h"
#include "treeutil/TempFileStorageMgr.h"

namespace skg_800 {

namespace {
const char* const kOpenError = "Error opening file";
constexpr int kBlockBytes = 64 * 1024;
} // namespace

// Opens the storage once and closes it again, so that a usable file name exists before the first
// OpenWrite. The destructor does not run when a constructor throws, so every failure path has to
// free the storage itself, and also remove the file that CreateTempFile has made on disk.
SkFile::SkFile(const ViewTemplate& t, const AkTree_800::EnvironmentSettings& env)
    : fpTemplate(&t), fEnv(env), fRowSize(t.GetDataSize()), fLevel(env.GetCompressionLevel()) {
    fpStorage = TempFileStorageMgr::instance().getObject(fEnv);
    if (fpStorage == nullptr) throw CacheException(kOpenError);
    std::string name;
    try {
        name = fEnv.HasHostStorage() ? GenerateTempName(fEnv.GetTempDirectory(), "skf", "tmp")
                                     : CreateTempFile(fEnv.GetTempDirectory(), "skf", "tmp");
    } catch (const std::exception&) {
        delete fpStorage;
        throw CacheException(kOpenError);
    }
    if (!fpStorage->Open(name, 1, fEnv.GetCompressionLevel())) {
        if (!fEnv.HasHostStorage()) ::unlink(name.c_str());
        delete fpStorage;
        throw CacheException(kOpenError);
    }
    SetOpenWrite();
    Close();
}

// Takes over the given storage, which the destructor deletes; nothing is opened here.
SkFile::SkFile(const ViewTemplate& t, const AkTree_800::EnvironmentSettings& env, TempFileStorage* storage)
    : fpTemplate(&t), fEnv(env), fpStorage(storage), fRowSize(t.GetDataSize()), fLevel(env.GetCompressionLevel()) {
    SetUninitialized();
}

SkFile::~SkFile() {
    if (fpStorage == nullptr) return;
    // Rows still in the block are dropped, not flushed, since the data ends with this object.
    if (fpStorage->Close()) SetClosed();
    // A host storage's name is not a file of ours (the base answers "abc"): only our own disk
    // files are removed.
    if (!fEnv.HasHostStorage()) ::unlink(fpStorage->GetFileName().c_str());
    delete fpStorage;
}

std::string SkFile::GetFileName() const { return fpStorage != nullptr ? fpStorage->GetFileName() : std::string(); }

// The clone is a new, empty file with the same row layout; no rows are copied, and the caller owns
// it.
ObservationsDepot* SkFile::Clone() { return new SkFile(*fpTemplate, fEnv); }

void SkFile::Open(int mode) {
    // Reopened without a Close: rows still held go to the file first, as closing it would.
    if (fpBlock && fOpenWrite) Flush();
    fpBlock.reset();
    if (!fpStorage->Open(fpStorage->GetFileName(), mode,
                         static_cast<AkTree_800::EnvironmentSettings::CompressionLevel>(fLevel))) {
        throw CacheException(kOpenError);
    }
    StartBuffer();
}

void SkFile::StartBuffer() {
    fBlockBytes = 0;
    fBlockPos = 0;
    fBlockEnd = 0;
    const auto* disk = dynamic_cast<const DroskTempFileStorage*>(fpStorage);
    if (disk == nullptr || !disk->IsDiskMode() || fRowSize <= 0) return;
    // The block holds whole rows: 100-byte rows give 655 rows or 65500 bytes, and a row larger
    // than 64 KB gets a block of its own size. For other storage fpBlock stays null, and Peek and
    // Store then go straight to it.
    fBlockBytes = std::max(1, kBlockBytes / fRowSize) * fRowSize;
    fpBlock.reset(new char[static_cast<std::size_t>(fBlockBytes)]);
}

bool SkFile::Flush() {
    const int bytes = fBlockEnd;
    fBlockEnd = 0;
    return bytes == 0 || fpStorage->Write(fpBlock.get(), bytes) == bytes;
}

bool SkFile::Refill() {
    const int left = fBlockEnd - fBlockPos;
    // The unread tail moves to the front so that a row cut by the end of the block becomes
    // contiguous. Reading goes on until one full row is there, because a read may return less than
    // asked.
    if (left > 0 && fBlockPos > 0) std::memmove(fpBlock.get(), fpBlock.get() + fBlockPos, static_cast<std::size_t>(left));
    fBlockPos = 0;
    fBlockEnd = left;
    while (fBlockEnd < fRowSize) {
        const int got = fpStorage->Read(fpBlock.get() + fBlockEnd, fBlockBytes - fBlockEnd);
        if (got <= 0) return false;
        fBlockEnd += got;
    }
    return true;
}

int SkFile::OpenRead() {
    Open(0);
    SetOpenRead();
    return 0;
}

int SkFile::OpenWrite() {
    Open(1);
    SetOpenWrite();
    return 0;
}

int SkFile::Close() {
    // The flush must come before the block is released. If it fails the storage is closed all the
    // same, but the answer is -1 and the state is not set to closed.
    const bool written = !fpBlock || !fOpenWrite || Flush();
    fpBlock.reset();
    if (!fpStorage->Close() || !written) return -1;
    SetClosed();
    return 0;
}

// Despite its name this consumes the row: the next call gives the following one. It answers -1 at
// the end of the data or when less than a row is left.
int SkFile::Peek(Observation& o) {
    if (!fpBlock) return fpStorage->Read(reinterpret_cast<char*>(o.getBuffer()), fRowSize) == fRowSize ? 0 : -1;
    if (fBlockEnd - fBlockPos < fRowSize && !Refill()) return -1;
    std::memcpy(o.getBuffer(), fpBlock.get() + fBlockPos, static_cast<std::size_t>(fRowSize));
    fBlockPos += fRowSize;
    return 0;
}

int SkFile::Store(const Observation& o) {
    if (!fpBlock) return fpStorage->Write(reinterpret_cast<const char*>(o.getBuffer()), fRowSize) == fRowSize ? 0 : -1;
    if (fBlockEnd + fRowSize > fBlockBytes && !Flush()) return -1;
    std::memcpy(fpBlock.get() + fBlockEnd, o.getBuffer(), static_cast<std::size_t>(fRowSize));
    fBlockEnd += fRowSize;
    return 0;
}

int SkFile::ReadDisk(char* buffer, int n) {
    if (n <= 0) return 0;
    int rows = 0;
    if (fpBlock && !fOpenWrite) {
        // Rows already in the block buffer come first.
        while (rows < n && fBlockEnd - fBlockPos >= fRowSize) {
            std::memcpy(buffer + static_cast<std::size_t>(rows) * fRowSize, fpBlock.get() + fBlockPos,
                        static_cast<std::size_t>(fRowSize));
            fBlockPos += fRowSize;
            ++rows;
        }
        if (rows == n) return n;
        if (fBlockEnd > fBlockPos) return rows;  // a partial row is the end of the data
        // The block is now used up, so the remaining rows are read directly into the caller's
        // memory. With 3 of 10 rows in the block, 7 are asked for here.
        fBlockPos = fBlockEnd = 0;
    }
    return rows + fpStorage->Read(buffer + static_cast<std::size_t>(rows) * fRowSize, (n - rows) * fRowSize) / fRowSize;
}

int SkFile::WriteDisk(const char* buffer, int n) {
    if (n <= 0) return 0;
    // Rows held from Store go out first, so the file keeps the order of the calls.
    if (fpBlock && fOpenWrite && !Flush()) return 0;
    return fpStorage->Write(buffer, n * fRowSize) / fRowSize;
}

int SkFile::Sort() {
    // The sorter works on the file by name, so rows still in the block would be missing from its
    // result.
    if (fpBlock && fOpenWrite && !Flush()) throw CacheException("Error writing to file");
    const int column = fpTemplate->GetSortColumn();
    if (column < 0) {
        SetSorted();
        return 0;
    }
    const std::string input = fpStorage->GetFileName();
    const std::string output = input + "out";
    SortManager sorter(fEnv.GetNumExtSortTempFiles(), fEnv.GetMemBufSize(), fEnv.GetCompressionLevel(),
                       fEnv.GetTempDirectory(), input, output, 8 * fpTemplate->GetNumColumns(), column, fEnv,
                       fpStorage->GetSeqId());
    const int r = sorter.Sort();
    // From here on the object stands for the sorted file. An answer other than -1 is the id of a
    // new storage object, which replaces the old one only after it was obtained and needs the
    // output name set again.
    fpStorage->SetFileName(output);
    if (r != -1) {
        TempFileStorage* sorted = TempFileStorageMgr::instance().getObject(fEnv, r);
        if (sorted == nullptr) throw CacheException(kOpenError);
        delete fpStorage;
        fpStorage = sorted;
        fpStorage->SetFileName(output);
    }
    SetSorted();
    return 0;
}

ObservationsDepot* SkVirtualView::Clone() {
    throw CacheException("Clone operation not supported by SkVirtualView");
}

int SkVirtualView::OpenRead() { throw CacheException("OpenRead operation not supported by SkVirtualView"); }

int SkVirtualView::Peek(Observation&) { throw CacheException("Peek operation not supported by SkVirtualView"); }

int SkVirtualView::Sort() { throw CacheException("Sort operation not supported by SkVirtualView"); }

int SkVirtualView::Close() { return fpManager->Close(fIndex); }

int SkVirtualView::Store(const Observation& o) {
    if (fpBuffer == nullptr) return -1;
    // A full buffer is handed to the manager to make room. It is tested again because the write
    // may not have emptied it, and then the row is refused with -1.
    if (fpBuffer->IsFull()) fpManager->Write(fIndex);
    if (fpBuffer->IsFull()) return -1;
    const int bytes = o.getBufferSize();
    return fpBuffer->Store(reinterpret_cast<const char*>(o.getBuffer()), bytes) == bytes ? 0 : -1;
}

} // namespace skg_800
