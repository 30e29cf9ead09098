/*
 * Helper steps that GZLAlgorithm uses to build its parameter list, run marginal means, set score
 * types and print effect info. They keep no state of their own: results go into lists, buffers and
 * statuses owned by the caller. FillEffectInfo has to run before AddEffectParameters, which
 * expands its combinations into parameters.
 */
#include "GZLAlgorithmParts.h"

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkRegrParameter;

// Entry i describes effect i of the design, and AddEffectParameters relies on that match. The list
// is resized, so entries of an earlier design do not remain beyond the end.
void FillEffectInfo(const GZLDesignMatrix& dm, std::vector<GZLEffectInfo>& info) {
    const std::vector<GZLDesignMatrixEffect*>& effects = dm.GetEffects();
    info.resize(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        GZLEffectInfo& one = info[i];
        one.effectIndex = static_cast<int>(i);
        one.start = effects[i]->GetStart();
        one.nValues = effects[i]->GetSize();
        effects[i]->GetFactorTable().ExportKeys(one.combinations, true);
    }
}

// Makes one threshold per observed category except the highest, while the category list keeps that
// one too. Counts 4, 0, 6, 3 give categories 0, 2, 3 and thresholds for 0 and 2. The parameter
// list must be empty on entry, since the final removal takes its last element.
AkStatus AddThresholdParameters(const GZLDesignMatrix& dm, std::vector<AkRegrParameter>& parameters,
                                std::vector<int>& dependCategories) {
    const ReVero_820::AkFactorCounts::CountList* counts = dm.GetFactorCounts().GetDependCountsPtr();
    if (counts == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    AkRegrParameter p;
    for (std::size_t j = 0; j < counts->size(); ++j) {
        if ((*counts)[j].first > 0.0) {
            p.SetTargetCategory(static_cast<int>(j));
            parameters.push_back(p);
            dependCategories.push_back(static_cast<int>(j));
        }
    }
    // The highest observed category has no threshold.
    if (!parameters.empty())
        parameters.pop_back();
    return AkStatus();
}

void AddEffectParameters(const GZLSettings& settings, const GZLDesignMatrix& dm,
                         const std::vector<GZLEffectInfo>& effectInfo, AkRegrParameter& p,
                         std::vector<AkRegrParameter>& parameters, std::vector<AkRegrParameter>* templ) {
    const std::vector<ReVero_820::AkModelEffect>& modelEffects = settings.GetModelEffects();
    std::vector<int> position;
    for (std::size_t i = 0; i < modelEffects.size(); ++i) {
        p.SetupFromEffect(modelEffects[i], static_cast<int>(i), 0);
        const GZLEffectInfo& info = effectInfo[i];
        // An effect with one value and no factors has no categories to fill in, so it yields a
        // single parameter.
        if (info.nValues == 1 && p.GetNFactors() == 0) {
            parameters.push_back(p);
            if (templ != nullptr)
                templ->push_back(p);
            continue;
        }
        // The combinations list the categories in the effect's factor order; the parameter keeps
        // its factors by nesting level.
        const std::vector<int>& effectFactors = dm.GetEffects()[i]->GetFactors();
        // Maps the effect's factor order to the parameter's. With effect factors 2, 0 and
        // parameter factors 0, 2 the positions are 1, 0, so the combination 3, 1 is stored as
        // categories 1, 3. A factor the parameter lacks gets -1 and is skipped.
        position.assign(effectFactors.size(), -1);
        for (std::size_t j = 0; j < effectFactors.size(); ++j) {
            const std::vector<int>& own = p.GetFactors();
            const auto at = std::find(own.begin(), own.end(), effectFactors[j]);
            position[j] = at == own.end() ? -1 : static_cast<int>(at - own.begin());
        }
        for (const std::vector<int>& combination : info.combinations) {
            // A reference into p: the categories are changed in place, and push_back then copies
            // the finished parameter.
            std::vector<int>& categories = p.GetCategories();
            for (std::size_t j = 0; j < combination.size() && j < position.size(); ++j) {
                if (position[j] >= 0)
                    categories[static_cast<std::size_t>(position[j])] = combination[j];
            }
            parameters.push_back(p);
            if (templ != nullptr)
                templ->push_back(p);
        }
    }
}

GZLOutputStats* RunMarginalMeans(GZLMarginals& marginals, IGZLAlgorithm& algorithm,
                                 const ReVero_820::AkSymMatrix* covariance, std::vector<AkStatus>& warnings) {
    // The means are computed before the output statistics are requested, and the tests come last
    // because they write into those statistics. Both statuses are listed as warnings.
    marginals.ComputeEmmeans();
    GZLOutputStats* outputStats = nullptr;
    AkStatus r = algorithm.GetOutputStats(outputStats);
    GZLAlgorithm::AddStepResult(r, warnings);
    if (outputStats == nullptr)
        return nullptr;
    r = marginals.SetEmmeansTesting(covariance, *outputStats);
    GZLAlgorithm::AddStepResult(r, warnings);
    return outputStats;
}

const std::vector<std::vector<int>>* PairwiseCombinations(std::unique_ptr<GZLMarginals>& marginals,
                                                          const GZLSettings& settings,
                                                          const IGZLAlgorithm& algorithm,
                                                          const GZLDesignMatrix* design, GZLCancelInfo& cancelInfo,
                                                          int spec, std::vector<std::vector<int>>& buffer) {
    // Marginals left by a fit are reused. Otherwise they are made from the design matrix and
    // stored in the caller's pointer, so the next request does not compute them again.
    if (!marginals) {
        if (design == nullptr)
            return nullptr;
        marginals = std::make_unique<GZLMarginals>(settings, algorithm, *design, cancelInfo);
        marginals->ComputeEmmeans();
    }
    if (!marginals->GetPWCombinations(spec, buffer))
        return nullptr;
    return &buffer;
}

// A null pointer leaves the scorer's current types in force and counts as success.
AkStatus ApplyScoreTypes(GZLScore& scorer, const long* scoreTypes, AkStatus& status) {
    if (scoreTypes == nullptr)
        return AkStatus();
    scorer.SetScoringTypes(*scoreTypes);
    if (scorer.IsValid())
        return AkStatus();
    const AkStatus invalid = GZLStatus::Error(GZLStatus::kInvalidScoreType);
    // An error already stored is kept, as it came first; the caller still receives the
    // invalid-type error.
    if (!status.IsError())
        status = invalid;
    return invalid;
}

// Read-only printout; the labels come from the caller, so the wording can differ between users.
void DisplayEffectInfo(const std::vector<GZLEffectInfo>& info, const char* numberLabel,
                       const char* combinationsLabel) {
    using namespace AkDisplay_820;
    DisplayText(1L, "Effect info:");
    for (std::size_t i = 0; i < info.size(); ++i) {
        const GZLEffectInfo& one = info[i];
        DisplayI(numberLabel, static_cast<int>(i));
        DisplayI("index", one.effectIndex);
        DisplayI("start", one.start);
        DisplayI("number of values", one.nValues);
        DisplayText(1L, combinationsLabel);
        for (const std::vector<int>& combination : one.combinations)
            DisplayIV("", combination);
    }
}

} // namespace GZLM_NAMESPACE_800
