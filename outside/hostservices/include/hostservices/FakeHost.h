#ifndef HOSTSERVICES_FAKEHOST_H
#define HOSTSERVICES_FAKEHOST_H

// A host in memory for the tests and the examples: a TbContext whose entries 1, 2, 3 and 12
// serve documents and record sources held here and whose entries 22 and 23 make and release
// temporary storages (disk storages of statbase), a TbHost with a host-information document,
// and a thread factory whose pools run their tasks on std::threads and whose locks are
// std::mutexes. Record sources are rows of texts: an empty cell is a missing value. Every call
// of a thread or storage entry is counted by the entry's name, so tests can tell where the host
// was called.

#include "hostservices/TbHost.h"

#include <memory>
#include <string>
#include <vector>

namespace TbCppHelperV1 {

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    void SetContextInformation(const std::string& text);
    void SetParameters(const std::string& text);
    // Data models are served by index in the order added; returns the index.
    int AddDataModel(const std::string& text);
    // Record sources are served by index in the order added; returns the index.
    int AddRecordSource(const std::vector<std::vector<std::string>>& rows);
    // Without one, the host answers the host-information call with a nonzero status.
    void SetHostInformation(const std::string& text);

    TbContext* Context();
    TbHost* Host();

    // The host's threads. Pools run the entries of one call on min(threads, entries) threads,
    // the caller's included, and answer 0 when every runner answered 0, else 1.
    TbThreadFactoryStruct* ThreadFactory();
    // A refusing host answers null from create-pool or create-lock.
    void SetRefusePools(bool refuse);
    void SetRefuseLocks(bool refuse);
    // Temporary storages go to this folder ("": $TMPDIR, else /tmp); a refusing host answers 1
    // and fills in nothing.
    void SetTemporaryFolder(const std::string& folder);
    void SetRefuseStorage(bool refuse);

    // How often the entry of that name was called: "createPool", "destroyPool", "createLock",
    // "destroyLock", "run", "lock", "unlock", "createStorage", "releaseStorage", and the storage
    // entries "open", "close", "isOpen", "clear", "good", "read", "write", "seek", "endOfFile",
    // "flush", "tell", "openAdjusted".
    int Calls(const std::string& entry) const;
    // The entry count of the last run (-1 before any); destroy calls that came with a null
    // structure, counted in the whole process (destroy entries get no host handle).
    long long LastRunCount() const;
    int NullDestroys() const;
    // Storages made and not yet released.
    int LiveStorages() const;

    struct State;

private:
    std::unique_ptr<State> fpState;
    TbContext fContext{};
    TbThreadFactoryStruct fThreads{};
};

} // namespace TbCppHelperV1

#endif
