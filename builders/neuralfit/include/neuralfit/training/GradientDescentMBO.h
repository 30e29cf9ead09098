#ifndef NEURALFIT_GRADIENTDESCENTMBO_H
#define NEURALFIT_GRADIENTDESCENTMBO_H

#include "neuralfit/records/RecordBufferIter.h"
#include "neuralfit/training/IOptimizationAlgorithm.h"

#include <ctime>
#include <valarray>

namespace AkNeuralMath_820 {
class AkRandom;
}

namespace AkNeural_820 {

class MLPSettings;
class NNetwork;

/// Mini-batch and online gradient descent with momentum. The training source is read once
/// per pass into a bounded buffer: mini-batch training steps on each full buffer, online
/// training on single records drawn from it in random order. The learning rate falls from
/// its initial to its lowest value on a fixed exponential schedule, and the network is
/// evaluated once per pass (the verifying cycle), where the stopping rules are checked. At
/// the end the run returns to the weights of its best cycle and writes the momentum it ended
/// with back into the settings.
class GradientDescentMBO : public IOptimizationAlgorithm {
public:
    /// recordWidth values per record (inputs + outputs), room for bufferSize records; the
    /// generator orders online steps. Settings, network and generator stay the caller's.
    GradientDescentMBO(MLPSettings& settings, NNetwork* network, int recordWidth, int bufferSize,
                       AkNeuralMath_820::AkRandom& random);
    ~GradientDescentMBO() override;
    GradientDescentMBO(const GradientDescentMBO&) = delete;
    GradientDescentMBO& operator=(const GradientDescentMBO&) = delete;

    /// OK, or error 1 when cancelled.
    AkCommon_820::AkStatus Optimize(AkCommon_820::MultiPassRecordIter& training,
                                    AkCommon_820::MultiPassRecordIter* test, int nTraining, int nTest) override;
    /// Steps over the added records with the lowest learning rate (online when the settings'
    /// update type is 2, else mini-batch); improved when a step was kept. Prints the weights
    /// to the standard output stream. Error 1 when cancelled.
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter* previous, AkCommon_820::MultiPassRecordIter& added,
                                  int nAdded, bool& improved) override;
    int GetNumberOfIterations() const override { return fNIterations; }
    void SetNumberOfIterations(int n) override { fNIterations = n; }
    AkNNCommon_820::AlgorithmStatus GetAlgStatus() const override {
        return static_cast<AkNNCommon_820::AlgorithmStatus>(fAlgStatus);
    }
    void SetAlgStatus(AkNNCommon_820::AlgorithmStatus const& status) override { fAlgStatus = status; }
    AkNNCommon_820::StopReason GetStopReason() const override {
        return static_cast<AkNNCommon_820::StopReason>(fStopReason);
    }
    void SetStopReason(AkNNCommon_820::StopReason const& reason) override { fStopReason = reason; }
    double GetElapsedTime() const override { return fElapsedTime; }
    void SetElapsedTime(double seconds) override { fElapsedTime = seconds; }
    int GetNumberOfDataPasses() const override { return fNDataPasses; }
    void SetNumberOfDataPasses(int n) override { fNDataPasses = n; }
    int GetNumberOfRecords() const override { return fNRecordsProcessed; }
    void SetNumberOfRecords(int n) override { fNRecordsProcessed = n; }
    double GetGradNorm() const override { return 0.0; }
    double GetTrainingError() const override { return fTrainErrorNew; }
    double GetTestingError() const override { return fTestErrorNew; }
    double GetRelChangeError() const override { return fRelChangeInErr; }
    double GetErrorRatio() const override { return fErrorRatio; }
    double GetAccuracy() const override { return fAccuracy; }
    void AdjustForNetworkChange() override {}
    void GetStats(double&, double&, double&, double&, double&) override {}
    void SetStats(double, double, double, double, double, int) override {}
    /// "GDM", the counters, six measures, the batch size and the buffer; 75 bytes plus 4 and
    /// the buffer's record when the batch size is positive.
    int WriteObject(std::fstream& out) const override;
    /// Throws IOException on a wrong tag or a buffer that disagrees with the batch size.
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;
    void StartTimer() { fStartClock = std::clock(); }
    /// Sets the elapsed time since the start clock; whether limit has been reached.
    bool ReachedTime(double limit);
    int GetMiniBatchSize() const { return fMiniBatchSize; }

private:
    struct State;
    struct StepVectors;
    double SecondsSince(std::clock_t start) const;
    // One step over the records: back-propagation, the momentum trial (alpha cut back first
    // when capMomentum), a second pass at the trial weights, and the step kept only when it
    // lowered the error; whether it was kept.
    bool Step(RecordBufferIter& records, int nRecords, double eta, double& alpha, bool capMomentum,
              double alphaReduction, StepVectors& v);
    double TestPass(AkCommon_820::MultiPassRecordIter& test, int nTest);
    void Report(int& k);

    MLPSettings* fpSettings;
    NNetwork* fpNetwork;
    int fAlgStatus;
    int fStopReason;
    double fElapsedTime;
    int fNIterations;
    int fNDataPasses;
    int fNRecordsProcessed;
    double fTrainErrorPrev;
    double fTestErrorPrev;
    double fTrainErrorNew;
    double fTestErrorNew;
    double fRelChangeInErr;
    double fErrorRatio;
    double fAccuracy;
    RecordBufferIter fBuffer;
    int fMiniBatchSize;
    AkNeuralMath_820::AkRandom* fpRandom;
    std::clock_t fStartClock;
    std::clock_t fLastClock;
};

} // namespace AkNeural_820

#endif
