#ifndef PMMLSCORER_SCORINGVALUERECORD_H
#define PMMLSCORER_SCORINGVALUERECORD_H

#include "pmmlcore/ScoreDictVar.h"

#include "statbase/core/ValueRecord.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
class CaseRecord;
class ScoreValue;
} // namespace AkVelmoraScore_820

namespace AkScoring_820 {

/// A value record whose slots are those of a scoring-core case record: values set through it by
/// index or name land directly in the case record that the model scores. It remembers the
/// dictionary variable each slot was made for, so that a number set into a date or time slot
/// keeps that field's date-time type. The base part (its own list of values) is not used by the
/// operations overridden here; Get and the other base operations act on the base part only.
class ScoringValueRecord : public AkCommon_820::ValueRecord {
public:
    /// Room for `capacity` slots.
    explicit ScoringValueRecord(int capacity);
    ~ScoringValueRecord() override;
    ScoringValueRecord(const ScoringValueRecord&) = delete;
    ScoringValueRecord& operator=(const ScoringValueRecord&) = delete;

    /// Adds a slot named `name` holding `value` (taken) made for `var` (not owned, may be null).
    /// For a name present the case record's Add replaces the value; the slot keeps its variable.
    void Add(const std::string& name, AkVelmoraScore_820::ScoreValue* value,
             const AkVelmoraScore_820::ScoreDictVar* var);
    using AkCommon_820::ValueRecord::Add;

    /// Equal when the other record is of this class and both case records hold the same names
    /// in slot order with equal values (empty slots equal only empty slots).
    bool operator==(const AkCommon_820::ValueRecord& other) const override;

    /// Nothing for an unknown name.
    void Remove(const std::string& name) override;
    /// Removes every slot.
    void Clear() override;
    void SetMissingValue(int index) override;
    int IndexOf(const std::string& name) const override;
    bool Contains(const std::string& name) override;
    int Size() const override;
    std::vector<std::string> Names(bool inFieldOrder) const override;
    /// The name of the variable the slot was made for; empty when none was recorded.
    std::string GetName(int index) const override;
    bool SetValue(int index, bool value) override;
    bool SetValue(int index, int value) override;
    bool SetValue(int index, long long value) override;
    bool SetValue(int index, double value) override;
    /// False for a null text.
    bool SetValue(int index, const char* text) override;
    bool SetValue(int index, const std::string& text) override;
    /// The case record (a CaseRecord*).
    void* GetRecord() const override;

    bool SetValue(const std::string& name, double value);
    bool SetValue(const std::string& name, double value, AkVelmoraScore_820::ScoreDictVar::DateTimeType type);
    bool SetValue(const std::string& name, const std::string& text);
    bool SetValue(int index, double value, AkVelmoraScore_820::ScoreDictVar::DateTimeType type);

    /// The slot's scoring value, still the record's; null when absent or empty.
    AkVelmoraScore_820::ScoreValue* GetScoreValue(const std::string& name) const;
    AkVelmoraScore_820::ScoreValue* GetScoreValue(int index) const;

    void SetUpNameIndexMap(const std::vector<AkVelmoraScore_820::ScoreDictVar*>& variables);
    void SetUpNameIndexMap(const std::vector<std::string>& names);

    AkVelmoraScore_820::CaseRecord* GetCaseRecord() const { return fpCaseRecord; }

private:
    // The date-time type of the slot's variable, DT_NONE when it has none or is not date-time.
    AkVelmoraScore_820::ScoreDictVar::DateTimeType SlotDateTime(int index) const;
    const AkVelmoraScore_820::ScoreDictVar* SlotVar(int index) const;
    bool SetNumber(int index, double value);

    AkVelmoraScore_820::CaseRecord* fpCaseRecord;
    // The variable of each slot, by slot index (null where none was recorded).
    std::vector<const AkVelmoraScore_820::ScoreDictVar*> fvSlotVars;
};

} // namespace AkScoring_820

#endif
