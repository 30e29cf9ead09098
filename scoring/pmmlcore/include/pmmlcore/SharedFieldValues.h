#ifndef PMMLCORE_SHAREDFIELDVALUES_H
#define PMMLCORE_SHAREDFIELDVALUES_H

#include "pmmlcore/ScoreCaseRecord.h"

#include <cstddef>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The numbers of plain numeric fields of a record, read once for all the members of an
/// ensemble that score it, instead of once by every member. A member that reads a field the
/// plain way (a continuous number without missing-value ranges, the system-missing value for
/// an absent or missing value) adds it once when it is set up and, while its ensemble shares a
/// record, takes the number from Values at the position Add gave. Fields are told apart by
/// name and record slot, so members of dictionaries of their own share one reading.
///
/// The ensemble calls Begin before its members score a record and End after; between the two
/// the record must not change. One thread at a time, as the models that use it.
class SharedFieldValues {
public:
    /// The position of the field among Values; a field added before (same name and slot)
    /// keeps its position. The next Values reads the record again.
    std::size_t Add(const std::string& name, int slot);
    /// Starts sharing record: the numbers read for an earlier record are dropped.
    void Begin(const ScoreCaseRecord* record) {
        fpRecord = record;
        fRead = false;
    }
    /// Ends sharing: no record is shared until the next Begin.
    void End() {
        fpRecord = nullptr;
        fRead = false;
    }
    /// Whether record is the record being shared.
    bool IsSharing(const ScoreCaseRecord* record) const { return record != nullptr && record == fpRecord; }
    /// The number of every added field for the shared record, in the order of Add, read on the
    /// first call after Begin or Add. Call only while IsSharing.
    const double* Values() {
        if (!fRead) Read();
        return fvValues.data();
    }

    /// The value of the field name at record slot slot, as a model finds its own fields: by the
    /// slot when the record keeps slots, by name when it does not or when the slot is unset or
    /// outside the record; null when there is none.
    /// Inline: the readers of every record's fields call it for each field they read.
    static const ScoreValue* Find(const ScoreCaseRecord& record, const std::string& name, int slot) {
        if (!record.HasMap()) return record.Get(name);
        const ScoreValue* value = slot >= 0 ? record.Get(slot) : nullptr;
        if (value == nullptr && (slot < 0 || slot >= record.Size())) value = record.Get(name);
        return value;
    }

private:
    void Read();

    struct Field {
        std::string name;
        int slot;
    };
    std::vector<Field> fvFields;
    std::vector<double> fvValues;
    const ScoreCaseRecord* fpRecord = nullptr;
    bool fRead = false;
};

/// Ends the sharing of a record when it leaves scope, whatever way its scoring returns.
class SharedFieldScope {
public:
    /// Begins sharing record in shared; a null shared does nothing.
    SharedFieldScope(SharedFieldValues* shared, const ScoreCaseRecord* record) : fpShared(shared) {
        if (fpShared != nullptr) fpShared->Begin(record);
    }
    ~SharedFieldScope() {
        if (fpShared != nullptr) fpShared->End();
    }
    SharedFieldScope(const SharedFieldScope&) = delete;
    SharedFieldScope& operator=(const SharedFieldScope&) = delete;

private:
    SharedFieldValues* fpShared;
};

} // namespace AkVelmoraScore_820

#endif
