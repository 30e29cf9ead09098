#ifndef NEURALFIT_IOPTIMIZATIONALGORITHM_H
#define NEURALFIT_IOPTIMIZATIONALGORITHM_H

#include "neuralfit/common/NNCommon.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/RecordIterator.h"

#include <fstream>
#include <ostream>

namespace AkCommon_820 {
class AkQueryCancel;
}

namespace AkNeural_820 {

class NeuralSettings;
class NNetwork;

/// A perceptron weight optimizer. It owns neither the network nor the settings: it moves the
/// network's weights and learns the error and its gradient only by passing records through
/// the network.
class IOptimizationAlgorithm {
public:
    /// Takes the cancel object of the settings (may be null; not owned).
    explicit IOptimizationAlgorithm(const NeuralSettings& settings);
    virtual ~IOptimizationAlgorithm() = default;

    /// Trains from the network's current weights until a stopping rule holds, the search
    /// breaks down or the run is cancelled.
    virtual AkCommon_820::AkStatus Optimize(AkCommon_820::MultiPassRecordIter& training,
                                            AkCommon_820::MultiPassRecordIter* test, int nTraining, int nTest) = 0;
    /// Moves the weights with records added to a trained network.
    virtual AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter* previous,
                                          AkCommon_820::MultiPassRecordIter& added, int nAdded, bool& improved) = 0;
    virtual int GetNumberOfIterations() const = 0;
    virtual void SetNumberOfIterations(int) {}
    virtual AkNNCommon_820::AlgorithmStatus GetAlgStatus() const = 0;
    virtual void SetAlgStatus(AkNNCommon_820::AlgorithmStatus const&) {}
    virtual AkNNCommon_820::StopReason GetStopReason() const = 0;
    virtual void SetStopReason(AkNNCommon_820::StopReason const&) {}
    virtual double GetElapsedTime() const = 0;
    virtual void SetElapsedTime(double seconds) = 0;
    virtual int GetNumberOfDataPasses() const = 0;
    virtual void SetNumberOfDataPasses(int) {}
    virtual int GetNumberOfRecords() const = 0;
    virtual void SetNumberOfRecords(int) {}
    virtual double GetGradNorm() const = 0;
    virtual double GetTrainingError() const = 0;
    virtual double GetTestingError() const = 0;
    virtual double GetRelChangeError() const = 0;
    virtual double GetErrorRatio() const = 0;
    /// A fraction from 0 to 1, or the missing value.
    virtual double GetAccuracy() const = 0;
    /// After hidden units were added or removed: the gradient resized to the new weight count.
    virtual void AdjustForNetworkChange() = 0;
    virtual void GetStats(double& training, double& test, double& gradNorm, double& relChange,
                          double& errorRatio) = 0;
    virtual void SetStats(double training, double test, double gradNorm, double relChange, double errorRatio,
                          int records) = 0;
    virtual int WriteObject(std::fstream& out) const = 0;
    virtual int ReadObject(std::fstream& in) = 0;
    virtual int WriteObjectXML(std::ostream& out) const = 0;
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;
    /// True once the host's cancel object answered true; the answer is kept.
    virtual bool IsCanceled() const;

protected:
    /// The opening of every optimizer's dump: an empty line, "Start of <class> display", the
    /// cancel line, the network's dump, the status and stop reason and the four counters.
    void DisplayHead(std::ostream& out, const char* className, const NNetwork* network) const;

private:
    AkCommon_820::AkQueryCancel* fpCancel;
    mutable bool fCanceled;
};

} // namespace AkNeural_820

#endif
