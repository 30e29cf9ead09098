/*
 * Owns the array behind a record: a pointer and an element count, with a null pointer whenever the
 * count is 0. Construction by size and Resize use a non-throwing allocation and show its failure
 * through a size of 0 or a false return. Copying uses throwing new instead.
 */
#include "statbase/core/Record.h"

#include <algorithm>
#include <new>

namespace AkCommon_820 {
namespace detail {

namespace {

// Value-initialised storage for n > 0 elements, null when it cannot be allocated.
template <class T>
T* TryAllocate(int n) {
    return new (std::nothrow) T[static_cast<size_t>(n)]();
}

} // namespace

template <class T>
AkRecordStorage<T>::AkRecordStorage(int n) : fpValues(nullptr), fSize(0) {
    if (n == 0) {
        return;
    }
    // A negative n gives one element here, whereas Resize treats it as 0.
    int count = n < 0 ? 1 : n;
    fpValues = TryAllocate<T>(count);
    if (fpValues != nullptr) {
        fSize = count;
    }
}

template <class T>
AkRecordStorage<T>::AkRecordStorage(const AkRecordStorage& other) : fpValues(nullptr), fSize(0) {
    if (other.fSize <= 0) {
        return;
    }
    fpValues = new T[static_cast<size_t>(other.fSize)];
    try {
        std::copy(other.fpValues, other.fpValues + other.fSize, fpValues);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws.
        delete[] fpValues;
        throw;
    }
    fSize = other.fSize;
}

template <class T>
AkRecordStorage<T>& AkRecordStorage<T>::operator=(const AkRecordStorage& other) {
    if (this == &other) {
        return *this;
    }
    int n = std::max(other.fSize, 0);
    if (n == fSize) {
        std::copy(other.fpValues, other.fpValues + n, fpValues);
        return *this;
    }
    // The old array is released only after the copy succeeds, so an exception on this path leaves
    // the object unchanged.
    T* fresh = nullptr;
    if (n > 0) {
        fresh = new T[static_cast<size_t>(n)];
        try {
            std::copy(other.fpValues, other.fpValues + n, fresh);
        } catch (...) {
            delete[] fresh;
            throw;
        }
    }
    delete[] fpValues;
    fpValues = fresh;
    fSize = n;
    return *this;
}

template <class T>
AkRecordStorage<T>::~AkRecordStorage() {
    delete[] fpValues;
}

// Old values are not carried over: a changed size starts with value-initialised elements. On a
// failed allocation the old array and size remain.
template <class T>
bool AkRecordStorage<T>::Resize(int n) {
    if (n == fSize) {
        return true;
    }
    int count = std::max(n, 0);
    T* fresh = nullptr;
    if (count > 0) {
        fresh = TryAllocate<T>(count);
        if (fresh == nullptr) {
            return false;
        }
    }
    delete[] fpValues;
    fpValues = fresh;
    fSize = count;
    return true;
}

// The template bodies are in this .cpp, so another element type needs its own line here to link.
template class AkRecordStorage<double>;
template class AkRecordStorage<RawData>;

} // namespace detail
} // namespace AkCommon_820
