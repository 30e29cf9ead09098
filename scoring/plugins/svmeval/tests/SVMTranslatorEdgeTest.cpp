// The translator on small documents: the refusals with their exact messages, and what the
// accepted variants read.
#include "SvmTestSupport.h"

#include "ArmedElementVisitCounter.h"
#include "ScopedLocale.h"
#include "ThrownMessage.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/TransformationDictionary.h"
#include "svmeval/SVMConst.h"

#include <cmath>
#include <functional>

namespace svm_translator_edge_test {


using namespace svmtest;
using Machine = SVMModelData::ST_SUPPORTVECTORMACHINE;

// Reduces a document to one string, so the table below can compare acceptances and refusals alike.
// A null model is turned into a throw here; without that line, a build that gave back nothing and
// raised nothing would count as "ok".
std::string Outcome(const SmallDocument& doc) {
    return thrown::Outcome([&] {
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        if (!model) throw VlmException(nullptr);
    });
}

// A sparse array of the three inputs.
std::string Instance(const std::string& id, const std::string& array) {
    // Puts both arguments into the markup as they are, without escaping. The second need not be a
    // sparse array: the table also passes a dense Array and a lone Extension to provoke refusals.
    return "<VectorInstance id=\"" + id + "\">" + array + "</VectorInstance>";
}



// One row of the refusal table: a single departure from the small document and the outcome it must
// lead to.
struct EdgeCase {
    const char* name;
    // Edits the document in place before its text is made. It is a std::function because some rows
    // capture the local helper replace by reference, so a row must not outlive the test body that
    // declares it.
    std::function<void(SmallDocument&)> change;
    // Either "ok" or the error code followed by its parameters in parentheses, separated by
    // semicolons. The comparison is exact, so a changed parameter or a changed order of parameters
    // fails the row.
    const char* expected;
};

class SVMTranslatorEdge : public SvmPluginTest {};

// Each row starts from an accepted document and makes one change, so the message can be traced to
// that change. When the translator gains a new refusal, add a row here with its full message.
TEST_F(SVMTranslatorEdge, RefusalsCarryTheirMessages) {
    // Edits only the first occurrence. The assertion inside the lambda leaves just the lambda:
    // when the text is not found, the failure is recorded, the document stays as it was and the
    // table carries on.
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The first row changes nothing and must give "ok". It is the control for the rows after it:
    // if the small document itself were refused, their messages would prove little.
    const EdgeCase cases[] = {
        {"the small document", [](SmallDocument&) {}, "ok"},
        {"isScorable FALSE", [](SmallDocument& d) { d.modelAttributes += " isScorable=\"FALSE\""; },
         "E260281(isScorable;PMML)"},
        {"isScorable 0", [](SmallDocument& d) { d.modelAttributes += " isScorable=\"0\""; }, "ok"},
        {"no functionName", [](SmallDocument& d) { d.modelAttributes = ""; },
         "E260120(functionName;SupportVectorMachineModel)"},
        {"functionName clustering", [](SmallDocument& d) { d.modelAttributes = "functionName=\"clustering\""; },
         "E260153(clustering;functionName;SupportVectorMachineModel)"},
        {"no machine", [](SmallDocument& d) { d.machines = ""; },
         "E260115(SupportVectorMachine;SupportVectorMachineModel)"},
        {"no kernel", [](SmallDocument& d) { d.kernel = ""; }, "E260115(LinearKernelType;SupportVectorMachineModel)"},
        {"no VectorDictionary", [](SmallDocument& d) { d.withVectorDictionary = false; },
         "E260115(VectorDictionary;SupportVectorMachineModel)"},
        {"no VectorInstance: the support vector names none", [](SmallDocument& d) { d.instances = ""; },
         "E260153(v1;vectorId;SupportVector)"},
        {"a support vector naming no instance",
         [&](SmallDocument& d) { replace(d.machines, "vectorId=\"v1\"", "vectorId=\"zz99\""); },
         "E260153(zz99;vectorId;SupportVector)"},
        {"an instance renamed", [](SmallDocument& d) { d.instances = Instance("zz99", "<REAL-SparseArray/>"); },
         "E260153(v1;vectorId;SupportVector)"},
        {"an id given twice", [](SmallDocument& d) { d.instances += Instance("v1", "<REAL-SparseArray n=\"3\"/>"); },
         "E260203(id;v1;VectorDictionary)"},
        {"a dense vector",
         [](SmallDocument& d) { d.instances = Instance("v1", "<Array n=\"3\" type=\"real\">1 2 3</Array>"); },
         "E260302(Array;SupportVectorMachineModel)"},
        {"an instance without its vector",
         [](SmallDocument& d) { d.instances = Instance("v1", "<Extension name=\"a\"/>"); },
         "E260115(REAL-SparseArray;VectorInstance)"},
        {"no SupportVector: the coefficient is dropped", [](SmallDocument& d) {
             // The SupportVectors element is present but empty, while Coefficients still holds one
             // value. That is accepted, unlike the later row that takes the SupportVectors element
             // away altogether and is refused.
             d.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\"><SupportVectors/>"
                          "<Coefficients><Coefficient value=\"1\"/></Coefficients></SupportVectorMachine>";
         },
         "ok"},
        {"missing-value replacement not a number",
         [&](SmallDocument& d) {
             // The replacement value has a decimal comma. It must be refused as a whole, not read
             // as 1 with the rest ignored.
             replace(d.miningSchema, "<MiningField name=\"x2\"/>",
                     "<MiningField name=\"x2\" missingValueReplacement=\"1,5\"/>");
         },
         "E260151(1,5;double)"},
        {"no VectorFields", [](SmallDocument& d) { d.withVectorFields = false; },
         "E260115(VectorFields;VectorDictionary)"},
        {"FieldRef without field", [](SmallDocument& d) { d.vectorFields += "<FieldRef/>"; }, "E260221(VectorFields)"},
        {"FieldRef naming no field", [](SmallDocument& d) { d.vectorFields += "<FieldRef field=\"nope\"/>"; },
         "E260125(nope;DataDictionary;TransformationDictionary)"},
        {"FieldRef to a dropped derived field",
         [](SmallDocument& d) {
             // The derived field d refers to a field that exists nowhere. Declaring it is only
             // half of the case; the vector field added next is what refers to d.
             d.transformations = "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" "
                                 "dataType=\"double\"><FieldRef field=\"missing\"/></DerivedField>"
                                 "</TransformationDictionary>";
             // The expected message names "missing", the field at the root of the trouble, and not
             // d, although d is what the vector fields refer to.
             d.vectorFields += "<FieldRef field=\"d\"/>";
         },
         "E260125(missing;DataDictionary;TransformationDictionary)"},
        {"VectorInstance without id", [](SmallDocument& d) { d.instances += "<VectorInstance/>"; },
         "E260120(id;VectorInstance)"},
        {"no entries", [](SmallDocument& d) { d.instances = Instance("v1", "<REAL-SparseArray><Indices>1</Indices></REAL-SparseArray>"); },
         "E260115(Entries;REAL-SparseArray)"},
        {"two indices, one entry",
         [](SmallDocument& d) {
             // The numbers of indices and entries must agree. The message carries both counts,
             // here 2 indices against 1 entry, each followed by the element it was taken from and
             // the array.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>1 3</Indices><REAL-Entries>0.5</REAL-Entries>"
                                          "</REAL-SparseArray>");
         },
         "E260251(2;Indices;REAL-SparseArray;1;REAL-Entries;REAL-SparseArray)"},
        {"entry not a number",
         [](SmallDocument& d) {
             // The counts agree here, one index and one entry, so the row gets past the length
             // check and reaches the conversion of the entry to a double.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>1</Indices><REAL-Entries>abc</REAL-Entries>"
                                          "</REAL-SparseArray>");
         },
         "E260151(abc;double)"},
        {"index not an integer",
         [](SmallDocument& d) {
             // An index must be a whole number: 1.5 is refused and not cut down to 1. The values
             // stand in Entries here instead of REAL-Entries, and the complaint is about the
             // index, so that element name is accepted as well.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>1.5</Indices><Entries>2</Entries>"
                                          "</REAL-SparseArray>");
         },
         "E260151(1.5;integer)"},
        {"repeated index",
         [](SmallDocument& d) {
             // The two 2s are not neighbours, so comparing adjacent indices in document order
             // would miss the repetition. The parameter is the repeated index itself.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>2 1 2</Indices><REAL-Entries>1 2 3"
                                          "</REAL-Entries></REAL-SparseArray>");
         },
         "E260153(2;Indices;REAL-SparseArray)"},
        {"index 0",
         [](SmallDocument& d) {
             // Indices count from 1 in the document, which makes 0 the first value below the
             // range.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>0</Indices><REAL-Entries>1</REAL-Entries>"
                                          "</REAL-SparseArray>");
         },
         "E260153(0;Indices;REAL-SparseArray)"},
        {"index above the fields",
         [](SmallDocument& d) {
             // With three vector fields, 4 is the first index above the range. The array states no
             // n, so the limit has to come from the number of fields.
             d.instances = Instance("v1", "<REAL-SparseArray><Indices>4</Indices><REAL-Entries>1</REAL-Entries>"
                                          "</REAL-SparseArray>");
         },
         "E260153(4;Indices;REAL-SparseArray)"},
        {"n above the fields", [](SmallDocument& d) { d.instances = Instance("v1", "<REAL-SparseArray n=\"4\"/>"); },
         "E260153(4;n;REAL-SparseArray)"},
        {"n of two billion",
         [](SmallDocument& d) { d.instances = Instance("v1", "<REAL-SparseArray n=\"2000000000\"/>"); },
         "E260153(2000000000;n;REAL-SparseArray)"},
        {"n negative", [](SmallDocument& d) { d.instances = Instance("v1", "<REAL-SparseArray n=\"-1\"/>"); },
         "E260153(-1;n;REAL-SparseArray)"},
        {"no SupportVectors",
         [&](SmallDocument& d) {
             // The searched text must match the small document's machine character for character,
             // including the order of its two support vectors. If that default changes, this row
             // fails in replace and not in the translator.
             replace(d.machines, "<SupportVectors><SupportVector vectorId=\"v1\"/><SupportVector vectorId=\"v2\"/>"
                                 "</SupportVectors>", "");
         },
         "E260115(SupportVectors;SupportVectorMachine)"},
        {"no Coefficients",
         [](SmallDocument& d) {
             // The machine is written out anew, with one support vector and no Coefficients
             // element. A missing element is refused, whereas a Coefficient without a value,
             // tested further down, is read as 0.
             d.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\"><SupportVectors>"
                          "<SupportVector vectorId=\"v1\"/></SupportVectors></SupportVectorMachine>";
         },
         "E260115(Coefficients;SupportVectorMachine)"},
        {"SupportVector without vectorId",
         [&](SmallDocument& d) { replace(d.machines, "<SupportVector vectorId=\"v2\"/>", "<SupportVector/>"); },
         "E260120(vectorId;SupportVector)"},
        {"binary machine without targetCategory",
         [&](SmallDocument& d) { replace(d.machines, "targetCategory=\"b\" ", ""); },
         "E260120(targetCategory;SupportVectorMachine)"},
        {"binary machine without alternateTargetCategory",
         [&](SmallDocument& d) { replace(d.machines, " alternateTargetCategory=\"a\"", ""); },
         "E260120(alternateTargetCategory;SupportVectorMachine)"},
        {"targetCategory naming no category",
         [&](SmallDocument& d) { replace(d.machines, "targetCategory=\"b\" ", "targetCategory=\"c\" "); },
         "E260127(c;y)"},
        {"numeric category 1.0 names the value 1",
         [](SmallDocument& d) {
             // The target is an integer field with the values 0 and 1, so categories are matched
             // as numbers: the machine's "1.0" finds the value "1", although the two texts differ.
             d.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/>"
                        "<Value value=\"1\"/></DataField>";
             d.machines = BiasMachine("targetCategory=\"1.0\" alternateTargetCategory=\"0\"", "1");
         },
         "ok"},
        {"numeric category not a number",
         [](SmallDocument& d) {
             // The same integer target, but "one" cannot be read as a number. The refusal has the
             // same code as a category the target does not list, such as c in the row above these.
             d.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/>"
                        "<Value value=\"1\"/></DataField>";
             d.machines = BiasMachine("targetCategory=\"one\" alternateTargetCategory=\"0\"", "1");
         },
         "E260127(one;y)"},
        {"three categories, one against one, two machines",
         [](SmallDocument& d) {
             // One against one needs a machine for each pair of categories: three categories make
             // 3 * 2 / 2 = 3 pairs. Only b-a and c-a are given, so the document is refused.
             d.target = kThreeCategories;
             d.modelAttributes += " classificationMethod=\"OneAgainstOne\"";
             d.machines = BiasMachine("targetCategory=\"b\" alternateTargetCategory=\"a\"", "1") +
                          BiasMachine("targetCategory=\"c\" alternateTargetCategory=\"a\"", "1");
         },
         "E260221(Targets)"},
        {"three categories, one against all, two machines",
         [](SmallDocument& d) {
             // The same three categories and again two machines, but these name only a
             // targetCategory and the model states no classificationMethod. Here the two machines
             // are enough, and the lack of an alternate category is no error.
             d.target = kThreeCategories;
             d.machines = BiasMachine("targetCategory=\"b\"", "1") + BiasMachine("targetCategory=\"c\"", "1");
         },
         "ok"},
        {"regression with two machines",
         [](SmallDocument& d) {
             // A regression has one machine. The second one is refused with the same message that
             // a wrong number of machines gets in a classification.
             d.target = "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>";
             d.modelAttributes = "functionName=\"regression\"";
             d.machines = BiasMachine("", "1") + BiasMachine("", "2");
         },
         "E260221(Targets)"},
        {"no target", [&](SmallDocument& d) { replace(d.miningSchema, " usageType=\"predicted\"", ""); },
         "E260221(Targets)"},
    };
    for (const EdgeCase& c : cases) {
        // A new document for every row keeps the changes from piling up.
        SmallDocument doc;
        c.change(doc);
        // A failing row is reported under its name and the loop goes on, so one run shows all the
        // rows that differ.
        EXPECT_EQ(Outcome(doc), c.expected) << c.name;
    }
}

// Checks the form in which sparse arrays are stored: indices count from 0 and ascend, and the
// values move along with their indices.
TEST_F(SVMTranslatorEdge, SparseArraysAreSortedAndFilled) {
    SmallDocument doc;
    // The index 3 belongs to 5 and the index 1 to 7, so sorting must swap both lists together:
    // indices {0, 2} with values {7, 5}. Sorting the indices alone would leave 5 at the first
    // input.
    doc.instances = Instance("v1", "<REAL-SparseArray n=\"3\"><Indices>3 1</Indices><REAL-Entries>5 7"
                                   "</REAL-Entries></REAL-SparseArray>") +
                    Instance("v2", "<REAL-SparseArray n=\"3\"/>") +
                    Instance("v3", "<REAL-SparseArray><Indices>\n2\t3 </Indices><Entries> -1e-3\n 4 </Entries>"
                                   "</REAL-SparseArray>") +
                    Instance("zero", "<REAL-SparseArray/>");
    // The default machine names v1 and v2, so both must be among the instances. No machine uses v3
    // and zero, yet they are kept and can be looked up by id.
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    const SVMModelData* data = model->GetSupportVectorMachineModel();
    const AkSVM_700::SVMDataCase* v1 = data->GetVectorInstance("v1");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->indices, (std::vector<int>{0, 2}));
    EXPECT_EQ(v1->values, (std::vector<double>{7.0, 5.0}));
    ASSERT_NE(data->GetVectorInstance("v2"), nullptr);
    // An array with n but no entries is filled up: n = 3 gives three stored zeros at the indices 0
    // to 2.
    EXPECT_EQ(data->GetVectorInstance("v2")->indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(data->GetVectorInstance("v2")->values, (std::vector<double>{0.0, 0.0, 0.0}));
    // Line breaks, tabs and spaces all separate items, and blanks at either end add none. The
    // indices 2 and 3 become 1 and 2.
    EXPECT_EQ(data->GetVectorInstance("v3")->indices, (std::vector<int>{1, 2}));
    EXPECT_EQ(data->GetVectorInstance("v3")->values, (std::vector<double>{-1e-3, 4.0}));
    // A sparse array without entries or size is the zero vector.
    ASSERT_NE(data->GetVectorInstance("zero"), nullptr);
    // Without n there is nothing to fill up, so the lists stay empty, in contrast to v2 with its
    // three explicit zeros.
    EXPECT_TRUE(data->GetVectorInstance("zero")->indices.empty());
}

// German number formatting uses a decimal comma. A conversion that follows the process locale
// would stop at the point and read 0.5 as 0, so these values show whether reading depends on the
// locale.
TEST_F(SVMTranslatorEdge, ArraysReadTheSameUnderADecimalCommaLocale) {
    SmallDocument doc;
    doc.instances = Instance("v1", "<REAL-SparseArray n=\"3\"><Indices>1 2</Indices><REAL-Entries>0.5 1.25e1"
                                   "</REAL-Entries></REAL-SparseArray>") +
                    Instance("v2", "<REAL-SparseArray><Indices>3</Indices><REAL-Entries>-0.75</REAL-Entries>"
                                   "</REAL-SparseArray>");
    // Fractions are placed in the attributes as well as in the arrays, since threshold,
    // absoluteValue and the coefficient values have to be converted too.
    doc.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\" threshold=\"0.25\">"
                   "<SupportVectors><SupportVector vectorId=\"v1\"/><SupportVector vectorId=\"v2\"/></SupportVectors>"
                   "<Coefficients absoluteValue=\"0.5\"><Coefficient value=\"0.5\"/><Coefficient value=\"-1.5\"/>"
                   "</Coefficients></SupportVectorMachine>";
    // This must come before the model is built, because the conversions under test happen during
    // the build. The object lives to the end of the test, so scoring runs under the same locale.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "the de_DE.UTF-8 locale is installed by scripts/setup-deps.sh";
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    const SVMModelData* data = model->GetSupportVectorMachineModel();
    // 1.25e1 must give 12.5, which covers the exponent form along with the decimal point.
    EXPECT_EQ(data->GetVectorInstance("v1")->values, (std::vector<double>{0.5, 12.5}));
    EXPECT_EQ(data->GetVectorInstance("v2")->values, (std::vector<double>{-0.75}));
    const Machine& m = *data->GetSupportVectorMachines()[0];
    EXPECT_EQ(m.coefficients, (std::vector<double>{0.5, -1.5}));
    EXPECT_EQ(m.absoluteValue, 0.5);
    EXPECT_EQ(m.threshold, 0.25);
    // f = 0.5 + 0.5·(0.5·2 + 12.5·1) - 1.5·(-0.75·4) = 11.75.
    ScoreResult* result = nullptr;
    // The inputs are x1 = 2, x2 = 1 and x3 = 4, the factors in the sum above.
    const std::unique_ptr<CaseRecord> record = Inputs(2.0, 1.0, 4.0);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // Exact comparison works because 0.5, 6.75 and 4.5 and their sums have exact binary forms. The
    // threshold of 0.25 is not part of the decision value, or the result would not be 11.75.
    EXPECT_EQ(model->GetDecisionValues()[0], 11.75);
    delete result;
}

// A sparse array without entries is the zero vector, which a radial kernel does not make 0:
// K(0, x) = exp(-gamma |x|^2). Dropping it would leave the machine another decision value.
TEST_F(SVMTranslatorEdge, AZeroSupportVectorTakesPartInARadialMachine) {
    SmallDocument doc;
    doc.kernel = "<RadialBasisKernelType gamma=\"0.5\"/>";
    // v1 is the point (1, 0, 0), while the second instance has neither entries nor n and is stored
    // with empty lists. The scoring must still treat it as a point with three coordinates.
    doc.instances = Instance("v1", "<REAL-SparseArray n=\"3\"><Indices>1</Indices><REAL-Entries>1</REAL-Entries>"
                                   "</REAL-SparseArray>") +
                    Instance("zero", "<REAL-SparseArray/>");
    // The zero vector carries the coefficient 2, so it adds 2 exp(-10.5), about 5.5e-5. That is
    // far above the tolerance of 1e-15 below, so losing the vector, or pairing the coefficients
    // the wrong way round, would show.
    doc.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\">"
                   "<SupportVectors><SupportVector vectorId=\"v1\"/><SupportVector vectorId=\"zero\"/></SupportVectors>"
                   "<Coefficients absoluteValue=\"0.5\"><Coefficient value=\"1\"/><Coefficient value=\"2\"/>"
                   "</Coefficients></SupportVectorMachine>";
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    const std::unique_ptr<CaseRecord> record = Inputs(2.0, 1.0, 4.0);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // |x - v1|^2 = 1 + 1 + 16 = 18 and |x|^2 = 4 + 1 + 16 = 21:
    // f = 0.5 + 1 exp(-0.5 * 18) + 2 exp(-0.5 * 21).
    EXPECT_NEAR(model->GetDecisionValues()[0], 0.5 + std::exp(-9.0) + 2.0 * std::exp(-10.5), 1e-15);
    delete result;
}

TEST_F(SVMTranslatorEdge, MachinesKernelsAndExtensionsAsRead) {
    SmallDocument doc;
    // The threshold is set on the model and not on the machine. The machine is expected to take it
    // over, which the check of m.threshold shows.
    doc.modelAttributes += " threshold=\"0.5\"";
    // The degree has a fraction on purpose and is cut to 2, not rounded to 3. The missing coef0
    // must be read as 1.
    doc.kernel = "<PolynomialKernelType gamma=\"2\" degree=\"2.7\"/>";
    // A coefficient without a value is 0.
    doc.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\">"
                   "<Extension extender=\"another\"/><Extension extender=\"" +
                   std::string(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                   "\"><ResponseCategory Response=\"a\" NonResponse=\"b\"/><ProbabilityParameter paramA=\"1\" "
                   "paramB=\"0\"/></Extension><SupportVectors><SupportVector vectorId=\"v1\"/>"
                   "<SupportVector vectorId=\"v2\"/></SupportVectors>"
                   "<Coefficients><Coefficient value=\"2\"/><Coefficient/></Coefficients>"
                   "</SupportVectorMachine>";
    std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
    ASSERT_TRUE(model);
    const SVMModelData* data = model->GetSupportVectorMachineModel();
    const Machine& m = *data->GetSupportVectorMachines()[0];
    // The second coefficient keeps its place as 0, so coefficients and support vectors stay
    // aligned by position.
    EXPECT_EQ(m.coefficients, (std::vector<double>{2.0, 0.0}));
    ASSERT_EQ(m.supportVectors.size(), 2u);
    // This compares addresses: the machine points at the instance held under that id and has no
    // copy of its own.
    EXPECT_EQ(m.supportVectors[1], data->GetVectorInstance("v2"));
    EXPECT_EQ(m.threshold, 0.5);
    EXPECT_EQ(m.absoluteValue, 0.0);
    // Neither extension is taken up, although the second one has the known extender and a
    // ProbabilityParameter: the pointer stays null and the model does not count as one with the
    // extension.
    EXPECT_EQ(m.extension, nullptr);
    EXPECT_FALSE(data->IsVORNExtension());
    EXPECT_EQ(data->GetSVMKernelType(), SVMConst::KFT_POLYNOMIAL);
    EXPECT_EQ(data->GetSVMKernelTypeGamma(), 2.0);
    EXPECT_EQ(data->GetSVMKernelTypeCoef0(), 1.0);
    // The kernel is handed out through a base class pointer, so the cast also checks that a
    // polynomial kernel was built; any other kind would give null.
    auto* polynomial = dynamic_cast<const AkSVM_700::SVMKFPolynomial*>(model->GetKernelFunction());
    ASSERT_NE(polynomial, nullptr);
    EXPECT_EQ(polynomial->GetDegree(), 2);

    // The sigmoid kernel has the same default for coef0 as the polynomial one. The second text
    // begins with a blank because it is appended directly after the gamma attribute.
    for (const char* coef0 : {"", " coef0=\"-1\""}) {
        SmallDocument sigmoid;
        sigmoid.kernel = std::string("<SigmoidKernelType gamma=\"0.5\"") + coef0 + "/>";
        std::unique_ptr<SVMModel> s = BuildModel(sigmoid.Text());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetSupportVectorMachineModel()->GetSVMKernelTypeCoef0(), *coef0 == '\0' ? 1.0 : -1.0);
    }
}

// The same TransformationDictionary is written under two versions. Under 2.1 the document is still
// accepted, but its derived fields are passed over and the model has no dictionary; under 4.1 it
// has one.
TEST_F(SVMTranslatorEdge, DerivedFieldsOnlyFromVersion3And4) {
    for (const char* version : {"2.1", "4.1"}) {
        SmallDocument doc;
        doc.version = version;
        doc.transformations = "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" "
                              "dataType=\"double\"><FieldRef field=\"x1\"/></DerivedField></TransformationDictionary>";
        std::unique_ptr<SVMModel> model = BuildModel(doc.Text());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetTransformationDictionary() != nullptr, std::string(version) == "4.1") << version;
    }
}


// The small document with n vector instances, each the support vector of the one machine with
// the coefficient k of instance k.
SmallDocument ManySupportVectors(int n) {
    SmallDocument doc;
    // The default instances have to go first, since an id given twice is refused and the loop
    // hands out v1 and v2 again.
    doc.instances.clear();
    std::string vectors, coefficients;
    for (int k = 1; k <= n; ++k) {
        const std::string id = "v" + std::to_string(k);
        // The index runs through 2, 3, 1, 2 and so on for k = 1, 2, 3, 4, so it stays within the
        // three fields for every k.
        doc.instances += "<VectorInstance id=\"" + id + "\"><REAL-SparseArray n=\"3\"><Indices>" +
                         std::to_string(1 + k % 3) + "</Indices><REAL-Entries>1</REAL-Entries></REAL-SparseArray>"
                         "</VectorInstance>";
        vectors += "<SupportVector vectorId=\"" + id + "\"/>";
        // The coefficient equals the number in the id, so a shift between the list of vectors and
        // the list of coefficients can be seen from the values.
        coefficients += "<Coefficient value=\"" + std::to_string(k) + "\"/>";
    }
    doc.machines = "<SupportVectorMachine targetCategory=\"b\" alternateTargetCategory=\"a\"><SupportVectors>" +
                   vectors + "</SupportVectors><Coefficients absoluteValue=\"1\">" + coefficients +
                   "</Coefficients></SupportVectorMachine>";
    return doc;
}

// Every instance, support vector and coefficient is read in order, and four times the vectors
// make about four times the element visits; reading each list's length for each of its items (a
// walk of the dictionary or the machine each time) made it sixteen.
TEST_F(SVMTranslatorEdge, ManySupportVectorsAreReadInOneWalk) {
    const std::string small = ManySupportVectors(400).Text();
    const std::string large = ManySupportVectors(1600).Text();
    std::unique_ptr<SVMModel> model = BuildModel(large);
    ASSERT_TRUE(model);
    const SVMModelData* data = model->GetSupportVectorMachineModel();
    const Machine& m = *data->GetSupportVectorMachines()[0];
    ASSERT_EQ(m.coefficients.size(), 1600u);
    EXPECT_EQ(m.coefficients.back(), 1600.0);
    // Equal pointers alone would also pass if both were null, which is why the lookup is checked
    // for null right after this.
    EXPECT_EQ(m.supportVectors.back(), data->GetVectorInstance("v1600"));
    ASSERT_NE(data->GetVectorInstance("v1600"), nullptr);
    model.reset();
    // The model is built and dropped inside the counted call. What matters is the number of
    // visits, not the time, so the result does not depend on the speed of the machine.
    const long long a = ElementVisitCounting::VisitsOf([&] { BuildModel(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { BuildModel(large); });
    // If nothing were counted, both numbers would be 0 and the comparison below would hold without
    // having tested anything.
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    // Linear reading gives about 4a and quadratic reading about 16a. The limit of 5a leaves room
    // for fixed costs and still fails well before quadratic growth.
    EXPECT_LE(b, 5 * a) << a << " visits for 400 vectors, " << b << " for 1,600";
}

}  // namespace svm_translator_edge_test
