#ifndef NEURALEVAL_TESTS_NEURALINPUTFORMS_H
#define NEURALEVAL_TESTS_NEURALINPUTFORMS_H
// Small regression networks with one identity output neuron, in the forms other tools write
// their neural inputs: a FieldRef to an input field without transformations, NormContinuous
// with more than two points and its outlier methods, NormDiscrete indicators for fewer
// categories than the field has, and connections whose "from" must name an input or a neuron
// of an earlier layer. Shared by the plug-in's tests and the front end's, which must score them
// alike.
#include <string>

namespace neuraltest {

// The document that showed the FieldRef fault: y = 1 + 2 x1 + 3 x2.
inline const char* kFieldRefRepro = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <Header description="small document, values worked by hand"/>
 <DataDictionary numberOfFields="3">
  <DataField name="x1" optype="continuous" dataType="double"/>
  <DataField name="x2" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
 <NeuralNetwork functionName="regression" activationFunction="identity" numberOfLayers="1">
  <MiningSchema><MiningField name="x1"/><MiningField name="x2"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <NeuralInputs numberOfInputs="2">
   <NeuralInput id="i1"><DerivedField optype="continuous" dataType="double"><FieldRef field="x1"/></DerivedField></NeuralInput>
   <NeuralInput id="i2"><DerivedField optype="continuous" dataType="double"><FieldRef field="x2"/></DerivedField></NeuralInput>
  </NeuralInputs>
  <NeuralLayer numberOfNeurons="1">
   <Neuron id="o" bias="1"><Con from="i1" weight="2"/><Con from="i2" weight="3"/></Neuron>
  </NeuralLayer>
  <NeuralOutputs numberOfOutputs="1">
   <NeuralOutput outputNeuron="o"><DerivedField optype="continuous" dataType="double">
    <NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="100" norm="100"/></NormContinuous>
   </DerivedField></NeuralOutput>
  </NeuralOutputs>
 </NeuralNetwork>
</PMML>
)";

// The document that showed the three-point fault: norm(6) = 0.5 + 0.5 (6 - 1) / (11 - 1) = 0.75.
inline const char* kNormContinuousRepro = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <Header description="small document, values worked by hand"/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
 <NeuralNetwork functionName="regression" activationFunction="identity" numberOfLayers="1">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <NeuralInputs numberOfInputs="1">
   <NeuralInput id="i"><DerivedField optype="continuous" dataType="double">
    <NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="0.5"/><LinearNorm orig="11" norm="1"/></NormContinuous>
   </DerivedField></NeuralInput>
  </NeuralInputs>
  <NeuralLayer numberOfNeurons="1"><Neuron id="o" bias="0"><Con from="i" weight="1"/></Neuron></NeuralLayer>
  <NeuralOutputs numberOfOutputs="1">
   <NeuralOutput outputNeuron="o"><DerivedField optype="continuous" dataType="double">
    <NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous>
   </DerivedField></NeuralOutput>
  </NeuralOutputs>
 </NeuralNetwork>
</PMML>
)";

// One neural input of the expression given.
inline std::string Input(const std::string& id, const std::string& expression) {
    return "<NeuralInput id=\"" + id + "\"><DerivedField optype=\"continuous\" dataType=\"double\">" + expression +
           "</DerivedField></NeuralInput>";
}

// A regression network for y: the data fields (y is added), the mining fields (y is added), the
// inputs, one layer (or several) of neurons, and the output neuron "o" read through the
// output points given (y = the neuron's value when left as they are).
inline std::string IdentityNetwork(const std::string& fields, const std::string& schema, const std::string& inputs,
                                   const std::string& layers,
                                   const std::string& outputPoints =
                                       "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"100\" norm=\"100\"/>") {
    return "<PMML xmlns=\"http://www.dmg.org/PMML-4_1\" version=\"4.1\"><Header/><DataDictionary>" + fields +
           "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
           "<NeuralNetwork functionName=\"regression\" activationFunction=\"identity\"><MiningSchema>" +
           schema + "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><NeuralInputs>" + inputs +
           "</NeuralInputs>" + layers +
           "<NeuralOutputs><NeuralOutput outputNeuron=\"o\"><DerivedField optype=\"continuous\" dataType=\"double\">"
           "<NormContinuous field=\"y\">" + outputPoints +
           "</NormContinuous></DerivedField></NeuralOutput></NeuralOutputs></NeuralNetwork></PMML>";
}

inline const char* kContinuousX = "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>";

// y = the normalised x: one NormContinuous input of the points and attributes given.
inline std::string NormalisedX(const std::string& points, const std::string& attributes) {
    return IdentityNetwork(kContinuousX, "<MiningField name=\"x\"/>",
                           Input("i", "<NormContinuous field=\"x\"" + attributes + ">" + points + "</NormContinuous>"),
                           "<NeuralLayer><Neuron id=\"o\" bias=\"0\"><Con from=\"i\" weight=\"1\"/></Neuron></NeuralLayer>");
}

// y = the raw value of the output unit o = x, through the output points given.
inline std::string UnnormalisedX(const std::string& outputPoints) {
    return IdentityNetwork(kContinuousX, "<MiningField name=\"x\"/>", Input("i", "<FieldRef field=\"x\"/>"),
                           "<NeuralLayer><Neuron id=\"o\" bias=\"0\"><Con from=\"i\" weight=\"1\"/></Neuron></NeuralLayer>",
                           outputPoints);
}

// y = 1 + x + 2 [c = first] + 3 [c = second] for the categorical c with the categories given
// (Value elements) and indicators for the two values named only; x is normalised onto x / 10
// with weight 10. xLast puts the x input after the indicators.
inline std::string Indicators(const std::string& dataType, const std::string& categories, const std::string& first,
                              const std::string& second, bool xLast = false, const std::string& cAttributes = "") {
    const std::string x = Input("ix", "<NormContinuous field=\"x\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous>");
    std::string indicators = Input("i1", "<NormDiscrete field=\"c\" value=\"" + first + "\"/>");
    std::string cons = "<Con from=\"ix\" weight=\"10\"/><Con from=\"i1\" weight=\"2\"/>";
    if (!second.empty()) {
        indicators += Input("i2", "<NormDiscrete field=\"c\" value=\"" + second + "\"/>");
        cons += "<Con from=\"i2\" weight=\"3\"/>";
    }
    return IdentityNetwork(std::string(kContinuousX) + "<DataField name=\"c\" optype=\"categorical\" dataType=\"" +
                               dataType + "\">" + categories + "</DataField>",
                           "<MiningField name=\"x\"/><MiningField name=\"c\"" + cAttributes + "/>",
                           xLast ? indicators + x : x + indicators,
                           "<NeuralLayer><Neuron id=\"o\" bias=\"1\">" + cons + "</Neuron></NeuralLayer>");
}

// y = 1 + 2 x1 + 3 x2 with the second connection's "from" as given (the input's id is "3"),
// or, with hidden, the same through a hidden identity layer whose second neuron h2 reads the
// first h1 when from names it.
inline std::string ConnectionFrom(const std::string& from, bool hidden = false) {
    const std::string fields = "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
                               "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>";
    const std::string inputs = Input("i1", "<FieldRef field=\"x1\"/>") + Input("3", "<FieldRef field=\"x2\"/>");
    const std::string layers =
        hidden ? "<NeuralLayer><Neuron id=\"h1\" bias=\"0\"><Con from=\"i1\" weight=\"2\"/></Neuron>"
                 "<Neuron id=\"h2\" bias=\"0\"><Con from=\"" + from + "\" weight=\"3\"/></Neuron></NeuralLayer>"
                 "<NeuralLayer><Neuron id=\"o\" bias=\"1\"><Con from=\"h1\" weight=\"1\"/><Con from=\"h2\" weight=\"1\"/></Neuron></NeuralLayer>"
               : "<NeuralLayer><Neuron id=\"o\" bias=\"1\"><Con from=\"i1\" weight=\"2\"/><Con from=\"" + from +
                     "\" weight=\"3\"/></Neuron></NeuralLayer>";
    return IdentityNetwork(fields, "<MiningField name=\"x1\"/><MiningField name=\"x2\"/>", inputs, layers);
}

} // namespace neuraltest

#endif
