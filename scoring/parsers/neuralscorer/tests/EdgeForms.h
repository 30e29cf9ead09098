#ifndef NEURALSCORER_TESTS_EDGEFORMS_H
#define NEURALSCORER_TESTS_EDGEFORMS_H
// Forms of the neural plug-in's small edge document (x continuous, c three text categories, f a
// flag field coded by a MapValues table, target t of P Q R): the same network with replacement
// texts, a default and missing-value numbers; with numeric categories; without its flag input;
// and with its inputs (and outputs) referenced by FieldRef from derived fields.
#include "EdgeDocument.h"

#include <string>

namespace edgeforms {

using neuraltest::EdgeVariant;
using neuraltest::kEdgeBase;

// The flag input's MapValues element of the base document.
inline const char* kFlagMapValues =
    R"(<MapValues outputColumn="out"><FieldColumnPair field="f" column="in"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues>)";

// A missing x is 5, a missing c is "B"; f answers 0 when missing and 1 for a text that is not one
// of its categories.
inline std::string Replacements() {
    return EdgeVariant({{R"(<MiningField name="x"/>)", R"(<MiningField name="x" missingValueReplacement="5"/>)"},
                        {R"(<MiningField name="c"/>)", R"(<MiningField name="c" missingValueReplacement="B"/>)"},
                        {R"(<MapValues outputColumn="out">)", R"(<MapValues outputColumn="out" defaultValue="1" mapMissingTo="0">)"}});
}

// c holds the integer categories 1, 2, 3 (in that unit order); a missing c is the number -1.
inline std::string NumericCategories() {
    return EdgeVariant({{R"(<DataField name="c" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/><Value value="C"/>)",
                         R"(<DataField name="c" optype="categorical" dataType="integer"><Value value="1"/><Value value="2"/><Value value="3"/>)"},
                        {R"(field="c" value="A")", R"(field="c" value="1" mapMissingTo="-1")"},
                        {R"(field="c" value="B")", R"(field="c" value="2")"},
                        {R"(field="c" value="C")", R"(field="c" value="3")"}});
}

// The base network without its flag input.
inline std::string WithoutFlag() {
    return EdgeVariant({{R"(<MiningField name="f"/>)", ""},
                        {std::string(R"(<NeuralInput id="4"><DerivedField optype="continuous" dataType="double">)") +
                             kFlagMapValues + "</DerivedField></NeuralInput>",
                         ""},
                        {R"(<Con from="4" weight="-1"/>)", ""},
                        {R"(<Con from="4" weight="0.5"/>)", ""}});
}

inline std::string Derived(const std::string& name, const std::string& body) {
    return R"(<DerivedField name=")" + name + R"(" optype="continuous" dataType="double">)" + body + "</DerivedField>";
}

// The derived inputs: x normalised onto [0, 1] and one indicator per category of c.
inline std::string DerivedInputs() {
    return Derived("xn", R"(<NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous>)") +
           Derived("cA", R"(<NormDiscrete field="c" value="A"/>)") + Derived("cB", R"(<NormDiscrete field="c" value="B"/>)") +
           Derived("cC", R"(<NormDiscrete field="c" value="C"/>)");
}

// The derived targets: one indicator per category of t.
inline std::string DerivedTargets() {
    return Derived("tP", R"(<NormDiscrete field="t" value="P"/>)") + Derived("tQ", R"(<NormDiscrete field="t" value="Q"/>)") +
           Derived("tR", R"(<NormDiscrete field="t" value="R"/>)");
}

inline std::string FieldRefInput(const std::string& id, const std::string& field) {
    return R"(<NeuralInput id=")" + id + R"("><DerivedField optype="continuous" dataType="double"><FieldRef field=")" +
           field + R"("/></DerivedField></NeuralInput>)";
}

inline std::string FieldRefOutput(const std::string& neuron, const std::string& field) {
    return R"(<NeuralOutput outputNeuron=")" + neuron + R"("><DerivedField optype="continuous" dataType="double"><FieldRef field=")" +
           field + R"("/></DerivedField></NeuralOutput>)";
}

// The base network, its continuous and text inputs referenced by FieldRef from the
// TransformationDictionary beside its MapValues flag input.
inline std::string FieldRefsBesideTable() {
    return EdgeVariant(
        {{"</DataDictionary>", "</DataDictionary><TransformationDictionary>" + DerivedInputs() + "</TransformationDictionary>"},
         {R"(<NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous>)",
          R"(<FieldRef field="xn"/>)"},
         {R"(<NormDiscrete field="c" value="A"/>)", R"(<FieldRef field="cA"/>)"},
         {R"(<NormDiscrete field="c" value="B"/>)", R"(<FieldRef field="cB"/>)"},
         {R"(<NormDiscrete field="c" value="C"/>)", R"(<FieldRef field="cC"/>)"}});
}

// The network without its flag input, its inputs referenced by FieldRef. With `local` the input
// derived fields are the model's LocalTransformations and the document's TransformationDictionary
// holds the target derived fields, to which the outputs refer; else the TransformationDictionary
// holds the inputs' derived fields and the outputs stay NormDiscrete. `extraInputs` is appended
// to the neural inputs.
inline std::string FieldRefs(bool local, const std::string& extraInputs = "") {
    std::string text = WithoutFlag();
    const std::string inputs = "<NeuralInputs>" + FieldRefInput("0", "xn") + FieldRefInput("1", "cA") +
                               FieldRefInput("2", "cB") + FieldRefInput("3", "cC") + extraInputs + "</NeuralInputs>";
    const size_t from = text.find("<NeuralInputs>");
    text.replace(from, text.find("</NeuralInputs>") + 15 - from, inputs);
    if (!local) {
        return EdgeVariant({{"</DataDictionary>", "</DataDictionary><TransformationDictionary>" + DerivedInputs() +
                                                      "</TransformationDictionary>"}},
                           text);
    }
    const size_t outputs = text.find("<NeuralOutputs>");
    text.replace(outputs, text.find("</NeuralOutputs>") + 16 - outputs,
                 "<NeuralOutputs>" + FieldRefOutput("7", "tP") + FieldRefOutput("8", "tQ") + FieldRefOutput("9", "tR") +
                     "</NeuralOutputs>");
    return EdgeVariant({{"</DataDictionary>", "</DataDictionary><TransformationDictionary>" + DerivedTargets() +
                                                  "</TransformationDictionary>"},
                        {"</MiningSchema>", "</MiningSchema><LocalTransformations>" + DerivedInputs() + "</LocalTransformations>"}},
                       text);
}

} // namespace edgeforms

#endif
