#include "statbase/core/ValueRecord.h"

#include <ostream>

namespace AkCommon_820 {

ValueRecord::ValueRecord(int n) {
    if (n > 0)
        m_values.reserve(static_cast<std::size_t>(n));
}

ValueRecord::~ValueRecord() = default;

bool ValueRecord::operator==(const ValueRecord& other) const {
    if (this == &other)
        return true;
    if (Size() != other.Size())
        return false;
    auto mine = m_index.begin();
    auto theirs = other.m_index.begin();
    for (; mine != m_index.end() && theirs != other.m_index.end(); ++mine, ++theirs) {
        if (Get(mine->second) != other.Get(theirs->second))
            return false;
    }
    return true;
}

int ValueRecord::Add(const std::string& name, const Value& v) {
    const int i = IndexOf(name);
    if (i >= 0) {
        m_values[static_cast<std::size_t>(i)] = v;
        return i;
    }
    m_values.push_back(v);
    const int position = static_cast<int>(m_values.size() - 1);
    m_index[name] = position;
    return position;
}

bool ValueRecord::AddAll(const ValueRecord& other) {
    for (const auto& entry : other.m_index)
        Add(entry.first, other.m_values[static_cast<std::size_t>(entry.second)]);
    return true;
}

bool ValueRecord::Set(const std::string& name, const Value& v, bool checkType) {
    auto it = m_index.find(name);
    if (it == m_index.end())
        return false;
    Value& present = m_values[static_cast<std::size_t>(it->second)];
    if (checkType && !present.IsNull() && present.GetType() != v.GetType())
        return false;
    present = v;
    return true;
}

void ValueRecord::Remove(const std::string& name) {
    auto it = m_index.find(name);
    if (it == m_index.end())
        return;
    const int position = it->second;
    m_values.erase(m_values.begin() + position);
    m_index.erase(it);
    for (auto& entry : m_index) {
        if (entry.second > position)
            --entry.second;
    }
}

void ValueRecord::Clear() {
    m_values.clear();
    m_index.clear();
}

void ValueRecord::ClearValues() {
    for (Value& v : m_values)
        v.ClearValue();
}

void ValueRecord::SetMissingValue(int i) { m_values[static_cast<std::size_t>(i)].Clear(); }

Value ValueRecord::Get(const std::string& name) const {
    auto it = m_index.find(name);
    if (it == m_index.end())
        return Value();
    return m_values[static_cast<std::size_t>(it->second)];
}

Value ValueRecord::Get(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= m_values.size())
        return Value();
    return m_values[static_cast<std::size_t>(i)];
}

int ValueRecord::IndexOf(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? -1 : it->second;
}

bool ValueRecord::Contains(const std::string& name) { return IndexOf(name) != -1; }

int ValueRecord::Size() const { return static_cast<int>(m_index.size()); }

std::vector<std::string> ValueRecord::Names(bool byPosition) const {
    const int n = Size();
    std::vector<std::string> names(static_cast<std::size_t>(n > 0 ? n : 0));
    if (byPosition) {
        for (const auto& entry : m_index) {
            if (entry.second >= 0 && static_cast<std::size_t>(entry.second) < names.size())
                names[static_cast<std::size_t>(entry.second)] = entry.first;
        }
    } else {
        std::size_t k = 0;
        for (auto it = m_index.begin(); it != m_index.end() && k < names.size(); ++it)
            names[k++] = it->first;
    }
    return names;
}

std::string ValueRecord::GetName(int i) const {
    for (const auto& entry : m_index) {
        if (entry.second == i)
            return entry.first;
    }
    return std::string();
}

bool ValueRecord::SetValue(int i, bool v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, int v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, long long v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, double v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, const char* v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

bool ValueRecord::SetValue(int i, const std::string& v) {
    m_values[static_cast<std::size_t>(i)] = v;
    return true;
}

void* ValueRecord::GetRecord() const { return nullptr; }

Value& ValueRecord::operator[](const std::string& name) {
    int i = IndexOf(name);
    if (i < 0)
        i = Add(name, Value());
    return m_values[static_cast<std::size_t>(i)];
}

std::ostream& ValueRecord::Display(std::ostream& os) const {
    os << '[';
    bool first = true;
    for (const auto& entry : m_index) {
        if (!first)
            os << ',';
        first = false;
        os << entry.first << ':';
        m_values[static_cast<std::size_t>(entry.second)].Display(os);
    }
    os << ']';
    return os;
}

std::ostream& operator<<(std::ostream& os, const ValueRecord& r) { return r.Display(os); }

} // namespace AkCommon_820
