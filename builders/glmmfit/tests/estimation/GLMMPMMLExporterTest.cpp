// The mixed-model PMML document. Fits through the model builder (sleepstudy, cbpp events/trials,
// a nominal and an ordinal target with a random intercept) are written by ExportModel, validated
// against the PMML 4.1 schema with xmllint when it is installed, compared with reviewed documents
// in testdata/pmml (the Timestamp masked) and their ParamMatrix read back against the fitted
// fixed effects. The marginal (MQL) predictions of the builder's Score for every training record
// go with each document into testdata/pmml/<document>_mql.csv: the general regression plug-in's
// tests score the documents and compare with them (the builders never link the scoring side).
// Set AK_WRITE_PMML_GOLDEN=1 to rewrite the documents and predictions after a reviewed change.

#include "DisplayCapture.h"
#include "GlmmPqlFixture.h"
#include "ModelBuilderFixture.h"
#include "MultinomialFixture.h"
#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"

#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMPMMLExporter.h"
#include "glmmfit/estimation/GLMMPMMLTags.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/Record.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace glmmpmml_exporter_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMPMMLExporter;
using AkGLMM_800::GLMMScoreStats;
using AkGLMM_800::GLMMSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using aktest::CountOccurrences;
using ReVero_820::AkClassificationMatrix;
using ReVero_820::LiftInfo;
using buildertest::Column;
namespace C = GLMMConst_800;
namespace GLMMStatus = AkGLMM_800::GLMMStatus;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
const std::string kDocumentDir = std::string(AK_TESTDATA_DIR) + "/pmml/";

// Beta is written with 15 significant digits: it reads back within 5e-15 relative.
constexpr double kBetaReadBackTolerance = 1e-14;
// The committed predictions are the builder's own, written with 17 digits; a rebuild on another
// compiler may sum in another order, hence not bit for bit.
constexpr double kPredictionTolerance = 1e-12;

// ---- the fits

enum class Kind { kContinuous, kEventsTrials, kNominal, kOrdinal };

struct DocumentCase {
    const char* name;
    Kind kind;
    std::vector<Column> columns;
    std::function<GLMMSettings()> settings;
    std::function<std::vector<std::vector<double>>()> rows;
    int nPredictors;
    // Texts the document must hold (attribute orders among them) and must not hold.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Gains and classification counts made up for the documents: the post-build pass that fills
// them is not part of the builder.
std::vector<LiftInfo> Gains(double shift) {
    return {{5, 0.9 - shift, 0.8 - shift, 0.85 - shift}, {10, 0.6 - shift, 0.4, 0.55}};
}

AkClassificationMatrix Classification(int n) {
    AkClassificationMatrix table(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            EXPECT_TRUE(table.UpdateData(r == c ? 10.0 + r : 1.5 * (r + 1) + c, r, c));
    return table;
}

std::vector<DocumentCase> Cases() {
    using multinomialtest::kF;
    using multinomialtest::kSubject;
    using multinomialtest::kW;
    using multinomialtest::kX;
    using multinomialtest::kY;
    const std::vector<Column> multinomialColumns = {{"y", 3, true}, {"x"}, {"subject", 5}, {"w"}, {"f"}};
    return {
        {"glmm_sleepstudy", Kind::kContinuous, {{"Reaction", 0, true}, {"Days"}, {"Subject", 18}},
         [] { return derivtest::Sleepstudy({}).settings; }, [] { return derivtest::Sleepstudy({}).rows; }, 2,
         {"<GeneralRegressionModel modelType=\"generalizedLinear\" algorithmName=\"GLMM\" functionName=\"regression\" "
          "linkFunction=\"identity\" distribution=\"normal\">",
          "<ModelStats>\n<UnivariateStats field=\"Days\">",
          // A continuous target writes its gains as one LiftData without attributes.
          "numOfPredictors=\"2\"", "<LiftData>\n<ModelLiftGraph>"},
         {"ConfusionMatrix", "targetReferenceCategory", "PCovMatrix"}},
        {"glmm_cbpp_events_trials", Kind::kEventsTrials,
         {{"herd", 15}, {"period", 4}, {"incidence", 0, true}, {"size"}},
         [] { return glmmestimationtest::CbppSettings(glmmestimationtest::ReadGlmmPqlData("cbpp")); },
         [] { return glmmestimationtest::ReadGlmmPqlData("cbpp").rows; }, 2,
         {"<GeneralRegressionModel modelType=\"generalizedLinear\" algorithmName=\"GLMM\" functionName=\"regression\" "
          "trialsVariable=\"size\" linkFunction=\"logit\" distribution=\"binomial\">",
          "<MiningField name=\"size\"/>",
          "<ClassLabels>\n<Array type=\"string\" n=\"2\">Non-Event Event</Array>"},
         // No covariate, no model statistics; an events/trials target writes no gains.
         {"ModelStats", "LiftData", "targetReferenceCategory"}},
        {"glmm_nominal", Kind::kNominal, multinomialColumns, [] { return multinomialtest::Settings(true, false); },
         [] { return multinomialtest::Rows(); }, 2,
         {"<GeneralRegressionModel modelType=\"multinomialLogistic\" algorithmName=\"GLMM\" "
          "targetReferenceCategory=\"2\" functionName=\"classification\">",
          "<LiftData targetFieldValue=\"0\" targetFieldDisplayValue=\"low\">",
          // An empty value label: the display value repeats the category.
          "<LiftData targetFieldValue=\"2\" targetFieldDisplayValue=\"2\">", "<PCell targetCategory=\"1\""},
         {"distribution=", "distParameter=", "linkFunction=", "targetFieldValue=\"1\"", "<PCell targetCategory=\"2\""}},
        {"glmm_ordinal", Kind::kOrdinal, multinomialColumns, [] { return multinomialtest::Settings(false, false); },
         [] { return multinomialtest::Rows(); }, 2,
         {"<GeneralRegressionModel modelType=\"ordinalMultinomial\" algorithmName=\"GLMM\" "
          "targetReferenceCategory=\"2\" functionName=\"classification\" cumulativeLink =\"logit\">"},
         {"distribution=", "linkFunction="}},
    };
}

DocumentCase CaseOf(Kind kind) {
    for (const DocumentCase& c : Cases())
        if (c.kind == kind)
            return c;
    ADD_FAILURE() << "no case of that kind";
    return Cases().front();
}

struct Built {
    buildertest::Fit fit;
    const DocumentCase* c = nullptr;
};

// The fit of the case with the made-up gains and classification set on the builder.
std::unique_ptr<Built> BuildCase(const DocumentCase& c) {
    auto b = std::make_unique<Built>();
    b->c = &c;
    AkVarList vars = buildertest::ColumnVarList(c.columns);
    if (c.kind == Kind::kNominal || c.kind == Kind::kOrdinal)
        vars.GetVarAt(0)->GetEncoder()->SetValueLabels({"low", "middle", ""});
    buildertest::RunFitOver(b->fit, c.settings(), c.rows(), std::move(vars));
    EXPECT_FALSE(b->fit.status.IsError()) << c.name << " " << b->fit.status.GetErrorCode();
    AkGLMM_800::GLMMModelBuilder& builder = *b->fit.builder;
    builder.SetNumOfPredictors(c.nPredictors);
    switch (c.kind) {
    case Kind::kContinuous:
        builder.SetGainsRegr({{3, 300.5, 350.25, 320.125}, {7, 290.0, 280.5, 285.75}});
        break;
    case Kind::kEventsTrials:
        builder.SetClassification(Classification(2));
        break;
    case Kind::kNominal:
        // Gains for the first and last categories only.
        builder.SetClassification(Classification(3));
        builder.SetGainCls({Gains(0.0), {}, Gains(0.1)});
        break;
    case Kind::kOrdinal:
        builder.SetClassification(Classification(3));
        builder.SetGainCls({Gains(0.0), Gains(0.05), Gains(0.1)});
        break;
    }
    return b;
}

// ---- the predictions

// The names of the prediction columns: "mean" (per trial for events and trials), or one
// probability per target category, "P(category)" with the category's value.
std::vector<std::string> PredictionNames(const DocumentCase& c) {
    if (c.kind == Kind::kContinuous || c.kind == Kind::kEventsTrials)
        return {"mean"};
    std::vector<std::string> names;
    for (int k = 0; k < c.columns.front().nCategories; ++k)
        names.push_back("P(" + std::to_string(k) + ")");
    return names;
}

// The MQL predictions of one record.
std::vector<double> Predict(Built& b, const std::vector<double>& row) {
    AkCommon_820::Record record(static_cast<int>(row.size()));
    for (std::size_t i = 0; i < row.size(); ++i)
        record[static_cast<int>(i)] = row[i];
    GLMMScoreStats stats;
    const AkStatus st = b.fit.builder->Score(record, stats);
    EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
    switch (b.c->kind) {
    case Kind::kContinuous:
        return {stats.mqlPredValue};
    case Kind::kEventsTrials: {
        // The builder's mean counts events: per trial it is the probability.
        const int trials = b.fit.settings.GetTrials();
        return {stats.mqlPredValue / row[static_cast<std::size_t>(trials)]};
    }
    case Kind::kNominal:
        return stats.mqlPredProbabilities;
    case Kind::kOrdinal: {
        // Cumulative probabilities to category probabilities.
        std::vector<double> p;
        double previous = 0.0;
        for (double g : stats.mqlPredProbabilities) {
            p.push_back(g - previous);
            previous = g;
        }
        p.push_back(1.0 - previous);
        return p;
    }
    }
    return {};
}

// The rows with their predictions as CSV: the data columns under their names, then the
// predictions, 17 significant digits.
std::string PredictionsCsv(Built& b) {
    const DocumentCase& c = *b.c;
    b.fit.builder->SetScoringTypes({c.kind == Kind::kNominal || c.kind == Kind::kOrdinal ? C::SCORE_MQL_PROBABILITIES
                                                                                          : C::SCORE_MQL_MEANPRED});
    std::string text;
    std::vector<std::string> header;
    for (const Column& col : c.columns)
        header.push_back(col.name);
    for (const std::string& name : PredictionNames(c))
        header.push_back(name);
    for (std::size_t i = 0; i < header.size(); ++i)
        text += (i > 0 ? "," : "") + header[i];
    text += "\n";
    char buf[40];
    for (const std::vector<double>& row : c.rows()) {
        std::vector<double> values = row;
        const std::vector<double> predicted = Predict(b, row);
        EXPECT_EQ(predicted.size(), PredictionNames(c).size());
        values.insert(values.end(), predicted.begin(), predicted.end());
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%.17g", values[i]);
            text += (i > 0 ? "," : "") + std::string(buf);
        }
        text += "\n";
    }
    return text;
}

void ExpectSamePredictions(const std::string& written, const std::string& path) {
    std::istringstream in(written);
    const quotedcsv::CsvTable now = quotedcsv::ReadCsv(in);
    const quotedcsv::CsvTable committed = quotedcsv::ReadCsvFile(path);
    ASSERT_EQ(now.header, committed.header);
    ASSERT_EQ(now.rows.size(), committed.rows.size());
    for (std::size_t r = 0; r < now.rows.size(); ++r) {
        ASSERT_EQ(now.rows[r].size(), committed.rows[r].size()) << r;
        for (std::size_t k = 0; k < now.rows[r].size(); ++k) {
            const double a = quotedcsv::ParseNumber(now.rows[r][k].text);
            const double e = quotedcsv::ParseNumber(committed.rows[r][k].text);
            EXPECT_NEAR(a, e, kPredictionTolerance * std::max(1.0, std::fabs(e))) << "row " << r << " " << now.header[k];
        }
    }
}

// ---- the documents

TEST(GLMMPMMLExporterTest, FitsAreWrittenAsReviewedValidDocuments) {
    const std::string xmllint = aktest::FindXmllint();
    const bool writeGolden = std::getenv("AK_WRITE_PMML_GOLDEN") != nullptr;
    for (const DocumentCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Built> b = BuildCase(c);
        ASSERT_TRUE(b->fit.builder->IsModelBuilt());
        std::ostringstream out;
        const AkStatus st = b->fit.builder->ExportModel(out, nullptr);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        const std::string document = aktest::MaskTimestamp(out.str());

        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, out.str());
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        const std::string documentPath = kDocumentDir + c.name + ".xml";
        const std::string predictionsPath = kDocumentDir + c.name + "_mql.csv";
        const std::string predictions = PredictionsCsv(*b);
        if (writeGolden) {
            std::ofstream(documentPath, std::ios::binary) << document;
            std::ofstream(predictionsPath, std::ios::binary) << predictions;
        }
        EXPECT_EQ(document, aktest::ReadTextFile(documentPath));
        ExpectSamePredictions(predictions, predictionsPath);

        // An ordinal document adds the effects to the thresholds where the fit subtracts them.
        std::vector<double> beta = b->fit.builder->GetBeta();
        if (c.kind == Kind::kOrdinal) {
            ASSERT_EQ(beta.size(), 3u);  // two thresholds, then x
            beta[2] = -beta[2];
        }
        const std::vector<double> read = aktest::ParamMatrixBetas(document);
        ASSERT_EQ(read.size(), beta.size());
        for (std::size_t i = 0; i < beta.size(); ++i)
            EXPECT_NEAR(read[i], beta[i], kBetaReadBackTolerance * std::fabs(beta[i])) << i;

        for (const std::string& text : c.present)
            EXPECT_NE(document.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(document.find(text), std::string::npos) << text;
    }
}

// The schema allows one LiftData per PredictiveModelQuality: each category with gains gets its
// own quality element, the same attributes on each, the confusion matrix only in the first.
TEST(GLMMPMMLExporterTest, EveryCategoryWithGainsHasItsOwnQualityElement) {
    struct Expect {
        Kind kind;
        int qualities;
    };
    for (const Expect e : {Expect{Kind::kNominal, 2}, Expect{Kind::kOrdinal, 3}, Expect{Kind::kEventsTrials, 1}}) {
        const DocumentCase c = CaseOf(e.kind);
        SCOPED_TRACE(c.name);
        std::unique_ptr<Built> b = BuildCase(c);
        std::ostringstream out;
        ASSERT_TRUE(b->fit.builder->ExportModel(out, nullptr).IsOK());
        const std::string document = out.str();
        EXPECT_EQ(CountOccurrences(document, "<PredictiveModelQuality "), e.qualities);
        EXPECT_EQ(CountOccurrences(document, "<ConfusionMatrix>"), 1);
        const std::size_t first = document.find("<PredictiveModelQuality ");
        const std::size_t second = document.find("<PredictiveModelQuality ", first + 1);
        EXPECT_LT(document.find("<ConfusionMatrix>"), second);
        // Every quality element carries the first one's attributes.
        const std::string attributes = document.substr(first, document.find('>', first) - first);
        EXPECT_EQ(CountOccurrences(document, attributes), e.qualities);
        EXPECT_NE(attributes.find(" numOfRecords=\"" +
                                  std::to_string(static_cast<int>(c.rows().size())) + "\" numOfRecordsWeighted="),
                  std::string::npos)
            << attributes;
        EXPECT_NE(attributes.find("BIC="), std::string::npos);
        EXPECT_NE(attributes.find("AICc="), std::string::npos);
    }
}

// A nominal target's parameters are copied per non-reference category; the covariance of the
// parameters must have that dimension, and a failed export stays failed without writing.
TEST(GLMMPMMLExporterTest, NominalParametersAreCopiedPerCategoryAndTheCovarianceChecked) {
    const DocumentCase nominal = CaseOf(Kind::kNominal);
    std::unique_ptr<Built> b = BuildCase(nominal);
    const AkGLMM_800::GLMMModelBuilder& builder = *b->fit.builder;
    const std::vector<ReVero_820::AkRegrParameter>& fixed = builder.GetDesignMatrix()->GetFixedParameters();
    ASSERT_EQ(fixed.size(), 2u);  // intercept and x
    auto exporter = [&] {
        return std::make_unique<GLMMPMMLExporter>(b->fit.settings, b->fit.vars, nullptr, fixed, builder.GetBeta(),
                                                  builder.GetBetaRedundancy(), AkCommon_820::AkMV::Missing());
    };
    {
        std::unique_ptr<GLMMPMMLExporter> w = exporter();
        std::vector<int> categories;
        for (const ReVero_820::AkRegrParameter& p : w->GetParameters())
            categories.push_back(p.GetTargetCategory());
        EXPECT_EQ(categories, (std::vector<int>{0, 0, 1, 1}));
        ReVero_820::AkSymMatrix covariance(4, true);
        for (int i = 0; i < 4; ++i)
            covariance.SetElem(i, i, 0.25 * (i + 1));
        covariance.SetElem(3, 1, -0.125);
        std::ostringstream out;
        ASSERT_TRUE(w->ExportPMML(out, &covariance).IsOK());
        // The covariance cells name the category of each block.
        EXPECT_NE(out.str().find("<PCovCell tRow=\"1\" tCol=\"0\" pRow=\"P0000002\" pCol=\"P0000002\" value=\"-0.125\"/>"),
                  std::string::npos)
            << out.str();
        // A successful export may be repeated.
        std::ostringstream again;
        EXPECT_TRUE(w->ExportPMML(again, nullptr).IsOK());
        EXPECT_EQ(CountOccurrences(again.str(), "<PCovMatrix"), 0);
    }
    std::unique_ptr<GLMMPMMLExporter> w = exporter();
    // The dump counts the parameters with their copies and says what the export found.
    const std::string dump = displaytest::Captured([&] { w->Display(); });
    for (const char* text : {"GLMMPMMLExporter display start", "Model is GLMM", "Number of parameters = 4",
                             "Consistency has not been checked", "GLMMPMMLExporter display end"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    const ReVero_820::AkSymMatrix perBlock(2, true);
    for (const ReVero_820::AkSymMatrix* covariance : {&perBlock, static_cast<const ReVero_820::AkSymMatrix*>(nullptr)}) {
        std::ostringstream out;
        EXPECT_EQ(w->ExportPMML(out, covariance).GetErrorCode(), GZLStatus::kInvalidCovarianceMatrix);
        EXPECT_TRUE(out.str().empty());
    }
    EXPECT_EQ(w->GetStatus().GetErrorCode(), GZLStatus::kInvalidCovarianceMatrix);

    // A model covariate missing from the variable list fails the consistency check, and that
    // failure stays too.
    AkVarList onlyTarget = buildertest::ColumnVarList({nominal.columns.front()});
    GLMMPMMLExporter missing(b->fit.settings, onlyTarget, nullptr, fixed, builder.GetBeta(),
                             builder.GetBetaRedundancy(), AkCommon_820::AkMV::Missing());
    for (int pass = 0; pass < 2; ++pass) {
        std::ostringstream out;
        EXPECT_EQ(missing.ExportPMML(out, nullptr).GetErrorCode(), GZLStatus::kNoMetadataForVar);
        EXPECT_TRUE(out.str().empty());
    }
}

// The data dictionary leaves the artificial fields out and then lists every other field, unused
// ones included; without artificial fields it lists the fields not marked unused.
TEST(GLMMPMMLExporterTest, DictionaryLeavesOutTheArtificialFields) {
    struct Case {
        std::vector<int> artificial;
        std::vector<std::string> listed;
        std::string left;
    };
    // A fourth field, marked unused, beside sleepstudy's Reaction, Days and Subject.
    const Case table[] = {{{}, {"Reaction", "Days", "Subject"}, "Copy"}, {{2}, {"Reaction", "Days", "Copy"}, "Subject"}};
    const DocumentCase sleepstudy = CaseOf(Kind::kContinuous);
    for (const Case& t : table) {
        SCOPED_TRACE(t.left);
        std::unique_ptr<Built> b = BuildCase(sleepstudy);
        b->fit.vars.AddContVar("Copy", "", IAkVariable::UnusedRole);
        b->fit.settings.SetArtificialVars(t.artificial);
        std::ostringstream out;
        const AkStatus st = b->fit.builder->ExportModel(out, nullptr);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        const std::string document = out.str();
        const std::string count = "<DataDictionary numberOfFields=\"" + std::to_string(t.listed.size()) + "\">";
        EXPECT_NE(document.find(count), std::string::npos) << count;
        std::size_t at = 0;
        for (const std::string& name : t.listed) {
            const std::size_t next = document.find("<DataField name=\"" + name + "\"", at);
            ASSERT_NE(next, std::string::npos) << name << " listed in order";
            at = next;
        }
        EXPECT_EQ(document.find("<DataField name=\"" + t.left + "\""), std::string::npos);
    }
}

// ExportModel refuses before a build, after a failed build and for a stream in a failed state,
// and writes nothing.
TEST(GLMMPMMLExporterTest, ExportModelRefusesWithoutWriting) {
    const DocumentCase c = CaseOf(Kind::kContinuous);
    {
        buildertest::Fit f;
        f.settings = c.settings();
        f.vars = buildertest::ColumnVarList(c.columns);
        f.builder = std::make_unique<AkGLMM_800::GLMMModelBuilder>(f.settings, f.vars, f.validator, f.cancel,
                                                                   f.warnings);
        std::ostringstream out;
        EXPECT_EQ(f.builder->ExportModel(out, nullptr).GetErrorCode(), GLMMStatus::kModelNotBuilt);
        EXPECT_TRUE(out.str().empty());
    }
    {
        buildertest::Fit failed;
        buildertest::RunFitOver(failed, c.settings(), c.rows(), buildertest::ColumnVarList(c.columns),
                                [](aktest::VectorRecordSource& s) { s.FailNewPassWith(3); });
        ASSERT_TRUE(failed.status.IsError());
        std::ostringstream out;
        EXPECT_EQ(failed.builder->ExportModel(out, nullptr).GetErrorCode(), failed.status.GetErrorCode());
        EXPECT_TRUE(out.str().empty());
    }
    std::unique_ptr<Built> b = BuildCase(c);
    std::ostringstream out;
    out.setstate(std::ios::failbit);
    EXPECT_EQ(b->fit.builder->ExportModel(out, nullptr).GetErrorCode(), GLMMStatus::kBadOutputStream);
    out.clear();
    EXPECT_TRUE(out.str().empty());
}

TEST(GLMMPMMLExporterTest, TagTableHoldsTheAlgorithmName) {
    EXPECT_EQ(GLMMPMMLTags_800::XML_ATT_ALGORITHM_NAME, "algorithmName");
    EXPECT_EQ(GLMMPMMLTags_800::XML_VAL_ALGORITHM_NAME_GLMM, "GLMM");
}

}  // namespace glmmpmml_exporter_test
