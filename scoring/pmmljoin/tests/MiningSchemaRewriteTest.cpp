// The merge's members on small documents: the element finder and copier, the fields a derived
// field needs, the mining-schema rewrite and the copy of a data field's information onto a
// derived field.
#include "pmmljoin/PMMLMerge.h"

#include "MergeTestSupport.h"
#include "ParsedDocument.h"

#include "statbase/pmml/AkPMMLTags.h"

#include <gtest/gtest.h>

#include <vector>

namespace mining_schema_rewrite_test {

using namespace PMMLMerge_810;
using namespace mergetest;
// Brings the names of Xerces, such as DOMElement and DOMNode, into scope unqualified; the macro
// hides the library's versioned namespace.
XERCES_CPP_NAMESPACE_USE

std::string Ext(const std::string& name, const std::string& children) {
    // Outlines list attributes in name order, whatever the order in the source text, so extender
    // must stand before name here. A new attribute in an expected outline has to go in its sorted
    // place.
    return "Extension(extender=" + AkPMMLTags::XML_VAL_VORNCOM + ",name=" + name + "){" + children + "}";
}

// Keeps the order of the list, so a comparison of joined texts checks the order of the names as
// well as the names. An empty list gives the empty text.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ",") + name;
    return out;
}

// A document holding a TransformationDictionary and a MiningSchema, as the merged document does.
class SchemaDocument {
public:
    // Both arguments are pasted in as raw XML, so each must be a run of well-formed elements or
    // empty. An empty text still leaves its parent element in place, without children.
    SchemaDocument(const std::string& derivedFields, const std::string& miningFields)
        : fDocument("<PMML><TransformationDictionary>" + derivedFields +
                    "</TransformationDictionary><MiningSchema>" + miningFields + "</MiningSchema></PMML>") {}
    // Looked up afresh on each call. The element belongs to the parsed document, so the pointer
    // must not outlive this object.
    DOMElement* Transformations() { return fMerge.getTheElement(fDocument.Get(), "PMML/TransformationDictionary", 0); }
    DOMElement* Schema() { return fMerge.getTheElement(fDocument.Get(), "PMML/MiningSchema", 0); }
    PMMLMerge& Merge() { return fMerge; }

private:
    // Declared before the document, so it is constructed first and destroyed last, the same order
    // that the tests with a local PMMLMerge follow.
    PMMLMerge fMerge;
    ParsedDocument fDocument;
};

TEST(MergeFinder, PathsIndicesAttributesAndNames) {
    PMMLMerge merge;
    // The names are chosen to collide: "Two" on an A and "two" on a C differ in case and tag, so
    // an attribute search for two counts the A as index 0 and the C as index 1. The name "a/b=c"
    // holds both path separators, so the value after the first equals sign must be taken whole.
    ParsedDocument doc(
        "<PMML><A name=\"one\"/><B/><A name=\"Two\"/><C name=\"two\"/><A name=\"a/b=c\"/>"
        "<S><MiningField name=\"q\"/><X name=\"r\"/></S></PMML>");
    struct FinderCase {
        const char* path;
        int index;
        std::string outline;
    };
    const std::vector<FinderCase> cases = {
        {"PMML", 0, Outline(doc.Root())},
        {"PMML", 1, "null"},
        {"PMMLX", 0, "null"},
        {"A", 0, "null"},  // applied to a document only the root is considered
        {"PMML/A", 0, "A(name=one)"},
        {"PMML/A", 2, "A(name=a/b=c)"},
        {"PMML/A", 3, "null"},
        {"PMML/A", -1, "null"},
        {"PMML/B/A", 0, "null"},
        // The attribute step starts at the first A and looks at it and every following sibling,
        // whatever its tag, comparing the value ignoring case.
        {"PMML/A/@name=TWO", 0, "A(name=Two)"},
        {"PMML/A/@name=two", 1, "C(name=two)"},
        {"PMML/A/@name=two", 2, "null"},
        {"PMML/A/@name=a/b=c", 0, "A(name=a/b=c)"},
        {"PMML/S/MiningField/@name=R", 0, "X(name=r)"},
        {"PMML/A/@name=", 0, "B"},  // an absent attribute is the empty text
        {"PMML/A/@title=", 0, "A(name=one)"},
        {"", 0, "null"},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Outline writes a null element as "null", so a failed lookup is compared as text like the
        // other cases and needs no separate branch.
        EXPECT_EQ(Outline(merge.getTheElement(doc.Get(), c.path, c.index)), c.outline);
    }
    DOMElement* s = merge.getTheElement(doc.Get(), "PMML/S", 0);
    // Starting from an element, the first step names one of its children; starting from the
    // document, it names the root. The path therefore begins with MiningField and not with S.
    EXPECT_EQ(Outline(merge.getTheElement(s, "MiningField/@name=Q", 0)), "MiningField(name=q)");

    // findElement: the first child of the same name ignoring case; no name matches no name.
    DOMElement* two = merge.getTheElement(doc.Get(), "PMML/C", 0);
    // The second argument serves just as the carrier of a name. The A named "Two" precedes the C
    // that was passed in, so the answer is another element with another tag.
    EXPECT_EQ(Outline(merge.findElement(doc.Root(), two)), "A(name=Two)");
    DOMElement* unnamed = merge.getTheElement(doc.Get(), "PMML/B", 0);
    EXPECT_EQ(Outline(merge.findElement(doc.Root(), unnamed)), "B");
    // S holds the names q and r, so nothing matches "two", although its siblings would. The search
    // stays among the children of the element given.
    EXPECT_EQ(merge.findElement(s, two), nullptr);
}

TEST(MergeFinder, ImportKeepsElementsAttributesAndTextOnly) {
    PMMLMerge merge;
    ParsedDocument source("<R a=\"1\" b=\"2\">one<!--c--><E x=\"y\">two<![CDATA[three]]><?p i?><F/></E>four</R>");
    ParsedDocument target("<T/>");
    DOMElement* copy = merge.importElement(target.Get(), source.Root());
    // A DOM document accepts nodes that it owns itself and throws on those of another document, so
    // this append depends on the copy having been created in the target.
    target.Root()->appendChild(copy);
    EXPECT_EQ(copy->getOwnerDocument(), target.Get());
    EXPECT_EQ(Outline(copy), "R(a=1,b=2){E(x=y){F}}");
    // Outlines show no text, so it is checked separately. DOM text content would include a CDATA
    // section; the absence of "three" shows that the section was dropped and not turned into plain
    // text.
    EXPECT_EQ(AkXML_820::ToUTF8(copy->getTextContent()), "onetwofour");
    EXPECT_EQ(Outline(source.Root()), "R(a=1,b=2){E(x=y){F}}");  // the source is unchanged
}

TEST(MergeFields, ReferencesOfADerivedField) {
    PMMLMerge merge;
    // The walk meets b and a in the inner Apply, c in NormContinuous, a again in Discretize and e
    // in the first FieldColumnPair. The second a adds nothing, and the last FieldRef has no field
    // attribute, which counts as an empty name.
    ParsedDocument doc(
        "<DerivedField name=\"d\"><Apply function=\"if\">"
        "<Apply function=\"+\"><FieldRef field=\"b\"/><FieldRef field=\"a\"/></Apply>"
        "<NormContinuous field=\"c\"><LinearNorm orig=\"0\" norm=\"0\"/></NormContinuous>"
        "<NormDiscrete field=\"nd\" value=\"v\"/>"
        "<Discretize field=\"a\"><Extension><FieldRef field=\"hidden\"/></Extension></Discretize>"
        "<MapValues outputColumn=\"o\"><FieldColumnPair field=\"e\" column=\"c1\"/>"
        "<FieldColumnPair field=\"\" column=\"c2\"/></MapValues>"
        "<Aggregate field=\"agg\"/><FieldRef/></Apply></DerivedField>");
    // Starts with a name already in the list to show that the call appends to the caller's list
    // and does not clear it.
    std::vector<std::string> names = {"z"};
    EXPECT_TRUE(merge.getRelativeVars(doc.Root(), names));
    // First-seen order after what the list held; NormDiscrete and Aggregate name no field, an
    // empty field is skipped and a referring element's children are not searched.
    EXPECT_EQ(Join(names), "z,b,a,c,e");
}

TEST(MergeFields, OriginalFieldsBehindDerivedFields) {
    // d3 reaches x by two routes, directly through d1 and again through d2, which spells it D1.
    // "loop" refers to itself in another case, so following it must end with a refusal and not run
    // on for ever.
    SchemaDocument doc(Derived("d1", FieldRef("x")) +
                           Derived("d2", "<Apply function=\"+\">" + FieldRef("D1") + FieldRef("y") + "</Apply>") +
                           Derived("d3", "<Apply function=\"+\">" + FieldRef("d1") + FieldRef("d2") + FieldRef("w") +
                                             "</Apply>") +
                           Derived("loop", FieldRef("LOOP")),
                       "");
    PMMLMerge& merge = doc.Merge();
    struct OriginalCase {
        std::vector<std::string> names;
        bool answer;
        std::string expected;
    };
    // The orders fit taking a derived name out and appending its missing references at the end.
    // For d3: d1,d2,w becomes d2,w,x, then w,x,D1,y, and finally w,x,y, because x is already there
    // when D1 is resolved.
    const std::vector<OriginalCase> cases = {
        {{"x"}, true, "x"},
        {{"d1"}, true, "x"},
        {{"D2"}, true, "y,x"},  // D1 is replaced in place after y
        {{"d3"}, true, "w,x,y"},
        {{"q", "d3", "x"}, true, "q,x,w,y"},
        {{}, true, ""},
        {{"loop"}, false, ""},
        {{"d1", "loop"}, false, ""},
    };
    for (const OriginalCase& c : cases) {
        SCOPED_TRACE(Join(c.names));
        std::vector<std::string> names = c.names;
        EXPECT_EQ(merge.getOriginalVars(doc.Transformations(), names), c.answer);
        // After a refusal the test makes no demand on the list, so a caller should not rely on
        // what it then holds.
        if (c.answer) {
            EXPECT_EQ(Join(names), c.expected);
        }
    }
}

TEST(MergeSchema, RewritesOfAMiningSchema) {
    // d1 needs x; d2 needs x by way of d1; d3 needs x and y; n needs nothing. The expected
    // outlines below follow from these four.
    const std::string derived = Derived("d1", FieldRef("x")) + Derived("d2", "<NormContinuous field=\"d1\"/>") +
                                Derived("d3", "<Apply function=\"*\">" + FieldRef("x") + FieldRef("y") + "</Apply>") +
                                Derived("n", "<NormDiscrete field=\"x\" value=\"a\"/>");
    struct SchemaCase {
        const char* name;
        std::string miningFields;
        bool answer;
        std::string error;
        std::string outline;
    };
    // A field that names a derived field moves into one extension at the front, and the raw fields
    // it needs are appended unless present. In the failing case d1 moves and x is appended, Y
    // stays, then d3 moves but needs y, which is predicted. The answer is false with "y" as the
    // error, d2 is not reached, and the changes made so far remain in the schema.
    const std::vector<SchemaCase> cases = {
        {"no derived field: unchanged", Mining("x") + Mining("q", "predicted"), true, "untouched",
         "MiningSchema{MiningField(name=x) MiningField(name=q,usageType=predicted)}"},
        {"a chain contributes its raw field, not the field between", Mining("d2"), true, "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d2)") + " MiningField(name=x)}"},
        {"a raw field already there under another case is not added", Mining("X") + Mining("d1"), true, "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d1)") + " MiningField(name=X)}"},
        {"two derived fields add a shared raw field once", Mining("d1") + Mining("q") + Mining("D3"), true,
         "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d1) MiningField(name=D3)") +
             " MiningField(name=q) MiningField(name=x) MiningField(name=y)}"},
        {"NormDiscrete names no field", Mining("n"), true, "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=n)") + "}"},
        {"a predicted derived field adds nothing", Mining("d3", "predicted"), true, "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d3,usageType=predicted)") + "}"},
        {"a needed raw field that is predicted: stops where it got", Mining("d1") + Mining("Y", "predicted") +
                                                                           Mining("d3") + Mining("d2"),
         false, "y",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d1) MiningField(name=d3)") +
             " MiningField(name=Y,usageType=predicted) MiningField(name=d2) MiningField(name=x)}"},
        {"usage compared exactly", Mining("y", "Predicted") + Mining("d3"), true, "untouched",
         "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d3)") +
             " MiningField(name=y,usageType=Predicted) MiningField(name=x)}"},
        {"an empty schema", "", true, "untouched", "MiningSchema"},
    };
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rewrite changes the schema in place, so each case parses its own document.
        SchemaDocument doc(derived, c.miningFields);
        // A marker rather than an empty text: it tells a call that leaves the error alone from one
        // that clears it.
        std::string error = "untouched";
        EXPECT_EQ(doc.Merge().processMiningSchema(doc.Schema(), doc.Transformations(), error), c.answer);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Outline(doc.Schema()), c.outline);
    }

    SchemaDocument doc(derived, Mining("d1"));
    std::string error;
    // A missing schema or a missing dictionary counts as nothing to do and answers true. With the
    // dictionary, d1 would have been moved into an extension; the outline shows it still in its
    // place.
    EXPECT_TRUE(doc.Merge().processMiningSchema(nullptr, doc.Transformations(), error));
    EXPECT_TRUE(doc.Merge().processMiningSchema(doc.Schema(), nullptr, error));
    EXPECT_EQ(Outline(doc.Schema()), "MiningSchema{MiningField(name=d1)}");
}

TEST(MergeSchema, ASchemaWithoutDerivedFieldsKeepsEveryNode) {
    SchemaDocument doc(Derived("d", FieldRef("x")), " <!--c--> " + Mining("x") + " " + Mining("y"));
    DOMElement* schema = doc.Schema();
    // Compares node addresses, because an outline shows neither comments nor white space and would
    // also accept a schema rebuilt from equal copies.
    std::vector<const DOMNode*> before;
    for (const DOMNode* n = schema->getFirstChild(); n != nullptr; n = n->getNextSibling()) before.push_back(n);
    std::string error;
    EXPECT_TRUE(doc.Merge().processMiningSchema(schema, doc.Transformations(), error));
    std::vector<const DOMNode*> after;
    for (const DOMNode* n = schema->getFirstChild(); n != nullptr; n = n->getNextSibling()) after.push_back(n);
    EXPECT_EQ(after, before);
}

TEST(MergeValues, InvalidRangeBoundsPairUp) {
    struct BoundCase {
        const char* name;
        std::string children;
        std::string expected;  // the derived field's outline
    };
    // A bound is an ordinary Extension told apart by its name. The merge consumes it: it does not
    // reappear among the copied extensions, even when no interval results.
    auto lower = [](const std::string& v) { return "<Extension name=\"invalidRangeLower\" value=\"" + v + "\"/>"; };
    auto upper = [](const std::string& v) { return "<Extension name=\"invalidRangeUpper\" value=\"" + v + "\"/>"; };
    auto interval = [](const std::string& l, const std::string& r) {
        return "Interval(closure=closedClosed,leftMargin=" + l + ",rightMargin=" + r + ")";
    };
    // The child the derived field already has. Copied extensions land before it and copied values
    // after it, so its place in each outline shows on which side a child was inserted.
    const std::string own = "FieldRef(field=x)";
    // The first non-empty bound waits for the next one, whose name decides which margin it fills;
    // the waiting one takes the other. Lower 1 then lower 2 thus gives leftMargin 2 and
    // rightMargin 1. An empty bound arriving second still uses up the waiting one, so in lower 0,
    // upper empty, upper 5, the 5 waits for a partner that does not come.
    const std::vector<BoundCase> cases = {
        {"lower then upper", lower("0") + upper("10"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("0", "10")) + " " + own + "}"},
        {"upper then lower", upper("10") + lower("0"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("0", "10")) + " " + own + "}"},
        {"a pending bound survives other children",
         lower("1") + "<Value value=\"v\"/><Extension name=\"other\"/>" + upper("2"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("1", "2")) +
             " Extension(name=other) " + own + " Value(value=v)}"},
        {"an empty first bound leaves nothing pending", lower("") + upper("10"),
         "DerivedField(name=d,optype=continuous){" + own + "}"},
        {"an absent value is empty", "<Extension name=\"invalidRangeLower\"/>" + upper("10") + lower("3"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("3", "10")) + " " + own + "}"},
        {"an empty second bound completes the pair without an interval", lower("0") + upper("") + upper("5"),
         "DerivedField(name=d,optype=continuous){" + own + "}"},
        {"two lower bounds pair up, the pending one as the upper", lower("1") + lower("2"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("2", "1")) + " " + own + "}"},
        {"two pairs", lower("0") + upper("1") + upper("9") + lower("8"),
         "DerivedField(name=d,optype=continuous){" + Ext("MissingValues", interval("0", "1") + " " + interval("8", "9")) +
             " " + own + "}"},
        {"names compared exactly", "<Extension name=\"InvalidRangeLower\" value=\"1\"/>" + upper("2"),
         "DerivedField(name=d,optype=continuous){Extension(name=InvalidRangeLower,value=1) " + own + "}"},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        PMMLMerge merge;
        ParsedDocument data("<DataField name=\"d\" optype=\"continuous\">" + c.children + "</DataField>");
        ParsedDocument derived(Derived("d", FieldRef("x")));
        merge.copyValues(data.Root(), derived.Root());
        EXPECT_EQ(Outline(derived.Root()), c.expected);
    }
}

TEST(MergeValues, CopyOrderOptypeAndClearing) {
    PMMLMerge merge;
    // Covers each kind of child once: a missing value, an interval, a valid value, extensions with
    // and without content, and an element of another kind. Other has no place in the result, while
    // Inner comes along with e2.
    ParsedDocument data(
        "<DataField name=\"d\"><Extension name=\"e1\"/><Value value=\"m\" property=\"missing\"/>"
        "<Interval closure=\"openOpen\" leftMargin=\"1\" rightMargin=\"2\"/><Value value=\"v\" property=\"valid\"/>"
        "<Extension name=\"e2\"><Inner/></Extension><Other/></DataField>");
    ParsedDocument derived(
        "<DerivedField name=\"d\" optype=\"categorical\"><Value value=\"old\"/><FieldRef field=\"x\"/>"
        "<Value value=\"old2\"/></DerivedField>");
    // The old values are removed in a step of their own. The outline taken before the copy shows
    // that FieldRef and the optype survive it; the optype changes only with copyValues.
    merge.clearValues(derived.Root());
    EXPECT_EQ(Outline(derived.Root()), "DerivedField(name=d,optype=categorical){FieldRef(field=x)}");
    merge.copyValues(data.Root(), derived.Root());
    // No optype on the data field: the empty text. From the front: the missing values, the
    // extensions in reverse order of insertion, the field's own children, the copied values.
    EXPECT_EQ(Outline(derived.Root()),
              "DerivedField(name=d,optype=){" + Ext("MissingValues", "Value(property=missing,value=m)") +
                  " Extension(name=e2){Inner} " +
                  Ext("VariableInterval", "Interval(closure=openOpen,leftMargin=1,rightMargin=2)") +
                  " Extension(name=e1) FieldRef(field=x) Value(property=valid,value=v)}");
}

TEST(MergeSchema, AppendedRawFieldsAreNotWalkedAgain) {
    // x names an Extension of the dictionary (so the schema walk takes it for a derived field)
    // but no DerivedField (so it is the raw field that d needs). The appended x is left alone.
    SchemaDocument doc("<Extension name=\"x\"><FieldRef field=\"x\"/></Extension>" + Derived("d", FieldRef("x")),
                       Mining("d"));
    std::string error;
    EXPECT_TRUE(doc.Merge().processMiningSchema(doc.Schema(), doc.Transformations(), error));
    // Had the walk gone on to the appended x, it would have moved x into the extension beside d
    // and the model would have lost its raw input. The fields to walk must therefore be settled
    // before any are appended.
    EXPECT_EQ(Outline(doc.Schema()), "MiningSchema{" + Ext("DerivedFields", "MiningField(name=d)") +
                                         " MiningField(name=x)}");
}

}  // namespace mining_schema_rewrite_test
