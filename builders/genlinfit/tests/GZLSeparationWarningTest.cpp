// Binomial fits whose fitted probabilities reach 0 or 1 (separated data) keep their result and
// say so with warning 130098, for the logit, probit and complementary log-log links, a 0/1
// response or events/trials, as R's glm warns "fitted probabilities numerically 0 or 1
// occurred"; fits of overlapping data do not warn and keep R's estimates
// (tools/refgen/genlinfit_separation.R: gzlsep_data_r.txt, gzlsep_expected_r.txt).
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLStatus.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gzl_separation_warning_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;


// Data columns: set y trials x1 x2 x3.
enum Col { kSet = 0, kY, kTrials, kX1 };

bool HasWarning(const std::vector<AkStatus>* warnings, long code) {
    return warnings != nullptr && std::any_of(warnings->begin(), warnings->end(), [code](const AkStatus& w) {
               return w.IsWarning() && w.GetErrorCode() == code;
           });
}

// Intercept and the covariates x1 .. xk; a 0/1 response with event 1, or events/trials.
GZLSettings SeparationSettings(AkConst::LinkType link, int covariates, bool eventsTrials) {
    GZLSettings s;
    if (eventsTrials) {
        EXPECT_TRUE(s.SetEventsTrials(kY, kTrials));
    } else {
        EXPECT_TRUE(s.SetDependent(kY));
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    static const std::vector<int> vars = {kX1, kX1 + 1, kX1 + 2};
    for (int c = 0; c < covariates; ++c)
        EXPECT_GT(s.AddCovariate(kX1 + c), 0);
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(link);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-10));
    for (int c = 0; c < covariates; ++c)
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 0, {}, kX1 + c)));
    return s;
}

TEST(GZLSeparationWarningTest, WarnsWhereRWarnsAndKeepsRsEstimatesElsewhere) {
    const GZLGoldenTable data = ReadGoldenTable("gzlsep_data_r.txt");
    const GZLGoldenTable ref = ReadGoldenTable("gzlsep_expected_r.txt");
    ASSERT_EQ(ref.rows.size(), 21u);
    const AkConst::LinkType links[] = {AkConst::LINK_LOGIT, AkConst::LINK_PROBIT, AkConst::LINK_CLOGLOG};
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        const int set = static_cast<int>(ref.Get(r, "set"));
        const int link = static_cast<int>(ref.Get(r, "link"));
        SCOPED_TRACE("set " + std::to_string(set) + " link " + std::to_string(link));
        std::vector<std::vector<double>> rows;
        int covariates = 0;
        bool eventsTrials = false;
        for (std::vector<double> row : data.rows) {
            if (static_cast<int>(row[kSet]) != set)
                continue;
            eventsTrials = eventsTrials || row[kTrials] != 1.0;
            covariates = 0;
            for (std::size_t c = kX1; c < row.size(); ++c) {
                if (std::isnan(row[c]))
                    row[c] = 0.0;  // a covariate the set's model does not read
                else
                    ++covariates;
            }
            rows.push_back(row);
        }
        ASSERT_FALSE(rows.empty());
        gzle2e::Build b(SeparationSettings(links[link], covariates, eventsTrials), rows);
        ASSERT_NE(b.algorithm, nullptr);
        // The fit is kept either way.
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        ASSERT_TRUE(b.algorithm->IsModelBuilt());
        const bool warns = ref.Get(r, "warns") != 0.0;
        EXPECT_EQ(HasWarning(b.algorithm->GetBuildModelWarnings(), GZLStatus::kFittedProbabilityZeroOrOne), warns);
        if (warns)
            continue;
        EXPECT_FALSE(b.status.IsWarning()) << b.status.GetErrorCode();
        const std::vector<double> estimates = b.Algorithm().GetModel()->GetParameters(false);
        ASSERT_GE(estimates.size(), static_cast<std::size_t>(covariates + 1));
        for (int i = 0; i <= covariates; ++i) {
            const double want = ref.Get(r, "b" + std::to_string(i));
            EXPECT_NEAR(estimates[static_cast<std::size_t>(i)], want, 1e-7 * std::max(1.0, std::fabs(want))) << i;
        }
    }
}

// The R reference fits of the shared fixture (a 0/1 response and events/trials, frequency
// weights and an offset) are not separated: no fit warns.
TEST(GZLSeparationWarningTest, FixtureFitsDoNotWarn) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const gzlfit::Model models[] = {
        {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, gzlfit::kB, false, false},
        {AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, gzlfit::kB, false, true},
        {AkConst::DIST_BINOMIAL, AkConst::LINK_CLOGLOG, -1, true, false},
        {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, false, true},
    };
    for (const gzlfit::Model& m : models) {
        SCOPED_TRACE(static_cast<int>(m.link));
        gzle2e::Build b(gzlfit::ModelSettings(m), fix.rows);
        ASSERT_NE(b.algorithm, nullptr);
        EXPECT_TRUE(b.status.IsOK()) << b.status.GetErrorCode();
        EXPECT_FALSE(HasWarning(b.algorithm->GetBuildModelWarnings(), GZLStatus::kFittedProbabilityZeroOrOne));
    }
}

// Not separated, yet the fitted probabilities reach 1 alone: y ~ x on x = 1 .. 104 with y = 0 at
// x = 1 and 3 and 1 elsewhere (glm warns "fitted probabilities numerically 0 or 1 occurred"; the
// smallest fitted probability is 0.159, the largest 1 - 1e-52). The estimates are the logit root
// of the score equations found by Newton's method in 50-digit decimal arithmetic.
TEST(GZLSeparationWarningTest, WarnsWhenOnlyFittedProbabilitiesNearOneOccur) {
    std::vector<std::vector<double>> rows;
    for (int x = 1; x <= 104; ++x)
        rows.push_back({7.0, (x == 1 || x == 3) ? 0.0 : 1.0, 1.0, static_cast<double>(x), 0.0, 0.0});
    gzle2e::Build b(SeparationSettings(AkConst::LINK_LOGIT, 1, false), rows);
    ASSERT_NE(b.algorithm, nullptr);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    ASSERT_TRUE(b.algorithm->IsModelBuilt());
    EXPECT_TRUE(HasWarning(b.algorithm->GetBuildModelWarnings(), GZLStatus::kFittedProbabilityZeroOrOne));
    const std::vector<double> estimates = b.Algorithm().GetModel()->GetParameters(false);
    ASSERT_GE(estimates.size(), 2u);
    EXPECT_NEAR(estimates[0], -2.8366559461046377, 1e-7);
    EXPECT_NEAR(estimates[1], 1.1727985125812358, 1e-7);
}

// With the observed information (Newton-Raphson, or the hybrid method's Newton iterations) the
// rows whose fitted probability is numerically the observed 0 or 1 add nothing to the Hessian of
// the final estimates: separated fits warn as with Fisher scoring and find no record outside the
// link's domain (130072), for every link of the table.
TEST(GZLSeparationWarningTest, ObservedInformationFitsOfSeparatedDataFindNoRecordOutsideTheLink) {
    const GZLGoldenTable data = ReadGoldenTable("gzlsep_data_r.txt");
    const GZLGoldenTable ref = ReadGoldenTable("gzlsep_expected_r.txt");
    const AkConst::LinkType links[] = {AkConst::LINK_LOGIT, AkConst::LINK_PROBIT, AkConst::LINK_CLOGLOG};
    for (const AkConst::AkHessianCompMethod method : {AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::HESSIAN_HYBRID}) {
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (ref.Get(r, "warns") == 0.0)
                continue;
            const int set = static_cast<int>(ref.Get(r, "set"));
            const int link = static_cast<int>(ref.Get(r, "link"));
            SCOPED_TRACE("method " + std::to_string(method) + " set " + std::to_string(set) + " link " +
                         std::to_string(link));
            std::vector<std::vector<double>> rows;
            int covariates = 0;
            bool eventsTrials = false;
            for (std::vector<double> row : data.rows) {
                if (static_cast<int>(row[kSet]) != set)
                    continue;
                eventsTrials = eventsTrials || row[kTrials] != 1.0;
                covariates = 0;
                for (std::size_t c = kX1; c < row.size(); ++c) {
                    if (std::isnan(row[c]))
                        row[c] = 0.0;
                    else
                        ++covariates;
                }
                rows.push_back(row);
            }
            GZLSettings settings = SeparationSettings(links[link], covariates, eventsTrials);
            settings.SetHessianCompMethod(method);
            gzle2e::Build b(settings, rows);
            ASSERT_NE(b.algorithm, nullptr);
            ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
            EXPECT_TRUE(HasWarning(b.algorithm->GetBuildModelWarnings(), GZLStatus::kFittedProbabilityZeroOrOne));
            EXPECT_FALSE(HasWarning(b.algorithm->GetBuildModelWarnings(), GZLStatus::kInvalidRecordsForLinkFunction));
        }
    }
}

} // namespace gzl_separation_warning_test
