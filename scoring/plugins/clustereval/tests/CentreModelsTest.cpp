// Scoring of the K-means, Kohonen and standard models: statuses, winners, results and reuse,
// centres of the wrong length.
#include "ClusterTestModels.h"

#include "ThrownMessage.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"

#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace centre_models_test {

using namespace clustertest;

// A result of another kind, which the clustering models replace.
class OtherResult : public ScoreResult {
public:
    // The setters drop what they are given and the getters answer fixed values, so a prediction
    // read after scoring cannot come from this object.
    void SetPrediction(ScoreValue*) override {}
    ScoreValue* GetPrediction() const override { return nullptr; }
    const ScoreDictVar* GetTarget() const override { return nullptr; }
    void SetConfidence(double) override {}
    double GetConfidence() const override { return 0.0; }
    int GetScoreResultType() const override { return RT_LR; }
};

// The number of labels is given apart from the centres, so that a test can make the two disagree.
template <typename Model>
std::unique_ptr<Model> TwoFields(const std::vector<std::vector<double>>& centres, int labels) {
    auto model = std::make_unique<Model>();
    Configure(*model, {Continuous("a"), Continuous("b")}, labels);
    // Without centres the setter is not called at all, which leaves the model with no clusters.
    if (!centres.empty()) model->SetClusterCenters(centres);
    return model;
}

TEST(CentreModels, StatusesOfRecordsThatCannotBeScored) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> centres;
        int labels;
        bool nullRecord;
        long code;
    };
    // In the last row the record (1, 1) coincides with the second centre, which does have a label.
    // It is refused all the same, so the numbers of labels and clusters are compared whichever
    // cluster would win.
    const std::vector<Case> cases = {
        {"null record", {{0, 0}}, 1, true, ScoreStatus::kInvalidRecord},
        {"no clusters", {}, 1, false, ScoreStatus::kNoMissingValueFallback},
        {"fewer labels than clusters", {{0, 0}, {1, 1}, {2, 2}}, 2, false, ScoreStatus::kNoMissingValueFallback},
    };
    const CaseRecord record = Numbers({{"a", 1.0}, {"b", 1.0}});
    for (const Case& c : cases) {
        // Held through the common base, so that the three kinds must answer alike to the same
        // call.
        std::vector<std::unique_ptr<ClusteringModel>> models;
        models.push_back(TwoFields<KMeansModel>(c.centres, c.labels));
        models.push_back(TwoFields<KohonenModel>(c.centres, c.labels));
        models.push_back(TwoFields<StandardClusteringModel>(c.centres, c.labels));
        for (auto& model : models) {
            ScoreResult* result = nullptr;
            const AkScore::AkStatus status = model->GetScore(c.nullRecord ? nullptr : &record, result, false);
            EXPECT_TRUE(status.IsError()) << c.what;
            EXPECT_EQ(status.GetErrorCode(), c.code) << c.what << " model " << model->GetModelType();
            // A case that fails before scoring must leave a null result pointer null; a caller has
            // nothing to delete then.
            EXPECT_EQ(result, nullptr) << c.what;
        }
    }
}

TEST(CentreModels, EveryCentreMustHaveTheEncodedLength) {
    const std::vector<std::vector<double>> good{{0, 0}, {1, 1}};
    // The first centre has the right length and the second is short, so checking only the first
    // would let this pass.
    const std::vector<std::vector<double>> shortLater{{0, 0}, {1}};
    auto kmeans = TwoFields<KMeansModel>(good, 2);
    // The message carries the length found, 1, and the length needed, 2.
    EXPECT_EQ(thrown::Outcome([&] { kmeans->SetClusterCenters(shortLater); }), "E260248(1;numberOfClusters;2)");
    // The refused call leaves the earlier centres in place, including the first one, so the
    // lengths are checked before anything is stored.
    EXPECT_EQ(kmeans->GetClusterCenters(), good);
    auto kohonen = TwoFields<KohonenModel>(good, 2);
    EXPECT_EQ(thrown::Outcome([&] { kohonen->SetClusterCenters({{0, 0, 0}}); }), "E260248(3;numberOfClusters;2)");
    EXPECT_EQ(kohonen->GetClusterCenters(), good);
    auto standard = TwoFields<StandardClusteringModel>(good, 2);
    EXPECT_EQ(thrown::Outcome([&] { standard->SetClusterCenters(shortLater); }), "E260248(1;numberOfClusters;2)");
    EXPECT_EQ(standard->GetClusterCenters(), good);
}

TEST(CentreModels, KMeansDistanceIsDistanceAndConfidence) {
    // For the record (3, 4) the first centre is at the root of 36 + 25, about 7.8. It is not the
    // nearest, so the winner cannot simply be the starting value of the search.
    auto model = TwoFields<KMeansModel>({{9, 9}, {0, 0}, {6, 8}}, 3);
    // The document's comparison measure does not reach the K-means model: Euclidean only.
    const CaseRecord record = Numbers({{"a", 3.0}, {"b", 4.0}});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    auto* clustering = dynamic_cast<ClusteringResult*>(result);
    ASSERT_NE(clustering, nullptr);
    // (0, 0) and (6, 8) are both at distance 5: the first wins.
    EXPECT_EQ(result->GetPrediction()->GetString(), "c1");
    // The distance is the root, 5, and not the squared 25; the same number also serves as the
    // confidence, so here a smaller confidence means a closer cluster.
    EXPECT_EQ(clustering->GetDistance(), 5.0);
    EXPECT_EQ(clustering->GetConfidence(), 5.0);
    // Compares pointers: the result refers to the model's own variable, so the model has to
    // outlive the use of it.
    EXPECT_EQ(clustering->GetTarget(), model->GetClusterTargetVar());
    delete result;
}

TEST(CentreModels, ResultsAreReusedOrReplaced) {
    auto model = TwoFields<KMeansModel>({{0, 0}, {10, 10}}, 2);
    // GetScore takes this object over and puts a result of its own in its place, which is why the
    // test deletes only what the pointer holds at the end.
    ScoreResult* result = new OtherResult();
    const CaseRecord nearFirst = Numbers({{"a", 1.0}, {"b", 1.0}});
    const CaseRecord nearSecond = Numbers({{"a", 9.0}, {"b", 9.0}});
    ASSERT_TRUE(model->GetScore(&nearFirst, result, false).IsOK());
    ASSERT_EQ(result->GetScoreResultType(), 9);
    ScoreResult* first = result;
    // Kept over the next call to show that the prediction is rewritten in place. A caller who
    // holds on to it sees the value of the later case, here c1 in place of c0.
    ScoreValue* prediction = result->GetPrediction();
    ASSERT_TRUE(model->GetScore(&nearSecond, result, false).IsOK());
    EXPECT_EQ(result, first);
    EXPECT_EQ(result->GetPrediction(), prediction);
    EXPECT_EQ(prediction->GetString(), "c1");
    delete result;
}

TEST(CentreModels, KohonenWinnerPositionAndUntouchedDistance) {
    // The second and third units are equal, so they tie for the record (3, 4), and the first of
    // them wins.
    auto model = TwoFields<KohonenModel>({{9, 9}, {0, 0}, {0, 0}}, 3);
    // Two positions for three units: they go by index, so the second unit has (2, 1) and the third
    // has none.
    model->SetPositions({{1, 1}, {2, 1}});
    const CaseRecord record = Numbers({{"a", 3.0}, {"b", 4.0}});
    auto* reused = new ClusteringResult();
    // Values of an earlier case, which this model does not fill in itself. They must be gone after
    // scoring, or a caller would take them for this case's.
    reused->SetDistance(42.0);
    reused->SetConfidence(0.9);
    ScoreResult* result = reused;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(result, reused);
    EXPECT_EQ(reused->GetPrediction()->GetString(), "c1");
    EXPECT_EQ(reused->GetPosition(), std::make_pair(2, 1));
    // The function gives 9 + 16 = 25 without taking the root.
    EXPECT_EQ(KohonenModel::SquaredEDistance({0, 0}, model->GetCaseVector()), 25.0);
    // A reused result reads as a new one: no distance, no confidence of an earlier case.
    EXPECT_EQ(reused->GetDistance(), 0.0);
    // Here -1 stands for no confidence, while the distance goes back to 0.
    EXPECT_EQ(reused->GetConfidence(), -1.0);
    // The unit without a map position wins when it is nearest.
    model->SetClusterCenters({{5, 5}, {9, 9}, {3, 4}});
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(reused->GetPrediction()->GetString(), "c2");
    EXPECT_EQ(reused->GetPosition(), std::make_pair(-1, -1));
    delete result;
}

TEST(CentreModels, ModelTypesAndDisplays) {
    auto kmeans = TwoFields<KMeansModel>({{1.5, 2}}, 1);
    auto kohonen = TwoFields<KohonenModel>({{1.5, 2}}, 1);
    auto standard = TwoFields<StandardClusteringModel>({{1.5, 2}}, 1);
    // K-means and standard models share one type number, so the number alone cannot tell them
    // apart.
    EXPECT_EQ(kmeans->GetModelType(), 10);
    EXPECT_EQ(standard->GetModelType(), 10);
    EXPECT_EQ(kohonen->GetModelType(), 11);
    std::ostringstream k, h, s;
    kmeans->Display(k);
    // Only the Kohonen model is given a default value, which adds the DefaultValues section to its
    // text. The name g need not be one of the model's fields.
    kohonen->SetCateDefaultValues({{"g", 0.5}});
    kohonen->Display(h);
    standard->Display(s);
    // The whole text is compared, blanks and line ends included. The Kohonen form differs from the
    // other two: it starts a new line before the centres and heads each one with its label.
    EXPECT_EQ(k.str(), "Start KMeansModel Display:\nPredictor Variable Name:\na; b; Centers:\n1.5   2   \nEnd of KMeansModel.\n");
    EXPECT_EQ(h.str(), "Start KohonenModel Display:\nPredictor Variable Name:\na; b; \nCenters:\nCluster c0\n1.5   2   \n"
                       "DefaultValues:\ng: 0.5\nEnd of KohonenModel.\n");
    EXPECT_EQ(s.str(), "Start StandardClusteringModel Display:\nPredictor Variable Name:\na; b; Centers:\n1.5   2   \n"
                       "End of StandardClusteringModel.\n");
}

TEST(CentreModels, CategoryValueGettersAnswerSysmisWithoutAValue) {
    // No fields or dictionaries are configured: the getters look only at the values that were set.
    // A default for g does not stand in for its replacement, and an unknown name gives the missing
    // value instead of an error.
    KMeansModel model;
    model.SetCateDefaultValues({{"g", 0.5}});
    EXPECT_EQ(model.GetCateDefaultValue("g"), 0.5);
    EXPECT_EQ(model.GetCateDefaultValue("h"), kSysmis);
    EXPECT_EQ(model.GetCateReplacementValue("g"), kSysmis);
}

}  // namespace centre_models_test
