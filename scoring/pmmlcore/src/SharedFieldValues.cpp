/*
 * Keeps one numeric value per distinct field so that several users can share a single read of the
 * record. Add registers a field and returns its index, and Read then fills fvValues at the same
 * indexes.
 */
#include "pmmlcore/SharedFieldValues.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"

namespace AkVelmoraScore_820 {

std::size_t SharedFieldValues::Add(const std::string& name, int slot) {
    // Cleared even for a field already listed, so Read is due again after each Add.
    fRead = false;
    for (std::size_t i = 0; i < fvFields.size(); ++i) {
        if (fvFields[i].slot == slot && fvFields[i].name == name) return i;
    }
    fvFields.push_back({name, slot});
    fvValues.push_back(NumericValue::GetSysmisValue());
    return fvFields.size() - 1;
}

void SharedFieldValues::Read() {
    fRead = true;
    if (fpRecord == nullptr) return;
    for (std::size_t i = 0; i < fvFields.size(); ++i) {
        const ScoreValue* value = Find(*fpRecord, fvFields[i].name, fvFields[i].slot);
        fvValues[i] = value == nullptr || value->IsSystemMissingValue() ? NumericValue::GetSysmisValue()
                                                                        : value->GetDouble();
    }
}

} // namespace AkVelmoraScore_820
