#ifndef GLMMFIT_TESTS_COVARBUILDERCHECKS_H
#define GLMMFIT_TESTS_COVARBUILDERCHECKS_H

// Checks and fixtures shared by the covariance builder tests: descriptors field by field, the
// R-inverse products of one segment against dense products, and a small design whose block of
// three levels is served through the covariance manager.

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/IGLMMCovarBuilder.h"

#include "ArmedAllocationCounter.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "VectorRecordSource.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace covarchecks {

// The fields of one descriptor that the structure decides.
struct ExpectedDescriptor {
    GLMMConst_800::CovarParamType paramType;
    int boundType;
    double minValue, maxValue;
    int outputIndex;
    std::string pattern;
    int patternIndex;
    bool isRowVariance;
};

// Appends b's descriptors of a block of order dim after `earlier` descriptors of other blocks and
// checks every field against the expected rows (thetaIndex and blockStartIndex counted from
// `earlier`, the fields left for the covariance manager at their defaults); order 0 then
// appends nothing and answers -1.
inline void ExpectDescriptors(const GLMMCovar_800::IGLMMCovarBuilder& b, int dim, int earlier,
                              const std::vector<ExpectedDescriptor>& expected) {
    SCOPED_TRACE(::testing::Message() << "type " << b.GetCovType() << " dim " << dim);
    std::vector<GLMMCovar_800::GLMMThetaDescriptor> list(static_cast<std::size_t>(earlier));
    const int p = static_cast<int>(expected.size());
    ASSERT_EQ(p, b.GetParamDescriptors(dim, list));
    ASSERT_EQ(static_cast<std::size_t>(earlier + p), list.size());
    for (int k = 0; k < p; ++k) {
        SCOPED_TRACE(::testing::Message() << "parameter " << k);
        const GLMMCovar_800::GLMMThetaDescriptor& d = list[static_cast<std::size_t>(earlier + k)];
        const ExpectedDescriptor& e = expected[static_cast<std::size_t>(k)];
        EXPECT_EQ(b.GetCovType(), d.covType);
        EXPECT_EQ(e.paramType, d.paramType);
        EXPECT_EQ(e.boundType, d.boundType);
        EXPECT_EQ(e.minValue, d.minValue);
        EXPECT_EQ(e.maxValue, d.maxValue);
        EXPECT_EQ(earlier + k, d.thetaIndex);
        EXPECT_EQ(e.outputIndex, d.outputIndex);
        EXPECT_EQ(e.pattern, d.pattern);
        EXPECT_EQ(e.patternIndex, d.patternIndex);
        EXPECT_EQ(e.isRowVariance, d.isRowVariance);
        EXPECT_EQ(earlier, d.blockStartIndex);
        EXPECT_EQ(p, d.nParamsInBlock);
        EXPECT_EQ(dim, d.blockSize);
        // Left for the covariance manager.
        EXPECT_TRUE(d.isRandom);
        EXPECT_EQ(0, d.randomSpecIndex);
        EXPECT_EQ(0, d.groupIndex);
        EXPECT_EQ(-1, d.targetCategory);
    }
    EXPECT_EQ(-1, b.GetParamDescriptors(0, list));
    EXPECT_EQ(static_cast<std::size_t>(earlier + p), list.size());
}

// The products of one segment of a block: R⁻¹ (dense and packed), the first derivatives on the
// segment and the builder's R⁻¹ Ṙ R⁻¹ products, with the lists the pair products take.
struct SegmentProducts {
    covardense::Dense a;
    ReVero_820::AkSymMatrix rInv;
    std::vector<ReVero_820::AkSymMatrix> rDot, prod;
    std::vector<ReVero_820::IAkSymMatrix*> rDots, prods;
};

// Fills s from the builder's block and derivatives; the first-order products come from the
// builder's own ComputeRinvRdotRinv and are checked against the dense product unless tol < 0.
inline void MakeSegmentProducts(const GLMMCovar_800::IGLMMCovarBuilder& b, int dim, const std::vector<double>& thetas,
                                int offset, const std::vector<int>& seg, double tol, SegmentProducts& s) {
    using namespace covardense;
    const int p = b.GetNParams(dim);
    ReVero_820::AkSymMatrix full, sub;
    ASSERT_TRUE(b.GetMatrix(dim, thetas, offset, full));
    ASSERT_TRUE(full.ExtractSubmatrix(seg, sub));
    s.a = Inverse(ToDense(sub));
    s.rInv = ToSym(s.a);
    s.rDot.assign(static_cast<std::size_t>(p), ReVero_820::AkSymMatrix());
    s.prod.assign(static_cast<std::size_t>(p), ReVero_820::AkSymMatrix());
    s.rDots.clear();
    s.prods.clear();
    for (int k = 0; k < p; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        ReVero_820::AkSymMatrix d;
        ASSERT_TRUE(b.GetFirstDeriv(dim, thetas, offset, k, d));
        ASSERT_TRUE(d.ExtractSubmatrix(seg, s.rDot[kk]));
        ASSERT_TRUE(b.ComputeRinvRdotRinv(seg, thetas, offset, k, s.rInv, s.rDot[kk], s.prod[kk]));
        if (tol >= 0.0)
            ExpectNear(Mul(Mul(s.a, ToDense(s.rDot[kk])), s.a), s.prod[kk], tol);
        s.rDots.push_back(&s.rDot[kk]);
        s.prods.push_back(&s.prod[kk]);
    }
}

// The operations the per-record passes call, for every parameter and pair of parameters of a
// block of order dim on the segment: once to give every output its order, then three times
// under the allocation counter, which must count nothing. withPdCheck adds CheckMatrixPdType to
// the passes (for the structures that answer it in closed form).
inline void ExpectPerRecordPassesAllocateNothing(const GLMMCovar_800::IGLMMCovarBuilder& b, int dim,
                                                 const std::vector<double>& thetas, const std::vector<int>& seg,
                                                 bool withPdCheck = false) {
    SCOPED_TRACE(::testing::Message() << "type " << b.GetCovType() << " dim " << dim);
    const int p = b.GetNParams(dim);
    SegmentProducts s;
    MakeSegmentProducts(b, dim, thetas, 0, seg, -1.0, s);
    ReVero_820::AkSymMatrix block, deriv, second, out;
    std::vector<double> diag(1);
    const int pdCode = b.CheckMatrixPdType(dim, thetas, 0);
    auto pass = [&] {
        ASSERT_TRUE(b.GetMatrix(dim, thetas, 0, block));
        for (int k = 0; k < p; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            ASSERT_TRUE(b.GetFirstDeriv(dim, thetas, 0, k, deriv));
            ASSERT_TRUE(b.ComputeRinvRdotRinv(seg, thetas, 0, k, s.rInv, s.rDot[kk], s.prod[kk]));
            for (int l = 0; l <= k; ++l) {
                ASSERT_TRUE(b.GetSecondDeriv(dim, thetas, 0, k, l, second));
                ASSERT_TRUE(b.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, s.rInv, s.rDots, s.prods, out));
                ASSERT_TRUE(b.ComputeRinvR2ndDerivRinv(seg, thetas, 0, k, l, s.rInv, second, s.prods, out));
            }
        }
        if (withPdCheck) {
            EXPECT_EQ(pdCode, b.CheckMatrixPdType(dim, thetas, 0));
        }
        ASSERT_TRUE(b.GetMatrix(1, thetas, 0, diag, 0));
    };
    pass();
    AllocationCounting::ArmedCounter counter;
    for (int i = 0; i < 3; ++i)
        pass();
    EXPECT_EQ(0, counter.Count());
}

// A block of the given structure over a three-level factor within two subjects, the second of
// which lacks the middle level (variables: 0 y, 1 subject of 2 levels, 2 factor of 3 levels):
// the residual block (repeated) or a random block. A band count above 0 is set for the banded
// Toeplitz structure. Manager makes the covariance manager of the design over thetas.
struct ThreeLevelBlock {
    glmmdesigntest::BuiltDesign b;
    aktest::VectorRecordSource rows{{{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 0}, {5, 1, 2}}};
    std::vector<double> thetas;
    std::unique_ptr<GLMMCovar_800::GLMMCovarManager> m;

    explicit ThreeLevelBlock(GLMMConst_800::CovarType type, bool repeated = true, int bandCount = 0) {
        using namespace glmmdesigntest;
        GLMMSettings s;
        s.SetInterceptUse(true);
        EXPECT_TRUE(s.SetDependent(0));
        EXPECT_GT(s.AddFactor(2, 3), 0);
        GLMMRandomSpec spec;
        const std::vector<int> vars = {2};
        spec.AddEffect(Effect(vars, 1, {2}));
        spec.AddSubjectVar(1);
        spec.SetCovarianceType(type);
        if (bandCount > 0)
            spec.SetT4TP(bandCount);
        if (repeated) {
            EXPECT_TRUE(s.SetRepeated(spec));
        } else {
            EXPECT_TRUE(s.AddRandomSpec(spec));
        }
        Build(b, s, rows, {{1, 2}, {2, 3}});
    }

    // Call only once the design is built.
    GLMMCovar_800::GLMMCovarManager& Manager(bool fixedScale = false) {
        m = std::make_unique<GLMMCovar_800::GLMMCovarManager>(thetas, *b.design, b.settings.GetRandomSpecs(),
                                                              b.settings.GetRepeated(), b.warnings, fixedScale);
        return *m;
    }
};

} // namespace covarchecks

#endif
