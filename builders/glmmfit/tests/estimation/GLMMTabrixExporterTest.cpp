// The statistical-output writer: the settings echo (rows, conditions, order and content), effect
// structures and the ordinal-copy names, and the marginal-means groups (factor order, the
// category-count check, contrast columns per contrast type, overall tests and the failures of
// the statistics) over scripted marginal-means answers.
#include "ModelBuilderFixture.h"
#include "ScopedLocale.h"
#include "TabrixExporterFixture.h"

#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace glmm_tabrix_exporter_test {

using namespace tabrixexport;
namespace GS = AkGLMM_800::GLMMStatus;
namespace C = GLMMConst_800;

using Rows = std::vector<std::pair<std::string, std::string>>;

// Builds the settings echo alone under a fresh root, so no model, data model or statistics are
// needed. A failing builder is recorded with EXPECT because ASSERT needs a function that returns
// void; the text built so far is still returned and compared by the caller.
std::string SettingsText(ExporterProbe& probe, bool formatted = false) {
    XMLElement root("Tabrix");
    EXPECT_TRUE(probe.BuildSettings(&root).IsOK());
    return Text(root, formatted);
}

// The rows in order, "*" standing for any value.
void ExpectRows(const Rows& actual, const Rows& expected) {
    // The sizes must agree before the loop indexes both lists. ASSERT leaves just this helper, so
    // the calling test goes on to its next case. The lambda runs only when the assertion fails and
    // lists the names found, which shows at once which row is absent or extra.
    ASSERT_EQ(actual.size(), expected.size()) << [&] {
        std::string names;
        for (const auto& r : actual) names += r.first + " ";
        return names;
    }();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The name is compared even where the value is "*", so a starred row still pins its place
        // in the echo.
        EXPECT_EQ(actual[i].first, expected[i].first) << "row " << i;
        if (expected[i].second != "*") {
            EXPECT_EQ(actual[i].second, expected[i].second) << actual[i].first;
        }
    }
}

// Both the code and the severity have to match: an entry with the same code that is not a warning
// does not count.
bool HasWarning(const GLMMTabrixExporter& exporter, long code) {
    for (const AkStatus& s : exporter.GetWarnings().GetWarnings(false))
        if (s.GetErrorCode() == code && s.IsWarning()) return true;
    return false;
}

// ---------------------------------------------------------------------------- settings echo

// A fit with every setting the echo can show at once (trials and offset given as fields).
GLMMSettings FullSettings() {
    // The setters that report success are checked with EXPECT, as ASSERT cannot be used in a
    // function that returns a value. A refused setting therefore shows up here first and again as
    // a wrong row in the tests that use these settings.
    GLMMSettings s = BaseSettings();
    // Events and trials are both given as fields, so the echo has UseTrials "true" and a
    // TrialsField row. A constant number of trials gives a TrialsValue row in its place, which is
    // why another test has to cover that one.
    EXPECT_TRUE(s.SetEventsTrials(kRating, kTrials));
    // Setting a reference is what turns CustomTargetReference to "true" and adds the
    // TargetReferenceValue row. The expected value there is "2", not the 1 passed here, so the row
    // does not simply repeat the number that was set.
    s.SetRefCategOfTarget(1);
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetLinkParam(0.5);
    s.SetDistriLinkComb("BinomialLogit");
    EXPECT_TRUE(s.SetMaxIterations(50));
    s.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    s.SetCovbType(AkConst::COVB_ROBUST);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(s, {{kA}, false, {}, {kA}})));
    // The lists of an effect are its factors, the nested flag, its covariates and the order of its
    // positions in the settings. Here C is nested in B, and the order puts C first; the echo
    // follows that last list, not the order of the factor list.
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(s, {{kB, kC}, true, {}, {kC, kB}})));
    // A factor that is an ordinal copy, crossed with a covariate. It covers the renaming of the
    // copy and an effect of mixed kinds in one entry.
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(s, {{kOrdA}, false, {kX}, {kOrdA, kX}})));
    EXPECT_TRUE(s.SetFrequencyWeightVar(kWeight));
    EXPECT_TRUE(s.SetRegrWeightVar(kRegWeight));
    GLMMRandomSpec block;
    // A default-constructed effect stands for the intercept. This block has the intercept and one
    // real effect, so its effect list in the echo is not empty, unlike that of the next block.
    block.AddEffect(AkModelEffect());
    block.AddEffect(MakeEffect(s, {{kA}, false, {}, {kA}}));
    block.AddSubjectVar(kSubject);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(s.AddRandomSpec(block));
    // Has a group variable, which the first block lacks, so the two blocks together show the
    // random specification with and without one.
    GLMMRandomSpec interceptOnly;
    interceptOnly.AddEffect(AkModelEffect());
    interceptOnly.AddSubjectVar(kSubject);
    interceptOnly.AddGroupVar(kGroup);
    interceptOnly.SetCovarianceType(C::COVAR_VC);
    EXPECT_TRUE(s.AddRandomSpec(interceptOnly));
    GLMMRandomSpec repeated;
    // The repeated block gets subject and group variables as well as an effect. That is what
    // brings out the ResidualSubjectSpec and ResidualGroupSpec rows, which are absent from the
    // echo of a bare model.
    repeated.AddEffect(MakeEffect(s, {{kC}, false, {}, {kC}}));
    repeated.AddSubjectVar(kSubject);
    repeated.AddGroupVar(kGroup);
    repeated.SetCovarianceType(C::COVAR_AR1);
    EXPECT_TRUE(s.SetRepeated(repeated));
    EXPECT_TRUE(s.SetOffset(kOffset));
    s.SetTargetSortOrder(AkConst::CATEG_DESCENDING);
    s.SetFacotrsSortOrder(AkConst::CATEG_DATA);
    s.SetConfidenceLevel(0.9);
    AkEmmeansSpec first;
    // The second argument is the nesting level of the factor within the request: A and B stand at
    // 0 and C at 1.
    EXPECT_GT(first.AddFactor(kA, 0), 0);
    EXPECT_GT(first.AddFactor(kB, 0), 0);
    EXPECT_GT(first.AddFactor(kC, 1), 0);
    EXPECT_GT(first.AddCompareFactor(kC), 0);
    first.SetContrastType(AkConst::CONTRAST_SIMPLE);
    first.SetRefCateg(2);
    first.SetReferenceType(AkConst::REFERENCE_BY_VALUE);
    first.SetPAdjust(AkConst::PADJ_SEQ_SIDAK);
    EXPECT_GT(first.AddCovariate(kX, 2.5), 0);
    // A missing value asks for the covariate to be held at its mean, while the covariate before it
    // is held at 2.5. Both forms are needed to cover the covariate structure.
    EXPECT_GT(first.AddCovariate(kOffset, AkMV::Missing()), 0);
    // The echo has a single pAdjustment row although there are two requests. The methods differ on
    // purpose: the expected "SEQSIDAK" belongs to the first request, whereas Bonferroni has no
    // text in the table and would give an empty value.
    AkEmmeansSpec second;
    EXPECT_GT(second.AddFactor(kB, 0), 0);
    second.SetContrastType(AkConst::CONTRAST_PAIRWISE);
    second.SetPAdjust(AkConst::PADJ_BONFERRONI);
    s.SetEmmeans({first, second});
    // The three convergence checks are switches: the rows with a criterion and its type appear for
    // a check that is on. All three are turned on here so that the three pairs of rows stand in
    // the echo together.
    s.SetparameterCheck(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-6));
    s.SetPConvergeType(AkConst::CONV_ABSOLUTE);
    s.SethessianCheck(true);
    EXPECT_TRUE(s.SetToleranceHessian(1e-10));
    s.SetHConvergeType(AkConst::CONV_RELATIVE);
    s.SetloglikelihoodCheck(true);
    EXPECT_TRUE(s.SetLLConCriterion(1e-8));
    // Code 0 has no text in the convergence table. The LoglikelihoodConvType row is still
    // expected, with an empty value, so an unknown code must not drop the row.
    s.SetLConvergeType(static_cast<AkConst::AkConvType>(0));
    s.SetMaxFisherIterNum(3);
    s.SetTolerance(1e-12);
    return s;
}

// Every row the settings allow at once, in the order of the echo.
TEST(GLMMTabrixExporterTest, SettingsEchoOfAFullModelHasEveryRowInOrder) {
    const AkXML_820::AkVarList vars = Dictionary();
    const GLMMSettings settings = FullSettings();
    // The null pointer takes the place of the output statistics. The settings echo is built from
    // the settings and the dictionary, so it has to work without a fit.
    ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
    // "{...}" stands for a row whose content is a structure; the content itself is compared in the
    // next test. ResidualCovarianceTBand is starred because the point here is that the row is
    // present for an AR1 structure too.
    ExpectRows(Settings(SettingsText(probe)),
               {{"TargetField", "rating"},         {"CustomTargetReference", "true"},
                {"TargetReferenceValue", "2"},     {"UseTrials", "true"},
                {"TrialsField", "n"},              {"DistributionOfTarget", "BINOMIAL"},
                {"LinkFunctionType", "LOGIT"},     {"LinkFunctionParam", "0.5"},
                {"DistLinkCombination", "BinomialLogit"}, {"MaxIterations", "50"},
                {"DegreesFreedom", "Satterthwaite"}, {"AsymEffCov", "Robust"},
                {"FixedEffectList", "{...}"},      {"Intercept", "true"},
                {"FrequencyWeightField", "w"},     {"RegressionWeightField", "rw"},
                {"RepeatedMeasure", "{...}"},      {"ResidualSubjectSpec", "{...}"},
                {"ResidualGroupSpec", "{...}"},    {"ResidualCovarianceType", "AR1"},
                {"ResidualCovarianceTBand", "*"},  {"UseOffset", "Variable"},
                {"OffsetField", "off"},            {"SortTarget", "Descending"},
                {"SortFactors", "Data"},           {"CIn", "0.9"},
                {"EMMEANS", "{...}"},              {"EMMEANS_COVARIATES", "{...}"},
                {"pAdjustment", "SEQSIDAK"},       {"RandomSpecs", "{...}"},
                {"ParameterConvInnMin", "1e-06"},  {"ParameterConvInnType", "Absolute"},
                {"HessianConvMin", "1e-10"},       {"HessianConvType", "Relative"},
                {"LoglikelihoodConvMin", "1e-08"}, {"LoglikelihoodConvType", ""},
                {"MaxFisherIterNum", "3"},         {"SingTolerance", "1e-12"}});
}

// The structured settings of the full model against the reviewed document
// testdata/glmm_tabrix_settings.xml: effect structures with their nesting levels, the ordinal
// copy shown under its field's name, the repeated block's single effect without a list around
// it, the first request's covariates (one held at the mean, one at a value), the random blocks
// (an intercept-only block has an empty effect list).
TEST(GLMMTabrixExporterTest, SettingsEchoOfAFullModelEqualsTheReviewedDocument) {
    const AkXML_820::AkVarList vars = Dictionary();
    const GLMMSettings settings = FullSettings();
    ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/glmm_tabrix_settings.xml");
    // Stops with a clear failure if the document cannot be opened, rather than reporting the whole
    // echo as a difference from an empty text.
    ASSERT_TRUE(in.good());
    std::stringstream golden;
    // Reads the file unchanged, including its last line feed. The formatted echo does not end with
    // one, so the comparison adds it, just as it drops the line feed at the front.
    golden << in.rdbuf();
    // The formatted text opens with a line feed before the first start tag.
    EXPECT_EQ(SettingsText(probe, true).substr(1) + "\n", golden.str());
}

struct RowsCase {
    const char* label;
    // Receives settings that already hold the base model. It may adjust them or assign a whole new
    // object, as the case with a categorical target does.
    std::function<void(GLMMSettings&)> configure;
    // The complete echo, not a selection: a row that should have stayed out makes the sizes differ
    // and fails the case.
    Rows expected;
};

// The conditional rows the full model cannot show at once, and the defaults of a bare model.
TEST(GLMMTabrixExporterTest, SettingsRowsFollowTheirConditions) {
    const AkXML_820::AkVarList vars = Dictionary();
    const Rows tail = {{"SortTarget", "Ascending"}, {"SortFactors", "Ascending"}, {"CIn", "0.95"}};
    // The base settings have the parameter check on. The first two cases turn it off and lose the
    // ParameterConvInn rows; the third leaves it on and keeps them. CustomTargetReference is
    // expected for the categorical target alone, where it reads "false" because no reference was
    // set, and FixedEffectList appears in none of the cases since none adds an effect.
    const std::vector<RowsCase> cases = {
        {"intercept only, nothing optional",
         [](GLMMSettings& s) { s.SetparameterCheck(false); },
         {{"TargetField", "y"}, {"UseTrials", "false"}, {"DistributionOfTarget", "NORMAL"},
          {"LinkFunctionType", "IDENTITY"}, {"DistLinkCombination", "NormalIdentity"}, {"MaxIterations", "*"},
          {"DegreesFreedom", "Residual"}, {"AsymEffCov", "Model"}, {"Intercept", "true"},
          {"ResidualCovarianceType", "*"}, {"ResidualCovarianceTBand", "*"}, {"UseOffset", "None"},
          {"SortTarget", "*"}, {"SortFactors", "*"}, {"CIn", "*"}, {"pAdjustment", "LSD"},
          {"MaxFisherIterNum", "1"}, {"SingTolerance", "*"}}},
        {"trials value without a trials field, offset value without a field",
         [](GLMMSettings& s) {
             s.SetparameterCheck(false);
             // The field given here becomes the target, so TargetField reads "n", the name that
             // stood under TrialsField in the full model. The constant 5 is written without
             // decimals.
             EXPECT_TRUE(s.SetEventsConstTrials(kTrials, 5.0));
             // An offset given as a number changes UseOffset from "None" to "Value" and adds
             // OffsetValue; OffsetField belongs to the variable form.
             EXPECT_TRUE(s.SetOffsetValue(1.5));
             // The Intercept row is not conditional: without an intercept it stays and reads
             // "false".
             s.SetInterceptUse(false);
         },
         {{"TargetField", "n"}, {"UseTrials", "true"}, {"TrialsValue", "5"}, {"DistributionOfTarget", "*"},
          {"LinkFunctionType", "*"}, {"DistLinkCombination", "*"}, {"MaxIterations", "*"}, {"DegreesFreedom", "*"},
          {"AsymEffCov", "*"}, {"Intercept", "false"}, {"ResidualCovarianceType", "*"},
          {"ResidualCovarianceTBand", "*"}, {"UseOffset", "Value"}, {"OffsetValue", "1.5"}, {"SortTarget", "*"},
          {"SortFactors", "*"}, {"CIn", "*"}, {"pAdjustment", "LSD"}, {"MaxFisherIterNum", "*"},
          {"SingTolerance", "*"}}},
        {"categorical target without a reference; a request adjusted by Bonferroni; no convergence type",
         [](GLMMSettings& s) {
             // Replaces the object handed in, since the base target is not categorical. The target
             // has to be chosen when the base settings are made.
             s = BaseSettings(kRating);
             AkEmmeansSpec request;
             EXPECT_GT(request.AddFactor(kA, 0), 0);
             // Bonferroni has no text in the adjustment table, so pAdjustment is written with an
             // empty value. Without any request the same row reads "LSD", as the other two cases
             // show.
             request.SetPAdjust(AkConst::PADJ_BONFERRONI);
             // The request has no covariates, yet EMMEANS_COVARIATES is still expected, as the
             // empty structure "{}".
             s.SetEmmeans({request});
             s.SetPConvergeType(static_cast<AkConst::AkConvType>(0));
         },
         {{"TargetField", "rating"}, {"CustomTargetReference", "false"}, {"UseTrials", "false"},
          {"DistributionOfTarget", "*"}, {"LinkFunctionType", "*"}, {"DistLinkCombination", "*"},
          {"MaxIterations", "*"}, {"DegreesFreedom", "*"}, {"AsymEffCov", "*"}, {"Intercept", "*"},
          {"ResidualCovarianceType", "*"}, {"ResidualCovarianceTBand", "*"}, {"UseOffset", "*"}, {"SortTarget", "*"},
          {"SortFactors", "*"}, {"CIn", "*"}, {"EMMEANS", "{...}"}, {"EMMEANS_COVARIATES", "{}"},
          {"pAdjustment", ""}, {"ParameterConvInnMin", "*"}, {"ParameterConvInnType", ""},
          {"MaxFisherIterNum", "*"}, {"SingTolerance", "*"}}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Settings and exporter are made anew for each case, so nothing set by one case reaches
        // the next.
        GLMMSettings settings = BaseSettings();
        c.configure(settings);
        ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
        ExpectRows(Settings(SettingsText(probe)), c.expected);
    }
}

// Numbers carry 15 significant digits in the classic locale whatever the process locale is.
TEST(GLMMTabrixExporterTest, NumbersHaveFifteenDigitsInTheClassicLocale) {
    const AkXML_820::AkVarList vars = Dictionary();
    GLMMSettings settings = BaseSettings();
    // Fifteen significant digits end at 1.23456789012345; the digits that follow, 678, round the
    // last one up to 6. Fewer or more digits in the writer would change this text.
    settings.SetLinkParam(1.23456789012345678);
    // Guards against too many digits: 0.975 has no exact binary form, and with 17 digits it would
    // come out as 0.97499999999999998.
    settings.SetConfidenceLevel(0.975);
    // German writes a decimal comma, so a writer that followed the process locale would give
    // "0,975". The guard is set before the exporter is made and lasts to the end of the test, so
    // construction and writing both run under it.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
    const Rows rows = Settings(SettingsText(probe));
    const auto value = [&rows](const std::string& name) {
        for (const auto& r : rows)
            if (r.first == name) return r.second;
        // The explicit std::string is needed because both returns of the lambda must have the same
        // type. The marker makes a row that is not there fail the comparison with a readable text
        // instead of an empty one.
        return std::string("(absent)");
    };
    EXPECT_EQ(value("LinkFunctionParam"), "1.23456789012346");
    EXPECT_EQ(value("CIn"), "0.975");
}

// Value tables: codes the tables do not know give the empty text (or the table's default text).
TEST(GLMMTabrixExporterTest, UnknownCodesGiveTheEmptyOrDefaultText) {
    const AkXML_820::AkVarList vars = Dictionary();
    struct Case {
        AkConst::DistType dist;
        // Kept as an int so that the table can hold codes without naming an enumerator; the cast
        // to the link type is made where it is set.
        int link;
        const char* distText;
        const char* linkText;
    };
    // The link text depends on the distribution as well as on the code: 15 gives "LOGIT" under the
    // nominal distribution and "GLOGIT" under Poisson. The last three cases show that the two
    // lookups are independent of each other, since a known distribution such as "GAMMA" keeps its
    // text while the link has none, and Tweedie with odds power has neither.
    const Case cases[] = {
        {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_NEGATIVE_LOGLOG, "ORDINAL", "NLOGLOG"},
        {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_CAUCHIT, "ORDINAL", "CAUCHIT"},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, 15, "NOMINAL", "LOGIT"},
        {AkConst::DIST_POISSON, 15, "POISSON", "GLOGIT"},
        {AkConst::DIST_TWEEDIE, AkConst::LINK_ODDS_POWER, "", ""},
        {AkConst::DIST_GAMMA, AkConst::LINK_CUM_PROBIT, "GAMMA", ""},
        {AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_NEGATIVE_BINOMIAL, "NEGBIN", ""},
    };
    for (const Case& c : cases) {
        GLMMSettings settings = BaseSettings();
        settings.SetDistType(c.dist);
        settings.SetLinkType(static_cast<AkConst::LinkType>(c.link));
        ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
        const Rows rows = Settings(SettingsText(probe));
        // Needed before the rows are indexed by position. For the base target the echo starts with
        // TargetField, UseTrials, DistributionOfTarget and LinkFunctionType, hence positions 2 and
        // 3. A new row ahead of these would shift both, and so would a categorical target, which
        // adds CustomTargetReference.
        ASSERT_GE(rows.size(), 5u);
        EXPECT_EQ(rows[2].second, c.distText) << c.dist << " " << c.link;
        EXPECT_EQ(rows[3].second, c.linkText) << c.dist << " " << c.link;
    }
}

// The value tables of the settings echo, every code and one beyond.
TEST(GLMMTabrixExporterTest, ValueTablesOfTheSettingsEcho) {
    // The position in each of these arrays is the numeric code, so the order of the entries is
    // part of the check. The last entry is the first code past the table. A code added to an
    // enumeration needs a new entry here and a larger loop bound.
    const char* covariance[] = {"AR1", "ARMA11", "CS", "DIAG", "ID",  "TP",  "TPt", "UN",  "VC", "AD1",
                                "ARH1", "CSH",   "CSR", "FA1", "HF", "TPH", "UNR", "FAH1", ""};
    for (int t = 0; t < 19; ++t)
        EXPECT_EQ(ExporterProbe::GetCovarTypeName(static_cast<C::CovarType>(t)), covariance[t]) << t;
    // Three known orders, then one code beyond them, which gives the empty text.
    const char* sort[] = {"Ascending", "Descending", "Data", ""};
    for (int o = 0; o < 4; ++o) EXPECT_EQ(ExporterProbe::GetSortOrder(static_cast<AkConst::AkCategOrder>(o)), sort[o]);
    // Unlike the other tables this one has a word for what it does not show: codes 2 to 5, and 7
    // beyond the end, all give "None". Simple, deviation and pairwise are also the types for which
    // the contrast table gets its columns.
    const char* contrast[] = {"Simple", "Deviation", "None", "None", "None", "None", "Pairwise", "None"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(ExporterProbe::GetContrastType(static_cast<AkConst::AkContrastType>(c)), contrast[c]) << c;
    // "Last" is the fallback here, so code 2 beyond the table reads the same as code 0.
    const char* reference[] = {"Last", "Value", "Last"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(ExporterProbe::GetReferTypeName(static_cast<AkConst::AkReferenceType>(r)), reference[r]) << r;
    // Codes 1 and 3 lie inside the range but have no text, so an empty value does not by itself
    // mean that the code is out of range.
    const char* adjustment[] = {"LSD", "", "SEQBONFERRONI", "", "SEQSIDAK", ""};
    for (int a = 0; a < 6; ++a)
        EXPECT_EQ(ExporterProbe::GetPAdjustment(static_cast<AkConst::AkPAdjustMethod>(a)), adjustment[a]) << a;
}

// ---------------------------------------------------------------------------- effects

struct EffectCase {
    const char* label;
    EffectSpec effect;
    // The names expected at each position, in the order the settings give, not in the order of the
    // effect's own lists.
    std::vector<std::string> names;
    // Runs parallel to the names. Both lists are empty when the positions do not fit the effect.
    std::vector<int> levels;
};

// The exporter offers three parallel lists per fixed effect: field indices, names and nesting
// levels. They have one entry per effect other than the intercept, so entry 0 belongs to the
// second effect that was added.
TEST(GLMMTabrixExporterTest, EffectStructuresNameEveryPositionWithItsNestingLevel) {
    const AkXML_820::AkVarList vars = Dictionary();
    // Shown levels count from the outermost factor: for C within B the list C, B has the levels 1,
    // 0. Parentheses around the effect raise both by one, to 2, 1. Crossed factors and covariates
    // all stand at 0. The last case gives one position for an effect of two factors, so it can be
    // neither named nor levelled.
    const std::vector<EffectCase> cases = {
        {"factor by covariate in the settings' order", {{kA}, false, {kX}, {kX, kA}}, {"x", "A"}, {0, 0}},
        {"covariate crossed with itself", {{}, false, {kX, kX}, {kX, kX}}, {"x", "x"}, {0, 0}},
        // C nested in B: B sits one level out (1), C at 0; shown as B 0, C 1.
        {"nested factors", {{kB, kC}, true, {}, {kC, kB}}, {"C", "B"}, {1, 0}},
        {"nested factors in parentheses", {{kB, kC}, true, {}, {kC, kB}, true}, {"C", "B"}, {2, 1}},
        {"ordinal copy shown under its field's name, text categories keep the prefix",
         {{kOrdA, kOrdText}, false, {}, {kOrdA, kOrdText}}, {"A", "@#$ordinal@#$_T"}, {0, 0}},
        {"positions that disagree with the effect", {{kA, kB}, false, {}, {kA}}, {}, {}},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.label);
        GLMMSettings settings = BaseSettings();
        EXPECT_TRUE(settings.AddModelEffect(AkModelEffect()));  // the intercept has no entry
        EXPECT_TRUE(settings.AddModelEffect(MakeEffect(settings, c.effect)));
        // No builder is called afterwards: the lists can be read as soon as the exporter has been
        // made.
        GLMMTabrixExporter exporter(settings, vars, nullptr, AkCommon_820::AkWarnings());
        // One entry for two effects shows that the intercept was skipped, and it guards the [0]
        // accesses below.
        ASSERT_EQ(exporter.GetFixedEffectFieldNames().size(), 1u);
        // The indices are the settings' order as given, even in the case where the positions
        // disagree with the effect. There the indices hold A while names and levels are empty, so
        // the three lists do not always have the same length.
        EXPECT_EQ(exporter.GetFixedEffectVarIndices()[0], c.effect.settingOrder);
        EXPECT_EQ(exporter.GetFixedEffectFieldNames()[0], c.names);
        EXPECT_EQ(exporter.GetFixedEffectNestLevels()[0], c.levels);
    }
}

// The prefix of an ordinal copy is stripped at measurement level 2 only, and never from the
// target's name.
TEST(GLMMTabrixExporterTest, OrdinalPrefixStrippedOnlyAtLevelTwoAndNeverFromTheTarget) {
    const AkXML_820::AkVarList vars = Dictionary();
    // Starts from empty settings because the target itself has to be an ordinal copy here.
    GLMMSettings settings;
    EXPECT_TRUE(settings.SetDependent(kOrdA));
    EXPECT_GT(settings.AddFactor(kOrdText, 2), 0);
    EXPECT_TRUE(settings.AddModelEffect(MakeEffect(settings, {{kOrdText}, false, {}, {kOrdText}})));
    ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
    // The same field appears twice in this test: asked for by index it loses its prefix, while the
    // TargetField row further down keeps it. The target's row therefore must not take its text
    // from this function.
    EXPECT_EQ(probe.GetVariableName(kOrdA), "A");
    EXPECT_EQ(probe.GetVariableName(kOrdText), "@#$ordinal@#$_T");
    // Indices just outside the dictionary, -1 and the field count, give the empty text instead of
    // reading past an end.
    EXPECT_EQ(probe.GetVariableName(-1), "");
    EXPECT_EQ(probe.GetVariableName(kFieldCount), "");
    const std::string text = SettingsText(probe);
    // TargetField is the first row of the echo, so the front is enough to find it.
    EXPECT_EQ(Settings(text).front(), std::make_pair(std::string("TargetField"), std::string("@#$ordinal@#$_A")));
    // The effect list inside the echo has to use the same naming rule as the lookup by index: the
    // copy with text categories keeps its prefix there too.
    EXPECT_NE(text.find("<Value value=\"@#$ordinal@#$_T\""), std::string::npos) << text;
}

// The data model leaves out the copies of fields that the settings reader made; without such
// copies it describes every field.
TEST(GLMMTabrixExporterTest, DataModelLeavesOutTheArtificialFields) {
    const AkXML_820::AkVarList vars = Dictionary();
    for (const bool artificial : {false, true}) {
        SCOPED_TRACE(artificial);
        GLMMSettings settings = BaseSettings();
        // The fields to leave out are named by index. Their names play no part: in the other run
        // the same two fields, prefix and all, are described like any other.
        if (artificial) settings.SetArtificialVars({kOrdA, kOrdText});
        ExporterProbe probe(settings, vars, nullptr, AkCommon_820::AkWarnings());
        XMLElement root("Tabrix");
        ASSERT_TRUE(probe.BuildDataModel(&root).IsOK());
        const std::string text = Text(root);
        // The space after the tag name keeps longer tags that begin with "Field" out of the count.
        EXPECT_EQ(Count(text, "<Field "), artificial ? kFieldCount - 2 : kFieldCount) << text;
        // Together with the count above this shows which two fields were dropped, not merely that
        // two are gone.
        EXPECT_EQ(Count(text, "name=\"@#$ordinal@#$_"), artificial ? 0 : 2) << text;
        // An ordinary field has to stay in both runs.
        EXPECT_NE(text.find("name=\"rw\""), std::string::npos) << text;
    }
}

// ---------------------------------------------------------------------------- marginal means

// A fixture of requests over the dictionary; the statistics' answers are scripted per test.
class EmmeansTest : public ::testing::Test {
protected:
    // The framework makes a new fixture object for each test, so the dictionary, settings and
    // diagnostics element are never carried over from one test to another.
    AkXML_820::AkVarList fVars = Dictionary();
    GLMMSettings fSettings = BaseSettings();
    // Builders append to this element. Tests that run several cases in a loop make their own
    // element in each round, as the groups of earlier rounds would otherwise remain in the text.
    XMLElement fDiagnostics{"ModelDiagnostics"};

    // Each pair is a field and its nesting level. A negative compare index means no compare
    // factor, in which case the request asks for means without a comparison.
    static AkEmmeansSpec Request(const std::vector<std::pair<int, int>>& factors, int compare,
                                 AkConst::AkContrastType type) {
        AkEmmeansSpec r;
        // A result greater than zero marks a field that was accepted.
        for (const auto& f : factors) EXPECT_GT(r.AddFactor(f.first, f.second), 0);
        if (compare >= 0) {
            EXPECT_GT(r.AddCompareFactor(compare), 0);
        }
        r.SetContrastType(type);
        return r;
    }

    std::string Diagnostics() const { return Text(fDiagnostics); }
};

// Custom factors are regrouped by nesting level (A, B, C at 0, 0, 1 give C, A, B); the factors
// of a significant effect keep their order. Custom groups carry their request index, significant
// effect groups none.
TEST_F(EmmeansTest, CustomFactorsRegroupedByNestingLevelSignificantOnesKeepTheirOrder) {
    // The two zero levels keep their relative order and the group at level 1 moves to the front,
    // which gives C, A, B.
    const AkEmmeansSpec request = Request({{kA, 0}, {kB, 0}, {kC, 1}}, -1, AkConst::CONTRAST_SIMPLE);
    fSettings.SetEmmeans({request});
    EXPECT_TRUE(fSettings.AddModelEffect(MakeEffect(fSettings, {{kA, kB, kC}, false, {}, {kA, kB, kC}})));
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries& q = probe.Script();
    ScriptedQueries::Table table;
    table.spec = request;
    // The same rows serve both groups, so a difference in the text can come only from the factor
    // order. Row {0, 0, 1} reads A 1, B 10, C mid in the significant group, but C lo, A 1, B 20 in
    // the custom one. Row {2, 1, 1} reads A 3, B 20, C mid and then C hi, A 2, B 20.
    table.rows = {Row({0, 0, 1}, 1.5, 0.5, 0.5, 2.5), Row({2, 1, 1}, 2.5, 0.25, 2.0, 3.0)};
    q.custom = {table};
    q.topEffects = {0};
    q.top = {table};
    // The significant effects are built first, because the split of the text below takes
    // everything before the first "customEmmeans" as their group.
    ASSERT_TRUE(probe.BuildEmmeansOfSignificantEffects(&fDiagnostics).IsOK());
    ASSERT_TRUE(probe.BuildCustomEmmeans(&fDiagnostics).IsOK());
    const std::string text = Diagnostics();
    // The cut falls inside the opening tag of the custom group, so neither part is well-formed on
    // its own. That does not matter for the searches, which look for fragments.
    const std::string sigGroup = text.substr(0, text.find("customEmmeans"));
    const std::string customGroup = text.substr(text.find("customEmmeans"));
    // Category k of a row goes to factor position k; labels decoded by each field's encoder.
    EXPECT_NE(sigGroup.find("<CoordinatesGroup description=\"factors\">"
                            "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"2\">1 3</Array></Coordinates>"
                            "<Coordinates feature=\"observed\" field=\"B\"><Array type=\"string\" n=\"2\">10 20</Array></Coordinates>"
                            "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"2\">mid mid</Array></Coordinates>"
                            "</CoordinatesGroup>"),
              std::string::npos)
        << sigGroup;
    EXPECT_NE(customGroup.find("<CoordinatesGroup description=\"factors\">"
                               "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"2\">lo hi</Array></Coordinates>"
                               "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"2\">1 2</Array></Coordinates>"
                               "<Coordinates feature=\"observed\" field=\"B\"><Array type=\"string\" n=\"2\">20 20</Array></Coordinates>"
                               "</CoordinatesGroup>"),
              std::string::npos)
        << customGroup;
    EXPECT_NE(customGroup.find("<Coordinates feature=\"statistic\" statistic=\"mean\"><Array type=\"real\" n=\"2\">1.5 2.5</Array>"),
              std::string::npos)
        << customGroup;
    // The index links a group to its request in the settings. A group of a significant effect has
    // no request behind it, so the statistic must be absent rather than zero.
    EXPECT_EQ(Count(sigGroup, "EMMEANSIndex"), 0);
    EXPECT_NE(customGroup.find("<Statistic name=\"EMMEANSIndex\" value=\"0\"/>"), std::string::npos) << customGroup;
    // The plain case gives no message in either group.
    EXPECT_EQ(Count(text, "<Message"), 0);
}

// A factor of exactly 50 categories gets its means; one of 51 gets the factors-only table with
// empty arrays, warning 230109 and the key "kGLMM_C25".
TEST_F(EmmeansTest, FiftyCategoriesAreShownFiftyOneAreNot) {
    const AkEmmeansSpec fifty = Request({{kFifty, 0}}, -1, AkConst::CONTRAST_SIMPLE);
    const AkEmmeansSpec many = Request({{kMany, 0}}, -1, AkConst::CONTRAST_SIMPLE);
    fSettings.SetEmmeans({fifty, many});
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries& q = probe.Script();
    ScriptedQueries::Table shown;
    shown.spec = fifty;
    // Category 49 is the last of the fifty, counted from zero, and is decoded to the label "50".
    // It covers the upper end of the largest factor that is shown.
    shown.rows = {Row({49}, 4.0, 1.0, 2.0, 6.0)};
    // The second table is left at its defaults: the factor with 51 categories gets empty arrays,
    // so no rows are needed for it.
    q.custom = {shown, ScriptedQueries::Table()};
    // Asks for no error instead of IsOK, since a warning is raised on the way and the returned
    // status may reflect it.
    ASSERT_FALSE(probe.BuildCustomEmmeans(&fDiagnostics).IsError());
    const std::string text = Diagnostics();
    // Finds the second group by searching again one character past the start of the first.
    const std::size_t second = text.find("<DataGroup", text.find("<DataGroup") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.substr(0, second).find("field=\"fifty\"><Array type=\"string\" n=\"1\">50</Array>"), std::string::npos)
        << text;
    // Compares everything up to the end of the document, so an estimates column or a contrast
    // table after the message would fail. The index is 1: a request that cannot be shown still
    // keeps its number.
    EXPECT_EQ(text.substr(second),
              "<DataGroup description=\"customEmmeans\"><Statistic name=\"EMMEANSIndex\" value=\"1\"/>"
              "<MultivariateData description=\"estimates\"><CoordinatesGroup description=\"factors\">"
              "<Coordinates feature=\"observed\" field=\"many\"><Array type=\"string\" n=\"0\"></Array></Coordinates>"
              "</CoordinatesGroup></MultivariateData>"
              "<Message type=\"warning\"><PrintableList pattern=\"kGLMM_C25\" isKey=\"true\"/></Message></DataGroup>"
              "</ModelDiagnostics>");
    EXPECT_TRUE(HasWarning(probe, GS::kPredictorTooManyValues));
}

// Means that cannot be estimated (130032 of the generalized statistics, 323 of the linear ones):
// warning 230107 and the key "kGLMM_C20"; any other error of the statistics ends the builder.
TEST_F(EmmeansTest, NonEstimableMeansBecomeAWarningOtherErrorsStop) {
    const AkEmmeansSpec request = Request({{kA, 0}}, -1, AkConst::CONTRAST_SIMPLE);
    fSettings.SetEmmeans({request});
    // The flag tells whether the code is turned into a warning. Two different modules report means
    // that cannot be estimated, each with its own code, and both have to be recognised. The last
    // code stands for the errors that are passed on.
    const std::pair<long, bool> cases[] = {{GZLM_NAMESPACE_800::GZLStatus::kLMatrixEmpty, true},
                                           {ReVero_820::AkLsqStatus::kNoEstimableParameter, true},
                                           {GS::kInternalError, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A fresh element per case, so that the check for an untouched element holds whatever the
        // earlier cases wrote.
        XMLElement diagnostics("ModelDiagnostics");
        ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
        ScriptedQueries::Table table;
        table.status = AkStatus(c.first, false);
        probe.Script().custom = {table};
        const AkStatus status = probe.BuildCustomEmmeans(&diagnostics);
        if (!c.second) {
            // The code comes back as the statistics gave it, and the element stays empty: a group
            // that could not be finished must not be left half-written in the document.
            EXPECT_EQ(status.GetErrorCode(), c.first);
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(Text(diagnostics), "<ModelDiagnostics/>");
            continue;
        }
        EXPECT_FALSE(status.IsError());
        EXPECT_TRUE(HasWarning(probe, GS::kNonEstimableMeans));
        const std::string text = Text(diagnostics);
        EXPECT_NE(text.find("<PrintableList pattern=\"kGLMM_C20\" isKey=\"true\"/>"), std::string::npos) << text;
        // The factor column is still there with an empty array, so a reader can tell which factor
        // the message is about.
        EXPECT_NE(text.find("field=\"A\"><Array type=\"string\" n=\"0\"></Array>"), std::string::npos) << text;
    }
}

// One slice per level of A; the request compares the categories of C.
ScriptedQueries::Table ContrastTable(const AkEmmeansSpec& spec) {
    // Holds the request and one row of means, enough for the estimates part to succeed. Callers
    // then add slices or pairwise comparisons, or a failing test status, to drive the contrast
    // part.
    ScriptedQueries::Table t;
    t.spec = spec;
    t.rows = {Row({0, 0}, 1.0, 0.1, 0.8, 1.2)};
    return t;
}

struct ContrastCase {
    const char* label;
    AkConst::AkContrastType type;
    // The reference category as set in the request, counted from zero; -1 asks for the last one.
    // The deviation and pairwise cases leave it at -1.
    int reference;
    // The whole group from its opening to its closing tag, so that an extra column or another
    // column order fails the search.
    const char* factorGroup;
};

// The factor columns per contrast type: the slice's factor, then the compare factor; a simple
// contrast with a compare factor repeats it with the reference category in every row (-1 the
// last category), a deviation contrast adds a "Mean" column, a pairwise contrast shows the two
// compared categories. The overall test of each slice follows the table in the group, named by
// the request's index and holding the slice.
TEST_F(EmmeansTest, ContrastColumnsPerContrastTypeAndOverallTestsAfterTheTable) {
    // Two slices of two tests each make four rows, with the slice's label repeated: 1 1 2 2. The
    // categories of C are lo, mid, hi and top, so the reference -1 gives "top" and the reference 1
    // gives "mid". In the pairwise case the comparisons are lo with mid and mid with hi, which
    // puts the first categories in one column and the second ones in the next.
    const std::vector<ContrastCase> cases = {
        {"simple, reference the last category", AkConst::CONTRAST_SIMPLE, -1,
         "<CoordinatesGroup description=\"simpleContrast\">"
         "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"4\">1 1 2 2</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">lo mid lo mid</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">top top top top</Array></Coordinates>"
         "</CoordinatesGroup>"},
        {"simple, reference given", AkConst::CONTRAST_SIMPLE, 1,
         "<CoordinatesGroup description=\"simpleContrast\">"
         "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"4\">1 1 2 2</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">lo mid lo mid</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">mid mid mid mid</Array></Coordinates>"
         "</CoordinatesGroup>"},
        {"deviation", AkConst::CONTRAST_DEVIATION, -1,
         "<CoordinatesGroup description=\"deviationContrast\">"
         "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"4\">1 1 2 2</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">lo mid lo mid</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">Mean Mean Mean Mean</Array></Coordinates>"
         "</CoordinatesGroup>"},
        {"pairwise", AkConst::CONTRAST_PAIRWISE, -1,
         "<CoordinatesGroup description=\"pairwiseContrast\">"
         "<Coordinates feature=\"observed\" field=\"A\"><Array type=\"string\" n=\"4\">1 1 2 2</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">lo mid lo mid</Array></Coordinates>"
         "<Coordinates feature=\"observed\" field=\"C\"><Array type=\"string\" n=\"4\">mid hi mid hi</Array></Coordinates>"
         "</CoordinatesGroup>"},
    };
    for (const ContrastCase& c : cases) {
        SCOPED_TRACE(c.label);
        AkEmmeansSpec request = Request({{kA, 0}, {kC, 0}}, kC, c.type);
        request.SetRefCateg(c.reference);
        // A copy, so that the request of one case does not stay in the fixture's settings for the
        // next.
        GLMMSettings settings = fSettings;
        settings.SetEmmeans({request});
        // The significance level shown in the table is one minus this, 0.05. The search for it
        // leaves out the closing quote, so digits after 0.05 would not matter.
        settings.SetConfidenceLevel(0.95);
        ExporterProbe probe(settings, fVars, nullptr, AkCommon_820::AkWarnings());
        ScriptedQueries::Table table = ContrastTable(request);
        for (int a = 0; a < 2; ++a) {
            // The cells name the slice: factor A held at category a. They become the first factor
            // column and the segment of the overall test.
            const std::vector<std::pair<int, int>> cells = {{kA, a}};
            if (c.type == AkConst::CONTRAST_PAIRWISE) {
                // The list {0} holds the first category of the comparison and the row's own
                // category {1} the second, giving "lo" and "mid". The second comparison likewise
                // goes from 1 to 2.
                ScriptedQueries::Pairwise p1{AkStatus(), cells, {0}, Row({1}, 0.5, 0.1, 0.3, 0.7)};
                ScriptedQueries::Pairwise p2{AkStatus(), cells, {1}, Row({2}, 0.25, 0.1, 0.05, 0.45)};
                // The test statistic, degrees of freedom and significance are set field by field,
                // as the helper for rows does not take them.
                p1.row.t = 5.0;
                p1.row.df = 12.0;
                p1.row.significance = 0.001;
                p2.row.t = 2.5;
                p2.row.df = 12.0;
                p2.row.significance = 0.03;
                table.pairwise.push_back({p1, p2});
                // One overall test per slice, pushed in step with the comparisons, so that the two
                // lists match by position. The statistic is 7 for the first slice and 8 for the
                // second, which makes a swapped order visible.
                table.pairwiseOverall.push_back({AkStatus(), cells, TestStats(0, 0, 7.0 + a, 2, 12, 0.01, 0.01, 0, 0)});
            } else {
                ScriptedQueries::Slice slice;
                slice.cells = cells;
                // With a reference column the contrasted categories hold one more than the tests.
                slice.categories = c.type == AkConst::CONTRAST_SIMPLE ? std::vector<int>{0, 1, 3} : std::vector<int>{0, 1};
                // The significance and the adjusted significance differ, 0.001 against 0.002 and
                // 0.03 against 0.06, so that a column filled from the wrong one is noticed.
                slice.tests = {TestStats(0.5, 0.1, 5.0, 1, 12, 0.001, 0.002, 0.3, 0.7),
                               TestStats(0.25, 0.1, 2.5, 1, 12, 0.03, 0.06, 0.05, 0.45)};
                slice.overall = TestStats(0, 0, 7.0 + a, 2, 12, 0.01, 0.01, 0, 0);
                table.slices.push_back(slice);
            }
        }
        probe.Script().custom = {table};
        XMLElement diagnostics("ModelDiagnostics");
        ASSERT_TRUE(probe.BuildCustomEmmeans(&diagnostics).IsOK());
        const std::string text = Text(diagnostics);
        EXPECT_NE(text.find(c.factorGroup), std::string::npos) << text;
        const std::size_t table0 = text.find("<MultivariateData description=\"contrasts\">");
        ASSERT_NE(table0, std::string::npos) << text;
        EXPECT_NE(text.find("<MultivariateData description=\"contrasts\"><Statistic name=\"adjustedSigLevel\" value=\"0.05"),
                  std::string::npos)
            << text;
        const char* statistics[] = {"contrastEstimate", "stdErr", "tTest", "df", "adjustedSig", "confIntervalLower",
                                    "confIntervalUpper"};
        // Each search starts where the last column was found, so the seven statistics have to
        // appear in this order and not merely exist. When one is not found the position stays, and
        // the later names are still looked for.
        std::size_t at = table0;
        for (const char* s : statistics) {
            const std::size_t next = text.find(std::string("statistic=\"") + s + "\"><Array type=\"real\" n=\"4\">", at);
            EXPECT_NE(next, std::string::npos) << s;
            at = next == std::string::npos ? at : next;
        }
        EXPECT_NE(text.find("statistic=\"contrastEstimate\"><Array type=\"real\" n=\"4\">0.5 0.25 0.5 0.25</Array>"),
                  std::string::npos)
            << text;
        // Slices carry an adjusted value of their own, and that is what has to be shown. A
        // pairwise row has its value in the significance field, so there the column repeats what
        // was set on the rows.
        const std::string adjusted = c.type == AkConst::CONTRAST_PAIRWISE ? "0.001 0.03 0.001 0.03" : "0.002 0.06 0.002 0.06";
        EXPECT_NE(text.find("statistic=\"adjustedSig\"><Array type=\"real\" n=\"4\">" + adjusted + "</Array>"),
                  std::string::npos)
            << text;
        // The overall tests come after the contrast table, one per slice, in order.
        const std::size_t tableEnd = text.find("</MultivariateData>", table0);
        // The first overall test after the table must start exactly where the expected fragment
        // puts it, directly behind the closing tag. Should both searches fail, the sides still
        // differ: adding the length of the tag to npos wraps around to a small number, so two
        // failures cannot pass as equal.
        EXPECT_EQ(text.find("<ModelTestStats", tableEnd),
                  text.find("</MultivariateData><ModelTestStats description=\"overallTestResults\" testID=\"0\">"
                            "<SegmentInfo><FieldInfo fieldName=\"A\" fieldValue=\"1\" isNull=\"false\"/></SegmentInfo>"
                            "<FTest fStatistic=\"7\" sig=\"0.01\" df1=\"2\" df2=\"12\"/></ModelTestStats>"
                            "<ModelTestStats description=\"overallTestResults\" testID=\"0\">"
                            "<SegmentInfo><FieldInfo fieldName=\"A\" fieldValue=\"2\" isNull=\"false\"/></SegmentInfo>"
                            "<FTest fStatistic=\"8\" sig=\"0.01\" df1=\"2\" df2=\"12\"/></ModelTestStats></DataGroup>") +
                      std::string("</MultivariateData>").size())
            << text;
    }
}

// The number of slices cannot be had because the compare factor has one category: warning
// 230106 with the compare factor's name, the contrast title and the key "kGLMM_C19_1" with the
// same name. A slice or a comparison that fails so is left out; its overall test too.
TEST_F(EmmeansTest, SingleCategoryCompareFactorGivesTitleAndMessage) {
    const AkEmmeansSpec request = Request({{kC, 0}}, kC, AkConst::CONTRAST_PAIRWISE);
    fSettings.SetEmmeans({request});
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries::Table table = ContrastTable(request);
    // The error sits on the query for the number of slices, not on a single slice, so the builder
    // learns of it before it has any contrast row. The means themselves are still answered and
    // written.
    table.testsStatus = AkStatus(GZLM_NAMESPACE_800::GZLStatus::kOneCategCompareFactor, false);
    probe.Script().custom = {table};
    ASSERT_FALSE(probe.BuildCustomEmmeans(&fDiagnostics).IsError());
    const std::string text = Diagnostics();
    // The contrast part is reduced to its title and the empty column of the compare factor. The
    // message follows the table within the same group, and its parameter carries the factor's
    // name.
    EXPECT_NE(text.find("</MultivariateData><MultivariateData description=\"contrasts\">"
                        "<CoordinatesGroup description=\"pairwiseContrast\"><Coordinates feature=\"observed\" field=\"C\">"
                        "<Array type=\"string\" n=\"0\"></Array></Coordinates></CoordinatesGroup></MultivariateData>"
                        "<Message type=\"warning\"><PrintableList pattern=\"kGLMM_C19_1\" isKey=\"true\">"
                        "<PrintableValue value=\"C\" storage=\"string\"><StringFormat name=\"\" width=\"-1\" hexadecimal=\"false\"/>"
                        "</PrintableValue></PrintableList></Message></DataGroup>"),
              std::string::npos)
        << text;
    // The warning has to exist before its parameters are looked up.
    ASSERT_TRUE(HasWarning(probe, GS::kOneLevelCompareFactor));
    AkCommon_820::AkWarnings warnings = probe.GetWarnings();
    const auto& parameters = warnings.GetParameters(GS::Warning(GS::kOneLevelCompareFactor));
    // One parameter means that the warning was recorded once, with one name. The check also guards
    // the access by index below.
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].ToString(), "C");
}

TEST_F(EmmeansTest, FailingSlicesAndComparisonsAreLeftOut) {
    const AkEmmeansSpec request = Request({{kA, 0}, {kC, 0}}, kC, AkConst::CONTRAST_PAIRWISE);
    fSettings.SetEmmeans({request});
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries::Table table = ContrastTable(request);
    // The linear statistics have their own code for a factor with one category. It differs from
    // the code used in the test before, but has to end in the same warning.
    const AkStatus single(ReVero_820::AkLsqStatus::kSingleCategory, false);
    // Slice 0: two comparisons, the first failing; slice 1: one comparison (no rows, no overall
    // test of its own).
    table.pairwise = {{{single, {}, {}, AkEmmeansStats()}, {AkStatus(), {{kA, 0}}, {0}, Row({2}, 0.5, 0.1, 0.3, 0.7)}},
                      {{AkStatus(), {{kA, 1}}, {0}, Row({1}, 9.0, 0.1, 0.3, 0.7)}}};
    // The overall tests are parallel to the two slices. The second holds default values, as a
    // slice with one comparison has no overall test to report.
    table.pairwiseOverall = {{AkStatus(), {{kA, 0}}, TestStats(0, 0, 3.0, 2, 12, 0.04, 0.04, 0, 0)},
                             {AkStatus(), {{kA, 1}}, AkTestStats()}};
    probe.Script().custom = {table};
    ASSERT_FALSE(probe.BuildCustomEmmeans(&fDiagnostics).IsError());
    const std::string text = Diagnostics();
    // One row remains. The failed comparison of slice 0 is skipped while its neighbour with 0.5 is
    // kept, and the 9.0 of slice 1 must not appear because that slice has a single comparison.
    EXPECT_NE(text.find("statistic=\"contrastEstimate\"><Array type=\"real\" n=\"1\">0.5</Array>"), std::string::npos)
        << text;
    // Slice 0 keeps its overall test although one of its comparisons failed; slice 1 gives none.
    EXPECT_EQ(Count(text, "<ModelTestStats"), 1) << text;
    EXPECT_TRUE(HasWarning(probe, GS::kOneLevelCompareFactor));
    // No real adjusted significance among the pairwise rows: the table is written with a warning.
    EXPECT_TRUE(HasWarning(probe, GS::kEmmeansPairwiseSig));
}

// Statistics that contradict themselves stop the export with 230055: more tests than contrasted
// categories, or a later slice with other factors than the first.
TEST_F(EmmeansTest, InconsistentTestsStopTheBuilder) {
    const AkEmmeansSpec request = Request({{kA, 0}, {kC, 0}}, kC, AkConst::CONTRAST_DEVIATION);
    fSettings.SetEmmeans({request});
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
        ScriptedQueries::Table table = ContrastTable(request);
        ScriptedQueries::Slice slice;
        // A consistent slice to start from: two contrasted categories and two tests. Each variant
        // then breaks one rule and leaves the rest intact, so the error can be traced to that
        // rule.
        slice.cells = {{kA, 0}};
        slice.categories = {0, 1};
        slice.tests = {AkTestStats(), AkTestStats()};
        table.slices.push_back(slice);
        if (variant == 0) {
            // Three tests for two categories: the third has no category to stand beside in the
            // table.
            table.slices[0].tests.push_back(AkTestStats());
        } else {
            // The first slice is already stored as a copy, so changing the local one affects the
            // second slice alone. It is described by A and B where the first has A only, and the
            // factor columns of one table cannot hold both.
            slice.cells = {{kA, 1}, {kB, 0}};
            table.slices.push_back(slice);
        }
        probe.Script().custom = {table};
        XMLElement diagnostics("ModelDiagnostics");
        const AkStatus status = probe.BuildCustomEmmeans(&diagnostics);
        EXPECT_TRUE(status.IsError());
        // Contradictory answers are an internal error and end the builder; they are not turned
        // into a message like a factor with too few categories.
        EXPECT_EQ(status.GetErrorCode(), GS::kInternalError);
    }
}

// A contrast type other than simple, deviation and pairwise: the table holds the significance
// level and seven empty columns, and no overall test is written.
TEST_F(EmmeansTest, OtherContrastTypesGiveAnEmptyTable) {
    const AkEmmeansSpec request = Request({{kC, 0}}, kC, AkConst::CONTRAST_HELMERT);
    fSettings.SetEmmeans({request});
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries::Table table = ContrastTable(request);
    // The slice has a category and a test although nothing of it may be shown. The empty columns
    // are thus due to the contrast type and not to a lack of data.
    ScriptedQueries::Slice slice;
    slice.categories = {0};
    slice.tests = {AkTestStats()};
    table.slices = {slice};
    probe.Script().custom = {table};
    ASSERT_TRUE(probe.BuildCustomEmmeans(&fDiagnostics).IsOK());
    const std::string text = Diagnostics();
    const std::size_t at = text.find("<MultivariateData description=\"contrasts\">");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string contrasts = text.substr(at);
    // The seven columns are the statistics of an ordinary contrast table, here with arrays of
    // length zero. The checks that follow make sure that there is no factor group and no overall
    // test either.
    EXPECT_EQ(Count(contrasts, "<Array type=\"real\" n=\"0\"></Array>"), 7) << contrasts;
    EXPECT_EQ(Count(contrasts, "CoordinatesGroup"), 0) << contrasts;
    EXPECT_EQ(Count(text, "ModelTestStats"), 0) << text;
}

// A request with covariate values starts its group with their label, then its index and means.
TEST_F(EmmeansTest, CovariateValuesLabelTheGroup) {
    AkEmmeansSpec request = Request({{kA, 0}}, -1, AkConst::CONTRAST_SIMPLE);
    EXPECT_GT(request.AddCovariate(kX, 2.5), 0);
    // An ordinal copy as a covariate: the label uses the field's shown name "A", without the
    // prefix, just as effects do.
    EXPECT_GT(request.AddCovariate(kOrdA, 1.0), 0);
    fSettings.SetEmmeans({request});
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    ScriptedQueries::Table table;
    // No rows are scripted, since the interest lies in what comes before the means. The estimates
    // part is opened all the same.
    table.spec = request;
    probe.Script().custom = {table};
    ASSERT_TRUE(probe.BuildCustomEmmeans(&fDiagnostics).IsOK());
    // The position has to equal the length of the root's opening tag, so the group is the first
    // child and nothing precedes its label.
    EXPECT_EQ(Diagnostics().find(
                  "<DataGroup description=\"customEmmeans\"><Label><PrintableList pattern=\"covariates\">"
                  "<PrintableList pattern=\"x\"><PrintableList pattern=\"2.5\"/></PrintableList>"
                  "<PrintableList pattern=\"A\"><PrintableList pattern=\"1\"/></PrintableList></PrintableList></Label>"
                  "<Statistic name=\"EMMEANSIndex\" value=\"0\"/><MultivariateData description=\"estimates\">"),
              std::string("<ModelDiagnostics>").size())
        << Diagnostics();
}

// Nothing significant and nothing requested: no group at all.
TEST_F(EmmeansTest, NoEffectsAndNoRequestsGiveNoGroup) {
    ExporterProbe probe(fSettings, fVars, nullptr, AkCommon_820::AkWarnings());
    // The result is not used: the scripted answers stay empty, with no significant effects and no
    // tables.
    probe.Script();
    EXPECT_TRUE(probe.BuildEmmeansOfSignificantEffects(&fDiagnostics).IsOK());
    EXPECT_TRUE(probe.BuildCustomEmmeans(&fDiagnostics).IsOK());
    // The element is written in its short form, which shows that neither builder left an empty
    // group behind.
    EXPECT_EQ(Diagnostics(), "<ModelDiagnostics/>");
}

// The sleepstudy fit (Reaction ~ Days + (Days | Subject), UN) and its output statistics.
struct SleepstudyOutput {
    // Declared before the statistics, which are made from parts of the fit. Members are destroyed
    // in reverse order, so the statistics go first.
    buildertest::Fit fit;
    std::unique_ptr<AkGLMM_800::GLMMOutputStats> stats;

    SleepstudyOutput() {
        const derivtest::Case c = derivtest::Sleepstudy({});
        buildertest::RunFit(fit, c.settings, c.rows, c.nCats);
        // A constructor cannot use ASSERT, so a failed fit is only recorded here and the
        // construction goes on.
        EXPECT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        stats = std::make_unique<AkGLMM_800::GLMMOutputStats>(fit.settings, *fit.builder, fit.validator, fit.cancel);
    }
};

// The frame of the document: declaration line, root attributes in order, the settings echo,
// the data model and the model element with its children in order.
TEST(GLMMTabrixExporterTest, ExportWritesTheFrameInOrder) {
    SleepstudyOutput out;
    GLMMTabrixExporter exporter(out.fit.settings, out.fit.vars, out.stats.get(), out.fit.warnings);
    std::ostringstream stream;
    const AkStatus status = exporter.ExportTabrix(stream);
    ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
    const std::string text = stream.str();
    EXPECT_EQ(text.find("<?xml"), 0u) << text.substr(0, 200);
    // Fixes the order of the root's attributes and the version, but leaves the namespace and the
    // start of the schema location open.
    const std::regex root("<Tabrix xmlns=\"[^\"]+\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "version=\"1.0\" xsi:schemaLocation=\"[^\"]+/Tabrix_7.0.xsd\">");
    EXPECT_TRUE(std::regex_search(text, root)) << text.substr(0, 400);
    const std::size_t settings = text.find("<BuildSettings>");
    const std::size_t dataModel = text.find("<DataModel");
    const std::size_t model = text.find("<PMMLModel modelID=\"0\" modelType=\"GeneralRegressionModel\">");
    const std::size_t summary = text.find("<PredictiveSummary");
    const std::size_t diagnostics = text.find("<ModelDiagnostics");
    const std::size_t training = text.find("<TrainingSummary");
    // These two are checked first because the others are placed relative to them; the model check
    // prints the document when it fails.
    ASSERT_NE(settings, std::string::npos);
    ASSERT_NE(model, std::string::npos) << text;
    EXPECT_LT(settings, dataModel);
    EXPECT_LT(dataModel, model);
    EXPECT_LT(model, summary);
    EXPECT_LT(summary, diagnostics);
    EXPECT_LT(diagnostics, training);
    // The random block of a real fit reaches the echo too, not just the scripted settings used
    // above.
    EXPECT_NE(text.find("<Parameter name=\"RandomSpecs\">"), std::string::npos);
}

// A requested table of a real fit (Orthodont, distance ~ Sex + age, random intercept and age by
// Subject): the document places the statistics' means and the simple contrast of the two sexes
// with its overall test, as the output statistics answer them.
TEST(GLMMTabrixExporterTest, RequestedMeansOfAFitArePlacedAsTheStatisticsAnswer) {
    derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, false, {});
    AkEmmeansSpec request;
    // Field 3 is Sex. It is both the factor of the request and the compare factor, so no other
    // factor is left to form slices.
    EXPECT_GT(request.AddFactor(3, 0), 0);
    EXPECT_GT(request.AddCompareFactor(3), 0);
    request.SetContrastType(AkConst::CONTRAST_SIMPLE);
    // The request has to be in the settings before the fit is run, as the exporter and the
    // statistics both read the settings of the fit.
    c.settings.SetEmmeans({request});
    buildertest::Fit fit;
    buildertest::RunFit(fit, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
    AkGLMM_800::GLMMOutputStats stats(fit.settings, *fit.builder, fit.validator, fit.cancel);
    const ReVero_820::AkEmmeansSpec* spec = nullptr;
    std::vector<AkEmmeansStats> rows;
    // The expected values come from the same statistics object that the exporter is given. What is
    // verified is therefore the placement and the number format, not whether the estimates are
    // right.
    ASSERT_TRUE(stats.GetEmmeansStats(0, spec, rows).IsOK());
    // One row per sex; the accesses by index below rely on it.
    ASSERT_EQ(rows.size(), 2u);

    GLMMTabrixExporter exporter(fit.settings, fit.vars, &stats, fit.warnings);
    std::ostringstream stream;
    ASSERT_FALSE(exporter.ExportTabrix(stream).IsError());
    const std::string text = stream.str();
    const std::size_t group = text.find("<DataGroup description=\"customEmmeans\">");
    ASSERT_NE(group, std::string::npos) << text;
    const std::string custom = text.substr(group);
    char means[128];
    // Uses the writer's own format of 15 significant digits, so the texts can be compared
    // literally.
    std::snprintf(means, sizeof means, "%.15g %.15g", rows[0].mean, rows[1].mean);
    // The exported document is formatted, with a line feed between the tags; the fragments in the
    // scripted tests have none because they are unformatted.
    EXPECT_NE(custom.find(std::string("statistic=\"mean\">\n<Array type=\"real\" n=\"2\">") + means + "</Array>"),
              std::string::npos)
        << custom.substr(0, 2000);
    EXPECT_NE(custom.find("<CoordinatesGroup description=\"simpleContrast\">"), std::string::npos) << custom.substr(0, 3000);
    // Without slices there is a single overall test, and it carries the index of the request, 0.
    EXPECT_EQ(Count(custom, "<ModelTestStats description=\"overallTestResults\" testID=\"0\">"), 1) << custom.substr(0, 4000);
    EXPECT_LT(custom.find("<MultivariateData description=\"contrasts\">"), custom.find("<ModelTestStats"));

    // Sex is among the significant factor effects: its means stand in an "Emmeans" group, which
    // carries no request index.
    ASSERT_GE(stats.GetNTopSigFactorEffects(), 1);
    int effect = -1;
    std::vector<AkEmmeansStats> topRows;
    ASSERT_TRUE(stats.GetTopFactorEffectEmmeans(0, effect, spec, topRows).IsOK());
    ASSERT_EQ(topRows.size(), 2u);
    // The quote before the name keeps the "customEmmeans" groups from matching.
    const std::size_t top = text.find("<DataGroup description=\"Emmeans\">");
    ASSERT_NE(top, std::string::npos);
    // Cut at the closing tag, so that a mean or an index from a later group cannot satisfy or
    // spoil the checks below.
    const std::string topGroup = text.substr(top, text.find("</DataGroup>", top) - top);
    std::snprintf(means, sizeof means, "%.15g %.15g", topRows[0].mean, topRows[1].mean);
    EXPECT_NE(topGroup.find(std::string("statistic=\"mean\">\n<Array type=\"real\" n=\"2\">") + means + "</Array>"),
              std::string::npos)
        << topGroup;
    EXPECT_NE(topGroup.find("field=\"v3\""), std::string::npos) << topGroup;  // the fixture names Sex "v3"
    EXPECT_EQ(Count(topGroup, "EMMEANSIndex"), 0);
}

// A failing builder leaves the stream as it was: not even the declaration line is written.
TEST(GLMMTabrixExporterTest, FailingWriterLeavesTheStreamEmpty) {
    SleepstudyOutput out;
    ExporterProbe probe(out.fit.settings, out.fit.vars, out.stats.get(), out.fit.warnings);
    ScriptedQueries& q = probe.Script();
    // The scripted answers make one effect significant and let its means fail, while the settings
    // and data come from a real fit. The failure thus falls inside the diagnostics, which stand
    // after the settings echo and the data model in the document. A writer that sent its parts out
    // as they were built would already have left text in the stream.
    q.topEffects = {0};
    ScriptedQueries::Table failing;
    failing.status = GS::Error(GS::kInternalError);
    q.top = {failing};
    std::ostringstream stream;
    const AkStatus status = probe.ExportTabrix(stream);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), GS::kInternalError);
    EXPECT_TRUE(stream.str().empty()) << stream.str();
    // The stream must not be put into a failed state either; the error is reported through the
    // returned status alone.
    EXPECT_TRUE(stream.good());
}

}  // namespace glmm_tabrix_exporter_test
