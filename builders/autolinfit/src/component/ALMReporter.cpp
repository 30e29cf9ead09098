/*
 * Carries one progress report, a stage and a step, to a listener that asks for its measures by
 * name; an unknown name answers -1.
 */
#include "autolinfit/component/ALMReporter.h"

#include "statbase/core/AkMV.h"

namespace AkALM_820 {

int ALMReporter::DiscreteMeasure(const std::string& name) {
    if (name == ALMReporterConst_820::kStageMeasureName)
        return fStage;
    if (name == ALMReporterConst_820::kStepMeasureName)
        return fStep;
    return -1;
}

double ALMReporter::ScaleMeasure(const std::string&) { return AkCommon_820::AkMV::Missing(); }

void ALMReporter::ReportStage(AkCommon_820::ProgressListener* listener, ALMReporterConst_820::BuildStage stage,
                              int step) {
    if (listener == nullptr)
        return;
    // The report lives on the stack, so a listener must not keep the pointer after OnProgress
    // returns.
    ALMReporter report;
    report.SetStage(stage);
    report.SetStep(step);
    listener->OnProgress(&report);
}

} // namespace AkALM_820
