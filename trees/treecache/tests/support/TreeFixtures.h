#ifndef TREECACHE_TESTS_SUPPORT_TREEFIXTURES_H
#define TREECACHE_TESTS_SUPPORT_TREEFIXTURES_H

#include <memory>
#include <vector>

#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "support/ScriptedGrower.h"
#include "treecommon/EnvironmentSettings.h"
#include "treesettings/AlgSettings.h"

namespace treetest {

// Stop rules that let every node split.
inline void Permissive(tree_800::AlgSettings& s) {
    tree_800::StopRule& stop = s.GetStopRule();
    stop.SetMinParentSize(1);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMaxDepth(10);
}

// Twelve records (class, x0 continuous, x1 nominal 0..2, frequency, case weight), three
// classes, custom priors 0.5/0.3/0.2 and a cost matrix.
inline std::vector<std::vector<double>> ClassificationRows() {
    return {{0, 1, 0, 1, 1.0},  {0, 2, 1, 2, 0.5}, {1, 3, 0, 1, 2.0}, {2, 4, 2, 1, 1.0},
            {1, 5, 1, 3, 1.5},  {0, 6, 2, 1, 1.0}, {2, 7, 0, 2, 1.0}, {1, 8, 1, 1, 0.5},
            {2, 9, 2, 1, 2.0},  {0, 10, 0, 1, 1.0}, {1, 11, 1, 2, 1.0}, {2, 12, 2, 1, 3.0}};
}

inline tree_800::CCartSettings ClassificationSettings() {
    tree_800::CCartSettings s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(3);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kNominal);
    core.SetFreqWeightFlag(true);
    core.SetCaseWeightFlag(true);
    Permissive(s);
    tree_800::PriorsImp& priors = s.GetPriors();
    priors.SetPriorType(tree_800::kPriorsCustom);
    priors.Resize(3);
    const double pi[] = {0.5, 0.3, 0.2};
    for (int c = 0; c < 3; ++c) priors.Set(c, pi[c]);
    tree_800::CostImp& cost = s.GetCost();
    cost.SetDefault(0, 3);
    const double matrix[3][3] = {{0, 1, 3}, {2, 0, 1}, {1, 1, 0}};  // [predicted][actual]
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) cost.SetCost(j, k, matrix[j][k]);
    }
    return s;
}

// The classification script: the root by x0 <= 6.5 (a competitor on x1 behind it), child 1
// by x1 {0, 1} against {2}.
inline void ClassificationScript(Script& script) {
    script.fRules[""] = {Cut(0, 6.5, 0.3, 1), Cats(1, {{0, 0}, {1, 0}, {2, 1}}, 2, 0.1, 1)};
    script.fRules["1"] = {Cats(1, {{0, 0}, {1, 0}, {2, 1}}, 2, 0.2, 1), Cut(0, 9.5, 0.05, 1)};
}

// Ten records (y, x0, x1, frequency, case weight) of a scale target.
inline std::vector<std::vector<double>> RegressionRows() {
    const double y[] = {3.5, 1.25, 4, 2.75, 6, 5.5, 9.25, 7, 10.5, 8};
    const double f[] = {1, 2, 1, 3, 1, 1, 2, 1, 1, 2};
    const double w[] = {1, 0.5, 2, 1, 1.5, 1, 0.25, 1, 2, 1};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 10; ++i) rows.push_back({y[i], static_cast<double>(i + 1), static_cast<double>(i % 3), f[i], w[i]});
    return rows;
}

inline tree_800::RCartSettings RegressionSettings() {
    tree_800::RCartSettings s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kNominal);
    core.SetFreqWeightFlag(true);
    core.SetCaseWeightFlag(true);
    Permissive(s);
    return s;
}

inline void RegressionScript(Script& script) {
    script.fRules[""] = {Cut(0, 5.5, 0.5, 1)};
    script.fRules["1"] = {Cut(0, 8.5, 0.25, 1)};
}

// A scripted algorithm over in-memory records in a private scratch folder.
struct Grower {
    TreeScratchDir fDir;
    AkTree_800::EnvironmentSettings fEnv;
    VectorTreeRecords fRecords;
    VectorTreeRecords fTest;
    std::unique_ptr<ScriptedAlgorithm> fAlg = std::make_unique<ScriptedAlgorithm>();

    // With test rows the algorithm is given them as its test records.
    Grower(const tree_800::AlgSettings& settings, std::vector<std::vector<double>> rows, bool init = true,
           std::vector<std::vector<double>> testRows = {})
        : fRecords(std::move(rows)), fTest(std::move(testRows)) {
        fEnv.SetCPTempDirectory(fDir.Path().c_str());
        if (init) fStatus = fAlg->Init(settings, fRecords, fTest.Rows().empty() ? nullptr : &fTest, &fEnv);
    }
    // Destroys the algorithm; answers the number of cache entries left behind.
    int Destroy() {
        fAlg.reset();
        return fDir.CacheEntries();
    }
    statcom_800::StatNodeImp* Node(const char* path) const;

    AkTree_800::AkStatus fStatus;
};

inline statcom_800::StatNodeImp* Grower::Node(const char* path) const {
    statcom_800::StatNodeImp* node = fAlg->GetRootImp();
    for (const char* p = path; node != nullptr && *p != '\0'; ++p) {
        if (*p == '.') continue;
        node = node->GetStatChild(*p - '0');
    }
    return node;
}

// The node paths in prefix order, with their ids: "path#id".
inline std::vector<std::string> Shape(const tree_800::Node* root) {
    std::vector<std::string> out;
    tree_800::PrefixNodeIterator it(root);
    while (const tree_800::Node* n = it.Next()) out.push_back(PathOf(n) + "#" + std::to_string(n->GetId()));
    return out;
}

} // namespace treetest

#endif
