/*
 * Checks how build settings in a PMML document are read back as single values, lists, matrices,
 * groups and field lists. SettingsDoc wraps parameter text in the elements the parser expects, and
 * Reader parses the result and keeps the status. The parse has to come first, since its status
 * also decides what later queries answer. A query names an item, optionally passes a group element
 * as its scope, and mostly reports through an AkStatus plus an output argument, so the tests seed
 * that output to see whether it was touched. One test compares a whole fixture with a stored
 * listing; the others use small inline documents.
 */
#include "xmlparse/AkSettingsParser.h"

#include "XmlDomTestUtil.h"
#include "XmlDumpUtil.h"
#include "xmlparse/AkXDOMUtil.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ak_settings_parser_test {

using namespace AkXML_820;
using namespace xmlparse_test;
using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE

// A build-settings document around the given parameters.
std::string SettingsDoc(const std::string& parameters, const std::string& dictionary = "") {
    // The parser looks for Parameters directly inside the first Extension of MiningBuildTask, and
    // it insists on a DataDictionary, though an empty one will do. Leaving out any of these layers
    // makes the parse itself fail.
    return "<PMML><DataDictionary>" + dictionary + "</DataDictionary><MiningBuildTask><Extension><Parameters>" +
           parameters + "</Parameters></Extension></MiningBuildTask></PMML>";
}

struct Reader {
    // The parse status is stored, not asserted, because some tests pass documents that must fail
    // and then question the parser all the same.
    explicit Reader(const std::string& xml) {
        std::istringstream in(xml);
        status = parser.ParseToDOM(in);
    }
    AkSettingsParser parser;
    AkStatus status;
};

// The answers of the reader for every item under `parent` (null: the Parameters element),
// found by walking the document: each Parameter asked in text form and in its declared type,
// as one value and as a list; each matrix in all three forms; each group recursively.
void DumpItems(const AkSettingsParser& reader, const DOMElement* items, DOMElement* parent, const std::string& indent,
               std::ostringstream& out) {
    // A null tag name matches any element, so the items come in document order and the branches
    // below sort them by tag. Elements with other tags leave no trace in the listing.
    for (const DOMElement* e = GetFirstChildElmt(items, nullptr); e != nullptr; e = GetNextSiblingElmt(e, nullptr)) {
        const std::string name = ToUTF8(GetAttribute(e, "name"));
        if (TagNameEquals(e, "Parameter")) {
            const int type = reader.GetParameterType(name, parent);
            out << indent << "Parameter " << Quote(name) << " type " << type << "\n";
            std::string text;
            std::vector<std::string> texts;
            // The reader is asked by name, not by element. For two parameters of the same name
            // both entries in the listing therefore show the value of the first.
            AkStatus s = reader.GetParameter(name, text, parent);
            // The value is written only after an OK. On any other status the variable may hold its
            // initial value or even a refused one, and printing it would pass that off as an
            // answer.
            out << indent << "  text: " << Status(s) << (s.IsOK() ? " " + Quote(text) : "") << "\n";
            s = reader.GetArray(name, texts, parent);
            out << indent << "  texts: " << Status(s) << (s.IsOK() ? " " + List(texts) : "") << "\n";
            // The typed questions follow the declared type, so a parameter declared as a string or
            // a field name is listed in its text forms only.
            if (type == AkSettingsParser::PT_DOUBLE) {
                double x = 0;
                std::vector<double> xs;
                s = reader.GetParameter(name, x, parent);
                out << indent << "  real: " << Status(s) << (s.IsOK() ? " " + Num(x) : "") << "\n";
                s = reader.GetArray(name, xs, parent);
                out << indent << "  reals: " << Status(s) << (s.IsOK() ? " " + List(xs) : "") << "\n";
            } else if (type == AkSettingsParser::PT_INTEGER) {
                int i = 0;
                std::vector<int> is;
                s = reader.GetParameter(name, i, parent);
                out << indent << "  int: " << Status(s) << (s.IsOK() ? " " + std::to_string(i) : "") << "\n";
                s = reader.GetArray(name, is, parent);
                out << indent << "  ints: " << Status(s) << (s.IsOK() ? " " + List(is) : "") << "\n";
            } else if (type == AkSettingsParser::PT_BOOLEAN) {
                bool b = false;
                s = reader.GetParameter(name, b, parent);
                out << indent << "  bool: " << Status(s) << (s.IsOK() ? (b ? " true" : " false") : "") << "\n";
            }
        } else if (TagNameEquals(e, "MatrixParmeter")) {
            // The tag is spelled "MatrixParmeter" in the documents, and the reader finds matrices
            // under that spelling only. Correcting it here would drop the matrices from the
            // listing.
            out << indent << "Matrix " << Quote(name) << "\n";
            std::vector<std::vector<std::string> > texts;
            std::vector<std::vector<int> > ints;
            std::vector<std::vector<double> > reals;
            // The three forms can differ for one matrix: a cell holding a word is fine as text but
            // makes the numeric forms answer an error.
            AkStatus s = reader.GetMatrix(name, texts, parent);
            out << indent << "  texts: " << Status(s) << (s.IsOK() ? " " + Rows(texts) : "") << "\n";
            s = reader.GetMatrix(name, ints, parent);
            out << indent << "  ints: " << Status(s) << (s.IsOK() ? " " + Rows(ints) : "") << "\n";
            s = reader.GetMatrix(name, reals, parent);
            out << indent << "  reals: " << Status(s) << (s.IsOK() ? " " + Rows(reals) : "") << "\n";
        } else if (TagNameEquals(e, "ComplexParameter")) {
            DOMElement* group = reader.GetComplexParameter(name, parent);
            // The element found must be the very one being walked. A second group of the same name
            // is marked NOT FOUND too, because the lookup returns the first.
            out << indent << "Complex " << Quote(name) << (group == e ? "" : " NOT FOUND") << " {\n";
            // e supplies the names to ask for and group the scope in which the reader searches for
            // them. Passing both keeps the walk separate from the lookup being tested.
            DumpItems(reader, e, group, indent + "  ", out);
            out << indent << "}\n";
        }
    }
}

// The stored listing is compared as one string, so the order of the calls, the labels and the
// spacing here are part of the expected result. Changing any of them means renewing the listing
// file.
std::string DumpSettings(const AkSettingsParser& reader) {
    std::ostringstream out;
    const DOMElement* parameters = GetFirstChildElmt(
        GetFirstChildElmt(GetFirstChildElmt(reader.GetRootElement(), "MiningBuildTask"), "Extension"), "Parameters");
    // The null parent stands for the top level, so the reader has to find the Parameters element
    // on its own while the walk uses the one located here.
    DumpItems(reader, parameters, nullptr, "", out);

    std::vector<std::string> names;
    std::string one;
    // names is reused and printed whatever the status is. A call that leaves its output alone thus
    // shows up with the names of the call before it.
    AkStatus s = reader.GetTargetVars(names);
    out << "GetTargetVars: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetPredictors(names);
    out << "GetPredictors: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetCatResponseVars(names);
    out << "GetCatResponseVars: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetContResponseVars(names);
    out << "GetContResponseVars: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetCatPredictors(names);
    out << "GetCatPredictors: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetContPredictors(names);
    out << "GetContPredictors: " << Status(s) << " " << List(names) << "\n";
    s = reader.GetFrequencyWeight(one);
    out << "GetFrequencyWeight: " << Status(s) << " " << Quote(one) << "\n";

    AkVarList list;
    s = reader.FillVarList(list, false);
    out << "FillVarList(useBins false): " << Status(s) << "\n";
    // Works on the list that FillVarList has just filled, so the two calls have to stay in this
    // order and the dump below shows their joint result.
    s = reader.FillTransDict(list);
    out << "FillTransDict: " << Status(s) << "\n";
    out << DumpVarList(list);
    // A second, empty list keeps the useBins run apart from the first, so neither its variables
    // nor the transformations can leak into this dump.
    AkVarList binned;
    s = reader.FillVarList(binned, true);
    out << "FillVarList(useBins true): " << Status(s) << "\n";
    out << DumpVarList(binned);
    return out.str();
}

TEST(AkSettingsParser, FixtureWithEveryParameterKindMatchesTheListing) {
    std::ifstream in(SharedDataPath("settings/all_parameter_kinds.xml"), std::ios::binary);
    // Separates a fixture that cannot be opened from one that cannot be parsed; without it both
    // would surface as a parse failure.
    ASSERT_TRUE(in.is_open());
    AkSettingsParser reader;
    ASSERT_TRUE(reader.ParseToDOM(in).IsOK()) << reader.GetXercesMessage();
    const std::string listing = DumpSettings(reader);
    const std::string expected = ReadFile(DataPath("all_parameter_kinds.listing"));
    EXPECT_EQ(listing, expected);
    // Saves the actual listing on a mismatch, since a long listing is easier to compare with a
    // diff tool than in the test output. It can be the basis of a new listing file once the change
    // is known to be wanted.
    if (listing != expected) std::ofstream("/tmp/all_parameter_kinds.listing.actual") << listing;
}

TEST(AkSettingsParser, ParseStatusesAndTheParameterRoot) {
    struct Case {
        const char* label;
        std::string xml;
        long code;
    };
    // The codes also fix the order of the checks. The third document lacks both DataDictionary and
    // Parameters and answers 106, so the dictionary is checked before the parameter root.
    const Case cases[] = {
        {"malformed", "<PMML><DataDictionary></PMML>", 104},
        {"root not PMML", "<Settings><DataDictionary/></Settings>", 105},
        {"no DataDictionary", "<PMML><MiningBuildTask/></PMML>", 106},
        {"no MiningBuildTask", "<PMML><DataDictionary/></PMML>", 119},
        {"no Extension", "<PMML><DataDictionary/><MiningBuildTask/></PMML>", 119},
        // Only the first Extension is looked at, whoever its extender is.
        {"first Extension without Parameters",
         "<PMML><DataDictionary/><MiningBuildTask><Extension extender='other'/><Extension><Parameters>"
         "<Parameter name='a' value='1'/></Parameters></Extension></MiningBuildTask></PMML>",
         119},
        {"Parameters inside another element",
         "<PMML><DataDictionary/><MiningBuildTask><Extension><X><Parameters/></X></Extension></MiningBuildTask></PMML>",
         119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reader r(c.xml);
        EXPECT_EQ(r.status.GetErrorCode(), c.code);
        // A missing parameter root is an error, while a missing single parameter is only a warning
        // (120). A caller may fall back to defaults for the second but not for the first.
        EXPECT_TRUE(r.status.IsError());
        // Every question answers the reader's status and leaves its output alone.
        std::string text = "kept";
        std::vector<int> ints = {7};
        EXPECT_EQ(r.parser.GetParameter("a", text).GetErrorCode(), c.code);
        EXPECT_EQ(r.parser.GetArray("a", ints).GetErrorCode(), c.code);
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(ints, std::vector<int>{7});
        // These two return no status, so null and PT_UNKNOWN are all they can say. A caller learns
        // the reason from the parse status or from a query that returns one.
        EXPECT_EQ(r.parser.GetComplexParameter("g"), nullptr);
        EXPECT_EQ(r.parser.GetParameterType("a"), AkSettingsParser::PT_UNKNOWN);
        AkVarList list;
        EXPECT_EQ(r.parser.FillVarList(list, false).GetErrorCode(), c.code);
        EXPECT_EQ(r.parser.FillTransDict(list).GetErrorCode(), c.code);
    }

    // Before any parse: no document.
    AkSettingsParser fresh;
    std::string text;
    // 107 means that nothing was parsed yet, which keeps it apart from the codes of a parse that
    // failed.
    EXPECT_EQ(fresh.GetParameter("a", text).GetErrorCode(), 107);
    AkVarList list;
    EXPECT_EQ(fresh.FillVarList(list, false).GetErrorCode(), 107);
}

TEST(AkSettingsParser, ASecondDocumentNeverUsesTheFirstOnesParameters) {
    AkSettingsParser reader;
    // The same name "a" is used in the first and third documents with different values, so an
    // answer taken from the wrong document would be visible.
    std::istringstream first(SettingsDoc("<Parameter name='a' value='1'/><ComplexParameter name='g'/>"));
    ASSERT_TRUE(reader.ParseToDOM(first).IsOK());
    int a = 0;
    EXPECT_TRUE(reader.GetParameter("a", a).IsOK());
    EXPECT_EQ(a, 1);
    std::istringstream second("<PMML><DataDictionary/></PMML>");
    EXPECT_EQ(reader.ParseToDOM(second).GetErrorCode(), 119);
    // Reset to 0 because the first document left 1 here. A stale parameter root would store that 1
    // again and the check below would catch it.
    a = 0;
    EXPECT_EQ(reader.GetParameter("a", a).GetErrorCode(), 119);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(reader.GetComplexParameter("g"), nullptr);
    std::istringstream third(SettingsDoc("<Parameter name='a' value='3'/>"));
    // A failed parse does not spoil the reader: the next good document replaces the failure status
    // and its parameters are found again.
    ASSERT_TRUE(reader.ParseToDOM(third).IsOK());
    EXPECT_TRUE(reader.GetParameter("a", a).IsOK());
    EXPECT_EQ(a, 3);
}

TEST(AkSettingsParser, SingleValues) {
    Reader r(SettingsDoc(
        "<Parameter value='no name'/>"
        "<Parameter name='n' value='12'/><Parameter name='n' value='13'/>"
        "<Parameter name='neg' value='-4'/><Parameter name='frac' value='1.5'/>"
        "<Parameter name='big' value='4294967297'/>"
        "<Parameter name='x' value='2.5e-3'/><Parameter name='nan' value='NaN'/><Parameter name='inf' value='INF'/>"
        "<Parameter name='t' value='true'/><Parameter name='f' value='false'/><Parameter name='T' value='True'/>"
        "<Parameter name='both' value='scalar'><ListValue><Value value='l1'/></ListValue></Parameter>"
        "<Parameter name='list'><ListValue><Value value='l1'/></ListValue></Parameter>"
        "<Parameter name='empty' value=''/><Parameter name='none'/>"));
    ASSERT_TRUE(r.status.IsOK());
    const AkSettingsParser& p = r.parser;

    // -99 occurs nowhere in the document, so finding it afterwards proves that the call stored
    // nothing.
    int i = -99;
    EXPECT_TRUE(p.GetParameter("n", i).IsOK());
    EXPECT_EQ(i, 12);  // the first of two parameters of that name
    // The sign is tested only after the number has been stored, so the output is not protected
    // here as it is for "frac" and "big". Callers have to check the status before they use the
    // value, and cannot rely on a default set beforehand.
    AkStatus s = p.GetParameter("neg", i);
    EXPECT_EQ(s.GetErrorCode(), 109);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(i, -4);  // refused, but already stored
    i = -99;
    EXPECT_EQ(p.GetParameter("frac", i).GetErrorCode(), 109);
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would become a harmless looking 1, so the range
    // has to be tested before the conversion. In the same way 1.5 is refused and not rounded.
    EXPECT_EQ(p.GetParameter("big", i).GetErrorCode(), 109);
    EXPECT_EQ(i, -99);
    s = p.GetParameter("N", i);  // names are case-sensitive
    EXPECT_EQ(s.GetErrorCode(), 120);
    // A warning is not OK either. Code that wants to keep its default for an absent parameter must
    // ask IsWarning or IsError, since IsOK alone lumps it together with malformed values.
    EXPECT_TRUE(s.IsWarning());
    EXPECT_FALSE(s.IsOK());
    EXPECT_EQ(i, -99);

    double x = 0;
    EXPECT_TRUE(p.GetParameter("x", x).IsOK());
    EXPECT_EQ(x, 2.5e-3);
    // NaN is accepted and turned into the missing value, so later code can compare with it; a real
    // NaN would be unequal even to itself. INF has no such counterpart and is refused.
    EXPECT_TRUE(p.GetParameter("nan", x).IsOK());
    EXPECT_EQ(x, AkCommon_820::AkMV::Missing());
    x = 1;
    EXPECT_EQ(p.GetParameter("inf", x).GetErrorCode(), 109);
    EXPECT_EQ(x, 1);

    bool b = false;
    EXPECT_TRUE(p.GetParameter("t", b).IsOK());
    EXPECT_TRUE(b);
    EXPECT_TRUE(p.GetParameter("f", b).IsOK());
    EXPECT_FALSE(b);
    // Set to true first, because a failed call that wrote false would otherwise go unnoticed.
    b = true;
    EXPECT_EQ(p.GetParameter("T", b).GetErrorCode(), 109);
    EXPECT_TRUE(b);

    std::string text = "kept";
    // With both a value attribute and a ListValue present, the form of the question decides: the
    // single value comes from the attribute, the array from the list.
    EXPECT_TRUE(p.GetParameter("both", text).IsOK());
    EXPECT_EQ(text, "scalar");
    std::vector<std::string> texts;
    EXPECT_TRUE(p.GetArray("both", texts).IsOK());
    EXPECT_EQ(texts, std::vector<std::string>{"l1"});
    text = "kept";
    // 121 says that the parameter exists but is a list, which tells a wrong kind of question from
    // an absent parameter (120) and from one without any value (123).
    EXPECT_EQ(p.GetParameter("list", text).GetErrorCode(), 121);
    // An empty value attribute counts the same as none at all, even for text. An empty string can
    // therefore not be passed on as a setting.
    for (const char* name : {"empty", "none"}) {
        s = p.GetParameter(name, text);
        EXPECT_EQ(s.GetErrorCode(), 123) << name;
        EXPECT_TRUE(s.IsWarning()) << name;
        s = p.GetParameter(name, i);
        EXPECT_EQ(s.GetErrorCode(), 123) << name;
    }
    EXPECT_EQ(text, "kept");
}

TEST(AkSettingsParser, ListsAreAllOrNothing) {
    Reader r(SettingsDoc(
        "<Parameter name='ok'><ListValue><Value value='1'/><Value value='2'/></ListValue></Parameter>"
        "<Parameter name='hole'><ListValue><Value value='1'/><Value/><Value value='3'/></ListValue></Parameter>"
        "<Parameter name='emptyEntry'><ListValue><Value value='1'/><Value value=''/></ListValue></Parameter>"
        "<Parameter name='bad'><ListValue><Value value='1'/><Value value='x'/></ListValue></Parameter>"
        "<Parameter name='negative'><ListValue><Value value='1'/><Value value='-2'/></ListValue></Parameter>"
        "<Parameter name='empty'><ListValue/></Parameter>"
        "<Parameter name='scalar' value='5'/><Parameter name='none'/>"
        "<Parameter name='mixed'><ListValue><Value value='1'/><!-- c --><Other value='9'/><Value value='2'/>"
        "</ListValue></Parameter>"));
    ASSERT_TRUE(r.status.IsOK());
    // Two entries that no case produces, so a partly filled, cleared or appended output would
    // differ from it.
    const std::vector<int> kept = {42, 43};
    struct Case {
        const char* name;
        long code;
        bool warning;
        std::vector<int> values;  // the output afterwards
    };
    // Code 123 has two severities. A hole in a list is an error because the entries after it would
    // move up, while a parameter with nothing in it is a warning. A scalar value is read as a list
    // of one, and children other than Value are skipped.
    const Case cases[] = {
        {"ok", 0, false, {1, 2}},
        {"scalar", 0, false, {5}},
        {"mixed", 0, false, {1, 2}},
        {"hole", 123, false, kept},        // an entry without a value is an error, nothing handed over
        {"emptyEntry", 123, false, kept},
        {"bad", 109, false, kept},
        {"negative", 109, false, kept},
        {"empty", 123, true, kept},        // no entries at all: the caller keeps its default
        {"none", 123, true, kept},
        {"missing", 120, true, kept},
    };
    for (const Case& c : cases) {
        std::vector<int> values = kept;
        const AkStatus s = r.parser.GetArray(c.name, values);
        EXPECT_EQ(s.GetErrorCode(), c.code) << c.name;
        // The severity is compared for the failing cases only; for an OK the warning column has no
        // meaning.
        if (c.code != 0) {
            EXPECT_EQ(s.IsWarning(), c.warning) << c.name;
        }
        EXPECT_EQ(values, c.values) << c.name;
    }
    // The same list that is refused as integers is fine as reals, so the ban on negative numbers
    // belongs to the integer form. Starting from {1.0} also shows that the result replaces the
    // output: appending would give three entries.
    std::vector<double> reals = {1.0};
    EXPECT_TRUE(r.parser.GetArray("negative", reals).IsOK());
    EXPECT_EQ(reals, (std::vector<double>{1.0, -2.0}));
    std::vector<std::string> texts;
    EXPECT_TRUE(r.parser.GetArray("bad", texts).IsOK());
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "x"}));
    // The hole is refused as text as well, so it is the absent value that counts and not a failed
    // conversion. texts keeps the answer of the call before.
    EXPECT_EQ(r.parser.GetArray("hole", texts).GetErrorCode(), 123);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "x"}));
}

TEST(AkSettingsParser, FieldLists) {
    Reader r(SettingsDoc(
        "<Parameter name='emptyList' isList='true'><ListValue/></Parameter>"
        "<Parameter name='notList' isList='false' value='a'/>"
        "<Parameter name='noFlag' value='b'/>"
        "<Parameter name='list' isList='true'><ListValue><Value value='x'/><Value value='y'/></ListValue></Parameter>"
        "<Parameter name='noListValue' isList='true' value='v'/>"
        "<Parameter name='hole' isList='true'><ListValue><Value value='x'/><Value/></ListValue></Parameter>"
        "<Parameter name='noValue' isList='false'/>"
        "<Parameter name='listNoFlag'><ListValue><Value value='x'/></ListValue></Parameter>"
        "<ComplexParameter name='g'><Parameter name='inner' value='z'/></ComplexParameter>"));
    ASSERT_TRUE(r.status.IsOK());
    struct Case {
        const char* name;
        long code;
        std::vector<std::string> names;
    };
    // The isList flag decides where names are read. With 'true' a ListValue is required (122
    // without one) but may be empty; with 'false' or no flag the value attribute is required, so
    // "listNoFlag" answers 108 although it has a list.
    const Case cases[] = {
        {"emptyList", 0, {}},
        {"notList", 0, {"a"}},
        {"noFlag", 0, {"b"}},
        {"list", 0, {"x", "y"}},
        {"noListValue", 122, {}},
        {"hole", 108, {"x"}},
        {"noValue", 108, {}},
        {"listNoFlag", 108, {}},
        {"inner", 120, {"old"}},  // groups are not searched
    };
    for (const Case& c : cases) {
        // Unlike GetArray, GetVariables drops the old names as soon as the parameter is found, and
        // "hole" even hands over the "x" read before the gap. Only the unknown name leaves "old"
        // in place, so the output is usable after an OK alone.
        std::vector<std::string> names = {"old"};
        EXPECT_EQ(r.parser.GetVariables(c.name, names).GetErrorCode(), c.code) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
    }
    std::string one = "old";
    // The overload for a single name looks at the value attribute first, so the parameter that
    // gives 122 as a list is accepted here.
    EXPECT_TRUE(r.parser.GetVariables("noListValue", one).IsOK());  // a value wins over the flag
    EXPECT_EQ(one, "v");
    EXPECT_EQ(r.parser.GetVariables("list", one).GetErrorCode(), 121);
    EXPECT_EQ(r.parser.GetVariables("noValue", one).GetErrorCode(), 108);
    EXPECT_EQ(r.parser.GetVariables("listNoFlag", one).GetErrorCode(), 108);
    // The three refusals above left the name from the earlier success alone, which the list
    // overload would not do.
    EXPECT_EQ(one, "v");
}

TEST(AkSettingsParser, MatricesNeverDropCells) {
    Reader r(SettingsDoc(
        "<MatrixParmeter name='m'><ArrayParameter><Value value='1'/><Value value='2'/></ArrayParameter>"
        "<ArrayParameter><Value value='3'/><Value value='word'/><Value value='4'/></ArrayParameter></MatrixParmeter>"
        "<MatrixParmeter name='hole'><ArrayParameter><Value value='1'/><Value/><Value value='2'/></ArrayParameter>"
        "</MatrixParmeter>"
        "<MatrixParmeter name='ok'><X/><ArrayParameter><Value value='1'/><Y value='8'/><Value value='2'/>"
        "</ArrayParameter><ArrayParameter/><ArrayParameter><Value value='3'/></ArrayParameter></MatrixParmeter>"
        "<MatrixParmeter name='empty'/>"
        "<MatrixParameter name='misspelt'/>"));
    ASSERT_TRUE(r.status.IsOK());
    const std::vector<std::vector<int> > kept = {{9}};
    std::vector<std::vector<int> > ints = kept;
    // A word among the numbers would shift the 4 into the second column: refused.
    EXPECT_EQ(r.parser.GetMatrix("m", ints).GetErrorCode(), 109);
    EXPECT_EQ(ints, kept);
    // A hole in a matrix answers 109, not the 123 of a hole in a list. Code that handles both
    // kinds cannot test for one common number.
    EXPECT_EQ(r.parser.GetMatrix("hole", ints).GetErrorCode(), 109);
    EXPECT_EQ(ints, kept);
    std::vector<std::vector<std::string> > texts;
    EXPECT_EQ(r.parser.GetMatrix("hole", texts).GetErrorCode(), 109);
    // As text the word is an ordinary cell. The rows hold two and three cells, so rows need not be
    // equally long and a caller has to check the width itself.
    EXPECT_TRUE(r.parser.GetMatrix("m", texts).IsOK());
    EXPECT_EQ(texts, (std::vector<std::vector<std::string> >{{"1", "2"}, {"3", "word", "4"}}));
    // Rows in order, other children ignored; asking twice gives the same rows, not twice as many.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(r.parser.GetMatrix("ok", ints).IsOK());
        // The empty row is kept as an empty vector, so the 3 stays in the third row, where the
        // document has it. Dropping the row would move it to the second.
        EXPECT_EQ(ints, (std::vector<std::vector<int> >{{1, 2}, {}, {3}}));
    }
    // A matrix without rows is a valid, empty answer and clears the output, whereas an empty list
    // gives a warning and keeps it.
    EXPECT_TRUE(r.parser.GetMatrix("empty", ints).IsOK());
    EXPECT_TRUE(ints.empty());
    std::vector<std::vector<double> > reals = {{1.0}};
    // The element carries the tag "MatrixParameter", which the reader does not look for, so the
    // matrix counts as absent and the caller's default stays.
    const AkStatus s = r.parser.GetMatrix("misspelt", reals);
    EXPECT_EQ(s.GetErrorCode(), 120);
    EXPECT_TRUE(s.IsWarning());
    EXPECT_EQ(reals, (std::vector<std::vector<double> >{{1.0}}));
}

TEST(AkSettingsParser, GroupsScopeTheirItems) {
    Reader r(SettingsDoc(
        "<Parameter name='p' value='top' type='fieldName'/>"
        "<ComplexParameter name='g'><Parameter name='q' value='inner q' type='string'/>"
        "<ComplexParameter name='h'><Parameter name='p' value='deep' type='oddType'/></ComplexParameter>"
        "</ComplexParameter>"
        "<ComplexParameter name='g'><Parameter name='p' value='second g'/></ComplexParameter>"));
    ASSERT_TRUE(r.status.IsOK());
    const AkSettingsParser& p = r.parser;
    // Two groups bear this name and the first is returned. Only the second has a "p" of its own,
    // which makes the next query tell them apart.
    DOMElement* g = p.GetComplexParameter("g");
    ASSERT_NE(g, nullptr);
    std::string text = "old";
    // "p" exists above, below and in the other group "g", and none of these is used. A caller that
    // wants the outer value as a fallback has to ask again without a parent.
    EXPECT_EQ(p.GetParameter("p", text, g).GetErrorCode(), 120);  // not among g's own children
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(p.GetParameter("q", text, g).IsOK());
    EXPECT_EQ(text, "inner q");
    EXPECT_EQ(p.GetParameter("q", text).GetErrorCode(), 120);  // not at the top
    // Nested groups are reached one step at a time, with each result passed on as the parent of
    // the next query.
    DOMElement* h = p.GetComplexParameter("h", g);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(p.GetComplexParameter("h"), nullptr);
    EXPECT_TRUE(p.GetParameter("p", text, h).IsOK());
    EXPECT_EQ(text, "deep");
    EXPECT_TRUE(p.GetParameter("p", text).IsOK());
    EXPECT_EQ(text, "top");

    EXPECT_EQ(p.GetParameterType("p"), AkSettingsParser::PT_FIELDNAME);
    EXPECT_EQ(p.GetParameterType("q", g), AkSettingsParser::PT_STRING);
    EXPECT_EQ(p.GetParameterType("p", h), AkSettingsParser::PT_UNKNOWN);  // "oddType"
    // PT_UNKNOWN covers both a type the reader does not know and a parameter that is not there. To
    // tell the two apart, ask GetParameter, which answers 120 for the second.
    EXPECT_EQ(p.GetParameterType("p", g), AkSettingsParser::PT_UNKNOWN);  // no such parameter
    EXPECT_EQ(p.GetParameterType("q"), AkSettingsParser::PT_UNKNOWN);
}

}  // namespace ak_settings_parser_test
