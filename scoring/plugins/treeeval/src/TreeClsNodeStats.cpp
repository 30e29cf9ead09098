#include "treeeval/TreeClsNodeStats.h"

namespace AkVelmoraScore_820 {

TreeClsNodeStats::TreeClsNodeStats() : TreeClsResult(nullptr) { OwnValues(); }

// The base deletes the owned values.
TreeClsNodeStats::~TreeClsNodeStats() = default;

} // namespace AkVelmoraScore_820
