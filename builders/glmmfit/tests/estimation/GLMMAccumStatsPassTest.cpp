// The log-likelihood pass on small synthetic data against the dense computation of
// DenseMixedModel.h: a correlated (unstructured) residual with regression weights and random
// effects, a diagonal residual whose variance is 0 for some records, frequency weights against
// the expanded data, and the counts.
//
// Tolerances: the objective to 1e-10 relative, beta and P to 1e-9 relative (both sides are
// direct factorizations of matrices of order at most 4, conditioned far below 1e3).

#include "AccumStatsFixture.h"
#include "DenseMixedModel.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <cmath>

namespace glmm_accum_stats_pass_test {


using namespace accumtest;
namespace C = GLMMConst_800;

constexpr double kLn2Pi = 1.8378770664093456;

// Variables: 0 y, 1 x, 2 subject, 3 measure t (3 levels), 4 w, 5 f.
// Subject s has the measures listed in kMeasures[s] (some missing), in increasing order.
const std::vector<std::vector<int>> kMeasures = {{0, 1, 2}, {0, 2}, {1, 2}, {0, 1, 2}, {0, 1}, {2}};

// Builds 13 records from kMeasures with no random numbers, so a run gives the same data each time.
// Records of one subject stay next to each other, which the pass relies on: a subject that comes
// back later counts as a new super-subject.
std::vector<std::vector<double>> SyntheticRows() {
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < static_cast<int>(kMeasures.size()); ++s) {
        for (int t : kMeasures[s]) {
            const double x = t + 0.3 * s;
            const double y = 10.0 + 2.0 * x + 0.7 * std::sin(3.0 * s + 1.3 * t) + 0.4 * s;
            const double w = 0.5 + 0.25 * ((s + t) % 4);
            // f is a whole number from 1 to 3, so a record can be replicated exactly f times. For
            // s = 0 the three records get 1, 2 and 3; over all 13 records f sums to 26.
            const double f = 1.0 + (s * 2 + t) % 3;
            rows.push_back({y, x, double(s), double(t), w, f});
        }
    }
    return rows;
}


// Translates rows into the records of the dense model. Column 5 (f) is not carried over, so data
// with frequency weights must be expanded before they come here.
std::vector<densemm::Record> DenseRecords(const std::vector<std::vector<double>>& rows, bool random) {
    std::vector<densemm::Record> out;
    for (const auto& r : rows) {
        densemm::Record d;
        d.subject = static_cast<int>(r[2]);
        d.x = {1.0, r[1]};
        // Without random effects z stays empty, which goes with the empty G passed to
        // densemm::Objective. With them z equals x: an intercept and a slope, matching the 2 x 2
        // G.
        if (random) d.z = {1.0, r[1]};
        d.y = r[0];
        d.measure = static_cast<int>(r[3]);
        d.w = r[4];
        out.push_back(d);
    }
    return out;
}

// Compares objective, beta and P after a log-likelihood pass. A failed ASSERT leaves only this
// helper, so the calling test runs on; the label tells which case failed.
void ExpectEqualsDense(const GLMMAccumStats& acc, const densemm::Result& dense, const std::string& label) {
    EXPECT_NEAR(acc.GetLL(), dense.objective, 1e-10 * std::fabs(dense.objective)) << label;
    ASSERT_EQ(acc.GetBeta().size(), dense.beta.size()) << label;
    for (std::size_t i = 0; i < dense.beta.size(); ++i)
        EXPECT_NEAR(acc.GetBeta()[i], dense.beta[i], 1e-9 * std::max(1.0, std::fabs(dense.beta[i]))) << label << i;
    const ReVero_820::AkSymMatrix& pm = acc.GetPMatrix();
    ASSERT_EQ(pm.GetNRows(), static_cast<int>(dense.beta.size())) << label;
    for (int i = 0; i < pm.GetNRows(); ++i)
        for (int j = 0; j < pm.GetNRows(); ++j) {
            // The tolerance scales with the two diagonal entries, not with the element itself,
            // because an off-diagonal covariance may be close to zero and would make a purely
            // relative bound meaningless.
            const double scale = std::sqrt(dense.xvxInverse[i][i] * dense.xvxInverse[j][j]);
            // After the log-likelihood pass P holds the negative of (X'V^-1X)^-1, hence the minus
            // sign. A post-estimation pass leaves the same matrix with the sign of a covariance.
            EXPECT_NEAR(pm.GetElem(i, j), -dense.xvxInverse[i][j], 1e-9 * scale) << label << i << j;
        }
}

TEST(GLMMAccumStatsPass, CorrelatedResidualWithWeightsAndRandomEffectsEqualsTheDenseModel) {
    const std::vector<std::vector<double>> rows = SyntheticRows();
    // G (UN, packed by rows), then R (UN over 3 measures, packed by rows).
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8};
    // The packed thetas hold the lower triangle row by row: 2.0, then 0.3 and 0.5 give G, and 1.5,
    // then 0.6 and 1.2, then 0.2, 0.4 and 1.8 give R. These dense copies must change together with
    // thetas.
    const densemm::Matrix g = {{2.0, 0.3}, {0.3, 0.5}};
    const densemm::Matrix r = {{1.5, 0.6, 0.2}, {0.6, 1.2, 0.4}, {0.2, 0.4, 1.8}};
    for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
        // A frequency weight variable that a correlated residual does not apply.
        GLMMSettings settings = SyntheticSettings(true, true, C::COVAR_UN);
        ASSERT_TRUE(settings.SetFrequencyWeightVar(5));
        aktest::VectorRecordSource source(rows);
        Model m;
        Make(m, settings, source, {{2, 6}, {3, 3}}, type, thetas);
        ASSERT_FALSE(m.manager->IsRDiagonal());
        // Three parameters for the 2 x 2 G plus six for the 3 x 3 R.
        ASSERT_EQ(m.manager->GetNTheta(), 9);
        EXPECT_TRUE(m.acc->GetRepSubjectVars().empty());  // the subject is the super-subject
        ASSERT_TRUE(LLPass(*m.acc, rows));
        // The last argument asks for the restricted objective, so it has to follow the estimation
        // type of the loop.
        const densemm::Result dense = densemm::Objective(DenseRecords(rows, true), g, r, type == C::THETA_REPL);
        ExpectEqualsDense(*m.acc, dense, type == C::THETA_PL ? "PL" : "REPL");
        // Frequency weights do not apply to a correlated residual: every record counts once.
        EXPECT_EQ(m.acc->GetNCases(), static_cast<double>(rows.size()));
        // If f were applied, this count would be 26 instead of 13.
        EXPECT_EQ(m.acc->GetNWCases(), static_cast<double>(rows.size()));
    }
}

TEST(GLMMAccumStatsPass, CorrelatedResidualWithoutRandomEffects) {
    const std::vector<std::vector<double>> rows = SyntheticRows();
    // With no random block the vector has no G part and starts directly with the six entries of R.
    const std::vector<double> thetas = {1.5, 0.6, 1.2, 0.2, 0.4, 1.8};
    const densemm::Matrix r = {{1.5, 0.6, 0.2}, {0.6, 1.2, 0.4}, {0.2, 0.4, 1.8}};
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, SyntheticSettings(false, true, C::COVAR_UN), source, {{2, 6}, {3, 3}}, C::THETA_REPL, thetas);
    ASSERT_TRUE(LLPass(*m.acc, rows));
    ExpectEqualsDense(*m.acc, densemm::Objective(DenseRecords(rows, false), {}, r, true), "q = 0");
}

// A record with frequency f must act like f separate records. Model a reads the 13 collapsed
// records with f as weight, model b the 26 replicated ones without a frequency variable, and b is
// then tied to the dense model.
TEST(GLMMAccumStatsPass, DiagonalResidualWithFrequencyWeightsEqualsTheExpandedData) {
    const std::vector<std::vector<double>> collapsed = SyntheticRows();
    std::vector<std::vector<double>> expanded;
    for (const auto& row : collapsed)
        for (int k = 0; k < static_cast<int>(row[5]); ++k) {
            expanded.push_back(row);
            expanded.back()[5] = 1.0;
        }
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.7};
    for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
        GLMMSettings weighted = SyntheticSettings(true, false, C::COVAR_ID);
        ASSERT_TRUE(weighted.SetFrequencyWeightVar(5));
        aktest::VectorRecordSource collapsedSource(collapsed), expandedSource(expanded);
        Model a, b;
        Make(a, weighted, collapsedSource, {{2, 6}, {3, 3}}, type, thetas);
        Make(b, SyntheticSettings(true, false, C::COVAR_ID), expandedSource, {{2, 6}, {3, 3}}, type, thetas);
        ASSERT_TRUE(a.manager->IsRDiagonal());
        ASSERT_TRUE(LLPass(*a.acc, collapsed));
        ASSERT_TRUE(LLPass(*b.acc, expanded));
        EXPECT_NEAR(a.acc->GetLL(), b.acc->GetLL(), 1e-10 * std::fabs(b.acc->GetLL()));
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(a.acc->GetBeta()[i], b.acc->GetBeta()[i], 1e-10 * std::fabs(b.acc->GetBeta()[i]));
        // The two counts differ on purpose: 13 records are read, while their frequencies sum to
        // 26.
        EXPECT_EQ(a.acc->GetNCases(), static_cast<double>(collapsed.size()));
        EXPECT_EQ(a.acc->GetNWCases(), static_cast<double>(expanded.size()));
        // And the expanded data against the dense model (a diagonal R = 1.7 I).
        const densemm::Matrix r = {{1.7, 0, 0}, {0, 1.7, 0}, {0, 0, 1.7}};
        // Copies of one record share subject and measure but must have uncorrelated residuals. The
        // final true is passed in those calls of this file whose residual is diagonal.
        const densemm::Result dense = densemm::Objective(DenseRecords(expanded, true), {{2.0, 0.3}, {0.3, 0.5}}, r,
                                                         type == C::THETA_REPL, true);
        ExpectEqualsDense(*b.acc, dense, "expanded");
    }
}

TEST(GLMMAccumStatsPass, ARecordWithZeroResidualVarianceIsCountedButAddsNothing) {
    // DIAG residual over t with variance 0 at t = 1: those records only count.
    const std::vector<std::vector<double>> rows = SyntheticRows();
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.5, 0.0, 1.8};
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, SyntheticSettings(true, true, C::COVAR_DIAG), source, {{2, 6}, {3, 3}}, C::THETA_PL, thetas);
    ASSERT_TRUE(m.manager->IsRDiagonal());
    ASSERT_TRUE(LLPass(*m.acc, rows));
    std::vector<std::vector<double>> kept;
    // The exact comparison is sound because column 3 was converted from a small integer. It drops
    // four records, one each from subjects 0, 2, 3 and 4, and leaves nine.
    for (const auto& row : rows)
        if (row[3] != 1.0) kept.push_back(row);
    // The middle 1.0 is only a filler that keeps R invertible; no kept record has measure 1, so
    // its value does not reach the result.
    const densemm::Matrix r = {{1.5, 0, 0}, {0, 1.0, 0}, {0, 0, 1.8}};
    const densemm::Result dense =
        densemm::Objective(DenseRecords(kept, true), {{2.0, 0.3}, {0.3, 0.5}}, r, false, true);
    const double skipped = static_cast<double>(rows.size() - kept.size());
    ASSERT_GT(skipped, 0.0);
    // The ln 2 pi constant counts the zero-variance records too: the pass includes it 13 times,
    // the dense objective over the kept records 9 times, so the four skipped ones are added here.
    EXPECT_NEAR(m.acc->GetLL(), dense.objective + skipped * kLn2Pi, 1e-10 * std::fabs(dense.objective));
    EXPECT_EQ(m.acc->GetNCases(), static_cast<double>(rows.size()));
    // The starting values differ from the expected results, so a count that GetCounts failed to
    // write would be noticed.
    int n = -1, missing = -1;
    double w = 0.0;
    m.acc->GetCounts(n, missing, w);
    EXPECT_EQ(n, static_cast<int>(rows.size()));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(w, static_cast<double>(rows.size()));
}

TEST(GLMMAccumStatsPass, WithoutSuperSubjectsTheWholeDataIsOneSuperSubject) {
    // No random effects and a default residual: one super-subject, V = diag(r / w).
    const std::vector<std::vector<double>> rows = SyntheticRows();
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, SyntheticSettings(false, false, C::COVAR_ID), source, {{2, 6}, {3, 3}}, C::THETA_PL, {2.5});
    ASSERT_TRUE(LLPass(*m.acc, rows));
    const densemm::Matrix r = {{2.5, 0, 0}, {0, 2.5, 0}, {0, 0, 2.5}};
    std::vector<densemm::Record> dense = DenseRecords(rows, false);
    // One common index mirrors the single super-subject. V stays diagonal, for example 2.5 / 0.5 =
    // 5 for the first record, whose weight is 0.5.
    for (densemm::Record& d : dense) d.subject = 0;
    ExpectEqualsDense(*m.acc, densemm::Objective(dense, {}, r, false, true), "one super-subject");
}

TEST(GLMMAccumStatsPass, ASuperSubjectThatReappearsIsANewOne) {
    // Subjects 0, 1, 0 again: three super-subjects, the third independent of the first.
    std::vector<std::vector<double>> rows = SyntheticRows();
    std::vector<std::vector<double>> reordered;
    for (const auto& row : rows)
        if (row[2] <= 1.0) reordered.push_back(row);
    for (const auto& row : rows)
        if (row[2] == 0.0) reordered.push_back(row);
    // The model is set up over all six subjects, although the pass below reads only the eight
    // reordered records of subjects 0 and 1.
    aktest::VectorRecordSource source(rows);
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.7};
    Model m;
    Make(m, SyntheticSettings(true, false, C::COVAR_ID), source, {{2, 6}, {3, 3}}, C::THETA_PL, thetas);
    ASSERT_TRUE(LLPass(*m.acc, reordered));
    std::vector<densemm::Record> dense = DenseRecords(reordered, true);
    // The first run of subject 0 gives three records and subject 1 gives two, so the second run
    // starts at index 5. The code 9 is unused by the data; keeping 0 would tie both runs together
    // through shared random effects.
    for (std::size_t i = 0; i < dense.size(); ++i)
        if (i >= 5) dense[i].subject = 9;  // the second run of subject 0 is its own block
    const densemm::Matrix r = {{1.7, 0, 0}, {0, 1.7, 0}, {0, 0, 1.7}};
    ExpectEqualsDense(*m.acc, densemm::Objective(dense, {{2.0, 0.3}, {0.3, 0.5}}, r, false, true), "reappearing");
}



TEST(GLMMAccumStatsPass, AChangeOfRepeatedGroupWithinASubjectStartsAnotherResidualBlock) {
    // Variables: 0 y, 1 x, 2 subject, 3 measure t, 4 w, 5 group g. Each subject has records in
    // both groups (sorted by group, then t); each group its own UN residual over t.
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < 4; ++s)
        for (int g = 0; g < 2; ++g)
            for (int t = 0; t < 3; ++t) {
                // Drops 6 of the 24 combinations, for example t = 2 for s = 0, g = 1. Each subject
                // and group keeps at least two measures, so the off-diagonal entries of R still
                // matter.
                if ((s + g + t) % 4 == 3) continue;  // some measures missing
                const double x = t + 0.25 * s + 0.5 * g;
                rows.push_back({3.0 + x + std::sin(2.0 * s + t + 3.0 * g), x, double(s), double(t),
                                0.6 + 0.3 * ((s + t) % 3), double(g)});
            }
    const std::vector<int> vars = {3, 1};
    GLMMSettings settings;
    settings.SetInterceptUse(true);
    ASSERT_TRUE(settings.SetDependent(0));
    ASSERT_GT(settings.AddFactor(3, 3), 0);
    ASSERT_GT(settings.AddCovariate(1), 0);
    ASSERT_TRUE(settings.AddModelEffect(Effect(vars, 1, {}, {1})));
    ASSERT_TRUE(settings.SetRegrWeightVar(4));
    GLMMRandomSpec block;
    // The default effect stands for the intercept, so this block has a single variance, 0.8, and
    // the dense z below is just {1.0}.
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    ASSERT_TRUE(settings.AddRandomSpec(block));
    GLMMRandomSpec repeated;
    repeated.AddEffect(Effect(vars, 1, {3}));
    repeated.AddSubjectVar(2);
    // The group variable gives each level of g its own set of six residual parameters, while the
    // subject alone still defines the random effect.
    repeated.AddGroupVar(5);
    repeated.SetCovarianceType(C::COVAR_UN);
    ASSERT_TRUE(settings.SetRepeated(repeated));
    // One variance for G, then six packed entries for group 0 and six for group 1, 13 in all. The
    // second set starts at 2.5.
    const std::vector<double> thetas = {0.8, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8, 2.5, -0.3, 1.1, 0.5, 0.1, 0.9};
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, settings, source, {{2, 4}, {3, 3}, {5, 2}}, C::THETA_REPL, thetas);
    ASSERT_EQ(m.manager->GetNTheta(), 13);
    ASSERT_TRUE(LLPass(*m.acc, rows));
    std::vector<densemm::Record> dense;
    for (const auto& r : rows) {
        densemm::Record d;
        d.subject = static_cast<int>(r[2]);
        d.x = {1.0, r[1]};
        d.z = {1.0};
        d.y = r[0];
        d.measure = static_cast<int>(r[3]);
        d.w = r[4];
        // The group picks the matrix from rs. Records of one subject in different groups have
        // uncorrelated residuals but stay correlated through the shared random intercept, so the
        // subject remains one block of V.
        d.group = static_cast<int>(r[5]);
        dense.push_back(d);
    }
    const std::vector<densemm::Matrix> rs = {{{1.5, 0.6, 0.2}, {0.6, 1.2, 0.4}, {0.2, 0.4, 1.8}},
                                             {{2.5, -0.3, 0.5}, {-0.3, 1.1, 0.1}, {0.5, 0.1, 0.9}}};
    ExpectEqualsDense(*m.acc, densemm::Objective(dense, {{0.8}}, rs, true), "groups");
}


}  // namespace glmm_accum_stats_pass_test
