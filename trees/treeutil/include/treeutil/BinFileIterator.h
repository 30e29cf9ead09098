#ifndef TREEUTIL_BINFILEITERATOR_H
#define TREEUTIL_BINFILEITERATOR_H

#include <string>

#include "treecommon/AIterator.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TRecord.h"

class TempFileStorage;

namespace skg_800 {

// Reads a file of records of `columns` doubles (native, no header). Fail reasons: 0 reading,
// 1 end of data or a short read, 2 cancelled, 3 no storage (the file or the registered storage
// cannot be opened).
class BinFileIterator : public AkTree_800::ADoubleRecordIterator {
public:
    // Through a new disk storage (seqId -1) or a clone of the storage registered under seqId.
    BinFileIterator(const char* fileName, int columns, const AkTree_800::EnvironmentSettings& env, int seqId);
    // Over an opened storage it does not own.
    BinFileIterator(TempFileStorage* storage, int columns);
    BinFileIterator(const BinFileIterator&) = delete;
    BinFileIterator& operator=(const BinFileIterator&) = delete;
    ~BinFileIterator() override;

    void Init();
    int HasMore() const override;
    AkTree_800::TRecord<double>* Next() override;
    int GetFailReason() const override { return fReason; }
    void CancelIteration() { fReason = 2; }

private:
    TempFileStorage* fpStorage = nullptr;
    int fColumns;
    bool fOwnsStorage = false;
    mutable AkTree_800::TRecord<double> fRecord;
    mutable int fReason = 3;
};

// A counted byte array.
class CharArray {
public:
    CharArray() = default;
    explicit CharArray(int n);
    CharArray(const char* src, int n);
    CharArray(const CharArray& other);
    CharArray& operator=(const CharArray& other);
    ~CharArray() { Cleanup(); }

    void SetData(const char* src, int n);
    void Cleanup();
    int GetNumElements() const { return fLength; }
    char* AsPChar() const { return fpChar; }
    char& operator[](int i) const { return fpChar[i]; }
    std::string ToString() const;
    // A self-check of copying and assignment.
    static bool test();

private:
    char* fpChar = nullptr;
    int fLength = 0;
};

} // namespace skg_800

#endif
