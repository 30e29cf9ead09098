/*
 * Checks which algorithm the factory makes for a settings object and when a GEE algorithm gets an
 * inner GZLM fit. A shared helper builds one small valid Poisson model, and the tests vary its
 * model type, iteration limit, effect statistic, analysis type and initial values. The inner-fit
 * rule is tested first alone, through a static call, and then through the algorithm that the
 * factory returns. No test builds a model, so the algorithms are seen in their state right after
 * construction. They refer to the caller's settings, which have to outlive them.
 */
#include "genlinfit/GZLFactory.h"

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gzl_factory_test {

using namespace GZLM_NAMESPACE_800;

// The effect in the settings helper receives this list by address; at namespace scope it outlives
// the settings made from it.
const std::vector<int> kVars = {1};

// A Poisson model of column 0 on factor 1 (3 levels); GEE settings add subject variable 2.
GZLSettings Settings(GZLConst_800::ModelType type) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_EQ(s.AddFactor(1, 3), 1);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetInterceptUse(true);
    ReVero_820::AkModelEffect a(1, 0, &kVars);
    a.AddNewFactor(1, false);
    EXPECT_TRUE(s.AddModelEffect(a));
    s.SetGZLModelType(type);
    // Without a subject variable GEE settings fail IsValid and the factory answers null, so the
    // GEE type gets one here.
    if (type == GZLConst_800::MODEL_GEE) {
        EXPECT_TRUE(s.AddGEESubjectVar(2, 10));
    }
    return s;
}

// The inner-fit rule of a GEE model, per iteration limit, effect statistic, analysis type,
// initial values in the settings and the caller's flag.
TEST(GZLFactoryTest, InnerAlgorithmRule) {
    struct Case {
        const char* name;
        GZLConst_800::ModelType type;
        int iterations;
        GZLConst_800::EffectAnalysisStat stat;
        AkConst::AkEffectAnalysisType analysis;
        bool initValues;
        bool flag;
        bool inner;
    };
    const auto gee = GZLConst_800::MODEL_GEE;
    const auto lr = GZLConst_800::EFFECT_STAT_LR;
    const auto wald = GZLConst_800::EFFECT_STAT_WALD;
    const auto none = GZLConst_800::EFFECT_STAT_NONE;
    const auto t3 = AkConst::ANALYSIS_TYPE_III;
    const auto t1 = AkConst::ANALYSIS_TYPE_I;
    const auto both = AkConst::ANALYSIS_TYPE_I_AND_III;
    const auto noAnalysis = AkConst::ANALYSIS_NONE;
    // For GEE an iteration limit above 0 is enough; at 0 the rule takes the LR statistic, some
    // effect analysis, and either the flag or initial values. With limit 0, LR and Type III,
    // initial values alone give true, while Wald gives false even with both flag and values. The
    // GZLM and mixed-model rows have inputs that would give true for GEE, and expect false.
    const Case cases[] = {
        {"GZLM never", GZLConst_800::MODEL_GZLM, 100, lr, t3, true, true, false},
        {"GZLM without iterations never", GZLConst_800::MODEL_GZLM, 0, lr, t3, true, true, false},
        {"mixed-model GZLM never", GZLConst_800::MODEL_GZLMMM, 100, lr, t3, true, true, false},
        {"mixed-model GZLM without iterations never", GZLConst_800::MODEL_GZLMMM, 0, lr, t1, false, true, false},
        {"GEE with iterations", gee, 100, wald, noAnalysis, false, false, true},
        {"GEE with one iteration", gee, 1, none, noAnalysis, false, false, true},
        {"GEE with iterations, score tests", gee, 5, lr, t3, true, true, true},
        {"no iterations, Wald", gee, 0, wald, t3, true, true, false},
        {"no iterations, no statistic", gee, 0, none, t3, true, true, false},
        {"no iterations, no analysis", gee, 0, lr, noAnalysis, true, true, false},
        {"no iterations, score tests, flag", gee, 0, lr, t3, false, true, true},
        {"no iterations, score tests, no flag, no values", gee, 0, lr, t3, false, false, false},
        {"no iterations, score tests, no flag, values", gee, 0, lr, t3, true, false, true},
        {"no iterations, Type I score tests, values", gee, 0, lr, t1, true, false, true},
        {"no iterations, both types, flag and values", gee, 0, lr, both, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s = Settings(c.type);
        ASSERT_TRUE(s.SetMaxIterations(c.iterations));
        s.SetEffectAnalysisStat(c.stat);
        s.SetEffectAnalysisType(c.analysis);
        // The presence of initial values is an input of the rule, so they are set just in the rows
        // that ask for them.
        if (c.initValues)
            s.SetInitParams({0.1, 0.2, 0.3, 0.4, 1.0});
        ASSERT_TRUE(s.IsValid());
        EXPECT_EQ(GZLFactory::NeedsInnerAlgorithm(s, c.flag), c.inner);
    }
}

TEST(GZLFactoryTest, GZLMTypesGiveTheGZLMAlgorithm) {
    for (GZLConst_800::ModelType type : {GZLConst_800::MODEL_GZLM, GZLConst_800::MODEL_GZLMMM}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Declared outside the flag loop so that it outlives both algorithms, which hold its
        // address.
        GZLSettings s = Settings(type);
        for (bool flag : {false, true}) {
            std::unique_ptr<IGZLAlgorithm> a(GZLFactory().CreateAlgorithm(s, flag));
            ASSERT_NE(a, nullptr);
            // The factory returns the interface type, so the concrete class shows in a cast that
            // succeeds.
            EXPECT_NE(dynamic_cast<GZLAlgorithm*>(a.get()), nullptr);
            EXPECT_EQ(a->GetSettings(), &s);   // referenced, not copied
            EXPECT_TRUE(a->GetStatus().IsOK());
            EXPECT_FALSE(a->IsModelBuilt());
            EXPECT_FALSE(a->AreParamsCreated());
            EXPECT_EQ(a->GetOptimizer(), nullptr);
            EXPECT_EQ(a->GetFactorCounts(), nullptr);
            EXPECT_EQ(a->GetWSInfo(), nullptr);
        }
    }
}

// Settings without a dependent fail validation: null for every model type, whatever the flag.
TEST(GZLFactoryTest, InvalidSettingsGiveNull) {
    for (GZLConst_800::ModelType type :
         {GZLConst_800::MODEL_GZLM, GZLConst_800::MODEL_GEE, GZLConst_800::MODEL_GZLMMM}) {
        SCOPED_TRACE(static_cast<int>(type));
        GZLSettings s;
        s.SetGZLModelType(type);
        // Makes sure the null answers below come with failed validation and not from the model
        // type.
        ASSERT_FALSE(s.IsValid());
        EXPECT_EQ(GZLFactory().CreateAlgorithm(s, false), nullptr);
        EXPECT_EQ(GZLFactory().CreateAlgorithm(s, true), nullptr);
    }
    // A GEE model without a subject variable is not valid either.
    GZLSettings gee = Settings(GZLConst_800::MODEL_GZLM);
    // Switching the type on GZLM settings bypasses the helper's subject variable, which leaves
    // that as the one thing missing.
    gee.SetGZLModelType(GZLConst_800::MODEL_GEE);
    ASSERT_FALSE(gee.IsValid());
    EXPECT_EQ(GZLFactory().CreateAlgorithm(gee, true), nullptr);
}

// A GZLM algorithm made directly from invalid settings carries error 130009.
TEST(GZLFactoryTest, DirectConstructionWithInvalidSettings) {
    GZLSettings s;
    // A constructor cannot answer null as the factory does, so the failure has to be read from the
    // status.
    GZLAlgorithm a(s);
    EXPECT_TRUE(a.GetStatus().IsError());
    EXPECT_EQ(a.GetStatus().GetErrorCode(), GZLStatus::kInvalidSettings);
    EXPECT_FALSE(a.IsModelBuilt());
}

// GEE settings give a GEE algorithm, owning an inner GZLM algorithm exactly when the inner-fit
// rule asks for one; before a build it has no optimizer and an empty within-subject list.
TEST(GZLFactoryTest, GEESettingsGiveTheGEEAlgorithm) {
    struct Case {
        int iterations;
        bool initValues;
        bool flag;
        bool inner;
    };
    // In order: an inner fit due to the iteration limit, none, one due to the flag, one due to
    // initial values. Three rows share the limit 0, so the trace text does not tell them apart.
    for (const Case& c : {Case{100, false, false, true}, Case{0, false, false, false}, Case{0, false, true, true},
                          Case{0, true, false, true}}) {
        SCOPED_TRACE(c.iterations);
        GZLSettings s = Settings(GZLConst_800::MODEL_GEE);
        ASSERT_TRUE(s.SetMaxIterations(c.iterations));
        // With the limit at 0 the flag and initial values count only under LR with an effect
        // analysis, so both are fixed for all rows.
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
        if (c.initValues)
            s.SetInitParams({0.1, 0.2, 0.3, 0.4, 1.0});
        ASSERT_TRUE(s.IsValid());
        std::unique_ptr<IGZLAlgorithm> a(GZLFactory().CreateAlgorithm(s, c.flag));
        ASSERT_NE(a, nullptr);
        const auto* gee = dynamic_cast<GEEAlgorithm*>(a.get());
        ASSERT_NE(gee, nullptr);
        EXPECT_EQ(gee->GetInnerAlgorithm() != nullptr, c.inner);
        EXPECT_EQ(a->GetSettings(), &s);
        EXPECT_TRUE(a->GetStatus().IsOK());
        EXPECT_FALSE(a->IsModelBuilt());
        EXPECT_EQ(a->GetOptimizer(), nullptr);
        // Asserted because the next line dereferences it; a GZLM algorithm answers null here
        // instead of an empty list.
        ASSERT_NE(a->GetWSInfo(), nullptr);
        EXPECT_TRUE(a->GetWSInfo()->empty());
    }
}

}  // namespace gzl_factory_test
