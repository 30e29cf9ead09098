#ifndef NEURALFIT_BINARYRECORDITERATOR_H
#define NEURALFIT_BINARYRECORDITERATOR_H

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <cstdio>
#include <string>

namespace AkNeural_820 {

/// A multi-pass record source over a temporary file of encoded records: records of width
/// doubles in the machine's byte order, nothing else. It owns the file, closes it and removes
/// it (when a path is given). A partial last record ends the pass with reason 3 and is never
/// handed out.
class BinaryRecordIterator : public AkCommon_820::MultiPassRecordIter {
public:
    static constexpr int kAvailable = 0;
    static constexpr int kEndOfFile = 1;
    static constexpr int kFailed = 3;

    BinaryRecordIterator(std::FILE* file, int width, std::string path);
    ~BinaryRecordIterator() override;
    BinaryRecordIterator(const BinaryRecordIterator&) = delete;
    BinaryRecordIterator& operator=(const BinaryRecordIterator&) = delete;

    bool HasMore() const override { return fFailReason == kAvailable; }
    AkCommon_820::Record* Next() override;
    int GetFailReason() const override { return fFailReason; }
    int NewPass() override;

private:
    void ReadAhead();

    AkCommon_820::Record fCurrent;
    AkCommon_820::Record fReadAhead;
    std::FILE* fpFile;
    int fWidth;
    std::string fPath;
    int fFailReason;
};

} // namespace AkNeural_820

#endif
