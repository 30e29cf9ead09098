/*
 * Holds what the training algorithms share, namely the cancel check and the common head of their
 * displays, together with the reporter that hands their progress figures to a listener by name.
 * The reporter reads the algorithm's getters at the moment it is asked, so a figure reflects the
 * state of the run at that time.
 */
#include "neuralfit/training/IOptimizationAlgorithm.h"

#include "neuralfit/network/NNetwork.h"

#include "neuralfit/settings/NeuralSettings.h"
#include "neuralfit/training/MLPReporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

namespace AkNeural_820 {

namespace {

constexpr int kUnknownMeasure = -1;
constexpr double kPercent = 100.0;

} // namespace

IOptimizationAlgorithm::IOptimizationAlgorithm(const NeuralSettings& settings)
    : fpCancel(settings.GetCancelPointer()), fCanceled(false) {}

// A cancellation is remembered: after the first positive answer the query object is not asked
// again, so every later check in a run agrees. Without a query object the run cannot be cancelled
// from here.
bool IOptimizationAlgorithm::IsCanceled() const {
    if (fCanceled) return true;
    if (fpCancel == nullptr) return false;
    fCanceled = fpCancel->CheckCancel();
    return fCanceled;
}

// The status and counters come from the getters of the concrete algorithm. Calling IsCanceled may
// poll the query object and so record a cancellation.
void IOptimizationAlgorithm::DisplayHead(std::ostream& out, const char* className, const NNetwork* network) const {
    out << std::endl << "Start of " << className << " display" << std::endl;
    out << "IsCanceled() = " << (IsCanceled() ? "true" : "false") << std::endl;
    if (network != nullptr) network->Display(out);
    out << "Algorithm status = ";
    AkNNCommon_820::Display(out, GetAlgStatus());
    out << "Stop Reason = ";
    AkNNCommon_820::Display(out, GetStopReason());
    out << "fElapsedTime = " << GetElapsedTime() << std::endl;
    out << "fNIterations = " << GetNumberOfIterations() << std::endl;
    out << "fNDataPasses = " << GetNumberOfDataPasses() << std::endl;
    out << "fNRecordsProcessed = " << GetNumberOfRecords() << std::endl;
}

// Unknown names and a missing optimizer both give -1, which no real count can be.
int MLPReporter::DiscreteMeasure(const std::string& name) {
    if (fpOptimizer == nullptr) return kUnknownMeasure;
    if (name == "records") return fpOptimizer->GetNumberOfRecords();
    if (name == "dataPasses") return fpOptimizer->GetNumberOfDataPasses();
    return kUnknownMeasure;
}

double MLPReporter::ScaleMeasure(const std::string& name) {
    if (fpOptimizer == nullptr) return AkCommon_820::AkMV::Missing();
    if (name == "gradNorm") return fpOptimizer->GetGradNorm();
    if (name == "trainError") return fpOptimizer->GetTrainingError();
    if (name == "testError") return fpOptimizer->GetTestingError();
    if (name == "relChangeError") return fpOptimizer->GetRelChangeError();
    if (name == "errorRatio") return fpOptimizer->GetErrorRatio();
    if (name == "elapsedTime") return fpOptimizer->GetElapsedTime();
    if (name == "accuracy") {
        // A missing accuracy stays missing rather than becoming an overflowed percentage.
        const double accuracy = fpOptimizer->GetAccuracy();
        // The algorithm holds a fraction, the listener gets a percentage: 0.93 becomes 93.
        return AkCommon_820::AkMV::IsMissing(accuracy) ? accuracy : accuracy * kPercent;
    }
    return AkCommon_820::AkMV::Missing();
}

} // namespace AkNeural_820
