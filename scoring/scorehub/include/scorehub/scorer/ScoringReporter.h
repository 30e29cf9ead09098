#ifndef SCOREHUB_SCORINGREPORTER_H
#define SCOREHUB_SCORINGREPORTER_H

#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace AkScoring_820 {

/// A fixed progress report for the host: every discrete measure is 1, every scale measure the
/// system-missing value; it carries a step number.
class ScoringReporter : public AkCommon_820::ProgressReport {
public:
    /// 1 for every name.
    int DiscreteMeasure(const std::string& name) override;
    /// The system-missing value for every name.
    double ScaleMeasure(const std::string& name) override;

    void SetCurrentStepNum(int step) { fCurrentStepNum = step; }
    int GetCurrentStepNum() const { return fCurrentStepNum; }

private:
    int fCurrentStepNum = 0;
};

} // namespace AkScoring_820

#endif
