#ifndef GENLINFIT_GZLKEY_H
#define GENLINFIT_GZLKEY_H

#include <cstdint>

namespace GZLM_NAMESPACE_800 {

// A fixed-length key of integer-like values (level codes of a cell) with a cached hash.
// The hash is computed on request (GetHashCode) and kept until the next request; equality
// compares the cached hashes first, so callers compute the hash of every key they compare
// or file. The hash is the exclusive-or over positions i of prime[i mod 49] x value[i] in
// unsigned 32-bit arithmetic, where a product that overflows wraps modulo 2^32.
template <typename T>
class GZLKey {
public:
    // The multipliers of the hash: every prime from 3 to 229, used cyclically by position.
    static constexpr int kNPrimes = 49;
    static constexpr std::uint32_t kPrimeFactor[kNPrimes] = {
        3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,
        67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149,
        151, 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229};

    GZLKey() : fpValues(nullptr), fSize(0), fHash(0) {}
    explicit GZLKey(int size) : fpValues(nullptr), fSize(size > 0 ? size : 0), fHash(0) {
        if (fSize > 0) {
            fpValues = new T[fSize]();
        }
    }
    GZLKey(const GZLKey& other) : fpValues(nullptr), fSize(other.fSize), fHash(other.fHash) {
        if (fSize > 0) {
            fpValues = new T[fSize];
            CopyValues(other);
        }
    }
    // Copies values and cached hash; the value array is reallocated only when the sizes differ.
    GZLKey& operator=(const GZLKey& other) {
        if (this == &other) {
            return *this;
        }
        if (fSize != other.fSize) {
            delete[] fpValues;
            fpValues = nullptr;
            fSize = other.fSize;
            if (fSize > 0) {
                fpValues = new T[fSize];
            }
        }
        CopyValues(other);
        fHash = other.fHash;
        return *this;
    }
    ~GZLKey() { delete[] fpValues; }

    int GetSize() const { return fSize; }
    T* GetValues() { return fpValues; }
    const T* GetValues() const { return fpValues; }
    T& operator[](int i) { return fpValues[i]; }
    const T& operator[](int i) const { return fpValues[i]; }

    // Computes, caches and answers the hash of the current values (0 for an empty key).
    std::uint32_t GetHashCode() {
        std::uint32_t hash = 0;
        for (int i = 0; i < fSize; ++i) {
            hash ^= kPrimeFactor[i % kNPrimes] * static_cast<std::uint32_t>(fpValues[i]);
        }
        fHash = hash;
        return fHash;
    }
    // The hash cached by the last GetHashCode (or copied with the key).
    std::uint32_t GetHash() const { return fHash; }

    bool operator==(const GZLKey& other) const {
        if (fHash != other.fHash || fSize != other.fSize) {
            return false;
        }
        for (int i = 0; i < fSize; ++i) {
            if (!(fpValues[i] == other.fpValues[i])) {
                return false;
            }
        }
        return true;
    }
    bool operator!=(const GZLKey& other) const { return !(*this == other); }
    // The shorter key first; keys of equal size lexicographically by value.
    bool operator<(const GZLKey& other) const {
        if (fSize != other.fSize) {
            return fSize < other.fSize;
        }
        for (int i = 0; i < fSize; ++i) {
            if (fpValues[i] < other.fpValues[i]) {
                return true;
            }
            if (other.fpValues[i] < fpValues[i]) {
                return false;
            }
        }
        return false;
    }

private:
    void CopyValues(const GZLKey& other) {
        for (int i = 0; i < fSize; ++i) {
            fpValues[i] = other.fpValues[i];
        }
    }

    T* fpValues;
    int fSize;
    std::uint32_t fHash;
};

} // namespace GZLM_NAMESPACE_800

#endif
