#ifndef AK_TESTSUPPORT_TREEFIXTURE_H
#define AK_TESTSUPPORT_TREEFIXTURE_H

// Small grown trees built by hand through the tree-model stand-in, each with the metadata of
// its fields, for the tests of the tree writers and the rule export. Header-only; a test using
// it links treemeta and treesettings.
//
// Classification fixture (target "risk": "bad" 0, "good" 1, a flag whose true value is "good"):
//   predictors 0 "region" nominal string (N 0, S 1, E 2, W 3; "?" user-missing, code -1),
//              1 "age" continuous integer (user-missing -1), 2 "grade" ordinal (A 0, B 1, C 2),
//              3 "income" continuous binned at 1000, 2000, 5000 (user-missing 99999 and above),
//              4 "opened" a date used by no split; frequency weight "w".
//   node 0 (root): region {N, S} -> node 1, {E} and missing -> node 2, {W} -> node 3.
//     competitor 1, not chosen: income code <= 1; surrogates: age <= 40 (two children, so
//     node 3 has no value set of it) and grade reversed at code 0, missing to child 1.
//   node 1: age reversed at 40 (> 40 to node 4, <= 40 to node 5), missing to child 0, F and
//     Levene statistics +inf; node 2: grade <= code 1 -> node 6, else node 7; nodes 3 to 7 leaves.
//   Class counts for both samples; class probabilities on the leaves of the learning sample only.
// Regression fixture (target "amount", continuous, no encoder; case weight "cw"):
//   predictors 0 "grade" ordinal, 1 "age" continuous, 2 "region" nominal.
//   node 0: age <= 30 -> node 1, else node 2, missing to child 1; node 1: region {N} -> node 3,
//   {S, E, W} -> node 4. Mean, standard deviation (absent on node 4) and bins for both samples.
// Root-only and rootless trees carry the classification metadata.

#include <limits>
#include <memory>
#include <vector>

#include "treecommon/AkStatus.h"
#include "treecommon/AkVersionImp.h"
#include "treecommon/TreeStatusCodes.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/ContinuousEncoder.h"
#include "treemeta/MapEncoder.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/TreeAlgorithm.h"
#include "treesettings/TreeStatistics.h"

namespace treetest {

// The read side of a grown tree over a hand-built root (null for a tree without root).
class HandTree : public tree_800::TreeAlgorithmBase {
public:
    HandTree(std::unique_ptr<tree_800::NodeImp> root, std::unique_ptr<tree_800::AlgSettings> settings,
             bool classification, double risk, double stdError)
        : fpRoot(std::move(root)), fpSettings(std::move(settings)), fClassification(classification),
          fRisk(risk), fStdError(stdError) {}

    const tree_800::Node* GetRoot() const override { return fpRoot.get(); }
    tree_800::NodeImp* GetRootToChange() { return fpRoot.get(); }
    const tree_800::Node* GetNode(int id) const override {
        tree_800::PrefixNodeIterator nodes(fpRoot.get());
        while (nodes.HasMore() == 0) {
            const tree_800::Node* node = nodes.Next();
            if (node != nullptr && static_cast<int>(node->GetId()) == id) return node;
        }
        return nullptr;
    }
    bool HasClassificationTree() const override { return fClassification; }
    tree_800::AlgSettings* GetAlgSettings() const override { return fpSettings->Clone(); }
    const AkTree_800::AkVersionImp* GetVersion() const override {
        static const AkTree_800::AkVersionImp kVersion(1, 0, 0, 1, "hand-built tree");
        return &kVersion;
    }
    AkTree_800::AkStatus GetGains(const tree_800::GainsSettings&, tree_800::Gains*) const override {
        if (fpRoot == nullptr) return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kGainsNoTree, false);
        return AkTree_800::AkStatus();
    }
    AkTree_800::AkStatus GetTreeStatistics(tree_800::ValidationType type, tree_800::TreeStatistics* stats) const override {
        if (fpRoot == nullptr) return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kNoTree, false);
        if (stats != nullptr) *stats = tree_800::TreeStatisticsImp(fpRoot.get(), fRisk, fStdError, type);
        return AkTree_800::AkStatus();
    }

private:
    std::unique_ptr<tree_800::NodeImp> fpRoot;
    std::unique_ptr<tree_800::AlgSettings> fpSettings;
    bool fClassification;
    double fRisk;
    double fStdError;
};

// A tree and the metadata of its fields.
struct TreeFixture {
    std::unique_ptr<mdt_800::ModelMetadata> meta;
    std::unique_ptr<HandTree> tree;
};

namespace detail {

inline mdt_800::DiscreteValues ValueList(const std::vector<mdt_800::Variant>& values) {
    mdt_800::DiscreteValues list;
    for (const mdt_800::Variant& v : values) list.AddItem(mdt_800::EncodingItem(v, false));
    return list;
}

inline void Label(mdt_800::Variable& v, const mdt_800::Variant& value, const char* label) {
    mdt_800::Value labelled(value);
    labelled.SetLabel(label);
    v.AddValue(labelled);
}

// The map encoder of a list of categories, codes 0, 1, ... in list order.
inline mdt_800::MapEncoder Categories(const std::vector<mdt_800::Variant>& values,
                                      const mdt_800::MissingValues* missing = nullptr) {
    mdt_800::MapEncoder map(missing);
    for (const mdt_800::Variant& v : values) map.AddMapping(v);
    return map;
}

inline mdt_800::Variable Region() {
    mdt_800::Variable region("region");
    region.SetLabel("Sales region");
    region.SetMeasurementLevel(global_800::kNominal);
    region.SetStorageType(global_800::kStringStorage);
    mdt_800::MissingValues missing;
    missing.AddEncodingSet(ValueList({mdt_800::Variant("?")}));
    mdt_800::MapEncoder map = Categories({"N", "S", "E", "W"}, &missing);
    map.AddMapping(mdt_800::Variant("?"));
    region.SetEncoding(&map);
    Label(region, "N", "North");
    Label(region, "S", "South");
    return region;
}

inline mdt_800::Variable Age() {
    mdt_800::Variable age("age");
    age.SetMeasurementLevel(global_800::kContinuous);
    age.SetIsIntegerVariabel(true);
    mdt_800::MissingValues missing;
    missing.AddEncodingSet(ValueList({mdt_800::Variant(-1.0)}));
    const mdt_800::ContinuousEncoder continuous(missing);
    age.SetEncoding(&continuous);
    return age;
}

inline mdt_800::Variable Grade() {
    mdt_800::Variable grade("grade");
    grade.SetMeasurementLevel(global_800::kOrdinal);
    grade.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder map = Categories({"A", "B", "C"});
    grade.SetEncoding(&map);
    return grade;
}

inline tree_800::ClsInfoImp* Classes(double bad, double good, int prediction, bool probabilities) {
    tree_800::ClsInfoImp* info = new tree_800::ClsInfoImp(2);
    info->SetClassCount(0, bad);
    info->SetClassCount(1, good);
    info->SetPrediction(prediction);
    if (probabilities) {
        info->SetClassProbability(0, (bad + 1) / (bad + good + 2));
        info->SetClassProbability(1, (good + 1) / (bad + good + 2));
    }
    return info;
}

// A node with its id, sizes and class counts of both samples (test sample a third of the
// learning sample).
inline tree_800::NodeImp* ClassNode(unsigned id, double bad, double good, bool leaf) {
    tree_800::NodeImp* node = new tree_800::NodeImp();
    node->SetId(id);
    node->SetNodeSize(tree_800::kLearningSample, bad + good, bad + good);
    node->SetNodeSize(tree_800::kTestSample, (bad + good) / 3, (bad + good) / 3);
    const int prediction = good > bad ? 1 : 0;
    node->SetClsInfo(tree_800::kLearningSample, Classes(bad, good, prediction, leaf));
    node->SetClsInfo(tree_800::kTestSample, Classes(bad / 3, good / 3, prediction, false));
    return node;
}

inline tree_800::RegInfoImp* Regression(double count, double mean, double stdDev, std::vector<double> bins) {
    tree_800::RegInfoImp* info = new tree_800::RegInfoImp();
    info->SetCount(count);
    info->SetMean(mean);
    if (stdDev >= 0) info->SetStatistic(tree_800::RegInfoImp::kStdDev, stdDev);
    info->SetBins(std::move(bins));
    return info;
}

inline tree_800::NodeImp* RegressionNode(unsigned id, double count, double mean, double stdDev) {
    tree_800::NodeImp* node = new tree_800::NodeImp();
    node->SetId(id);
    node->SetNodeSize(tree_800::kLearningSample, count, count);
    node->SetNodeSize(tree_800::kTestSample, count / 2, count / 2);
    node->SetRegInfo(tree_800::kLearningSample, Regression(count, mean, stdDev, {count / 2, count / 2}));
    node->SetRegInfo(tree_800::kTestSample, Regression(count / 2, mean + 1, stdDev, {count / 2}));
    return node;
}

template <class Settings>
std::unique_ptr<tree_800::AlgSettings> SettingsOf(const mdt_800::ModelMetadata& meta) {
    std::unique_ptr<tree_800::AlgSettings> settings = std::make_unique<Settings>();
    meta.Populate(&settings->GetCoreSettings());
    return settings;
}

} // namespace detail

inline std::unique_ptr<mdt_800::ModelMetadata> ClassificationMetadata() {
    using mdt_800::Variant;
    mdt_800::Variable risk("risk");
    risk.SetLabel("Credit risk");
    risk.SetMeasurementLevel(global_800::kNominal);
    risk.SetStorageType(global_800::kStringStorage);
    risk.SetIsFlag(true);
    risk.SetFlagTrueValueIndex(1);
    const mdt_800::MapEncoder riskMap = detail::Categories({"bad", "good"});
    risk.SetEncoding(&riskMap);
    detail::Label(risk, "bad", "Bad");
    detail::Label(risk, "good", "Good");

    auto meta = std::make_unique<mdt_800::ModelMetadata>(risk);
    meta->AddPredictor(detail::Region());
    meta->AddPredictor(detail::Age());
    meta->AddPredictor(detail::Grade());

    mdt_800::Variable income("income");
    mdt_800::MissingValues incomeMissing;
    incomeMissing.AddEncodingSet(mdt_800::Interval(mdt_800::EncodingItem(Variant(99999.0), true),
                                                   mdt_800::EncodingItem(mdt_800::EncodingItem::PlusInfinity(), false)));
    const mdt_800::BinEncoder incomeBins(mdt_800::CutPoints(std::vector<double>{1000, 2000, 5000}), &incomeMissing);
    income.SetEncoding(&incomeBins);
    meta->AddPredictor(income);

    mdt_800::Variable opened("opened");
    opened.SetIsDate(true);
    opened.SetIsStandardDate(true);
    meta->AddPredictor(opened);

    meta->SetFreqWeight(mdt_800::Variable("w"));
    return meta;
}

inline TreeFixture ClassificationFixture() {
    const double inf = std::numeric_limits<double>::infinity();
    TreeFixture f;
    f.meta = ClassificationMetadata();
    auto root = std::unique_ptr<tree_800::NodeImp>(detail::ClassNode(0, 60, 40, false));

    tree_800::NSplitRule* split = new tree_800::NSplitRule(0, 3);
    split->SetCatMapping(0, 0);
    split->SetCatMapping(1, 0);
    split->SetCatMapping(2, 1);
    split->SetCatMapping(3, 2);
    split->SetMissingValueMapping(1);
    split->SetStatistic(tree_800::kImprovement, 0.0125);
    split->SetStatistic(tree_800::kChiSquare, 12.5);
    split->SetStatistic(tree_800::kPValue, 0.002);
    split->SetStatistic(tree_800::kAdjustedPValue, 0.006);
    split->SetStatistic(tree_800::kDF1, 2);
    split->SetStatistic(tree_800::kAssociation, 0.25);
    root->AddCompetitor(split);
    tree_800::OSplitRule* unchosen = new tree_800::OSplitRule(3, 1.0);
    unchosen->SetStatistic(tree_800::kImprovement, 0.01);
    root->AddCompetitor(unchosen);
    root->AddSurrogate(new tree_800::OSplitRule(1, 40.0));
    tree_800::OSplitRule* gradeSurrogate = new tree_800::OSplitRule(2, 0.0);
    gradeSurrogate->SetReverse(true);
    gradeSurrogate->SetMissingValueMapping(1);
    root->AddSurrogate(gradeSurrogate);

    tree_800::NodeImp* left = detail::ClassNode(1, 20, 30, false);
    tree_800::NodeImp* middle = detail::ClassNode(2, 30, 5, false);
    tree_800::NodeImp* right = detail::ClassNode(3, 10, 5, true);
    root->AddChild(left);
    root->AddChild(middle);
    root->AddChild(right);

    tree_800::OSplitRule* ageSplit = new tree_800::OSplitRule(1, 40.0);
    ageSplit->SetReverse(true);
    ageSplit->SetMissingValueMapping(0);
    ageSplit->SetStatistic(tree_800::kImprovement, 0.004);
    ageSplit->SetStatistic(tree_800::kFStatistic, inf);
    ageSplit->SetStatistic(tree_800::kLeveneF, inf);
    ageSplit->SetStatistic(tree_800::kDF2, 48);
    left->AddCompetitor(ageSplit);
    left->AddChild(detail::ClassNode(4, 5, 25, true));
    left->AddChild(detail::ClassNode(5, 15, 5, true));

    tree_800::OSplitRule* gradeSplit = new tree_800::OSplitRule(2, 1.0);
    gradeSplit->SetStatistic(tree_800::kImprovement, 0.002);
    middle->AddCompetitor(gradeSplit);
    middle->AddChild(detail::ClassNode(6, 25, 1, true));
    middle->AddChild(detail::ClassNode(7, 5, 4, true));

    tree_800::PredictorImp* ageRange = new tree_800::PredictorImp();
    ageRange->SetRange(18, 80);
    root->SetPredictor(1, ageRange);
    tree_800::PredictorImp* incomeRange = new tree_800::PredictorImp();
    incomeRange->SetRange(0, 3);
    root->SetPredictor(3, incomeRange);

    f.tree = std::make_unique<HandTree>(std::move(root), detail::SettingsOf<tree_800::CCartSettings>(*f.meta),
                                        true, 0.3, 0.045);
    return f;
}

inline TreeFixture RegressionFixture() {
    mdt_800::Variable amount("amount");
    amount.SetLabel("Loan amount");
    auto meta = std::make_unique<mdt_800::ModelMetadata>(amount);
    meta->AddPredictor(detail::Grade());
    meta->AddPredictor(detail::Age());
    meta->AddPredictor(detail::Region());
    meta->SetCaseWeight(mdt_800::Variable("cw"));

    auto root = std::unique_ptr<tree_800::NodeImp>(detail::RegressionNode(0, 80, 1500.5, 300.25));
    tree_800::OSplitRule* ageSplit = new tree_800::OSplitRule(1, 30.0);
    ageSplit->SetMissingValueMapping(1);
    ageSplit->SetStatistic(tree_800::kImprovement, 1234.5);
    root->AddCompetitor(ageSplit);
    tree_800::NodeImp* young = detail::RegressionNode(1, 50, 1200, 250);
    root->AddChild(young);
    root->AddChild(detail::RegressionNode(2, 30, 2000, 100));
    tree_800::NSplitRule* regionSplit = new tree_800::NSplitRule(2, 2);
    regionSplit->SetCatMapping(0, 0);
    regionSplit->SetCatMapping(1, 1);
    regionSplit->SetCatMapping(2, 1);
    regionSplit->SetCatMapping(3, 1);
    young->AddCompetitor(regionSplit);
    young->AddChild(detail::RegressionNode(3, 20, 1000, 50));
    young->AddChild(detail::RegressionNode(4, 30, 1333.25, -1));  // no standard deviation

    TreeFixture f;
    f.tree = std::make_unique<HandTree>(std::move(root), detail::SettingsOf<tree_800::RCartSettings>(*meta), false,
                                        4500.75, 600.5);
    f.meta = std::move(meta);
    return f;
}

inline TreeFixture RootOnlyFixture() {
    TreeFixture f;
    f.meta = ClassificationMetadata();
    auto root = std::unique_ptr<tree_800::NodeImp>(detail::ClassNode(0, 60, 40, true));
    f.tree = std::make_unique<HandTree>(std::move(root), detail::SettingsOf<tree_800::CCartSettings>(*f.meta),
                                        true, 0.4, 0.049);
    return f;
}

inline TreeFixture NoRootFixture() {
    TreeFixture f;
    f.meta = ClassificationMetadata();
    f.tree = std::make_unique<HandTree>(nullptr, detail::SettingsOf<tree_800::CCartSettings>(*f.meta), true, 0, 0);
    return f;
}

} // namespace treetest

#endif
