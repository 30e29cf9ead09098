// Type III tests on a near-collinear design and on a truly redundant one, through the effect-test
// facade as the mixed-model builder drives it: mlmRev's ScotsSec (testdata/scotssec_near.csv,
// GPL >= 2), attain ~ verbal + verbal5 + sex with one indicator column per sex (sex = 1 aliased
// after the intercept), verbal5 = verbal plus a multiple of standard normal noise. The sweep's
// coefficient of the aliased sex column on verbal, 0 in exact arithmetic, comes out at the
// sweep's rounding of the near-collinear pair (1e-6 and more), which an absolute tolerance took
// for a function of sex and so removed the tests of verbal and verbal5.

#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffectTest.h"
#include "statbase/core/AkMV.h"

#include "NearAliasLmReference.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_type_iii_near_alias_test {

using AkCommon_820::AkStatus;

const std::string kTestData = std::string(AK_TESTDATA_DIR) + "/";

// The least-squares fit of y on [1, verbal, verbal5, sex = 0, sex = 1] with verbal5 replaced by
// verbal + scale (verbal5 - verbal): X'X, the estimates and s^2 (X'X)^- by the sweep.
struct Fit {
    explicit Fit(double noiseScale) {
        const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kTestData + "scotssec_near.csv");
        const int cy = t.Column("attain"), cv = t.Column("verbal"), c5 = t.Column("verbal5"), cs = t.Column("sex");
        AkSymMatrix s(kParams + 1, true);
        std::vector<double> row(kParams + 1);
        for (const quotedcsv::CsvRow& r : t.rows) {
            const double v = quotedcsv::ParseNumber(r[static_cast<std::size_t>(cv)].text);
            const double v5 = quotedcsv::ParseNumber(r[static_cast<std::size_t>(c5)].text);
            const double sex = quotedcsv::ParseNumber(r[static_cast<std::size_t>(cs)].text);
            row = {1.0, v, v + noiseScale * (v5 - v), sex == 0.0 ? 1.0 : 0.0, sex == 0.0 ? 0.0 : 1.0,
                   quotedcsv::ParseNumber(r[static_cast<std::size_t>(cy)].text)};
            s.UpdateXX(row, 1.0);
        }
        sscp = s;
        std::vector<double> diagonal;
        s.GetDiagonal(diagonal);
        AkBitSet swept(kParams + 1);
        for (int j = 0; j < kParams; ++j) s.Sweep(j, 1e-12, diagonal, swept, true);
        const double df = static_cast<double>(t.rows.size()) - swept.InSet();
        const double sigma2 = s.GetElem(kParams, kParams) / df;
        b.assign(kParams, 0.0);
        cov = AkSymMatrix(kParams, true);
        kept = AkBitSet(kParams);
        for (int j = 0; j < kParams; ++j) {
            kept.Set(j, swept.IsIn(j));
            if (!swept.IsIn(j)) continue;
            b[static_cast<std::size_t>(j)] = s.GetElem(kParams, j);
            for (int k = 0; k <= j; ++k)
                if (swept.IsIn(k)) cov.SetElem(j, k, -sigma2 * s.GetElem(j, k));
        }
        settings.SetInterceptUse(true);
        settings.SetTestType(AkConst::TEST_WALD_F);
        settings.SetDF(df);
    }

    std::unique_ptr<AkModelEffectTest> TypeIII() {
        static const std::vector<int> vars{0, 1, 2};
        std::vector<AkModelEffect> effects;
        for (int e = 0; e < 3; ++e) {
            AkModelEffect effect(1, 2, &vars);
            if (e < 2)
                effect.AddCovariate(e + 1);
            else
                effect.AddNewFactor(0, false);
            effects.push_back(effect);
        }
        return std::make_unique<AkModelEffectTest>(settings, effects, b, first, count, AkConst::ANALYSIS_TYPE_III,
                                                   &cov, &sscp, nullptr, AkConst::DIST_NORMAL, 2, nullptr, -1.0,
                                                   nullptr);
    }

    static constexpr int kParams = 5;
    const std::vector<int> first{0, 1, 2, 3};
    const std::vector<int> count{1, 1, 1, 2};
    AkRegSettings settings;
    AkSymMatrix sscp, cov;
    AkBitSet kept;
    std::vector<double> b;
};

// The noise of the data (condition number 2.7e5) and a third of it: each effect one numerator
// df; at the data's noise the F of lm (to 1e-3: the sweep of X'X in double keeps about four
// digits of the pair's F here).
TEST(AkTypeIIINearAlias, EveryEstimableEffectIsTested) {
    for (double scale : {1.0, 0.3}) {
        SCOPED_TRACE(scale);
        Fit fit(scale);
        ASSERT_EQ(fit.kept.InSet(), 4);
        ASSERT_FALSE(fit.kept.IsIn(4));
        auto test = fit.TypeIII();
        ASSERT_TRUE(test->GetStatus().IsOK());
        EXPECT_TRUE(test->TestModelEffect().IsOK());
        const AkModelTestStats* list = test->GetTypeIIITestStats();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetNTests(), 4);
        const std::map<std::string, double> f = aktest::NearAliasLmF();
        const char* terms[] = {"verbal", "verbal5", "sex"};
        for (int e = 1; e <= 3; ++e) {
            SCOPED_TRACE(terms[e - 1]);
            EXPECT_TRUE(list->GetStatus(e)->IsOK()) << list->GetStatus(e)->GetErrorCode();
            EXPECT_EQ(list->GetTestStats(e)->GetDF(), 1.0);
            const ReVero_820::AkRectMatrix* l = list->GetLMatrix(e);
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(l->GetNRows(), 1);
            // The effect's own parameter alone (sex: sex = 0 less the aliased sex = 1).
            for (int j = 0; j < Fit::kParams; ++j)
                EXPECT_NEAR(l->GetElem(0, j), j == e ? 1.0 : e == 3 && j == 4 ? -1.0 : 0.0, 1e-9) << j;
            if (scale == 1.0) {
                const double reference = f.at(terms[e - 1]);
                EXPECT_NEAR(list->GetTestStats(e)->GetWald(), reference, 1e-3 * reference);
            }
        }
    }
}

// verbal5 an exact copy: aliased, and neither copy has a Type III function (each is redundant
// given the other); their entries say so, and the test of sex stands.
TEST(AkTypeIIINearAlias, AnExactCopyLeavesBothCopiesUntested) {
    Fit fit(0.0);
    ASSERT_EQ(fit.kept.InSet(), 3);
    ASSERT_FALSE(fit.kept.IsIn(2));
    auto test = fit.TypeIII();
    const AkStatus status = test->TestModelEffect();
    EXPECT_TRUE(status.IsWarning());
    EXPECT_EQ(status.GetErrorCode(), AkLsqStatus::kNothingToTest);
    const AkModelTestStats* list = test->GetTypeIIITestStats();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNTests(), 4);
    for (int e = 1; e <= 2; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(list->GetTestStats(e)->GetDF(), 0.0);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(list->GetTestStats(e)->GetWald()));
        EXPECT_EQ(list->GetStatus(e)->GetErrorCode(), AkLsqStatus::kNothingToTest);
    }
    EXPECT_EQ(list->GetTestStats(3)->GetDF(), 1.0);
}

} // namespace ak_type_iii_near_alias_test
} // namespace ReVero_820
