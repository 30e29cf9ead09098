// Every activation of a perceptron layer, and radial basis networks (plain and normalised
// hidden layer, the linear output layer), against the numpy implementation of the layer
// arithmetic in tools/refgen/neuraleval_activations.py: one document per network, 25 records
// each, outputs to 1e-14 (relative above 1; the operations are the same, a library function
// may differ in its last bit).
#include "NeuralDocumentFixture.h"

#include <algorithm>
#include <map>

namespace activation_golden_test {

using namespace AkVelmoraScore_820;

constexpr double kNumpyTolerance = 1e-14;

class ActivationGolden : public neuraltest::PluginFolderTest {};

TEST_F(ActivationGolden, EveryNetworkMatchesTheNumpyForwardPass) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(neuraltest::DataPath("activations.csv"));
    std::map<std::string, std::unique_ptr<ScoreModel>> models;
    std::map<std::string, ScoreResult*> results;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const std::string& name = row[0].text;
        auto& model = models[name];
        if (model == nullptr) {
            model = neuraltest::ReadNetwork(neuraltest::ReadText(neuraltest::DataPath("documents/" + name + ".xml")));
            ASSERT_NE(model, nullptr) << name;
        }
        CaseRecord record;
        record.Add("x1", new NumericValue(quotedcsv::ParseNumber(row[1].text)));
        record.Add("x2", new NumericValue(quotedcsv::ParseNumber(row[2].text)));
        ScoreResult*& result = results[name];
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << name;
        const double expected = quotedcsv::ParseNumber(row[3].text);
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected, kNumpyTolerance * std::max(1.0, std::fabs(expected)))
            << name << " at " << row[1].text << ", " << row[2].text;
    }
    EXPECT_EQ(models.size(), 14u); // twelve activations and two radial basis networks
    EXPECT_EQ(models["rbf_plain"]->GetModelType(), 19);
    EXPECT_EQ(models["act_tanh"]->GetModelType(), 18);
    for (auto& entry : results) delete entry.second;
}

}  // namespace activation_golden_test
