/*
 * Keeps the settings of the predictor variables: a new variable starts with the system-missing
 * value as its missing code, and both lookups return nullptr for an index outside the list.
 */
#include "treesettings/CoreSettings.h"

#include "treecommon/SystemMissing.h"

namespace tree_800 {

VariableSettings::VariableSettings() : fMissingValue(systemMissingValue()) {}

VariableSettings* CoreSettings::AddPredictorSettings() {
    fPredictors.emplace_back();
    return &fPredictors.back();
}

VariableSettings* CoreSettings::GetPredictorSettings(int i) {
    if (i < 0 || i >= GetNumPredictors()) return nullptr;
    return &fPredictors[static_cast<std::size_t>(i)];
}

const VariableSettings* CoreSettings::GetPredictorSettings(int i) const {
    if (i < 0 || i >= GetNumPredictors()) return nullptr;
    return &fPredictors[static_cast<std::size_t>(i)];
}

} // namespace tree_800
