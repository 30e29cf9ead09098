#ifndef TREECOMMON_TRECORD_H
#define TREECOMMON_TRECORD_H

#include <cstddef>

namespace AkTree_800 {

// A record of values: a pointer to them, their number, and whether the record owns them
// (an owned array was allocated with new[]). Not copyable: the owner is unique.
template <typename T>
class TRecord {
public:
    TRecord() = default;
    TRecord(T* values, std::size_t size, bool owns) : fpValues(values), fSize(size), fOwns(owns) {}
    TRecord(const TRecord&) = delete;
    TRecord& operator=(const TRecord&) = delete;
    ~TRecord() { Clear(); }

    // Points the record at values it does not own (releasing owned ones first).
    void Borrow(T* values, std::size_t size) {
        Clear();
        fpValues = values;
        fSize = size;
    }
    // Takes over an array allocated with new[].
    void Adopt(T* values, std::size_t size) {
        Clear();
        fpValues = values;
        fSize = size;
        fOwns = true;
    }
    // Releases owned values and empties the record.
    void Clear() {
        if (fOwns) delete[] fpValues;
        fpValues = nullptr;
        fSize = 0;
        fOwns = false;
    }

    T* GetValues() const { return fpValues; }
    std::size_t GetSize() const { return fSize; }
    bool OwnsValues() const { return fOwns; }
    T& operator[](std::size_t i) const { return fpValues[i]; }

private:
    T* fpValues = nullptr;
    std::size_t fSize = 0;
    bool fOwns = false;
};

} // namespace AkTree_800

#endif
