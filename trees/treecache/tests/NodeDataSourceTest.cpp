#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CacheFixtures.h"
#include "VectorTreeRecords.h"
#include "treecache/SkFile.h"
#include "treecommon/AkStatus.h"
#include "treecommon/TreeStatusCodes.h"

#include <sstream>

namespace node_data_source_test {

using namespace cachetest;
using skg_800::NodeDataSource;
using skg_800::Observation;
using skg_800::ViewTemplate;

// A root over the templates (one predictor; frequency and case weights).
std::unique_ptr<NodeDataSource> Root(const std::vector<const ViewTemplate*>& templates,
                                     AkTree_800::EnvironmentSettings& env, bool weights = true) {
    return std::make_unique<NodeDataSource>(templates, 1, weights, weights, env);
}

void Fill(NodeDataSource& s, const std::vector<std::vector<double>>& records) {
    s.OpenIteration(skg_800::kOpenWrite);
    VectorTreeRecords source(records);
    while (source.HasMore() == 0) s.AddRecord(*source.Next());
    s.CloseIteration();
}

TEST(TreeNodeDataSource, PlacementByOpenFilesLimit) {
    MemoryLimit files(0);
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate base({-1, 0, 1}, -1, 0), s1({-1, 0, 1}, 2, 1), s2({-1, 0, 1, -2}, 2, 2);
    struct Case { long limit; std::vector<const ViewTemplate*> templates; bool viewSet; std::vector<bool> files; };
    const Case cases[] = {
        {2, {&base, &s1, &s2}, true, {true, false, false}},
        {3, {&base, &s1, &s2}, false, {true, true, true}},
        {1, {&base, &base}, false, {true, true}},  // no sorted template: no view set
    };
    for (const Case& c : cases) {
        OpenFilesLimit limit(c.limit);
        NodeDataSource s(c.templates, 1, false, false, env);
        EXPECT_EQ(s.HasViewSet(), c.viewSet) << c.limit;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const bool isFile = dynamic_cast<skg_800::SkFile*>(s.GetNodeDataViews()[i]->GetObservationDepot()) != nullptr;
            EXPECT_EQ(isFile, c.files[i]) << c.limit << " view " << i;
        }
        // The cache folder is private and lies in the environment's folder.
        const std::string folder = s.GetEnvironment().GetTempDirectory();
        EXPECT_EQ(folder.compare(0, dir.fPath.size() + 4, dir.fPath + "/skd"), 0) << folder;
        EXPECT_TRUE(dir.PrivateModes());
    }
    EXPECT_EQ(dir.CacheEntries(), 0);
}

// In files and in memory alike.
TEST(TreeNodeDataSource, WeightsAndIds) {
    for (long long memory : {0LL, 1LL << 30}) {
        SCOPED_TRACE(memory);
        MemoryLimit limit(memory);
        Scratch dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.fPath.c_str());
        const ViewTemplate a({-1, 0, 1, -2, -3}, -1, 0), b({-1, 0, -2}, 2, 1);
        auto root = Root({&a, &b}, env);
        // target, predictor, frequency weight, case weight
        Fill(*root, {{1, 5, 2.5, 0.7}, {0, 6, 2.500000002, 1.5}, {2, 7, 1, 3}});
        const auto rowsA = ReadView(*root->GetNodeDataViews()[0]);
        const auto rowsB = ReadView(*root->GetNodeDataViews()[1]);
        ASSERT_EQ(rowsA.size(), 3u);
        const double freq[] = {2, 3, 1};
        const double cw[] = {0.7, 1.5, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rowsA[static_cast<std::size_t>(i)][0], i);      // ids 0, 1, 2 in every view
            EXPECT_EQ(rowsB[static_cast<std::size_t>(i)][0], i);
            EXPECT_EQ(rowsA[static_cast<std::size_t>(i)][3], freq[i]);
            EXPECT_EQ(rowsB[static_cast<std::size_t>(i)][2], freq[i]);
            EXPECT_EQ(rowsA[static_cast<std::size_t>(i)][4], cw[i]);  // unrounded
        }
        // Case weight only: column n + 1.
        auto cwOnly = std::make_unique<NodeDataSource>(std::vector<const ViewTemplate*>{&a}, 1, false, true, env);
        Fill(*cwOnly, {{1, 5, 0.25}});
        EXPECT_EQ(ReadView(*cwOnly->GetNodeDataViews()[0])[0][4], 0.25);
        // A record shorter than the columns the views read is refused.
        AkTree_800::TRecord<double> shortRecord;
        double values[] = {1, 5, 2};
        shortRecord.Borrow(values, 3);
        root->OpenIteration(skg_800::kOpenWrite);
        try {
            root->AddRecord(shortRecord);
            FAIL() << "no exception";
        } catch (const AkTree_800::AkStatus& s) {
            EXPECT_EQ(s.GetErrorCode(), AkTree_800::TreeStatusCodes::kCacheFailure);
            EXPECT_TRUE(s.IsError());
        }
        root->CloseIteration();
        EXPECT_TRUE(root->IsEmpty());  // reopened for writing: empty again
    }
}

// A sorted view in memory holds its rows in the order of the external sort: ascending, stable,
// -0 equal to +0, NaN after every number; a child filled in that order keeps it.
TEST(TreeNodeDataSource, MemorySortAsFileSort) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const double nan = std::nan("");
    const ViewTemplate sorted({-1, 0, 1}, 2, 0);
    const std::vector<std::vector<double>> records = {{0, 1}, {1, nan}, {2, -0.0}, {3, 0.0}, {4, -1}, {5, nan},
                                                      {6, 1}, {7, 0.0}, {8, -0.0}, {9, -1e300}};
    std::vector<std::vector<double>> rows[2];
    std::vector<std::vector<double>> childRows[2];
    for (int road = 0; road < 2; ++road) {
        MemoryLimit limit(road == 0 ? 0 : 1LL << 30);
        auto root = Root({&sorted}, env, false);
        EXPECT_EQ(root->IsInMemory(), road == 1);
        Fill(*root, records);
        statcom_800::TreeProgressReport report;
        root->SortViews(nullptr, report, nullptr);
        rows[road] = ReadView(*root->GetNodeDataViews()[0]);
        // Every other row to a child.
        std::unique_ptr<NodeDataSource> child(root->StubClone());
        child->OpenIteration(skg_800::kOpenWrite);
        std::unique_ptr<skg_800::NodeDataViewIterator> it(root->GetNodeDataViews()[0]->GetObservations());
        for (int k = 0; it->HasMore() == 0; ++k) {
            if (k % 2 == 0) child->GetNodeDataViews()[0]->AddObservation(*it->Next());
        }
        it.reset();
        root->GetNodeDataViews()[0]->Close();
        child->CloseIteration();
        childRows[road] = ReadView(*child->GetNodeDataViews()[0]);
    }
    const std::vector<double> ids = {9, 4, 2, 3, 7, 8, 0, 6, 1, 5};
    ASSERT_EQ(rows[0].size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(rows[0][i][0], ids[i]) << i;
    EXPECT_TRUE(SameBytes(rows[1], rows[0]));
    EXPECT_EQ(childRows[0].size(), 5u);
    EXPECT_TRUE(SameBytes(childRows[1], childRows[0]));
}

// Views that cannot move from memory to files (the cache folder is gone) fail the record as the
// cache's failure; the views keep the records held so far.
TEST(TreeNodeDataSource, FailedMoveToFilesIsACacheFailure) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate sorted({-1, 0, 1}, 2, 0);
    // Two records fit: 8 bytes for each of 2 values, 8 for the target, 24 for the sorted view's
    // row and 4 for its id while the records load.
    MemoryLimit limit(2 * 52);
    auto root = Root({&sorted}, env, false);
    ASSERT_TRUE(root->IsInMemory());
    root->OpenIteration(skg_800::kOpenWrite);
    VectorTreeRecords source({{0, 3}, {1, 2}, {2, 1}});
    ASSERT_EQ(source.HasMore(), 0);
    root->AddRecord(*source.Next());
    ASSERT_EQ(source.HasMore(), 0);
    root->AddRecord(*source.Next());
    ASSERT_EQ(source.HasMore(), 0);
    std::filesystem::remove_all(root->GetEnvironment().GetTempDirectory());
    try {
        root->AddRecord(*source.Next());
        FAIL() << "no exception";
    } catch (const AkTree_800::AkStatus& s) {
        EXPECT_EQ(s.GetErrorCode(), AkTree_800::TreeStatusCodes::kCacheFailure);
    }
    root->CloseIteration();
    EXPECT_TRUE(root->IsInMemory());
    EXPECT_EQ(ReadView(*root->GetNodeDataViews()[0]).size(), 2u);
}

TEST(TreeNodeDataSource, MergeTable) {
    MemoryLimit files(0);
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate sortedT({-1, 0, 1}, 2, 0), plainT({-1, 0, 1}, -1, 1);
    auto root = Root({&sortedT, &plainT}, env, false);
    // Rows are (id, target, value); the target tells the rows apart.
    auto fill = [&](NodeDataSource& s, const std::vector<std::pair<double, double>>& rows) {
        s.OpenIteration(skg_800::kOpenWrite);
        for (std::size_t v = 0; v < 2; ++v) {
            Observation o(v == 0 ? sortedT : plainT);
            for (const auto& r : rows) {
                o.SetID(0);
                o.SetTarget(r.first);
                o.SetPredictorByIndex(r.second, 0);
                s.GetNodeDataViews()[v]->AddObservation(o);
            }
        }
        s.CloseIteration();
    };
    struct Case {
        std::vector<std::pair<double, double>> first, second;
        std::vector<double> sortedTargets, plainTargets;
    };
    const Case cases[] = {
        {{{10, 1}, {11, 4}}, {{20, 1}, {21, 2}}, {10, 20, 21, 11}, {10, 11, 20, 21}},
        {{}, {{20, 3}, {21, 5}}, {20, 21}, {20, 21}},
        {{{10, 2}}, {}, {10}, {10}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<NodeDataSource*> sources = root->Split(2);
        fill(*sources[0], c.first);
        fill(*sources[1], c.second);
        std::unique_ptr<NodeDataSource> parent(root->StubClone());
        EXPECT_TRUE(parent->IsEmpty());
        EXPECT_EQ(parent->MergeFrom(sources), 0);
        std::vector<double> got[2];
        for (int v = 0; v < 2; ++v) {
            for (const auto& row : ReadView(*parent->GetNodeDataViews()[static_cast<std::size_t>(v)])) got[v].push_back(row[1]);
        }
        EXPECT_EQ(got[0], c.sortedTargets);
        EXPECT_EQ(got[1], c.plainTargets);
        if (!c.sortedTargets.empty()) {
            // A data source that holds a row merges nothing.
            EXPECT_EQ(parent->MergeFrom(sources), 1);
            EXPECT_EQ(ReadView(*parent->GetNodeDataViews()[0]).size(), c.sortedTargets.size());
        }
        for (NodeDataSource* s : sources) delete s;
    }
    EXPECT_TRUE(root->Split(0).empty());
    std::unique_ptr<NodeDataSource> stub(root->StubClone());
    EXPECT_TRUE(stub->IsEmpty());
    EXPECT_NE(stub->ToString().find("BEGIN List NodeDataViews :\nNodeDataView 0\n"), std::string::npos);
}

// A store that fails when it is opened for reading.
class UnreadableDepot : public ObservationsDepot {
public:
    ObservationsDepot* Clone() override { return new UnreadableDepot; }
    int OpenRead() override { throw CacheException("Error opening file"); }
    int OpenWrite() override { return 0; }
    int Close() override { return 0; }
    int Peek(Observation&) override { return -1; }
    int Store(const Observation&) override { return -1; }
    int Sort() override { return 0; }
};

const skg_800::SkFile& FileOf(NodeDataSource& s, std::size_t view) {
    return dynamic_cast<const skg_800::SkFile&>(*s.GetNodeDataViews()[view]->GetObservationDepot());
}

// A source that cannot be read makes the merge throw; the views it had opened, its own and the
// sources' read so far, are closed again before the exception leaves.
TEST(TreeNodeDataSource, FailedMergeClosesItsViews) {
    MemoryLimit files(0);
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate sortedT({-1, 0, 1}, 2, 0), plainT({-1, 0, 1}, -1, 1);
    for (const ViewTemplate* t : {&sortedT, &plainT}) {
        auto root = Root({t}, env, false);
        std::vector<NodeDataSource*> sources = root->Split(2);
        sources[0]->OpenIteration(skg_800::kOpenWrite);
        Observation o(*t);
        for (double target : {1.0, 0.0}) {
            o.SetTarget(target);
            o.SetPredictorByIndex(5 + target, 0);
            sources[0]->GetNodeDataViews()[0]->AddObservation(o);
        }
        sources[0]->CloseIteration();
        sources[1]->GetNodeDataViews()[0]->SetObservationDepot(new UnreadableDepot);
        std::unique_ptr<NodeDataSource> parent(root->StubClone());
        EXPECT_THROW(parent->MergeFrom(sources), CacheException);
        EXPECT_TRUE(FileOf(*parent, 0).IsClosed()) << t->GetSortColumn();
        EXPECT_TRUE(FileOf(*sources[0], 0).IsClosed()) << t->GetSortColumn();
        EXPECT_EQ(ReadView(*sources[0]->GetNodeDataViews()[0]).size(), 2u);
        for (NodeDataSource* s : sources) delete s;
    }
}

TEST(TreeNodeDataSource, StubOfAnUnsortedViewSetThrows) {
    MemoryLimit files(0);
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    OpenFilesLimit limit(1);
    const ViewTemplate base({-1, 0, 1}, -1, 0), s1({-1, 0, 1}, 2, 1);
    auto root = Root({&base, &s1}, env, false);
    Fill(*root, {{1, 2}, {0, 1}});
    EXPECT_THROW(root->StubClone(), CacheException);
    std::ostringstream dump;
    statcom_800::TreeProgressReport report;
    root->SortViews(nullptr, report, nullptr);
    std::unique_ptr<NodeDataSource> stub(root->StubClone());
    root->DumpDataTo(dump);
    // Two views of two rows of three doubles.
    EXPECT_EQ(dump.str().size(), 2u * 2 * 3 * 8);
}


// A predictor that only the view sorted by it reads, in rows of the id, the target and the
// value, is held in memory apart from the records' rows (the view takes those rows as its own);
// a predictor that another view reads too stays in the rows. Every view gives the rows of the
// files' road, to the bit: with class codes for targets (packed rows), with a fraction among
// them, first or after some records (rows of doubles, the values read from where they are held,
// as plain values from the fraction on), and with a memory limit
// that moves the views to files while the records load.
TEST(TreeNodeDataSource, SortedPredictorsHeldApartGiveTheFilesRows) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate base({-1, 0, 1, 3}, -1, 0);
    const ViewTemplate byFirst({-1, 0, 1}, 2, 1);    // x1: the base view reads it too
    const ViewTemplate bySecond({-1, 0, 2}, 2, 2);   // x2: held apart
    const ViewTemplate byThird({0, 3, -1}, 1, 3);    // x3: the base view reads it too
    const ViewTemplate byFourth({4, -1, 0}, 0, 4);   // x4: held apart, its columns in another order
    const std::vector<const ViewTemplate*> templates = {&base, &byFirst, &bySecond, &byThird, &byFourth};
    const double nan = std::nan("");
    const double values[] = {0.5, -0.0, 0.0, nan, -2, 7, 0.5, 1e300, -1e-300, 3};
    for (int fractionAt : {-1, 0, 17}) {
        std::vector<std::vector<double>> records;
        for (std::size_t i = 0; i < 40; ++i) {
            const double target = static_cast<int>(i) == fractionAt ? 0.25 : static_cast<double>(i % 3);
            records.push_back({target, values[i % 10], values[(i * 3) % 10], values[(i * 7 + 1) % 10], values[(i / 4) % 10]});
        }
        std::vector<std::vector<std::vector<double>>> want;
        for (long long limit : {0LL, 1LL << 30, 2000LL}) {
            SCOPED_TRACE("a fraction at record " + std::to_string(fractionAt) + ", memory limit " + std::to_string(limit));
            MemoryLimit memory(limit);
            auto root = std::make_unique<NodeDataSource>(templates, 4, false, false, env);
            Fill(*root, records);
            EXPECT_EQ(root->IsInMemory(), limit == 1LL << 30);
            statcom_800::TreeProgressReport report;
            root->SortViews(nullptr, report, nullptr);
            std::vector<std::vector<std::vector<double>>> got;
            for (skg_800::NodeDataView* v : root->GetNodeDataViews()) got.push_back(ReadView(*v));
            if (limit == 0) {
                want = got;
                ASSERT_EQ(want.size(), 5u);
                ASSERT_EQ(want[2].size(), 40u);
                continue;
            }
            for (std::size_t v = 0; v < want.size(); ++v) EXPECT_TRUE(SameBytes(got[v], want[v])) << "view " << v;
        }
    }
}

}  // namespace node_data_source_test
