/*
 * Runs a trained or growing neural network, perceptron or radial basis function, over a stack of
 * layers in which index 0 holds the inputs and index fNLayers the outputs. A record is one array
 * of doubles, inputs first and targets from fNInputs on: forward propagation fills the unit
 * values, CaseError adds the case to running totals, and BackPropagate walks the layers downward.
 * PassRecords adds to those totals without clearing them, so a reset belongs before a new pass.
 * Weights and gradients travel as flat vectors in layer order, and the readers must take fields in
 * exactly the order the writers put them.
 */
#include "neuralfit/network/NNetwork.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/MLPLayer.h"
#include "neuralfit/network/RBFLayers.h"
#include "neuralfit/settings/NeuralSettings.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/xml/SaveXML.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace AkNeural_820 {

namespace {

// The four characters are the leading 4 in kFixedBytes, so a tag of another length changes the
// byte count too.
const char kTag[] = "NNet";
const char kClassName[] = "NNetwork";
constexpr int kXMLDepth = 1;
// Tag, type, layer count, inputs, outputs, targets, output type, error function, weight
// count, the accumulated error, the averages model's error and the two flags.
constexpr int kFixedBytes = 4 + 8 * kIntBytes + 2 * kDoubleBytes + 2 * kIntBytes;
// Twelve single values plus the object's start and end; layers, categories and averages are added
// by their own counts.
constexpr int kFixedXMLItems = 14;
// The constructor clamps a larger request to this limit, whereas a stored network above it fails
// to read.
constexpr int kMaxHiddenLayers = 2;
constexpr int kMinXMLLine = 17;

// Turns a failed parse into an exception, so the XML reader can list its fields without testing
// each result.
template <typename T>
void ParseOrFail(std::istream& in, T& value) {
    if (!AkXML_820::ParseValue(in, value)) ThrowXMLReadFailure(kClassName);
}

} // namespace

// Leaves a network without layers, to be filled by ReadObject or ReadObjectXML. With a null
// fpSettings there is no cancel pointer to ask.
NNetwork::NNetwork()
    : fNLayers(0), fNInputs(0), fNOutputs(0), fNOutputVariables(0), fOutputType(0), fErrorFunction(0),
      fAlgType(MLPAlgorithm), fNWeights(0), fAccumError(0.0), fAccuracy(0.0), fCanceled(false), fErrorAverages(0.0),
      fComputeAverages(false), fComputeErrorAverages(false), fpSettings(nullptr) {}

// Builds the layers bottom up, because each one is given a pointer to the layer below. The
// settings are kept by address and must outlive the network. As the default constructor has
// already completed, an exception in this body still runs the destructor, which deletes whatever
// fvLayers holds by then.
NNetwork::NNetwork(NeuralSettings& settings) : NNetwork() {
    fpSettings = &settings;
    fAlgType = settings.GetAlgorithmType() == RBFAlgorithm ? RBFAlgorithm : MLPAlgorithm;
    fNInputs = settings.GetNumInputs();
    fNOutputCategories = settings.GetNumOutCategories();
    fNOutputVariables = static_cast<int>(fNOutputCategories.size());
    fNOutputs = settings.GetNumOutUnits();

    ActivationFunction outActivation = settings.GetActivFnOutputLayer();
    fErrorFunction = outActivation == ActSoftMax ? CrossEntropyError : SumOfSquaresError;
    // A target with one output unit is continuous; a categorical one has a unit per category.
    int nContinuous = 0;
    for (int c : fNOutputCategories)
        if (c == 1) ++nContinuous;
    if (fNOutputVariables == 0 || nContinuous == 0) {
        fOutputType = CategoricalOutput;
    } else {
        fOutputType = nContinuous < fNOutputVariables ? MixedOutput : ContinuousOutput;
        // Softmax makes outputs probabilities, which a continuous target cannot use, so one such
        // target moves the whole network to identity and sum of squares. Units {1, 3} give
        // nContinuous 1 of 2 targets: MixedOutput, and softmax is dropped.
        if (outActivation == ActSoftMax) {
            outActivation = ActIdentity;
            fErrorFunction = SumOfSquaresError;
        }
    }

    if (fAlgType == RBFAlgorithm) {
        fNLayers = 2;
        auto* input = new RBFInputLayer(fNInputs);
        auto* hidden = new RBFHiddenLayer(settings.GetNumHiddenUnits(1), input, settings.GetActivFnHiddenLayer());
        fvLayers = {input, hidden, new RBFOutputLayer(fNOutputs, hidden, fNOutputCategories)};
    } else {
        const int nHidden = settings.GetNumHiddenLayers();
        // Counts the layers above the input, hidden plus output, so fvLayers ends up with fNLayers
        // + 1 entries. A request for 5 hidden layers gives 2 + 1 = 3, and -1 gives 0 + 1 = 1.
        fNLayers = (nHidden < 0 ? 0 : nHidden > kMaxHiddenLayers ? kMaxHiddenLayers : nHidden) + 1;
        const double lo = settings.GetRandomWeightRangeLo();
        const double hi = settings.GetRandomWeightRangeHi();
        auto* below = new MLPLayer(InputLayer, fNInputs, nullptr, ActIdentity, AkMV::Missing(), AkMV::Missing());
        fvLayers.push_back(below);
        for (int l = 1; l < fNLayers; ++l) {
            below = new MLPLayer(HiddenLayer, settings.GetNumHiddenUnits(l), below, settings.GetActivFnHiddenLayer(),
                                 lo, hi);
            fvLayers.push_back(below);
        }
        fvLayers.push_back(new MLPLayer(OutputLayer, fNOutputs, below, outActivation, fNOutputCategories, lo, hi));
    }
    RecountWeights();
    fOutputAverages.resize(fNOutputs, 0.0);
    SizeTargetVectors();
}

NNetwork::~NNetwork() { DeleteLayers(); }

void NNetwork::DeleteLayers() {
    for (INLayer* layer : fvLayers) delete layer;
    fvLayers.clear();
}

// The sums are set back to zero, but resize fills just the entries it adds, so extremes already
// held keep their values. New ones start as an inverted range, which the first target value
// replaces at both ends.
void NNetwork::SizeTargetVectors() {
    fvAccuracyValues.assign(fNOutputVariables, 0.0);
    fvTargetMin.resize(fNOutputVariables, DBL_MAX);
    fvTargetMax.resize(fNOutputVariables, -DBL_MAX);
}

// Starts at index 1, as the input layer contributes no weights to the flat vector; WeightsOut and
// GradientOut start there for the same reason.
void NNetwork::RecountWeights() {
    fNWeights = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) fNWeights += fvLayers[i]->GetNWeights();
}

// When true, the output units hold logarithms of probabilities: OneCaseError uses them without
// taking a log, and Score has to exponentiate them.
bool NNetwork::IsLogSoftmaxOutput() const { return fErrorFunction == CrossEntropyError; }

// Out-of-range indexes give null, which the accessors below turn into 0, null or ActIdentity
// instead of dereferencing it.
INLayer* NNetwork::GetLayer(int i) const {
    return i >= 0 && i < static_cast<int>(fvLayers.size()) ? fvLayers[i] : nullptr;
}

int NNetwork::GetNUnits(int i) const {
    const INLayer* layer = GetLayer(i);
    return layer != nullptr ? layer->GetNUnits() : 0;
}

double* NNetwork::GetPtrUnitValues(int i) const {
    const INLayer* layer = GetLayer(i);
    return layer != nullptr ? layer->GetPtrUnitValues() : nullptr;
}

double* NNetwork::GetWeights(int i) {
    INLayer* layer = GetLayer(i);
    return layer != nullptr ? layer->GetWeights() : nullptr;
}

ActivationFunction NNetwork::GetActivFunctionOut() const {
    const INLayer* layer = GetLayer(fNLayers);
    return layer != nullptr ? layer->GetActivationFunction() : ActIdentity;
}

int NNetwork::GetNWeightsOutputLayer() const {
    const INLayer* layer = GetLayer(fNLayers);
    return layer != nullptr ? layer->GetNWeights() : 0;
}

// Switching on clears the sums; switching off keeps them, so the finished averages can serve as
// the prediction that CaseError compares with when fComputeErrorAverages is set.
void NNetwork::SetComputeAverages(bool on) {
    fComputeAverages = on;
    if (on) {
        fOutputAverages = 0.0;
        fErrorAverages = 0.0;
    }
}

// The answer latches: once a cancel has been seen, the source is not asked again and later checks
// agree with the first.
bool NNetwork::IsCanceled() const {
    if (fCanceled) return true;
    if (fpSettings != nullptr && fpSettings->GetCancelPointer() != nullptr)
        fCanceled = fpSettings->GetCancelPointer()->CheckCancel();
    return fCanceled;
}

// Leaves the output averages and the target extremes alone; those outlast a reset.
void NNetwork::ResetAccumulators() {
    fAccuracy = 0.0;
    fAccumError = 0.0;
    fvAccuracyValues.assign(fNOutputVariables, 0.0);
}

void NNetwork::ResetForWeights() {
    for (INLayer* layer : fvLayers) layer->ResetForWeights();
    ResetAccumulators();
}

void NNetwork::ResetForBatch() {
    for (INLayer* layer : fvLayers) layer->ResetForBatch();
    ResetAccumulators();
}

// Clears layer state for one case and keeps the accumulators, unlike the two resets above.
void NNetwork::ResetForCase() {
    for (INLayer* layer : fvLayers) layer->ResetForCase();
}

// The cast fails for a perceptron and for a missing layer, so this and the next three methods
// yield null or do nothing there.
std::vector<std::valarray<double>>* NNetwork::GetCenters(int k) {
    auto* hidden = dynamic_cast<RBFHiddenLayer*>(GetLayer(1));
    return hidden != nullptr ? hidden->GetCenters(k) : nullptr;
}

std::vector<std::valarray<double>>* NNetwork::GetVariances() {
    auto* hidden = dynamic_cast<RBFHiddenLayer*>(GetLayer(1));
    return hidden != nullptr ? hidden->GetVariances() : nullptr;
}

void NNetwork::SetOverlapFactor(double f) {
    if (auto* hidden = dynamic_cast<RBFHiddenLayer*>(GetLayer(1))) hidden->SetOverlapFactor(f);
}

void NNetwork::AdjustVariances() {
    if (auto* hidden = dynamic_cast<RBFHiddenLayer*>(GetLayer(1))) hidden->AdjustVariances();
}

// Both layers must change together, since the output layer's weights come from the hidden units.
// Returns the number of weights, not of units, and clears the error because it belonged to the
// former shape.
int NNetwork::ChangeNHiddenUnits(int n) {
    auto* hidden = dynamic_cast<RBFHiddenLayer*>(GetLayer(1));
    auto* output = dynamic_cast<RBFOutputLayer*>(GetLayer(2));
    if (hidden == nullptr || output == nullptr) return fNWeights;
    hidden->ChangeNHiddenUnits(n);
    output->ChangeNHiddenUnits(n);
    fNWeights = hidden->GetNWeights() + output->GetNWeights();
    fAccumError = 0.0;
    return fNWeights;
}

// Without the output step, propagation stops at the last hidden layer; WeakestHiddenUnit uses this
// to compute the outputs itself, once per left-out unit. The logarithmic form is requested from
// the output layer alone.
void NNetwork::ForwardPropagate(const double* values, bool withOutput) {
    if (fvLayers.empty()) return;
    fvLayers[0]->StoreInputs(values, fNInputs);
    const int last = withOutput ? fNLayers : fNLayers - 1;
    for (int i = 1; i <= last; ++i) fvLayers[i]->ComputeActivatedValues(i == fNLayers && IsLogSoftmaxOutput());
}

// The algorithm check is what makes the casts to MLPLayer valid. The output layer goes first
// because it alone sees the targets; the hidden layers follow from the top down, each relying on
// the deltas above it.
void NNetwork::BackPropagate(const double* targets) {
    if (fAlgType != MLPAlgorithm || fvLayers.empty()) return;
    static_cast<MLPLayer*>(fvLayers[fNLayers])->BackPropagate(targets, IsLogSoftmaxOutput());
    for (int i = fNLayers - 1; i >= 1; --i) static_cast<MLPLayer*>(fvLayers[i])->BackPropagate();
}

// Reads the output units as the last forward propagation left them, so that must come first.
double NNetwork::OneCaseError(const double* t) const {
    const double* y = GetPtrUnitValues(fNLayers);
    double error = 0.0;
    if (fErrorFunction == SumOfSquaresError) {
        for (int u = 0; u < fNOutputs; ++u) {
            const double diff = t[u] - y[u];
            error += diff * diff;
        }
        return 0.5 * error;
    }
    if (fErrorFunction == CrossEntropyError) {
        // y is already a logarithm. For an indicator t = 1 and a probability of 0.25, y is about
        // -1.386 and the error 1.386. Units with t = 0 are skipped, as log(0) has no finite value.
        for (int u = 0; u < fNOutputs; ++u)
            if (t[u] != 0.0) error -= t[u] * (y[u] - std::log(t[u]));
        return error;
    }
    return 0.0;
}

// Besides returning the error of the case it adds it to fAccumError, so a caller that only wants
// to compare has to save and restore that total.
double NNetwork::CaseError(const double* t, bool forAccuracy) {
    const double error = OneCaseError(t);
    fAccumError += error;
    // Scores the model that predicts the averages for every case. It needs fOutputAverages as
    // finished means, so they must come from an earlier pass.
    if (fComputeErrorAverages) {
        double averagesError = 0.0;
        if (fErrorFunction == SumOfSquaresError) {
            for (int u = 0; u < fNOutputs; ++u) {
                const double diff = t[u] - fOutputAverages[u];
                averagesError += diff * diff;
            }
            averagesError *= 0.5;
        } else if (fErrorFunction == CrossEntropyError) {
            // The ratio is tested first because an average of 0 would send the logarithm to minus
            // infinity; with t = 1 and an average of 0.5 the term is about 0.693.
            for (int u = 0; u < fNOutputs; ++u)
                if (t[u] != 0.0 && fOutputAverages[u] / t[u] > 0.0)
                    averagesError -= t[u] * std::log(fOutputAverages[u] / t[u]);
        }
        fErrorAverages += averagesError;
    }
    // The sums mean different things by target: absolute errors for a continuous one, numbers of
    // correct predictions for a categorical one. PassRecords brings both to a 0-to-1 scale at the
    // end.
    if (forAccuracy) {
        const double* y = GetPtrUnitValues(fNLayers);
        int start = 0;
        for (int j = 0; j < fNOutputVariables; ++j) {
            const int units = fNOutputCategories[j];
            if (units == 1) {
                fvAccuracyValues[j] += std::fabs(t[start] - y[start]);
                if (t[start] < fvTargetMin[j]) fvTargetMin[j] = t[start];
                if (t[start] > fvTargetMax[j]) fvTargetMax[j] = t[start];
            } else {
                int predicted = 0;
                VectorMaxX(y + start, units, predicted);
                if (VectorXNonZero(t + start, units) == predicted) fvAccuracyValues[j] += 1.0;
            }
            start += units;
        }
    }
    return error;
}

// Adds the case to the accumulated error without accuracy or back propagation; a null record is
// ignored and still yields a default status.
AkStatus NNetwork::AddCase(const AkCommon_820::Record* record) {
    if (record == nullptr) return AkStatus();
    const double* v = record->GetAll();
    ResetForCase();
    ForwardPropagate(v, true);
    CaseError(v + fNInputs, false);
    return AkStatus();
}

// Reads up to maxRecords from the iterator's current position and does not rewind it. Both the
// error and, unless suppressed, the gradients build on what the layers and totals already hold.
AkStatus NNetwork::PassRecords(AkCommon_820::RecordIterator& records, int maxRecords, int& passed,
                               bool noBackPropagation, bool computeAccuracy) {
    passed = 0;
    if (!records.HasMore()) return AkStatus();
    // A perceptron's weights do not change during a pass: its layers read them from a copy laid
    // out by lower unit, and a case clears only the deltas (everything else is overwritten).
    const bool perceptron = fAlgType == MLPAlgorithm && !fvLayers.empty();
    if (perceptron)
        for (int i = 1; i <= fNLayers; ++i) static_cast<MLPLayer*>(fvLayers[i])->CacheWeightsByInput();
    const bool logSoftmax = IsLogSoftmaxOutput();
    while (passed < maxRecords && !IsCanceled()) {
        const AkCommon_820::Record* record = records.Next();
        if (record == nullptr) break;
        ++passed;
        const double* v = record->GetAll();
        if (perceptron) {
            fvLayers[0]->StoreInputs(v, fNInputs);
            for (int i = 1; i <= fNLayers; ++i) {
                MLPLayer* layer = static_cast<MLPLayer*>(fvLayers[i]);
                layer->ClearDeltas();
                layer->ComputeFromCachedWeights(i == fNLayers && logSoftmax);
            }
        } else {
            ResetForCase();
            ForwardPropagate(v, true);
        }
        const double* t = v + fNInputs;
        // Must follow the forward step and precede BackPropagate's caller-visible results, since
        // the error is read from the output units of this very case.
        CaseError(t, computeAccuracy);
        if (fComputeAverages)
            for (int u = 0; u < fNOutputs; ++u) fOutputAverages[u] += t[u];
        if (!noBackPropagation) BackPropagate(t);
        if (!records.HasMore()) break;
    }
    const bool cancelled = IsCanceled();
    // Until here the averages are plain sums. After a cancel they stay so, because dividing a
    // partial pass would give means over an incomplete sample.
    if (fComputeAverages && !cancelled && passed > 0) fOutputAverages /= static_cast<double>(passed);
    if (computeAccuracy && !cancelled && passed > 0 && fNOutputVariables > 0) {
        double sum = 0.0;
        for (int j = 0; j < fNOutputVariables; ++j) {
            const double s = fvAccuracyValues[j];
            if (fNOutputCategories[j] == 1) {
                // Absolute errors summing to 6 over 4 cases, with targets from 10 to 20, give 1 -
                // 1.5 / 10 = 0.85. A categorical target with 3 hits in 4 gives 0.75, and fAccuracy
                // becomes their mean, 0.80.
                const double range = fvTargetMax[j] - fvTargetMin[j];
                // A target seen with one value only: exact predictions count as accurate,
                // any error as fully wrong.
                sum += range > 0.0 ? 1.0 - (s / passed) / range : (s == 0.0 ? 1.0 : 0.0);
            } else {
                sum += s / passed;
            }
        }
        fAccuracy = sum / fNOutputVariables;
    }
    return AkStatus();
}

// The outputs array needs room for fNOutputs values. Logarithms are turned back into
// probabilities, so about -0.693 comes out as 0.5; other outputs are copied unchanged.
AkStatus NNetwork::Score(const double* inputs, double* outputs) {
    ForwardPropagate(inputs, true);
    const double* y = GetPtrUnitValues(fNLayers);
    const bool probabilities = fErrorFunction == CrossEntropyError && GetActivFunctionOut() == ActSoftMax;
    for (int u = 0; u < fNOutputs; ++u) outputs[u] = probabilities ? ExpOflCheck(y[u]) : y[u];
    return AkStatus();
}

// Each layer writes at the running offset and returns its count: layers of 6 and 4 weights fill
// positions 0 to 5 and 6 to 9.
int NNetwork::WeightsOut(std::valarray<double>& v) const {
    if (v.size() != static_cast<std::size_t>(fNWeights)) v.resize(fNWeights);
    int at = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) at += fvLayers[i]->WeightsOut(v, at);
    return at;
}

// The length is tested before any layer is touched, so a short vector returns 0 and changes
// nothing; extra elements are ignored.
int NNetwork::WeightsIn(const std::valarray<double>& v) {
    if (v.size() < static_cast<std::size_t>(fNWeights)) return 0;
    int at = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) at += fvLayers[i]->WeightsIn(v, at);
    return at;
}

// All layers draw from one generator in turn, so the layer order decides which random number a
// weight receives.
int NNetwork::InitializeWeights(AkNeuralMath_820::AkRandom& rng) {
    int drawn = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) drawn += fvLayers[i]->InitializeWeights(rng);
    return drawn;
}

int NNetwork::InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) {
    int drawn = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) drawn += fvLayers[i]->InitializeWeights(rng, lo, hi);
    return drawn;
}

// Grows a short vector but, unlike WeightsOut, keeps a longer one at its size, with the tail
// untouched. Radial basis networks have no gradient here and return 0.
int NNetwork::GradientOut(std::valarray<double>& v) const {
    if (fAlgType != MLPAlgorithm) return 0;
    if (v.size() < static_cast<std::size_t>(fNWeights)) v.resize(fNWeights);
    int at = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i)
        at += static_cast<const MLPLayer*>(fvLayers[i])->GradientOut(v, at);
    return at;
}

int NNetwork::GradientIn(const std::valarray<double>& v) {
    if (fAlgType != MLPAlgorithm || v.size() < static_cast<std::size_t>(fNWeights)) return 0;
    int at = 0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) at += static_cast<MLPLayer*>(fvLayers[i])->GradientIn(v, at);
    return at;
}

// Combines the layers' sums of squares before taking the root: sums of 9 and 16 give 5, not 3 + 4.
double NNetwork::GradientNorm() const {
    if (fAlgType != MLPAlgorithm) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 1; i < fvLayers.size(); ++i) sum += static_cast<const MLPLayer*>(fvLayers[i])->GradientSSQ();
    return std::sqrt(sum);
}

// Works on a perceptron with exactly one hidden layer, hence three entries; otherwise the current
// unit count comes back unchanged. The output layer must grow as well, for its weights from the
// new unit, and the two returned counts make up the new total.
int NNetwork::AddHiddenUnit(AkNeuralMath_820::AkRandom& rng) {
    if (fvLayers.size() != 3 || fAlgType != MLPAlgorithm) return GetNUnits(1);
    fNWeights = fvLayers[1]->AddHiddenUnit(rng);
    fNWeights += fvLayers[2]->AddHiddenUnit(rng);
    fAccumError = 0.0;
    return fvLayers[1]->GetNUnits();
}

int NNetwork::RemoveHiddenUnit(int k) {
    if (fvLayers.size() != 3 || fAlgType != MLPAlgorithm || k < 0 || k >= fvLayers[1]->GetNUnits())
        return GetNUnits(1);
    fNWeights = fvLayers[1]->RemoveHiddenUnit(k);
    fNWeights += fvLayers[2]->RemoveHiddenUnit(k);
    fAccumError = 0.0;
    return fvLayers[1]->GetNUnits();
}

// Finds the hidden unit whose removal leaves the smallest total error. The hidden values of a
// record are computed once and only the output layer is redone for each unit k.
AkStatus NNetwork::WeakestHiddenUnit(AkCommon_820::RecordIterator& records, int maxRecords, int& weakest) {
    weakest = 0;
    if (fvLayers.size() != 3 || fAlgType != MLPAlgorithm) return AkStatus();
    const int h = fvLayers[1]->GetNUnits();
    std::vector<double> sums(h, 0.0);
    const double keptError = fAccumError;
    int n = 0;
    while (records.HasMore() && n < maxRecords && !IsCanceled()) {
        const AkCommon_820::Record* record = records.Next();
        if (record == nullptr) break;
        const double* v = record->GetAll();
        ResetForCase();
        ForwardPropagate(v, false);
        ++n;
        for (int k = 0; k < h; ++k) {
            fvLayers[2]->OutputWithRemovedHiddenUnit(k, IsLogSoftmaxOutput());
            sums[k] += CaseError(v + fNInputs, false);
        }
    }
    // CaseError has added every trial to the running total, so the caller's value is put back.
    fAccumError = keptError;
    double smallest = h > 0 ? sums[0] : 0.0;
    for (int k = 1; k < h; ++k) {
        // On a tie the later unit wins: sums of 4, 2 and 2 select index 2.
        if (smallest >= sums[k]) {
            smallest = sums[k];
            weakest = k;
        }
    }
    return AkStatus();
}

// The layers stand between the layer count and the sizes, and ReadObject depends on that order.
// Accuracy, target extremes and settings are not stored.
int NNetwork::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, fAlgType);
    bytes += WriteInt(out, fNLayers);
    for (const INLayer* layer : fvLayers) bytes += layer->WriteObject(out);
    bytes += WriteInt(out, fNInputs);
    bytes += WriteInt(out, fNOutputs);
    bytes += WriteInt(out, fNOutputVariables);
    for (int c : fNOutputCategories) bytes += WriteInt(out, c);
    bytes += WriteInt(out, fOutputType);
    bytes += WriteInt(out, fErrorFunction);
    bytes += WriteInt(out, fNWeights);
    bytes += WriteDouble(out, fAccumError);
    for (std::size_t u = 0; u < fOutputAverages.size(); ++u) bytes += WriteDouble(out, fOutputAverages[u]);
    bytes += WriteDouble(out, fErrorAverages);
    bytes += WriteBool(out, fComputeAverages);
    bytes += WriteBool(out, fComputeErrorAverages);
    return bytes;
}

namespace {

// The layer records of a network of the given kind and layer count, each over the one
// before; an unknown kind or a layer count it cannot have is a failed read.
bool MakeReaderLayers(int type, int nLayers, std::vector<INLayer*>& layers) {
    if (type == RBFAlgorithm) {
        if (nLayers != 2) return false;
        auto* input = new RBFInputLayer();
        auto* hidden = new RBFHiddenLayer(input);
        layers = {input, hidden, new RBFOutputLayer(hidden)};
        return true;
    }
    if (type != MLPAlgorithm || nLayers < 1 || nLayers > kMaxHiddenLayers + 1) return false;
    // The first record has no layer below it and serves as the input. Each is stored at once, so
    // if reading fails later, DeleteLayers can still free it.
    MLPLayer* below = nullptr;
    for (int i = 0; i <= nLayers; ++i) {
        below = new MLPLayer(below);
        layers.push_back(below);
    }
    return true;
}

} // namespace

// The stored sizes must agree with the layers just read: the input and output unit counts
// are those of the first and last layer, the output units the sum of the targets' units, the
// weight count the sum of the layers' weights, and the layer roles in order.
void NNetwork::CheckReadShape(bool xml) const {
    // front and back need a non-empty stack, which MakeReaderLayers ensures before either reader
    // gets here.
    bool sound = fNInputs == fvLayers.front()->GetNUnits() && fNOutputs == fvLayers.back()->GetNUnits() &&
                 fNOutputVariables == static_cast<int>(fNOutputCategories.size()) && fOutputType >= ContinuousOutput &&
                 fOutputType <= MixedOutput && fErrorFunction >= SumOfSquaresError &&
                 fErrorFunction <= CrossEntropyError;
    // Sums in 64 bits, because two stored targets of 2000000000 units would overflow an int before
    // the comparison with fNOutputs.
    std::int64_t units = 0;
    for (int c : fNOutputCategories) {
        if (c < 1) sound = false;
        units += c;
    }
    std::int64_t weights = 0;
    for (std::size_t i = 0; i < fvLayers.size(); ++i) {
        const int role = fvLayers[i]->GetLayerType();
        const int expected = i == 0 ? InputLayer : i + 1 == fvLayers.size() ? OutputLayer : HiddenLayer;
        if (role != expected) sound = false;
        if (i > 0) weights += fvLayers[i]->GetNWeights();
    }
    if (!sound || units != fNOutputs || weights != fNWeights) {
        if (xml) ThrowXMLReadFailure(kClassName);
        ThrowReadError(kClassName);
    }
}

// The tag is tested before the old layers are deleted, so a stream with another tag leaves the
// network as it was.
int NNetwork::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    DeleteLayers();
    const int type = ReadInt(in);
    const int nLayers = ReadInt(in);
    if (!in || !MakeReaderLayers(type, nLayers, fvLayers)) ThrowReadError(kClassName);
    fAlgType = type;
    fNLayers = nLayers;
    int bytes = kFixedBytes;
    for (INLayer* layer : fvLayers) bytes += layer->ReadObject(in);
    fNInputs = ReadInt(in);
    fNOutputs = ReadInt(in);
    int nTargets = 0;
    if (!ReadCount(in, nTargets, kIntBytes)) ThrowReadError(kClassName);
    fNOutputVariables = nTargets;
    fNOutputCategories.assign(nTargets, 0);
    for (int& c : fNOutputCategories) c = ReadInt(in);
    fOutputType = ReadInt(in);
    fErrorFunction = ReadInt(in);
    fNWeights = ReadInt(in);
    fAccumError = ReadDouble(in);
    if (!in) ThrowReadError(kClassName);
    // Ties fNOutputs to the output layer just read, before that number is used to size the
    // averages.
    CheckReadShape(false);
    if (!CountFits(in, fNOutputs, kDoubleBytes)) ThrowReadError(kClassName);
    fOutputAverages.resize(fNOutputs);
    for (int u = 0; u < fNOutputs; ++u) fOutputAverages[u] = ReadDouble(in);
    fErrorAverages = ReadDouble(in);
    fComputeAverages = ReadBool(in);
    fComputeErrorAverages = ReadBool(in);
    if (!in) ThrowReadError(kClassName);
    SizeTargetVectors();
    // kFixedBytes already covers the tag and the number of targets, so just the variable-length
    // parts are added.
    return bytes + nTargets * kIntBytes + fNOutputs * kDoubleBytes;
}

// Returns the number of items written, not bytes; ReadObjectXML adds up the same number.
int NNetwork::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fAlgType);
    obj.WriteSubElement(out, fNLayers);
    int items = kFixedXMLItems;
    for (const INLayer* layer : fvLayers) items += layer->WriteObjectXML(out);
    obj.WriteSubElement(out, fNInputs);
    obj.WriteSubElement(out, fNOutputs);
    obj.WriteSubElement(out, fNOutputVariables);
    for (int c : fNOutputCategories) obj.WriteSubElement(out, c);
    obj.WriteSubElement(out, fOutputType);
    obj.WriteSubElement(out, fErrorFunction);
    obj.WriteSubElement(out, fNWeights);
    obj.WriteSubElement(out, fAccumError);
    for (std::size_t u = 0; u < fOutputAverages.size(); ++u) obj.WriteSubElement(out, fOutputAverages[u]);
    obj.WriteSubElement(out, fErrorAverages);
    obj.WriteSubElement(out, fComputeAverages);
    obj.WriteSubElement(out, fComputeErrorAverages);
    obj.EndObj(out);
    return items + fNOutputVariables + static_cast<int>(fOutputAverages.size());
}

int NNetwork::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName)) ThrowXMLReadFailure(kClassName);
    DeleteLayers();
    fvAccuracyValues.clear();
    int type = 0, nLayers = 0;
    ParseOrFail(in, type);
    ParseOrFail(in, nLayers);
    if (!MakeReaderLayers(type, nLayers, fvLayers)) ThrowXMLReadFailure(kClassName);
    fAlgType = type;
    fNLayers = nLayers;
    int items = kFixedXMLItems;
    for (INLayer* layer : fvLayers) {
        const int read = layer->ReadObjectXML(in);
        // A layer reports the items it read, so zero or less counts as a failure and keeps the
        // total from going wrong.
        if (read <= 0) ThrowXMLReadFailure(kClassName);
        items += read;
    }
    ParseOrFail(in, fNInputs);
    ParseOrFail(in, fNOutputs);
    int nTargets = 0;
    if (!AkXML_820::ParseCount(in, nTargets)) ThrowXMLReadFailure(kClassName);
    fNOutputVariables = nTargets;
    fNOutputCategories.assign(nTargets, 0);
    for (int& c : fNOutputCategories) ParseOrFail(in, c);
    ParseOrFail(in, fOutputType);
    ParseOrFail(in, fErrorFunction);
    ParseOrFail(in, fNWeights);
    ParseOrFail(in, fAccumError);
    CheckReadShape(true);
    if (!CountFits(in, fNOutputs, kMinXMLLine)) ThrowXMLReadFailure(kClassName);
    fOutputAverages.resize(fNOutputs);
    for (int u = 0; u < fNOutputs; ++u) ParseOrFail(in, fOutputAverages[u]);
    ParseOrFail(in, fErrorAverages);
    ParseOrFail(in, fComputeAverages);
    ParseOrFail(in, fComputeErrorAverages);
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    // The extremes and accuracy sums are not part of the stored form, so they are sized from the
    // target count just read.
    SizeTargetVectors();
    return items + nTargets + fNOutputs;
}

// Prints fCanceled as stored, without asking the cancel source.
void NNetwork::Display(std::ostream& out) const {
    out << std::endl << "Start of NNetwork display" << std::endl;
    out << "fNLayers = " << fNLayers << std::endl;
    for (std::size_t i = 0; i < fvLayers.size(); ++i) {
        out << "Layer index = " << i << std::endl;
        fvLayers[i]->Display(out);
    }
    out << "fNInputs = " << fNInputs << std::endl;
    out << "fNOutputs = " << fNOutputs << std::endl;
    out << "fNOutputVariables = " << fNOutputVariables << std::endl;
    DisplayI(out, fNOutputCategories, "fNOutputCategories");
    out << "Algorithm Type = ";
    AkNNCommon_820::Display(out, static_cast<AlgorithmType>(fAlgType));
    out << "Output Type = ";
    AkNNCommon_820::Display(out, static_cast<OutputType>(fOutputType));
    out << "Error Function = ";
    AkNNCommon_820::Display(out, static_cast<ErrorFunction>(fErrorFunction));
    out << "fNWeights = " << fNWeights << std::endl;
    out << "fAccumError = " << fAccumError << std::endl;
    out << "fAccuracy = " << fAccuracy << std::endl;
    DisplayD(out, fvAccuracyValues, "Values for accuracy computation");
    DisplayD(out, fvTargetMin, "Minimum values of continuous targets");
    DisplayD(out, fvTargetMax, "Maximum values of continuous targets");
    out << "fCanceled = " << fCanceled << std::endl;
    DisplayD(out, fOutputAverages, "fOutputAverages");
    out << "fErrorAverages = " << fErrorAverages << std::endl;
    out << "fComputeAverages = " << fComputeAverages << std::endl;
    out << "fComputeErrorAverages = " << fComputeErrorAverages << std::endl;
    out << "End of NNetwork display" << std::endl;
}

} // namespace AkNeural_820
