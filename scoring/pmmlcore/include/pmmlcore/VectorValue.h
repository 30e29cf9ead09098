#ifndef PMMLCORE_VECTORVALUE_H
#define PMMLCORE_VECTORVALUE_H

#include "pmmlcore/NumericValue.h"

#include <climits>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// A list of elements of type T (kind 2), owned by value; the model plug-ins instantiate it for
/// their element types. As a value it stands for its element count: the comparisons compare the
/// count with the other value's GetInt().
template <typename T>
class VectorValue : public ScoreValue {
public:
    VectorValue() = default;
    explicit VectorValue(std::vector<T> elements) : fvElements(std::move(elements)) {}
    VectorValue(const VectorValue&) = default;
    VectorValue& operator=(const VectorValue&) = default;
    ~VectorValue() override = default;

    std::vector<T>& GetElements() { return fvElements; }
    const std::vector<T>& GetElements() const { return fvElements; }

    /// Copies the elements of a vector value of the same element type; any other value (a
    /// vector of another element type, another kind, null) empties the vector.
    void SetValue(const ScoreValue* other) override {
        if (other == this) return;
        if (const auto* same = dynamic_cast<const VectorValue<T>*>(other)) {
            fvElements = same->fvElements;
        } else {
            fvElements.clear();
        }
    }
    ScoreValue* GetValue() const override { return new VectorValue<T>(*this); }
    ScoreValue* Clone() const override { return new VectorValue<T>(*this); }
    bool operator==(const ScoreValue& other) const override { return GetInt() == other.GetInt(); }
    /// operator== through the virtual slot; the flags are ignored.
    bool Equal(const ScoreValue* other, bool, bool) const override {
        return other != nullptr && *this == *other;
    }
    bool operator>(const ScoreValue& other) const override { return GetInt() > other.GetInt(); }
    bool operator<(const ScoreValue& other) const override { return GetInt() < other.GetInt(); }
    bool operator<=(const ScoreValue& other) const override { return GetInt() <= other.GetInt(); }
    bool operator>=(const ScoreValue& other) const override { return GetInt() >= other.GetInt(); }
    bool IsSystemMissingValue() const override { return false; }
    /// The number of elements.
    int GetInt() const override {
        return fvElements.size() > static_cast<size_t>(INT_MAX) ? INT_MAX
                                                                 : static_cast<int>(fvElements.size());
    }
    /// The system-missing number.
    double GetDouble() const override { return NumericValue::GetSysmisValue(); }
    std::string GetString() const override {
        return "Vector Value: Length of vector = " + std::to_string(GetInt()) + "\n";
    }
    ValueType GetType() const override { return VECTOR; }

private:
    std::vector<T> fvElements;
};

} // namespace AkVelmoraScore_820

#endif
