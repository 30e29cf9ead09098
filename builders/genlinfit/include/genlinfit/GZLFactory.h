#ifndef GENLINFIT_GZLFACTORY_H
#define GENLINFIT_GZLFACTORY_H

#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLAlgorithm.h"

namespace GZLM_NAMESPACE_800 {

// Creates the algorithm of validated settings: a GZLM algorithm for model types 0 and 2, a GEE
// algorithm, with or without an inner GZLM fit, for type 1. Stateless: a caller makes a
// temporary instance.
class GZLFactory {
public:
    /// A new algorithm owned by the caller, who deletes it through the virtual destructor; null
    /// when the settings are not valid. The settings are kept by reference (a GEE fit writes the
    /// distribution parameter its inner fit estimates into them), so they must outlive the
    /// algorithm. `initialValuesGiven` tells whether the settings hold initial parameter values;
    /// with true the settings' own list is not looked at.
    IGZLAlgorithm* CreateAlgorithm(GZLSettings& settings, bool initialValuesGiven);

    /// Whether a GEE fit of these settings gets an inner GZLM fit (for its starting values, or
    /// for the reduced-model statistics of its generalized score tests): always when the
    /// iteration limit is not 0; with no iterations only for score tests (likelihood-ratio
    /// statistic and an effect analysis) that have initial values, given by the flag or in the
    /// settings. False for every model type but GEE.
    static bool NeedsInnerAlgorithm(const GZLSettings& settings, bool initialValuesGiven);
};

} // namespace GZLM_NAMESPACE_800

#endif
