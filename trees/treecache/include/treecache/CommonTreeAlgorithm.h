#ifndef TREECACHE_COMMONTREEALGORITHM_H
#define TREECACHE_COMMONTREEALGORITHM_H

#include <cstdint>
#include <vector>

#include "treecache/CacheData.h"
#include "treecache/Canceler.h"
#include "treecache/CrossValidation.h"
#include "treecache/StatNodeImp.h"
#include "treecache/TreeProgressReport.h"
#include "treecommon/AIterator.h"
#include "treecommon/AkStatus.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TRecord.h"
#include "treesettings/TreeAlgorithm.h"

namespace statcom_800 {

// The shared body of the tree growers. The host drives it through the tree-algorithm
// interface; a grower derives from it and supplies root creation, the growth of one level,
// the growth with a given split, its cache, an empty clone and its version. Every grower step
// is wrapped here with argument checks, cancellation, exception capture, state bookkeeping and
// progress reports; nothing is thrown to the caller.
class CommonTreeAlgorithm : public tree_800::TreeAlgorithm {
public:
    using RecordSource = AkTree_800::AIterator<AkTree_800::TRecord<double>>;

    // Flag bits.
    static constexpr std::uint8_t kCrossValidated = 0x01;
    static constexpr std::uint8_t kTestRecordsRead = 0x02;
    static constexpr std::uint8_t kRootCancelled = 0x04;
    static constexpr std::uint8_t kRootFailed = 0x08;

    CommonTreeAlgorithm();
    CommonTreeAlgorithm(const CommonTreeAlgorithm&) = delete;
    CommonTreeAlgorithm& operator=(const CommonTreeAlgorithm&) = delete;
    ~CommonTreeAlgorithm() override;

    const tree_800::Node* GetRoot() const override { return fpRoot; }
    const tree_800::Node* GetNode(int id) const override;
    bool HasClassificationTree() const override;
    tree_800::AlgSettings* GetAlgSettings() const override;
    AkTree_800::AkStatus GetGains(const tree_800::GainsSettings& settings, tree_800::Gains* gains) const override;
    AkTree_800::AkStatus GetTreeStatistics(tree_800::ValidationType type,
                                           tree_800::TreeStatistics* stats) const override;

    AkTree_800::AkStatus CreateRoot() override;
    AkTree_800::AkStatus Grow(const tree_800::Node* node) override { return Grow(node, true); }
    AkTree_800::AkStatus GrowOneLevel(const tree_800::Node* node) override { return Grow(node, false); }
    AkTree_800::AkStatus GrowOneLevel(const tree_800::SplitRule& rule, const tree_800::Node* node) override;
    AkTree_800::AkStatus ReorderSiblings(const std::vector<const tree_800::Node*>& nodes) override;
    AkTree_800::AkStatus Prune() override;
    AkTree_800::AkStatus RemoveBranch(const tree_800::Node* node) override;
    AkTree_800::AkStatus CrossValidation() override;
    AkTree_800::AkStatus DoTestSampleValidation(RecordSource* records) override;
    void SetProgress(AkTree_800::ProgressListener* listener) override { fpListener = listener; }
    void SetQueryCancel(AkCommon_820::AkQueryCancel* cancel) override { fCanceler.SetQueryCancel(cancel); }
    void Cancel() override { fCanceler.Cancel(); }
    virtual void ResetNodeIds();
    // Growers override it and call it first, going on only when it answers OK.
    virtual AkTree_800::AkStatus Init(const tree_800::AlgSettings& settings, RecordSource& learning,
                                      RecordSource* test, const AkTree_800::EnvironmentSettings* env);
    AkTree_800::EnvironmentSettings& GetEnvironmentSettings() { return fEnv; }

    StatNodeImp* GetRootImp() { return fpRoot; }
    const StatNodeImp* GetRootImp() const { return fpRoot; }
    // 0 for a node of this tree (a null node when a root exists); 10001 for a null node
    // without a root; 10004 for a node of another tree.
    int CheckBaseNode(const tree_800::Node* node) const;
    const tree_800::Node* FindNodeById(const tree_800::Node& from, int id) const;
    // The leaves of the subtree in prefix order: those not terminal, or with the flag all.
    void AddLeafNodes(StatNodeImp* from, std::vector<StatNodeImp*>* out, bool all) const;
    void CreateChildrenNodes(const std::vector<StatNodeImp*>& nodes) const;
    // Rounds the frequency weight (the column after the predictors) in place.
    void PreprocessRecord(const AkTree_800::TRecord<double>& record) const;
    // After PreprocessRecord: true, and the record counted, when its frequency weight is below
    // 1 or not finite or its case weight is 0, below 0 or not finite (when the settings have
    // them). The grower leaves such a record out; a root grown without another warning answers
    // 10036 when any was counted.
    bool DropsForWeight(const AkTree_800::TRecord<double>& record);
    // The records left out for their weight since the root creation began.
    std::int64_t GetNumRecordsDroppedForWeight() const { return fDroppedForWeight; }
    // status, or 10036 when it is 0 and records were left out for their weight.
    int WithDroppedWeightWarning(int status) const;
    int CheckRootCriticalStop() const;
    // The fold sampler over the root's learning records (caller owns).
    CVSampler* CreateCVSampler(int fold, bool store) const;
    // A fold tree grown on the other folds' units and measured on the fold's; null, with the
    // status, when its root cannot be made (caller owns).
    CommonTreeAlgorithm* CreateCVFold(int fold, AkTree_800::AkStatus& status) const;
    // No forced split and every leaf finished (terminal, not forced terminal).
    bool IsFreeBranch(const StatNodeImp* node) const;
    // Test statistics of every node.
    bool AreTestStatisticsCurrent() const;
    void ResetTestStatistics();
    // Counts a test record in every node it reaches from the root (predictors[i] is predictor i).
    void UpdateTestStatistics(double target, double weight, const double* predictors);
    void SetTestStatisticsCurrent();
    // Removes, bottom up, the splits that do not lower the sample's risk by more than 1e-10;
    // answers the node's risk when its branch went (or it is a leaf), else -1.
    double PruneUselessBranches(const StatNodeImp* node, bool testSample);

    skg_800::Canceler& GetCanceler() { return fCanceler; }
    AkTree_800::ProgressListener* GetProgressListener() const { return fpListener; }
    TreeProgressReport& GetProgressReport() { return fReport; }
    CommonNodeData& GetNodeData() { return fNodeData; }
    const CommonNodeData& GetNodeData() const { return fNodeData; }
    CacheData* GetCacheData() const { return fpCache; }
    RecordSource* GetLearningRecords() const { return fpLearning; }
    RecordSource* GetTestRecords() const { return fpTest; }
    std::uint8_t GetFlags() const { return fFlags; }
    void SetFlags(std::uint8_t bits) { fFlags = static_cast<std::uint8_t>(fFlags | bits); }
    double GetCVRisk() const { return fCVRisk; }
    double GetCVRiskStdError() const { return fCVRiskStdError; }

protected:
    virtual int CreateRootImp() = 0;
    virtual int GrowImp(StatNodeImp* node, bool flag) = 0;
    virtual int GrowImp(const tree_800::SplitRuleImp& rule, StatNodeImp* node) = 0;
    virtual CacheData* CreateCacheData() const = 0;
    virtual CommonTreeAlgorithm* EmptyClone() const = 0;
    // Stores the root (owned); the grower's CreateRootImp calls it.
    void SetRoot(StatNodeImp* root) { fpRoot = root; }

private:
    AkTree_800::AkStatus Grow(const tree_800::Node* node, bool repeat);
    // The cancel check at the start of a growth call: false, with the status to return, when
    // a cancellation is pending.
    bool PassCancelCheck(bool warning, AkTree_800::AkStatus* status);
    void DeleteRoot();

    AkTree_800::ProgressListener* fpListener = nullptr;
    TreeProgressReport fReport;
    skg_800::Canceler fCanceler;
    CacheData* fpCache = nullptr;
    RecordSource* fpLearning = nullptr;
    RecordSource* fpTest = nullptr;
    StatNodeImp* fpRoot = nullptr;
    CommonNodeData fNodeData;
    AkTree_800::EnvironmentSettings fEnv;
    std::int64_t fDroppedForWeight = 0;
    double fCVRisk = 0;
    double fCVRiskStdError = 0;
    std::uint8_t fFlags = 0;
    // The seed every sampler of one cross-validation uses (drawn once from the clock when the
    // settings' seed is not positive); 0 outside a cross-validation.
    long fCVSeed = 0;
};

} // namespace statcom_800

#endif
