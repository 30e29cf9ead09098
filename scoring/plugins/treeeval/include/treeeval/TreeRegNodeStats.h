#ifndef TREEEVAL_TREEREGNODESTATS_H
#define TREEEVAL_TREEREGNODESTATS_H

#include "treeeval/TreeRegResult.h"

namespace AkVelmoraScore_820 {

/// The statistics of a regression tree node: a TreeRegResult that owns its prediction.
class TreeRegNodeStats : public TreeRegResult {
public:
    /// No target.
    TreeRegNodeStats();
    ~TreeRegNodeStats() override;
};

} // namespace AkVelmoraScore_820

#endif
