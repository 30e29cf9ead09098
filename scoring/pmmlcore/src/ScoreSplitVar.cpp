/*
 * Passes questions about a split's field on to fpSplitVar, answering with an empty text or -1 when
 * no field is set.
 */
#include "pmmlcore/ScoreSplitVar.h"

namespace AkVelmoraScore_820 {

namespace {

const std::string& EmptyText() {
    // Static, because the getters return references that must outlive the call.
    static const std::string empty;
    return empty;
}

} // namespace

const std::string& ScoreSplitVar::GetSplitName() const {
    return fpSplitVar != nullptr ? fpSplitVar->GetName() : EmptyText();
}

const std::string& ScoreSplitVar::GetSplitLabel() const {
    return fpSplitVar != nullptr ? fpSplitVar->GetLabel() : EmptyText();
}

int ScoreSplitVar::GetSplitType() const { return fpSplitVar != nullptr ? fpSplitVar->GetVarType() : -1; }

int ScoreSplitVar::GetSplitMLevel() const { return fpSplitVar != nullptr ? fpSplitVar->GetMLevel() : -1; }

} // namespace AkVelmoraScore_820
