#ifndef CHAIDGROW_CHAIDNODE_H
#define CHAIDGROW_CHAIDNODE_H

#include <cstdint>

#include "chaidgrow/ChaidPredictor.h"
#include "treecache/StatNodeImp.h"

namespace chaid_800 {

// A copy of a forced rule that carries the statistics and the search mark of the split the
// search found for the rule's predictor, marked as given by the user (caller owns).
tree_800::SplitRuleImp* TakeOverBranches(const tree_800::SplitRuleImp& split, const tree_800::SplitRuleImp& rule);

// A node of a CHAID tree: one CHAID predictor per predictor, fed observation by observation
// during the tree's data passes, the search for one competitor per predictor and the stop on
// the significance of the best one.
class ChaidNode : public statcom_800::StatNodeImp {
public:
    // The node is not split further.
    static constexpr std::uint32_t kStopSplit = 0x200;
    // Pass bits: the node's target statistics are still to be filled; at least one predictor
    // takes observations in this pass; the regression histogram is to be filled.
    static constexpr std::uint32_t kFillNodeTable = 0x8000;
    static constexpr std::uint32_t kFillPredictors = 0x20000;
    static constexpr std::uint32_t kFillHistogram = 0x1000000;

    explicit ChaidNode(statcom_800::CommonNodeData& data);
    // A child: each predictor is the parent's ChildClone.
    ChaidNode(const ChaidNode& parent);
    ChaidNode& operator=(const ChaidNode&) = delete;
    ~ChaidNode() override = default;

    statcom_800::StatNodeImp* ChildClone() const override { return new ChaidNode(*this); }

    // Sets the pass bits for the next pass (only the rule's predictor with a rule); true when
    // any is set.
    bool PreparePass(const tree_800::SplitRuleImp* rule);
    // Feeds one observation of the node's first view; 0, or 10034 when a predictor refused it
    // for having too many categories.
    int Update(const skg_800::Observation& obs);
    // One competitor per searched predictor (the rule's only, with a rule); 0, 1 when cancelled
    // or 10015 when a forced rule's predictor gives no split.
    int GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                        statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) override;
    // The framework's stop rules, then a stop when there is no competitor or the best one,
    // found by the search, is not significant at the split level.
    int CheckStopRules() override;

    bool GetPredictorRange(int i, double* low, double* high) const;
    // Only for a nominal predictor.
    bool GetNumPredictorValues(int i, int* n) const;
    bool GetPredictorValues(int i, double* values, int n) const;
    bool GetPredictorMissingValueFlag(int i, bool* has) const;

    std::uint32_t GetPassBits() const { return fPassBits; }
    ChaidPredictor* GetChaidPredictor(int i) const { return static_cast<ChaidPredictor*>(GetPredictor(i)); }

private:
    const skg_800::ViewTemplate* FirstTemplate() const;
    bool IsNominal(int i) const;

    // The pass bits of the node's status word (0x8000 and above).
    std::uint32_t fPassBits = 0;
};

} // namespace chaid_800

#endif
