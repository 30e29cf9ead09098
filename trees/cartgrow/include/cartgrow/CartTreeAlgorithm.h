#ifndef CARTGROW_CARTTREEALGORITHM_H
#define CARTGROW_CARTTREEALGORITHM_H

#include <memory>
#include <vector>

#include "cartgrow/CartNode.h"
#include "cartgrow/ClsEngine.h"
#include "cartgrow/RootCounts.h"
#include "treecache/CacheData.h"
#include "treecache/CommonTreeAlgorithm.h"
#include "treecommon/AkVersionImp.h"
#include "treesettings/AlgSettings.h"

namespace cart_800 {

// The views of a C&RT tree's node data: a base view (every predictor when surrogates are kept,
// else the nominal predictors; none when it would hold no predictor), then one view per ordered
// predictor sorted by it, for the cut-point searches.
class CartCacheData : public statcom_800::CacheData {
public:
    std::vector<skg_800::ViewTemplate*> CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                            bool forCV) const override;
};

// The C&RT grower plugged into the common tree algorithm: the root's load (which is also its
// first pass), the class and prior checks after it, level growth by the nodes' passes and
// user-given splits. Pruning and validation are the framework's.
class CartTreeAlgorithm : public statcom_800::CommonTreeAlgorithm {
public:
    CartTreeAlgorithm() = default;
    ~CartTreeAlgorithm() override;

    const AkTree_800::AkVersionImp* GetVersion() const override;
    AkTree_800::AkStatus Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                              const AkTree_800::EnvironmentSettings* env) override;

    static CartNode* GetCartNode(tree_800::Node* node) { return static_cast<CartNode*>(node); }
    static const CartNode* GetCartNode(const tree_800::Node* node) { return static_cast<const CartNode*>(node); }
    const RootCounts& GetRootCounts() const { return fRootCounts; }
    const ClsEngine* GetEngine() const { return fpEngine; }

protected:
    int CreateRootImp() override;
    int GrowImp(statcom_800::StatNodeImp* node, bool all) override;
    int GrowImp(const tree_800::SplitRuleImp& rule, statcom_800::StatNodeImp* node) override;
    statcom_800::CacheData* CreateCacheData() const override { return new CartCacheData(); }
    statcom_800::CommonTreeAlgorithm* EmptyClone() const override { return new CartTreeAlgorithm(); }

private:
    void InitClassificationEngine();
    int DoRootDataPass();
    int EndRootStorageUpdate();

    RootCounts fRootCounts;
    ClsEngine* fpEngine = nullptr;
};

// Creates the settings objects of a C&RT tree and the tree itself.
class AlgorithmFactory {
public:
    static tree_800::CoreSettings* CreateCoreSettings();
    // Null without predictors; regression settings for a continuous target.
    static tree_800::AlgSettings* CreateAlgSettings(const tree_800::CoreSettings& core);
    // A tree on which Init ran; null when Init reported an error.
    static CartTreeAlgorithm* CreateTree(const tree_800::AlgSettings& settings,
                                         AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                         AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                         const AkTree_800::EnvironmentSettings* env);
};

} // namespace cart_800

#endif
