/*
 * Reads fixed-width records of doubles, one at a time, from a temp file storage, and also holds an
 * owning byte array. A status code drives the iterator: 0 means a record is ready, 1 that the data
 * ran out, 3 that setup failed. HasMore does the reading and Next only hands out what it read, so
 * a caller calls HasMore before each Next.
 */
#include "treeutil/BinFileIterator.h"

#include <cstdio>
#include <cstring>

#include "treeutil/TempFileStorageMgr.h"

namespace skg_800 {

BinFileIterator::BinFileIterator(const char* fileName, int columns, const AkTree_800::EnvironmentSettings& env,
                                 int seqId)
    : fColumns(columns), fOwnsStorage(true) {
    fpStorage = seqId == -1 ? TempFileStorageMgr::instance().getObject(env)
                            : TempFileStorageMgr::instance().getObject(env, seqId);
    if (fpStorage == nullptr || fileName == nullptr ||
        !fpStorage->Open(fileName, 0, env.GetCompressionLevel())) {
        // A failed setup raises no exception: the object stays usable, HasMore answers 3 and Next
        // null.
        fReason = 3;
        return;
    }
    Init();
}

BinFileIterator::BinFileIterator(TempFileStorage* storage, int columns) : fpStorage(storage), fColumns(columns) {
    Init();
}

BinFileIterator::~BinFileIterator() {
    // A storage passed in by the caller stays the caller's to delete.
    if (fOwnsStorage) delete fpStorage;
}

void BinFileIterator::Init() {
    if (fpStorage == nullptr || fColumns <= 0) {
        fReason = 3;
        return;
    }
    fReason = 0;
    double* values = new double[static_cast<std::size_t>(fColumns)]();
    fRecord.Adopt(values, static_cast<std::size_t>(fColumns));
}

// Zero means yes here. Each call that finds status 0 consumes a record, so calling twice without
// Next skips one. Three columns ask for 24 bytes; a shorter read, even a partial record, sets
// status 1, which then stays.
int BinFileIterator::HasMore() const {
    if (fReason != 0) return fReason;
    const int bytes = 8 * fColumns;
    if (fpStorage->Read(reinterpret_cast<char*>(fRecord.GetValues()), bytes) != bytes) fReason = 1;
    return fReason;
}

AkTree_800::TRecord<double>* BinFileIterator::Next() { return fReason == 0 ? &fRecord : nullptr; }

CharArray::CharArray(int n) { SetData(nullptr, n); }

CharArray::CharArray(const char* src, int n) { SetData(src, n); }

CharArray::CharArray(const CharArray& other) { SetData(other.fpChar, other.fLength); }

CharArray& CharArray::operator=(const CharArray& other) {
    if (this != &other) SetData(other.fpChar, other.fLength);
    return *this;
}

void CharArray::SetData(const char* src, int n) {
    // An equal length reuses the block; a null source then leaves the old bytes in place.
    if (n == fLength && n != 0) {
        if (src != nullptr && src != fpChar) std::memcpy(fpChar, src, static_cast<std::size_t>(n));
        return;
    }
    Cleanup();
    fLength = n > 0 ? n : 0;
    if (fLength > 0) {
        fpChar = new char[static_cast<std::size_t>(fLength)];
        if (src != nullptr) std::memcpy(fpChar, src, static_cast<std::size_t>(fLength));
    }
}

void CharArray::Cleanup() {
    delete[] fpChar;
    fpChar = nullptr;
    fLength = 0;
}

std::string CharArray::ToString() const {
    char buf[64];
    std::string text = "object = CharArray\n";
    std::snprintf(buf, sizeof buf, "address = %ld", reinterpret_cast<long>(this));
    text += buf;
    std::snprintf(buf, sizeof buf, "fLength = %d", fLength);
    text += buf;
    text += "fpChar = ";
    if (fpChar != nullptr) text.append(fpChar, static_cast<std::size_t>(fLength));
    text += "\n";
    return text;
}

bool CharArray::test() {
    CharArray a("abcdefghij", 10);
    CharArray b("0123456789", 10);
    CharArray c(a);
    if (std::memcmp(c.AsPChar(), "abcdefghij", 10) != 0) return false;
    c = b;
    if (std::memcmp(c.AsPChar(), "0123456789", 10) != 0) return false;
    a = c;
    return a.GetNumElements() == 10 && std::memcmp(a.AsPChar(), "0123456789", 10) == 0 &&
           std::memcmp(b.AsPChar(), "0123456789", 10) == 0;
}

} // namespace skg_800
