#ifndef NEURALFIT_NNETWORK_H
#define NEURALFIT_NNETWORK_H

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/network/INLayer.h"
#include "statbase/core/AkStatus.h"

#include <fstream>
#include <ostream>
#include <valarray>
#include <vector>

#include <string>

namespace AkCommon_820 {
class Record;
class RecordIterator;
class MultiPassRecordIter;
struct AkApplicInfo4XML;
}
namespace AkNeuralMath_820 {
class AkRandom;
}

namespace AkNeural_820 {

class NeuralSettings;
class NNOutputStatistics;
class NNStructImp;
class NNVarList;

/// The model of both network kinds: a chain of layers (entry 0 the input layer, the last the
/// output layer) that turns an encoded input vector into output unit values. Records reaching
/// it are encoded: the input units first, then the target units. The optimizers drive it pass
/// by pass and move its weights and accumulated gradient as flat vectors (layer after layer;
/// in a perceptron layer unit by unit, bias first).
///
/// Cross entropy is used exactly when every target is categorical under a softmax output; the
/// output layer then holds log-softmax values and Score exponentiates them.
class NNetwork {
public:
    /// Builds the layers the settings describe; the settings stay the caller's and must
    /// outlive the network.
    explicit NNetwork(NeuralSettings& settings);
    /// An empty network for a reader to fill.
    NNetwork();
    ~NNetwork();
    NNetwork(const NNetwork&) = delete;
    NNetwork& operator=(const NNetwork&) = delete;

    int GetNLayers() const { return fNLayers; }
    int GetNInputs() const { return fNInputs; }
    int GetNOutputs() const { return fNOutputs; }
    int GetNumberOfWeights() const { return fNWeights; }
    AkNNCommon_820::AlgorithmType GetAlgType() const { return static_cast<AkNNCommon_820::AlgorithmType>(fAlgType); }
    AkNNCommon_820::ErrorFunction GetErrorFunction() const {
        return static_cast<AkNNCommon_820::ErrorFunction>(fErrorFunction);
    }
    AkNNCommon_820::OutputType GetOutputType() const { return static_cast<AkNNCommon_820::OutputType>(fOutputType); }
    const std::vector<int>& GetNOutputCategories() const { return fNOutputCategories; }
    int GetNUnits(int i) const;
    double* GetPtrUnitValues(int i) const;
    double* GetWeights(int i);
    INLayer* GetLayer(int i) const;
    AkNNCommon_820::ActivationFunction GetActivFunctionOut() const;
    int GetNWeightsOutputLayer() const;
    double GetAccumError() const { return fAccumError; }
    void SetAccumError(double e) { fAccumError = e; }
    double GetAccuracy() const { return fAccuracy; }
    double GetErrorAverages() const { return fErrorAverages; }
    const std::valarray<double>& GetOutputAverages() const { return fOutputAverages; }
    /// Switching on also zeroes the output averages and the error of the averages model.
    void SetComputeAverages(bool on);
    void SetComputeErrorAverages(bool on) { fComputeErrorAverages = on; }
    /// True once the host's cancel object answered true; the answer is kept.
    bool IsCanceled() const;

    void ResetForWeights();
    void ResetForBatch();
    void ResetForCase();

    // Radial basis function networks: forwarded to the hidden layer; null or nothing when
    // the network has none.
    std::vector<std::valarray<double>>* GetCenters(int k);
    std::vector<std::valarray<double>>* GetVariances();
    void SetOverlapFactor(double f);
    void AdjustVariances();
    /// The hidden and output layers change to n hidden units; the new weight count.
    int ChangeNHiddenUnits(int n);

    void ForwardPropagate(const double* values, bool withOutput);
    void BackPropagate(const double* targets);
    double OneCaseError(const double* targets) const;
    double CaseError(const double* targets, bool forAccuracy);
    AkCommon_820::AkStatus AddCase(const AkCommon_820::Record* record);
    /// One pass over at most maxRecords records; the source is not rewound.
    AkCommon_820::AkStatus PassRecords(AkCommon_820::RecordIterator& records, int maxRecords, int& passed,
                                       bool noBackPropagation, bool computeAccuracy);
    /// The output unit values (probabilities under cross entropy) of the inputs.
    AkCommon_820::AkStatus Score(const double* inputs, double* outputs);

    /// Resizes v to the weight count when it differs; the number copied.
    int WeightsOut(std::valarray<double>& v) const;
    /// Loads the weights; 0 and nothing changed when v is shorter than the weight count.
    int WeightsIn(const std::valarray<double>& v);
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng);
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi);
    /// Perceptron only: grows v to the weight count when shorter; the number copied.
    int GradientOut(std::valarray<double>& v) const;
    /// Perceptron only: 0 and nothing changed when v is shorter than the weight count.
    int GradientIn(const std::valarray<double>& v);
    double GradientNorm() const;

    // One hidden layer (entry 1) under the output layer (entry 2).
    int AddHiddenUnit(AkNeuralMath_820::AkRandom& rng);
    int RemoveHiddenUnit(int k);
    /// The hidden unit whose removal leaves the least error; ties go to the later unit.
    AkCommon_820::AkStatus WeakestHiddenUnit(AkCommon_820::RecordIterator& records, int maxRecords, int& weakest);

    // Operations on the trained network for the host.

    /// Predictor importance by sensitivity passes over the training and then the test records:
    /// per record and input field, the largest distance between the output vectors of the
    /// field's settings (five points of a continuous field's range, each category of a
    /// categorical one), averaged over the records and scaled to sum 1. OK (raw sums when
    /// cancelled) or error 50008 for a categorical input without indicator.
    AkCommon_820::AkStatus ComputeSensitivity(AkCommon_820::MultiPassRecordIter& training,
                                              AkCommon_820::MultiPassRecordIter* test, int maxTraining, int maxTest,
                                              int nFields, const std::vector<int>& unitsPerField, bool rangesGiven,
                                              const std::vector<double>& rangeMin,
                                              const std::vector<double>& rangeMax, std::vector<double>& importance);
    /// Fit statistics over at most maxRecords records; OK, or error 50008 for a categorical
    /// target without indicator (statistics reset). Cancelled: OK, status Default, no rewind.
    AkCommon_820::AkStatus ComputeOutputStats(AkCommon_820::MultiPassRecordIter& records, int maxRecords,
                                              NNOutputStatistics& stats);
    /// A new description of the network's layers and units, owned by the caller.
    NNStructImp* GetStructImp(const NNVarList& list) const;
    /// The PMML document; writes nothing for a null list or a target outside the targets.
    /// OK, or error 50013 when the document could not be written.
    AkCommon_820::AkStatus ExportModelXML(std::ostream& out, const NNVarList* list, int target,
                                          const AkCommon_820::AkApplicInfo4XML* appInfo);
    /// The Tabrix document; needs a PMML export of the network first (it writes nothing
    /// before). OK, or error 50013 when a document was built but could not be written.
    AkCommon_820::AkStatus ExportModelTabrix(std::ostream& out, const NNVarList* list, int target,
                                             const AkCommon_820::AkApplicInfo4XML* appInfo);
    void SetUsedStopRule(const AkNNCommon_820::StopReason& reason) { fUsedStopRule = reason; }
    /// The stop-rule text of the stored reason ("kStoppedUndefined" for an unknown one).
    std::string GetUsedStopRule() const;
    /// False (nothing changed) for an empty vector.
    bool SetImportancesOfVars(const std::vector<double>& importances);
    /// False when none are stored.
    bool GetImportancesOfVars(std::vector<double>& importances) const;
    int GetSensRecordCount() const { return fSensRecordCount; }
    double GetSensTime() const { return fSensTime; }
    const std::string& GetModelIdText() const { return fModelIdText; }
    const std::vector<int>& GetModelSizes() const { return fvModelSizes; }

    int WriteObject(std::fstream& out) const;
    /// Throws IOException on a wrong tag or sizes that disagree with each other or the stream.
    int ReadObject(std::fstream& in);
    int WriteObjectXML(std::ostream& out) const;
    int ReadObjectXML(std::ifstream& in);
    void Display(std::ostream& out) const;

private:
    void DeleteLayers();
    void SizeTargetVectors();
    void ResetAccumulators();
    void RecountWeights();
    bool IsLogSoftmaxOutput() const;
    void CheckReadShape(bool xml) const;

    int fNLayers;
    std::vector<INLayer*> fvLayers;
    int fNInputs;
    int fNOutputs;
    int fNOutputVariables;
    std::vector<int> fNOutputCategories;
    int fOutputType;
    int fErrorFunction;
    int fAlgType;
    int fNWeights;
    double fAccumError;
    double fAccuracy;
    std::vector<double> fvAccuracyValues;
    std::vector<double> fvTargetMin;
    std::vector<double> fvTargetMax;
    mutable bool fCanceled;
    std::valarray<double> fOutputAverages;
    double fErrorAverages;
    bool fComputeAverages;
    bool fComputeErrorAverages;
    NeuralSettings* fpSettings;
    int fSensRecordCount = 0;
    double fSensTime = 0.0;
    std::vector<double> fvImportances;
    int fUsedStopRule = 0;
    std::vector<int> fvModelSizes;
    std::string fModelIdText;
};

} // namespace AkNeural_820

#endif
