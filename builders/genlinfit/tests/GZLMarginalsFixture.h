// A Poisson log fit of y ~ a + b + a:b + x (factor a with 2 levels, b with 3, covariate x) on a
// fixture from tools/refgen/, for the marginal-means tests.
#ifndef GENLINFIT_TESTS_GZLMARGINALSFIXTURE_H
#define GENLINFIT_TESTS_GZLMARGINALSFIXTURE_H

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gzlemm {

enum Col { kA = 0, kB, kX, kY };

// The model's settings with the given requests; chi-square tests unless told otherwise.
inline GZLM_NAMESPACE_800::GZLSettings PoissonSettings(const std::vector<ReVero_820::AkEmmeansSpec>& specs,
                                                       AkConst::AkTestType testType = AkConst::TEST_CHI_SQUARE) {
    static const std::vector<int> vars = {kA, kB, kX};
    GZLM_NAMESPACE_800::GZLSettings s;
    s.SetInterceptUse(true);
    s.SetTestType(testType);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_GT(s.AddFactor(kA, 2), 0);
    EXPECT_GT(s.AddFactor(kB, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 2, {kA})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 2, {kB})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 2, {kA, kB})));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 2, {}, kX)));
    s.SetEmmeans(specs);
    return s;
}

// The fit of the settings on the golden table `fixture` (columns a b x y).
struct Fit {
    Fit(const GZLM_NAMESPACE_800::GZLSettings& s, const std::string& fixture) : settings(s) {
        src = aktest::VectorRecordSource(ReadGoldenTable(fixture).rows);
        algorithm.reset(GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
        if (algorithm)
            status = algorithm->BuildModel(src);
    }
    const ReVero_820::AkSymMatrix* Covariance() const {
        return static_cast<const GZLM_NAMESPACE_800::GZLAlgorithm*>(algorithm.get())->GetInference()->GetPEMatrix();
    }
    GZLM_NAMESPACE_800::GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> algorithm;
    AkCommon_820::AkStatus status;
};

// A cancel source that answers true from the (polls + 1)-th poll on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int polls) : fPolls(polls) {}
    bool GetCancel() override { return --fPolls < 0; }
    bool CheckCancel() const override { return fPolls <= 0; }

private:
    int fPolls;
};

} // namespace gzlemm

#endif
