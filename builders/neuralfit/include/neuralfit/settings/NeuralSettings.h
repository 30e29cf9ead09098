#ifndef NEURALFIT_NEURALSETTINGS_H
#define NEURALFIT_NEURALSETTINGS_H

#include "neuralfit/common/NNCommon.h"

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkCommon_820 {
class AkQueryCancel;
class AkTempFileNameMaker;
class ProgressListener;
}

namespace AkNeural_820 {

/// What both network types share: network shape, activation functions, standardization,
/// seeds, record counts, in-memory limit, temporary files, the host's listener, cancel object
/// and name maker (borrowed, never deleted), and output options. A refused value is silently
/// ignored or answered false; only the refusal of SoftMax output writes a warning.
class NeuralSettings {
public:
    enum CONFIDENCE_METHOD : int {
        ConfidenceNone = 0,
        ConfidenceSoftMax = 1,
        ConfidenceSimpleMax = 2,
    };
    using UISettings = std::vector<std::pair<std::string, std::string>>;

    static constexpr std::uint32_t kDefaultRandomSeed = 12345;
    static constexpr long kDefaultMaxRecordsInMemory = 1000;

    /// The values a reader fills (the restore constructor).
    NeuralSettings();
    /// SetAllParameters with these arguments.
    NeuralSettings(AkNNCommon_820::AlgorithmType type, int inputs, const std::vector<int>& categories, int trainRecords);
    virtual ~NeuralSettings();

    virtual void SetNSkippedReports(int n) { fNSkippedReports = n; }
    /// Stores the count of a hidden layer (1 to the hidden-layer count) and marks the count
    /// as the user's; the count stored, or -1 (nothing changed) for a layer outside that range.
    virtual int SetNumHiddenUnits(int units, int layer);
    /// Perceptron only: SoftMax only when every target is categorical (else a warning to the
    /// standard error stream); TanH and Sigmoid also set the output standardization.
    virtual void SetActivFnOutputLayer(AkNNCommon_820::ActivationFunction f);
    virtual void SetMaxRecordsInMemory(long n) { fMaxRecordsInMemory = n; }
    virtual void SetNTrainRecords(int n) { fNTrainRecords = n; }
    virtual void SetNTestRecords(int n) { fNTestRecords = n; }
    /// The system-missing value: only the perceptron has a weight range.
    virtual double GetRandomWeightRangeLo() const;
    virtual double GetRandomWeightRangeHi() const;
    /// The "NS" record, 102 + 4 x (hidden layers + targets) bytes; the byte count.
    virtual int WriteObject(std::fstream& out) const;
    /// Reads it back. A wrong tag, or a hidden-layer or target count below 0 or larger than
    /// the rest of the stream can hold, writes "Error reading NeuralSettings!" to the standard
    /// error stream and throws a new IOException.
    virtual int ReadObject(std::fstream& in);
    /// The "NeuralSettings" object at depth 2; the line count.
    virtual int WriteObjectXML(std::ostream& out) const;
    virtual int ReadObjectXML(std::ifstream& in);
    virtual void Display(std::ostream& out) const;

    /// Skipped reports 0, no listener or cancel object, one hidden layer of the default size,
    /// the activations of the type, and the defaults of every option; the UI settings, the
    /// model name and the temporary directory keep their values.
    void SetAllParameters(AkNNCommon_820::AlgorithmType type, int inputs, const std::vector<int>& categories,
                          int trainRecords);
    /// The default size of a perceptron hidden layer (1 or 2).
    int MLPDefNHiddenUnits(int layer) const;
    /// (inputs + output units + 1) / 2.
    int RBFDefNHiddenUnits() const;

    /// The equality of everything that shapes training and output; seeds, the generator
    /// choice, pointers, texts, UI settings and the user-set and variable-list flags are not
    /// compared.
    bool operator==(const NeuralSettings& other) const;

    const UISettings& GetUISettings() const { return fvUISettings; }
    /// Replaces the list; an empty list leaves the old one.
    void SetUISettings(const UISettings& list);
    bool GetListWiseDeletion() const { return fbListWiseDeletion; }
    void SetListWiseDeletion(bool v) { fbListWiseDeletion = v; }
    bool GetInputXMLAsRetraining() const { return fInputXMLAsRetraining; }
    void SetInputXMLAsRetraining(bool v) { fInputXMLAsRetraining = v; }
    bool GetComputeSensitivity() const { return fbComputeSensitivity; }
    void SetComputeSensitivity(bool v) { fbComputeSensitivity = v; }
    const CONFIDENCE_METHOD& GetConfidenceMethod() const { return feConfidenceMethod; }
    void SetConfidenceMethod(const CONFIDENCE_METHOD& v) { feConfidenceMethod = v; }
    bool GetOutputMEInfo() const { return fOutputMEInfo; }
    void SetOutputMEInfo(bool v) { fOutputMEInfo = v; }
    /// Automatic: sets the flag and keeps the name; else an empty name is refused (false),
    /// another clears the flag and is stored.
    bool SetModelName(bool automatic, const std::string& name);
    /// False (outputs untouched) when the name is not automatic and empty.
    bool GetModelName(bool& automatic, std::string& name) const;
    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) { fpProgressListener = listener; }
    void RemoveProgressListener() { fpProgressListener = nullptr; }
    AkCommon_820::AkQueryCancel* GetCancelPointer() const { return fpCancel; }
    void SetCancelPointer(AkCommon_820::AkQueryCancel* cancel) { fpCancel = cancel; }
    int GetNSkippedReports() const { return fNSkippedReports; }
    AkNNCommon_820::AlgorithmType GetAlgorithmType() const { return fAlgorithmType; }
    int GetNumHiddenLayers() const { return fNHiddenLayers; }
    /// Layer counted from 1; -1 for a layer outside 1 to the hidden-layer count.
    int GetNumHiddenUnits(int layer) const;
    int GetNumInputs() const { return fNInputs; }
    int GetNumOutVars() const { return fNOutVars; }
    int GetNumOutUnits() const { return fNOutUnits; }
    const std::vector<int>& GetNumOutCategories() const { return fvNOutCategories; }
    std::vector<int> GetNOutCats() const { return fvNOutCategories; }
    AkNNCommon_820::ActivationFunction GetActivFnHiddenLayer() const { return fActivFnHidden; }
    /// Perceptron: TanH or Sigmoid; RBF: the two radial basis forms; anything else ignored.
    void SetActivFnHiddenLayer(AkNNCommon_820::ActivationFunction f);
    AkNNCommon_820::ActivationFunction GetActivFnOutputLayer() const { return fActivFnOutput; }
    AkNNCommon_820::Standardization GetStandOutputs() const { return fStandOutputs; }
    /// Refuses 1 and 3 (false) while the output activation is Sigmoid.
    bool SetStandOutputs(AkNNCommon_820::Standardization s);
    AkNNCommon_820::Standardization GetStandInputs() const { return fStandInputs; }
    void SetStandInputs(AkNNCommon_820::Standardization s) { fStandInputs = s; }
    AkNNCommon_820::TrainingType GetTrainType() const { return fTrainType; }
    std::uint32_t GetRandomSeed() const { return fRandomSeed; }
    void SetRandomSeed(std::uint32_t seed) { fRandomSeed = seed; }
    int GetModelID() const { return fModelID; }
    /// Ignores negative values.
    void SetModelID(int id);
    std::uint32_t GetRandomSeedSampling() const { return fRandomSeedSampling; }
    void SetRandomSeedSampling(std::uint32_t seed) { fRandomSeedSampling = seed; }
    bool GetUsePortableRNG() const { return fUsePortableRNG; }
    void SetUsePortableRNG(bool v) { fUsePortableRNG = v; }
    long GetMaxRecordsInMemory() const { return static_cast<long>(fMaxRecordsInMemory); }
    const std::string& GetTempFileDir() const { return fTempFileDir; }
    /// Ignores an empty text.
    void SetTempFileDir(const std::string& dir);
    AkCommon_820::AkTempFileNameMaker* GetTempFileNameMaker() const { return fpTempFileNameMaker; }
    void SetTempFileNameMaker(AkCommon_820::AkTempFileNameMaker* maker) { fpTempFileNameMaker = maker; }
    int GetNTrainRecords() const { return fNTrainRecords; }
    int GetNTestRecords() const { return fNTestRecords; }
    bool GetUserSetNHidUnits() const { return fUserSetNHidUnits; }
    bool GetHasVarList() const { return fHasVarList; }
    void SetHasVarList(bool v) { fHasVarList = v; }

protected:
    AkCommon_820::ProgressListener* fpProgressListener;
    AkCommon_820::AkQueryCancel* fpCancel;
    UISettings fvUISettings;
    bool fbListWiseDeletion;
    bool fAutoModelName;
    std::string fModelName;
    bool fbComputeSensitivity;
    CONFIDENCE_METHOD feConfidenceMethod;
    bool fOutputMEInfo;
    bool fInputXMLAsRetraining;
    int fNSkippedReports;
    AkNNCommon_820::AlgorithmType fAlgorithmType;
    int fNInputs;
    int fNOutVars;
    int fNOutUnits;
    int fNHiddenLayers;
    std::vector<int> fvNHiddenUnits;
    bool fUserSetNHidUnits;
    std::vector<int> fvNOutCategories;
    AkNNCommon_820::ActivationFunction fActivFnHidden;
    AkNNCommon_820::ActivationFunction fActivFnOutput;
    AkNNCommon_820::Standardization fStandInputs;
    AkNNCommon_820::Standardization fStandOutputs;
    AkNNCommon_820::TrainingType fTrainType;
    std::uint32_t fRandomSeed;
    int fModelID;
    std::uint32_t fRandomSeedSampling;
    bool fUsePortableRNG;
    std::int64_t fMaxRecordsInMemory;
    AkCommon_820::AkTempFileNameMaker* fpTempFileNameMaker;
    int fNTrainRecords;
    int fNTestRecords;
    bool fHasVarList;
    std::string fTempFileDir;
};

} // namespace AkNeural_820

#endif
