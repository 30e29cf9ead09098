// The log-likelihood and derivative passes on the eliminated equations of crossed random
// effects against the passes on the dense mixed-model matrix, at the same thetas.

#include "DerivFixture.h"
#include "ModelBuilderFixture.h"

#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/estimation/GLMMInference.h"

#include "ArmedAllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cmath>
#include <memory>
#include <string>

namespace glmm_eliminated_pass_test {

using namespace derivtest;
using AkGLMM_800::GLMMEliminatedMME;

// The point a generalized model's passes are linearized at, as the outer loop's second
// linearization sees it: the adapter gives each record its working response and weight at the
// linear predictor of beta and gamma (the random effects entering, as under PQL).
struct Linearization {
    std::vector<double> beta;
    std::vector<double> gamma;
    std::unique_ptr<AkGLMM_800::GLMMYWAdapter> adapter;
};

// Attaches the adapter at a fixed point of beta and gamma (numbers of the scale of a fit's)
// to a model whose target is not normal with the identity link; a linear model is left alone.
void Linearize(Model& m, Linearization& at) {
    const GLMMSettings& s = m.b.settings;
    if (s.GetDistType() == AkConst::DIST_NORMAL && s.GetLinkType() == AkConst::LINK_IDENTITY)
        return;
    const int p = m.b.design->GetNFixedParameters();
    const int q = m.b.design->GetNRandParamsInSS();
    at.beta.assign(static_cast<std::size_t>(p), 0.0);
    for (int i = 0; i < p; ++i)
        at.beta[static_cast<std::size_t>(i)] = i == 0 ? (s.GetDistType() == AkConst::DIST_POISSON ? 0.7 : 0.1)
                                                      : 0.2 * (i % 2 == 0 ? 1.0 : -1.0);
    at.gamma.assign(static_cast<std::size_t>(q), 0.0);
    for (int k = 0; k < q; ++k)
        at.gamma[static_cast<std::size_t>(k)] = 0.3 * std::sin(1.3 * k + 0.4);
    at.adapter = std::make_unique<AkGLMM_800::GLMMYWAdapter>(s, *m.b.design, at.beta, at.gamma, m.b.warnings, false);
    at.adapter->IncrementJ();
    m.acc->SetYWAdapter(at.adapter.get());
}

struct Results {
    double objective = 0.0;
    std::vector<double> gradient;
    ReVero_820::AkSymMatrix hessian;
    bool eliminated = false;
    int denseOrder = 0;
};

Results PassesAt(const Case& c, C::ThetaEstType type, AkConst::AkHessianCompMethod method, int minLevels) {
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, type, c.thetas, c.fixedScale);
    m.acc->SetEliminationMinLevels(minLevels);
    Linearization at;
    Linearize(m, at);
    Results r;
    r.objective = Objective(m, c.rows);
    EXPECT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, method));
    r.eliminated = m.acc->WasLastPassEliminated();
    r.denseOrder = m.acc->GetEliminatedDenseOrder();
    r.gradient = m.acc->GetGradient();
    m.acc->GetHessian(r.hessian);
    return r;
}

// The crossed records with fixed effects: a two-level factor (3, from the lecturer: the second
// level aliased with the intercept, as a factor's last level is) and a covariate (4), and
// optionally a frequency weight (5) and a regression weight (6).
Case CrossedWithFixedEffects(const std::vector<double>& thetas, bool frequencyWeights, bool regressionWeights) {
    Case c = Crossed(thetas);
    c.label = "InstEval crossed with fixed effects";
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        std::vector<double>& row = c.rows[r];
        const double d = row[2];
        row.push_back(static_cast<int>(d) % 3 == 0 ? 1.0 : 0.0);
        row.push_back(static_cast<double>(r % 7) / 3.0 - 1.0);
        row.push_back(1.0 + static_cast<double>(r % 3));
        row.push_back(0.5 + 0.25 * static_cast<double>(r % 5));
    }
    GLMMSettings& s = c.settings;
    const std::vector<int> vars = {3, 4};
    EXPECT_GT(s.AddFactor(3, 2), 0);
    EXPECT_GT(s.AddCovariate(4), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {3})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {4})));
    if (frequencyWeights) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(5));
    }
    if (regressionWeights) {
        EXPECT_TRUE(s.SetRegrWeightVar(6));
    }
    c.nCats[3] = 2;
    return c;
}

// Generated crossed ratings: students each rating a few lecturers, y ~ 1 + (1 | s) + (1 | d). A
// student's ratings stand in a row of the lecturer list (the cross counts of lecturers sparse),
// or with spread at quadratic steps, so that most pairs of lecturers share a student. With
// lecturerSlope the lecturer's block is (1 + x | d) unstructured, x a covariate (column 3).
Case GeneratedCrossed(int students, int perStudent, int lecturers, bool spread = false, bool lecturerSlope = false) {
    Case c;
    c.label = "generated crossed " + std::to_string(students) + " x " + std::to_string(perStudent) + " of " +
              std::to_string(lecturers);
    for (int student = 0; student < students; ++student)
        for (int k = 0; k < perStudent; ++k) {
            const int lecturer = (student * 7 + k * 11 + (spread ? k * k * 11 : 0)) % lecturers;
            const double y = 3.0 + 0.3 * std::sin(student * 1.3) + 0.5 * std::cos(lecturer * 0.7) +
                             0.9 * std::sin(student * 17.0 + lecturer * 5.0);
            c.rows.push_back({y, static_cast<double>(student), static_cast<double>(lecturer),
                              std::cos(student * 0.37 + lecturer * 1.9)});
        }
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    c.nCats = {{1, students}, {2, lecturers}};
    if (!lecturerSlope) {
        AddCrossedRandomIntercepts(c.settings);
        c.thetas = {0.1, 0.3, 0.8};
        return c;
    }
    const std::vector<int> vars = {3};
    EXPECT_GT(c.settings.AddCovariate(3), 0);
    GLMMRandomSpec student;
    student.AddEffect(AkModelEffect());
    student.AddSubjectVar(1);
    EXPECT_TRUE(c.settings.AddRandomSpec(student));
    GLMMRandomSpec lecturer;
    lecturer.AddEffect(Effect(vars, 0, {}));
    lecturer.AddEffect(Effect(vars, 0, {}, {3}));
    lecturer.AddSubjectVar(2);
    lecturer.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(lecturer));
    c.label += ", the lecturer's slope";
    c.thetas = {0.1, 0.3, 0.05, 0.2, 0.8};
    return c;
}

void ExpectSameAsDense(const Case& c, C::ThetaEstType type) {
    for (AkConst::AkHessianCompMethod method : {AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::HESSIAN_FISHER_SCORING}) {
        const Results dense = PassesAt(c, type, method, INT_MAX);
        const Results elim = PassesAt(c, type, method, 1);
        EXPECT_FALSE(dense.eliminated);
        EXPECT_TRUE(elim.eliminated);
        EXPECT_NEAR(elim.objective, dense.objective, 1e-11 * std::fabs(dense.objective)) << c.label;
        const int n = static_cast<int>(dense.gradient.size());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(elim.gradient[i], dense.gradient[i], 1e-9 * std::fabs(dense.hessian.GetElem(i, i)))
                << c.label << " " << i << " type " << type;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                EXPECT_NEAR(elim.hessian.GetElem(i, j), dense.hessian.GetElem(i, j),
                            1e-9 * std::sqrt(std::fabs(dense.hessian.GetElem(i, i) * dense.hessian.GetElem(j, j))))
                    << c.label << " " << i << j << " method " << method << " type " << type;
    }
}

// mlmRev's egsingle, its first schools (tests/data/egsingle14.csv: 0 math, 1 year, 2 childid,
// 3 schoolid): math ~ 1 + year, (1 + year | childid) unstructured (or (1 | childid) without
// childSlope) and (1 | schoolid) (or (1 + year | schoolid) unstructured with schoolSlope), the
// children not declared nested, so that every record is in one super-subject; the child's
// parameters are eliminated, the school's stay in the Schur complement. With nested, the
// children are declared nested in their school (subject schoolid * childid): every school is a
// super-subject of its own, its records together, and the equations hold all of them at once.
Case RandomSlopesCrossed(int schools, const std::vector<double>& thetas, bool childSlope = true,
                         bool schoolSlope = false, bool nested = false,
                         GLMMConst_800::CovarType childType = C::COVAR_UN) {
    Case c;
    c.label = "egsingle random slopes, " + std::to_string(schools) + " schools" + (nested ? ", nested" : "");
    const std::vector<std::vector<double>> all = ReadRows(std::string(AK_SOURCE_TESTS_DIR) + "/data/egsingle14.csv",
                                                          {"math", "year", "childid", "schoolid"}, {"childid", "schoolid"});
    std::map<double, int> children;
    std::map<double, int> kept;
    for (const std::vector<double>& row : all) {
        if (row[3] >= schools)
            continue;
        std::vector<double> r = row;
        children.emplace(r[2], static_cast<int>(children.size()));
        kept.emplace(r[3], static_cast<int>(kept.size()));
        r[2] = children[r[2]];
        r[3] = kept[r[3]];
        c.rows.push_back(r);
    }
    const std::vector<int> vars = {1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec child;
    if (childSlope) {
        child.AddEffect(Effect(vars, 0, {}));
        child.AddEffect(Effect(vars, 0, {}, {1}));
        child.SetCovarianceType(childType);
    } else {
        child.AddEffect(AkModelEffect());
    }
    if (nested)
        child.AddSubjectVar(3);
    child.AddSubjectVar(2);
    EXPECT_TRUE(c.settings.AddRandomSpec(child));
    GLMMRandomSpec school;
    if (schoolSlope) {
        school.AddEffect(Effect(vars, 0, {}));
        school.AddEffect(Effect(vars, 0, {}, {1}));
        school.SetCovarianceType(C::COVAR_UN);
    } else {
        school.AddEffect(AkModelEffect());
    }
    school.AddSubjectVar(3);
    EXPECT_TRUE(c.settings.AddRandomSpec(school));
    c.nCats = {{2, static_cast<int>(children.size())}, {3, static_cast<int>(kept.size())}};
    c.thetas = thetas;
    if (nested)
        std::stable_sort(c.rows.begin(), c.rows.end(),
                         [](const std::vector<double>& a, const std::vector<double>& b) { return a[3] < b[3]; });
    return c;
}

// Three crossed random intercepts: the InstEval records with a third grouping (the record's
// position modulo 7) beside s and d.
Case ThreeCrossed(const std::vector<double>& thetas) {
    Case c = Crossed(thetas);
    c.label = "InstEval crossed with a third effect";
    for (std::size_t r = 0; r < c.rows.size(); ++r)
        c.rows[r].push_back(static_cast<double>(r % 7));
    GLMMRandomSpec third;
    third.AddEffect(AkModelEffect());
    third.AddSubjectVar(3);
    EXPECT_TRUE(c.settings.AddRandomSpec(third));
    c.nCats[3] = 7;
    return c;
}

// Subjects each with an intercept and `slopes` covariate slopes, unstructured (a block of
// slopes + 1 parameters, eliminated), crossed with a group's random intercept; y ~ 1 + x1.
// Columns: 0 y, 1 subject, 2 group, 3 .. 3 + slopes - 1 the covariates. G's parameters are
// the block's lower triangle row by row, variances 0.4 + 0.05 i and covariances 0.02 (0.03 at
// odd distances from the diagonal, negative at distance 3): diagonally dominant, positive
// definite.
Case WideBlockCrossed(int subjects, int perSubject, int groups, int slopes) {
    Case c;
    c.label = "a block of " + std::to_string(slopes + 1) + " parameters crossed";
    for (int subject = 0; subject < subjects; ++subject)
        for (int r = 0; r < perSubject; ++r) {
            const int group = (subject * 5 + r * 3) % groups;
            std::vector<double> row = {0.0, static_cast<double>(subject), static_cast<double>(group)};
            double y = 2.0 + 0.4 * std::sin(subject * 1.7) + 0.6 * std::cos(group * 0.9);
            for (int x = 0; x < slopes; ++x) {
                const double v = std::cos(subject * 0.31 * (x + 1) + r * 1.3 + x * 0.7);
                row.push_back(v);
                y += 0.1 * (x + 1) * v * std::sin(subject * 0.5 + x);
            }
            row[0] = y + 0.8 * std::sin(subject * 13.0 + r * 7.0 + group * 3.0);
            c.rows.push_back(row);
        }
    std::vector<int> vars;
    for (int x = 0; x < slopes; ++x)
        vars.push_back(3 + x);
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    for (int v : vars) {
        EXPECT_GT(c.settings.AddCovariate(v), 0);
    }
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 0, {}, {3})));
    GLMMRandomSpec subject;
    subject.AddEffect(Effect(vars, 0, {}));
    for (int v : vars)
        subject.AddEffect(Effect(vars, 0, {}, {v}));
    subject.AddSubjectVar(1);
    subject.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(subject));
    GLMMRandomSpec group;
    group.AddEffect(AkModelEffect());
    group.AddSubjectVar(2);
    EXPECT_TRUE(c.settings.AddRandomSpec(group));
    c.nCats = {{1, subjects}, {2, groups}};
    const int k = slopes + 1;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j <= i; ++j) {
            const int distance = i - j;
            c.thetas.push_back(distance == 0 ? 0.4 + 0.05 * i
                                             : (distance == 3 ? -0.02 : (distance % 2 == 1 ? 0.03 : 0.02)));
        }
    c.thetas.push_back(0.3);
    c.thetas.push_back(0.7);
    return c;
}

// Restricted and plain maximum likelihood: the likelihood's traces read the random part's
// inverse, its quadratic forms the whole equations'.
TEST(GLMMEliminatedPass, CrossedInterceptsGiveTheDenseRoadsObjectiveGradientAndHessian) {
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL})
        for (const std::vector<double>& thetas :
             std::vector<std::vector<double>>{{0.08, 0.25, 1.4}, {0.002, 0.25, 1.4}, {0.5, 0.01, 0.9}}) {
            ExpectSameAsDense(Crossed(thetas), type);
            ExpectSameAsDense(CrossedWithFixedEffects(thetas, false, false), type);
            ExpectSameAsDense(CrossedWithFixedEffects(thetas, true, true), type);
        }
}

// A child's random intercept and slope, unstructured, crossed with the school's intercept: the
// child's blocks of two eliminated; random slopes on the school, the effect that stays in the
// Schur complement, with and without the child's; and three crossed intercepts, the largest
// eliminated.
TEST(GLMMEliminatedPass, RandomSlopesAndThreeEffectsGiveTheDenseRoadsObjectiveGradientAndHessian) {
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        for (const std::vector<double>& thetas :
             std::vector<std::vector<double>>{{0.6, 0.05, 0.02, 0.15, 0.3}, {0.3, -0.04, 0.05, 0.02, 0.5}})
            ExpectSameAsDense(RandomSlopesCrossed(4, thetas), type);
        ExpectSameAsDense(RandomSlopesCrossed(4, {0.6, 0.15, 0.01, 0.004, 0.3}, false, true), type);
        ExpectSameAsDense(RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.01, 0.004, 0.3}, true, true), type);
        ExpectSameAsDense(ThreeCrossed({0.08, 0.25, 0.05, 1.4}), type);
    }
}

// The dense road's pass, and the eliminated pass's second-order sums by pairs of eliminated
// blocks (byPairs) or through the products with their cross products; maxProductBytes the most
// the products may hold.
void ExpectSameAsDenseByOrder(const Case& c, C::ThetaEstType type, bool byPairs,
                              double maxProductBytes = GLMMEliminatedMME::kDefaultMaxProductBytes) {
    ExpectSameAsDense(c, type);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, type, c.thetas);
    m.acc->SetEliminationMinLevels(1);
    m.acc->SetEliminatedMaxProductBytes(maxProductBytes);
    Objective(m, c.rows);
    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_FISHER_SCORING));
    EXPECT_TRUE(m.acc->WasLastPassEliminated()) << c.label;
    EXPECT_EQ(m.acc->WereEliminatedSecondOrderSumsByPairs(), byPairs) << c.label;
}

// A block of nine and of twelve parameters a subject (an intercept and eight or eleven slopes,
// unstructured), eliminated, crossed with a group's intercept; the second-order sums by the
// products (a few records a subject) and by pairs of subjects (many records each, many groups).
TEST(GLMMEliminatedPass, WideBlocksGiveTheDenseRoadsObjectiveGradientAndHessian) {
    struct Design {
        int subjects;
        int perSubject;
        int groups;
        int slopes;
        bool byPairs;
    };
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL})
        for (const Design& d : {Design{12, 4, 6, 8, false}, Design{6, 30, 20, 8, true}, Design{6, 5, 4, 11, false}})
            ExpectSameAsDenseByOrder(WideBlockCrossed(d.subjects, d.perSubject, d.groups, d.slopes), type, d.byPairs);
    // Products that would hold more than their limit (a matrix of the order of the six groups and
    // the fixed columns for each of the 45 parameters of the block of nine: tens of kilobytes) go
    // by pairs where the counts alone take the products.
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        ExpectSameAsDenseByOrder(WideBlockCrossed(12, 4, 6, 8), type, false, 1.0e5);
        ExpectSameAsDenseByOrder(WideBlockCrossed(12, 4, 6, 8), type, true, 1.0e3);
    }
}

// The child's block of two by a structure that is not linear in its parameters (standard
// deviations and correlations, an autoregressive power, factor loadings), which the
// eliminated equations hold by the block's entries: the objective, gradient and both
// Hessians in the structure's own parameters equal the dense road's, crossed and nested.
TEST(GLMMEliminatedPass, StructuresNotLinearInTheirParametersGiveTheDenseRoadsObjectiveGradientAndHessian) {
    struct Structure {
        GLMMConst_800::CovarType type;
        std::vector<double> child;
    };
    const std::vector<Structure> structures = {
        {C::COVAR_UNR, {0.8, 0.2, 0.3}},      {C::COVAR_UNR, {0.5, 0.25, -0.6}}, {C::COVAR_CSH, {0.8, 0.2, 0.3}},
        {C::COVAR_ARH1, {0.7, 0.3, 0.4}},    {C::COVAR_AR1, {0.5, 0.3}},         {C::COVAR_CSR, {0.5, 0.2}},
        {C::COVAR_FA1, {0.6, 0.3, 0.2}}, {C::COVAR_AD1, {0.6, 0.2, 0.35}},
    };
    for (const Structure& structure : structures)
        for (const bool nested : {false, true})
            for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
                std::vector<double> thetas = structure.child;
                thetas.push_back(0.15);
                thetas.push_back(0.3);
                const Case c = RandomSlopesCrossed(4, thetas, true, false, nested, structure.type);
                ExpectSameAsDense(c, type);
                if (::testing::Test::HasFailure())
                    FAIL() << "structure " << structure.type << (nested ? " nested" : " crossed");
            }
}

// The child's block by standard deviations and a correlation (UNR: s0, s1, rho) is the
// unstructured block (UN: v0, c, v1) at v0 = s0^2, c = rho s0 s1, v1 = s1^2: by the chain rule the
// gradient is J'g and the expected information (the Fisher scoring Hessian) J'FJ of the
// unstructured block's, J = d(v0, c, v1) / d(s0, s1, rho) by hand; the Newton-Raphson Hessian is
// the gradient's derivative, against central differences. On both roads, REML and ML.
TEST(GLMMEliminatedPass, AStructureNotLinearInItsParametersTakesTheUnstructuredDerivativesByTheChainRule) {
    const double s0 = 0.8, s1 = 0.2, rho = 0.3;
    const std::vector<double> unr = {s0, s1, rho, 0.15, 0.3};
    const std::vector<double> un = {s0 * s0, rho * s0 * s1, s1 * s1, 0.15, 0.3};
    // J (UN's row, UNR's column); the school's variance and the residual map to themselves.
    const double jacobian[5][5] = {{2.0 * s0, 0.0, 0.0, 0.0, 0.0},
                                   {rho * s1, rho * s0, s0 * s1, 0.0, 0.0},
                                   {0.0, 2.0 * s1, 0.0, 0.0, 0.0},
                                   {0.0, 0.0, 0.0, 1.0, 0.0},
                                   {0.0, 0.0, 0.0, 0.0, 1.0}};
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL})
        for (const int minLevels : {1, INT_MAX}) {
            const Case byCorrelation = RandomSlopesCrossed(4, unr, true, false, false, C::COVAR_UNR);
            const Case unstructured = RandomSlopesCrossed(4, un, true, false, false, C::COVAR_UN);
            const Results f = PassesAt(byCorrelation, type, AkConst::HESSIAN_FISHER_SCORING, minLevels);
            const Results u = PassesAt(unstructured, type, AkConst::HESSIAN_FISHER_SCORING, minLevels);
            EXPECT_EQ(f.eliminated, minLevels == 1);
            EXPECT_NEAR(f.objective, u.objective, 1e-11 * std::fabs(u.objective));
            for (int m = 0; m < 5; ++m) {
                double g = 0.0;
                for (int a = 0; a < 5; ++a)
                    g += jacobian[a][m] * u.gradient[a];
                EXPECT_NEAR(f.gradient[m], g, 1e-9 * (1.0 + std::fabs(g))) << "gradient " << m;
                for (int l = 0; l <= m; ++l) {
                    double h = 0.0;
                    for (int a = 0; a < 5; ++a)
                        for (int b = 0; b < 5; ++b)
                            h += jacobian[a][m] * u.hessian.GetElem(std::max(a, b), std::min(a, b)) * jacobian[b][l];
                    EXPECT_NEAR(f.hessian.GetElem(m, l), h, 1e-9 * (1.0 + std::fabs(h)))
                        << "expected information " << m << "," << l << " type " << type << " road " << minLevels;
                }
            }
            const Results n = PassesAt(byCorrelation, type, AkConst::HESSIAN_NEWTON_RAPHSON, minLevels);
            const double step = 1e-6;
            for (int l = 0; l < 5; ++l) {
                Case up = byCorrelation;
                Case down = byCorrelation;
                up.thetas[static_cast<std::size_t>(l)] += step;
                down.thetas[static_cast<std::size_t>(l)] -= step;
                const Results ru = PassesAt(up, type, AkConst::HESSIAN_NEWTON_RAPHSON, minLevels);
                const Results rd = PassesAt(down, type, AkConst::HESSIAN_NEWTON_RAPHSON, minLevels);
                for (int m = 0; m < 5; ++m) {
                    const std::size_t e = static_cast<std::size_t>(m);
                    const double difference = (ru.gradient[e] - rd.gradient[e]) / (2.0 * step);
                    EXPECT_NEAR(n.hessian.GetElem(std::max(l, m), std::min(l, m)), difference,
                                1e-5 * (1.0 + std::fabs(difference)))
                        << "Newton-Raphson " << m << "," << l << " type " << type << " road " << minLevels;
                }
            }
        }
}

// Children declared nested in their schools: each school a super-subject, which the dense road
// factors one at a time, each padded to the largest school, and the eliminated equations hold
// together, every school's children eliminated, the schools' parameters in the Schur
// complement; with the child's slope or intercept only, with and without the school's slope.
TEST(GLMMEliminatedPass, SuperSubjectsHeldTogetherGiveTheDenseRoadsObjectiveGradientAndHessian) {
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        ExpectSameAsDense(RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.3}, true, false, true), type);
        ExpectSameAsDense(RandomSlopesCrossed(5, {0.3, -0.04, 0.05, 0.02, 0.5}, true, false, true), type);
        ExpectSameAsDense(RandomSlopesCrossed(4, {0.6, 0.15, 0.01, 0.004, 0.3}, false, true, true), type);
        ExpectSameAsDense(RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.01, 0.004, 0.3}, true, true, true), type);
    }
    // Nothing of the order of every school's children is dense: the Schur complement holds the
    // schools' intercepts, the two fixed parameters and nu.
    const Case c = RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.3}, true, false, true);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
    m.acc->SetEliminationMinLevels(1);
    EXPECT_EQ(m.b.design->GetNSuperSubjects(), 4);
    ASSERT_TRUE(PassOfKind(*m.acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
    EXPECT_TRUE(m.acc->WasLastPassEliminated());
    EXPECT_GT(m.acc->GetEliminatedDenseOrder(), 0);
    EXPECT_LE(m.acc->GetEliminatedDenseOrder(), 4 + 2 + 1);
}

// The Hessian's second-order sums over the eliminated students, with and without a random slope
// of the lecturer, by the product with their cross products (a few ratings each: their cross products sparse) and by pairs of students (many ratings each: the
// cross products dense).
TEST(GLMMEliminatedPass, BothOrdersOfTheSecondOrderSumsGiveTheDenseRoadsHessian) {
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        for (const int design : {0, 1, 2, 3}) {
            // The lecturer's random slope (designs 2 and 3) puts blocks of two into the Schur
            // complement.
            const bool byPairs = design % 2 == 1;
            const bool slope = design >= 2;
            ExpectSameAsDenseByOrder(
                byPairs ? GeneratedCrossed(150, 20, 120, true, slope) : GeneratedCrossed(240, 5, 60, false, slope), type,
                byPairs);
        }
    }
}

void ExpectNearMatrix(const ReVero_820::IAkSymMatrix& a, const ReVero_820::IAkSymMatrix& b, double tol,
                      const std::string& what) {
    ASSERT_EQ(a.GetNRows(), b.GetNRows()) << what;
    double largest = 0.0;
    for (int i = 0; i < b.GetNRows(); ++i)
        largest = std::max(largest, std::fabs(b.GetElem(i, i)));
    for (int i = 0; i < b.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            ASSERT_NEAR(a.GetElem(i, j), b.GetElem(i, j), tol * largest) << what << " " << i << "," << j;
}

void ExpectNearRect(const ReVero_820::AkRectMatrix& a, const ReVero_820::AkRectMatrix& b, double tol,
                    const std::string& what) {
    ASSERT_EQ(a.GetNRows(), b.GetNRows()) << what;
    ASSERT_EQ(a.GetNCols(), b.GetNCols()) << what;
    double largest = 0.0;
    for (int i = 0; i < b.GetNRows(); ++i)
        for (int j = 0; j < b.GetNCols(); ++j)
            largest = std::max(largest, std::fabs(b.GetElem(i, j)));
    for (int i = 0; i < b.GetNRows(); ++i)
        for (int j = 0; j < b.GetNCols(); ++j)
            ASSERT_NEAR(a.GetElem(i, j), b.GetElem(i, j), tol * largest) << what << " " << i << "," << j;
}

// The random-effect predictions, beta and the post-estimation pass's blocks (C11, the first part
// of C22, the left factor of C21, Pearson, and the residual variance's Satterthwaite matrices)
// on both roads, after a log-likelihood pass at the same thetas.
void ExpectPostEstimationSameAsDense(const Case& base, C::ThetaEstType type) {
    Case c = base;
    c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    Model models[2];
    Linearization at[2];
    for (int road = 0; road < 2; ++road) {
        aktest::VectorRecordSource source(c.rows);
        Make(models[road], c.settings, source, c.nCats, type, c.thetas, c.fixedScale);
        models[road].acc->SetEliminationMinLevels(road == 0 ? INT_MAX : 1);
        Linearize(models[road], at[road]);
        GLMMAccumStats& acc = *models[road].acc;
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD)) << c.label;
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << c.label;
        EXPECT_EQ(acc.WasLastPassEliminated(), road == 1);
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
            << c.label << " status " << acc.GetStatus().GetErrorCode();
        EXPECT_EQ(acc.WasLastPassEliminated(), road == 1);
    }
    const GLMMAccumStats& dense = *models[0].acc;
    const GLMMAccumStats& elim = *models[1].acc;
    ASSERT_EQ(elim.GetGamma().size(), dense.GetGamma().size());
    double largest = 0.0;
    for (double g : dense.GetGamma())
        largest = std::max(largest, std::fabs(g));
    for (std::size_t i = 0; i < dense.GetGamma().size(); ++i)
        EXPECT_NEAR(elim.GetGamma()[i], dense.GetGamma()[i], 1e-10 * largest) << c.label << " gamma " << i;
    for (std::size_t i = 0; i < dense.GetBeta().size(); ++i)
        EXPECT_NEAR(elim.GetBeta()[i], dense.GetBeta()[i], 1e-10 * (1.0 + std::fabs(dense.GetBeta()[i])));
    ExpectNearMatrix(elim.GetPMatrix(), dense.GetPMatrix(), 1e-10, c.label + " C11");
    ExpectNearMatrix(*elim.GetC22FirstPart(), *dense.GetC22FirstPart(), 1e-10, c.label + " C22");
    ExpectNearRect(*elim.GetC21LeftPart(), *dense.GetC21LeftPart(), 1e-10, c.label + " C21");
    EXPECT_NEAR(elim.GetPearsonChiSquare(), dense.GetPearsonChiSquare(), 1e-10 * dense.GetPearsonChiSquare());
    // A fixed scale has no residual parameter, and no Satterthwaite matrices of one.
    if (c.fixedScale) {
        EXPECT_TRUE(elim.GetWZZDeriv4RParams().empty() || elim.GetWZZDeriv4RParams()[0].empty());
        return;
    }
    const std::size_t nG = c.thetas.size() - 1;
    ExpectNearMatrix(*elim.GetVecDerivC11()[nG], *dense.GetVecDerivC11()[nG], 1e-10, c.label + " dC11");
    // Each super-subject's block.
    ASSERT_EQ(elim.GetWZZDeriv4RParams().size(), dense.GetWZZDeriv4RParams().size()) << c.label;
    for (std::size_t s = 0; s < dense.GetWZZDeriv4RParams().size(); ++s) {
        const ReVero_820::AkSymMatrix& wzz = *elim.GetWZZDeriv4RParams()[s][0];
        const ReVero_820::AkSymMatrix& denseWzz = *dense.GetWZZDeriv4RParams()[s][0];
        const ReVero_820::AkRectMatrix& wzx = *elim.GetWZXDeriv4RParams()[s][0];
        const ReVero_820::AkRectMatrix& denseWzx = *dense.GetWZXDeriv4RParams()[s][0];
        const int q = wzz.GetNRows();
        ASSERT_EQ(q, denseWzz.GetNRows());
        ASSERT_EQ(wzx.GetNRows(), denseWzx.GetNRows());
        ASSERT_EQ(wzx.GetNCols(), denseWzx.GetNCols());
        // The random effects of a group whose block is 0 (C22's diagonal 0 there) have C22 and
        // C21 rows of 0, which the degrees of freedom weigh these matrices' rows by: the
        // eliminated equations leave their entries 0.
        std::vector<char> zero(static_cast<std::size_t>(q), 0);
        for (int i = 0; i < q; ++i) {
            const int at = static_cast<int>(s) * q + i;
            zero[static_cast<std::size_t>(i)] = dense.GetC22FirstPart()->GetElem(at, at) == 0.0 ? 1 : 0;
        }
        double scale = 0.0;
        for (int i = 0; i < q; ++i)
            scale = std::max(scale, std::fabs(denseWzz.GetElem(i, i)));
        for (int i = 0; i < q; ++i) {
            for (int j = 0; j <= i; ++j) {
                if (zero[static_cast<std::size_t>(i)] == 0 && zero[static_cast<std::size_t>(j)] == 0) {
                    ASSERT_NEAR(wzz.GetElem(i, j), denseWzz.GetElem(i, j), 1e-10 * scale)
                        << c.label << " WZZ of " << s << " " << i << "," << j;
                }
            }
            for (int j = 0; j < wzx.GetNCols() && zero[static_cast<std::size_t>(i)] == 0; ++j)
                ASSERT_NEAR(wzx.GetElem(i, j), denseWzx.GetElem(i, j), 1e-10 * (1.0 + std::fabs(denseWzx.GetElem(i, j))))
                    << c.label << " WZX of " << s << " " << i << "," << j;
        }
        // The block's quadratic form, as the degrees of freedom read it.
        std::vector<double> v(static_cast<std::size_t>(q));
        for (int i = 0; i < q; ++i)
            v[static_cast<std::size_t>(i)] =
                zero[static_cast<std::size_t>(i)] != 0 ? 0.0 : std::cos(1.0 + i + 3.0 * static_cast<double>(s));
        const double expected = dense.GetWZZDeriv4RParams()[s][0]->ComputeVSV(v);
        EXPECT_NEAR(elim.GetWZZDeriv4RParams()[s][0]->ComputeVSV(v), expected, 1e-10 * (1.0 + std::fabs(expected)))
            << c.label << " v'WZZv of " << s;
    }
    // C22's products over every super-subject at once.
    const int r = dense.GetC22FirstPart()->GetNRows();
    std::vector<double> v(static_cast<std::size_t>(r));
    for (int i = 0; i < r; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(0.7 * i + 0.2);
    std::vector<double> denseProduct;
    std::vector<double> elimProduct;
    ASSERT_TRUE(dense.GetC22FirstPart()->ComputeSV(v, denseProduct));
    ASSERT_TRUE(elim.GetC22FirstPart()->ComputeSV(v, elimProduct));
    ASSERT_EQ(elimProduct.size(), denseProduct.size());
    for (int i = 0; i < r; ++i)
        EXPECT_NEAR(elimProduct[static_cast<std::size_t>(i)], denseProduct[static_cast<std::size_t>(i)],
                    1e-10 * (1.0 + std::fabs(denseProduct[static_cast<std::size_t>(i)])))
            << c.label << " C22 v " << i;
}

// The egsingle records (four columns) with a frequency weight (column 4) and a regression
// weight (5).
Case Weighted(Case c) {
    c.label += ", weighted";
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        c.rows[r].push_back(1.0 + static_cast<double>(r % 3));
        c.rows[r].push_back(0.5 + 0.25 * static_cast<double>(r % 5));
    }
    EXPECT_TRUE(c.settings.SetFrequencyWeightVar(4));
    EXPECT_TRUE(c.settings.SetRegrWeightVar(5));
    return c;
}

// A group's variance on its bound (0, as a singular fit leaves it): the eliminated equations
// without the group and its own derivative pieces from its columns' cross products give the
// dense road's objective, gradient, both Hessians and post-estimation blocks, for a third crossed
// intercept, the school's intercept or the school's unstructured block at 0, crossed and
// nested, two groups at 0 at once, and the eliminated effect's own block at 0.
TEST(GLMMEliminatedPass, AGroupAtZeroGivesTheDenseRoadsPassesAndPostEstimation) {
    const std::vector<Case> cases = {
        ThreeCrossed({0.08, 0.25, 0.0, 1.4}),
        ThreeCrossed({0.0, 0.25, 0.0, 1.4}),
        // With fixed effects (an aliased factor level among them) and both kinds of weights.
        CrossedWithFixedEffects({0.0, 0.25, 1.4}, true, true),
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.0, 0.3}),
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.0, 0.0, 0.0, 0.3}, true, true),
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.0, 0.3}, true, false, true),
        RandomSlopesCrossed(4, {0.8, 0.2, 0.3, 0.0, 0.3}, true, false, false, C::COVAR_UNR),
        // The eliminated effect's own block at 0: another effect is eliminated instead.
        ThreeCrossed({0.08, 0.0, 0.05, 1.4}),
        RandomSlopesCrossed(4, {0.0, 0.0, 0.0, 0.15, 0.3}),
    };
    for (const Case& c : cases)
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
            ExpectSameAsDense(c, type);
            ExpectPostEstimationSameAsDense(c, type);
        }
}

// A block of the rest outside the positive definite blocks or singular, as an optimizer's step
// or a fit's end leaves it (the school's intercept and slope with a covariance beyond its
// variances, a correlation of exactly 1, the intercept's variance at 0 beside the slope's):
// both roads take V at the block G's tolerant factor leaves, of rank one (two for a block of
// three), the eliminated one through that factor's nonzero columns (or without the group where
// the factor leaves none).
// Crossed and nested, weighted or not: the objective, gradient, both Hessians, predictions and
// post-estimation blocks are the dense road's.
TEST(GLMMEliminatedPass, ABlockOfLowerRankGivesTheDenseRoadsPassesAndPostEstimation) {
    const Case weighted = Weighted(RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.03, 0.004, 0.3}, true, true));
    // A block of three of rank two: the school's intercept, year and year^2 (column 4) beside
    // its intercept of its own.
    Case three = RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.1, 0.02, 0.05, 0.01, 0.03, 0.01, 0.3}, true, false);
    three.label += ", the school's block of three";
    for (std::vector<double>& row : three.rows)
        row.push_back(row[1] * row[1]);
    {
        const std::vector<int> vars = {1, 4};
        EXPECT_GT(three.settings.AddCovariate(4), 0);
        GLMMRandomSpec school;
        school.AddEffect(Effect(vars, 0, {}));
        school.AddEffect(Effect(vars, 0, {}, {1}));
        school.AddEffect(Effect(vars, 0, {}, {4}));
        school.SetCovarianceType(C::COVAR_UN);
        school.AddSubjectVar(3);
        EXPECT_TRUE(three.settings.AddRandomSpec(school));
    }
    const std::vector<Case> cases = {
        weighted,
        three,
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.03, 0.004, 0.3}, true, true),
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.16, -0.02, 0.0025, 0.3}, true, true),
        RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.0, 0.0, 0.004, 0.3}, true, true),
        RandomSlopesCrossed(5, {0.6, 0.05, 0.02, 0.15, 0.03, 0.004, 0.3}, true, true, true),
        RandomSlopesCrossed(4, {0.6, 0.15, 0.03, 0.004, 0.3}, false, true),
        // A variance the factor takes as 0 (below its tolerance, 1e-12, beside a diagonal of 1)
        // that lies above the least pivot beside the residual variance: the group leaves V.
        ThreeCrossed({0.08, 0.25, 5e-13, 0.3}),
    };
    for (const Case& c : cases)
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
            ExpectSameAsDense(c, type);
            ExpectPostEstimationSameAsDense(c, type);
        }
}

// The eliminated effect's own block of lower rank (the child's intercept and slope outside the
// positive definite blocks, with a correlation of exactly 1, the intercept's variance at 0; a
// subject's block of three of rank two, its third or its second column set to 0): the
// passes take the child's columns in the basis of the block's factor and give the dense road's
// objective, gradient, both Hessians, predictions and post-estimation blocks, beside the
// school's intercept or its block of two, crossed and nested, weighted or not, the block also
// over linearly dependent columns.
TEST(GLMMEliminatedPass, TheEliminatedEffectsBlockOfLowerRankGivesTheDenseRoadsPasses) {
    const Case weighted = Weighted(RandomSlopesCrossed(4, {0.6, 0.2, 0.02, 0.15, 0.3}));
    // A subject's block of three, A A' of rank two: with A = (0.6 0; 0.2 0.5; 0.4 -0.3) the
    // factor's third pivot is 0, with A = (0.6 0; 0.3 0; 0.1 0.4) its second.
    Case lastOut = WideBlockCrossed(24, 5, 6, 2);
    lastOut.thetas = {0.36, 0.12, 0.29, 0.24, -0.07, 0.25, 0.3, 0.7};
    lastOut.label += ", of rank two, the third pivot 0";
    Case middleOut = WideBlockCrossed(24, 5, 6, 2);
    middleOut.thetas = {0.36, 0.18, 0.09, 0.06, 0.03, 0.17, 0.3, 0.7};
    middleOut.label += ", of rank two, the second pivot 0";
    // The subject's third column a combination of the first two (an intercept beside both levels
    // of a factor, say), the records' block of each subject singular.
    Case collinear = lastOut;
    for (std::vector<double>& row : collinear.rows)
        row[4] = 1.0 - 0.5 * row[3];
    collinear.label += ", its third column 1 - x / 2";
    const std::vector<Case> cases = {
        collinear,
        RandomSlopesCrossed(4, {0.6, 0.2, 0.02, 0.15, 0.3}),
        RandomSlopesCrossed(4, {0.64, 0.08, 0.01, 0.15, 0.3}),
        RandomSlopesCrossed(4, {0.0, 0.0, 0.02, 0.15, 0.3}),
        RandomSlopesCrossed(4, {0.6, 0.2, 0.02, 0.15, 0.03, 0.01, 0.3}, true, true),
        RandomSlopesCrossed(5, {0.6, 0.2, 0.02, 0.15, 0.3}, true, false, true),
        RandomSlopesCrossed(4, {0.8, 0.2, 1.0, 0.15, 0.3}, true, false, false, C::COVAR_UNR),
        weighted,
        lastOut,
        middleOut,
    };
    for (const Case& c : cases)
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
            ExpectSameAsDense(c, type);
            ExpectPostEstimationSameAsDense(c, type);
        }
}

TEST(GLMMEliminatedPass, PredictionsAndPostEstimationGiveTheDenseRoadsBlocks) {
    for (const Case& c : {CrossedWithFixedEffects({0.08, 0.25, 1.4}, false, false),
                          CrossedWithFixedEffects({0.5, 0.01, 0.9}, true, true),
                          RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.3}),
                          RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.01, 0.004, 0.3}, true, true),
                          ThreeCrossed({0.08, 0.25, 0.05, 1.4}),
                          RandomSlopesCrossed(4, {0.6, 0.05, 0.02, 0.15, 0.3}, true, false, true),
                          RandomSlopesCrossed(5, {0.6, 0.05, 0.02, 0.15, 0.01, 0.004, 0.3}, true, true, true)})
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) ExpectPostEstimationSameAsDense(c, type);
}

// A random effect of 100 levels or more is eliminated without being asked, and no pass forms a
// dense matrix beyond the other effect's levels, the fixed parameters and nu (60 + 1 + 1), where
// the dense road's mixed-model matrix has the order 2 (240 + 60) + 1 + 1.
TEST(GLMMEliminatedPass, ALargeEffectIsEliminatedAndNoMatrixOfAllLevelsIsFormed) {
    const Case c = GeneratedCrossed(240, 5, 60);
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, type, c.thetas);
        GLMMAccumStats& acc = *m.acc;
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        EXPECT_TRUE(acc.WasLastPassEliminated());
        EXPECT_LE(acc.GetEliminatedDenseOrder(), 62);
        EXPECT_GT(acc.GetEliminatedDenseOrder(), 0);
        const double objective = acc.GetObjective();
        ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON));
        EXPECT_TRUE(acc.WasLastPassEliminated());
        EXPECT_LE(acc.GetEliminatedDenseOrder(), 62);
        // The same objective on the dense road.
        aktest::VectorRecordSource denseSource(c.rows);
        Model dense;
        Make(dense, c.settings, denseSource, c.nCats, type, c.thetas);
        dense.acc->SetEliminationMinLevels(INT_MAX);
        ASSERT_TRUE(PassOfKind(*dense.acc, c.rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        EXPECT_FALSE(dense.acc->WasLastPassEliminated());
        EXPECT_EQ(dense.acc->GetEliminatedDenseOrder(), 0);
        EXPECT_NEAR(objective, dense.acc->GetObjective(), 1e-11 * std::fabs(objective));
    }
}

// Passes of one model over other records at the same thetas factor their own sums: a record's
// response changed, or its student's rating moved to another lecturer (the same count of
// records and entries), gives the objective of a model that saw only those records, and the
// first records again give the first objective.
TEST(GLMMEliminatedPass, APassOverOtherRecordsDoesNotReuseTheFactor) {
    const Case c = GeneratedCrossed(240, 5, 60);
    std::vector<std::vector<double>> response = c.rows;
    response[37][0] += 0.25;
    std::vector<std::vector<double>> lecturer = c.rows;
    lecturer[512][2] = static_cast<double>((static_cast<int>(lecturer[512][2]) + 1) % 60);
    for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, type, c.thetas);
        m.acc->SetEliminationMinLevels(1);
        const double first = Objective(m, c.rows);
        for (const std::vector<std::vector<double>>* rows : {&response, &lecturer}) {
            aktest::VectorRecordSource otherSource(*rows);
            Model other;
            Make(other, c.settings, otherSource, c.nCats, type, c.thetas);
            other.acc->SetEliminationMinLevels(1);
            const double expected = Objective(other, *rows);
            EXPECT_NE(expected, first);
            EXPECT_EQ(Objective(m, *rows), expected);
            EXPECT_TRUE(m.acc->WasLastPassEliminated());
            EXPECT_EQ(Objective(m, c.rows), first);
        }
    }
}

// The eliminated passes hold each record's entries of the eliminated rows once (three entries of
// 16 bytes a record here: the student's row at the lecturer, the intercept and the response):
// the peak heap of a log-likelihood and a derivative pass, then both again at the same thetas
// (the factor and its parts reused), grows by under 160 bytes a record from 4,000 to 8,000
// records. A copy of the entries kept to tell the next pass's sums, and another to sort them,
// took 96 bytes a record more.
// The derivative pass after the log-likelihood pass at the same thetas carries that pass's factor
// of the random part on over the kept fixed columns (the factor's aliased level dropped) instead
// of factoring the random part again; the log-likelihood pass the derivative pass makes first
// finds the same sums and keeps its factor too. The pieces equal the dense road's on these
// designs (CrossedInterceptsGiveTheDenseRoadsObjectiveGradientAndHessian).
TEST(GLMMEliminatedPass, TheDerivativePassCarriesTheLogLikelihoodPasssFactorOn) {
    for (const bool weights : {false, true}) {
        const Case c = CrossedWithFixedEffects({0.08, 0.25, 1.4}, weights, weights);
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
        m.acc->SetEliminationMinLevels(1);
        Objective(m, c.rows);
        ASSERT_TRUE(m.acc->WasLastPassEliminated());
        EXPECT_EQ(m.acc->GetEliminatedLeadingFactorings(), 1);
        ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_FISHER_SCORING));
        ASSERT_TRUE(m.acc->WasLastPassEliminated());
        EXPECT_EQ(m.acc->GetEliminatedLeadingFactorings(), 1);
    }
}

TEST(GLMMEliminatedPass, ThePassesHoldTheRecordsEntriesOnce) {
    long long peak[2] = {0, 0};
    const int students[2] = {800, 1600};
    for (int t = 0; t < 2; ++t) {
        const Case c = GeneratedCrossed(students[t], 5, 20);
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
        m.acc->SetEliminationMinLevels(1);
        AllocationCounting::ArmedCounter counter;
        for (int round = 0; round < 2; ++round) {
            Objective(m, c.rows);
            ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON));
            ASSERT_TRUE(m.acc->WasLastPassEliminated());
        }
        peak[t] = counter.PeakLiveBytes();
    }
    const double perRecord = static_cast<double>(peak[1] - peak[0]) / 4000.0;
    EXPECT_LT(perRecord, 160.0) << "peaks " << peak[0] << " and " << peak[1];
}

// The crossed InstEval records (optionally with the fixed effects, frequency and regression
// weights of CrossedWithFixedEffects) as a generalized target: binomial with the logit link, a
// rating above 3 the event, or Poisson with the log link counting the rating's steps above 1.
// The scale fixed at 1 (R = W^-1, the thetas the two variances) or estimated (R = phi W^-1, a
// third theta).
Case GeneralizedCrossed(AkConst::DistType dist, bool fixedScale, bool fixedEffects, bool weights,
                        const std::vector<double>& thetas) {
    Case c = fixedEffects ? CrossedWithFixedEffects(thetas, weights, weights) : Crossed(thetas);
    const bool binomial = dist == AkConst::DIST_BINOMIAL;
    for (std::vector<double>& row : c.rows)
        row[0] = binomial ? (row[0] > 3.0 ? 1.0 : 0.0) : row[0] - 1.0;
    c.settings.SetDistType(dist);
    c.settings.SetLinkType(binomial ? AkConst::LINK_LOGIT : AkConst::LINK_LOG);
    if (fixedScale) {
        c.settings.SetScaleType(GZLConst_800::SCALE_FIXED);
        EXPECT_TRUE(c.settings.SetScaleValue(1.0));
    }
    c.fixedScale = fixedScale;
    if (binomial)
        c.nCats[0] = 2;
    c.label = std::string(binomial ? "binomial " : "Poisson ") + (fixedScale ? "fixed scale, " : "estimated scale, ") +
              c.label + (weights ? ", weighted" : "");
    return c;
}

// A binomial and a Poisson target on crossed random intercepts, linearized by the adapter: the
// working responses and weights enter the eliminated equations as a weighted linear model's, and
// the pass gives the dense road's objective, gradient and both Hessians, restricted or not, with
// the scale fixed (no residual parameter: G's derivative pieces alone) or estimated.
TEST(GLMMEliminatedPass, GeneralizedCrossedTargetsGiveTheDenseRoadsObjectiveGradientAndHessian) {
    for (AkConst::DistType dist : {AkConst::DIST_BINOMIAL, AkConst::DIST_POISSON})
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
            ExpectSameAsDense(GeneralizedCrossed(dist, true, false, false, {0.3, 0.6}), type);
            ExpectSameAsDense(GeneralizedCrossed(dist, true, true, true, {0.02, 0.9}), type);
            ExpectSameAsDense(GeneralizedCrossed(dist, false, true, false, {0.3, 0.6, 1.2}), type);
            ExpectSameAsDense(GeneralizedCrossed(dist, false, true, true, {0.5, 0.01, 0.8}), type);
        }
}

// The random-effect predictions the outer loop linearizes at next, beta and the post-estimation
// blocks of the generalized targets on both roads.
TEST(GLMMEliminatedPass, GeneralizedCrossedTargetsGiveTheDenseRoadsPredictionsAndPostEstimation) {
    for (AkConst::DistType dist : {AkConst::DIST_BINOMIAL, AkConst::DIST_POISSON})
        for (C::ThetaEstType type : {C::THETA_REPL, C::THETA_PL}) {
            ExpectPostEstimationSameAsDense(GeneralizedCrossed(dist, true, true, true, {0.3, 0.6}), type);
            ExpectPostEstimationSameAsDense(GeneralizedCrossed(dist, false, true, false, {0.3, 0.6, 1.2}), type);
        }
}

// A whole PQL fit of a crossed binomial target, the scale fixed at 1, and of a crossed Poisson
// target with its scale estimated, through the model builder on each road (the eliminated one
// taken at 100 levels or more by default, here at every size): the same outer iterations, and the
// same thetas, fixed effects, random-effect predictions, standard errors and Satterthwaite df.
// A whole fit of the case through the model builder on each road (the eliminated one taken at
// 100 levels or more by default, here at every size), both loops carried on to their fixed point
// so that the stopping rules leave no difference of their own (the roads' passes differ by
// roundings): the same thetas, fixed effects, random-effect predictions, standard errors and
// Satterthwaite df.
void ExpectWholeFitSameOnBothRoads(Case c, std::size_t nTheta, bool fixedScale) {
    c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    ASSERT_TRUE(c.settings.SetTolOuterLoop(1e-10));
    ASSERT_TRUE(c.settings.SetParamEstConCriterion(1e-10));
    ASSERT_TRUE(c.settings.SetMaxOuterIter(100));
    buildertest::Fit fits[2];
    for (int road = 0; road < 2; ++road) {
        const int kept = GLMMAccumStats::GetDefaultEliminationMinLevels();
        GLMMAccumStats::SetDefaultEliminationMinLevels(road == 0 ? INT_MAX : 1);
        buildertest::RunFit(fits[road], c.settings, c.rows, c.nCats);
        GLMMAccumStats::SetDefaultEliminationMinLevels(kept);
        ASSERT_TRUE(fits[road].status.IsOK()) << c.label << " road " << road << " status "
                                              << fits[road].status.GetErrorCode();
        EXPECT_EQ(fits[road].builder->GetAccumStats()->WasLastPassEliminated(), road == 1) << c.label;
        EXPECT_EQ(fits[road].builder->IsFixedScale(), fixedScale);
    }
    const AkGLMM_800::GLMMModelBuilder& dense = *fits[0].builder;
    const AkGLMM_800::GLMMModelBuilder& elim = *fits[1].builder;
    EXPECT_NEAR(elim.GetAccumStats()->GetObjective(), dense.GetAccumStats()->GetObjective(),
                1e-9 * std::fabs(dense.GetAccumStats()->GetObjective()))
        << c.label;
    const auto expectNear = [&](const std::vector<double>& a, const std::vector<double>& b, double tol,
                                const char* what) {
        ASSERT_EQ(a.size(), b.size()) << c.label << " " << what;
        double largest = 0.0;
        for (double v : b)
            largest = std::max(largest, std::fabs(v));
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], tol * largest) << c.label << " " << what << " " << i;
    };
    ASSERT_EQ(elim.GetTheta().size(), nTheta);
    expectNear(elim.GetTheta(), dense.GetTheta(), 1e-7, "theta");
    expectNear(elim.GetBeta(), dense.GetBeta(), 1e-7, "beta");
    expectNear(elim.GetGamma(), dense.GetGamma(), 1e-7, "gamma");
    std::vector<double> errors[2];
    std::vector<double> dfs[2];
    for (int road = 0; road < 2; ++road) {
        const AkGLMM_800::GLMMInference* inference = fits[road].builder->GetInference();
        ASSERT_NE(inference, nullptr);
        for (const ReVero_820::AkRegrParameterStats& stats : inference->GetBetaParamStats())
            errors[road].push_back(stats.redundant ? 0.0 : stats.stdError);
        const ReVero_820::AkModelTestStats* tests = inference->GetTypeIIITestStats();
        ASSERT_NE(tests, nullptr);
        for (int i = 0; i < tests->GetNTests(); ++i) {
            ASSERT_NE(tests->GetTestStats(i), nullptr);
            dfs[road].push_back(tests->GetTestStats(i)->GetDF2());
        }
    }
    expectNear(errors[1], errors[0], 1e-7, "standard errors");
    ASSERT_EQ(dfs[1].size(), dfs[0].size());
    for (std::size_t i = 0; i < dfs[0].size(); ++i)
        EXPECT_NEAR(dfs[1][i], dfs[0][i], 1e-6 * dfs[0][i]) << c.label << " df " << i;
}

// A whole PQL fit of a crossed binomial target, the scale fixed at 1, and of a crossed Poisson
// target with its scale estimated.
TEST(GLMMEliminatedPass, GeneralizedCrossedFitsGiveTheDenseRoadsEstimates) {
    for (const bool binomial : {true, false}) {
        Case c = GeneralizedCrossed(binomial ? AkConst::DIST_BINOMIAL : AkConst::DIST_POISSON, binomial, true, false, {});
        c.settings.SetThetaEstType(C::THETA_PL);
        ExpectWholeFitSameOnBothRoads(c, binomial ? 2u : 3u, binomial);
    }
}

// A whole REML fit with the child's block by standard deviations and a correlation (UNR), V not
// linear in the thetas: the Satterthwaite df take the residual variance's part from its own
// cross products, as on the dense road.
TEST(GLMMEliminatedPass, AStructureNotLinearInItsParametersFitsAsOnTheDenseRoad) {
    Case c = RandomSlopesCrossed(3, {0.8, 0.2, 0.3, 0.15, 0.3}, true, false, false, C::COVAR_UNR);
    c.settings.SetThetaEstType(C::THETA_REPL);
    ExpectWholeFitSameOnBothRoads(c, 5u, false);
}

}  // namespace glmm_eliminated_pass_test
