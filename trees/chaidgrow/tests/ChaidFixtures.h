#ifndef CHAIDGROW_TESTS_CHAIDFIXTURES_H
#define CHAIDGROW_TESTS_CHAIDFIXTURES_H

#include <memory>
#include <vector>

#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "treecommon/EnvironmentSettings.h"
#include "treesettings/AlgSettings.h"

namespace chaidtest {

// Stop rules that leave the decision to the CHAID tests: any node may split, children of one
// case are allowed, at most `depth` levels.
inline void Permissive(tree_800::AlgSettings& s, int depth = 3) {
    tree_800::StopRule& stop = s.GetStopRule();
    stop.SetMinParentSize(1);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMaxDepth(depth);
}

// CHAID classification settings: a nominal target of `classes` classes and nominal
// predictors (ordinal where listed), frequency and case weights as asked.
inline tree_800::CChaidSettingsImp ClsSettings(int classes, const std::vector<global_800::MeasurementLevel>& levels,
                                              bool freq, bool caseWeight) {
    tree_800::CChaidSettingsImp s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(classes);
    for (global_800::MeasurementLevel l : levels) {
        tree_800::VariableSettings* p = core.AddPredictorSettings();
        p->SetMeasureLevel(l);
        p->SetMissingValueCode(-1);
    }
    core.SetFreqWeightFlag(freq);
    core.SetCaseWeightFlag(caseWeight);
    Permissive(s);
    return s;
}

// A CHAID tree over in-memory records in a private scratch folder.
struct ChaidGrower {
    TreeScratchDir fDir;
    AkTree_800::EnvironmentSettings fEnv;
    VectorTreeRecords fRecords;
    std::unique_ptr<chaid_800::ChaidTreeAlgorithm> fAlg;

    ChaidGrower(const tree_800::AlgSettings& settings, std::vector<std::vector<double>> rows)
        : fRecords(std::move(rows)) {
        fEnv.SetCPTempDirectory(fDir.Path().c_str());
        fAlg.reset(chaid_800::AlgorithmFactory::CreateTree(settings, fRecords, nullptr, &fEnv));
    }
    statcom_800::StatNodeImp* Root() const { return fAlg->GetRootImp(); }
};

} // namespace chaidtest

#endif
