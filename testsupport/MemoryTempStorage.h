#ifndef TESTSUPPORT_MEMORYTEMPSTORAGE_H
#define TESTSUPPORT_MEMORYTEMPSTORAGE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "treecommon/TempFileStorage.h"

// A host temporary storage held in memory, for the tree tests: set a MemoryTempStorage as the
// environment's prototype and every table the tree family keeps lives in memory. Clones share
// their data (as registered storages must); GetNewObj makes a storage with data of its own.
class MemoryTempStorage : public TempFileStorage {
public:
    MemoryTempStorage() : fpData(std::make_shared<std::vector<char>>()) {}

    bool Open(const std::string& name, int mode, AkTree_800::EnvironmentSettings::CompressionLevel) override {
        fName = name;
        fPos = 0;
        fOpen = true;
        if (mode != 0) fpData->clear();
        return true;
    }
    int Read(char* buffer, int bytes) override {
        if (!fOpen || bytes <= 0) return 0;
        const std::size_t n = std::min(static_cast<std::size_t>(bytes), fpData->size() - std::min(fPos, fpData->size()));
        if (n > 0) std::memcpy(buffer, fpData->data() + fPos, n);
        fPos += n;
        return static_cast<int>(n);
    }
    int Write(const char* buffer, int bytes) override {
        if (!fOpen || bytes <= 0) return 0;
        fpData->insert(fpData->end(), buffer, buffer + bytes);
        return bytes;
    }
    bool Seek(long offset) override {
        if (offset < 0 || static_cast<std::size_t>(offset) > fpData->size()) return false;
        fPos = static_cast<std::size_t>(offset);
        return true;
    }
    bool Close() override {
        fOpen = false;
        return true;
    }
    void Remove() override { fpData->clear(); }
    std::string GetFileName() const override { return fName.empty() ? TempFileStorage::GetFileName() : fName; }
    void SetFileName(const std::string& name) override { fName = name; }
    int GetSeqId() const override { return fSeqId; }
    void SetSeqId(const int& id) override { fSeqId = id; }
    TempFileStorage* Clone() override {
        auto* copy = new MemoryTempStorage(*this);
        copy->fPos = 0;
        copy->fOpen = false;
        return copy;
    }
    TempFileStorage* GetNewObj() override { return new MemoryTempStorage(); }

    std::size_t Size() const { return fpData->size(); }

private:
    MemoryTempStorage(const MemoryTempStorage&) = default;

    std::shared_ptr<std::vector<char>> fpData;
    std::string fName;
    std::size_t fPos = 0;
    bool fOpen = false;
    int fSeqId = -1;
};

#endif
