#ifndef NEURALEVAL_TESTS_NEURALINPUTFORMS_H
#define NEURALEVAL_TESTS_NEURALINPUTFORMS_H
// Small regression networks with one identity output neuron, in the forms other tools write
// their neural inputs: a FieldRef to an input field without transformations, Discretize and
// Apply inputs, NormContinuous with more than two points and its outlier methods, NormDiscrete indicators for fewer
// categories than the field has, connections whose "from" must name an input or a neuron
// of an earlier layer, and derived fields of the document's and the network's own dictionaries. Shared by the plug-in's tests and the front end's, which must score them
// alike.
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace neuraltest {

// The prediction of a record that cannot be scored.
constexpr double kNotScored = std::numeric_limits<double>::quiet_NaN();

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

// A document, a record ((field, text) pairs, an empty text missing) and its prediction worked
// by hand (kNotScored: the record is not scored).
struct ScoredForm {
    std::string what;
    std::string document;
    std::vector<std::pair<std::string, std::string>> record;
    double y;
};

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// FieldRef inputs of the repro document's form: y = 1 + 2 x1 + 3 x2 (with x2 replaced by 4 when
// missing in one variant), and y = 1 + 2 x1 + 3 p for the product p = x1 x2 of the
// transformations.
inline std::vector<ScoredForm> FieldRefForms() {
    const std::string repro = kFieldRefRepro;
    const std::string replaced =
        Replaced(repro, "<MiningField name=\"x2\"/>", "<MiningField name=\"x2\" missingValueReplacement=\"4\"/>");
    const std::string product = Replaced(
        Replaced(repro, "</DataDictionary>",
                 "</DataDictionary><TransformationDictionary><DerivedField name=\"p\" optype=\"continuous\" dataType=\"double\">"
                 "<Apply function=\"*\"><FieldRef field=\"x1\"/><FieldRef field=\"x2\"/></Apply></DerivedField></TransformationDictionary>"),
        "<FieldRef field=\"x2\"/></DerivedField>", "<FieldRef field=\"p\"/></DerivedField>");
    return {
        {"the document that showed the fault", repro, {{"x1", "1"}, {"x2", "2"}}, 9.0},
        {"other values", repro, {{"x1", "-3"}, {"x2", "0.5"}}, 1.0 - 6.0 + 1.5},
        {"zeros", repro, {{"x1", "0"}, {"x2", "0"}}, 1.0},
        {"a missing x2 without replacement", repro, {{"x1", "1"}, {"x2", ""}}, kNotScored},
        {"a missing x2 replaced", replaced, {{"x1", "1"}, {"x2", ""}}, 1.0 + 2.0 + 12.0},
        {"a derived product", product, {{"x1", "1"}, {"x2", "2"}}, 1.0 + 2.0 + 6.0},
        {"a derived product, other values", product, {{"x1", "2"}, {"x2", "3"}}, 1.0 + 4.0 + 18.0},
    };
}

// y = the normalised x, through three points (the repro's) and four with a flat segment, with
// each outlier method and the missing mapping; and y = the raw value of the output x through
// three output points.
inline std::vector<ScoredForm> NormContinuousForms() {
    const char* const three = "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"0.5\"/><LinearNorm orig=\"11\" norm=\"1\"/>";
    const char* const four = "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"2\" norm=\"1\"/><LinearNorm orig=\"4\" norm=\"1\"/><LinearNorm orig=\"8\" norm=\"3\"/>";
    const struct {
        const char* points;
        const char* attributes;
        const char* x;
        double y;
    } cases[] = {
        {three, "", "6", 0.5 + 0.5 * 5.0 / 10.0},
        {three, "", "0.5", 0.25},
        {three, "", "1", 0.5},
        {three, "", "11", 1.0},
        {three, "", "0", 0.0},
        // asIs (the default) extrapolates the end segment nearest to the value.
        {three, "", "-1", -0.5},
        {three, " outliers=\"asIs\"", "21", 1.0 + 0.05 * 10.0},
        {three, " outliers=\"asExtremeValues\"", "-1", 0.0},
        {three, " outliers=\"asExtremeValues\"", "21", 1.0},
        {three, " outliers=\"asExtremeValues\"", "6", 0.75},
        {three, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "-1", 0.2},
        {three, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "21", 0.2},
        {three, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "6", 0.75},
        {three, " outliers=\"asMissingValues\"", "21", kNotScored},
        {three, " outliers=\"asMissingValues\"", "2", 0.5 + 0.05},
        // A missing x takes the normalisation's mapping, else the record is not scored.
        {three, " mapMissingTo=\"0.2\"", "", 0.2},
        {three, "", "", kNotScored},
        {four, "", "3", 1.0},
        {four, "", "6", 2.0},
        {four, "", "9", 3.5},
        {four, "", "-2", -1.0},
        {four, " outliers=\"asExtremeValues\"", "9", 3.0},
    };
    std::vector<ScoredForm> forms;
    for (const auto& c : cases) {
        forms.push_back({std::string(c.points) + c.attributes + " x=" + c.x, NormalisedX(c.points, c.attributes), {{"x", c.x}}, c.y});
    }
    forms.push_back({"the document that showed the fault", kNormContinuousRepro, {{"x", "6"}}, 0.75});
    // The output unit x read back through (0, 0), (10, 0.5), (20, 1).
    const std::string output = UnnormalisedX(
        "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"0.5\"/><LinearNorm orig=\"20\" norm=\"1\"/>");
    const std::pair<const char*, double> outputs[] = {{"0.75", 15.0}, {"0.25", 5.0}, {"0.5", 10.0}, {"1.25", 25.0}, {"-0.1", -2.0}};
    for (const auto& [x, y] : outputs) forms.push_back({std::string("output unit ") + x, output, {{"x", x}}, y});
    return forms;
}

// Indicators for fewer categories than c has: y = 1 + x + 2 [c = first] + 3 [c = second] at x = 4.
inline std::vector<ScoredForm> IndicatorForms() {
    const std::string abc = "<Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/>";
    const std::string abcd = abc + "<Value value=\"D\"/>";
    const std::string numbers = "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/>";
    const std::string bc = Indicators("string", abc, "B", "C");
    const std::string bcFirst = Indicators("string", abc, "B", "C", true);
    const std::string replaced = Indicators("string", abc, "B", "C", false, " missingValueReplacement=\"C\"");
    const std::string bd = Indicators("string", abcd, "B", "D");
    const std::string c = Indicators("string", abc, "C", "");
    const std::string numeric = Indicators("integer", numbers, "2", "3");
    // The same indicators as derived fields of the transformations, read by FieldRef.
    const std::string byReference = Replaced(
        Replaced(Replaced(bc, "<NormDiscrete field=\"c\" value=\"B\"/>", "<FieldRef field=\"cB\"/>"),
                 "<NormDiscrete field=\"c\" value=\"C\"/>", "<FieldRef field=\"cC\"/>"),
        "</DataDictionary>",
        "</DataDictionary><TransformationDictionary>"
        "<DerivedField name=\"cB\" optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"c\" value=\"B\"/></DerivedField>"
        "<DerivedField name=\"cC\" optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"c\" value=\"C\"/></DerivedField>"
        "</TransformationDictionary>");
    auto at = [](const char* category) { return std::vector<std::pair<std::string, std::string>>{{"x", "4"}, {"c", category}}; };
    return {
        // R's form: every category but the reference level A.
        {"reference level", bc, at("A"), 1.0 + 4.0},
        {"first indicator", bc, at("B"), 1.0 + 4.0 + 2.0},
        {"second indicator", bc, at("C"), 1.0 + 4.0 + 3.0},
        {"no category of the field", bc, at("Z"), kNotScored},
        {"a missing category", bc, at(""), kNotScored},
        {"a missing category replaced", replaced, at(""), 1.0 + 4.0 + 3.0},
        {"indicators before the continuous input", bcFirst, at("C"), 1.0 + 4.0 + 3.0},
        {"indicators before the continuous input, reference level", bcFirst, at("A"), 5.0},
        {"two of four categories", bd, at("C"), 5.0},
        {"two of four categories, the second", bd, at("D"), 8.0},
        {"one of three categories", c, at("C"), 1.0 + 4.0 + 2.0},
        {"one of three categories, another", c, at("B"), 5.0},
        {"numeric categories", numeric, at("1"), 5.0},
        {"numeric categories, the last", numeric, at("3"), 8.0},
        {"by reference, reference level", byReference, at("A"), 5.0},
        {"by reference, first indicator", byReference, at("B"), 7.0},
        {"by reference, second indicator", byReference, at("C"), 8.0},
    };
}

// y = 1 + 2 e + 3 x2 for an input e of an expression of its own over x1 (and x2), or over the
// categorical c (A B C) or the two-category f (no yes, no flag).
inline std::string ComputedInput(const std::string& expression) {
    const std::string fields = "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
                               "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"
                               "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/></DataField>"
                               "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\"><Value value=\"no\"/><Value value=\"yes\"/></DataField>";
    return IdentityNetwork(fields, "<MiningField name=\"x1\"/><MiningField name=\"x2\"/><MiningField name=\"c\"/><MiningField name=\"f\"/>",
                           Input("e", expression) + Input("i2", "<FieldRef field=\"x2\"/>"),
                           "<NeuralLayer><Neuron id=\"o\" bias=\"1\"><Con from=\"e\" weight=\"2\"/><Con from=\"i2\" weight=\"3\"/></Neuron></NeuralLayer>");
}

// Inputs computed by a Discretize (bins 0 below 2, 1 from 2 to 5, 2 from 5; -1 for a missing
// x1), by an Apply (x1 x2), by a value map of c (A 0.5, B 1, else 2, missing -1) and one of f
// (no 0, yes 1).
inline std::vector<ScoredForm> ComputedForms() {
    const std::string bins = ComputedInput(
        "<Discretize field=\"x1\" mapMissingTo=\"-1\">"
        "<DiscretizeBin binValue=\"0\"><Interval closure=\"openOpen\" rightMargin=\"2\"/></DiscretizeBin>"
        "<DiscretizeBin binValue=\"1\"><Interval closure=\"closedOpen\" leftMargin=\"2\" rightMargin=\"5\"/></DiscretizeBin>"
        "<DiscretizeBin binValue=\"2\"><Interval closure=\"closedOpen\" leftMargin=\"5\"/></DiscretizeBin></Discretize>");
    const std::string product = ComputedInput("<Apply function=\"*\"><FieldRef field=\"x1\"/><FieldRef field=\"x2\"/></Apply>");
    auto table = [](const char* field, const std::vector<std::pair<const char*, const char*>>& rows, const char* attributes) {
        std::string text = std::string("<MapValues outputColumn=\"out\"") + attributes + "><FieldColumnPair field=\"" + field +
                           "\" column=\"in\"/><InlineTable>";
        for (const auto& [in, out] : rows) text += std::string("<row><in>") + in + "</in><out>" + out + "</out></row>";
        return text + "</InlineTable></MapValues>";
    };
    const std::string scores = ComputedInput(table("c", {{"A", "0.5"}, {"B", "1"}}, " defaultValue=\"2\" mapMissingTo=\"-1\""));
    const std::string yes = ComputedInput(table("f", {{"no", "0"}, {"yes", "1"}}, ""));
    return {
        {"first bin", bins, {{"x1", "1"}, {"x2", "2"}}, 1.0 + 0.0 + 6.0},
        {"second bin from its left margin", bins, {{"x1", "2"}, {"x2", "2"}}, 1.0 + 2.0 + 6.0},
        {"last bin", bins, {{"x1", "7"}, {"x2", "1"}}, 1.0 + 4.0 + 3.0},
        {"a missing value's bin", bins, {{"x1", ""}, {"x2", "1"}}, 1.0 - 2.0 + 3.0},
        {"a product", product, {{"x1", "1"}, {"x2", "2"}}, 1.0 + 4.0 + 6.0},
        {"a product, other values", product, {{"x1", "3"}, {"x2", "0.5"}}, 1.0 + 3.0 + 1.5},
        {"a product of a missing value", product, {{"x1", ""}, {"x2", "2"}}, kNotScored},
        {"a value map", scores, {{"c", "B"}, {"x2", "1"}}, 1.0 + 2.0 + 3.0},
        {"a value map, its first row", scores, {{"c", "A"}, {"x2", "1"}}, 1.0 + 1.0 + 3.0},
        {"a value map, a category without row", scores, {{"c", "C"}, {"x2", "1"}}, 1.0 + 4.0 + 3.0},
        {"a value map of a two-category field", yes, {{"f", "yes"}, {"x2", "1"}}, 1.0 + 2.0 + 3.0},
        {"a value map of a two-category field, the other", yes, {{"f", "no"}, {"x2", "1"}}, 1.0 + 3.0},
    };
}

// The networks whose connections name their inputs and earlier neurons: 1 + 2 x1 + 3 x2.
inline std::vector<ScoredForm> ConnectionForms() {
    return {
        {"one layer", ConnectionFrom("3"), {{"x1", "1"}, {"x2", "2"}}, 9.0},
        {"a hidden layer", ConnectionFrom("3", true), {{"x1", "1"}, {"x2", "2"}}, 9.0},
    };
}

// y = 1 + 2 a + 3 b for inputs that read derived fields by FieldRef, as KNIME and other tools
// write them: the document's TransformationDictionary (possibly empty) beside the network's
// LocalTransformations, both in scope. a = x1 / 10 and b = x2 / 2 by NormContinuous, c = x1 x2.
inline std::vector<ScoredForm> DictionaryForms() {
    auto field = [](const std::string& name, const std::string& expression) {
        return "<DerivedField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\">" + expression +
               "</DerivedField>";
    };
    auto norm = [](const std::string& source, const std::string& high) {
        return "<NormContinuous field=\"" + source + "\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"" + high +
               "\" norm=\"1\"/></NormContinuous>";
    };
    const std::string a = field("a", norm("x1", "10"));
    const std::string b = field("b", norm("x2", "2"));
    // documentFields: the TransformationDictionary's fields (null: none), localFields the
    // network's; the inputs read ia and ib.
    auto network = [](const char* documentFields, const std::string& localFields, const std::string& ia,
                      const std::string& ib) {
        const std::string fields = "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
                                   "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>";
        std::string document = IdentityNetwork(
            fields, "<MiningField name=\"x1\"/><MiningField name=\"x2\"/>",
            Input("ia", "<FieldRef field=\"" + ia + "\"/>") + Input("ib", "<FieldRef field=\"" + ib + "\"/>"),
            "<NeuralLayer><Neuron id=\"o\" bias=\"1\"><Con from=\"ia\" weight=\"2\"/><Con from=\"ib\" weight=\"3\"/>"
            "</Neuron></NeuralLayer>");
        if (documentFields != nullptr) {
            const std::string dictionary = *documentFields == '\0' ? "<TransformationDictionary/>"
                                                                   : std::string("<TransformationDictionary>") +
                                                                         documentFields + "</TransformationDictionary>";
            document = Replaced(document, "</DataDictionary>", "</DataDictionary>" + dictionary);
        }
        if (!localFields.empty()) {
            document = Replaced(document, "</MiningSchema>",
                                "</MiningSchema><LocalTransformations>" + localFields + "</LocalTransformations>");
        }
        return document;
    };
    const std::string empty = network("", a, "a", "x2");
    const std::string both = network(b.c_str(), a, "a", "b");
    const std::string localOnly = network(nullptr, a + b, "a", "b");
    const std::string documentOnly = network((a + b).c_str(), "", "a", "b");
    auto at = [](const char* x1, const char* x2) {
        return std::vector<std::pair<std::string, std::string>>{{"x1", x1}, {"x2", x2}};
    };
    return {
        // The repro document's form: an empty dictionary hides no local field.
        {"an empty dictionary beside local fields", empty, at("6", "2"), 1.0 + 1.2 + 6.0},
        {"an empty dictionary beside local fields, other values", empty, at("-5", "0.5"), 1.0 - 1.0 + 1.5},
        {"an empty dictionary beside local fields, a missing x1", empty, at("", "2"), kNotScored},
        {"a document field and a local field", both, at("6", "2"), 1.0 + 1.2 + 3.0},
        {"a document field and a local field, other values", both, at("10", "-4"), 1.0 + 2.0 - 6.0},
        {"local fields only", localOnly, at("6", "2"), 1.0 + 1.2 + 3.0},
        {"document fields only", documentOnly, at("6", "2"), 1.0 + 1.2 + 3.0},
    };
}

// The values of the connections' "from" refused in ConnectionFrom documents (the one-layer
// network, then the hidden layer's), each named in the refusal.
inline std::vector<std::pair<std::string, bool>> RefusedConnections() {
    return {{"+3", false}, {" 3 ", false}, {"3e0", false}, {"nobody", false}, {"", false}, {"h1", true}, {"o", true}};
}

} // namespace neuraltest

#endif
