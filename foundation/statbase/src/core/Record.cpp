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
AkRecordStorage<T>::AkRecordStorage(int n) : m_values(nullptr), m_size(0) {
    if (n == 0) {
        return;
    }
    int count = n < 0 ? 1 : n;
    m_values = TryAllocate<T>(count);
    if (m_values != nullptr) {
        m_size = count;
    }
}

template <class T>
AkRecordStorage<T>::AkRecordStorage(const AkRecordStorage& other) : m_values(nullptr), m_size(0) {
    if (other.m_size <= 0) {
        return;
    }
    m_values = new T[static_cast<size_t>(other.m_size)];
    try {
        std::copy(other.m_values, other.m_values + other.m_size, m_values);
    } catch (...) {
        delete[] m_values;
        throw;
    }
    m_size = other.m_size;
}

template <class T>
AkRecordStorage<T>& AkRecordStorage<T>::operator=(const AkRecordStorage& other) {
    if (this == &other) {
        return *this;
    }
    int n = std::max(other.m_size, 0);
    if (n == m_size) {
        std::copy(other.m_values, other.m_values + n, m_values);
        return *this;
    }
    T* fresh = nullptr;
    if (n > 0) {
        fresh = new T[static_cast<size_t>(n)];
        try {
            std::copy(other.m_values, other.m_values + n, fresh);
        } catch (...) {
            delete[] fresh;
            throw;
        }
    }
    delete[] m_values;
    m_values = fresh;
    m_size = n;
    return *this;
}

template <class T>
AkRecordStorage<T>::~AkRecordStorage() {
    delete[] m_values;
}

template <class T>
bool AkRecordStorage<T>::Resize(int n) {
    if (n == m_size) {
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
    delete[] m_values;
    m_values = fresh;
    m_size = count;
    return true;
}

template class AkRecordStorage<double>;
template class AkRecordStorage<RawData>;

} // namespace detail
} // namespace AkCommon_820
