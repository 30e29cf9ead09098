#ifndef TREEEVAL_TREECLSNODESTATS_H
#define TREEEVAL_TREECLSNODESTATS_H

#include "treeeval/TreeClsResult.h"

namespace AkVelmoraScore_820 {

/// The statistics of a classification tree node: a TreeClsResult that owns its prediction and
/// the category values of its percent and record-count pairs, or that is lent them by the model
/// holding the tree (one value object per category, shared by every node that names it).
class TreeClsNodeStats : public TreeClsResult {
public:
    /// Who holds the prediction and pair values handed to the statistics.
    enum class Values { kOwned, kLent };

    /// No target (see SetTargetVar); values handed in are owned (deleted with the statistics) or
    /// lent (deleted by their holder, which must outlive the statistics).
    explicit TreeClsNodeStats(Values values = Values::kOwned);
    ~TreeClsNodeStats() override;

    /// The target whose categories ComputeAllConfidences reads (lent).
    void SetTargetVar(const ScoreDictVar* target) { SetTarget(target); }
};

} // namespace AkVelmoraScore_820

#endif
