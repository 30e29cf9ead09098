#ifndef AUTOLINFIT_TESTS_OUTPUTSTATSINPUTS_H
#define AUTOLINFIT_TESTS_OUTPUTSTATSINPUTS_H

// The candidate statistics the output statistics and document tests hand to ALMOutputStats:
// the mtcars inputs of a selected model (mpg ~ cyl + gear + disp + hp + wt, the listed effects
// entered), the statistics of such a model computed from its swept matrix, and placeholder
// candidates whose values do not matter.

#include "SelectedModelFixture.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/settings/ALMConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace almtest {
inline namespace selectedmodel {

// Model effects 0 to 4 of the settings of MtcarsInputs.
enum MtcarsEffect { kCylEffect, kGearEffect, kDispEffect, kHpEffect, kWtEffect, kNEffects };

// The mtcars inputs with the five main effects and the listed ones entered.
inline std::unique_ptr<SelectedModelInputs> MtcarsInputs(bool intercept, const std::vector<int>& entered,
                                                         const AkXML_820::AkVarList& vars) {
    static const std::vector<int> slots = {kCyl, kGear, kDisp, kHp, kWt};
    auto in = std::make_unique<SelectedModelInputs>();
    AkALM_820::ALMSettings& s = in->settings;
    s.SetInterceptUse(intercept);
    EXPECT_TRUE(s.SetDependent(kMpg));
    EXPECT_EQ(s.AddFactor(kCyl, 3), 1);
    EXPECT_EQ(s.AddFactor(kGear, 3), 2);
    for (int c : {kDisp, kHp, kWt})
        EXPECT_GT(s.AddCovariate(c), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(slots, 2, {kCyl}, {})));
    EXPECT_TRUE(s.AddModelEffect(Effect(slots, 2, {kGear}, {})));
    for (int c : {kDisp, kHp, kWt})
        EXPECT_TRUE(s.AddModelEffect(Effect(slots, 2, {}, {c})));
    in->Build(WeightedMtcarsRows(vars), entered);
    return in;
}

// The statistics of the inputs' model, computed from its swept matrix under the criterion.
inline AkALM_820::ALMCollectStats* ModelStats(SelectedModelInputs& in,
                                              ALMConst_820::SelectCriterion criterion = ALMConst_820::kAICC) {
    const AkALM_820::ALMModelInfo& model = in.model;
    const int i0 = in.settings.GetInterceptUse() ? 1 : 0;
    const int nEffects = static_cast<int>(in.settings.GetModelEffects().size());
    std::vector<int> perEffect;
    for (int e = 0; e < nEffects; ++e) {
        int first = 0, count = 0, used = 0;
        EXPECT_TRUE(in.design->GetParamsForFixedEffect(e + i0, first, count));
        for (int k = first; k < first + count; ++k)
            used += model.GetExclusionFlags().IsIn(k) ? 0 : 1;
        perEffect.push_back(used);
    }
    auto* stats = new AkALM_820::ALMCollectStats(in.design.get(), &in.meansXProd, &in.swept, model.GetEffects(),
                                                 model.GetCoefficients(), model.GetExclusionFlags(), i0 == 1,
                                                 in.totalWeight, nullptr, nullptr, in.settings.GetTolerance());
    EXPECT_FALSE(stats->ComputeStatistics(perEffect, criterion, AkCommon_820::AkMV::Missing(),
                                          ALMConst_820::kForwardStepwise)
                     .IsError());
    return stats;
}

// A candidate whose values do not matter: its model is the given effect set.
inline AkALM_820::ALMCollectStats* PlaceholderStats(const ReVero_820::AkBitSet& effects) {
    return new AkALM_820::ALMCollectStats(nullptr, nullptr, nullptr, effects, {}, ReVero_820::AkBitSet(), true, 0.0,
                                          nullptr, nullptr, 0.0);
}

} // namespace selectedmodel
} // namespace almtest

#endif
