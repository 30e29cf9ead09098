#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"
#include "VectorTreeRecords.h"
#include "questgrow/QuestTreeAlgorithm.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/TreeInputAdapterImp.h"
#include "treesettings/NodeImp.h"
#include "treesettings/TreeStatistics.h"

using AkTree_800::AkStatus;
using mdt_800::Variant;
using tiatest::Field;

namespace {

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
void ExpectSameTree(const tree_800::NodeImp* a, const tree_800::NodeImp* b, const std::string& path = "r") {
    ASSERT_NE(a, nullptr) << path;
    ASSERT_NE(b, nullptr) << path;
    EXPECT_EQ(a->GetNodeSize(tree_800::kLearningSample), b->GetNodeSize(tree_800::kLearningSample)) << path;
    const tree_800::ClsInfoImp* ca = a->GetClsInfo(tree_800::kLearningSample);
    const tree_800::ClsInfoImp* cb = b->GetClsInfo(tree_800::kLearningSample);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ca->GetClassCount(c), cb->GetClassCount(c)) << path;
    ASSERT_EQ(a->GetNumChildren(), b->GetNumChildren()) << path;
    for (unsigned i = 0; i < a->GetNumChildren(); ++i) {
        ExpectSameTree(a->GetChild(i), b->GetChild(i), path + "." + std::to_string(i));
    }
}

TEST(Growth, QuestOnIrisThroughTheAdapterIsTheTreeOfTheCodes) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    std::unique_ptr<tia::TreeInputAdapter> adapter(
        tia::TreeInputAdapterFactory::CreateTreeInputAdapter(IrisMetadata(), tree_800::kQuest, &env));
    // No pass runs (the target's map grows while the grower reads): the host tells the number of
    // classes.
    ASSERT_EQ(adapter->CreateAlgSettings(), AkStatus());
    adapter->GetAlgSettings()->GetCoreSettings().GetTargetSettings()->SetNumValues(3);
    VariantRecordSource host(IrisRecords());
    ASSERT_EQ(adapter->CreateTreeAlgorithm(host, nullptr), AkStatus());
    tree_800::TreeAlgorithm* viaAdapter = adapter->GetTreeAlgorithm();
    ASSERT_TRUE(viaAdapter->CreateRoot().IsOK());
    ASSERT_TRUE(viaAdapter->Grow(nullptr).IsOK());

    VectorTreeRecords coded(Coded(host.Rows()));
    std::unique_ptr<tree_800::TreeAlgorithm> direct(
        quest_800::AlgorithmFactory::CreateTree(*adapter->GetAlgSettings(), coded, nullptr, &env));
    ASSERT_NE(direct, nullptr);
    ASSERT_TRUE(direct->CreateRoot().IsOK());
    ASSERT_TRUE(direct->Grow(nullptr).IsOK());
    ASSERT_GT(direct->GetRoot()->GetNumChildren(), 0u);
    ExpectSameTree(static_cast<const tree_800::NodeImp*>(viaAdapter->GetRoot()),
                   static_cast<const tree_800::NodeImp*>(direct->GetRoot()));
    // The writers decode the codes through the adapter's metadata.
    const mdt_800::Encoder* species = adapter->GetMetadata().GetTarget().GetEncoding();
    ASSERT_NE(species, nullptr);
    EXPECT_EQ(species->Encode(Variant("virginica")), 2);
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
    for (std::size_t i = 0; i < all.size(); ++i) (i % 50 < 17 ? test : train).push_back(all[i]);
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
    VariantRecordSource held(test);
    ASSERT_EQ(adapter->DoTestSampleValidation(&held), AkStatus());
    tree_800::TreeStatistics stats;
    ASSERT_EQ(tree->GetTreeStatistics(tree_800::kValidationTestSample, &stats), AkStatus());

    // The test records encoded by the adapter's final encoders, as the writers would.
    const mdt_800::ModelMetadata& m = adapter->GetMetadata();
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
    ASSERT_EQ(test.size(), 51u);
    EXPECT_NEAR(stats.GetRisk(), static_cast<double>(wrong) / 51.0, 1e-12);
    // The cache went with the pass's reader only when the adapter goes.
    adapter.reset();
    EXPECT_TRUE(tiatest::Entries(dir.Path()).empty());
}

} // namespace
