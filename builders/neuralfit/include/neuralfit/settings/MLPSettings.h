#ifndef NEURALFIT_MLPSETTINGS_H
#define NEURALFIT_MLPSETTINGS_H

#include "neuralfit/settings/MLPStopRules.h"
#include "neuralfit/settings/NeuralSettings.h"

namespace AkXML_820 {
class AkVarList;
}

namespace AkNeural_820 {

class NNVarList;

/// The multilayer perceptron's settings: training method and the parameters of its
/// optimizers, the hidden-unit range of architecture selection, and its stopping rules.
class MLPSettings : public NeuralSettings {
public:
    /// Bytes of the perceptron's own part of its record.
    static constexpr int kOwnRecordBytes = 150;

    /// The values a reader fills: algorithm type 1, stop rules at their defaults.
    MLPSettings();
    MLPSettings(int inputs, const std::vector<int>& categories, int trainRecords);
    /// Unit counts from the list; the settings then announce a variable list.
    MLPSettings(const NNVarList& list, int trainRecords);
    /// Unit counts from the dictionary converted with correction 0 (the conversion's answer
    /// is not checked); the settings then announce a variable list.
    MLPSettings(const AkXML_820::AkVarList& dictionary, int trainRecords);
    ~MLPSettings() override;

    /// The base rule, then the weight count, the default mini-batch size and the default
    /// maximum of data passes are recomputed.
    int SetNumHiddenUnits(int units, int layer) override;
    /// The base rule; Identity without hidden layer also selects linear regression.
    void SetActivFnOutputLayer(AkNNCommon_820::ActivationFunction f) override;
    /// Stores, then lowers the mini-batch size to the limit.
    void SetMaxRecordsInMemory(long n) override;
    /// Stores, then lowers the mini-batch size to the training count.
    void SetNTrainRecords(int n) override;
    double GetRandomWeightRangeLo() const override { return fRandomWeightRangeLo; }
    double GetRandomWeightRangeHi() const override { return fRandomWeightRangeHi; }
    /// "MLPSet", the perceptron's fields, the stop rules' record, the "NS" record.
    int WriteObject(std::fstream& out) const override;
    /// Reads it back and recomputes the weight count.
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display(std::ostream& out) const override;

    /// Update type 1, the weight count, the gradient-descent parameters, the hidden-unit
    /// range 1 to 50, then SetDefaults.
    void SetAll();
    /// Correction, weight range, scaled conjugate gradient parameters and stop rules to their
    /// defaults, the mini-batch size and maximum data passes recomputed, then batch training
    /// with scaled conjugate gradient.
    void SetDefaults();
    /// The number of weights, biases included.
    void ComputeNWeights();
    void ComputeDefaultMinibatchSize();
    /// max(2 x weights + 1, 100) unless the user set the maximum of data passes.
    void ComputeDefaultMaxDataPasses();

    /// Refuses scaled conjugate gradient with a training type other than batch, and linear
    /// regression with a hidden layer or an output activation other than identity; then, in
    /// every case, brings the update type in line with the training type and recomputes the
    /// default mini-batch size.
    void SetTrainingMethodAndType(AkNNCommon_820::MLPTrainingMethod method, AkNNCommon_820::TrainingType type);
    /// Accepted only under batch training and for a type other than online.
    void SetUpdateType(AkNNCommon_820::TrainingType type);
    /// Accepted only for 2 <= size <= maximum records in memory and size <= training records.
    void SetMiniBatchSize(int size);
    /// Resizes the unit list (new layers get their default size), adjusts the training
    /// method, and recomputes the mini-batch size and maximum data passes from the weight
    /// count as it stands (the weight count itself is not recomputed).
    void SetNumHiddenLayers(int n);
    /// Copies the nine values of the given rules, which must be MLPStopRules.
    void SetStopRules(INNStopRules* rules);
    INNStopRules* GetStopRules() { return &fStopRules; }
    void CopyStopRules(const MLPSettings& other);
    /// False only when everything that shapes a network is equal.
    bool NeedNewNetwork(const MLPSettings& other) const;

    double GetCorrection() const { return fCorrection; }
    void SetCorrection(double v) { fCorrection = v; }
    void SetRandomWeightRange(double low, double high) {
        fRandomWeightRangeLo = low;
        fRandomWeightRangeHi = high;
    }
    double GetLambdaInit() const { return fLambdaInit; }
    void SetLambdaInit(double v) { fLambdaInit = v; }
    double GetSigmaInit() const { return fSigmaInit; }
    void SetSigmaInit(double v) { fSigmaInit = v; }
    double GetUpperDelta() const { return fUpperDelta; }
    void SetUpperDelta(double v) { fUpperDelta = v; }
    double GetLowerDelta() const { return fLowerDelta; }
    void SetLowerDelta(double v) { fLowerDelta = v; }
    double GetLambdaReduction() const { return fLambdaReduction; }
    void SetLambdaReduction(double v) { fLambdaReduction = v; }
    double GetEtaInit() const { return fEtaInit; }
    void SetEtaInit(double v) { fEtaInit = v; }
    double GetEtaLow() const { return fEtaLow; }
    void SetEtaLow(double v) { fEtaLow = v; }
    double GetEtaHigh() const { return fEtaHigh; }
    void SetEtaHigh(double v) { fEtaHigh = v; }
    double GetAlpha() const { return fAlpha; }
    void SetAlpha(double v) { fAlpha = v; }
    double GetAlphaReduction() const { return fAlphaReduction; }
    void SetAlphaReduction(double v) { fAlphaReduction = v; }
    double GetNEpochs() const { return fNEpochs; }
    void SetNEpochs(double v) { fNEpochs = v; }
    double GetBetaInit() const { return fBetaInit; }
    void SetBetaInit(double v) { fBetaInit = v; }
    AkNNCommon_820::MLPTrainingMethod GetTrainingMethod() const { return fTrainingMethod; }
    AkNNCommon_820::TrainingType GetUpdateType() const { return fUpdateType; }
    int GetMiniBatchSize() const { return fMiniBatchSize; }
    bool GetUserSetMiniBatchSize() const { return fUserSetMiniBatchSize; }
    int GetNWeights() const { return fNWeights; }
    int GetMinNHiddenUnits() const { return fMinNHiddenUnits; }
    int GetMaxNHiddenUnits() const { return fMaxNHiddenUnits; }
    void SetNHiddenUnitsRange(int min, int max) {
        fMinNHiddenUnits = min;
        fMaxNHiddenUnits = max;
    }
    const MLPStopRules& GetMLPStopRules() const { return fStopRules; }

    // The stopping thresholds, passed through to the embedded rules.
    double GetMinRelativeChangeError() const { return fStopRules.GetMinRelativeChangeError(); }
    void SetMinRelativeChangeError(double v) { fStopRules.SetMinRelativeChangeError(v); }
    double GetMinErrorRatio() const { return fStopRules.GetMinErrorRatio(); }
    void SetMinErrorRatio(double v) { fStopRules.SetMinErrorRatio(v); }
    double GetGradientNormLimit() const { return fStopRules.GetGradientNormLimit(); }
    void SetGradientNormLimit(double v) { fStopRules.SetGradientNormLimit(v); }
    int GetMaxNDataPasses() const { return fStopRules.GetMaxNDataPasses(); }
    void SetMaxNDataPasses(int v) { fStopRules.SetMaxNDataPasses(v); }
    int GetMaxNStepsTrackError() const { return fStopRules.GetMaxNStepsTrackError(); }
    void SetMaxNStepsTrackError(int v) { fStopRules.SetMaxNStepsTrackError(v); }
    double GetMaxTime() const { return fStopRules.GetMaxTime(); }
    void SetMaxTime(double v) { fStopRules.SetMaxTime(v); }
    bool GetCheckTrainErrVerifyingCycle() const { return fStopRules.GetCheckTrainErrVerifyingCycle(); }
    void SetCheckTrainErrVerifyingCycle(bool v) { fStopRules.SetCheckTrainErrVerifyingCycle(v); }
    double GetAccuracy() const { return fStopRules.GetAccuracy(); }
    void SetAccuracy(double v) { fStopRules.SetAccuracy(v); }
    double GetTimeForExpertArch() const { return fStopRules.GetTimeForExpertArch(); }
    void SetTimeForExpertArch(double v) { fStopRules.SetTimeForExpertArch(v); }

private:
    void InitPerceptronFields();
    // The gradient-descent parameters and the hidden-unit range (SetAll's part).
    void SetGradientDescentDefaults();
    // The correction, the weight range and the scaled conjugate gradient parameters
    // (SetDefaults' part).
    void SetConjugateGradientDefaults();

    double fCorrection;
    double fRandomWeightRangeLo;
    double fRandomWeightRangeHi;
    AkNNCommon_820::MLPTrainingMethod fTrainingMethod;
    AkNNCommon_820::TrainingType fUpdateType;
    int fMiniBatchSize;
    bool fUserSetMiniBatchSize;
    int fNWeights;
    double fLambdaInit;
    double fSigmaInit;
    double fUpperDelta;
    double fLowerDelta;
    double fLambdaReduction;
    double fEtaInit;
    double fEtaLow;
    double fEtaHigh;
    double fAlpha;
    double fAlphaReduction;
    double fNEpochs;
    double fBetaInit;
    int fMinNHiddenUnits;
    int fMaxNHiddenUnits;
    MLPStopRules fStopRules;
};

} // namespace AkNeural_820

#endif
