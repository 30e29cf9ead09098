#ifndef NEURALFIT_MLPREPORTER_H
#define NEURALFIT_MLPREPORTER_H

#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace AkNeural_820 {

class IOptimizationAlgorithm;

/// The progress report of an optimizer run, read by the host's listener during the call:
/// integer measures "records" and "dataPasses", real measures "gradNorm", "trainError",
/// "testError", "relChangeError", "errorRatio", "elapsedTime" and "accuracy" (percent).
class MLPReporter : public AkCommon_820::ProgressReport {
public:
    explicit MLPReporter(const IOptimizationAlgorithm* optimizer) : fpOptimizer(optimizer) {}
    /// -1 for an unknown name.
    int DiscreteMeasure(const std::string& name) override;
    /// The missing value for an unknown name.
    double ScaleMeasure(const std::string& name) override;

private:
    const IOptimizationAlgorithm* fpOptimizer;
};

} // namespace AkNeural_820

#endif
