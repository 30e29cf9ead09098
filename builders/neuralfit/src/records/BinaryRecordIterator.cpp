#include "neuralfit/records/BinaryRecordIterator.h"

#include "statbase/core/AkDisplay.h"

#include <cstdio>
#include <ostream>

namespace AkNeural_820 {

BinaryRecordIterator::BinaryRecordIterator(std::FILE* file, int width, std::string path)
    : fCurrent(width < 0 ? 0 : width), fReadAhead(width < 0 ? 0 : width), fpFile(file), fWidth(width < 0 ? 0 : width),
      fPath(std::move(path)), fFailReason(kAvailable) {
    if (fpFile == nullptr) {
        // Written as it is (no line end) to the display stream, standard output unless the host
        // points it elsewhere.
        *AkDisplay_820::GetOutStream() << "Error: file handle is NULL in BinaryRecordIterator constructor"
                                       << std::flush;
        fFailReason = kFailed;
        return;
    }
    ReadAhead();
}

BinaryRecordIterator::~BinaryRecordIterator() {
    if (fpFile != nullptr) std::fclose(fpFile);
    if (!fPath.empty()) std::remove(fPath.c_str());
}

// The current record takes the read-ahead record; then the next whole record is read ahead.
// Nothing left at the end of the file ends the pass (1); a part of a record, or nothing
// without the end of the file, is a failure (3).
void BinaryRecordIterator::ReadAhead() {
    for (int i = 0; i < fWidth; ++i) fCurrent[i] = fReadAhead[i];
    if (fFailReason != kAvailable) return;
    const std::size_t got = fWidth > 0 ? std::fread(fReadAhead.GetAll(), sizeof(double), fWidth, fpFile) : 0;
    if (got == 0 && std::feof(fpFile))
        fFailReason = kEndOfFile;
    else if (got < static_cast<std::size_t>(fWidth) || got == 0)
        fFailReason = kFailed;
}

AkCommon_820::Record* BinaryRecordIterator::Next() {
    if (fFailReason != kAvailable) return nullptr;
    ReadAhead();
    return &fCurrent;
}

int BinaryRecordIterator::NewPass() {
    if (fpFile == nullptr) return kFailed;
    std::rewind(fpFile);
    fFailReason = kAvailable;
    ReadAhead();
    return fFailReason;
}

} // namespace AkNeural_820
