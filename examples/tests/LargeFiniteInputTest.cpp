// Numeric inputs at the ends of the doubles (+-1e308, +-DBL_MAX) are finite, but a model that
// computes with them (a linear predictor, a kernel, a distance, a neuron) may overflow to an
// infinity or NaN: no plug-in answers such a record with status OK and a prediction, a
// probability or a confidence that is not a finite number. Where the model only compares the
// value (a bin, a split, a rule) the record is answered. One row per plug-in family, each read
// through the model factory.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace large_finite_input_test {

namespace Score = AkVelmoraScore_820;

// The whole list goes to ModelFactory::MakeModelFromXML for each row, whichever model the row's
// document holds, so a row need not name its own element.
const std::vector<std::string> kElements = {"BayesNetModel",          "ClusteringModel",         "discriminant-model",
                                            "MiningModel",            "GeneralRegressionModel",  "NearestNeighborModel",
                                            "NaiveBayesModel",        "NeuralNetwork",           "RegressionModel",
                                            "RuleSetModel",           "SupportVectorMachineModel", "TimeSeriesModel",
                                            "TreeModel"};

// Shared by the rows on iris measurements. MakeRecord replaces the one value the row's field
// names: with Petal.Length as the field, the 1.4 is never parsed and the other three stay as
// written.
constexpr const char* kIris = "Sepal.Length=5.1;Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2";
constexpr const char* kIrisBands =
    "Sepal.Length=5.1;Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2;band=\"low\";wide=\"no\"";

// A file that cannot be opened gives an empty string rather than an error, which is why the test
// asserts that the text is not empty before parsing it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}


// The members point at string literals, so copies of a row own nothing. The field must match a
// name in the record exactly: otherwise MakeRecord replaces nothing and the row passes on ordinary
// values without testing a large one.
struct Row {
    const char* document;  // below the source root
    // There is no escaping: a semicolon ends a cell even inside quotes, while only the first
    // equals sign splits it, so a text may hold further ones.
    const char* record;    // name=value;...: a number, or a text in quotes
    const char* field;     // the numeric input that gets the large values
};

const Row kRows[] = {
    {"scoring/plugins/genregeval/tests/data/documents/multinom.xml", "a=1;x1=0.3;x2=-0.2", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gaussian.xml", "a=1;x1=0.3;x2=-0.2", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_logit.xml", "a=1;x1=0.3;x2=-0.2", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/lm_general.xml", "a=1;x1=0.3;x2=-0.2", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_gamma_log.xml", "a=1;x1=0.3;x2=-0.2", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/glm_poisson_offset.xml", "a=1;x1=0.3;x2=-0.2;lexp=0.5", "x1"},
    {"scoring/plugins/genregeval/tests/data/documents/cox_pmml.xml", "time=5;status=1;a=1;x=0.5", "x"},
    {"scoring/plugins/genregeval/tests/data/documents/polr_ordinal.xml", "f=\"a\";x=0.5", "x"},
    {"scoring/plugins/regeval/tests/data/documents/lm.xml", "x1=0.3;x2=-0.2;f=\"a\"", "x1"},
    {"scoring/plugins/regeval/tests/data/documents/multinom.xml", "x1=0.3;x2=-0.2;f=\"a\"", "x1"},
    {"scoring/plugins/regeval/tests/data/documents/poisson.xml", "x1=0.3;x2=-0.2;f=\"a\"", "x1"},
    {"testdata/pmml/iris_lm_setosa.xml", kIris, "Petal.Length"},
    {"testdata/pmml/clustering_kmeans_iris.xml", kIris, "Sepal.Length"},
    {"scoring/plugins/clustereval/tests/data/documents/kohonen_iris.xml", kIris, "Sepal.Length"},
    {"scoring/plugins/clustereval/tests/data/documents/standard_euclidean.xml", kIris, "Sepal.Length"},
    {"scoring/plugins/clustereval/tests/data/documents/anomaly.xml",
     "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\";missProp=0", "x1"},
    {"scoring/plugins/clustereval/tests/data/documents/twostep_0.xml", "x1=0.1;x2=0.2;x3=0.3;c1=\"a\";c2=\"p\"", "x1"},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_radial.xml", kIris, "Sepal.Length"},
    {"scoring/plugins/svmeval/tests/data/e1071_iris_linear.xml", kIris, "Sepal.Length"},
    {"scoring/plugins/svmeval/tests/data/e1071_regression.xml", "Sepal.Width=3.5;Petal.Length=1.4;Petal.Width=0.2",
     "Sepal.Width"},
    {"scoring/plugins/discrimeval/tests/data/documents/lda_iris.xml", kIris, "Petal.Length"},
    {"scoring/plugins/neuraleval/tests/data/documents/sk_iris_softmax.xml", kIrisBands, "Petal.Length"},
    {"scoring/plugins/neuraleval/tests/data/documents/sk_mtcars_reg.xml",
     "disp=160;hp=110;wt=2.62;cyl=\"six\";am=\"manual\"", "wt"},
    {"scoring/plugins/neuraleval/tests/data/documents/nnet_mtcars_linout.xml",
     "disp=160;hp=110;wt=2.62;cyl=\"six\";am=\"manual\"", "wt"},
    {"scoring/plugins/knneval/tests/data/knn_iris_cls_k3_euclidean.xml", kIris, "Petal.Length"},
    {"scoring/plugins/bneval/tests/data/iris_net.xml", "Petal.Length=1.4;Petal.Width=0.2", "Petal.Length"},
    {"testdata/pmml/tree_iris_sklearn.xml", kIris, "Petal.Width"},
    {"testdata/pmml/forest_iris_sklearn.xml", kIris, "Petal.Length"},
    {"testdata/pmml/iris_rpart_tree.xml", kIris, "Petal.Length"},
    {"scoring/plugins/nbeval/tests/data/iris_binned.xml", kIris, "Petal.Length"},
    {"testdata/pmml/iris_rules.xml", kIris, "Petal.Length"},
    {"scoring/plugins/ensembleeval/tests/data/forest5_iris_ensembleVoting.xml", kIris, "Petal.Length"},
    {"testdata/pmml/co2_holtwinters.xml", "h=1", "h"},
};

// The record of the row with the field set to value.
std::unique_ptr<Score::CaseRecord> MakeRecord(const Row& row, double value) {
    auto record = std::make_unique<Score::CaseRecord>();
    std::istringstream cells(row.record);
    std::string cell;
    while (std::getline(cells, cell, ';')) {
        // For wt=2.62, eq is 2, which gives the name wt and the text 2.62. Each cell needs an
        // equals sign: without one, eq is npos, eq + 1 wraps to 0, and both name and text become
        // the whole cell.
        const std::size_t eq = cell.find('=');
        const std::string name = cell.substr(0, eq);
        const std::string text = cell.substr(eq + 1);
        // Tested before the quotes, so the chosen field becomes a number whatever its cell holds.
        if (name == row.field) {
            record->Add(name, new Score::NumericValue(value));
        } else if (!text.empty() && text.front() == '"') {
            // Drops the first and last characters: "six" with its quotes is 5 characters, and
            // substr(1, 3) leaves six.
            record->Add(name, new Score::StringValue(text.substr(1, text.size() - 2)));
        } else {
            // Text that does not start with a number makes std::stod throw a standard exception.
            record->Add(name, new Score::NumericValue(std::stod(text)));
        }
    }
    return record;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// It makes a failing row show its document and field instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.document << " " << row.field; }

// The plug-in folder is set through a static call, not on a model, so it is set around each test.
// If the assertion in SetUp fails, GoogleTest skips the test body but still runs TearDown.
class LargeFiniteInput : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { Score::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The model is loaded once per row and then scores four records, so the later values also run on a
// model that has already scored.
TEST_P(LargeFiniteInput, NeverAnswersOKWithANumberThatIsNotFinite) {
    const Row& row = GetParam();
    const std::string root = std::string(AK_TESTDATA_DIR) + "/../";
    const std::string document = ReadFile(root + row.document);
    ASSERT_FALSE(document.empty()) << row.document;
    std::unique_ptr<Score::ScoreModel> model;
    try {
        std::istringstream in(document);
        model.reset(Score::ModelFactory::MakeModelFromXML(in, kElements, "UTF-8"));
    } catch (const Score::VlmException& e) {
        // A document that does not load fails the row, unlike a refused record further down, which
        // is an accepted answer.
        FAIL() << "refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    ASSERT_NE(model, nullptr);
    // DBL_MAX is about 1.8e308, so merely doubling 1e308 already overflows. Both signs are needed
    // because a model may overflow on one side only: exp of a huge positive number is infinite, of
    // a huge negative one 0.
    for (const double value : {1e308, -1e308, DBL_MAX, -DBL_MAX}) {
        SCOPED_TRACE(value);
        Score::ScoreResult* result = nullptr;
        AkScore::AkStatus status;
        try {
            // The temporary record lives until the end of this statement, so the result is read
            // after its record is gone.
            status = model->GetScore(MakeRecord(row, value).get(), result, false);
        } catch (const Score::VlmException&) {
            delete result;
            continue;  // refused
        }
        // Takes ownership before the status check, so the result is freed on every path out of
        // this iteration, including an error status that came with a result.
        const std::unique_ptr<Score::ScoreResult> owned(result);
        if (!status.IsOK() || result == nullptr) continue;
        const Score::ScoreValue* prediction = result->GetPrediction();
        // A prediction that is not numeric is skipped here; such an answer is still judged by its
        // confidence and, for a class result, its shares.
        if (prediction != nullptr && prediction->GetType() == Score::ScoreValue::NUMERIC) {
            EXPECT_TRUE(std::isfinite(prediction->GetDouble())) << "status OK with prediction " << prediction->GetDouble();
        }
        EXPECT_FALSE(std::isnan(result->GetConfidence())) << "status OK with a NaN confidence";
        EXPECT_FALSE(std::isinf(result->GetConfidence())) << "status OK with an infinite confidence";
        // The cast gives null for other kinds of result, which simply have no shares to check.
        // Only finiteness is tested, not the range or the sum of the shares.
        if (auto* classes = dynamic_cast<Score::ScoreClsResult*>(result)) {
            for (const auto& pair : classes->GetAllValuePercent()) {
                EXPECT_TRUE(std::isfinite(pair.second)) << "status OK with a probability " << pair.second;
            }
        }
    }
}

// No name generator is given, so test names end in the row's index in kRows, and inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(PluginRows, LargeFiniteInput, ::testing::ValuesIn(kRows));

}  // namespace large_finite_input_test
