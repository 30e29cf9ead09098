/*
 * Creates temporary storages and implements one whose calls go either to a file on disk or to one
 * view of a shared view set. fDiskMode picks the route: when set, calls reach fpFile if there is
 * one; when clear, writes and closes go to fpVirtual, while opening, reading and seeking are
 * refused. The manager returns such a storage, unless the settings hold a prototype. Then it
 * returns a new object from the prototype and keeps a clone in the settings' registry, from which
 * a later call can clone again by sequence id.
 */
#include "treeutil/TempFileStorageMgr.h"

#include "treeutil/SkViewSetManager.h"

namespace skg_800 {

DroskTempFileStorage::DroskTempFileStorage() = default;

DroskTempFileStorage::DroskTempFileStorage(const AkTree_800::EnvironmentSettings& env)
    : fpFile(new IOBinFile(env)) {}

// Clearing fDiskMode sends Write and Close to fpVirtual; reading a view back needs another
// storage, since Read answers 0 here.
DroskTempFileStorage::DroskTempFileStorage(int index, SkViewSetManager& manager, SkViewBuffer* buffer)
    : fpVirtual(new IOBinVirtualFile(index, manager, buffer)), fDiskMode(false) {}

bool DroskTempFileStorage::Open(const std::string& name, int mode,
                                AkTree_800::EnvironmentSettings::CompressionLevel level) {
    return fDiskMode && fpFile != nullptr && fpFile->Open(name, mode, level);
}

int DroskTempFileStorage::Read(char* buffer, int bytes) {
    return fDiskMode && fpFile != nullptr ? fpFile->Read(buffer, bytes) : 0;
}

int DroskTempFileStorage::Write(const char* buffer, int bytes) {
    if (!fDiskMode) return fpVirtual->Write(buffer, bytes);
    return fpFile != nullptr ? fpFile->Write(buffer, bytes) : 0;
}

bool DroskTempFileStorage::Seek(long offset) {
    return fDiskMode && fpFile != nullptr && fpFile->Seek(offset);
}

bool DroskTempFileStorage::Close() {
    if (!fDiskMode) return fpVirtual->Close();
    return fpFile != nullptr && fpFile->Close();
}

std::string DroskTempFileStorage::GetFileName() const {
    if (fDiskMode && fpFile != nullptr) return fpFile->GetFileName();
    return TempFileStorage::GetFileName();
}

void DroskTempFileStorage::SetFileName(const std::string& name) {
    if (fDiskMode && fpFile != nullptr) fpFile->SetFileName(name);
}

} // namespace skg_800

TempFileStorageMgr& TempFileStorageMgr::instance() {
    // The local static is initialised once even when threads race, and no destructor runs for the
    // object at exit.
    static TempFileStorageMgr* manager = new TempFileStorageMgr();
    return *manager;
}

TempFileStorage* TempFileStorageMgr::getObject(const AkTree_800::EnvironmentSettings& env) {
    TempFileStorage* prototype = env.GetStoragePrototype();
    if (prototype == nullptr) return new skg_800::DroskTempFileStorage(env);
    TempFileStorage* storage = prototype->GetNewObj();
    if (storage == nullptr) return nullptr;
    AkTree_800::EnvironmentSettings::StorageRegistry& registry = env.GetStorageRegistry();
    // The size before the append is the index the clone will get: with two entries the id is 2.
    // The id is set before cloning, so the clone is taken from a storage that already has it.
    storage->SetSeqId(static_cast<int>(registry.size()));
    registry.emplace_back(storage->Clone());
    return storage;
}

TempFileStorage* TempFileStorageMgr::getObject(const AkTree_800::EnvironmentSettings& env, int seqId) {
    AkTree_800::EnvironmentSettings::StorageRegistry& registry = env.GetStorageRegistry();
    // Valid ids run from 0 to size - 1, and an empty slot counts as not found.
    if (seqId < 0 || static_cast<std::size_t>(seqId) >= registry.size() || !registry[static_cast<std::size_t>(seqId)]) {
        return nullptr;
    }
    return registry[static_cast<std::size_t>(seqId)]->Clone();
}

TempFileStorage* TempFileStorageMgr::getObject(int index, skg_800::SkViewSetManager& manager,
                                               skg_800::SkViewBuffer* buffer) {
    return new skg_800::DroskTempFileStorage(index, manager, buffer);
}
