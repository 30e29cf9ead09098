// Documents in the forms the reader accepts beyond the reference fits (MapValues tables with a
// default and a missing-value number, replacement texts, numeric categories, inputs referenced by
// FieldRef through a TransformationDictionary, both dictionaries at once), each scored as the
// neural plug-in scores the same network through the model factory; then the refusals of those
// readers, each with its code and message arguments at a recording formatter.
#include "EdgeForms.h"
#include "RestoredNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace document_forms_test {

using namespace edgeforms;
using neuralscorertest::Restored;
using neuralscorertest::Table;

// Plain rows, an x outside the normalisation range, then a missing x, c and f, a text that is no
// category of f and one that is no category of c.
const char* const kRows = "x,c,f\n4,A,no\n9.5,B,yes\n0,C,no\n12,B,yes\n,A,no\n7,,yes\n2,C,\n3,A,maybe\n6,Z,no\n";
const char* const kNumericRows = "x,c,f\n4,1,no\n9.5,2,yes\n0,3,no\n7,,yes\n6,4,no\n";

class DocumentForms : public neuraltest::PluginFolderTest {};

// The base network with logistic output units and the output layer's own attributes.
std::string LogisticOutputs(const std::string& layerAttributes) {
    return EdgeVariant({{"<NeuralLayer activationFunction=\"identity\">",
                         "<NeuralLayer activationFunction=\"logistic\"" + layerAttributes + ">"}});
}

// The hidden layer with its own tanh units, the output layer without an activation of its own.
std::string OwnHiddenActivation() {
    return EdgeVariant({{"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"tanh\">"},
                        {"<NeuralLayer activationFunction=\"identity\">", "<NeuralLayer>"}});
}

// The base network with its outputs listed R, Q, P: each category still reads its own neuron.
std::string ReorderedOutputs() {
    auto output = [](const char* neuron, const char* category) {
        return std::string("<NeuralOutput outputNeuron=\"") + neuron +
               "\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"" + category +
               "\"/></DerivedField></NeuralOutput>";
    };
    return EdgeVariant({{output("7", "P"), "@P@"}, {output("9", "R"), output("7", "P")}, {"@P@", output("9", "R")}});
}

// x normalised by a second input too, the hidden units' x weights split between the two: the
// base network's scores.
std::string TwiceNormalised() {
    return EdgeVariant(
        {{"<MiningField name=\"f\"/>", "<MiningField name=\"f\"/><MiningField name=\"z\"/>"},
         {"</NeuralInputs>", "<NeuralInput id=\"10\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"x\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous></DerivedField></NeuralInput></NeuralInputs>"},
         {"<Con from=\"0\" weight=\"1.5\"/>", "<Con from=\"0\" weight=\"1\"/><Con from=\"10\" weight=\"0.5\"/>"},
         {"<Con from=\"0\" weight=\"-2\"/>", "<Con from=\"0\" weight=\"-1.25\"/><Con from=\"10\" weight=\"-0.75\"/>"}});
}

// FieldRef inputs and outputs over both dictionaries, one input reading an indicator of the
// transformation dictionary (cX, the same indicator as the local cC): both dictionaries' fields
// stay in scope once the local transformations are read.
std::string InputOfEachDictionary() {
    return EdgeVariant({{"</TransformationDictionary>",
                         Derived("cX", R"(<NormDiscrete field="c" value="C"/>)") + "</TransformationDictionary>"},
                        {R"(<FieldRef field="cC"/>)", R"(<FieldRef field="cX"/>)"}},
                       FieldRefs(true));
}

TEST_F(DocumentForms, ScoreAsThePluginScoresTheSameNetwork) {
    const std::string swapped = EdgeVariant({{"<in>no</in><out>0</out>", "<in>no</in><out>1</out>"},
                                             {"<in>yes</in><out>1</out>", "<in>yes</in><out>0</out>"}});
    // Numeric categories written with a trailing zero or with more than six digits.
    const std::string otherDigits =
        EdgeVariant({{R"(<Value value="2"/><Value value="3"/>)", R"(<Value value="2.50"/><Value value="1234567"/>)"},
                     {R"(field="c" value="2")", R"(field="c" value="2.50")"},
                     {R"(field="c" value="3")", R"(field="c" value="1234567")"}},
                    NumericCategories());
    struct Case {
        const char* what;
        std::string document, pluginDocument;
        const char* rows;
        int scored; // the rows that score (the others fail in both)
    };
    const Case cases[] = {
        {"MapValues table", kEdgeBase, kEdgeBase, kRows, 4},
        {"MapValues table coding yes as 0", swapped, swapped, kRows, 4},
        {"replacements, default and missing number", Replacements(), Replacements(), kRows, 8},
        {"numeric categories", NumericCategories(), NumericCategories(), kNumericRows, 4},
        {"numeric categories of other digits", otherDigits, otherDigits, "x,c,f\n4,1,no\n9.5,2.5,yes\n0,1234567,no\n", 3},
        // The plug-in scores the same network written with NormDiscrete inputs.
        {"FieldRef inputs through the transformation dictionary", FieldRefs(false), WithoutFlag(), kRows, 6},
        {"FieldRef inputs and outputs over both dictionaries", FieldRefs(true), WithoutFlag(), kRows, 6},
        {"an input of each dictionary", InputOfEachDictionary(), WithoutFlag(), kRows, 6},
        {"FieldRef inputs beside a MapValues table", FieldRefsBesideTable(), kEdgeBase, kRows, 4},
        // The output layer's own normalisation over the network's, and outputs bound to their
        // neurons by outputNeuron, each as the plug-in reads the same document.
        {"a simplemax of logistic output units", LogisticOutputs(" normalizationMethod=\"simplemax\""),
         LogisticOutputs(" normalizationMethod=\"simplemax\""), kRows, 4},
        {"a softmax of logistic output units", LogisticOutputs(""), LogisticOutputs(""), kRows, 4},
        {"outputs listed in another order than their neurons", ReorderedOutputs(), kEdgeBase, kRows, 4},
        {"a hidden layer's own activation, the output layer the network's", OwnHiddenActivation(), OwnHiddenActivation(), kRows, 4},
        // The plug-in scores the base network, whose x has one input.
        {"a field normalised by two inputs", TwiceNormalised(), kEdgeBase, kRows, 4},
    };
    for (const Case& t : cases) {
        const quotedcsv::CsvTable table = Table(t.rows);
        std::vector<const quotedcsv::CsvRow*> rows;
        for (const quotedcsv::CsvRow& row : table.rows) rows.push_back(&row);
        int scored = 0;
        neuralscorertest::ExpectPluginAgreement(t.what, t.document, t.pluginDocument, {"P", "Q", "R"}, table, rows,
                                                false, &scored);
        EXPECT_EQ(scored, t.scored) << t.what;
    }
}

// The flag input of a MapValues table takes the table's code for each category, and 0.5 when a
// missing-value number or a default stands for the value: checked through the hidden layer of
// the base network (h5 = 0.1 + 1.5 x/10 + the c weight - f, h6 = -0.2 - 2 x/10 + ... + 0.5 f).
TEST(DocumentReading, FlagCodesByHand) {
    Restored r(Replacements());
    ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
    auto logistic = [](double z) { return 1.0 / (1.0 + std::exp(-z)); };
    const struct {
        const char* f;
        double unit;
    } cases[] = {{"no", 0.0}, {"yes", 1.0}, {"", 0.5}, {"maybe", 0.5}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.f);
        AkCommon_820::ValueRecord in, out;
        in.Add("x", AkCommon_820::Value(4.0));
        in.Add("c", AkCommon_820::Value("A"));
        in.Add("f", *t.f == '\0' ? AkCommon_820::Value() : AkCommon_820::Value(t.f));
        r.scorer->Scorable(out);
        ASSERT_TRUE(r.scorer->Score(in, out).IsOK());
        const double h5 = logistic(0.1 + 1.5 * 0.4 - 0.5 - t.unit);
        const double h6 = logistic(-0.2 - 2.0 * 0.4 + 0.5 + 0.5 * t.unit);
        const double o[3] = {0.3 + h5 - h6, -0.5 * h5 + 2.0 * h6, -0.1 + 0.2 * h5 + 0.1 * h6};
        const double sum = std::exp(o[0]) + std::exp(o[1]) + std::exp(o[2]);
        AkCommon_820::Value members = out.Get("probcategory");
        EXPECT_NEAR(members["P"].GetReal(), std::exp(o[0]) / sum, 1e-15);
        EXPECT_NEAR(members["R"].GetReal(), std::exp(o[2]) / sum, 1e-15);
    }
}

TEST(DocumentReading, Refusals) {
    const std::string table = R"(<InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable>)";
    auto flag = [](const std::string& mapValues) { return EdgeVariant({{kFlagMapValues, mapValues}}); };
    const std::string pair = R"(<FieldColumnPair field="f" column="in"/>)";
    const std::string open = R"(<MapValues outputColumn="out">)";
    const std::string extra = FieldRefInput("x9", "cA");
    struct Case {
        std::string what, document;
        long code;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"MapValues without child", flag(R"(<MapValues outputColumn="out"/>)"), 260072, {"MapValues"}},
        {"MapValues without pair", flag(open + table + "</MapValues>"), 260036, {"FieldColumnPair", "MapValues"}},
        {"MapValues of an unknown field", flag(open + R"(<FieldColumnPair field="q" column="in"/>)" + table + "</MapValues>"),
         260037, {"q", "DataDictionary", "TransformationDictionary"}},
        {"MapValues without table", flag(open + pair + "</MapValues>"), 260036, {"InlineTable", "MapValues"}},
        {"table without rows", flag(open + pair + "<InlineTable/></MapValues>"), 260036, {"row", "InlineTable"}},
        {"row without in", flag(open + pair + "<InlineTable><row><out>0</out></row></InlineTable></MapValues>"), 260036,
         {"in", "row"}},
        {"in not a category", flag(open + pair + "<InlineTable><row><in>nope</in><out>0</out></row></InlineTable></MapValues>"),
         260052, {"nope", "f"}},
        {"row without out", flag(open + pair + "<InlineTable><row><in>no</in></row></InlineTable></MapValues>"), 260036,
         {"out", "row"}},
        {"empty out", flag(open + pair + "<InlineTable><row><in>no</in><out/></row></InlineTable></MapValues>"), 260072,
         {"out"}},
        {"flag table of one row", flag(open + pair + "<InlineTable><row><in>no</in><out>0</out></row></InlineTable></MapValues>"),
         260071, {"f"}},
        {"reference to an unknown derived field", EdgeVariant({{R"(<FieldRef field="cB"/>)", R"(<FieldRef field="cZ"/>)"}}, FieldRefs(false)),
         260058, {"cZ"}},
        {"derived field over an unknown field", EdgeVariant({{R"(<NormDiscrete field="c" value="B"/>)", R"(<NormDiscrete field="q" value="B"/>)"}}, FieldRefs(false)),
         260037, {"q", "DataDictionary", "TransformationDictionary"}},
        {"derived field of no category", EdgeVariant({{R"(<NormDiscrete field="c" value="B"/>)", R"(<NormDiscrete field="c" value="Z"/>)"}}, FieldRefs(false)),
         260052, {"Z", "c"}},
        // The recording formatter takes three texts: "NormDiscrete" is the fourth.
        {"more references than categories", FieldRefs(false, extra), 260057, {"3", "c", "4"}},
        {"output reference to an unknown derived field", EdgeVariant({{R"(<FieldRef field="tR"/>)", R"(<FieldRef field="tS"/>)"}}, FieldRefs(true)),
         260058, {"tS"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Restored r(t.document);
        EXPECT_EQ(r.scorer, nullptr);
        EXPECT_EQ(r.status.GetErrorCode(), t.code);
        ASSERT_EQ(r.formater.fIds, std::vector<int>{static_cast<int>(t.code)});
        EXPECT_EQ(r.formater.fParams[0], t.arguments);
    }
    // A value map of a field that is no flag is an expression of the input's own: declined
    // without a message, for the scoring core to compute.
    Restored map(flag(open + R"(<FieldColumnPair field="c" column="in"/>)" + table + "</MapValues>"));
    EXPECT_EQ(map.scorer, nullptr);
    EXPECT_EQ(map.status.GetErrorCode(), 260022);
    EXPECT_TRUE(map.formater.fIds.empty());
}

// A number the table's texts do not hold ends the reading with 260003 and no scorer.
TEST(DocumentReading, TextsThatAreNoNumbers) {
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"out not an integer", EdgeVariant({{"<out>1</out>", "<out>one</out>"}})},
        {"default not a number", EdgeVariant({{R"(<MapValues outputColumn="out">)", R"(<MapValues outputColumn="out" defaultValue="high">)"}})},
        {"missing number not a number", EdgeVariant({{R"(<MapValues outputColumn="out">)", R"(<MapValues outputColumn="out" mapMissingTo="low">)"}})},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Restored r(t.document);
        EXPECT_EQ(r.scorer, nullptr);
        EXPECT_EQ(r.status.GetErrorCode(), 260003);
    }
}

// A continuous value that is no finite number is missing: the replacement text stands for it,
// and the record scores as one whose x is the replacement.
TEST(DocumentReading, NonFiniteValuesAreMissing) {
    Restored r(Replacements());
    ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
    auto score = [&r](double x) {
        AkCommon_820::ValueRecord in, out;
        in.Add("x", AkCommon_820::Value(x));
        in.Add("c", AkCommon_820::Value("B"));
        in.Add("f", AkCommon_820::Value("yes"));
        r.scorer->Scorable(out);
        EXPECT_TRUE(r.scorer->Score(in, out).IsOK()) << x;
        return out.Get("probcategory")["P"].GetReal();
    };
    const double replaced = score(5.0);
    for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(score(x), replaced) << x;
    // Without a replacement the record fails as one without x does.
    Restored bare(kEdgeBase);
    ASSERT_NE(bare.scorer, nullptr);
    AkCommon_820::ValueRecord in, out;
    in.Add("x", AkCommon_820::Value(std::nan("")));
    in.Add("c", AkCommon_820::Value("B"));
    in.Add("f", AkCommon_820::Value("yes"));
    bare.scorer->Scorable(out);
    EXPECT_TRUE(bare.scorer->Score(in, out).IsError());
}

}  // namespace document_forms_test
