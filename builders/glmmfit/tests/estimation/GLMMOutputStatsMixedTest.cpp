// The output statistics made from the mixed-model builder. Marginal means and G blocks of
// linear mixed models against lme4 at its REML optima (tests/data/glmm_output_stats_r.csv,
// tools/refgen/glmmfit_output_stats.R): the builder meets lme4's thetas to 1e-4 relative and its
// fixed effects to 1e-5, so means, standard errors, bounds and G to 1e-4 relative; the G block
// of a random intercept against MASS::glmmPQL's variance at its fixed point to 1e-4 relative (as
// the builder's own tests). The structural rules (residual variance of a model without residual
// parameters, per-category copies of a nominal target, G-block groups, the AICC warning, the
// scoring-pass results) on small fits.

#include "DisplayCapture.h"
#include "GlmmPqlFixture.h"
#include "ModelBuilderFixture.h"
#include "OuterLoopFixture.h"

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "QuotedCsv.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace glmm_output_stats_mixed_test {

using namespace buildertest;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMOutputStats;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

// Used as a relative tolerance. ExpectNearRelative adds a floor for small references, and the
// check of the glmmPQL variances applies it without one.
constexpr double kReferenceTolerance = 1e-4;

// glmm_output_stats_r.csv: (model, quantity) -> values by row.
std::map<std::pair<std::string, std::string>, std::vector<double>> ReadReference() {
    // The path starts at the source tree's test directory, so the result does not depend on the
    // directory the test runs in.
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/glmm_output_stats_r.csv");
    // Columns are looked up by their header, so their order in the file does not matter. The order
    // of the rows does: the values of one model and quantity are appended as they come, and Ref
    // addresses them by that position.
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cValue = t.Column("value");
    std::map<std::pair<std::string, std::string>, std::vector<double>> out;
    for (const quotedcsv::CsvRow& r : t.rows)
        out[{r[cModel].text, r[cQuantity].text}].push_back(quotedcsv::ParseNumber(r[cValue].text));
    return out;
}

double Ref(const std::string& model, const std::string& quantity, std::size_t row = 0) {
    // Read at the first call and kept for the rest of the run, so the many small lookups do not
    // parse the file again.
    static const auto table = ReadReference();
    const auto it = table.find({model, quantity});
    if (it == table.end() || row >= it->second.size()) {
        // A missing name or row fails the test but lets it go on. The 0.0 is there because the
        // function has to return something, and the failure message names the key that was not
        // found.
        ADD_FAILURE() << "no reference " << model << " " << quantity << " " << row;
        return 0.0;
    }
    return it->second[row];
}

void ExpectNearRelative(double value, double reference, const std::string& what) {
    // Relative for references above 1 in size, absolute below that. A reference of 250 allows
    // 0.025, while one of 0.01 allows 0.0001 and not a hundredth of that, so values near zero do
    // not demand impossible precision.
    EXPECT_NEAR(value, reference, kReferenceTolerance * std::max(1.0, std::fabs(reference))) << what;
}

// A fit that must succeed, and its output statistics.
struct Output {
    // Declared before stats so that it is destroyed after it: the statistics are built from the
    // settings, builder, validator and cancel info in here.
    Fit fit;
    std::unique_ptr<GLMMOutputStats> stats;
};

// Returns nothing and fills an argument, because ASSERT needs a void function. The statistics are
// made only after the fit has reported success.
void MakeOutput(Output& o, const GLMMSettings& s, const std::vector<std::vector<double>>& rows,
                const std::map<int, int>& nCats) {
    RunFit(o.fit, s, rows, nCats);
    ASSERT_TRUE(o.fit.status.IsOK()) << "fit status " << o.fit.status.GetErrorCode();
    // Takes the settings kept in the fit and not the argument s, which may be a temporary of the
    // caller, as with NominalSettings().
    o.stats = std::make_unique<GLMMOutputStats>(o.fit.settings, *o.fit.builder, o.fit.validator, o.fit.cancel);
}

// The reference quantities are named prefix_mean, prefix_se, prefix_lower and prefix_upper. The
// grand mean uses row 0 of its prefix, and the means by sex use the category as the row.
void ExpectSameMean(const AkEmmeansStats& m, const std::string& model, const std::string& prefix, std::size_t row) {
    ExpectNearRelative(m.mean, Ref(model, prefix + "_mean", row), model + " mean");
    ExpectNearRelative(m.standardError, Ref(model, prefix + "_se", row), model + " se");
    ExpectNearRelative(m.lower, Ref(model, prefix + "_lower", row), model + " lower");
    ExpectNearRelative(m.upper, Ref(model, prefix + "_upper", row), model + " upper");
}

// The G block of one subject against lme4's covariance, packed row by row.
void ExpectGBlock(const ReVero_820::AkSymMatrix& g, const std::string& model) {
    // Stops before the element checks if the block has another size. The reference rows 0, 1 and 2
    // are the lower triangle: first variance, covariance, second variance.
    ASSERT_EQ(g.GetNRows(), 2) << model;
    ExpectNearRelative(g.GetElem(0, 0), Ref(model, "g", 0), model + " G(0,0)");
    ExpectNearRelative(g.GetElem(1, 0), Ref(model, "g", 1), model + " G(1,0)");
    ExpectNearRelative(g.GetElem(1, 1), Ref(model, "g", 2), model + " G(1,1)");
}

using Descriptor = GLMMCovar_800::GLMMThetaDescriptor;

// Each group's 1 x 1 G block is the one random theta that `belongs` assigns to the group.
template <class Belongs>
void ExpectGroupBlocksAreTheirThetas(const GLMMOutputStats& stats, const AkGLMM_800::GLMMGBlock& block,
                                     Belongs belongs) {
    const std::vector<double>& theta = stats.GetThetaParamEtimates();
    const std::vector<Descriptor>& descriptors = stats.GetThetaParameters();
    for (std::size_t j = 0; j < block.groups.size(); ++j) {
        const ReVero_820::AkSymMatrix& g = block.groups[j].second;
        ASSERT_EQ(g.GetNRows(), 1) << j;
        int matched = 0;
        // Bounded by both lengths, because they can differ: a fit without a residual parameter has
        // an appended residual descriptor that has no entry among the estimates.
        for (std::size_t t = 0; t < theta.size() && t < descriptors.size(); ++t) {
            // Residual descriptors are passed over first, so that a residual parameter cannot be
            // taken for a group's random variance.
            if (descriptors[t].isRandom && belongs(descriptors[t], static_cast<int>(j))) {
                EXPECT_EQ(g.GetElem(0, 0), theta[t]) << j;
                ++matched;
            }
        }
        // No match would mean that the equality above was never tested, and two that the predicate
        // does not single out one parameter for the group.
        EXPECT_EQ(matched, 1) << j;
    }
}

TEST(GLMMOutputStatsMixed, SleepstudyGrandMeanAndGBlockMatchLme4) {
    derivtest::Case c = derivtest::Sleepstudy({});
    // The reference values come from lme4's REML optima, so the fit has to use the restricted
    // likelihood too.
    c.settings.SetThetaEstType(C::THETA_REPL);
    Output o;
    MakeOutput(o, c.settings, c.rows, c.nCats);
    const GLMMOutputStats& stats = *o.stats;
    EXPECT_TRUE(stats.GetStatus().IsOK()) << stats.GetStatus().GetErrorCode();

    // The grand mean by hand: the intercept plus the slope at the mean day.
    const std::vector<double>& beta = stats.GetBetaParamEtimates();
    ASSERT_EQ(beta.size(), 2u);
    ASSERT_EQ(stats.GetMeanValues().size(), 1u);
    double meanDays = 0.0;
    for (const auto& row : c.rows) meanDays += row[1];
    meanDays /= static_cast<double>(c.rows.size());
    // Days is the one covariate, so there is one mean. Ten days numbered 0 to 9 for each of the 18
    // subjects give 4.5.
    EXPECT_NEAR(stats.GetMeanValues()[0], meanDays, 1e-12);
    AkEmmeansStats grand;
    ASSERT_TRUE(stats.GetOverallEmmeans(grand).IsOK());
    // Much tighter than the comparison with lme4, because this checks the arithmetic on the fit's
    // own estimates and not where the iterations stopped.
    EXPECT_NEAR(grand.mean, beta[0] + meanDays * beta[1], 1e-10 * std::fabs(grand.mean));
    ExpectSameMean(grand, "sleepstudy", "grand", 0);
    EXPECT_EQ(stats.GetNDegFreedom(), Ref("sleepstudy", "df"));

    // Days is a covariate: no effect is selected.
    EXPECT_EQ(stats.GetNTopSigFactorEffects(), 0);
    // The three outputs start with values that a failed query must not leave behind: an effect
    // number, a valid pointer and two cells. The checks after the call then show that they were
    // reset and not just left alone.
    int effect = 5;
    const AkEmmeansSpec* spec = &o.fit.settings.GetEmmeansOptions();
    std::vector<AkEmmeansStats> cells(2);
    EXPECT_EQ(stats.GetTopFactorEffectEmmeans(0, effect, spec, cells).GetErrorCode(), S::kInternalError);
    EXPECT_EQ(effect, -1);
    EXPECT_EQ(spec, nullptr);
    EXPECT_TRUE(cells.empty());

    const std::vector<AkGLMM_800::GLMMGBlock>& blocks = stats.GetGBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].randomSpecIndex, 0);
    EXPECT_EQ(blocks[0].nRandomParams, 2);
    // Without group variables there is still one group, with an empty list of categories, so
    // callers can loop over groups in either case.
    EXPECT_TRUE(blocks[0].groupVars.empty());
    ASSERT_EQ(blocks[0].groups.size(), 1u);
    EXPECT_TRUE(blocks[0].groups[0].first.empty());
    ExpectGBlock(blocks[0].groups[0].second, "sleepstudy");

    // A residual parameter exists: nothing is appended; the AICC is there: no warning.
    EXPECT_EQ(stats.GetNThetaResidual(), 1);
    // An unstructured 2 x 2 block has two variances and one covariance, so 3 random parameters.
    // With the residual variance that makes the 4 rows, descriptors and indicators checked next.
    EXPECT_EQ(stats.GetNThetaRandom(), 3);
    EXPECT_EQ(stats.GetThetaParamStats().size(), 4u);
    EXPECT_EQ(stats.GetThetaParameters().size(), 4u);
    EXPECT_EQ(stats.GetRedundancyIndicatorsTheta().Size(), 4);
    EXPECT_FALSE(AkMV::IsMissing(stats.GetAICC()));
    EXPECT_TRUE(stats.GetStatComputeWarnings().empty());
    EXPECT_EQ(stats.GetNFixedParameters(), 2);
    EXPECT_TRUE(stats.GetDependCategories().empty());
    EXPECT_EQ(stats.GetNSuperSubjects(), 18);
    EXPECT_EQ(stats.GetUnweightedCount(), 180.0);
}

TEST(GLMMOutputStatsMixed, OrthodontSexMeansAreTheSelectedEffectsAndMatchLme4) {
    const derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, false, {});
    // A copy, because the case is const and the estimation type has to change before the fit.
    GLMMSettings s = c.settings;
    s.SetThetaEstType(C::THETA_REPL);
    Output o;
    MakeOutput(o, s, c.rows, c.nCats);
    const GLMMOutputStats& stats = *o.stats;
    ASSERT_TRUE(stats.GetStatus().IsOK()) << stats.GetStatus().GetErrorCode();

    AkEmmeansStats grand;
    ASSERT_TRUE(stats.GetOverallEmmeans(grand).IsOK());
    ExpectSameMean(grand, "Orthodont", "grand", 0);

    // Effect 0 (Sex) is significant, effect 1 (age) a covariate.
    ASSERT_EQ(stats.GetNTopSigFactorEffects(), 1);
    EXPECT_EQ(stats.GetTopSigFactorEffects(), std::vector<int>({0}));
    int effect = -1;
    const AkEmmeansSpec* spec = nullptr;
    std::vector<AkEmmeansStats> cells;
    ASSERT_TRUE(stats.GetTopFactorEffectEmmeans(0, effect, spec, cells).IsOK());
    EXPECT_EQ(effect, 0);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->GetFactors(), std::vector<int>({3}));
    ASSERT_EQ(cells.size(), 2u);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        // The cells come in category order, and k is used as the reference row, so a swapped order
        // would compare one sex with the other's numbers.
        EXPECT_EQ(cells[k].categories, std::vector<int>({static_cast<int>(k)}));
        ExpectSameMean(cells[k], "Orthodont", "sex", k);
    }
    // The first argument counts within the selected effects. With one selected, position 1 is past
    // the end, even though the model does have an effect 1.
    EXPECT_EQ(stats.GetTopFactorEffectEmmeans(1, effect, spec, cells).GetErrorCode(), S::kInternalError);
    EXPECT_EQ(effect, -1);
    ExpectGBlock(stats.GetGBlocks().at(0).groups.at(0).second, "Orthodont");
}

// Without requests in the settings the queries answer an internal error or a count of zero.
TEST(GLMMOutputStatsMixed, RequestedMeansAreAbsentWithoutRequests) {
    derivtest::Case c = derivtest::Sleepstudy({});
    Output o;
    MakeOutput(o, c.settings, c.rows, c.nCats);
    GLMMOutputStats& stats = *o.stats;
    const AkEmmeansSpec* spec = nullptr;
    std::vector<AkEmmeansStats> means;
    EXPECT_EQ(stats.GetEmmeansStats(0, spec, means).GetErrorCode(), S::kInternalError);
    // The object's own status takes over the error of the query just made.
    EXPECT_EQ(stats.GetStatus().GetErrorCode(), S::kInternalError);
    AkStatus status;
    // The count alone could be read as a request without tests, so the status argument has to
    // carry the error as well.
    EXPECT_EQ(stats.GetNEmmeansTests(0, status), 0);
    EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
    EXPECT_EQ(stats.GetNPairwiseEmmeansTests(0, 0), 0);
}

TEST(GLMMOutputStatsMixed, RequestedMeansComeFromTheirOwnObject) {
    const derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, false, {});
    GLMMSettings s = c.settings;
    s.SetThetaEstType(C::THETA_REPL);
    AkEmmeansSpec bySex;
    // AddFactor is given the record column of Sex and answers the number of factors now in the
    // specification.
    ASSERT_EQ(bySex.AddFactor(3), 1);
    s.SetEmmeans({bySex});
    Output o;
    MakeOutput(o, s, c.rows, c.nCats);
    GLMMOutputStats& stats = *o.stats;
    const AkEmmeansSpec* spec = nullptr;
    std::vector<AkEmmeansStats> cells;
    ASSERT_TRUE(stats.GetEmmeansStats(0, spec, cells).IsOK());
    ASSERT_EQ(cells.size(), 2u);
    // The requested means by sex are the same quantities as those of the automatically selected
    // effect, so both tests use the same reference rows.
    for (std::size_t k = 0; k < cells.size(); ++k) ExpectSameMean(cells[k], "Orthodont", "sex", k);
    // An unknown request answers the engine's error, which the status then reports.
    EXPECT_TRUE(stats.GetEmmeansStats(1, spec, cells).IsError());
    EXPECT_TRUE(stats.GetStatus().IsError());
}

// Binomial and Poisson fits without residual parameters: a residual variance 1 is appended.
TEST(GLMMOutputStatsMixed, FixedScaleFitsEndWithAResidualVarianceOfOne) {
    // Both data sets are declared outside the case list, because the cases keep pointers to them.
    const glmmestimationtest::GlmmPqlData cbpp = glmmestimationtest::ReadGlmmPqlData("cbpp");
    const glmmestimationtest::GlmmPqlData poisson = glmmestimationtest::ReadGlmmPqlData("poisson_ri");
    struct Case {
        std::string model;
        GLMMSettings settings;
        const glmmestimationtest::GlmmPqlData* data;
        std::map<int, int> nCats;
        std::vector<int> topEffects;
    };
    const std::vector<Case> cases = {
        {"cbpp", glmmestimationtest::CbppSettings(cbpp), &cbpp, glmmestimationtest::CbppCategories(cbpp), {0}},
        {"poisson_ri", glmmestimationtest::PoissonRiSettings(poisson), &poisson,
         glmmestimationtest::PoissonRiCategories(poisson), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Output o;
        MakeOutput(o, c.settings, c.data->rows, c.nCats);
        const GLMMOutputStats& stats = *o.stats;
        EXPECT_TRUE(stats.GetStatus().IsOK()) << stats.GetStatus().GetErrorCode();
        // The fit itself has one random variance and no residual parameter. The estimates
        // therefore stay at one element, while the statistics, descriptors and indicators get a
        // second one.
        EXPECT_EQ(stats.GetNThetaResidual(), 0);
        EXPECT_EQ(stats.GetNThetaRandom(), 1);
        EXPECT_EQ(stats.GetThetaParamEtimates().size(), 1u);

        const std::vector<ReVero_820::AkRegrParameterStats>& thetaStats = stats.GetThetaParamStats();
        ASSERT_EQ(thetaStats.size(), 2u);
        // Index 1 is the appended row. Its estimate is compared exactly, as the 1 is set and not
        // fitted.
        EXPECT_EQ(thetaStats[1].estimate, 1.0);
        EXPECT_FALSE(thetaStats[1].redundant);
        const auto& descriptors = stats.GetThetaParameters();
        ASSERT_EQ(descriptors.size(), 2u);
        EXPECT_FALSE(descriptors[1].isRandom);
        EXPECT_EQ(descriptors[1].pattern, GLMMXMLTags_800::XML_VAL_VARIANCE);
        EXPECT_EQ(descriptors[1].outputIndex, 0);
        EXPECT_EQ(descriptors[1].patternIndex, -1);
        ASSERT_EQ(stats.GetRedundancyIndicatorsTheta().Size(), 2);
        // The appended residual variance is entered in the indicator set along with the random
        // variance, unlike the fixed scale of a generalized linear model fit, where the set stays
        // empty.
        EXPECT_TRUE(stats.GetRedundancyIndicatorsTheta().IsIn(1));

        // The random intercept's G block is its variance, glmmPQL's at the fixed point.
        ASSERT_EQ(stats.GetGBlocks().size(), 1u);
        const auto& groups = stats.GetGBlocks()[0].groups;
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_EQ(groups[0].second.GetNRows(), 1);
        const double sigma2 = glmmestimationtest::GlmmPqlFitOf(c.model).sigma2;
        // Relative to the variance itself, without the floor of ExpectNearRelative. For a variance
        // of 0.4 this allows 0.00004 where the helper would allow 0.0001.
        EXPECT_NEAR(groups[0].second.GetElem(0, 0), sigma2, kReferenceTolerance * sigma2);

        // The factor effect is selected (period, g); the covariate x never.
        EXPECT_EQ(stats.GetTopSigFactorEffects(), c.topEffects);
        // The default settings' k stands for the negative binomial parameter.
        EXPECT_EQ(stats.GetNegBinK(), c.settings.GetDistParam());
    }
}

TEST(GLMMOutputStatsMixed, MissingAiccGivesTheNumericalProblemWarning) {
    // Four records of two batches: n - d - 1 = 0 for the restricted likelihood.
    derivtest::Case c = derivtest::Dyestuff({});
    // Two records from each of two batches. One fixed effect takes the restricted likelihood's n
    // down to 3, and with two variances as d the denominator of the AICC correction is 3 - 2 - 1 =
    // 0.
    c.rows = {c.rows[0], c.rows[1], c.rows[5], c.rows[6]};
    // Has to follow the cut: the batch column now has two categories.
    c.nCats = {{1, 2}};
    c.settings.SetThetaEstType(C::THETA_REPL);
    Output o;
    MakeOutput(o, c.settings, c.rows, c.nCats);
    // The premise of the test: unless the AICC is missing, there is nothing to warn about.
    ASSERT_TRUE(AkMV::IsMissing(o.stats->GetAICC()));
    const std::vector<AkStatus>& warnings = o.stats->GetStatComputeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].GetErrorCode(), S::kNumericalProblem);
    // A missing AICC does not spoil the other results, so it is reported as a warning and not as
    // an error.
    EXPECT_TRUE(warnings[0].IsWarning());
}

// A 4-category nominal target y ~ 1 + x1 + x2 with a random intercept per subject: columns 0 y,
// 1 x1, 2 x2, 3 subject (6 subjects of 10 records).
std::vector<std::vector<double>> NominalRows() {
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 10; ++k) {
            const double x1 = -1.0 + 0.2 * k + 0.1 * s;
            const double x2 = std::sin(1.3 * k + 0.7 * s);
            // Runs through the categories 0 to 3 with one jump after k = 5. For subject 0, k = 5
            // gives 5 % 4 = 1 and k = 6 gives 7 % 4 = 3, so category 2 is skipped there and the
            // target is not a plain cycle.
            const double y = static_cast<double>((k + s + (k > 5 ? 1 : 0)) % 4);
            rows.push_back({y, x1, x2, static_cast<double>(s)});
        }
    return rows;
}

GLMMSettings NominalSettings() {
    const std::vector<int> vars = {1, 2};
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
    EXPECT_TRUE(s.SetDependent(0));
    // The number of categories must agree with NominalRows and with the {0, 4} entry that the
    // tests pass for column 0.
    s.SetDependentSize(4);
    s.SetLinkType(AkConst::LinkType(15));
    s.SetLinearApprType(C::LINEAR_PQL);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_GT(s.AddCovariate(2), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 0, {}, {1})));
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 0, {}, {2})));
    AkGLMM_800::GLMMRandomSpec block;
    // A default-made effect names no factor or covariate and so stands for the intercept. Column 3
    // as the subject makes it one intercept per subject.
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddSubjectVar(3);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

TEST(GLMMOutputStatsMixed, NominalTargetCopiesTheFixedParametersPerCategory) {
    Output o;
    MakeOutput(o, NominalSettings(), NominalRows(), {{0, 4}, {3, 6}});
    const GLMMOutputStats& stats = *o.stats;
    EXPECT_TRUE(stats.GetStatus().IsOK());
    EXPECT_EQ(stats.GetModelType(), 1);

    const auto& parameters = stats.GetBetaParameters();
    // Three design parameters, intercept, x1 and x2, for each of the three non-reference
    // categories. Position k belongs to category k / 3 and design parameter k % 3, so k = 7 is x1
    // in category 2.
    ASSERT_EQ(parameters.size(), 9u);
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        EXPECT_EQ(parameters[k].GetTargetCategory(), static_cast<int>(k / 3)) << k;
        // Each block repeats the design's parameters in order.
        EXPECT_EQ(parameters[k].GetCovariates(), parameters[k % 3].GetCovariates()) << k;
    }
    EXPECT_EQ(stats.GetNFixedParameters(), 9);
    // The reference category is listed here as well, although it has no parameters of its own.
    EXPECT_EQ(stats.GetDependCategories(), std::vector<int>({0, 1, 2, 3}));

    // One group per non-reference category, its G block the variance of that category's copy.
    ASSERT_EQ(stats.GetGBlocks().size(), 1u);
    const AkGLMM_800::GLMMGBlock& block = stats.GetGBlocks()[0];
    // The target's own column acts as the group variable, so the copies per category look to a
    // reader like the groups of a grouped random block.
    EXPECT_EQ(block.groupVars, std::vector<int>({0}));
    ASSERT_EQ(block.groups.size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(block.groups[static_cast<std::size_t>(j)].first, std::vector<int>({j}));
    ExpectGroupBlocksAreTheirThetas(stats, block, [](const Descriptor& d, int j) { return d.targetCategory == j; });

    // A multinomial target has no marginal means.
    AkEmmeansStats grand;
    // Even the grand mean is refused, and no effect is selected for means.
    EXPECT_EQ(stats.GetOverallEmmeans(grand).GetErrorCode(), S::kInternalError);
    EXPECT_EQ(stats.GetNTopSigFactorEffects(), 0);
}

TEST(GLMMOutputStatsMixed, SingleFieldBinomialTargetHasTwoCategories) {
    GLMMSettings s = looptest::PoissonSettings(true);
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    std::vector<std::vector<double>> rows = looptest::PoissonRows();
    // Counts of 2 and more become 1, and 0 and 1 become 0. That turns the Poisson data into the
    // single 0/1 field that the changed distribution needs.
    for (auto& row : rows) row[0] = row[0] > 1.5 ? 1.0 : 0.0;
    Output o;
    MakeOutput(o, s, rows, {{0, 2}, {2, 8}});
    EXPECT_EQ(o.stats->GetModelType(), 1);
    EXPECT_EQ(o.stats->GetDependCategories(), std::vector<int>({0, 1}));
    // Two categories but one set of parameters, intercept and slope: unlike the nominal target,
    // the binomial one gets no copies per category.
    EXPECT_EQ(o.stats->GetBetaParameters().size(), 2u);
}

TEST(GLMMOutputStatsMixed, GroupedRandomBlockHasOneGBlockPerGroup) {
    derivtest::OrthodontOptions options;
    // Leaves out the fixture's own random block, so that the one added below is the model's single
    // block and has index 0 in the results.
    options.random = false;
    derivtest::Case c = derivtest::Orthodont(C::COVAR_ID, false, C::COVAR_ID, options, {});
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddSubjectVar(2);
    block.AddGroupVar(3);
    ASSERT_TRUE(c.settings.AddRandomSpec(block));
    Output o;
    MakeOutput(o, c.settings, c.rows, c.nCats);
    const GLMMOutputStats& stats = *o.stats;

    ASSERT_EQ(stats.GetGBlocks().size(), 1u);
    const AkGLMM_800::GLMMGBlock& g = stats.GetGBlocks()[0];
    EXPECT_EQ(g.groupVars, std::vector<int>({3}));
    ASSERT_EQ(g.groups.size(), 2u);
    for (std::size_t j = 0; j < 2; ++j)
        EXPECT_EQ(g.groups[j].first, stats.GetRandomGroupBasicParameters()[0][j].GetCategories());
    ExpectGroupBlocksAreTheirThetas(stats, g, [](const Descriptor& d, int j) { return d.groupIndex == j; });
    // The two sexes' category values, each once.
    EXPECT_NE(g.groups[0].first, g.groups[1].first);
    EXPECT_EQ(g.groups[0].first.size(), 1u);
}

TEST(GLMMOutputStatsMixed, ScoringPassResultsArriveWithSetScoringDataPass) {
    Output o;
    const std::vector<std::vector<double>> rows = NominalRows();
    MakeOutput(o, NominalSettings(), rows, {{0, 4}, {3, 6}});
    GLMMOutputStats& stats = *o.stats;
    // Before a pass is set the getters answer null, and the first subject's data is empty. Callers
    // have to test for that.
    EXPECT_EQ(stats.GetClassificationTable(), nullptr);
    EXPECT_EQ(stats.GetTargetHistogram(), nullptr);
    EXPECT_EQ(stats.GetTargetBarChart(), nullptr);
    EXPECT_EQ(stats.GetPredictedVSObserved(), nullptr);
    EXPECT_TRUE(stats.GetFirstSubjectData().subjectVars.empty());

    AkGLMM_800::GLMMScoringDataPass pass(o.fit.settings, o.fit.vars, static_cast<double>(rows.size()));
    // (observed, predicted): two right in category 1, one 3 taken for 2.
    const std::pair<double, double> scored[] = {{1.0, 1.0}, {1.0, 1.0}, {3.0, 2.0}};
    for (const auto& sp : scored) {
        AkCommon_820::Record record(4);
        record[0] = sp.first;
        // The three records share subject 0, so their observed values all belong to the first
        // subject's data checked at the end.
        record[3] = 0.0;
        pass.AddRecord(record, sp.second);
    }
    stats.SetScoringDataPass(pass);
    const ReVero_820::AkRectMatrix* table = stats.GetClassificationTable();
    ASSERT_NE(table, nullptr);
    // The same address, so the table is the pass's own matrix and not a copy. The pass has to
    // outlive the use of this pointer.
    EXPECT_EQ(table, &pass.GetClassification()->GetMatrix());
    EXPECT_EQ(table->GetElem(1, 1), 2.0);
    // Rows are the observed categories and columns the predicted ones: the 3 taken for 2 is at (3,
    // 2), not at (2, 3). Cells without records hold 0 and are not missing.
    EXPECT_EQ(table->GetElem(3, 2), 1.0);
    EXPECT_EQ(table->GetElem(0, 0), 0.0);
    EXPECT_EQ(stats.GetTargetHistogram(), nullptr);  // a categorical target has a bar chart
    EXPECT_EQ(stats.GetFirstSubjectData().subjectVars, std::vector<int>({3}));
    EXPECT_EQ(stats.GetFirstSubjectData().targetValues, std::vector<double>({1.0, 1.0, 3.0}));
}

TEST(GLMMOutputStatsMixed, ScaleTargetPassHasAHistogramAndNoClassification) {
    Output o;
    MakeOutput(o, looptest::PoissonSettings(true), looptest::PoissonRows(), {{2, 8}});
    AkGLMM_800::GLMMScoringDataPass pass(o.fit.settings, o.fit.vars, 48.0);
    for (const auto& row : looptest::PoissonRows()) {
        AkCommon_820::Record record(3);
        for (int i = 0; i < 3; ++i) record[i] = row[static_cast<std::size_t>(i)];
        // The prediction is half a unit off the observed count, so the two values of a record are
        // never equal.
        pass.AddRecord(record, row[0] + 0.5);
    }
    o.stats->SetScoringDataPass(pass);
    // A count target is treated as a scale variable, so there are no categories to classify, while
    // the histogram and the predicted-by-observed data are there.
    EXPECT_EQ(o.stats->GetClassificationTable(), nullptr);
    EXPECT_NE(o.stats->GetTargetHistogram(), nullptr);
    EXPECT_NE(o.stats->GetPredictedVSObserved(), nullptr);
}

TEST(GLMMOutputStatsMixed, CancelSetsTheSharedFlag) {
    Output o;
    MakeOutput(o, looptest::PoissonSettings(true), looptest::PoissonRows(), {{2, 8}});
    EXPECT_FALSE(o.fit.cancel.WillCancel());
    // The object was given the fit's own cancel info, so the request must be visible there, where
    // the rest of the run would look for it.
    o.stats->Cancel();
    EXPECT_TRUE(o.fit.cancel.WillCancel());
}

TEST(GLMMOutputStatsMixed, DisplayListsTheSectionsInOrder) {
    Output o;
    MakeOutput(o, looptest::PoissonSettings(true), looptest::PoissonRows(), {{2, 8}});
    const std::string text = displaytest::Captured([&] { o.stats->Display(); });
    const char* sections[] = {"GLMMOutputStats display start",
                              "fvMeanValues",
                              "fvThetaParameters and stats:",
                              "fvBetaParameters and stats:",
                              "fvGammaBasicParameters and Random Group parameters, G blocks:",
                              "Gamma basic parameters for random spec",
                              "Begin display of GLMMBlock",
                              "fThetaRedundancy",
                              "fvDependCats",
                              "fNSuperSubjects",
                              "Type III statistical tests for all effects",
                              "Indices of the most significant factor effects",
                              "Begin display of GLMMFirstSubjectData",
                              "GLMMOutputStats display end"};
    // The search for a section starts where the previous one was found. A section printed too
    // early is therefore not found, which makes this a check of the order and not just of
    // presence.
    std::size_t at = 0;
    for (const char* section : sections) {
        const std::size_t found = text.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found;
    }
    // No scoring pass yet: none of its sections.
    EXPECT_EQ(text.find("Target histogram"), std::string::npos);
}

}  // namespace glmm_output_stats_mixed_test
