// Networks trained by scikit-learn 1.2 (tools/refgen/neuraleval_sklearn.py), read through the
// model factory and scored record by record into one reused result: predict_proba to 1e-12,
// predict exactly, the regression to 1e-12 relative. The forward pass repeats scikit-learn's
// operations on the same 17-digit weights; the inputs are normalised by a line instead of
// scikit-learn's (x - min) / (max - min), a difference of a few units in the last place.
#include "NeuralDocumentFixture.h"

#include "pmmlcore/ScoreResult.h"

#include <cmath>

using namespace AkVelmoraScore_820;

namespace {

constexpr double kProbabilityTolerance = 1e-12;
constexpr double kRelativeTolerance = 1e-12;

class SklearnGolden : public neuraltest::PluginFolderTest {};

void CheckClassifier(const std::string& name, const std::vector<std::string>& categories) {
    const auto model = neuraltest::ReadNetwork(neuraltest::ReadText(neuraltest::DataPath("documents/" + name + ".xml")));
    ASSERT_NE(model, nullptr);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(neuraltest::DataPath(name + ".csv"));
    ASSERT_GT(table.rows.size(), 50u);
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto record = neuraltest::MakeRecord(*model, table, row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        auto* classification = dynamic_cast<ScoreClsResult*>(result);
        ASSERT_NE(classification, nullptr);
        ASSERT_EQ(classification->GetAllValuePercent().size(), categories.size());
        for (const std::string& category : categories) {
            const StringValue value(category);
            EXPECT_NEAR(classification->GetPercent(&value),
                        quotedcsv::ParseNumber(row[table.Column("p_" + category)].text), kProbabilityTolerance)
                << name << " " << category;
        }
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetString(), row[table.Column("predicted")].text);
    }
    delete result;
}

TEST_F(SklearnGolden, SoftmaxClassifierMatchesPredictProba) {
    CheckClassifier("sk_iris_softmax", {"setosa", "versicolor", "virginica"});
}

TEST_F(SklearnGolden, OneLogisticOutputWithTheOmittedCategory) {
    CheckClassifier("sk_iris_binary", {"versicolor", "virginica"});
}

TEST_F(SklearnGolden, RegressorMatchesPredictOnTheTargetScale) {
    const auto model = neuraltest::ReadNetwork(neuraltest::ReadText(neuraltest::DataPath("documents/sk_mtcars_reg.xml")));
    ASSERT_NE(model, nullptr);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(neuraltest::DataPath("sk_mtcars_reg.csv"));
    ASSERT_EQ(table.rows.size(), 32u);
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto record = neuraltest::MakeRecord(*model, table, row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_NNET_REG);
        const double expected = quotedcsv::ParseNumber(row[table.Column("predicted")].text);
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected, kRelativeTolerance * std::fabs(expected));
    }
    delete result;
}

} // namespace
