#ifndef TASKPOOL_AKTHREADITERFACTORY_H
#define TASKPOOL_AKTHREADITERFACTORY_H

#include "statbase/core/RecordIterator.h"

#include <memory>
#include <vector>

namespace AkThread_820 {

class IAkThreadFactory;
class IAkThreadLock;

// One record source split into per-thread buffered iterators. Iterator i serves task i; each
// fills its buffer with the next chunk of the shared source's records (at most GetNumRecBuff
// records), copying them while it holds the set's lock, and hands the copies out one by one.
// The chunks are disjoint and together hold every record of the source from where it stood
// when the set was created. A null record the source hands out is handed out as null by the
// iterator whose chunk holds it. The shared source must outlive the set; the set must outlive
// its iterators' use.
class BufferIterSet {
public:
    // Takes the lock over.
    BufferIterSet(AkCommon_820::RecordIterator& source, std::unique_ptr<IAkThreadLock> lock, int nIterators, int capacity,
                  int recordWidth);
    BufferIterSet(const BufferIterSet&) = delete;
    BufferIterSet& operator=(const BufferIterSet&) = delete;
    virtual ~BufferIterSet();

    /// The per-thread iterators, one per thread the set was made for (element i serves task i).
    /// They belong to the set.
    std::vector<AkCommon_820::RecordIterator*>& GetIterators() { return fvIterators; }
    /// How many records of the record width one buffer holds (at least 1).
    virtual int GetNumRecBuff() const { return fCapacity; }

private:
    class Shared;
    class Iterator;

    std::unique_ptr<Shared> fpShared;
    std::vector<std::unique_ptr<Iterator>> fvOwned;
    std::vector<AkCommon_820::RecordIterator*> fvIterators;
    int fCapacity;
};

// The host's factory of buffered iterator sets.
class AkThreadIterFactory {
public:
    virtual ~AkThreadIterFactory() = default;

    /// Splits the source into max(nThreads, 1) buffered iterators. A buffer holds the records
    /// of recordWidth doubles that fit into cacheBytes shared by all buffers, no more than
    /// nRecords / nThreads rounded up when nRecords is above 0, and at least one record. The
    /// chunks are taken under a lock from the thread factory (a std::mutex of its own without
    /// one). The caller deletes the set; null when it cannot be created.
    virtual BufferIterSet* CreateBufferIterSet(AkCommon_820::RecordIterator& source, IAkThreadFactory* threads,
                                               int nThreads, int recordWidth, int cacheBytes, int nRecords);

    /// The buffer capacity CreateBufferIterSet gives for these values.
    static int BufferCapacity(int nThreads, int recordWidth, int cacheBytes, int nRecords);
};

} // namespace AkThread_820

#endif
