#ifndef NEURALFIT_INEURALALGORITHM_H
#define NEURALFIT_INEURALALGORITHM_H

#include "neuralfit/common/NNCommon.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkCommon_820 {
class ProgressListener;
struct AkApplicInfo4XML;
}

namespace AkNeural_820 {

class INNStopRules;
class NeuralSettings;
class NNOutputList;
class NNOutputStatistics;
class NNStructure;
class NNVarList;

/// The host's handle on one neural network under training, for both network kinds: train,
/// update, score, compute statistics and importance, export the documents and save the
/// training state. Every failure is answered as a status; nothing is thrown to the host.
class INeuralAlgorithm {
public:
    using UISettings = std::vector<std::pair<std::string, std::string>>;

    virtual ~INeuralAlgorithm() = default;
    /// The host's user-interface settings, copied into the settings by Update and reported
    /// by the Tabrix document.
    virtual void SetUISettings(UISettings& settings) { fvUISettings = settings; }
    virtual const UISettings& GetUISettings() const { return fvUISettings; }
    /// The two counts are the training and test records per pass; -1 as the test count stands
    /// for the settings' test-record count when a test source exists.
    virtual AkCommon_820::AkStatus Train(int nTraining, int nTest) = 0;
    virtual AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int n) = 0;
    virtual double GetErrorOnData(AkCommon_820::RecordIterator& records, int n) = 0;
    virtual double GetAccuracy() const = 0;
    virtual AkCommon_820::AkStatus ComputeSensitivity(int nFields, const std::vector<int>& unitsPerField,
                                                      bool rangesGiven, const std::vector<double>& rangeMin,
                                                      const std::vector<double>& rangeMax,
                                                      std::vector<double>& importance) = 0;
    virtual AkCommon_820::AkStatus ComputeSensitivity(std::vector<double>& importance) const = 0;
    virtual AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int n,
                                                      NNOutputStatistics& stats) = 0;
    virtual double GetTrainingBIC() const = 0;
    virtual double GetTrainingError() const = 0;
    virtual double GetTestingError() const = 0;
    virtual AkCommon_820::AkStatus Score(const AkCommon_820::Record& input, AkCommon_820::Record& output) const = 0;
    virtual const NNOutputList& Score(const AkCommon_820::Record& input) = 0;
    virtual AkCommon_820::AkStatus ExportModelXML(std::ostream& out, int target,
                                                  const AkCommon_820::AkApplicInfo4XML* info) const = 0;
    virtual AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, int target,
                                                     const AkCommon_820::AkApplicInfo4XML* info) const = 0;
    /// A new structure owned by the caller (empty before training).
    virtual NNStructure* GetStructure() const = 0;
    virtual AkCommon_820::AkStatus SaveState(std::fstream& out) const = 0;
    virtual AkCommon_820::AkStatus SaveStateXML(std::ostream& out) const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual AkNNCommon_820::AlgorithmStatus GetAlgorithmStatus() const = 0;
    virtual AkCommon_820::AkStatus SelectArchitecture() = 0;
    virtual AkNNCommon_820::StopReason GetStopReason() const = 0;
    virtual AkNNCommon_820::AlgorithmType GetAlgorithmType() const = 0;
    virtual double GetElapsedTime() const = 0;
    virtual int GetNumberOfDataPasses() const = 0;
    virtual int GetNumberOfHiddenUnits() const = 0;
    virtual void SetProgressListener(AkCommon_820::ProgressListener* listener) = 0;
    virtual void RemoveProgressListener() = 0;
    virtual void SetStopRules(INNStopRules* rules) = 0;
    virtual INNStopRules* GetStopRules() = 0;
    virtual const NeuralSettings* GetSettings() const = 0;
    virtual const NNVarList* GetVarList() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;
    /// Sticky: once the host's cancel object answered true, always true.
    virtual bool IsCanceled() const = 0;

private:
    UISettings fvUISettings;
};

} // namespace AkNeural_820

#endif
