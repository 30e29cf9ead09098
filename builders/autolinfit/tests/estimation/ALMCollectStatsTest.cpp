// The statistics of candidate models fitted to mtcars against R's lm (anova, summary.lm,
// extractAIC; tools/refgen/autolinfit_collect_stats.R), and the degenerate fits on small
// hand-made records with hand-calculated values.

#include "DesignCorrelation.h"
#include "DisplayCapture.h"
#include "QuotedCsv.h"

#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkALM_820 {
namespace alm_collect_stats_test {

using AkCommon_820::AkMV;
using almtest::DesignCorrelation;
using almtest::SweptModel;

// The tests compare statistics to this marker with EXPECT_EQ, so "missing" is asserted as an exact
// value and never within a tolerance.
constexpr double kMissing = AkCommon_820::AkMV::kMissing;
// Sweeping a correlation matrix of order 10 loses a few digits of 16; R's lm solves by QR.
constexpr double kRelTol = 1e-10;

// Effect indices of MtcarsEffects().
enum : int { kCylEffect = 0, kGearEffect, kDispEffect, kHpEffect, kWtEffect };

// The R values by model and quantity; an NA of R is absent.
class RReference {
public:
    // Fills the map from rows of model, quantity and value. A model's quantities can stand in any
    // order, and a repeated pair keeps the value of its last row.
    RReference() {
        const quotedcsv::CsvTable table =
            quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/collect_stats_r.csv");
        for (const quotedcsv::CsvRow& row : table.rows) {
            // A blank cell must not become a number: leaving the key out is what lets Has() tell
            // an NA apart from a real zero.
            if (!row[2].IsBlank())
                fValues[{row[0].text, row[1].text}] = quotedcsv::ParseNumber(row[2].text);
        }
    }
    // Asks without recording a failure, for quantities that R does not define for some models. Use
    // it before operator() when an absent value is legitimate.
    bool Has(const std::string& model, const std::string& quantity) const {
        return fValues.count({model, quantity}) > 0;
    }
    // An absent key is a test failure that names the model and quantity, but not a fatal one: 0.0
    // is returned and the test runs on, so the comparison that used the value may fail as well. A
    // misspelt key therefore shows up here first.
    double operator()(const std::string& model, const std::string& quantity) const {
        const auto it = fValues.find({model, quantity});
        EXPECT_NE(it, fValues.end()) << model << " " << quantity;
        return it == fValues.end() ? 0.0 : it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, double> fValues;
};

// The allowed difference scales with the expected value: for 1000 it is 1e-7. For an expected
// value of 0 it is 0, so callers whose reference may be zero use EXPECT_NEAR with a bound of their
// own.
void ExpectRel(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, kRelTol * std::fabs(expected)) << what;
}

// Built at the first call and kept for the whole run, so the reference stays valid for the two
// designs below, whichever test asks first.
const std::vector<std::vector<double>>& Mtcars() {
    static const std::vector<std::vector<double>> records = almtest::MtcarsRecords();
    return records;
}

// One design shared by the tests of this file. It is const and each Sweep() result is a separate
// SweptModel, so tests do not depend on the order in which they run.
const DesignCorrelation& WithIntercept() {
    static const DesignCorrelation d(Mtcars(), almtest::kMpg, almtest::MtcarsEffects(), true);
    return d;
}

// The same records and effects as WithIntercept(). Without the constant, the first factor keeps
// all three of its indicators, which changes parameter counts and makes R-square uncentred.
const DesignCorrelation& WithoutIntercept() {
    static const DesignCorrelation d(Mtcars(), almtest::kMpg, almtest::MtcarsEffects(), false);
    return d;
}

// The statistics of a swept model, read from the swept matrix (the selection's way) or from a
// copy of the unswept matrix the object sweeps itself (the final model's way).
ALMCollectStats Stats(const DesignCorrelation& dc, SweptModel& m, bool fromCorrelation,
                      const ALMModelInfo* previous = nullptr) {
    // Exactly one of the two matrix pointers is set, and that choice selects the route. The swept
    // matrix goes in as a mutable pointer, which is why m cannot be const here and why tests
    // holding a const model copy it first.
    return ALMCollectStats(&dc.Design(), &dc.Means(), fromCorrelation ? nullptr : &m.swept, m.effects,
                           m.coefficients, m.exclusion, dc.Intercept(), dc.Means().GetNCases(), previous,
                           fromCorrelation ? &dc.R() : nullptr, dc.Tolerance());
}

// Sets the effects and the R-square and nothing else, so the change statistics tested below have
// to follow from these two and the current model.
ALMModelInfo PreviousModel(const SweptModel& m, double rSquare) {
    ALMModelInfo info;
    info.SetEffects(m.effects);
    info.SetRSquare(rSquare);
    return info;
}

// Both the code and the warning severity must match; the same code reported as an error does not
// count.
bool HasWarning(const ALMCollectStats& stats, long code) {
    for (const ALMErrorHelper& h : stats.GetWarnings().GetMessages()) {
        if (h.GetStauts().GetErrorCode() == code && h.GetStauts().IsWarning())
            return true;
    }
    return false;
}

// A model to fit: the name is the key into R's values, and the effects are indices into
// MtcarsEffects(), so they must describe the same model that R fitted under that name.
struct MtcarsModel {
    const char* name;
    bool intercept;
    std::vector<int> effects;
};

// The list mixes factors with covariates, includes the empty model with an intercept, and has two
// models through the origin, where total sum of squares and degrees of freedom are counted
// differently.
const MtcarsModel kModels[] = {
    {"full", true, {kCylEffect, kGearEffect, kDispEffect, kHpEffect, kWtEffect}},
    {"nogear", true, {kCylEffect, kDispEffect, kHpEffect, kWtEffect}},
    {"reduced", true, {kCylEffect, kWtEffect}},
    {"hpwt", true, {kHpEffect, kWtEffect}},
    {"cylhpwt", true, {kCylEffect, kHpEffect, kWtEffect}},
    {"gearhpwt", true, {kGearEffect, kHpEffect, kWtEffect}},
    {"intercept", true, {}},
    {"noint_wt", false, {kWtEffect}},
    {"noint_cylwt", false, {kCylEffect, kWtEffect}},
};

TEST(ALMCollectStats, AnovaSummaryAndCriteriaEqualR) {
    const RReference r;
    for (const MtcarsModel& model : kModels) {
        // Both routes must reach the same R values, so an error in the object's own sweep cannot
        // hide behind a matrix that was already swept.
        for (bool fromCorrelation : {false, true}) {
            const std::string at = std::string(model.name) + (fromCorrelation ? " (own sweep)" : " (swept)");
            const DesignCorrelation& dc = model.intercept ? WithIntercept() : WithoutIntercept();
            SweptModel m = dc.Sweep(model.effects);
            ALMCollectStats stats = Stats(dc, m, fromCorrelation);
            ASSERT_TRUE(stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing,
                                                ALMConst_820::kForwardStepwise)
                            .IsOK())
                << at;

            const ALMANOVA& a = stats.GetModelANOVA();
            const double n = r(model.name, "n");
            const double p = r(model.name, "p");
            // R's p counts the intercept while the regression degrees of freedom do not. The full
            // model has 2 + 2 + 1 + 1 + 1 = 7 regression degrees of freedom, and p is 8.
            EXPECT_EQ(a.regressionDF + (model.intercept ? 1 : 0), p) << at;
            ExpectRel(a.totalSS, r(model.name, "sst"), at + " SST");
            EXPECT_EQ(a.totalDF, r(model.name, "total_df")) << at;
            ExpectRel(a.residualSS, r(model.name, "sse"), at + " SSE");
            EXPECT_EQ(a.residualDF, r(model.name, "res_df")) << at;
            // The bound is relative to the total sum of squares, not to the regression one: the
            // intercept-only model has a regression sum of zero, for which a relative bound would
            // allow no rounding at all.
            EXPECT_NEAR(a.regressionSS, r(model.name, "ssr"), kRelTol * a.totalSS) << at << " SSR";
            EXPECT_EQ(a.regressionDF, r(model.name, "reg_df")) << at;
            ExpectRel(a.residualMS, r(model.name, "res_ms"), at + " residual MS");
            // Skipped where R has no F value. What the intercept-only model must hold in these
            // fields is pinned in InterceptOnlyModelHasNoRegressionTest.
            if (r.Has(model.name, "f")) {
                ExpectRel(a.regressionMS, r(model.name, "reg_ms"), at + " regression MS");
                ExpectRel(a.fStatistic, r(model.name, "f"), at + " F");
                ExpectRel(a.fSignificance, r(model.name, "f_sig"), at + " significance");
            }

            const ALMModelSumStats& s = stats.GetModelSummaryStats();
            if (model.intercept) {
                // With an R-square of 0 the bound shrinks to about 1e-310, so in effect an exact
                // zero is required.
                EXPECT_NEAR(s.rSquare, r(model.name, "r2"), kRelTol * std::max(1e-300, r(model.name, "r2"))) << at;
            } else {
                // Without an intercept and without a previous model the summary stays missing;
                // the fit still equals R's uncentred R-square.
                EXPECT_EQ(s.rSquare, kMissing) << at;
                ExpectRel(a.regressionSS / a.totalSS, r(model.name, "r2"), at + " R-square");
            }
            // Checked for the models without an intercept too: their adjusted R-square is filled
            // although the plain one above stays missing.
            EXPECT_NEAR(s.adjRSquare, r(model.name, "adj_r2"), kRelTol * std::fabs(r(model.name, "adj_r2")) + 1e-300)
                << at;

            const ALMModelInfoCriteria& c = stats.GetModelInfoCriteria();
            ExpectRel(c.aic, r(model.name, "aic"), at + " AIC");
            ExpectRel(c.sbc, r(model.name, "sbc"), at + " SBC");
            const double sse = r(model.name, "sse");
            // The corrected criterion is worked out here from R's sse, n and p, with p including
            // the intercept. For the full model, n = 32 and p = 8, the penalty is 2 * 8 * 32 / 23,
            // about 22.26, against 16 in AIC.
            ExpectRel(c.aicc, n * std::log(sse / n) + 2.0 * p * n / (n - p - 1.0), at + " AICC");
            EXPECT_TRUE(stats.GetWarnings().GetMessages().empty()) << at;
        }
    }
}

// With zero regression degrees of freedom the mean square would be 0 / 0 and is missing, yet F and
// its significance are set to 0 and 1 instead of missing. Code that reads these fields has to
// expect that difference.
TEST(ALMCollectStats, InterceptOnlyModelHasNoRegressionTest) {
    const DesignCorrelation& dc = WithIntercept();
    SweptModel m = dc.Sweep({});
    ALMCollectStats stats = Stats(dc, m, false);
    ASSERT_TRUE(stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kARS, kMissing, ALMConst_820::kForwardStepwise)
                    .IsOK());
    const ALMANOVA& a = stats.GetModelANOVA();
    EXPECT_EQ(a.regressionDF, 0.0);
    EXPECT_EQ(a.regressionMS, kMissing);
    EXPECT_EQ(a.fStatistic, 0.0);
    EXPECT_EQ(a.fSignificance, 1.0);
    const ALMModelSumStats& s = stats.GetModelSummaryStats();
    EXPECT_EQ(s.adjRSquare, 0.0);
    // The first model of a sequence: no change against nothing.
    EXPECT_EQ(s.rSquare, 0.0);
    EXPECT_EQ(s.rSquareChange, 0.0);
    EXPECT_EQ(s.fChange, 0.0);
    // df1 is 1 although no parameter entered; df2 is the residual count, 32 records less the
    // intercept.
    EXPECT_EQ(s.df1, 1.0);
    EXPECT_EQ(s.df2, 31.0);
    EXPECT_EQ(s.fChangeSignificance, 1.0);
}

// One step between nested models. The previous model's R-square comes from R under previousModel,
// while the expected change statistics are stored under the name of the pair.
struct ChangeCase {
    const char* label;
    bool intercept;
    const char* previousModel; // R's name of the previous model
    std::vector<int> previous;
    std::vector<int> current;
    const char* rPair;         // R's nested pair
    bool removal;              // the previous model is the larger one
    double df1;
};

// The partial F test takes its denominator from the larger of the two models. When effects are
// added that is the current model; when they are removed it is the previous one, known here only
// through its effects and R-square.
TEST(ALMCollectStats, ChangeAgainstThePreviousModelEqualsRsNestedFTest) {
    const RReference r;
    const ChangeCase cases[] = {
        {"cyl added to hp + wt", true, "hpwt", {kHpEffect, kWtEffect}, {kCylEffect, kHpEffect, kWtEffect},
         "hpwt_cylhpwt", false, 2.0},
        {"gear removed from the full model", true, "full", {0, 1, 2, 3, 4}, {0, 2, 3, 4}, "nogear_full", true, 2.0},
        {"gear, disp and hp removed", true, "full", {0, 1, 2, 3, 4}, {kCylEffect, kWtEffect}, "reduced_full", true,
         4.0},
        {"a factor of 3 non-redundant parameters added", false, "noint_wt", {kWtEffect}, {kCylEffect, kWtEffect},
         "noint_wt_cylwt", false, 3.0},
    };
    for (const ChangeCase& c : cases) {
        const DesignCorrelation& dc = c.intercept ? WithIntercept() : WithoutIntercept();
        // Swept for its effect set and parameter counts; its matrix is not handed to the object
        // under test.
        const SweptModel prev = dc.Sweep(c.previous);
        SweptModel m = dc.Sweep(c.current);
        // Each effect's parameters as the selection counts them: those swept in when it entered.
        const std::vector<int> perEffect = (c.removal ? prev : m).nonRedundant;
        // For the model through the origin this is R's uncentred R-square, the same scale as the
        // ratio checked at the end of the loop.
        const ALMModelInfo previous = PreviousModel(prev, r(c.previousModel, "r2"));
        ALMCollectStats stats = Stats(dc, m, false, &previous);
        ASSERT_TRUE(
            stats.ComputeStatistics(perEffect, ALMConst_820::kFStats, kMissing, ALMConst_820::kForwardStepwise).IsOK())
            << c.label;
        const ALMModelSumStats& s = stats.GetModelSummaryStats();
        // Counts the non-redundant parameters that changed. Removing gear, disp and hp gives 2 + 1
        // + 1 = 4; adding cyl without an intercept gives 3, since no indicator is aliased with a
        // constant.
        EXPECT_EQ(s.df1, c.df1) << c.label;
        EXPECT_EQ(s.df1, r(c.rPair, "change_df1")) << c.label;
        EXPECT_EQ(s.df2, r(c.rPair, "change_df2")) << c.label;
        ExpectRel(s.fChange, r(c.rPair, "change_f"), std::string(c.label) + " F change");
        ExpectRel(s.fChangeSignificance, r(c.rPair, "change_sig"), std::string(c.label) + " significance");
        // R's pair holds the change as a positive amount, so a removal flips its sign. F change is
        // compared without a flip: it is positive in both directions.
        ExpectRel(s.rSquareChange, (c.removal ? -1.0 : 1.0) * r(c.rPair, "r2_change"),
                  std::string(c.label) + " R-square change");
        // Given a previous model, the R-square is filled even without an intercept, unlike in the
        // test against the summary of R.
        EXPECT_NEAR(s.rSquare, stats.GetModelANOVA().regressionSS / stats.GetModelANOVA().totalSS, 1e-15)
            << c.label;
    }
}

// Swapping one factor for another is not a nested comparison, so R has no test for it. The
// expected values follow from the two R-squares by the formulas below, and the direction of the
// step decides which formula applies.
TEST(ALMCollectStats, RemoveAndAddInOneStepFollowsTheLowestChangedEffect) {
    const RReference r;
    const DesignCorrelation& dc = WithIntercept();
    const SweptModel cylModel = dc.Sweep({kCylEffect, kHpEffect, kWtEffect});
    const SweptModel gearModel = dc.Sweep({kGearEffect, kHpEffect, kWtEffect});
    // Both factors need a count here although each model holds just one of them, because both
    // effects change in the step.
    const std::vector<int> perEffect = {2, 2, 1, 1, 1};
    const double k = 4.0;          // cyl's and gear's parameters
    const double d = 32.0 - 5.0;   // residual df of either model: intercept, 2 factor parameters, hp, wt

    struct Step {
        const char* label;
        const SweptModel* from;
        const char* fromName;
        const SweptModel* to;
        const char* toName;
        bool removal;
    };
    const Step steps[] = {
        // cyl (effect 0) leaves: the step counts as a removal although gear enters.
        {"cyl out, gear in", &cylModel, "cylhpwt", &gearModel, "gearhpwt", true},
        {"gear out, cyl in", &gearModel, "gearhpwt", &cylModel, "cylhpwt", false},
    };
    for (const Step& step : steps) {
        // A copy, since the models are shared by the two steps and Stats() takes a mutable one.
        SweptModel m = *step.to;
        const double r0 = r(step.fromName, "r2");
        const double r2 = r(step.toName, "r2");
        const ALMModelInfo previous = PreviousModel(*step.from, r0);
        ALMCollectStats stats = Stats(dc, m, false, &previous);
        ASSERT_TRUE(
            stats.ComputeStatistics(perEffect, ALMConst_820::kFStats, kMissing, ALMConst_820::kForwardStepwise).IsOK());
        const ALMModelSumStats& s = stats.GetModelSummaryStats();
        // Leaving and entering parameters are added up, 2 + 2 = 4, rather than offset against each
        // other.
        EXPECT_EQ(s.df1, k) << step.label;
        ExpectRel(s.rSquareChange, r2 - r0, step.label);
        // A removal scales by the previous model's 1 - R-square and has 27 - 4 = 23 denominator
        // degrees of freedom; an addition scales by the new model's and keeps 27. F is not cut off
        // at zero: it is negative if a removal raises R-square or an addition lowers it.
        if (step.removal) {
            EXPECT_EQ(s.df2, d - k) << step.label;
            ExpectRel(s.fChange, -(r2 - r0) * (d - k) / ((1.0 - r0) * k), step.label);
        } else {
            EXPECT_EQ(s.df2, d) << step.label;
            ExpectRel(s.fChange, (r2 - r0) * d / ((1.0 - r2) * k), step.label);
        }
    }
}

// Fixes how far the computation gets before it stops: the analysis of variance is filled, while
// the summary and the criteria keep their missing values. A caller that ignores the status would
// thus see a partly filled record.
TEST(ALMCollectStats, InconsistentPreviousModelIsAnInternalError) {
    const DesignCorrelation& dc = WithIntercept();
    SweptModel m = dc.Sweep({kCylEffect, kWtEffect});
    struct Case {
        const char* label;
        int previousEffects;        // size of the previous model's effect set
        std::vector<int> perEffect; // parameters per effect
    };
    const Case cases[] = {
        {"effect sets of different sizes", 4, m.nonRedundant},
        // cyl (effect 0) and wt (effect 4) changed, but only the first two effects have counts
        {"no parameter count for a changed effect", 5, {2, 2}},
    };
    for (const Case& c : cases) {
        ALMModelInfo previous;
        // An empty set of the given size, so in the second case the changed effects are exactly
        // those of the current model, 0 and 4.
        previous.SetEffects(ReVero_820::AkBitSet(c.previousEffects));
        previous.SetRSquare(0.5);
        ALMCollectStats stats = Stats(dc, m, false, &previous);
        const AkCommon_820::AkStatus status =
            stats.ComputeStatistics(c.perEffect, ALMConst_820::kAICC, kMissing, ALMConst_820::kForwardStepwise);
        EXPECT_TRUE(status.IsError()) << c.label;
        EXPECT_EQ(status.GetErrorCode(), ALMStatus::kInternalError) << c.label;
        EXPECT_NE(stats.GetModelANOVA().residualSS, kMissing) << c.label; // the analysis of variance came first
        EXPECT_EQ(stats.GetModelSummaryStats().rSquare, kMissing) << c.label;
        EXPECT_EQ(stats.GetModelSummaryStats().fChange, kMissing) << c.label;
        EXPECT_EQ(stats.GetModelInfoCriteria().aic, kMissing) << c.label;
        EXPECT_EQ(stats.GetModelInfoCriteria().aicc, kMissing) << c.label;
    }
}

// Records {y, x} of an exact line y = 3 + 2x at x = 1 .. n: N - p = n - 2.
std::vector<std::vector<double>> ExactLine(int n) {
    std::vector<std::vector<double>> records;
    // For n = 5 this gives y = 5, 7, 9, 11, 13 with mean 9, and a total sum of squares of 16 + 4 +
    // 0 + 4 + 16 = 40.
    for (int x = 1; x <= n; ++x)
        records.push_back({3.0 + 2.0 * x, static_cast<double>(x)});
    return records;
}

// A residual of zero is a valid fit with a warning. Sums of squares and R-square keep their
// values, and only what would divide by the residual or take its logarithm is missing.
TEST(ALMCollectStats, PerfectFitIsMissingWhereItCannotBeComputed) {
    const DesignCorrelation dc(ExactLine(5), 0, {{1, 0}}, true);
    SweptModel m = dc.Sweep({0});
    ALMCollectStats stats = Stats(dc, m, false);
    stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kARS, kMissing, ALMConst_820::kForwardStepwise);
    EXPECT_TRUE(HasWarning(stats, ALMStatus::kPerfectFit));
    const ALMANOVA& a = stats.GetModelANOVA();
    EXPECT_EQ(a.residualDF, 3.0);
    // Compared exactly: a rounding remainder would turn F and the criteria into huge but finite
    // numbers instead of missing ones.
    EXPECT_EQ(a.residualSS, 0.0);
    EXPECT_EQ(a.residualMS, 0.0);
    EXPECT_EQ(a.fStatistic, kMissing);
    EXPECT_EQ(a.fSignificance, kMissing);
    EXPECT_DOUBLE_EQ(a.regressionSS, 40.0);
    EXPECT_EQ(stats.GetModelSummaryStats().rSquare, 1.0);
    EXPECT_EQ(stats.GetModelInfoCriteria().aic, kMissing);
    EXPECT_EQ(stats.GetModelInfoCriteria().sbc, kMissing);
    // Here n - p - 1 = 2, so the correction term itself could be computed; it is the logarithm of
    // a zero residual that rules the criterion out.
    EXPECT_EQ(stats.GetModelInfoCriteria().aicc, kMissing);
}

TEST(ALMCollectStats, PerfectFitWarningDependsOnCriterionAndResidualDf) {
    struct Case {
        int n; // records on the exact line; N - p = n - 2
        ALMConst_820::SelectCriterion criterion;
        ALMConst_820::SelectionMethod method;
        bool warned;
    };
    // With n = 2, 3 and 5 the residual degrees of freedom are 0, 1 and 3. Adjusted R-square and F
    // warn at 3 but not at 0 under forward stepwise, while F at 0 does warn when no selection
    // method is used. AICC stays silent only at 1, where its divisor n - p - 1 is 0; at 0 the
    // divisor is -1 and the warning comes.
    const Case cases[] = {
        {5, ALMConst_820::kARS, ALMConst_820::kForwardStepwise, true},
        {2, ALMConst_820::kARS, ALMConst_820::kForwardStepwise, false},
        {5, ALMConst_820::kFStats, ALMConst_820::kForwardStepwise, true},
        {2, ALMConst_820::kFStats, ALMConst_820::kForwardStepwise, false},
        {2, ALMConst_820::kFStats, ALMConst_820::kNone, true},
        {5, ALMConst_820::kAICC, ALMConst_820::kForwardStepwise, true},
        {3, ALMConst_820::kAICC, ALMConst_820::kForwardStepwise, false},
        {2, ALMConst_820::kAICC, ALMConst_820::kForwardStepwise, true},
        {5, ALMConst_820::kASE, ALMConst_820::kForwardStepwise, false},
        {5, ALMConst_820::kAuto, ALMConst_820::kForwardStepwise, false},
    };
    for (const Case& c : cases) {
        const DesignCorrelation dc(ExactLine(c.n), 0, {{1, 0}}, true);
        SweptModel m = dc.Sweep({0});
        ALMCollectStats stats = Stats(dc, m, false);
        const AkCommon_820::AkStatus status = stats.ComputeStatistics(m.nonRedundant, c.criterion, 0.25, c.method);
        // The perfect fit may show in the warnings, but it must not turn the returned status into
        // an error.
        EXPECT_FALSE(status.IsError());
        EXPECT_EQ(HasWarning(stats, ALMStatus::kPerfectFit), c.warned)
            << "n " << c.n << " criterion " << c.criterion << " method " << c.method;
        // The ASE given is kept under the ASE criterion only.
        EXPECT_EQ(stats.GetModelSummaryStats().ase, c.criterion == ALMConst_820::kASE ? 0.25 : kMissing);
    }
}

// Two points and two parameters leave 0 residual degrees of freedom. Both the mean square and
// adjusted R-square divide by that count, so they are missing, whereas the count itself is
// reported as 0.
TEST(ALMCollectStats, NoResidualDegreesOfFreedomLeavesMeanSquareAndAdjustedRSquareMissing) {
    const DesignCorrelation dc(ExactLine(2), 0, {{1, 0}}, true);
    SweptModel m = dc.Sweep({0});
    ALMCollectStats stats = Stats(dc, m, false);
    stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kARS, kMissing, ALMConst_820::kForwardStepwise);
    EXPECT_EQ(stats.GetModelANOVA().residualDF, 0.0);
    EXPECT_EQ(stats.GetModelANOVA().residualMS, kMissing);
    EXPECT_EQ(stats.GetModelSummaryStats().adjRSquare, kMissing);
}

TEST(ALMCollectStats, OneResidualDegreeOfFreedomHasNoCorrectedAic) {
    // y = 1, 3, 2 at x = 1, 2, 3: slope 1/2, fitted 1.5, 2, 2.5, SSE = 1.5, SST = 2, R-square 1/4.
    const DesignCorrelation dc({{1.0, 1.0}, {3.0, 2.0}, {2.0, 3.0}}, 0, {{1, 0}}, true);
    SweptModel m = dc.Sweep({0});
    ALMCollectStats stats = Stats(dc, m, true);
    ASSERT_TRUE(
        stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing, ALMConst_820::kForwardStepwise).IsOK());
    const ALMANOVA& a = stats.GetModelANOVA();
    EXPECT_NEAR(a.residualSS, 1.5, 1e-14);
    // The regression sum is 2 - 1.5 = 0.5 on one degree of freedom, and the residual mean square
    // is 1.5 / 1, hence 0.5 / 1.5.
    EXPECT_NEAR(a.fStatistic, 1.0 / 3.0, 1e-14);
    // F(1, 1) has the distribution function (2 / pi) atan(sqrt(x)): P(F > 1/3) = 1 - 1/3.
    EXPECT_NEAR(a.fSignificance, 2.0 / 3.0, 1e-14);
    const ALMModelInfoCriteria& c = stats.GetModelInfoCriteria();
    // n log(SSE / n) + 2p with SSE / n = 1.5 / 3 and p = 2; SBC replaces the 2 per parameter by
    // log(3).
    EXPECT_NEAR(c.aic, 3.0 * std::log(0.5) + 4.0, 1e-13);
    EXPECT_NEAR(c.sbc, 3.0 * std::log(0.5) + 2.0 * std::log(3.0), 1e-13);
    // The fit is not perfect here, so the cause is the divisor alone: n - p - 1 = 3 - 2 - 1 = 0.
    EXPECT_EQ(c.aicc, kMissing);
}

// The count needs no earlier call of ComputeStatistics(). An empty list gives 0, and a covariate
// counts 1.
TEST(ALMCollectStats, NonRedundantParametersOfEffects) {
    struct Case {
        bool intercept;
        std::vector<int> effects;
        int expected;
    };
    // In the full model with an intercept each factor has one redundant indicator; without one the
    // cyl indicators span the constant, so only gear loses one.
    const Case cases[] = {
        {true, {}, 0},
        {true, {kCylEffect, kGearEffect}, 4},
        {true, {kCylEffect, kDispEffect, kWtEffect}, 4},
        {false, {kCylEffect, kGearEffect}, 5},
        {false, {kGearEffect, kHpEffect}, 3},
    };
    for (const Case& c : cases) {
        const DesignCorrelation& dc = c.intercept ? WithIntercept() : WithoutIntercept();
        // The full model is swept whichever effects are asked about, because how many indicators
        // of a factor are redundant depends on what else is in the model.
        SweptModel m = dc.Sweep({kCylEffect, kGearEffect, kDispEffect, kHpEffect, kWtEffect});
        const ALMCollectStats stats = Stats(dc, m, false);
        EXPECT_EQ(stats.ComputeChangedEffsNonRedundantParmNum(c.effects), c.expected)
            << "intercept " << c.intercept << " effects " << c.effects.size();
    }
}

TEST(ALMCollectStats, CopyMadeBeforeTheComputationKeepsTheSweptCopyAlive) {
    const RReference r;
    const DesignCorrelation& dc = WithIntercept();
    SweptModel m = dc.Sweep({kCylEffect, kWtEffect});
    ALMCollectStats original = Stats(dc, m, true);
    // Must come before the original computes, while its swept matrix still exists; the order of
    // these steps is what the test is about.
    ALMCollectStats copy(original);
    ASSERT_TRUE(original.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing, ALMConst_820::kNone).IsOK());
    // The original released its swept copy; the copy still reads the fit.
    ASSERT_TRUE(copy.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing, ALMConst_820::kNone).IsOK());
    ExpectRel(copy.GetModelANOVA().residualSS, r("reduced", "sse"), "SSE of the copy");
    // Exact equality, because both objects must read the same swept values and not merely similar
    // ones.
    EXPECT_EQ(copy.GetModelANOVA().residualSS, original.GetModelANOVA().residualSS);
    EXPECT_EQ(copy.GetParamEstimates(), m.coefficients);
    EXPECT_EQ(copy.GetRedundancyIndicators(), m.exclusion);
    EXPECT_EQ(copy.GetSelectedEffects(), m.effects);
}

// Each unusable matrix must be refused by an error status before anything is read from it,
// whichever of the two pointers carries it.
TEST(ALMCollectStats, WithoutAMatrixOfTheModelsOrderTheFitIsAnInternalError) {
    const DesignCorrelation& dc = WithIntercept();
    SweptModel m = dc.Sweep({kWtEffect});
    ReVero_820::AkSymMatrix small(3, true);
    struct Case {
        const char* label;
        ReVero_820::AkSymMatrix* swept;
        const ReVero_820::AkSymMatrix* correlation;
    };
    const Case cases[] = {
        {"no matrix", nullptr, nullptr},
        {"swept matrix of another order", &small, nullptr},
        {"correlation matrix of another order", nullptr, &small},
    };
    for (const Case& c : cases) {
        // Constructed directly because Stats() would supply a matrix that fits the design.
        ALMCollectStats stats(&dc.Design(), &dc.Means(), c.swept, m.effects, m.coefficients, m.exclusion, true,
                              32.0, nullptr, c.correlation, dc.Tolerance());
        const AkCommon_820::AkStatus status =
            stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing, ALMConst_820::kNone);
        EXPECT_TRUE(status.IsError()) << c.label;
        EXPECT_EQ(status.GetErrorCode(), ALMStatus::kInternalError) << c.label;
        // Unlike with an inconsistent previous model, not even the analysis of variance is filled,
        // as it is the first thing that needs the matrix.
        EXPECT_EQ(stats.GetModelANOVA().residualSS, kMissing) << c.label;
    }
}

TEST(ALMCollectStats, DisplayWritesTheRecordsBetweenItsLines) {
    const DesignCorrelation& dc = WithIntercept();
    SweptModel m = dc.Sweep({kWtEffect});
    ALMCollectStats stats = Stats(dc, m, false);
    stats.ComputeStatistics(m.nonRedundant, ALMConst_820::kAICC, kMissing, ALMConst_820::kNone);
    const std::string text = displaytest::Captured([&] { stats.Display(); });
    const std::size_t start = text.find("ALMCollectStats display start");
    const std::size_t end = text.find("ALMCollectStats display end");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::size_t anova = text.find("Start display of ALMANOVA");
    // This also covers text that was not found: npos is the largest value of its type, so the
    // comparison with end fails.
    EXPECT_TRUE(anova > start && anova < end);
    EXPECT_NE(text.find("Start display of ALMModelInfoCriteria"), std::string::npos);
}

}  // namespace alm_collect_stats_test
} // namespace AkALM_820
