// The translator's refusals and acceptances as one table of small documents, each a variant of
// the base perceptron document of EdgeDocument.h, read through the model factory.
#include "EdgeDocument.h"

namespace translator_edge_case_test {

using neuraltest::EdgeVariant;
using neuraltest::ReadOutcome;

// One row of the table. The edits of a row start from the base document again, so rows do not
// depend on each other or on their order.
struct EdgeCase {
    const char* name;
    // Pairs of a text to find and the text put in its place; an empty second text deletes the
    // first. The searched texts repeat the wording of the base document, quotes and line breaks
    // included, so a change there has to be carried over to them.
    std::vector<std::pair<std::string, std::string>> edits;
    // "ok" or the refusal as one string, mostly an error code with its parameters in parentheses.
    // The parameters are compared too: a refusal with the right code but the wrong field or count
    // still fails the row.
    const char* expected;
};

class TranslatorEdgeCases : public neuraltest::PluginFolderTest {};

// Where a whole element is to be missing, both of its tags are renamed, so the text stays
// well-formed and the refusal is about the element and not about broken XML. Some rows mark a
// limit in pairs: one output category of three is refused and two are accepted; more neural inputs
// than active fields are refused and fewer are accepted.
TEST_F(TranslatorEdgeCases, DocumentsAndTheirOutcomes) {
    // The output of neuron 9 for category R. The row with one output category of three deletes it
    // together with the output of neuron 8, which leaves P alone: 3 categories against 1
    // NormDiscrete in the error.
    const std::string twoOutputs = "<NeuralOutput outputNeuron=\"9\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"R\"/></DerivedField></NeuralOutput>";
    // Neural inputs are counted per field here: the base has five, but the three NormDiscrete of c
    // form one group, so x, c and f make 3. Without the mining field f the error reads 2 against
    // 3, not 2 against 5. The second listing of x as predicted is ignored, otherwise it would
    // clash with t as z does in the row before. Outputs on two fields are reported in document
    // order: c;t when the first output is on c, t;c when the second is.
    const std::vector<EdgeCase> cases = {
        {"the base document", {}, "ok"},
        {"no data dictionary", {{"<DataDictionary", "<DataDictionaryX"}, {"</DataDictionary>", "</DataDictionaryX>"}}, "E260114(DataDictionary)"},
        {"no mining schema", {{"<MiningSchema>", "<MiningSchemaX>"}, {"</MiningSchema>", "</MiningSchemaX>"}}, "E260114(MiningSchema)"},
        {"no layer", {{"<NeuralLayer numberOfNeurons=\"2\">", "<Layer>"}, {"</NeuralLayer>\n<NeuralLayer activationFunction=\"identity\">", "</Layer><Layer>"}, {"</NeuralLayer>\n<NeuralOutputs>", "</Layer><NeuralOutputs>"}}, "E260115(NeuralLayer;NeuralNetwork)"},
        {"no neural inputs", {{"<NeuralInputs>", "<Inputs>"}, {"</NeuralInputs>", "</Inputs>"}}, "E260115(NeuralInputs;NeuralNetwork)"},
        {"a mining field without name", {{"<MiningField name=\"x\"/>", "<MiningField/>"}}, "E260120(name;MiningField)"},
        {"an empty usage type", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" usageType=\"\"/>"}}, "E260285(usageType;MiningField)"},
        {"a mining field in no dictionary", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\"/><MiningField name=\"w\"/>"}}, "E260124(w;DataDictionary)"},
        {"only supplementary fields", {{"<MiningField name=\"x\"/><MiningField name=\"c\"/><MiningField name=\"f\"/>", "<MiningField name=\"x\" usageType=\"supplementary\"/>"}}, "E260134()"},
        {"no predicted field", {{"<MiningField name=\"t\" usageType=\"predicted\"/>", ""}}, "E260133()"},
        {"two predicted fields", {{"<MiningField name=\"x\"/>", "<MiningField name=\"z\" usageType=\"predicted\"/><MiningField name=\"x\"/>"}}, "E260273(z;t)"},
        {"a field listed twice keeps its first reading", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\"/><MiningField name=\"x\" usageType=\"predicted\"/>"}}, "ok"},
        {"more neural inputs than active fields", {{"<MiningField name=\"f\"/>", ""}}, "E260259(MiningSchema;2;NeuralInputs;3)"},
        {"fewer neural inputs than active fields", {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\"/><MiningField name=\"z\"/>"}}, "ok"},
        {"a category the field lacks", {{"field=\"c\" value=\"C\"", "field=\"c\" value=\"D\""}}, "E260127(D;c)"},
        {"a normalisation of one point", {{"<LinearNorm orig=\"10\" norm=\"1\"/>", ""}}, "E260176(LinearNorm;NormContinuous)"},
        {"a normalisation of one raw value", {{"<LinearNorm orig=\"10\" norm=\"1\"/>", "<LinearNorm orig=\"0\" norm=\"1\"/>"}}, "E260157(x)"},
        {"a normalisation point that is no number", {{"orig=\"10\"", "orig=\"ten\""}}, "E260151(ten;double)"},
        {"a three-category group of two followed by another field's NormDiscrete: two indicators",
         {{"<NeuralInput id=\"3\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"c\" value=\"C\"/></DerivedField></NeuralInput>", ""},
          {"<MapValues outputColumn=\"out\"><FieldColumnPair field=\"f\" column=\"in\"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues>", "<NormDiscrete field=\"f\" value=\"yes\"/>"},
          {"<Con from=\"3\" weight=\"0.75\"/>", ""}, {"<Con from=\"3\" weight=\"-0.25\"/>", ""}},
         "ok"},
        {"a category named by two NormDiscrete inputs of one group",
         {{"field=\"c\" value=\"C\"", "field=\"c\" value=\"A\""}},
         "E260203(value;A;NormDiscrete)"},
        // A value map of a field that is no two-category flag is computed as an expression of the
        // input's own (NeuralInputFormsTest.cpp scores them).
        {"MapValues on a field that is not a flag", {{"<Extension name=\"x-measure\" value=\"flag\"/>", ""}}, "ok"},
        {"MapValues on a three-category field", {{"<FieldColumnPair field=\"f\"", "<FieldColumnPair field=\"c\""}}, "ok"},
        {"MapValues without its table", {{"<InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable>", ""}}, "E260114(InlineTable)"},
        {"MapValues without a field pair", {{"<FieldColumnPair field=\"f\" column=\"in\"/>", "<Pair field=\"f\"/>"}}, "E260178(Pair;FieldColumnPair;MapValues)"},
        {"a table row without out", {{"<out>1</out>", ""}}, "E260115(out;row)"},
        {"a table row with an empty out", {{"<out>1</out>", "<out></out>"}}, "E260283(out)"},
        {"a table value the field lacks", {{"<in>yes</in>", "<in>maybe</in>"}}, "E260127(maybe;f)"},
        {"a derived input without expression", {{"<DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"c\" value=\"A\"/></DerivedField>", "<DerivedField/>"}}, "E260283(DerivedField)"},
        {"a layer without activation anywhere", {{"activationFunction=\"logistic\" normalizationMethod", "normalizationMethod"}}, "code 4: Activation function is required!!!"},
        {"an activation outside the table", {{"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"Logistic\">"}}, "E260179(Logistic;activationFunction;NeuralLayer;an activation function of PMML 4.1)"},
        {"an activation of a later version", {{"activationFunction=\"logistic\" normalizationMethod", "activationFunction=\"rectifier\" normalizationMethod"}}, "E260179(rectifier;activationFunction;NeuralNetwork;an activation function of PMML 4.1 ('rectifier' is of PMML 4.3))"},
        {"a connection without weight", {{"<Con from=\"0\" weight=\"1.5\"/>", "<Con from=\"0\"/>"}}, "E260120(weight;Con)"},
        {"a bias that is no number", {{"bias=\"0.1\"", "bias=\"small\""}}, "E260151(small;double)"},
        {"a unit count that is no integer", {{"numberOfNeurons=\"2\"", "numberOfNeurons=\"two\""}}, "E260151(two;integer)"},
        {"a negative unit count", {{"numberOfNeurons=\"2\"", "numberOfNeurons=\"-1\""}}, "E260183(-1;numberOfNeurons)"},
        {"a unit count above the neurons read", {{"numberOfNeurons=\"2\"", "numberOfNeurons=\"5\""}}, "ok"},
        {"output categories on another field", {{"<NormDiscrete field=\"t\" value=\"P\"/>", "<NormDiscrete field=\"c\" value=\"A\"/>"}}, "E260273(c;t)"},
        {"output categories on two fields", {{"<NormDiscrete field=\"t\" value=\"Q\"/>", "<NormDiscrete field=\"c\" value=\"A\"/>"}}, "E260273(t;c)"},
        {"an output category the target lacks", {{"<NormDiscrete field=\"t\" value=\"R\"/>", "<NormDiscrete field=\"t\" value=\"S\"/>"}}, "E260127(S;t)"},
        {"one output category of three", {{"<NeuralOutput outputNeuron=\"8\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"Q\"/></DerivedField></NeuralOutput>", ""}, {twoOutputs, ""}}, "E260260(3;t;1;NormDiscrete)"},
        {"two output categories of three", {{"<NeuralOutput outputNeuron=\"8\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"Q\"/></DerivedField></NeuralOutput>", ""}}, "ok"},
        {"a continuous input without normalisation",
         {{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" usageType=\"supplementary\"/><MiningField name=\"z\"/>"}},
         "E260123(NormContinuous;x;NeuralInputs)"},
        {"PMML 2.1 with an unreadable transformation dictionary", {{"version=\"4.1\"", "version=\"2.1\""}, {"</DataDictionary>", "</DataDictionary><TransformationDictionary/>"}}, "ok"},
        {"a transformation dictionary that references an undeclared field is refused", {{"</DataDictionary>", "</DataDictionary><TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\"><FieldRef field=\"nowhere\"/></DerivedField></TransformationDictionary>"}}, "E260125(nowhere;DataDictionary;TransformationDictionary)"},
        {"a derived field named like a data field", {{"</DataDictionary>", "</DataDictionary><TransformationDictionary><DerivedField name=\"x\" optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"z\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"1\"/></NormContinuous></DerivedField></TransformationDictionary>"}}, "E260202(x;DataDictionary)"},
    };
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(ReadOutcome(EdgeVariant(c.edits)), c.expected) << c.name;
    }
}

// Attributes count only when the document has no extension for the map. A missing size and a Y
// size of 0 lead to the same error, while 3.5 is refused as no integer instead of being cut to 3.
TEST_F(TranslatorEdgeCases, KohonenMapSizes) {
    // The X name has the x- prefix and the Y name below has none, so the accepted row covers both
    // spellings.
    const std::string x8 = "<Extension name=\"x-kohonenXDimension\" value=\"8\"/>";
    const std::string y6 = "<Extension name=\"kohonenYDimension\" value=\"6\"/>";
    // A valid size of 2 by 1, as the second row shows; the refusal in the third row therefore
    // comes from the unrelated extension alone.
    const std::string attributes = " x-kohonenXDimension=\"2\" x-kohonenYDimension=\"1\"";
    // The number passed last is the count of connections: 2 units times 5 input units need 10, and
    // 9 is one short. The size is not compared with the units: 8 by 6 makes 48 places for 2 units
    // and is accepted.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"extensions give the size", neuraltest::KohonenVariant(x8 + y6, "", 10), "ok"},
        {"attributes are read when there is no extension", neuraltest::KohonenVariant("", attributes, 10), "ok"},
        {"attributes are not read beside an unrelated extension", neuraltest::KohonenVariant("<Extension name=\"other\" value=\"1\"/>", attributes, 10),
         "E260188(x-kohonenXDimension;x-kohonenYDimension;Kohonen)"},
        {"no size at all", neuraltest::KohonenVariant("", "", 10), "E260188(x-kohonenXDimension;x-kohonenYDimension;Kohonen)"},
        {"a Y size of 0", neuraltest::KohonenVariant(x8 + "<Extension name=\"kohonenYDimension\" value=\"0\"/>", "", 10),
         "E260188(x-kohonenXDimension;x-kohonenYDimension;Kohonen)"},
        {"a size that is no integer", neuraltest::KohonenVariant("<Extension name=\"kohonenXDimension\" value=\"3.5\"/>" + y6, "", 10),
         "E260151(3.5;integer)"},
        {"connections short of units times input units", neuraltest::KohonenVariant(x8 + y6, "", 9), "E260164(Con;weight)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOutcome(c.text), c.expected) << c.name;
}

TEST_F(TranslatorEdgeCases, InputUnitsBeyondTheActivationVector) {
    // All five input units under one NeuralInput, and three output units: four positions.
    std::string text = neuraltest::kEdgeBase;
    // The opening tag of input 0 stays and then encloses the five derived fields. If a tag were
    // not found, replace would throw std::out_of_range at npos, so a changed base document does
    // not pass unnoticed.
    for (const char* id : {"1", "2", "3", "4"}) {
        const std::string open = std::string("<NeuralInput id=\"") + id + "\">";
        text.replace(text.find(open), open.size(), "");
    }
    // Each search starts at the front and meets the first pair of closing tags not yet shortened,
    // so four are shortened and the fifth still closes input 0. The 29 is the length of the two
    // tags, 15 plus 14 characters.
    for (int k = 0; k < 4; ++k) text.replace(text.find("</DerivedField></NeuralInput>"), 29, "</DerivedField>");
    // The range ends just before the output layer's opening tag, so the hidden layer goes with its
    // closing tag. With its two neurons left in, there would be 6 positions, enough for the five
    // input units.
    const size_t from = text.find("<NeuralLayer numberOfNeurons=\"2\">");
    const size_t to = text.find("<NeuralLayer activationFunction=\"identity\">");
    text.replace(from, to - from, "");
    // The output neurons still name the deleted neurons 5 and 6 as sources, which would be refused
    // for another reason, so they are pointed at input 0. The inner loop ends because the new
    // text, also 8 characters long, contains neither searched text.
    for (const char* old : {"from=\"5\"", "from=\"6\""}) {
        for (size_t at = text.find(old); at != std::string::npos; at = text.find(old)) text.replace(at, 8, "from=\"0\"");
    }
    // Units are counted per derived field, 5, but positions per NeuralInput and neuron, 1 + 3 = 4;
    // the fifth unit would have no place.
    EXPECT_EQ(ReadOutcome(text), "E260251(5;NeuralInput;NeuralInputs;4;Neuron;NeuralNetwork)");
}

}  // namespace translator_edge_case_test
