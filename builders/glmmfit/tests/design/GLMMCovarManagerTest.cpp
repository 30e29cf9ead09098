// The covariance manager on small designs: theta layout and descriptors, G filled from the
// thetas against a dense matrix written by hand, G derivatives, R blocks and their cache,
// fixed scale, nominal copies and the initial thetas.

#include "ArmedAllocationCounter.h"
#include "DesignFixture.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_covar_manager_test {


using namespace glmmdesigntest;
using GLMMCovar_800::GLMMCovarManager;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
namespace C = GLMMConst_800;

// The code these tests expect in the manager's status after a misuse such as a bad index or a
// negative variance, next to the false or missing value the call itself returns.
constexpr long kInternal = AkGLMM_800::GLMMStatus::kInternalError;

// Variables: 0 y, 1 subject s (2 levels), 2 group g (3 levels), 3 covariate x, 4 factor f (2 levels).
// Block 0: UN over intercept and x (q = 2), subject s, group g. Block 1: VC over intercept (1
// parameter) and f (2 parameters), subject s. s is the super-subject: one subject per block.
GLMMSettings UNAndVC() {
    const std::vector<int> vars = {4, 3};
    GLMMSettings s;
    s.SetInterceptUse(true);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(4, 2), 0);
    EXPECT_GT(s.AddCovariate(3), 0);
    GLMMRandomSpec un;
    un.AddEffect(AkModelEffect());
    un.AddEffect(Effect(vars, 1, {}, {3}));
    un.AddSubjectVar(1);
    // The group variable multiplies the thetas but not the builders: three groups of three UN
    // parameters give thetas 0 to 8.
    un.AddGroupVar(2);
    un.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(s.AddRandomSpec(un));
    GLMMRandomSpec vc;
    vc.AddEffect(AkModelEffect());
    vc.AddEffect(Effect(vars, 1, {4}));
    vc.AddSubjectVar(1);
    vc.SetCovarianceType(C::COVAR_VC);
    EXPECT_TRUE(s.AddRandomSpec(vc));
    return s;
}

aktest::VectorRecordSource UNAndVCRows() {
    // Columns follow the variable numbers: y, s, g, x, f. Each subject meets each of the three
    // groups once.
    return aktest::VectorRecordSource({{1, 0, 0, 0.5, 0}, {2, 0, 1, 1.5, 1}, {3, 0, 2, 2, 0},
                                       {4, 1, 0, 1, 1}, {5, 1, 1, 3, 0}, {6, 1, 2, 0.2, 1}});
}

// The dense matrix of a symmetric matrix.
std::vector<std::vector<double>> Dense(const ReVero_820::IAkSymMatrix& m) {
    // Reading both triangles through GetElem means that a comparison also covers symmetry and the
    // zeros outside the blocks.
    std::vector<std::vector<double>> d(static_cast<std::size_t>(m.GetNRows()));
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j < m.GetNRows(); ++j) d[static_cast<std::size_t>(i)].push_back(m.GetElem(i, j));
    return d;
}

TEST(GLMMCovarManager, UNGroupsThenOneThetaPerVCEffect) {
    aktest::VectorRecordSource rows = UNAndVCRows();
    BuiltDesign b;
    // The pairs give a variable and its number of levels, here 2 for the subject and 3 for the
    // group.
    Build(b, UNAndVC(), rows, {{1, 2}, {2, 3}});
    ASSERT_TRUE(b.status.IsOK());
    // Two effects in each of three groups make 6 columns, and the VC block adds 1 for the
    // intercept and 2 for the factor.
    ASSERT_EQ(b.design->GetNRandParamsInSS(), 9);
    std::vector<double> thetas;
    // The manager works on the caller's theta vector: the assignments below change what it
    // computes without a further call. The vector must therefore outlive it. The last argument,
    // true, fixes the scale, so no residual thetas are added.
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(m.GetNTheta(), 11);
    EXPECT_EQ(m.GetNRandomCovParams(), 11);
    EXPECT_EQ(m.GetNRepeatedCovParams(), 0);
    EXPECT_FALSE(m.IsGDiagonal());

    struct Expected {
        int spec, effect, group, builder, start;
    };
    std::vector<Expected> expected;
    // Theta 7, for example, belongs to group 7 / 3 = 2, whose run starts at 6. All three groups
    // share builder 0.
    for (int t = 0; t < 9; ++t) expected.push_back({0, 0, t / 3, 0, 3 * (t / 3)});
    // The two VC thetas share builder 1, but each effect has a run of its own, starting at 9 and
    // at 10.
    expected.push_back({1, 0, 0, 1, 9});
    expected.push_back({1, 1, 0, 1, 10});
    for (int t = 0; t < 11; ++t) {
        const GLMMThetaDescriptor& d = m.GetThetaDescriptors()[static_cast<std::size_t>(t)];
        const Expected& e = expected[static_cast<std::size_t>(t)];
        EXPECT_EQ(d.thetaIndex, t);
        EXPECT_TRUE(d.isRandom) << t;
        EXPECT_EQ(d.randomSpecIndex, e.spec) << t;
        EXPECT_EQ(d.randomEffectIndex, e.effect) << t;
        EXPECT_EQ(d.groupIndex, e.group) << t;
        EXPECT_EQ(d.builderIndex, e.builder) << t;
        EXPECT_EQ(d.blockStartIndex, e.start) << t;
        EXPECT_EQ(d.targetCategory, -1) << t;
    }
    EXPECT_EQ(m.GetThetaDescriptors()[9].blockSize, 1);
    EXPECT_EQ(m.GetThetaDescriptors()[10].blockSize, 2);

    // G against the dense matrix written from the layout.
    thetas = {4, 1, 3, 5, -1, 2, 6, 0.5, 7, 0.25, 0.75};
    ASSERT_TRUE(m.IsValidTheta());
    // The determinants of the three UN blocks are 11, 9 and 41.75 and the VC variances are
    // positive, so G is positive definite.
    ASSERT_TRUE(m.IsGMatPd());
    // Rows 0 to 5 hold the three group blocks in group order, row 6 the VC intercept, and rows 7
    // and 8 the two levels of f, which share one variance.
    const std::vector<std::vector<double>> g = {
        {4, 1, 0, 0, 0, 0, 0, 0, 0},    {1, 3, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 5, -1, 0, 0, 0, 0, 0},
        {0, 0, -1, 2, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 6, 0.5, 0, 0, 0},  {0, 0, 0, 0, 0.5, 7, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0.25, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0.75, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0.75}};
    EXPECT_EQ(Dense(m.GetG()), g);
    // Theta 4 is the covariance of group 1. The next GetG picks the change up without a reset,
    // unlike the residual matrix, which stays cached.
    thetas[4] = -2;
    EXPECT_EQ(m.GetG().GetElem(3, 2), -2.0);

    AkSymMatrix block;
    // The arguments are the block, the group, the output and the category copy. The block comes
    // back with its own order, here 3, not embedded in G.
    ASSERT_TRUE(m.GetGBlock(1, 0, block, 0));
    EXPECT_EQ(Dense(block), (std::vector<std::vector<double>>{{0.25, 0, 0}, {0, 0.75, 0}, {0, 0, 0.75}}));
    ASSERT_TRUE(m.GetGBlock(0, 2, block, 0));
    EXPECT_EQ(Dense(block), (std::vector<std::vector<double>>{{6, 0.5}, {0.5, 7}}));
    // There are groups 0 to 2 and blocks 0 and 1, so both calls are just past the end.
    EXPECT_FALSE(m.GetGBlock(0, 3, block, 0));
    EXPECT_FALSE(m.GetGBlock(2, 0, block, 0));

    // First derivatives: the UN covariance of group 1 and the second VC effect.
    int rowOffset = -1;
    int nSubjects = -1;
    // The derivative covers only the block that owns the theta. The row offset tells the caller
    // where it belongs in G: group 1 starts at row 2.
    ASSERT_TRUE(m.GetGThetaFirstDeriv(4, block, rowOffset, nSubjects));
    EXPECT_EQ(Dense(block), (std::vector<std::vector<double>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(rowOffset, 2);
    EXPECT_EQ(nSubjects, 1);
    AkDiagMatrix diag;
    // A VC block answers through the diagonal overload. The vector spans the whole block of order
    // 3, with ones only at the two levels of f; the offset is the block's first row, 6, not that
    // of the effect.
    ASSERT_TRUE(m.GetGThetaFirstDeriv(10, diag, rowOffset, nSubjects));
    EXPECT_EQ(diag.AsVector(), (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(rowOffset, 6);
    ASSERT_TRUE(m.GetGThetaFirstDeriv(9, diag, rowOffset, nSubjects));
    EXPECT_EQ(diag.AsVector(), (std::vector<double>{1, 0, 0}));
    EXPECT_FALSE(m.GetGThetaFirstDeriv(11, diag, rowOffset, nSubjects));
    EXPECT_FALSE(m.GetGThetaFirstDeriv(-1, block, rowOffset, nSubjects));

    EXPECT_TRUE(m.IsSecondDerivThetaGZero(0, 3));   // different groups
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(9, 10));  // VC
    // False here does not mean that a second derivative exists, so callers must pass valid G
    // thetas for the answer to be meaningful.
    EXPECT_FALSE(m.IsSecondDerivThetaGZero(0, 11)); // not a G theta
    EXPECT_FALSE(m.IsGBlockDiagonal(0));
    EXPECT_TRUE(m.IsGBlockDiagonal(9));

    // The determinant becomes 0.2 * 3 - 1 * 1 = -0.4, although both variances are still positive.
    thetas[0] = 0.2;  // determinant of the first UN block < 0
    EXPECT_FALSE(m.IsGMatPd());

    // The variance shared by the two blocks and the residual.
    ASSERT_TRUE(m.SetInitThetas(3));
    ASSERT_EQ(thetas.size(), 11u);
    EXPECT_EQ(thetas, (std::vector<double>{1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1}));
    EXPECT_TRUE(m.IsValidTheta());
    // A negative variance is refused and recorded in the status.
    EXPECT_FALSE(m.SetInitThetas(-1));
    EXPECT_EQ(m.GetStatus().GetErrorCode(), kInternal);
}

TEST(GLMMCovarManager, FixedScaleHasAnIdentityRAndNoRThetas) {
    aktest::VectorRecordSource rows = UNAndVCRows();
    BuiltDesign b;
    Build(b, UNAndVC(), rows, {{1, 2}, {2, 3}});
    ASSERT_TRUE(b.status.IsOK());
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    ASSERT_TRUE(m.SetInitThetas(3));
    EXPECT_EQ(m.GetNRepeatedCovParams(), 0);
    // With the scale fixed the residual variance is the constant 1, so this value comes from no
    // theta.
    EXPECT_EQ(m.GetRValue(0, 0), 1.0);
    AkSymMatrix r;
    ASSERT_TRUE(m.GetRBlock({0}, 0, r));
    EXPECT_EQ(Dense(r), (std::vector<std::vector<double>>{{1}}));
    EXPECT_TRUE(m.IsRMatPd());
    // The status is checked right before the failing call, so the error found afterwards can only
    // come from that call.
    ASSERT_TRUE(m.GetStatus().IsOK());
    AkDiagMatrix d;
    // Index 11 would be the first residual theta, but the thetas end at 10 when the scale is
    // fixed.
    EXPECT_FALSE(m.GetRThetaFirstDeriv({0}, 0, 11, d));
    EXPECT_EQ(m.GetStatus().GetErrorCode(), kInternal);
}

TEST(GLMMCovarManager, ResidualThetasFollowTheGThetas) {
    aktest::VectorRecordSource rows = UNAndVCRows();
    BuiltDesign b;
    Build(b, UNAndVC(), rows, {{1, 2}, {2, 3}});
    ASSERT_TRUE(b.status.IsOK());
    std::vector<double> thetas;
    // Passing false leaves the scale free, so residual thetas are appended after the 11 thetas of
    // G.
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, false);
    ASSERT_TRUE(m.GetStatus().IsOK());
    const int nR = m.GetNRepeatedCovParams();
    // Guards the access to descriptor 11 below, which would otherwise read past the end.
    ASSERT_GE(nR, 1);
    EXPECT_EQ(m.GetNRandomCovParams(), 11);
    const GLMMThetaDescriptor& d = m.GetThetaDescriptors()[11];
    EXPECT_FALSE(d.isRandom);
    // Residual thetas belong to no random block, which is marked by -1.
    EXPECT_EQ(d.randomSpecIndex, -1);
    EXPECT_EQ(d.thetaIndex, 11);
    ASSERT_TRUE(m.SetInitThetas(3));
    // The vector was created empty, so this element may be read only after SetInitThetas has
    // filled it. The value is the third equal share of 3.
    EXPECT_EQ(thetas[11], 1.0);
    EXPECT_EQ(m.GetRValue(0, 0), 1.0);
    // Past the repeated dimension: the missing value.
    const int rows1 = b.design->GetNRepeatedCombinations();
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(m.GetRValue(rows1, 0)));
    EXPECT_EQ(m.GetStatus().GetErrorCode(), kInternal);
}

// Variables: 0 y, 1 subject (2 levels), 2 repeated factor (3 levels). UN residual of order 3.
TEST(GLMMCovarManager, RBlocksAreSubmatricesOfTheCachedFullR) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddFactor(2, 3), 0);
    GLMMRandomSpec repeated;
    const std::vector<int> vars = {2};
    repeated.AddEffect(Effect(vars, 1, {2}));
    repeated.AddSubjectVar(1);
    repeated.SetCovarianceType(C::COVAR_UN);
    ASSERT_TRUE(s.SetRepeated(repeated));
    // Subject 1 has levels 0 and 2 only. Such a subject leads to the segment {0, 2}, used below to
    // cut rows out of the full R.
    aktest::VectorRecordSource rows({{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 0}, {5, 1, 2}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 2}, {2, 3}});
    ASSERT_TRUE(b.status.IsOK());
    ASSERT_EQ(b.design->GetNRepeatedCombinations(), 3);
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, false);
    // The repeated factor has three levels, so the UN residual has 3 * 4 / 2 = 6 thetas. Without
    // random blocks there are no others and G has order 0.
    ASSERT_EQ(m.GetNTheta(), 6);
    EXPECT_EQ(m.GetNRParamsInGroup(), 6);
    EXPECT_EQ(m.GetNRandomCovParams(), 0);
    EXPECT_EQ(m.GetG().GetNRows(), 0);
    // Packed lower triangle: r00, r10, r11, r20, r21, r22.
    thetas = {4, 1, 5, 0.5, 2, 6};
    EXPECT_TRUE(m.IsRMatPd());
    AkSymMatrix r;
    // Dropping row 1 keeps r00 = 4, r20 = 0.5 and r22 = 6. A segment holds positions in the full
    // R, in the order the rows of the result take.
    ASSERT_TRUE(m.GetRBlock({0, 2}, 0, r));
    EXPECT_EQ(Dense(r), (std::vector<std::vector<double>>{{4, 0.5}, {0.5, 6}}));
    EXPECT_EQ(m.GetRValue(1, 0), 5.0);

    AkSymMatrix dot;
    // Theta 4 is r21. In the segment {1, 2} it becomes the off-diagonal element of the 2 x 2
    // result.
    ASSERT_TRUE(m.GetRThetaFirstDeriv({1, 2}, 0, 4, dot));
    EXPECT_EQ(Dense(dot), (std::vector<std::vector<double>>{{0, 1}, {1, 0}}));
    EXPECT_TRUE(m.IsThetaParamUsedInRBlock(4, {1, 2}, 0));
    // The segment {0, 2} lacks row 1, so r21 does not occur in it; an index past the thetas also
    // gets false.
    EXPECT_FALSE(m.IsThetaParamUsedInRBlock(4, {0, 2}, 0));
    EXPECT_FALSE(m.IsThetaParamUsedInRBlock(6, {0, 2}, 0));
    EXPECT_TRUE(m.IsSecondDerivThetaRZero(0, 1));

    // The full R stays cached until it is reset.
    thetas[5] = 9;
    EXPECT_EQ(m.GetRValue(2, 0), 6.0);
    m.ResetConceptRMat();
    EXPECT_EQ(m.GetRValue(2, 0), 9.0);

    ASSERT_TRUE(m.GetStatus().IsOK());
    // Position 3 is outside the three repeated levels; the later call with group 1 fails because
    // there is only group 0.
    EXPECT_FALSE(m.GetRBlock({0, 3}, 0, r));
    EXPECT_EQ(m.GetStatus().GetErrorCode(), kInternal);
    EXPECT_FALSE(m.GetRBlock({0}, 1, r));
    EXPECT_FALSE(m.GetRThetaSecondDeriv({0}, 0, 0, 1, r));  // UN is linear: zero

    // There is no random block to share with, so the residual variances get the whole 2.
    ASSERT_TRUE(m.SetInitThetas(2));
    EXPECT_EQ(thetas, (std::vector<double>{2, 0, 2, 0, 0, 2}));
}

// Variables as above; the residual structure given per case.
struct RepeatedDesign {
    BuiltDesign b;
    aktest::VectorRecordSource rows{{{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 0}, {5, 1, 2}}};
    explicit RepeatedDesign(C::CovarType type) {
        GLMMSettings s;
        s.SetInterceptUse(true);
        EXPECT_TRUE(s.SetDependent(0));
        EXPECT_GT(s.AddFactor(2, 3), 0);
        GLMMRandomSpec repeated;
        const std::vector<int> vars = {2};
        repeated.AddEffect(Effect(vars, 1, {2}));
        repeated.AddSubjectVar(1);
        repeated.SetCovarianceType(type);
        EXPECT_TRUE(s.SetRepeated(repeated));
        Build(b, s, rows, {{1, 2}, {2, 3}});
    }
};

TEST(GLMMCovarManager, RInverseProductEqualsTheDenseProduct) {
    RepeatedDesign rd(C::COVAR_UN);
    ASSERT_TRUE(rd.b.status.IsOK());
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *rd.b.design, rd.b.settings.GetRandomSpecs(), rd.b.settings.GetRepeated(),
                       rd.b.warnings, false);
    // The thetas are set before R is first read, so the cache is filled from them and no reset is
    // needed.
    thetas = {4, 1, 5, 0.5, 2, 6};
    const std::vector<int> segment = {0, 2};
    AkSymMatrix r;
    ASSERT_TRUE(m.GetRBlock(segment, 0, r));
    // The 2 x 2 inverse written out.
    const double det = 4 * 6 - 0.5 * 0.5;
    // For the segment {0, 2} the block is [[4, 0.5], [0.5, 6]] with determinant 23.75, which gives
    // the inverse [[6, -0.5], [-0.5, 4]] / 23.75.
    const double inv[2][2] = {{6 / det, -0.5 / det}, {-0.5 / det, 4 / det}};
    AkSymMatrix rInv(2, true);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j <= i; ++j) rInv.SetElem(i, j, inv[i][j]);
    AkSymMatrix rDot;
    ASSERT_TRUE(m.GetRThetaFirstDeriv(segment, 0, 3, rDot));  // r20
    AkSymMatrix out(2, true);
    // This first round also brings r, rDot and out to their final order, which the allocation
    // count below relies on.
    ASSERT_TRUE(m.GetRinvRdotRinv(segment, 0, 3, rInv, rDot, out));
    // Further subjects of the pass reuse the cached full matrices and allocate nothing.
    long count = 0;
    {
        // Counting lasts as long as this object lives. The loop contains no test macros, whose own
        // allocations could be counted, so results are ignored here and the count is read before
        // the scope ends.
        AllocationCounting::ArmedCounter counter;
        for (int subject = 0; subject < 3; ++subject) {
            m.GetRBlock(segment, 0, r);
            m.GetRThetaFirstDeriv(segment, 0, 3, rDot);
            m.GetRinvRdotRinv(segment, 0, 3, rInv, rDot, out);
        }
        count = counter.Count();
    }
    EXPECT_EQ(count, 0);
    // rInv [[0, 1], [1, 0]] rInv.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(out.GetElem(i, j), inv[i][0] * inv[1][j] + inv[i][1] * inv[0][j], 1e-12) << i << j;
}

// The manager's three R-inverse products, for every theta pair of a residual block and for
// segments that leave rows out, equal the dense products built from its own R blocks and
// derivatives: R⁻¹ Ṙ_k R⁻¹ Ṙ_l R⁻¹ + R⁻¹ Ṙ_l R⁻¹ Ṙ_k R⁻¹ and R⁻¹ R̈_kl R⁻¹.
TEST(GLMMCovarManager, RInverseProductsOfEveryThetaPairEqualDenseProducts) {
    using Mat = std::vector<std::vector<double>>;
    // Serves square matrices of one order only, as it takes every dimension from the first
    // operand.
    auto mul = [](const Mat& a, const Mat& b) {
        Mat c(a.size(), std::vector<double>(a.size(), 0.0));
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t k = 0; k < a.size(); ++k)
                for (std::size_t j = 0; j < a.size(); ++j) c[i][j] += a[i][k] * b[k][j];
        return c;
    };
    auto expectNear = [](const Mat& expected, const ReVero_820::IAkSymMatrix& actual) {
        // The orders are compared first so that the element loop cannot index outside the actual
        // matrix. A failure here leaves only the lambda, and the test goes on with its next check.
        ASSERT_EQ(static_cast<int>(expected.size()), actual.GetNRows());
        for (std::size_t i = 0; i < expected.size(); ++i)
            for (std::size_t j = 0; j < expected.size(); ++j)
                EXPECT_NEAR(expected[i][j], actual.GetElem(static_cast<int>(i), static_cast<int>(j)), 1e-12)
                    << "(" << i << ", " << j << ")";
    };
    // Residual structures with their thetas for a block of three repeated measures.
    const struct {
        // The structures were chosen to cover both linear cases such as UN, whose second
        // derivatives vanish, and cases in which parameters multiply each other or enter as
        // powers.
        C::CovarType type;
        std::vector<double> thetas;
    } cases[] = {
        {C::COVAR_UN, {4, 1, 5, 0.5, 2, 6}},
        {C::COVAR_CSR, {3, 0.4}},           // σ² and ρ share a second derivative
        {C::COVAR_CSH, {1.5, 0.3, 2, 0.8}}, // (σ_0, ρ, σ_1, σ_2)
        {C::COVAR_HF, {2, 1.5, 3, 4}},      // (v_0, λ, v_1, v_2)
        {C::COVAR_AR1, {2, 0.6}},           // σ² and ρ
        {C::COVAR_ARH1, {1.5, -0.4, 2, 0.8}}, // (σ_0, ρ, σ_1, σ_2)
        {C::COVAR_ARMA11, {2, 0.5, 0.7}},   // σ², φ, ρ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The structure is part of the settings the design is built from, so each case needs a
        // design and a manager of its own.
        RepeatedDesign rd(c.type);
        ASSERT_TRUE(rd.b.status.IsOK());
        std::vector<double> thetas;
        GLMMCovarManager m(thetas, *rd.b.design, rd.b.settings.GetRandomSpecs(), rd.b.settings.GetRepeated(),
                           rd.b.warnings, false);
        ASSERT_TRUE(m.GetStatus().IsOK());
        ASSERT_EQ(m.GetNTheta(), static_cast<int>(c.thetas.size()));
        // The assignment changes the vector the manager already refers to. It comes before the
        // first read of R, so the cached matrix starts from these values.
        thetas = c.thetas;
        // Positive definiteness of the full R carries over to each submatrix on the same rows and
        // columns, so the inverses taken below exist.
        ASSERT_TRUE(m.IsRMatPd());
        const int p = m.GetNTheta();
        // One manager serves both segments, so what it keeps between calls must not depend on the
        // segment of an earlier call.
        for (const std::vector<int>& segment : {std::vector<int>{0, 2}, std::vector<int>{0, 1, 2}}) {
            AkSymMatrix r;
            ASSERT_TRUE(m.GetRBlock(segment, 0, r));
            AkSymMatrix rInv;
            std::vector<double> diagonal;
            r.GetDiagonal(diagonal);
            // The return value has to equal the order of the segment before rInv can be used as a
            // true inverse of r.
            ASSERT_EQ(r.CholInverse(diagonal, 1e-12, rInv), static_cast<int>(segment.size()));
            const Mat rInvDense = Dense(rInv);
            // The sizes are final here, because the pointer lists filled below refer to the
            // elements and would dangle if the vectors grew.
            std::vector<AkSymMatrix> rDots(static_cast<std::size_t>(p)), products(static_cast<std::size_t>(p));
            std::vector<ReVero_820::IAkSymMatrix*> rDotPtrs, productPtrs;
            for (int k = 0; k < p; ++k) {
                AkSymMatrix& rDot = rDots[static_cast<std::size_t>(k)];
                ASSERT_TRUE(m.GetRThetaFirstDeriv(segment, 0, k, rDot));
                AkSymMatrix& product = products[static_cast<std::size_t>(k)];
                // The output gets the order of the segment before the product is requested.
                product.SetNRows(static_cast<int>(segment.size()), true);
                ASSERT_TRUE(m.GetRinvRdotRinv(segment, 0, k, rInv, rDot, product));
                expectNear(mul(mul(rInvDense, Dense(rDot)), rInvDense), product);
                rDotPtrs.push_back(&rDot);
                productPtrs.push_back(&product);
            }
            for (int k = 0; k < p; ++k) {
                // Both (k, l) and (l, k) are tried. The sum is symmetric in the two thetas, so the
                // manager has to give the same result whichever comes first.
                for (int l = 0; l < p; ++l) {
                    SCOPED_TRACE("thetas " + std::to_string(k) + ", " + std::to_string(l));
                    const Mat rk = Dense(rDots[static_cast<std::size_t>(k)]);
                    const Mat rl = Dense(rDots[static_cast<std::size_t>(l)]);
                    // This term and the next are transposes of each other, so only their sum is
                    // symmetric. For k = l they coincide and the expected value is twice the
                    // single product.
                    Mat expected = mul(mul(mul(mul(rInvDense, rk), rInvDense), rl), rInvDense);
                    const Mat other = mul(mul(mul(mul(rInvDense, rl), rInvDense), rk), rInvDense);
                    for (std::size_t i = 0; i < expected.size(); ++i)
                        for (std::size_t j = 0; j < expected.size(); ++j) expected[i][j] += other[i][j];
                    AkSymMatrix out(static_cast<int>(segment.size()), true);
                    // The list of first products has to be complete before this call, which is why
                    // it is filled in a separate loop over the thetas.
                    ASSERT_TRUE(m.GetRinvRdot1RinvRdot2Rinv(segment, 0, k, l, rInv, rDotPtrs, productPtrs, out));
                    expectNear(expected, out);

                    AkSymMatrix rDDot;
                    // The query and the derivative call have to agree: a pair reported as zero is
                    // refused, and any other pair must deliver a matrix.
                    if (m.IsSecondDerivThetaRZero(k, l)) {
                        // Callers skip these pairs; the manager refuses them.
                        EXPECT_FALSE(m.GetRThetaSecondDeriv(segment, 0, k, l, rDDot));
                        continue;
                    }
                    ASSERT_TRUE(m.GetRThetaSecondDeriv(segment, 0, k, l, rDDot));
                    AkSymMatrix out2(static_cast<int>(segment.size()), true);
                    ASSERT_TRUE(m.GetRinvR2ndDerivRinv(segment, 0, k, l, rInv, rDDot, productPtrs, out2));
                    // The second derivative enters as a single sandwich between two inverses, so
                    // the reference needs no second term.
                    expectNear(mul(mul(rInvDense, Dense(rDDot)), rInvDense), out2);
                }
            }
        }
    }
}

TEST(GLMMCovarManager, DiagonalResidualAnswersThroughValuesAndDiagonalDerivatives) {
    RepeatedDesign rd(C::COVAR_VC);  // replaced by DIAG
    ASSERT_TRUE(rd.b.status.IsOK());
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *rd.b.design, rd.b.settings.GetRandomSpecs(), rd.b.settings.GetRepeated(),
                       rd.b.warnings, false);
    // A diagonal residual has one variance for each of the three repeated levels.
    ASSERT_EQ(m.GetNTheta(), 3);
    EXPECT_EQ(m.GetThetaDescriptors()[0].covType, C::COVAR_DIAG);
    EXPECT_TRUE(m.IsRDiagonal());
    thetas = {2, 3, 4};
    EXPECT_EQ(m.GetRValue(2, 0), 4.0);
    AkSymMatrix r;
    // A diagonal residual has no symmetric block to offer. Callers must ask IsRDiagonal first and
    // then read the elements through GetRValue.
    EXPECT_FALSE(m.GetRBlock({0, 1}, 0, r));
    AkDiagMatrix dot;
    // Theta 2 is the variance of level 2, which is the second row of the segment {1, 2}; hence the
    // 1 at local position 1.
    ASSERT_TRUE(m.GetRThetaFirstDeriv({1, 2}, 0, 2, dot));
    EXPECT_EQ(dot.AsVector(), (std::vector<double>{0, 1}));
    ASSERT_TRUE(m.GetRThetaFirstDeriv({0, 1}, 0, 0, dot));
    EXPECT_EQ(dot.AsVector(), (std::vector<double>{1, 0}));
    // A negative variance makes the thetas invalid as a whole, although the other two are fine.
    thetas[1] = -1;
    EXPECT_FALSE(m.IsValidTheta());
}

TEST(GLMMCovarManager, ASizeOneBlockAskingUNGetsIDAndAWarning) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    // With the intercept as its only effect the block has order 1, where an unstructured matrix is
    // just one variance.
    block.SetCovarianceType(C::COVAR_UN);
    ASSERT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource rows({{1, 0}, {2, 1}, {3, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 2}});
    ASSERT_TRUE(b.status.IsOK());
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(m.GetNTheta(), 1);
    EXPECT_EQ(m.GetThetaDescriptors()[0].covType, C::COVAR_ID);
    // The replacement matters to callers: a UN block makes the manager report G as not diagonal,
    // while this one lets them use the diagonal path.
    EXPECT_TRUE(m.IsGDiagonal());
    bool warned = false;
    // Any matching entry is enough, so other warnings from building the design do not disturb the
    // test.
    for (const auto& w : b.warnings.GetWarnings(true))
        warned = warned || w.GetErrorCode() == AkGLMM_800::GLMMStatus::kCovStructureChangedToID;
    EXPECT_TRUE(warned);
    thetas = {2.5};
    EXPECT_EQ(m.GetG().GetElem(0, 0), 2.5);
}

TEST(GLMMCovarManager, AStructureWithoutBuilderFails) {
    GLMMSettings s = UNAndVC();
    GLMMRandomSpec repeated;
    // The cast makes a value for which the factory has no builder. The settings stay valid, so the
    // design builds and only the manager, given this spec directly, meets the unknown structure.
    repeated.SetCovarianceType(C::CovarType(18)); // no such structure
    aktest::VectorRecordSource rows = UNAndVCRows();
    BuiltDesign b;
    Build(b, s, rows, {{1, 2}, {2, 3}});
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), repeated, b.warnings, false);
    // The constructor cannot return a result, so it reports the failure through the status.
    // Callers have to check that before they use the manager.
    EXPECT_EQ(m.GetStatus().GetErrorCode(), kInternal);
    EXPECT_EQ(m.CreateCovarObject(C::CovarType(18), 0), nullptr);
}

// Variables: 0 y (nominal, 4 categories: C = 3), 1 covariate x, 2 subject. One block over
// intercept and x by subject for each structure given, in that order.
GLMMSettings NominalWithBlocks(const std::vector<C::CovarType>& structures) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DistType(8));
    EXPECT_TRUE(s.SetDependent(0));
    // Four categories give three copies of each random block, one for each category except the
    // reference.
    s.SetDependentSize(4);
    EXPECT_GT(s.AddCovariate(1), 0);
    const std::vector<int> vars = {1};
    // Effects and subject are the same for each block, so blocks differ only in their structure
    // and each has order 2.
    for (C::CovarType type : structures) {
        GLMMRandomSpec block;
        block.AddEffect(AkModelEffect());
        block.AddEffect(Effect(vars, 0, {}, {1}));
        block.AddSubjectVar(2);
        block.SetCovarianceType(type);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    return s;
}

// One UN block over intercept and x.
TEST(GLMMCovarManager, NominalCopiesShiftTheirThetasAndBuilders) {
    GLMMSettings s = NominalWithBlocks({C::COVAR_UN});
    aktest::VectorRecordSource rows({{0, 0.5, 0}, {1, 1, 0}, {2, 2, 1}, {3, 1.5, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{2, 2}});
    ASSERT_TRUE(b.status.IsOK());
    // Two effects in three category copies make 6 columns; the three UN thetas are repeated
    // likewise, giving 9.
    ASSERT_EQ(b.design->GetNRandParamsInSS(), 6);
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(m.GetNTheta(), 9);
    for (int t = 0; t < 9; ++t) {
        const GLMMThetaDescriptor& d = m.GetThetaDescriptors()[static_cast<std::size_t>(t)];
        EXPECT_EQ(d.thetaIndex, t);
        // Each copy has its own run and its own builder, unlike groups, which share one. Theta 7
        // is in copy 2, with run start 6 and builder 2.
        EXPECT_EQ(d.blockStartIndex, 3 * (t / 3)) << t;
        EXPECT_EQ(d.builderIndex, t / 3) << t;
        EXPECT_EQ(d.targetCategory, t / 3) << t;
        // The copies keep the index of the block they came from, so the target category is what
        // tells them apart.
        EXPECT_EQ(d.randomSpecIndex, 0) << t;
        EXPECT_EQ(d.groupIndex, 0) << t;
    }
    thetas = {1, 0.5, 2, 3, -1, 4, 5, 0, 6};
    const std::vector<std::vector<double>> g = {{1, 0.5, 0, 0, 0, 0}, {0.5, 2, 0, 0, 0, 0}, {0, 0, 3, -1, 0, 0},
                                                {0, 0, -1, 4, 0, 0},  {0, 0, 0, 0, 5, 0},    {0, 0, 0, 0, 0, 6}};
    EXPECT_EQ(Dense(m.GetG()), g);
    AkSymMatrix out;
    // The last argument selects copy 1, whose run is thetas 3 to 5: 3, -1, 4.
    ASSERT_TRUE(m.GetGBlock(0, 0, out, 1));
    EXPECT_EQ(Dense(out), (std::vector<std::vector<double>>{{3, -1}, {-1, 4}}));
    EXPECT_FALSE(m.GetGBlock(0, 0, out, -1));
    int rowOffset = -1;
    int nSubjects = -1;
    // Theta 7 is the covariance of copy 2. Two copies of order 2 lie before it, so its block
    // starts at row 4.
    ASSERT_TRUE(m.GetGThetaFirstDeriv(7, out, rowOffset, nSubjects));
    EXPECT_EQ(rowOffset, 4);
    EXPECT_EQ(Dense(out), (std::vector<std::vector<double>>{{0, 1}, {1, 0}}));

    // Same block and group, different category copies: independent blocks of G.
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(0, 3));
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(1, 7));

    // The variance is split between one block and the residual, 2 / 2 = 1. The number of copies
    // does not enter the divisor.
    ASSERT_TRUE(m.SetInitThetas(2));
    EXPECT_EQ(thetas, (std::vector<double>{1, 0, 1, 1, 0, 1, 1, 0, 1}));
}


// A nominal target (C = 3 copies) over one compound-symmetry block of order 2 and one
// heterogeneous compound-symmetry block of order 2, both with subject s. Copies repeat each
// block's run with shifted thetas, builders and categories; thetas of different copies never
// share a second derivative, even where the structure has one.
TEST(GLMMCovarManager, NominalCopiesOfCompoundSymmetryBlocks) {
    GLMMSettings s = NominalWithBlocks({C::COVAR_CS, C::COVAR_CSH});
    aktest::VectorRecordSource rows({{0, 0.5, 0}, {1, 1, 0}, {2, 2, 1}, {3, 1.5, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{2, 2}});
    ASSERT_TRUE(b.status.IsOK());
    // Two blocks of order 2 in three copies make 12 columns.
    ASSERT_EQ(b.design->GetNRandParamsInSS(), 12);
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    ASSERT_TRUE(m.GetStatus().IsOK());
    // Per copy: CS (θ0, θ1), then CSH (σ0, ρ, σ1); five thetas, three copies.
    ASSERT_EQ(m.GetNTheta(), 15);
    for (int t = 0; t < 15; ++t) {
        const GLMMThetaDescriptor& d = m.GetThetaDescriptors()[static_cast<std::size_t>(t)];
        // Copies are laid out one after the other, each with all its blocks. Theta 8 is in copy 8
        // / 5 = 1 at position 3, so it belongs to the CSH run that starts at 7 and to builder 3.
        const int copy = t / 5;
        const bool isCS = t % 5 < 2;
        SCOPED_TRACE("theta " + std::to_string(t));
        EXPECT_EQ(d.thetaIndex, t);
        EXPECT_EQ(d.blockStartIndex, 5 * copy + (isCS ? 0 : 2));
        EXPECT_EQ(d.builderIndex, 2 * copy + (isCS ? 0 : 1));
        EXPECT_EQ(d.targetCategory, copy);
        EXPECT_EQ(d.randomSpecIndex, isCS ? 0 : 1);
        EXPECT_EQ(d.covType, isCS ? C::COVAR_CS : C::COVAR_CSH);
        EXPECT_EQ(d.nParamsInBlock, isCS ? 2 : 3);
    }
    thetas = {2, 1, 1, 0.5, 2,   // copy 0
              3, -1, 2, 0, 1,   // copy 1
              1, 0, 3, -0.5, 1}; // copy 2
    AkSymMatrix out;
    // Copy 1 has θ0 = 3 and θ1 = -1. The diagonal is their sum, 2, and the off-diagonal element is
    // θ1 alone.
    ASSERT_TRUE(m.GetGBlock(0, 0, out, 1));
    EXPECT_EQ(Dense(out), (std::vector<std::vector<double>>{{2, -1}, {-1, 2}}));
    // Copy 2 has σ0 = 3, ρ = -0.5 and σ1 = 1. The variances are the squares, 9 and 1, and the
    // covariance is -0.5 * 3 * 1 = -1.5.
    ASSERT_TRUE(m.GetGBlock(1, 0, out, 2));
    EXPECT_EQ(Dense(out), (std::vector<std::vector<double>>{{9, -1.5}, {-1.5, 1}}));

    // Within one copy of the heterogeneous block the standard deviations share a second
    // derivative; across copies of the same block and group they do not.
    EXPECT_FALSE(m.IsSecondDerivThetaGZero(2, 4));
    EXPECT_FALSE(m.IsSecondDerivThetaGZero(2, 2));
    // The correlation enters only the covariance, and linearly, so its second derivative with
    // itself is zero.
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(3, 3));    // ρ with itself
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(2, 7));    // σ0 of copies 0 and 1
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(4, 14));   // σ1 of copies 0 and 2
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(0, 1));    // CS is linear in its thetas
    EXPECT_TRUE(m.IsSecondDerivThetaGZero(2, 0));    // different blocks

    // Each share is 3 / (2 blocks + 1 residual) = 1. The CSH parameters are standard deviations,
    // so they start at the square root, which is also 1.
    ASSERT_TRUE(m.SetInitThetas(3));
    // The variance shared over two blocks and the residual; CS θ1 and CSH ρ start at 0.
    EXPECT_EQ(thetas, (std::vector<double>{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}));
}



using namespace glmmdesigntest;
using GLMMCovar_800::GLMMCovarManager;
namespace C = GLMMConst_800;

// Variables: 0 y, 1 a, 2 b, 3 x. Block 0: UN over intercept and x, subjects (a, b), three per
// super-subject a; block 1: intercept, subject a. Every subject of block 0 repeats one 2 x 2
// covariance.
TEST(GLMMCovarManager, SubjectsOfABlockRepeatTheirGroupsCovariance) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_GT(s.AddCovariate(3), 0);
    const std::vector<int> vars = {3};
    GLMMRandomSpec nested;
    nested.AddEffect(AkModelEffect());
    nested.AddEffect(Effect(vars, 0, {}, {3}));
    nested.AddSubjectVar(2);
    nested.AddSubjectVar(1);
    nested.SetCovarianceType(C::COVAR_UN);
    ASSERT_TRUE(s.AddRandomSpec(nested));
    GLMMRandomSpec outer;
    outer.AddEffect(AkModelEffect());
    outer.AddSubjectVar(1);
    ASSERT_TRUE(s.AddRandomSpec(outer));
    // Columns are y, a, b, x. Only a = 1 has all three levels of b; the layout of G still reserves
    // three subjects for each super-subject.
    aktest::VectorRecordSource rows({{1, 0, 0, 0.1}, {2, 0, 1, 1}, {3, 1, 0, 2}, {4, 1, 1, 0.5},
                                     {5, 1, 2, 1.5}, {6, 2, 2, 3}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 3}, {2, 3}});
    ASSERT_TRUE(b.status.IsOK());
    // Three subjects with two effects each, plus the intercept of the outer block, give 7.
    ASSERT_EQ(b.design->GetNRandParamsInSS(), 7);
    std::vector<double> thetas;
    GLMMCovarManager m(thetas, *b.design, b.settings.GetRandomSpecs(), b.settings.GetRepeated(), b.warnings, true);
    // Repeated subjects add rows to G but no thetas: three for the UN block and one for the outer
    // intercept.
    ASSERT_EQ(m.GetNTheta(), 4);
    thetas = {4, 1, 3, 2};
    const ReVero_820::AkSymBlockDiagMatrix& g = m.GetG();
    ASSERT_EQ(g.GetNRows(), 7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            double expected = 0;
            // Equal values of i / 2 and j / 2 mean the same subject. Within it the even row is the
            // intercept with variance 4, the odd row is x with variance 3, and the covariance is
            // 1.
            if (i < 6 && i / 2 == j / 2) expected = (i == j) ? (i % 2 == 0 ? 4 : 3) : 1;
            if (i == 6 && j == 6) expected = 2;
            EXPECT_EQ(g.GetElem(i, j), expected) << i << ", " << j;
        }
    ReVero_820::AkSymMatrix dot;
    int rowOffset = -1;
    int nSubjects = -1;
    // Only one 2 x 2 derivative is returned. The caller has to repeat it for the three subjects,
    // at rows 0, 2 and 4 of G.
    ASSERT_TRUE(m.GetGThetaFirstDeriv(2, dot, rowOffset, nSubjects));
    EXPECT_EQ(rowOffset, 0);
    EXPECT_EQ(nSubjects, 3);
    ReVero_820::AkDiagMatrix diag;
    ASSERT_TRUE(m.GetGThetaFirstDeriv(3, diag, rowOffset, nSubjects));
    EXPECT_EQ(rowOffset, 6);
    EXPECT_EQ(nSubjects, 1);
    EXPECT_EQ(diag.AsVector(), std::vector<double>{1});

    // Refilling G and cutting R blocks after the first time allocate nothing.
    ReVero_820::AkSymMatrix r;
    const std::vector<int> segment = {0};
    // The first cut sizes r before counting starts; G and both derivative outputs already have
    // their order from the calls above.
    ASSERT_TRUE(m.GetRBlock(segment, 0, r));
    long count = 0;
    {
        AllocationCounting::ArmedCounter counter;
        for (int pass = 0; pass < 3; ++pass) {
            // A new value on each pass gives G something to refill, so the count covers more than
            // unchanged thetas.
            thetas[0] = 4 + pass;
            m.GetG();
            m.GetGThetaFirstDeriv(2, dot, rowOffset, nSubjects);
            m.GetGThetaFirstDeriv(3, diag, rowOffset, nSubjects);
            m.GetRBlock(segment, 0, r);
        }
        count = counter.Count();
    }
    EXPECT_EQ(count, 0);
    // The last pass set theta 0 to 4 + 2 = 6. Row 2 is the intercept of the second subject, so the
    // refill reached the repeated blocks too.
    EXPECT_EQ(m.GetG().GetElem(2, 2), 6.0);
    // The block becomes [[6, 1], [1, 0.1]] with determinant 0.6 - 1 = -0.4, so G is no longer
    // positive definite.
    thetas[2] = 0.1;
    EXPECT_FALSE(m.IsGMatPd());
}


}  // namespace glmm_covar_manager_test
