/*
 * Lets several readers draw on one record source through buffers of their own. HasMore calls
 * Refill when the buffer is used up, Refill copies a chunk out of the source under the shared
 * lock, and Next unpacks one buffered record into the iterator's fRecord. Outside Refill an
 * iterator touches only its own unlocked state, so each iterator must stay with one thread at a
 * time.
 */
#include "taskpool/AkThreadIterFactory.h"

#include "taskpool/AkStdThreadFactory.h"
#include "taskpool/IAkThreadFactory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace AkThread_820 {

using AkCommon_820::Record;
using AkCommon_820::RecordIterator;

// The shared source and the lock its readers take.
class BufferIterSet::Shared {
public:
    Shared(RecordIterator& source, std::unique_ptr<IAkThreadLock> lock) : fSource(source), fpLock(std::move(lock)) {}

    RecordIterator& fSource;
    std::unique_ptr<IAkThreadLock> fpLock;
};

// A buffered reader of the shared source. HasMore reads ahead (a chunk at a time), so the
// buffer state is mutable.
class BufferIterSet::Iterator : public RecordIterator {
public:
    // A record size that marks a null record of the source.
    static constexpr int kNullRecord = -1;

    Iterator(Shared& shared, int capacity, int recordWidth) : fShared(shared), fCapacity(capacity) {
        fvValues.reserve(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(std::max(recordWidth, 0)));
        fvStarts.reserve(static_cast<std::size_t>(capacity));
        fvSizes.reserve(static_cast<std::size_t>(capacity));
    }

    bool HasMore() const override {
        if (fNext < fvSizes.size())
            return true;
        // Once the source has ended, the lock is not taken again. A refill can still bring nothing
        // when other iterators took the last records, so the buffer is checked again afterwards.
        if (!fbSourceDone)
            Refill();
        return fNext < fvSizes.size();
    }

    Record* Next() override {
        if (!HasMore())
            return nullptr;
        const std::size_t at = fNext++;
        const int size = fvSizes[at];
        // Null stands for a null record as well as for the end, so a caller has to ask HasMore to
        // tell them apart.
        if (size == kNullRecord)
            return nullptr;
        if (fRecord.Size() != size && !fRecord.Resize(size))
            return nullptr;
        if (size > 0)
            std::memcpy(fRecord.GetAll(), fvValues.data() + fvStarts[at], static_cast<std::size_t>(size) * sizeof(double));
        // The same object is answered each time; the next call overwrites its values.
        return &fRecord;
    }

    // Asking can itself trigger a refill; the source's own reason shows only after this buffer is
    // used up.
    int GetFailReason() const override { return HasMore() ? 0 : fFailReason; }

private:
    // Takes the next chunk of at most capacity records under the lock.
    void Refill() const {
        fvValues.clear();
        fvStarts.clear();
        fvSizes.clear();
        fNext = 0;
        IAkThreadLock& lock = *fShared.fpLock;
        lock.Lock();
        RecordIterator& source = fShared.fSource;
        while (static_cast<int>(fvSizes.size()) < fCapacity && source.HasMore()) {
            const Record* record = source.Next();
            // The start is stored for null records too, which keeps fvStarts and fvSizes in step.
            // Records of 3 values, null and 2 values give starts 0, 3, 3 and sizes 3, -1, 2.
            fvStarts.push_back(fvValues.size());
            if (record == nullptr) {
                fvSizes.push_back(kNullRecord);
                continue;
            }
            const int size = record->Size();
            fvSizes.push_back(size);
            fvValues.insert(fvValues.end(), record->GetAll(), record->GetAll() + size);
        }
        // Checked after a full chunk as well, so a chunk that ends exactly with the source needs
        // no further refill. The reason is read while the lock still keeps other readers off the
        // source.
        if (!source.HasMore()) {
            fbSourceDone = true;
            fFailReason = source.GetFailReason();
        }
        lock.Unlock();
    }

    Shared& fShared;
    int fCapacity;
    mutable std::vector<double> fvValues;
    mutable std::vector<std::size_t> fvStarts;
    mutable std::vector<int> fvSizes;
    mutable std::size_t fNext = 0;
    mutable bool fbSourceDone = false;
    mutable int fFailReason = 1;
    Record fRecord{0};
};

BufferIterSet::BufferIterSet(RecordIterator& source, std::unique_ptr<IAkThreadLock> lock, int nIterators,
                             int capacity, int recordWidth)
    : fpShared(new Shared(source, std::move(lock))), fCapacity(std::max(capacity, 1)) {
    const int n = std::max(nIterators, 1);
    fvOwned.reserve(static_cast<std::size_t>(n));
    fvIterators.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        fvOwned.emplace_back(new Iterator(*fpShared, fCapacity, recordWidth));
        fvIterators.push_back(fvOwned.back().get());
    }
}

// Defined here because unique_ptr needs the complete Shared and Iterator types to delete them, and
// the header only declares them.
BufferIterSet::~BufferIterSet() = default;

int AkThreadIterFactory::BufferCapacity(int nThreads, int recordWidth, int cacheBytes, int nRecords) {
    const std::int64_t threads = std::max(nThreads, 1);
    const std::int64_t recordBytes = static_cast<std::int64_t>(std::max(recordWidth, 1)) * sizeof(double);
    // With 3 threads, width 2, 480 bytes and 20 records, the cache allows 480 / (3 * 16) = 10 and
    // the share is (20 + 2) / 3 = 7, so the answer is 7.
    std::int64_t capacity = std::max<std::int64_t>(cacheBytes, 0) / (threads * recordBytes);
    if (nRecords > 0)
        capacity = std::min<std::int64_t>(capacity, (static_cast<std::int64_t>(nRecords) + threads - 1) / threads);
    return static_cast<int>(std::clamp<std::int64_t>(capacity, 1, INT_MAX));
}

BufferIterSet* AkThreadIterFactory::CreateBufferIterSet(RecordIterator& source, IAkThreadFactory* threads,
                                                        int nThreads, int recordWidth, int cacheBytes,
                                                        int nRecords) {
    try {
        std::unique_ptr<IAkThreadLock> lock(threads != nullptr ? threads->CreateThreadLock() : new AkStdThreadLock());
        // Refill uses the lock without a null check, so no set is built without one.
        if (lock == nullptr)
            return nullptr;
        return new BufferIterSet(source, std::move(lock), nThreads, BufferCapacity(nThreads, recordWidth, cacheBytes, nRecords),
                                 recordWidth);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace AkThread_820
