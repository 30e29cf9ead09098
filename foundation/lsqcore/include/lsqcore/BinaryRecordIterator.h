#ifndef LSQCORE_BINARYRECORDITERATOR_H
#define LSQCORE_BINARYRECORDITERATOR_H

#include "statbase/core/RecordIterator.h"

#include <cstdio>

namespace AkCommon_820 {

// A multi-pass record source over an open binary file of fixed-length records of n doubles each
// (native byte order, no header). The file belongs to the caller, who opens and closes it. The
// source reads one record ahead, so HasMore answers without touching the file. Fail reasons:
// 0 while records remain, 1 at the end of the data, 3 after a read error, a short final record
// or without a file.
class BinaryRecordIterator : public MultiPassRecordIter {
public:
    // With a null file (or n below 1) the reason is 3 from the start; otherwise the first
    // record is read ahead.
    BinaryRecordIterator(std::FILE* file, int n);
    BinaryRecordIterator(const BinaryRecordIterator&) = delete;
    BinaryRecordIterator& operator=(const BinaryRecordIterator&) = delete;
    ~BinaryRecordIterator() override;

    bool HasMore() const override { return fReason == 0; }
    // The next record (valid until the next call), or null when the reason is not 0.
    Record* Next() override;
    int GetFailReason() const override { return fReason; }
    // Rewinds the file and reads the first record ahead; answers the new reason. Without a file
    // the reason stays 3 and the file is not touched.
    int NewPass() override;

private:
    // Moves the read-ahead record to the current one and reads the next one ahead.
    int NextRecord();

    Record fCurrent;
    Record fReadAhead;
    std::FILE* fpFile;
    int fN;
    int fReason;
};

} // namespace AkCommon_820

#endif
