#ifndef CHAIDGROW_CHAIDTREEALGORITHM_H
#define CHAIDGROW_CHAIDTREEALGORITHM_H

#include <memory>
#include <vector>

#include "chaidgrow/ChaidNode.h"
#include "treecache/CommonTreeAlgorithm.h"
#include "treecommon/AkVersionImp.h"

namespace chaid_800 {

// The class weights of a classification tree with case weights: entry c is the sum of
// frequency weight x case weight over the root's records of class c.
struct ChaidNodeData {
    std::vector<double> classWeights;
    int caseWeightColumn = -1;
    int freqWeightColumn = -1;

    // Adds one record (target class code in column 0, a whole number below the class limit).
    void Add(const AkTree_800::TRecord<double>& record);
};

// The CHAID and exhaustive CHAID grower on the shared framework. All records stay in the
// root's cache; each level is grown by one pass over them, every record dropped through the
// tree to the node it reaches. CHAID trees are never pruned.
class ChaidTreeAlgorithm : public statcom_800::CommonTreeAlgorithm {
public:
    // Class codes at or above this end the root's data pass (the framework's class limit).
    static constexpr double kClassLimit = 1000.0;
    // The largest category code a predictor may carry.
    static constexpr double kLargestCategory = 65535.0;

    ChaidTreeAlgorithm() = default;
    ~ChaidTreeAlgorithm() override = default;

    const AkTree_800::AkVersionImp* GetVersion() const override;
    // Warning 10026: nothing changes.
    AkTree_800::AkStatus Prune() override;
    // The framework's Init, then a copy of the CHAID settings the target requires (10004 for
    // another class).
    AkTree_800::AkStatus Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                              const AkTree_800::EnvironmentSettings* env) override;

    const ChaidNodeData* GetClassWeights() const { return fpClassWeights.get(); }

protected:
    int CreateRootImp() override;
    int GrowImp(statcom_800::StatNodeImp* node, bool all) override;
    int GrowImp(const tree_800::SplitRuleImp& rule, statcom_800::StatNodeImp* node) override;
    statcom_800::CacheData* CreateCacheData() const override { return new statcom_800::CacheData(); }
    statcom_800::CommonTreeAlgorithm* EmptyClone() const override { return new ChaidTreeAlgorithm(); }

private:
    ChaidNode* Root() { return static_cast<ChaidNode*>(GetRootImp()); }
    int FirstDataPass();
    // 0 when the record may be stored; -1 to skip it; 10007 for a class code at the limit.
    int CheckRecord(const AkTree_800::TRecord<double>& record) const;
    int RootChecks();
    // One pass over the root's records, each dropped through the tree (no further than
    // `stop` when given) and fed to the node it reaches, to that node's child by `rule` when
    // given, and to the root as well with `updateRoot`.
    int RootDataPass(bool updateRoot, const statcom_800::StatNodeImp* stop, const tree_800::SplitRuleImp* rule);
    int GrowChildrenCompetitors(const std::vector<statcom_800::StatNodeImp*>& leaves);

    std::unique_ptr<ChaidNodeData> fpClassWeights;
};

// Creates the settings and the CHAID tree algorithm (the caller owns every returned object).
class AlgorithmFactory {
public:
    static tree_800::CoreSettings* CreateCoreSettings();
    // Null without predictors; regression settings for a continuous target, else classification.
    static tree_800::AlgSettings* CreateAlgSettings(const tree_800::CoreSettings& core);
    // A tree on which Init has run; null when Init reported an error.
    static ChaidTreeAlgorithm* CreateTree(const tree_800::AlgSettings& settings,
                                          AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                          AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                          const AkTree_800::EnvironmentSettings* env);
};

} // namespace chaid_800

#endif
