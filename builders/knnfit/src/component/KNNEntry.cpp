// The library's entry points, looked up by their plain names by whoever loads it by name.
#include "knnfit/component/KNNFactory.h"

#include <new>

#define KNN_EXPORT extern "C" __attribute__((visibility("default")))

/// A new factory with an OK status, owned by the caller, who deletes it through its virtual
/// destructor; null when it cannot be allocated.
KNN_EXPORT ::IAkFactory* GetAkFactory() { return new (std::nothrow) KNN_800::KNNFactory(); }

/// Part of the plug-in protocol: answers 1 and does nothing else.
KNN_EXPORT int DllMain() { return 1; }
