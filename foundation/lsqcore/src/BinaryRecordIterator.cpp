/*
 * Reads records of n doubles from a binary file one step ahead, so that the end of the data is
 * already known when the last record is handed out. fReason steers the reading: 0 means a record
 * is waiting, 1 the end of the file and 3 a failure.
 */
#include "lsqcore/BinaryRecordIterator.h"

#include "statbase/core/AkDisplay.h"

#include <ostream>

namespace AkCommon_820 {

BinaryRecordIterator::BinaryRecordIterator(std::FILE* file, int n)
    : fCurrent(n > 0 ? n : 0), fReadAhead(n > 0 ? n : 0), fpFile(file), fN(n > 0 ? n : 0), fReason(3) {
    if (file == nullptr) {
        // This one message is written as it is (no line end) to the display stream, standard
        // output unless the host points it elsewhere; callers test failure reason 3.
        *AkDisplay_820::GetOutStream() << "Error: file handle is NULL in BinaryRecordIterator constructor"
                                       << std::flush;
        return;
    }
    if (fN == 0 || fCurrent.Size() != fN || fReadAhead.Size() != fN)
        return;
    fReason = 0;
    NextRecord();
}

BinaryRecordIterator::~BinaryRecordIterator() = default;

int BinaryRecordIterator::NextRecord() {
    fCurrent = fReadAhead;
    if (fReason != 0)
        return fReason;
    const std::size_t got = std::fread(fReadAhead.GetAll(), sizeof(double), static_cast<std::size_t>(fN), fpFile);
    // An end exactly between two records gives 1; a partial record, say 3 of 4 doubles, gives 3.
    if (got == 0 && std::feof(fpFile))
        fReason = 1;
    else if (got < static_cast<std::size_t>(fN))
        fReason = 3;
    return fReason;
}

// The result points at the member fCurrent, so the next call overwrites it.
Record* BinaryRecordIterator::Next() {
    if (fReason != 0)
        return nullptr;
    NextRecord();
    return &fCurrent;
}

int BinaryRecordIterator::NewPass() {
    if (fpFile == nullptr || fN == 0)
        return fReason;
    if (std::fseek(fpFile, 0L, SEEK_SET) != 0) {
        fReason = 3;
        return fReason;
    }
    std::clearerr(fpFile);
    fReason = 0;
    return NextRecord();
}

} // namespace AkCommon_820
