// A design whose information matrix no memory would hold: a factor of tens of thousands of
// levels. The first pass counts the levels, then refuses the design with 130097 and the
// parameter count, before any later pass or matrix is sized by it; the fit never starts.
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzl_design_size_test {

using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// Poisson log y ~ a, a factor of `levels` levels, one record per level (columns a, y).
GZLSettings Settings(int levels) {
    static const std::vector<int> vars = {0};
    GZLSettings s;
    s.SetInterceptUse(true);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
    EXPECT_GT(s.AddFactor(0, levels), 0);
    EXPECT_TRUE(s.SetDependent(1));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {0})));
    return s;
}

std::vector<std::vector<double>> Rows(int levels) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < levels; ++i)
        rows.push_back({static_cast<double>(i), static_cast<double>(i % 5)});
    return rows;
}

// The limit by hand: with n = parameters + 1 (room for a scale or k), the packed triangle takes
// n (n + 1) / 2 doubles, at most 1 GiB = 2^27 doubles: n (n + 1) <= 2^28 = 268,435,456, which
// holds for n = 16,383 (268,419,072) and fails for n = 16,384 (268,451,840). The intercept and
// 16,381 levels are 16,382 parameters, the largest design allowed; one level more is refused, its
// triangle 16,384 * 16,385 / 2 * 8 bytes = 1024.06 MB, given as 1025 MB needed, 1024 allowed.
TEST(GZLDesignSize, TheFirstPassRefusesADesignPastTheMemoryAllowed) {
    {
        const GZLSettings settings = Settings(16381);
        aktest::VectorRecordSource src(Rows(16381));
        GZLDesignMatrix dm(settings);
        EXPECT_FALSE(dm.InputData(src).IsError());
        EXPECT_EQ(dm.GetParamSize(), 16382);
    }
    const GZLSettings settings = Settings(16382);
    aktest::VectorRecordSource src(Rows(16382));
    GZLDesignMatrix dm(settings);
    const AkCommon_820::AkStatus refused = dm.InputData(src);
    EXPECT_TRUE(refused.IsError());
    EXPECT_EQ(refused.GetErrorCode(), GZLStatus::kInformationMatrixTooLarge);
    EXPECT_EQ(refused.GetDiscreteDatum(0), 16383);
    EXPECT_EQ(refused.GetDiscreteDatum(1), 1025);
    EXPECT_EQ(refused.GetDiscreteDatum(2), 1024);
}

// Through the factory's algorithm, a factor of 100,000 levels (a 40 GB information matrix) is
// refused by BuildModel with the parameter count, where it used to run its passes and end in an
// unrelated error (or, under a memory checker, ask for the whole matrix at once).
TEST(GZLDesignSize, AFactorOfAHundredThousandLevelsIsRefusedWithItsParameterCount) {
    gzle2e::Build b(Settings(100000), Rows(100000));
    ASSERT_NE(b.algorithm, nullptr);
    EXPECT_TRUE(b.status.IsError());
    EXPECT_EQ(b.status.GetErrorCode(), GZLStatus::kInformationMatrixTooLarge);
    EXPECT_EQ(b.status.GetDiscreteDatum(0), 100001);
    EXPECT_FALSE(b.algorithm->IsModelBuilt());
}

}  // namespace gzl_design_size_test
