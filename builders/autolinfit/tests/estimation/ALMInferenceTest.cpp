// The inference of a selected model against R (tools/refgen/autolinfit_inference.R):
// mpg ~ cyl + gear + disp + hp + wt on mtcars, unweighted and with frequency and regression
// weights, and the edge cases of the inference on small fixtures.
#include "autolinfit/estimation/ALMInference.h"

#include "DisplayCapture.h"
#include "SelectedModelFixture.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_inference_test {

using AkCommon_820::AkMV;
using almtest::Effect;
using almtest::SelectedModelInputs;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

// Sweeping a correlation matrix of condition about 1e3 and a QR decomposition agree to about
// 1e-13 relative; 1e-10 leaves room for both and none for a wrong formula or weight.
constexpr double kRel = 1e-10;

::testing::AssertionResult Near(double actual, double expected, double rel = kRel) {
    if (std::fabs(actual - expected) <= rel * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than "
                                         << rel << " relative";
}

// The effects of the settings, over the variable list [cyl, gear, am, disp, hp, wt, disp copy].
enum Term { kCylTerm, kGearTerm, kDispTerm, kHpTerm, kWtTerm, kDispCopyTerm, kCylByAmTerm };

// Settings of the mtcars model with the listed terms, in the listed order.
void SetUpMtcars(ALMSettings& settings, const std::vector<Term>& terms, bool weighted, double level) {
    using namespace almtest;
    static const std::vector<int> slots = {kCyl, kGear, kAm, kDisp, kHp, kWt, kDispCopy};
    settings.SetInterceptUse(true);
    ASSERT_TRUE(settings.SetDependent(kMpg));
    ASSERT_EQ(settings.AddFactor(kCyl, 3), 1);
    ASSERT_EQ(settings.AddFactor(kGear, 3), 2);
    if (std::find(terms.begin(), terms.end(), kCylByAmTerm) != terms.end()) {
        ASSERT_EQ(settings.AddFactor(kAm, 2), 3);
    }
    for (int c : {kDisp, kHp, kWt, kDispCopy})
        ASSERT_GT(settings.AddCovariate(c), 0);
    if (weighted) {
        ASSERT_TRUE(settings.SetFrequencyWeightVar(kFreq));
        ASSERT_TRUE(settings.SetRegrWeightVar(kRegr));
    }
    settings.SetConfidenceLevel(level);
    for (Term t : terms) {
        switch (t) {
        case kCylTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {kCyl}, {}))); break;
        case kGearTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {kGear}, {}))); break;
        case kDispTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {}, {kDisp}))); break;
        case kHpTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {}, {kHp}))); break;
        case kWtTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {}, {kWt}))); break;
        case kDispCopyTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {}, {kDispCopy}))); break;
        case kCylByAmTerm: ASSERT_TRUE(settings.AddModelEffect(Effect(slots, 3, {kCyl, kAm}, {}))); break;
        }
    }
}

std::vector<int> AllEntered(const std::vector<Term>& terms) {
    std::vector<int> out;
    for (std::size_t i = 0; i < terms.size(); ++i)
        out.push_back(static_cast<int>(i));
    return out;
}

// The inputs over the mtcars rows with every listed term entered; the model record's
// analysis of variance is left empty so that a test can show the inference reads the one the
// builder writes later.
std::unique_ptr<SelectedModelInputs> MtcarsInputs(const std::vector<Term>& terms, bool weighted, double level,
                                                  const AkXML_820::AkVarList& vars) {
    auto in = std::make_unique<SelectedModelInputs>();
    SetUpMtcars(in->settings, terms, weighted, level);
    in->Build(almtest::WeightedMtcarsRows(vars), AllEntered(terms));
    return in;
}

class MtcarsInference : public ::testing::Test {
protected:
    void SetUp() override {
        g = almtest::ReadLabelled("inference_r.txt");
        ASSERT_FALSE(g.empty());
    }
    std::vector<double> G(const std::string& fit, const std::string& item) {
        const std::vector<double>& v = g[fit + "_" + item];
        EXPECT_FALSE(v.empty()) << fit << "_" << item;
        return v;
    }
    std::map<std::string, std::vector<double>> g;
    AkXML_820::AkVarList vars = almtest::WeightedMtcarsVarList();
};

// Our parameters are Intercept, cyl 4, 6, 8, gear 3, 4, 5, disp, hp, wt with the last level of
// each factor redundant; R's (contr.SAS) lack the two redundant ones.
const std::vector<int> kRPosition = {0, 1, 2, -1, 3, 4, -1, 5, 6, 7};

TEST_F(MtcarsInference, MatchesLeastSquaresTypeIIIAndMeansOfR) {
    const std::vector<Term> terms = {kCylTerm, kGearTerm, kDispTerm, kHpTerm, kWtTerm};
    for (const std::string fit : {"plain", "weighted"}) {
        for (int level : {90, 95}) {
            SCOPED_TRACE(fit + " CIn " + std::to_string(level));
            auto in = MtcarsInputs(terms, fit == "weighted", level / 100.0, vars);
            ASSERT_FALSE(HasFatalFailure());
            const ALMANOVA anova = in->anova;
            // The builder corrects the record's analysis of variance after the inference exists.
            in->model.SetANOVA(ALMANOVA());
            ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 3,
                                   in->cancel, in->totalWeight);
            ASSERT_TRUE(inference.GetStatus().IsOK());
            in->model.SetANOVA(anova);
            inference.SetSSE(anova.residualSS);
            ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());

            EXPECT_EQ(inference.GetModelIndex(), 3);
            EXPECT_EQ(inference.GetNNonRedParams(), static_cast<int>(G(fit, "rank")[0]));
            EXPECT_EQ(in->totalWeight, G(fit, "n")[0]);
            EXPECT_TRUE(Near(anova.residualSS, G(fit, "sse")[0]));
            EXPECT_EQ(inference.GetBeta().size(), 10u);
            ASSERT_EQ(inference.GetGMatrix().GetNRows(), 10);

            const std::vector<AkRegrParameterStats>& ps = inference.GetParamStats();
            ASSERT_EQ(ps.size(), kRPosition.size());
            const std::string ci = "ci" + std::to_string(level);
            for (std::size_t k = 0; k < ps.size(); ++k) {
                SCOPED_TRACE("parameter " + std::to_string(k));
                const int r = kRPosition[k];
                if (r < 0) {
                    EXPECT_TRUE(ps[k].redundant);
                    EXPECT_EQ(ps[k].estimate, 0.0);
                    EXPECT_EQ(ps[k].df, 0.0);
                    EXPECT_TRUE(AkMV::IsMissing(ps[k].stdError));
                    EXPECT_TRUE(AkMV::IsMissing(ps[k].sig));
                    // G holds a zero row for it.
                    EXPECT_EQ(inference.GetGMatrix().GetElem(static_cast<int>(k), static_cast<int>(k)), 0.0);
                    continue;
                }
                EXPECT_FALSE(ps[k].redundant);
                EXPECT_EQ(ps[k].paramIndex, static_cast<int>(k));
                EXPECT_EQ(ps[k].df, 1.0);
                EXPECT_TRUE(Near(ps[k].estimate, G(fit, "coef")[r]));
                EXPECT_TRUE(Near(inference.GetBeta()[k], G(fit, "coef")[r]));
                EXPECT_TRUE(Near(ps[k].stdError, G(fit, "se")[r]));
                EXPECT_TRUE(Near(ps[k].tStat, G(fit, "t")[r]));
                EXPECT_TRUE(Near(ps[k].sig, G(fit, "p")[r]));
                EXPECT_TRUE(Near(ps[k].confLower, G(fit, ci + "_lower")[r]));
                EXPECT_TRUE(Near(ps[k].confUpper, G(fit, ci + "_upper")[r]));
            }
            EXPECT_EQ(ps[0].modelEffectIndex, 0);
            EXPECT_EQ(ps[1].modelEffectIndex, 1);   // cyl is design effect 1
            EXPECT_EQ(ps[9].modelEffectIndex, 5);   // wt
            double estimate = 0.0, se = 0.0;
            ASSERT_TRUE(inference.GetInterceptEstimation(estimate, se));
            EXPECT_TRUE(Near(se, G(fit, "se")[0]));

            const ALMModelInfoCriteria& crit = inference.GetRecomputedModelInfoCriteria();
            EXPECT_TRUE(Near(crit.aic, G(fit, "aic")[0]));
            EXPECT_TRUE(Near(crit.sbc, G(fit, "sbc")[0]));
            EXPECT_TRUE(Near(crit.aicc, G(fit, "aicc")[0]));

            const std::vector<std::string> labels = {"Intercept", "cyl", "gear", "disp", "hp", "wt"};
            const std::vector<ALMTypeIIIStats>& t3 = inference.GetTypeIIIStats();
            ASSERT_EQ(t3.size(), labels.size());
            for (std::size_t t = 0; t < t3.size(); ++t) {
                SCOPED_TRACE(labels[t]);
                const std::vector<double> ref = G(fit, "t3_" + labels[t]);
                EXPECT_EQ(t3[t].effectIndex, static_cast<int>(t) - 1);
                EXPECT_EQ(t3[t].df1, ref[0]);
                EXPECT_EQ(t3[t].df2, G(fit, "df2")[0]);
                EXPECT_TRUE(Near(t3[t].sumOfSquares, ref[1]));
                EXPECT_TRUE(Near(t3[t].meanSquare, ref[1] / ref[0]));
                EXPECT_TRUE(Near(t3[t].fStatistic, ref[2]));
                EXPECT_TRUE(Near(t3[t].significance, ref[3]));
            }

            // The short-lived form: significances only, the records stay as they are.
            std::vector<double> sig(1, 0.0);
            EXPECT_FALSE(inference.ComputeTypeIIIStats(sig).IsError());
            ASSERT_EQ(sig.size(), labels.size());
            for (std::size_t t = 0; t < sig.size(); ++t)
                EXPECT_TRUE(Near(sig[t], G(fit, "t3_" + labels[t])[3])) << labels[t];
            EXPECT_EQ(inference.GetTypeIIIStats().size(), labels.size());

            // Means of the effects significant at 0.05: the factors' over their levels, the
            // covariates' at their minimum and maximum.
            ASSERT_TRUE(inference.ComputeEmmeans(vars).IsOK());
            std::size_t nFactors = 0, nCovariates = 0;
            for (std::size_t t = 1; t < labels.size(); ++t) {
                if (!(G(fit, "t3_" + labels[t])[3] < 0.05))
                    continue;
                SCOPED_TRACE("means of " + labels[t]);
                const bool factor = labels[t] == "cyl" || labels[t] == "gear";
                const std::vector<AkXML_820::AkVariateData>& all =
                    factor ? inference.GetFactorEmmeans() : inference.GetCovarEmmeans();
                const std::size_t at = factor ? nFactors++ : nCovariates++;
                ASSERT_LT(at, all.size());
                const AkXML_820::AkVariateData& data = all[at];
                ASSERT_EQ(data.fCoordinates.size(), 2u);
                EXPECT_EQ(data.fCoordinates[0].fFeature, "observed");
                EXPECT_EQ(data.fCoordinates[0].fField, labels[t]);
                EXPECT_EQ(data.fCoordinates[1].fFeature, "statistic");
                EXPECT_EQ(data.fCoordinates[1].fStatistic, "emmeans");
                const std::vector<double> means = G(fit, "emm_" + labels[t]);
                ASSERT_EQ(data.fCoordinates[1].fDoubleValues.size(), means.size());
                for (std::size_t i = 0; i < means.size(); ++i)
                    EXPECT_TRUE(Near(data.fCoordinates[1].fDoubleValues[i], means[i]));
                if (factor) {
                    EXPECT_EQ(data.fCoordinates[0].fStringValues,
                              (std::vector<std::string>{"4", "6", "8"}));
                } else {
                    EXPECT_EQ(data.fCoordinates[0].fDoubleValues, G(fit, "emm_" + labels[t] + "_at"));
                }
            }
            EXPECT_EQ(inference.GetFactorEmmeans().size(), nFactors);
            EXPECT_EQ(inference.GetCovarEmmeans().size(), nCovariates);
            EXPECT_GT(nCovariates, 0u);
        }
    }
}

// A copy of disp enters after disp and is refused by the sweep: it keeps its place with a
// redundant record, a zero row in G, and every other number is the fit without it.
TEST_F(MtcarsInference, AliasedCovariateIsRedundantInItsPlace) {
    const std::vector<Term> terms = {kCylTerm, kGearTerm, kDispTerm, kDispCopyTerm, kHpTerm, kWtTerm};
    auto in = MtcarsInputs(terms, false, 0.95, vars);
    ASSERT_FALSE(HasFatalFailure());
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    // The copy's effect has nothing to test: a warning, not an error.
    const AkCommon_820::AkStatus status = inference.CollectStatsForTheSelectedModel();
    ASSERT_FALSE(status.IsError());
    EXPECT_EQ(inference.GetNNonRedParams(), 8);
    const std::vector<AkRegrParameterStats>& ps = inference.GetParamStats();
    ASSERT_EQ(ps.size(), 11u);
    const AkRegrParameterStats& copy = ps[8];
    EXPECT_TRUE(copy.redundant);
    EXPECT_EQ(copy.estimate, 0.0);
    EXPECT_EQ(copy.df, 0.0);
    EXPECT_TRUE(AkMV::IsMissing(copy.stdError));
    EXPECT_TRUE(AkMV::IsMissing(copy.tStat));
    EXPECT_TRUE(AkMV::IsMissing(copy.confLower));
    for (int j = 0; j < 11; ++j)
        EXPECT_EQ(inference.GetGMatrix().GetElem(8, j), 0.0) << j;
    const std::vector<int> rPosition = {0, 1, 2, -1, 3, 4, -1, 5, -1, 6, 7};
    for (std::size_t k = 0; k < ps.size(); ++k) {
        if (rPosition[k] < 0)
            continue;
        EXPECT_TRUE(Near(ps[k].estimate, G("plain", "coef")[rPosition[k]])) << k;
        EXPECT_TRUE(Near(ps[k].stdError, G("plain", "se")[rPosition[k]])) << k;
    }
    ASSERT_EQ(inference.GetTypeIIIStats().size(), 7u);
    EXPECT_TRUE(Near(inference.GetTypeIIIStats()[3].fStatistic, G("plain", "t3_disp")[2]));
    const ALMTypeIIIStats& copyTest = inference.GetTypeIIIStats()[4];
    EXPECT_EQ(copyTest.effectIndex, 3);
    EXPECT_EQ(copyTest.df1, 0.0);
    EXPECT_TRUE(AkMV::IsMissing(copyTest.fStatistic));
    ASSERT_TRUE(AkMV::IsMissing(copyTest.significance));

    // A missing significance counts as below 0.05: the copy gets means at its minimum and
    // maximum, equal to each other since its coefficient is 0; wt (p = 0.011) gets its own.
    using AkXML_820::IAkVariable;
    ASSERT_EQ(vars.AddContVar("freq", "freq", 1, 3, IAkVariable::InputRole, false, 0), almtest::kFreq);
    ASSERT_EQ(vars.AddContVar("regr", "regr", 1, 1.75, IAkVariable::InputRole, false, 0), almtest::kRegr);
    ASSERT_EQ(vars.AddContVar("disp copy", "disp copy", 71.1, 472, IAkVariable::InputRole, false, 0),
              almtest::kDispCopy);
    ASSERT_TRUE(inference.ComputeEmmeans(vars).IsOK());
    const std::vector<AkXML_820::AkVariateData>& means = inference.GetCovarEmmeans();
    ASSERT_EQ(means.size(), 2u);
    EXPECT_EQ(means[0].fCoordinates[0].fField, "disp copy");
    EXPECT_EQ(means[0].fCoordinates[0].fDoubleValues, (std::vector<double>{71.1, 472}));
    ASSERT_EQ(means[0].fCoordinates[1].fDoubleValues.size(), 2u);
    EXPECT_TRUE(Near(means[0].fCoordinates[1].fDoubleValues[0], means[0].fCoordinates[1].fDoubleValues[1], 1e-12));
    EXPECT_EQ(means[1].fCoordinates[0].fField, "wt");
    EXPECT_TRUE(Near(means[1].fCoordinates[1].fDoubleValues[0], G("plain", "emm_wt")[0]));
    EXPECT_TRUE(inference.GetFactorEmmeans().empty());
}

// Only the intercept: its record alone, the weighted mean of mpg with the standard error
// sqrt(SST / (n - 1) / n) computed here from the rows.
TEST_F(MtcarsInference, InterceptOnlyModelHasTheInterceptRecordAlone) {
    auto in = std::make_unique<SelectedModelInputs>();
    SetUpMtcars(in->settings, {kCylTerm, kWtTerm}, false, 0.95);
    const std::vector<std::vector<double>> rows = almtest::WeightedMtcarsRows(vars);
    in->Build(rows, {});
    ASSERT_FALSE(HasFatalFailure());
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());
    double sum = 0.0;
    for (const auto& r : rows) sum += r[almtest::kMpg];
    const double n = static_cast<double>(rows.size());
    const double mean = sum / n;
    double sst = 0.0;
    for (const auto& r : rows) sst += (r[almtest::kMpg] - mean) * (r[almtest::kMpg] - mean);
    ASSERT_EQ(inference.GetParamStats().size(), 1u);
    const AkRegrParameterStats& b0 = inference.GetParamStats()[0];
    EXPECT_TRUE(Near(b0.estimate, mean));
    EXPECT_TRUE(Near(b0.stdError, std::sqrt(sst / (n - 1.0) / n)));
    EXPECT_EQ(inference.GetBeta().size(), 1u);
    EXPECT_EQ(inference.GetNNonRedParams(), 1);
    ASSERT_EQ(inference.GetTypeIIIStats().size(), 1u);
    EXPECT_EQ(inference.GetTypeIIIStats()[0].effectIndex, -1);
    EXPECT_TRUE(Near(inference.GetTypeIIIStats()[0].fStatistic, b0.tStat * b0.tStat));

    const std::string dump = displaytest::Captured([&] { inference.Display(); });
    const std::size_t start = dump.find("ALMInference display start");
    ASSERT_NE(start, std::string::npos);
    EXPECT_GT(dump.find("ALMInference display end"), start);
    EXPECT_EQ(dump.find("ALMInference display end"), dump.rfind("display end") - 13);
    EXPECT_NE(dump.find("Model index"), std::string::npos);
}

// Small fits: a saturated one (df = 0), a perfect one (SSE = 0) and one with n - p - 1 = 0.
class SmallFit : public ::testing::Test {
protected:
    // mpg ~ disp + hp over the first nRows mtcars rows.
    std::unique_ptr<SelectedModelInputs> Inputs(std::size_t nRows) {
        auto in = std::make_unique<SelectedModelInputs>();
        SetUpMtcars(in->settings, {kDispTerm, kHpTerm}, false, 0.95);
        std::vector<std::vector<double>> rows = almtest::WeightedMtcarsRows(vars);
        // Rows 0 and 1 share disp and hp; start at row 2 so that the design has full rank.
        rows.erase(rows.begin(), rows.begin() + 2);
        rows.resize(nRows);
        in->Build(rows, {0, 1});
        return in;
    }
    AkXML_820::AkVarList vars = almtest::WeightedMtcarsVarList();
};

TEST_F(SmallFit, NoErrorDegreesOfFreedomGiveEstimatesWithoutStandardErrors) {
    auto in = Inputs(3);
    ASSERT_FALSE(HasFatalFailure());
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());
    const std::vector<AkRegrParameterStats>& ps = inference.GetParamStats();
    ASSERT_EQ(ps.size(), 3u);
    // Three points, three parameters: the plane through them, solved here by Cramer's rule.
    const auto rows = [&] {
        std::vector<std::vector<double>> r = almtest::WeightedMtcarsRows(vars);
        return std::vector<std::vector<double>>(r.begin() + 2, r.begin() + 5);
    }();
    auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const auto& r0 = rows[0];
    const auto& r1 = rows[1];
    const auto& r2 = rows[2];
    using namespace almtest;
    const double d0 = det(1, r0[kDisp], r0[kHp], 1, r1[kDisp], r1[kHp], 1, r2[kDisp], r2[kHp]);
    const double bDisp = det(1, r0[kMpg], r0[kHp], 1, r1[kMpg], r1[kHp], 1, r2[kMpg], r2[kHp]) / d0;
    const double bHp = det(1, r0[kDisp], r0[kMpg], 1, r1[kDisp], r1[kMpg], 1, r2[kDisp], r2[kMpg]) / d0;
    EXPECT_TRUE(Near(ps[1].estimate, bDisp, 1e-8));
    EXPECT_TRUE(Near(ps[2].estimate, bHp, 1e-8));
    for (const AkRegrParameterStats& s : ps) {
        EXPECT_FALSE(AkMV::IsMissing(s.estimate));
        EXPECT_TRUE(AkMV::IsMissing(s.stdError));
        EXPECT_TRUE(AkMV::IsMissing(s.tStat));
        EXPECT_TRUE(AkMV::IsMissing(s.sig));
        EXPECT_TRUE(AkMV::IsMissing(s.confLower));
    }
    // The fit is exact: no criterion. Collected again, the results are replaced, not doubled.
    inference.SetSSE(0.0);
    ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());
    EXPECT_EQ(inference.GetParamStats().size(), 3u);
    EXPECT_EQ(inference.GetTypeIIIStats().size(), 3u);
    const ALMModelInfoCriteria& crit = inference.GetRecomputedModelInfoCriteria();
    EXPECT_TRUE(AkMV::IsMissing(crit.aic));
    EXPECT_TRUE(AkMV::IsMissing(crit.sbc));
    EXPECT_TRUE(AkMV::IsMissing(crit.aicc));
}

TEST_F(SmallFit, CorrectedAICNeedsTwoSpareDegreesOfFreedom) {
    auto in = Inputs(4);
    ASSERT_FALSE(HasFatalFailure());
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    const double sse = 2.5;
    inference.SetSSE(sse);
    ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());
    const ALMModelInfoCriteria& crit = inference.GetRecomputedModelInfoCriteria();
    const double n = 4.0, p = 3.0;
    EXPECT_TRUE(Near(crit.aic, n * std::log(sse / n) + 2.0 * p));
    EXPECT_TRUE(Near(crit.sbc, n * std::log(sse / n) + p * std::log(n)));
    EXPECT_TRUE(AkMV::IsMissing(crit.aicc));
}

// Without a residual mean square the covariance is all missing and the effect tests give no
// F: each type III sum of squares is then b'L'(L G L')^- L b over the test's contrast, which is
// the sum of squares of the complete tests (numerator df times F times the mean square).
// The effects still get their means.
TEST_F(SmallFit, MissingFRecomputesTheSumOfSquaresFromTheContrast) {
    auto in = Inputs(5);
    ASSERT_FALSE(HasFatalFailure());
    ALMInference complete(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                          in->totalWeight);
    ASSERT_FALSE(complete.CollectStatsForTheSelectedModel().IsError());
    ASSERT_EQ(complete.GetTypeIIIStats().size(), 3u);

    ALMANOVA anova = in->model.GetANOVA();
    anova.residualMS = AkMV::Missing();
    in->model.SetANOVA(anova);
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    ASSERT_FALSE(inference.CollectStatsForTheSelectedModel().IsError());
    const AkSymMatrix* covariance = inference.GetCovarMatrix();
    ASSERT_NE(covariance, nullptr);
    EXPECT_TRUE(AkMV::IsMissing(covariance->GetElem(1, 0)));
    double estimate = 0.0, se = 0.0;
    ASSERT_TRUE(inference.GetInterceptEstimation(estimate, se));
    EXPECT_TRUE(AkMV::IsMissing(se));
    ASSERT_EQ(inference.GetTypeIIIStats().size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const ALMTypeIIIStats& got = inference.GetTypeIIIStats()[t];
        const ALMTypeIIIStats& ref = complete.GetTypeIIIStats()[t];
        EXPECT_TRUE(AkMV::IsMissing(got.fStatistic));
        EXPECT_EQ(got.df1, 1.0);
        EXPECT_TRUE(Near(got.sumOfSquares, ref.sumOfSquares, 1e-9));
        EXPECT_TRUE(Near(got.meanSquare, ref.sumOfSquares, 1e-9));
    }
    ASSERT_TRUE(inference.ComputeEmmeans(vars).IsOK());
    ASSERT_EQ(inference.GetCovarEmmeans().size(), 2u);
    EXPECT_EQ(inference.GetCovarEmmeans()[0].fCoordinates[0].fField, "disp");
    EXPECT_EQ(inference.GetCovarEmmeans()[1].fCoordinates[0].fField, "hp");
}

// The cyl-by-am interaction alone (every cell observed): means for its first factor only,
// averaged with equal weights over am.
TEST_F(MtcarsInference, InteractionGivesMeansOfItsFirstFactor) {
    auto in = MtcarsInputs({kCylByAmTerm}, false, 0.95, vars);
    ASSERT_FALSE(HasFatalFailure());
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, in->model, 0, in->cancel,
                           in->totalWeight);
    ASSERT_TRUE(inference.CollectStatsForTheSelectedModel().IsOK());
    ASSERT_EQ(inference.GetTypeIIIStats().size(), 2u);
    ASSERT_LT(inference.GetTypeIIIStats()[1].significance, 0.05);
    ASSERT_TRUE(inference.ComputeEmmeans(vars).IsOK());
    ASSERT_EQ(inference.GetFactorEmmeans().size(), 1u);
    const AkXML_820::AkVariateData& data = inference.GetFactorEmmeans()[0];
    EXPECT_EQ(data.fCoordinates[0].fField, "cyl");
    const std::vector<double> means = G("inter", "emm_cyl");
    EXPECT_EQ(data.fCoordinates[0].fStringValues, (std::vector<std::string>{"4", "6", "8"}));
    ASSERT_EQ(data.fCoordinates[1].fDoubleValues.size(), means.size());
    for (std::size_t i = 0; i < means.size(); ++i)
        EXPECT_TRUE(Near(data.fCoordinates[1].fDoubleValues[i], means[i]));
    EXPECT_TRUE(inference.GetCovarEmmeans().empty());
}

// A coefficient vector shorter than the design is an internal error, found at construction;
// nothing is computed afterwards.
TEST_F(MtcarsInference, CoefficientsShorterThanTheDesignAreAnInternalError) {
    auto in = MtcarsInputs({kCylTerm, kWtTerm}, false, 0.95, vars);
    ASSERT_FALSE(HasFatalFailure());
    ALMModelInfo model = in->model;
    model.SetCoefficients({30.0, 1.0});
    ALMInference inference(in->settings, in->design.get(), &in->meansXProd, &in->swept, model, 0, in->cancel,
                           in->totalWeight);
    EXPECT_EQ(inference.GetStatus().GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_TRUE(inference.GetStatus().IsError());
    EXPECT_EQ(inference.CollectStatsForTheSelectedModel().GetErrorCode(), ALMStatus::kInternalError);
    EXPECT_EQ(inference.GetCovarMatrix(), nullptr);
    EXPECT_TRUE(inference.GetParamStats().empty());
}

}  // namespace alm_inference_test
} // namespace AkALM_820
