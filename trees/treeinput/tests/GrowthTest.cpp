#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"
#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "questgrow/QuestTreeAlgorithm.h"
#include "treemeta/BinEncoder.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/TreeInputAdapterImp.h"
#include "treesettings/NodeImp.h"
#include "treesettings/TreeStatistics.h"

namespace growth_test {

using AkTree_800::AkStatus;
using mdt_800::Variant;
using tiatest::Field;

mdt_800::ModelMetadata IrisMetadata() {
    mdt_800::ModelMetadata m(Field("Species", global_800::kNominal, true));
    for (const char* name : {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}) {
        m.AddPredictor(Field(name, global_800::kContinuous));
    }
    return m;
}

std::vector<std::vector<Variant>> IrisRecords() {
    return tiatest::ReadRecords(std::string(AK_TESTDATA_DIR) + "/iris.csv", {false, false, false, false, true},
                                {4, 0, 1, 2, 3});
}

// The host records as the grower reads them: the species by first appearance, the rest as numbers.
std::vector<std::vector<double>> Coded(const std::vector<std::vector<Variant>>& records) {
    std::map<std::string, double> codes;
    std::vector<std::vector<double>> rows;
    for (const auto& r : records) {
        std::vector<double> row = {codes.emplace(r[0], static_cast<double>(codes.size())).first->second};
        for (std::size_t i = 1; i < r.size(); ++i) row.push_back(static_cast<double>(r[i]));
        rows.push_back(row);
    }
    return rows;
}

// Node by node in prefix order: size, class counts, split predictor, number of children.
void ExpectSameTree(const tree_800::NodeImp* a, const tree_800::NodeImp* b, int classes, const std::string& path = "r") {
    ASSERT_NE(a, nullptr) << path;
    ASSERT_NE(b, nullptr) << path;
    EXPECT_EQ(a->GetNodeSize(tree_800::kLearningSample), b->GetNodeSize(tree_800::kLearningSample)) << path;
    const tree_800::ClsInfoImp* ca = a->GetClsInfo(tree_800::kLearningSample);
    const tree_800::ClsInfoImp* cb = b->GetClsInfo(tree_800::kLearningSample);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    for (int c = 0; c < classes; ++c) EXPECT_EQ(ca->GetClassCount(c), cb->GetClassCount(c)) << path;
    ASSERT_EQ(a->GetNumChildren(), b->GetNumChildren()) << path;
    for (unsigned i = 0; i < a->GetNumChildren(); ++i) {
        ExpectSameTree(a->GetChild(i), b->GetChild(i), classes, path + "." + std::to_string(i));
    }
}

// Stopping sizes for samples of around a hundred records (the defaults, 100 and 50, stop
// kyphosis's 81 records and iris's 99 training records at the root).
void SmallStops(tree_800::AlgSettings& settings) {
    settings.GetStopRule().SetMinParentSize(20);
    settings.GetStopRule().SetMinChildSize(7);
}

mdt_800::ModelMetadata KyphosisMetadata() {
    mdt_800::ModelMetadata m(Field("Kyphosis", global_800::kNominal, true));
    for (const char* name : {"Age", "Number", "Start"}) m.AddPredictor(Field(name, global_800::kContinuous));
    return m;
}

using DirectGrower = tree_800::TreeAlgorithm* (*)(const tree_800::AlgSettings&,
                                                   AkTree_800::AIterator<AkTree_800::TRecord<double>>&,
                                                   AkTree_800::AIterator<AkTree_800::TRecord<double>>*,
                                                   const AkTree_800::EnvironmentSettings*);

template <class Factory>
tree_800::TreeAlgorithm* GrowDirectly(const tree_800::AlgSettings& settings,
                                      AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                      AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                      const AkTree_800::EnvironmentSettings* env) {
    return Factory::CreateTree(settings, records, testRecords, env);
}

// Continuous predictors and a string target under a grower that bins nothing: no pass runs (the
// target's map grows while the grower reads the host, so the host tells the number of classes),
// and the tree is the one the grower builds from the codes of first appearance directly.
TEST(Growth, AdapterTreeIsTheTreeOfTheCodes) {
    struct Case {
        const char* what;
        mdt_800::ModelMetadata metadata;
        tree_800::AlgorithmType type;
        std::vector<std::vector<Variant>> records;
        int classes;
        DirectGrower direct;
        const char* lastClass;
    };
    const std::vector<Case> cases = {
        {"QUEST on iris", IrisMetadata(), tree_800::kQuest, IrisRecords(), 3,
         &GrowDirectly<quest_800::AlgorithmFactory>, "virginica"},
        {"C&RT on kyphosis", KyphosisMetadata(), tree_800::kCartClassification,
         tiatest::ReadRecords(std::string(AK_TESTDATA_DIR) + "/kyphosis.csv", {true, false, false, false}, {0, 1, 2, 3}),
         2, &GrowDirectly<cart_800::AlgorithmFactory>, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeScratchDir dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.Path().c_str());
        std::unique_ptr<tia::TreeInputAdapter> adapter(
            tia::TreeInputAdapterFactory::CreateTreeInputAdapter(c.metadata, c.type, &env));
        ASSERT_EQ(adapter->CreateAlgSettings(), AkStatus());
        adapter->GetAlgSettings()->GetCoreSettings().GetTargetSettings()->SetNumValues(c.classes);
        SmallStops(*adapter->GetAlgSettings());
        VariantRecordSource host(c.records);
        ASSERT_EQ(adapter->CreateTreeAlgorithm(host, nullptr), AkStatus());
        tree_800::TreeAlgorithm* viaAdapter = adapter->GetTreeAlgorithm();
        ASSERT_TRUE(viaAdapter->CreateRoot().IsOK());
        ASSERT_TRUE(viaAdapter->Grow(nullptr).IsOK());

        VectorTreeRecords coded(Coded(host.Rows()));
        std::unique_ptr<tree_800::TreeAlgorithm> direct(c.direct(*adapter->GetAlgSettings(), coded, nullptr, &env));
        ASSERT_NE(direct, nullptr);
        ASSERT_TRUE(direct->CreateRoot().IsOK());
        ASSERT_TRUE(direct->Grow(nullptr).IsOK());
        ASSERT_GT(direct->GetRoot()->GetNumChildren(), 0u);
        ExpectSameTree(static_cast<const tree_800::NodeImp*>(viaAdapter->GetRoot()),
                       static_cast<const tree_800::NodeImp*>(direct->GetRoot()), c.classes);
        // The writers decode the codes through the adapter's metadata.
        const mdt_800::Encoder* target = adapter->GetMetadata().GetTarget().GetEncoding();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Encode(Variant(std::string(c.lastClass))), c.classes - 1);
    }
}

// Validates the grown tree on the held-out host records and expects the test-sample risk to be
// the misclassified share of those records, counted from the terminal nodes they fall into once
// encoded by the adapter's final encoders, as the writers would encode them.
void ExpectTestRiskIsMisclassifiedShare(tia::TreeInputAdapter& adapter, const std::vector<std::vector<Variant>>& test) {
    tree_800::TreeAlgorithm* tree = adapter.GetTreeAlgorithm();
    VariantRecordSource held(test);
    ASSERT_EQ(adapter.DoTestSampleValidation(&held), AkStatus());
    tree_800::TreeStatistics stats;
    ASSERT_EQ(tree->GetTreeStatistics(tree_800::kValidationTestSample, &stats), AkStatus());

    const mdt_800::ModelMetadata& m = adapter.GetMetadata();
    std::vector<const mdt_800::Variable*> columns = {&m.GetTarget()};
    for (const auto& p : m.GetPredictors()) columns.push_back(&p);
    const auto* root = static_cast<const tree_800::NodeImp*>(tree->GetRoot());
    int wrong = 0;
    for (const auto& r : test) {
        std::vector<double> coded;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const mdt_800::Encoder* e = columns[c]->GetEncoding();
            coded.push_back(e != nullptr ? e->Encode(r[c]) : static_cast<double>(r[c]));
        }
        const tree_800::NodeImp* leaf = root->DropObservationThroughTree(coded.data() + 1);
        ASSERT_NE(leaf, nullptr);
        wrong += leaf->GetClsInfo(tree_800::kLearningSample)->GetPrediction() != coded[0] ? 1 : 0;
    }
    EXPECT_NEAR(stats.GetRisk(), static_cast<double>(wrong) / static_cast<double>(test.size()), 1e-12);
}

// Two thirds of every iris class for training, the rest (51 records) held out: with equal shares
// of the classes in both samples the test-sample risk is the plain misclassified share.
void SplitIris(const std::vector<std::vector<Variant>>& all, std::vector<std::vector<Variant>>& train,
               std::vector<std::vector<Variant>>& test) {
    for (std::size_t i = 0; i < all.size(); ++i) (i % 50 < 17 ? test : train).push_back(all[i]);
    ASSERT_EQ(test.size(), 51u);
}

// Trained on two thirds of every class, validated on the held-out third (host records): with
// equal shares of the classes in both samples, the test-sample risk is the misclassified share of
// the test records, counted from the terminal nodes they fall into. An ordinal predictor (the
// whole part of Sepal.Length) makes the adapter run its pass and learn the classes itself.
TEST(Growth, QuestTestSampleRiskIsTheMisclassifiedShare) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    std::vector<std::vector<Variant>> all = IrisRecords();
    for (auto& r : all) r.emplace_back(static_cast<double>(static_cast<long>(static_cast<double>(r[1]))));
    mdt_800::ModelMetadata metadata = IrisMetadata();
    metadata.AddPredictor(Field("Band", global_800::kOrdinal));
    std::vector<std::vector<Variant>> train, test;
    SplitIris(all, train, test);
    std::unique_ptr<tia::TreeInputAdapter> adapter(
        tia::TreeInputAdapterFactory::CreateTreeInputAdapter(metadata, tree_800::kQuest, &env));
    ASSERT_EQ(adapter->CreateAlgSettings(), AkStatus());
    adapter->GetAlgSettings()->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    VariantRecordSource host(train);
    ASSERT_EQ(adapter->CreateTreeAlgorithm(host, nullptr), AkStatus());
    EXPECT_EQ(adapter->GetAlgSettings()->GetCoreSettings().GetTargetSettings()->GetNumValues(), 3);
    // The predictors' missing codes come from their final encoders: -1 for the sorted map.
    const tree_800::CoreSettings& core = adapter->GetAlgSettings()->GetCoreSettings();
    EXPECT_EQ(core.GetPredictorSettings(4)->GetMissingValueCode(), -1);
    EXPECT_EQ(core.GetPredictorSettings(0)->GetMissingValueCode(), systemMissingValue());
    tree_800::TreeAlgorithm* tree = adapter->GetTreeAlgorithm();
    ASSERT_TRUE(tree->CreateRoot().IsOK());
    ASSERT_TRUE(tree->Grow(nullptr).IsOK());
    ExpectTestRiskIsMisclassifiedShare(*adapter, test);
    // The cache went with the pass's reader only when the adapter goes.
    adapter.reset();
    EXPECT_TRUE(tiatest::Entries(dir.Path()).empty());
}

// CHAID bins the continuous predictors in the adapter's pass, which also learns the classes; the
// test records go through the final bin encoders.
TEST(Growth, ChaidTestSampleRiskIsTheMisclassifiedShare) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    std::vector<std::vector<Variant>> train, test;
    SplitIris(IrisRecords(), train, test);
    std::unique_ptr<tia::TreeInputAdapter> adapter(
        tia::TreeInputAdapterFactory::CreateTreeInputAdapter(IrisMetadata(), tree_800::kChaidClassification, &env));
    ASSERT_EQ(adapter->CreateAlgSettings(), AkStatus());
    adapter->GetAlgSettings()->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    SmallStops(*adapter->GetAlgSettings());
    VariantRecordSource host(train);
    ASSERT_EQ(adapter->CreateTreeAlgorithm(host, nullptr), AkStatus());
    EXPECT_EQ(adapter->GetAlgSettings()->GetCoreSettings().GetTargetSettings()->GetNumValues(), 3);
    for (const auto& p : adapter->GetMetadata().GetPredictors()) {
        EXPECT_NE(dynamic_cast<const mdt_800::BinEncoder*>(p.GetEncoding()), nullptr) << p.GetName();
    }
    tree_800::TreeAlgorithm* tree = adapter->GetTreeAlgorithm();
    ASSERT_TRUE(tree->CreateRoot().IsOK());
    ASSERT_TRUE(tree->Grow(nullptr).IsOK());
    ASSERT_GT(tree->GetRoot()->GetNumChildren(), 0u);
    ExpectTestRiskIsMisclassifiedShare(*adapter, test);
    adapter.reset();
    EXPECT_TRUE(tiatest::Entries(dir.Path()).empty());
}

}  // namespace growth_test
