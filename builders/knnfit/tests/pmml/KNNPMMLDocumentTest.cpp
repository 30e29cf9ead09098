// The nearest-neighbour PMML document of 12-case models: every configuration validates against
// the PMML 4.1 schema and is the same with and without spool files; the sections, parameters,
// tables and statuses.
#include "KNNPMMLSupport.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/model/KNNModel.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/pmml/KNNPMMLExporter.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/AkXMLFormat.h"
#include "statbase/xml/XMLUtil.h"

#include "ChildInTempDir.h"
#include "ParsedDocument.h"
#include "SchemaLint.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

namespace knnpmml_document_test {

using namespace knntest;
using KNN_800::KNNAlgorithm;
namespace fs = std::filesystem;
// Opens the Xerces namespace for the whole file, so DOMNode, XMLString and XMLCh stand unqualified
// below. The macro is defined by the Xerces headers, so it has to come after their includes.
XERCES_CPP_NAMESPACE_USE

const std::string kSchema = std::string(AK_SOURCE_TESTS_DIR) + "/../../../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// Goes through XMLString::transcode, which converts to the local code page and hands over a heap
// buffer. The bytes are copied into a std::string before release gives the buffer back. A null
// result is read as an empty text, because a std::string cannot be made from a null pointer.
std::string Utf8(const XMLCh* text) {
    char* bytes = XMLString::transcode(text);
    std::string s = bytes != nullptr ? bytes : "";
    XMLString::release(&bytes);
    return s;
}

// Cuts from the first to the last character that is not white space and keeps what lies between: "
// a b\n" has them at 2 and 4, so 4 - 2 + 1 = 3 characters, "a b", remain.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n\r");
    // A text of white space only has to leave here: substr with npos as its start would throw
    // std::out_of_range.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

// Elements with their attributes (sorted by name) and texts (white space around them dropped),
// depth first.
void Canonical(const DOMNode* node, std::string& out) {
    // Writes the children of the node, not the node itself, and appends to out, so one string
    // collects the whole recursion. As an example, <r><a y="2" x="1"> t </a></r> comes out as
    // <r><a x=1 y=2>[t]</></>. The closing mark needs no name, since the nesting already says
    // which element ends. Nodes that are neither text nor element, such as comments, leave no
    // trace.
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) {
            const std::string text = Trim(Utf8(child->getNodeValue()));
            // Indentation between elements is text to the parser too; dropping what is empty after
            // trimming keeps layout out of the comparison.
            if (!text.empty()) out += "[" + text + "]";
        } else if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
            out += "<" + Utf8(child->getNodeName());
            // The map is what sorts the attributes, so two documents that list them in different
            // orders give the same string.
            std::map<std::string, std::string> attributes;
            const DOMNamedNodeMap* map = child->getAttributes();
            for (XMLSize_t i = 0; map != nullptr && i < map->getLength(); ++i)
                attributes[Utf8(map->item(i)->getNodeName())] = Utf8(map->item(i)->getNodeValue());
            for (const auto& a : attributes) out += " " + a.first + "=" + a.second;
            out += ">";
            Canonical(child, out);
            out += "</>";
        }
    }
}

// The parsed document has to stay alive while Canonical walks it, since the nodes are reached
// through it. If no document comes back the result is an empty string, and two such texts compare
// equal; the test that uses this therefore also checks the export code and looks for the sections
// themselves.
std::string CanonicalText(const std::string& document) {
    ParsedDocument parsed(document);
    std::string out;
    if (parsed.Get() != nullptr) Canonical(parsed.Get(), out);
    return out;
}

// The document written with spool files off (the component always spools).
std::string WithoutSpooling(const KNNAlgorithm& algorithm) {
    KNN_800::KNNCancelInfo cancel;
    // Builds an exporter by hand from the parts of an algorithm whose model is already built; the
    // final false is the switch for spool files. The exporter takes a model that is not const
    // while the algorithm gives out a const one, hence the cast. The cancel object is new, so a
    // cancel request made to the algorithm earlier does not come in through it.
    KNN_800::KNNPMMLExporter writer(*algorithm.GetSettings(), *algorithm.GetVarList(),
                                    const_cast<KNN_800::KNNModel&>(*algorithm.GetModel()),
                                    *algorithm.GetDataPreparation(), cancel, false);
    std::ostringstream out;
    // An EXPECT rather than an ASSERT, because ASSERT_TRUE returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(writer.ExportPMML(out, nullptr).IsOK());
    return out.str();
}

// One row of the table behind the first test: the parameters put over BaseParams and what the
// document should then hold.
struct Configuration {
    const char* label;
    std::vector<Param> changes;
    // One entry for each expected model, an empty text standing for a model without a selection
    // table. The test counts the entries equal to a table name, so two models with
    // FeatureSelection have to list it twice.
    std::vector<const char*> selectionTables;  // per model
    int models;
};

// K is tried from 2 to 4, three values, with the field "fold" as the fold variable. The selection
// tests count their rows from this range: 3 for K alone, and 3 times the steps for the joint
// choice. A change of MinK or MaxK has to be carried over to them.
const std::vector<Param> kAutoK = {P("IsAutoKSelection", "true"), P("MinK", "2"), P("MaxK", "4"), P("VFoldVar", "fold"),
                                   P("VFoldValue", "3")};

// The first list is taken by value and grows as a copy, so a shared constant such as kAutoK can be
// passed without being changed. The order is kept: all of a, then all of b.
std::vector<Param> Join(std::vector<Param> a, const std::vector<Param>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The list is made at the first call and then kept, so the reference stays valid for the whole
// run. Being built from inside a test, it finds kAutoK already initialised.
const std::vector<Configuration>& Configurations() {
    static const std::vector<Configuration> list = {
        {"no target", {}, {""}, 1},
        {"categorical target", {L("target", {"y"})}, {""}, 1},
        {"continuous target", {L("target", {"z"})}, {""}, 1},
        {"two targets, shared neighbours", {L("target", {"y", "z"})}, {"", ""}, 2},
        {"two targets, separate neighbours",
         {L("target", {"y", "z"}), P("IsFeatureSelection", "true"), P("NSpecifiedFeatures", "2")},
         {"FeatureSelection", "FeatureSelection"},
         2},
        {"automatic K", Join({L("target", {"y"})}, kAutoK), {"KSelection"}, 1},
        {"feature selection", {L("target", {"z"}), P("IsFeatureSelection", "true"), P("IsAutoFeatureSelection", "true"),
                               P("IsFeatureImportance", "true"), P("IsFeatureWeight", "true")},
         {"FeatureSelection"}, 1},
        {"joint choice with a forced feature",
         Join({L("target", {"y"}), P("IsFeatureSelection", "true"), P("NSpecifiedFeatures", "2"),
               L("ForcedVariables", {"x1"})},
              kAutoK),
         {"FeatureKSelection"},
         1},
    };
    return list;
}

// Exports each configuration in the component's usual way, then a second time through
// WithoutSpooling from the same built model, so a difference between the two can only come from
// the writing and not from the training.
TEST(KNNPMMLDocument, EveryConfigurationValidatesAndIsTheSameWithoutSpoolFiles) {
    // An empty path means that xmllint was not found; the schema check is then left out and the
    // remaining checks still run.
    const std::string xmllint = aktest::FindXmllint();
    for (const Configuration& c : Configurations()) {
        SCOPED_TRACE(c.label);
        auto algorithm = BuiltTwelve(With(BaseParams(), c.changes));
        long code = -1;
        const std::string document = Exported(*algorithm, &code);
        // Without a document the later checks would say nothing, so a failed export ends the test
        // here, the configurations after it included.
        ASSERT_EQ(code, 0);
        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        // Compared in canonical form, so white space around texts and the order of attributes do
        // not count, while a differing element, attribute value or cell text does.
        EXPECT_EQ(CanonicalText(document), CanonicalText(WithoutSpooling(*algorithm)));
        EXPECT_EQ(Count(document, "<NearestNeighborModel "), c.models);
        EXPECT_EQ(Count(document, "name=\"neighborsDistances\""), c.models);
        for (const char* table : {"KSelection", "FeatureSelection", "FeatureKSelection"}) {
            // Each of the three table names is checked for every configuration, so a table that
            // should be absent is expected 0 times. With two targets and separate neighbours
            // FeatureSelection is expected twice, KSelection and FeatureKSelection not at all.
            const long expected = std::count_if(c.selectionTables.begin(), c.selectionTables.end(),
                                                [table](const char* t) { return std::string(t) == table; });
            // The text name=" in front of the table name matters: without it a search for
            // KSelection would also hit the end of FeatureKSelection.
            EXPECT_EQ(Count(document, "name=\"" + std::string(table) + "\""), expected) << table;
        }
        // The sections in their order.
        size_t at = 0;
        for (const char* section : {"<Header", "<MiningBuildTask", "<DataDictionary", "name=\"VORN Models\"",
                                    "name=\"originalData\"", "name=\"AnalysisOptions\"", "<MiningSchema",
                                    "name=\"neighborsDistances\""}) {
            // Each search starts where the last section was found, not at the top, so a section
            // that appears only before its predecessor gives npos and fails the test.
            const size_t next = document.find(section, at);
            ASSERT_NE(next, std::string::npos) << section;
            at = next;
        }
    }
}

// Without a target there is nothing to predict, so the neighbour table keeps only the row number,
// the case ID, and K = 3 neighbours with their distances: 2 + 3 + 3 = 8 columns.
TEST(KNNPMMLDocument, WithoutTargetOneModelWithoutPredictionsProbabilitiesOrQuality) {
    auto algorithm = BuiltTwelve(BaseParams());
    const std::string document = Exported(*algorithm);
    // The tabs inside the tag are part of what is expected: the writer's own layout is matched
    // byte for byte here, unlike in the canonical comparison.
    EXPECT_NE(document.find("<NearestNeighborModel \t\t\t\tmodelName=\"\" \t\t\t\tresponse=\"\">"), std::string::npos);
    EXPECT_EQ(Count(document, "predictionProbability"), 0);
    EXPECT_EQ(Count(document, "modelQuality"), 0);
    const Table neighbours = FindTable(document, "neighborsDistances");
    EXPECT_EQ(neighbours.columns, "ID;id;neighbor1;neighbor2;neighbor3;distance1;distance2;distance3");
    ASSERT_EQ(neighbours.rows.size(), 12u);
    EXPECT_EQ(SplitRow(neighbours.rows[4]).size(), 8u);
    // Row index 4 is the fifth case: row number 5, then case ID 105. The two differ by 100 in the
    // training data, so a mix-up of the columns would show.
    EXPECT_EQ(neighbours.rows[4].substr(0, 6), "5;105;");
    // No "predicted" mining field.
    EXPECT_EQ(Count(document, "usageType=\"predicted\""), 0);
}

// The same record is filled step by step and passed again, so each export shows what one more
// field changes. Without a record, or with an empty application name, the document falls back to
// its default name.
TEST(KNNPMMLDocument, HeaderFromTheApplicationRecord) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    const std::string defaults = Exported(*algorithm);
    EXPECT_NE(defaults.find("<Application name=\"NearestNeighbor\"/>"), std::string::npos);
    EXPECT_EQ(Count(defaults, "<Header copyright=\""), 1);

    AkCommon_820::AkApplicInfo4XML record;
    record.fAppVersion = "2.5";
    const std::string versioned = Exported(*algorithm, nullptr, &record);
    EXPECT_NE(versioned.find("<Application name=\"NearestNeighbor\" version=\"2.5\"/>"), std::string::npos);

    record.fAppName = "Host";
    record.fCopyright = "(c) Host";
    // The version set for the previous export is still in the record, which is why 2.5 appears
    // here beside the new name. Nothing in this test sets a time, and no Timestamp element is
    // expected.
    const std::string named = Exported(*algorithm, nullptr, &record);
    EXPECT_NE(named.find("<Header copyright=\"(c) Host\">"), std::string::npos);
    EXPECT_NE(named.find("<Application name=\"Host\" version=\"2.5\"/>"), std::string::npos);
    EXPECT_EQ(named.find("<Timestamp"), std::string::npos);
}

// Builds one model for each case and looks for literal pieces of the written settings. The first
// case takes the plain parameters, the second an automatic K, which brings MinK and MaxK in and
// takes SpecifiedK out, and the third a negative SpecifiedErrRange, which is then not written at
// all.
TEST(KNNPMMLDocument, SettingsParametersInTableOrderUnderTheirConditions) {
    struct Case {
        std::vector<Param> changes;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Pieces that join several lines with a newline check order and adjacency too: MinK, MaxK and
    // VFoldValue have to follow each other with nothing between them. The absent names carry their
    // quotes, so that only a whole attribute value counts as a hit.
    const std::vector<Case> cases = {
        {{},
         {"<Parameter name=\"CaseIDVar\" type=\"fieldName\" value=\"id\"/>",
          "<Parameter name=\"FocalVar\" type=\"fieldName\" value=\"focal\"/>",
          "<Parameter name=\"RescaleMethod\" type=\"enum\" value=\"true\"/>",
          "<Parameter name=\"use_caselabels\" type=\"boolean\" value=\"false\"/>",
          "<Parameter name=\"SpecifiedK\" type=\"integer\" value=\"3\"/>",
          "<Parameter name=\"SpecifiedErrRange\" type=\"double\" value=\"0.01\"/>",
          "<Parameter name=\"TempFileDir\" type=\"string\" value=\".\\temp\"/>"},
         {"\"MinK\"", "\"MaxK\"", "\"CaseLabelVar\"", "\"VFoldVar\"", "\"ForcedVariables\"", "\"target\"",
          "fieldFormat", "FocalCaseValue"}},
        {Join({P("RescaleMethod", "false"), P("DistMetric", "CityBlock"), P("ComputePredValFunc", "Median"),
               L("target", {"z"}), P("TempFileDir", "/tmp")},
              kAutoK),
         {"<Parameter name=\"VFoldVar\" type=\"fieldName\" value=\"fold\"/>",
          "<Parameter name=\"RescaleMethod\" type=\"enum\" value=\"false\"/>",
          "<Parameter name=\"DistMetric\" type=\"enum\" value=\"CityBlock\"/>",
          "<Parameter name=\"ComputePredValFunc\" type=\"enum\" value=\"Median\"/>",
          "<Parameter name=\"MinK\" type=\"integer\" value=\"2\"/>\n<Parameter name=\"MaxK\" type=\"integer\" value=\"4\"/>"
          "\n<Parameter name=\"VFoldValue\" type=\"integer\" value=\"3\"/>",
          "<Parameter name=\"TempFileDir\" type=\"string\" value=\"/tmp\"/>",
          "<Parameter name=\"target\">\n<ListValue>\n<Value value=\"z\"/>\n</ListValue>\n</Parameter>"},
         {"\"SpecifiedK\""}},
        {{P("IsFeatureSelection", "true"), P("SpecifiedErrRange", "-1"), L("ForcedVariables", {"c1", "x2"}),
          L("target", {"y"})},
         {"<Parameter name=\"ForcedVariables\">\n<ListValue>\n<Value value=\"c1\"/>\n<Value value=\"x2\"/>",
          "<Parameter name=\"IsFeatureSelection\" type=\"boolean\" value=\"true\"/>"},
         {"\"SpecifiedErrRange\""}},
    };
    for (const Case& c : cases) {
        auto algorithm = BuiltTwelve(With(BaseParams(), c.changes));
        const std::string document = Exported(*algorithm);
        // Only the text up to the end of the build task is searched. Later sections may hold the
        // same words, for example "target" or a table name, and would spoil the checks for absent
        // pieces.
        const std::string settings = document.substr(0, document.find("</MiningBuildTask>"));
        for (const std::string& piece : c.present) EXPECT_NE(settings.find(piece), std::string::npos) << piece;
        for (const std::string& piece : c.absent) EXPECT_EQ(settings.find(piece), std::string::npos) << piece;
    }
    // An empty directory text is written back as it is (spool files then go to $TMPDIR).
    {
        auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
        // The directory is emptied in the settings after the model is built; the settings are
        // handed out as const, hence the cast.
        const_cast<KNN_800::KNNSettings*>(algorithm->GetSettings())->SetTempDir("");
        long code = -1;
        const std::string document = Exported(*algorithm, &code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(document.find("<Parameter name=\"TempFileDir\" type=\"string\" value=\"\"/>"), std::string::npos);
    }
    // The written section reads back to the same settings.
    auto algorithm = BuiltTwelve(With(BaseParams(), {P("RescaleMethod", "false"), L("target", {"y"})}));
    const std::string document = Exported(*algorithm);
    std::istringstream again(document);
    // A written document is itself valid input for the constructor that reads settings. The status
    // has to be checked before the getters below are used, since a failed read would leave nothing
    // to compare.
    KNNAlgorithm reread(again, nullptr);
    ASSERT_FALSE(reread.GetStatus().IsError()) << reread.GetStatus().GetErrorCode();
    // RescaleMethod was given as "false", the text for no rescaling, and has to come back as the
    // enumerator NotNormalized and not as a default.
    EXPECT_EQ(reread.GetSettings()->GetRescaleMeth(), KNNConst_800::NotNormalized);
    EXPECT_EQ(reread.GetSettings()->GetCatResVar(), algorithm->GetSettings()->GetCatResVar());
    EXPECT_EQ(reread.GetSettings()->GetFeaList(), algorithm->GetSettings()->GetFeaList());
}

// The nine fields follow the order of the dictionary: id 0, focal 1, x1 2, x2 3, c1 4, c2 5, y 6,
// z 7, fold 8. These are the indices the other tests pass to DecodeVariable, NeedRescale and
// GetVarAt.
TEST(KNNPMMLDocument, DataDictionaryAndTrainingDataDecoded) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"z"})}));
    const std::string document = Exported(*algorithm);
    EXPECT_NE(document.find("<DataDictionary numberOfFields=\"9\">"), std::string::npos);
    EXPECT_NE(document.find("<DataField name=\"id\" optype=\"continuous\" dataType=\"integer\">\n"
                            "<Interval closure=\"openClosed\" leftMargin=\"0\" rightMargin=\"100000\"/>"),
              std::string::npos);
    EXPECT_NE(document.find("<DataField name=\"c1\" optype=\"categorical\" dataType=\"double\">\n"
                            "<Value value=\"0\" property=\"valid\"/>"),
              std::string::npos);
    // The table has ten columns for nine fields, because the row number, ID, stands in front of
    // them.
    const Table data = FindTable(document, "originalData");
    EXPECT_EQ(data.columns, "ID;id;focal;x1;x2;c1;c2;y;z;fold");
    ASSERT_EQ(data.rows.size(), 12u);
    // Rescaled features come back in the units of the data; the target, ID and codes as stored.
    EXPECT_EQ(data.rows[0], "1;101;0;0.5;9;0;0;0;12.5;0");
    // The last case: row number 12, id 112, focal 0, x1 9.75, x2 6.75, c1 2, c2 2, y 1, z 35, fold
    // 2. The two features prove the decoding, since they are stored rescaled.
    EXPECT_EQ(data.rows[11], "12;112;0;9.75;6.75;2;2;1;35;2");
    // A continuous field no list names (z without being the target) was stored as read.
    auto other = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    // Here y is the target and z is in no list, yet the row is the same as with z as the target.
    EXPECT_EQ(FindTable(Exported(*other), "originalData").rows[0], "1;101;0;0.5;9;0;0;0;12.5;0");
}

// Two exporters are made directly, n over a model with rescaling and r over one without, so the
// decoding of single values can be asked for without writing a document. Both borrow the parts of
// their algorithms, which have to outlive them.
TEST(KNNPMMLDocument, DecodingInvertsTheRescalingWhereItWasApplied) {
    auto normal = BuiltTwelve(With(BaseParams(), {L("target", {"z"})}));
    auto raw = BuiltTwelve(With(BaseParams(), {L("target", {"z"}), P("RescaleMethod", "false")}));
    KNN_800::KNNCancelInfo cancel;
    KNN_800::KNNPMMLExporter n(*normal->GetSettings(), *normal->GetVarList(),
                               const_cast<KNN_800::KNNModel&>(*normal->GetModel()), *normal->GetDataPreparation(), cancel,
                               false);
    KNN_800::KNNPMMLExporter r(*raw->GetSettings(), *raw->GetVarList(), const_cast<KNN_800::KNNModel&>(*raw->GetModel()),
                               *raw->GetDataPreparation(), cancel, false);
    // x1 on [0, 10]: stored 0 is 5 when rescaled, 0 otherwise; the continuous target and the
    // case ID are never rescaled.
    EXPECT_TRUE(n.NeedRescale(2));
    // Field 7 is z, the continuous target, 0 the case ID and 1 the focal field. None of them is a
    // feature, so their stored values are already in the units of the data.
    EXPECT_FALSE(n.NeedRescale(7));
    EXPECT_FALSE(n.NeedRescale(0));
    EXPECT_FALSE(n.NeedRescale(1));
    EXPECT_EQ(n.DecodeVariable(0.0, 2), "5");
    // Stored -1 is the lower end of [0, 10] and stored 0 its middle. The same 0 in field 7 stays 0
    // on the next line, so the decoding depends on the field and not on the value alone.
    EXPECT_EQ(n.DecodeVariable(-1.0, 2), "0");
    EXPECT_EQ(n.DecodeVariable(0.0, 7), "0");
    EXPECT_FALSE(r.NeedRescale(2));
    EXPECT_EQ(r.DecodeVariable(0.25, 2), "0.25");
    // Numeric category codes decode to the category value; a code outside gives the missing value.
    EXPECT_EQ(n.DecodeVariable(2.0, 5), "2");
    // Field 5 is c2, whose codes start at 0, so -1 names no category. A missing continuous value
    // gives the same text on the next line.
    EXPECT_EQ(n.DecodeVariable(-1.0, 5), "-1.79769313486232e+308");
    EXPECT_EQ(n.DecodeVariable(AkCommon_820::AkMV::Missing(), 2), "-1.79769313486232e+308");
    EXPECT_EQ(n.GetVariableValue(6), (std::vector<std::string>{"0", "1"}));
}

// Table rows are texts with ";" between the cells, so a ";" inside a category gets a "\" in front
// and a "\" is doubled. Without the doubling a category ending in "\" would swallow the separator
// after it.
TEST(KNNPMMLDocument, StringCategoriesAreEscapedForTheSeparator) {
    // A string target whose categories hold ";" and "\".
    const std::string document =
        "<?xml version=\"1.0\"?>\n<PMML version=\"4.1\"><DataDictionary numberOfFields=\"5\">"
        "<DataField name=\"id\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"100\"/></DataField>"
        "<DataField name=\"focal\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"1\"/></DataField>"
        "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>"
        "<DataField name=\"w\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>"
        "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"a;b\"/><Value value=\"c\\d\"/><Value value=\"e\"/></DataField>"
        "</DataDictionary><MiningBuildTask><Extension><Parameters>"
        "<Parameter name=\"CaseIDVar\" value=\"id\"/><Parameter name=\"FocalVar\" value=\"focal\"/>"
        "<Parameter name=\"inputs\"><ListValue><Value value=\"x\"/><Value value=\"w\"/></ListValue></Parameter>"
        "<Parameter name=\"target\"><ListValue><Value value=\"s\"/></ListValue></Parameter>"
        "<Parameter name=\"SpecifiedK\" value=\"2\"/></Parameters></Extension></MiningBuildTask></PMML>";
    std::istringstream in(document);
    KNNAlgorithm algorithm(in, nullptr);
    aktest::VectorRecordSource source;
    // The string target is fed as a code into the dictionary's list of values, here i % 3, and not
    // as text. The fields are id, focal, x, w, s; for i = 1 that is 2, 0, 1, 7, 1.
    for (int i = 0; i < 6; ++i) source.Add({double(i + 1), 0.0, double(i), double((i * 7) % 10), double(i % 3)});
    ASSERT_TRUE(algorithm.BuildModel(source, nullptr).IsOK());
    const std::string written = Exported(algorithm);
    const Table data = FindTable(written, "originalData");
    ASSERT_EQ(data.rows.size(), 6u);
    EXPECT_EQ(data.rows[0], "1;1;0;0;0;a\\;b");
    // Code 1 is the category c\d, written with two backslashes; the literal shows four because C++
    // escapes each of them again. The values before it are i = 1 from the loop above: w is 7 * 1 %
    // 10 = 7.
    EXPECT_EQ(data.rows[1], "2;2;0;1;7;c\\\\d");
    EXPECT_EQ(data.rows[2], "3;3;0;2;4;e");
    // Category names are also used as column names, so the same escaping has to hold in the
    // headings, or the number of columns would no longer match the cells.
    EXPECT_EQ(FindTable(written, "predictionProbability").columns, "ID;probability-a\\;b;probability-c\\\\d;probability-e");
    EXPECT_EQ(FindTable(written, "confusionMatrix").columns, "a\\;b;c\\\\d;e");
    // Attribute values are escaped by the writer.
    EXPECT_NE(written.find("<Value value=\"a;b\" property=\"valid\"/>"), std::string::npos);
    // A missing string code is "-1"; a code without a category gives an empty text.
    KNN_800::KNNCancelInfo cancel;
    KNN_800::KNNPMMLExporter writer(*algorithm.GetSettings(), *algorithm.GetVarList(),
                                    const_cast<KNN_800::KNNModel&>(*algorithm.GetModel()),
                                    *algorithm.GetDataPreparation(), cancel, false);
    EXPECT_EQ(writer.DecodeVariable(-1.0, 4), "-1");
    // DecodeVariable returns the text already escaped, so its result goes into a cell as it is;
    // escaping it once more would double the backslashes again.
    EXPECT_EQ(writer.DecodeVariable(1.0, 4), "c\\\\d");
    EXPECT_EQ(writer.DecodeVariable(7.0, 4), "");
}

// Checks the three selection tables in turn: K alone, features alone, and both together. The
// numbering of steps starts at 0 for the forced features, before any feature has been chosen.
TEST(KNNPMMLDocument, SelectionHistoriesWithTheirStepNumbering) {
    {
        auto algorithm = BuiltTwelve(With(BaseParams(), Join({L("target", {"y"})}, kAutoK)));
        const Table k = FindTable(Exported(*algorithm), "KSelection");
        EXPECT_EQ(k.columns, "K;error");
        ASSERT_EQ(k.rows.size(), 3u);
        EXPECT_EQ(k.rows[0].substr(0, 2), "2;");
        EXPECT_EQ(k.rows[2].substr(0, 2), "4;");
    }
    {
        auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"z"}), P("IsFeatureSelection", "true"),
                                                         P("NSpecifiedFeatures", "2"), L("ForcedVariables", {"c2", "x1"})}));
        const std::string document = Exported(*algorithm);
        const Table f = FindTable(document, "FeatureSelection");
        EXPECT_NE(document.find("<Metadata \t\t\t\t\t\tname=\"method\" \t\t\t\t\t\tvalue=\"forwardSelection\"/>"),
                  std::string::npos);
        EXPECT_EQ(f.columns, "model;features;error;selected");
        // One row for the forced features and one for each of the NSpecifiedFeatures = 2 steps, so
        // 3 rows.
        ASSERT_EQ(f.rows.size(), 3u);
        EXPECT_EQ(SplitRow(f.rows[0])[0], "0");
        EXPECT_EQ(SplitRow(f.rows[0])[1], "c2+x1");  // the forced features as listed
        EXPECT_EQ(SplitRow(f.rows[0])[3], "no");
        EXPECT_EQ(SplitRow(f.rows[1])[0], "1");
        EXPECT_EQ(SplitRow(f.rows[2])[0], "2");
        // The mark stands on the last step, the one whose feature set the model uses, while the
        // row of forced features says "no".
        EXPECT_EQ(SplitRow(f.rows[2])[3], "yes");
        const std::vector<int>& used = algorithm->GetModel()->GetAllModels()[0]->GetFeatureList();
        // The two forced features do not count towards NSpecifiedFeatures: 2 forced and 2 chosen
        // make 4. The forced ones stand first in the list, so steps 1 and 2 of the table are
        // matched with entries 2 and 3.
        ASSERT_EQ(used.size(), 4u);
        EXPECT_EQ(SplitRow(f.rows[1])[1], algorithm->GetVarList()->GetVarAt(used[2])->GetVariableName());
        EXPECT_EQ(SplitRow(f.rows[2])[1], algorithm->GetVarList()->GetVarAt(used[3])->GetVariableName());
        EXPECT_EQ(FindTable(document, "AnalysisOptions").rows[0], "Euclidean;Normalized;one-of-c;Mean;3;2");
    }
    {
        auto algorithm = BuiltTwelve(With(BaseParams(), Join({L("target", {"y"}), P("IsFeatureSelection", "true"),
                                                              P("NSpecifiedFeatures", "2"), L("ForcedVariables", {"x1"})},
                                                             kAutoK)));
        const std::string document = Exported(*algorithm);
        const Table j = FindTable(document, "FeatureKSelection");
        EXPECT_EQ(j.columns, "model;features;K;error;selected");
        ASSERT_EQ(j.rows.size(), 9u);  // per K: the forced row and two steps
        const int chosen = algorithm->GetModel()->GetAllModels()[0]->GetNumberOfK();
        for (size_t r = 0; r < j.rows.size(); ++r) {
            const std::vector<std::string> cells = SplitRow(j.rows[r]);
            ASSERT_EQ(cells.size(), 5u);
            // The rows are grouped by K, three to a group, and K starts at MinK = 2. Row 4 gives 2
            // + 4 / 3 = 3 and step 4 % 3 = 1, the first choice at K 3.
            const int k = 2 + static_cast<int>(r / 3);
            EXPECT_EQ(cells[0], std::to_string(r % 3));
            EXPECT_EQ(cells[2], std::to_string(k));
            if (r % 3 == 0) {
                EXPECT_EQ(cells[1], "x1");
            }
            // At the chosen K both steps are marked and the forced row is not, so the table holds
            // two "yes" rows in all. This differs from the table for features alone, where the
            // forced row and the last step are checked.
            EXPECT_EQ(cells[4], (r % 3 != 0 && k == chosen) ? "yes" : "no") << j.rows[r];
        }
    }
}

// Of the four features, fields 2 to 5, two are chosen. A chosen one is written as active, with its
// importance and a weight extension; the others stay in the schema as supplementary and carry
// neither.
TEST(KNNPMMLDocument, MiningSchemaWithImportanceAndWeight) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"z"}), P("IsFeatureSelection", "true"),
                                                     P("NSpecifiedFeatures", "2"), P("IsFeatureImportance", "true"),
                                                     P("IsFeatureWeight", "true")}));
    const std::string document = Exported(*algorithm);
    const KNN_800::KNNSingleResponseModel* model = algorithm->GetModel()->GetAllModels()[0];
    const std::vector<int>& used = model->GetFeatureList();
    ASSERT_EQ(used.size(), 2u);
    int supplementary = 0;
    for (int field : {2, 3, 4, 5}) {
        const std::string name = algorithm->GetVarList()->GetVarAt(field)->GetVariableName();
        const auto at = std::find(used.begin(), used.end(), field);
        if (at == used.end()) {
            ++supplementary;
            EXPECT_NE(document.find("name=\"" + name + "\" \t\t\t\t\t\tusageType=\"supplementary\"/>"), std::string::npos) << name;
            continue;
        }
        // Importance and weight are kept in the order of the feature list, not of the dictionary,
        // so the position in used is the index for both. If used were {5, 2}, field 2 would read
        // entry 1.
        const size_t i = static_cast<size_t>(at - used.begin());
        // The expected text is made with the format %.15g, so the numbers can be compared as
        // strings without a tolerance.
        const std::string importance = AkXML_820::ReplaceSep(model->GetFeatureImportance()[i], "%.15g");
        const std::string weight = AkXML_820::ReplaceSep(model->GetFeatureWeight()[i], "%.15g");
        EXPECT_NE(document.find("name=\"" + name + "\" \t\t\t\t\t\timportance=\"" + importance +
                                "\" \t\t\t\t\t\tusageType=\"active\">\n\t\t\t\t\t\t<Extension \t\t\t\t\t\t\tname=\"weight\" "
                                "\t\t\t\t\t\t\tvalue=\"" + weight + "\"/>"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(supplementary, 2);
}

// Reads the training table and both neighbour tables row by row: the same row has to mean the same
// case in each, since a reader joins the tables over the row number and the case ID.
TEST(KNNPMMLDocument, NeighbourRowsShareTheTrainingRowNumbers) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y", "z"})}));
    const std::string document = Exported(*algorithm);
    const Table data = FindTable(document, "originalData");
    for (int model = 0; model < 2; ++model) {
        const Table neighbours = FindTable(document, "neighborsDistances", model);
        ASSERT_EQ(neighbours.rows.size(), data.rows.size());
        for (size_t r = 0; r < data.rows.size(); ++r) {
            EXPECT_EQ(SplitRow(neighbours.rows[r])[0], SplitRow(data.rows[r])[0]);
            EXPECT_EQ(SplitRow(neighbours.rows[r])[1], SplitRow(data.rows[r])[1]);  // the case ID
        }
    }
    // A categorical response: K 3 gives 3 identifiers, distances and predictions and one
    // probability per category.
    EXPECT_EQ(SplitRow(FindTable(document, "neighborsDistances", 0).rows[0]).size(), 11u);
    // The row number and one probability for each of the two categories of y make 3 cells.
    EXPECT_EQ(SplitRow(FindTable(document, "predictionProbability").rows[0]).size(), 3u);
    // The tables are picked by their position among those of the same name: 0 belongs to y, 1 to
    // z. The error measure follows the kind of target, so the second column has a different name
    // in each.
    const Table quality = FindTable(document, "errorSummary", 0);
    EXPECT_EQ(quality.columns, "response;percentIncorrectlyClassifiedCases");
    EXPECT_EQ(FindTable(document, "errorSummary", 1).columns, "response;sumOfSquaredError");
    // The matrix needs categories, so of the two models only the one for y has it.
    EXPECT_EQ(Count(document, "confusionMatrix"), 1);
}

// Each failure is asked for twice over: the returned document has to be empty, and the code has to
// name the cause. The code keeps its last value from one export to the next, so a new value shows
// that it was set anew.
TEST(KNNPMMLDocument, FailuresLeaveTheStreamUntouched) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    childdir::TempDir dir("knnfail");
    // A spool directory that cannot take files.
    const fs::path file = dir.Path() / "plain";
    childdir::WriteFile(file, "x");
    // The path names a plain file, below which nothing can be created. The model still builds; the
    // directory only matters once the export opens its spool files.
    auto blocked = BuiltTwelve(With(BaseParams(), {L("target", {"y"}), P("TempFileDir", file.string())}));
    long code = 0;
    EXPECT_EQ(Exported(*blocked, &code), "");
    EXPECT_EQ(code, KNN_800::KNNStatus::kSpoolFileNotMade);
    // The root user is not held back by permission bits, so for root the directory would accept
    // the files and the expected failure would not come.
    if (::geteuid() != 0) {
        const fs::path locked = dir.Path() / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        auto readOnly = BuiltTwelve(With(BaseParams(), {L("target", {"y"}), P("TempFileDir", locked.string())}));
        EXPECT_EQ(Exported(*readOnly, &code), "");
        EXPECT_EQ(code, KNN_800::KNNStatus::kSpoolFileNotMade);
        // The rights are given back before the enclosing temporary directory is cleaned up.
        fs::permissions(locked, fs::perms::owner_all);
    }
    // A cancel request while the training data are written.
    algorithm->Cancel();
    EXPECT_EQ(Exported(*algorithm, &code), "");
    EXPECT_EQ(code, KNN_800::KNNStatus::kCancelled);
    // A cancelled export is reported through its own code; the status of the algorithm stays as it
    // was after the build.
    EXPECT_TRUE(algorithm->GetStatus().IsOK());
    // No model, no document.
    std::istringstream settings(Document(StandardFields(), BaseParams()));
    KNNAlgorithm unbuilt(settings, nullptr);
    EXPECT_EQ(Exported(unbuilt, &code), "");
    EXPECT_EQ(code, KNN_800::KNNStatus::kModelNotBuilt);
}

// Lists the spool files of the directory (and their modes) whenever the export reports a stage.
class SpoolWatcher : public AkCommon_820::ProgressListener {
public:
    explicit SpoolWatcher(fs::path directory) : fDirectory(std::move(directory)) {}
    // The files exist only while an export is running, so they have to be looked at from inside a
    // report. The modes add up over all reports: a file still there at the next stage is counted
    // again, so the number of entries is not the number of files. The return value 0 lets the
    // export go on.
    int OnProgress(AkCommon_820::ProgressReport*) override {
        for (const auto& entry : fs::directory_iterator(fDirectory)) {
            struct stat info {};
            // A file can disappear between the listing and the stat call; it is then passed over.
            // The mask drops the file type bits, so the mode can be compared with 0600.
            if (::stat(entry.path().c_str(), &info) == 0) modes.push_back(info.st_mode & 0777);
        }
        return 0;
    }
    std::vector<unsigned> modes;

private:
    fs::path fDirectory;
};

TEST(KNNPMMLDocument, SpoolFilesArePrivateAndNoneIsLeft) {
    childdir::TempDir dir("knnspooled");
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y", "z"}), P("TempFileDir", dir.Path().string())}));
    // The algorithm is given a plain pointer, so the watcher has to live through both exports
    // below.
    SpoolWatcher watcher(dir.Path());
    algorithm->SetProgressListener(&watcher);
    long code = -1;
    const std::string document = Exported(*algorithm, &code);
    EXPECT_EQ(code, 0);
    // While the document is written: the training data and two neighbour tables and one
    // probability table.
    ASSERT_GE(watcher.modes.size(), 4u);
    for (unsigned mode : watcher.modes) EXPECT_EQ(mode, 0600u);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    // After a failure too.
    algorithm->Cancel();
    // The watcher is still attached here, but only the code and the emptied directory are looked
    // at after this second, cancelled export.
    Exported(*algorithm, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The two threads share nothing but the spool directory: each has its own algorithm and its own
// vector of results. Spool files whose names clashed would mix rows of the two exports or fail one
// of them.
TEST(KNNPMMLDocument, TwoExportsOnTwoThreadsIntoOneDirectory) {
    childdir::TempDir dir("knnparallel");
    auto first = BuiltTwelve(With(BaseParams(), {L("target", {"y"}), P("TempFileDir", dir.Path().string())}));
    auto second = BuiltTwelve(With(BaseParams(), {L("target", {"z"}), P("TempFileDir", dir.Path().string())}));
    // Taken one after the other, before the threads start. The later comparison is byte for byte,
    // so it also relies on the document holding nothing that changes from run to run.
    const std::string expectedFirst = Exported(*first);
    const std::string expectedSecond = Exported(*second);
    // The vectors get their full size here, so the threads only assign to elements that exist and
    // no vector grows while they run. They are read after both joins.
    std::vector<std::string> a(5), b(5);
    std::thread ta([&] {
        for (std::string& text : a) text = Exported(*first);
    });
    std::thread tb([&] {
        for (std::string& text : b) text = Exported(*second);
    });
    ta.join();
    tb.join();
    for (const std::string& text : a) EXPECT_EQ(text, expectedFirst);
    for (const std::string& text : b) EXPECT_EQ(text, expectedSecond);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The text is put into the document as markup and not as escaped characters, so it has to be
// well-formed on its own. A text that is not gets dropped when the settings are read.
TEST(KNNPMMLDocument, FieldFormatTextOnlyWhenWellFormedContent) {
    struct Case {
        std::string text;
        bool kept;
    };
    // Several top elements are allowed, as in the second case, since the text becomes content and
    // not a document. Dropped are an end tag without its start, an element left open, a document
    // type, an entity that is not declared, an XML declaration and a prefix without its namespace;
    // the last case differs from the one before only by that declaration.
    const std::vector<Case> cases = {
        {"<FieldFormat name=\"x1\" decimals=\"2\"/>", true},
        {"<a>1 &amp; 2</a>\n\n<b/>", true},
        {"</Extension><Extension name=\"injected\">", false},
        {"<a>", false},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false},
        {"<a>&e;</a>", false},
        {"<?xml version=\"1.0\"?><a/>", false},
        {"<x:a/>", false},
        {"<x:a xmlns:x=\"urn:x\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text travels escaped in the settings document's attribute.
        auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"}), P("fieldFormat", AkXML_820::XMLUtil::Escape(c.text))}));
        EXPECT_EQ(algorithm->GetSettings()->GetFiledFormat().empty(), !c.kept);
        long code = -1;
        const std::string document = Exported(*algorithm, &code);
        // A dropped text is no error: the export succeeds and merely leaves the extension out.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Count(document, "DataDictionaryFieldProperties"), c.kept ? 1 : 0);
        EXPECT_EQ(Count(document, "injected"), 0);
        ParsedDocument parsed(document);
        if (c.kept) {
            const std::string xmllint = aktest::FindXmllint();
            if (!xmllint.empty()) {
                const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
                EXPECT_EQ(lint.exitCode, 0) << lint.output;
            }
            // The extension has to stand after the dictionary and before the one that holds the
            // models; the two comparisons check both sides.
            const size_t extension = document.find("name=\"DataDictionaryFieldProperties\"");
            EXPECT_LT(document.find("</DataDictionary>"), extension);
            EXPECT_LT(extension, document.find("name=\"VORN Models\""));
        }
    }
}

// Answers true from the given poll on.
class CancelAt : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAt(int poll) : fPoll(poll) {}
    // Counts every call and answers true from call fPoll on, for good. The counter is raised
    // before the comparison, so CancelAt(1) would already cancel at the first poll.
    bool GetCancel() override { return ++fCalls >= fPoll; }
    // Gives the current answer without counting, so calls to it do not move the point at which the
    // cancel comes.
    bool CheckCancel() const override { return fCalls >= fPoll; }
    int fPoll;
    int fCalls = 0;
};

// Records the stage of every report.
class StageListener : public AkCommon_820::ProgressListener {
public:
    // Keeps the stages in the order of their reports, so a test can compare the whole sequence at
    // once, repeats included.
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        stages.push_back(report->DiscreteMeasure("ReportStage"));
        return 0;
    }
    std::vector<int> stages;
};

// With 12 polls for the training rows, polls 13 and 14 let the pass go on and poll 15 stops it. A
// smaller number, up to 12, would stop the export in the training data instead.
TEST(KNNPMMLDocument, ACancelDuringTheNeighbourPassIsAFailedPass) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    // The training data poll once per row (12 polls); the pass polls before each case.
    CancelAt cancel(15);
    algorithm->SetCancelPtr(&cancel);
    long code = -1;
    EXPECT_EQ(Exported(*algorithm, &code), "");
    // The code is the one of the failed pass, not kCancelled, which an export gives when the
    // request is already there while the training data are written.
    EXPECT_EQ(code, KNN_800::KNNStatus::kNeighbourPassFailed);
    EXPECT_GE(cancel.fCalls, 15);
}

TEST(KNNPMMLDocument, ThreeProgressStages) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y", "z"})}));
    StageListener listener;
    algorithm->SetProgressListener(&listener);
    long code = -1;
    Exported(*algorithm, &code);
    EXPECT_EQ(code, 0);
    // Two models are written, yet each stage is reported once: the stages belong to the export and
    // not to the single model.
    EXPECT_EQ(listener.stages, (std::vector<int>{KNN_800::KNNReporter::kWriteOrigToDisk,
                                                 KNN_800::KNNReporter::kCompDisSaveToDisk,
                                                 KNN_800::KNNReporter::kWritePMML}));
    // A failed export reports the training-data stage only, and no document.
    listener.stages.clear();
    // The request is there before the export starts, so it ends within the first stage, whose
    // report has already gone out.
    algorithm->Cancel();
    Exported(*algorithm, &code);
    EXPECT_EQ(listener.stages, (std::vector<int>{KNN_800::KNNReporter::kWriteOrigToDisk}));
}

// The same record is exported twice, first with fOption as constructed and then with it set, so
// the flag alone makes the difference.
TEST(KNNPMMLDocument, UTF8ConversionAsTheApplicationRecordAsks) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    AkCommon_820::AkApplicInfo4XML record;
    record.fAppName = "H\xe9te";  // a Latin-1 byte, not UTF-8
    const std::string plain = Exported(*algorithm, nullptr, &record);
    record.fOption = true;
    const std::string converted = Exported(*algorithm, nullptr, &record);
    // The byte E9 becomes the two bytes C3 A9, the UTF-8 form of the same letter; the letters
    // around it are ASCII and stay as they are.
    EXPECT_NE(converted.find("<Application name=\"H\xc3\xa9te\"/>"), std::string::npos);
    EXPECT_EQ(plain.find("H\xc3\xa9te"), std::string::npos);
}

// A focal field with string categories needs to say which of them marks a focal case. That value
// comes from FocalCaseValue and is written into the field's own dictionary entry, under the field
// name followed by TypeTrueValue.
TEST(KNNPMMLDocument, AStringFocalFieldCarriesItsTrueValue) {
    const std::string document =
        "<?xml version=\"1.0\"?>\n<PMML version=\"4.1\"><DataDictionary numberOfFields=\"4\">"
        "<DataField name=\"id\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"100\"/></DataField>"
        "<DataField name=\"flag\" optype=\"categorical\" dataType=\"string\"><Value value=\"no\"/><Value value=\"yes\"/></DataField>"
        "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>"
        "<DataField name=\"w\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>"
        "</DataDictionary><MiningBuildTask><Extension><Parameters>"
        "<Parameter name=\"CaseIDVar\" value=\"id\"/><Parameter name=\"FocalVar\" value=\"flag\"/>"
        "<Parameter name=\"FocalCaseValue\" value=\"yes\"/>"
        "<Parameter name=\"inputs\"><ListValue><Value value=\"x\"/><Value value=\"w\"/></ListValue></Parameter>"
        "<Parameter name=\"SpecifiedK\" value=\"2\"/></Parameters></Extension></MiningBuildTask></PMML>";
    std::istringstream in(document);
    KNNAlgorithm algorithm(in, nullptr);
    aktest::VectorRecordSource source;
    // The focal field gets a code as well, i % 2 into the list no, yes, so the second and fourth
    // records are focal.
    for (int i = 0; i < 5; ++i) source.Add({double(i + 1), double(i % 2), double(i), double((i * 3) % 7)});
    ASSERT_TRUE(algorithm.BuildModel(source, nullptr).IsOK());
    const std::string written = Exported(algorithm);
    // The values, then the extension.
    EXPECT_NE(written.find("<DataField name=\"flag\" optype=\"categorical\" dataType=\"string\">\n"
                           "<Value value=\"no\" property=\"valid\"/>\n"
                           "<Value value=\"yes\" property=\"valid\"/>\n"
                           "<Extension extender=\""),
              std::string::npos);
    EXPECT_NE(written.find("name=\"flagTypeTrueValue\" value=\"yes\"/>\n</DataField>"), std::string::npos);
    // For i = 1 the record is 2, 1, 1, 3: row number 2, id 2, code 1 decoded to yes, x 1 and w 3 *
    // 1 % 7 = 3.
    EXPECT_EQ(FindTable(written, "originalData").rows[1], "2;2;yes;1;3");
}

// Limits the size of files the process writes (writes beyond fail with EFBIG instead of
// raising SIGXFSZ) while the object lives.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so while the object lives it also affects files
    // written by other code. It should cover as little as possible.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &fSaved);
        // The signal has to be ignored before the limit drops: its default action ends the
        // process, and the test run with it.
        fHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = fSaved;
        // Only the soft limit is lowered. The hard limit keeps its value, which is what allows an
        // ordinary user to raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order, the limit first, so that no write can meet the low
    // limit with the old signal handling back in place.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &fSaved);
        std::signal(SIGXFSZ, fHandler);
    }

private:
    struct rlimit fSaved {};
    // What handled SIGXFSZ before, kept so that the destructor can put it back.
    void (*fHandler)(int);
};

TEST(KNNPMMLDocument, ASpoolFileThatCannotBeWrittenFailsTheExport) {
    auto algorithm = BuiltTwelve(With(BaseParams(), {L("target", {"y"})}));
    long code = -1;
    std::string document;
    {
        // The inner block ends the limit as soon as the export returns, before the checks run and
        // before the second export.
        FileSizeLimit limit(200);  // the training data table needs more
        document = Exported(*algorithm, &code);
    }
    EXPECT_EQ(code, KNN_800::KNNStatus::kSpoolFileNotWritten);
    EXPECT_EQ(document, "");
    // The same algorithm exports again once the limit is gone, so the failed attempt has left
    // nothing behind that would hinder a later one.
    EXPECT_EQ(Exported(*algorithm, &code).empty(), false);
    EXPECT_EQ(code, 0);
}

}  // namespace knnpmml_document_test
