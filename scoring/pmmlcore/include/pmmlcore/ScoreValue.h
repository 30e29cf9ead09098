#ifndef PMMLCORE_SCOREVALUE_H
#define PMMLCORE_SCOREVALUE_H

#include <string>

namespace AkVelmoraScore_820 {

/// A value that the scoring core reads from a record, holds in a dictionary, computes or returns.
/// Values are heap objects deleted through the virtual destructor; the virtual slot order below
/// is part of the interface and never changes.
class ScoreValue {
public:
    /// The kind codes every consumer dispatches on. No class answers 3 or 4.
    enum ValueType : int {
        NUMERIC = 0,
        STRING = 1,
        VECTOR = 2,
        DATE_TIME = 5
    };

    virtual ~ScoreValue() = default;
    /// Takes over the other value's content as this kind allows; never keeps the pointer.
    virtual void SetValue(const ScoreValue* other) = 0;
    /// A new heap copy owned by the caller.
    virtual ScoreValue* GetValue() const = 0;
    /// A new heap copy owned by the caller.
    virtual ScoreValue* Clone() const = 0;
    virtual bool operator==(const ScoreValue& other) const = 0;
    /// Comparison against a dictionary variable's value, with its trailing-blank flags (strings).
    virtual bool Equal(const ScoreValue* other, bool noSpaceTrim, bool emptyStringOK) const = 0;
    virtual bool operator>(const ScoreValue& other) const = 0;
    virtual bool operator<(const ScoreValue& other) const = 0;
    virtual bool operator<=(const ScoreValue& other) const = 0;
    virtual bool operator>=(const ScoreValue& other) const = 0;
    virtual bool IsSystemMissingValue() const = 0;
    virtual int GetInt() const = 0;
    virtual double GetDouble() const = 0;
    virtual std::string GetString() const = 0;
    virtual ValueType GetType() const = 0;

protected:
    ScoreValue() = default;
    ScoreValue(const ScoreValue&) = default;
    ScoreValue& operator=(const ScoreValue&) = default;
};

/// The scoring core's byte-order question; this platform is little-endian.
bool IsLittleEndian();

} // namespace AkVelmoraScore_820

#endif
