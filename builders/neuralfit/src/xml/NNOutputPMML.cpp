/*
 * Builds a PMML document for a neural network as an XMLElement tree and streams it out once the
 * whole tree stands. The Import methods for layers and target units have to succeed before
 * CreateOutputPMML, which refuses to run without them, while sensitivities are optional.
 * CreateOutputPMML then sorts the variable positions by role and makes unique derived names, and
 * the Fill methods read both. Those derived names tie the document together: the
 * TransformationDictionary defines them, and the NeuralInputs and NeuralOutputs refer to them.
 * Neuron ids run on from the inputs through the layers, and the layer step leaves the first output
 * id in fFirstOutputNeuron for the outputs step after it.
 */
#include "neuralfit/xml/NNOutputPMML.h"

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/network/INLayer.h"
#include "neuralfit/settings/NeuralSettings.h"
#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/INNVariable.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNXMLElement.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include <cmath>
#include <ctime>
#include <locale.h>
#include <memory>
#include <set>

using namespace AkNNCommon_820;
using namespace NNXMLTags_820;
using AkXML_820::XMLElement;
namespace P = AkPMMLTags;

namespace AkNeural_820 {

namespace {

// ctime's layout: day name, month name, day of month, time of day and year (24 characters).
constexpr char kTimestampFormat[] = "%a %b %e %H:%M:%S %Y";
// Holds the 24 characters and the terminating zero with room to spare, since strftime_l gives no
// usable text when the result does not fit.
constexpr std::size_t kTimestampBuffer = 64;

// The parent takes the new element over, so the returned pointer is borrowed: use it to add
// attributes and children, but never delete it. Elements are appended, so the order of the calls
// is the order in the document.
XMLElement* Child(XMLElement* parent, const std::string& name) {
    XMLElement* child = XMLElement::Create(name);
    parent->AddElement(child);
    return child;
}

// A DerivedField of a neuron that reads or gives one field of the TransformationDictionary.
void AddFieldRef(XMLElement* parent, const std::string& derivedName) {
    XMLElement* derived = Child(parent, P::XML_ELE_DERIVEDFIELD);
    derived->AddAttribute(P::XML_ATT_OPTYPE, P::XML_VAL_CONTINUOUS);
    derived->AddAttribute(P::XML_ATT_DATATYPE, P::XML_VAL_DOUBLE);
    Child(derived, P::XML_ELE_FIELDREF)->AddAttribute(P::XML_ATT_FIELD, derivedName);
}

// Rejects NaN as well as both infinities. An empty vector passes, so a unit without parameters
// does not block the export.
bool AllFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// The variable list, the settings and the application info are kept as pointers, so they must
// outlive this object. The zero in fNOutVars and the false in fLayersImported are what
// CreateOutputPMML reads as "not imported yet".
NNOutputPMML::NNOutputPMML(const NNVarList* list, NeuralSettings* settings,
                           const AkCommon_820::AkApplicInfo4XML* appInfo)
    : fVisiter(list), fpVarList(list), fSettings(settings), fAppInfo(appInfo), fNOutVars(0), fNInputUnits(0),
      fNLayers(0), fLayersImported(false), fFirstOutputNeuron(0) {}

// Layers are numbered from 1 to nLayers inclusive, so the vector needs at least nLayers + 1
// entries: with nLayers = 2 a vector of 3 is accepted and one of 2 is refused. Only the pointers
// are copied, so the layers must live until the export is done. Null entries are accepted here and
// dealt with when the layers are written.
bool NNOutputPMML::ImportNNLayerInfo(int nInputUnits, int nLayers, const std::vector<INLayer*>& layers) {
    if (nLayers < 0 || nLayers >= static_cast<int>(layers.size())) return false;
    fNInputUnits = nInputUnits;
    fNLayers = nLayers;
    fNetLayers = layers;
    fLayersImported = true;
    return true;
}

// Expects one value for each input variable, not for each input unit, in the order of the inputs
// in the list, because the mining schema pairs them by index. After a refusal the earlier values
// stay, and with none stored the importance attribute is left out.
bool NNOutputPMML::ImportNNSensitivity(const std::vector<double>& importances) {
    if (importances.empty() || static_cast<int>(importances.size()) != fVisiter.GetInputVarCount()) return false;
    fSensitivities = importances;
    return true;
}

// Each entry of units is the number of output neurons of one target, in list order: a target with
// a single unit followed by one with three categories gives nTargets = 2 and {1, 3}. A refused
// call changes nothing, so a new object keeps fNOutVars at 0 and cannot export.
bool NNOutputPMML::ImportNNOutVarInfo(int nTargets, const std::vector<int>& units) {
    if (nTargets != fVisiter.GetOutputVarCount() || nTargets != static_cast<int>(units.size())) return false;
    fNOutVars = nTargets;
    fOutCategories = units;
    return true;
}

// Each position list keeps the order of the variable list. With the roles output, input, some
// other role, input, the fields are {0, 1, 3}, the inputs {1, 3} and the targets {0}. Clearing
// first allows a second export from the same object, and a null list gives three empty ones.
void NNOutputPMML::CollectFields() {
    fvFieldPositions.clear();
    fvInputPositions.clear();
    fvTargetPositions.clear();
    const int size = fpVarList != nullptr ? fpVarList->Size() : 0;
    for (int pos = 0; pos < size; ++pos) {
        const INNVariable::VariableRole role = fpVarList->GetVariableRole(pos);
        if (role == INNVariable::InputRole) fvInputPositions.push_back(pos);
        if (role == INNVariable::OutputRole) fvTargetPositions.push_back(pos);
        if (role == INNVariable::InputRole || role == INNVariable::OutputRole) fvFieldPositions.push_back(pos);
    }
}

// A derived name that equals a field's name or an earlier derived name would make the
// document ambiguous: it takes "_" and the lowest free number from 1.
void NNOutputPMML::MakeDerivedNames() {
    std::set<std::string> taken;
    for (int pos : fvFieldPositions) {
        std::string name;
        fVisiter.GetVariableName(pos, name);
        taken.insert(name);
    }
    // The number is always added to the original name, not to the last attempt: with "x" and "x_1"
    // taken, "x" becomes "x_2" and not "x_1_1". Each result is recorded at once, so later names
    // avoid it too.
    auto unique = [&taken](const std::string& name) {
        std::string result = name;
        for (int i = 1; taken.count(result) != 0; ++i) result = name + "_" + std::to_string(i);
        taken.insert(result);
        return result;
    };
    fvInputNames.clear();
    fVisiter.GetInputVarDerivedField(fvInputNames);
    // Inputs go through before targets, so when an input and a target would have the same derived
    // name, the input keeps it and the target gets the number.
    for (std::string& name : fvInputNames) name = unique(name);
    // Row k belongs to target k, the same index as in fOutCategories, and holds that target's
    // names by unit. Input names, in contrast, lie in one flat list over all inputs.
    fvTargetNames.assign(static_cast<std::size_t>(fNOutVars), std::vector<std::string>());
    for (int k = 0; k < fNOutVars; ++k) {
        fVisiter.GetOutputVarDerivedField(k, fNOutVars, fOutCategories, fvTargetNames[static_cast<std::size_t>(k)]);
        for (std::string& name : fvTargetNames[static_cast<std::size_t>(k)]) name = unique(name);
    }
}

// Runs before any element is built, so a NaN or an infinity in the network or in the scaling
// points stops the export with nothing written. A null layer is skipped here, because the layer
// step handles it by leaving out the targets that need it.
bool NNOutputPMML::NumbersAreFinite() const {
    std::vector<double> parameters;
    double width = 0.0;
    for (int j = 1; j <= fNLayers; ++j) {
        const INLayer* layer = fNetLayers[static_cast<std::size_t>(j)];
        if (layer == nullptr) continue;
        for (int unit = 0; unit < layer->GetNUnits(); ++unit) {
            layer->GetUnitParameters(unit, parameters, width);
            if (!std::isfinite(width) || !AllFinite(parameters)) return false;
        }
    }
    for (int pos : fvFieldPositions) {
        std::vector<double> points;
        // A false result from GetContVarDecode means there are no points to check for this field,
        // so it does not count as a failure.
        if (fVisiter.GetContVarDecode(pos, points) && !AllFinite(points)) return false;
    }
    return true;
}

// A false result leaves the stream untouched, because writing is the last step. The two reference
// arguments are appended to and not reset, so they can already have changed when the network step
// fails; callers should pass them in empty if they want only this model's values.
bool NNOutputPMML::CreateOutputPMML(std::ostream& out, std::string& modelIdText, std::vector<int>& modelSizes) {
    if (fNOutVars == 0 || !fLayersImported || fSettings == nullptr) return false;
    // Has to come before the number check and the naming, as both walk fvFieldPositions.
    CollectFields();
    if (!NumbersAreFinite()) return false;
    MakeDerivedNames();
    // This pointer owns the complete tree, so every element below the root is freed on return,
    // whether or not it was written.
    std::unique_ptr<XMLElement> root(XMLElement::Create(P::XML_ELE_PMMLMODEL));
    FillPMML4Version(root.get());
    FillPMML4Header(root.get());
    FillPMML4DataDirectory(root.get());
    FillPMML4TransDirectory(root.get());
    // Only the network step decides on success; the results of the other Fill methods are not
    // looked at.
    const bool written = FillPMML4NeuralNetwork(root.get(), modelIdText, modelSizes);
    if (written) AkXML_820::WriteTree(out, nullptr, root.get(), true);
    return written;
}

bool NNOutputPMML::FillPMML4Version(XMLElement* root) {
    root->AddAttribute(P::XML_ATT_VERSION, XML_PMML4_NUMBER);
    root->AddAttribute(P::XML_ATT_XMLNS, XML_PMML4_ORG);
    root->AddAttribute(P::XML_ATT_XMLNSXSI, XML_PMML4_SCHEMA);
    return true;
}

bool NNOutputPMML::FillPMML4Header(XMLElement* root) {
    XMLElement* header = Child(root, P::XML_ELE_HEADER);
    // Each empty text falls back to its default on its own, so a given name can stand beside a
    // default version. Without application info the header holds just the timestamp.
    if (fAppInfo != nullptr) {
        header->AddAttribute(P::XML_ATT_HEADRIGHT, fAppInfo->fCopyright.empty() ? XML_PMML4_VORNRIGHT : fAppInfo->fCopyright);
        XMLElement* application = Child(header, P::XML_ELE_APPLICATION);
        application->AddAttribute(P::XML_ATT_NAME, fAppInfo->fAppName.empty() ? XML_PMML4_TALVORO : fAppInfo->fAppName);
        application->AddAttribute(P::XML_ATT_VERSION,
                                  fAppInfo->fAppVersion.empty() ? XML_PMML4_TALVORO_VERSION : fAppInfo->fAppVersion);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[kTimestampBuffer] = {0};
    // Day and month names are the classic locale's whatever the process locale is (made once,
    // never freed).
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // If either call fails, text keeps its zero bytes and the Timestamp element gets an empty
    // string.
    if (classic != static_cast<locale_t>(nullptr) && localtime_r(&now, &local) != nullptr)
        strftime_l(text, sizeof text, kTimestampFormat, &local, classic);
    Child(header, P::XML_ELE_TIMESTAMP)->AddElement(AkXML_820::XMLString::Create(text));
    return true;
}

bool NNOutputPMML::FillPMML4DataDirectory(XMLElement* root) {
    XMLElement* dictionary = Child(root, P::XML_ELE_DATADICTIONARY);
    for (int pos : fvFieldPositions) {
        XMLElement* field = Child(dictionary, P::XML_ELE_DATAFIELD);
        // The attribute step comes first because it can add an Extension child, and PMML wants the
        // extensions of a DataField ahead of its Value elements.
        FillPMML4DTFAttributes(field, pos);
        FillPMML4DTFCateInfo(field, pos);
        FillPMML4DTFMissInfo(field, pos);
    }
    dictionary->AddAttribute(P::XML_ATT_NUMBEROFFIELDS, static_cast<double>(fvFieldPositions.size()));
    return true;
}

bool NNOutputPMML::FillPMML4DTFAttributes(XMLElement* field, int pos) {
    const INNVariable* var = nullptr;
    if (!fVisiter.GetNNVariable(pos, &var)) return false;
    field->AddAttribute(P::XML_ATT_NAME, var->GetVariableName());
    field->AddAttribute(P::XML_ATT_DISPLAYNAME, var->GetVariableLabel());
    const bool integerTarget =
        var->GetVariableRole() == INNVariable::OutputRole && var->GetVariableStorage() == INNVariable::IntegerStorage;
    switch (var->GetMeasureLevel()) {
    case INNVariable::ContinuousLevel: {
        field->AddAttribute(P::XML_ATT_OPTYPE, P::XML_VAL_CONTINUOUS);
        const INNVariable::VariableStorage storage = var->GetVariableStorage();
        // Dates, times and timestamps keep a type that says how the number counts; any other
        // storage becomes double. That includes a continuous target with integer storage, as
        // integerTarget matters only for the other measure levels.
        field->AddAttribute(P::XML_ATT_DATATYPE, storage == INNVariable::DateStorage        ? P::XML_VAL_DATEDAYSINCE1970
                                                 : storage == INNVariable::TimeStorage      ? P::XML_VAL_TIMESECONDS
                                                 : storage == INNVariable::TimestampStorage ? P::XML_VAL_DATETIMESECONDSINCE1970
                                                                                            : P::XML_VAL_DOUBLE);
        return true;
    }
    case INNVariable::NumericCategoricalLevel:
    case INNVariable::StringCategoricalLevel: {
        bool cont = false, binary = false, ordinal = false;
        int nCat = 0, trueIndex = -1;
        // The optype is written only when the variable could be classified and is not continuous;
        // otherwise the attribute is left out.
        if (fVisiter.IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal) && !cont)
            field->AddAttribute(P::XML_ATT_OPTYPE, ordinal ? P::XML_VAL_ORDINAL : P::XML_VAL_CATEGORICAL);
        if (var->GetMeasureLevel() == INNVariable::StringCategoricalLevel) {
            // Values such as "a " and "a" differ only in the blank, so a single category that ends
            // in one is enough to mark the whole field. A variable without an encoder has no
            // categories to look at and gets no mark.
            bool trailingBlank = false;
            for (int i = 0; var->GetEncoder() != nullptr && i < var->GetEncoder()->GetNumberOfCategories(); ++i) {
                double number = 0.0;
                std::string text;
                if (fVisiter.GetCateVarDecode(pos, i, number, text) && !text.empty() && text.back() == ' ')
                    trailingBlank = true;
            }
            if (trailingBlank) {
                XMLElement* extension = Child(field, P::XML_ELE_EXTENSION);
                extension->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
                extension->AddAttribute(P::XML_ATT_NAME, P::XML_VAL_NOSPACETRIM);
                extension->AddAttribute(P::XML_ATT_VALUE, P::XML_VAL_NOSPACE_TRUE);
            }
            field->AddAttribute(P::XML_ATT_DATATYPE, P::XML_VAL_STRING);
            return true;
        }
        field->AddAttribute(P::XML_ATT_DATATYPE, integerTarget ? P::XML_VAL_INTEGER : P::XML_VAL_DOUBLE);
        return true;
    }
    default:
        field->AddAttribute(P::XML_ATT_DATATYPE, integerTarget ? P::XML_VAL_INTEGER : P::XML_VAL_DOUBLE);
        return true;
    }
}

// Categories below the encoder's count are decoded to their number or text; from that count on,
// the index itself is the value. With nEnc = 3, category 3 is written as 3. The DataDictionary and
// the NormDiscrete elements both use this method, which keeps their values equal so that a
// category is matched when the model is applied.
void NNOutputPMML::AddCategoryValue(XMLElement* element, const std::string& attribute, int pos, int category) const {
    bool cont = false, numeric = false;
    int nEnc = 0;
    fVisiter.GetVarEncode(pos, cont, numeric, nEnc);
    if (category >= nEnc) {
        element->AddAttribute(attribute, static_cast<double>(category));
        return;
    }
    double number = 0.0;
    std::string text;
    if (!fVisiter.GetCateVarDecode(pos, category, number, text)) return;
    if (numeric)
        element->AddAttribute(attribute, number);
    else
        element->AddAttribute(attribute, text);
}

bool NNOutputPMML::FillPMML4DTFCateInfo(XMLElement* field, int pos) {
    bool cont = false, binary = false, ordinal = false;
    int nCat = 0, trueIndex = -1;
    if (!fVisiter.IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal) || cont) return false;
    bool encCont = false, numeric = false;
    int nEnc = 0;
    fVisiter.GetVarEncode(pos, encCont, numeric, nEnc);
    const std::vector<std::string>* labels = nullptr;
    fVisiter.GetVarEnLabels(pos, encCont, labels);
    // Labels are paired with categories by index, so they are dropped when the encoder and the
    // variable disagree on the number of categories.
    if (nEnc != nCat) labels = nullptr;
    // A two-valued field with a known true category names that category's value in an extension,
    // since the order of the Value elements alone does not tell which one is true.
    if (binary && trueIndex >= 0) {
        XMLElement* extension = Child(field, P::XML_ELE_EXTENSION);
        extension->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
        extension->AddAttribute(P::XML_ATT_NAME, XML_VAL_FLAGTYPE);
        AddCategoryValue(extension, P::XML_ATT_VALUE, pos, trueIndex);
    }
    for (int i = 0; i < nEnc; ++i) {
        XMLElement* value = Child(field, P::XML_ELE_VALUE);
        AddCategoryValue(value, P::XML_ATT_VALUE, pos, i);
        if (labels != nullptr && i < static_cast<int>(labels->size()) && !(*labels)[static_cast<std::size_t>(i)].empty())
            value->AddAttribute(P::XML_ATT_DISPLAYVALUE, (*labels)[static_cast<std::size_t>(i)]);
    }
    // Categories beyond the encoder get their index as value, as in AddCategoryValue: nEnc = 3 and
    // nCat = 5 add the values 3 and 4.
    for (int i = nEnc; i < nCat; ++i) Child(field, P::XML_ELE_VALUE)->AddAttribute(P::XML_ATT_VALUE, static_cast<double>(i));
    return true;
}

bool NNOutputPMML::FillPMML4DTFMissInfo(XMLElement* field, int pos) {
    std::vector<XMLElement*> elements;
    if (!fVisiter.GetVarUserMiss(pos, elements)) return false;
    // The elements become children of the field, which takes them over.
    for (XMLElement* element : elements) field->AddElement(element);
    return !elements.empty();
}

bool NNOutputPMML::FillPMML4TransDirectory(XMLElement* root) {
    XMLElement* dictionary = Child(root, P::XML_ELE_TRANSDICT);
    // Index into the flat list of input names. A continuous input uses one name and a categorical
    // one uses nCat, so a continuous input, one with three categories and another continuous one
    // start at 0, 1 and 4.
    std::size_t inputUnit = 0;
    int target = 0;
    for (int pos : fvFieldPositions) {
        bool cont = false, binary = false, ordinal = false;
        int nCat = 0, trueIndex = -1;
        const bool isInput = fpVarList->GetVariableRole(pos) == INNVariable::InputRole;
        const std::vector<std::string>* targetNames =
            !isInput && target < fNOutVars ? &fvTargetNames[static_cast<std::size_t>(target)] : nullptr;
        // Counted before the variable is classified, so a target that is skipped on the next line
        // still uses up its number and the later targets keep their own names.
        if (!isInput) ++target;
        if (!fVisiter.IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal)) continue;
        const std::vector<std::string>& names = isInput ? fvInputNames : *targetNames;
        // Target names are stored in a row for each target, so a target starts at 0 again.
        const std::size_t first = isInput ? inputUnit : 0;
        if (cont) {
            if (first < names.size()) FillPMML4DVFContInfo(dictionary, pos, names[first]);
        } else {
            FillPMML4DVFCateInfo(dictionary, pos, nCat, names, first);
        }
        if (isInput) inputUnit += static_cast<std::size_t>(cont ? 1 : nCat);
    }
    return true;
}

bool NNOutputPMML::FillPMML4DVFContInfo(XMLElement* dictionary, int pos, const std::string& name) {
    XMLElement* derived = Child(dictionary, P::XML_ELE_DERIVEDFIELD);
    derived->AddAttribute(P::XML_ATT_OPTYPE, P::XML_VAL_CONTINUOUS);
    derived->AddAttribute(P::XML_ATT_DATATYPE, P::XML_VAL_DOUBLE);
    derived->AddAttribute(P::XML_ATT_NAME, name);
    return FillPMML4DVFContSubE(derived, pos);
}

bool NNOutputPMML::FillPMML4DVFContSubE(XMLElement* derived, int pos) {
    std::string fieldName;
    fVisiter.GetVariableName(pos, fieldName);
    XMLElement* norm = Child(derived, XML_ELE_NORMCONT);
    norm->AddAttribute(P::XML_ATT_FIELD, fieldName);
    XMLElement* low = Child(norm, XML_ELE_LINEARNORM);
    XMLElement* high = Child(norm, XML_ELE_LINEARNORM);
    // The points are two pairs of original and normalized value, and PMML interpolates linearly
    // between them: {10, 0, 30, 1} maps 10 to 0, 30 to 1 and 20 to 0.5.
    std::vector<double> points;
    if (!fVisiter.GetContVarDecode(pos, points) || points.size() < 4) return false;
    low->AddAttribute(XML_ATT_ORIG, points[0]);
    low->AddAttribute(XML_ATT_NORM, points[1]);
    high->AddAttribute(XML_ATT_ORIG, points[2]);
    high->AddAttribute(XML_ATT_NORM, points[3]);
    return true;
}

bool NNOutputPMML::FillPMML4DVFCateInfo(XMLElement* dictionary, int pos, int nCategories,
                                        const std::vector<std::string>& names, std::size_t first) {
    const INNVariable* var = nullptr;
    if (!fVisiter.GetNNVariable(pos, &var)) return false;
    bool cont = false, binary = false, ordinal = false;
    int nCat = 0, trueIndex = -1;
    fVisiter.IsContVariable(pos, cont, nCat, binary, trueIndex, ordinal);
    const bool integer = var->GetVariableRole() == INNVariable::OutputRole &&
                         var->GetMeasureLevel() == INNVariable::NumericCategoricalLevel &&
                         var->GetVariableStorage() == INNVariable::IntegerStorage;
    // Writes one DerivedField for each category, so a categorical variable feeds or describes as
    // many neurons as it has categories. Each takes the name at first + i: an input that starts at
    // 1 with three categories uses names 1, 2 and 3.
    for (int i = 0; i < nCategories; ++i) {
        XMLElement* derived = Child(dictionary, P::XML_ELE_DERIVEDFIELD);
        derived->AddAttribute(P::XML_ATT_OPTYPE, ordinal ? P::XML_VAL_ORDINAL : P::XML_VAL_CATEGORICAL);
        derived->AddAttribute(P::XML_ATT_DATATYPE, integer ? P::XML_VAL_INTEGER : P::XML_VAL_DOUBLE);
        const std::size_t at = first + static_cast<std::size_t>(i);
        if (at < names.size()) derived->AddAttribute(P::XML_ATT_NAME, names[at]);
        FillPMML4DVFCateSubE(derived, pos, i);
    }
    return true;
}

bool NNOutputPMML::FillPMML4DVFCateSubE(XMLElement* derived, int pos, int category) {
    std::string fieldName;
    fVisiter.GetVariableName(pos, fieldName);
    // NormDiscrete gives 1 when the field equals the value and 0 otherwise, so the derived fields
    // of one variable form an indicator coding.
    XMLElement* discrete = Child(derived, XML_ELE_NORMDISCR);
    discrete->AddAttribute(P::XML_ATT_FIELD, fieldName);
    AddCategoryValue(discrete, P::XML_ATT_VALUE, pos, category);
    return true;
}

// The calls follow the sequence that PMML sets for the children of a NeuralNetwork, so a new step
// has to go in at its schema position. The result is that of the outputs step: false when no
// output neuron was written.
bool NNOutputPMML::FillPMML4NeuralNetwork(XMLElement* root, std::string& modelIdText, std::vector<int>& modelSizes) {
    XMLElement* network = Child(root, XML_ELE_NNMODEL);
    FillPMML4NETAttributes(network);
    FillPMML4NETExtension(network, modelIdText);
    FillPMML4NETMinSchema(network);
    if (fSettings->GetOutputMEInfo()) FillPMML4NETModelExplain(network);
    FillPMML4NETNeuralInputs(network);
    FillPMML4NETNeuralLayer(network, modelSizes);
    return FillPMML4NETNeuralOutputs(network);
}

bool NNOutputPMML::FillPMML4NETAttributes(XMLElement* network) {
    // The first target alone sets the function of the model, and one unit means regression: unit
    // counts of {1, 3} give regression and {3, 1} give classification.
    if (fNOutVars > 0)
        network->AddAttribute(XML_ATT_FUNCTIONNAME, fOutCategories[0] == 1 ? XML_VAL_FUNCTIONREGR : XML_VAL_FUNCTIONCLAS);
    const AlgorithmType type = fSettings->GetAlgorithmType();
    network->AddAttribute(P::XML_ATT_ALGORITHMNAME, type == RBFAlgorithm   ? XML_ALG_RBF
                                                    : type == MLPAlgorithm ? XML_ALG_MLP
                                                                           : XML_ALG_UNKNOWN);
    if (type == RBFAlgorithm) {
        network->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVRADILBASIS);
    } else if (type == MLPAlgorithm && fNLayers >= 1) {
        // Entry 1 is the first hidden layer or, in a network with one layer, the output layer. A
        // null entry is treated like radial basis, which ends in the default branch and writes no
        // activation.
        const INLayer* first = fNetLayers[1];
        switch (first != nullptr ? first->GetActivationFunction() : ActRadialBasis) {
        case ActTanH: network->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVTANH); break;
        case ActSigmoid: network->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVSIGMOID); break;
        // Softmax is no activation of the PMML schema: such a layer is written as identity
        // units with the softmax normalization (see FillPMML4NETNeuralLayer).
        case ActSoftMax: network->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVIDENTITY); break;
        case ActIdentity: network->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVIDENTITY); break;
        default: break;
        }
    }
    return true;
}

bool NNOutputPMML::FillPMML4NETExtension(XMLElement* network, std::string& modelIdText) {
    XMLElement* extension = Child(network, P::XML_ELE_EXTENSION);
    extension->AddAttribute(P::XML_ATT_EXTENDER, P::XML_VAL_VORNCOM);
    extension->AddAttribute(P::XML_ATT_NAME, XML_VAL_MODELID);
    // The id is appended to the text the caller passed in, so "a" with id 7 becomes "a7", and the
    // caller gets the joined text back. With a negative id the text stays as it was and the
    // extension has no value.
    const int id = fSettings->GetModelID();
    if (id < 0) return false;
    modelIdText += std::to_string(id);
    extension->AddAttribute(P::XML_ATT_VALUE, modelIdText);
    return true;
}

bool NNOutputPMML::FillPMML4NETMinSchema(XMLElement* network) {
    if (fvInputPositions.empty() || fvTargetPositions.empty()) return false;
    XMLElement* schema = Child(network, P::XML_ELE_MININGSCHEMA);
    for (std::size_t k = 0; k < fvInputPositions.size(); ++k) {
        const int pos = fvInputPositions[k];
        XMLElement* field = Child(schema, P::XML_ELE_MININGFIELD);
        std::string name, replacement;
        fVisiter.GetVariableName(pos, name);
        field->AddAttribute(P::XML_ATT_MININGFIELDNAME, name);
        // k counts inputs and not list positions, which is the order ImportNNSensitivity expects.
        if (k < fSensitivities.size()) field->AddAttribute(XML_MF_IMPORTANCE, fSensitivities[k]);
        if (fVisiter.GetVarMissReplacement(pos, replacement) && !replacement.empty())
            field->AddAttribute(P::XML_ATT_MISSINGVALUEREPLACE, replacement);
    }
    for (int pos : fvTargetPositions) {
        XMLElement* field = Child(schema, P::XML_ELE_MININGFIELD);
        std::string name;
        fVisiter.GetVariableName(pos, name);
        field->AddAttribute(P::XML_ATT_MININGFIELDNAME, name);
        // Only targets need a usage type, as PMML takes a mining field without one as active, that
        // is, as an input.
        field->AddAttribute(P::XML_ATT_MININGFIELDUSE, P::XML_VAL_MININGFIELDPRED);
    }
    return true;
}

// The writer receives no fit statistics, so each target's quality element names the target
// and the data it describes and holds no figures.
bool NNOutputPMML::FillPMML4NETModelExplain(XMLElement* network) {
    XMLElement* explanation = Child(network, XML_MODEL_EXPLAINATION);
    for (int pos : fvTargetPositions) {
        XMLElement* quality = Child(explanation, XML_PREDICTIVE_MODELQUALITY);
        std::string name;
        fVisiter.GetVariableName(pos, name);
        if (!name.empty()) quality->AddAttribute(XML_TARGET_FIELD, name);
        quality->AddAttribute(XML_DATAUSAGE, XML_TRAINING);
    }
    return true;
}

bool NNOutputPMML::FillPMML4NETNeuralInputs(XMLElement* network) {
    XMLElement* inputs = Child(network, XML_ELE_NEURALINPUTS);
    for (std::size_t i = 0; i < fvInputNames.size(); ++i) {
        XMLElement* input = Child(inputs, XML_ELE_NEURALINPUT);
        // Ids start at 0 and go up by one for each input unit. The layers number their neurons
        // from fNInputUnits, so that count has to equal the number of input names for the ids to
        // join up without gap or overlap.
        input->AddAttribute(XML_ATT_NEURALINPUTID, static_cast<double>(i));
        AddFieldRef(input, fvInputNames[i]);
    }
    return true;
}

// Exports the layers once for each target and merges the results: hidden layers come from the
// first target only, while the output neurons of all complete targets are collected in one final
// NeuralLayer. Until they are attached to the network, exported elements sit in unique_ptrs, so
// those not used are freed.
bool NNOutputPMML::FillPMML4NETNeuralLayer(XMLElement* network, std::vector<int>& modelSizes) {
    const bool hasHidden = fNLayers > 1;
    const INLayer* output = fNetLayers[static_cast<std::size_t>(fNLayers)];
    // The output layer states its activation when it differs from the hidden layers'; a
    // softmax output without hidden layer states it too, since the network's attribute can
    // only say identity for it.
    const bool outputActivation =
        output != nullptr &&
        ((hasHidden && fNetLayers[1] != nullptr &&
          fNetLayers[1]->GetActivationFunction() != output->GetActivationFunction()) ||
         (!hasHidden && output->GetActivationFunction() == ActSoftMax));
    std::vector<std::pair<std::string, std::string>> outputAttributes;
    std::vector<std::unique_ptr<XMLElement>> mergedNeurons;
    fFirstOutputNeuron = fNInputUnits;
    for (int k = 0; k < fNOutVars; ++k) {
        std::vector<std::unique_ptr<XMLElement>> elements;
        // Id of the first neuron of the layer being exported. With 4 inputs, 3 hidden units and 2
        // output units, the hidden layer starts at 4 and the output layer at 7, so firstOutput
        // ends as 7.
        int first = fNInputUnits;
        int firstOutput = first;
        int weights = 0;
        bool complete = true;
        for (int j = 1; j <= fNLayers; ++j) {
            INLayer* layer = fNetLayers[static_cast<std::size_t>(j)];
            int nValues = 0;
            XMLElement* element = layer != nullptr ? layer->ExportLayerXML(first, j == fNLayers && outputActivation, k, nValues) : nullptr;
            // One layer that cannot be exported drops the whole target: it adds neither neurons
            // nor an entry to modelSizes, and the layers exported for it so far are freed.
            if (element == nullptr) {
                complete = false;
                break;
            }
            elements.emplace_back(element);
            weights += nValues;
            if (j == fNLayers) firstOutput = first;
            first += layer->GetNUnits();
        }
        if (!complete) continue;
        // One entry for each complete target: the sum of the value counts reported by its layers.
        modelSizes.push_back(weights);
        if (k == 0) {
            for (std::size_t j = 0; j + 1 < elements.size(); ++j) network->AddElement(elements[j].release());
            fFirstOutputNeuron = firstOutput;
            // Copied because the exported output layer itself is thrown away at the end of this
            // pass; only its attributes and neurons live on in the merged layer.
            outputAttributes = NNXMLElement::AttributesOf(*elements.back());
        }
        // The neurons are taken out of their layer element first, so they survive when that
        // element is freed.
        for (XMLElement* neuron : NNXMLElement::TakeChildren(*elements.back(), XML_ELE_NEURON)) mergedNeurons.emplace_back(neuron);
    }
    XMLElement* merged = Child(network, XML_ELE_NEURALLAYER);
    if (!mergedNeurons.empty()) merged->AddAttribute(XML_ATT_NOFNEURONS, static_cast<double>(mergedNeurons.size()));
    const NeuralSettings::CONFIDENCE_METHOD confidence = fSettings->GetConfidenceMethod();
    // Starts at 1, so the first attribute of the exported layer is not copied; the merged layer
    // has its neuron count set above, over all targets. This relies on the order in which
    // ExportLayerXML adds its attributes.
    for (std::size_t i = 1; i < outputAttributes.size(); ++i) {
        const auto& [name, value] = outputAttributes[i];
        // The confidence setting replaces the normalization method only where the exported layer
        // already has one; a layer without it does not gain one here.
        if (name == XML_ATT_NORMMATHOD && confidence == NeuralSettings::ConfidenceSoftMax)
            merged->AddAttribute(name, XML_VAL_SOFTMAX);
        else if (name == XML_ATT_NORMMATHOD && confidence == NeuralSettings::ConfidenceSimpleMax)
            merged->AddAttribute(name, XML_VAL_SIMPLEMAX);
        else
            merged->AddAttribute(name, value);
    }
    for (auto& neuron : mergedNeurons) merged->AddElement(neuron.release());
    return true;
}

bool NNOutputPMML::FillPMML4NETNeuralOutputs(XMLElement* network) {
    XMLElement* outputs = Child(network, XML_ELE_NEURALOUTPUTS);
    // Runs on across the targets, in the order their neurons were merged. With a first output id
    // of 7 and unit counts {1, 3}, the first target gets neuron 7 and the second gets 8, 9 and 10.
    int neuron = fFirstOutputNeuron;
    bool wrote = false;
    for (int k = 0; k < fNOutVars; ++k) {
        // The k-th target of the list, wherever it stands.
        if (k >= static_cast<int>(fvTargetPositions.size())) continue;
        const std::vector<std::string>& names = fvTargetNames[static_cast<std::size_t>(k)];
        const int units = fOutCategories[static_cast<std::size_t>(k)];
        for (int j = 0; j < units; ++j) {
            XMLElement* output = Child(outputs, XML_ELE_NEURALOUTPUT);
            output->AddAttribute(XML_ATT_OUTPUTNEURON, static_cast<double>(neuron++));
            AddFieldRef(output, j < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(j)] : std::string());
            wrote = true;
        }
    }
    // False when there was no unit to write, which makes CreateOutputPMML give up the document.
    return wrote;
}

} // namespace AkNeural_820
