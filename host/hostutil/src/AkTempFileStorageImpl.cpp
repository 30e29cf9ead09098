#include "hostutil/AkTempFileStorageImpl.h"

#include <cstring>
#include <new>

namespace AkTb_820 {

namespace {

// The caller's error slot, or a local one when it gave none; set to -1.
class ErrorSlot {
public:
    explicit ErrorSlot(int* error) : fpError(error != nullptr ? error : &fLocal) { *fpError = -1; }
    operator int*() const { return fpError; }

private:
    int fLocal = -1;
    int* fpError;
};

} // namespace

AkTempFileStorageImpl::AkTempFileStorageImpl(TbContext* const& context) : fContext(context) {
    if (fContext == nullptr || fContext->createTemporaryStorage == nullptr) return;
    int error = -1;
    TbTempStorageStruct* storage = nullptr;
    const int answer = fContext->createTemporaryStorage(fContext->handle, &storage, &error);
    fpStorage = storage;
    fUsable = answer == 0 && storage != nullptr;
}

AkTempFileStorageImpl::~AkTempFileStorageImpl() {
    if (fContext == nullptr || fpStorage == nullptr || fContext->destroyTemporaryStorage == nullptr) return;
    int error = -1;
    fContext->destroyTemporaryStorage(fContext->handle, fpStorage, &error);
}

int AkTempFileStorageImpl::OpenWith(const char* mode, bool adjusted, unsigned long size, int* error) {
    fReadOpen = fWriteOpen = false;
    if (!IsUsable() || mode == nullptr) return -1;
    const bool read = std::strcmp(mode, OpenMode_RB) == 0;
    if (!read && std::strcmp(mode, OpenMode_WB) != 0) return -1;
    if (adjusted && size == 0) return -1;
    const int answer = adjusted ? fpStorage->openAdjusted(fpStorage->handle, mode, size, error)
                                : fpStorage->open(fpStorage->handle, mode, error);
    if (answer != -1) (read ? fReadOpen : fWriteOpen) = true;
    return answer;
}

int AkTempFileStorageImpl::Open(char* mode, int* error) { return OpenWith(mode, false, 0, ErrorSlot(error)); }

int AkTempFileStorageImpl::OpenAdj(char* mode, unsigned long size, int* error) {
    return OpenWith(mode, true, size, ErrorSlot(error));
}

int AkTempFileStorageImpl::Close(int* error) {
    ErrorSlot slot(error);
    if (!IsUsable()) return -1;
    return fpStorage->close(fpStorage->handle, slot);
}

int AkTempFileStorageImpl::IsOpen(int* error) {
    ErrorSlot slot(error);
    if (!IsUsable()) return 0;
    return fpStorage->isOpen(fpStorage->handle, slot);
}

bool AkTempFileStorageImpl::Opened(int* error) { return IsOpen(error) != 0; }

int AkTempFileStorageImpl::Clear(int* error) {
    ErrorSlot slot(error);
    const int open = IsOpen(slot);
    if (open == 0) return open;
    *static_cast<int*>(slot) = -1;
    return fpStorage->clear(fpStorage->handle, slot);
}

int AkTempFileStorageImpl::Good(int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot)) return 0;
    *static_cast<int*>(slot) = -1;
    return fpStorage->good(fpStorage->handle, slot);
}

unsigned long AkTempFileStorageImpl::Read(void* buffer, unsigned long length, int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot) || buffer == nullptr || length == 0) return 0;
    *static_cast<int*>(slot) = -1;
    return fpStorage->read(fpStorage->handle, buffer, length, slot);
}

unsigned long AkTempFileStorageImpl::Write(void* buffer, unsigned long length, int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot) || buffer == nullptr || length == 0) return 0;
    *static_cast<int*>(slot) = -1;
    return fpStorage->write(fpStorage->handle, buffer, length, slot);
}

int AkTempFileStorageImpl::Seek(long long offset, unsigned long whence, int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot) || offset < 0 || whence > 2) return 0;
    *static_cast<int*>(slot) = -1;
    return fpStorage->seek(fpStorage->handle, offset, whence, slot);
}

int AkTempFileStorageImpl::EndOfFile(int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot)) return -1;
    *static_cast<int*>(slot) = -1;
    return fpStorage->endOfFile(fpStorage->handle, slot);
}

int AkTempFileStorageImpl::Flush(int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot)) return -1;
    *static_cast<int*>(slot) = -1;
    return fpStorage->flush(fpStorage->handle, slot);
}

long long AkTempFileStorageImpl::Tell(int* error) {
    ErrorSlot slot(error);
    if (!Opened(slot)) return -1;
    *static_cast<int*>(slot) = -1;
    return fpStorage->tell(fpStorage->handle, slot);
}

AkCommon_820::IAkTempFileStorage* AkTempFileStorageFactoryImpl::CreateTempFileStorage(int* error) {
    ErrorSlot slot(error);
    if (fContext == nullptr) return nullptr;
    AkCommon_820::IAkTempFileStorage* storage = new (std::nothrow) AkTempFileStorageImpl(fContext);
    if (storage != nullptr) *static_cast<int*>(slot) = 0;
    return storage;
}

} // namespace AkTb_820
