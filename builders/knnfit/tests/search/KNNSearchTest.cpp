// Distances and the k-d tree: exact neighbours against a brute-force reference, the
// first-reached rule among ties, and the search's edge cases.
#include "KNNTestSupport.h"

#include "knnfit/component/KNNAlgorithm.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/search/KNNDistance.h"
#include "knnfit/search/KNNKdTree.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include "DisplayCapture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace knn_search_test {

using AkCommon_820::AkStatus;
using KNN_800::KNNAlgorithm;
using KNN_800::KNNDistance;
using KNN_800::KNNKdTree;
using KNN_800::KNNMinKValues;
using namespace knntest;

// Relative agreement of distances with the reference (sums of up to 16 terms in another order).
constexpr double kDistanceTolerance = 1e-12;
constexpr int kMaxK = 10;

std::vector<std::vector<double>> ReadCsv(const std::string& name) { return ReadNumberCsv(name); }

// The fixture's dictionary: 0 id, 1 focal, 2..5 x1..x4 on [0, 10], 6 c1 (3 categories), 7 c2 (5).
std::vector<Field> FixtureFields() {
    return {Cont("id", 0, 100000), Cont("focal", 0, 1), Cont("x1"), Cont("x2"), Cont("x3"), Cont("x4"),
            Cat("c1", 3),          Cat("c2", 5)};
}
const std::vector<int> kFixtureFeatures{2, 3, 4, 5, 6, 7};

// A fixture row (id, x1..x4, c1, c2) as a record of the dictionary (focal 0).
std::vector<double> AsRecord(const std::vector<double>& r) { return {r[0], 0.0, r[1], r[2], r[3], r[4], r[5], r[6]}; }

// A component built over the fixture with the metric.
std::unique_ptr<KNNAlgorithm> BuildFixture(const std::string& metric, const std::vector<std::vector<double>>& rows,
                                           bool rescale = true) {
    std::istringstream in(Document(FixtureFields(), {P("CaseIDVar", "id"), P("FocalVar", "focal"),
                                                     L("inputs", {"x1", "x2", "x3", "x4", "c1", "c2"}),
                                                     P("SpecifiedK", "3"), P("DistMetric", metric),
                                                     P("RescaleMethod", rescale ? "true" : "false")}));
    auto algorithm = std::make_unique<KNNAlgorithm>(in, nullptr);
    EXPECT_TRUE(algorithm->GetStatus().IsOK());
    std::vector<std::vector<double>> records;
    for (const auto& r : rows) records.push_back(AsRecord(r));
    aktest::VectorRecordSource source(records);
    EXPECT_TRUE(algorithm->BuildModel(source, nullptr).IsOK());
    return algorithm;
}

std::vector<double> Transformed(const KNN_800::KNNDataPreparation& preparation, const std::vector<double>& values) {
    AkCommon_820::Record record(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) record[static_cast<int>(i)] = values[i];
    std::vector<double> out(values.size(), 0.0);
    EXPECT_TRUE(preparation.CheckAndTransform(record, out));
    return out;
}

struct GoldenLine {
    std::string metric;
    int weights, query, own;
    std::vector<int> rows;
    std::vector<double> distances;
};

std::vector<GoldenLine> ReadGolden() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/knn_search_golden.csv");
    std::string line;
    std::getline(in, line);
    std::vector<GoldenLine> golden;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string metric, weights, query, own, rows, distances;
        std::getline(fields, metric, ',');
        std::getline(fields, weights, ',');
        std::getline(fields, query, ',');
        std::getline(fields, own, ',');
        std::getline(fields, rows, ',');
        std::getline(fields, distances, ',');
        GoldenLine g{metric, std::stoi(weights), std::stoi(query), std::stoi(own), {}, {}};
        std::istringstream r(rows), d(distances);
        d.imbue(std::locale::classic());
        for (int v; r >> v;) g.rows.push_back(v);
        for (double v; d >> v;) g.distances.push_back(v);
        golden.push_back(g);
    }
    return golden;
}

TEST(KNNKdTreeSearch, NeighboursAndDistancesMatchBruteForce) {
    const auto fixture = ReadCsv("knn_search_fixture.csv");
    const auto queries = ReadCsv("knn_search_queries.csv");
    const auto golden = ReadGolden();
    ASSERT_EQ(fixture.size(), 500u);
    ASSERT_EQ(queries.size(), 100u);
    ASSERT_EQ(golden.size(), 800u);
    const std::vector<std::vector<double>> weightSets{{1, 1, 1, 1, 1, 1}, {1, 0.5, 0, 2, 0, 1.5}};
    int compared = 0;
    for (const std::string metric : {"euclidean", "cityblock"}) {
        auto algorithm = BuildFixture(metric == "euclidean" ? "Euclidean" : "CityBlock", fixture);
        const auto& preparation = *algorithm->GetDataPreparation();
        std::vector<std::vector<double>> transformed;
        for (const auto& q : queries) transformed.push_back(Transformed(preparation, AsRecord(q)));
        KNNKdTree tree(preparation);
        for (int ws = 0; ws < 2; ++ws) {
            tree.Clear();
            ASSERT_TRUE(tree.Optimize(kFixtureFeatures, -1, &weightSets[static_cast<size_t>(ws)]).IsOK());
            for (const GoldenLine& g : golden) {
                if (g.metric != metric || g.weights != ws) continue;
                for (int k = 1; k <= kMaxK; ++k) {
                    SCOPED_TRACE(metric + " weights " + std::to_string(ws) + " query " + std::to_string(g.query) +
                                 " own " + std::to_string(g.own) + " K " + std::to_string(k));
                    const KNNMinKValues* list = tree.FindNN(transformed[static_cast<size_t>(g.query)].data(), k, g.own == 0);
                    ASSERT_EQ(list->GetActiveNum(), k);
                    for (int i = 0; i < k; ++i) {
                        const auto& node = list->GetNodes()[static_cast<size_t>(i)];
                        ASSERT_EQ(node.row, g.rows[static_cast<size_t>(i)]);
                        const double expected = g.distances[static_cast<size_t>(i)];
                        EXPECT_NEAR(node.distance, expected, kDistanceTolerance * std::max(expected, 1e-300));
                    }
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 8000);
}

// Five rows of one feature x = 3, 1, 3, 2, 3 (positions 0 to 4), weight 1, not rescaled. By hand: the root's
// box is [1, 3], its cut 2 (the middle) leaves rows 1 and 3 low and the rows 2, 0, 4 high (after
// the two partition passes); that node's box [2, 3] has its middle 2.5 below all three values,
// so the cut slides to 3, the equal block is sorted by descending position (4, 2, 0) and one row
// goes low: a leaf {4} and a leaf {2, 0} whose box is empty. A query x = 3 reaches the leaf
// {2, 0} first, then the leaf {4}: among the rows at distance 0 those come first, in that order.
TEST(KNNKdTreeSearch, AmongEqualDistancesTheFirstReachedStays) {
    const std::vector<double> xs{3, 1, 3, 2, 3};
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < xs.size(); ++i) rows.push_back({double(i + 1), xs[i], double(i % 3), double(i % 5), 0, 0, 0});
    std::vector<std::vector<double>> fixture;
    for (size_t i = 0; i < xs.size(); ++i)
        fixture.push_back({double(i + 1), xs[i], double(i % 4), double((i * 2) % 5), double(i), double(i % 3), double(i % 5)});
    for (const char* metric : {"Euclidean", "CityBlock"}) {
        SCOPED_TRACE(metric);
        auto algorithm = BuildFixture(metric, fixture, false);
        KNNKdTree tree(*algorithm->GetDataPreparation());
        ASSERT_TRUE(tree.Optimize({2}, -1, nullptr).IsOK());
        const auto query = Transformed(*algorithm->GetDataPreparation(), AsRecord({99, 3, 0, 0, 0, 0, 0}));
        const struct {
            int k;
            std::vector<int> rows;
        } golden[] = {{1, {2}}, {2, {2, 0}}, {3, {2, 0, 4}}, {4, {2, 0, 4, 3}}, {5, {2, 0, 4, 3, 1}}};
        for (const auto& g : golden) {
            const KNNMinKValues* list = tree.FindNN(query.data(), g.k, true);
            std::vector<int> found;
            for (int i = 0; i < list->GetActiveNum(); ++i) found.push_back(list->GetNodes()[static_cast<size_t>(i)].row);
            EXPECT_EQ(found, g.rows) << "K " << g.k;
        }
        // A brute-force scan in row order would answer 0, 2 for K 2: the tree's order is its own.
    }
}

TEST(KNNKdTreeSearch, EdgeCases) {
    const auto fixture = ReadCsv("knn_search_fixture.csv");
    const std::vector<std::vector<double>> five(fixture.begin(), fixture.begin() + 5);
    auto algorithm = BuildFixture("Euclidean", five);
    const auto& preparation = *algorithm->GetDataPreparation();
    const auto ownRow = Transformed(preparation, AsRecord(five[1]));  // the case with id 2
    const std::vector<double> zeros(6, 0.0);
    const struct {
        const char* label;
        std::vector<int> features;
        const std::vector<double>* weights;
        int k;
        bool ownCase;
        std::vector<int> rows;
    } cases[] = {
        {"no features: every row at 0, the first K of the index", {}, nullptr, 3, true, {0, 1, 2}},
        {"no features without the own case", {}, nullptr, 3, false, {0, 2, 3}},
        {"weight 0 everywhere: one leaf in row order", kFixtureFeatures, &zeros, 4, false, {0, 2, 3, 4}},
        {"K above the row count", kFixtureFeatures, nullptr, 10, true, {}},
        {"K above the row count without the own case", kFixtureFeatures, nullptr, 10, false, {}},
    };
    // The reference order of the last two rows: by the brute-force distance to row 1.
    std::vector<std::pair<double, int>> brute;
    for (int r = 0; r < 5; ++r) {
        const double* row = preparation.GetTrainingDataSetIndex()[static_cast<size_t>(r)];
        double sum = 0.0;
        for (int c = 2; c < 6; ++c) sum += (ownRow[static_cast<size_t>(c)] - row[c]) * (ownRow[static_cast<size_t>(c)] - row[c]);
        for (int c = 6; c < 8; ++c) sum += ownRow[static_cast<size_t>(c)] == row[c] ? 0.0 : 2.0;
        brute.emplace_back(sum, r);
    }
    std::sort(brute.begin(), brute.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        KNNKdTree tree(preparation);
        ASSERT_TRUE(tree.Optimize(c.features, -1, c.weights).IsOK());
        const KNNMinKValues* list = tree.FindNN(ownRow.data(), c.k, c.ownCase);
        std::vector<int> found;
        for (int i = 0; i < list->GetActiveNum(); ++i) found.push_back(list->GetNodes()[static_cast<size_t>(i)].row);
        std::vector<int> expected = c.rows;
        if (expected.empty())
            for (const auto& b : brute)
                if (c.ownCase || b.second != 1) expected.push_back(b.second);
        EXPECT_EQ(found, expected);
    }

    // The weights stay in force across rebuilds until others are passed.
    KNNKdTree tree(preparation);
    ASSERT_TRUE(tree.Optimize(kFixtureFeatures, -1, &zeros).IsOK());
    tree.Clear();
    ASSERT_TRUE(tree.Optimize(kFixtureFeatures, -1, nullptr).IsOK());
    EXPECT_EQ(tree.FindNN(ownRow.data(), 2, true)->GetNodes()[1].distance, 0.0);
}

TEST(KNNKdTreeSearch, NoIndexedRowsGiveEmptyLists) {
    // Every record misses a feature: the build fails with no stored row; a tree over the
    // preparation indexes nothing.
    auto fixture = ReadCsv("knn_search_fixture.csv");
    std::istringstream in(Document(FixtureFields(), {P("CaseIDVar", "id"), P("FocalVar", "focal"), L("inputs", {"x1", "c1"})}));
    KNNAlgorithm algorithm(in, nullptr);
    std::vector<std::vector<double>> records;
    for (int i = 0; i < 3; ++i) {
        records.push_back(AsRecord(fixture[static_cast<size_t>(i)]));
        records.back()[2] = AkCommon_820::AkMV::Missing();
    }
    aktest::VectorRecordSource source(records);
    ASSERT_EQ(algorithm.BuildModel(source, nullptr).GetErrorCode(), 200001);
    KNNKdTree tree(*algorithm.GetDataPreparation());
    EXPECT_TRUE(tree.Optimize({2, 6}, -1, nullptr).IsOK());
    EXPECT_EQ(tree.GetPointCount(), 0);
    const std::vector<double> query{1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(tree.FindNN(query.data(), 3, true)->GetActiveNum(), 0);
}

TEST(KNNKdTreeSearch, AnOverflowingDifferenceEndsTheSearchWith200064) {
    const auto fixture = ReadCsv("knn_search_fixture.csv");
    auto algorithm = BuildFixture("Euclidean", std::vector<std::vector<double>>(fixture.begin(), fixture.begin() + 20));
    KNNKdTree tree(*algorithm->GetDataPreparation());
    ASSERT_TRUE(tree.Optimize(kFixtureFeatures, -1, nullptr).IsOK());
    std::vector<double> query = Transformed(*algorithm->GetDataPreparation(), AsRecord(fixture[30]));
    query[3] = 1e200;
    EXPECT_EQ(tree.FindNN(query.data(), 3, true)->GetActiveNum(), 0);
    EXPECT_EQ(tree.GetStatus().GetErrorCode(), 200064);
    EXPECT_TRUE(tree.GetStatus().IsError());
    query[3] = 1e100;  // large, and its square representable
    EXPECT_EQ(tree.FindNN(query.data(), 3, true)->GetActiveNum(), 3);
}

TEST(KNNDistance, TermsRootsAndBoxDifferences) {
    std::unique_ptr<KNNDistance> euclid(KNNDistance::CreateDistance(true));
    std::unique_ptr<KNNDistance> city(KNNDistance::CreateDistance(false));
    const struct {
        double d, w;
        bool continuous;
        double euclidean, cityBlock;
    } terms[] = {
        {3.0, 2.0, true, 18.0, 6.0},  {-3.0, 2.0, true, 18.0, 6.0}, {2.0, 1.5, false, 3.0, 3.0},
        {0.0, 1.5, false, 0.0, 0.0},  {5.0, 0.0, true, 0.0, 0.0},   {2.0, 0.0, false, 0.0, 0.0},
    };
    for (const auto& t : terms) {
        double e = -1.0, c = -1.0;
        EXPECT_TRUE(euclid->CompPow(t.d, t.w, t.continuous, e).IsOK());
        EXPECT_TRUE(city->CompPow(t.d, t.w, t.continuous, c).IsOK());
        EXPECT_EQ(e, t.euclidean) << t.d << " " << t.w;
        EXPECT_EQ(c, t.cityBlock) << t.d << " " << t.w;
    }
    // One categorical mismatch of weight 1: sqrt(2) apart, or 2 in the city-block metric.
    double e = 0.0, c = 0.0;
    euclid->CompPow(2.0, 1.0, false, e);
    city->CompPow(2.0, 1.0, false, c);
    EXPECT_EQ(euclid->CompRoot(e, 1.0), std::sqrt(2.0));
    EXPECT_EQ(city->CompRoot(c, 1.0), 2.0);
    EXPECT_EQ(euclid->CompRoot(16.0, 0.5), 2.0);
    EXPECT_EQ(city->CompRoot(16.0, 0.5), 8.0);
    EXPECT_EQ(euclid->CompPandBoxDiff(5.0, 1.0, 4.0), 8.0);
    EXPECT_EQ(city->CompPandBoxDiff(5.0, 1.0, 4.0), 16.0);
}

TEST(KNNDistance, TheSquareOverflowsExactlyWhereTheGuardedProductDoes) {
    std::unique_ptr<KNNDistance> euclid(KNNDistance::CreateDistance(true));
    const double edge = std::exp(354.5);
    for (double factor : {0.5, 0.999999, 0.9999999999999, 1.0, 1.0000000000001, 1.000001, 2.0, 1e10}) {
        for (double sign : {1.0, -1.0}) {
            const double d = sign * edge * factor;
            const bool overflows = AkCommon_820::AkMV::IsMissing(ReVero_820::AkPower::Multiply(d, d));
            double term = 0.0;
            const AkStatus status = euclid->CompPow(d, 0.5, true, term);
            EXPECT_EQ(status.IsError(), overflows) << d;
            if (overflows) {
                EXPECT_EQ(status.GetErrorCode(), 200064);
                EXPECT_EQ(term, 0.5);
            } else {
                EXPECT_NEAR(term, 0.5 * ReVero_820::AkPower::Multiply(d, d), 1e-13 * term);
            }
        }
    }
}

TEST(KNNKdTreeSearch, AFoldLeavesItsRowsOut) {
    // Automatic K with the fold field: a tree for fold f indexes the rows of the other folds.
    std::istringstream in(Document(StandardFields(), With(BaseParams(), {L("target", {"y"}), P("IsAutoKSelection", "true"),
                                                                          P("VFoldVar", "fold"), P("VFoldValue", "3")})));
    KNNAlgorithm algorithm(in, nullptr);
    std::vector<std::vector<double>> records;
    for (int i = 0; i < 12; ++i)
        records.push_back({double(i + 1), 0.0, double(i % 7), double((i * 3) % 10), double(i % 3), double(i % 5),
                           double(i % 2), double(i), double(i % 3)});
    aktest::VectorRecordSource source(records);
    ASSERT_FALSE(algorithm.BuildModel(source, nullptr).IsError());
    KNNKdTree tree(*algorithm.GetDataPreparation());
    for (int fold : {-1, 0, 1, 2}) {
        tree.Clear();
        ASSERT_TRUE(tree.Optimize({2, 3, 4, 5}, fold, nullptr).IsOK());
        EXPECT_EQ(tree.GetPointCount(), fold == -1 ? 12 : 8) << fold;
        const std::vector<double> query = records[0];
        const KNNMinKValues* list = tree.FindNN(query.data(), 12, true);
        for (int i = 0; i < list->GetActiveNum(); ++i) {
            const int row = list->GetNodes()[static_cast<size_t>(i)].row;
            EXPECT_NE(row % 3, fold) << fold;
        }
    }
}

TEST(KNNKdTreeSearch, NonFiniteTrainingValuesAreMissing) {
    // NaN and infinities in a used continuous field make the record missing: stored, they made
    // the tree lose finite neighbours (a query found 1 of 5). The finite rows are searched as a
    // brute-force scan of them answers.
    auto fixture = ReadCsv("knn_search_fixture.csv");
    std::vector<std::vector<double>> rows(fixture.begin(), fixture.begin() + 40);
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};
    for (int i = 0; i < 12; ++i) rows[static_cast<size_t>(3 * i)][1 + i % 4] = values[i % 3];
    auto algorithm = BuildFixture("CityBlock", rows);
    const auto& preparation = *algorithm->GetDataPreparation();
    ASSERT_EQ(preparation.GetCaseCount(), 28);
    KNNKdTree tree(preparation);
    ASSERT_TRUE(tree.Optimize(kFixtureFeatures, -1, nullptr).IsOK());
    const auto query = Transformed(preparation, AsRecord(rows[1]));
    std::vector<std::pair<double, int>> brute;
    for (int r = 0; r < 28; ++r) {
        const double* row = preparation.GetTrainingDataSetIndex()[static_cast<size_t>(r)];
        double sum = 0.0;
        for (int c = 2; c < 6; ++c) sum += std::fabs(query[static_cast<size_t>(c)] - row[c]);
        for (int c = 6; c < 8; ++c) sum += query[static_cast<size_t>(c)] == row[c] ? 0.0 : 2.0;
        if (r != 0) brute.emplace_back(sum, r);  // stored row 0 is the query's own case
    }
    std::sort(brute.begin(), brute.end());
    const KNNMinKValues* list = tree.FindNN(query.data(), 5, false);
    ASSERT_EQ(list->GetActiveNum(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->GetNodes()[static_cast<size_t>(i)].row, brute[static_cast<size_t>(i)].second);
        EXPECT_NEAR(list->GetNodes()[static_cast<size_t>(i)].distance, brute[static_cast<size_t>(i)].first, 1e-12);
    }
    // A record to score with a non-finite feature is refused like one with a missing value.
    AkCommon_820::Record record(8);
    const auto values0 = AsRecord(rows[0]);
    for (int i = 0; i < 8; ++i) record[i] = values0[static_cast<size_t>(i)];
    std::vector<double> out(8, 0.0);
    EXPECT_FALSE(preparation.CheckAndTransform(record, out));
}

TEST(KNNKdTreeSearch, TheOutlineShowsTheCutsAndLeaves) {
    // The five rows of the tie test, not rescaled: the root cuts x1 (column 2) at 2 within its
    // box [1, 3]; the low side {1, 3} at 1.5 within [1, 2]; the high side {2, 0, 4} at 3 (the
    // middle 2.5 of [2, 3] slid up to the rows), one row (4, the highest position) low.
    std::vector<std::vector<double>> fixture;
    const std::vector<double> xs{3, 1, 3, 2, 3};
    for (size_t i = 0; i < xs.size(); ++i)
        fixture.push_back({double(i + 1), xs[i], double(i % 4), double((i * 2) % 5), double(i), double(i % 3), double(i % 5)});
    auto algorithm = BuildFixture("Euclidean", fixture, false);
    KNNKdTree tree(*algorithm->GetDataPreparation());
    ASSERT_TRUE(tree.Optimize({2}, -1, nullptr).IsOK());
    const std::string outline = displaytest::Captured([&] { tree.Print(false); });
    displaytest::ExpectInOrder(outline, {"\n    ....Leaf n 2 Node Num 6 Leaves are 2 0",
                                         "\n    ..Node Num 2 Split cd 2 cv 3 lbnd 2 hbnd 3",
                                         "\n    ....Leaf n 1 Node Num 5 Leaves are 4",
                                         "\n    Node Num 0 Split cd 2 cv 2 lbnd 1 hbnd 3",
                                         "\n    ....Leaf n 1 Node Num 4 Leaves are 3",
                                         "\n    ..Node Num 1 Split cd 2 cv 1.5 lbnd 1 hbnd 2",
                                         "\n    ....Leaf n 1 Node Num 3 Leaves are 1"});
    KNNKdTree empty(*algorithm->GetDataPreparation());
    EXPECT_NE(displaytest::Captured([&] { empty.Display(); }).find("Tree status =   Null tree."), std::string::npos);
}

}  // namespace knn_search_test
