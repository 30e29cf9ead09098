// A numeric input that holds NaN gives no number to score with, and neither does an infinity
// where the model computes with it (a linear predictor, a kernel, a distance): the plug-in
// answers such a record as it answers the same record with that input missing, never with status
// OK and a category or probability chosen from NaN scores. Where the model only compares the
// value (a bin, a rule), an infinity is a value like any other and is answered.
// One row per plug-in family and input, each read through the model factory.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace non_finite_input_test {

namespace Score = AkVelmoraScore_820;

// The model elements the factory may be asked for.
const std::vector<std::string> kElements = {"BayesNetModel",          "ClusteringModel",         "discriminant-model",
                                            "MiningModel",            "GeneralRegressionModel",  "NearestNeighborModel",
                                            "NaiveBayesModel",        "NeuralNetwork",           "RegressionModel",
                                            "RuleSetModel",           "SupportVectorMachineModel", "TimeSeriesModel",
                                            "TreeModel"};

constexpr const char* kIris = "Sepal.Length=5.1;Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2";
constexpr const char* kIrisBands =
    "Sepal.Length=5.1;Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2;band=\"low\";wide=\"no\"";

enum class Input { kNaN, kInfinity };

struct Row {
    const char* document;  // below the source root
    const char* record;    // name=value;...: a number, or a text in quotes
    const char* field;     // the numeric input that gets the NaN or the infinity
    Input input;
    bool asMissing;        // the answer equals the answer with the field missing
    long status;           // the expected status code (0: OK)
    const char* predicted; // the expected prediction's text when the status is OK
};

const Row kRows[] = {
    // General regression: the multinomial logit of the demo, a linear model, a logit and a Cox
    // model; every non-finite covariate is a missing one (90029, a missing prediction).
    {"scoring/plugins/genregeval/tests/data/documents/multinom.xml", "a=1;x1=0.3;x2=-0.2", "x1", Input::kNaN, true,
     90029, ""},
    {"scoring/plugins/genregeval/tests/data/documents/multinom.xml", "a=1;x1=0.3;x2=-0.2", "x1",
     Input::kInfinity, true, 90029, ""},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "a=1;x1=0.3;x2=-0.2", "x1",
     Input::kInfinity, true, 90029, ""},
    {"scoring/plugins/genregeval/tests/data/documents/glm_logit.xml", "a=1;x1=0.3;x2=-0.2", "x1",
     Input::kInfinity, true, 90029, ""},
    {"scoring/plugins/genregeval/tests/data/documents/cox_pmml.xml", "time=5;status=1;a=1;x=0.5", "x",
     Input::kNaN, true, 90029, ""},
    {"scoring/plugins/genregeval/tests/data/documents/cox_pmml.xml", "time=5;status=1;a=1;x=0.5", "time",
     Input::kNaN, true, 90029, ""},
    // Regression: a NaN is a missing input (90029, a missing prediction); a term an infinity
    // leaves without a finite value refuses the record (90027).
    {"scoring/plugins/regeval/tests/data/documents/lm.xml", "x1=0.3;x2=-0.2;f=\"a\"", "x1", Input::kNaN, true, 90029,
     ""},
    {"scoring/plugins/regeval/tests/data/documents/lm.xml", "x1=0.3;x2=-0.2;f=\"a\"", "x1", Input::kInfinity, false,
     90027, ""},
    // Clustering: K-means takes the coordinate as a missing one (the second cluster, id 2, as for
    // the missing input); two-step and anomaly detection
    // refuse as for a missing value.
    {"testdata/pmml/clustering_kmeans_iris.xml", kIris, "Sepal.Length", Input::kNaN, true, 0, "2"},
    {"testdata/pmml/clustering_kmeans_iris.xml", kIris, "Sepal.Length", Input::kInfinity, true, 0, "2"},
    {"scoring/plugins/clustereval/tests/data/documents/kohonen_iris.xml", kIris, "Sepal.Length", Input::kNaN, true, 0,
     nullptr},
    {"scoring/plugins/clustereval/tests/data/documents/twostep_0.xml", "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\"", "x1",
     Input::kNaN, true, 90027, ""},
    {"scoring/plugins/clustereval/tests/data/documents/twostep_0.xml", "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\"", "x1",
     Input::kInfinity, true, 90027, ""},
    {"scoring/plugins/clustereval/tests/data/documents/anomaly.xml",
     "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\";missProp=0", "x1", Input::kNaN, true, 90021, ""},
    {"scoring/plugins/clustereval/tests/data/documents/anomaly.xml",
     "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\";missProp=0", "x1", Input::kInfinity, true, 90021, ""},
    // Support vector machines: a non-finite input is a missing one (90029).
    {"scoring/plugins/svmeval/tests/data/e1071_iris_radial.xml", kIris, "Sepal.Length", Input::kNaN, true, 90029, ""},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", kIris, "Sepal.Length", Input::kInfinity, true, 90029,
     ""},
    {"scoring/plugins/svmeval/tests/data/e1071_regression.xml", "Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2",
     "Sepal.Width", Input::kNaN, true, 90029, ""},
    // Discriminant functions: a NaN or an infinity is missing.
    {"scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", kIris, "Petal.Length", Input::kNaN, true, -1,
     nullptr},
    {"scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", kIris, "Petal.Length", Input::kInfinity, true,
     -1, nullptr},
    // Neural networks, nearest neighbours and Bayesian networks refuse the record.
    {"scoring/plugins/neuraleval/tests/data/documents/sk_iris_softmax.xml", kIrisBands, "Petal.Length", Input::kNaN, true,
     90029, ""},
    {"scoring/plugins/neuraleval/tests/data/documents/sk_iris_softmax.xml", kIrisBands, "Petal.Length",
     Input::kInfinity, true, 90029, ""},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", kIris, "Petal.Length", Input::kNaN, true,
     90021, ""},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", kIris, "Petal.Length", Input::kInfinity,
     true, 90021, ""},
    {"scoring/plugins/bneval/tests/data/iris_net.xml", "Petal.Length=1.4;Petal.Width=0.2", "Petal.Length",
     Input::kNaN, true, 90029, ""},
    {"scoring/plugins/bneval/tests/data/iris_net.xml", "Petal.Length=1.4;Petal.Width=0.2", "Petal.Length",
     Input::kInfinity, false, 90021, ""},
    // A tree follows its missing-value strategy for a NaN; an infinity that no split's
    // comparison places is refused (90027).
    {"testdata/pmml/tree_iris_sklearn.xml", kIris, "Petal.Length", Input::kNaN, true, -1, nullptr},
    {"testdata/pmml/tree_iris_sklearn.xml", kIris, "Petal.Width", Input::kInfinity, false, 90027, ""},
    {"testdata/pmml/forest_iris_sklearn.xml", kIris, "Petal.Length", Input::kNaN, true, -1, nullptr},
    // Naive Bayes leaves a NaN out as a missing input; an infinity falls in the last bin.
    {"scoring/plugins/nbeval/tests/data/iris_binned.xml", kIris, "Petal.Length", Input::kNaN, true, -1, nullptr},
    {"scoring/plugins/nbeval/tests/data/iris_binned.xml", kIris, "Petal.Length", Input::kInfinity, false, 0,
     nullptr},
    // A rule whose predicate reads a NaN is unknown, as for a missing value.
    {"testdata/pmml/iris_rules.xml", kIris, "Petal.Length", Input::kNaN, true, -1, nullptr},
    // A time series forecast at a NaN horizon.
    {"testdata/pmml/co2_holtwinters.xml", "h=1", "h", Input::kNaN, true, 90029, ""},
    {"testdata/pmml/co2_holtwinters.xml", "h=1", "h", Input::kInfinity, true, 90029, ""},
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record of the row with the field set to value; a null value leaves the field missing (the
// system-missing number); ordinary keeps the row's own value.
std::unique_ptr<Score::CaseRecord> MakeRecord(const Row& row, const double* value, bool ordinary = false) {
    auto record = std::make_unique<Score::CaseRecord>();
    std::istringstream cells(row.record);
    std::string cell;
    while (std::getline(cells, cell, ';')) {
        const std::size_t eq = cell.find('=');
        const std::string name = cell.substr(0, eq);
        const std::string text = cell.substr(eq + 1);
        if (name == row.field && !ordinary) {
            record->Add(name, new Score::NumericValue(value != nullptr ? *value : Score::NumericValue::GetSysmisValue()));
        } else if (!text.empty() && text.front() == '"') {
            record->Add(name, new Score::StringValue(text.substr(1, text.size() - 2)));
        } else {
            record->Add(name, new Score::NumericValue(std::stod(text)));
        }
    }
    return record;
}

struct Answer {
    long status = 0;
    bool ok = false;
    std::string predicted;   // empty without a prediction or with a missing one
    bool numberGiven = false; // a numeric prediction that is a finite number
    double confidence = 0.0;
};

Answer Score1(Score::ScoreModel& model, const Score::CaseRecord& record) {
    Answer answer;
    Score::ScoreResult* result = nullptr;
    AkScore::AkStatus status;
    try {
        status = model.GetScore(&record, result, false);
    } catch (const Score::VlmException& e) {
        delete result;
        answer.status = e.GetErrorCode();
        return answer;
    }
    const std::unique_ptr<Score::ScoreResult> owned(result);
    answer.status = status.GetErrorCode();
    answer.ok = status.IsOK();
    if (result != nullptr && result->GetPrediction() != nullptr && !result->GetPrediction()->IsSystemMissingValue()) {
        answer.predicted = result->GetPrediction()->GetString();
        if (result->GetPrediction()->GetType() == Score::ScoreValue::NUMERIC)
            answer.numberGiven = std::isfinite(result->GetPrediction()->GetDouble());
        else
            answer.numberGiven = true;
    }
    if (result != nullptr) answer.confidence = result->GetConfidence();
    return answer;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.document << " " << row.field << (row.input == Input::kNaN ? "=NaN" : "=+inf");
}

class NonFiniteInput : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { Score::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_P(NonFiniteInput, IsAnsweredAsAMissingInputOrByComparison) {
    const Row& row = GetParam();
    const std::string root = std::string(AK_TESTDATA_DIR) + "/../";
    const std::string document = ReadFile(root + row.document);
    ASSERT_FALSE(document.empty()) << row.document;
    std::unique_ptr<Score::ScoreModel> model;
    try {
        std::istringstream in(document);
        model.reset(Score::ModelFactory::MakeModelFromXML(in, kElements, "UTF-8"));
    } catch (const Score::VlmException& e) {
        FAIL() << "refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    ASSERT_NE(model, nullptr);

    const double value = row.input == Input::kNaN ? std::numeric_limits<double>::quiet_NaN()
                                                  : std::numeric_limits<double>::infinity();
    const Answer given = Score1(*model, *MakeRecord(row, &value));
    const Answer missing = Score1(*model, *MakeRecord(row, nullptr));
    // The record as it is is scored: the answers below are about the one input.
    const Answer ordinary = Score1(*model, *MakeRecord(row, nullptr, true));
    EXPECT_TRUE(ordinary.ok) << "the ordinary record: status " << ordinary.status;

    // Never status OK with a value that could not be computed.
    if (given.ok) {
        EXPECT_FALSE(given.predicted.empty()) << "status OK without a prediction";
        EXPECT_TRUE(given.numberGiven) << "status OK with prediction " << given.predicted;
        EXPECT_FALSE(std::isnan(given.confidence)) << "status OK with a NaN confidence";
    }
    if (row.asMissing) {
        EXPECT_EQ(given.status, missing.status);
        EXPECT_EQ(given.predicted, missing.predicted);
        if (!std::isnan(missing.confidence)) {
            EXPECT_DOUBLE_EQ(given.confidence, missing.confidence);
        }
    }
    if (row.status >= 0) {
        EXPECT_EQ(given.status, row.status);
    }
    if (row.predicted != nullptr) {
        EXPECT_EQ(given.predicted, row.predicted);
    }
}

INSTANTIATE_TEST_SUITE_P(PluginRows, NonFiniteInput, ::testing::ValuesIn(kRows));

}  // namespace non_finite_input_test
