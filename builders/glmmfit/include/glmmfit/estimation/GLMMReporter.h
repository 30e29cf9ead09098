#ifndef GLMMFIT_GLMMREPORTER_H
#define GLMMFIT_GLMMREPORTER_H

#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace GLMMReporterConst_800 {

/// The name of the one discrete measure of a build-stage report.
inline constexpr char kStageMeasureName[] = "BuildStage";

/// The stage a build has entered. The values travel to the host, so a value is never renumbered.
enum BuildStage : int {
    STAGE_BUILD_START = 0,      // the build starts
    STAGE_ESTIMATION_START = 1, // an estimation starts: once per outer iteration, or once for a linear model
    STAGE_ESTIMATION_DONE = 2,  // estimation is done: before the inference statistics, and before the scoring pass
    STAGE_PMML_EXPORT = 3,      // the model is written as PMML
    STAGE_TABRIX_EXPORT = 4     // the statistical-output document is written
};

} // namespace GLMMReporterConst_800

namespace AkGLMM_800 {

/// The build-stage progress report: one discrete measure, "BuildStage", with the stage the build
/// has entered. The reporter lives on the reporting caller's stack for one OnProgress call.
class GLMMReporter : public AkCommon_820::ProgressReport {
public:
    /// Stage 0, the start of the build.
    GLMMReporter() = default;

    void SetValues(GLMMReporterConst_800::BuildStage stage) { fStage = stage; }
    /// The stage for "BuildStage" (exact, case included), -1 for any other name.
    int DiscreteMeasure(const std::string& name) override;
    /// The system-missing value for every name: the report has no real measures.
    double ScaleMeasure(const std::string& name) override;

    /// Sends one report of the stage to the listener; nothing when there is no listener.
    static void ReportStage(AkCommon_820::ProgressListener* listener, GLMMReporterConst_800::BuildStage stage);

private:
    int fStage = GLMMReporterConst_800::STAGE_BUILD_START;
};

} // namespace AkGLMM_800

#endif
