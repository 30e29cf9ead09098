// Parameter bounds, step control, the linear constraints and the Hessian inverse of the
// accumulated statistics, over two small models whose thetas cover every kind and bound type:
//
//   model G: random UN (intercept, x)  theta 0 var, 1 cov (free), 2 var
//            random CSR (intercept, x) theta 3 var, 4 correlation
//            random CS (intercept, x)  theta 5 var, 6 covariance (sum with theta 5 >= 0)
//            residual CSR over t       theta 7 var, 8 correlation            (nG = 7)
//   model R: random UN over t (3 x 3)  thetas 0..5, variances at 0, 2, 5
//            residual CS over t        theta 6 var, 7 covariance (sum with theta 6 >= 0) (nG = 6)

#include "AccumStatsFixture.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkBitSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace glmm_accum_stats_bounds_test {

using namespace accumtest;
namespace C = GLMMConst_800;
using Bound = AkConst::AkSingleParamBoundType;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
using ReVero_820::AkLsqStatus::kBadRequest;

// Variables: 0 y, 1 x, 2 subject, 3 measure t (3 levels), 4 w.
std::vector<std::vector<double>> Rows(int nSubjects) {
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < nSubjects; ++s)
        for (int t = 0; t < 3; ++t)
            rows.push_back({5.0 + t + std::cos(s + 0.7 * t), t + 0.2 * s, double(s), double(t), 1.0});
    return rows;
}

enum class Kind { G, R };

GLMMRandomSpec RandomBlock(const std::vector<int>& vars, C::CovarType type, bool overT) {
    GLMMRandomSpec block;
    if (overT) {
        block.AddEffect(Effect(vars, 1, {3}));
    } else {
        block.AddEffect(AkModelEffect());
        block.AddEffect(Effect(vars, 1, {}, {1}));
    }
    block.AddSubjectVar(2);
    block.SetCovarianceType(type);
    return block;
}

GLMMSettings Settings(Kind kind) {
    const std::vector<int> vars = {3, 1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(3, 3), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {1})));
    if (kind == Kind::G) {
        EXPECT_TRUE(s.AddRandomSpec(RandomBlock(vars, C::COVAR_UN, false)));
        EXPECT_TRUE(s.AddRandomSpec(RandomBlock(vars, C::COVAR_CSR, false)));
        EXPECT_TRUE(s.AddRandomSpec(RandomBlock(vars, C::COVAR_CS, false)));
    } else {
        EXPECT_TRUE(s.AddRandomSpec(RandomBlock(vars, C::COVAR_UN, true)));
    }
    GLMMRandomSpec r;
    r.AddEffect(Effect(vars, 1, {3}));
    r.AddSubjectVar(2);
    r.SetCovarianceType(kind == Kind::G ? C::COVAR_CSR : C::COVAR_CS);
    EXPECT_TRUE(s.SetRepeated(r));
    return s;
}

// Admissible starting thetas of each model.
std::vector<double> StartThetas(Kind kind) {
    if (kind == Kind::G) return {1.0, 0.2, 0.8, 0.6, 0.3, 0.5, 0.4, 1.2, 0.25};
    return {1.0, 0.1, 1.0, 0.1, 0.1, 1.0, 0.7, 0.3};
}

void MakeModel(Model& m, Kind kind) {
    aktest::VectorRecordSource source(Rows(4));
    Make(m, Settings(kind), source, {{2, 4}, {3, 3}}, C::THETA_REPL, StartThetas(kind));
    ASSERT_TRUE(m.acc->GetStatus().IsOK());
}

TEST(GLMMAccumStatsBounds, TheModelsHaveTheThetaKindsTheTableReliesOn) {
    Model g, r;
    MakeModel(g, Kind::G);
    MakeModel(r, Kind::R);
    using CT = C::ConstrType4CovParams;
    EXPECT_EQ(g.acc->GetConstrTypes(),
              (std::vector<CT>{C::CONSTR_NONNEGATIVE, C::CONSTR_NONE, C::CONSTR_NONNEGATIVE, C::CONSTR_NONNEGATIVE,
                               C::CONSTR_CORRELATION, C::CONSTR_NONNEGATIVE, C::CONSTR_SUM_WITH_PREVIOUS,
                               C::CONSTR_NONNEGATIVE, C::CONSTR_CORRELATION}));
    // A correlation has a lower and an upper constraint, in a row.
    EXPECT_EQ(g.acc->GetConstrList(), (std::vector<int>{0, 2, 3, 4, 4, 5, 6, 7, 8, 8}));
    EXPECT_EQ(g.acc->GetNumOfConstr(), 10);
    EXPECT_EQ(g.acc->GetBoundStepFractions(),
              (std::vector<double>{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.95, 0.95}));
    EXPECT_EQ(r.acc->GetConstrList(), (std::vector<int>{0, 2, 5, 6, 7}));
    EXPECT_EQ(r.acc->GetNumOfConstr(), 5);
    EXPECT_EQ(r.acc->GetBoundStepFractions(),
              (std::vector<double>{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.95, 0.95}));
}

// ---- the table ----

enum class Op {
    Classify,   // CheckSingleParamBoundType: expected = indicator of theta `index`
    Direction,  // classify, then ComputeSearchDirBound: expected = component `index`
    Zone,       // AdjustEstParamsInZone: expected = theta `index`
    Step,       // ComputeMaxStepLen with the atBound bits: expected = maxStep
    Constraint  // GetConstrCoeffs(index): expected = rhs, coeffs the non-zero coefficients
};

using Entries = std::vector<std::pair<int, double>>;

struct BoundCase {
    const char* name;
    Kind model;
    Op op;
    Entries theta;      // thetas changed from the start values
    Entries direction;  // non-zero direction components
    std::vector<int> atBound;
    int index;
    double expected;
    Entries coeffs;
    bool ok = true;
};

// Expected values are the rules worked by hand: indicator 1 lower, 2 upper, 3 free; a G
// parameter steps the whole way to its bound, an R parameter 95%; R parameters stay 1e-7 inside.
const std::vector<BoundCase>& Cases() {
    static const std::vector<BoundCase> cases = {
        // classification
        {"variance 1e-7 moving down by 0.01 (1e-7/0.01 < 0.001)", Kind::G, Op::Classify, {{0, 1e-7}}, {{0, -0.01}},
         {}, 0, 1, {}},
        {"variance 1e-7 moving down by 1e-13 (not below -tol)", Kind::G, Op::Classify, {{0, 1e-7}},
         {{0, -1e-13}}, {}, 0, 3, {}},
        {"variance 0.5 moving down by 0.01", Kind::G, Op::Classify, {{0, 0.5}}, {{0, -0.01}}, {}, 0, 3, {}},
        {"variance 0 moving up", Kind::G, Op::Classify, {{0, 0.0}}, {{0, 0.1}}, {}, 0, 3, {}},
        {"R variance 5e-7 moving down a little (absolute closeness)", Kind::G, Op::Classify, {{7, 5e-7}},
         {{7, -1e-9}}, {}, 7, 1, {}},
        {"UN covariance is never on a bound", Kind::G, Op::Classify, {{1, 0.0}}, {{1, -5.0}}, {}, 1, 3, {}},
        {"correlation 0.9995 up by 0.4 (0.00125)", Kind::G, Op::Classify, {{4, 0.9995}}, {{4, 0.4}}, {}, 4, 3, {}},
        {"correlation 0.9995 up by 0.6 (0.00083)", Kind::G, Op::Classify, {{4, 0.9995}}, {{4, 0.6}}, {}, 4, 2, {}},
        {"correlation 0.9999995 moving down", Kind::G, Op::Classify, {{4, 0.9999995}}, {{4, -0.1}}, {}, 4, 3, {}},
        {"correlation -0.9999995 moving down", Kind::G, Op::Classify, {{4, -0.9999995}}, {{4, -1e-3}}, {}, 4, 1,
         {}},
        {"correlation -0.9999995 moving up", Kind::G, Op::Classify, {{4, -0.9999995}}, {{4, 1e-3}}, {}, 4, 3, {}},
        {"R correlation -0.9995 down by 0.6", Kind::G, Op::Classify, {{8, -0.9995}}, {{8, -0.6}}, {}, 8, 1, {}},
        {"sum 1e-7 with both moving down", Kind::G, Op::Classify, {{5, 0.5}, {6, -0.4999999}}, {{6, -0.01}}, {},
         6, 1, {}},
        {"sum 1e-7 with the predecessor rising faster", Kind::G, Op::Classify, {{5, 0.5}, {6, -0.4999999}},
         {{5, 0.02}, {6, -0.01}}, {}, 6, 3, {}},
        {"sum 0.9 moving down", Kind::G, Op::Classify, {}, {{6, -0.01}}, {}, 6, 3, {}},
        {"R sum 1e-7 moving down", Kind::R, Op::Classify, {{6, 0.3}, {7, -0.2999999}}, {{6, -1.0}}, {}, 7, 1,
         {}},
        // search direction of the held thetas
        {"G variance 0.2 held: the step lands on 0", Kind::G, Op::Direction, {{0, 0.2}}, {{0, -500.0}}, {}, 0,
         -0.2, {}},
        {"R variance 0.2 held: the step lands on 0.01", Kind::G, Op::Direction, {{7, 0.2}}, {{7, -500.0}}, {}, 7,
         -0.19, {}},
        {"free variance keeps its component", Kind::G, Op::Direction, {}, {{0, -0.3}}, {}, 0, -0.3, {}},
        {"G correlation at its upper bound", Kind::G, Op::Direction, {{4, 0.9995}}, {{4, 0.6}}, {}, 4, 0.0005, {}},
        {"R correlation at its lower bound", Kind::G, Op::Direction, {{8, -0.9995}}, {{8, -0.6}}, {}, 8,
         -0.0005 * 0.95, {}},
        {"G sum held", Kind::G, Op::Direction, {{5, 0.5}, {6, -0.4999}}, {{6, -1.0}}, {}, 6, -1e-4, {}},
        {"R sum held", Kind::R, Op::Direction, {{6, 0.3}, {7, -0.2999}}, {{7, -1.0}}, {}, 7, -0.95e-4, {}},
        // zones
        {"R correlation 1.2", Kind::G, Op::Zone, {{8, 1.2}}, {}, {}, 8, 0.9999999, {}},
        {"R correlation -1.5", Kind::G, Op::Zone, {{8, -1.5}}, {}, {}, 8, -0.9999999, {}},
        {"G correlation 1.2", Kind::G, Op::Zone, {{4, 1.2}}, {}, {}, 4, 1.0, {}},
        {"G correlation -3", Kind::G, Op::Zone, {{4, -3.0}}, {}, {}, 4, -1.0, {}},
        {"G correlation 0.5 untouched", Kind::G, Op::Zone, {{4, 0.5}}, {}, {}, 4, 0.5, {}},
        {"R variance -3", Kind::G, Op::Zone, {{7, -3.0}}, {}, {}, 7, 1e-7, {}},
        {"R variance 5e-8", Kind::G, Op::Zone, {{7, 5e-8}}, {}, {}, 7, 1e-7, {}},
        {"G variance -3", Kind::G, Op::Zone, {{0, -3.0}}, {}, {}, 0, 0.0, {}},
        {"G variance 5e-8 untouched", Kind::G, Op::Zone, {{0, 5e-8}}, {}, {}, 0, 5e-8, {}},
        {"UN covariance -5 untouched", Kind::G, Op::Zone, {{1, -5.0}}, {}, {}, 1, -5.0, {}},
        {"G sum -0.2 raised to 0", Kind::G, Op::Zone, {{5, 0.5}, {6, -0.7}}, {}, {}, 6, -0.5, {}},
        {"R sum -0.2 raised to 1e-7", Kind::R, Op::Zone, {{6, 0.3}, {7, -0.5}}, {}, {}, 7, 1e-7 - 0.3, {}},
        // step lengths
        {"nothing limits the step", Kind::G, Op::Step, {}, {{0, 1.0}, {4, -1e-13}, {8, 1e-13}}, {}, -1, 4000.0,
         {}},
        {"every component points into the region", Kind::G, Op::Step, {},
         {{0, 1.0}, {2, 0.5}, {4, -1e-4}, {6, 0.1}, {7, 2.0}, {8, 1e-4}}, {}, -1, 4000.0, {}},
        {"correlation -0.5 moving down by 0.1", Kind::G, Op::Step, {{4, -0.5}}, {{4, -0.1}}, {}, -1, 5.0, {}},
        {"correlation 0.5 moving up by 0.25", Kind::G, Op::Step, {{4, 0.5}}, {{4, 0.25}}, {}, -1, 2.0, {}},
        {"variance 0.3 moving down by 0.1", Kind::G, Op::Step, {{0, 0.3}}, {{0, -0.1}}, {}, -1, 3.0, {}},
        {"the smallest limit wins", Kind::G, Op::Step, {{0, 0.3}, {4, -0.5}}, {{0, -0.1}, {4, -0.1}}, {}, -1, 3.0,
         {}},
        {"a theta held on its bound does not limit", Kind::G, Op::Step, {{0, 0.3}, {4, -0.5}},
         {{0, -0.1}, {4, -0.1}}, {0}, -1, 5.0, {}},
        {"sum 0.2 falling by 0.1", Kind::G, Op::Step, {{5, 0.5}, {6, -0.3}}, {{6, -0.1}}, {}, -1, 2.0, {}},
        {"sum falling through both thetas", Kind::G, Op::Step, {{5, 0.5}, {6, -0.3}}, {{5, -0.15}, {6, 0.05}}, {},
         -1, 2.0, {}},
        {"UN covariance falling fast", Kind::G, Op::Step, {}, {{1, -100.0}}, {}, -1, 4000.0, {}},
        {"R variance moving down", Kind::R, Op::Step, {{6, 0.6}}, {{6, -0.2}}, {}, -1, 3.0, {}},
        // constraint pairs coeffs' theta + rhs >= 0
        {"G variance", Kind::G, Op::Constraint, {}, {}, {}, 0, 0.0, {{0, 1.0}}},
        {"G correlation, lower", Kind::G, Op::Constraint, {}, {}, {}, 3, 1.0, {{4, 1.0}}},
        {"G correlation, upper", Kind::G, Op::Constraint, {}, {}, {}, 4, 1.0, {{4, -1.0}}},
        {"G sum with the preceding theta", Kind::G, Op::Constraint, {}, {}, {}, 6, 0.0, {{5, 1.0}, {6, 1.0}}},
        {"R variance kept 1e-7 inside", Kind::G, Op::Constraint, {}, {}, {}, 7, -1e-7, {{7, 1.0}}},
        {"R correlation, lower, kept inside", Kind::G, Op::Constraint, {}, {}, {}, 8, 0.9999999, {{8, 1.0}}},
        {"R correlation, upper, kept inside", Kind::G, Op::Constraint, {}, {}, {}, 9, 0.9999999, {{8, -1.0}}},
        // Model R has 5 constraints: its R thetas 6 and 7 are not below that count and keep the
        // bounds themselves.
        {"R variance whose index reaches the constraint count", Kind::R, Op::Constraint, {}, {}, {}, 3, 0.0,
         {{6, 1.0}}},
        {"R sum whose index reaches the constraint count", Kind::R, Op::Constraint, {}, {}, {}, 4, 0.0,
         {{6, 1.0}, {7, 1.0}}},
        {"index past the last constraint", Kind::G, Op::Constraint, {}, {}, {}, 10, 0.0, {}, false},
        {"negative index", Kind::G, Op::Constraint, {}, {}, {}, -1, 0.0, {}, false},
    };
    return cases;
}

class GLMMAccumStatsBoundTable : public ::testing::TestWithParam<BoundCase> {};

TEST_P(GLMMAccumStatsBoundTable, Case) {
    const BoundCase& c = GetParam();
    Model m;
    MakeModel(m, c.model);
    GLMMAccumStats& acc = *m.acc;
    const std::size_t n = m.thetas.size();
    for (const auto& e : c.theta) m.thetas[static_cast<std::size_t>(e.first)] = e.second;
    std::vector<double> direction(n, 0.0);
    for (const auto& e : c.direction) direction[static_cast<std::size_t>(e.first)] = e.second;
    const std::vector<double> before = m.thetas;
    // Each case's expected value is exact or a short sum of decimals: 1e-15 relative covers it.
    const double tol = 1e-15 * std::max(1.0, std::fabs(c.expected));

    switch (c.op) {
    case Op::Classify: {
        std::vector<Bound> types(n, static_cast<Bound>(-1));
        ASSERT_TRUE(acc.CheckSingleParamBoundType(types, direction));
        EXPECT_EQ(static_cast<int>(types[static_cast<std::size_t>(c.index)]), static_cast<int>(c.expected));
        // Every theta of these models has a known kind, so none stays unclassified.
        for (std::size_t i = 0; i < n; ++i) EXPECT_NE(static_cast<int>(types[i]), 0) << i;
        break;
    }
    case Op::Direction: {
        std::vector<Bound> types(n);
        ASSERT_TRUE(acc.CheckSingleParamBoundType(types, direction));
        std::vector<double> replaced = direction;
        ASSERT_TRUE(acc.ComputeSearchDirBound(types, replaced));
        EXPECT_NEAR(replaced[static_cast<std::size_t>(c.index)], c.expected, tol);
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<int>(i) != c.index) {
                EXPECT_EQ(replaced[i], direction[i]) << i;
            }
        break;
    }
    case Op::Zone:
        acc.AdjustEstParamsInZone();
        EXPECT_NEAR(m.thetas[static_cast<std::size_t>(c.index)], c.expected, tol);
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<int>(i) != c.index) {
                EXPECT_EQ(m.thetas[i], before[i]) << i;
            }
        break;
    case Op::Step: {
        AkBitSet atBound(static_cast<int>(n));
        for (int i : c.atBound) atBound.Set(i, true);
        double maxStep = -1.0;
        ASSERT_TRUE(acc.ComputeMaxStepLen(direction, atBound, maxStep));
        EXPECT_NEAR(maxStep, c.expected, 1e-12 * c.expected);
        break;
    }
    case Op::Constraint: {
        std::vector<double> coeffs(3, 7.0);
        double rhs = -99.0;
        EXPECT_EQ(acc.GetConstrCoeffs(c.index, coeffs, rhs), c.ok);
        std::vector<double> expected(n, 0.0);
        for (const auto& e : c.coeffs) expected[static_cast<std::size_t>(e.first)] = e.second;
        EXPECT_EQ(coeffs, expected);
        if (c.ok) {
            EXPECT_EQ(rhs, c.expected);
        }
        break;
    }
    }
    if (c.op != Op::Zone) {
        EXPECT_EQ(m.thetas, before);
    }
    EXPECT_TRUE(acc.GetStatus().IsOK());
}

std::string CaseName(const ::testing::TestParamInfo<BoundCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GLMMAccumStatsBoundTable, ::testing::ValuesIn(Cases()), CaseName);

// ---- the optimizer's sequence ----

// Classify, replace the held components, move the held thetas: a G variance lands exactly on 0,
// an R variance 95% of the way (at 5% of its old value), a G correlation on 1; the free thetas
// do not move.
TEST(GLMMAccumStatsBounds, HeldThetasMoveOntoOrTowardsTheirBounds) {
    Model m;
    MakeModel(m, Kind::G);
    GLMMAccumStats& acc = *m.acc;
    m.thetas[0] = 0.2;
    m.thetas[4] = 0.9995;
    m.thetas[7] = 0.2;
    std::vector<double> direction = {-500.0, 0.3, -0.1, 0.2, 0.6, 0.1, 0.1, -500.0, 0.1};
    const std::vector<double> before = m.thetas;
    std::vector<Bound> types(9);
    ASSERT_TRUE(acc.CheckSingleParamBoundType(types, direction));
    ASSERT_TRUE(acc.ComputeSearchDirBound(types, direction));
    AkBitSet held(9);
    for (int i = 0; i < 9; ++i) {
        const Bound type = types[static_cast<std::size_t>(i)];
        held.Set(i, type == AkConst::BOUND_LOWER || type == AkConst::BOUND_UPPER);
    }
    EXPECT_EQ(held.InSet(), 3);
    ASSERT_TRUE(acc.ModifyEstParamsBound(direction, held));
    EXPECT_EQ(m.thetas[0], 0.0);
    EXPECT_EQ(m.thetas[4], 1.0);
    EXPECT_NEAR(m.thetas[7], 0.01, 1e-15);
    for (std::size_t i : {1, 2, 3, 5, 6, 8}) EXPECT_EQ(m.thetas[i], before[i]) << i;
    // The free ones then take at most the step that keeps them admissible.
    double maxStep = 0.0;
    ASSERT_TRUE(acc.ComputeMaxStepLen(direction, held, maxStep));
    // theta 2 could fall for 0.8 / 0.1 = 8 steps, correlation theta 8 rise for (1 - 0.25) / 0.1.
    EXPECT_NEAR(maxStep, 7.5, 1e-12);
}

TEST(GLMMAccumStatsBounds, WrongSizesAreError303) {
    Model m;
    MakeModel(m, Kind::G);
    GLMMAccumStats& acc = *m.acc;
    const std::vector<double> before = m.thetas;
    std::vector<Bound> types(9);
    std::vector<Bound> shortTypes(8);
    std::vector<double> direction(9, 0.1);
    std::vector<double> shortDirection(8, 0.1);
    AkBitSet bits(9), shortBits(8);
    double maxStep = -1.0;
    struct Call {
        const char* name;
        bool result;
    };
    const std::vector<Call> calls = {
        {"classify, short direction", acc.CheckSingleParamBoundType(types, shortDirection)},
        {"classify, short types", acc.CheckSingleParamBoundType(shortTypes, direction)},
        {"replace, short direction", acc.ComputeSearchDirBound(types, shortDirection)},
        {"replace, short types", acc.ComputeSearchDirBound(shortTypes, direction)},
        {"move, short step", acc.ModifyEstParamsBound(shortDirection, bits)},
        {"move, short bits", acc.ModifyEstParamsBound(direction, shortBits)},
        {"step, short bits", acc.ComputeMaxStepLen(direction, shortBits, maxStep)},
    };
    for (const Call& c : calls) EXPECT_FALSE(c.result) << c.name;
    EXPECT_EQ(acc.GetStatus().GetErrorCode(), kBadRequest);
    EXPECT_TRUE(acc.GetStatus().IsError());
    EXPECT_EQ(maxStep, 4000.0);
    maxStep = -1.0;
    EXPECT_FALSE(acc.ComputeMaxStepLen(shortDirection, bits, maxStep));
    EXPECT_EQ(maxStep, 4000.0);
    EXPECT_EQ(m.thetas, before);
}

// Compound symmetry with correlation rho over 3 measures is positive definite only for
// rho > -1/2.
TEST(GLMMAccumStatsBounds, CheckConstraintsAsksWhetherEveryRIsPositiveDefinite) {
    Model m;
    MakeModel(m, Kind::G);
    EXPECT_TRUE(m.acc->CheckConstraints());
    m.thetas[8] = -0.49;
    EXPECT_TRUE(m.acc->CheckConstraints());
    m.thetas[8] = -0.51;
    EXPECT_FALSE(m.acc->CheckConstraints());
    // G is not part of it.
    m.thetas[8] = 0.25;
    m.thetas[0] = -1.0;
    EXPECT_TRUE(m.acc->CheckConstraints());
}

// ---- the Hessian inverse ----

// A well-conditioned symmetric positive definite matrix: 4 on the diagonal, 1 / (1 + |i - j|) off it.
AkSymMatrix TestHessian(int n) {
    AkSymMatrix h(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) h.SetElem(i, j, i == j ? 4.0 + 0.1 * i : 1.0 / (1.0 + (i - j)));
    return h;
}

// The inverse on the kept rows times the Hessian on the kept rows is the identity; every other
// row and column of the inverse is 0.
void ExpectInverseOnKeptRows(const AkSymMatrix& h, const AkSymMatrix& inv, const std::vector<bool>& kept) {
    const int n = h.GetNRows();
    ASSERT_EQ(inv.GetNRows(), n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!kept[static_cast<std::size_t>(i)] || !kept[static_cast<std::size_t>(j)]) {
                EXPECT_EQ(inv.GetElem(i, j), 0.0) << i << "," << j;
                continue;
            }
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                if (kept[static_cast<std::size_t>(k)]) sum += inv.GetElem(i, k) * h.GetElem(k, j);
            // Order-9 Cholesky of a matrix with condition number below 3: a few ulps.
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
        }
    }
}

TEST(GLMMAccumStatsBounds, AVarianceOf5e7IsZeroedAndRedundantInTheHessianInverse) {
    Model m;
    MakeModel(m, Kind::G);
    m.thetas[2] = 5e-7;
    const AkSymMatrix h = TestHessian(9);
    ASSERT_TRUE(m.acc->SetHessian(h));
    ASSERT_TRUE(m.acc->ComputeHessInv());
    std::vector<bool> kept(9, true);
    kept[2] = false;
    EXPECT_EQ(m.acc->GetRedundancy4Hess().AsVector(), kept);
    ExpectInverseOnKeptRows(h, m.acc->GetHessianInv(), kept);
    // The Hessian itself has the row and column of theta 2 zeroed.
    AkSymMatrix after;
    m.acc->GetHessian(after);
    for (int j = 0; j < 9; ++j) EXPECT_EQ(after.GetElem(2, j), 0.0) << j;
    EXPECT_EQ(after.GetElem(3, 1), h.GetElem(3, 1));
    EXPECT_TRUE(m.acc->GetStatus().IsOK());
}

// Which thetas count as on their bound: within 1e-6 (absolute) of it.
TEST(GLMMAccumStatsBounds, ThetasOnABoundAreRedundantInTheHessianInverse) {
    struct BoundState {
        const char* name;
        Kind model;
        Entries theta;
        std::vector<int> redundant;
    };
    const std::vector<BoundState> states = {
        {"all inside", Kind::G, {}, {}},
        {"G variance 2e-6 is inside", Kind::G, {{0, 2e-6}}, {}},
        {"G variance 0 and negative R variance", Kind::G, {{0, 0.0}, {7, -1e-3}}, {0, 7}},
        {"G correlation 1 - 5e-7", Kind::G, {{4, 1.0 - 5e-7}}, {4}},
        {"R correlation -1 + 5e-7", Kind::G, {{8, -1.0 + 5e-7}}, {8}},
        {"R correlation 0.99999 is inside", Kind::G, {{8, 0.99999}}, {}},
        {"G sum 5e-7", Kind::G, {{5, 0.5}, {6, -0.5 + 5e-7}}, {6}},
        {"UN covariance 0 is free", Kind::G, {{1, 0.0}}, {}},
        {"R sum -5e-7", Kind::R, {{6, 0.3}, {7, -0.3 - 5e-7}}, {7}},
    };
    for (const BoundState& s : states) {
        Model m;
        MakeModel(m, s.model);
        for (const auto& e : s.theta) m.thetas[static_cast<std::size_t>(e.first)] = e.second;
        const int n = static_cast<int>(m.thetas.size());
        std::vector<bool> kept(static_cast<std::size_t>(n), true);
        for (int i : s.redundant) kept[static_cast<std::size_t>(i)] = false;

        AkBitSet free;
        m.acc->CheckParamBound(free);
        EXPECT_EQ(free.AsVector(), kept) << s.name;

        const AkSymMatrix h = TestHessian(n);
        ASSERT_TRUE(m.acc->SetHessian(h)) << s.name;
        ASSERT_TRUE(m.acc->ComputeHessInv()) << s.name;
        EXPECT_EQ(m.acc->GetRedundancy4Hess().AsVector(), kept) << s.name;
        ExpectInverseOnKeptRows(h, m.acc->GetHessianInv(), kept);
    }
}

// A Hessian that is singular in free thetas: the Cholesky inverse marks the dependent theta
// redundant, without a status.
TEST(GLMMAccumStatsBounds, ASingularHessianLeavesItsDependentThetaRedundant) {
    Model m;
    MakeModel(m, Kind::R);
    AkSymMatrix h = TestHessian(8);
    // Row 5 = row 3: theta 5 carries nothing beyond theta 3.
    for (int j = 0; j < 8; ++j) h.SetElem(5, j, h.GetElem(3, j));
    h.SetElem(5, 5, h.GetElem(3, 3));
    h.SetElem(5, 3, h.GetElem(3, 3));
    ASSERT_TRUE(m.acc->SetHessian(h));
    ASSERT_TRUE(m.acc->ComputeHessInv());
    std::vector<bool> kept(8, true);
    kept[5] = false;
    EXPECT_EQ(m.acc->GetRedundancy4Hess().AsVector(), kept);
    ExpectInverseOnKeptRows(h, m.acc->GetHessianInv(), kept);
    EXPECT_TRUE(m.acc->GetStatus().IsOK());
}

TEST(GLMMAccumStatsBounds, SetHessianRefusesAnotherOrder) {
    Model m;
    MakeModel(m, Kind::R);
    EXPECT_FALSE(m.acc->SetHessian(TestHessian(7)));
    AkSymMatrix after;
    m.acc->GetHessian(after);
    EXPECT_EQ(after.GetNRows(), 8);
    EXPECT_EQ(after.GetElem(0, 0), 0.0);
}

// ---- result access ----

// With robust covariance (super-subjects come from the random blocks' subject) the fixed-effect
// covariance is the robust matrix, which exists from the post-estimation preparation on.
TEST(GLMMAccumStatsBounds, RobustCovarianceIsReadInsteadOfP) {
    GLMMSettings s = Settings(Kind::R);
    s.SetCovbType(AkConst::COVB_ROBUST);
    Model m;
    aktest::VectorRecordSource source(Rows(4));
    Make(m, s, source, {{2, 4}, {3, 3}}, C::THETA_REPL, StartThetas(Kind::R));
    ASSERT_EQ(m.acc->GetCovbType(), AkConst::COVB_ROBUST);
    EXPECT_EQ(m.acc->GetFixedEffectsCovbMatrix(), nullptr);
    ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_POST_ESTIMATION));
    const GLMMAccumStats& constAcc = *m.acc;
    ASSERT_NE(constAcc.GetFixedEffectsCovbMatrix(), nullptr);
    EXPECT_NE(constAcc.GetFixedEffectsCovbMatrix(), &constAcc.GetPMatrix());
    EXPECT_EQ(m.acc->GetFixedEffectsCovbMatrix(), constAcc.GetFixedEffectsCovbMatrix());
}

}  // namespace glmm_accum_stats_bounds_test
