#ifndef NEURALFIT_SCALEDCONJGRAD_H
#define NEURALFIT_SCALEDCONJGRAD_H

#include "neuralfit/training/IOptimizationAlgorithm.h"

#include <ctime>
#include <memory>
#include <valarray>

namespace AkNeural_820 {

class MLPSettings;
class NNetwork;
class RecordBufferIter;

/// Scaled conjugate gradient over whole passes of the training records, the default
/// perceptron optimizer. An iteration after a successful step costs two training passes (the
/// curvature estimate and the step), after a failed step one. Six stopping rules, checked
/// after every successful step that is not a restart: the test error no longer improving,
/// time, data passes, relative error change, error ratio against the averages model, and
/// accuracy. With a test source the run ends on the weights of the best test error.
class ScaledConjGrad : public IOptimizationAlgorithm {
public:
    /// Neither the settings nor the network are owned; both must outlive the optimizer.
    ScaledConjGrad(MLPSettings& settings, NNetwork* network);
    ~ScaledConjGrad() override;
    ScaledConjGrad(const ScaledConjGrad&) = delete;
    ScaledConjGrad& operator=(const ScaledConjGrad&) = delete;

    /// OK, error 50001 when the curvature estimate or the error is no longer a finite number,
    /// error 1 when cancelled.
    AkCommon_820::AkStatus Optimize(AkCommon_820::MultiPassRecordIter& training,
                                    AkCommon_820::MultiPassRecordIter* test, int nTraining, int nTest) override;
    /// MiniBatchUpdate unless the settings' update type is batch, else BatchUpdate.
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter* previous, AkCommon_820::MultiPassRecordIter& added,
                                  int nAdded, bool& improved) override;
    /// One step over the previous and the added records together.
    virtual AkCommon_820::AkStatus BatchUpdate(AkCommon_820::MultiPassRecordIter* previous,
                                               AkCommon_820::MultiPassRecordIter& added, int nAdded, bool& improved);
    /// Mini-batch gradient descent with momentum over the added records only.
    virtual AkCommon_820::AkStatus MiniBatchUpdate(AkCommon_820::MultiPassRecordIter* previous,
                                                   AkCommon_820::MultiPassRecordIter& added, int nAdded,
                                                   bool& improved);

    int GetNumberOfIterations() const override { return fNIterations; }
    AkNNCommon_820::AlgorithmStatus GetAlgStatus() const override {
        return static_cast<AkNNCommon_820::AlgorithmStatus>(fAlgStatus);
    }
    AkNNCommon_820::StopReason GetStopReason() const override {
        return static_cast<AkNNCommon_820::StopReason>(fStopReason);
    }
    double GetElapsedTime() const override { return fElapsedTime; }
    void SetElapsedTime(double seconds) override { fElapsedTime = seconds; }
    int GetNumberOfDataPasses() const override { return fNDataPasses; }
    int GetNumberOfRecords() const override { return fNRecordsProcessed; }
    /// After a successful step that was not a restart: the norm of the new search direction;
    /// otherwise the norm of the gradient.
    double GetGradNorm() const override { return fLastGradientNorm; }
    double GetTrainingError() const override { return fTrainErrorNew; }
    double GetTestingError() const override { return fTestErrorNew; }
    double GetRelChangeError() const override { return fRelChangeInErr; }
    double GetErrorRatio() const override { return fErrorRatio; }
    double GetAccuracy() const override { return fAccuracy; }
    void AdjustForNetworkChange() override;
    void GetStats(double& training, double& test, double& gradNorm, double& relChange, double& errorRatio) override;
    void SetStats(double training, double test, double gradNorm, double relChange, double errorRatio,
                  int records) override;
    /// 95 + 8 n bytes, plus 4 and the buffer's record when a mini-batch buffer is saved.
    int WriteObject(std::fstream& out) const override;
    /// Throws IOException on a wrong tag, a gradient length other than the network's weight
    /// count, or a buffer record that disagrees with the saved mini-batch size.
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;

    void StartTimer() { fStartClock = std::clock(); }
    /// Sets the elapsed time since the start clock; whether limit has been reached.
    bool ReachedTime(double limit);

protected:
    // The record tag and class name of the saved state and the dump.
    virtual const char* ClassName() const;
    virtual const char* Tag() const;
    void TrainingPass(AkCommon_820::MultiPassRecordIter& training, bool withTest, int nTraining, int& count);
    double TestPass(AkCommon_820::MultiPassRecordIter& test, int nTest);
    double SecondsSince(std::clock_t start) const;
    int BufferWidth() const;
    void Report(int& k);

private:
    struct BestState;
    int CheckStopRules(AkCommon_820::MultiPassRecordIter* test, int nTest, int step, int& bestStep, double& bestTest,
                       BestState& best, const std::valarray<double>& w, std::valarray<double>& bestW,
                       std::valarray<double>& bestG);

protected:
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
    double fLastGradientNorm;
    double fRelChangeInErr;
    double fErrorRatio;
    double fAccuracy;
    std::valarray<double> fAccumGradient;
    double fAccumError;
    std::unique_ptr<RecordBufferIter> fpMiniBatch;
    int fMiniBatchSize;
    std::clock_t fStartClock;
    std::clock_t fLastClock;
};

} // namespace AkNeural_820

#endif
