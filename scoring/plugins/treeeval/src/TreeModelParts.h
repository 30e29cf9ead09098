#ifndef TREEEVAL_SRC_TREEMODELPARTS_H
#define TREEEVAL_SRC_TREEMODELPARTS_H

// Helpers that the tree model's walks share: the statistics of a node in their full kind, the
// lookup of a field's value in the records, and the one-time preparation of a tree.

#include "treeeval/TreeNode.h"
#include "treeeval/TreeStatus.h"

#include "pmmlcore/RememberedCast.h"

#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreDictVar;
class ScoreValue;
class TreeClsResult;
class TreeRegResult;

namespace TreeParts {

// The walks meet their own result and node statistics classes on every record.
using AkVelmoraScore_820::CastTo;

/// "-1", the identifier of no node.
const std::string& NoNodeID();

/// The node's classification (regression) statistics; null for a null node, no statistics or
/// statistics of the other kind.
TreeClsResult* ClsStats(const TreeNode* node);
TreeRegResult* RegStats(const TreeNode* node);

/// A node identifier kept only when it is not "-1" (a default child most nodes do not name):
/// HeldID answers "-1" while nothing is held.
void HoldID(std::unique_ptr<std::string>& held, const std::string& id);
const std::string& HeldID(const std::unique_ptr<std::string>& held);

/// The prediction of the node's statistics; null when there is none.
ScoreValue* PredictionOf(const TreeNode* node);

/// The value of var for the record being scored: a derived field in the derived record when
/// there is one, any other field in the record; by the field's slot first, by its name when
/// the slot is unset or outside the record. Null when there is none.
const ScoreValue* FindValue(const ScoreDictVar& var, const ScoreCaseRecord* record, const ScoreCaseRecord* derived);

/// Computes the per-category confidences of every classification node below node (inclusive)
/// whose statistics know the target, and raises height to the deepest level (node at depth)
/// and pairs to the largest number of percent pairs.
void PrepareTree(TreeNode* node, size_t depth, size_t& height, size_t& pairs);

} // namespace TreeParts
} // namespace AkVelmoraScore_820

#endif
