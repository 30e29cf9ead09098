// The GEE algorithm built end to end through the factory on geepack's ohio (binomial logit) and
// dietox (normal identity, with a factor) data against geepack::geeglm
// (tools/refgen/genlinfit_gee_algorithm.R), its build rules and the GEE output view.

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include "GEEFitFixture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using geefit::ExpectRel;

namespace {

// testdata/gee_dietox.csv: pig cu time wave weight.
constexpr int kPig = 0;
constexpr int kCu = 1;
constexpr int kTime = 2;
constexpr int kWave = 3;
constexpr int kWeight = 4;
constexpr int kDietoxData = 3;

std::vector<std::vector<double>> DietoxRows() {
    // The shipped data file sits in the repository's testdata folder.
    return ReadGoldenTable("../../../../testdata/gee_dietox.csv").rows;
}

// weight ~ time + cu (cu a factor of 3 levels, the last aliased), clusters pig, waves time.
GZLSettings DietoxSettings(int corr) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kWeight));
    EXPECT_GT(s.AddCovariate(kTime), 0);
    EXPECT_GT(s.AddFactor(kCu, 3), 0);
    const std::vector<int> vars = {kCu, kTime};
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kTime)));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kCu})));
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    // geeglm's scale: the Pearson chi-square over the number of records.
    s.SetAdjustCorr(false);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(kPig, 72));
    EXPECT_TRUE(s.AddGEEWSVar(kWave, 12));
    s.SetGEECorrType(static_cast<GZLConst_800::CorrType>(corr));
    EXPECT_TRUE(s.SetGEEPConverge(1e-12));
    EXPECT_TRUE(s.SetGEEMaxIterations(100));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    return s;
}

GZLSettings OhioSettings(int corr) {
    return geefit::Settings(
        geefit::GeeCase{1, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, corr, 0.0, false});
}

// A fit built through the factory.
struct Built {
    Built(const GZLSettings& s, std::vector<std::vector<double>> rows, bool flag = false)
        : settings(s), src(std::move(rows)) {
        algorithm.reset(GZLFactory().CreateAlgorithm(settings, flag));
        EXPECT_NE(algorithm, nullptr);
        gee = dynamic_cast<GEEAlgorithm*>(algorithm.get());
        EXPECT_NE(gee, nullptr);
        if (gee != nullptr)
            status = gee->BuildModel(src);
    }
    GZLOutputStats* View() {
        GZLOutputStats* out = nullptr;
        EXPECT_TRUE(gee->GetOutputStats(out).IsOK());
        return out;
    }

    GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    GEEAlgorithm* gee = nullptr;
    AkStatus status;
};

double Chi2(double b, double se) { return (b / se) * (b / se); }

} // namespace

// Estimates, robust and model-based standard errors, the parameters' Wald chi-squares, the cu
// effect's Wald chi-square and QIC / QICu equal geeglm's under independence to 1e-6. The
// estimated structures' moment estimators differ from geeglm's in form: exchangeable fits agree
// to the 2e-2 relative the GEE optimizer's tests allow (5e-2 for the Wald statistics, squares of
// ratios); geeglm's AR(1) alpha is not the adjacent-pairs moment estimate, so there only the
// coefficient vector (5e-2 relative, as far apart as the optimizer's tests found them) and the
// criteria (2e-2) are compared.
TEST(GEEAlgorithm, BuiltThroughTheFactoryEqualsGeeglm) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_algorithm_r.csv");
    ASSERT_EQ(ref.rows.size(), 6u);
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const int data = static_cast<int>(ref.Get(row, "data"));
        const int corr = static_cast<int>(ref.Get(row, "corr"));
        const bool independence = corr == GZLConst_800::CORR_INDEPENDENT;
        const bool ar1 = corr == GZLConst_800::CORR_AR1;
        const double tol = independence ? 1e-6 : 2e-2;
        const double waldTol = independence ? 1e-6 : 5e-2;
        for (const bool robust : {true, false}) {
            SCOPED_TRACE("data " + std::to_string(data) + " corr " + std::to_string(corr) +
                         (robust ? " robust" : " model-based"));
            GZLSettings s = data == kDietoxData ? DietoxSettings(corr) : OhioSettings(corr);
            s.SetCovbType(robust ? AkConst::COVB_ROBUST : AkConst::COVB_MODEL);
            s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
            s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
            // Effect tests against the chi-square distribution (the F form divides by the df).
            s.SetTestType(AkConst::TEST_CHI_SQUARE);
            Built fit(s, data == kDietoxData ? DietoxRows() : geefit::Rows(1));
            ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
            ASSERT_TRUE(fit.gee->IsModelBuilt());
            GZLOutputStats* view = fit.View();
            ASSERT_NE(view, nullptr);
            const auto& stats = *view->GetParamStats();
            const int p = data == kDietoxData ? 5 : 3;
            ASSERT_EQ(static_cast<int>(stats.size()), p + 2);
            double diff = 0.0;
            double norm = 0.0;
            for (int i = 0; i < p; ++i) {
                const std::string n = std::to_string(i);
                const auto& st = stats[static_cast<std::size_t>(i)];
                if (std::isnan(ref.Get(row, "b" + n))) {
                    EXPECT_TRUE(st.redundant) << n;
                    continue;
                }
                const double b = ref.Get(row, "b" + n);
                diff += (st.estimate - b) * (st.estimate - b);
                norm += b * b;
                if (ar1)
                    continue;
                const double se = ref.Get(row, (robust ? "rse" : "mse") + n);
                ExpectRel(st.estimate, b, tol, "b" + n);
                ExpectRel(st.stdError, se, tol, "se" + n);
                ExpectRel(st.waldChiSquare, Chi2(b, se), waldTol, "wald" + n);
            }
            EXPECT_LT(std::sqrt(diff / norm), ar1 ? 5e-2 : tol);
            if (data == kDietoxData && !ar1) {
                const ReVero_820::AkModelTestStats* typeIII = view->GetTypeIIITestStats();
                ASSERT_NE(typeIII, nullptr);
                ASSERT_EQ(typeIII->GetNTests(), 3);
                EXPECT_EQ(typeIII->GetTestStats(2)->GetDF(), 2.0);
                ExpectRel(typeIII->GetTestStats(2)->GetWald(), ref.Get(row, robust ? "cu_rob" : "cu_mod"), waldTol,
                          "cu effect");
            }
            ExpectRel(view->GetQICValue(), ref.Get(row, "qic"), tol, "QIC");
            ExpectRel(view->GetQICUValue(), ref.Get(row, "qicu"), tol, "QICu");
            ExpectRel(view->GetQBetaIValue(), ref.Get(row, "q"), tol, "Q");
        }
    }
}
