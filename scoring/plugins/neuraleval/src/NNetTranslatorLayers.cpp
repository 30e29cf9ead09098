// The layers and neurons of a network, and the activation-vector positions of its inputs and
// neurons.
#include "neuraleval/NNetTranslator.h"

#include "neuraleval/VlmKohonenLayer.h"
#include "neuraleval/VlmMLPLayers.h"
#include "neuraleval/VlmNeuron.h"
#include "neuraleval/VlmRBFLayer.h"
#include "neuraleval/VlmRBFOutputLayer.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelElements.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <utility>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using XERCES_CPP_NAMESPACE::DOMNodeList;

namespace {

// Whether the element carries the attribute at all (present but empty included).
bool HasAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name) {
    XMLCh* wide = XERCES_CPP_NAMESPACE::XMLString::transcode(name);
    const bool present = element->getAttributeNode(wide) != nullptr;
    XERCES_CPP_NAMESPACE::XMLString::release(&wide);
    return present;
}

// A layer whose activation is absent or unknown fails with this code and detail text, without
// a numbered message.
constexpr int kActivationRequiredCode = 4;
constexpr char kActivationRequiredText[] = "Activation function is required!!!";
// Activation functions of later PMML versions, with the version that has them: a document of
// PMML 4.1 that names one is told so.
constexpr struct {
    const char* name;
    const char* version;
} kLaterActivations[] = {{"rectifier", "PMML 4.3"}};
// What an activation function must be, in the message of a value that is none.
constexpr char kActivationExpected[] = "an activation function of PMML 4.1";
// What the "from" of a connection must name, in the message of one that names anything else.
constexpr char kConnectionSourceText[] = "the id of a NeuralInput or of a Neuron of an earlier layer";
constexpr char kMapConnectionSourceText[] = "the id of a NeuralInput";

} // namespace

int32_t NNetTranslator::ConnectionSource(const DOMElement* con, int32_t before, const char* expected) const {
    // Ids are compared as the texts they are: "+3", " 3 " or "3e0" name no neuron "3".
    const std::string id = Text(con, Tags::XML_ATT_CONFROM);
    const auto found = fNeuronIds.find(id);
    if (found == fNeuronIds.end() || found->second >= before) {
        RaiseMessage(VlmMessageId::kUnsupportedValueExpect, id, Tags::XML_ATT_CONFROM, Tags::XML_ELE_CON, expected);
    }
    return found->second;
}

int32_t NNetTranslator::GetNeuronIndex(const std::string& id) {
    const auto found = fNeuronIds.find(id);
    if (found != fNeuronIds.end()) return found->second;
    const int32_t position = fNextNeuronIndex++;
    fNeuronIds.emplace(id, position);
    return position;
}

void NNetTranslator::CheckNormalization(const std::string& method, const char* element) {
    if (!IsPMMLNeuralNormalization(method)) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, method, Tags::XML_ATT_NORMMATHOD, element);
    }
}

int NNetTranslator::ActivationCode(const std::string& name, const char* element) const {
    static const std::pair<const char*, int> kCodes[] = {
        {Tags::XML_VAL_ACTIVTANH, VlmINLayers::kTanh},
        {Tags::XML_VAL_ACTIVSIGMOID, VlmINLayers::kLogistic},
        {Tags::XML_VAL_ACTIVSOFTMAX, VlmINLayers::kSoftmax},
        {Tags::XML_VAL_ACTIVIDENTITY, VlmINLayers::kIdentity},
        {Tags::XML_VAL_ACTIVRADIALBASIS, VlmINLayers::kRadialBasis},
        {Tags::XML_VAL_THRESHOLD, VlmINLayers::kThreshold},
        {Tags::XML_VAL_EXPONENTIAL, VlmINLayers::kExponential},
        {Tags::XML_VAL_RECIPROCAL, VlmINLayers::kReciprocal},
        {Tags::XML_VAL_SQUARE, VlmINLayers::kSquare},
        {Tags::XML_VAL_GAUSS, VlmINLayers::kGauss},
        {Tags::XML_VAL_SINE, VlmINLayers::kSine},
        {Tags::XML_VAL_COSINE, VlmINLayers::kCosine},
        {Tags::XML_VAL_ELLIOTT, VlmINLayers::kElliott},
        {Tags::XML_VAL_ARCTAN, VlmINLayers::kArctan},
    };
    for (const auto& [text, code] : kCodes) {
        if (name == text) return code;
    }
    if (name.empty()) throw VlmException(kActivationRequiredCode, kActivationRequiredText, &gErrorFormater);
    std::string expected = kActivationExpected;
    for (const auto& later : kLaterActivations) {
        if (name == later.name) expected += std::string(" ('") + later.name + "' is of " + later.version + ")";
    }
    RaiseMessage(VlmMessageId::kUnsupportedValueExpect, name, Tags::XML_ATT_ACTIVATION, element, expected);
    return VlmINLayers::kIdentity; // not reached: RaiseMessage throws
}

void NNetTranslator::ParseNeuron(const DOMElement* layer, std::vector<VlmNeuron*>& neurons,
                                 NNetworkModel::AlgoType /*kind*/) {
    for (VlmNeuron* neuron : neurons) delete neuron;
    neurons.clear();
    try {
        // A connection reads an input or a neuron of an earlier layer: an id known before
        // this layer's neurons are numbered.
        const int32_t layerStart = fNextNeuronIndex;
        // The length of a list of descendants is a walk of the subtree: each list's length is
        // read once, then its items in order, which the list finds from the last one it gave.
        DOMNodeList* list = GetElementsByTagName(layer, Tags::XML_ELE_NEURON);
        const XMLSize_t neuronCount = list->getLength();
        for (XMLSize_t i = 0; i < neuronCount; ++i) {
            const auto* element = static_cast<const DOMElement*>(list->item(i));
            auto* neuron = new VlmNeuron(GetNeuronIndex(Text(element, Tags::XML_ATT_NEURONID)));
            neurons.push_back(neuron);
            const std::string bias = Text(element, Tags::XML_ATT_NEURONBIAS);
            if (!bias.empty()) neuron->SetBias(VerifyDouble(bias));
            const std::string width = Text(element, Tags::XML_ATT_WIDTH);
            if (!width.empty()) neuron->SetWidth(VerifyDouble(width));
            // One walk of the neuron: a list of the DOM for each neuron would be searched
            // among the lists of every neuron before it.
            std::vector<double> weights;
            std::vector<int> from;
            for (const DOMElement* con : GetDescendantsByTag(element, Tags::XML_ELE_CON)) {
                weights.push_back(VerifyDouble(RequiredText(con, Tags::XML_ATT_CONWEIGHT)));
                from.push_back(ConnectionSource(con, layerStart, kConnectionSourceText));
            }
            neuron->SetWeights(weights);
            neuron->SetFromIndexes(from);
        }
    } catch (const VlmException&) {
        for (VlmNeuron* neuron : neurons) delete neuron;
        neurons.clear();
        throw;
    }
}

void NNetTranslator::ParseNeuron(const DOMElement* layer, std::vector<double>& weights,
                                 NNetworkModel::AlgoType /*kind*/) {
    DOMNodeList* connections = GetElementsByTagName(layer, Tags::XML_ELE_CON);
    const XMLSize_t count = connections->getLength(); // a walk of the layer: read once
    if (count != weights.size()) {
        RaiseMessage(VlmMessageId::kNotAllHaveAttribute, Tags::XML_ELE_CON, Tags::XML_ATT_CONWEIGHT);
    }
    for (XMLSize_t j = 0; j < count; ++j) {
        const auto* con = static_cast<const DOMElement*>(connections->item(j));
        ConnectionSource(con, fInputCount, kMapConnectionSourceText);
        weights[j] = VerifyDouble(RequiredText(con, Tags::XML_ATT_CONWEIGHT));
    }
}

void NNetTranslator::ParseLayers(const DOMElement* network, NNetworkModel::AlgoType kind, int hiddenToCome,
                                 const std::string& networkActivation, const std::string& networkThreshold,
                                 int inputUnits, int targetCategoryCount) {
    // The network's normalisation of the output layer's values (an Extension of the old product
    // may give it too); an output layer's own normalizationMethod overrides it.
    std::string networkNormalization = Text(network, Tags::XML_ATT_NORMMATHOD);
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(network)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        const XMLCh* tag = child->getTagName();
        if (IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
            if (Text(child, Tags::XML_ATT_EXT_NAME) == Tags::XML_ATT_NORMMATHOD) {
                const std::string value = Text(child, Tags::XML_ATT_EXT_VALUE);
                if (value == Tags::XML_VAL_SOFTMAX) fModel->SetConfMethod(NNetworkModel::ConfSoftmax);
                if (value == Tags::XML_VAL_SIMPLEMAX) fModel->SetConfMethod(NNetworkModel::ConfSimplemax);
                if (value == Tags::XML_VAL_SOFTMAX || value == Tags::XML_VAL_SIMPLEMAX) networkNormalization = value;
            }
            continue;
        }
        if (IsEqual(tag, Tags::XML_ELE_NEURALOUTPUTS)) {
            ParseNormalizationInfo(child, fModel->GetDictionary(), fModel->GetTransformationDictionary(), true);
            ReadReferencedOutputNorm(child);
            continue;
        }
        if (!IsEqual(tag, Tags::XML_ELE_NEURALLAYER)) continue;

        const std::string declared = Text(child, Tags::XML_ATT_NOFNEURONS);
        int units = 0;
        if (!declared.empty()) {
            units = VerifyInt(declared);
            if (units < 0) RaiseMessage(VlmMessageId::kNegativeValue, declared, Tags::XML_ATT_NOFNEURONS);
        } else {
            units = static_cast<int>(GetElementsByTagName(child, Tags::XML_ELE_NEURON)->getLength());
        }
        const bool output = hiddenToCome == 0;
        const std::string normalization = Text(child, Tags::XML_ATT_NORMMATHOD);
        CheckNormalization(normalization, Tags::XML_ELE_NEURALLAYER);
        if (output && normalization == Tags::XML_VAL_SOFTMAX) fModel->SetConfMethod(NNetworkModel::ConfSoftmax);
        if (output && normalization == Tags::XML_VAL_SIMPLEMAX) fModel->SetConfMethod(NNetworkModel::ConfSimplemax);

        // A layer's own activation holds for that layer only; a layer without one takes the
        // network's.
        const std::string own = Text(child, Tags::XML_ATT_ACTIVATION);
        int code = ActivationCode(own.empty() ? networkActivation : own,
                                  own.empty() ? Tags::XML_ELE_NNMODEL : Tags::XML_ELE_NEURALLAYER);
        // A perceptron's output values are normalised by the output layer's own method, else by
        // the network's: a softmax or a simplemax makes them probabilities, and the confidence is
        // then the winner's probability. A softmax over identity units is the layer's softmax.
        VlmMLPLayers::Normalization outputNormalization = VlmMLPLayers::kNormNone;
        if (output && kind == NNetworkModel::AlgoMLP) {
            const std::string method =
                HasAttribute(child, Tags::XML_ATT_NORMMATHOD) ? normalization : networkNormalization;
            if (method == Tags::XML_VAL_SOFTMAX && code == VlmINLayers::kIdentity) {
                code = VlmINLayers::kSoftmax;
            } else if (method == Tags::XML_VAL_SOFTMAX) {
                outputNormalization = VlmMLPLayers::kNormSoftmax;
            } else if (method == Tags::XML_VAL_SIMPLEMAX) {
                outputNormalization = VlmMLPLayers::kNormSimplemax;
            }
            if (method == Tags::XML_VAL_SOFTMAX || method == Tags::XML_VAL_SIMPLEMAX) {
                fModel->SetConfMethod(NNetworkModel::ConfSimplemax);
            }
        }

        std::string thresholdText = Text(child, Tags::XML_ATT_THRESHOLD);
        if (thresholdText.empty()) thresholdText = networkThreshold;
        const double threshold = thresholdText.empty() ? NumericValue::GetSysmisValue() : VerifyDouble(thresholdText);

        if (kind == NNetworkModel::AlgoKohonen) {
            // The connection count is checked before the weights are sized by it.
            const size_t expected = static_cast<size_t>(units) * static_cast<size_t>(std::max(inputUnits, 0));
            if (GetElementsByTagName(child, Tags::XML_ELE_CON)->getLength() != expected) {
                RaiseMessage(VlmMessageId::kNotAllHaveAttribute, Tags::XML_ELE_CON, Tags::XML_ATT_CONWEIGHT);
            }
            std::vector<double> weights(expected, 0.0);
            ParseNeuron(child, weights, kind);
            auto* layer = new VlmKohonenLayer(units, weights, code);
            fLayers.push_back(layer);
            if (fpFirstKohonen == nullptr) fpFirstKohonen = layer;
            continue;
        }

        std::vector<VlmNeuron*> neurons;
        ParseNeuron(child, neurons, kind);
        const int n = std::min(static_cast<int>(neurons.size()), units);
        VlmINLayers* layer = nullptr;
        if (code == VlmINLayers::kRadialBasis) {
            if (output) {
                layer = new VlmRBFOutputLayer(n, neurons, targetCategoryCount);
            } else {
                layer = new VlmRBFLayer(n, neurons, normalization == Tags::XML_VAL_SIMPLEMAX);
                hiddenToCome -= 1;
            }
        } else if (output) {
            auto* outputLayer = new VlmMLPLayers(VlmINLayers::kOutputLayer, n, neurons, code, targetCategoryCount, threshold);
            outputLayer->SetNormalization(outputNormalization);
            layer = outputLayer;
        } else {
            layer = new VlmMLPLayers(VlmINLayers::kHiddenLayer, n, neurons, code, 1, threshold);
            hiddenToCome -= 1;
        }
        fLayers.push_back(layer);
    }
}

} // namespace AkVelmoraScore_820
