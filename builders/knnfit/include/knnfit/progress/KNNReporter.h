#ifndef KNNFIT_KNNREPORTER_H
#define KNNFIT_KNNREPORTER_H

#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include <string>

namespace reporterConst_800 {
/// Discrete measure: the code of the stage last recorded.
extern const std::string reportStage;
/// Scale measure: seconds between the start of the current stage and its last record.
extern const std::string reportTime;
} // namespace reporterConst_800

namespace KNN_800 {

/// The progress report the builder hands to the host's listener: one value per stage, the
/// code of the stage last recorded and the processor time the stage took.
class KNNReporter : public AkCommon_820::ProgressReport {
public:
    /// The stages, by code; their names are the texts of GetStageName.
    enum Stage : int {
        kCases = 0,
        kModelSelection,
        kBuildModel,
        kScoreTraining,
        kKSelection,
        kFeatSelection,
        kKAndFeatSelection,
        kFeatImportance,
        kFeatWeight,
        kWriteOrigToDisk,
        kCompDisSaveToDisk,
        kWritePMML,
        kStageCount
    };
    /// The value of a stage not yet recorded.
    static constexpr int kNotRecorded = -1;
    /// Processor clock ticks per second of the elapsed time.
    static constexpr double kTicksPerSecond = 1000000.0;

    /// Every stage value -1, both times 0, stage code -1.
    KNNReporter();
    ~KNNReporter() override = default;

    /// The current stage code, or the value of the named stage; -1 for any other name.
    int DiscreteMeasure(const std::string& name) override;
    /// "elapsedTime": (last - start) / 1,000,000 seconds, a last time below the start raised
    /// by 2^64 first (a wrapped counter); the system-missing value for any other name.
    double ScaleMeasure(const std::string& name) override;

    /// Every stage value -1 and both times 0; the stage code stays.
    void Reset();
    /// Sets the start time (processor clock ticks).
    void SetStartTime(double ticks) { fStartTime = ticks; }
    /// For one of the twelve stage names (exact, case-sensitive) stores the value and makes it
    /// the current stage; in every case the time of the last record becomes ticks.
    void SetValues(const std::string& name, int value, double ticks);

    /// Reset, with the start time the processor clock now: the opening of a stage.
    void StartStage();
    /// Records the stage with the value 1 at the processor clock now and calls the listener
    /// (when there is one) with the report: the close of a stage.
    void EndStage(int stage, AkCommon_820::ProgressListener* listener);
    /// The name of a stage code, empty outside 0 to kStageCount - 1.
    static const std::string& GetStageName(int stage);

private:
    static int FindStage(const std::string& name);

    int fvStageValues[kStageCount];
    double fStartTime;
    double fLastTime;
    int fCurrentStage;
};

} // namespace KNN_800

#endif
