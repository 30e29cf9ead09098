#ifndef NEURALFIT_RECORDBUFFERITER_H
#define NEURALFIT_RECORDBUFFERITER_H

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <fstream>
#include <ostream>
#include <vector>

namespace AkNeural_820 {

/// A fixed-capacity in-memory buffer of encoded records that is itself a multi-pass record
/// source. Records are copied into its slots; a record it hands out belongs to the buffer.
class RecordBufferIter : public AkCommon_820::MultiPassRecordIter {
public:
    /// Record status values.
    static constexpr int kAvailable = 0;
    static constexpr int kPassEnded = 1;
    static constexpr int kFailed = 3;

    /// capacity slots of width values each; status kFailed when they cannot be made.
    RecordBufferIter(int width, int capacity);
    /// No slots, status kFailed, for a reader to fill.
    RecordBufferIter();
    ~RecordBufferIter() override = default;
    RecordBufferIter(const RecordBufferIter&) = delete;
    RecordBufferIter& operator=(const RecordBufferIter&) = delete;

    bool HasMore() const override { return fStatus == kAvailable; }
    /// The current record, then advances; null unless a record is available.
    AkCommon_820::Record* Next() override;
    int GetFailReason() const override { return fStatus; }
    /// Back to the first slot: 0 when a record is there, else the status (1 empty, 3 failed).
    int NewPass() override;

    virtual int WriteObject(std::fstream& out) const;
    /// Throws IOException on a wrong tag or sizes that disagree with each other or the stream.
    virtual int ReadObject(std::fstream& in);
    virtual int WriteObjectXML(std::ostream& out) const;
    virtual int ReadObjectXML(std::ifstream& in);

    /// Copies the record into the next free slot; false when full, given null or failed.
    bool AddRecord(const AkCommon_820::Record* record);
    /// Copies up to n records of the source into the free slots; the count held.
    int FillBuffer(AkCommon_820::RecordIterator& source, int n);
    /// Moves k records forward: 0 while records remain, else 1 (the pass ended) or the status.
    int Skip(int k);
    /// Forgets the records held (count 0, status 1); the slots stay for reuse.
    void Clear();
    /// Slot i, null when failed or i is outside the records held.
    AkCommon_820::Record* operator[](int i);
    int GetCapacity() const { return fCapacity; }
    int GetCount() const { return fCount; }
    int GetCurrentIndex() const { return fIndCurRecord; }
    /// Values per slot.
    int GetWidth() const { return fWidth; }
    void Display(std::ostream& out) const;

private:
    bool MakeSlots(int width, int nSlots);
    void CopyInto(int slot, const AkCommon_820::Record& record);

    // Slots are made up to the capacity at construction; a reader makes those it fills and
    // AddRecord the rest when they are first needed, so a stored capacity sizes nothing.
    std::vector<AkCommon_820::Record> fpBuffer;
    int fCapacity;
    int fCount;
    int fIndCurRecord;
    int fStatus;
    int fWidth;
};

} // namespace AkNeural_820

#endif
