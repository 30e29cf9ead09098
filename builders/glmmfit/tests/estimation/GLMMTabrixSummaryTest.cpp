// The predictive summary and the model diagnostics of the statistical-output document: the
// numbers it computes (number of predictors, model size, accuracy) against hand counts, and the
// elements it writes for fits through the model builder (sleepstudy with an UN random block, a
// nominal and an ordinal target over five subjects) against the fits' own estimates and tests.

#include "DerivFixture.h"
#include "GlmmPqlFixture.h"
#include "MultinomialFixture.h"
#include "TabrixSectionFixture.h"

#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "genlinfit/GZLConst.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace glmm_tabrix_summary_test {

using namespace tabrixsection;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using ReVero_820::AkModelEffect;
namespace S = AkGLMM_800::GLMMStatus;

// Numbers are written with 15 significant digits: they read back within 5e-15 relative.
constexpr double kReadBackTolerance = 1e-14;

std::vector<long> Codes(const std::vector<AkStatus>& list) {
    std::vector<long> codes;
    for (const AkStatus& s : list) codes.push_back(s.GetErrorCode());
    return codes;
}

// The numbers of the first "Array" after `from` in the text.
std::vector<double> ArrayAfter(const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    const std::size_t open = text.find('>', text.find("<Array", at)) + 1;
    const std::size_t close = text.find("</Array>", open);
    std::vector<double> values;
    const std::string items = text.substr(open, close - open);
    const char* p = items.c_str();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        values.push_back(v);
        p = end;
    }
    return values;
}

// The value of attribute `name` in the first element after `from`.
double AttributeAfter(const std::string& text, const std::string& from, const std::string& name) {
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    std::smatch m;
    const std::string rest = text.substr(text.find(from));
    EXPECT_TRUE(std::regex_search(rest, m, pattern)) << name;
    return std::strtod(m[1].str().c_str(), nullptr);
}

void ExpectClose(double actual, double expected) {
    EXPECT_NEAR(actual, expected, kReadBackTolerance * std::fabs(expected));
}

// An effect over covariates only, with the order of its fields as the settings generator records it.
AkModelEffect CovariateEffect(const std::vector<int>& covariates, const std::vector<int>& fields) {
    AkModelEffect effect = glmmdesigntest::Effect(covariates, 0, {}, fields);
    effect.SetVarsIndicesForTheEffectInSetting(fields);
    return effect;
}

// sleepstudy (0 Reaction, 1 Days, 2 Subject): Reaction ~ 1 + Days, (1 + Days | Subject) UN, REML,
// with the effects' fields in settings order as the settings generator gives them.
void FitSleepstudy(FittedModel& m) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddCovariate(1), 0);
    const AkModelEffect days = CovariateEffect({1}, {1});
    ASSERT_TRUE(s.AddModelEffect(days));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(days);
    block.AddSubjectVar(2);
    block.SetCovarianceType(GLMMConst_800::COVAR_UN);
    ASSERT_TRUE(s.AddRandomSpec(block));
    s.SetThetaEstType(GLMMConst_800::THETA_REPL);
    FitModel(m, s, c.rows, c.nCats);
}

// The five-subject multinomial fixture: y (3 categories) ~ 1 + x, a random intercept per subject.
void FitMultinomial(FittedModel& m, bool nominal) {
    FitModel(m, multinomialtest::Settings(nominal, false), multinomialtest::Rows(),
             {{multinomialtest::kY, multinomialtest::kCategories}, {multinomialtest::kSubject, 5}});
}

// ---------------------------------------------------------------------------- model size

TEST(GLMMTabrixSummaryTest, ModelSizeCountsNonZeroEstimatesAndWarnsWhenTheFixedPartIsEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> estimates;
        bool intercept;
        std::size_t nThetaRows;
        int size;
        std::vector<long> warnings;
    };
    const Case cases[] = {
        // The intercept is the only non-zero estimate among others, or the only estimate.
        {{2.5, 0.0, 0.0}, true, 2, 3, {S::kNoFixedEffects}},
        {{2.5}, true, 1, 2, {S::kOnlyIntercept}},
        // Every estimate zero.
        {{0.0, 0.0}, true, 1, 1, {S::kNoFixedCoefficients}},
        {{0.0}, true, 1, 1, {}},
        {{0.0, 0.0}, false, 0, 0, {S::kNoFixedCoefficients, S::kNoFixedEffects}},
        // No fixed parameters at all.
        {{}, false, 2, 2, {}},
        {{}, true, 0, 0, {}},
        // A value that is not a number counts as not zero.
        {{nan, 0.0}, true, 1, 2, {S::kNoFixedEffects}},
        {{0.0, 3.0}, true, 1, 2, {}},
        {{0.5, -2.0, 0.0}, true, 3, 5, {}},
        {{0.0, -2.0}, false, 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.estimates) + (c.intercept ? " with intercept" : ""));
        AkWarnings warnings;
        EXPECT_EQ(SectionWriter::ModelSizeOf(c.estimates, c.intercept, c.nThetaRows, warnings), c.size);
        EXPECT_EQ(Codes(warnings.GetWarnings(false)), c.warnings);
        EXPECT_TRUE(warnings.GetWarnings(true).empty());
    }
}

TEST(GLMMTabrixSummaryTest, AccuracyIsTheShareOfTheDiagonal) {
    EXPECT_TRUE(AkMV::IsMissing(SectionWriter::ClassificationAccuracyOf(nullptr)));
    ReVero_820::AkRectMatrix empty(2, 2, true);
    EXPECT_TRUE(AkMV::IsMissing(SectionWriter::ClassificationAccuracyOf(&empty)));
    ReVero_820::AkRectMatrix table(3, 3, true);
    // 5 + 4 + 1 correct out of 16.
    const double cells[3][3] = {{5, 2, 0}, {1, 4, 2}, {0, 1, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) table.SetElem(i, j, cells[i][j]);
    EXPECT_DOUBLE_EQ(SectionWriter::ClassificationAccuracyOf(&table), 10.0 / 16.0);
}

// ---------------------------------------------------------------------------- predictors

// Fields: 0 y, 1 a, 2 b, 3 c, 4 d, 5 the offset, 6 the subject. Fixed a and a*b; random block 1
// c, random block 2 d and a, both by subject; offset field 5.
TEST(GLMMTabrixSummaryTest, PredictorsAreTheFieldsOfTheFixedEffectsEveryRandomBlockAndTheOffset) {
    const AkXML_820::AkVarList vars = buildertest::VarListOf(7, {{6, 4}});
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    const std::vector<int> covariates = {1, 2, 3, 4};
    for (int v : covariates) ASSERT_GT(s.AddCovariate(v), 0);
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect(covariates, {1})));
    ASSERT_TRUE(s.AddModelEffect(CovariateEffect(covariates, {1, 2})));
    GLMMRandomSpec first;
    first.AddEffect(CovariateEffect(covariates, {3}));
    first.AddSubjectVar(6);
    ASSERT_TRUE(s.AddRandomSpec(first));
    GLMMRandomSpec second;
    second.AddEffect(AkModelEffect());
    second.AddEffect(CovariateEffect(covariates, {4}));
    second.AddEffect(CovariateEffect(covariates, {1}));
    second.AddSubjectVar(6);
    ASSERT_TRUE(s.AddRandomSpec(second));
    ASSERT_TRUE(s.SetOffset(5));

    SectionWriter writer(s, vars, nullptr, AkWarnings());
    // a, b, c, d and the offset: c only in the first block, a in a fixed effect and a block.
    EXPECT_EQ(writer.ComputePredictorsNumber(), 5);
}

// ---------------------------------------------------------------------------- fits

TEST(GLMMTabrixSummaryTest, SleepstudySummaryCountsDiagnosticsAndPackedGBlock) {
    FittedModel m;
    FitSleepstudy(m);
    // The host's record counts: 185 records, 2 dropped by the dictionary, 5 more by the fit.
    m.fit.vars.SetUnWeightedCount(185);
    m.fit.vars.SetWeightedCount(185);
    m.fit.vars.SetDroppedCount(2);
    m.fit.vars.SetWeightedDroppedCount(2);
    m.fit.vars.SetBadWeightCount(1);
    SectionWriter writer = m.Writer();

    // Days is both a fixed and a random effect: one predictor. Model size: the two fixed estimates
    // and four covariance rows (the UN block's three and the residual variance).
    EXPECT_EQ(Section([&](XMLElement* p) { writer.BuildPredictiveSummary(p); }),
              "<PredictiveSummary targetField=\"v0\" dataUsage=\"training\" algorithmName=\"GLMM\">"
              "<Counts totalFreq=\"180\" totalCount=\"180\" droppedCount=\"7\" badWeightCount=\"1\" "
              "droppedFreq=\"7\"/><Statistic name=\"predictors\" value=\"1\"/>"
              "<Statistic name=\"modelSize\" value=\"6\"/></PredictiveSummary>");
    EXPECT_TRUE(writer.GetWarnings().GetWarnings(false).empty());

    // The G block of the UN structure is its thetas: the lower triangle by rows.
    const std::string covariances = Section([&](XMLElement* p) { writer.BuildRandomEffectCovars(p); });
    EXPECT_EQ(Count(covariances, "<StructuredData"), 1);
    EXPECT_NE(covariances.find("<StructuredData description=\"randomEffectCovariances\">"
                               "<Statistic name=\"randomSpecIndex\" value=\"0\"/>"
                               "<MatrixLabels><RowColLabels dimension=\"both\">"
                               "<Label><PrintableList pattern=\"0\" isKey=\"true\" mapId=\"1\"/></Label>"
                               "<Label><PrintableList pattern=\"1\" isKey=\"true\" mapId=\"1\"/></Label>"
                               "</RowColLabels></MatrixLabels><SegmentData><SegmentInfo/>"
                               "<Matrix kind=\"symmetric\" nbRows=\"2\" rowMajor=\"true\">"),
              std::string::npos)
        << covariances;
    const std::vector<double> g = ArrayAfter(covariances, "<Matrix");
    const std::vector<double>& theta = m.stats->GetThetaParamEtimates();
    ASSERT_EQ(g.size(), 3u);
    for (std::size_t k = 0; k < g.size(); ++k) ExpectClose(g[k], theta[k]);

    // Intercept test skipped: the one effect test is Days's, as the output statistics hold it.
    const std::string tests = Section([&](XMLElement* p) { writer.BuildModelTestStats(p); });
    EXPECT_EQ(Count(tests, "description=\"fixedEffect\""), 1);
    ASSERT_NE(tests.find("<ModelTestStats description=\"fixedEffect\" testID=\"0\" testType=\"III\"><FTest "),
              std::string::npos)
        << tests;
    const ReVero_820::AkTestStats* days = m.stats->GetTypeIIITestStats()->GetTestStats(1);
    ExpectClose(AttributeAfter(tests, "testID=\"0\"", "fStatistic"), days->GetWald());
    ExpectClose(AttributeAfter(tests, "testID=\"0\"", "df2"), days->GetDF2());
}

// Predictions given by hand to the scoring pass make a table that is not symmetric: rows are the
// observed, columns the predicted categories.

// The dropped frequency of a fit without frequency weights is its dropped count, whether the host
// kept weighted counts in its list or left them at 0 (the host of the example programs sets only
// the unweighted count); with a frequency weight it is the weighted counts' difference.
TEST(GLMMTabrixSummaryTest, DroppedFrequencyWithoutFrequencyWeightsIsTheDroppedCount) {
    FittedModel m;
    FitSleepstudy(m);
    struct Case {
        const char* what;
        bool frequencyWeight;
        double unweighted, weighted, dropped, weightedDropped;
        const char* counts;
    };
    const Case cases[] = {
        {"weighted counts left at 0", false, 180, 0, 0, 0,
         "totalFreq=\"180\" totalCount=\"180\" droppedCount=\"0\" badWeightCount=\"0\" droppedFreq=\"0\""},
        {"weighted counts left at 0, records dropped", false, 185, 0, 2, 0,
         "totalFreq=\"180\" totalCount=\"180\" droppedCount=\"7\" badWeightCount=\"0\" droppedFreq=\"7\""},
        {"weighted counts equal to the unweighted", false, 185, 185, 2, 2,
         "totalFreq=\"180\" totalCount=\"180\" droppedCount=\"7\" badWeightCount=\"0\" droppedFreq=\"7\""},
        // Weights summing to 190 over the 185 records, 4 of them on the 2 the dictionary dropped.
        {"a frequency weight", true, 185, 190, 2, 4,
         "totalFreq=\"180\" totalCount=\"180\" droppedCount=\"7\" badWeightCount=\"0\" droppedFreq=\"14\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AkXML_820::AkVarList vars(m.fit.vars);
        vars.SetUnWeightedCount(c.unweighted);
        vars.SetWeightedCount(c.weighted);
        vars.SetDroppedCount(c.dropped);
        vars.SetWeightedDroppedCount(c.weightedDropped);
        GLMMSettings settings(m.fit.settings);
        // A column the fit does not read stands for the weight: only its presence is asked.
        if (c.frequencyWeight) {
            ASSERT_TRUE(settings.SetFrequencyWeightVar(9));
        }
        SectionWriter writer(settings, vars, m.stats.get(), AkWarnings());
        const std::string summary = Section([&](XMLElement* p) { writer.BuildPredictiveSummary(p); });
        EXPECT_NE(summary.find(std::string("<Counts ") + c.counts + "/>"), std::string::npos) << summary;
    }
}
TEST(GLMMTabrixSummaryTest, ClassificationTableIsWrittenRowMajorWithTheTargetsLabels) {
    FittedModel m;
    FitMultinomial(m, true);
    AkGLMM_800::GLMMScoringDataPass pass(m.fit.settings, m.fit.vars, 6);
    const double observedPredicted[][2] = {{0, 1}, {0, 1}, {0, 0}, {1, 2}, {2, 2}, {2, 0}};
    for (const auto& op : observedPredicted) {
        AkCommon_820::Record record(5);
        const double values[5] = {op[0], 0.0, 0.0, 1.0, 1.0};
        for (int i = 0; i < 5; ++i) record[i] = values[i];
        ASSERT_TRUE(pass.AddRecord(record, op[1]).IsOK());
    }
    m.stats->SetScoringDataPass(pass);
    // The target's categories are the values 1, 2 and 3.
    const AkXML_820::AkVarList labelled = ValuedVarList(5, {{0, {1, 2, 3}}, {2, {0, 1, 2, 3, 4}}});
    SectionWriter writer = m.Writer(labelled, AkWarnings());

    const std::string matrix = Section([&](XMLElement* p) { writer.BuildClassification(p); });
    EXPECT_NE(matrix.find("<Matrix kind=\"any\" nbRows=\"3\" nbCols=\"3\" rowMajor=\"true\" "
                          "description=\"classificationTable\">"),
              std::string::npos)
        << matrix;
    EXPECT_EQ(ArrayAfter(matrix, "<Matrix"), (std::vector<double>{1, 2, 0, 0, 0, 1, 1, 0, 1}));
    EXPECT_NE(matrix.find("<MatrixLabels><RowColLabels dimension=\"both\"><Label label=\"1\"/><Label label=\"2\"/>"
                          "<Label label=\"3\"/></RowColLabels></MatrixLabels>"),
              std::string::npos)
        << matrix;

    // A nominal target's random block has one group per non-reference category, each its own
    // SegmentData headed by the category.
    const std::string covariances = Section([&](XMLElement* p) { writer.BuildRandomEffectCovars(p); });
    EXPECT_EQ(Count(covariances, "<SegmentData>"), 2);
    const std::size_t first = covariances.find("<SegmentInfo><FieldInfo fieldName=\"v0\" fieldValue=\"1\" isNull=\"false\"/>"
                                               "</SegmentInfo><Matrix kind=\"symmetric\" nbRows=\"1\" rowMajor=\"true\">");
    const std::size_t second = covariances.find("<SegmentInfo><FieldInfo fieldName=\"v0\" fieldValue=\"2\" isNull=\"false\"/>"
                                                "</SegmentInfo>");
    EXPECT_NE(first, std::string::npos) << covariances;
    EXPECT_NE(second, std::string::npos) << covariances;
    EXPECT_LT(first, second);

    // Two of six classified correctly.
    const std::string summary = Section([&](XMLElement* p) { writer.BuildPredictiveSummary(p); });
    ExpectClose(AttributeAfter(summary, "name=\"accuracy\"", "value"), 2.0 / 6.0);
}

// cbpp: incidence events out of size trials ~ period, a random intercept per herd, PQL with the
// scale fixed at 1. The classification of events and trials is by event, and the observed and
// predicted proportions are plotted.
TEST(GLMMTabrixSummaryTest, EventsAndTrialsAreClassifiedAsEventAndNonEventAndPlotted) {
    const glmmestimationtest::GlmmPqlData data = glmmestimationtest::ReadGlmmPqlData("cbpp");
    const int herd = data.Column("herd"), period = data.Column("period");
    const std::vector<int> vars = {period};
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetEventsTrials(data.Column("incidence"), data.Column("size")));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    ASSERT_GT(s.AddFactor(period, 4), 0);
    ASSERT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {period})));
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    ASSERT_TRUE(s.SetScaleValue(1.0));
    s.SetLinearApprType(GLMMConst_800::LINEAR_PQL);
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(herd);
    ASSERT_TRUE(s.AddRandomSpec(block));
    FittedModel m;
    FitModel(m, s, data.rows, {{herd, 15}, {period, 4}});

    AkGLMM_800::GLMMScoringDataPass pass(m.fit.settings, m.fit.vars, static_cast<double>(data.rows.size()));
    for (const std::vector<double>& row : data.rows) {
        AkCommon_820::Record record(static_cast<int>(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) record[static_cast<int>(i)] = row[i];
        // Every record predicted to have half its trials as events.
        ASSERT_TRUE(pass.AddRecord(record, 0.5 * row[static_cast<std::size_t>(data.Column("size"))]).IsOK());
    }
    m.stats->SetScoringDataPass(pass);
    SectionWriter writer = m.Writer();
    const std::string matrix = Section([&](XMLElement* p) { writer.BuildClassification(p); });
    EXPECT_NE(matrix.find("<Matrix kind=\"any\" nbRows=\"2\" nbCols=\"2\" rowMajor=\"true\""), std::string::npos)
        << matrix;
    EXPECT_NE(matrix.find("<RowColLabels dimension=\"both\"><Label label=\"Non-Event\"/><Label label=\"Event\"/>"
                          "</RowColLabels>"),
              std::string::npos)
        << matrix;
    EXPECT_EQ(Count(Section([&](XMLElement* p) { writer.BuildScatterPlot(p); }),
                    "<BivariateData description=\"observedByPredicted\">"),
              1);
}

TEST(GLMMTabrixSummaryTest, TestValuesFollowTheirFlag) {
    ReVero_820::AkTestStats test;
    test.SetWald(4.5);
    test.SetSig(0.04);
    test.SetDF(1.0);
    test.SetDF2(0.0);
    struct Case {
        int flag;
        std::string fTest;
    };
    const Case cases[] = {{0, "<FTest fStatistic=\"4.5\" sig=\"0.04\" df1=\"1\" df2=\"0\"/>"},
                          {1, "<FTest df1=\"1\"/>"},
                          {3, "<FTest sig=\"0\" df1=\"1\"/>"}};
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(Section([&](XMLElement* p) {
                      writer.BuildOneModelTestStatsEle("2", &test, "fixedEffect", p, nullptr, "III", c.flag);
                  }),
                  "<ModelTestStats description=\"fixedEffect\" testID=\"2\" testType=\"III\">" + c.fTest +
                      "</ModelTestStats>");
    }
}

// A perfectly fitting ordinal mixed model (warning 230092): no F statistics; the significance is
// 0 where the tested combination of the estimates is not zero.
TEST(GLMMTabrixSummaryTest, PerfectFitOfAnOrdinalMixedModelFlagsEveryTest) {
    FittedModel m;
    FitMultinomial(m, false);
    const ReVero_820::AkModelTestStats* typeIII = m.stats->GetTypeIIITestStats();
    ASSERT_NE(typeIII, nullptr);
    // The thresholds' test is skipped: one test, x's.
    ASSERT_EQ(typeIII->GetNTests(), 2);

    SectionWriter plain = m.Writer();
    const std::string asComputed = Section([&](XMLElement* p) { plain.BuildModelTestStats(p); });
    EXPECT_EQ(Count(asComputed, "fStatistic="), Count(asComputed, "<FTest"));
    EXPECT_EQ(Count(asComputed, "testID=\"0\""), 1);

    AkWarnings warnings;
    warnings.AddWarning(S::Warning(S::kPerfectFit), AkWarnings::SECOND_LIST);
    SectionWriter perfect = m.Writer(warnings);
    const std::string flagged = Section([&](XMLElement* p) { perfect.BuildModelTestStats(p); });
    EXPECT_GE(Count(flagged, "<FTest"), 1);
    EXPECT_EQ(Count(flagged, "fStatistic="), 0) << flagged;
    EXPECT_EQ(Count(flagged, "sig=\"0\""), Count(flagged, "<FTest")) << flagged;
    EXPECT_EQ(Count(flagged, "df1=\"1\""), Count(asComputed, "df1=\"1\""));
}

TEST(GLMMTabrixSummaryTest, WarningMessageHoldsItsKeyAndTextParameter) {
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    EXPECT_EQ(Flat(writer.BuildMultiMsgElement("kGLMM_C19_1", "Sex")),
              "<Message type=\"warning\"><PrintableList pattern=\"kGLMM_C19_1\" isKey=\"true\">"
              "<PrintableValue value=\"Sex\" storage=\"string\"><StringFormat name=\"\" width=\"-1\" "
              "hexadecimal=\"false\"/></PrintableValue></PrintableList></Message>");
    EXPECT_EQ(Flat(writer.BuildMultiMsgElement("kGLMM_C20", "")),
              "<Message type=\"warning\"><PrintableList pattern=\"kGLMM_C20\" isKey=\"true\"/></Message>");
}

// ---------------------------------------------------------------------------- reviewed documents
// The results part of the document, the children of "PMMLModel" (summary, diagnostics, training
// summary, string maps), for models without factor effects and without requested marginal means,
// whose marginal-means groups are empty. The scoring data pass runs over the training rows with
// the builder's predictions. The files in testdata/tabrix were reviewed against the document's
// description; AK_WRITE_TABRIX_GOLDEN=1 rewrites them after a reviewed change.

const std::string kGoldenDir = std::string(AK_TESTDATA_DIR) + "/tabrix/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// withRepeatedMap: the string map of the repeated block's measures follows those of the random
// blocks, as for the structures whose parameters are labelled per measure. observedAsPredicted:
// the pass gets the observed target (column 0) as the prediction instead of the builder's score.
// vars: the fit's fields with category values and the target's range; every row is counted as
// used by the host and by the fit.
std::string ResultsPart(FittedModel& m, const std::vector<std::vector<double>>& rows, AkXML_820::AkVarList vars,
                        const AkWarnings& warnings, bool withRepeatedMap, bool observedAsPredicted = false) {
    const double n = static_cast<double>(rows.size());
    vars.SetUnWeightedCount(n);
    vars.SetWeightedCount(n);
    AkGLMM_800::GLMMScoringDataPass pass(m.fit.settings, vars, n);
    AkGLMM_800::GLMMScoreStats score;
    m.fit.builder->SetScoringTypes({GLMMConst_800::SCORE_MEANPRED});
    for (const std::vector<double>& row : rows) {
        AkCommon_820::Record record(static_cast<int>(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) record[static_cast<int>(i)] = row[i];
        if (!observedAsPredicted) {
            const AkStatus scored = m.fit.builder->Score(record, score);
            if (!scored.IsOK()) {
                ADD_FAILURE() << "not scored: " << scored.GetErrorCode();
                return std::string();
            }
        }
        EXPECT_TRUE(pass.AddRecord(record, observedAsPredicted ? row[0] : score.predValue).IsOK());
    }
    m.stats->SetScoringDataPass(pass);

    SectionWriter writer = m.Writer(vars, warnings);
    XMLElement* model = XMLElement::Create("PMMLModel");
    writer.BuildPredictiveSummary(model);
    EXPECT_TRUE(writer.BuildModelDiagnostics(model).IsOK());
    EXPECT_TRUE(writer.BuildTrainingSummary(model).IsOK());
    const auto& blocks = m.stats->GetGammaBasicParameters();
    for (std::size_t i = 0; i < blocks.size(); ++i) writer.BuildStringMap(model, static_cast<int>(i), blocks[i]);
    if (withRepeatedMap)
        writer.BuildStringMap(model, static_cast<int>(blocks.size()), m.stats->GetRepeatedMeasParameters());

    return Text(model, true);
}

void ExpectGolden(const std::string& name, const std::string& document) {
    if (std::getenv("AK_WRITE_TABRIX_GOLDEN") != nullptr) std::ofstream(kGoldenDir + name, std::ios::binary) << document;
    EXPECT_EQ(document, ReadFile(kGoldenDir + name)) << name;
}

// Orthodont (0 distance, 1 age, 2 Subject, 3 Sex, 4 the age's index): distance ~ 1 + age, REML,
// no random block, a repeated block of the structure over the age's index within Subject, the
// first `ages` ages kept.
struct RepeatedCase {
    GLMMSettings settings;
    std::vector<std::vector<double>> rows;
    std::map<int, int> nCats;
};

RepeatedCase OrthodontRepeatedOverAge(GLMMConst_800::CovarType residual, int ages) {
    RepeatedCase c;
    for (std::vector<double> r : accumtest::ReadRows(std::string(AK_TESTDATA_DIR) + "/Orthodont.csv",
                                                     {"distance", "age", "Subject", "Sex"}, {"Subject", "Sex"})) {
        r.push_back((r[1] - 8.0) / 2.0);
        if (r[4] < ages) c.rows.push_back(r);
    }
    const std::vector<int> vars = {4, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(4, ages), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    AkModelEffect age = glmmdesigntest::Effect(vars, 1, {}, {1});
    age.SetVarsIndicesForTheEffectInSetting({1});
    EXPECT_TRUE(c.settings.AddModelEffect(age));
    GLMMRandomSpec repeated;
    repeated.AddEffect(glmmdesigntest::Effect(vars, 1, {4}));
    repeated.AddSubjectVar(2);
    repeated.SetCovarianceType(residual);
    EXPECT_TRUE(c.settings.SetRepeated(repeated));
    c.settings.SetThetaEstType(GLMMConst_800::THETA_REPL);
    // Fisher scoring of the banded structures converges slowly on these data.
    EXPECT_TRUE(c.settings.SetMaxIterations(200));
    c.nCats = {{2, 27}, {3, 2}, {4, ages}};
    return c;
}

// The smallest and largest target value (column 0).
std::pair<double, double> TargetRange(const std::vector<std::vector<double>>& rows) {
    std::pair<double, double> range(rows.front()[0], rows.front()[0]);
    for (const std::vector<double>& r : rows) {
        range.first = std::min(range.first, r[0]);
        range.second = std::max(range.second, r[0]);
    }
    return range;
}

// Subjects and ages with their values as category labels.
AkXML_820::AkVarList OrthodontVars(const std::vector<std::vector<double>>& rows) {
    std::vector<double> subjects;
    for (int s = 1; s <= 27; ++s) subjects.push_back(s);
    return ValuedVarList(5, {{2, subjects}, {3, {1, 2}}, {4, {8, 10, 12, 14}}}, {{0, TargetRange(rows)}});
}

// The first subject has twelve records of which the pass keeps ten; its repeated measure is a field
// the settings reader copied under the ordinal prefix. Fields: 0 distance, 1 age, 2 subject, 3 sex,
// 4 the copy of the age as a category.
TEST(GLMMTabrixSummaryTest, FirstSubjectRecordsCountTheRecordsNotKeptAndShowCopiesUnderTheirName) {
    const RepeatedCase c = OrthodontRepeatedOverAge(GLMMConst_800::COVAR_ARMA11, 2);
    FittedModel m;
    FitModel(m, c.settings, c.rows, c.nCats);

    AkXML_820::AkVarList vars;
    std::vector<double> subjects;
    for (int s = 1; s <= 27; ++s) subjects.push_back(s);
    vars.AddContVar("distance", "distance", 15.0, 35.0, AkXML_820::IAkVariable::InputRole, false, 0);
    vars.AddContVar("age", "age", AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar("subject", "subject", subjects, AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar("sex", "sex", std::vector<double>{1, 2}, AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar(std::string(GLMMConst_800::kPrefixString) + "age", "age", std::vector<double>{8, 10},
                   AkXML_820::IAkVariable::InputRole);
    AkGLMM_800::GLMMScoringDataPass pass(m.fit.settings, vars, 12);
    for (int k = 0; k < 12; ++k) {
        AkCommon_820::Record record(5);
        const double values[5] = {20.0 + k, 8.0 + 2 * (k % 2), 0.0, 0.0, static_cast<double>(k % 2)};
        for (int i = 0; i < 5; ++i) record[i] = values[i];
        ASSERT_TRUE(pass.AddRecord(record, 21.0).IsOK());
    }
    m.stats->SetScoringDataPass(pass);
    SectionWriter writer = m.Writer(vars, AkWarnings());
    EXPECT_EQ(Section([&](XMLElement* p) { writer.BuildFirstSubjectData(p); }),
              "<StructuredData description=\"firstSubjectRecordsForDataStructure\"><Counts totalFreq=\"11\"/>"
              "<SegmentData><SegmentInfo><FieldInfo fieldName=\"subject\" fieldValue=\"1\" isNull=\"false\"/>"
              "</SegmentInfo><MultivariateData description=\"sortedRecordsInFirstSubject\">"
              "<CoordinatesGroup description=\"repeatedMeasures\"><Coordinates feature=\"observed\" field=\"age\">"
              "<Array type=\"string\" n=\"10\">8 10 8 10 8 10 8 10 8 10</Array></Coordinates></CoordinatesGroup>"
              "<CoordinatesGroup description=\"target\"><Coordinates feature=\"observed\" field=\"distance\">"
              "<Array type=\"real\" n=\"10\">20 21 22 23 24 25 26 27 28 29</Array></Coordinates></CoordinatesGroup>"
              "</MultivariateData></SegmentData></StructuredData>");
}

TEST(GLMMTabrixSummaryTest, ResultsOfAHeterogeneousCompoundSymmetryRepeatedBlockAreAsReviewed) {
    const RepeatedCase c = OrthodontRepeatedOverAge(GLMMConst_800::COVAR_CSH, 4);
    FittedModel m;
    FitModel(m, c.settings, c.rows, c.nCats);
    ExpectGolden("glmm_results_csh_repeated.xml", ResultsPart(m, c.rows, OrthodontVars(c.rows), AkWarnings(), true));
}

TEST(GLMMTabrixSummaryTest, ResultsOfATwoRowArmaRepeatedBlockAreAsReviewed) {
    const RepeatedCase c = OrthodontRepeatedOverAge(GLMMConst_800::COVAR_ARMA11, 2);
    FittedModel m;
    FitModel(m, c.settings, c.rows, c.nCats);
    ExpectGolden("glmm_results_arma11_two_rows.xml", ResultsPart(m, c.rows, OrthodontVars(c.rows), AkWarnings(), false));
}

TEST(GLMMTabrixSummaryTest, ResultsOfAnUnstructuredRandomBlockAreAsReviewed) {
    FittedModel m;
    FitSleepstudy(m);
    const derivtest::Case c = derivtest::Sleepstudy({});
    std::vector<double> subjects;
    for (int s = 1; s <= 18; ++s) subjects.push_back(s);
    ExpectGolden("glmm_results_sleepstudy_un.xml",
                 ResultsPart(m, c.rows, ValuedVarList(3, {{2, subjects}}, {{0, TargetRange(c.rows)}}), AkWarnings(), false));
}

// The ordinal scorer scores with the thresholds the component hands it: the pass gets the observed
// categories, so the classification table is its diagonal.
TEST(GLMMTabrixSummaryTest, ResultsOfAPerfectlyFittingOrdinalMixedModelAreAsReviewed) {
    FittedModel m;
    FitMultinomial(m, false);
    AkWarnings warnings;
    warnings.AddWarning(S::Warning(S::kPerfectFit), AkWarnings::BOTH_LISTS);
    ExpectGolden("glmm_results_ordinal_perfect_fit.xml",
                 ResultsPart(m, multinomialtest::Rows(), ValuedVarList(5, {{0, {1, 2, 3}}, {2, {1, 2, 3, 4, 5}}}),
                             warnings, false, true));
}

}  // namespace glmm_tabrix_summary_test
