#ifndef TREECOMMON_AITERATOR_H
#define TREECOMMON_AITERATOR_H

#include "treecommon/TRecord.h"

namespace AkTree_800 {

// A source of records. HasMore reads the next record ahead: 0 when one is ready, otherwise a
// fail reason (1 at the end; other reasons are the source's own). Next answers the ready
// record, owned by the source and valid until the next HasMore, or null.
template <typename T>
class AIterator {
public:
    virtual ~AIterator() = default;
    virtual int HasMore() const = 0;
    virtual T* Next() = 0;
    virtual int GetFailReason() const = 0;
};

// A source that can be read again from its first record: NewPass answers true when the
// restart succeeded.
template <typename T>
class AMultiPassIterator : public AIterator<T> {
public:
    virtual bool NewPass() = 0;
};

using ADoubleRecordIterator = AIterator<TRecord<double>>;

// The multi-pass source of double records the tree family reads.
class ARecordIterator : public AMultiPassIterator<TRecord<double>> {};

} // namespace AkTree_800

#endif
