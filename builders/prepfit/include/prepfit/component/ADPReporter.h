#ifndef PREPFIT_ADPREPORTER_H
#define PREPFIT_ADPREPORTER_H

#include "statbase/protocol/ProgressReport.h"

#include <ctime>
#include <string>

namespace ADPReporterConst_8_0_0 {

/// The discrete measure holding the stage last reported.
inline constexpr char kStageMeasureName[] = "BuildStage";
/// The discrete measure counting the data passes reported; -1 outside stage 1.
inline constexpr char kDataPassNumMeasureName[] = "DataPassNumber";
/// The scale measure holding the processor seconds between the last two reports.
inline constexpr char kTimeMeasureName[] = "SpendTime";

/// The stage a build has reached. The values travel to the host and are never renumbered.
enum BuildStage : int {
    kStageNone = -1,          // nothing reported yet
    StagePrepared = 0,        // operations and data passes planned, before the first pass
    StageDataPassDone = 1,    // a data pass has finished (passes skipped as a whole do not report)
    StagePassesDone = 2,      // all passes are over and the derived fields have their final names
    StageExported = 3         // ExportModel has written the document without error
};

} // namespace ADPReporterConst_8_0_0

namespace AkADP_8_0_0 {

/// The progress report of data preparation, handed to the host's listener right after each
/// SetValues: the stage, the number of data passes reported and the processor time spent since
/// the report before (or since construction).
class ADPReporter : public AkCommon_820::ProgressReport {
public:
    /// Stage -1, no pass counted, no time spent; the processor clock is read now.
    ADPReporter();

    /// Stores the stage; stage 1 counts one more pass. The spent time becomes the processor
    /// time since the last reading (clock() ticks over CLOCKS_PER_SEC, 1,000,000 on POSIX), and
    /// the current reading becomes the last one.
    void SetValues(ADPReporterConst_8_0_0::BuildStage stage);

    /// "BuildStage": the stage; "DataPassNumber": the pass count while the stage is 1, else -1;
    /// -1 for any other name.
    int DiscreteMeasure(const std::string& name) override;
    /// "SpendTime": the spent time in seconds; the system-missing value for any other name.
    double ScaleMeasure(const std::string& name) override;

private:
    ADPReporterConst_8_0_0::BuildStage fStage = ADPReporterConst_8_0_0::kStageNone;
    int fPassCount = 0;
    double fSpentTime = 0.0;
    std::clock_t fLastClock;
};

} // namespace AkADP_8_0_0

#endif
