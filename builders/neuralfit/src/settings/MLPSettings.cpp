/*
 * Holds the training settings of a multilayer perceptron together with values derived from them.
 * The number of weights follows from the layer sizes, and the default mini-batch size and limit on
 * data passes can follow from the number of weights, so the order of computing matters. A flag
 * marks a mini-batch size or pass limit set by the user, which the default computations then leave
 * alone. The binary and XML forms both hold the perceptron's own values, then the stop rules, then
 * the base settings, and reading has to follow that order.
 */
#include "neuralfit/settings/MLPSettings.h"

#include "NNSettingsLists.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

#include <algorithm>

namespace AkNeural_820 {

using namespace AkNNCommon_820;
using namespace NNBinaryIO;

namespace {

const char* const kTag = "MLPSet";
const char* const kClassName = "MLPSettings";
constexpr int kXMLDepth = 1;

constexpr double kDefaultWeightRange = 0.5;
constexpr double kDefaultLambdaInit = 5e-7;
constexpr double kDefaultSigmaInit = 5e-5;
constexpr double kDefaultUpperDelta = 0.75;
constexpr double kDefaultLowerDelta = 0.25;
constexpr double kDefaultLambdaReduction = 0.25;
constexpr double kDefaultEtaInit = 0.4;
constexpr double kDefaultEtaLow = 0.001;
constexpr double kDefaultEtaHigh = 0.15;
constexpr double kDefaultAlpha = 0.9;
constexpr double kDefaultAlphaReduction = 0.9;
// A double like its field, because fNEpochs is written and read in the same loops as the other
// double parameters.
constexpr double kDefaultNEpochs = 10;
constexpr double kDefaultBetaInit = 0.02;
constexpr int kDefaultMinNHiddenUnits = 1;
constexpr int kDefaultMaxNHiddenUnits = 50;
// A mini-batch is a tenth of the training records, rounded up from 0.1 below.
constexpr double kMiniBatchShare = 0.1;
constexpr double kMiniBatchRounding = 0.9;
// Smallest accepted mini-batch.
constexpr int kMinMiniBatchSize = 2;
// The default maximum of data passes is never below this.
constexpr int kMinDefaultMaxDataPasses = 100;

} // namespace

// Gives the perceptron fields starting values but derives nothing: the number of weights and the
// mini-batch size stay 0 until a setter or a read fills them.
MLPSettings::MLPSettings() : NeuralSettings() {
    fAlgorithmType = MLPAlgorithm;
    InitPerceptronFields();
}

// The base has to receive the layer sizes first, because SetAll computes the weights and the
// defaults from them.
MLPSettings::MLPSettings(int inputs, const std::vector<int>& categories, int trainRecords)
    : NeuralSettings(MLPAlgorithm, inputs, categories, trainRecords) {
    InitPerceptronFields();
    SetAll();
}

MLPSettings::MLPSettings(const NNVarList& list, int trainRecords)
    : MLPSettings(list.GetNumInputs(), list.GetNOutputCats(), trainRecords) {
    // Set only after the delegated constructor has finished, since a delegating constructor cannot
    // initialize members itself. The dictionary constructor below passes through here too and so
    // gets the same flag.
    fHasVarList = true;
}

MLPSettings::MLPSettings(const AkXML_820::AkVarList& dictionary, int trainRecords)
    : MLPSettings(ConvertedDictionary(dictionary), trainRecords) {}

MLPSettings::~MLPSettings() {}

void MLPSettings::InitPerceptronFields() {
    fTrainingMethod = ScaledConjugateGradient;
    fUpdateType = MiniBatchTraining;
    fMiniBatchSize = 0;
    fUserSetMiniBatchSize = false;
    fNWeights = 0;
    SetGradientDescentDefaults();
    SetConjugateGradientDefaults();
}

// Also resets the bounds on hidden units for architecture selection. SetDefaults does not call
// this, so values changed here by the user survive SetDefaults but not SetAll.
void MLPSettings::SetGradientDescentDefaults() {
    fEtaInit = kDefaultEtaInit;
    fEtaLow = kDefaultEtaLow;
    fEtaHigh = kDefaultEtaHigh;
    fAlpha = kDefaultAlpha;
    fAlphaReduction = kDefaultAlphaReduction;
    fNEpochs = kDefaultNEpochs;
    fBetaInit = kDefaultBetaInit;
    fMinNHiddenUnits = kDefaultMinNHiddenUnits;
    fMaxNHiddenUnits = kDefaultMaxNHiddenUnits;
}

void MLPSettings::SetConjugateGradientDefaults() {
    fCorrection = 0.0;
    fRandomWeightRangeLo = -kDefaultWeightRange;
    fRandomWeightRangeHi = kDefaultWeightRange;
    fLambdaInit = kDefaultLambdaInit;
    fSigmaInit = kDefaultSigmaInit;
    fUpperDelta = kDefaultUpperDelta;
    fLowerDelta = kDefaultLowerDelta;
    fLambdaReduction = kDefaultLambdaReduction;
}

// The update type and the number of weights must be in place before SetDefaults, which derives the
// mini-batch size from both and the pass limit from the weights.
void MLPSettings::SetAll() {
    fUpdateType = MiniBatchTraining;
    ComputeNWeights();
    SetGradientDescentDefaults();
    SetDefaults();
}

void MLPSettings::SetDefaults() {
    SetConjugateGradientDefaults();
    // Clears the user flag on the pass limit, as the next line does for the mini-batch size. With
    // either flag still set, the matching computation below would return without doing anything.
    fStopRules.SetDefaults();
    fUserSetMiniBatchSize = false;
    // With the training and update types as they stand before they are reset below.
    ComputeDefaultMinibatchSize();
    ComputeDefaultMaxDataPasses();
    fTrainType = BatchTraining;
    fTrainingMethod = ScaledConjugateGradient;
}

// Each layer feeds the next through its units plus one bias. With 4 inputs, one hidden layer of 3
// and 2 outputs this gives (4 + 1) * 3 + (3 + 1) * 2 = 23, and without a hidden layer (4 + 1) * 2
// = 10.
void MLPSettings::ComputeNWeights() {
    // The smaller of the two counts keeps the indexes below inside the vector when the layer count
    // and the stored sizes differ.
    const int layers = std::min(fNHiddenLayers, static_cast<int>(fvNHiddenUnits.size()));
    if (layers <= 0) {
        fNWeights = (fNInputs + 1) * fNOutUnits;
        return;
    }
    int weights = (fNInputs + 1) * fvNHiddenUnits[0];
    for (int k = 1; k < layers; ++k) {
        weights += (fvNHiddenUnits[static_cast<std::size_t>(k - 1)] + 1) * fvNHiddenUnits[static_cast<std::size_t>(k)];
    }
    weights += (fvNHiddenUnits[static_cast<std::size_t>(layers - 1)] + 1) * fNOutUnits;
    fNWeights = weights;
}

// The training type is looked at first, and the update type matters only when training is not by
// mini-batch. If neither uses mini-batches, the size becomes 0.
void MLPSettings::ComputeDefaultMinibatchSize() {
    if (fUserSetMiniBatchSize) return;
    long size = 0;
    if (fTrainType == MiniBatchTraining) {
        // The cast cuts off the fraction, so adding 0.9 rounds up: 105 records give 10.5 + 0.9 =
        // 11.4 and thus 11, while 100 give 10.9 and thus 10.
        size = static_cast<long>(kMiniBatchShare * fNTrainRecords + kMiniBatchRounding);
    } else if (fUpdateType == MiniBatchTraining) {
        // Two records per weight, but no more than there are: 23 weights and 1000 training records
        // give 46.
        size = std::min<long>(fNTrainRecords, 2L * fNWeights);
    } else {
        fMiniBatchSize = 0;
        return;
    }
    // A mini-batch has to fit into the records kept in memory, whichever rule gave its size.
    if (fMaxRecordsInMemory < size) size = static_cast<long>(fMaxRecordsInMemory);
    fMiniBatchSize = static_cast<int>(size);
}

void MLPSettings::ComputeDefaultMaxDataPasses() {
    if (fStopRules.fUserSetMaxNDataPasses) return;
    // 23 weights give 47, which is raised to 100, while 60 weights give 121.
    fStopRules.fMaxNDataPasses = std::max(2 * fNWeights + 1, kMinDefaultMaxDataPasses);
}

int MLPSettings::SetNumHiddenUnits(int units, int layer) {
    const int stored = NeuralSettings::SetNumHiddenUnits(units, layer);
    // A negative result from the base is passed on, and the derived values are left as they were.
    if (stored < 0) return stored;
    // The weights come first because both computations after it read fNWeights.
    ComputeNWeights();
    ComputeDefaultMinibatchSize();
    ComputeDefaultMaxDataPasses();
    return stored;
}

void MLPSettings::SetActivFnOutputLayer(ActivationFunction f) {
    NeuralSettings::SetActivFnOutputLayer(f);
    // Without hidden layers an identity output makes the network a linear model, so the method
    // switches to linear regression.
    if (f == ActIdentity && fNHiddenLayers == 0) fTrainingMethod = LinearRegression;
}

void MLPSettings::SetMaxRecordsInMemory(long n) {
    NeuralSettings::SetMaxRecordsInMemory(n);
    // Lowers the mini-batch size to the new limit, even one set by the user. A higher limit does
    // not enlarge it.
    if (fMiniBatchSize > n) fMiniBatchSize = static_cast<int>(n);
}

void MLPSettings::SetNTrainRecords(int n) {
    NeuralSettings::SetNTrainRecords(n);
    // The same cap as for the memory limit: a mini-batch never exceeds the training records given
    // here.
    if (fMiniBatchSize > n) fMiniBatchSize = n;
}

// Scaled conjugate gradient is accepted only with batch training, and linear regression only
// without hidden layers and with an identity output. For a refused pair both fields keep their
// values, and the caller gets no sign of it.
void MLPSettings::SetTrainingMethodAndType(MLPTrainingMethod method, TrainingType type) {
    const bool refused = (method == ScaledConjugateGradient && type != BatchTraining) ||
                         (method == LinearRegression && (fNHiddenLayers > 0 || fActivFnOutput != ActIdentity));
    if (!refused) {
        fTrainingMethod = method;
        fTrainType = type;
    }
    // Also after a refusal the update type follows the training type as it stands.
    if (fTrainType != BatchTraining) {
        fUpdateType = fTrainType;
    } else if (fUpdateType >= OnlineTraining) {
        fUpdateType = MiniBatchTraining;
    }
    ComputeDefaultMinibatchSize();
}

// Has an effect only under batch training, since otherwise SetTrainingMethodAndType ties the
// update type to the training type. Online updates are ignored.
void MLPSettings::SetUpdateType(TrainingType type) {
    if (fTrainType == BatchTraining && type != OnlineTraining) fUpdateType = type;
}

// A size below 2, above the records in memory or above the training records is ignored and leaves
// the flag as it was. An accepted size stays out of reach of ComputeDefaultMinibatchSize until
// SetDefaults clears the flag.
void MLPSettings::SetMiniBatchSize(int size) {
    if (size < kMinMiniBatchSize || size > fMaxRecordsInMemory || size > fNTrainRecords) return;
    fMiniBatchSize = size;
    fUserSetMiniBatchSize = true;
}

void MLPSettings::SetNumHiddenLayers(int n) {
    if (n == fNHiddenLayers || n < 0) return;
    const int before = fNHiddenLayers;
    // Layers that remain keep their unit counts, and added ones start at 0 units.
    fvNHiddenUnits.resize(static_cast<std::size_t>(n), 0);
    // The default sizes read the counts as they stand, so the layers are sized before the
    // count changes.
    if (n > 0 && before == 0) fvNHiddenUnits[0] = MLPDefNHiddenUnits(1);
    if (n == 2 && before < 2) fvNHiddenUnits[1] = MLPDefNHiddenUnits(2);
    fNHiddenLayers = n;
    if (n == 0 && fActivFnOutput == ActIdentity) fTrainingMethod = LinearRegression;
    // Linear regression cannot stay once there are hidden layers. The replacement follows the
    // training type, because scaled conjugate gradient is allowed with batch training only.
    if (n > 0 && fTrainingMethod == LinearRegression) {
        fTrainingMethod = fTrainType != BatchTraining ? GradientDescent : ScaledConjugateGradient;
    }
    ComputeDefaultMinibatchSize();
    ComputeDefaultMaxDataPasses();
}

void MLPSettings::SetStopRules(INNStopRules* rules) {
    // The cast gives null for a null pointer and for rules of another kind, and the present rules
    // then stay unchanged.
    const MLPStopRules* mlp = dynamic_cast<const MLPStopRules*>(rules);
    if (mlp != nullptr) fStopRules.CopyValues(*mlp);
}

void MLPSettings::CopyStopRules(const MLPSettings& other) { fStopRules.CopyValues(other.fStopRules); }

// True as soon as one compared setting differs, with doubles compared exactly. Mini-batch size,
// update type, the gradient descent parameters and the stop rules are not compared, so a change in
// those alone does not ask for a new network.
bool MLPSettings::NeedNewNetwork(const MLPSettings& o) const {
    return !(fCorrection == o.fCorrection && fRandomWeightRangeLo == o.fRandomWeightRangeLo &&
             fRandomWeightRangeHi == o.fRandomWeightRangeHi && fTrainingMethod == o.fTrainingMethod &&
             fNWeights == o.fNWeights && fLambdaInit == o.fLambdaInit && fSigmaInit == o.fSigmaInit &&
             fUpperDelta == o.fUpperDelta && fLowerDelta == o.fLowerDelta &&
             fLambdaReduction == o.fLambdaReduction && fNHiddenLayers == o.fNHiddenLayers &&
             fActivFnHidden == o.fActivFnHidden && fActivFnOutput == o.fActivFnOutput && fTrainType == o.fTrainType);
}

// The order of the values is the format, so a change here needs the same change in ReadObject and
// in kOwnRecordBytes. The number of weights is not saved, as it can be computed again.
int MLPSettings::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteDouble(out, fCorrection);
    bytes += WriteDouble(out, fRandomWeightRangeLo);
    bytes += WriteDouble(out, fRandomWeightRangeHi);
    bytes += WriteInt(out, fMiniBatchSize);
    bytes += WriteBool(out, fUserSetMiniBatchSize);
    bytes += WriteInt(out, fTrainingMethod);
    bytes += WriteInt(out, fUpdateType);
    for (double v : {fLambdaInit, fSigmaInit, fUpperDelta, fLowerDelta, fLambdaReduction, fEtaInit, fEtaLow, fEtaHigh,
                     fAlpha, fAlphaReduction, fNEpochs, fBetaInit}) {
        bytes += WriteDouble(out, v);
    }
    bytes += WriteInt(out, fMinNHiddenUnits);
    bytes += WriteInt(out, fMaxNHiddenUnits);
    bytes += fStopRules.WriteObject(out);
    bytes += NeuralSettings::WriteObject(out);
    return bytes;
}

int MLPSettings::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fCorrection = ReadDouble(in);
    fRandomWeightRangeLo = ReadDouble(in);
    fRandomWeightRangeHi = ReadDouble(in);
    fMiniBatchSize = ReadInt(in);
    fUserSetMiniBatchSize = ReadBool(in);
    fTrainingMethod = static_cast<MLPTrainingMethod>(ReadInt(in));
    fUpdateType = static_cast<TrainingType>(ReadInt(in));
    // Must list the fields in the same order as the loop in WriteObject; all are doubles, so a
    // swapped pair would be read without an error.
    for (double* v : {&fLambdaInit, &fSigmaInit, &fUpperDelta, &fLowerDelta, &fLambdaReduction, &fEtaInit, &fEtaLow,
                      &fEtaHigh, &fAlpha, &fAlphaReduction, &fNEpochs, &fBetaInit}) {
        *v = ReadDouble(in);
    }
    fMinNHiddenUnits = ReadInt(in);
    fMaxNHiddenUnits = ReadInt(in);
    int bytes = kOwnRecordBytes + fStopRules.ReadObject(in);
    bytes += NeuralSettings::ReadObject(in);
    // Possible only after the base part has been read, because the layer sizes come with it.
    ComputeNWeights();
    return bytes;
}

int MLPSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fCorrection);
    obj.WriteSubElement(out, fRandomWeightRangeLo);
    obj.WriteSubElement(out, fRandomWeightRangeHi);
    obj.WriteSubElement(out, fMiniBatchSize);
    obj.WriteSubElement(out, fUserSetMiniBatchSize);
    obj.WriteSubElement(out, static_cast<int>(fTrainingMethod));
    obj.WriteSubElement(out, static_cast<int>(fUpdateType));
    for (double v : {fLambdaInit, fSigmaInit, fUpperDelta, fLowerDelta, fLambdaReduction, fEtaInit, fEtaLow, fEtaHigh,
                     fAlpha, fAlphaReduction, fNEpochs, fBetaInit}) {
        obj.WriteSubElement(out, v);
    }
    obj.WriteSubElement(out, fMinNHiddenUnits);
    obj.WriteSubElement(out, fMaxNHiddenUnits);
    // 7 single values, 12 from the loop, the 2 bounds on hidden units and the opening and closing
    // tags make 23. ReadObjectXML uses the same number, so both change with a new field.
    int lines = 23 + fStopRules.WriteObjectXML(out);
    lines += NeuralSettings::WriteObjectXML(out);
    obj.EndObj(out);
    return lines;
}

// Values go straight into the fields, so a read that throws leaves the object partly overwritten.
// The flag and the two enums pass through int locals first.
int MLPSettings::ReadObjectXML(std::ifstream& in) {
    using AkXML_820::ParseValue;
    int userFlag = 0;
    int method = 0;
    int update = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !ParseValue(in, fCorrection) ||
        !ParseValue(in, fRandomWeightRangeLo) || !ParseValue(in, fRandomWeightRangeHi) ||
        !ParseValue(in, fMiniBatchSize) || !ParseValue(in, userFlag) || !ParseValue(in, method) ||
        !ParseValue(in, update)) {
        ThrowReadError(kClassName);
    }
    // A number other than 1 counts as not set by the user.
    fUserSetMiniBatchSize = userFlag == 1;
    fTrainingMethod = static_cast<MLPTrainingMethod>(method);
    fUpdateType = static_cast<TrainingType>(update);
    for (double* v : {&fLambdaInit, &fSigmaInit, &fUpperDelta, &fLowerDelta, &fLambdaReduction, &fEtaInit, &fEtaLow,
                      &fEtaHigh, &fAlpha, &fAlphaReduction, &fNEpochs, &fBetaInit}) {
        if (!ParseValue(in, *v)) ThrowReadError(kClassName);
    }
    if (!ParseValue(in, fMinNHiddenUnits) || !ParseValue(in, fMaxNHiddenUnits)) ThrowReadError(kClassName);
    int lines = 23 + fStopRules.ReadObjectXML(in);
    lines += NeuralSettings::ReadObjectXML(in);
    if (!AkXML_820::ParseEndObj(in)) ThrowReadError(kClassName);
    ComputeNWeights();
    return lines;
}

void MLPSettings::Display(std::ostream& out) const {
    out << "Start of MLPSettings display" << '\n';
    out << "Correction = " << fCorrection << '\n';
    out << "Random weight range = [" << fRandomWeightRangeLo << ", " << fRandomWeightRangeHi << "]" << '\n';
    out << "Training method = ";
    // The namespace has to be named, because inside this member a plain Display would find only
    // the class's own function.
    AkNNCommon_820::Display(out, fTrainingMethod);
    out << "Update type = ";
    AkNNCommon_820::Display(out, fUpdateType);
    out << "Size of mini-batch = " << fMiniBatchSize << '\n';
    out << (fUserSetMiniBatchSize ? "Size of mini-batch is specified by user." : "Size of mini-batch is not specified by user.")
        << '\n';
    out << "Parameters for Scaled Conjugate Gradient method:" << '\n';
    out << "Initial value of lambda = " << fLambdaInit << '\n';
    out << "Initial value of sigma = " << fSigmaInit << '\n';
    out << "Upper check point for delta = " << fUpperDelta << '\n';
    out << "Lower check point for delta = " << fLowerDelta << '\n';
    out << "Lambda reduction parameter = " << fLambdaReduction << '\n';
    out << "Parameters for Gradient Descent with Momentum:" << '\n';
    out << "Initial learning rate = " << fEtaInit << '\n';
    out << "Low learning rate = " << fEtaLow << '\n';
    out << "High boundary for learning rate = " << fEtaHigh << '\n';
    out << "Momentum rate = " << fAlpha << '\n';
    out << "Momentum rate reduction coefficient = " << fAlphaReduction << '\n';
    out << "Number of epochs to reduce learning rate = " << fNEpochs << '\n';
    out << "Initial value of decay factor = " << fBetaInit << '\n';
    out << "Parameters for Expert Architecture Selection:" << '\n';
    out << "Minimum number of hidden units = " << fMinNHiddenUnits << '\n';
    out << "Maximum number of hidden units = " << fMaxNHiddenUnits << '\n';
    fStopRules.Display(out);
    out << "The base: " << '\n';
    NeuralSettings::Display(out);
    out << "Number of weights in the network = " << fNWeights << '\n';
    out << "End of MLPSettings display" << std::endl;
}

} // namespace AkNeural_820
