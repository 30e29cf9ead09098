#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TablesGolden.h"
#include "treecache/ChiSquare.h"
#include "treecache/ChiSquareTable.h"

namespace chi_square_test {

using namespace statcom_800;

// A table with margins: rows x cols real cells, counts n and weighted counts c.
std::vector<ChaidCell> WithMargins(int rows, int cols, const std::vector<double>& n, const std::vector<double>& c) {
    std::vector<ChaidCell> t(static_cast<size_t>((rows + 1) * (cols + 1)), ChaidCell{0, 0});
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const ChaidCell v{n[i * cols + j], c[i * cols + j]};
            t[i * (cols + 1) + j] = v;
            for (ChaidCell* m : {&t[i * (cols + 1) + cols], &t[rows * (cols + 1) + j], &t[rows * (cols + 1) + cols]}) {
                m->count += v.count;
                m->weightedCount += v.weightedCount;
            }
        }
    return t;
}

struct Golden {
    std::vector<double> n, c, scores;
};

Golden ReadTable() {
    Golden g;
    for (const auto& l : GoldenLines("cell")) {
        g.n.push_back(l[2]);
        g.c.push_back(l[3]);
    }
    for (const auto& l : GoldenLines("score")) g.scores.push_back(l[1]);
    return g;
}

double Value(const char* tag) { return GoldenLines(tag).at(0).at(0); }

TEST(ChiSquare, MarginStatisticsAgreeWithR) {
    const Golden g = ReadTable();
    ASSERT_EQ(g.n.size(), 12u);
    std::vector<ChaidCell> t = WithMargins(4, 3, g.n, g.c);
    ChiSquare chi(t.data(), g.scores.data(), 1e-12, 1000, false, 5, 4);
    EXPECT_EQ(chi.GetDF(), -1);
    EXPECT_NEAR(chi.ComputePearsonChiSq(), Value("pearson"), 1e-12 * Value("pearson"));
    EXPECT_NEAR(chi.ComputeLRChiSq(), Value("lr"), 1e-12 * Value("lr"));
    EXPECT_NEAR(chi.ComputePearsonChiSqP(), Value("pearsonp"), 1e-12);
    EXPECT_NEAR(chi.ComputeLRChiSqP(), Value("lrp"), 1e-12);
    EXPECT_EQ(chi.GetDF(), 6);
}

// The weighted independence fit equals fitted(glm(n ~ row + col, poisson, offset = log(n/c)))
// and the ordinal statistic the deviance difference with + row:s, to 1e-6.
TEST(ChiSquare, FittedFrequenciesAgreeWithRGlm) {
    const Golden g = ReadTable();
    std::vector<ChaidCell> t = WithMargins(4, 3, g.n, g.c);
    ChiSquare chi(t.data(), g.scores.data(), 1e-12, 1000, false, 5, 4);

    std::vector<double> m(20), b(20), prev(20), alpha(4, 1.0), beta(3, 1.0);
    chi.SetupExpectedFrequencies(m.data());
    b = m;
    for (int k = 0; k < 1000; ++k) {
        prev = m;
        // The same passes as the fit, through the public steps.
        for (int i = 0; i < 4; ++i) alpha[i] *= t[i * 4 + 3].count / m[i * 4 + 3];
        chi.UpdateNominalF(m.data(), b.data(), alpha.data(), beta.data());
        for (int j = 0; j < 3; ++j) beta[j] *= t[16 + j].count / m[16 + j];
        chi.UpdateNominalF(m.data(), b.data(), alpha.data(), beta.data());
        if (chi.GetMaxDiff(m.data(), prev.data()) <= 1e-12) break;
    }
    for (const auto& f : GoldenLines("fitted")) {
        const int i = static_cast<int>(f[0]), j = static_cast<int>(f[1]);
        EXPECT_NEAR(m[i * 4 + j], f[2], 1e-6) << i << " " << j;
    }
    EXPECT_NEAR(chi.ComputeWLMPSChiSqNominal(), Value("wlmps"), 1e-6);
    EXPECT_NEAR(chi.ComputeWLMLRChiSqNominal(), Value("wlmlr"), 1e-6);
    EXPECT_NEAR(chi.ComputePearsonChiSq(m.data()), Value("wlmps"), 1e-6);
    EXPECT_NEAR(chi.ComputeWLMPSChiSqNominalP(), 1 - ChiSquareTable::GetPValue(Value("wlmps"), 6), 1e-8);

    ChiSquare ordinal(t.data(), g.scores.data(), 1e-12, 1000, true, 5, 4);
    EXPECT_NEAR(ordinal.ComputeWLMChiSqOrdinal(), Value("ordinal"), 1e-6);
    EXPECT_NEAR(ordinal.ComputeWLMChiSqOrdinalP(), Value("ordinalp"), 1e-8);
    EXPECT_EQ(ordinal.GetDF(), 3);
}

TEST(ChiSquare, WithoutCaseWeightsTheFitIsTheMarginProduct) {
    const Golden g = ReadTable();
    std::vector<ChaidCell> t = WithMargins(4, 3, g.n, g.n);
    ChiSquare chi(t.data(), g.scores.data(), 1e-12, 1000, false, 5, 4);
    EXPECT_NEAR(chi.ComputeWLMPSChiSqNominal(), Value("pearson"), 1e-9);
    EXPECT_NEAR(chi.ComputeWLMLRChiSqNominal(), Value("lr"), 1e-9);
    // maxIter = 0 still makes one pass, which already reproduces the margins here.
    ChiSquare once(t.data(), g.scores.data(), 1e-12, 0, false, 5, 4);
    EXPECT_NEAR(once.ComputeWLMPSChiSqNominal(), Value("pearson"), 1e-9);
    // With case weights a single pass is not yet the fit.
    std::vector<ChaidCell> w = WithMargins(4, 3, g.n, g.c);
    ChiSquare weightedOnce(w.data(), g.scores.data(), 1e-12, 0, false, 5, 4);
    EXPECT_GT(std::fabs(weightedOnce.ComputeWLMPSChiSqNominal() - Value("wlmps")), 1e-4);
}

TEST(ChiSquare, EdgeCases) {
    // 3 predictor categories, 4 target categories of which one is empty.
    const std::vector<double> n{1, 0, 2, 3, 4, 0, 1, 1, 2, 0, 5, 2};
    std::vector<ChaidCell> t = WithMargins(3, 4, n, n);
    const double scores[4] = {1, 2, 3, 4};
    ChiSquare nominal(t.data(), scores, 1e-10, 100, false, 4, 5);
    EXPECT_EQ(nominal.GetDF(), -1);
    EXPECT_EQ(nominal.ComputeDF(), 4);
    EXPECT_EQ(nominal.GetDF(), 4);
    ChiSquare ordinal(t.data(), scores, 1e-10, 100, true, 4, 5);
    EXPECT_EQ(ordinal.ComputeDF(), 2);
    // The empty column keeps its factor: its fitted cells stay 0 and the fit stays finite.
    const double ps = nominal.ComputeWLMPSChiSqNominal();
    EXPECT_TRUE(std::isfinite(ps));
    EXPECT_NEAR(ps, nominal.ComputePearsonChiSq(), 1e-9);
    EXPECT_TRUE(std::isfinite(ordinal.ComputeWLMChiSqOrdinal()));

    // One row (only the margin row): Pearson 0; one column: likelihood ratio 0.
    std::vector<ChaidCell> row(3, ChaidCell{2, 2});
    ChiSquare oneRow(row.data(), scores, 1e-10, 10, false, 1, 3);
    EXPECT_EQ(oneRow.ComputePearsonChiSq(), 0.0);
    std::vector<ChaidCell> col(3, ChaidCell{2, 2});
    ChiSquare oneCol(col.data(), scores, 1e-10, 10, false, 3, 1);
    EXPECT_EQ(oneCol.ComputeLRChiSq(), 0.0);

    double v[3] = {0, 0, 0};
    EXPECT_EQ(ChiSquare::SetDoubleArrayConst(v, 3, 2.5), 2.5);
    EXPECT_EQ(v[2], 2.5);
}

}  // namespace chi_square_test
