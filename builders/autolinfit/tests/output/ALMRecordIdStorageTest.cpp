// A host dictionary whose text record identifier (the car names of mtcars) comes without a
// storage, as a host that declares only the field's categories sends it: both PMML forms write
// the field as dataType "string", validate against the PMML 4.1 schema, are read back by their
// plug-ins and predict every record, the identifier given as its text, as the algorithm's own
// Score does.
#include "ALMTestDictionary.h"
#include "GeneralRegressionReadBack.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"
#include "VectorRecordSource.h"
#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/settings/ALMSettings.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "statbase/core/Record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_record_id_storage_test {

namespace Score = AkVelmoraScore_820;

// The path climbs out of this builder's test data folder and down into the one of statbase, so the
// two folders have to keep their relative places for the schema to be found.
const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// The document's betas carry 15 significant digits, the algorithm scores with the full ones.
constexpr double kPredictionTolerance = 1e-12;

// The fit gets just these four predictors, so the text column model is part of the dictionary and
// of the scored records without being an input.
const std::vector<std::string> kInputs = {"cyl", "disp", "hp", "wt"};

class ALMRecordIdStorage : public almpmml::PluginFolderTest {};

// One model is fitted once and exported in two forms. Each document is then scored from the text
// of the CSV while the algorithm scores the numeric rows, and the two predictions have to agree
// record by record.
TEST_F(ALMRecordIdStorage, TextIdentifierWithoutStorageIsWrittenAsStringAndReadBack) {
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    // The storage has to be cleared before the factory receives the dictionary, because the
    // algorithm is created from it in this state.
    dictionary.GetVarAt(almtest::kModel)->SetVariableStorage(AkXML_820::IAkVariable::UndefinedStorage);
    almtest::SettingsTree tree;
    tree.Text("TargetField", "mpg").Texts("InputFieldList", kInputs).Flag("Intercept", true).Text("VarSelectionMethod",
                                                                                                  "none");
    ALMFactory factory;
    AkXML_820::AkSettings settings = tree.Get();
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, dictionary));
    ASSERT_NE(made, nullptr) << factory.GetStatus().GetErrorCode();
    // Casting to a reference makes a wrong type throw std::bad_cast, so the test fails here; made
    // keeps the ownership.
    auto& algorithm = dynamic_cast<ALMAlgorithm&>(*made);
    const std::vector<std::vector<double>> rows = almtest::MtcarsRows(dictionary);
    aktest::VectorRecordSource training(rows);
    ASSERT_FALSE(algorithm.BuildModel(training, nullptr).IsError());

    // The data is read a second time as text because rows holds only doubles, while the read-back
    // model has to be given the car name itself.
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(almtest::MtcarsPath());
    // Below, one index addresses the same car in both tables, so their sizes have to match first.
    ASSERT_EQ(rows.size(), table.rows.size());
    const std::string xmllint = aktest::FindXmllint();
    for (bool regressionModel : {false, true}) {
        SCOPED_TRACE(regressionModel ? "RegressionModel" : "GeneralRegressionModel");
        algorithm.GetALMSettings().SetExportPMML(regressionModel);
        std::ostringstream out;
        ASSERT_TRUE(algorithm.ExportModel(out, nullptr).IsOK());
        // The flag is put back at once, so that the Score calls below run under the same setting
        // in both passes.
        algorithm.GetALMSettings().SetExportPMML(false);
        const std::string document = out.str();
        // The pattern spans the whole start tag, so an extra attribute, another attribute order or
        // a self-closed element without children fails it just as another dataType does.
        EXPECT_NE(document.find("<DataField name=\"model\" displayName=\"model\" optype=\"categorical\" dataType=\"string\">"),
                  std::string::npos)
            << document.substr(0, 600);
        // Where no xmllint is found only the schema check is skipped; reading back and scoring
        // still run.
        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        std::unique_ptr<Score::ScoreModel> model =
            almpmml::ReadBack(document, regressionModel ? "RegressionModel" : "GeneralRegressionModel");
        ASSERT_NE(model, nullptr);
        // The pointer starts as null, is handed to GetScore again for each record and is deleted
        // once after the loop.
        Score::ScoreResult* result = nullptr;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            AkCommon_820::Record record(static_cast<int>(rows[row].size()));
            for (int i = 0; i < record.Size(); ++i) record[i] = rows[row][static_cast<std::size_t>(i)];
            std::vector<double> values;
            std::vector<std::vector<double>> lists;
            ASSERT_TRUE(algorithm.Score(record, values, lists).IsOK()) << "record " << row;
            ASSERT_FALSE(values.empty());

            Score::CaseRecord pmmlRecord;
            pmmlRecord.Add("model", new Score::StringValue(table.rows[row][static_cast<std::size_t>(table.Column("model"))].text));
            for (const char* field : {"cyl", "disp", "hp", "wt", "mpg"})
                pmmlRecord.Add(field, new Score::NumericValue(quotedcsv::ParseNumber(
                                          table.rows[row][static_cast<std::size_t>(table.Column(field))].text)));
            const AkScore::AkStatus scored = model->GetScore(&pmmlRecord, result, false);
            ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode() << " at record " << row;
            ASSERT_NE(result, nullptr);
            ASSERT_NE(result->GetPrediction(), nullptr);
            // The bound is relative above 1 and absolute below it: a prediction of 20 may differ
            // by 2e-11, one of 0.5 by 1e-12.
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), values[0],
                        kPredictionTolerance * std::max(1.0, std::fabs(values[0])))
                << "record " << row;
        }
        delete result;
    }
}

}  // namespace alm_record_id_storage_test
} // namespace AkALM_820
