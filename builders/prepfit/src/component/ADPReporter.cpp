/*
 * Answers progress queries by measure name, giving the stage, the pass number and the processor
 * time spent since the previous report, with -1 or the missing value for other names.
 */
#include "prepfit/component/ADPReporter.h"

#include "statbase/core/AkMV.h"

namespace AkADP_8_0_0 {

using namespace ADPReporterConst_8_0_0;

ADPReporter::ADPReporter() : fLastClock(std::clock()) {}

void ADPReporter::SetValues(BuildStage stage) {
    fStage = stage;
    if (stage == StageDataPassDone)
        ++fPassCount;
    const std::clock_t now = std::clock();
    fSpentTime = static_cast<double>(now - fLastClock) / static_cast<double>(CLOCKS_PER_SEC);
    fLastClock = now;
}

int ADPReporter::DiscreteMeasure(const std::string& name) {
    if (name == kStageMeasureName)
        return fStage;
    // The count is kept between passes but shown only while the stage is a finished pass.
    if (name == kDataPassNumMeasureName)
        return fStage == StageDataPassDone ? fPassCount : -1;
    return -1;
}

double ADPReporter::ScaleMeasure(const std::string& name) {
    if (name == kTimeMeasureName)
        return fSpentTime;
    return AkCommon_820::AkMV::Missing();
}

} // namespace AkADP_8_0_0
