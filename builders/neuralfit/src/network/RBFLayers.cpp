/*
 * Implements a radial basis function network as three layers, with binary and XML saving and an
 * XML model export for each. Data flows upward: StoreInputs fills the input units, the hidden
 * layer turns each centre's squared distance into a Gaussian value, and the output layer forms
 * weighted sums of those. A layer holds a pointer to the one below and reads its unit values in
 * place, so the hidden layer must be computed before the output layer. The readers check saved
 * sizes against the layer below, so layers are restored from the input upward. Hidden units carry
 * either per-input variances or one squared width, and AdjustVariances converts the first into the
 * second.
 */
#include "neuralfit/network/RBFLayers.h"

#include "NNLayerShared.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;

namespace AkNeural_820 {

namespace {

const char kInputTag[] = "RBFInp";
const char kHiddenTag[] = "RBFHid";
const char kOutputTag[] = "RBFOut";
const char kInputName[] = "RBFInputLayer";
const char kHiddenName[] = "RBFHiddenLayer";
const char kOutputName[] = "RBFOutputLayer";
// Every tag above is exactly six characters long. The binary readers add this constant to the byte
// count they return, so a tag of another length would make that count wrong.
constexpr int kTagBytes = 6;
constexpr int kXMLDepth = 2;
// No savexml value line is shorter than this; counts read from a document must fit the rest.
constexpr int kMinXMLLine = 17;

// An empty valarray has no element 0 to point at, so a layer without units yields null. The cast
// lets const getters hand out a pointer through which the unit values can be written.
double* FirstOf(const std::valarray<double>& v) { return v.size() ? const_cast<double*>(&v[0]) : nullptr; }

// The saved activation code is a plain integer. The shape checks call this before the readers cast
// it to ActivationFunction, so only these two kinds can enter a layer.
bool IsRBFActivation(int f) { return f == ActRadialBasis || f == ActNormRadialBasis; }

// The savexml readers share one failure path: the line, then IOException.
template <typename T>
void ParseOrFail(std::istream& in, T& value, const char* name) {
    if (!AkXML_820::ParseValue(in, value)) ThrowXMLReadFailure(name);
}

} // namespace

using NNLayerShared::ResizeZero;

// ---------------------------------------------------------------- input layer

RBFInputLayer::RBFInputLayer(int n) : fNUnits(n < 0 ? 0 : n), fUnitValues(0.0, fNUnits) {}

RBFInputLayer::RBFInputLayer() : RBFInputLayer(0) {}

// Takes at most one value per unit. A shorter input changes only the first n units and the rest
// keep their earlier values; a null pointer, a negative n or too many values changes nothing.
void RBFInputLayer::StoreInputs(const double* values, int n) {
    if (values == nullptr || n < 0 || n > fNUnits) return;
    for (int i = 0; i < n; ++i) fUnitValues[i] = values[i];
}

double* RBFInputLayer::GetPtrUnitValues() const { return FirstOf(fUnitValues); }

int RBFInputLayer::WriteObject(std::fstream& out) const { return WriteTag(out, kInputTag) + WriteInt(out, fNUnits); }

int RBFInputLayer::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kInputTag)) ThrowReadError(kInputName);
    const int n = ReadInt(in);
    // Tested before any member is assigned, so a truncated record or a negative size leaves the
    // layer as it was.
    if (!in || n < 0) ThrowReadError(kInputName);
    fNUnits = n;
    ResizeZero(fUnitValues, n);
    return kTagBytes + kIntBytes;
}

// The XML methods return the number of values handled, not bytes as the binary ones do; here that
// is the single unit count.
int RBFInputLayer::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kInputName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fNUnits);
    obj.EndObj(out);
    return 1;
}

int RBFInputLayer::ReadObjectXML(std::ifstream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, kInputName)) ThrowXMLReadFailure(kInputName);
    ParseOrFail(in, n, kInputName);
    // The closing element must parse before the new size is taken over.
    if (n < 0 || !AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kInputName);
    fNUnits = n;
    ResizeZero(fUnitValues, n);
    return 1;
}

// The input layer adds no element to the exported model, so callers must expect null here. The
// hidden layer's connections refer to input units by index alone.
AkXML_820::XMLElement* RBFInputLayer::ExportLayerXML(int, bool, int, int& nValues) {
    nValues = 0;
    return nullptr;
}

void RBFInputLayer::GetUnitParameters(int, std::vector<double>& parameters, double& width) const {
    parameters.clear();
    width = 0.0;
}

void RBFInputLayer::Display(std::ostream& out) const {
    out << "Start of RBFInputLayer display" << std::endl;
    out << "fNUnits = " << fNUnits << std::endl;
    DisplayD(out, fUnitValues, "fUnitValues");
    out << "End of RBFInputLayer display" << std::endl;
}

// ---------------------------------------------------------------- hidden layer

RBFHiddenLayer::RBFHiddenLayer(int n, RBFInputLayer* lower, ActivationFunction f)
    : fNUnits(n < 0 ? 0 : n), fNUnitsLower(lower != nullptr ? lower->GetNUnits() : 0), fActivFunc(f),
      fOverlapFactor(1.0), fpLower(lower), fUnitValues(0.0, fNUnits), fNCenters(fNUnits),
      fvCenters(fNUnits, std::valarray<double>(0.0, fNUnitsLower)),
      fvVariances(fNUnits, std::valarray<double>(0.0, fNUnitsLower)) {}

// Starts without units and with a lower width of 0, even when lower already has units. ReadObject
// or ReadObjectXML then sets both sizes and checks the width against lower.
RBFHiddenLayer::RBFHiddenLayer(RBFInputLayer* lower)
    : fNUnits(0), fNUnitsLower(0), fActivFunc(ActNormRadialBasis), fOverlapFactor(1.0), fpLower(lower),
      fNCenters(0) {}

double* RBFHiddenLayer::GetPtrUnitValues() const { return FirstOf(fUnitValues); }

// Needs squared widths, which exist only after AdjustVariances, WeightsIn or a read has supplied
// them. Without them, or without a lower layer, it returns and the unit values stay as they were.
// Only the first fNCenters units are computed.
void RBFHiddenLayer::ComputeActivatedValues(bool) {
    if (fpLower == nullptr || fSquaredWidths.size() < static_cast<std::size_t>(fNCenters)) return;
    const double* x = fpLower->GetPtrUnitValues();
    const int n = fNUnitsLower;
    // The exponents first, in the unit values; then the activation in place.
    double largest = -DBL_MAX;
    for (int i = 0; i < fNCenters; ++i) {
        const double* c = &fvCenters[i][0];
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            const double diff = x[j] - c[j];
            sum += diff * diff;
        }
        // This is the Gaussian exponent. With inputs (2, 4), centre (1, 2) and squared width 2.5,
        // the sum is 1 + 4 = 5 and the exponent is -0.5 * (5 / 2.5) = -1.
        const double d = -0.5 * (sum / fSquaredWidths[i]);
        fUnitValues[i] = d;
        if (d > largest) largest = d;
    }
    // Subtracting the largest exponent does not change the ratios between units but makes the
    // biggest term exp(0) = 1, so the total cannot underflow to 0. Exponents -1000 and -1001 would
    // both give 0 directly; shifted to 0 and -1 they give 1 and 0.368, which normalise to about
    // 0.731 and 0.269.
    if (fActivFunc == ActNormRadialBasis) {
        double total = 0.0;
        for (int i = 0; i < fNCenters; ++i) {
            fUnitValues[i] = std::exp(fUnitValues[i] - largest);
            total += fUnitValues[i];
        }
        for (int i = 0; i < fNCenters; ++i) fUnitValues[i] /= total;
    } else {
        // The plain form has no division by a total, so the exponents are used unshifted and far
        // inputs may underflow to 0.
        for (int i = 0; i < fNCenters; ++i) fUnitValues[i] = std::exp(fUnitValues[i]);
    }
}

// The flat layout is all centre coordinates, unit by unit, followed by one squared width per
// centre. Two centres over three inputs take six coordinates and then two widths, eight values in
// all. If the block does not fit in v from start on, nothing is changed and 0 is returned.
int RBFHiddenLayer::WeightsIn(const std::valarray<double>& v, int start) {
    const int n = GetNWeights();
    if (start < 0 || static_cast<std::size_t>(start) + n > v.size()) return 0;
    // The widths are empty until something has computed or loaded them, so they must get their
    // size before the loop below writes by index.
    if (fSquaredWidths.size() != static_cast<std::size_t>(fNUnits)) ResizeZero(fSquaredWidths, fNUnits);
    int at = start;
    for (int i = 0; i < fNCenters; ++i)
        for (int j = 0; j < fNUnitsLower; ++j) fvCenters[i][j] = v[at++];
    for (int i = 0; i < fNCenters; ++i) fSquaredWidths[i] = v[at++];
    return n;
}

// Writes the same layout that WeightsIn reads. It returns 0 and leaves v alone while the squared
// widths have not been derived yet, because there would be nothing to put in the second part.
int RBFHiddenLayer::WeightsOut(std::valarray<double>& v, int start) const {
    const int n = GetNWeights();
    if (start < 0 || static_cast<std::size_t>(start) + n > v.size() ||
        fSquaredWidths.size() < static_cast<std::size_t>(fNCenters))
        return 0;
    int at = start;
    for (int i = 0; i < fNCenters; ++i)
        for (int j = 0; j < fNUnitsLower; ++j) v[at++] = fvCenters[i][j];
    for (int i = 0; i < fNCenters; ++i) v[at++] = fSquaredWidths[i];
    return n;
}

// Puts the layer back into its variance-collecting state. The old squared widths are dropped with
// it, so a layer with centres in use cannot be computed again until AdjustVariances has run.
void RBFHiddenLayer::MakeVarianceArrays() {
    fvVariances.assign(fNUnits, std::valarray<double>(0.0, fNUnitsLower));
    fSquaredWidths.resize(0);
}

// Draws every centre coordinate first and every variance second, so the order of the loops decides
// which random number lands where. A draw of 0.25 between -1 and 1 gives -0.5. The result counts
// the numbers drawn, 12 for three units over two inputs, and not the weights that remain after the
// variances are folded into widths.
int RBFHiddenLayer::InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) {
    // AdjustVariances releases these arrays, so a second initialisation has to create them again
    // before the loops index into them.
    if (fvVariances.empty()) MakeVarianceArrays();
    for (int i = 0; i < fNUnits; ++i)
        for (int j = 0; j < fNUnitsLower; ++j) fvCenters[i][j] = lo + (hi - lo) * rng.GetRandom();
    for (int i = 0; i < fNUnits; ++i)
        for (int j = 0; j < fNUnitsLower; ++j) fvVariances[i][j] = lo + (hi - lo) * rng.GetRandom();
    AdjustVariances();
    return fNUnits * fNUnitsLower * 2;
}

// Besides giving access, this sets how many centres are in use. The returned list still has one
// entry per unit, of which the first k count from now on; k may run from 0 to fNUnits. Outside
// that range it returns null and keeps the old count. The list remains owned by the layer.
RBFHiddenLayer::CenterList* RBFHiddenLayer::GetCenters(int k) {
    if (k < 0 || k > fNUnits) return nullptr;
    fNCenters = k;
    return &fvCenters;
}

// When the variances have already been released, this creates zeroed ones and discards the squared
// widths. Callers that only want to look at the layer therefore change it, and must call
// AdjustVariances afterwards.
RBFHiddenLayer::CenterList* RBFHiddenLayer::GetVariances() {
    if (fvVariances.empty()) MakeVarianceArrays();
    return &fvVariances;
}

// Each unit's squared width is the mean of its cluster's variances (negative ones counted
// as 0); a unit whose mean is 0 takes the smallest non-zero mean, and when every mean is 0
// every unit takes the overlap factor. The variance arrays are released afterwards.
void RBFHiddenLayer::AdjustVariances() {
    // With centres in use, a repeated call finds the variance arrays gone and stops here, which
    // keeps the widths computed the first time.
    if (fvVariances.size() < static_cast<std::size_t>(fNCenters)) return;
    ResizeZero(fSquaredWidths, fNUnits);
    double smallest = 0.0;
    bool anyZero = false;
    for (int i = 0; i < fNCenters; ++i) {
        double sum = 0.0;
        for (int j = 0; j < fNUnitsLower; ++j) sum += fvVariances[i][j] > 0.0 ? fvVariances[i][j] : 0.0;
        // A negative variance adds nothing to the sum but still counts in the divisor: 4, -1 and 2
        // give 6 / 3 = 2.
        const double mean = fNUnitsLower > 0 ? sum / fNUnitsLower : 0.0;
        fSquaredWidths[i] = mean;
        if (mean == 0.0)
            anyZero = true;
        else if (smallest == 0.0 || mean < smallest)
            smallest = mean;
    }
    // This needs a second pass because the smallest non-zero mean is known only after all centres
    // were seen. Means 2, 0 and 0.5 become 2, 0.5 and 0.5. A zero left in place would be a divisor
    // in ComputeActivatedValues.
    if (anyZero)
        for (int i = 0; i < fNCenters; ++i)
            if (fSquaredWidths[i] == 0.0) fSquaredWidths[i] = smallest == 0.0 ? fOverlapFactor : smallest;
    // An empty list is the sign that widths have replaced variances; the writers,
    // ChangeNHiddenUnits and GetVariances all test for it.
    fvVariances.clear();
}

// A real change of size discards the learned centres and leaves zeros, while asking for the
// current size keeps everything. Whichever of variances or squared widths is present gets resized,
// so the layer stays in the same state. The output layer keeps its own copy of this count and
// needs its own call.
void RBFHiddenLayer::ChangeNHiddenUnits(int n) {
    if (n == fNUnits || n < 0) return;
    ResizeZero(fUnitValues, n);
    fvCenters.assign(n, std::valarray<double>(0.0, fNUnitsLower));
    if (!fvVariances.empty())
        fvVariances.assign(n, std::valarray<double>(0.0, fNUnitsLower));
    else
        ResizeZero(fSquaredWidths, n);
    fNUnits = n;
    fNCenters = n;
}

AkXML_820::XMLElement* RBFHiddenLayer::ExportLayerXML(int firstId, bool, int, int& nValues) {
    using namespace NNXMLTags_820;
    AkXML_820::XMLElement* layer = AkXML_820::XMLElement::Create(XML_ELE_NEURALLAYER);
    layer->AddAttribute(XML_ATT_NOFNEURONS, static_cast<double>(fNUnits));
    layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVRADILBASIS);
    // Both activation kinds are exported under the same activation name; this attribute alone
    // tells the normalised one apart.
    if (fActivFunc == ActNormRadialBasis) layer->AddAttribute(XML_ATT_NORMMATHOD, XML_VAL_SIMPLEMAX);
    nValues = 0;
    for (int i = 0; i < fNCenters && static_cast<std::size_t>(i) < fSquaredWidths.size(); ++i) {
        AkXML_820::XMLElement* neuron = AkXML_820::XMLElement::Create(XML_ELE_NEURON);
        neuron->AddAttribute(XML_ATT_NEURONID, static_cast<double>(firstId + i));
        // The layer stores squared widths, while the export carries the width itself: a stored 4
        // is written as 2.
        neuron->AddAttribute(XML_ATT_WIDTH, std::sqrt(fSquaredWidths[i]));
        for (int j = 0; j < fNUnitsLower; ++j) {
            NNLayerShared::AddConnection(*neuron, j, fvCenters[i][j]);
            // Only connections are counted; the width attribute is not.
            ++nValues;
        }
        layer->AddElement(neuron);
    }
    return layer;
}

// The width comes back as a square root, or as 0 while no squared widths exist. Any allocated unit
// may be asked for, including those past the centres in use, and a bad index gives an empty list.
void RBFHiddenLayer::GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const {
    parameters.clear();
    width = 0.0;
    if (unit < 0 || unit >= static_cast<int>(fvCenters.size())) return;
    const std::valarray<double>& c = fvCenters[unit];
    parameters.assign(std::begin(c), std::end(c));
    if (static_cast<std::size_t>(unit) < fSquaredWidths.size()) width = std::sqrt(fSquaredWidths[unit]);
}

int RBFHiddenLayer::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kHiddenTag);
    bytes += WriteInt(out, fNUnits);
    bytes += WriteInt(out, fNUnitsLower);
    bytes += WriteInt(out, fActivFunc);
    bytes += WriteInt(out, fNCenters);
    for (int i = 0; i < fNCenters; ++i)
        for (int j = 0; j < fNUnitsLower; ++j) bytes += WriteDouble(out, fvCenters[i][j]);
    // The stored count doubles as the marker for which kind of values follows: 0 means one squared
    // width per centre. Otherwise it is the number of units, although only rows for the centres in
    // use are written. Five units with three centres over two inputs store 5 and then six
    // variances.
    const int nVariances = fvVariances.empty() ? 0 : fNUnits;
    bytes += WriteInt(out, nVariances);
    for (int i = 0; i < fNCenters; ++i) {
        if (nVariances == 0)
            bytes += WriteDouble(out, static_cast<std::size_t>(i) < fSquaredWidths.size() ? fSquaredWidths[i] : 0.0);
        else
            for (int j = 0; j < fNUnitsLower; ++j) bytes += WriteDouble(out, fvVariances[i][j]);
    }
    return bytes;
}

namespace {

// The hidden layer's saved sizes: the units over the input layer's width, at most as many
// centres as units, and variance arrays either absent or one per unit.
bool HiddenShapeIsSound(int units, int lower, int activ, int centers, const RBFInputLayer* input) {
    return units >= 0 && lower >= 0 && centers >= 0 && centers <= units && IsRBFActivation(activ) &&
           (input == nullptr || input->GetNUnits() == lower);
}

} // namespace

// Everything is read into locals and swapped into the members at the end, so a failure on the way
// throws with the layer unchanged.
int RBFHiddenLayer::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kHiddenTag)) ThrowReadError(kHiddenName);
    const int units = ReadInt(in);
    const int lower = ReadInt(in);
    const int activ = ReadInt(in);
    const int centers = ReadInt(in);
    // The product is widened to 64 bits before multiplying, since 100000 centres over 100000
    // inputs would overflow an int. The size test comes before the values are read.
    if (!in || !HiddenShapeIsSound(units, lower, activ, centers, fpLower) ||
        !CountFits(in, static_cast<std::int64_t>(centers) * lower, kDoubleBytes))
        ThrowReadError(kHiddenName);
    // Storage covers every unit, but the record holds only the centres in use; the remaining rows
    // stay zero.
    CenterList centres(units, std::valarray<double>(0.0, lower));
    for (int i = 0; i < centers; ++i)
        for (int j = 0; j < lower; ++j) centres[i][j] = ReadDouble(in);
    const int nVariances = ReadInt(in);
    if (!in || (nVariances != 0 && nVariances != units)) ThrowReadError(kHiddenName);
    const std::int64_t nValues = nVariances == 0 ? centers : static_cast<std::int64_t>(centers) * lower;
    if (!CountFits(in, nValues, kDoubleBytes)) ThrowReadError(kHiddenName);
    CenterList variances;
    std::valarray<double> widths;
    if (nVariances == 0) {
        widths.resize(units, 0.0);
        for (int i = 0; i < centers; ++i) widths[i] = ReadDouble(in);
    } else {
        variances.assign(units, std::valarray<double>(0.0, lower));
        for (int i = 0; i < centers; ++i)
            for (int j = 0; j < lower; ++j) variances[i][j] = ReadDouble(in);
    }
    // One test after the loops is enough, because a stream that has failed stays failed for the
    // reads that follow.
    if (!in) ThrowReadError(kHiddenName);
    fNUnits = units;
    fNUnitsLower = lower;
    fActivFunc = static_cast<ActivationFunction>(activ);
    fNCenters = centers;
    fvCenters.swap(centres);
    fvVariances.swap(variances);
    fSquaredWidths.swap(widths);
    // Unit values are not part of the record, so they start again at zero in the new size.
    ResizeZero(fUnitValues, units);
    // Three centres over two inputs with widths make 6 + 3 = 9 doubles. The five integers in the
    // sum below are the four sizes and the variance count.
    const std::int64_t doubles = static_cast<std::int64_t>(centers) * lower + nValues;
    return kTagBytes + 5 * kIntBytes + static_cast<int>(doubles * kDoubleBytes);
}

int RBFHiddenLayer::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kHiddenName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fNUnits);
    obj.WriteSubElement(out, fNUnitsLower);
    obj.WriteSubElement(out, static_cast<int>(fActivFunc));
    obj.WriteSubElement(out, fNCenters);
    // Starts at 5 for the four sizes above and the variance count written further down.
    int items = 5;
    for (int i = 0; i < fNCenters; ++i)
        for (int j = 0; j < fNUnitsLower; ++j, ++items) obj.WriteSubElement(out, fvCenters[i][j]);
    const int nVariances = fvVariances.empty() ? 0 : fNUnits;
    obj.WriteSubElement(out, nVariances);
    for (int i = 0; i < fNCenters; ++i) {
        if (nVariances == 0) {
            obj.WriteSubElement(out, static_cast<std::size_t>(i) < fSquaredWidths.size() ? fSquaredWidths[i] : 0.0);
            ++items;
        } else {
            for (int j = 0; j < fNUnitsLower; ++j, ++items) obj.WriteSubElement(out, fvVariances[i][j]);
        }
    }
    obj.EndObj(out);
    return items;
}

// Follows the same order and checks as the binary reader. No stream tests are needed between
// values, because ParseOrFail throws at the first one that cannot be parsed, and the members are
// replaced only after the closing element.
int RBFHiddenLayer::ReadObjectXML(std::ifstream& in) {
    int units = 0, lower = 0, activ = 0, centers = 0, nVariances = 0;
    if (!AkXML_820::ParseStartObj(in, kHiddenName)) ThrowXMLReadFailure(kHiddenName);
    ParseOrFail(in, units, kHiddenName);
    ParseOrFail(in, lower, kHiddenName);
    ParseOrFail(in, activ, kHiddenName);
    ParseOrFail(in, centers, kHiddenName);
    if (!HiddenShapeIsSound(units, lower, activ, centers, fpLower) ||
        !CountFits(in, static_cast<std::int64_t>(centers) * lower, kMinXMLLine))
        ThrowXMLReadFailure(kHiddenName);
    CenterList centres(units, std::valarray<double>(0.0, lower));
    for (int i = 0; i < centers; ++i)
        for (int j = 0; j < lower; ++j) ParseOrFail(in, centres[i][j], kHiddenName);
    ParseOrFail(in, nVariances, kHiddenName);
    if (nVariances != 0 && nVariances != units) ThrowXMLReadFailure(kHiddenName);
    const std::int64_t nValues = nVariances == 0 ? centers : static_cast<std::int64_t>(centers) * lower;
    if (!CountFits(in, nValues, kMinXMLLine)) ThrowXMLReadFailure(kHiddenName);
    CenterList variances;
    std::valarray<double> widths;
    if (nVariances == 0) {
        widths.resize(units, 0.0);
        for (int i = 0; i < centers; ++i) ParseOrFail(in, widths[i], kHiddenName);
    } else {
        variances.assign(units, std::valarray<double>(0.0, lower));
        for (int i = 0; i < centers; ++i)
            for (int j = 0; j < lower; ++j) ParseOrFail(in, variances[i][j], kHiddenName);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kHiddenName);
    fNUnits = units;
    fNUnitsLower = lower;
    fActivFunc = static_cast<ActivationFunction>(activ);
    fNCenters = centers;
    fvCenters.swap(centres);
    fvVariances.swap(variances);
    fSquaredWidths.swap(widths);
    ResizeZero(fUnitValues, units);
    return 5 + static_cast<int>(static_cast<std::int64_t>(centers) * lower + nValues);
}

void RBFHiddenLayer::Display(std::ostream& out) const {
    out << "Start of RBFHiddenLayer display" << std::endl;
    out << "fNUnits = " << fNUnits << std::endl;
    out << "fNUnitsLower = " << fNUnitsLower << std::endl;
    out << "fActivFunc = ";
    AkNNCommon_820::Display(out, fActivFunc);
    AkNNCommon_820::Display(out, "fOverlapFactor", fOverlapFactor);
    out << "fNCenters = " << fNCenters << std::endl;
    DisplayD(out, fUnitValues, "fUnitValues");
    for (int i = 0; i < fNCenters; ++i) DisplayD(out, fvCenters[i], "Center " + std::to_string(i));
    // Lists a row for each unit, whereas the centres above stop at those in use. Nothing is
    // printed here once the variances have been released.
    for (std::size_t i = 0; i < fvVariances.size(); ++i)
        DisplayD(out, fvVariances[i], "Variances " + std::to_string(i));
    DisplayD(out, fSquaredWidths, "Squared widths");
    out << "End of RBFHiddenLayer display" << std::endl;
}

// ---------------------------------------------------------------- output layer

RBFOutputLayer::RBFOutputLayer(int n, RBFHiddenLayer* hidden, std::vector<int> categories)
    : fNUnits(n < 0 ? 0 : n), fNUnitsLower(hidden != nullptr ? hidden->GetNUnits() : 0),
      fActivFuncHidden(hidden != nullptr ? hidden->GetActivationFunction() : ActNormRadialBasis), fpHidden(hidden),
      fUnitValues(0.0, fNUnits), fNOutputCategories(std::move(categories)) {
    // The weights form one flat array with a row per output unit. A row has one weight per hidden
    // unit, preceded by a bias when the hidden activation is ActRadialBasis: two outputs over
    // three hidden units take 8 values with the bias and 6 without.
    fLayerWeights.resize(static_cast<std::size_t>(fNUnits) * RowWidth(), 0.0);
}

RBFOutputLayer::RBFOutputLayer(RBFHiddenLayer* hidden)
    : fNUnits(0), fNUnitsLower(0), fActivFuncHidden(ActNormRadialBasis), fpHidden(hidden) {}

double* RBFOutputLayer::GetPtrUnitValues() const { return FirstOf(fUnitValues); }

// The outputs are plain linear sums with no activation of their own. They use whatever the hidden
// layer's last computation left in its unit values.
void RBFOutputLayer::ComputeActivatedValues(bool) {
    if (fpHidden == nullptr) return;
    const double* h = fpHidden->GetPtrUnitValues();
    // Hidden units beyond the centres in use are not refreshed by the hidden layer, so their
    // weights are left out of the sum.
    const int used = std::min(fpHidden->GetNCenters(), fNUnitsLower);
    const int width = RowWidth();
    const int first = fActivFuncHidden == ActRadialBasis ? 1 : 0;
    for (int u = 0; u < fNUnits; ++u) {
        const double* row = &fLayerWeights[static_cast<std::size_t>(u) * width];
        double value = first == 1 ? row[0] : 0.0;
        // With bias 0.5, weights 2 and 4 and hidden values 0.25 and 0.5, the result is 0.5 + 0.5 +
        // 2 = 3.
        for (int j = 0; j < used; ++j) value += row[first + j] * h[j];
        fUnitValues[u] = value;
    }
}

// The weights travel as one block in storage order, so the vector holds them output unit by output
// unit, each row starting with its bias if there is one.
int RBFOutputLayer::WeightsIn(const std::valarray<double>& v, int start) {
    return NNLayerShared::LoadBlock(fLayerWeights, v, start);
}

int RBFOutputLayer::WeightsOut(std::valarray<double>& v, int start) const {
    return NNLayerShared::StoreBlock(fLayerWeights, v, start);
}

int RBFOutputLayer::InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) {
    const int n = GetNWeights();
    for (int i = 0; i < n; ++i) fLayerWeights[i] = lo + (hi - lo) * rng.GetRandom();
    return n;
}

void RBFOutputLayer::ChangeNHiddenUnits(int n) {
    if (n == fNUnitsLower || n < 0) return;
    fNUnitsLower = n;
    // The new lower count is set first because the row length depends on it. The old weights
    // belong to rows of another length and are not carried over.
    ResizeZero(fLayerWeights, static_cast<std::size_t>(fNUnits) * RowWidth());
}

// Exports either all output units or the range that TargetUnits picks for one target. Exported
// neuron ids run on from firstId whichever range is chosen, while the weights are taken from row
// first + u.
AkXML_820::XMLElement* RBFOutputLayer::ExportLayerXML(int firstId, bool withActivation, int target, int& nValues) {
    using namespace NNXMLTags_820;
    int first = 0;
    int count = fNUnits;
    NNLayerShared::TargetUnits(fNOutputCategories, fNUnits, target, first, count);
    AkXML_820::XMLElement* layer = AkXML_820::XMLElement::Create(XML_ELE_NEURALLAYER);
    layer->AddAttribute(XML_ATT_NOFNEURONS, static_cast<double>(count));
    if (withActivation) layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVIDENTITY);
    nValues = 0;
    const int width = RowWidth();
    const int bias = fActivFuncHidden == ActRadialBasis ? 1 : 0;
    const int used = fpHidden != nullptr ? std::min(fpHidden->GetNCenters(), fNUnitsLower) : fNUnitsLower;
    for (int u = 0; u < count; ++u) {
        const double* row = &fLayerWeights[static_cast<std::size_t>(first + u) * width];
        AkXML_820::XMLElement* neuron = AkXML_820::XMLElement::Create(XML_ELE_NEURON);
        neuron->AddAttribute(XML_ATT_NEURONID, static_cast<double>(firstId + u));
        if (bias == 1) {
            neuron->AddAttribute(XML_ATT_NEURONBIAS, row[0]);
            ++nValues;
        }
        for (int j = 0; j < used; ++j) {
            // Hidden neurons are numbered directly before the output neurons. With four inputs and
            // three hidden units, firstId is 7 and j = 0 refers to neuron 7 + 0 - 3 = 4, the first
            // hidden one.
            NNLayerShared::AddConnection(*neuron, firstId + j - fNUnitsLower, row[bias + j]);
            ++nValues;
        }
        layer->AddElement(neuron);
    }
    return layer;
}

// Returns the whole stored row, so the bias comes first when the hidden activation has one. Output
// units have no width, which is why it stays 0.
void RBFOutputLayer::GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const {
    parameters.clear();
    width = 0.0;
    if (unit < 0 || unit >= fNUnits) return;
    const double* row = &fLayerWeights[static_cast<std::size_t>(unit) * RowWidth()];
    parameters.assign(row, row + RowWidth());
}

namespace {

bool OutputShapeIsSound(int units, int lower, int activ, std::int64_t weights, const RBFHiddenLayer* hidden) {
    if (units < 0 || lower < 0 || !IsRBFActivation(activ)) return false;
    // A linked hidden layer must already have its final size and activation at this point, so it
    // has to be read before the output layer.
    if (hidden != nullptr && (hidden->GetNUnits() != lower || hidden->GetActivationFunction() != activ)) return false;
    // The weight count can be derived from the other sizes, so a record where they disagree is
    // rejected. The multiplication is done in 64 bits to keep large sizes from wrapping into a
    // match.
    return weights == static_cast<std::int64_t>(units) * (lower + (activ == ActRadialBasis ? 1 : 0));
}

} // namespace

int RBFOutputLayer::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kOutputTag);
    bytes += WriteInt(out, fNUnits);
    bytes += WriteInt(out, fNUnitsLower);
    bytes += WriteInt(out, fActivFuncHidden);
    bytes += WriteInt(out, GetNWeights());
    for (std::size_t i = 0; i < fLayerWeights.size(); ++i) bytes += WriteDouble(out, fLayerWeights[i]);
    bytes += WriteInt(out, static_cast<int>(fNOutputCategories.size()));
    for (int c : fNOutputCategories) bytes += WriteInt(out, c);
    return bytes;
}

int RBFOutputLayer::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kOutputTag)) ThrowReadError(kOutputName);
    const int units = ReadInt(in);
    const int lower = ReadInt(in);
    const int activ = ReadInt(in);
    const int nWeights = ReadInt(in);
    if (!in || !OutputShapeIsSound(units, lower, activ, nWeights, fpHidden) || !CountFits(in, nWeights, kDoubleBytes))
        ThrowReadError(kOutputName);
    std::valarray<double> weights(0.0, nWeights);
    for (int i = 0; i < nWeights; ++i) weights[i] = ReadDouble(in);
    int nTargets = 0;
    if (!ReadCount(in, nTargets, kIntBytes)) ThrowReadError(kOutputName);
    std::vector<int> categories(nTargets, 0);
    // Summed in 64 bits so that large category counts cannot overflow and happen to equal the unit
    // count.
    std::int64_t sum = 0;
    for (int& c : categories) {
        c = ReadInt(in);
        sum += c;
    }
    // Each entry is the number of output units belonging to one target, so categories 3 and 2
    // require five units. An empty list is accepted without this test.
    if (!in || (nTargets > 0 && sum != units)) ThrowReadError(kOutputName);
    fNUnits = units;
    fNUnitsLower = lower;
    fActivFuncHidden = static_cast<ActivationFunction>(activ);
    fLayerWeights.swap(weights);
    fNOutputCategories.swap(categories);
    ResizeZero(fUnitValues, units);
    // The five integers are the four sizes and the category count; the categories themselves are
    // added separately.
    return kTagBytes + 5 * kIntBytes + nWeights * kDoubleBytes + nTargets * kIntBytes;
}

int RBFOutputLayer::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kOutputName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fNUnits);
    obj.WriteSubElement(out, fNUnitsLower);
    obj.WriteSubElement(out, static_cast<int>(fActivFuncHidden));
    obj.WriteSubElement(out, GetNWeights());
    for (std::size_t i = 0; i < fLayerWeights.size(); ++i) obj.WriteSubElement(out, fLayerWeights[i]);
    obj.WriteSubElement(out, static_cast<int>(fNOutputCategories.size()));
    for (int c : fNOutputCategories) obj.WriteSubElement(out, c);
    obj.EndObj(out);
    return 5 + GetNWeights() + static_cast<int>(fNOutputCategories.size());
}

int RBFOutputLayer::ReadObjectXML(std::ifstream& in) {
    int units = 0, lower = 0, activ = 0, nWeights = 0, nTargets = 0;
    if (!AkXML_820::ParseStartObj(in, kOutputName)) ThrowXMLReadFailure(kOutputName);
    ParseOrFail(in, units, kOutputName);
    ParseOrFail(in, lower, kOutputName);
    ParseOrFail(in, activ, kOutputName);
    ParseOrFail(in, nWeights, kOutputName);
    if (!OutputShapeIsSound(units, lower, activ, nWeights, fpHidden) || !CountFits(in, nWeights, kMinXMLLine))
        ThrowXMLReadFailure(kOutputName);
    std::valarray<double> weights(0.0, nWeights);
    for (int i = 0; i < nWeights; ++i) ParseOrFail(in, weights[i], kOutputName);
    if (!AkXML_820::ParseCount(in, nTargets)) ThrowXMLReadFailure(kOutputName);
    std::vector<int> categories(nTargets, 0);
    std::int64_t sum = 0;
    for (int& c : categories) {
        ParseOrFail(in, c, kOutputName);
        sum += c;
    }
    // The sum is tested first, and the closing element is parsed only if it matches. The members
    // below are reached only when both hold.
    if ((nTargets > 0 && sum != units) || !AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kOutputName);
    fNUnits = units;
    fNUnitsLower = lower;
    fActivFuncHidden = static_cast<ActivationFunction>(activ);
    fLayerWeights.swap(weights);
    fNOutputCategories.swap(categories);
    ResizeZero(fUnitValues, units);
    return 5 + nWeights + nTargets;
}

void RBFOutputLayer::Display(std::ostream& out) const {
    out << "Start of RBFOutputLayer display" << std::endl;
    out << "fNUnits = " << fNUnits << std::endl;
    out << "fNUnitsLower = " << fNUnitsLower << std::endl;
    out << "fActivFuncHidden = ";
    AkNNCommon_820::Display(out, fActivFuncHidden);
    DisplayD(out, fUnitValues, "fUnitValues");
    DisplayD(out, fLayerWeights, "fLayerWeights");
    DisplayI(out, fNOutputCategories, "fNOutputCategories");
    out << "End of RBFOutputLayer display" << std::endl;
}

} // namespace AkNeural_820
