#ifndef CARTGROW_TESTS_CARTTREEHARNESS_H
#define CARTGROW_TESTS_CARTTREEHARNESS_H

#include <memory>
#include <string>
#include <vector>

#include "SplitSearchHarness.h"
#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/SystemMissing.h"

namespace carttest {

// How a whole tree is grown: the criterion settings beside the data.
struct TreeOptions {
    int maxDepth = 4;
    int minParent = 2;
    int minChild = 1;
    int surrogates = -1;   // -1: one per predictor
    int competitors = -1;  // -1: one per predictor
    double minImprovement = 0;
    std::vector<double> priors;                // empty: empirical
    std::vector<std::vector<double>> loss;     // [actual][predicted], rpart's layout; empty: unit
    bool alteredPriors = false;
    int criterion = 0;
};

// The settings of a tree over the records: nominal predictors nominal, the others continuous,
// missing code -1 (NaN in the data becomes -1).
inline std::unique_ptr<tree_800::AlgSettings> TreeSettings(const Records& recs, bool classification, int classes,
                                                           const TreeOptions& o) {
    std::unique_ptr<tree_800::CartSettings> s;
    if (classification) {
        auto c = std::make_unique<tree_800::CCartSettings>();
        c->SetSplitCriteria(static_cast<tree_800::CartSplitCriteria>(o.criterion));
        tree_800::PriorsImp& priors = c->GetPriors();
        if (!o.priors.empty()) {
            priors.SetPriorType(tree_800::kPriorsCustom);
            priors.Resize(static_cast<int>(o.priors.size()));
            for (std::size_t k = 0; k < o.priors.size(); ++k) priors.Set(static_cast<int>(k), o.priors[k]);
        }
        priors.SetAltered(o.alteredPriors);
        if (!o.loss.empty()) {
            tree_800::CostImp& cost = c->GetCost();
            cost.SetDefault(0, classes);
            for (int k = 0; k < classes; ++k) {
                for (int j = 0; j < classes; ++j) {
                    cost.SetCost(j, k, o.loss[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]);
                }
            }
        }
        s = std::move(c);
    } else {
        s = std::make_unique<tree_800::RCartSettings>();
    }
    tree_800::CoreSettings& core = s->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(classification ? global_800::kNominal : global_800::kContinuous);
    core.GetTargetSettings()->SetMissingValueCode(-1e300);
    if (classification) core.GetTargetSettings()->SetNumValues(classes);
    for (int p = 0; p < recs.NumPredictors(); ++p) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMissingValueCode(-1);
        v->SetMeasureLevel(recs.nominal[static_cast<std::size_t>(p)] ? global_800::kNominal : global_800::kContinuous);
    }
    const int p = recs.NumPredictors();
    s->SetMaxSurrogates(o.surrogates < 0 ? p : o.surrogates);
    s->SetMaxCompetitors(o.competitors < 0 ? p : o.competitors);
    tree_800::StopRule& stop = s->GetStopRule();
    stop.SetMaxDepth(o.maxDepth);
    stop.SetMinParentSize(o.minParent);
    stop.SetMinChildSize(o.minChild);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(o.minImprovement);
    return s;
}

// The rows the tree reads: target, then the predictors (NaN as -1).
inline std::vector<std::vector<double>> TreeRows(const Records& recs) {
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < recs.target.size(); ++i) {
        std::vector<double> row{recs.target[i]};
        for (double x : recs.x[i]) row.push_back(std::isnan(x) ? -1.0 : x);
        rows.push_back(row);
    }
    return rows;
}

// A C&RT tree over in-memory records in a private scratch folder.
struct GrownTree {
    TreeScratchDir fDir;
    AkTree_800::EnvironmentSettings fEnv;
    VectorTreeRecords fRecords;
    std::unique_ptr<tree_800::AlgSettings> fpSettings;
    std::unique_ptr<cart_800::CartTreeAlgorithm> fpTree;
    AkTree_800::AkStatus fRootStatus;
    AkTree_800::AkStatus fGrowStatus;

    GrownTree(std::unique_ptr<tree_800::AlgSettings> settings, std::vector<std::vector<double>> rows, bool grow = true)
        : fRecords(std::move(rows)), fpSettings(std::move(settings)) {
        fEnv.SetCPTempDirectory(fDir.Path().c_str());
        fpTree.reset(cart_800::AlgorithmFactory::CreateTree(*fpSettings, fRecords, nullptr, &fEnv));
        if (!fpTree) return;
        fRootStatus = fpTree->CreateRoot();
        if (grow && fRootStatus.IsOK()) fGrowStatus = fpTree->Grow(nullptr);
    }
    const cart_800::CartNode* Root() const {
        return fpTree ? cart_800::CartTreeAlgorithm::GetCartNode(fpTree->GetRoot()) : nullptr;
    }
    // Destroys the tree; answers the number of cache entries left behind.
    int Destroy() {
        fpTree.reset();
        return fDir.CacheEntries();
    }
};

// The child of a record by a node's split as the growth routes it: the primary, then each
// surrogate in order, then the primary's default child. values[p] is predictor p (-1 missing).
inline int RouteRecord(const tree_800::Node& node, const std::vector<double>& values) {
    auto child = [&](const tree_800::SplitRuleImp& r) {
        const double v = values[static_cast<std::size_t>(r.GetPredictorIndex())];
        return r.RouteOne(v == -1 ? systemMissingValue() : v);
    };
    const tree_800::SplitRuleImp* primary = node.GetCompetitorImp(0);
    int c = child(*primary);
    if (c >= 0) return c;
    for (unsigned k = 0; k < node.GetNumSurrogates(); ++k) {
        c = child(*node.GetSurrogateImp(k));
        if (c >= 0) return c;
    }
    return primary->GetDumbChildPos();
}

// The leaf a record reaches.
inline const tree_800::Node* LeafOf(const tree_800::Node* node, const std::vector<double>& values) {
    while (node->GetNumChildren() > 0) {
        const int c = RouteRecord(*node, values);
        if (c < 0) break;
        node = node->GetChild(static_cast<unsigned>(c));
    }
    return node;
}

// Whether a record passes through the node on its way from the root.
inline bool Reaches(const tree_800::Node* root, const tree_800::Node* target, const std::vector<double>& values) {
    for (const tree_800::Node* node = root;;) {
        if (node == target) return true;
        if (node->GetNumChildren() == 0) return false;
        const int c = RouteRecord(*node, values);
        if (c < 0) return false;
        node = node->GetChild(static_cast<unsigned>(c));
    }
}

} // namespace carttest

#endif
