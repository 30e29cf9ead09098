#ifndef NEURALFIT_RBFALGORITHM_H
#define NEURALFIT_RBFALGORITHM_H

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/output/NNOutputList.h"
#include "neuralfit/settings/RBFSettings.h"
#include "neuralfit/training/INeuralAlgorithm.h"
#include "neuralfit/training/NNScoreReport.h"

#include <memory>
#include <valarray>

namespace AkCluster_820 {
class ClusterModel;
class ClusterVarList;
}

namespace AkNeural_820 {

class NNDataPreparator;
class NNetwork;
class NNStructImp;
class RBFAlgorithm;
class RBFLinReg;

/// One state of a radial basis function algorithm; the base answers the warning 6 (saves: 4).
class RBFContext {
public:
    explicit RBFContext(RBFAlgorithm* algorithm) : fpAlg(algorithm) {}
    virtual ~RBFContext() = default;
    RBFContext(const RBFContext&) = delete;
    RBFContext& operator=(const RBFContext&) = delete;

    virtual AkCommon_820::AkStatus Train(int records, int nTest);
    virtual AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n);
    virtual double GetErrorOnData(AkCommon_820::RecordIterator& records, int n);
    virtual AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField,
                                                      bool rangesGiven, const std::vector<double>& rangeMin,
                                                      const std::vector<double>& rangeMax,
                                                      std::vector<double>& importance) const;
    virtual AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                                      NNOutputStatistics& stats) const;
    virtual AkCommon_820::AkStatus ExportModelXML(std::ostream& out, int target,
                                                  const AkCommon_820::AkApplicInfo4XML* info) const;
    virtual AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, int target,
                                                     const AkCommon_820::AkApplicInfo4XML* info) const;
    virtual NNStructImp* GetStructImp() const;
    virtual AkCommon_820::AkStatus SaveState(std::fstream& out);
    virtual AkCommon_820::AkStatus SaveStateXML(std::ostream& out);
    virtual AkCommon_820::AkStatus SelectArchitecture();

protected:
    AkCommon_820::AkStatus Answer(const AkCommon_820::AkStatus& status) const;
    AkCommon_820::AkStatus Finish() const;
    RBFAlgorithm* fpAlg;
};

/// The host's handle on a radial basis function network: one hidden layer of radial basis
/// units placed at clusters of the training records, a linear output layer fitted by least
/// squares. The frame is the perceptron's (states, guards, scores, saved states) without stop
/// rules, iterations or the expert state.
class RBFAlgorithm : public INeuralAlgorithm {
public:
    RBFAlgorithm(RBFSettings& settings, AkCommon_820::MultiPassRecordIter& training,
                 AkCommon_820::MultiPassRecordIter* test);
    RBFAlgorithm(RBFSettings& settings, NNDataPreparator* preparator);
    RBFAlgorithm(RBFSettings& settings, NNDataPreparator* preparator, const std::valarray<double>& weights);
    RBFAlgorithm(std::fstream& in, RBFSettings& settings, NNDataPreparator* preparator,
                 AkCommon_820::MultiPassRecordIter* training, AkCommon_820::MultiPassRecordIter* test);
    RBFAlgorithm(std::ifstream& in, RBFSettings& settings, NNDataPreparator* preparator,
                 AkCommon_820::MultiPassRecordIter* training, AkCommon_820::MultiPassRecordIter* test);
    ~RBFAlgorithm() override;
    RBFAlgorithm(const RBFAlgorithm&) = delete;
    RBFAlgorithm& operator=(const RBFAlgorithm&) = delete;

    AkCommon_820::AkStatus Train(int records, int nTest) override;
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n) override;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
    double GetAccuracy() const override;
    AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField, bool rangesGiven,
                                              const std::vector<double>& rangeMin, const std::vector<double>& rangeMax,
                                              std::vector<double>& importance) override;
    AkCommon_820::AkStatus ComputeSensitivity(std::vector<double>& importance) const override;
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                              NNOutputStatistics& stats) override;
    double GetTrainingBIC() const override { return fBIC; }
    double GetTrainingError() const override { return fTrainError; }
    double GetTestingError() const override { return fTestError; }
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& input, AkCommon_820::Record& output) const override;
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
    AkNNCommon_820::AlgorithmType GetAlgorithmType() const override { return AkNNCommon_820::RBFAlgorithm; }
    double GetElapsedTime() const override { return fElapsedTime; }
    int GetNumberOfDataPasses() const override { return fNDataPasses; }
    int GetNumberOfHiddenUnits() const override { return fNHiddenUnits; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    void RemoveProgressListener() override;
    void SetStopRules(INNStopRules*) override {}
    INNStopRules* GetStopRules() override { return nullptr; }
    const NeuralSettings* GetSettings() const override { return &fSettings; }
    const NNVarList* GetVarList() const override;
    std::ostream& Display(std::ostream& out) const override;
    bool IsCanceled() const override;

    int GetNumberOfRecords() const { return fNRecords; }
    NNetwork* GetNetwork() const { return fpNetwork; }
    RBFLinReg* GetOptimizer() const { return fpLinReg; }
    NNetwork* CreateNetwork(bool initialize);
    RBFLinReg* CreateOptimizer(NNetwork* network);
    void DoCancel();
    AkCommon_820::AkStatus DoSave(std::fstream& out);
    AkCommon_820::AkStatus DoSaveXML(std::ostream& out);

    /// The training step: one clustering of the training records (to the user's count, or to a
    /// count the cluster library chooses) whose clusters become the hidden units, then the
    /// least-squares fit of the output weights over at most `records` records.
    AkCommon_820::AkStatus DoTrain(int records);
    /// The cluster variables (inputs, then targets) and their unit counts.
    AkCommon_820::AkStatus CluVarList(AkCluster_820::ClusterVarList& vars, std::vector<int>& inputCounts,
                                      std::vector<int>& allCounts) const;
    /// The centres and per-input variances of the last clustering into the network.
    AkCommon_820::AkStatus ExtractClusters(const AkCluster_820::ClusterModel& model, const std::vector<int>& inputCounts,
                                           int& clusters);
    /// The size search: every number of hidden units in a range, the one with the smallest BIC
    /// (or, with test records, test error) kept. The search polls cancellation itself and ends
    /// without touching the network it works on; a search without a best candidate fails.
    AkCommon_820::AkStatus Search();

private:
    friend class RBFContext;
    friend class RBFInitContext;
    friend class RBFTrainedContext;
    friend class RBFFailedRestartContext;

    // The quantities of a size search shared by its two forms.
    struct SearchFrame;
    // Every candidate count clustered first, then one pass over the training records feeding
    // all candidates' least squares; the best candidate's network becomes the algorithm's.
    void SearchOnePass(SearchFrame& frame, AkCluster_820::ClusterModel& model, const std::vector<int>& inputCounts,
                       AkCommon_820::AkStatus& s);
    // One least-squares pass per candidate count on the algorithm's own network.
    void SearchPerCandidate(SearchFrame& frame, AkCluster_820::ClusterModel& model,
                            const std::vector<int>& inputCounts, AkCommon_820::AkStatus& s);
    // The test error (with test records) or the criterion of a candidate with k hidden units
    // and training error e, stored as the algorithm's; true when it is the best so far.
    bool JudgeCandidate(SearchFrame& frame, int k, double e);

    void InitMembers();
    void CreateStates();
    void SetState(RBFContext* state, AkNNCommon_820::AlgorithmStatus status);
    void Fail(long code);
    void BuildOutList();
    void FinishConstruction(bool initialize, const std::valarray<double>* weights);
    bool Blocked();
    AkCommon_820::AkStatus ScoreRecord(const AkCommon_820::Record& input, AkCommon_820::Record& output) const;
    AkCommon_820::AkStatus TrainStep(int records);
    void ClearOwned();

    RBFSettings fSettings;
    RBFLinReg* fpLinReg;
    mutable bool fCanceled;
    NNDataPreparator* fpPreparator;
    NNOutputList fOutList;
    RBFContext* fpState;
    AkCommon_820::AkStatus fStatus;
    // A failed single-record score shown by GetStatus: the status it replaced.
    NNAlgorithmShared::ScoreReport fScoreReport;
    AkNNCommon_820::AlgorithmStatus fAlgStatus;
    AkNNCommon_820::StopReason fStopReason;
    int fNDataPasses;
    int fNRecords;
    int fNHiddenUnits;
    double fElapsedTime;
    double fTrainError;
    double fTestError;
    double fBIC;
    AkNeuralMath_820::AkRandom fRandom;
    NNetwork* fpNetwork;
    AkCommon_820::MultiPassRecordIter* fpTraining;
    AkCommon_820::MultiPassRecordIter* fpTest;
    std::unique_ptr<RBFContext> fpInit;
    std::unique_ptr<RBFContext> fpSave;
    std::unique_ptr<RBFContext> fpFailed;
    std::unique_ptr<RBFContext> fpCancelled;
    std::unique_ptr<RBFContext> fpTrainingState;
    std::unique_ptr<RBFContext> fpTrained;
    std::unique_ptr<RBFContext> fpExpert;
};

} // namespace AkNeural_820

#endif
