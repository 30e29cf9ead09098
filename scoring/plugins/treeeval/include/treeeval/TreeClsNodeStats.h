#ifndef TREEEVAL_TREECLSNODESTATS_H
#define TREEEVAL_TREECLSNODESTATS_H

#include "treeeval/TreeClsResult.h"

namespace AkVelmoraScore_820 {

/// The statistics of a classification tree node: a TreeClsResult that owns its prediction and
/// the category values of its percent and record-count pairs.
class TreeClsNodeStats : public TreeClsResult {
public:
    /// No target (see SetTargetVar).
    TreeClsNodeStats();
    ~TreeClsNodeStats() override;

    /// The target whose categories ComputeAllConfidences reads (lent).
    void SetTargetVar(const ScoreDictVar* target) { SetTarget(target); }
};

} // namespace AkVelmoraScore_820

#endif
