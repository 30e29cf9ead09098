#ifndef AUTOLINFIT_ALMREPORTER_H
#define AUTOLINFIT_ALMREPORTER_H

#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace ALMReporterConst_820 {

/// The name of the discrete measure that holds the stage a build has reached.
inline constexpr char kStageMeasureName[] = "CurrentStage";
/// The name of the discrete measure that counts the selection steps (stage 3).
inline constexpr char kStepMeasureName[] = "CurrentStep";

/// The stage a build has reached. The values travel to the host, so a value is never
/// renumbered. 4 is not a stage: no build reports it, and the later stages keep their numbers.
enum BuildStage : int {
    kStageSetUp = 0,             // the builder starts setting up its structures
    kStageFactorTables = 1,      // the factor-table pass is done (also when it is skipped)
    kStageMeansXProds = 2,       // the means and cross-products pass is done
    kStageSelectionStep = 3,     // one selection step; the step measure counts the steps
    kStageDiagnostics = 5,       // the residual diagnostics pass is done
    kStageModelStats = 6,        // the statistics of the selected model are computed
    kStageImportanceAndMeans = 7, // predictor importance and estimated marginal means are done
    kStagePMMLExport = 8,        // the PMML document is written
    kStageTabrixExport = 9       // the statistical-output document is written
};

} // namespace ALMReporterConst_820

namespace AkALM_820 {

/// The progress report of an automatic linear modeling build: two discrete measures, the stage
/// ("CurrentStage") and the selection step ("CurrentStep"), both 0 at construction. Each
/// reporting point makes a fresh report for one OnProgress call of the host's listener.
class ALMReporter : public AkCommon_820::ProgressReport {
public:
    ALMReporter() = default;

    void SetStage(ALMReporterConst_820::BuildStage stage) { fStage = stage; }
    void SetStep(int step) { fStep = step; }

    /// The stage for "CurrentStage", the step for "CurrentStep" (exact names, case included),
    /// -1 for any other name.
    int DiscreteMeasure(const std::string& name) override;
    /// The system-missing value for every name: the report has no real measures.
    double ScaleMeasure(const std::string& name) override;

    /// Sends a fresh report of the stage and step to the listener; nothing without a listener.
    static void ReportStage(AkCommon_820::ProgressListener* listener, ALMReporterConst_820::BuildStage stage,
                            int step = 0);

private:
    int fStage = ALMReporterConst_820::kStageSetUp;
    int fStep = 0;
};

} // namespace AkALM_820

#endif
