#ifndef TREECACHE_TARRAY_H
#define TREECACHE_TARRAY_H

#include <algorithm>
#include <cstring>
#include <new>

namespace statcom_800 {

// A growable array of plain values. Writing past the end grows it; a zero-filling array
// gives every new element 0. The count is one past the highest index written.
template <typename T>
class TArray {
public:
    explicit TArray(bool zeroFill = true) : fZeroFill(zeroFill) {}
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;
    ~TArray() { delete[] fpData; }

    // Room for n elements in new storage (false when memory runs out, nothing changed). The
    // count drops to n when n is below the capacity; a zero-filling array without `keep` is
    // all 0 afterwards. The old elements are not copied: Grow does that.
    bool Init(int n, bool keep) {
        if (n < 0) return false;
        T* data = new (std::nothrow) T[static_cast<std::size_t>(n) + 1];
        if (data == nullptr) return false;
        if (n < fCapacity) fCount = n;
        delete[] fpData;
        fpData = data;
        fCapacity = n;
        if (fZeroFill && !keep) std::fill(fpData, fpData + n, T());
        return true;
    }

    // Room for n elements keeping the present ones; new ones are 0.
    bool Grow(int n) {
        if (n <= fCapacity) return true;
        T* old = fpData;
        const int oldCapacity = fCapacity;
        fpData = nullptr;
        if (!Init(n, true)) {
            fpData = old;
            return false;
        }
        if (old != nullptr) std::copy(old, old + oldCapacity, fpData);
        std::fill(fpData + oldCapacity, fpData + n, T());
        delete[] old;
        return true;
    }

    // Sets element i to v, growing to i + 1 first when needed.
    bool SetAtGrow(int i, const T& v) {
        if (i < 0) return false;
        if (i >= fCapacity && !Grow(i + 1)) return false;
        fpData[i] = v;
        fCount = std::max(fCount, i + 1);
        return true;
    }

    // Adds v to element i, growing to i + 1 first when needed.
    bool AddAtGrow(int i, const T& v) {
        if (i < 0) return false;
        if (i >= fCapacity && !Grow(i + 1)) return false;
        fpData[i] += v;
        fCount = std::max(fCount, i + 1);
        return true;
    }

    // Frees the storage; count and capacity 0.
    void Free() {
        delete[] fpData;
        fpData = nullptr;
        fCapacity = 0;
        fCount = 0;
    }

    int GetCapacity() const { return fCapacity; }
    int GetCount() const { return fCount; }
    const T* GetData() const { return fpData; }
    // Element i; 0 outside the capacity.
    T Get(int i) const { return i >= 0 && i < fCapacity ? fpData[i] : T(); }
    T& operator[](int i) { return fpData[i]; }
    const T& operator[](int i) const { return fpData[i]; }

private:
    T* fpData = nullptr;
    int fCapacity = 0;
    int fCount = 0;
    bool fZeroFill;
};

} // namespace statcom_800

#endif
