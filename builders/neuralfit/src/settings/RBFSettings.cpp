/*
 * Adds to the common settings what a radial basis network needs: an overlap factor, a weight count
 * and the range for the search over hidden layer sizes. The base constructor sets the layer sizes
 * first, and SetAll then derives the overlap and weight count from them. Changing the hidden units
 * through this class recomputes the weight count. In both saved forms this class's values come
 * first and the base settings follow, nested inside its element in the XML.
 */
#include "neuralfit/settings/RBFSettings.h"

#include "NNSettingsLists.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using namespace AkNNCommon_820;
using namespace NNBinaryIO;

namespace {

const char* const kTag = "RBFSet";
const char* const kClassName = "RBFSettings";
constexpr int kXMLDepth = 1;
// This class's share of the returned line count; the base adds its own. It changes with the
// elements written below.
constexpr int kXMLLines = 7;
// The overlap factor grows by this much per input unit from 1.
constexpr double kOverlapPerInput = 0.1;
constexpr int kDefaultMinNHiddenUnits = 1;
// Below the minimum: the size search chooses its own range.
constexpr int kDefaultMaxNHiddenUnits = -1;

} // namespace

// Sets the algorithm and activations by hand because the base default leaves them unknown and
// identity. There is no hidden layer yet, so the weight count stays 0.
RBFSettings::RBFSettings()
    : NeuralSettings(),
      fOverlapFactor(1.0),
      fNWeights(0),
      fMinNHiddenUnits(kDefaultMinNHiddenUnits),
      fMaxNHiddenUnits(kDefaultMaxNHiddenUnits),
      fExpertOneDataPass(true) {
    fAlgorithmType = RBFAlgorithm;
    fActivFnHidden = ActNormRadialBasis;
    fActivFnOutput = ActIdentity;
}

RBFSettings::RBFSettings(int inputs, const std::vector<int>& categories, int trainRecords)
    : NeuralSettings(RBFAlgorithm, inputs, categories, trainRecords),
      fOverlapFactor(1.0),
      fNWeights(0),
      fMinNHiddenUnits(kDefaultMinNHiddenUnits),
      fMaxNHiddenUnits(kDefaultMaxNHiddenUnits),
      fExpertOneDataPass(true) {
    // Has to follow the base constructor, which supplies the input count, output units and hidden
    // units used here.
    SetAll();
}

RBFSettings::RBFSettings(const NNVarList& list, int trainRecords)
    : RBFSettings(list.GetNumInputs(), list.GetNOutputCats(), trainRecords) {
    // Set after the delegated constructor, since SetAllParameters clears the flag.
    fHasVarList = true;
}

// Goes through the list constructor, so these settings are also marked as having a variable list.
// The converted list is a temporary that lives until that constructor returns.
RBFSettings::RBFSettings(const AkXML_820::AkVarList& dictionary, int trainRecords)
    : RBFSettings(ConvertedDictionary(dictionary), trainRecords) {}

RBFSettings::~RBFSettings() {}

void RBFSettings::SetAll() {
    // Five inputs give 1.5. This replaces the 1.0 from the initializer list.
    fOverlapFactor = 1.0 + kOverlapPerInput * fNInputs;
    ComputeNWeights();
    fMinNHiddenUnits = kDefaultMinNHiddenUnits;
    fMaxNHiddenUnits = kDefaultMaxNHiddenUnits;
    fExpertOneDataPass = true;
}

// Counts the weights between the hidden and output layers. With 3 output units and 4 hidden units
// the normalized activation gives 12; the ordinary one has an extra weight per output unit and
// gives 15. An empty layer list counts as 0 hidden units.
void RBFSettings::ComputeNWeights() {
    const int units = fvNHiddenUnits.empty() ? 0 : fvNHiddenUnits[0];
    fNWeights = fActivFnHidden == ActNormRadialBasis ? fNOutUnits * units : fNOutUnits * (units + 1);
}

// The layer argument is ignored because this network has a single hidden layer. When the base
// answers with a negative value, as it does before any layer exists, the weight count is left
// alone.
int RBFSettings::SetNumHiddenUnits(int units, int /*layer*/) {
    const int stored = NeuralSettings::SetNumHiddenUnits(units, 1);
    if (stored >= 0) ComputeNWeights();
    return stored;
}

int RBFSettings::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteDouble(out, fOverlapFactor);
    bytes += WriteInt(out, fNWeights);
    bytes += WriteInt(out, fMinNHiddenUnits);
    bytes += WriteInt(out, fMaxNHiddenUnits);
    bytes += WriteBool(out, fExpertOneDataPass);
    return bytes + NeuralSettings::WriteObject(out);
}

// Reads this class's tag and fields, then lets the base check its own tag and read the rest from
// the same position.
int RBFSettings::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fOverlapFactor = ReadDouble(in);
    fNWeights = ReadInt(in);
    fMinNHiddenUnits = ReadInt(in);
    fMaxNHiddenUnits = ReadInt(in);
    fExpertOneDataPass = ReadBool(in);
    return kOwnRecordBytes + NeuralSettings::ReadObject(in);
}

int RBFSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fOverlapFactor);
    obj.WriteSubElement(out, fNWeights);
    obj.WriteSubElement(out, fMinNHiddenUnits);
    obj.WriteSubElement(out, fMaxNHiddenUnits);
    obj.WriteSubElement(out, fExpertOneDataPass);
    // The base element must be written before the closing line, because ReadObjectXML looks for
    // the end of this element after the base has been read.
    const int lines = kXMLLines + NeuralSettings::WriteObjectXML(out);
    obj.EndObj(out);
    return lines;
}

int RBFSettings::ReadObjectXML(std::ifstream& in) {
    using AkXML_820::ParseValue;
    int onePass = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !ParseValue(in, fOverlapFactor) || !ParseValue(in, fNWeights) ||
        !ParseValue(in, fMinNHiddenUnits) || !ParseValue(in, fMaxNHiddenUnits) || !ParseValue(in, onePass)) {
        ThrowReadError(kClassName);
    }
    fExpertOneDataPass = onePass == 1;
    const int lines = kXMLLines + NeuralSettings::ReadObjectXML(in);
    if (!AkXML_820::ParseEndObj(in)) ThrowReadError(kClassName);
    return lines;
}

void RBFSettings::Display(std::ostream& out) const {
    out << "Start of RBFSettings display" << '\n';
    out << "Overlapping factor = " << fOverlapFactor << '\n';
    out << "Minimum number of hidden units in expert architecture selection = " << fMinNHiddenUnits << '\n';
    out << "Maximum number of hidden units in expert architecture selection = " << fMaxNHiddenUnits << '\n';
    if (fExpertOneDataPass) {
        out << "In expert architecture selection all sets of weights " << "are estimated in one data pass" << '\n';
    } else {
        out << "In expert architecture selection each set of weights " << "is estimated in a separate data pass" << '\n';
    }
    NeuralSettings::Display(out);
    // Printed after the base display so that it follows the layer sizes it depends on.
    out << "Number of weights in the network = " << fNWeights << '\n';
    out << "End of RBFSettings display" << std::endl;
}

} // namespace AkNeural_820
