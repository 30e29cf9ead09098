// The documents of models built end to end, one build per selection method (none, forward
// stepwise under the F statistic, best subsets under AICC keeping the five best): the host's
// settings tree parsed by the factory, the algorithm's build of mpg over the shared mtcars
// fixture, then
//  - the PMML document in both forms (GeneralRegressionModel by default, RegressionModel when
//    the algorithm's settings ask for it), each valid against the PMML 4.1 schema (when xmllint
//    is installed) and equal to its golden document in tests/data with the Timestamp masked;
//  - both forms read back through the scoring core's model factory and the plug-in of each
//    (general regression, regression), which predict every mtcars record as the algorithm's
//    own Score does;
//  - for best subsets, the statistical-output document (none and stepwise are in
//    ALMTabrixEndToEndTest).
// The golden documents were written by this test and reviewed by eye before they were
// committed: the attributes and children in the writer's order, the application "Halvek" and
// the algorithm "ALM", the Extension, no predictor importance unless asked for, the
// RegressionTable's intercept followed by the numeric predictors and then the categorical ones;
// the statistical-output document's sections in order with the ranked subsets. The build's
// numbers are the builder's, which its own tests compare with R and leaps.
#include "ALMTestDictionary.h"
#include "GeneralRegressionReadBack.h"
#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"
#include "TabrixTestSupport.h"
#include "VectorRecordSource.h"
#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMTabrixExporter.h"
#include "autolinfit/settings/ALMSettings.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "statbase/core/Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_documents_end_to_end_test {

namespace Score = AkVelmoraScore_820;

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// Overwrites the golden documents with what the writers produce, for review by eye; off in
// every committed build.
constexpr bool kWriteGolden = false;

// The document's betas are written with 15 significant digits, the algorithm scores with the
// full ones: the difference stays far below 1e-12 relative to a prediction of mtcars' mpg.
constexpr double kPredictionTolerance = 1e-12;

const std::vector<std::string> kInputs = {"cyl", "disp", "hp", "wt", "qsec"};

struct MethodCase {
    const char* method;        // "VarSelectionMethod"
    const char* criterionKey;  // the method's criterion setting
    const char* criterion;
    int topN;                  // "NumOfTopN"; 0 leaves it unset
    const char* stem;          // of the golden documents
    const char* tabrix;        // the golden statistical-output document; null when checked elsewhere
};

const MethodCase kMethods[] = {
    {"none", nullptr, nullptr, 0, "alm_e2e_none", nullptr},
    {"forwardStepwise", "CriteriaForForwardStepwise", "FStatistics", 0, "alm_e2e_stepwise", nullptr},
    {"bestSubsets", "CriteriaForBestSubsets", "AICC", 5, "alm_e2e_subsets", "alm_tabrix_e2e_subsets.xml"},
};

// A built algorithm over the mtcars fixture, with the dictionary it was made with.
struct Built {
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made;
    ALMAlgorithm* algorithm = nullptr;
};

std::unique_ptr<Built> Build(const MethodCase& c) {
    auto built = std::make_unique<Built>();
    almtest::SettingsTree tree;
    tree.Text("TargetField", "mpg").Texts("InputFieldList", kInputs).Flag("Intercept", true).Text("VarSelectionMethod",
                                                                                                  c.method);
    if (c.criterionKey != nullptr) tree.Text(c.criterionKey, c.criterion);
    if (c.topN > 0) tree.Number("NumOfTopN", c.topN);
    ALMFactory factory;
    AkXML_820::AkSettings settings = tree.Get();
    built->made.reset(factory.CreateAkAlgorithm(settings, built->dictionary));
    EXPECT_NE(built->made, nullptr) << factory.GetStatus().GetErrorCode();
    if (built->made == nullptr) return nullptr;
    built->algorithm = &dynamic_cast<ALMAlgorithm&>(*built->made);
    aktest::VectorRecordSource training(almtest::MtcarsRows(built->dictionary));
    const AkCommon_820::AkStatus status = built->algorithm->BuildModel(training, nullptr);
    EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
    if (status.IsError()) return nullptr;
    return built;
}

// The PMML document of the built model in the form the settings ask for; the export must
// succeed.
std::string Pmml(ALMAlgorithm& algorithm, bool regressionModel) {
    algorithm.GetALMSettings().SetExportPMML(regressionModel);
    std::ostringstream out;
    const AkCommon_820::AkStatus status = algorithm.ExportModel(out, nullptr);
    algorithm.GetALMSettings().SetExportPMML(false);
    EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
    return out.str();
}

class ALMDocumentsEndToEnd : public almpmml::PluginFolderTest {};

TEST_F(ALMDocumentsEndToEnd, BothPmmlFormsMatchTheSchemaAndTheReviewedDocuments) {
    const std::string xmllint = aktest::FindXmllint();
    for (const MethodCase& c : kMethods) {
        SCOPED_TRACE(c.method);
        const std::unique_ptr<Built> built = Build(c);
        ASSERT_NE(built, nullptr);
        for (bool regressionModel : {false, true}) {
            const std::string name = std::string(c.stem) + (regressionModel ? "_rm" : "_grm") + ".xml";
            SCOPED_TRACE(name);
            const std::string document = Pmml(*built->algorithm, regressionModel);
            ASSERT_FALSE(document.empty());
            EXPECT_NE(document.find(regressionModel ? "<RegressionModel " : "<GeneralRegressionModel "),
                      std::string::npos);
            if (!xmllint.empty()) {
                const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
                EXPECT_EQ(lint.exitCode, 0) << lint.output;
            }
            const std::string masked = aktest::MaskTimestamp(document);
            if (kWriteGolden) {
                std::ofstream(almtabrix::GoldenPath(name), std::ios::binary) << masked;
                continue;
            }
            EXPECT_EQ(masked, almtabrix::ReadGolden(name));
        }
    }
}

// The plug-in is given the raw values of the CSV (the factor's levels, not the host's
// category codes); the algorithm the encoded records it was built on. Every record of every
// build scores through the document of the given form as the algorithm's Score does.
void ExpectDocumentPredictsAsTheAlgorithm(bool regressionModel) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(almtest::MtcarsPath());
    std::vector<std::string> fields = kInputs;
    fields.push_back("mpg");
    const int resultType = regressionModel ? Score::ScoreResult::RT_REG_MODEL_REG : Score::ScoreResult::RT_LR;
    for (const MethodCase& c : kMethods) {
        SCOPED_TRACE(c.method);
        const std::unique_ptr<Built> built = Build(c);
        ASSERT_NE(built, nullptr);
        std::unique_ptr<Score::ScoreModel> model = almpmml::ReadBack(
            Pmml(*built->algorithm, regressionModel), regressionModel ? "RegressionModel" : "GeneralRegressionModel");
        ASSERT_NE(model, nullptr);
        const std::vector<std::vector<double>> rows = almtest::MtcarsRows(built->dictionary);
        ASSERT_EQ(rows.size(), table.rows.size());
        Score::ScoreResult* result = nullptr;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            AkCommon_820::Record record(static_cast<int>(rows[row].size()));
            for (int i = 0; i < record.Size(); ++i)
                record[i] = rows[row][static_cast<std::size_t>(i)];
            std::vector<double> values;
            std::vector<std::vector<double>> lists;
            const AkCommon_820::AkStatus own = built->algorithm->Score(record, values, lists);
            ASSERT_TRUE(own.IsOK()) << own.GetErrorCode() << " at record " << row;
            ASSERT_FALSE(values.empty());

            Score::CaseRecord pmmlRecord;
            for (const std::string& field : fields)
                pmmlRecord.Add(field, new Score::NumericValue(quotedcsv::ParseNumber(
                                          table.rows[row][static_cast<std::size_t>(table.Column(field))].text)));
            const AkScore::AkStatus scored = model->GetScore(&pmmlRecord, result, false);
            ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode() << " at record " << row;
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(result->GetScoreResultType(), resultType);
            ASSERT_NE(result->GetPrediction(), nullptr);
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), values[0],
                        kPredictionTolerance * std::max(1.0, std::fabs(values[0])))
                << "record " << row;
        }
        delete result;
    }
}

TEST_F(ALMDocumentsEndToEnd, GeneralRegressionModelPredictsAsTheAlgorithmScores) {
    ExpectDocumentPredictsAsTheAlgorithm(false);
}

TEST_F(ALMDocumentsEndToEnd, RegressionModelPredictsAsTheAlgorithmScores) {
    ExpectDocumentPredictsAsTheAlgorithm(true);
}

TEST(ALMDocumentsEndToEndTabrix, BestSubsetsDocumentMatchesTheReviewedDocument) {
    for (const MethodCase& c : kMethods) {
        if (c.tabrix == nullptr) continue;
        SCOPED_TRACE(c.method);
        const std::unique_ptr<Built> built = Build(c);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(built->algorithm->GetModel().GetOutputStats(), nullptr);
        std::ostringstream out;
        ASSERT_TRUE(built->algorithm->ExportTabrix(out).IsOK());
        const std::string document = out.str();
        if (kWriteGolden) {
            std::ofstream(almtabrix::GoldenPath(c.tabrix), std::ios::binary) << document;
            continue;
        }
        EXPECT_EQ(document, almtabrix::ReadGolden(c.tabrix));
    }
}

}  // namespace alm_documents_end_to_end_test
} // namespace AkALM_820
