// Data sets a careless host hands the network factories (every value of a field missing or
// infinite, a constant field, a single record) and single values that are no finite number
// among good records: each ends in a clear status, and a network trained beside a bad record
// scores every record through its PMML document (read back by the scoring core's model
// factory) as the builder scores it, the bad record included.

#include "NNDriverSupport.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/training/MLPFactory.h"
#include "neuralfit/training/RBFFactory.h"
#include "neuralfit/variables/INNVariable.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace mlp_bad_data_test {

using namespace AkNeural_820;
using aktest::VectorRecordSource;
using AkCommon_820::AkMV;
namespace Score = AkVelmoraScore_820;

constexpr double kInf = std::numeric_limits<double>::infinity();
const char* const kClasses[] = {"a", "b", "c"};

// The host's dictionary of rows (x1, x2, class code 0..2) with each input's statistics over all
// the values it is given, as a host that does not look at them computes them.
AkXML_820::AkVarList Dictionary(const std::vector<std::vector<double>>& rows) {
    AkXML_820::AkVarList d;
    const double n = static_cast<double>(rows.size());
    for (std::size_t k = 0; k < 2; ++k) {
        double sum = 0.0, low = rows[0][k], high = low;
        for (const auto& row : rows) {
            sum += row[k];
            low = std::min(low, row[k]);
            high = std::max(high, row[k]);
        }
        const double mean = sum / n;
        double squares = 0.0;
        for (const auto& row : rows) squares += (row[k] - mean) * (row[k] - mean);
        nntest::AddField(d, {k == 0 ? "x1" : "x2", mean, rows.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0, low, high},
                         AkXML_820::IAkVariable::InputRole);
    }
    const int s = d.AddCatVar("y", "", std::vector<std::string>{"a", "b", "c"}, AkXML_820::IAkVariable::TargetRole);
    d.GetVarAt(s)->SetVariableStorage(AkXML_820::IAkVariable::StringStorage);
    return d;
}

// Sixty records of three classes that the inputs separate.
std::vector<std::vector<double>> GoodRows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 60; ++i) {
        const int c = i % 3;
        rows.push_back({c * 2.0 + 0.1 * (i % 7), 1.0 - c + 0.05 * (i % 5), static_cast<double>(c)});
    }
    return rows;
}

std::vector<std::vector<double>> WithColumn(double value) {
    auto rows = GoodRows();
    for (auto& row : rows) row[0] = value;
    return rows;
}

TEST(NetworkBadData, DataSetsWithoutAUsableFieldEndInAStatus) {
    const struct {
        const char* name;
        std::vector<std::vector<double>> rows;
        long kind; // detail 1: the field's status
    } cases[] = {
        {"every x1 missing", WithColumn(AkMV::kMissing), INNVariable::VarInvalid},
        {"every x1 infinite", WithColumn(kInf), INNVariable::VarInvalid},
        {"every x1 not a number", WithColumn(std::nan("")), INNVariable::VarInvalid},
        {"a constant x1", WithColumn(3.0), INNVariable::VarConstant},
        {"one record", {GoodRows()[1]}, INNVariable::VarConstant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AkXML_820::AkVarList d = Dictionary(c.rows);
        {
            VectorRecordSource training(c.rows);
            MLPSettings settings(d, static_cast<int>(c.rows.size()));
            MLPFactory factory;
            std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, d, training, nullptr, nullptr));
            EXPECT_EQ(alg, nullptr);
            EXPECT_TRUE(factory.GetStatus().IsError());
            EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kInvalidVarList);
            EXPECT_EQ(factory.GetStatus().GetDiscreteDatum(0), 0); // x1
            EXPECT_EQ(factory.GetStatus().GetDiscreteDatum(1), c.kind);
        }
        {
            VectorRecordSource training(c.rows);
            RBFSettings settings(d, static_cast<int>(c.rows.size()));
            RBFFactory factory;
            std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, d, training, nullptr, nullptr));
            EXPECT_EQ(alg, nullptr);
            EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kInvalidVarList);
            EXPECT_EQ(factory.GetStatus().GetDiscreteDatum(1), c.kind);
        }
    }
}

class NetworkBadDataReadBack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { Score::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// Trains the algorithm, writes its document and scores every row through the document and
// through the builder: a row both refuse, or the same class probabilities.
template <typename Algorithm>
void ExpectDocumentScoresAsBuilder(Algorithm& alg, const std::vector<std::vector<double>>& rows, std::size_t badRow) {
    ASSERT_TRUE(alg.Train(static_cast<int>(rows.size()), -1).IsOK()) << alg.GetStatus().GetErrorCode();
    std::ostringstream document;
    const AkCommon_820::AkStatus exported = alg.ExportModelXML(document, 0, nullptr);
    ASSERT_TRUE(exported.IsOK()) << exported.GetErrorCode();
    std::istringstream in(document.str());
    std::unique_ptr<Score::ScoreModel> model;
    try {
        model.reset(Score::ModelFactory::MakeModelFromXML(in, {"NeuralNetwork"}, "UTF-8"));
    } catch (const Score::VlmException& e) {
        FAIL() << "the document was refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    ASSERT_NE(model, nullptr);
    Score::ScoreResult* result = nullptr;
    AkCommon_820::Record input(2), output(0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        Score::CaseRecord record;
        record.Add("x1", new Score::NumericValue(rows[r][0]));
        record.Add("x2", new Score::NumericValue(rows[r][1]));
        input[0] = rows[r][0];
        input[1] = rows[r][1];
        const bool pluginScored = model->GetScore(&record, result, false).IsOK();
        const AkCommon_820::AkStatus built = alg.Score(input, output);
        ASSERT_EQ(pluginScored, built.IsOK());
        if (r == badRow) {
            EXPECT_EQ(built.GetErrorCode(), NNStatus::kMissingInputValue);
            continue;
        }
        ASSERT_TRUE(built.IsOK()) << built.GetErrorCode();
        const auto* classification = dynamic_cast<const Score::ScoreClsResult*>(result);
        ASSERT_NE(classification, nullptr);
        for (int c = 0; c < 3; ++c) {
            const Score::StringValue category(kClasses[c]);
            EXPECT_NEAR(classification->GetPercent(&category), output[c], 1e-12 * std::max(1.0, std::fabs(output[c])));
        }
    }
    delete result;
}

TEST_F(NetworkBadDataReadBack, OneValueThatIsNoFiniteNumber) {
    const struct {
        const char* name;
        std::size_t column;
        double value;
    } cases[] = {
        {"x1 infinite", 0, kInf},
        {"x2 minus infinite", 1, -kInf},
        {"x1 not a number", 0, std::nan("")},
    };
    constexpr std::size_t kBad = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = GoodRows();
        rows[kBad][c.column] = c.value;
        AkXML_820::AkVarList d = Dictionary(rows);
        {
            VectorRecordSource training(rows);
            MLPSettings settings(d, static_cast<int>(rows.size()));
            settings.SetMaxNDataPasses(200);
            MLPFactory factory;
            std::unique_ptr<MLPAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, d, training, nullptr, nullptr));
            ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
            // The bad record is left out with a warning.
            EXPECT_TRUE(factory.GetStatus().IsWarning());
            EXPECT_EQ(factory.GetStatus().GetErrorCode(), NNStatus::kBadCategoryIndex);
            ExpectDocumentScoresAsBuilder(*alg, rows, kBad);
            // The fit statistics are computed over the records training kept.
            VectorRecordSource again(rows);
            NNOutputStatistics stats;
            EXPECT_FALSE(alg->ComputeOutputStats(again, static_cast<int>(rows.size()), stats).IsError());
            EXPECT_TRUE(stats.StatsOK());
        }
        {
            VectorRecordSource training(rows);
            RBFSettings settings(d, static_cast<int>(rows.size()));
            RBFFactory factory;
            std::unique_ptr<RBFAlgorithm> alg(factory.CreateNeuralAlgorithm(settings, d, training, nullptr, nullptr));
            ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
            ExpectDocumentScoresAsBuilder(*alg, rows, kBad);
        }
    }
}

}  // namespace mlp_bad_data_test
