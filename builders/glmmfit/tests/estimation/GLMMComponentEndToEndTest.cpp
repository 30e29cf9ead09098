// The mixed-model component as a host drives it: settings and variables through GLMMFactory,
// then BuildModel, Score and the output statistics of the GLMMAlgorithm, over records
// held in memory (VectorRecordSource) and over records streamed from the CSV files on disk
// (CsvRecordSource), which must give the same results bit for bit.
//
// References:
//   - the mixed fits of sleepstudy, Dyestuff, Orthodont (lme4), cbpp and poisson_ri
//     (glmmPQL) are those of GLMMModelBuilder run directly on the same settings, variables and
//     records, bit for bit (the builder's own tests compare it with lme4 and glmmPQL);
//   - the library path on warpbreaks against R's glm (tests/data/component_glm_r.csv,
//     tools/refgen/glmmfit_component_glm.R): -2 log-likelihood, BIC, AICC, the Pearson
//     chi-square, the estimates and the exponentiated Wald bounds to 1e-8 relative; the
//     library's Fisher scoring of a saturated Poisson model ends at the cell means to the last
//     digits. A library fit made for the mixed-model component (model type 2) gives its bounds
//     with the t quantile at the residual degrees of freedom, as the mixed models do, so the
//     bounds are exp(confint.default()) with qt(0.975, 48) for qnorm(0.975); the normal
//     bounds are shown to differ;
//   - the negative binomial pre-fit's k against MASS::glm.nb's 1 / theta (same file) to 1e-6
//     relative, the tolerance of the library's ancillary-parameter iteration;
//   - cbpp's classification table and accuracy against the table tools/refgen/glmmfit_glmmpql.R
//     computes from glmmPQL's fitted proportions at the fixed point (tests/data/glmmpql_r.csv);
//     the nearest proportion lies 0.1 from 0.5, so the fit's 1e-4 agreement cannot move a record;
//   - the documents of the fits of sleepstudy, cbpp, a nominal and an ordinal target and of the
//     library's warpbreaks fit, written through the algorithm: the PMML validated against the
//     PMML 4.1 schema with xmllint when it is installed and holding the post-build pass's
//     classification table and gains; the Tabrix document well formed and equal to a reviewed
//     document of testdata/tabrix (AK_WRITE_TABRIX_GOLDEN=1 rewrites them after a reviewed change).
//     Reviewed: the section order, -2 log-likelihood, AICC and BIC of warpbreaks against glm's,
//     sleepstudy's REML criterion and grand mean, cbpp's table and accuracy (743 / 842) against
//     the pass's. The fixtures' hand-made effects carry no setting-order field lists (the
//     settings generator's), so every document counts 0 predictors.

#include "AlgorithmFixture.h"
#include "GlmmPqlFixture.h"
#include "ModelBuilderFixture.h"

#include "CsvRecordSource.h"
#include "ParsedDocument.h"
#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"
#include "VectorRecordSource.h"

#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "statbase/core/AkMV.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace glmm_component_end_to_end_test {

using namespace buildertest;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMAlgorithm;
using AkGLMM_800::GLMMFactory;
using AkGLMM_800::GLMMOutputStats;
using glmmdesigntest::Effect;
namespace C = GLMMConst_800;

constexpr double kGlmTolerance = 1e-8;   // library fit against glm, relative
constexpr double kNegBinKTolerance = 1e-6; // pre-fit k against glm.nb, relative

// ---- references -------------------------------------------------------------------------

// tests/data/component_glm_r.csv: the values of one model and quantity by row; rows without an
// entry are missing.
struct GlmReference {
    quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/component_glm_r.csv");

    std::vector<double> Values(const std::string& model, const std::string& quantity) const {
        const int cModel = table.Column("model"), cQuantity = table.Column("quantity");
        const int cRow = table.Column("row"), cValue = table.Column("value");
        std::vector<double> values;
        for (const quotedcsv::CsvRow& r : table.rows) {
            if (r[cModel].text != model || r[cQuantity].text != quantity) continue;
            const std::size_t row = static_cast<std::size_t>(glmmestimationtest::GlmmPqlIndex(r[cRow].text));
            if (values.size() <= row) values.resize(row + 1, AkMV::Missing());
            values[row] = quotedcsv::ParseNumber(r[cValue].text);
        }
        EXPECT_FALSE(values.empty()) << model << " " << quantity;
        return values;
    }
    double Value(const std::string& model, const std::string& quantity) const {
        const std::vector<double> v = Values(model, quantity);
        return v.empty() ? AkMV::Missing() : v.front();
    }
};

void ExpectRelative(double actual, double expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

// ---- the component ----------------------------------------------------------------------

// A data file of testdata/ as the host would hand it: the dictionary of its columns and the
// records, in memory or streamed from disk.
struct DataSet {
    std::string file;
    std::vector<std::string> columns;
    std::set<std::string> texts;           // text columns (codes: sorted texts)
    std::map<std::string, int> codes = {}; // columns that hold category codes, with their counts

    std::string Path() const { return std::string(AK_TESTDATA_DIR) + "/" + file; }
    AkXML_820::AkVarList Vars() const { return aktest::CsvVarList(Path(), columns, texts, codes); }
};

enum class SourceKind { Memory, Disk };
const char* Name(SourceKind kind) { return kind == SourceKind::Memory ? "VectorRecordSource" : "CsvRecordSource"; }

// The records of a data set through a source of either kind; the CSV source reads the file on
// every pass, the vector source holds the CSV source's records.
struct Source {
    std::unique_ptr<aktest::CsvRecordSource> disk;
    std::unique_ptr<aktest::VectorRecordSource> memory;

    Source(const DataSet& data, const AkXML_820::AkVarList& vars, SourceKind kind) {
        disk = std::make_unique<aktest::CsvRecordSource>(data.Path(), data.columns, vars);
        if (kind == SourceKind::Memory) memory = std::make_unique<aktest::VectorRecordSource>(disk->ReadAll());
    }
    AkCommon_820::MultiPassRecordIter& Get() {
        if (memory) return *memory;
        return *disk;
    }
};

// The factory's algorithm for copies of the settings and the variables.
std::unique_ptr<GLMMAlgorithm> Create(GLMMSettings settings, AkXML_820::AkVarList vars) {
    GLMMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, vars));
    EXPECT_TRUE(factory.GetStatus().IsOK()) << factory.GetStatus().GetErrorCode();
    auto* algorithm = dynamic_cast<GLMMAlgorithm*>(made.get());
    EXPECT_NE(algorithm, nullptr);
    if (algorithm != nullptr) made.release();
    return std::unique_ptr<GLMMAlgorithm>(algorithm);
}

// ---- mixed-model fits: the builder's, bit for bit -----------------------------------------

struct MixedCase {
    std::string label;
    GLMMSettings settings;
    DataSet data;
    bool fromDisk = true; // false: the records need derived columns; memory only
    std::vector<std::vector<double>> rows = {}; // the records when not from disk
    AkXML_820::AkVarList vars = {};             // their variables when not from disk
};

GLMMSettings WithThetaType(GLMMSettings s, C::ThetaEstType type) {
    s.SetThetaEstType(type);
    return s;
}

// cbpp's settings of the PQL builder test.
GLMMSettings CbppSettings() { return glmmestimationtest::CbppSettings(glmmestimationtest::ReadGlmmPqlData("cbpp")); }

const DataSet kCbpp{"cbpp.csv", {"herd", "period", "incidence", "size"}, {}, {{"herd", 15}, {"period", 4}}};

std::vector<MixedCase> MixedCases() {
    std::vector<MixedCase> cases;
    cases.push_back({"sleepstudy REPL", WithThetaType(derivtest::Sleepstudy({}).settings, C::THETA_REPL),
                     {"sleepstudy.csv", {"Reaction", "Days", "Subject"}, {"Subject"}}});
    cases.push_back({"Dyestuff REPL", WithThetaType(derivtest::Dyestuff({}).settings, C::THETA_REPL),
                     {"Dyestuff.csv", {"Yield", "Batch"}, {"Batch"}}});
    cases.push_back({"cbpp PQL", CbppSettings(), kCbpp});
    cases.push_back({"poisson_ri PQL",
                     glmmestimationtest::PoissonRiSettings(glmmestimationtest::ReadGlmmPqlData("poisson_ri")),
                     {"poisson_ri.csv", {"group", "x", "g", "y"}, {}, {{"group", 15}, {"g", 2}}}});
    // Orthodont's records carry the age index and a weight beside the file's columns.
    const derivtest::Case orthodont = derivtest::OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, {});
    MixedCase o{"Orthodont REPL", WithThetaType(orthodont.settings, C::THETA_REPL), {}, false, orthodont.rows};
    o.vars = VarListOf(static_cast<int>(orthodont.rows.front().size()), orthodont.nCats);
    cases.push_back(o);
    return cases;
}

void ExpectSameFit(const GLMMAlgorithm& algorithm, const Fit& direct, const std::string& label) {
    ASSERT_TRUE(direct.status.IsOK()) << label << " direct status " << direct.status.GetErrorCode();
    const AkGLMM_800::GLMMModelBuilder* builder = algorithm.GetModelBuilder();
    ASSERT_NE(builder, nullptr) << label;
    EXPECT_EQ(algorithm.GetGZLAlgorithm(), nullptr) << label;
    EXPECT_EQ(builder->GetBeta(), direct.builder->GetBeta()) << label;
    EXPECT_EQ(builder->GetTheta(), direct.builder->GetTheta()) << label;
    EXPECT_EQ(builder->GetGamma(), direct.builder->GetGamma()) << label;
    EXPECT_EQ(builder->GetAccumStats()->GetObjective(), direct.builder->GetAccumStats()->GetObjective()) << label;
    EXPECT_EQ(builder->GetDesignMatrix()->GetFactorTables()->GetSampleSize(),
              direct.builder->GetDesignMatrix()->GetFactorTables()->GetSampleSize())
        << label;
}

TEST(GLMMComponentEndToEnd, MixedFitsAreTheBuildersFitsFromEitherSource) {
    for (const MixedCase& c : MixedCases()) {
        const AkXML_820::AkVarList vars = c.fromDisk ? c.data.Vars() : c.vars;
        const std::vector<std::vector<double>> rows =
            c.fromDisk ? aktest::CsvRecordSource(c.data.Path(), c.data.columns, vars).ReadAll() : c.rows;
        Fit direct;
        RunFit(direct, c.settings, rows, vars);
        for (SourceKind kind : {SourceKind::Memory, SourceKind::Disk}) {
            if (kind == SourceKind::Disk && !c.fromDisk) continue;
            const std::string label = c.label + " from " + Name(kind);
            std::unique_ptr<GLMMAlgorithm> algorithm = Create(c.settings, vars);
            ASSERT_NE(algorithm, nullptr);
            aktest::VectorRecordSource memory(rows);
            std::unique_ptr<aktest::CsvRecordSource> disk;
            if (kind == SourceKind::Disk) disk = std::make_unique<aktest::CsvRecordSource>(c.data.Path(), c.data.columns, vars);
            AkCommon_820::MultiPassRecordIter& source = disk ? static_cast<AkCommon_820::MultiPassRecordIter&>(*disk) : memory;
            const AkStatus status = algorithm->BuildModel(source, nullptr);
            ASSERT_TRUE(status.IsOK()) << label << " status " << status.GetErrorCode();
            EXPECT_TRUE(algorithm->IsModelBuilt()) << label;
            ExpectSameFit(*algorithm, direct, label);
            EXPECT_NE(algorithm->GetOutputStats(), nullptr) << label;
        }
    }
}

// ---- the library path --------------------------------------------------------------------

const DataSet kWarpbreaks{"warpbreaks.csv", {"breaks", "wool", "tension"}, {"wool", "tension"}};

// breaks ~ wool * tension, Poisson log, scale fixed at 1; no random block, the default
// repeated block.
GLMMSettings WarpbreaksSettings() {
    const int breaks = 0, wool = 1, tension = 2;
    const std::vector<int> vars = {wool, tension};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(breaks));
    EXPECT_GT(s.AddFactor(wool, 2), 0);
    EXPECT_GT(s.AddFactor(tension, 3), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {wool})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {tension})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 2, {wool, tension})));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetScaleValue(1.0));
    return s;
}

TEST(GLMMComponentEndToEnd, WarpbreaksPoissonThroughTheLibraryMatchesGlm) {
    const GlmReference ref;
    const std::vector<double> beta = ref.Values("warpbreaks", "beta");
    const std::vector<double> aliased = ref.Values("warpbreaks", "aliased");
    const std::vector<double> expLower = ref.Values("warpbreaks", "exp_lower");
    const std::vector<double> expUpper = ref.Values("warpbreaks", "exp_upper");
    const std::vector<double> expLowerNormal = ref.Values("warpbreaks", "exp_lower_z");
    ASSERT_EQ(beta.size(), 12u);
    const AkXML_820::AkVarList vars = kWarpbreaks.Vars();
    for (SourceKind kind : {SourceKind::Memory, SourceKind::Disk}) {
        const std::string label = std::string("warpbreaks from ") + Name(kind);
        std::unique_ptr<GLMMAlgorithm> algorithm = Create(WarpbreaksSettings(), vars);
        Source source(kWarpbreaks, vars, kind);
        const AkStatus status = algorithm->BuildModel(source.Get(), nullptr);
        ASSERT_FALSE(status.IsError()) << label << " " << status.GetErrorCode();
        ASSERT_TRUE(algorithm->IsModelBuilt());
        EXPECT_NE(algorithm->GetGZLAlgorithm(), nullptr) << label;
        EXPECT_EQ(algorithm->GetModelBuilder(), nullptr) << label << ": no mixed-model builder";

        const GLMMOutputStats* stats = algorithm->GetOutputStats();
        ASSERT_NE(stats, nullptr) << label;
        // G8: minus twice the log-likelihood.
        ExpectRelative(stats->GetLogLikehood(), ref.Value("warpbreaks", "m2ll"), kGlmTolerance, label + " -2LL");
        ExpectRelative(stats->GetBIC(), ref.Value("warpbreaks", "bic"), kGlmTolerance, label + " BIC");
        ExpectRelative(stats->GetAICC(), ref.Value("warpbreaks", "aicc"), kGlmTolerance, label + " AICC");
        ExpectRelative(stats->GetPearsonChiSquareValue(), ref.Value("warpbreaks", "pearson"), kGlmTolerance,
                       label + " Pearson");
        EXPECT_EQ(stats->GetUnweightedCount(), 54.0) << label;

        const std::vector<double>& estimates = stats->GetBetaParamEtimates();
        const std::vector<ReVero_820::AkRegrParameterStats>& rows = stats->GetBetaParamStats();
        ASSERT_EQ(estimates.size(), beta.size()) << label;
        // The library's statistics rows: the parameters, then its scale and k rows (G2).
        ASSERT_GE(rows.size(), beta.size()) << label;
        for (std::size_t i = 0; i < beta.size(); ++i) {
            const std::string what = label + " parameter " + std::to_string(i);
            if (aliased[i] == 1.0) {
                EXPECT_EQ(estimates[i], 0.0) << what;
                EXPECT_TRUE(rows[i].redundant) << what;
                continue;
            }
            ExpectRelative(estimates[i], beta[i], kGlmTolerance, what);
            EXPECT_FALSE(rows[i].redundant) << what;
            // G7: Poisson log exponentiates the bounds.
            EXPECT_TRUE(rows[i].expValues) << what;
            ExpectRelative(rows[i].expLower, expLower[i], kGlmTolerance, what + " exp lower");
            ExpectRelative(rows[i].expUpper, expUpper[i], kGlmTolerance, what + " exp upper");
            EXPECT_GT(std::fabs(rows[i].expLower - expLowerNormal[i]), 1e-4 * expLowerNormal[i]) << what;
        }
        // The post-build pass of a count target without subjects: a histogram, no
        // classification table, no first-subject records.
        EXPECT_NE(stats->GetTargetHistogram(), nullptr) << label;
        EXPECT_EQ(stats->GetClassificationTable(), nullptr) << label;
        EXPECT_TRUE(stats->GetFirstSubjectData().subjectVars.empty()) << label;
        EXPECT_TRUE(stats->GetFirstSubjectData().targetValues.empty()) << label;
        // G5 with the scale fixed: one residual row of estimate 1, no residual parameter.
        EXPECT_EQ(stats->GetNThetaResidual(), 0) << label;
        EXPECT_EQ(stats->GetThetaParamEtimates(), std::vector<double>{1.0}) << label;
        ASSERT_EQ(stats->GetThetaParamStats().size(), 1u) << label;
        EXPECT_EQ(stats->GetThetaParamStats().front().estimate, 1.0) << label;
        EXPECT_FALSE(stats->GetThetaParamStats().front().redundant) << label;
    }
}

// The saturated model's fitted means are the cell means: score a record of every cell and
// check the predicted mean, the linear predictor and the raw residual by hand.
TEST(GLMMComponentEndToEnd, WarpbreaksScoresAreTheCellMeans) {
    const AkXML_820::AkVarList vars = kWarpbreaks.Vars();
    const std::vector<std::vector<double>> rows = aktest::CsvRecordSource(kWarpbreaks.Path(), kWarpbreaks.columns, vars).ReadAll();
    std::map<std::pair<int, int>, std::pair<double, int>> cells; // (wool, tension) -> (sum, count)
    for (const std::vector<double>& r : rows) {
        std::pair<double, int>& cell = cells[{static_cast<int>(r[1]), static_cast<int>(r[2])}];
        cell.first += r[0];
        ++cell.second;
    }
    ASSERT_EQ(cells.size(), 6u);
    std::unique_ptr<GLMMAlgorithm> algorithm = Create(WarpbreaksSettings(), vars);
    aktest::VectorRecordSource source(rows);
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    algorithm->SetCompScoreTypes({C::SCORE_XBPRED, C::SCORE_MEANPRED, C::SCORE_RESID});
    std::vector<double> values;
    std::vector<std::vector<double>> unused;
    for (std::size_t r = 0; r < rows.size(); r += 9) {
        AkCommon_820::Record record(3);
        for (int i = 0; i < 3; ++i) record[i] = rows[r][static_cast<std::size_t>(i)];
        const std::pair<double, int>& cell = cells[{static_cast<int>(rows[r][1]), static_cast<int>(rows[r][2])}];
        const double mean = cell.first / cell.second;
        values.clear();
        ASSERT_FALSE(algorithm->Score(record, values, unused).IsError()) << r;
        ASSERT_EQ(values.size(), 3u);
        ExpectRelative(values[0], std::log(mean), kGlmTolerance, "xb of record " + std::to_string(r));
        ExpectRelative(values[1], mean, kGlmTolerance, "mean of record " + std::to_string(r));
        EXPECT_NEAR(values[2], rows[r][0] - mean, kGlmTolerance * mean) << "residual of record " << r;
    }
}

// ---- the negative binomial pre-fit -------------------------------------------------------

const DataSet kNegBin{"negbin_ri.csv", {"group", "x", "y"}, {}, {{"group", 12}}};

// y ~ x, negative binomial log with k estimated, a random intercept per group, PL inside PQL;
// the scale by the deviance, which the pre-fit turns into the fixed value 1. (A scale by
// maximum likelihood, which the pre-fit would turn likewise, is refused for a negative
// binomial target by the settings check before.)
GLMMSettings NegBinSettings() {
    const int group = 0, x = 1, y = 2;
    const std::vector<int> vars = {x};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(y));
    EXPECT_GT(s.AddCovariate(x), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {x})));
    s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    glmmestimationtest::FinishPqlSettings(s, group, vars, 0);
    s.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
    return s;
}

TEST(GLMMComponentEndToEnd, NegativeBinomialPreFitEstimatesKThenTheMixedFitKeepsIt) {
    const GlmReference ref;
    const double k = ref.Value("negbin_ri", "k");
    const AkXML_820::AkVarList vars = kNegBin.Vars();
    const std::vector<std::vector<double>> rows = aktest::CsvRecordSource(kNegBin.Path(), kNegBin.columns, vars).ReadAll();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(ref.Value("negbin_ri", "records")));
    for (SourceKind kind : {SourceKind::Memory, SourceKind::Disk}) {
        const std::string label = std::string("negbin_ri from ") + Name(kind);
        std::unique_ptr<GLMMAlgorithm> algorithm = Create(NegBinSettings(), vars);
        Source source(kNegBin, vars, kind);
        const AkStatus status = algorithm->BuildModel(source.Get(), nullptr);
        ASSERT_FALSE(status.IsError()) << label << " " << status.GetErrorCode();

        const GLMMSettings& fitted = algorithm->GetSettings();
        ExpectRelative(fitted.GetDistParam(), k, kNegBinKTolerance, label + " k");
        EXPECT_EQ(fitted.GetScaleType(), GZLConst_800::SCALE_FIXED) << label;
        EXPECT_EQ(fitted.GetScaleValue(), 1.0) << label;

        // The pre-fit's library algorithm is gone; the mixed model read every record again.
        EXPECT_EQ(algorithm->GetGZLAlgorithm(), nullptr) << label;
        const AkGLMM_800::GLMMModelBuilder* builder = algorithm->GetModelBuilder();
        ASSERT_NE(builder, nullptr) << label;
        EXPECT_EQ(builder->GetDesignMatrix()->GetFactorTables()->GetSampleSize(), static_cast<double>(rows.size()))
            << label;

        // The mixed fit is the builder's with k fixed at the pre-fit's value.
        GLMMSettings fixedK = NegBinSettings();
        fixedK.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
        ASSERT_TRUE(fixedK.SetDistParam(fitted.GetDistParam()));
        fixedK.SetScaleType(GZLConst_800::SCALE_FIXED);
        ASSERT_TRUE(fixedK.SetScaleValue(1.0));
        Fit direct;
        RunFit(direct, fixedK, rows, vars);
        ExpectSameFit(*algorithm, direct, label);
    }
}

// ---- cbpp's post-build pass --------------------------------------------------------------

TEST(GLMMComponentEndToEnd, CbppClassificationTableAndAccuracyMatchGlmmPql) {
    const glmmestimationtest::GlmmPqlFit ref = glmmestimationtest::GlmmPqlFitOf("cbpp");
    ASSERT_EQ(ref.classification.size(), 4u);
    ASSERT_GT(ref.halfDistance, 1e-3);
    const AkXML_820::AkVarList vars = kCbpp.Vars();
    for (SourceKind kind : {SourceKind::Memory, SourceKind::Disk}) {
        const std::string label = std::string("cbpp from ") + Name(kind);
        std::unique_ptr<GLMMAlgorithm> algorithm = Create(CbppSettings(), vars);
        Source source(kCbpp, vars, kind);
        ASSERT_TRUE(algorithm->BuildModel(source.Get(), nullptr).IsOK()) << label;
        const GLMMOutputStats* stats = algorithm->GetOutputStats();
        ASSERT_NE(stats, nullptr) << label;
        const ReVero_820::AkRectMatrix* table = stats->GetClassificationTable();
        ASSERT_NE(table, nullptr) << label;
        ASSERT_EQ(table->GetNRows(), 2) << label;
        ASSERT_EQ(table->GetNCols(), 2) << label;
        for (int observed = 0; observed < 2; ++observed) {
            for (int predicted = 0; predicted < 2; ++predicted)
                EXPECT_EQ(table->GetRowPtr(observed)[predicted], ref.classification[2 * observed + predicted])
                    << label << " observed " << observed << " predicted " << predicted;
        }
        // Integer counts: the accuracy is the same division as R's.
        EXPECT_EQ(algorithm->ComputeClassificationAccuracyValue(), ref.accuracy) << label;
        // The pass's first-subject data reach the output statistics: herd 0's four records,
        // their events and trials as cbpp.csv holds them.
        const AkGLMM_800::GLMMFirstSubjectData& first = stats->GetFirstSubjectData();
        EXPECT_EQ(first.subjectVars, std::vector<int>{0}) << label;
        EXPECT_EQ(first.subjectValues, std::vector<int>{0}) << label;
        EXPECT_EQ(first.targetValues, (std::vector<double>{2, 3, 4, 0})) << label;
        EXPECT_EQ(first.trialsValues, (std::vector<double>{14, 12, 9, 5})) << label;
        EXPECT_FALSE(first.hadMoreRecords) << label;
        // The builder got the same table for the model explanation.
        const AkGLMM_800::GLMMModelBuilder* builder = algorithm->GetModelBuilder();
        ASSERT_NE(builder, nullptr);
        for (int observed = 0; observed < 2; ++observed) {
            for (int predicted = 0; predicted < 2; ++predicted)
                EXPECT_EQ(builder->GetClassification().GetMatrix().GetRowPtr(observed)[predicted],
                          ref.classification[2 * observed + predicted])
                    << label;
        }
    }
}

// ---- the documents -----------------------------------------------------------------------

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
const std::string kTabrixDir = std::string(AK_TESTDATA_DIR) + "/tabrix/";

// One built fit through the component, with the number of LiftData elements the gains of its
// post-build pass give to the PMML (none for an events/trials target, one for a continuous
// target, one per category for a categorical one).
struct DocumentFit {
    std::string label;
    std::string golden;
    std::unique_ptr<GLMMAlgorithm> algorithm;
    int liftData = 0;
};

// The fit of the rows over the dictionary through the factory.
std::unique_ptr<GLMMAlgorithm> BuiltOver(const GLMMSettings& settings, const AkXML_820::AkVarList& vars,
                                         const std::vector<std::vector<double>>& rows) {
    std::unique_ptr<GLMMAlgorithm> algorithm = Create(settings, vars);
    aktest::VectorRecordSource source(rows);
    const AkStatus status = algorithm->BuildModel(source, nullptr);
    EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
    return algorithm;
}

std::unique_ptr<GLMMAlgorithm> BuiltOver(const GLMMSettings& settings, const DataSet& data) {
    const AkXML_820::AkVarList vars = data.Vars();
    return BuiltOver(settings, vars, aktest::CsvRecordSource(data.Path(), data.columns, vars).ReadAll());
}

// The documents list the categories of every factor: the coded columns get their values here,
// as a host's dictionary gives them (DataSet's codes carry the counts only).
std::unique_ptr<GLMMAlgorithm> BuiltCbpp() {
    const AkXML_820::AkVarList vars = ColumnVarList({{"herd", 15}, {"period", 4}, {"incidence", 0, true}, {"size"}});
    return BuiltOver(CbppSettings(), vars, aktest::CsvRecordSource(kCbpp.Path(), kCbpp.columns, vars).ReadAll());
}

std::unique_ptr<GLMMAlgorithm> BuiltMultinomial(bool nominal) {
    AkXML_820::AkVarList vars = ColumnVarList({{"y", multinomialtest::kCategories, true}, {"x"}, {"subject", 5}, {"w"}, {"f"}});
    vars.GetVarAt(multinomialtest::kY)->GetEncoder()->SetValueLabels({"low", "middle", "high"});
    return BuiltOver(algotest::MultinomialSettings(nominal, false), vars, multinomialtest::Rows());
}

std::vector<DocumentFit> DocumentFits() {
    std::vector<DocumentFit> fits;
    fits.push_back({"sleepstudy", "glmm_component_sleepstudy.xml",
                    BuiltOver(WithThetaType(derivtest::Sleepstudy({}).settings, C::THETA_REPL),
                              {"sleepstudy.csv", {"Reaction", "Days", "Subject"}, {"Subject"}}),
                    1});
    fits.push_back({"cbpp", "glmm_component_cbpp_events_trials.xml", BuiltCbpp(), 0});
    fits.push_back({"nominal", "glmm_component_nominal.xml", BuiltMultinomial(true), multinomialtest::kCategories});
    fits.push_back({"ordinal", "glmm_component_ordinal.xml", BuiltMultinomial(false), multinomialtest::kCategories});
    fits.push_back({"warpbreaks library", "glmm_component_warpbreaks_library.xml",
                    BuiltOver(WarpbreaksSettings(), kWarpbreaks), 1});
    return fits;
}

std::string Formatted(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The Matrix of a ConfusionMatrix as the library's PMML writer orders the table: one real
// array per column (predicted category), each listing the observed categories.
std::string MatrixText(const ReVero_820::AkRectMatrix& table) {
    std::string text = "<Matrix>\n";
    for (int c = 0; c < table.GetNCols(); ++c) {
        text += "<Array type=\"real\" n=\"" + std::to_string(table.GetNRows()) + "\">";
        for (int r = 0; r < table.GetNRows(); ++r) text += (r > 0 ? " " : "") + Formatted(table.GetRowPtr(r)[c]);
        text += "</Array>\n";
    }
    return text + "</Matrix>";
}

TEST(GLMMComponentEndToEnd, EachFitWritesAValidPmmlWithThePassesTableAndGains) {
    const std::string xmllint = aktest::FindXmllint();
    for (const DocumentFit& f : DocumentFits()) {
        SCOPED_TRACE(f.label);
        ASSERT_NE(f.algorithm, nullptr);
        ASSERT_TRUE(f.algorithm->IsModelBuilt());
        std::ostringstream out;
        const AkStatus status = f.algorithm->ExportModel(out, nullptr);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        const std::string document = out.str();
        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        const ReVero_820::AkRectMatrix* table = f.algorithm->GetOutputStats()->GetClassificationTable();
        if (table != nullptr)
            EXPECT_NE(document.find(MatrixText(*table)), std::string::npos) << MatrixText(*table) << "\n" << document;
        else
            EXPECT_EQ(document.find("<ConfusionMatrix>"), std::string::npos);
        EXPECT_EQ(aktest::CountOccurrences(document, "<LiftData"), f.liftData);
        EXPECT_EQ(f.algorithm->GetModelBuilder() == nullptr,
                  document.find("algorithmName=\"GLMM\"") == std::string::npos);
    }
}

TEST(GLMMComponentEndToEnd, EachFitWritesTheReviewedTabrixDocument) {
    const bool writeGolden = std::getenv("AK_WRITE_TABRIX_GOLDEN") != nullptr;
    for (const DocumentFit& f : DocumentFits()) {
        SCOPED_TRACE(f.label);
        ASSERT_NE(f.algorithm, nullptr);
        const std::vector<AkStatus> hostWarnings = f.algorithm->GetWarnings();
        std::ostringstream out;
        const AkStatus status = f.algorithm->ExportTabrix(out);
        ASSERT_FALSE(status.IsError()) << status.GetErrorCode();
        const std::string document = out.str();
        {
            ParsedDocument parsed(document);
            ASSERT_NE(parsed.Get(), nullptr);
            char* root = XERCES_CPP_NAMESPACE::XMLString::transcode(parsed.Root()->getTagName());
            EXPECT_STREQ(root, "Tabrix");
            XERCES_CPP_NAMESPACE::XMLString::release(&root);
        }
        const std::string path = kTabrixDir + f.golden;
        if (writeGolden) std::ofstream(path, std::ios::binary) << document;
        EXPECT_EQ(document, aktest::ReadTextFile(path));
        // The writer adds to its own copy of the warnings, never to the algorithm's.
        EXPECT_EQ(f.algorithm->GetWarnings(), hostWarnings);
    }
}

// A dictionary that gives a factor's category count but not its values cannot be written as
// PMML: the writer fails and the stream stays as it was.
TEST(GLMMComponentEndToEnd, FailingPmmlWriterLeavesTheStreamEmpty) {
    std::unique_ptr<GLMMAlgorithm> algorithm = BuiltOver(CbppSettings(), kCbpp);
    ASSERT_TRUE(algorithm->IsModelBuilt());
    const AkStatus built = algorithm->GetStatus();
    std::ostringstream out;
    const AkStatus status = algorithm->ExportModel(out, nullptr);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), GZLM_NAMESPACE_800::GZLStatus::kNoFactorCategs);
    EXPECT_TRUE(out.str().empty()) << out.str();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(algorithm->GetStatus(), built);
}

}  // namespace glmm_component_end_to_end_test
