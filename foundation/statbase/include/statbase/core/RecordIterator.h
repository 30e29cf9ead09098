#ifndef STATBASE_RECORDITERATOR_H
#define STATBASE_RECORDITERATOR_H

#include "statbase/core/Record.h"

namespace AkCommon_820 {

// A source of encoded records, implemented by the host (and by the builders' own spool
// readers). A source reads one record ahead: HasMore() is true while the look-ahead holds a
// record, which is exactly when GetFailReason() is 0.
class RecordIterator {
public:
    virtual ~RecordIterator() = default;

    virtual bool HasMore() const = 0;
    // The current record, then advances; null after the last record. The record belongs to the
    // source and stays valid until the next Next or NewPass.
    virtual Record* Next() = 0;
    // 0 while records remain, 1 when the data are exhausted; any other value names a failure of
    // the source (the spool readers use 3 for a read error or a missing file).
    virtual int GetFailReason() const = 0;
};

// A source that can be read again from the start.
class MultiPassRecordIter : public RecordIterator {
public:
    // Restarts at the first record and returns the new fail reason (0 when a first record is
    // there); a source that cannot restart returns its non-zero reason.
    virtual int NewPass() = 0;
};

// A source of raw records (field values as the host holds them, not yet encoded). It delivers
// no encoded records: Next() always answers null.
class MultiPassRawRecordIter : public MultiPassRecordIter {
public:
    Record* Next() override { return nullptr; }
    // The current raw record, then advances; null after the last one. Owned by the source and
    // valid until the next NextRawRecord or NewPass.
    virtual RawRecord* NextRawRecord() = 0;
};

} // namespace AkCommon_820

#endif
