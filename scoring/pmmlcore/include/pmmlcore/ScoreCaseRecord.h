#ifndef PMMLCORE_SCORECASERECORD_H
#define PMMLCORE_SCORECASERECORD_H

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The record a model scores: value slots in order, each named by a field name, each value
/// owned by the record. The virtual slot order is part of the interface.
class ScoreCaseRecord {
public:
    virtual ~ScoreCaseRecord() = default;
    /// Appends a slot for a new name; for a name present, stores value in its slot.
    virtual void Add(const std::string& name, ScoreValue* value) = 0;
    /// Creates a numeric value in an empty slot or sets a numeric one; false otherwise.
    virtual bool SetValue(const std::string& name, double x) = 0;
    virtual bool SetValue(int index, double x) = 0;
    /// Creates a date-time value in an empty slot or sets a date-time one; false otherwise.
    virtual bool SetValue(const std::string& name, double x, ScoreDictVar::DateTimeType t) = 0;
    virtual bool SetValue(int index, double x, ScoreDictVar::DateTimeType t) = 0;
    /// Creates a string value in an empty slot or sets a string one; false otherwise.
    virtual bool SetValue(const std::string& name, const std::string& text) = 0;
    virtual bool SetValue(int index, const std::string& text) = 0;
    /// System-missing number for numeric and date-time slots, empty text for strings; false for
    /// an empty slot.
    virtual bool SetMissingValue(const std::string& name) = 0;
    virtual bool SetMissingValue(int index) = 0;
    /// Deletes the value of name's slot; the name keeps its slot.
    virtual void Remove(const std::string& name) = 0;
    /// The slot's value, still owned by the record; null when absent or empty.
    virtual ScoreValue* Get(const std::string& name) const = 0;
    virtual ScoreValue* Get(int index) const = 0;
    /// Only reserve room for that many slots.
    virtual void SetUpNameIndexMap(const std::vector<ScoreDictVar*>& vars) = 0;
    virtual void SetUpNameIndexMap(const std::vector<std::string>& names) = 0;
    /// Whether names resolve to slot indexes.
    virtual bool HasMap() const = 0;
    /// The slot of name; -1 when absent.
    virtual int GetIndex(const std::string& name) const = 0;
    virtual int Size() const = 0;
    /// Slot order with true, ascending byte order of the names with false.
    virtual std::vector<std::string> GetVarNames(bool inSlotOrder) const = 0;
    /// The slot values in slot order, empty slots null; still owned by the record.
    virtual const std::vector<ScoreValue*>& GetAllValues() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreCaseRecord() = default;
    ScoreCaseRecord(const ScoreCaseRecord&) = default;
    ScoreCaseRecord& operator=(const ScoreCaseRecord&) = default;
};

} // namespace AkVelmoraScore_820

#endif
