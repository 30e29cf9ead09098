/*
 * Holds the settings common to the network algorithms: layer sizes, activations, standardization,
 * seeds and record counts. SetAllParameters turns an algorithm, an input count and the category
 * count of each target into a full set of defaults, and the setters then change single values,
 * some of them refusing what does not fit the algorithm or the output activation. The state is
 * saved in two positional forms, a binary record and savexml lines, so each writer and its reader
 * must keep the same field order. Neither form carries the model name, temp directory, UI
 * settings, listener or cancel object.
 */
#include "neuralfit/settings/NeuralSettings.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

#include <cmath>
#include <iostream>
#include <numeric>

namespace AkNeural_820 {

using namespace AkNNCommon_820;
using namespace NNBinaryIO;

namespace {

// Opens the binary record. ReadObject compares it before reading any field, so a changed tag makes
// records already written unreadable.
const char* const kTag = "NS";
const char* const kClassName = "NeuralSettings";
// The record without its hidden-unit and category lists.
constexpr int kFixedBytes = 102;
// One level deeper than RBFSettings, which writes this element inside its own.
constexpr int kXMLDepth = 2;
// The largest default hidden layer of a perceptron.
constexpr int kMaxDefaultHiddenUnits = 20;
// Above this many output units, or at or below kFewInputs inputs, the default hidden layer is
// half the units; otherwise it grows with the square root of the units.
constexpr int kManyOutputUnits = 4;
// With at most 4 output units, 7 inputs still take the half rule and 8 inputs take the square-root
// rule.
constexpr int kFewInputs = 7;
// The sum is cut to an int, so the extra 0.5 turns the cut into rounding and the rule adds 4 to
// the rounded root.
constexpr double kSqrtRuleOffset = 4.5;
// A second hidden layer is three quarters of the first, rounded.
constexpr double kSecondLayerShare = 0.75;

const char* YesNo(bool v) { return v ? "Yes" : "No"; }

// A count read from a savexml line or a record may only be a confidence method it names.
NeuralSettings::CONFIDENCE_METHOD ConfidenceFrom(int v) {
    return v == NeuralSettings::ConfidenceSoftMax || v == NeuralSettings::ConfidenceSimpleMax
               ? static_cast<NeuralSettings::CONFIDENCE_METHOD>(v)
               : NeuralSettings::ConfidenceNone;
}

} // namespace

// Leaves an object with no algorithm, no targets and no hidden layers, so GetNumHiddenUnits
// answers -1 for any layer until SetAllParameters or one of the readers fills it in.
NeuralSettings::NeuralSettings()
    : fpProgressListener(nullptr),
      fpCancel(nullptr),
      fbListWiseDeletion(false),
      fAutoModelName(true),
      fbComputeSensitivity(false),
      feConfidenceMethod(ConfidenceNone),
      fOutputMEInfo(false),
      fInputXMLAsRetraining(true),
      fNSkippedReports(0),
      fAlgorithmType(UnknownAlgorithm),
      fNInputs(0),
      fNOutVars(0),
      fNOutUnits(0),
      fNHiddenLayers(0),
      fUserSetNHidUnits(false),
      fActivFnHidden(ActIdentity),
      fActivFnOutput(ActIdentity),
      fStandInputs(StandZScore),
      fStandOutputs(StandZScore),
      fTrainType(BatchTraining),
      fRandomSeed(kDefaultRandomSeed),
      fModelID(0),
      fRandomSeedSampling(kDefaultRandomSeed),
      fUsePortableRNG(true),
      fMaxRecordsInMemory(kDefaultMaxRecordsInMemory),
      fpTempFileNameMaker(nullptr),
      fNTrainRecords(0),
      fNTestRecords(0),
      fHasVarList(false) {}

NeuralSettings::NeuralSettings(AlgorithmType type, int inputs, const std::vector<int>& categories, int trainRecords)
    : NeuralSettings() {
    SetAllParameters(type, inputs, categories, trainRecords);
}

// Nothing is deleted here or where SetAllParameters clears the pointers, so the listener, the
// cancel object and the temp file name maker are treated as borrowed.
NeuralSettings::~NeuralSettings() {}

// Resets nearly everything, including the listener and cancel pointers, so those must be attached
// after this call, as must any value set by hand. The temp directory, UI settings and stored model
// name are not touched. The input, output and record counts are assigned first because the default
// hidden layer size is computed from them.
void NeuralSettings::SetAllParameters(AlgorithmType type, int inputs, const std::vector<int>& categories,
                                      int trainRecords) {
    fNSkippedReports = 0;
    fpProgressListener = nullptr;
    fpCancel = nullptr;
    fAlgorithmType = type;
    fNInputs = inputs;
    fNTrainRecords = trainRecords;
    fNOutVars = static_cast<int>(categories.size());
    fvNOutCategories = categories;
    // A target counted as 1 is a scale target with a single unit; a higher count gives one unit
    // per category. Categories {3, 1} make 4 output units.
    fNOutUnits = std::accumulate(categories.begin(), categories.end(), 0);
    fNHiddenLayers = 1;
    // The slot has to exist before the branches below store into index 0. With one layer in place,
    // SetNumHiddenUnits accepts layer 1 and rejects any other.
    fvNHiddenUnits.assign(1, 0);
    fUserSetNHidUnits = false;
    if (type == MLPAlgorithm) {
        fvNHiddenUnits[0] = MLPDefNHiddenUnits(1);
        fActivFnHidden = ActTanH;
        // Softmax needs every target to be categorical, so one count of 1 is enough to fall back
        // to identity: {3, 2} gives softmax, {3, 1} gives identity. An empty list leaves the flag
        // true.
        bool allCategorical = true;
        for (int c : categories) {
            if (c == 1) allCategorical = false;
        }
        fActivFnOutput = allCategorical ? ActSoftMax : ActIdentity;
    } else if (type == RBFAlgorithm) {
        fvNHiddenUnits[0] = RBFDefNHiddenUnits();
        fActivFnHidden = ActNormRadialBasis;
        fActivFnOutput = ActIdentity;
    } else {
        // The same -1 that GetNumHiddenUnits returns for a layer that does not exist, so callers
        // see no usable size for other algorithms.
        fvNHiddenUnits[0] = -1;
        fActivFnHidden = ActIdentity;
        fActivFnOutput = ActIdentity;
    }
    fTrainType = BatchTraining;
    fMaxRecordsInMemory = kDefaultMaxRecordsInMemory;
    fRandomSeed = kDefaultRandomSeed;
    fModelID = 0;
    fRandomSeedSampling = kDefaultRandomSeed;
    fUsePortableRNG = true;
    fNTestRecords = 0;
    fpTempFileNameMaker = nullptr;
    fStandInputs = StandZScore;
    fStandOutputs = StandZScore;
    fHasVarList = false;
    fbListWiseDeletion = false;
    fAutoModelName = true;
    fbComputeSensitivity = false;
    feConfidenceMethod = ConfidenceNone;
    fOutputMEInfo = false;
    fInputXMLAsRetraining = true;
}

// Default size of a perceptron layer, worked out from the input, output and training record
// counts. Take 10 inputs, 3 output units and 100 training records: the root of 13 plus 4.5 gives
// 8, the record rule gives 97 / 14 = 6, so the first layer gets 6 units and the second 0.75 * 6 +
// 0.5 = 5. Any layer number other than 2 gets the first layer's size.
int NeuralSettings::MLPDefNHiddenUnits(int layer) const {
    const int s = fNInputs + fNOutUnits;
    int h = 0;
    if (fNOutUnits > kManyOutputUnits || fNInputs <= kFewInputs) {
        h = (s + 1) / 2;
    } else {
        h = static_cast<int>(std::sqrt(static_cast<double>(s)) + kSqrtRuleOffset);
    }
    // The cap comes before the record rule and the second-layer share, so a second layer is at
    // most 15 units.
    if (h > kMaxDefaultHiddenUnits) h = kMaxDefaultHiddenUnits;
    if (fNTrainRecords > 0) {
        // Keep a few records per weight: the record rule may only shrink the layer.
        const int r = static_cast<int>(static_cast<double>(fNTrainRecords - fNOutUnits) / static_cast<double>(s + 1));
        // Too few records to give even one unit are ignored rather than emptying the layer: with
        // 10 inputs, 3 output units and 10 records, 7 / 14 is cut to 0 and the size stays 8.
        if (r > 0 && r < h) h = r;
    }
    if (layer == 2) return static_cast<int>(kSecondLayerShare * h + 0.5);
    return h;
}

// Half of the input and output units, rounded up, with neither the cap nor the record rule of the
// perceptron: 4 inputs and 3 output units give 4.
int NeuralSettings::RBFDefNHiddenUnits() const { return (fNInputs + fNOutUnits + 1) / 2; }

// Layers count from 1. The layer number is checked against both the stored layer count and the
// vector's length, so a disagreement between the two yields -1 instead of a read past the end; the
// writers and operator== rely on this.
int NeuralSettings::GetNumHiddenUnits(int layer) const {
    if (layer < 1 || layer > fNHiddenLayers || layer > static_cast<int>(fvNHiddenUnits.size())) return -1;
    return fvNHiddenUnits[static_cast<std::size_t>(layer - 1)];
}

// Replaces the size of an existing layer and cannot add one. A bad layer number returns -1 and
// changes nothing, not even the flag that marks the size as chosen by the user. The unit count
// itself is stored as given.
int NeuralSettings::SetNumHiddenUnits(int units, int layer) {
    if (layer < 1 || layer > fNHiddenLayers || layer > static_cast<int>(fvNHiddenUnits.size())) return -1;
    fvNHiddenUnits[static_cast<std::size_t>(layer - 1)] = units;
    fUserSetNHidUnits = true;
    return units;
}

// Applies to perceptrons alone; for other algorithms the call does nothing. Softmax is refused
// with a warning when any target has a count of 1, and accepting it leaves the output
// standardization as it was.
void NeuralSettings::SetActivFnOutputLayer(ActivationFunction f) {
    if (fAlgorithmType != MLPAlgorithm) return;
    if (f == ActSoftMax) {
        for (int c : fvNOutCategories) {
            if (c == 1) {
                std::cerr << "Warning! Not all output variables are categorical.\n";
                std::cerr << "Softmax activation will not be used.\n\n";
                return;
            }
        }
        fActivFnOutput = ActSoftMax;
        return;
    }
    // Asking for the function already in force must return here, otherwise it would overwrite a
    // standardization chosen separately through SetStandOutputs.
    if (f == fActivFnOutput) return;
    // The output standardization follows the range of the activation.
    if (f == ActTanH) fStandOutputs = StandSymRange;
    // Matches the rule in SetStandOutputs, which rejects z-scores and the symmetric range under a
    // sigmoid output. Identity has no such rule and keeps the current standardization.
    if (f == ActSigmoid) fStandOutputs = StandRange;
    fActivFnOutput = f;
}

// Each algorithm accepts its own pair of functions; any other combination is dropped without a
// message, leaving the old function in place.
void NeuralSettings::SetActivFnHiddenLayer(ActivationFunction f) {
    if (fAlgorithmType == MLPAlgorithm && (f == ActTanH || f == ActSigmoid)) fActivFnHidden = f;
    if (fAlgorithmType == RBFAlgorithm && (f == ActRadialBasis || f == ActNormRadialBasis)) fActivFnHidden = f;
}

// The check uses the current output activation, so choose the activation first. After a switch to
// sigmoid, a request for StandZScore returns false and StandRange stays.
bool NeuralSettings::SetStandOutputs(Standardization s) {
    if (fActivFnOutput == ActSigmoid && (s == StandZScore || s == StandSymRange)) return false;
    fStandOutputs = s;
    return true;
}

void NeuralSettings::SetModelID(int id) {
    if (id >= 0) fModelID = id;
}

// An empty path is ignored, so a directory once set cannot be cleared through this call.
// SetUISettings treats an empty list the same way.
void NeuralSettings::SetTempFileDir(const std::string& dir) {
    if (!dir.empty()) fTempFileDir = dir;
}

void NeuralSettings::SetUISettings(const UISettings& list) {
    if (!list.empty()) fvUISettings = list;
}

// In automatic mode the name argument is ignored and the stored name is kept. A name given by hand
// must not be empty; if it is, the call returns false and the mode does not change either.
bool NeuralSettings::SetModelName(bool automatic, const std::string& name) {
    if (automatic) {
        fAutoModelName = true;
        return true;
    }
    if (name.empty()) return false;
    fAutoModelName = false;
    fModelName = name;
    return true;
}

// In automatic mode the stored name is handed back even when it is empty. On a false return both
// arguments are left as the caller passed them.
bool NeuralSettings::GetModelName(bool& automatic, std::string& name) const {
    if (fAutoModelName) {
        automatic = true;
        name = fModelName;
        return true;
    }
    if (fModelName.empty()) return false;
    automatic = false;
    name = fModelName;
    return true;
}

// There is no weight range in these settings, so both ends are the missing value, which callers
// should recognise with AkMV::IsMissing.
double NeuralSettings::GetRandomWeightRangeLo() const { return AkCommon_820::AkMV::Missing(); }
double NeuralSettings::GetRandomWeightRangeHi() const { return AkCommon_820::AkMV::Missing(); }

// Layer counts are compared first so that the loop asks both objects for the same layers. Seeds,
// the generator choice, the user-set and variable list flags, the model name, temp directory and
// UI settings take no part: two objects differing in those alone are equal.
bool NeuralSettings::operator==(const NeuralSettings& o) const {
    if (fNHiddenLayers != o.fNHiddenLayers) return false;
    for (int layer = 1; layer <= fNHiddenLayers; ++layer) {
        if (GetNumHiddenUnits(layer) != o.GetNumHiddenUnits(layer)) return false;
    }
    return fNSkippedReports == o.fNSkippedReports && fAlgorithmType == o.fAlgorithmType && fNInputs == o.fNInputs &&
           fNOutVars == o.fNOutVars && fNOutUnits == o.fNOutUnits && fvNOutCategories == o.fvNOutCategories &&
           fActivFnHidden == o.fActivFnHidden && fActivFnOutput == o.fActivFnOutput &&
           fStandInputs == o.fStandInputs && fStandOutputs == o.fStandOutputs && fTrainType == o.fTrainType &&
           fMaxRecordsInMemory == o.fMaxRecordsInMemory && fNTrainRecords == o.fNTrainRecords &&
           fNTestRecords == o.fNTestRecords && fbListWiseDeletion == o.fbListWiseDeletion &&
           fbComputeSensitivity == o.fbComputeSensitivity && feConfidenceMethod == o.feConfidenceMethod &&
           fModelID == o.fModelID && fOutputMEInfo == o.fOutputMEInfo;
}

// Writes the fields without names or separators and returns the bytes written. A field added here
// needs the same place in ReadObject and a larger kFixedBytes.
int NeuralSettings::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, fNSkippedReports);
    bytes += WriteInt(out, fAlgorithmType);
    bytes += WriteInt(out, fTrainType);
    bytes += WriteInt(out, fActivFnHidden);
    bytes += WriteInt(out, fActivFnOutput);
    bytes += WriteInt(out, fStandOutputs);
    bytes += WriteInt(out, fStandInputs);
    bytes += WriteInt(out, fNInputs);
    bytes += WriteInt(out, fNOutVars);
    bytes += WriteInt(out, fNOutUnits);
    bytes += WriteInt(out, fNHiddenLayers);
    for (int layer = 1; layer <= fNHiddenLayers; ++layer) bytes += WriteInt(out, GetNumHiddenUnits(layer));
    bytes += WriteBool(out, fUserSetNHidUnits);
    for (int i = 0; i < fNOutVars; ++i) {
        // The reader expects exactly fNOutVars numbers, so a list that is too short is padded with
        // 0 to keep the fields after it in place.
        bytes += WriteInt(out, i < static_cast<int>(fvNOutCategories.size()) ? fvNOutCategories[static_cast<std::size_t>(i)] : 0);
    }
    // Seeds pass through a signed 32-bit field and are cast back on reading, which keeps the bits:
    // 3000000000 is stored as -1294967296 and returns as 3000000000.
    bytes += WriteInt(out, static_cast<std::int32_t>(fRandomSeed));
    bytes += WriteInt(out, static_cast<std::int32_t>(fRandomSeedSampling));
    bytes += WriteBool(out, fUsePortableRNG);
    bytes += WriteLong(out, fMaxRecordsInMemory);
    bytes += WriteInt(out, fNTrainRecords);
    bytes += WriteInt(out, fNTestRecords);
    bytes += WriteBool(out, fHasVarList);
    bytes += WriteBool(out, fbComputeSensitivity);
    bytes += WriteBool(out, fbListWiseDeletion);
    bytes += WriteInt(out, feConfidenceMethod);
    bytes += WriteInt(out, fModelID);
    bytes += WriteBool(out, fOutputMEInfo);
    return bytes;
}

// Fills the members as it goes, in the order WriteObject wrote them, so a failure midway leaves
// the earlier members already replaced. Members that are not in the record keep the values they
// had.
int NeuralSettings::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fNSkippedReports = ReadInt(in);
    fAlgorithmType = static_cast<AlgorithmType>(ReadInt(in));
    fTrainType = static_cast<TrainingType>(ReadInt(in));
    fActivFnHidden = static_cast<ActivationFunction>(ReadInt(in));
    fActivFnOutput = static_cast<ActivationFunction>(ReadInt(in));
    fStandOutputs = static_cast<Standardization>(ReadInt(in));
    fStandInputs = static_cast<Standardization>(ReadInt(in));
    fNInputs = ReadInt(in);
    // Kept in a local because the categories it sizes come after the hidden units and the flag.
    // The member is set once the count has passed its check.
    const int outVars = ReadInt(in);
    fNOutUnits = ReadInt(in);
    int layers = 0;
    // The count is tested against what the stream can still hold before it sizes the vector, so a
    // damaged count cannot ask for a huge allocation.
    if (!ReadCount(in, layers, kIntBytes)) ThrowReadError(kClassName);
    fNHiddenLayers = layers;
    fvNHiddenUnits.assign(static_cast<std::size_t>(layers), 0);
    for (int& units : fvNHiddenUnits) units = ReadInt(in);
    fUserSetNHidUnits = ReadBool(in);
    // The target count sizes the category list that follows: it is checked against the rest
    // of the stream like any stored count.
    if (!CountFits(in, outVars, kIntBytes)) ThrowReadError(kClassName);
    fNOutVars = outVars;
    fvNOutCategories.assign(static_cast<std::size_t>(outVars), 0);
    for (int& c : fvNOutCategories) c = ReadInt(in);
    fRandomSeed = static_cast<std::uint32_t>(ReadInt(in));
    fRandomSeedSampling = static_cast<std::uint32_t>(ReadInt(in));
    fUsePortableRNG = ReadBool(in);
    fMaxRecordsInMemory = ReadLong(in);
    fNTrainRecords = ReadInt(in);
    fNTestRecords = ReadInt(in);
    fHasVarList = ReadBool(in);
    fbComputeSensitivity = ReadBool(in);
    fbListWiseDeletion = ReadBool(in);
    feConfidenceMethod = ConfidenceFrom(ReadInt(in));
    fModelID = ReadInt(in);
    fOutputMEInfo = ReadBool(in);
    // Computed from the counts, not measured: one hidden layer and two targets add three ints to
    // the fixed part.
    return kFixedBytes + kIntBytes * (layers + outVars);
}

// Writes the same fields in the same order as WriteObject, one element each. The returned line
// count is a constant plus one line per hidden layer and per target, so it has to change along
// with the elements and with ReadObjectXML.
int NeuralSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fNSkippedReports);
    obj.WriteSubElement(out, static_cast<int>(fAlgorithmType));
    obj.WriteSubElement(out, static_cast<int>(fTrainType));
    obj.WriteSubElement(out, static_cast<int>(fActivFnHidden));
    obj.WriteSubElement(out, static_cast<int>(fActivFnOutput));
    obj.WriteSubElement(out, static_cast<int>(fStandOutputs));
    obj.WriteSubElement(out, static_cast<int>(fStandInputs));
    obj.WriteSubElement(out, fNInputs);
    obj.WriteSubElement(out, fNOutVars);
    obj.WriteSubElement(out, fNOutUnits);
    obj.WriteSubElement(out, fNHiddenLayers);
    for (int layer = 1; layer <= fNHiddenLayers; ++layer) obj.WriteSubElement(out, GetNumHiddenUnits(layer));
    obj.WriteSubElement(out, fUserSetNHidUnits);
    for (int i = 0; i < fNOutVars; ++i) {
        obj.WriteSubElement(out, i < static_cast<int>(fvNOutCategories.size()) ? fvNOutCategories[static_cast<std::size_t>(i)] : 0);
    }
    obj.WriteSubElement(out, static_cast<unsigned int>(fRandomSeed));
    obj.WriteSubElement(out, static_cast<unsigned int>(fRandomSeedSampling));
    obj.WriteSubElement(out, fUsePortableRNG);
    obj.WriteSubElement(out, static_cast<long>(fMaxRecordsInMemory));
    obj.WriteSubElement(out, fNTrainRecords);
    obj.WriteSubElement(out, fNTestRecords);
    obj.WriteSubElement(out, fHasVarList);
    obj.WriteSubElement(out, fbComputeSensitivity);
    obj.WriteSubElement(out, fbListWiseDeletion);
    obj.WriteSubElement(out, static_cast<int>(feConfidenceMethod));
    obj.WriteSubElement(out, fModelID);
    obj.WriteSubElement(out, fOutputMEInfo);
    obj.EndObj(out);
    return 28 + fNHiddenLayers + fNOutVars;
}

int NeuralSettings::ReadObjectXML(std::ifstream& in) {
    using AkXML_820::ParseValue;
    // Takes the run of seven ints from the algorithm type to the input count. The enum members
    // cannot be parsed directly, so the indexes below must follow the order of the writer.
    int ints[7] = {};
    int outVars = 0;
    int layers = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !ParseValue(in, fNSkippedReports)) ThrowReadError(kClassName);
    for (int& v : ints) {
        if (!ParseValue(in, v)) ThrowReadError(kClassName);
    }
    fAlgorithmType = static_cast<AlgorithmType>(ints[0]);
    fTrainType = static_cast<TrainingType>(ints[1]);
    fActivFnHidden = static_cast<ActivationFunction>(ints[2]);
    fActivFnOutput = static_cast<ActivationFunction>(ints[3]);
    fStandOutputs = static_cast<Standardization>(ints[4]);
    fStandInputs = static_cast<Standardization>(ints[5]);
    fNInputs = ints[6];
    if (!AkXML_820::ParseCount(in, outVars)) ThrowReadError(kClassName);
    fNOutVars = outVars;
    // Sized now, filled later: the category values come after the hidden units and the user-set
    // flag.
    fvNOutCategories.assign(static_cast<std::size_t>(outVars), 0);
    if (!ParseValue(in, fNOutUnits) || !AkXML_820::ParseCount(in, layers)) ThrowReadError(kClassName);
    fNHiddenLayers = layers;
    fvNHiddenUnits.assign(static_cast<std::size_t>(layers), 0);
    for (int& units : fvNHiddenUnits) {
        if (!ParseValue(in, units)) ThrowReadError(kClassName);
    }
    int flag = 0;
    if (!ParseValue(in, flag)) ThrowReadError(kClassName);
    // A flag read through an int is true for 1 and false for any other number.
    fUserSetNHidUnits = flag == 1;
    for (int& c : fvNOutCategories) {
        if (!ParseValue(in, c)) ThrowReadError(kClassName);
    }
    unsigned int seed = 0;
    unsigned int seedSampling = 0;
    long maxRecords = 0;
    int portable = 0;
    int hasVarList = 0;
    int confidence = 0;
    // The operands run from left to right and stop at the first failure, so their order is the
    // order of the lines in the file. Moving one would put values into the wrong fields.
    if (!ParseValue(in, seed) || !ParseValue(in, seedSampling) || !ParseValue(in, portable) ||
        !ParseValue(in, maxRecords) || !ParseValue(in, fNTrainRecords) || !ParseValue(in, fNTestRecords) ||
        !ParseValue(in, hasVarList) || !ParseValue(in, fbComputeSensitivity) || !ParseValue(in, fbListWiseDeletion) ||
        !ParseValue(in, confidence) || !ParseValue(in, fModelID) || !ParseValue(in, fOutputMEInfo) ||
        !AkXML_820::ParseEndObj(in)) {
        ThrowReadError(kClassName);
    }
    // The values held in locals reach the members after the closing element has been found.
    fRandomSeed = seed;
    fRandomSeedSampling = seedSampling;
    fUsePortableRNG = portable == 1;
    fMaxRecordsInMemory = maxRecords;
    fHasVarList = hasVarList == 1;
    feConfidenceMethod = ConfidenceFrom(confidence);
    return 28 + layers + outVars;
}

void NeuralSettings::Display(std::ostream& out) const {
    out << "Start of NeuralSettings display" << '\n';
    out << "Number of skipped reports = " << fNSkippedReports << '\n';
    out << "Algorithm type = ";
    // The namespace must be spelled out: inside this method a plain Display finds the member
    // function, which hides the overloads for the enums.
    AkNNCommon_820::Display(out, fAlgorithmType);
    out << "Number of input units = " << fNInputs << '\n';
    out << "Number of output variables = " << fNOutVars << '\n';
    out << "Number of output units = " << fNOutUnits << '\n';
    out << "Number of hidden layers = " << fNHiddenLayers << '\n';
    for (int layer = 1; layer <= fNHiddenLayers; ++layer) {
        out << "Number of units in hidden layer " << layer << " = " << GetNumHiddenUnits(layer) << '\n';
    }
    out << "Number of hidden units is specified by user: " << YesNo(fUserSetNHidUnits) << '\n';
    AkNNCommon_820::DisplayI(out, fvNOutCategories, "Numbers of categories of output variables");
    out << "Activation function of hidden layers = ";
    AkNNCommon_820::Display(out, fActivFnHidden);
    out << "Activation function of output layer = ";
    AkNNCommon_820::Display(out, fActivFnOutput);
    out << "Standardization of inputs = ";
    AkNNCommon_820::Display(out, fStandInputs);
    out << "Standardization of outputs = ";
    AkNNCommon_820::Display(out, fStandOutputs);
    out << "Training type = ";
    AkNNCommon_820::Display(out, fTrainType);
    out << "Random seed = " << fRandomSeed << '\n';
    out << "Random seed for sampling = " << fRandomSeedSampling << '\n';
    out << "Portable random number generator is used: " << YesNo(fUsePortableRNG) << '\n';
    out << "Model ID = " << fModelID << '\n';
    out << "Max records in memory = " << fMaxRecordsInMemory << '\n';
    out << "Number of training records = " << fNTrainRecords << '\n';
    out << "Number of test records = " << fNTestRecords << '\n';
    out << "Temp file directory = " << fTempFileDir << '\n';
    out << "Settings have variable list: " << YesNo(fHasVarList) << '\n';
    out << "List-wise deletion: " << YesNo(fbListWiseDeletion) << '\n';
    out << "Compute sensitivity: " << YesNo(fbComputeSensitivity) << '\n';
    out << "The flag of feConfidenceMethod is: " << feConfidenceMethod << '\n';
    out << "Output ME info: " << YesNo(fOutputMEInfo) << '\n';
    out << "End of NeuralSettings display" << std::endl;
}

} // namespace AkNeural_820
