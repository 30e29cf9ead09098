// The cluster stand-in against scikit-learn's k-means on three Gaussian blobs
// (tests/data/blobs_kmeans.txt from tools/refgen/clusterfit_blobs.py), its automatic choice
// of the number of clusters, categorical variables, the sub-cluster limit and the test hooks.

#include "clusterfit/ClusterFit.h"
#include "clusterfit/ClusterStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace cluster_fit_test {

using namespace AkCluster_820;

// Feeds rows held in memory to PreCluster. One Record is refilled for each row, so what Next
// returned before is overwritten by the following Next. fNext only moves forward, so a source
// serves a single pass and a second PreCluster needs a new one.
class RowSource : public RecordIterator {
public:
    // The first row sets the record's width for all rows, so no later row may be longer. An empty
    // list gives width 0 and HasMore is false from the start.
    explicit RowSource(std::vector<std::vector<double>> rows)
        : fRows(std::move(rows)), fRecord(fRows.empty() ? 0 : static_cast<int>(fRows[0].size())) {}
    bool HasMore() const override { return fNext < fRows.size(); }
    Record* Next() override {
        if (!HasMore()) return nullptr;
        const std::vector<double>& row = fRows[fNext++];
        for (std::size_t i = 0; i < row.size(); ++i) fRecord[static_cast<int>(i)] = row[i];
        return &fRecord;
    }
    int GetFailReason() const override { return HasMore() ? 0 : 1; }

private:
    // Must stay declared before fRecord: members are initialised in this order, and fRecord's
    // width is read from fRows after the rows were moved in.
    std::vector<std::vector<double>> fRows;
    Record fRecord;
    std::size_t fNext = 0;
};

struct Blobs {
    std::vector<std::vector<double>> rows;
    std::vector<std::array<double, 2>> centres;
};

// Reads lines of a key and two numbers; a line with another key is skipped. EXPECT_TRUE is used
// because the ASSERT macros need a function returning void, so a file that does not open gives a
// failed check and empty lists.
Blobs ReadBlobs() {
    Blobs b;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/blobs_kmeans.txt");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        double x = 0, y = 0;
        words >> key >> x >> y;
        if (key == "row") b.rows.push_back({x, y});
        if (key == "centre") b.centres.push_back({x, y});
    }
    return b;
}

ClusterVarList TwoContinuous() {
    ClusterVarList vars(1);
    vars.AddContVar(0.0, 1.0);
    vars.AddContVar(0.0, 1.0);
    return vars;
}

// Arrays compare by first coordinate, then by second, so {5,1}, {0,9}, {0,2} come out as {0,2},
// {0,9}, {5,1}. This makes the checks independent of the order in which the model numbers its
// clusters, provided that the expected centres are stored in the same sorted order.
std::vector<std::array<double, 2>> SortedCentres(const ClusterModel& model) {
    std::vector<std::array<double, 2>> out;
    for (ClusterStats* const* c = model.BeginResultClusters(); c != model.EndResultClusters(); ++c) {
        out.push_back({(*c)->GetMeanOfContVar(0), (*c)->GetMeanOfContVar(1)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ClusterFit, KMeansEqualsScikitLearnOnThreeBlobs) {
    const Blobs blobs = ReadBlobs();
    ASSERT_EQ(blobs.rows.size(), 600u);
    ClusterVarList vars = TwoContinuous();
    ClusterModel model(ClusterSettings(), vars);
    RowSource source(blobs.rows);
    ASSERT_TRUE(model.PreCluster(source).IsOK());
    ASSERT_TRUE(model.Cluster(3).IsOK());
    // Has to stop the test on a mismatch, since the loop below indexes three centres.
    ASSERT_EQ(model.GetNumOfClusters(), 3);
    const std::vector<std::array<double, 2>> centres = SortedCentres(model);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(centres[c][0], blobs.centres[c][0], 1e-10);
        EXPECT_NEAR(centres[c][1], blobs.centres[c][1], 1e-10);
    }
    std::int64_t total = 0;
    for (ClusterStats* const* c = model.BeginResultClusters(); c != model.EndResultClusters(); ++c) {
        total += (*c)->GetCaseCount();
        // Ids start at 1 and follow the result order: the cluster at offset 0 has id 1, the one at
        // offset 2 has id 3.
        EXPECT_EQ((*c)->GetId(), static_cast<int>(c - model.BeginResultClusters()) + 1);
        EXPECT_GT((*c)->GetVarianceOfContVar(0), 0.2);
    }
    // The case counts must add up to the number of rows read, so a row dropped or counted twice
    // shows here.
    EXPECT_EQ(total, 600);
}

TEST(ClusterFit, AutoClusterFindsThree) {
    const Blobs blobs = ReadBlobs();
    ClusterVarList vars = TwoContinuous();
    ClusterModel model(ClusterSettings(), vars);
    RowSource source(blobs.rows);
    ASSERT_TRUE(model.PreCluster(source).IsOK());
    // The range reaches below and above 3, so the bounds alone do not force the answer.
    ASSERT_TRUE(model.AutoCluster(1, 10).IsOK());
    EXPECT_EQ(model.GetNumOfClusters(), 3);
}

TEST(ClusterFit, SubClusterLimitKeepsTheBlobs) {
    // With room for 40 sub-clusters only, the merged statistics still give the three blobs.
    const Blobs blobs = ReadBlobs();
    ClusterVarList vars = TwoContinuous();
    ClusterSettings settings;
    // 600 rows in at most 40 sub-clusters means 15 or more rows in each on average, so rows have
    // to be merged.
    settings.fMaxSubClusters = 40;
    ClusterModel model(settings, vars);
    RowSource source(blobs.rows);
    ASSERT_TRUE(model.PreCluster(source).IsOK());
    ASSERT_TRUE(model.AutoCluster(1, 10).IsOK());
    ASSERT_EQ(model.GetNumOfClusters(), 3);
    const std::vector<std::array<double, 2>> centres = SortedCentres(model);
    for (std::size_t c = 0; c < 3; ++c) {
        // Far looser than the 1e-10 used without this limit, because these centres come from
        // merged rows.
        EXPECT_NEAR(centres[c][0], blobs.centres[c][0], 0.05);
        EXPECT_NEAR(centres[c][1], blobs.centres[c][1], 0.05);
    }
}

TEST(ClusterFit, CategoricalCountsAndFewerClusters) {
    ClusterVarList vars(1);
    vars.AddContVar(0.0, 1.0);
    vars.AddCatVar(3, ClusterVar::Categorical);
    EXPECT_EQ(vars.Size(), 2);
    EXPECT_EQ(vars.GetNumCatVar(), 1);
    EXPECT_EQ(vars.GetNumContVar(), 1);
    ClusterModel model(ClusterSettings(), vars);
    // Categories count from 1 and -1 stands for missing. The first three rows lie near 0 and the
    // last two near 10, which fixes the two clusters expected below.
    RowSource source({{0.0, 1}, {0.1, 1}, {0.0, -1}, {10.0, 3}, {10.2, 2}});
    ASSERT_TRUE(model.PreCluster(source).IsOK());
    ASSERT_TRUE(model.Cluster(2).IsOK());
    ASSERT_EQ(model.GetNumOfClusters(), 2);
    std::vector<std::vector<int>> counts;
    for (ClusterStats* const* c = model.BeginResultClusters(); c != model.EndResultClusters(); ++c)
        counts.push_back((*c)->GetCountsOfCatVar(1));
    // Sorting puts {0,1,1}, from categories 3 and 2 near 10, before {2,0,0}, from category 1 twice
    // near 0.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts[0], (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(counts[1], (std::vector<int>{2, 0, 0})) << "the missing category counts nowhere";
    // More clusters than distinct records: fewer clusters.
    ASSERT_TRUE(model.Cluster(9).IsOK());
    // All five rows differ, {0.0, 1} and {0.0, -1} by the category alone, so five is the most that
    // can be formed. The same pre-clustered model serves this second Cluster call.
    EXPECT_EQ(model.GetNumOfClusters(), 5);
}

TEST(ClusterFit, StatusesAndHooks) {
    ClusterVarList vars0 = TwoContinuous();
    ClusterModel unrecorded(ClusterSettings(), vars0);
    // Held by pointer so that recording can be ended in the middle of the test.
    std::unique_ptr<ClusterTestHooks::ScopedRecorder> recorder(new ClusterTestHooks::ScopedRecorder());
    ClusterVarList vars = TwoContinuous();
    ClusterModel model(ClusterSettings(), vars);
    EXPECT_EQ(model.Cluster(2).GetErrorCode(), ClusterStatus::kNotPreClustered);
    RowSource empty({});
    EXPECT_EQ(model.PreCluster(empty).GetErrorCode(), ClusterStatus::kNoRecords);
    RowSource source({{0, 0}, {1, 1}, {5, 5}});
    ASSERT_TRUE(model.PreCluster(source).IsOK());
    EXPECT_EQ(model.Cluster(0).GetErrorCode(), ClusterStatus::kBadClusterCount);
    EXPECT_EQ(model.AutoCluster(4, 2).GetErrorCode(), ClusterStatus::kBadClusterCount);
    // The failure is asked for by method name without arguments; the Cluster call after it still
    // succeeds.
    recorder->FailCall("AutoCluster", 99);
    EXPECT_EQ(model.AutoCluster(1, 3).GetErrorCode(), 99);
    EXPECT_TRUE(model.Cluster(2).IsOK());
    // Calls are logged in order even when they are refused: the first Cluster(2) came before any
    // PreCluster. The two PreCluster entries are the empty source and the one with three rows.
    const std::vector<std::string> expected = {"Cluster(2)", "PreCluster", "PreCluster", "Cluster(0)",
                                               "AutoCluster(4,2)", "AutoCluster(1,3)", "Cluster(2)"};
    EXPECT_EQ(recorder->Calls(), expected);
    // Without a recorder nothing is kept and no failure is asked for: the calls of a host's
    // builds leave no trace anywhere.
    recorder.reset();
    // A new source is needed because the earlier one has been read to its end.
    RowSource again({{0, 0}, {1, 1}, {5, 5}});
    ASSERT_TRUE(unrecorded.PreCluster(again).IsOK());
    EXPECT_TRUE(unrecorded.AutoCluster(1, 3).IsOK());
    // A new recorder starts empty: it shows neither the seven calls logged earlier nor the two
    // made while no recorder existed.
    ClusterTestHooks::ScopedRecorder fresh;
    EXPECT_TRUE(fresh.Calls().empty());
}

}  // namespace cluster_fit_test
