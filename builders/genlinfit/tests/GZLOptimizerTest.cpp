#include "genlinfit/GZLOptimizer.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzl_optimizer_test {

using namespace GZLM_NAMESPACE_800;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

// Reaches the stored state the drivers fill.
class ProbeOptimizer : public GZLOptimizer {
public:
    using GZLOptimizer::GZLOptimizer;
    void SetHessian(const AkSymMatrix& h, const std::vector<double>& g) {
        fHessian = h;
        fvGradient = g;
    }
    std::vector<double>& Estimates() { return fvEstimates; }
    const std::vector<double>& Step() const { return fvStep; }
    bool HasReporter() const { return fpReporter != nullptr; }
};

class NullListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport*) override { return 0; }
};

const std::vector<int> kVars = {0, 1};

GZLSettings TwoEffectSettings() {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(2));
    EXPECT_EQ(s.AddFactor(0, 3), 1);
    EXPECT_EQ(s.AddCovariate(1), 1);
    s.SetInterceptUse(true);
    AkModelEffect fa(1, 1, &kVars);
    fa.AddNewFactor(0, false);
    AkModelEffect cx(1, 1, &kVars);
    cx.AddCovariate(1);
    EXPECT_TRUE(s.AddModelEffect(fa));
    EXPECT_TRUE(s.AddModelEffect(cx));
    return s;
}

struct Built {
    Built() : settings(TwoEffectSettings()), src({{0, 1, 2}, {1, 2, 3}, {2, 4, 1}, {0, 3, 5}}), dm(settings) {
        EXPECT_TRUE(dm.InputData(src).IsOK());
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GZLDesignMatrix dm;
};

AkSymMatrix Sym(int n, const std::vector<double>& packed) {
    AkSymMatrix m(n, true);
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, packed[static_cast<std::size_t>(k++)]);
    return m;
}

// Inversion, aliasing bookkeeping and the Newton step: a collinear third row is aliased; a
// later Hessian that aliases a parameter kept before sets the singular flag for good.
TEST(GZLOptimizerTest, InverseAliasingAndStep) {
    Built b;
    ProbeOptimizer opt(b.dm);
    EXPECT_EQ(opt.GetNParameters(), 5);
    // [[2, 1, 3], [1, 2, 3], [3, 3, 6]]: the third row is the sum of the first two.
    opt.SetHessian(Sym(3, {2, 1, 2, 3, 3, 6}), {1.0, 2.0, 3.0});
    EXPECT_EQ(opt.ComputeHInverseS(true), 2);
    const AkBitSet& ref = opt.GetRedundancyInfo(true);
    EXPECT_TRUE(ref.IsIn(0) && ref.IsIn(1));
    EXPECT_FALSE(ref.IsIn(2));
    // Inverse of [[2, 1], [1, 2]] is [[2, -1], [-1, 2]] / 3; step = inverse (1, 2) = (0, 1).
    EXPECT_NEAR(opt.GetHessianInvMatrix().GetElem(0, 0), 2.0 / 3.0, 1e-14);
    EXPECT_NEAR(opt.GetHessianInvMatrix().GetElem(1, 0), -1.0 / 3.0, 1e-14);
    EXPECT_EQ(opt.GetHessianInvMatrix().GetElem(2, 2), 0.0);
    ASSERT_EQ(opt.Step().size(), 3u);
    EXPECT_NEAR(opt.Step()[0], 0.0, 1e-14);
    EXPECT_NEAR(opt.Step()[1], 1.0, 1e-14);
    EXPECT_FALSE(opt.IsSingularHessian());
    // Keeping more is no new singularity; losing parameter 1 is.
    opt.SetHessian(Sym(3, {2, 1, 2, 0, 0, 1}), {0, 0, 0});
    opt.ComputeHInverseS(false);
    EXPECT_FALSE(opt.IsSingularHessian());
    opt.SetHessian(Sym(3, {1, 1, 1, 0, 0, 1}), {0, 0, 0});
    opt.ComputeHInverseS(false);
    EXPECT_TRUE(opt.IsSingularHessian());
    EXPECT_FALSE(opt.GetRedundancyInfo(false).IsIn(1));
    opt.SetHessian(Sym(3, {2, 1, 2, 0, 0, 1}), {0, 0, 0});
    opt.ComputeHInverseS(false);
    EXPECT_TRUE(opt.IsSingularHessian());
    // A 1 x 1 Hessian is judged against its own diagonal.
    AkSymMatrix inv;
    AkBitSet kept;
    EXPECT_EQ(opt.ComputeInverse(Sym(1, {1e-20}), inv, kept), 1);
    EXPECT_NEAR(inv.GetElem(0, 0), 1e20, 1e6);
}

// Effects' parameter columns, aliased estimates set to 0, and a listener given later gets its
// reporter.
TEST(GZLOptimizerTest, EffectsZeroingAndListener) {
    Built b;
    ProbeOptimizer opt(b.dm);
    int first = -1, count = -1;
    EXPECT_TRUE(opt.GetParamsForEffect(0, first, count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(opt.GetParamsForEffect(1, first, count));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(opt.GetParamsForEffect(2, first, count));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(count, 1);
    first = count = -7;
    EXPECT_FALSE(opt.GetParamsForEffect(3, first, count));
    EXPECT_EQ(first, -7);

    opt.Estimates() = {1, 2, 3, 4, 5};
    opt.ZeroOutRedunPars(true);   // no set yet: nothing changes
    EXPECT_EQ(opt.GetParameters(false), (std::vector<double>{1, 2, 3, 4, 5}));
    opt.SetHessian(Sym(5, {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}), {0, 0, 0, 0, 0});
    opt.ComputeHInverseS(false);
    opt.ZeroOutRedunPars(true);
    EXPECT_EQ(opt.GetParameters(true), (std::vector<double>{1, 2, 3, 0, 5}));

    EXPECT_FALSE(opt.HasReporter());
    NullListener listener;
    EXPECT_EQ(opt.ChangeProgressListener(&listener), nullptr);
    EXPECT_TRUE(opt.HasReporter());
    EXPECT_EQ(opt.ChangeProgressListener(nullptr), &listener);
}

}  // namespace gzl_optimizer_test
