#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "CacheFixtures.h"
#include "MemoryTempStorage.h"
#include "VectorTreeRecords.h"
#include "treecache/Canceler.h"
#include "treecommon/AkStatus.h"
#include "treecommon/TreeStatusCodes.h"

namespace cache_round_trip_test {

using namespace cachetest;
using skg_800::NodeDataSource;
using skg_800::NodeDataView;
using skg_800::ViewTemplate;

enum class Layout { kChaid, kCart };
enum class Storage { kDisk, kHost };

struct RoundTrip {
    Layout layout;
    long openFiles;
    Storage storage;
    // The memory a root may hold: 0 files from the start, kSpill moves to files part way
    // through the load, kAll holds every record.
    long long memory = 0;
};

constexpr long long kSpill = 100 * 1024;
constexpr long long kAll = 1LL << 30;

// Loads the records into a root, sorts it, splits it in two by predictor 0 <= its median and
// merges the children back, checking every view at each step against the records.
void RunRoundTrip(const RoundTrip& c) {
    SCOPED_TRACE(std::string(c.layout == Layout::kChaid ? "CHAID" : "C&RT") + " limit " + std::to_string(c.openFiles) +
                 (c.storage == Storage::kHost ? " host storage" : " disk") + " memory " + std::to_string(c.memory));
    Scratch dir;
    MemoryTempStorage prototype;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    env.SetMemBufSize(256 * 1024);  // several runs per sorted view
    env.SetNumExtSortTempFiles(3);
    if (c.storage == Storage::kHost) env.SetStoragePrototype(&prototype);
    OpenFilesLimit limit(c.openFiles);
    MemoryLimit memory(c.memory);

    const tree_800::CCartSettings settings = MixedSettings();
    const std::vector<std::vector<double>> records = MixedRecords(10000, 42);
    std::unique_ptr<statcom_800::CacheData> cache(c.layout == Layout::kChaid ? new statcom_800::CacheData()
                                                                           : new CartStyleCacheData());
    cache->CreateCacheManagers(settings, env);
    NodeDataSource& root = *cache->GetRootNode();
    const std::vector<ViewTemplate*>& templates = cache->GetTemplates();
    ASSERT_EQ(templates.size(), c.layout == Layout::kChaid ? 1u : 4u);  // base + 3 ordered predictors
    // The C&RT views hold record ids and may live in memory; the CHAID view has none.
    const bool inMemory = c.layout == Layout::kCart && c.storage == Storage::kDisk && c.memory > 0;
    EXPECT_EQ(root.IsInMemory(), inMemory);
    EXPECT_EQ(root.HasViewSet(), c.layout == Layout::kCart && c.openFiles < 4 && !inMemory);

    VectorTreeRecords source(records);
    ASSERT_EQ(root.OpenIteration(skg_800::kOpenWrite), 0);
    while (source.HasMore() == 0) root.AddRecord(*source.Next());
    ASSERT_EQ(root.CloseIteration(), 0);
    EXPECT_EQ(root.IsInMemory(), inMemory && c.memory == kAll);
    EXPECT_EQ(root.HasViewSet(), c.layout == Layout::kCart && c.openFiles < 4 && !root.IsInMemory());
    statcom_800::TreeProgressReport report;
    skg_800::Canceler canceler;
    root.SortViews(nullptr, report, &canceler);
    if (c.storage == Storage::kDisk) {
        EXPECT_TRUE(dir.PrivateModes());
    }

    // Every view: sorted views equal std::stable_sort of the rows, unsorted ones input order.
    std::vector<std::vector<std::vector<double>>> expected(templates.size());
    for (std::size_t v = 0; v < templates.size(); ++v) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            expected[v].push_back(ExpectedRow(*templates[v], records[i], static_cast<int>(i)));
        }
        if (templates[v]->GetSortColumn() >= 0) StableSortBy(expected[v], templates[v]->GetSortColumn());
        EXPECT_TRUE(SameBytes(ReadView(*root.GetNodeDataViews()[v]), expected[v])) << "root view " << v;
    }

    // Split by predictor 0 <= its median, routing each row by its record's value.
    std::vector<double> p0;
    for (const auto& r : records) p0.push_back(r[1]);
    std::nth_element(p0.begin(), p0.begin() + static_cast<long>(p0.size() / 2), p0.end());
    const double median = p0[p0.size() / 2];
    std::vector<std::unique_ptr<NodeDataSource>> children;
    for (NodeDataSource* child : root.Split(2)) children.emplace_back(child);
    std::vector<std::vector<std::vector<double>>> childRows[2];
    for (auto& rowsOfChild : childRows) rowsOfChild.resize(templates.size());
    for (std::size_t v = 0; v < templates.size(); ++v) {
        for (auto& child : children) ASSERT_EQ(child->OpenFilesIteration(static_cast<int>(v), skg_800::kOpenWrite), 0);
        NodeDataView& view = *root.GetNodeDataViews()[v];
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        const int idColumn = templates[v]->GetIDPosition();
        std::size_t row = 0;
        while (it->HasMore() == 0) {
            const skg_800::Observation& o = *it->Next();
            // The CHAID view has no order of its own: its rows are the records in input order.
            const std::size_t record = idColumn >= 0 ? static_cast<std::size_t>(o.GetID()) : row;
            const int side = records[record][1] <= median ? 0 : 1;
            children[static_cast<std::size_t>(side)]->GetNodeDataViews()[v]->AddObservation(o);
            childRows[side][v].emplace_back(o.getBuffer(), o.getBuffer() + templates[v]->GetNumColumns());
            ++row;
        }
        it.reset();
        view.Close();
        for (auto& child : children) ASSERT_EQ(child->CloseFilesIteration(static_cast<int>(v)), 0);
    }
    for (int side = 0; side < 2; ++side) {
        for (std::size_t v = 0; v < templates.size(); ++v) {
            EXPECT_TRUE(SameBytes(ReadView(*children[static_cast<std::size_t>(side)]->GetNodeDataViews()[v]),
                                  childRows[side][v]))
                << "child " << side << " view " << v;
        }
    }

    // Merge into an empty parent: sorted views sorted again with ties from the first child,
    // unsorted views the first child's rows, then the second's.
    std::unique_ptr<NodeDataSource> parent(root.StubClone());
    EXPECT_TRUE(parent->IsEmpty());
    std::vector<NodeDataSource*> sources = {children[0].get(), children[1].get()};
    ASSERT_EQ(parent->MergeFrom(sources), 0);
    for (std::size_t v = 0; v < templates.size(); ++v) {
        std::vector<std::vector<double>> merged = childRows[0][v];
        merged.insert(merged.end(), childRows[1][v].begin(), childRows[1][v].end());
        if (templates[v]->GetSortColumn() >= 0) {
            StableSortBy(merged, templates[v]->GetSortColumn());
            // The same rows as the root's view (ties may now come in another order).
            std::vector<std::vector<double>> a = merged, b = expected[v];
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_TRUE(SameBytes(a, b)) << "merged rows are the root's";
        }
        EXPECT_TRUE(SameBytes(ReadView(*parent->GetNodeDataViews()[v]), merged)) << "merged view " << v;
    }
    EXPECT_EQ(parent->MergeFrom(sources), 1);  // not empty any more

    parent.reset();
    children.clear();
    cache.reset();
    EXPECT_EQ(dir.CacheEntries(), 0);
    if (c.storage == Storage::kHost) {
        EXPECT_TRUE(std::filesystem::is_empty(dir.fPath));
    }
}

TEST(TreeCacheRoundTrip, ChaidAndCartRootsAtTwoOpenFileLimits) {
    for (Layout layout : {Layout::kChaid, Layout::kCart}) {
        for (long limit : {1000L, 2L}) RunRoundTrip(RoundTrip{layout, limit, Storage::kDisk});
    }
}

// In memory, the same rows in the same order as in files: every record held, or moved to files
// part way through the load (into files of their own or the shared view set).
TEST(TreeCacheRoundTrip, CartRootsInMemoryAndMovedToFiles) {
    for (long long memory : {kAll, kSpill}) {
        for (long limit : {1000L, 2L}) RunRoundTrip(RoundTrip{Layout::kCart, limit, Storage::kDisk, memory});
    }
}

TEST(TreeCacheRoundTrip, HostStorageInMemoryLeavesNoFile) {
    // The working folder holds an "abc" that must survive: host storages answer that name.
    Scratch cwd;
    const std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(cwd.fPath);
    std::ofstream("abc") << "keep";
    for (Layout layout : {Layout::kChaid, Layout::kCart}) {
        for (long limit : {1000L, 2L}) RunRoundTrip(RoundTrip{layout, limit, Storage::kHost});
    }
    EXPECT_TRUE(std::filesystem::exists("abc"));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"abc"});
    std::filesystem::current_path(saved);
}

TEST(TreeCacheLeftovers, NothingLeftAfterFailures) {
    const tree_800::CCartSettings settings = MixedSettings();
    const std::vector<std::vector<double>> records = MixedRecords(200, 5);
    struct Case { const char* name; long limit; int what; };
    const Case cases[] = {
        {"refused store: short record", 1000, 0},
        {"refused store: short record, view set", 2, 0},
        {"canceled before SortViews", 1000, 1},
        {"destroyed with its view set open", 2, 2},
        {"destroyed after loading, never sorted", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.fPath.c_str());
        env.SetMemBufSize(4096);
        OpenFilesLimit limit(c.limit);
        {
            CartStyleCacheData cache;
            cache.CreateCacheManagers(settings, env);
            NodeDataSource& root = *cache.GetRootNode();
            root.OpenIteration(skg_800::kOpenWrite);
            VectorTreeRecords source(records);
            int added = 0;
            while (source.HasMore() == 0) {
                root.AddRecord(*source.Next());
                if (++added == 150 && c.what == 2) break;
            }
            EXPECT_GT(dir.CacheEntries(), 0);
            if (c.what == 0) {
                const double shortRecord[] = {1, 2, 3};
                AkTree_800::TRecord<double> r;
                r.Borrow(const_cast<double*>(shortRecord), 3);
                try {
                    root.AddRecord(r);
                    ADD_FAILURE() << "no exception";
                } catch (const AkTree_800::AkStatus& s) {
                    EXPECT_EQ(s.GetErrorCode(), AkTree_800::TreeStatusCodes::kCacheFailure);
                }
            }
            if (c.what != 2) root.CloseIteration();
            if (c.what == 1) {
                skg_800::Canceler canceler;
                canceler.Set(2, skg_800::Canceler::kUser);
                statcom_800::TreeProgressReport report;
                root.SortViews(nullptr, report, &canceler);
                EXPECT_EQ(report.ScaleMeasure("root node"), 0.0);
                // Nothing was sorted: the first sorted view is still in input order.
                std::vector<std::vector<double>> rows = ReadView(*root.GetNodeDataViews()[1]);
                std::vector<std::vector<double>> sorted = rows;
                StableSortBy(sorted, 2);
                EXPECT_FALSE(SameBytes(rows, sorted));
            }
            EXPECT_TRUE(dir.PrivateModes());
        }
        EXPECT_EQ(dir.CacheEntries(), 0);
    }
}

TEST(TreeCacheProgress, SortViewsReportsRootProgress) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    CartStyleCacheData cache;
    cache.CreateCacheManagers(MixedSettings(), env);
    NodeDataSource& root = *cache.GetRootNode();
    root.OpenIteration(skg_800::kOpenWrite);
    VectorTreeRecords source(MixedRecords(50, 9));
    while (source.HasMore() == 0) root.AddRecord(*source.Next());
    root.CloseIteration();
    struct Listener : AkTree_800::ProgressListener {
        void Progress(AkTree_800::ProgressReport* r) override { seen.push_back(r->ScaleMeasure("root node")); }
        std::vector<double> seen;
    } listener;
    statcom_800::TreeProgressReport report;
    root.SortViews(&listener, report, nullptr);
    EXPECT_EQ(listener.seen, (std::vector<double>{0.5, 0.75, 1.0}));  // views 1, 2 and 3 of 4
}

}  // namespace cache_round_trip_test
