#include "glmmfit/design/GLMMCovBuildFA1.h"
#include "glmmfit/design/GLMMCovBuildFAH1.h"
#include "glmmfit/design/GLMMCovBuilderFactory.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "DisplayCapture.h"
#include "glmmfit/design/GLMMCovarManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace glmm_cov_build_fa_family_test {


using GLMMCovar_800::GLMMCovBuildFA1;
using GLMMCovar_800::GLMMCovBuildFAH1;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;
using namespace covarchecks;


const GLMMCovBuildFA1 gFa1;
const GLMMCovBuildFAH1 gFah1;
const IGLMMCovarBuilder* const kBoth[] = {&gFa1, &gFah1};

// A dense matrix that is zero except for the listed (row, column, value) entries, set in both
// triangles.
struct Entry {
    int r, c;
    double v;
};
Dense Sparse(int n, const std::vector<Entry>& entries) {
    Dense d(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (const Entry& e : entries) d[e.r][e.c] = d[e.c][e.r] = e.v;
    return d;
}

// The same three-row block in both parameter layouts: loadings (1, -2, 3), FA1's shared offset
// 0.5, FAH1's offsets (0.5, 0.25, 2).
const std::vector<double> kFa1Dim3 = {1, 0.5, -2, 3};
const std::vector<double> kFah1Dim3 = {1, 0.5, -2, 0.25, 3, 2};

TEST(GLMMCovBuildFAFamilyTest, KindsCountsAndNames) {
    const struct {
        const IGLMMCovarBuilder* b;
        GLMMConst_800::CovarType type;
        int p1, p2, p3;
        const char* name;
    } cases[] = {
        {&gFa1, GLMMConst_800::COVAR_FA1, 2, 3, 4, "\n\nGLMMCovar::GLMMCovBuildFA1"},
        {&gFah1, GLMMConst_800::COVAR_FAH1, 2, 4, 6, "\n\nGLMMCovar::GLMMCovBuildFAH1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.b->GetCovType());
        EXPECT_EQ(c.p1, c.b->GetNParams(1));
        EXPECT_EQ(c.p2, c.b->GetNParams(2));
        EXPECT_EQ(c.p3, c.b->GetNParams(3));
        EXPECT_EQ(-1, c.b->GetNParams(0));
        EXPECT_EQ(-1, c.b->GetNParams(-4));
        // An order whose parameter count would not fit an int is refused.
        EXPECT_EQ(-1, c.b->GetNParams(std::numeric_limits<int>::max()));
        EXPECT_FALSE(c.b->IsDiagonal());
        for (int k = 0; k < 4; ++k) EXPECT_FALSE(c.b->IsFirstDerivDiagonal(k));
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));

        // The factory makes the same structure.
        const std::unique_ptr<IGLMMCovarBuilder> made(GLMMCovar_800::NewCovarBuilder(c.type, 0));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.type, made->GetCovType());
        EXPECT_EQ(c.p3, made->GetNParams(3));
    }
}

// Worked examples: lambda lambda' plus the offsets, the run read from its offset in a longer
// theta vector.
TEST(GLMMCovBuildFAFamilyTest, BlocksFromLoadingsAndOffsets) {
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> run; Dense expected; } cases[] = {
        {&gFa1, 2, {1, 0.5, 2}, {{1.5, 2}, {2, 4.5}}},
        {&gFah1, 2, {1, 0.5, 2, 0.25}, {{1.5, 2}, {2, 4.25}}},
        {&gFa1, 3, kFa1Dim3, {{1.5, -2, 3}, {-2, 4.5, -6}, {3, -6, 9.5}}},
        {&gFah1, 3, kFah1Dim3, {{1.5, -2, 3}, {-2, 4.25, -6}, {3, -6, 11}}},
        {&gFa1, 1, {-3, 2}, {{11}}},
        {&gFah1, 1, {-3, 2}, {{11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "covType " << c.b->GetCovType() << " dim " << c.dim);
        std::vector<double> thetas = {7, 7};
        thetas.insert(thetas.end(), c.run.begin(), c.run.end());
        AkSymMatrix out(c.dim + 1, true);
        ASSERT_TRUE(c.b->GetMatrix(c.dim, thetas, 2, out));
        ExpectNear(c.expected, out, 0.0);
        // A matrix of the block's order keeps its storage.
        const double* storage = out.AsVectorConst().data();
        ASSERT_TRUE(c.b->GetMatrix(c.dim, thetas, 2, out));
        EXPECT_EQ(storage, out.AsVectorConst().data());
        ExpectNear(c.expected, out, 0.0);
    }
}

TEST(GLMMCovBuildFAFamilyTest, VectorFormsServeOnlyOrderOne) {
    for (const IGLMMCovarBuilder* b : kBoth) {
        SCOPED_TRACE(b->GetCovType());
        const std::vector<double> thetas = {9, -3, 2};  // (lambda_0, d) = (-3, 2) at offset 1
        std::vector<double> diag(4, -1.0);
        ASSERT_TRUE(b->GetMatrix(1, thetas, 1, diag, 0));
        ASSERT_TRUE(b->GetFirstDeriv(1, thetas, 1, 0, diag, 1));
        ASSERT_TRUE(b->GetFirstDeriv(1, thetas, 1, 1, diag, 2));
        ASSERT_TRUE(b->GetSecondDeriv(1, thetas, 1, 0, 0, diag, 3));
        EXPECT_EQ((std::vector<double>{11, -6, 1, 2}), diag);
        EXPECT_FALSE(b->IsSecondDerivZero(1, 0, 0));
        EXPECT_TRUE(b->IsSecondDerivZero(1, 0, 1));
        EXPECT_TRUE(b->IsSecondDerivZero(1, 1, 1));

        const std::vector<double> before = diag;
        EXPECT_FALSE(b->GetMatrix(2, {1, 1, 1, 1}, 0, diag, 0));  // not order 1
        EXPECT_FALSE(b->GetMatrix(1, thetas, 2, diag, 0));        // run of two does not fit
        EXPECT_FALSE(b->GetMatrix(1, thetas, 1, diag, 4));        // start past the output
        EXPECT_FALSE(b->GetMatrix(1, thetas, 1, diag, -1));
        EXPECT_FALSE(b->GetFirstDeriv(1, thetas, 1, 2, diag, 0));
        EXPECT_FALSE(b->GetFirstDeriv(1, thetas, 1, -1, diag, 0));
        EXPECT_FALSE(b->GetFirstDeriv(2, {1, 1, 1, 1}, 0, 0, diag, 0));
        EXPECT_FALSE(b->GetSecondDeriv(1, thetas, 1, 0, 1, diag, 0));  // zero, but no vector form
        EXPECT_FALSE(b->GetSecondDeriv(1, thetas, 1, 1, 1, diag, 0));
        EXPECT_FALSE(b->GetSecondDeriv(2, {1, 1, 1, 1}, 0, 0, 0, diag, 0));
        EXPECT_EQ(before, diag);
    }
}

TEST(GLMMCovBuildFAFamilyTest, FirstDerivatives) {
    const Dense identity = Sparse(3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}});
    const struct { const IGLMMCovarBuilder* b; const std::vector<double>* run; int k; Dense expected; } cases[] = {
        // Loading of row f: 2 lambda_f at (f, f), lambda_j at (f, j).
        {&gFa1, &kFa1Dim3, 0, Sparse(3, {{0, 0, 2}, {0, 1, -2}, {0, 2, 3}})},
        {&gFa1, &kFa1Dim3, 2, Sparse(3, {{1, 1, -4}, {1, 0, 1}, {1, 2, 3}})},
        {&gFa1, &kFa1Dim3, 3, Sparse(3, {{2, 2, 6}, {2, 0, 1}, {2, 1, -2}})},
        {&gFa1, &kFa1Dim3, 1, identity},  // the shared offset
        {&gFah1, &kFah1Dim3, 0, Sparse(3, {{0, 0, 2}, {0, 1, -2}, {0, 2, 3}})},
        {&gFah1, &kFah1Dim3, 2, Sparse(3, {{1, 1, -4}, {1, 0, 1}, {1, 2, 3}})},
        {&gFah1, &kFah1Dim3, 4, Sparse(3, {{2, 2, 6}, {2, 0, 1}, {2, 1, -2}})},
        {&gFah1, &kFah1Dim3, 1, Sparse(3, {{0, 0, 1}})},  // row offsets
        {&gFah1, &kFah1Dim3, 3, Sparse(3, {{1, 1, 1}})},
        {&gFah1, &kFah1Dim3, 5, Sparse(3, {{2, 2, 1}})},
    };
    AkSymMatrix out(3, false);
    out.AsVector().assign(6, 99.0);  // stale values must not survive
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "covType " << c.b->GetCovType() << " k " << c.k);
        ASSERT_TRUE(c.b->GetFirstDeriv(3, *c.run, 0, c.k, out));
        ExpectNear(c.expected, out, 0.0);
    }
}

TEST(GLMMCovBuildFAFamilyTest, SecondDerivativesAndTheirZeroTables) {
    const Dense zero = Sparse(3, {});
    const struct { const IGLMMCovarBuilder* b; const std::vector<double>* run; int k, l; Dense expected; } cases[] = {
        {&gFa1, &kFa1Dim3, 0, 0, Sparse(3, {{0, 0, 2}})},
        {&gFa1, &kFa1Dim3, 0, 2, Sparse(3, {{0, 1, 1}})},
        {&gFa1, &kFa1Dim3, 3, 2, Sparse(3, {{2, 1, 1}})},
        {&gFa1, &kFa1Dim3, 3, 3, Sparse(3, {{2, 2, 2}})},
        {&gFa1, &kFa1Dim3, 1, 2, zero},
        {&gFa1, &kFa1Dim3, 3, 1, zero},
        {&gFa1, &kFa1Dim3, 1, 1, zero},
        {&gFah1, &kFah1Dim3, 0, 4, Sparse(3, {{0, 2, 1}})},
        {&gFah1, &kFah1Dim3, 2, 0, Sparse(3, {{1, 0, 1}})},
        {&gFah1, &kFah1Dim3, 4, 4, Sparse(3, {{2, 2, 2}})},
        {&gFah1, &kFah1Dim3, 2, 3, zero},  // a row's own loading and offset
        {&gFah1, &kFah1Dim3, 5, 0, zero},
        {&gFah1, &kFah1Dim3, 3, 3, zero},
    };
    AkSymMatrix out(3, false);
    out.AsVector().assign(6, 99.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "covType " << c.b->GetCovType() << " k " << c.k << " l " << c.l);
        ASSERT_TRUE(c.b->GetSecondDeriv(3, *c.run, 0, c.k, c.l, out));
        ExpectNear(c.expected, out, 0.0);
    }

    const struct { const IGLMMCovarBuilder* b; int dim, k, l; bool zero; } tables[] = {
        // FA1: zero exactly when one of the two is the shared offset (position 1).
        {&gFa1, 3, 1, 0, true},  {&gFa1, 3, 0, 1, true},  {&gFa1, 3, 1, 1, true},  {&gFa1, 3, 0, 0, false},
        {&gFa1, 3, 2, 3, false}, {&gFa1, 3, 3, 0, false}, {&gFa1, 1, 1, 0, true},  {&gFa1, 0, 1, 1, false},
        {&gFa1, -2, 0, 1, false},
        // FAH1: zero exactly when one of the two is an offset (an odd position), whatever the order.
        {&gFah1, 3, 1, 0, true}, {&gFah1, 3, 0, 3, true}, {&gFah1, 3, 5, 5, true}, {&gFah1, 3, 0, 2, false},
        {&gFah1, 3, 4, 4, false}, {&gFah1, 3, 2, 4, false}, {&gFah1, 0, 1, 0, true}, {&gFah1, 0, 0, 2, false},
    };
    for (const auto& t : tables)
        EXPECT_EQ(t.zero, t.b->IsSecondDerivZero(t.dim, t.k, t.l))
            << "covType " << t.b->GetCovType() << " dim " << t.dim << " k " << t.k << " l " << t.l;
}

TEST(GLMMCovBuildFAFamilyTest, OutOfRangeArgumentsLeaveTheOutputUnchanged) {
    const struct { const IGLMMCovarBuilder* b; const std::vector<double>* run; int p; } cases[] = {
        {&gFa1, &kFa1Dim3, 4},
        {&gFah1, &kFah1Dim3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        const std::vector<double> shortRun(c.run->begin(), c.run->end() - 1);
        AkSymMatrix out(2, false);
        out.AsVector() = {7, 8, 9};
        EXPECT_FALSE(c.b->GetMatrix(3, shortRun, 0, out));
        EXPECT_FALSE(c.b->GetMatrix(3, *c.run, 1, out));
        EXPECT_FALSE(c.b->GetMatrix(3, *c.run, -1, out));
        EXPECT_FALSE(c.b->GetMatrix(0, *c.run, 0, out));
        EXPECT_FALSE(c.b->GetFirstDeriv(3, shortRun, 0, 0, out));
        EXPECT_FALSE(c.b->GetFirstDeriv(3, *c.run, 0, c.p, out));
        EXPECT_FALSE(c.b->GetFirstDeriv(3, *c.run, 0, -1, out));
        EXPECT_FALSE(c.b->GetSecondDeriv(3, shortRun, 0, 0, 0, out));
        EXPECT_FALSE(c.b->GetSecondDeriv(3, *c.run, 0, 0, c.p, out));
        EXPECT_FALSE(c.b->GetSecondDeriv(3, *c.run, 0, -1, 0, out));
        EXPECT_EQ(2, out.GetNRows());
        EXPECT_EQ((std::vector<double>{7, 8, 9}), out.AsVectorConst());
    }
}

TEST(GLMMCovBuildFAFamilyTest, ValidityBoundsOnlyTheOffsets) {
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> thetas;
        int offset;
        bool valid;
    } cases[] = {
        {&gFa1, 3, {-1, 0, -2, -3}, 0, true},  // negative loadings, zero offset
        {&gFa1, 3, {1, -1e-300, 2, 3}, 0, false},
        {&gFa1, 2, {-5, 1, 0.5, -2}, 1, true},  // the negative value lies before the run
        {&gFa1, 2, {1, 0.5}, 0, false},         // run does not fit
        {&gFa1, 2, {1, 0.5, 2}, -1, false},
        {&gFa1, 0, {1, 0.5}, 0, false},
        {&gFa1, 1, {1, kNaN}, 0, false},
        {&gFah1, 2, {-1, 0, -2, 0}, 0, true},
        {&gFah1, 2, {1, 0.5, 2, -1e-300}, 0, false},  // the last row's offset
        {&gFah1, 2, {1, -0.5, 2, 1}, 0, false},
        {&gFah1, 2, {1, 0.5, 2}, 0, false},
        {&gFah1, 1, {-7, 0}, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, c.offset))
            << "covType " << c.b->GetCovType() << " dim " << c.dim << " thetas[1] " << c.thetas[1];
}

TEST(GLMMCovBuildFAFamilyTest, Fa1PositiveDefinitenessFollowsTheSharedOffset) {
    const struct { int dim; std::vector<double> thetas; int code; } cases[] = {
        {3, {1, 0, -2, 3}, 1},
        {3, {1, -0.1, -2, 3}, 2},
        {3, {1, 0.1, -2, 3}, 0},
        {3, {0, 0.1, 0, 0}, 0},       // no loadings: 0.1 I
        {3, {1, 1e-13, -2, 3}, 1},    // within the tolerance of 0
        {3, {1, 2e-12, -2, 3}, 0},
        {3, {1, -1e-13, -2, 3}, 2},   // invalid however small
        {1, {2, 0}, 0},               // one row: λ_0² = 4 without an offset
        {1, {1e-13, 0}, 1},
        {1, {0, 1e-13}, 1},
        {2, {1, 0.5}, 2},             // run does not fit
        {0, {1, 0.5}, 2},
        {2, {kNaN, 0.5, 1}, 2},       // not computable
        {2, {1, std::numeric_limits<double>::infinity(), 1}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, gFa1.CheckMatrixPdType(c.dim, c.thetas, 0)) << "dim " << c.dim << " d " << c.thetas[1];
}

// lambda lambda' + D is singular when a row has neither loading nor offset, or when two rows
// have no offset: with d_0 = d_1 = 0 below, row 1 of the block is -2 times row 0.
TEST(GLMMCovBuildFAFamilyTest, Fah1PositiveDefinitenessFromRowsWithoutOffset) {
    const struct { int dim; std::vector<double> thetas; int code; } cases[] = {
        {3, {1, 0.5, -2, 0.25, 3, 2}, 0},
        {3, {1, 0.5, 0, 0, 3, 2}, 1},          // row 1 empty
        {3, {1, 0, -2, 0.25, 3, 2}, 0},        // one zero offset, its loading nonzero
        {3, {1, 0.5, -2, 0.25, 3, 0}, 0},
        {3, {1, 0, -2, 0, 3, 2}, 1},           // two zero offsets
        {3, {1, 0.5, -2, 0, 3, 0}, 1},
        {3, {1, 0, -2, 0, 3, 0}, 1},
        {3, {1, 5e-13, -2, 0.25, 3, 5e-13}, 1},  // two offsets within the tolerance
        {3, {1, 5e-13, -2, 0.25, 3, 2e-12}, 0},
        {3, {5e-13, 5e-13, -2, 0.25, 3, 2}, 1},  // loading and offset of row 0 within it
        {3, {5e-13, 0.1, -2, 0.25, 3, 2}, 0},
        {3, {1, 0.5, -2, -1e-13, 3, 2}, 2},
        {1, {2, 0}, 0},                         // 4 > 0
        {1, {0, 0}, 1},
        {2, {1, 0.5, 2}, 2},
        {2, {1, 0.5, kNaN, 1}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, gFah1.CheckMatrixPdType(c.dim, c.thetas, 0))
            << "dim " << c.dim << " thetas " << ::testing::PrintToString(c.thetas);
}

struct DescriptorRow {
    int outputIndex;
    int patternIndex;
    const char* pattern;
    bool isOffset;
};

// Every parameter of both structures is a general one: an offset bounded below by 0, a loading
// free.
void ExpectFaDescriptors(const IGLMMCovarBuilder& b, int dim, const std::vector<DescriptorRow>& rows) {
    std::vector<ExpectedDescriptor> expected;
    for (const DescriptorRow& r : rows)
        expected.push_back({GLMMConst_800::PARAM_GENERAL, r.isOffset ? 0 : 3, r.isOffset ? 0.0 : kLowest, kMax,
                            r.outputIndex, r.pattern, r.patternIndex, false});
    ExpectDescriptors(b, dim, 3, expected);
}

// In the output numbering the offsets come first, then the loadings; FAH1 labels its loadings
// "HFLambda".
TEST(GLMMCovBuildFAFamilyTest, DescriptorsFieldByField) {
    ExpectFaDescriptors(gFa1, 3,
                        {{1, 1, "FA1Lambda", false},
                         {0, -1, "FA1DiagonalOffset", true},
                         {2, 2, "FA1Lambda", false},
                         {3, 3, "FA1Lambda", false}});
    ExpectFaDescriptors(gFah1, 3,
                        {{3, 1, "HFLambda", false},
                         {0, 1, "FA1DiagonalOffset", true},
                         {4, 2, "HFLambda", false},
                         {1, 2, "FA1DiagonalOffset", true},
                         {5, 3, "HFLambda", false},
                         {2, 3, "FA1DiagonalOffset", true}});
    ExpectFaDescriptors(gFa1, 1, {{1, 1, "FA1Lambda", false}, {0, -1, "FA1DiagonalOffset", true}});
    ExpectFaDescriptors(gFah1, 1, {{1, 1, "HFLambda", false}, {0, 1, "FA1DiagonalOffset", true}});
}

TEST(GLMMCovBuildFAFamilyTest, InitialThetasStartFromTheScaledIdentity) {
    const struct { const IGLMMCovarBuilder* b; std::vector<double> appended; } cases[] = {
        {&gFa1, {0, 3, 0}},
        {&gFah1, {0, 3, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        std::vector<double> thetas = {5};
        ASSERT_EQ(static_cast<int>(c.appended.size()), c.b->GetInitThetas(2, 3.0, thetas));
        std::vector<double> expected = {5};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(expected, thetas);
        AkSymMatrix block;
        ASSERT_TRUE(c.b->GetMatrix(2, thetas, 1, block));
        ExpectNear({{3, 0}, {0, 3}}, block, 0.0);

        EXPECT_EQ(-1, c.b->GetInitThetas(0, 3.0, thetas));
        EXPECT_EQ(-1, c.b->GetInitThetas(2, -0.5, thetas));
        EXPECT_EQ(-1, c.b->GetInitThetas(2, kNaN, thetas));
        EXPECT_EQ(expected.size(), thetas.size());
    }
}

TEST(GLMMCovBuildFAFamilyTest, ThetaInSegment) {
    const struct { const IGLMMCovarBuilder* b; std::vector<int> segment; int k; bool in; } cases[] = {
        // FA1: the shared offset with any row, a loading with its own row.
        {&gFa1, {0}, 1, true},     {&gFa1, {0}, 0, true},      {&gFa1, {0}, 2, false},
        {&gFa1, {1, 2}, 0, false}, {&gFa1, {1, 2}, 1, true},   {&gFa1, {1, 2}, 2, true},
        {&gFa1, {1, 2}, 3, true},  {&gFa1, {2}, 2, false},     {&gFa1, {}, 1, false},
        {&gFa1, {0}, -1, false},
        // FAH1: a row's loading and offset with that row.
        {&gFah1, {0, 1}, 3, true}, {&gFah1, {0, 2}, 3, false}, {&gFah1, {0, 2}, 2, false},
        {&gFah1, {0, 2}, 0, true}, {&gFah1, {0, 2}, 1, true},  {&gFah1, {0, 2}, 4, true},
        {&gFah1, {0, 2}, 5, true}, {&gFah1, {2}, 1, false},    {&gFah1, {}, 0, false},
        {&gFah1, {0}, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in, c.b->IsThetaInSegmentMat(c.segment, c.k))
            << "covType " << c.b->GetCovType() << " k " << c.k << " segment of " << c.segment.size();
}

// The products by hand for rInv = diag(2, 0.5) (stored plain) and the derivative of the
// two-row block by lambda_0 = 1 with lambda_1 = 2: Rdot = [[2, 2], [2, 0]], so rInv Rdot rInv
// = [[8, 2], [2, 0]], and rInv Rdot P + P Rdot rInv with P that product = [[80, 16], [16, 4]].
TEST(GLMMCovBuildFAFamilyTest, RInverseProductsAndTheirRefusals) {
    const struct { const IGLMMCovarBuilder* b; std::vector<double> thetas; } cases[] = {
        {&gFa1, {1, 0.5, 2}},
        {&gFah1, {1, 0.5, 2, 0.25}},
    };
    const std::vector<int> seg = {0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        AkSymMatrix rInv(2, true);
        rInv.SetElem(0, 0, 2.0);
        rInv.SetElem(1, 1, 0.5);
        AkSymMatrix rDot, prod, out, rDDot;
        ASSERT_TRUE(c.b->GetFirstDeriv(2, c.thetas, 0, 0, rDot));
        ASSERT_TRUE(c.b->ComputeRinvRdotRinv(seg, c.thetas, 0, 0, rInv, rDot, prod));
        ExpectNear({{8, 2}, {2, 0}}, prod, 1e-15);
        const std::vector<IAkSymMatrix*> rDots = {&rDot}, prods = {&prod};
        ASSERT_TRUE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, 0, 0, rInv, rDots, prods, out));
        ExpectNear({{80, 16}, {16, 4}}, out, 1e-13);
        // Second derivative by lambda_0 twice: 2 at (0, 0), so 2 * 2 * 2 = 8 there.
        ASSERT_TRUE(c.b->GetSecondDeriv(2, c.thetas, 0, 0, 0, rDDot));
        ASSERT_TRUE(c.b->ComputeRinvR2ndDerivRinv(seg, c.thetas, 0, 0, 0, rInv, rDDot, prods, out));
        ExpectNear({{8, 0}, {0, 0}}, out, 1e-15);

        AkSymMatrix bigger(3, true), untouched(1, false);
        untouched.AsVector() = {42};
        EXPECT_FALSE(c.b->ComputeRinvRdotRinv(seg, c.thetas, 0, 0, rInv, bigger, untouched));
        EXPECT_FALSE(c.b->ComputeRinvRdotRinv(seg, c.thetas, 0, -1, rInv, rDot, untouched));
        EXPECT_FALSE(c.b->ComputeRinvR2ndDerivRinv(seg, c.thetas, 0, 0, 0, rInv, bigger, prods, untouched));
        EXPECT_FALSE(c.b->ComputeRinvR2ndDerivRinv(seg, c.thetas, 0, 0, -1, rInv, rDDot, prods, untouched));
        EXPECT_FALSE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, -1, 0, rInv, rDots, prods, untouched));
        EXPECT_FALSE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, 0, -1, rInv, rDots, prods, untouched));
        EXPECT_FALSE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, 1, 0, rInv, rDots, prods, untouched));
        EXPECT_EQ(1, untouched.GetNRows());
        EXPECT_EQ(42.0, untouched.GetElem(0, 0));
    }
}

// The operations the per-record passes call allocate nothing once their outputs have the
// block's order.
TEST(GLMMCovBuildFAFamilyTest, PerRecordOperationsReuseTheirOutputs) {
    // Both answer the positive-definiteness test in closed form, also within the passes.
    const std::vector<int> seg = {0, 1, 2};
    ExpectPerRecordPassesAllocateNothing(gFa1, 3, kFa1Dim3, seg, true);
    ExpectPerRecordPassesAllocateNothing(gFah1, 3, kFah1Dim3, seg, true);
}

// Through the covariance manager, as the residual structure of a three-level repeated factor
// (variables: 0 y, 1 subject of 2 levels, 2 repeated factor of 3 levels): the manager makes
// the builder, cuts the segments' R blocks from the block, and judges the block singular when
// two rows have no offset.
TEST(GLMMCovBuildFAFamilyTest, ResidualBlockThroughTheCovarianceManager) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_FAH1);
    ASSERT_TRUE(block.b.status.IsOK());
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(6, m.GetNTheta());
    EXPECT_FALSE(m.IsRDiagonal());

    thetas = kFah1Dim3;
    EXPECT_TRUE(m.IsValidTheta());
    EXPECT_TRUE(m.IsRMatPd());
    AkSymMatrix r;
    ASSERT_TRUE(m.GetRBlock({0, 2}, 0, r));
    ExpectNear({{1.5, 3}, {3, 11}}, r, 0.0);
    EXPECT_FALSE(m.IsThetaParamUsedInRBlock(3, {0, 2}, 0));  // row 1's offset
    EXPECT_TRUE(m.IsThetaParamUsedInRBlock(4, {0, 2}, 0));
    EXPECT_TRUE(m.IsSecondDerivThetaRZero(2, 3));
    EXPECT_FALSE(m.IsSecondDerivThetaRZero(0, 4));

    thetas = {1, 0, -2, 0, 3, 2};
    m.ResetConceptRMat();
    EXPECT_TRUE(m.IsValidTheta());
    EXPECT_FALSE(m.IsRMatPd());
}


}  // namespace glmm_cov_build_fa_family_test
