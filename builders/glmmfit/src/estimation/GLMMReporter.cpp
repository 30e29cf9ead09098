/*
 * Tells an optional listener which build stage has been reached, through a report that lives only
 * during the OnProgress call, so the listener must not keep the pointer.
 */
#include "glmmfit/estimation/GLMMReporter.h"

#include "statbase/core/AkMV.h"

namespace AkGLMM_800 {

int GLMMReporter::DiscreteMeasure(const std::string& name) {
    // Any other measure name gives -1.
    return name == GLMMReporterConst_800::kStageMeasureName ? fStage : -1;
}

double GLMMReporter::ScaleMeasure(const std::string&) { return AkCommon_820::AkMV::Missing(); }

void GLMMReporter::ReportStage(AkCommon_820::ProgressListener* listener, GLMMReporterConst_800::BuildStage stage) {
    if (listener == nullptr) return;
    GLMMReporter report;
    report.SetValues(stage);
    listener->OnProgress(&report);
}

} // namespace AkGLMM_800
