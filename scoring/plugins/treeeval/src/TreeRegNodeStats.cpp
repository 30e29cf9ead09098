#include "treeeval/TreeRegNodeStats.h"

namespace AkVelmoraScore_820 {

TreeRegNodeStats::TreeRegNodeStats() : TreeRegResult(nullptr) { OwnValues(); }

// The base deletes the owned prediction.
TreeRegNodeStats::~TreeRegNodeStats() = default;

} // namespace AkVelmoraScore_820
