#ifndef STATBASE_RECORD_H
#define STATBASE_RECORD_H

#include <cstdint>
#include <string>

namespace AkCommon_820 {

// One raw field value as the host delivers it. The storage type is the field's storage
// code (IAkVariable::VariableStorage): 0 undefined, 1 integer, 2 real, 3 string, 4 date,
// 5 time, 6 timestamp. intValue holds the value for type 1, realValue for types 2, 4, 5
// and 6, text for type 3. Whoever fills a field sets the type, the missing flag and the
// matching value together; a missing field keeps only its flag meaningful.
struct RawData {
    int32_t storageType = 0;
    bool missing = true;
    union {
        int64_t intValue = 0;
        double realValue;
    };
    std::string text;
};

namespace detail {

// The owned, fixed-size storage shared by Record and RawRecord. Not polymorphic; it is
// used only as their base.
template <class T>
class AkRecordStorage {
public:
    int Size() const { return fSize; }
    // The first element, null for an empty record.
    const T* GetAll() const { return fpValues; }
    T* GetAll() { return fpValues; }

    // Gives the record max(n, 0) elements. Keeps the values when n is the current size;
    // otherwise the old values are dropped and the new elements are default ones (0.0 for
    // a Record, a default RawData for a RawRecord). False, with the record unchanged, when
    // the storage cannot be allocated.
    bool Resize(int n);

protected:
    // n elements; n = 0 gives an empty record without storage and a negative n gives one
    // element. An allocation failure gives an empty record instead of an exception.
    explicit AkRecordStorage(int n);
    // Deep copies; they throw std::bad_alloc when the storage cannot be allocated, and an
    // assignment that throws leaves the target as it was.
    AkRecordStorage(const AkRecordStorage& other);
    AkRecordStorage& operator=(const AkRecordStorage& other);
    ~AkRecordStorage();

    T* fpValues;
    int fSize;
};

extern template class AkRecordStorage<double>;
extern template class AkRecordStorage<RawData>;

} // namespace detail

// A row of doubles: the encoded form in which record sources hand cases to the builders.
// A missing value is the system-missing value (AkMV).
class Record : public detail::AkRecordStorage<double> {
public:
    explicit Record(int n) : AkRecordStorage(n) {}
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
    ~Record() = default;

    // Element i, without a bounds check: the caller keeps to 0 .. Size()-1.
    double operator[](int i) const { return fpValues[i]; }
    double& operator[](int i) { return fpValues[i]; }
};

// A row of raw field values, numbers or texts, each with its missing flag.
class RawRecord : public detail::AkRecordStorage<RawData> {
public:
    explicit RawRecord(int n) : AkRecordStorage(n) {}
    RawRecord(const RawRecord&) = default;
    RawRecord& operator=(const RawRecord&) = default;
    ~RawRecord() = default;

    // Element i, without a bounds check: the caller keeps to 0 .. Size()-1.
    const RawData& operator[](int i) const { return fpValues[i]; }
    RawData& operator[](int i) { return fpValues[i]; }
};

} // namespace AkCommon_820

#endif
