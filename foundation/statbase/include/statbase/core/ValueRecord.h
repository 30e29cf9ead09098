#ifndef STATBASE_VALUERECORD_H
#define STATBASE_VALUERECORD_H

#include "statbase/core/Value.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace AkCommon_820 {

// An ordered set of named Values: values stay in the order in which their names were first added
// and are found by name through an index. The operations are virtual so that a derived record can
// wrap a record of its own; Add, operator==, Names and operator[](name) consult the record through
// the virtual IndexOf, Size, Get and Add.
class ValueRecord {
public:
    // An empty record with room reserved for n values.
    explicit ValueRecord(int n = 0);
    virtual ~ValueRecord();

    // Equal sizes, and equal values when both records are walked in ascending name order (the
    // names themselves are not compared).
    virtual bool operator==(const ValueRecord& other) const;
    // Appends a copy of v under a new name, or assigns v to the value of a known name; returns
    // the position.
    virtual int Add(const std::string& name, const Value& v);
    // Add of every (name, value) of the other record, its names in ascending order. True.
    virtual bool AddAll(const ValueRecord& other);
    // False when the name is absent, or when checkType is set and the present value is neither
    // null nor of v's kind; otherwise assigns v and answers true.
    virtual bool Set(const std::string& name, const Value& v, bool checkType);
    // Removes the name and its value; later positions move down by one. Nothing when absent.
    virtual void Remove(const std::string& name);
    virtual void Clear();
    // Value::ClearValue on every value; names and positions remain.
    virtual void ClearValues();
    // Makes value i null. i must be below Size().
    virtual void SetMissingValue(int i);
    // A copy of the named value, or a null value when the name is absent.
    virtual Value Get(const std::string& name) const;
    // A copy of value i, or a null value when i is outside the record.
    virtual Value Get(int i) const;
    // The name's position, -1 when absent.
    virtual int IndexOf(const std::string& name) const;
    virtual bool Contains(const std::string& name);
    virtual int Size() const;
    // Size() names: in order of addition when byPosition is set, else in ascending order.
    virtual std::vector<std::string> Names(bool byPosition) const;
    // The name at position i, empty when none.
    virtual std::string GetName(int i) const;
    // Value i takes v with Value::operator= (its kind changes to v's). i must be below Size().
    virtual bool SetValue(int i, bool v);
    virtual bool SetValue(int i, int v);
    virtual bool SetValue(int i, long long v);
    virtual bool SetValue(int i, double v);
    virtual bool SetValue(int i, const char* v);
    virtual bool SetValue(int i, const std::string& v);
    // The record that a derived class wraps; null here.
    virtual void* GetRecord() const;

    // The named value; a new name is first added with a null value.
    Value& operator[](const std::string& name);
    // Value i, without bounds check.
    const Value& operator[](int i) const { return fvValues[static_cast<std::size_t>(i)]; }
    Value& operator[](int i) { return fvValues[static_cast<std::size_t>(i)]; }
    // [name:value,name:value] in ascending name order.
    std::ostream& Display(std::ostream& os) const;

private:
    std::vector<Value> fvValues;
    std::map<std::string, int> fIndex;
};

std::ostream& operator<<(std::ostream& os, const ValueRecord& r);

} // namespace AkCommon_820

#endif
