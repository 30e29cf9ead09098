#ifndef TESTSUPPORT_COUNTINGDYNAMICCASTS_H
#define TESTSUPPORT_COUNTINGDYNAMICCASTS_H

// The C++ runtime's dynamic cast, replaced in a test binary by one that counts its calls while a
// DynamicCastCounting::ArmedCounter lives and hands every call to the runtime's own. The runtime
// is a shared object whose callers (the XML library, the suite's libraries) bind the cast by
// name, so the binary's definition takes the place of the runtime's for all of them.
// Include this header in exactly one source file of the binary.

#include "ArmedDynamicCastCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstddef>

namespace __cxxabiv1 {

extern "C" void* __dynamic_cast(const void* object, const __class_type_info* source, const __class_type_info* target,
                                std::ptrdiff_t hint) {
    using Cast = void* (*)(const void*, const __class_type_info*, const __class_type_info*, std::ptrdiff_t);
    static const Cast runtime = reinterpret_cast<Cast>(dlsym(RTLD_NEXT, "__dynamic_cast"));
    if (DynamicCastCounting::gArmed.load(std::memory_order_relaxed)) {
        DynamicCastCounting::gCasts.fetch_add(1, std::memory_order_relaxed);
    }
    return runtime(object, source, target, hint);
}

} // namespace __cxxabiv1

#endif
