/*
 * Picks the algorithm object that fits the model type and, for the remaining types, decides
 * whether it gets an inner algorithm. The result is a new object that the caller has to release,
 * or null for invalid settings.
 */
#include "genlinfit/GZLFactory.h"

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GZLAlgorithm.h"

namespace GZLM_NAMESPACE_800 {

IGZLAlgorithm* GZLFactory::CreateAlgorithm(GZLSettings& settings, bool initialValuesGiven) {
    if (!settings.IsValid())
        return nullptr;
    const GZLConst_800::ModelType type = settings.GetGZLModelType();
    if (type == GZLConst_800::MODEL_GZLM || type == GZLConst_800::MODEL_GZLMMM)
        return new GZLAlgorithm(settings);
    // GEE: the algorithm takes an inner GZLM algorithm when NeedsInnerAlgorithm says so and owns
    // it.
    GZLAlgorithm* inner = NeedsInnerAlgorithm(settings, initialValuesGiven) ? new GZLAlgorithm(settings) : nullptr;
    return new GEEAlgorithm(settings, inner);
}

bool GZLFactory::NeedsInnerAlgorithm(const GZLSettings& settings, bool initialValuesGiven) {
    if (!settings.IsModelGEE())
        return false;
    if (settings.GetMaxIterations() != 0)
        return true;
    // With zero iterations the inner algorithm is wanted only for likelihood-ratio effect tests,
    // and then only if starting values come from the caller or the settings.
    if (settings.GetEffectAnalysisStat() != GZLConst_800::EFFECT_STAT_LR ||
        settings.GetEffectAnalysisType() == AkConst::ANALYSIS_NONE)
        return false;
    return initialValuesGiven || !settings.GetInitParams().empty();
}

} // namespace GZLM_NAMESPACE_800
