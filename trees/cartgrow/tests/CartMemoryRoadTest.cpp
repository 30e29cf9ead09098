#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "treecache/NodeDataSource.h"
#include "treecache/TreeDump.h"
#include "treecommon/SystemMissing.h"
#include "treesettings/NodeImp.h"

// The same trees whether the tree cache holds its views in memory (a split partitions each
// view's rows among the children in place) or in files, on data made to find the places where
// the two could part: fractional case weights (the sums depend on the order of the records),
// frequency weights, missing values handled by surrogates, tied values, nominal, ordinal and
// continuous predictors; cross-validation (the root keeps its records after its split) and a
// branch removed and grown again (the leaves' rows merged back).
namespace cart_memory_road_test {

constexpr double kMissing = -1;

struct RoadCase {
    const char* name;
    int classes;  // 0: a scale target
    bool caseWeights;
    int folds;  // 0: no cross-validation
    int minChild;
    // Enough records that a pass over a view in memory goes in several blocks of rows.
    int records = 600;
    // Without weights the sorted views of a classification tree keep packed rows.
    bool freqWeights = true;
    // A scale target rounded to whole numbers: its sorted views keep packed rows too, read by
    // the regression search row by row.
    bool wholeTargets = false;
    // Without surrogates the views in memory are read by the root a block of records at a
    // time while they load (with surrogates the full view takes every record as it comes).
    int surrogates = 5;
};

// c.records records (600 by default): target, 3 continuous predictors (rounded to a tenth:
// ties), an ordinal one of 5 levels and 2 nominal ones of 4 and 7 categories, about 1 value in
// 8 missing; then the frequency weight (1 to 3; left out when c.freqWeights is false) and a
// case weight (0.05 to 2, not a binary fraction).
std::vector<std::vector<double>> Rows(const RoadCase& c) {
    std::mt19937_64 rng(20261218u + static_cast<unsigned>(c.classes));
    auto unit = [&rng]() { return static_cast<double>(rng() >> 11) / 9007199254740992.0; };
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < c.records; ++i) {
        std::vector<double> r(1 + 6);
        for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(1 + j)] = std::round((unit() * 4 - 2) * 10) / 10;
        r[4] = std::floor(unit() * 5);
        r[5] = std::floor(unit() * 4);
        r[6] = std::floor(unit() * 7);
        const double signal = r[1] + (r[5] == 2 ? 1.5 : 0) - 0.4 * r[4] + (r[6] < 3 ? 0.8 : -0.3) + unit();
        for (int j = 1; j <= 6; ++j) {
            if (unit() < 0.125) r[static_cast<std::size_t>(j)] = kMissing;
        }
        if (c.classes > 0) {
            r[0] = std::min<double>(c.classes - 1, std::floor(std::max(0.0, signal + 2) * c.classes / 6));
        } else {
            r[0] = signal * 3 + unit();
            if (c.wholeTargets) r[0] = std::round(r[0] * 10) + 0.0;  // + 0: no -0, which stays unpacked
        }
        if (c.freqWeights) r.push_back(1 + std::floor(unit() * 3));
        if (c.caseWeights) r.push_back(0.05 + std::round(unit() * 1950) / 1000);
        rows.push_back(r);
    }
    return rows;
}

std::unique_ptr<tree_800::AlgSettings> Settings(const RoadCase& c) {
    std::unique_ptr<tree_800::CartSettings> s;
    if (c.classes > 0) {
        s = std::make_unique<tree_800::CCartSettings>();
    } else {
        s = std::make_unique<tree_800::RCartSettings>();
    }
    tree_800::CoreSettings& core = s->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(c.classes > 0 ? global_800::kNominal : global_800::kContinuous);
    core.GetTargetSettings()->SetMissingValueCode(-1e300);
    if (c.classes > 0) core.GetTargetSettings()->SetNumValues(c.classes);
    const global_800::MeasurementLevel levels[] = {global_800::kContinuous, global_800::kContinuous, global_800::kContinuous,
                                               global_800::kOrdinal,    global_800::kNominal,    global_800::kNominal};
    for (global_800::MeasurementLevel level : levels) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMissingValueCode(kMissing);
        v->SetMeasureLevel(level);
    }
    core.SetFreqWeightFlag(c.freqWeights);
    core.SetCaseWeightFlag(c.caseWeights);
    s->SetMaxSurrogates(c.surrogates);
    s->SetMaxCompetitors(5);
    tree_800::StopRule& stop = s->GetStopRule();
    stop.SetMaxDepth(6);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(c.minChild);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    if (c.folds > 0) {
        s->GetValidationSpec().SetValidationType(tree_800::kValidationCross);
        s->GetValidationSpec().SetNumFolds(c.folds);
        s->GetValidationSpec().SetSeed(4321);
    }
    return s;
}

// What one road grew: the whole tree as text, every number to the last digit (nodes, tables,
// competitors, surrogates with their cut points, category groups and improvements), the
// cross-validated risk, and the tree again after the root's first child lost its branch and
// grew it anew.
struct Grown {
    bool inMemory = false;
    bool packed = false;  // a sorted view of the root holds packed rows
    std::string tree;
    double cvRisk = 0;
    std::string regrown;
};

std::string Text(const tree_800::TreeAlgorithmBase* tree) {
    std::ostringstream out;
    out.precision(17);
    VisitTree(tree, &out);
    return out.str();
}

// memory: the tree cache's memory limit (0: files; a limit the records pass moves them to
// files part way through the load).
Grown Grow(const RoadCase& c, long long memory) {
    Grown g;
    const long long old = skg_800::NodeDataSource::GetMemoryLimit();
    skg_800::NodeDataSource::SetMemoryLimit(memory);
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    VectorTreeRecords records(Rows(c));
    std::unique_ptr<tree_800::AlgSettings> settings = Settings(c);
    {
        std::unique_ptr<cart_800::CartTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(*settings, records, nullptr, &env));
        EXPECT_TRUE(tree);
        if (tree) {
            EXPECT_TRUE(tree->CreateRoot().IsOK());
            const skg_800::NodeDataSource* source = cart_800::CartTreeAlgorithm::GetCartNode(tree->GetRoot())->GetDataSource();
            g.inMemory = source != nullptr && source->IsInMemory();
            for (std::size_t v = 0; source != nullptr && v < source->GetNodeDataViews().size(); ++v) {
                const skg_800::MemoryView* view = source->GetMemoryView(static_cast<int>(v));
                if (view != nullptr && view->GetPackedRows() != nullptr) g.packed = true;
            }
            EXPECT_TRUE(tree->Grow(nullptr).IsOK());
            g.tree = Text(tree.get());
            if (c.folds > 0) {
                EXPECT_TRUE(tree->CrossValidation().IsOK());
                tree_800::TreeStatistics stats;
                EXPECT_TRUE(tree->GetTreeStatistics(tree_800::kValidationCross, &stats).IsOK());
                g.cvRisk = stats.GetRisk();
            }
            const tree_800::Node* first = tree->GetRoot()->GetNumChildren() > 0 ? tree->GetRoot()->GetChild(0) : nullptr;
            EXPECT_NE(first, nullptr);
            if (first != nullptr && first->GetNumChildren() > 0) {
                EXPECT_TRUE(tree->RemoveBranch(first).IsOK());
                EXPECT_TRUE(tree->Grow(first).IsOK());
                g.regrown = Text(tree.get());
            }
        }
    }
    skg_800::NodeDataSource::SetMemoryLimit(old);
    return g;
}

} // namespace cart_memory_road_test

TEST(CartMemoryRoad, SameTreesInMemoryAndInFiles) {
    using namespace cart_memory_road_test;
    const RoadCase cases[] = {
        {"3 classes, case weights", 3, true, 0, 1},
        {"5 classes, frequency weights only, child size 9", 5, false, 0, 9},
        {"scale target, case weights", 0, true, 0, 1},
        {"2 classes, case weights, cross-validation", 2, true, 5, 3},
        {"scale target, cross-validation", 0, false, 4, 2},
        {"4 classes, case weights, 15,000 records", 4, true, 0, 1, 15000},
        {"3 classes, no weights, 15,000 records", 3, false, 0, 1, 15000, false},
        {"2 classes, no weights, cross-validation", 2, false, 3, 2, 600, false},
        // Two classes in several blocks of rows: the two-class competitor loop carries its sums
        // from one block to the next.
        {"2 classes, no weights, 15,000 records", 2, false, 0, 1, 15000, false},
        // The most classes the surrogate pass over packed rows counts in integers of its own.
        {"8 classes, no weights, 15,000 records", 8, false, 0, 1, 15000, false},
        // Class codes past the first 16, which the first pass over packed rows counts apart.
        {"20 classes, no weights, 15,000 records", 20, false, 0, 1, 15000, false},
        {"scale target of whole numbers, no weights", 0, false, 0, 2, 3000, false, true},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Grown files = Grow(c, 0);
        const Grown memory = Grow(c, 1LL << 30);
        EXPECT_FALSE(files.inMemory);
        EXPECT_TRUE(memory.inMemory);
        EXPECT_EQ(memory.packed, (c.classes > 0 || c.wholeTargets) && !c.freqWeights && !c.caseWeights);
        ASSERT_NE(files.tree.find("Node index 6"), std::string::npos) << "a tree of a few levels";
        EXPECT_EQ(memory.tree, files.tree);
        EXPECT_EQ(memory.cvRisk, files.cvRisk);
        if (c.folds > 0) {
            EXPECT_TRUE(std::isfinite(files.cvRisk) && files.cvRisk > 0) << files.cvRisk;
        }
        EXPECT_FALSE(files.regrown.empty());
        EXPECT_EQ(memory.regrown, files.regrown);
    }
}

TEST(CartMemoryRoad, SameTreesWhenTheRootReadsItsLoadInBlocks) {
    using namespace cart_memory_road_test;
    // Records in memory (the root reads its views, or its full view with surrogates, a block of
    // records at a time as they load), records that pass the memory limit part way through the
    // load (the views read up to there then move to files: within the first block of records
    // and after several) and files.
    struct Case {
        RoadCase road;
        long long movingLimit;
    };
    auto road = [](const char* name, int classes, bool caseWeights, int records, bool freqWeights, int surrogates = 0) {
        RoadCase c{name, classes, caseWeights, 0, 1, records, freqWeights};
        c.surrogates = surrogates;
        return c;
    };
    const Case cases[] = {
        {road("3 classes, case weights, 15,000 records", 3, true, 15000, true), 1 << 20},
        {road("2 classes, no weights, 15,000 records", 2, false, 15000, false), 1 << 20},
        {road("4 classes, frequency weights", 4, false, 600, true), 30000},
        {road("scale target, case weights, 3,000 records", 0, true, 3000, true), 30000},
        {road("3 classes, case weights, 5 surrogates, 15,000 records", 3, true, 15000, true, 5), 1 << 20},
        {road("2 classes, no weights, 5 surrogates", 2, false, 600, false, 5), 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road.name);
        const Grown files = Grow(c.road, 0);
        const Grown memory = Grow(c.road, 1LL << 30);
        const Grown moved = Grow(c.road, c.movingLimit);
        EXPECT_TRUE(memory.inMemory);
        EXPECT_FALSE(moved.inMemory);
        ASSERT_NE(files.tree.find("Node index 6"), std::string::npos) << "a tree of a few levels";
        EXPECT_EQ(memory.tree, files.tree);
        EXPECT_EQ(moved.tree, files.tree);
        EXPECT_FALSE(files.regrown.empty());
        EXPECT_EQ(memory.regrown, files.regrown);
        EXPECT_EQ(moved.regrown, files.regrown);
    }
}
