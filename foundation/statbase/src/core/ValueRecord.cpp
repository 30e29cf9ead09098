/*
 * Keeps named values in a vector, fvValues, with fIndex mapping each name to its position there.
 * Adding and removing must update both together, so that every index entry points at an existing
 * element. Access by name goes through the index, access by position straight to the vector, and
 * walks over the index follow its order, not the positions.
 */
#include "statbase/core/ValueRecord.h"

#include <ostream>

namespace AkCommon_820 {

// Only reserves room; the record still starts with no entries. Testing n first keeps a negative
// count from becoming a huge unsigned size.
ValueRecord::ValueRecord(int n) {
    if (n > 0)
        fvValues.reserve(static_cast<std::size_t>(n));
}

ValueRecord::~ValueRecord() = default;

bool ValueRecord::operator==(const ValueRecord& other) const {
    if (this == &other)
        return true;
    if (Size() != other.Size())
        return false;
    auto mine = fIndex.begin();
    auto theirs = other.fIndex.begin();
    for (; mine != fIndex.end() && theirs != other.fIndex.end(); ++mine, ++theirs) {
        if (Get(mine->second) != other.Get(theirs->second))
            return false;
    }
    return true;
}

// A known name keeps its position and gets the new value; a new one goes to the end. Adding a, b,
// then a again returns 0, 1, 0.
int ValueRecord::Add(const std::string& name, const Value& v) {
    const int i = IndexOf(name);
    if (i >= 0) {
        fvValues[static_cast<std::size_t>(i)] = v;
        return i;
    }
    fvValues.push_back(v);
    const int position = static_cast<int>(fvValues.size() - 1);
    fIndex[name] = position;
    return position;
}

// Values from other win for names present in both. New names are appended in other's index order,
// so their positions may differ from those in other.
bool ValueRecord::AddAll(const ValueRecord& other) {
    for (const auto& entry : other.fIndex)
        Add(entry.first, other.fvValues[static_cast<std::size_t>(entry.second)]);
    return true;
}

bool ValueRecord::Set(const std::string& name, const Value& v, bool checkType) {
    auto it = fIndex.find(name);
    if (it == fIndex.end())
        return false;
    Value& present = fvValues[static_cast<std::size_t>(it->second)];
    // With checkType, a null entry accepts any kind, but a filled one accepts only its own: an
    // integer entry refuses a real and also a null.
    if (checkType && !present.IsNull() && present.GetType() != v.GetType())
        return false;
    present = v;
    return true;
}

void ValueRecord::Remove(const std::string& name) {
    auto it = fIndex.find(name);
    if (it == fIndex.end())
        return;
    // The position is copied because erasing the index entry invalidates the iterator.
    const int position = it->second;
    fvValues.erase(fvValues.begin() + position);
    fIndex.erase(it);
    // Later values have moved down by one, so their entries must follow: with a:0, b:1, c:2,
    // removing b leaves a:0, c:1.
    for (auto& entry : fIndex) {
        if (entry.second > position)
            --entry.second;
    }
}

void ValueRecord::Clear() {
    fvValues.clear();
    fIndex.clear();
}

// Names and positions survive, and nested arrays and maps keep their shape; Clear drops the
// entries altogether.
void ValueRecord::ClearValues() {
    for (Value& v : fvValues)
        v.ClearValue();
}

void ValueRecord::SetMissingValue(int i) { fvValues[static_cast<std::size_t>(i)].Clear(); }

// Returns a copy, and null for an unknown name. An absent entry and a null one therefore look
// alike; IndexOf tells them apart.
Value ValueRecord::Get(const std::string& name) const {
    auto it = fIndex.find(name);
    if (it == fIndex.end())
        return Value();
    return fvValues[static_cast<std::size_t>(it->second)];
}

Value ValueRecord::Get(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= fvValues.size())
        return Value();
    return fvValues[static_cast<std::size_t>(i)];
}

int ValueRecord::IndexOf(const std::string& name) const {
    auto it = fIndex.find(name);
    return it == fIndex.end() ? -1 : it->second;
}

bool ValueRecord::Contains(const std::string& name) { return IndexOf(name) != -1; }

int ValueRecord::Size() const { return static_cast<int>(fIndex.size()); }

std::vector<std::string> ValueRecord::Names(bool byPosition) const {
    const int n = Size();
    std::vector<std::string> names(static_cast<std::size_t>(n > 0 ? n : 0));
    // Inverts the index by writing each name into the slot of its position; otherwise names come
    // in index order.
    if (byPosition) {
        for (const auto& entry : fIndex) {
            if (entry.second >= 0 && static_cast<std::size_t>(entry.second) < names.size())
                names[static_cast<std::size_t>(entry.second)] = entry.first;
        }
    } else {
        std::size_t k = 0;
        for (auto it = fIndex.begin(); it != fIndex.end() && k < names.size(); ++it)
            names[k++] = it->first;
    }
    return names;
}

// The index leads from name to position only, so the reverse lookup scans it. An unused position
// gives an empty string.
std::string ValueRecord::GetName(int i) const {
    for (const auto& entry : fIndex) {
        if (entry.second == i)
            return entry.first;
    }
    return std::string();
}

// The setters by position use Value's assignment, so the entry takes the argument's kind whatever
// it held before. The caller must pass an existing position.
bool ValueRecord::SetValue(int i, bool v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, int v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, long long v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, double v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, const char* v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, const std::string& v) {
    fvValues[static_cast<std::size_t>(i)] = v;
    return true;
}

void* ValueRecord::GetRecord() const { return nullptr; }

// An unknown name is added with a null value. The reference lasts only until the vector grows or
// an entry is removed.
Value& ValueRecord::operator[](const std::string& name) {
    int i = IndexOf(name);
    if (i < 0)
        i = Add(name, Value());
    return fvValues[static_cast<std::size_t>(i)];
}

// Uses the same layout as a map value, such as [a:1,b:2], in index order.
std::ostream& ValueRecord::Display(std::ostream& os) const {
    os << '[';
    bool first = true;
    for (const auto& entry : fIndex) {
        if (!first)
            os << ',';
        first = false;
        os << entry.first << ':';
        fvValues[static_cast<std::size_t>(entry.second)].Display(os);
    }
    os << ']';
    return os;
}

std::ostream& operator<<(std::ostream& os, const ValueRecord& r) { return r.Display(os); }

} // namespace AkCommon_820
