#ifndef FIELDXFORM_AKTSFMPROGRESSREPORTER_H
#define FIELDXFORM_AKTSFMPROGRESSREPORTER_H

#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace AkTransformNS_8_0_0 {

/// The progress report of the transformation library: every discrete measure is 1, every scale
/// measure the missing value; it also keeps a current step number (0 at first).
class AkTSFMProgressReporter : public AkCommon_820::ProgressReport {
public:
    AkTSFMProgressReporter() = default;
    ~AkTSFMProgressReporter() override = default;

    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string& name) override;
    void SetCurrentStepNum(int step) { fCurrentStep = step; }
    int GetCurrentStepNum() const { return fCurrentStep; }

private:
    int fCurrentStep = 0;
};

} // namespace AkTransformNS_8_0_0

#endif
