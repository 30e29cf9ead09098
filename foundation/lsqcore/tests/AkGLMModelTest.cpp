#include "lsqcore/AkGLMModel.h"

#include "GlmFixture.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace ReVero_820 {
namespace ak_glm_model_test {

using AkCommon_820::AkMV;

// The model's passes against the dense row it expands: Z'Z, the residual sums, the score
// contributions and the scores must be what the dense row x gives (Z'Z += w x x', prediction
// sum_j x_j b_j, out_j = x_j e a), for records whose combinations have a parameter row and for
// records whose combinations have none.
//
// Fixture layout: 0 A (3 levels), 1 B (2 levels), 2 x, 3 z, 4 f, 5 r, 6 y; the fixture's effects
// A, B, A*B, x, z, A*x plus x^2 and B nested in A.
class GLMModelRows : public ::testing::TestWithParam<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(lsqtest::SetUpGlmFixture(settings, std::get<0>(GetParam())));
        const std::vector<int> slots = {0, 1, 2, 3};
        AkModelEffect xx(2, 2, &slots);
        xx.AddCovariate(2);
        xx.AddCovariate(2);
        AkModelEffect nested(2, 2, &slots);
        nested.AddNewFactor(0, false);
        nested.AddNewFactor(1, true);
        ASSERT_TRUE(settings.AddModelEffect(xx));
        ASSERT_TRUE(settings.AddModelEffect(nested));

        std::mt19937 gen(1112u);
        std::uniform_int_distribution<int> a(0, 2), b(0, 1), f(1, 3);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (int i = 0; i < 400; ++i) {
            const double x = normal(gen);
            rows.push_back({double(a(gen)), double(b(gen)), x, 2.0 * x + 1.0, double(f(gen)), 0.5 + 0.25 * f(gen),
                            1.0 + x + normal(gen)});
        }
        // Some records hold the value 0 for x, whose design entries are then zero.
        rows[3][2] = 0.0;
        rows[7][2] = 0.0;
    }

    // Counts every record but those in cell (A 2, B 1), which then has no parameter row.
    void Count(AkFactorTables& tables) {
        std::vector<std::vector<int>> effectFactors;
        if (settings.GetInterceptUse())
            effectFactors.emplace_back();
        AkRegrParameter parameter;
        for (std::size_t e = 0; e < settings.GetModelEffects().size(); ++e) {
            parameter.Reset();
            parameter.SetupFromEffect(settings.GetModelEffects()[e], static_cast<int>(e), 0);
            effectFactors.push_back(parameter.GetFactors());
        }
        tables.SetModelEffectFactors(effectFactors);
        tables.SetRegrWeightVar(settings.GetRegrWeightVar());
        for (const std::vector<double>& row : rows) {
            if (row[0] == 2.0 && row[1] == 1.0)
                continue;
            AkCommon_820::Record r(7);
            for (int i = 0; i < 7; ++i)
                r[i] = row[static_cast<std::size_t>(i)];
            tables.UpdateAll(r);
        }
        tables.CreateParameterIndices(std::get<1>(GetParam()));
    }

    AkRegSettings settings;
    std::vector<std::vector<double>> rows;
};

TEST_P(GLMModelRows, PassesMatchTheDenseRow) {
    AkFactorTables tables(settings.GetFactors(), settings.GetFactorSizes(), settings.GetFrequencyWeightVar(), -1, 0,
                          0, -1, 0.0, AkConst::OFFSET_NONE);
    Count(tables);
    AkCancelInfo cancel;
    AkGLMModel model(&settings, &cancel);
    ASSERT_FALSE(model.CreateParameters(&tables).IsError());
    const int n = model.GetNParameters();
    const double W = tables.GetTotalWeight();
    model.SetDepMeanAndTotalW(3.0, W);
    const auto caseWeight = [&](const std::vector<double>& row) { return 1.0 / W * row[4] * row[5]; };

    // Z'Z: every record with a parameter row, dense.
    std::vector<double> expected(static_cast<std::size_t>((n + 1) * (n + 2) / 2), 0.0);
    std::vector<double> x(static_cast<std::size_t>(n + 1));
    int added = 0, left = 0;
    for (const std::vector<double>& row : rows) {
        ASSERT_TRUE(model.UpdateZPrimeZ(row.data()));
        if (!model.ExpandRow(x, row.data())) {
            ++left;
            continue;
        }
        ++added;
        const double w = caseWeight(row);
        for (int j = 0; j <= n; ++j) {
            for (int k = 0; k <= j; ++k)
                expected[static_cast<std::size_t>(j * (j + 1) / 2 + k)] += w * x[j] * x[k];
        }
    }
    EXPECT_GT(left, 20);
    EXPECT_GT(added, 100);
    EXPECT_EQ(model.GetNRecordsAdded(), added);
    const AkSymMatrix* zz = model.GetZPrimeZ();
    ASSERT_NE(zz, nullptr);
    for (int j = 0; j <= n; ++j) {
        for (int k = 0; k <= j; ++k) {
            const double e = expected[static_cast<std::size_t>(j * (j + 1) / 2 + k)];
            // The sums may be taken in another order: a few units in the last place of the
            // largest term.
            EXPECT_NEAR(zz->GetElem(j, k), e, 1e-13 * (1.0 + std::fabs(e))) << j << "," << k;
        }
    }

    ASSERT_FALSE(model.BuildModel().IsError());
    const std::vector<double>& b = model.GetParamEstimates();
    double residualSS = 0.0;
    std::vector<double> out(static_cast<std::size_t>(n), 7.0);
    for (const std::vector<double>& row : rows) {
        std::fill(out.begin(), out.end(), 7.0);
        model.GetDResiduals(out, row.data());
        const bool expanded = model.ExpandRow(x, row.data());
        const double score = model.Score(row.data());
        if (!expanded) {
            EXPECT_EQ(out, std::vector<double>(static_cast<std::size_t>(n), 7.0));
            EXPECT_TRUE(AkMV::IsMissing(score));
            continue;
        }
        double p = 0.0;
        for (int j = 0; j < n; ++j)
            p += x[j] * b[static_cast<std::size_t>(j)];
        const double a = caseWeight(row);
        const double e = x[n] - p;
        residualSS += a * e * e;
        EXPECT_EQ(score, p);
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(out[static_cast<std::size_t>(j)], x[j] * e * a) << j;
    }
    EXPECT_EQ(model.GetResidualSS(), residualSS);
    EXPECT_EQ(model.GetNResidualRecords(), added);
}

// Tables numbered from 0, as the algorithm numbers them, and from 3, whose indices the model
// reads as they come (the dense row leaves out what lies beyond the parameter list).
INSTANTIATE_TEST_SUITE_P(InterceptAndNumbering, GLMModelRows,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 3)));

}  // namespace ak_glm_model_test
} // namespace ReVero_820
