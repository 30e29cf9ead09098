#include "treeeval/TreeClsNodeStats.h"

namespace AkVelmoraScore_820 {

TreeClsNodeStats::TreeClsNodeStats(Values values) : TreeClsResult(nullptr) {
    if (values == Values::kOwned) OwnValues();
}

// The base deletes the owned values.
TreeClsNodeStats::~TreeClsNodeStats() = default;

} // namespace AkVelmoraScore_820
