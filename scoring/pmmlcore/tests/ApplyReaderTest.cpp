// The Apply reader of the translator base: small TransformationDictionary documents over a
// small DataDictionary, read into function trees (compared as one-line dumps of every node) or
// refused with their exact message; trees read and then evaluated on a record; the nesting
// limit that keeps a hostile document from exhausting the stack.
#include "SmallStack.h"
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/FunctionTree.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXPlatformInit.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace apply_reader_test {

using namespace AkVelmoraScore_820;
XERCES_CPP_NAMESPACE_USE

// Numeric x, y, z (x with the missing value -99), string s and a date field d.
const std::string kDataFields =
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"><Value value=\"-99\" property=\"missing\"/>"
    "</DataField>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/></DataField>"
    "<DataField name=\"d\" optype=\"continuous\" dataType=\"date\"/>";

// The TransformationDictionary element is written even when derivedFields is empty, as the tests
// that call the translator directly need only the data dictionary from it.
std::string Document(const std::string& derivedFields, const std::string& dataFields = kDataFields) {
    return "<PMML version=\"4.2\"><DataDictionary>" + dataFields + "</DataDictionary><TransformationDictionary>" +
           derivedFields + "</TransformationDictionary></PMML>";
}

// The declared type matters to the outcome: "value" over the string field s is accepted in a
// string field and refused with E260215(s;A) in the double field A.
std::string Field(const std::string& name, const std::string& expression, const std::string& type = "double") {
    const char* optype = type == "string" ? "categorical" : "continuous";
    return "<DerivedField name=\"" + name + "\" optype=\"" + optype + "\" dataType=\"" + type + "\">" + expression +
           "</DerivedField>";
}

// The attributes follow the closing quote of the function name directly, so a caller starts them
// with a space, as in " mapMissingTo=\"3\"". Nothing is escaped here, so the pieces must already
// be valid XML.
std::string Apply(const std::string& function, const std::string& arguments = "", const std::string& attributes = "") {
    return "<Apply function=\"" + function + "\"" + attributes + ">" + arguments + "</Apply>";
}

// A mapMissingTo given here belongs to the field leaf and is recorded in fieldrefMapMissingTo,
// apart from the mapMissingTo of an Apply.
std::string Ref(const std::string& name, const std::string& attributes = "") {
    return "<FieldRef field=\"" + name + "\"" + attributes + "/>";
}

// Without a type the attribute is left out, and the reader then takes the text as a double: "1"
// becomes c1, while "1a" is refused with E260151(1a;double).
std::string Const(const std::string& text, const std::string& type = "") {
    return "<Constant" + (type.empty() ? std::string() : " dataType=\"" + type + "\"") + ">" + text + "</Constant>";
}

// The reader looks for arrays inside an Extension element and refuses an Extension that has none.
// An n attribute must agree with the numbers present: n="3" over "1 2" gives E260241(3;n;2).
std::string Array(const std::string& numbers, const std::string& attributes = "") {
    return "<Extension><Array type=\"real\"" + attributes + ">" + numbers + "</Array></Extension>";
}

// abs nested depth times around the field x: the top Apply is level 1.
std::string NestedAbs(int depth) {
    std::string text;
    // One level takes 22 characters to open and 8 to close, so 40 per level leaves room for the
    // inner FieldRef once there are a few levels, and the text grows without reallocation.
    text.reserve(static_cast<size_t>(depth) * 40);
    // Depth 2 gives abs(abs(x)), which reads back as 0:#5(1:#5(2:x)).
    for (int i = 0; i < depth; ++i) text += "<Apply function=\"abs\">";
    text += Ref("x");
    for (int i = 0; i < depth; ++i) text += "</Apply>";
    return text;
}

std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "null";
    std::ostringstream out;
    // The quotes keep the string '7' apart from the number 7, and the T below marks a date-time.
    // The dumps rely on this to show the type a missing replacement was converted to: mm='7' for
    // the string field s, mm=5 for the numeric x.
    if (value->GetType() == ScoreValue::STRING) {
        out << "'" << value->GetString() << "'";
    } else {
        if (value->GetType() == ScoreValue::DATE_TIME) out << "T";
        out << value->GetDouble();
    }
    return out.str();
}

// One node and its subtree: "<id>:" then, for an Apply node, "#<code>", the invalid-value
// treatment when given, the missing replacement, the arrays and the children in parentheses;
// for a field leaf its name and missing replacement; for a constant leaf "c" and the value.
// Anything recorded where the node kind has no use for it is flagged with "!".
void DumpNode(const FunctionTree& node, std::ostream& out) {
    const ApplyNodeStats& s = *node.GetNodeStats();
    out << s.nodeId << ":";
    // Reading must leave variable null and varIndex at -1. A node where either is set prints a
    // flag that no expected dump contains, so the comparison fails.
    if (s.variable != nullptr || s.varIndex != -1) out << "!cached";
    // The node kind is taken from GetAllowsChildren and not from the number of children, so an
    // Apply without arguments still prints its code and empty parentheses, as in 0:#21() for sum.
    if (node.GetAllowsChildren()) {
        out << "#" << s.function;
        // The treatment prints as its enumerator's number: returnInvalid is 0, asIs 1 and
        // asMissing 2. The attribute is matched by exact case, so "AsIs" counts as not given and
        // prints nothing.
        if (s.invalidTreatment != ApplyNodeStats::IVT_NOT_GIVEN) out << " ivt" << s.invalidTreatment;
        if (s.mapMissingTo != nullptr) out << " mm=" << ValueText(s.mapMissingTo);
        // Each array gets its own brackets, so [1 2][3 4] is two arrays of two and cannot be
        // mistaken for one array of four.
        for (const std::vector<double>& array : s.arrays) {
            out << "[";
            for (size_t i = 0; i < array.size(); ++i) out << (i > 0 ? " " : "") << array[i];
            out << "]";
        }
        // These members belong to leaves. Finding one set on an Apply node means the reader stored
        // a child's data one level too high.
        if (s.constNode || !s.parameterName.empty() || s.value != nullptr || s.fieldrefMapMissingTo != nullptr) {
            out << "!leafdata";
        }
        out << "(";
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (i > 0) out << ",";
            // The child's parent pointer is compared with the node that lists it, so a child that
            // was appended without a correct link back changes the dump.
            if (node.GetChildAt(i)->GetParent() != &node) out << "!parent";
            // The recursion is as deep as the tree, which the reader limits to kMaxApplyDepth
            // levels of Apply.
            DumpNode(*node.GetChildAt(i), out);
        }
        out << ")";
        return;
    }
    // A leaf has no function code, arrays, treatment or Apply replacement. A field's replacement
    // that landed in mapMissingTo instead of fieldrefMapMissingTo shows up here.
    if (s.function != TransformFunctionCodes::TF_NONE || !s.arrays.empty() || s.mapMissingTo != nullptr ||
        s.invalidTreatment != ApplyNodeStats::IVT_NOT_GIVEN) {
        out << "!applydata";
    }
    // A constant carries a value and no field name, a field leaf the reverse, and each branch
    // flags what belongs to the other.
    if (s.constNode) {
        out << "c" << ValueText(s.value);
        if (!s.parameterName.empty() || s.fieldrefMapMissingTo != nullptr) out << "!fielddata";
    } else {
        out << s.parameterName;
        if (s.fieldrefMapMissingTo != nullptr) out << " mm=" << ValueText(s.fieldrefMapMissingTo);
        if (s.value != nullptr) out << "!value";
    }
}

// The data dictionary and the transformation dictionary of a parsed document.
struct Dictionaries {
    // Members are destroyed in reverse order, so the derived dictionary, which was read against
    // this one, goes first.
    std::unique_ptr<ScoreDictionary> data;
    std::unique_ptr<TransformationDictionary> derived;
};

Dictionaries ReadDocument(PMMLTranslator& translator, ParsedDocument& doc) {
    Dictionaries read;
    // The data dictionary has to come first because field references are resolved against it. It
    // is already held by its unique_ptr when the second step runs, so a refusal there does not
    // leak it. The second result may be null, and callers test for that.
    read.data.reset(translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    read.derived.reset(translator.HandleTransformationDictionary(
        BaseTranslator::GetChildByTag(doc.Root(), "TransformationDictionary"), read.data.get()));
    return read;
}

// The trees of the Apply fields in document order, separated by " | ", or the message.
std::string ReadTrees(PMMLTranslator& translator, ParsedDocument& doc) {
    std::string trees;
    // Outcome gives "ok" when the lambda finishes and otherwise the message of what it threw. The
    // return inside leaves only the lambda, so a document without a derived dictionary gives an
    // empty string and no message.
    const std::string outcome = thrown::Outcome([&] {
        Dictionaries read = ReadDocument(translator, doc);
        if (read.derived == nullptr) return;
        for (const std::string& name : read.derived->GetDerivedVarNames()) {
            const auto* field = dynamic_cast<const TransformVar*>(read.derived->GetVar(name));
            // A derived field without a function tree prints nothing. With A a plain reference to
            // x and B the abs of A, the result is just B's tree, 0:#5(1:A).
            if (field == nullptr || field->GetRoot() == nullptr) continue;
            std::ostringstream out;
            DumpNode(*field->GetRoot(), out);
            trees += (trees.empty() ? "" : " | ") + out.str();
        }
    });
    return outcome == "ok" ? trees : outcome;
}

std::string Read(PMMLTranslator& translator, const std::string& derivedFields) {
    // The parsed document must stay alive while the trees are read and dumped; what is returned is
    // plain text that no longer refers to it.
    ParsedDocument doc(Document(derivedFields));
    return ReadTrees(translator, doc);
}

// A translator with the parser platform it needs for its whole life (its transcoder too):
// declared first, the platform goes last.
struct Reader {
    AkXML_820::AkXPlatformInit platform;
    PMMLTranslator translator{"UTF-8"};
};

std::string Read(const std::string& derivedFields) {
    // A new translator for each call keeps the cases independent: neither a filled function table
    // nor the effects of an earlier refusal carry over. Tests that want to see such effects use
    // the overload that takes a translator.
    Reader reader;
    return Read(reader.translator, derivedFields);
}

TEST(ApplyReader, DocumentsReadIntoTreesOrRefused) {
    // Refusals are compared as the code with its parameters in parentheses. E260245 names a
    // function and an argument of the wrong kind, where constants appear as Constant_D_,
    // Constant_S_ or Constant_T_ for double, string and date. E260243 names a parent function and
    // a nested function whose result it does not take. E260173 gives the number of arguments
    // required, so "+" with one argument reports 2 and outlierHandle with five reports 6.
    struct Case {
        const char* what;
        // Holds DerivedField elements only; Read wraps them in a document with the default data
        // fields, so x, y, z, s and d can be used in every case.
        std::string fields;
        std::string expected;
    };
    // The first case shows the numbering: in A the Apply is 0, x is 1 and the constant 2; B goes
    // on with abs as 3, minus as 4, y as 5 and z as 6. A node is thus numbered before its
    // children, and the count runs on across fields. The number after "#" is the function's value
    // in TransformFunctionCodes, so renumbering that enum changes these texts.
    const Case cases[] = {
        // ---- node identifiers, argument order, what each node records
        {"one counter, preorder, across fields",
         Field("A", Apply("+", Ref("x") + Const("1"))) +
             Field("B", Apply("abs", Apply("-", Ref("y") + Ref("z")))),
         "0:#0(1:x,2:c1) | 3:#5(4:#1(5:y,6:z))"},
        {"constant first keeps its place", Field("A", Apply("-", Const("1") + Ref("x"))), "0:#1(1:c1,2:x)"},
        {"string constant", Field("A", Apply("concat", Ref("s") + Const("b c", "string")), "string"),
         "0:#56(1:s,2:c'b c')"},
        {"field missing replacement in the field's own type",
         Field("A", Apply("+", Ref("x", " mapMissingTo=\"5\"") + Apply("length", Ref("s", " mapMissingTo=\"7\"")))),
         "0:#0(1:x mm=5,2:#60(3:s mm='7'))"},
        {"empty field missing replacement is none", Field("A", Apply("abs", Ref("x", " mapMissingTo=\"\""))),
         "0:#5(1:x)"},
        {"invalid-value treatments",
         Field("A", Apply("abs", Ref("x"), " invalidValueTreatment=\"returnInvalid\"")) +
             Field("B", Apply("abs", Ref("x"), " invalidValueTreatment=\"asIs\"")) +
             Field("C", Apply("abs", Ref("x"), " invalidValueTreatment=\"asMissing\"")) +
             Field("D", Apply("abs", Ref("x"), " invalidValueTreatment=\"AsIs\"")),
         "0:#5 ivt0(1:x) | 2:#5 ivt1(3:x) | 4:#5 ivt2(5:x) | 6:#5(7:x)"},
        {"missing replacement in the derived field's type, nested too",
         Field("A", Apply("+", Apply("abs", Ref("x"), " mapMissingTo=\"3\"") + Ref("y"), " mapMissingTo=\"-1\"")) +
             Field("B", Apply("uppercase", Apply("lowercase", Ref("s"), " mapMissingTo=\"7\"")), "string"),
         "0:#0 mm=-1(1:#5 mm=3(2:x),3:y) | 4:#54(5:#53 mm='7'(6:s))"},
        {"nested missing replacement that is no number", Field("A", Apply("abs", Apply("abs", Ref("x"), " mapMissingTo=\"abc\""))),
         "E260151(abc;double)"},
        {"arrays of isIn, other elements ignored",
         Field("A", Apply("isIn", Ref("x") + "<Foo/>" + Array("1 2.5\n3"))), "0:#48[1 2.5 3](1:x)"},
        {"array count checked", Field("A", Apply("isIn", Ref("x") + Array("1 2", " n=\"3\""))), "E260241(3;n;2)"},
        {"extension without an array", Field("A", Apply("isIn", Ref("x") + "<Extension name=\"e\"/>")),
         "E260114(Array, x-BasisRow,X-BasisRow)"},
        {"reference to an earlier derived field", Field("A", Ref("x")) + Field("B", Apply("abs", Ref("A"))),
         "0:#5(1:A)"},
        {"field missing replacement that is no number", Field("A", Apply("abs", Ref("x", " mapMissingTo=\"n/a\""))),
         "E260151(n/a;double)"},
        // ---- the attribute and the elements of an Apply
        {"function required", Field("A", "<Apply>" + Ref("x") + "</Apply>"), "E260120(function;Apply)"},
        {"function names are exact", Field("A", Apply("Abs", Ref("x"))), "E260303(Abs;function)"},
        {"unknown field", Field("A", Apply("abs", Ref("q"))), "E260125(q;DataDictionary;TransformationDictionary)"},
        {"later derived field", Field("A", Apply("abs", Ref("B"))) + Field("B", Ref("x")),
         "E260125(B;DataDictionary;TransformationDictionary)"},
        {"empty constant", Field("A", Apply("abs", "<Constant/>")), "E260114(Constant)"},
        {"numeric constant that is no number", Field("A", Apply("abs", Const("1a"))), "E260151(1a;double)"},
        // ---- outlier handling: a string constant is a treatment number
        {"outlier treatments",
         Field("A", Apply("outlierHandle", Ref("x") + Const("asExtremeValues", "string") + Const("asMissingValues", "string") +
                                              Const("asIs", "string") + Const("1") + Const("2"))),
         "0:#67(1:x,2:c2,3:c1,4:c0,5:c1,6:c2)"},
        {"unknown outlier treatment", Field("A", Apply("outlierHandle", Ref("x") + Const("asExtreme", "string"))),
         "E260303(asExtreme;string)"},
        {"outlierHandle needs six", Field("A", Apply("outlierHandle", Ref("x") + Ref("y") + Ref("z") + Ref("x") + Ref("y"))),
         "E260173(6)"},
        // ---- the categorical imputation
        {"imputation with two fields and two equal arrays",
         Field("A", Apply("imputeCatFieldMissingAgainstConTarget", Ref("x") + Ref("y") + Array("1 2") + Array("3 4"))),
         "0:#68[1 2][3 4](1:x,2:y)"},
        {"imputation arrays of unequal length",
         Field("A", Apply("imputeCatFieldMissingAgainstConTarget", Ref("x") + Ref("y") + Array("1 2 3") + Array("1 2 3 4"))),
         "E260221(imputeCatFieldMissingAgainstConTarget)"},
        {"imputation with one field",
         Field("A", Apply("imputeCatFieldMissingAgainstConTarget", Ref("x") + Const("1") + Array("1") + Array("2"))),
         "E260221(imputeCatFieldMissingAgainstConTarget)"},
        {"imputation with one array", Field("A", Apply("imputeCatFieldMissingAgainstConTarget", Ref("x") + Ref("y") + Array("1"))),
         "E260221(imputeCatFieldMissingAgainstConTarget)"},
        // ---- argument counts
        {"plus with one argument", Field("A", Apply("+", Ref("x"))), "E260173(2)"},
        {"year-from-date with two", Field("A", Apply("year-from-date", Ref("d") + Ref("d"))), "E260173(1)"},
        {"cdf.normal needs three", Field("A", Apply("cdf.normal", Ref("x") + Ref("y"))), "E260173(3)"},
        {"sum of nothing", Field("A", Apply("sum")), "0:#21()"},
        {"floor is not counted", Field("A", Apply("floor", Ref("x") + Ref("y") + Ref("z"))), "0:#13(1:x,2:y,3:z)"},
        {"date difference kinds not checked", Field("A", Apply("date_days_difference", Ref("s") + Const("1"))),
         "0:#30(1:s,2:c1)"},
        // ---- argument kinds
        {"concat over a numeric field", Field("A", Apply("concat", Ref("s") + Ref("x")), "string"), "E260245(concat;x)"},
        {"concat over uppercase", Field("A", Apply("concat", Apply("uppercase", Ref("s"))), "string"),
         "0:#56(1:#54(2:s))"},
        {"substr string then number", Field("A", Apply("substr", Ref("s") + Const("2")), "string"), "0:#59(1:s,2:c2)"},
        {"substr number first", Field("A", Apply("substr", Const("2") + Ref("s")), "string"),
         "E260245(substr;Constant_D_)"},
        {"substr string constant second", Field("A", Apply("substr", Ref("s") + Const("2", "string")), "string"),
         "E260245(substr;Constant_S_)"},
        {"abs over a date-time constant", Field("A", Apply("abs", Const("3", "date"))), "E260245(abs;Constant_T_)"},
        {"abs over a string field", Field("A", Apply("abs", Ref("s"))), "E260245(abs;s)"},
        {"abs over a string derived field", Field("A", Ref("s"), "string") + Field("B", Apply("abs", Ref("A"))),
         "E260245(abs;A)"},
        {"abs over a date field", Field("A", Apply("abs", Ref("d"))), "E260245(abs;d)"},
        {"lowercase over a number", Field("A", Apply("lowercase", Const("1")), "string"),
         "E260245(lowercase;Constant_D_)"},
        // ---- nested functions
        {"abs over concat", Field("A", Apply("abs", Apply("concat", Ref("s")))), "E260243(abs;concat)"},
        {"plus over a logic function and a field", Field("A", Apply("+", Apply("greaterOrEqual", Ref("x") + Ref("y")) + Ref("x"))),
         "0:#0(1:#47(2:x,3:y),4:x)"},
        {"plus over if", Field("A", Apply("+", Apply("if", Ref("x") + Ref("y") + Ref("z")) + Const("1"))),
         "0:#0(1:#61(2:x,3:y,4:z),5:c1)"},
        {"plus over length", Field("A", Apply("+", Apply("length", Ref("s")) + Const("1"))), "0:#0(1:#60(2:s),3:c1)"},
        {"uppercase over abs", Field("A", Apply("uppercase", Apply("abs", Ref("x"))), "string"),
         "E260243(uppercase;abs)"},
        {"length over length", Field("A", Apply("+", Apply("length", Apply("length", Ref("s"))) + Const("1"))),
         "E260243(length;length)"},
        {"substr takes a string function second", Field("A", Apply("substr", Ref("s") + Apply("lowercase", Ref("s"))), "string"),
         "0:#59(1:s,2:#53(3:s))"},
        {"substr refuses a number function second", Field("A", Apply("substr", Ref("s") + Apply("abs", Ref("x"))), "string"),
         "E260243(substr;abs)"},
        {"children are checked before their parent",
         Field("A", Apply("+", Apply("abs", Apply("concat", Ref("s"))))), "E260243(abs;concat)"},
        // ---- functions that take a field reference only
        {"sysmis over a constant", Field("A", Apply("sysmis", Const("1"))), "E260174(FieldRef;Apply)"},
        {"sysmis over a string field", Field("A", Apply("sysmis", Ref("s"))), "E260245(sysmis;s)"},
        {"sysmis over a numeric field", Field("A", Apply("sysmis", Ref("x"))), "0:#64(1:x)"},
        {"value of a string field in a numeric field", Field("A", Apply("value", Ref("s"))), "E260215(s;A)"},
        {"value of a string field in a string field", Field("A", Apply("value", Ref("s")), "string"), "0:#62(1:s)"},
        {"recast over a nested Apply", Field("A", Apply("recast_to_scale", Apply("abs", Ref("x")))),
         "E260174(FieldRef;Apply)"},
        {"value without an argument", Field("A", Apply("value")), "E260173(1)"},
    };
    // The outlier cases depend on a conversion: string constants turn into the numbers 0 for asIs,
    // 1 for asMissingValues and 2 for asExtremeValues, so that sequence of three reads back as c2,
    // c1, c0 in the order given. A nested function is judged by its result and not by its
    // position, which is why substr takes lowercase as its second argument but refuses abs there.
    for (const Case& c : cases) {
        // EXPECT_EQ lets the remaining cases run after a mismatch, and the label tells which one
        // failed.
        EXPECT_EQ(Read(c.fields), c.expected) << c.what;
    }
}

// Without a transformation dictionary read first the function table is empty, and every
// function is refused.
TEST(ApplyReader, UnfilledFunctionTableRefusesEveryFunction) {
    // The derived field carries no dataType because it is never read as a field; only the Apply
    // inside it is handed to the translator.
    ParsedDocument doc(Document("<DerivedField name=\"A\" optype=\"continuous\">" + Apply("median", Ref("x")) +
                                "</DerivedField>"));
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    // The Apply is reached by walking down the elements, since reading the
    // TransformationDictionary in the usual way would fill the function table and defeat the test.
    DOMElement* apply = BaseTranslator::GetChildByTag(
        BaseTranslator::GetChildByTag(BaseTranslator::GetChildByTag(doc.Root(), "TransformationDictionary"),
                                      "DerivedField"),
        "Apply");
    // Stops the test here if the element was not found, instead of passing null on to HandleApply.
    ASSERT_NE(apply, nullptr);
    // With a null parent, the third argument, the returned tree belongs to the caller, hence the
    // delete. It is not reached when the call is refused as expected, but keeps the test free of
    // leaks if the call should succeed.
    EXPECT_EQ(thrown::Outcome([&] { delete translator.HandleApply(apply, nullptr, nullptr, data.get(), nullptr); }),
              "E260303(median;function)");
    // The name is refused before a node is numbered, so the counter has not moved.
    EXPECT_EQ(translator.GetNodeCounter(), 0);
}

// Read, then evaluated over records: the reader recorded what the evaluation needs.
TEST(ApplyReader, ReadTreesEvaluate) {
    ParsedDocument doc(Document(
        Field("plus", Apply("+", Ref("x", " mapMissingTo=\"10\"") + Const("1"))) +
        Field("minus", Apply("-", Const("1") + Ref("x"))) +
        Field("in", Apply("isIn", Ref("x") + Const("1") + Const("2") + Const("3"))) +
        Field("notIn", Apply("isNotIn", Ref("x") + Const("1") + Const("2") + Const("3"))) +
        Field("upper", Apply("concat", Apply("uppercase", Ref("s")) + Const("-z", "string")), "string") +
        Field("deep", NestedAbs(PMMLTranslator::kMaxApplyDepth))));
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    Dictionaries read = ReadDocument(translator, doc);
    ASSERT_NE(read.derived, nullptr);
    // Done once for a dictionary before its first GetValuesForDerivedVars; the stack test makes a
    // separate call for its copy.
    read.derived->SetUpDerivedCaseRecord();

    CaseRecord record;
    // These starting values fix the types of the two entries and are overwritten by each row
    // before anything is evaluated. The fields y, z and d are left out because none of the derived
    // fields here refers to them.
    record.Add("x", new NumericValue(0));
    record.Add("s", new StringValue(""));
    struct Row {
        double x;
        const char* s;
        double plus, minus, in, notIn;
        const char* upper;
        double deep;
    };
    // x = -99 is the field's missing value: the field node's replacement 10 stands in for it
    // in "plus" (and isIn tests 10); without a replacement "-" and abs give S.
    const double S = NumericValue::GetSysmisValue();
    // For x = 2, minus is 1 - 2 = -1, which would be 1 if the arguments were swapped; 2 is in the
    // list 1, 2, 3, so in is 1 and notIn 0. For x = 4.5 the membership results turn round. The
    // fractions used are exact in binary, so plain equality is enough. The empty s in the last row
    // shows that concat still adds "-z".
    const Row rows[] = {
        {2, "ab", 3, -1, 1, 0, "AB-z", 2},
        {4.5, "q", 5.5, -3.5, 0, 1, "Q-z", 4.5},
        {-99, "", 11, S, 0, 1, "-z", S},
    };
    for (const Row& row : rows) {
        // SetValue reports success, and a row that was not stored would be checked against the
        // values of the row before, so a failure ends the test.
        ASSERT_TRUE(record.SetValue("x", row.x));
        ASSERT_TRUE(record.SetValue("s", std::string(row.s)));
        const ScoreCaseRecord* derived = read.derived->GetValuesForDerivedVars(&record, read.data.get());
        ASSERT_NE(derived, nullptr);
        // Adds the row's x to the report of any expectation below that fails.
        SCOPED_TRACE(row.x);
        EXPECT_EQ(derived->Get("plus")->GetDouble(), row.plus);
        EXPECT_EQ(derived->Get("in")->GetDouble(), row.in);
        EXPECT_EQ(derived->Get("notIn")->GetDouble(), row.notIn);
        EXPECT_EQ(derived->Get("upper")->GetString(), row.upper);
        EXPECT_EQ(derived->Get("minus")->GetDouble(), row.minus);
        EXPECT_EQ(derived->Get("deep")->GetDouble(), row.deep);
    }
}

// The top Apply of a derived field is level 1: kMaxApplyDepth levels are read, one more is
// refused. A refusal from deep inside leaves the translator able to read the next document,
// the deepest one allowed included.
TEST(ApplyReader, NestingDeeperThanTheLimitIsRefused) {
    const int limit = PMMLTranslator::kMaxApplyDepth;
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    // One translator serves all the reads of this test, so each later result also shows that the
    // refusals before it left no level count or partial tree behind.
    EXPECT_EQ(Read(translator, Field("A", NestedAbs(limit + 1))), "E260221(Apply)");
    // As deep as the parser itself lets a text nest (it refuses more than 10,000 open elements,
    // and four enclose the Apply chain).
    EXPECT_EQ(Read(translator, Field("A", NestedAbs(9990))), "E260221(Apply)");

    // Deeper still, built in the DOM: 10,000 and 100,000 levels.
    for (int depth : {10000, 100000}) {
        // The parser would not accept a text this deep, so it gets a document whose field A is
        // empty, and the chain is added to the finished DOM afterwards.
        ParsedDocument doc(Document(Field("A", "")));
        DOMDocument* dom = doc.Get();
        DOMNode* at = BaseTranslator::GetChildByTag(
            BaseTranslator::GetChildByTag(doc.Root(), "TransformationDictionary"), "DerivedField");
        for (int i = 0; i < depth; ++i) {
            DOMElement* apply = dom->createElement(u"Apply");
            apply->setAttribute(u"function", u"abs");
            // Moving on to the element just appended makes the next Apply its child, which builds
            // a chain and not a row of siblings.
            at = at->appendChild(apply);
        }
        // The innermost Apply gets a valid argument, so the depth is the only thing wrong with the
        // document.
        DOMElement* ref = dom->createElement(u"FieldRef");
        ref->setAttribute(u"field", u"x");
        at->appendChild(ref);
        // The reader has to stop at the limit on its way down. If it followed the chain to its end
        // before refusing, 100,000 levels of recursion could exhaust the stack.
        EXPECT_EQ(ReadTrees(translator, doc), "E260221(Apply)") << depth;
    }

    // A nested chain, as read back: limit Apply nodes with identifiers 0 .. limit-1, then x.
    const std::string trees = Read(translator, Field("A", NestedAbs(limit)));
    std::string expected;
    // With a limit of 2 this would build 0:#5(1:#5( and the next line would complete it to
    // 0:#5(1:#5(2:x)).
    for (int i = 0; i < limit; ++i) expected += std::to_string(i) + ":#5(";
    expected += std::to_string(limit) + ":x" + std::string(static_cast<size_t>(limit), ')');
    EXPECT_EQ(trees, expected);
    // The identifiers start at 0 again although the translator has just numbered a full chain:
    // reading a new document restarts the counter.
    EXPECT_EQ(Read(translator, Field("A", Apply("+", Ref("x") + Const("1")))), "0:#0(1:x,2:c1)");
}

// A failure deep in a second field's tree discards the partly read trees of both fields; the
// sanitizers see any leak or second delete.
TEST(ApplyReader, FailureAfterNodesWereMadeDiscardsThem) {
    // The tree is abs(x) + (abs(y) - s). By the time the string field s is found, both abs nodes
    // are complete while the plus and the minus are still open, so finished and unfinished nodes
    // have to be discarded together. Arguments are checked from the inside out, which is why the
    // message names "-" and not "+".
    const std::string bad = Apply("+", Apply("abs", Ref("x")) + Apply("-", Apply("abs", Ref("y")) + Ref("s")));
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    // Field A has been read in full when B fails. Its tree is discarded too, and the result is the
    // message alone.
    EXPECT_EQ(Read(translator, Field("A", Apply("abs", Ref("x"))) + Field("B", bad)), "E260245(-;s)");
    EXPECT_EQ(Read(translator, Field("A", Apply("abs", Ref("x")))), "0:#5(1:x)");
}

// Read under a caller's own node (as a model's local transformations may be), a refused Apply
// is taken out of that node again with everything below it; a good one stays appended.
TEST(ApplyReader, RefusedApplyLeavesTheCallersParentAsItWas) {
    // Both fields start with abs(x), so in A the string field s is met only after nodes have been
    // made; B differs just in having the numeric y in its place.
    ParsedDocument doc(Document(Field("A", Apply("+", Apply("abs", Ref("x")) + Ref("s"))) +
                                Field("B", Apply("+", Apply("abs", Ref("x")) + Ref("y")))));
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    // HandleApply is called directly here, and without this step the function table would be empty
    // and both fields would be refused with E260303.
    translator.InitFunctionMap();
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    // The list is in document order, so item 0 is field A, the bad one, and item 1 is field B. The
    // count is asserted because both items are used below.
    DOMNodeList* applies = doc.Root()->getElementsByTagName(u"DerivedField");
    ASSERT_EQ(applies->getLength(), 2u);
    auto applyOf = [&](XMLSize_t i) { return BaseTranslator::GetChildByTag(applies->item(i), "Apply"); };

    FunctionTreeImp parent(true);
    // The lambda does not delete the result as the call with a null parent does: a node made under
    // a parent belongs to that parent.
    EXPECT_EQ(thrown::Outcome([&] { translator.HandleApply(applyOf(0), nullptr, &parent, data.get(), nullptr); }),
              "E260245(+;s)");
    EXPECT_EQ(parent.GetChildCount(), 0);
    // The returned node is the one now held by the parent, as the comparison below confirms, so it
    // is used here but not deleted.
    FunctionTree* node = translator.HandleApply(applyOf(1), nullptr, &parent, data.get(), nullptr);
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChildAt(0), node);
    std::ostringstream out;
    // The counter is neither set back by a refusal nor restarted between direct calls, so the good
    // tree is numbered from where the refused one stopped.
    DumpNode(*node, out);
    // The refused tree used identifiers 0 to 3.
    EXPECT_EQ(out.str(), "4:#0(5:#5(6:x),7:y)");
}

// The checks called directly, for what no document can reach: a field in neither dictionary
// (a FieldRef to one is refused before the checks), parents outside the numeric and string
// groups, and codes that are not checked at all.
TEST(ApplyReader, ChecksCalledDirectly) {
    using TF = TransformFunctionCodes;
    // Just the data dictionary of this document is used; the names and function codes under test
    // are passed straight to the checks.
    ParsedDocument doc(Document(""));
    Reader reader;
    PMMLTranslator& translator = reader.translator;
    // No TransformationDictionary is read in this test, so the function table has to be filled by
    // hand.
    translator.InitFunctionMap();
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    const ScoreDictionary* dd = data.get();

    struct Case {
        const char* what;
        // Wrapping each call in a function delays it until Outcome runs it. Called while the array
        // is being built, the first refusal would throw out of the test. The lambdas capture by
        // reference, so the translator and the dictionary must outlive the loop below.
        std::function<void()> check;
        const char* expected;
    };
    // The first flag of VerifyOneElem asks for a numeric argument and the second marks the name as
    // a constant's. A field found in no dictionary counts as numeric, so abs takes it and concat
    // refuses it. "Constant_" lacks the letter that gives the type, as D does in Constant_D_, and
    // is therefore not numeric. VerifyParentAndChildFunction takes the parent first, and "if" is
    // accepted as a child although it takes nothing as a parent.
    const Case cases[] = {
        {"unknown field is numeric",
         [&] { translator.VerifyOneElem(TF::TF_ABS, true, false, "nowhere", dd, nullptr); }, "ok"},
        {"unknown field is no string",
         [&] { translator.VerifyOneElem(TF::TF_CONCAT, false, false, "nowhere", dd, nullptr); },
         "E260245(concat;nowhere)"},
        {"string field", [&] { translator.VerifyOneElem(TF::TF_CONCAT, false, false, "s", dd, nullptr); }, "ok"},
        {"constant name too short to be numeric",
         [&] { translator.VerifyOneElem(TF::TF_ABS, true, true, "Constant_", dd, nullptr); },
         "E260245(abs;Constant_)"},
        {"if as a parent takes nothing",
         [&] { translator.VerifyParentAndChildFunction(TF::TF_IF, TF::TF_PLUS); }, "E260243(if;+)"},
        {"a logic parent takes nothing",
         [&] { translator.VerifyParentAndChildFunction(TF::TF_AND, TF::TF_EQUAL); }, "E260243(and;equal)"},
        {"numeric parent, value child", [&] { translator.VerifyParentAndChildFunction(TF::TF_PLUS, TF::TF_VALUE); },
         "ok"},
        {"numeric parent, date child",
         [&] { translator.VerifyParentAndChildFunction(TF::TF_SQRT, TF::TF_YEAR_FROM_DATE); }, "ok"},
        {"numeric parent, string child",
         [&] { translator.VerifyParentAndChildFunction(TF::TF_SUM, TF::TF_SUBSTR); }, "E260243(sum;substr)"},
        {"string parent, if child", [&] { translator.VerifyParentAndChildFunction(TF::TF_LENGTH, TF::TF_IF); },
         "ok"},
        {"string parent, length child",
         [&] { translator.VerifyParentAndChildFunction(TF::TF_CONCAT, TF::TF_LENGTH); },
         "E260243(concat;length)"},
        {"imputation is not checked",
         [&] {
             // One string constant is not the two fields that this function needs, yet the call
             // raises nothing for this code. In a document the same function with the wrong
             // arguments is refused with E260221. The "value" case that follows passes since there
             // is no derived field whose type could be compared with that of s.
             translator.VerifyApplyFunction({"Constant_S_"}, {2}, dd, nullptr,
                                            TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET, {TF::TF_NONE}, nullptr);
         },
         "ok"},
        {"no derived field: value is not compared",
         [&] { translator.VerifyApplyFunction({"s"}, {1}, dd, nullptr, TF::TF_VALUE, {TF::TF_NONE}, nullptr); }, "ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown::Outcome(c.check), c.expected) << c.what;
    }
}

// On a thread with the 512 KB stack of a host's pool thread: the deepest Apply allowed is read,
// evaluated on records, copied with its dictionary and destroyed, and the parser's deepest
// document is refused, without running out of stack.
TEST(ApplyReader, DeepestApplyFitsAHostThreadStack) {
    smallstack::Run([] {
        const int limit = PMMLTranslator::kMaxApplyDepth;
        Reader reader;
        PMMLTranslator& translator = reader.translator;
        // The reader gives up at the limit, but the document with its 9990 levels is still parsed
        // and released on this small stack.
        EXPECT_EQ(Read(translator, Field("A", NestedAbs(9990))), "E260221(Apply)");

        ParsedDocument doc(Document(Field("deep", NestedAbs(limit))));
        // The tree is read without being dumped, so the recursion of DumpNode adds nothing to the
        // stack use measured here.
        Dictionaries read = ReadDocument(translator, doc);
        ASSERT_NE(read.derived, nullptr);
        read.derived->SetUpDerivedCaseRecord();
        // The copy and the original both go out of scope at the end of this lambda, so their
        // destruction also happens on the small stack.
        auto copy = std::make_unique<TransformationDictionary>(*read.derived);
        copy->SetUpDerivedCaseRecord();
        CaseRecord record;
        // The innermost abs turns -2.5 into 2.5 and the levels above keep it, so the expected
        // value does not depend on the limit. Only x is used by the chain.
        record.Add("x", new NumericValue(-2.5));
        record.Add("s", new StringValue("a"));
        // Evaluating the original as well as the copy shows that copying left the first usable and
        // gave the second a complete tree.
        for (TransformationDictionary* dictionary : {read.derived.get(), copy.get()}) {
            const ScoreCaseRecord* derived = dictionary->GetValuesForDerivedVars(&record, read.data.get());
            ASSERT_NE(derived, nullptr);
            EXPECT_EQ(derived->Get("deep")->GetDouble(), 2.5);
        }
    });
}

}  // namespace apply_reader_test
