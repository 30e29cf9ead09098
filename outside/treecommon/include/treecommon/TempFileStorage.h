#ifndef TREECOMMON_TEMPFILESTORAGE_H
#define TREECOMMON_TEMPFILESTORAGE_H

#include <string>

#include "treecommon/EnvironmentSettings.h"

// A place where the tree family keeps one temporary table of bytes: a disk file by default, or
// an object of the host's own storage (the environment's prototype). The base keeps nothing;
// each operation's base answer is the one a storage that supports nothing would give.
class TempFileStorage {
public:
    virtual ~TempFileStorage() = default;

    // mode 1 writes (the data starts empty), 0 reads.
    virtual bool Open(const std::string& name, int mode,
                      AkTree_800::EnvironmentSettings::CompressionLevel level);
    virtual int Read(char* buffer, int bytes);
    virtual int Write(const char* buffer, int bytes);
    virtual bool Seek(long offset);
    virtual bool Close();
    virtual void Remove();
    // Valid while the storage lives. The base answers the placeholder "abc", which names no
    // file of ours: callers never delete by it.
    virtual std::string GetFileName() const;
    virtual void SetFileName(const std::string& name);
    // -1 when the storage is not registered in an environment.
    virtual int GetSeqId() const;
    virtual void SetSeqId(const int& id);
    // A copy referring to the same stored data (caller owns); null when not supported.
    virtual TempFileStorage* Clone();
    virtual void* GetFileHandle();
    virtual bool RestHandle();
    virtual void* GetContextHand();
    // A new, empty storage of the same kind (caller owns); null when not supported.
    virtual TempFileStorage* GetNewObj();
};

#endif
