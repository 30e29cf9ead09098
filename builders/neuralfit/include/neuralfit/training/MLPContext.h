#ifndef NEURALFIT_MLPCONTEXT_H
#define NEURALFIT_MLPCONTEXT_H

#include "neuralfit/training/INeuralAlgorithm.h"

namespace AkNeural_820 {

class MLPAlgorithm;
class NNStructImp;

/// One state of a perceptron algorithm: the operations whose meaning depends on how far
/// training has got. The base answers the warning 6 (saves: 4) as the stored status and does
/// nothing else.
class MLPContext {
public:
    explicit MLPContext(MLPAlgorithm* algorithm) : fpAlg(algorithm) {}
    virtual ~MLPContext() = default;
    MLPContext(const MLPContext&) = delete;
    MLPContext& operator=(const MLPContext&) = delete;

    virtual AkCommon_820::AkStatus Train(int nTraining, int nTest);
    virtual AkCommon_820::AkStatus Score(const AkCommon_820::Record& input, AkCommon_820::Record& output);
    virtual AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n);
    virtual double GetErrorOnData(AkCommon_820::RecordIterator& records, int n);
    virtual AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField,
                                                      bool rangesGiven, const std::vector<double>& rangeMin,
                                                      const std::vector<double>& rangeMax,
                                                      std::vector<double>& importance);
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

    /// After an optimizer run: its iterations always, its time and data passes when asked,
    /// and its stop reason and errors.
    void UpdateStatistics(bool addTime, bool addPasses);

protected:
    // Sets the stored status and answers a copy of it.
    AkCommon_820::AkStatus Answer(const AkCommon_820::AkStatus& status) const;
    // DoCancel when the host asked for cancellation; the stored status.
    AkCommon_820::AkStatus Finish() const;

    MLPAlgorithm* fpAlg;
};

/// Before training (status 0, or a status read from a saved state other than 2).
class MLPInitContext : public MLPContext {
public:
    using MLPContext::MLPContext;
    AkCommon_820::AkStatus Train(int nTraining, int nTest) override;
    AkCommon_820::AkStatus SelectArchitecture() override;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                              NNOutputStatistics& stats) const override;
    AkCommon_820::AkStatus SaveState(std::fstream& out) override;
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out) override;
};

/// Only inside DoSave and DoSaveXML.
class MLPSaveContext : public MLPContext {
public:
    using MLPContext::MLPContext;
};

/// Final: the algorithm could not be built or restored; every operation answers error 5.
class MLPFailedRestartContext : public MLPContext {
public:
    explicit MLPFailedRestartContext(MLPAlgorithm* algorithm, long code = 5) : MLPContext(algorithm), fCode(code) {}
    AkCommon_820::AkStatus Train(int nTraining, int nTest) override;
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& input, AkCommon_820::Record& output) override;
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n) override;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
    AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField, bool rangesGiven,
                                              const std::vector<double>& rangeMin, const std::vector<double>& rangeMax,
                                              std::vector<double>& importance) override;
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                              NNOutputStatistics& stats) const override;
    AkCommon_820::AkStatus ExportModelXML(std::ostream& out, int target,
                                          const AkCommon_820::AkApplicInfo4XML* info) const override;
    AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, int target,
                                             const AkCommon_820::AkApplicInfo4XML* info) const override;
    AkCommon_820::AkStatus SaveState(std::fstream& out) override;
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out) override;
    AkCommon_820::AkStatus SelectArchitecture() override;

private:
    AkCommon_820::AkStatus Fail() const;
    long fCode;
};

/// Final: training was cancelled; every operation answers error 1.
class MLPCancelContext : public MLPFailedRestartContext {
public:
    explicit MLPCancelContext(MLPAlgorithm* algorithm) : MLPFailedRestartContext(algorithm, 1) {}
};

/// During Train and Update (status 1), a failed training (status 8) and the trained state's
/// sensitivity passes (status 2).
class MLPTrainingContext : public MLPContext {
public:
    using MLPContext::MLPContext;
};

/// After training (status 2).
class MLPTrainedContext : public MLPContext {
public:
    using MLPContext::MLPContext;
    AkCommon_820::AkStatus Train(int nTraining, int nTest) override;
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n) override;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
    AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField, bool rangesGiven,
                                              const std::vector<double>& rangeMin, const std::vector<double>& rangeMax,
                                              std::vector<double>& importance) override;
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                              NNOutputStatistics& stats) const override;
    AkCommon_820::AkStatus ExportModelXML(std::ostream& out, int target,
                                          const AkCommon_820::AkApplicInfo4XML* info) const override;
    AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, int target,
                                             const AkCommon_820::AkApplicInfo4XML* info) const override;
    NNStructImp* GetStructImp() const override;
    AkCommon_820::AkStatus SaveState(std::fstream& out) override;
    AkCommon_820::AkStatus SaveStateXML(std::ostream& out) override;

    /// OK unless the settings ask for sensitivity; then the algorithm's sensitivity status.
    AkCommon_820::AkStatus GetSensitivityAsImportance(std::vector<double>& importance) const;
    /// Batch or non-gradient-descent training becomes mini-batch gradient descent for an
    /// update; changed tells whether the settings were changed.
    bool SetTrainMethodForUpdate(bool& changed);
    /// Replaces the optimizer by one for the current settings with the old one's counters.
    bool RecreateOptimizerForUpdate();
    AkNNCommon_820::StopReason GetStopRuleUsed() const;
};

/// During the hidden-unit search (status 7).
class MLPExpertContext : public MLPContext {
public:
    using MLPContext::MLPContext;
    double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) override;
};

} // namespace AkNeural_820

#endif
