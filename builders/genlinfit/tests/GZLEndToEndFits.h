// The models of the end-to-end GZLM builds (tools/refgen/genlinfit_algorithm.R): fit 0 the
// warpbreaks Poisson model with frequency weights (columns wool tension breaks f), and on the
// generated fixture (a b x o trials events g z nb) fit 1 binomial events/trials with an offset,
// 2 gamma log with the ML scale, 3 normal identity with the deviance scale and the effects a, b,
// x, a x b, 4 negative binomial log with ML k. Tests add their own options to these settings.
#ifndef GENLINFIT_TESTS_GZLENDTOENDFITS_H
#define GENLINFIT_TESTS_GZLENDTOENDFITS_H

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLSettings.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gzle2e {

enum WarpCol { kWool = 0, kTension, kBreaks, kFreq };
enum FixCol { kA = 0, kB, kX, kO, kTrials, kEvents, kG, kZ, kNB };

// The golden table fit `fit` (0 .. 4) reads.
inline const char* FixtureFile(int fit) { return fit == 0 ? "gzlalg_warpbreaks_r.txt" : "gzlalg_fixture_r.txt"; }

// The warpbreaks Poisson model breaks ~ wool + tension (+ wool x tension), frequency weights f.
inline void AddWarpModel(GZLM_NAMESPACE_800::GZLSettings& s, bool interaction) {
    using gzlfit::MakeEffect;
    static const std::vector<int> warpVars = {kWool, kTension};
    EXPECT_TRUE(s.SetDependent(kBreaks));
    EXPECT_GT(s.AddFactor(kWool, 2), 0);
    EXPECT_GT(s.AddFactor(kTension, 3), 0);
    EXPECT_TRUE(s.SetFrequencyWeightVar(kFreq));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(warpVars, 2, {kWool})));
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(warpVars, 2, {kTension})));
    if (interaction) {
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(warpVars, 2, {kWool, kTension})));
    }
}

// Adds the target, predictors, distribution, link, scale and effects of fit 0 .. 4 to s.
inline void AddModel(GZLM_NAMESPACE_800::GZLSettings& s, int fit) {
    using gzlfit::MakeEffect;
    static const std::vector<int> fixVars = {kA, kB, kX};
    if (fit == 0) {
        AddWarpModel(s, true);
        return;
    }
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    switch (fit) {
    case 1:
        EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
        EXPECT_TRUE(s.SetOffset(kO));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        break;
    case 2:
        EXPECT_TRUE(s.SetDependent(kG));
        s.SetDistType(AkConst::DIST_GAMMA);
        s.SetLinkType(AkConst::LINK_LOG);
        s.SetScaleType(GZLConst_800::SCALE_MLE);
        break;
    case 3:
        EXPECT_TRUE(s.SetDependent(kZ));
        EXPECT_GT(s.AddFactor(kB, 2), 0);
        s.SetDistType(AkConst::DIST_NORMAL);
        s.SetLinkType(AkConst::LINK_IDENTITY);
        s.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
        break;
    default:
        EXPECT_TRUE(s.SetDependent(kNB));
        s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOG);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
        break;
    }
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {kA})));
    if (fit == 3) {
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {kB})));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {}, kX)));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {kA, kB})));
    } else {
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {}, kX)));
    }
}

// breaks ~ 0 + wool + tension: the warpbreaks model without intercept and interaction.
inline void AddWarpMainEffectsWithoutIntercept(GZLM_NAMESPACE_800::GZLSettings& s) {
    AddWarpModel(s, false);
    s.SetInterceptUse(false);
}

// The multinomial fixture (gzlalg_multinomial_fixture_r.txt: a x ord nom): the ordinal target
// ord (4 categories, cumulative logit) or the nominal target nom (3 categories, logit, reference
// category 2), on the factor a (3 levels) and the covariate x, fixed scale.
inline void AddMultinomialModel(GZLM_NAMESPACE_800::GZLSettings& s, bool ordinal) {
    using gzlfit::MakeEffect;
    static const std::vector<int> vars = {0, 1};
    EXPECT_TRUE(s.SetDependent(ordinal ? 2 : 3));
    s.SetDependentSize(ordinal ? 4 : 3);
    if (!ordinal) {
        EXPECT_TRUE(s.SetDependentRefCateg(2));
    }
    EXPECT_GT(s.AddFactor(0, 3), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    s.SetDistType(ordinal ? AkConst::DIST_ORDINAL_MULTINOMIAL : AkConst::DIST_NOMINAL_MULTINOMIAL);
    s.SetLinkType(ordinal ? AkConst::LINK_CUM_LOGIT : AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {0})));
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {}, 1)));
}

// A whole build through the factory on the given records.
struct Build {
    Build(const GZLM_NAMESPACE_800::GZLSettings& given, std::vector<std::vector<double>> rows) : settings(given) {
        EXPECT_TRUE(settings.IsValid());
        src = aktest::VectorRecordSource(std::move(rows));
        algorithm.reset(GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
        if (algorithm)
            status = algorithm->BuildModel(src);
    }
    const GZLM_NAMESPACE_800::GZLAlgorithm& Algorithm() const {
        return static_cast<const GZLM_NAMESPACE_800::GZLAlgorithm&>(*algorithm);
    }
    GZLM_NAMESPACE_800::GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> algorithm;
    AkCommon_820::AkStatus status;
};

// Fit `fit` (0 .. 4) with Wald chi-square Type III tests (the normal fit also has the Type I
// tests), converged to 1e-12 in the estimates.
inline GZLM_NAMESPACE_800::GZLSettings EndToEndSettings(int fit) {
    GZLM_NAMESPACE_800::GZLSettings s;
    s.SetInterceptUse(true);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(fit == 3 ? AkConst::ANALYSIS_TYPE_I_AND_III : AkConst::ANALYSIS_TYPE_III);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    AddModel(s, fit);
    return s;
}

} // namespace gzle2e

#endif
