#ifndef NEURALEVAL_TESTS_EDGEDOCUMENT_H
#define NEURALEVAL_TESTS_EDGEDOCUMENT_H
// A small valid perceptron document and its variants for the tables of edge cases: inputs x
// (continuous, 0..10 onto 0..1), c (string, A B C as three NormDiscrete inputs) and f (flag
// field no/yes through MapValues); two logistic hidden units; three identity output units
// under a softmax network for the target t (P Q R).
#include "NeuralDocumentFixture.h"

#include "ThrownMessage.h"

#include <string>
#include <utility>
#include <vector>

namespace neuraltest {

inline const char* kEdgeBase = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<Header><Application name="APPNAME" version="5.2"/></Header>
<DataDictionary numberOfFields="5">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="z" optype="continuous" dataType="double"/>
<DataField name="c" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/><Value value="C"/></DataField>
<DataField name="f" optype="categorical" dataType="string"><Extension name="x-measure" value="flag"/><Value value="no"/><Value value="yes"/></DataField>
<DataField name="t" optype="categorical" dataType="string"><Value value="P"/><Value value="Q"/><Value value="R"/></DataField>
</DataDictionary>
<NeuralNetwork functionName="classification" activationFunction="logistic" normalizationMethod="softmax">
<MiningSchema><MiningField name="x"/><MiningField name="c"/><MiningField name="f"/><MiningField name="t" usageType="predicted"/></MiningSchema>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField></NeuralInput>
<NeuralInput id="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="A"/></DerivedField></NeuralInput>
<NeuralInput id="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="B"/></DerivedField></NeuralInput>
<NeuralInput id="3"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="C"/></DerivedField></NeuralInput>
<NeuralInput id="4"><DerivedField optype="continuous" dataType="double"><MapValues outputColumn="out"><FieldColumnPair field="f" column="in"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer numberOfNeurons="2">
<Neuron id="5" bias="0.1"><Con from="0" weight="1.5"/><Con from="1" weight="-0.5"/><Con from="2" weight="0.25"/><Con from="3" weight="0.75"/><Con from="4" weight="-1"/></Neuron>
<Neuron id="6" bias="-0.2"><Con from="0" weight="-2"/><Con from="1" weight="0.5"/><Con from="2" weight="1"/><Con from="3" weight="-0.25"/><Con from="4" weight="0.5"/></Neuron>
</NeuralLayer>
<NeuralLayer activationFunction="identity">
<Neuron id="7" bias="0.3"><Con from="5" weight="1"/><Con from="6" weight="-1"/></Neuron>
<Neuron id="8" bias="0"><Con from="5" weight="-0.5"/><Con from="6" weight="2"/></Neuron>
<Neuron id="9" bias="-0.1"><Con from="5" weight="0.2"/><Con from="6" weight="0.1"/></Neuron>
</NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="7"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="P"/></DerivedField></NeuralOutput>
<NeuralOutput outputNeuron="8"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="Q"/></DerivedField></NeuralOutput>
<NeuralOutput outputNeuron="9"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="R"/></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";

// The base document with each (text, replacement) applied once, in order; a text that is not
// there fails the test (the table would silently test the base document).
inline std::string EdgeVariant(const std::vector<std::pair<std::string, std::string>>& edits,
                               const std::string& base = kEdgeBase) {
    std::string text = base;
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "not in the document: " << from;
            continue;
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

// A Kohonen variant of the base: clustering network, one map layer of 2 units over the 5 input
// units (10 connections).
inline std::string KohonenVariant(const std::string& extensions, const std::string& networkAttributes, int connections) {
    std::string layer = "<NeuralLayer numberOfNeurons=\"2\">";
    for (int unit = 0; unit < 2; ++unit) {
        layer += "<Neuron id=\"k" + std::to_string(unit) + "\">";
        for (int j = 0; j < 5 && unit * 5 + j < connections; ++j) {
            layer += "<Con from=\"" + std::to_string(j) + "\" weight=\"0.5\"/>";
        }
        layer += "</Neuron>";
    }
    layer += "</NeuralLayer>";
    std::string text = EdgeVariant({{"functionName=\"classification\"", "functionName=\"clustering\"" + networkAttributes},
                                    {"<MiningSchema>", extensions + "<MiningSchema>"}});
    const size_t from = text.find("<NeuralLayer numberOfNeurons=\"2\">");
    const size_t to = text.find("<NeuralOutputs>");
    text.replace(from, to - from, layer);
    return text;
}

// "ok" when the document is read, else "E<id>(<params>)" of its message, or "code <n>: <detail>"
// for an exception without a numbered message.
inline std::string ReadOutcome(const std::string& text) {
    std::istringstream in(text);
    try {
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"NeuralNetwork"}, "UTF-8"));
        return model != nullptr ? "ok" : "null";
    } catch (const AkVelmoraScore_820::VlmException& e) {
        if (e.GetMessages().empty()) return "code " + std::to_string(e.GetErrorCode()) + ": " + e.GetDetail();
        return thrown::MessageText(e);
    }
}

} // namespace neuraltest

#endif
