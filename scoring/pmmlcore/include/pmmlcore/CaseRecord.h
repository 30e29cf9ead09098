#ifndef PMMLCORE_CASERECORD_H
#define PMMLCORE_CASERECORD_H

#include "pmmlcore/ScoreCaseRecord.h"

#include <map>

namespace AkVelmoraScore_820 {

/// The case record: a name-to-slot map and the owned slot values. Setters update a value of
/// the matching kind in place and allocate only for an empty slot, so a record reused across
/// records allocates nothing once each slot holds a value.
class CaseRecord : public ScoreCaseRecord {
public:
    /// Reserves room for capacity slots.
    explicit CaseRecord(int capacity = 0);
    /// The same names and slots, each value cloned.
    CaseRecord(const CaseRecord& other);
    /// Deletes the held values, then copies the source's names and clones its values.
    CaseRecord& operator=(const CaseRecord& other);
    ~CaseRecord() override;

    /// For a name present, the value the slot held is deleted unless it is value itself.
    void Add(const std::string& name, ScoreValue* value) override;
    bool SetValue(const std::string& name, double x) override;
    bool SetValue(int index, double x) override;
    bool SetValue(const std::string& name, double x, ScoreDictVar::DateTimeType t) override;
    bool SetValue(int index, double x, ScoreDictVar::DateTimeType t) override;
    bool SetValue(const std::string& name, const std::string& text) override;
    bool SetValue(int index, const std::string& text) override;
    bool SetMissingValue(const std::string& name) override;
    /// A slot holding a value of another kind (a vector value) is refused: false, unchanged.
    bool SetMissingValue(int index) override;
    void Remove(const std::string& name) override;
    ScoreValue* Get(const std::string& name) const override;
    ScoreValue* Get(int index) const override;
    void SetUpNameIndexMap(const std::vector<ScoreDictVar*>& vars) override;
    void SetUpNameIndexMap(const std::vector<std::string>& names) override;
    bool HasMap() const override { return true; }
    int GetIndex(const std::string& name) const override;
    int Size() const override { return static_cast<int>(fvValues.size()); }
    std::vector<std::string> GetVarNames(bool inSlotOrder) const override;
    const std::vector<ScoreValue*>& GetAllValues() const override { return fvValues; }
    std::ostream& Display(std::ostream& out) const override;

private:
    bool IsSlot(int index) const { return index >= 0 && index < Size(); }
    void Clear();
    void CopyFrom(const CaseRecord& other);

    std::map<std::string, int> fNameIndex;
    std::vector<ScoreValue*> fvValues;
};

} // namespace AkVelmoraScore_820

#endif
