/*
 * Answers questions about the split's variable without requiring one: a null variable gives empty
 * texts and the unknown measure level.
 */
#include "scorehub/predicate/ScoringSplitVar.h"

namespace AkScoring_820 {

std::string ScoringSplitVar::GetSplitName() const { return fpVar != nullptr ? fpVar->GetVariableName() : std::string(); }

std::string ScoringSplitVar::GetSplitLabel() const {
    return fpVar != nullptr ? fpVar->GetVariableLabel() : std::string();
}

int ScoringSplitVar::GetSplitMLevel() const {
    return fpVar != nullptr ? fpVar->GetMeasureLevel() : AkXML_820::IAkVariable::UnknownMeasureLevel;
}

} // namespace AkScoring_820
