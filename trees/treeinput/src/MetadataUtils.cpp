/*
 * Defines the one column order shared by the iterators, the encoder specs and the settings:
 * target, predictors, frequency weight if present, case weight if present. Lookups by name go
 * through FindVariablePos and then the lookup by column, so both must follow the same order.
 */
#include "treeinput/MetadataUtils.h"

namespace tia {

// With three predictors and both weights this gives 1 + 3 + 1 + 1 = 6 columns, numbered 0 to 5.
int MetadataUtils::GetNumColumns(const mdt_800::ModelMetadata& metadata) {
    return 1 + static_cast<int>(metadata.GetPredictors().size()) + (metadata.GetFreqWeight() != nullptr ? 1 : 0) +
           (metadata.GetCaseWeight() != nullptr ? 1 : 0);
}

const mdt_800::Variable* MetadataUtils::FindVariable(const mdt_800::ModelMetadata& metadata, int column) {
    const int p = static_cast<int>(metadata.GetPredictors().size());
    if (column == 0) return &metadata.GetTarget();
    if (column >= 1 && column <= p) return &metadata.GetPredictors()[static_cast<std::size_t>(column - 1)];
    // Column p + 1 belongs to the case weight when there is no frequency weight.
    if (column == p + 1 && metadata.GetFreqWeight() != nullptr) return metadata.GetFreqWeight();
    return metadata.GetCaseWeight();
}

const mdt_800::Variable* MetadataUtils::FindVariable(const mdt_800::ModelMetadata& metadata, const std::string& name) {
    const int column = FindVariablePos(metadata, name);
    if (column < 0) return nullptr;
    return FindVariable(metadata, column);
}

// Returns -1 for an unknown name. The target and the weights are tried before the predictors, so
// they win when a predictor has the same name.
int MetadataUtils::FindVariablePos(const mdt_800::ModelMetadata& metadata, const std::string& name) {
    const int p = static_cast<int>(metadata.GetPredictors().size());
    if (metadata.GetTarget().GetName() == name) return 0;
    const mdt_800::Variable* freq = metadata.GetFreqWeight();
    if (freq != nullptr && freq->GetName() == name) return p + 1;
    const mdt_800::Variable* cw = metadata.GetCaseWeight();
    if (cw != nullptr && cw->GetName() == name) return p + 1 + (freq != nullptr ? 1 : 0);
    for (int i = 0; i < p; ++i) {
        if (metadata.GetPredictors()[static_cast<std::size_t>(i)].GetName() == name) return i + 1;
    }
    return -1;
}

mdt_800::Variable* MetadataUtils::FindMutableVariable(mdt_800::ModelMetadata& metadata, int column) {
    // The metadata hands out its variables read-only; the object itself is the caller's and not
    // const, so writing through the variable is sound.
    return const_cast<mdt_800::Variable*>(FindVariable(metadata, column));
}

} // namespace tia
