/*
 * Keeps a regression outcome: a prediction, deleted here only when fOwnsValues is set, and node
 * identifiers that read "-1" until set.
 */
#include "treeeval/TreeRegResult.h"

#include "TreeModelParts.h"

#include "pmmlcore/ScoreValue.h"

namespace AkVelmoraScore_820 {

namespace {

// The identifier of a node or default child that has none.
const char* const kNoNodeID = "-1";

} // namespace

TreeRegResult::TreeRegResult(const ScoreDictVar* target)
    : fTarget(target), fNodeID(kNoNodeID) {}

TreeRegResult::~TreeRegResult() {
    if (fOwnsValues) delete fPrediction;
}

void TreeRegResult::SetPrediction(ScoreValue* value) {
    // The old value is freed before the new one is stored, except when both are the same object.
    if (fOwnsValues && value != fPrediction) delete fPrediction;
    fPrediction = value;
}

void TreeRegResult::SetDefaultChild(const std::string& id) { TreeParts::HoldID(fpDefaultChild, id); }

const std::string& TreeRegResult::GetDefaultChild() const { return TreeParts::HeldID(fpDefaultChild); }

// Equality means the same node identifier; predictions are not compared.
bool TreeRegResult::operator==(const ScoreNodeStats& other) const { return fNodeID == other.GetNodeID(); }

} // namespace AkVelmoraScore_820
