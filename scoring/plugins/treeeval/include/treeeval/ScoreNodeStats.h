#ifndef TREEEVAL_SCORENODESTATS_H
#define TREEEVAL_SCORENODESTATS_H

#include <string>

namespace AkVelmoraScore_820 {

/// The face through which a tree node holds its statistics: the node's identifier, its default
/// and biggest child and the rule flag. The statistics classes (TreeClsNodeStats,
/// TreeRegNodeStats) are also the result classes (TreeClsResult, TreeRegResult); a walker
/// reaches the full object by a cast to the most derived class. An interface without data; the
/// virtual slot order is part of the interface.
class ScoreNodeStats {
public:
    virtual ~ScoreNodeStats() = default;
    /// True when both hold the same node identifier.
    virtual bool operator==(const ScoreNodeStats& other) const = 0;
    /// The child index followed when a record cannot be routed (-1 for none).
    virtual void SetBiggestChild(int child) = 0;
    virtual int GetBiggestChild() const = 0;
    /// The node identifier ("-1" until set).
    virtual void SetNodeID(const std::string& id) = 0;
    virtual const std::string& GetNodeID() const = 0;
    /// The child with the highest confidence, shown by the node dump only; a regression object
    /// ignores it and answers -1.
    virtual void SetChildIndexOnMaxConfidence(int child) = 0;
    virtual int GetChildIndexOnMaxConfidence() const = 0;
    /// Marks the node as a rule of a rule set (its Laplace confidence then counts 2 classes);
    /// ignored by a regression object.
    virtual void SetRuleSet(bool on) = 0;
    /// The identifier of the child followed under the default-child strategy ("-1" until set).
    virtual void SetDefaultChild(const std::string& id) = 0;
    virtual const std::string& GetDefaultChild() const = 0;

protected:
    ScoreNodeStats() = default;
    ScoreNodeStats(const ScoreNodeStats&) = default;
    ScoreNodeStats& operator=(const ScoreNodeStats&) = default;
};

} // namespace AkVelmoraScore_820

#endif
