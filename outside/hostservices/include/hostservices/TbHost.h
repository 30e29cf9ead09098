#ifndef HOSTSERVICES_TBHOST_H
#define HOSTSERVICES_TBHOST_H

// The plain structures through which the host and a component call each other. Each structure
// starts with the host's handle; the numbered entries follow it, 8 bytes each, entry n at byte
// offset 8 * n, and every entry is called with the handle first. Entries a component does not
// use here are kept as reserved slots so that the numbering holds. The thread-factory, pool,
// lock and temporary-storage structures are made by the host; the component only calls them.

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque handles of the host.
typedef struct TbHost TbHost;
typedef struct TbIterator TbIterator;
typedef struct TbWorker TbWorker;
typedef struct TbContainerFile TbContainerFile;
// A node of a host document (TbCppHelperV1::XMLElement wraps one).
typedef struct TbXML TbXML;

// Answer of a text entry whose buffer is too small; the needed size (terminating zero
// included) is then written to *needed.
enum { TB_BUFFER_TOO_SMALL = 13 };

// A text entry: fills buffer (size bytes) with a zero-terminated text and answers 0, or answers
// TB_BUFFER_TOO_SMALL; *needed always receives the size the text needs.
typedef int (*TbTextEntry)(void* handle, char* buffer, int size, int* needed);
// A text entry by index; an index the host does not know answers a nonzero code other than 13.
typedef int (*TbIndexedTextEntry)(void* handle, int index, char* buffer, int size, int* needed);
// The record source of the input of an index; *iterator is null when there is none. *status
// receives the host's status (0 when the source is there).
typedef int (*TbIteratorEntry)(void* handle, long long index, TbIterator** iterator, int* status);

// A temporary storage the host made: its handle, then twelve entries, each called with the
// handle first and the error pointer last (the host's code, 0 on success).
struct TbTempStorageStruct {
    void* handle;
    int (*open)(void* handle, const char* mode, int* error);                                  // 1
    int (*close)(void* handle, int* error);                                                   // 2
    int (*isOpen)(void* handle, int* error);                                                  // 3
    int (*clear)(void* handle, int* error);                                                   // 4
    int (*good)(void* handle, int* error);                                                    // 5
    unsigned long (*read)(void* handle, void* buffer, unsigned long length, int* error);      // 6
    unsigned long (*write)(void* handle, void* buffer, unsigned long length, int* error);     // 7
    int (*seek)(void* handle, long long offset, unsigned long whence, int* error);            // 8
    int (*endOfFile)(void* handle, int* error);                                               // 9
    int (*flush)(void* handle, int* error);                                                   // 10
    long long (*tell)(void* handle, int* error);                                              // 11
    int (*openAdjusted)(void* handle, const char* mode, unsigned long size, int* error);      // 12
};

// Context entry 22: fills *storage with a new storage and answers 0, or answers non-zero.
typedef int (*TbCreateStorageEntry)(void* handle, TbTempStorageStruct** storage, int* error);
// Context entry 23: releases a storage entry 22 made.
typedef void (*TbReleaseStorageEntry)(void* handle, TbTempStorageStruct* storage, int* error);

struct TbContext {
    void* handle;
    TbTextEntry contextInformation;           // 1
    TbTextEntry parameters;                   // 2
    TbIndexedTextEntry dataModel;             // 3
    void* reserved4[8];                       // 4 .. 11
    TbIteratorEntry inputIterator;            // 12
    void* reserved13[9];                      // 13 .. 21
    TbCreateStorageEntry createTemporaryStorage;    // 22
    TbReleaseStorageEntry destroyTemporaryStorage;  // 23
};

struct TbProgress {
    void* handle;
    // 1: a message text of length bytes; answers the host's result, *status its status.
    int (*message)(void* handle, const char* text, int length, int* status);
    // 2: progress, done of total; value is passed through to the host.
    int (*progress)(void* handle, double done, double total, int* status, int value);
};

// The runner the host calls for one task entry: the entry's task and an error pointer in; 0 when
// the task succeeded.
typedef int (*TbTaskRunner)(void* task, int* error);

// One task of a pool run.
struct TbTaskEntry {
    void* task;
    TbTaskRunner runner;
};

// A pool the host made: its handle, then the run entry. run calls every entry's runner with
// the entry's task, on the host's threads, and returns when all have run: 0 for success. The
// host keeps nothing of the entries after it returns.
struct TbThreadPoolStruct {
    void* handle;
    int (*run)(void* handle, TbTaskEntry** entries, long long count, int* error);  // 1
};

// A lock the host made: its handle, then lock and unlock, each answering 0 for success.
struct TbThreadLockStruct {
    void* handle;
    int (*lock)(void* handle, int* error);    // 1
    int (*unlock)(void* handle, int* error);  // 2
};

struct TbThreadFactoryStruct {
    void* handle;
    TbThreadPoolStruct* (*createThreadPool)(void* handle, int threadCount, int* error);  // 1
    void (*destroyThreadPool)(TbThreadPoolStruct* pool, int* error);                   // 2
    TbThreadLockStruct* (*createLock)(void* handle, int* error);                       // 3
    void (*destroyLock)(TbThreadLockStruct* lock, int* error);                         // 4
};

} // extern "C"

static_assert(sizeof(void*) == 8, "the host's structures have 8-byte entries");
static_assert(offsetof(TbContext, contextInformation) == 8 * 1, "entry 1");
static_assert(offsetof(TbContext, parameters) == 8 * 2, "entry 2");
static_assert(offsetof(TbContext, dataModel) == 8 * 3, "entry 3");
static_assert(offsetof(TbContext, inputIterator) == 8 * 12, "entry 12");
static_assert(offsetof(TbContext, createTemporaryStorage) == 8 * 22, "entry 22");
static_assert(offsetof(TbContext, destroyTemporaryStorage) == 8 * 23, "entry 23");
static_assert(offsetof(TbProgress, message) == 8 * 1 && offsetof(TbProgress, progress) == 8 * 2, "progress entries");
static_assert(offsetof(TbThreadFactoryStruct, destroyLock) == 8 * 4, "thread factory entries");
static_assert(offsetof(TbThreadPoolStruct, run) == 8 * 1, "pool entries");
static_assert(offsetof(TbThreadLockStruct, unlock) == 8 * 2, "lock entries");
static_assert(sizeof(TbTaskEntry) == 16, "task entry: task, runner");
static_assert(offsetof(TbTempStorageStruct, openAdjusted) == 8 * 12, "storage entries");

#endif
