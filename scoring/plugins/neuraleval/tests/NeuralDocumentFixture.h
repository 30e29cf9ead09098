#ifndef NEURALEVAL_TESTS_NEURALDOCUMENTFIXTURE_H
#define NEURALEVAL_TESTS_NEURALDOCUMENTFIXTURE_H
// Networks read through the model factory (the plug-in loaded from the build's plug-in folder),
// records made from text by the types of the model's dictionary, and the reference tables the
// scripts of tools/refgen wrote beside the documents.
#include "QuotedCsv.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace neuraltest {

inline std::string DataPath(const std::string& name) { return std::string(AK_SOURCE_TESTS_DIR "/data/") + name; }

// The model of a NeuralNetwork document text; null (with the message in failure) when refused.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> ReadNetwork(const std::string& text, std::string* failure = nullptr) {
    std::istringstream in(text);
    try {
        return std::unique_ptr<AkVelmoraScore_820::ScoreModel>(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"NeuralNetwork"}, "UTF-8"));
    } catch (const AkVelmoraScore_820::VlmException& e) {
        if (failure != nullptr) *failure = e.GetErrorMessage();
        ADD_FAILURE() << "refused: " << e.GetErrorMessage();
    }
    return nullptr;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record of a table row: every column that names a data field, as a number or a text by
// the field's storage; an empty cell (or "NA") is left out, so the field is missing.
inline std::unique_ptr<AkVelmoraScore_820::CaseRecord> MakeRecord(const AkVelmoraScore_820::ScoreModel& model,
                                                                 const quotedcsv::CsvTable& table,
                                                                 const quotedcsv::CsvRow& row) {
    using namespace AkVelmoraScore_820;
    auto record = std::make_unique<CaseRecord>();
    for (size_t c = 0; c < table.header.size() && c < row.size(); ++c) {
        const ScoreDictVar* field = model.GetDictionary()->GetVar(table.header[c]);
        if (field == nullptr) continue;
        const std::string& text = row[c].text;
        if (text.empty() || text == "NA") {
            record->Add(table.header[c], nullptr);
        } else if (field->GetVarType() == ScoreDictVar::STRING_VAR) {
            record->Add(table.header[c], new StringValue(text));
        } else {
            record->Add(table.header[c], new NumericValue(quotedcsv::ParseNumber(text)));
        }
    }
    return record;
}

// Loads plug-ins from the build's plug-in folder for the duration of a test.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    }
    void TearDown() override { AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The network documents/<name>.xml and its reference table <name>.csv.
inline std::pair<std::unique_ptr<AkVelmoraScore_820::ScoreModel>, quotedcsv::CsvTable> ReadReference(const std::string& name) {
    return {ReadNetwork(ReadText(DataPath("documents/" + name + ".xml"))), quotedcsv::ReadCsvFile(DataPath(name + ".csv"))};
}

// Scores every row of the reference table <name>.csv with documents/<name>.xml into one reused
// result: each category's probability (columns p_<category>) within tolerance and the
// predicted category exactly.
inline void CheckClassifierTable(const std::string& name, const std::vector<std::string>& categories,
                                 double tolerance) {
    using namespace AkVelmoraScore_820;
    const auto [model, table] = ReadReference(name);
    ASSERT_NE(model, nullptr);
    ASSERT_GT(table.rows.size(), 50u);
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto record = MakeRecord(*model, table, row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        auto* classification = dynamic_cast<ScoreClsResult*>(result);
        ASSERT_NE(classification, nullptr);
        ASSERT_EQ(classification->GetAllValuePercent().size(), categories.size());
        for (const std::string& category : categories) {
            const StringValue value(category);
            EXPECT_NEAR(classification->GetPercent(&value),
                        quotedcsv::ParseNumber(row[table.Column("p_" + category)].text), tolerance)
                << name << " " << category;
        }
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetString(), row[table.Column("predicted")].text);
    }
    delete result;
}

// The same for a continuous target: the prediction against column "predicted", relative
// tolerance.
inline void CheckRegressionTable(const std::string& name, double relativeTolerance) {
    using namespace AkVelmoraScore_820;
    const auto [model, table] = ReadReference(name);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(table.rows.size(), 32u);
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto record = MakeRecord(*model, table, row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_NNET_REG);
        const double expected = quotedcsv::ParseNumber(row[table.Column("predicted")].text);
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected, relativeTolerance * std::fabs(expected)) << name;
    }
    delete result;
}

} // namespace neuraltest

#endif
