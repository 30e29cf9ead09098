/*
 * Plays the host in memory: it fills two tables of C function pointers, a context and a thread
 * factory, whose handles both point at one shared State. A component calls through the tables; the
 * entry functions turn the handle back into State, count pool, lock and storage calls by name, and
 * serve what the FakeHost setters put there. Pools, locks and storages are heap objects that keep
 * a raw pointer to that State, so they must be destroyed before the FakeHost. Callers read the
 * counters back through Calls, LastRunCount and LiveStorages.
 */
#include "hostservices/FakeHost.h"

#include "HostInternals.h"

#include "statbase/protocol/AkDiskTempFileStorage.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace TbCppHelperV1 {

// Lives on the heap behind fpState, so its address stays fixed and can serve as the opaque handle
// in both tables.
struct FakeHost::State {
    std::string contextInformation;
    std::string parameters;
    std::vector<std::string> dataModels;
    // Held by pointer, so an iterator already handed to a component stays valid when another
    // source is added and the vector grows.
    std::vector<std::unique_ptr<TbIterator>> sources;
    TbHost host;

    bool refusePools = false;
    bool refuseLocks = false;
    bool refuseStorage = false;
    std::string temporaryFolder;
    int liveStorages = 0;
    // Stays -1 until the first run, which tells "never run" from a run of zero entries.
    long long lastRunCount = -1;
    int nullDestroys = 0;
    // Guards counts alone. Lock and pool entries may be called from several threads at once, and
    // inserting into a map concurrently would corrupt it.
    mutable std::mutex countsMutex;
    std::map<std::string, int> counts;

    void Count(const char* entry) {
        std::lock_guard<std::mutex> hold(countsMutex);
        ++counts[entry];
    }
};

namespace {

FakeHost::State& StateOf(void* handle) { return *static_cast<FakeHost::State*>(handle); }

// Copies text into the caller's buffer, or answers TB_BUFFER_TOO_SMALL with the size needed.
int Serve(const std::string& text, char* buffer, int size, int* needed) {
    // One more than the length for the terminating zero: a 10-character text needs 11 bytes.
    const int required = static_cast<int>(text.size()) + 1;
    // Written before the size check, so a caller can pass a null buffer to learn the size,
    // allocate and call again.
    if (needed != nullptr) *needed = required;
    if (buffer == nullptr || size < required) return TB_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(required));
    return 0;
}

int ContextInformation(void* handle, char* buffer, int size, int* needed) {
    return Serve(StateOf(handle).contextInformation, buffer, size, needed);
}

int Parameters(void* handle, char* buffer, int size, int* needed) {
    return Serve(StateOf(handle).parameters, buffer, size, needed);
}

// An index without a data model answers 1.
int DataModel(void* handle, int index, char* buffer, int size, int* needed) {
    const FakeHost::State& state = StateOf(handle);
    // The negative test must come first, because a negative index cast to size_t turns into a huge
    // value.
    if (index < 0 || static_cast<size_t>(index) >= state.dataModels.size()) return 1;
    return Serve(state.dataModels[static_cast<size_t>(index)], buffer, size, needed);
}

// An index without a record source answers 1 and a null iterator.
int InputIterator(void* handle, long long index, TbIterator** iterator, int* status) {
    FakeHost::State& state = StateOf(handle);
    int ignored = 0;
    // Points a null status at a local, so the code below can write the result without testing for
    // null each time.
    if (status == nullptr) status = &ignored;
    *status = 1;
    if (iterator == nullptr) return 1;
    *iterator = nullptr;
    if (index < 0 || static_cast<unsigned long long>(index) >= state.sources.size()) return 1;
    *iterator = state.sources[static_cast<size_t>(index)].get();
    *status = 0;
    return 0;
}

// The host's pools, locks and storages: each structure first, so the structure pointer the
// component holds is the object's own.
struct FakePool {
    // The handle inside entries points back at the enclosing FakePool, which is how the entry
    // functions and Destroy find the whole object.
    TbThreadPoolStruct entries;
    FakeHost::State* state;
    int threads;
};

struct FakeLock {
    TbThreadLockStruct entries;
    FakeHost::State* state;
    std::mutex mutex;
};

struct FakeStorage {
    TbTempStorageStruct entries;
    FakeHost::State* state;
    std::unique_ptr<AkCommon_820::IAkTempFileStorage> storage;
};

// Shares the entries out dynamically: the threads draw indexes from one atomic counter until it
// reaches count, so each entry runs exactly once, in no fixed order. Blocks until all are done and
// answers 1 if some runner returned nonzero.
int RunPool(void* handle, TbTaskEntry** entries, long long count, int* error) {
    FakePool& pool = *static_cast<FakePool*>(handle);
    pool.state->Count("run");
    pool.state->lastRunCount = count;
    if (error != nullptr) *error = 0;
    std::atomic<long long> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // The postfix increment hands each thread its own index. A thread that draws a value at or
        // past count simply stops.
        for (long long i = next++; i < count; i = next++) {
            int code = 0;
            // A failure is noted but does not stop the loop; the remaining entries still run.
            if (entries[i]->runner(entries[i]->task, &code) != 0) failed = true;
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works too, hence the minus one: 4 threads and 1000 entries start 3 extra
    // threads, 4 threads and 2 entries start 1. With a count of 0 the result is -1 and no thread
    // starts.
    const long long extra = std::min<long long>(pool.threads, count) - 1;
    for (long long t = 0; t < extra; ++t) threads.emplace_back(work);
    work();
    // The lambda captures next, failed and the parameters by reference, so every thread has to end
    // before this frame does.
    for (std::thread& thread : threads) thread.join();
    return failed ? 1 : 0;
}

TbThreadPoolStruct* CreatePool(void* handle, int threadCount, int* error) {
    FakeHost::State& state = StateOf(handle);
    // Counted before the refusal test, so refused attempts show up in Calls as well.
    state.Count("createPool");
    if (error != nullptr) *error = 0;
    if (state.refusePools) return nullptr;
    // Built with a null handle because the object's address is not known until it exists; the next
    // line fills it in. Thread counts below 1 become 1.
    FakePool* pool = new FakePool{{nullptr, &RunPool}, &state, threadCount < 1 ? 1 : threadCount};
    pool->entries.handle = pool;
    return &pool->entries;
}

// Destroy entries get no host handle: calls with a null structure are counted process-wide.
std::atomic<int>& NullDestroyCalls() {
    // A function-local static is shared by all FakeHost objects and is never reset, so a reader
    // should compare the value before and after a call.
    static std::atomic<int> calls{0};
    return calls;
}

// Deletes the host object of a structure.
template <typename Object, typename Structure>
void Destroy(Structure* structure, const char* entry, int* error) {
    if (error != nullptr) *error = 0;
    if (structure == nullptr) {
        NullDestroyCalls().fetch_add(1);
        return;
    }
    // Object has to match the type that the create entry allocated, since the handle is a void
    // pointer and the cast checks nothing.
    Object* object = static_cast<Object*>(structure->handle);
    // Has to precede the delete, because the state pointer is read from the object itself.
    object->state->Count(entry);
    delete object;
}

int LockEntry(void* handle, int* error) {
    FakeLock& lock = *static_cast<FakeLock*>(handle);
    if (error != nullptr) *error = 0;
    // Counted before blocking, so the number includes callers still waiting for the mutex. Count's
    // own mutex is released by then, so a waiting thread does not hold up other counters.
    lock.state->Count("lock");
    lock.mutex.lock();
    return 0;
}

int UnlockEntry(void* handle, int* error) {
    FakeLock& lock = *static_cast<FakeLock*>(handle);
    if (error != nullptr) *error = 0;
    lock.state->Count("unlock");
    // The mutex is a std::mutex, so the thread that locked it must be the one that unlocks it.
    lock.mutex.unlock();
    return 0;
}

TbThreadLockStruct* CreateLock(void* handle, int* error) {
    FakeHost::State& state = StateOf(handle);
    state.Count("createLock");
    if (error != nullptr) *error = 0;
    if (state.refuseLocks) return nullptr;
    FakeLock* lock = new FakeLock{{nullptr, &LockEntry, &UnlockEntry}, &state, {}};
    lock->entries.handle = lock;
    return &lock->entries;
}

// Combines the handle cast with the counting, so each storage entry below is one call forwarded to
// the disk storage.
FakeStorage& StorageOf(void* handle, const char* entry) {
    FakeStorage& storage = *static_cast<FakeStorage*>(handle);
    storage.state->Count(entry);
    return storage;
}

// The disk storage takes the mode as a writable text.
struct ModeCopy {
    // Copies at most 3 characters. The member initializer zeroes text before this body runs, so
    // the fourth byte stays as terminator even for a mode such as "rb+". A null mode becomes an
    // empty text.
    explicit ModeCopy(const char* mode) { std::strncpy(text, mode == nullptr ? "" : mode, sizeof text - 1); }
    char text[4] = {};
};

int OpenStorage(void* handle, const char* mode, int* error) {
    return StorageOf(handle, "open").storage->Open(ModeCopy(mode).text, error);
}
int OpenStorageAdjusted(void* handle, const char* mode, unsigned long size, int* error) {
    return StorageOf(handle, "openAdjusted").storage->OpenAdj(ModeCopy(mode).text, size, error);
}
int CloseStorage(void* handle, int* error) { return StorageOf(handle, "close").storage->Close(error); }
int IsOpenStorage(void* handle, int* error) { return StorageOf(handle, "isOpen").storage->IsOpen(error); }
int ClearStorage(void* handle, int* error) { return StorageOf(handle, "clear").storage->Clear(error); }
int GoodStorage(void* handle, int* error) { return StorageOf(handle, "good").storage->Good(error); }
unsigned long ReadStorage(void* handle, void* buffer, unsigned long length, int* error) {
    return StorageOf(handle, "read").storage->Read(buffer, length, error);
}
unsigned long WriteStorage(void* handle, void* buffer, unsigned long length, int* error) {
    return StorageOf(handle, "write").storage->Write(buffer, length, error);
}
int SeekStorage(void* handle, long long offset, unsigned long whence, int* error) {
    return StorageOf(handle, "seek").storage->Seek(offset, whence, error);
}
int EndOfFileStorage(void* handle, int* error) { return StorageOf(handle, "endOfFile").storage->EndOfFile(error); }
int FlushStorage(void* handle, int* error) { return StorageOf(handle, "flush").storage->Flush(error); }
long long TellStorage(void* handle, int* error) { return StorageOf(handle, "tell").storage->Tell(error); }

// Answers 1 on refusal, on a null out or when the factory yields no storage; in those cases *out
// is left untouched and liveStorages does not change.
int CreateStorage(void* handle, TbTempStorageStruct** out, int* error) {
    FakeHost::State& state = StateOf(handle);
    state.Count("createStorage");
    if (error != nullptr) *error = 0;
    if (state.refuseStorage || out == nullptr) return 1;
    AkCommon_820::AkDiskTempFileStorageFactory factory(state.temporaryFolder);
    std::unique_ptr<AkCommon_820::IAkTempFileStorage> disk(factory.CreateTempFileStorage(error));
    if (disk == nullptr) return 1;
    // The initializers follow the member order of TbTempStorageStruct, with openAdjusted last; a
    // member moved there must be moved here too.
    FakeStorage* storage = new FakeStorage{{nullptr, &OpenStorage, &CloseStorage, &IsOpenStorage, &ClearStorage,
                                            &GoodStorage, &ReadStorage, &WriteStorage, &SeekStorage,
                                            &EndOfFileStorage, &FlushStorage, &TellStorage, &OpenStorageAdjusted},
                                           &state, std::move(disk)};
    storage->entries.handle = storage;
    ++state.liveStorages;
    *out = &storage->entries;
    return 0;
}

void ReleaseStorage(void* handle, TbTempStorageStruct* storage, int* error) {
    FakeHost::State& state = StateOf(handle);
    state.Count("releaseStorage");
    if (error != nullptr) *error = 0;
    // A null storage is counted as a call but leaves liveStorages alone, since nothing was
    // released.
    if (storage == nullptr) return;
    --state.liveStorages;
    // Deleting the FakeStorage also destroys the disk storage, which its unique_ptr owns.
    delete static_cast<FakeStorage*>(storage->handle);
}

} // namespace

FakeHost::FakeHost() : fpState(std::make_unique<State>()) {
    fContext.handle = fpState.get();
    fContext.contextInformation = &ContextInformation;
    fContext.parameters = &Parameters;
    fContext.dataModel = &DataModel;
    fContext.inputIterator = &InputIterator;
    fContext.createTemporaryStorage = &CreateStorage;
    fContext.destroyTemporaryStorage = &ReleaseStorage;
    fThreads.handle = fpState.get();
    fThreads.createThreadPool = &CreatePool;
    // A lambda without captures converts to the plain function pointer the table needs, while
    // binding the object type and the counter name.
    fThreads.destroyThreadPool = [](TbThreadPoolStruct* pool, int* error) { Destroy<FakePool>(pool, "destroyPool", error); };
    fThreads.createLock = &CreateLock;
    fThreads.destroyLock = [](TbThreadLockStruct* lock, int* error) { Destroy<FakeLock>(lock, "destroyLock", error); };
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
FakeHost::~FakeHost() = default;

void FakeHost::SetContextInformation(const std::string& text) { fpState->contextInformation = text; }
void FakeHost::SetParameters(const std::string& text) { fpState->parameters = text; }

// Returns the index under which the DataModel entry will serve the text: 0 for the first, then
// counting up.
int FakeHost::AddDataModel(const std::string& text) {
    fpState->dataModels.push_back(text);
    return static_cast<int>(fpState->dataModels.size()) - 1;
}

int FakeHost::AddRecordSource(const std::vector<std::vector<std::string>>& rows) {
    auto source = std::make_unique<TbIterator>();
    source->rows = rows;
    fpState->sources.push_back(std::move(source));
    return static_cast<int>(fpState->sources.size()) - 1;
}

void FakeHost::SetHostInformation(const std::string& text) {
    fpState->host.hasInformation = true;
    fpState->host.information = text;
}

TbContext* FakeHost::Context() { return &fContext; }
TbHost* FakeHost::Host() { return &fpState->host; }
TbThreadFactoryStruct* FakeHost::ThreadFactory() { return &fThreads; }
void FakeHost::SetRefusePools(bool refuse) { fpState->refusePools = refuse; }
void FakeHost::SetRefuseLocks(bool refuse) { fpState->refuseLocks = refuse; }
void FakeHost::SetTemporaryFolder(const std::string& folder) { fpState->temporaryFolder = folder; }
void FakeHost::SetRefuseStorage(bool refuse) { fpState->refuseStorage = refuse; }

// Looks up with find rather than operator[], so asking about a name that was never counted answers
// 0 without adding it to the map.
int FakeHost::Calls(const std::string& entry) const {
    std::lock_guard<std::mutex> hold(fpState->countsMutex);
    const auto found = fpState->counts.find(entry);
    return found == fpState->counts.end() ? 0 : found->second;
}

long long FakeHost::LastRunCount() const { return fpState->lastRunCount; }
int FakeHost::NullDestroys() const { return NullDestroyCalls().load(); }
int FakeHost::LiveStorages() const { return fpState->liveStorages; }

} // namespace TbCppHelperV1
