#ifndef HOSTSERVICES_TBHOST_H
#define HOSTSERVICES_TBHOST_H

// The plain structures through which the host and a component call each other. Each structure
// starts with the host's handle; the numbered entries follow it, 8 bytes each, entry n at byte
// offset 8 * n, and every entry is called with the handle first. Entries a component does not
// use here are kept as reserved slots so that the numbering holds.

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
// The record source of the input of an index; *iterator is null when there is none.
typedef int (*TbIteratorEntry)(void* handle, int index, TbIterator** iterator);

struct TbContext {
    void* handle;
    TbTextEntry contextInformation;           // 1
    TbTextEntry parameters;                   // 2
    TbIndexedTextEntry dataModel;             // 3
    void* reserved4[8];                       // 4 .. 11
    TbIteratorEntry inputIterator;            // 12
    void* reserved13[9];                      // 13 .. 21
    void* createTemporaryStorage;             // 22 (temporary storage)
    void* destroyTemporaryStorage;            // 23
};

struct TbProgress {
    void* handle;
    // 1: a message text of length bytes; answers the host's result, *status its status.
    int (*message)(void* handle, const char* text, int length, int* status);
    // 2: progress as a fraction of the work done.
    int (*progress)(void* handle, double done, int* status);
};

struct TbThreadFactoryStruct {
    void* handle;
    void* createThreadPool;   // 1 (thread count)
    void* destroyThreadPool;  // 2
    void* createLock;         // 3
    void* destroyLock;        // 4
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

#endif
