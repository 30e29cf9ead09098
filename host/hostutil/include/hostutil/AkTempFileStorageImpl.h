#ifndef HOSTUTIL_AKTEMPFILESTORAGEIMPL_H
#define HOSTUTIL_AKTEMPFILESTORAGEIMPL_H

#include "hostservices/TbHost.h"

#include "statbase/protocol/IAkTempFileStorageFactory.h"

namespace AkTb_820 {

/// A temporary storage the host keeps (context entries 22 and 23): every operation checks its
/// preconditions and then calls the host's entry, whose answer and error code it passes on.
/// *error is -1 until the host writes it, so it stays -1 wherever the host was not called. A
/// storage the host refused fails every operation.
class AkTempFileStorageImpl : public AkCommon_820::IAkTempFileStorage {
public:
    static constexpr const char* OpenMode_RB = "rb";
    static constexpr const char* OpenMode_WB = "wb";

    /// Asks the host for a storage when there is a context. The reference is the peer's member,
    /// read at each call.
    explicit AkTempFileStorageImpl(TbContext* const& context);
    /// Releases the host's storage.
    ~AkTempFileStorageImpl() override;
    AkTempFileStorageImpl(const AkTempFileStorageImpl&) = delete;
    AkTempFileStorageImpl& operator=(const AkTempFileStorageImpl&) = delete;

    /// -1 without calling the host unless the storage is usable and mode is "rb" or "wb"; both
    /// open flags are cleared first, and the mode's flag set when the host answers other than -1.
    int Open(char* mode, int* error) override;
    /// As Open, and size must not be 0.
    int OpenAdj(char* mode, unsigned long size, int* error) override;
    bool IsReadOpen() const override { return fReadOpen; }
    bool IsWriteOpen() const override { return fWriteOpen; }
    /// -1 unless usable; the open flags stay as they are.
    int Close(int* error) override;
    /// 0 unless usable; else the host's answer, asked each time.
    int IsOpen(int* error) override;
    /// The operations below first ask IsOpen; when it answers 0 the host is not called and they
    /// answer: Clear the IsOpen answer, Good 0, Read and Write 0 (also for a null buffer or a
    /// length of 0), Seek 0 (also for a negative offset or whence above 2), EndOfFile, Flush and
    /// Tell -1.
    int Clear(int* error) override;
    int Good(int* error) override;
    unsigned long Read(void* buffer, unsigned long length, int* error) override;
    unsigned long Write(void* buffer, unsigned long length, int* error) override;
    int Seek(long long offset, unsigned long whence, int* error) override;
    int EndOfFile(int* error) override;
    int Flush(int* error) override;
    long long Tell(int* error) override;

    /// The host granted a storage.
    bool IsUsable() const { return fUsable && fpStorage != nullptr; }

private:
    int OpenWith(const char* mode, bool adjusted, unsigned long size, int* error);
    bool Opened(int* error);

    TbContext* const& fContext;
    TbTempStorageStruct* fpStorage = nullptr;
    bool fUsable = false;
    bool fReadOpen = false;
    bool fWriteOpen = false;
};

/// The host's temporary storages for a component: one AkTempFileStorageImpl per request.
class AkTempFileStorageFactoryImpl : public AkCommon_820::IAkTempFileStorageFactory {
public:
    /// Over the peer's context member, read at each call (a peer may get its context later).
    explicit AkTempFileStorageFactoryImpl(TbContext* const& context) : fContext(context) {}

    /// Null with *error -1 when the peer has no context; otherwise a new storage and *error 0,
    /// whether or not the host granted one.
    AkCommon_820::IAkTempFileStorage* CreateTempFileStorage(int* error) override;

private:
    TbContext* const& fContext;
};

} // namespace AkTb_820

#endif
