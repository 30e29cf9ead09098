#ifndef NEURALFIT_MLPALGORITHM_H
#define NEURALFIT_MLPALGORITHM_H

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/output/NNOutputList.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/training/INeuralAlgorithm.h"
#include "neuralfit/training/NNScoreReport.h"
#include "neuralfit/training/MLPContext.h"
#include "statbase/protocol/ProgressReport.h"

#include <memory>
#include <valarray>

namespace AkNeural_820 {

class IOptimizationAlgorithm;
class NNDataPreparator;
class NNetwork;
class RecordBufferIter;

/// The multilayer perceptron under training: its own copy of the settings, the record
/// preparator (when made from a variable list), the network, the weight optimizer, the
/// generator, the output decoders, the counters and the stored status. What an operation does
/// depends on the current state object (initial, training, trained, saving, expert,
/// cancelled, failed restart).
class MLPAlgorithm : public INeuralAlgorithm {
public:
    /// Encoded records (inputs then output units); no preparator.
    MLPAlgorithm(MLPSettings& settings, AkCommon_820::MultiPassRecordIter& training,
                 AkCommon_820::MultiPassRecordIter* test);
    /// Sources and variable list from the preparator, whose ownership passes.
    MLPAlgorithm(MLPSettings& settings, NNDataPreparator* preparator);
    /// As above with given initial weights (50019 when their count differs).
    MLPAlgorithm(MLPSettings& settings, NNDataPreparator* preparator, const std::valarray<double>& weights);
    /// Binary restore: the stream stands after the settings and variable-list blocks.
    MLPAlgorithm(std::fstream& in, MLPSettings& settings, NNDataPreparator* preparator,
                 AkCommon_820::MultiPassRecordIter* training, AkCommon_820::MultiPassRecordIter* test);
    /// Savexml restore: the stream stands after the settings and variable-list objects.
    MLPAlgorithm(std::ifstream& in, MLPSettings& settings, NNDataPreparator* preparator,
                 AkCommon_820::MultiPassRecordIter* training, AkCommon_820::MultiPassRecordIter* test);
    ~MLPAlgorithm() override;
    MLPAlgorithm(const MLPAlgorithm&) = delete;
    MLPAlgorithm& operator=(const MLPAlgorithm&) = delete;

    AkCommon_820::AkStatus Train(int nTraining, int nTest) override;
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n) override;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
    double GetAccuracy() const override;
    AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField, bool rangesGiven,
                                              const std::vector<double>& rangeMin, const std::vector<double>& rangeMax,
                                              std::vector<double>& importance) override;
    AkCommon_820::AkStatus ComputeSensitivity(std::vector<double>& importance) const override;
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                              NNOutputStatistics& stats) override;
    double GetTrainingBIC() const override { return fTrainBIC; }
    double GetTrainingError() const override { return fTrainError; }
    double GetTestingError() const override { return fTestError; }
    /// Scores one record (raw with a preparator, else encoded inputs) into output, which is
    /// resized to the output units. 50018 for an input shorter than the inputs. The stored
    /// status is not changed.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& input, AkCommon_820::Record& output) const override;
    /// Scores one record into the output decoders; judged by this call alone. A failure is
    /// reported through GetStatus until the next operation and disables nothing.
    const NNOutputList& Score(const AkCommon_820::Record& input) override;
    AkCommon_820::AkStatus ExportModelXML(std::ostream& out, int target,
                                          const AkCommon_820::AkApplicInfo4XML* info) const override;
    AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, int target,
                                             const AkCommon_820::AkApplicInfo4XML* info) const override;
    NNStructure* GetStructure() const override;
    AkCommon_820::AkStatus SaveState(std::fstream& out) const override;
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    AkNNCommon_820::AlgorithmStatus GetAlgorithmStatus() const override { return fAlgStatus; }
    AkCommon_820::AkStatus SelectArchitecture() override;
    AkNNCommon_820::StopReason GetStopReason() const override { return fStopReason; }
    AkNNCommon_820::AlgorithmType GetAlgorithmType() const override { return AkNNCommon_820::MLPAlgorithm; }
    double GetElapsedTime() const override { return fElapsedTime; }
    int GetNumberOfDataPasses() const override { return fNDataPasses; }
    int GetNumberOfHiddenUnits() const override { return fNHiddenUnits; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    void RemoveProgressListener() override;
    void SetStopRules(INNStopRules* rules) override;
    INNStopRules* GetStopRules() override;
    const NeuralSettings* GetSettings() const override { return &fSettings; }
    const NNVarList* GetVarList() const override;
    std::ostream& Display(std::ostream& out) const override;
    bool IsCanceled() const override;

    /// Chooses initial weights by annealing on samples.
    virtual AkCommon_820::AkStatus ComputeSampleWeights();
    /// Four steps of five random perturbations around the last trained weights, each step
    /// followed by an optimizer run, the perturbation range halving from step to step.
    virtual AkCommon_820::AkStatus Annealing(AkCommon_820::MultiPassRecordIter& trainingSample,
                                             AkCommon_820::MultiPassRecordIter* testSample, int nTraining, int nTest,
                                             bool skipFirstPerturbation, double& bestTestError, double& errorRatio,
                                             std::valarray<double>& bestWeights, bool& satisfied);

    /// A new network over the settings (random weights when asked); null on failure.
    NNetwork* CreateNetwork(bool initialize);
    /// The optimizer the settings' training method and type ask for over the network; null
    /// when they ask for none.
    IOptimizationAlgorithm* CreateOptimizer(NNetwork* network);
    void DoCancel();
    AkCommon_820::AkStatus DoSave(std::fstream& out);
    AkCommon_820::AkStatus DoSaveXML(std::ostream& out);
    void SetMLPSettings(const MLPSettings& settings) { fSettings = settings; }

    // Read by the size search's progress report.
    IOptimizationAlgorithm* GetOptimizer() const { return fpOptimizer; }
    NNetwork* GetNetwork() const { return fpNetwork; }
    bool GetReinitializeWeights() const { return fReinitWeights; }

private:
    friend class MLPContext;
    friend class MLPInitContext;
    friend class MLPTrainedContext;
    friend class MLPExpertContext;
    friend class MLPFailedRestartContext;

    // One configuration of the size search.
    struct Configuration;
    // The samples of the searches.
    struct Samples;

    void InitMembers();
    void CreateStates();
    void SetState(MLPContext* state, AkNNCommon_820::AlgorithmStatus status);
    void Fail(long code);
    void BuildOutList();
    void FinishConstruction(bool initialize, const std::valarray<double>* weights);
    void ReadRestoredCounters(int status, int flag, int stop, int passes, int iterations, int hidden, double train,
                              double test, double bic);
    // Guarded operations: true when cancelled or the stored status is an error (a failed
    // single-record score does not count); otherwise the score's report is dropped.
    bool Blocked();
    // Counts and rewinds the test source when the settings hold no test-record count.
    void CountTestRecords(MLPSettings* alsoInto);
    AkCommon_820::AkStatus DrawSamples(Samples& samples, bool anyTestCount, MLPSettings* alsoInto);
    void TraceLayers(bool annealingLayout) const;
    AkCommon_820::AkStatus InitialTrain(int nTraining, int nTest);
    AkCommon_820::AkStatus TrainedTrain(int nTraining, int nTest);
    AkCommon_820::AkStatus Search();
    void ResizeHidden(int units);
    void TakeConfiguration(Configuration& c, int units) const;
    void ReportSearch();
    // Scores one record, judged by the record alone.
    AkCommon_820::AkStatus ScoreRecord(const AkCommon_820::Record& input, AkCommon_820::Record& output) const;

    MLPSettings fSettings;
    IOptimizationAlgorithm* fpOptimizer;
    mutable bool fCanceled;
    NNDataPreparator* fpPreparator;
    NNOutputList fOutList;
    bool fReinitWeights;
    MLPContext* fpState;
    AkCommon_820::AkStatus fStatus;
    // A failed single-record score shown by GetStatus: the status it replaced.
    NNAlgorithmShared::ScoreReport fScoreReport;
    AkNNCommon_820::AlgorithmStatus fAlgStatus;
    AkNNCommon_820::StopReason fStopReason;
    int fNDataPasses;
    int fNIterations;
    int fNHiddenUnits;
    double fElapsedTime;
    double fTrainError;
    double fTestError;
    double fTrainBIC;
    AkNeuralMath_820::AkRandom fRandom;
    NNetwork* fpNetwork;
    AkCommon_820::MultiPassRecordIter* fpTraining;
    AkCommon_820::MultiPassRecordIter* fpTest;
    std::unique_ptr<MLPInitContext> fpInit;
    std::unique_ptr<MLPSaveContext> fpSave;
    std::unique_ptr<MLPFailedRestartContext> fpFailed;
    std::unique_ptr<MLPCancelContext> fpCancelled;
    std::unique_ptr<MLPTrainingContext> fpTrainingState;
    std::unique_ptr<MLPTrainedContext> fpTrained;
    std::unique_ptr<MLPExpertContext> fpExpert;
};

/// The progress report of the hidden-unit search, read from the algorithm, its optimizer and
/// its network at the moment of the call.
class MLPExpertReporter : public AkCommon_820::ProgressReport {
public:
    explicit MLPExpertReporter(const MLPAlgorithm* algorithm) : fpAlg(algorithm) {}
    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string& name) override;

private:
    const MLPAlgorithm* fpAlg;
};

} // namespace AkNeural_820

#endif
