// The neighbour tables and model quality of the document against FNN::get.knn's leave-one-out
// neighbours of the 300-row fixture (tools/refgen/knnfit_model.R, the "loo" rows of
// knn_model_golden.csv) and the predictions, errors and confusion matrices from them.
#include "../KNNModelFixture.h"
#include "KNNPMMLSupport.h"

#include "knnfit/model/KNNModel.h"
#include "knnfit/model/KNNSingleResponseModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace knnpmml_reference_test {

using namespace knntest;

constexpr int kGoldenK = 5;
constexpr int kCategories = 3;
constexpr size_t kQueryRows = 100;

// One leave-one-out row of the golden file.
struct LooRow {
    std::vector<int> rows;
    std::vector<double> distances;
    std::vector<int> classes;  // by the builder's rule, k = 1 .. 5
    std::vector<double> means; // k = 1 .. 5
};

std::vector<LooRow> LooGolden() {
    std::vector<LooRow> golden;
    const auto all = ReadNumberCsv("knn_model_golden.csv");
    for (size_t r = kQueryRows; r < all.size(); ++r) {
        const std::vector<double>& v = all[r];  // row, rows(5), distances(5), votes(3), refclass, classes(5), means(5), ...
        LooRow row;
        for (int j = 0; j < kGoldenK; ++j) {
            row.rows.push_back(static_cast<int>(v[1 + j]));
            row.distances.push_back(v[6 + j]);
            row.classes.push_back(static_cast<int>(v[15 + j]));
            row.means.push_back(v[20 + j]);
        }
        golden.push_back(row);
    }
    return golden;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void ExpectNear(double actual, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-12 * std::max(1.0, std::fabs(expected))) << what << ": " << actual
                                                                                          << " vs " << expected;
}

// Checks model m's tables in the document for a model of K k: neighbours, distances and
// predictions (classes or means from the first j neighbours), the probabilities from the votes
// of the first k neighbours, the error and the confusion matrix of predictions with k.
void CheckModel(const std::string& document, int m, bool categorical, int k, int categoricalIndex) {
    const auto records = ModelRecords("knn_model_fixture.csv");
    const std::vector<LooRow> golden = LooGolden();
    ASSERT_EQ(golden.size(), records.size());
    const Table neighbours = FindTable(document, "neighborsDistances", m);
    ASSERT_EQ(neighbours.rows.size(), records.size());
    const Table probabilities = FindTable(document, "predictionProbability", categoricalIndex);
    std::vector<std::vector<int>> confusion(kCategories, std::vector<int>(kCategories, 0));
    int hits = 0;
    double squares = 0.0;
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> cells = SplitRow(neighbours.rows[i]);
        ASSERT_EQ(cells.size(), 2u + 3u * static_cast<size_t>(k));
        EXPECT_EQ(cells[0], std::to_string(i + 1));
        EXPECT_EQ(cells[1], std::to_string(i + 1));
        for (int j = 0; j < k; ++j) {
            EXPECT_EQ(cells[2 + j], std::to_string(golden[i].rows[j] + 1));
            ExpectNear(Number(cells[2 + k + j]), golden[i].distances[j], "distance");
            const double prediction = Number(cells[2 + 2 * k + j]);
            if (categorical)
                EXPECT_EQ(prediction, golden[i].classes[j]);
            else
                ExpectNear(prediction, golden[i].means[j], "mean");
        }
        if (categorical) {
            const int observed = static_cast<int>(records[i][kMY]);
            const int predicted = golden[i].classes[k - 1];
            ++confusion[observed][predicted];
            hits += observed == predicted;
            std::vector<int> votes(kCategories, 0);
            for (int j = 0; j < k; ++j) ++votes[static_cast<int>(records[golden[i].rows[j]][kMY])];
            const std::vector<std::string> p = SplitRow(probabilities.rows[i]);
            ASSERT_EQ(p.size(), 1u + kCategories);
            for (int c = 0; c < kCategories; ++c)
                ExpectNear(Number(p[1 + c]), (votes[c] + 1.0) / (k + kCategories), "probability");
        } else {
            const double d = golden[i].means[k - 1] - records[i][kMZ];
            squares += d * d;
        }
    }
    const Table summary = FindTable(document, "errorSummary", m);
    ASSERT_EQ(summary.rows.size(), 1u);
    const std::vector<std::string> error = SplitRow(summary.rows[0]);
    EXPECT_EQ(error[0], categorical ? "y" : "z");
    if (categorical) {
        ExpectNear(Number(error[1]), 1.0 - hits / 300.0, "error");
        const Table matrix = FindTable(document, "confusionMatrix", categoricalIndex);
        EXPECT_EQ(matrix.columns, "0;1;2");
        ASSERT_EQ(matrix.rows.size(), 3u);
        for (int r = 0; r < kCategories; ++r)
            EXPECT_EQ(matrix.rows[r], std::to_string(confusion[r][0]) + ";" + std::to_string(confusion[r][1]) + ";" +
                                          std::to_string(confusion[r][2]));
    } else {
        ExpectNear(Number(error[1]), squares, "sum of squares");
    }
}

TEST(KNNPMMLReference, LeaveOneOutTablesEqualTheReferenceWithOneK) {
    auto algorithm = BuiltModel(ModelParams());
    long code = -1;
    const std::string document = Exported(*algorithm, &code);
    ASSERT_EQ(code, 0);
    CheckModel(document, 0, true, kGoldenK, 0);
    CheckModel(document, 1, false, kGoldenK, 0);
}

TEST(KNNPMMLReference, SharedNeighboursWithTwoKEachModelFollowsItsOwnK) {
    // With K chosen from 3 to 5 the categorical target takes 4 and the continuous one 5
    // (knn_selection_golden.csv); the two targets still share one search for K 5.
    auto algorithm = BuiltModel(With(ModelParams(), {P("IsAutoKSelection", "true"), P("MinK", "3"), P("MaxK", "5"),
                                                     P("VFoldVar", "fold"), P("VFoldValue", "5")}));
    ASSERT_TRUE(algorithm->GetModel()->IsSharedNeighbours());
    ASSERT_EQ(algorithm->GetModel()->GetAllModels()[0]->GetNumberOfK(), 4);
    ASSERT_EQ(algorithm->GetModel()->GetAllModels()[1]->GetNumberOfK(), 5);
    long code = -1;
    const std::string document = Exported(*algorithm, &code);
    ASSERT_EQ(code, 0);
    CheckModel(document, 0, true, 4, 0);
    CheckModel(document, 1, false, 5, 0);
}

TEST(KNNPMMLReference, SeparateNeighboursOnePassPerModel) {
    // Weighting by importance (with importance) makes one search per target.
    auto algorithm = BuiltModel(With(ModelParams(), {P("IsFeatureImportance", "true"), P("IsFeatureWeight", "true")}));
    ASSERT_FALSE(algorithm->GetModel()->IsSharedNeighbours());
    long code = -1;
    const std::string document = Exported(*algorithm, &code);
    ASSERT_EQ(code, 0);
    // The weighted distances differ from the reference's, so the check is the tables' shape and
    // the row numbers restarting for the second model.
    for (int m = 0; m < 2; ++m) {
        const Table neighbours = FindTable(document, "neighborsDistances", m);
        ASSERT_EQ(neighbours.rows.size(), 300u);
        EXPECT_EQ(SplitRow(neighbours.rows[0])[0], "1");
        EXPECT_EQ(SplitRow(neighbours.rows[299])[0], "300");
    }
}

}  // namespace knnpmml_reference_test
