#ifndef TREEEVAL_TREEREGRESULT_H
#define TREEEVAL_TREEREGRESULT_H

#include "treeeval/ScoreNodeStats.h"

#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"

#include <memory>
#include <string>

namespace AkVelmoraScore_820 {

/// The regression result of the tree model and, through TreeRegNodeStats, the statistics of a
/// regression node: the predicted value, the standard deviation of the target in the node, the
/// node's training record count, identifiers and Output field values (the scoring core's
/// ResultField rules). A result does not own its prediction (it points into node statistics);
/// node statistics do. The confidence of a regression result is always -1.0.
class TreeRegResult : public ScoreRegResult, public ScoreNodeStats, public ResultField {
public:
    /// No prediction, standard deviation and count -1.0, node and default child "-1", biggest
    /// child -1; target is lent (may be null).
    explicit TreeRegResult(const ScoreDictVar* target);
    TreeRegResult(const TreeRegResult&) = delete;
    TreeRegResult& operator=(const TreeRegResult&) = delete;
    /// Deletes the prediction when it is owned (node statistics).
    ~TreeRegResult() override;

    /// Stores the prediction; node statistics take ownership and delete a previous one.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fPrediction; }
    const ScoreDictVar* GetTarget() const override { return fTarget; }
    /// Ignored: a regression tree has no confidence.
    void SetConfidence(double) override {}
    /// Always -1.0.
    double GetConfidence() const override { return kNoConfidence; }
    int GetScoreResultType() const override { return RT_TREE_REG; }
    void SetStdDev(double stdDev) override { fStdDev = stdDev; }
    double GetStdDev() const override { return fStdDev; }

    bool operator==(const ScoreNodeStats& other) const override;
    void SetBiggestChild(int child) override { fBiggestChild = child; }
    int GetBiggestChild() const override { return fBiggestChild; }
    void SetNodeID(const std::string& id) override { fNodeID = id; }
    const std::string& GetNodeID() const override { return fNodeID; }
    /// Ignored; the answer is always -1.
    void SetChildIndexOnMaxConfidence(int) override {}
    int GetChildIndexOnMaxConfidence() const override { return -1; }
    /// Ignored.
    void SetRuleSet(bool) override {}
    void SetDefaultChild(const std::string& id) override;
    const std::string& GetDefaultChild() const override;

    void SetCount(double count) { fCount = count; }
    double GetCount() const { return fCount; }

protected:
    /// Node statistics own their prediction.
    void OwnValues() { fOwnsValues = true; }

private:
    static constexpr double kNoConfidence = -1.0;

    // The small members sit together: a tree holds one of these per node.
    const ScoreDictVar* fTarget = nullptr;
    ScoreValue* fPrediction = nullptr;
    double fStdDev = -1.0;
    double fCount = -1.0;
    std::string fNodeID;
    // Held only once a default child other than "-1" is given: most nodes name none.
    std::unique_ptr<std::string> fpDefaultChild;
    int fBiggestChild = -1;
    bool fOwnsValues = false;
};

} // namespace AkVelmoraScore_820

#endif
