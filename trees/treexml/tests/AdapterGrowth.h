#ifndef TREEXML_TESTS_ADAPTERGROWTH_H
#define TREEXML_TESTS_ADAPTERGROWTH_H

// A tree grown from host records through the tree input adapter in a private scratch folder.
#include "AdapterFixture.h"
#include "TreeFixture.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"

#include "treeinput/TreeInputAdapter.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variant.h"
#include "treesettings/AlgSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace treexmltest {

using HostRecords = std::vector<std::vector<mdt_800::Variant>>;

struct AdapterTree {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    std::unique_ptr<VariantRecordSource> host;  // read while the tree grows when no pass runs
    std::unique_ptr<tia::TreeInputAdapter> adapter;
    tree_800::TreeAlgorithm* tree = nullptr;
};

// Grows the tree of the records (target, predictors, then the weights) under the algorithm:
// `configure` sets the adapter's settings and requests before the records are read.
inline void GrowThroughAdapter(AdapterTree& t, const mdt_800::ModelMetadata& metadata, tree_800::AlgorithmType type,
                               const HostRecords& records,
                               const std::function<void(tia::TreeInputAdapter&)>& configure) {
    t.env.SetCPTempDirectory(t.dir.Path().c_str());
    t.adapter.reset(tia::TreeInputAdapterFactory::CreateTreeInputAdapter(metadata, type, &t.env));
    ASSERT_NE(t.adapter, nullptr);
    ASSERT_EQ(t.adapter->CreateAlgSettings(), AkTree_800::AkStatus());
    configure(*t.adapter);
    t.host = std::make_unique<VariantRecordSource>(records);
    ASSERT_EQ(t.adapter->CreateTreeAlgorithm(*t.host, nullptr), AkTree_800::AkStatus());
    t.tree = t.adapter->GetTreeAlgorithm();
    ASSERT_NE(t.tree, nullptr);
    ASSERT_TRUE(t.tree->CreateRoot().IsOK());
    ASSERT_TRUE(t.tree->Grow(nullptr).IsOK());
    ASSERT_GT(t.tree->GetRoot()->GetNumChildren(), 0u);
}

// A grown tree borrowed from its grower, as the writers take it.
struct Borrowed : treetest::HandTree {
    explicit Borrowed(const tree_800::TreeAlgorithmBase& t)
        : HandTree(nullptr, std::unique_ptr<tree_800::AlgSettings>(t.GetAlgSettings()), t.HasClassificationTree(), 0, 0),
          fTree(t) {}
    const tree_800::Node* GetRoot() const override { return fTree.GetRoot(); }
    AkTree_800::AkStatus GetTreeStatistics(tree_800::ValidationType type, tree_800::TreeStatistics* s) const override {
        return fTree.GetTreeStatistics(type, s);
    }
    const tree_800::TreeAlgorithmBase& fTree;
};

inline treetest::TreeFixture BorrowedFixture(const tree_800::TreeAlgorithmBase& tree,
                                             std::unique_ptr<mdt_800::ModelMetadata> meta) {
    treetest::TreeFixture f;
    f.meta = std::move(meta);
    f.tree = std::make_unique<Borrowed>(tree);
    return f;
}

// testdata/car_test_frame.csv: Price (continuous) on Country and Type (nominal texts) and four
// numbers, in the file's column order.
inline mdt_800::ModelMetadata CarsMetadata() {
    mdt_800::ModelMetadata m(tiatest::Field("Price", global_800::kContinuous));
    m.AddPredictor(tiatest::Field("Country", global_800::kNominal, true));
    m.AddPredictor(tiatest::Field("Mileage", global_800::kContinuous));
    m.AddPredictor(tiatest::Field("Type", global_800::kNominal, true));
    for (const char* name : {"Weight", "Disp.", "HP"}) m.AddPredictor(tiatest::Field(name, global_800::kContinuous));
    return m;
}

// The columns of testdata/car_test_frame.csv that hold texts.
inline std::vector<bool> CarsTextColumns() { return {false, true, false, true, false, false, false}; }

} // namespace treexmltest

#endif
