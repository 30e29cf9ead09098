/*
 * Builds PMML elements from small variable lists and statistics and compares the written XML with
 * expected text, or hands it to an external schema validator. The exporter returns a status and
 * sets an element pointer passed by reference; most tests then give that pointer to Flat, which
 * writes it and deletes it. The whole-document tests share one fixture: FixtureList feeds
 * DocumentBody, which feeds WriteDocument. A change to the fixture therefore also touches the
 * golden file, the strings that the schema test searches for and the field positions that the data
 * model test uses.
 */
#include "statbase/pmml/AkPMMLExporter.h"

#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/stats/AkUniStats.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include "SchemaLint.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace ak_pmml_exporter_test {

namespace ax = AkXML_820;
namespace P = AkPMMLTags;
using AkCommon_820::AkApplicInfo4XML;
using AkCommon_820::AkPMMLExporter;
using AkCommon_820::AkStatus;
using ax::AkUniStats;
using ax::AkVarList;
using ax::IAkVariable;
using ax::XMLElement;

// The library's marker for a figure that is not given. It is not interchangeable with NaN: the cut
// points {M, 10, M} are valid open ends, while {kNaN, M} is rejected.
const double M = AkCommon_820::AkMV::kMissing;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The element's text without line feeds; the element is deleted.
std::string Flat(XMLElement* e) {
    // Takes over the element, so the caller's pointer dangles after the call. Tests may reuse the
    // same variable only because the next export assigns it anew.
    std::unique_ptr<XMLElement> owned(e);
    // A failed export can leave a null pointer; this text then shows up as a readable mismatch
    // instead of a crash.
    if (!owned) return "<null>";
    ax::ExportFormat format;
    // Without formatting the output is a single line, so the expected strings can be written as
    // plain concatenated literals.
    format.SetFormat(false);
    std::string out;
    owned->ToString(out, format);
    return out;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the line ends as they are on disk, which a comparison of whole texts
    // depends on. A file that cannot be opened gives an empty string and no error, so the caller
    // has to check for that.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A host's cancel object: answers GetCancel from a script (true for the listed poll numbers,
// counted from 1) and counts the polls.
class ScriptedCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit ScriptedCancel(std::vector<int> truePolls) : fvTruePolls(std::move(truePolls)) {}
    // The counter rises before the comparison, so the first call is poll 1. With the script {2}
    // the answers are false, true, false and so on; the order of the listed numbers and repeats
    // among them make no difference.
    bool GetCancel() override {
        ++polls;
        for (int p : fvTruePolls) {
            if (p == polls) return true;
        }
        return false;
    }
    // Answers false whatever the script says and does not count, so the expected poll numbers
    // cover GetCancel alone.
    bool CheckCancel() const override { return false; }
    int polls = 0;

private:
    std::vector<int> fvTruePolls;
};

// The cast gives null when the variable at this position is not categorical. The callers use the
// result unchecked, so the index must be that of a field added with AddCatVar.
ax::AkCatVar* CatAt(AkVarList& list, int i) {
    return dynamic_cast<ax::AkCatVar*>(list.GetVarAt(i));
}

// The fixture dictionary: a continuous field with an invalid range and discrete missing values
// (one of them NaN), a text field with labels, a missing value and a category ending in a blank,
// a numeric flag, an unused field, an ordinal field and a frequency weight.
AkVarList FixtureList() {
    // The order of the additions fixes the positions: age 0, colour 1, smoker 2, note 3, grade 4,
    // freq 5. The data model test addresses fields by these numbers, so a new field belongs at the
    // end and still shifts "id" there.
    AkVarList list;
    const int age = list.AddContVar("age", "Age in years", IAkVariable::InputRole);
    ax::IAkEncoder* e = list.GetEncoderAt(age);
    e->AddDiscreteUserMissing(99.0, "refused");
    // NaN has no text that a Value could carry, so this entry must not appear in the dictionary
    // although it has a label.
    e->AddDiscreteUserMissing(kNaN, "not a number");
    // An empty label leaves displayValue out, which gives the exact Value element for 98 that the
    // schema test looks up in the document.
    e->AddDiscreteUserMissing(98.0, "");
    // The upper end is written as the invalidRangeUpper extension with the value -1, which the
    // schema test moves to a wrong place.
    e->SetMissingInterval(-9.0, -1.0);

    // The second category has an empty label, and the third label holds an ampersand, which XML
    // requires to be escaped in an attribute.
    const int colour = list.AddCatVar("colour", "Colour",
                                      std::vector<std::string>{"red", "green ", "blue"},
                                      std::vector<std::string>{"Red", "", "Blue & co"},
                                      IAkVariable::InputRole);
    list.GetVarAt(colour)->SetVariableStorage(IAkVariable::StringStorage);
    list.GetEncoderAt(colour)->AddDiscreteUserMissing("n/a", "Not asked");

    const int smoker = list.AddCatVar("smoker", "", std::vector<double>{0, 1},
                                      std::vector<std::string>{"no", "yes"},
                                      IAkVariable::TargetRole);
    // The second argument is the position of the category that counts as true, not its value; here
    // position 1 is the category 1, labelled "yes".
    CatAt(list, smoker)->SetBinaryFlag(true, 1);
    list.GetVarAt(smoker)->SetVariableStorage(IAkVariable::IntegerStorage);

    // The unused role keeps this field out of the dictionary, but the data model still lists it,
    // with the role "none".
    list.AddCatVar("note", "", std::vector<std::string>{"x"}, IAkVariable::UnusedRole);

    const int grade = list.AddCatVar("grade", "", std::vector<double>{1, 2, 3},
                                     IAkVariable::InputRole);
    CatAt(list, grade)->SetOrdinalFlag(true);
    list.GetVarAt(grade)->SetVariableStorage(IAkVariable::IntegerStorage);

    // The weight becomes an ordinary entry of the list, at position 5, and is exported as a
    // continuous field with the role "freqWeight".
    list.SetWeightVar("freq", "Frequency", IAkVariable::RoundWeight);
    return list;
}

// A minimal model element around the statistics, so that the document is a complete PMML
// document: a tree model with a mining schema, the statistics and a root node.
XMLElement* TreeModelWith(std::vector<XMLElement*> stats) {
    XMLElement* model = XMLElement::Create(P::XML_ELE_TREEMODEL);
    model->AddAttribute(P::XML_ATT_FUNCTIONNAME, P::XML_VAL_REGRESSION);
    XMLElement* schema = XMLElement::Create(P::XML_ELE_MININGSCHEMA);
    // Names the two fields whose statistics DocumentBody passes in; both also stand in the
    // dictionary.
    for (const char* name : {"age", "colour"}) {
        XMLElement* field = XMLElement::Create(P::XML_ELE_MININGFIELD);
        field->AddAttribute(P::XML_ATT_MININGFIELDNAME, name);
        schema->AddElement(field);
    }
    // The PMML schema declares the children of a tree model as a sequence, so the mining schema,
    // the statistics and the node must be added in this order for the document to validate.
    model->AddElement(schema);
    XMLElement* modelStats = XMLElement::Create(P::XML_ELE_MODELSTATS);
    for (XMLElement* s : stats) modelStats->AddElement(s);
    model->AddElement(modelStats);
    XMLElement* node = XMLElement::Create("Node");
    // A node needs a predicate to be valid, and the constant True needs no field or value.
    node->AddElement(XMLElement::Create(P::XML_ELE_TRUE));
    model->AddElement(node);
    return model;
}

// The children of the fixture document under its root: header, dictionary, model.
std::vector<XMLElement*> DocumentBody() {
    AkPMMLExporter exporter(nullptr);
    std::vector<XMLElement*> body;
    AkApplicInfo4XML info;
    info.fAppName = "AkSuite tests";
    info.fAppVersion = "1.0";
    XMLElement* e = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function with a result. The false argument leaves the timestamp out; with it the text would
    // change with the clock and could not match a fixed golden file.
    EXPECT_TRUE(exporter.ExportHeader(&info, "Fixture & checks", false, e).IsOK());
    body.push_back(e);
    // An empty index list stands for the whole variable list. The call overwrites e, which is why
    // the header was stored in the body first.
    EXPECT_TRUE(exporter.ExportDataDictionary(FixtureList(), {}, e).IsOK());
    body.push_back(e);

    // Four cut points bound three intervals, and the missing first and last ones leave the
    // histogram open at both ends: up to 30, 30 to 50, above 50. The frequencies need not be whole
    // numbers; 3 + 4.5 + 2.5 gives the 10 cases.
    AkUniStats age("age", 10, AkUniStats::SummStats(18, 64, 37.5, 12.25), {M, 30, 50, M},
                   {3, 4.5, 2.5});
    // Without summary figures and cut points the statistics are those of a categorical field, with
    // one frequency for each category of "colour" in the fixture's order.
    AkUniStats colour("colour", 10, {5, 3, 2});
    std::vector<XMLElement*> stats;
    for (const AkUniStats* s : {&age, &colour}) {
        EXPECT_TRUE(exporter.ExportUniStats(*s, e).IsOK());
        stats.push_back(e);
    }
    body.push_back(TreeModelWith(stats));
    return body;
}

std::string WriteDocument(XMLElement* root) {
    // Takes over the root and deletes it on return, so a root can be written only once. The
    // children are built afresh for every call and handed to the root.
    std::unique_ptr<XMLElement> owned(root);
    for (XMLElement* child : DocumentBody()) owned->AddElement(child);
    std::ostringstream out;
    // Unlike Flat this goes through WriteTree, whose output has the declaration line and the line
    // breaks that the golden file holds. Zero means success; any other result is reported, but the
    // text written so far is still returned.
    EXPECT_EQ(ax::WriteTree(out, nullptr, owned.get(), true), 0);
    return out.str();
}

// A root of an older PMML version, built from the vocabulary, for checking that the shared
// elements are also valid there.
XMLElement* RootOfVersion(const std::string& version, const std::string& ns,
                          const std::string& schemaFile) {
    // Version, namespace and schema file have to belong to the same PMML release: a validator
    // finds the root by its namespace, so a mixed set would already fail at the first element.
    XMLElement* root = XMLElement::Create(P::XML_ELE_PMMLMODEL);
    root->AddAttribute(P::XML_ATT_VERSION, version);
    root->AddAttribute(P::XML_ATT_XMLNS, ns);
    root->AddAttribute(P::XML_ATT_XMLNSXSI, P::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(P::XML_ATT_SCHEMALOC, schemaFile);
    return root;
}

using aktest::FindXmllint;
using aktest::LintResult;
using aktest::Validate;

// The macro must be a string literal, as the compiler joins it with the path. The closing slash
// lets a file name be appended directly.
const std::string kSchemas = AK_SOURCE_TESTS_DIR "/data/schemas/";

// --- the whole document ---------------------------------------------------------------------

TEST(AkPMMLExporterDocument, MatchesTheGoldenFile) {
    // The golden file was written by hand from the layout and dictionary rules: declaration
    // line, an empty line, one line per start tag, an array's text on the line of its start
    // tag; in a DataField every Extension (flag true value, trailing blanks, invalid range)
    // before the valid and then the missing Value elements; the NaN missing value of "age" left
    // out; the unused field "note" left out of the dictionary; "green " with its blank kept as
    // &#32;; a missing end cut point leaving its margin out.
    const std::string golden = ReadFile(AK_SOURCE_TESTS_DIR "/data/pmml_document.xml");
    // Stops at a missing golden file, so that the failure names the cause and not a difference
    // between a whole document and nothing.
    ASSERT_FALSE(golden.empty());
    AkPMMLExporter exporter(nullptr);
    EXPECT_EQ(WriteDocument(exporter.ExportPMMLElement()), golden);
}

TEST(AkPMMLExporterDocument, ValidatesAgainstThePMMLSchemas) {
    const std::string xmllint = FindXmllint();
    // The validator is an external program; where it is absent the test counts as skipped, not as
    // passed.
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";

    AkPMMLExporter exporter(nullptr);
    struct Case {
        std::string schema;
        XMLElement* root;
    };
    // The roots are created with the table and deleted by WriteDocument, so the table can be run
    // through only once. Both exporter roots are checked against the 4.1 schema, since both
    // declare that version.
    const std::vector<Case> cases = {
        {"pmml-4-1.xsd", exporter.ExportPMMLElement()},
        {"pmml-4-1.xsd", exporter.ExportPMMLElement40()},
        // Writers of older versions put the same header, dictionary and statistics under their
        // own root.
        {"pmml-4-0.xsd", RootOfVersion(P::XML_VAL_PMMLVERSION40, P::XML_VAL_PMMLNAMESPACE40,
                                       P::XML_VAL_SCHEMAFILE40)},
        {"pmml-3-2.xsd", RootOfVersion(P::XML_VAL_PMMLVERSION, P::XML_VAL_PMMLNAMESPACE,
                                       P::XML_VAL_SCHEMAFILE)},
    };
    for (const Case& c : cases) {
        const LintResult r = Validate(xmllint, kSchemas + c.schema, WriteDocument(c.root));
        EXPECT_EQ(r.exitCode, 0) << c.schema << "\n" << r.output;
    }

    // The validator does reject the faults the dictionary writer avoids: a Value without its
    // value, and an Extension behind the Value elements.
    std::string text = WriteDocument(exporter.ExportPMMLElement());
    // Has to match the writer's output exactly, attribute order included. If the text is not
    // found, replace gets a position past the end and throws, so the test fails instead of
    // validating an unchanged document.
    const std::string value98 = "<Value value=\"98\" property=\"missing\"/>";
    std::string noValue = text;
    noValue.replace(noValue.find(value98), value98.size(), "<Value property=\"missing\"/>");
    EXPECT_NE(Validate(xmllint, kSchemas + "pmml-4-1.xsd", noValue).exitCode, 0);
    // The line feed belongs to the search text, so that erasing it removes the whole line.
    const std::string upper =
        "<Extension name=\"invalidRangeUpper\" value=\"-1\" extender=\"AkSuite\"/>\n";
    std::string lateExtension = text;
    lateExtension.erase(lateExtension.find(upper), upper.size());
    // The extra 1 steps over the line feed behind the Value, which puts the extension on a line of
    // its own right after it. The content stays the same and only the order differs, so a
    // rejection can come from nothing else.
    lateExtension.insert(lateExtension.find(value98) + value98.size() + 1, upper);
    EXPECT_NE(Validate(xmllint, kSchemas + "pmml-4-1.xsd", lateExtension).exitCode, 0);
}

// --- root and header ------------------------------------------------------------------------

TEST(AkPMMLExporter, BothRootsAreVersion41) {
    const std::string expected =
        "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.dmg.org/PMML-4_1 pmml-4-1.xsd\"/>";
    AkPMMLExporter exporter(nullptr);
    EXPECT_EQ(Flat(exporter.ExportPMMLElement()), expected);
    // The 40 in the method's name is not the version it writes: the text is the same as that of
    // the other root.
    EXPECT_EQ(Flat(exporter.ExportPMMLElement40()), expected);
}

TEST(AkPMMLExporter, HeaderCases) {
    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    EXPECT_TRUE(exporter.ExportHeader(nullptr, "", false, e).IsOK());
    EXPECT_EQ(Flat(e), "<Header copyright=\"Copyright (C) AkSuite contributors\"/>");

    AkApplicInfo4XML info;
    info.fCopyright = "(c) Host";
    info.fAppName = "host";
    EXPECT_TRUE(exporter.ExportHeader(&info, "model", false, e).IsOK());
    EXPECT_EQ(Flat(e), "<Header copyright=\"(c) Host\" description=\"model\">"
                       "<Application name=\"host\"/></Header>");

    // The schema requires the application's name: with a version alone it is written empty.
    info = AkApplicInfo4XML();
    info.fAppVersion = "2.0";
    EXPECT_TRUE(exporter.ExportHeader(&info, "", false, e).IsOK());
    EXPECT_EQ(Flat(e), "<Header copyright=\"Copyright (C) AkSuite contributors\">"
                       "<Application name=\"\" version=\"2.0\"/></Header>");
}

TEST(AkPMMLExporter, TimestampIsTheCtimeTextWithoutItsLineFeed) {
    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    ASSERT_TRUE(exporter.ExportHeader(nullptr, "", true, e).IsOK());
    const std::string text = Flat(e);
    // "Wed Jun 30 21:49:08 1993" as ctime writes it.
    const std::regex expected(
        "<Header copyright=\"[^\"]*\"><Timestamp>(Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-2][0-9]:[0-5][0-9]:"
        "[0-6][0-9] [0-9]{4}</Timestamp></Header>");
    // The pattern must cover the whole text, so a line feed left before the closing Timestamp tag
    // would fail. It allows a day padded with a blank, as in "Jun  3", and a leap second.
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// --- data dictionary ------------------------------------------------------------------------

TEST(AkPMMLExporter, BadIndexStopsTheListAndHandsOutTheFieldsBefore) {
    AkVarList list;
    list.AddContVar("a", "", IAkVariable::InputRole);
    list.AddContVar("b", "", IAkVariable::InputRole);
    list.AddContVar("c", "", IAkVariable::InputRole);
    AkPMMLExporter exporter(nullptr);
    struct Case {
        std::vector<int> indices;
        long code;
        long datum;
        std::string names;
        int count;
    };
    // The list has the positions 0 to 2. For {2, 3, 0} the field "c" is written, 3 stops the
    // export with code 101, and 0 is no longer reached, so one field remains.
    const std::vector<Case> cases = {
        {{0, 5}, 101, 5, "a", 1},
        {{-1, 0}, 101, -1, "", 0},
        {{2, 3, 0}, 101, 3, "c", 1},
        {{1, 1, 0}, 0, 0, "bba", 3},  // an index may repeat
    };
    for (const Case& c : cases) {
        XMLElement* e = nullptr;
        const AkStatus s = exporter.ExportDataDictionary(list, c.indices, e);
        EXPECT_EQ(s.GetErrorCode(), c.code);
        EXPECT_EQ(s.IsError(), c.code != 0);
        // The status carries the offending index as its first datum, and 0 when nothing went
        // wrong.
        EXPECT_EQ(s.GetDiscreteDatum(0), c.datum);
        // The count is that of the fields really written, not of the indices asked for. In
        // contrast to a cancelled export, a bad index still hands out an element.
        std::string expected = "<DataDictionary numberOfFields=\"" + std::to_string(c.count) + "\"";
        if (c.names.empty()) {
            expected += "/>";
        } else {
            expected += ">";
            for (char n : c.names) {
                expected += "<DataField name=\"" + std::string(1, n) +
                            "\" optype=\"continuous\" dataType=\"double\"/>";
            }
            expected += "</DataDictionary>";
        }
        EXPECT_EQ(Flat(e), expected);
    }
}

TEST(AkPMMLExporter, CancelGivesStatusOneAndNoElement) {
    AkVarList one;
    one.AddContVar("a", "", IAkVariable::InputRole);
    // The copy is independent: adding "b" leaves the first list with one field, which its expected
    // count of two polls relies on.
    AkVarList two = one;
    two.AddContVar("b", "", IAkVariable::InputRole);
    struct Case {
        const char* what;
        const AkVarList* list;
        std::vector<int> truePolls;
        int polls;
    };
    const std::vector<Case> cases = {
        // The poll after the last field.
        {"true at the second poll, one field", &one, {2}, 2},
        // The poll before the first field stops the loop; the final check does not ask again.
        {"true from the start", &one, {1, 2, 3}, 1},
        // Stopped before the second field by a host that answers false afterwards: the stop is
        // remembered, so the shortened dictionary is not handed out.
        {"true at the second poll only, two fields", &two, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCancel cancel(c.truePolls);
        AkPMMLExporter exporter(&cancel);
        // Starting from null would let an exporter pass that never touches the pointer. The
        // address serves only as a value other than null and must not be followed.
        XMLElement* e = reinterpret_cast<XMLElement*>(&cancel);  // must be overwritten
        AkStatus s = exporter.ExportDataDictionary(*c.list, {}, e);
        EXPECT_TRUE(s.IsError());
        EXPECT_EQ(s.GetErrorCode(), 1);
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(cancel.polls, c.polls);

        // The second export needs its own cancel object because the counter runs on: after two
        // polls a script of {2} would never answer true again.
        ScriptedCancel modelCancel(c.truePolls);
        AkPMMLExporter modelExporter(&modelCancel);
        s = modelExporter.ExportDataModel(*c.list, {}, e);
        EXPECT_EQ(s.GetErrorCode(), 1);
        EXPECT_EQ(e, nullptr);
    }

    // A host that never cancels is polled before each field and once after the last.
    ScriptedCancel never({});
    AkPMMLExporter exporter(&never);
    XMLElement* e = nullptr;
    EXPECT_TRUE(exporter.ExportDataDictionary(two, {}, e).IsOK());
    EXPECT_EQ(never.polls, 3);
    // This element does not go through Flat, so it has to be released here.
    delete e;
}

TEST(AkPMMLExporter, TrailingBlankExtensionOnlyForACategoryEndingInABlank) {
    struct Case {
        std::vector<std::string> categories;
        bool extension;
    };
    // One category ending in a blank is enough, at any position, and one made up of blanks counts
    // too. An empty category has no last character, and a tab is not a blank.
    const std::vector<Case> cases = {
        {{"a", "b "}, true}, {{"a", ""}, false}, {{"  ", "a"}, true}, {{"a\t", "b"}, false}};
    for (const Case& c : cases) {
        AkVarList list;
        list.AddCatVar("s", "", c.categories, IAkVariable::InputRole);
        AkPMMLExporter exporter(nullptr);
        XMLElement* e = nullptr;
        ASSERT_TRUE(exporter.ExportDataDictionary(list, {}, e).IsOK());
        const std::string text = Flat(e);
        // The searched text reaches from the field's start tag to the first Value, so it also pins
        // the extension's place between them and its attribute order, which differs from that of
        // the invalid range extensions.
        EXPECT_EQ(text.find("<DataField name=\"s\" optype=\"categorical\" dataType=\"string\">"
                            "<Extension extender=\"AkSuite\" name=\"noSpaceTrim\" value=\"true\"/>"
                            "<Value value=\"") != std::string::npos,
                  c.extension)
            << text;
    }
}

// A text categorical field whose storage the host left undefined holds texts ("A", "AMC
// Javelin"): its dataType is "string", as for a field stored as text; a stated storage is
// written as it is, and a numeric field of undefined storage stays "double".
TEST(AkPMMLExporter, DataTypeOfATextFieldOfUndefinedStorageIsString) {
    struct Case {
        const char* what;
        bool text;
        IAkVariable::VariableStorage storage;
        const char* dataType;
    };
    const std::vector<Case> cases = {
        {"text, undefined", true, IAkVariable::UndefinedStorage, "string"},
        {"text, string", true, IAkVariable::StringStorage, "string"},
        {"numbers, undefined", false, IAkVariable::UndefinedStorage, "double"},
        {"numbers, integer", false, IAkVariable::IntegerStorage, "integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AkVarList list;
        // The element type of the vector selects the overload, and with it whether the field holds
        // texts or numbers; the storage is then set separately.
        const int index = c.text ? list.AddCatVar("car", "", std::vector<std::string>{"A", "AMC Javelin"},
                                                  IAkVariable::InputRole)
                                 : list.AddCatVar("car", "", std::vector<double>{1, 2}, IAkVariable::InputRole);
        list.GetVarAt(index)->SetVariableStorage(c.storage);
        AkPMMLExporter exporter(nullptr);
        XMLElement* e = nullptr;
        ASSERT_TRUE(exporter.ExportDataDictionary(list, {}, e).IsOK());
        const std::string text = Flat(e);
        EXPECT_NE(text.find("<DataField name=\"car\" optype=\"categorical\" dataType=\"" +
                            std::string(c.dataType) + "\">"),
                  std::string::npos)
            << text;
    }
}

TEST(AkPMMLExporter, FlagOrdinalAndLabelRules) {
    AkVarList list;
    // There is one label more than there are categories; the surplus "extra" is dropped and the
    // first two are still used.
    const int flag = list.AddCatVar("f", "", std::vector<std::string>{"N", "Y"},
                                    std::vector<std::string>{"no", "yes", "extra"},
                                    IAkVariable::InputRole);
    // Position 0 makes "N" the true value. The field is also ordinal, and the dictionary shows
    // both: the optype is "ordinal" and the flag extension is written as well. The data model has
    // a single measure for the two, and there the flag wins.
    CatAt(list, flag)->SetBinaryFlag(true, 0);
    CatAt(list, flag)->SetOrdinalFlag(true);
    const int noFlag = list.AddCatVar("g", "", std::vector<double>{2.5}, IAkVariable::InputRole);
    CatAt(list, noFlag)->SetBinaryFlag(true, -1);  // refused: no flag
    const int mismatch = list.AddCatVar("h", "", std::vector<double>{7},
                                        std::vector<std::string>{"seven"}, IAkVariable::InputRole);
    // The field now claims four categories but holds one value and one label. The value 7 is still
    // written, without a displayValue and without entries for the other three.
    CatAt(list, mismatch)->SetNumberOfCategories(4);  // labels are then not trusted
    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    ASSERT_TRUE(exporter.ExportDataDictionary(list, {}, e).IsOK());
    EXPECT_EQ(Flat(e),
              "<DataDictionary numberOfFields=\"3\">"
              "<DataField name=\"f\" optype=\"ordinal\" dataType=\"string\">"
              "<Extension extender=\"AkSuite\" name=\"flagTypeTrueValue\" value=\"N\"/>"
              "<Value value=\"N\" displayValue=\"no\" property=\"valid\"/>"
              "<Value value=\"Y\" displayValue=\"yes\" property=\"valid\"/></DataField>"
              "<DataField name=\"g\" optype=\"categorical\" dataType=\"double\">"
              "<Value value=\"2.5\" property=\"valid\"/></DataField>"
              "<DataField name=\"h\" optype=\"categorical\" dataType=\"double\">"
              "<Value value=\"7\" property=\"valid\"/></DataField>"
              "</DataDictionary>");
}

TEST(AkPMMLExporter, MissingValuesWithoutATextAreLeftOutAndOpenRangeEndsToo) {
    AkVarList list;
    const int x = list.AddContVar("x", "", IAkVariable::InputRole);
    ax::IAkEncoder* enc = list.GetEncoderAt(x);
    // Of the three missing values only the last is written: NaN and the infinity have no usable
    // text, with or without a label. One third appears with 15 significant digits.
    enc->AddDiscreteUserMissing(kNaN, "nan");
    enc->AddDiscreteUserMissing(-kInf, "");
    enc->AddDiscreteUserMissing(1.0 / 3.0, "third");
    // The largest double, with either sign, marks an open end, so only the upper limit is written
    // here and only the lower one for "y". 1e20 is large but still an ordinary limit.
    enc->SetMissingInterval(-DBL_MAX, 1e20);
    const int y = list.AddContVar("y", "", IAkVariable::InputRole);
    list.GetEncoderAt(y)->SetMissingInterval(5, DBL_MAX);
    list.GetVarAt(y)->SetVariableStorage(IAkVariable::TimestampStorage);
    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    ASSERT_TRUE(exporter.ExportDataDictionary(list, {}, e).IsOK());
    EXPECT_EQ(Flat(e),
              "<DataDictionary numberOfFields=\"2\">"
              "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\">"
              "<Extension name=\"invalidRangeUpper\" value=\"1e+20\" extender=\"AkSuite\"/>"
              "<Value value=\"0.333333333333333\" displayValue=\"third\" property=\"missing\"/>"
              "</DataField>"
              "<DataField name=\"y\" optype=\"continuous\" "
              "dataType=\"dateTimeSecondsSince[1970]\">"
              "<Extension name=\"invalidRangeLower\" value=\"5\" extender=\"AkSuite\"/>"
              "</DataField></DataDictionary>");
}

// --- data model -----------------------------------------------------------------------------

TEST(AkPMMLExporter, DataModelListsEveryFieldWithMeasureStorageAndRole) {
    AkVarList list = FixtureList();
    XMLElement* formats = XMLElement::Create("FieldFormats");
    formats->AddAttribute("n", "1");
    // Both exports below contain this element although Flat deletes the first result, so the
    // exporter has to write a copy and leave the list's own element intact.
    list.SetFieldFormatsElement(formats);
    XMLElement* ageFormat = XMLElement::Create("Format");
    ageFormat->AddAttribute("width", "8");
    list.GetVarAt(0)->SetFieldFormatElement(ageFormat);
    CatAt(list, 1)->SetBinaryFlag(true, 0);  // flag wins over ordinal
    CatAt(list, 1)->SetOrdinalFlag(true);
    // Measure and storage are independent: the text category "note" stays nominal while its
    // storage becomes "date".
    list.GetVarAt(3)->SetVariableStorage(IAkVariable::DateStorage);
    // Comes after the six fixture fields, so its position is 6 and the list ends there.
    const int id = list.AddContVar("id", "", IAkVariable::RecordIDRole);
    list.GetVarAt(id)->SetVariableStorage(IAkVariable::TimeStorage);

    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    ASSERT_TRUE(exporter.ExportDataModel(list, {}, e).IsOK());
    EXPECT_EQ(Flat(e),
              "<DataModel><FieldFormats n=\"1\"/><Fields count=\"7\">"
              "<Field name=\"age\" displayLabel=\"Age in years\" measure=\"continuous\" "
              "storage=\"real\" role=\"input\"><Format width=\"8\"/></Field>"
              "<Field name=\"colour\" displayLabel=\"Colour\" measure=\"flag\" storage=\"string\" "
              "role=\"input\"/>"
              "<Field name=\"smoker\" measure=\"flag\" storage=\"integer\" role=\"target\"/>"
              "<Field name=\"note\" measure=\"nominal\" storage=\"date\" role=\"none\"/>"
              "<Field name=\"grade\" measure=\"ordinal\" storage=\"integer\" role=\"input\"/>"
              "<Field name=\"freq\" displayLabel=\"Frequency\" measure=\"continuous\" "
              "storage=\"real\" role=\"freqWeight\"/>"
              "<Field name=\"id\" measure=\"continuous\" storage=\"time\" role=\"recordId\"/>"
              "</Fields></DataModel>");

    // Position 6 is "id" and 7 is one past the end. As with the dictionary, the field before the
    // bad index is kept, and the field formats are written all the same.
    const AkStatus s = exporter.ExportDataModel(list, {6, 7}, e);
    EXPECT_EQ(s.GetErrorCode(), 101);
    EXPECT_EQ(s.GetDiscreteDatum(0), 7);
    EXPECT_EQ(Flat(e),
              "<DataModel><FieldFormats n=\"1\"/><Fields count=\"1\">"
              "<Field name=\"id\" measure=\"continuous\" storage=\"time\" role=\"recordId\"/>"
              "</Fields></DataModel>");
}

// --- univariate statistics ------------------------------------------------------------------

TEST(AkUniStats, Validity) {
    using S = AkUniStats::SummStats;
    // The three-argument constructor takes name, cases and category frequencies; the five-argument
    // one puts summary figures and cut points before the frequencies and describes a continuous
    // field.
    struct Case {
        const char* what;
        AkUniStats stats;
        bool valid;
    };
    // The summary figures are minimum, maximum, mean and deviation, in this order. Two frequencies
    // need three ascending cut points, of which only the outer ones may be missing, and not all of
    // them. A deviation needs more than one case, so even 0 is refused for a single one. The
    // frequencies are not summed against the cases: {0, 2} with 0 cases is valid.
    const std::vector<Case> cases = {
        {"default", AkUniStats(), true},
        {"categorical", AkUniStats("c", 0, {0, 2}), true},
        {"categorical without name", AkUniStats("", 3, {3}), false},
        {"negative cases", AkUniStats("c", -1, {}), false},
        {"NaN cases", AkUniStats("c", kNaN, {}), false},
        {"missing cases", AkUniStats("c", M, {}), false},
        {"negative frequency", AkUniStats("c", 1, {2, -1}), false},
        {"NaN frequency", AkUniStats("x", 10, S(), {0, 10, 20}, {4, kNaN}), false},
        {"histogram", AkUniStats("x", 10, S(), {0, 10, 20}, {4, 6}), true},
        {"no histogram", AkUniStats("x", 10, S(1, 2, 1.5, 0.5), {}, {}), true},
        {"cut points without frequencies", AkUniStats("x", 10, S(), {0, 10}, {}), false},
        {"one cut point too few", AkUniStats("x", 10, S(), {0, 10}, {4, 6}), false},
        {"descending", AkUniStats("x", 10, S(), {0, 20, 10}, {4, 6}), false},
        {"repeated", AkUniStats("x", 10, S(), {0, 10, 10}, {4, 6}), false},
        {"open ends", AkUniStats("x", 10, S(), {M, 10, M}, {4, 6}), true},
        {"inner missing", AkUniStats("x", 10, S(), {0, M, 20}, {4, 6}), false},
        {"all missing", AkUniStats("x", 10, S(), {M, M}, {10}), false},
        {"NaN cut point", AkUniStats("x", 10, S(), {kNaN, M}, {10}), false},
        {"one case with a deviation", AkUniStats("x", 1, S(M, M, M, 0), {}, {}), false},
        {"one case without", AkUniStats("x", 1, S(3, 3, 3, M), {}, {}), true},
        {"no case with a minimum", AkUniStats("x", 0, S(1, M, M, M), {}, {}), false},
        {"no case with a mean", AkUniStats("x", 0, S(M, M, 1, M), {}, {}), false},
        {"negative deviation", AkUniStats("x", 5, S(M, M, M, -1), {}, {}), false},
        {"minimum above maximum", AkUniStats("x", 5, S(3, 2, M, M), {}, {}), false},
        {"minimum equals maximum", AkUniStats("x", 5, S(2, 2, 2, 0), {}, {}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.stats.IsValid(), c.valid) << c.what;
}

TEST(AkPMMLExporter, UniStatsHistogramCases) {
    AkPMMLExporter exporter(nullptr);
    XMLElement* e = nullptr;
    // With no summary figures NumericInfo is still written, only empty. By default the intervals
    // are open on the left, so a value of exactly 10 belongs to the first one.
    AkUniStats plain("x", 10, AkUniStats::SummStats(), {0, 10, 20}, {4, 6});
    ASSERT_TRUE(exporter.ExportUniStats(plain, e).IsOK());
    EXPECT_EQ(Flat(e),
              "<UnivariateStats field=\"x\"><Counts totalFreq=\"10\"/><NumericInfo/><ContStats>"
              "<Interval leftMargin=\"0\" rightMargin=\"10\" closure=\"openClosed\"/>"
              "<Interval leftMargin=\"10\" rightMargin=\"20\" closure=\"openClosed\"/>"
              "<Array type=\"real\">4 6</Array></ContStats></UnivariateStats>");

    // A maximum of DBL_MAX counts as not given and is left out, and the missing last cut point
    // leaves the second interval without a right margin.
    AkUniStats openEnd("x", 10, AkUniStats::SummStats(0, DBL_MAX, 2, 1), {0, 10, M}, {4, 6});
    // Moves the shared limit: a value of exactly 10 now belongs to the second interval.
    openEnd.SetIntervalsOpenLeft(false);
    ASSERT_TRUE(exporter.ExportUniStats(openEnd, e).IsOK());
    EXPECT_EQ(Flat(e),
              "<UnivariateStats field=\"x\"><Counts totalFreq=\"10\"/>"
              "<NumericInfo minimum=\"0\" mean=\"2\" standardDeviation=\"1\"/><ContStats>"
              "<Interval leftMargin=\"0\" rightMargin=\"10\" closure=\"closedOpen\"/>"
              "<Interval leftMargin=\"10\" closure=\"closedOpen\"/>"
              "<Array type=\"real\">4 6</Array></ContStats></UnivariateStats>");

    e = reinterpret_cast<XMLElement*>(&exporter);  // must be overwritten
    // The constructor accepts the descending cut points; it is the export that refuses them, with
    // code 117 and a null element.
    const AkUniStats descending("x", 10, AkUniStats::SummStats(), {0, 20, 10}, {4, 6});
    const AkStatus s = exporter.ExportUniStats(descending, e);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), 117);
    EXPECT_EQ(e, nullptr);

    // An empty frequency list is valid and still gives the statistics block, with an empty array.
    ASSERT_TRUE(exporter.ExportUniStats(AkUniStats("c", 3, {}), e).IsOK());
    EXPECT_EQ(Flat(e), "<UnivariateStats field=\"c\"><Counts totalFreq=\"3\"/>"
                       "<DiscrStats><Array type=\"real\"/></DiscrStats></UnivariateStats>");
}

TEST(AkPMMLExporter, DoublesListWritesNaNForMissingInTheClassicLocale) {
    // German number formatting uses a decimal comma, so a writer that followed the process locale
    // would give "1,5" and break the list.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    XMLElement array("Array");
    const std::vector<double> values = {1.5, M, 2, 1.0 / 3.0, -1e20, 0.1};
    AkCommon_820::AddDoublesList(array, values.data(), values.size());
    // A null pointer with a count, and a valid pointer with a count of zero, both add nothing: the
    // expected text holds just the six values of the first call.
    AkCommon_820::AddDoublesList(array, nullptr, 3);
    AkCommon_820::AddDoublesList(array, values.data(), 0);
    // Flat deletes what it is given, and this array lives on the stack, so it gets a copy.
    EXPECT_EQ(Flat(array.Clone()), "<Array>1.5 NaN 2 0.333333333333333 -1e+20 0.1</Array>");
}

TEST(AkPMMLExporter, ExtensionForms) {
    struct Case {
        std::string name;
        bool numeric;
        double number;
        std::string text;
        std::string expected;
    };
    // Whatever has no usable text loses its attribute while the element itself is still written:
    // an empty name, an empty text, and a number that is NaN or infinite. The export reports
    // success in these cases too.
    const std::vector<Case> cases = {
        {"a", true, 2.5, "", "<Extension name=\"a\" value=\"2.5\" extender=\"AkSuite\"/>"},
        {"a", true, kNaN, "", "<Extension name=\"a\" extender=\"AkSuite\"/>"},
        {"a", true, kInf, "", "<Extension name=\"a\" extender=\"AkSuite\"/>"},
        {"", false, 0, "t<", "<Extension value=\"t&lt;\" extender=\"AkSuite\"/>"},
        {"b", false, 0, "", "<Extension name=\"b\" extender=\"AkSuite\"/>"},
    };
    for (const Case& c : cases) {
        XMLElement* e = nullptr;
        // The type of the second argument selects the overload. Both are static, so no exporter
        // object is needed.
        const AkStatus s = c.numeric ? AkPMMLExporter::ExportExtension(c.name, c.number, e)
                                     : AkPMMLExporter::ExportExtension(c.name, c.text, e);
        EXPECT_TRUE(s.IsOK());
        EXPECT_EQ(Flat(e), c.expected);
    }
}

}  // namespace ak_pmml_exporter_test
