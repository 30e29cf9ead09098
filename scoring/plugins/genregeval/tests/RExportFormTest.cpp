// Binary generalized linear documents in the form R's pmml exporter writes for
// glm(family = binomial): the target's values listed "0" then "1" and only the parameter cells
// of category "1" (tools/refgen/genregeval_rform.R). Every record scores R's
// predict(type = "response") as the probability of "1", and the result holds the document's
// Output fields (the predicted value and P(y = 1)) under their names.
#include "genregeval/MLRResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace r_export_form_test {

using namespace AkVelmoraScore_820;

// The logit mean is a closed form of a sum of four terms; the probit mean goes through the
// normal distribution function, which R and the suite compute by different series.
constexpr double kLogitTolerance = 1e-12;
constexpr double kProbitTolerance = 1e-10;

struct Row {
    std::string document;
    double x1 = 0.0;
    std::string f;
    double probabilityOne = 0.0;
    std::string predicted;
};

std::vector<Row> ReadRows() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_rform_r.txt");
    EXPECT_TRUE(in.good());
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        is.imbue(std::locale::classic());
        Row row;
        is >> row.document >> row.x1 >> row.f >> row.probabilityOne >> row.predicted;
        EXPECT_FALSE(is.fail()) << line;
        rows.push_back(row);
    }
    return rows;
}

std::unique_ptr<ScoreModel> Build(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/documents/") + name + ".xml", std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
}

// The probability of a category of the result, by its text (numbers by their value).
double ProbabilityOf(const MLRResult& result, const std::string& category) {
    for (const auto& pair : result.GetAllValuePercent()) {
        if (pair.first == nullptr) continue;
        const bool same = pair.first->GetType() == ScoreValue::NUMERIC ? pair.first->GetDouble() == std::stod(category)
                                                                        : pair.first->GetString() == category;
        if (same) return pair.second;
    }
    ADD_FAILURE() << "no probability of " << category;
    return -1.0;
}

class RExportForm : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(RExportForm, CellsOfTheSecondCategoryScoreItsProbability) {
    const std::vector<Row> rows = ReadRows();
    ASSERT_EQ(rows.size(), 88u);
    for (const char* name : {"glm_logit_rform", "glm_probit_rform"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<ScoreModel> model;
        try {
            model = Build(name);
        } catch (const VlmException& e) {
            FAIL() << e.GetErrorCode() << " " << e.GetErrorMessage();
        }
        ASSERT_NE(model, nullptr);
        const double tolerance = std::string(name).find("probit") != std::string::npos ? kProbitTolerance : kLogitTolerance;
        ScoreResult* result = nullptr; // reused from record to record, as a score parser does
        int scored = 0;
        for (const Row& row : rows) {
            if (row.document != name) continue;
            SCOPED_TRACE("x1 " + std::to_string(row.x1) + " f " + row.f);
            CaseRecord record(2);
            record.Add("x1", new NumericValue(row.x1));
            record.Add("f", new StringValue(row.f));
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            const auto* mlr = dynamic_cast<const MLRResult*>(result);
            ASSERT_NE(mlr, nullptr);
            ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
            const double p1 = ProbabilityOf(*mlr, "1");
            EXPECT_NEAR(p1, row.probabilityOne, tolerance * std::max(row.probabilityOne, 1e-300));
            EXPECT_NEAR(ProbabilityOf(*mlr, "0"), 1.0 - row.probabilityOne, tolerance);
            ASSERT_NE(mlr->GetPrediction(), nullptr);
            const ScoreValue* predicted = mlr->GetPrediction();
            const std::string text = predicted->GetType() == ScoreValue::NUMERIC
                                         ? (predicted->GetDouble() == 1.0 ? "1" : predicted->GetDouble() == 0.0 ? "0" : "?")
                                         : predicted->GetString();
            EXPECT_EQ(text, row.predicted) << "P(1) " << row.probabilityOne;
            const auto* fields = dynamic_cast<const ScoreResultField*>(result);
            ASSERT_NE(fields, nullptr);
            const ScoreValue* named = fields->GetResultValue("Probability_1");
            ASSERT_NE(named, nullptr);
            EXPECT_NEAR(named->GetDouble(), row.probabilityOne, tolerance * std::max(row.probabilityOne, 1e-300));
            named = fields->GetResultValue("Predicted_y");
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(named->GetType() == ScoreValue::NUMERIC ? (named->GetDouble() == 1.0 ? "1" : "0") : named->GetString(),
                      row.predicted);
            ++scored;
        }
        EXPECT_EQ(scored, 44);
        delete result;
    }
}

}  // namespace r_export_form_test
