/*
 * Records which stages of a run have finished and how much processor time passed, and answers
 * questions about them by name. StartStage clears the record and takes the start time; EndStage
 * marks a stage, takes the end time and passes this object to a listener, which can then query
 * DiscreteMeasure and ScaleMeasure.
 */
#include "knnfit/progress/KNNReporter.h"

#include "statbase/core/AkMV.h"

#include <cmath>
#include <ctime>

namespace reporterConst_800 {
const std::string reportStage = "ReportStage";
const std::string reportTime = "elapsedTime";
} // namespace reporterConst_800

namespace KNN_800 {

namespace {

// The position in this array is the stage number, so the order must agree with the numbers callers
// pass. After EndStage(2, ...), "buildModel" reads 1 and "ReportStage" reads 2.
const std::string gStageNames[KNNReporter::kStageCount] = {
    "cases",        "modelSelection", "buildModel",       "scoreTraining",
    "kselection",   "featSelection",  "kandFeatselection", "featImportance",
    "featWeight",   "writeOrigToDisk", "compDisSaveToDisk", "writePMML"};
// A named object, because GetStageName returns a reference and needs something lasting to refer
// to.
const std::string gNoStage;

// The range of the clock counter: a last time below the start time has wrapped once.
const double kClockWrap = std::ldexp(1.0, 64);

} // namespace

KNNReporter::KNNReporter() : fStartTime(0.0), fLastTime(0.0), fCurrentStage(kNotRecorded) {
    for (int& value : fvStageValues) value = kNotRecorded;
}

const std::string& KNNReporter::GetStageName(int stage) {
    return stage >= 0 && stage < kStageCount ? gStageNames[stage] : gNoStage;
}

int KNNReporter::FindStage(const std::string& name) {
    for (int i = 0; i < kStageCount; ++i)
        if (gStageNames[i] == name) return i;
    return kNotRecorded;
}

// The current stage is left as it was; only the stage values and the two times are cleared.
void KNNReporter::Reset() {
    for (int& value : fvStageValues) value = kNotRecorded;
    fStartTime = 0.0;
    fLastTime = 0.0;
}

void KNNReporter::SetValues(const std::string& name, int value, double ticks) {
    const int stage = FindStage(name);
    if (stage != kNotRecorded) {
        fvStageValues[stage] = value;
        fCurrentStage = stage;
    }
    // The time moves on even when the name matches no stage.
    fLastTime = ticks;
}

int KNNReporter::DiscreteMeasure(const std::string& name) {
    if (name == reporterConst_800::reportStage) return fCurrentStage;
    const int stage = FindStage(name);
    return stage == kNotRecorded ? kNotRecorded : fvStageValues[stage];
}

double KNNReporter::ScaleMeasure(const std::string& name) {
    if (name != reporterConst_800::reportTime) return AkCommon_820::AkMV::Missing();
    double last = fLastTime;
    if (last < fStartTime) last += kClockWrap;
    return (last - fStartTime) / kTicksPerSecond;
}

void KNNReporter::StartStage() {
    // Reset sets the start time to zero, so it has to run before the clock is stored.
    Reset();
    SetStartTime(static_cast<double>(std::clock()));
}

void KNNReporter::EndStage(int stage, AkCommon_820::ProgressListener* listener) {
    // Recorded before the listener is called, so that its queries already see this stage and time.
    SetValues(GetStageName(stage), 1, static_cast<double>(std::clock()));
    if (listener != nullptr) listener->OnProgress(this);
}

} // namespace KNN_800
