// The settings document read through the library as a host loads it: by name from the plug-in
// folder, through the exported factory.
#include "KNNTestSupport.h"

#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/protocol/IAkFactory.h"

#include "DisplayCapture.h"
#include "HostileInputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace knn_loaded_settings_test {

using AkCommon_820::AkDynamicLoadedLibrary;
using AkCommon_820::AkStatus;
using namespace knntest;

// GetErrorCode returns long and this code is compared with it, so the two types match. Zero
// belongs to rows that expect neither a warning nor an error.
constexpr long kOK = 0;
// The severity is stated apart from the code because the number does not show it: 120 and 200068
// come with a component that was made, while 104 and 200005 come with none.
enum Severity { kIsOK, kIsWarning, kIsError };

// The factory of the library loaded by name from the build's plug-in folder.
class LoadedKnnfit : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but gtest still runs TearDown. ASSERT guards what
    // later steps depend on, and EXPECT lets the setup go on.
    void SetUp() override {
        // The folder is set through a static call and belongs to no object, so it must be set
        // before the library is looked up by its bare name below.
        ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
        // This object is local to SetUp, while fFactory lives on into the test body. Calls through
        // fFactory therefore rely on the library's code staying loaded after this object is gone.
        AkDynamicLoadedLibrary library("knnfit", 1);
        void* entry = library.GetSymbolAddress("GetAkFactory");
        ASSERT_NE(entry, nullptr) << library.GetErrorText();
        // The entry point is looked up by name like the factory function, then called without
        // arguments. It must answer 1.
        EXPECT_NE(library.GetSymbolAddress("DllMain"), nullptr);
        auto dllMain = reinterpret_cast<int (*)()>(library.GetSymbolAddress("DllMain"));
        EXPECT_EQ(dllMain(), 1);
        // The untyped address is cast to the factory's function type and called once. The fixture
        // owns the returned factory and deletes it with itself.
        fFactory.reset(reinterpret_cast<GetAkFactoryFunction>(entry)());
        ASSERT_NE(fFactory, nullptr);
        EXPECT_TRUE(fFactory->GetStatus().IsOK());
    }
    // Puts another folder in place of the one SetUp chose, so that it does not carry over to later
    // tests in the same process. The factory is still alive at this point, because members are
    // destroyed after TearDown.
    void TearDown() override { AkDynamicLoadedLibrary::SetPluginFolder(""); }

    // gtest builds a new fixture for each test, so tests do not share a factory. Within a test,
    // one factory answers a whole series of documents.
    std::unique_ptr<::IAkFactory> fFactory;
};

// One settings document and the answer it must get. For a row that expects an error, CheckRow
// stops before it compares warnings and dump, so both stay empty there.
struct Row {
    const char* label;
    std::vector<Field> fields;
    std::vector<Param> params;
    // The final status, expected from the factory and, if a component was made, from the component
    // too.
    long code;
    Severity severity;
    // These need not contain the final code. Without SpecifiedK the final status is 120 and this
    // list is empty. With a lowered feature number as well, the status is still 120 and the list
    // holds 200068.
    std::vector<long> warnings;
    // A selection of lines, not the full dump. An entry may span a line break to tie a heading to
    // its field indices, as in "Feature continuous variable (size = 1)\n  2". An empty list makes
    // no demand on the text.
    std::vector<std::string> dump;  // lines of the settings dump, in order (a made component only)
};

// Used in failure messages, where a wrong severity would be hard to see from the number alone. A
// warning with code 120 reads "120 warning".
std::string Describe(const AkStatus& s) {
    return std::to_string(s.GetErrorCode()) + (s.IsError() ? " error" : s.IsWarning() ? " warning" : " ok");
}

// The order of the fields matters, because the dumps print positions: id is 0, focal 1, x1 2 and
// fold 8, the last of nine. Inserting a field before these would shift the expected dumps. These
// constants build on one another and are initialised from top to bottom, so their order must stay
// too.
const std::vector<Field> kFields = StandardFields();
// Has no target. Several settings are read only when there is one, so a row that expects an error
// from ComputePredValFunc, MaxK or IsFeatureSelection must start from kTarget or a list built on
// it.
const std::vector<Param> kBase = BaseParams();
// A document with the target y and the defaults otherwise.
const std::vector<Param> kTarget = With(kBase, {L("target", {"y"})});
// The value 3 has to equal the number of categories of the field fold. The row that changes it to
// 4 expects 200041.
const std::vector<Param> kAutoK = With(kTarget, {P("IsAutoKSelection", "true"), P("VFoldVar", "fold"), P("VFoldValue", "3")});
// Leaves open how many features to select, and the rows add that. With no number given, four
// features and one forced variable give min(4, 20) - 1 = 3.
const std::vector<Param> kSelection = With(kTarget, {P("IsFeatureSelection", "true")});
// A list whose one entry has no content. It stands for a key that is present but unreadable, which
// gets another code than an absent key: inputs gives 200021 with this value and 200038 when it is
// left out.
const std::string kEmptyListEntry = "<ListValue><Value/></ListValue>";

// Takes the fields by value, so the shared kFields stays unchanged. The extra field goes to the
// end: on top of kFields the first one gets index 9 and a second one 10. In nested calls the inner
// field comes first.
std::vector<Field> WithField(std::vector<Field> fields, Field extra) {
    fields.push_back(std::move(extra));
    return fields;
}

// Some documents break two rules at once, and their code pins which check wins. For inputs, an
// unknown name beats a repeated one even when it comes later: x1, x1, w gives 200022. For forced
// variables the first offender in the list decides: x1, x1, w gives 200050, but w, x1, x1 gives
// 200051. For field intervals the last offender decides.
std::vector<Row> Rows() {
    return {
        {"a plain document", kFields, kBase, kOK, kIsOK, {},
         {"KNNSettings display start", "RescaleMethod = Normalized", "DistMetric = Euclidean", "TotalVarNum = 9",
          "FeatureNum = 4", "SpecifiedK = 3", "MinK = 3", "MaxK = 5", "VFoldValue = 10", "VFoldVariable = -1",
          "FocalCaseVariable = 1", "CaseIDVariable = 0", "Feature categorical variable (size = 2)\n  4 5",
          "Feature continuous variable (size = 2)\n  2 3", "End of KNNSettings display"}},
        {"SpecifiedK absent: the reader's warning is the final status", kFields, Without(kBase, "SpecifiedK"), 120,
         kIsWarning, {}, {"SpecifiedK = 3"}},
        {"without target a bad ComputePredValFunc, IsFeatureSelection, MinK or VFoldVar is not read", kFields,
         With(kBase, {P("ComputePredValFunc", "Mode"), P("IsFeatureSelection", "1"), P("MinK", "x"), Raw("VFoldVar", "<Parameter name=\"VFoldVar\">" + kEmptyListEntry + "</Parameter>")}),
         kOK, kIsOK, {}, {"IsFeaSelection = false", "MinK = 3"}},
        {"inputs naming the case identifier: it leaves the features", kFields,
         With(kBase, {L("inputs", {"id", "x1"})}), kOK, kIsOK, {}, {"FeatureNum = 1", "Feature continuous variable (size = 1)\n  2"}},
        {"IsAutoKSelection that is no boolean leaves it off", kFields, With(kTarget, {P("IsAutoKSelection", "maybe")}),
         kOK, kIsOK, {}, {"IsAutoKSelection = false"}},
        {"RescaleMethod false, the default temporary folder", kFields, With(kBase, {P("RescaleMethod", "false")}), kOK,
         kIsOK, {}, {"RescaleMethod = Not normalized", "FileTempDir = .\\temp"}},
        {"city block, a median, a temporary folder", kFields,
         With(kTarget, {P("DistMetric", "CityBlock"), P("ComputePredValFunc", "Median"), P("TempFileDir", "/tmp/k")}),
         kOK, kIsOK, {}, {"DistMetric = City block", "ComputePredValFunc = Median", "FileTempDir = /tmp/k"}},
        {"automatic K with a V-fold field", kFields, kAutoK, kOK, kIsOK, {},
         {"IsAutoKSelection = true", "VFoldValue = 3", "VFoldVariable = 8"}},
        {"a V-fold field also named as input leaves the features", kFields,
         With(kAutoK, {L("inputs", {"x1", "fold"})}), kOK, kIsOK, {},
         {"FeatureNum = 1", "Feature categorical variable (size = 0)", "Feature continuous variable (size = 1)\n  2"}},
        {"feature selection lowers the number: 200068 with SpecifiedK", kFields,
         With(kSelection, {P("NSpecifiedFeatures", "9"), L("ForcedVariables", {"x1", "y"})}), 200068, kIsWarning,
         {200068}, {"IsFeaSelection = true", "SpecifiedFeaNum = 2", "SpecifiedErrRange = -1", "Forced variable (size = 1)\n  2"}},
        {"the same without SpecifiedK: the absent key's warning is final", kFields,
         Without(With(kSelection, {P("NSpecifiedFeatures", "9"), L("ForcedVariables", {"x1", "y"})}), "SpecifiedK"),
         120, kIsWarning, {200068}, {"SpecifiedFeaNum = 2"}},
        {"feature selection without a number: min(features, 20) minus forced", kFields,
         With(kSelection, {L("ForcedVariables", {"c1"})}), kOK, kIsOK, {}, {"SpecifiedFeaNum = 3"}},
        {"automatic feature selection", kFields,
         With(kSelection, {P("IsAutoFeatureSelection", "true"), P("SpecifiedErrRange", "0.5")}), kOK, kIsOK, {},
         {"IsAutoFeaSelection = true", "SpecifiedFeaNum = -1", "SpecifiedErrRange = 0.5"}},
        {"fixed feature weights", kFields,
         With(kTarget, {L("SpecifiedFeature", {"x1", "c1"}), L("SpecifiedFeatureWeight", {"0.5", "2"})}), kOK, kIsOK, {}, {}},
        {"a continuous case identifier without Interval", {ContNoInterval("id"), Cont("focal", 0, 1), Cont("x1")},
         With(kBase, {L("inputs", {"x1"})}), kOK, kIsOK, {}, {"TotalVarNum = 3", "FeatureNum = 1"}},
        {"200042: two fields with an empty interval", WithField(WithField(kFields, Cont("e1", 5, 5)), Cont("e2", 3, 3)),
         kBase, 200042, kIsError, {}, {}},
        // One row per code of the reader.
        {"104: not a document", kFields, {Raw("x", "<Parameter name=\"a\"")}, 104, kIsError, {}, {}},
        {"111: a repeated field name", WithField(kFields, Cont("x1")), kBase, 111, kIsError, {}, {}},
        {"200005: no feature to select", kFields, With(kSelection, {P("NSpecifiedFeatures", "0")}), 200005, kIsError, {}, {}},
        {"200006: MinK equal to MaxK without automatic K", kFields, With(kTarget, {P("MinK", "4"), P("MaxK", "4")}),
         200006, kIsError, {}, {}},
        {"200006: MaxK unreadable", kFields, With(kTarget, {P("MaxK", "five")}), 200006, kIsError, {}, {}},
        {"200007: VFoldValue 1", kFields, With(kAutoK, {P("VFoldValue", "1")}), 200007, kIsError, {}, {}},
        {"200008: no VFoldVar", kFields, Without(kAutoK, "VFoldVar"), 200008, kIsError, {}, {}},
        {"200009: no CaseIDVar", kFields, Without(kBase, "CaseIDVar"), 200009, kIsError, {}, {}},
        {"200010: a target among the inputs", kFields, With(kTarget, {L("inputs", {"x1", "y"})}), 200010, kIsError, {}, {}},
        {"200011: RescaleMethod no boolean", kFields, With(kBase, {P("RescaleMethod", "yes")}), 200011, kIsError, {}, {}},
        {"200012: an unknown metric", kFields, With(kBase, {P("DistMetric", "Manhattan")}), 200012, kIsError, {}, {}},
        {"200013: an unknown prediction", kFields, With(kTarget, {P("ComputePredValFunc", "Mode")}), 200013, kIsError, {}, {}},
        {"200015: IsFeatureWeight no boolean", kFields, With(kTarget, {P("IsFeatureWeight", "1")}), 200015, kIsError, {}, {}},
        {"200016: IsFeatureSelection no boolean", kFields, With(kTarget, {P("IsFeatureSelection", "on")}), 200016, kIsError, {}, {}},
        {"200017: IsAutoFeatureSelection no boolean", kFields, With(kSelection, {P("IsAutoFeatureSelection", "on")}),
         200017, kIsError, {}, {}},
        {"200018: SpecifiedK 0", kFields, With(kBase, {P("SpecifiedK", "0")}), 200018, kIsError, {}, {}},
        {"200019: TempFileDir a list", kFields, With(kBase, {L("TempFileDir", {"a", "b"})}), 200019, kIsError, {}, {}},
        {"200021: inputs unreadable", kFields,
         With(kBase, {Raw("inputs", "<Parameter name=\"inputs\">" + kEmptyListEntry + "</Parameter>")}), 200021, kIsError, {}, {}},
        {"200022 before 200050: a repeated and an unknown input", kFields, With(kBase, {L("inputs", {"x1", "x1", "w"})}),
         200022, kIsError, {}, {}},
        {"200026: CaseIDVar a list", kFields, With(kBase, {L("CaseIDVar", {"id", "x1"})}), 200026, kIsError, {}, {}},
        {"200027: no FocalVar", kFields, Without(kBase, "FocalVar"), 200027, kIsError, {}, {}},
        {"200028 before 200050: a repeated and an unknown target", kFields, With(kBase, {L("target", {"y", "y", "w"})}),
         200028, kIsError, {}, {}},
        {"200029: target unreadable", kFields,
         With(kBase, {Raw("target", "<Parameter name=\"target\">" + kEmptyListEntry + "</Parameter>")}), 200029, kIsError, {}, {}},
        {"200030: FocalVar names no field", kFields, With(kBase, {P("FocalVar", "w")}), 200030, kIsError, {}, {}},
        {"200032: a continuous V-fold field", kFields, With(kAutoK, {P("VFoldVar", "x2"), L("inputs", {"x1", "c1"})}),
         200032, kIsError, {}, {}},
        {"200036: VFoldVar names no field", kFields, With(kAutoK, {P("VFoldVar", "w")}), 200036, kIsError, {}, {}},
        {"200037: an unused continuous field without Interval", WithField(kFields, ContNoInterval("free")), kBase,
         200037, kIsError, {}, {}},
        {"200038: no inputs", kFields, Without(kBase, "inputs"), 200038, kIsError, {}, {}},
        {"200039: SpecifiedErrRange above 1", kFields,
         With(kSelection, {P("IsAutoFeatureSelection", "true"), P("SpecifiedErrRange", "1.5")}), 200039, kIsError, {}, {}},
        {"200040: ForcedVariables unreadable", kFields,
         With(kSelection, {Raw("ForcedVariables", "<Parameter name=\"ForcedVariables\">" + kEmptyListEntry + "</Parameter>")}),
         200040, kIsError, {}, {}},
        {"200041: VFoldValue other than the field's categories", kFields, With(kAutoK, {P("VFoldValue", "4")}), 200041,
         kIsError, {}, {}},
        {"200037 then 200042 by index: the last offender decides",
         WithField(WithField(kFields, ContNoInterval("free")), Cont("e2", 3, 3)), kBase, 200042, kIsError, {}, {}},
        {"200042 then 200037 by index: the last offender decides",
         WithField(WithField(kFields, Cont("e2", 3, 3)), ContNoInterval("free")), kBase, 200037, kIsError, {}, {}},
        {"200043: a categorical case identifier", kFields, With(kBase, {P("CaseIDVar", "c1"), L("inputs", {"x1"})}),
         200043, kIsError, {}, {}},
        {"200047: inputs naming only the case identifier", kFields, With(kBase, {L("inputs", {"id"})}), 200047, kIsError, {}, {}},
        {"200047: a V-fold field that was the only input", kFields, With(kAutoK, {L("inputs", {"fold"})}), 200047,
         kIsError, {}, {}},
        {"200050: a repeated target", kFields, With(kBase, {L("target", {"y", "y"})}), 200050, kIsError, {}, {}},
        {"200050: a repeated forced variable", kFields, With(kSelection, {L("ForcedVariables", {"x1", "x1", "w"})}),
         200050, kIsError, {}, {}},
        {"200051: an unknown forced variable", kFields, With(kSelection, {L("ForcedVariables", {"w", "x1", "x1"})}),
         200051, kIsError, {}, {}},
        {"200052: CaseIDVar names no field", kFields, With(kBase, {P("CaseIDVar", "w")}), 200052, kIsError, {}, {}},
        {"200053: a continuous case label", kFields, With(kBase, {P("use_caselabels", "true"), P("CaseLabelVar", "z")}),
         200053, kIsError, {}, {}},
        {"200054: CaseLabelVar names no field", kFields, With(kBase, {P("use_caselabels", "true"), P("CaseLabelVar", "w")}),
         200054, kIsError, {}, {}},
        {"200055: case labels without CaseLabelVar", kFields, With(kBase, {P("use_caselabels", "true")}), 200055,
         kIsError, {}, {}},
        {"200066: an unknown fixed-weight feature", kFields, With(kTarget, {L("SpecifiedFeature", {"w"})}), 200066,
         kIsError, {}, {}},
        {"200067: two fixed-weight features, one weight", kFields,
         With(kTarget, {L("SpecifiedFeature", {"x1", "c1"}), L("SpecifiedFeatureWeight", {"1"})}), 200067, kIsError, {}, {}},
        {"200067: fixed weights with feature weighting", kFields,
         With(kTarget, {L("SpecifiedFeature", {"x1"}), L("SpecifiedFeatureWeight", {"1"}), P("IsFeatureWeight", "true")}),
         200067, kIsError, {}, {}},
    };
}

// Takes the document as text, apart from the row, and uses EXPECT throughout, so one wrong row
// does not keep the following rows from running.
void CheckRow(::IAkFactory& factory, const Row& row, const std::string& document) {
    SCOPED_TRACE(row.label);
    std::istringstream in(document);
    // The caller owns the created component, and the unique_ptr also takes the null result of a
    // refused document.
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(in));
    // Read directly after the creation, because the factory is shared by all rows and its status
    // has to describe this document.
    const AkStatus status = factory.GetStatus();
    EXPECT_EQ(status.GetErrorCode(), row.code) << Describe(status);
    // The two flags are compared separately, so a row marked kIsOK demands that neither is set.
    EXPECT_EQ(status.IsError(), row.severity == kIsError) << Describe(status);
    EXPECT_EQ(status.IsWarning(), row.severity == kIsWarning) << Describe(status);
    // The result must be null for an error and for nothing else. A warning such as 120 still has
    // to yield a component.
    EXPECT_EQ(algorithm == nullptr, row.severity == kIsError);
    // A null pointer that the row did not expect has already been reported above. Leaving here
    // keeps the checks below from using it.
    if (algorithm == nullptr) return;
    std::vector<long> warnings;
    // The codes are collected in the order given, so the comparison below checks their order and
    // number as well as their values.
    for (const AkStatus& w : algorithm->GetWarnings()) {
        EXPECT_TRUE(w.IsWarning());
        warnings.push_back(w.GetErrorCode());
    }
    EXPECT_EQ(warnings, row.warnings);
    // The component must carry the same final code as the factory, including a warning that is
    // missing from its own list.
    EXPECT_EQ(algorithm->GetStatus().GetErrorCode(), row.code);
    std::ostringstream dump;
    algorithm->Display(dump);
    displaytest::ExpectInOrder(dump.str(), row.dump);
}

TEST_F(LoadedKnnfit, SettingsDocumentsAnswerTheirStatusWarningsAndSettings) {
    // One factory handles the whole table, in which accepted and refused documents follow one
    // another. A status left over from an earlier row would therefore show up as a mismatch.
    for (const Row& row : Rows()) CheckRow(*fFactory, row, Document(row.fields, row.params));
}

// These documents are written by hand because their faults lie in the structure around the
// settings, not in a field or a parameter. The reader's own codes must come out of the factory
// unchanged.
TEST_F(LoadedKnnfit, DocumentShapeErrorsOfTheReaderPassThrough) {
    // A complete Parameters branch, shared so that a case differs from an accepted structure at
    // the place its label names. With the wrong root, for example, the dictionary and the
    // parameters are still there.
    const std::string parameters =
        "<MiningBuildTask><Extension><Parameters><Parameter name=\"CaseIDVar\" value=\"id\"/></Parameters>"
        "</Extension></MiningBuildTask>";
    const struct {
        const char* label;
        std::string document;
        long code;
    } cases[] = {
        {"not well formed", "<PMML><DataDictionary>", 104},
        {"the root is not PMML", "<Other><DataDictionary/>" + parameters + "</Other>", 105},
        {"no DataDictionary", "<PMML>" + parameters + "</PMML>", 106},
        {"no Parameters", "<PMML><DataDictionary/><MiningBuildTask><Extension/></MiningBuildTask></PMML>", 119},
        {"a DataField without optype",
         "<PMML><DataDictionary><DataField name=\"id\" dataType=\"double\"/></DataDictionary>" + parameters + "</PMML>", 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.document);
        std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(fFactory->CreateAkAlgorithm(in));
        // The pointer is never used here, so the checks can go on after a failure and still report
        // the code.
        EXPECT_EQ(algorithm, nullptr);
        EXPECT_EQ(fFactory->GetStatus().GetErrorCode(), c.code);
        EXPECT_TRUE(fFactory->GetStatus().IsError());
    }
}

TEST_F(LoadedKnnfit, TheLastEmptyIntervalNamesTheField) {
    // Both fields have equal lower and upper bounds. They follow the nine standard fields, so e1
    // has index 9 and e2 has index 10.
    std::istringstream in(Document(WithField(WithField(kFields, Cont("e1", 5, 5)), Cont("e2", 3, 3)), kBase));
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(fFactory->CreateAkAlgorithm(in));
    EXPECT_EQ(fFactory->GetStatus().GetErrorCode(), 200042);
    // The datum is the index of the offending field. The value 10 shows that e2 replaced e1, which
    // the code alone cannot tell, since both fields give 200042.
    EXPECT_EQ(fFactory->GetStatus().GetDiscreteDatum(0), 10);
}

TEST_F(LoadedKnnfit, AStreamThatIsNotGoodIsRefusedBeforeReading) {
    // The same content as the plain document that the table expects to be accepted, so the refusal
    // can only come from the state of the stream.
    std::istringstream in(Document(StandardFields(), BaseParams()));
    // With eofbit alone good() is false, but fail() is false too. A check by fail() or by the
    // stream's conversion to bool would let this stream through.
    in.setstate(std::ios::eofbit);
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(fFactory->CreateAkAlgorithm(in));
    EXPECT_EQ(algorithm, nullptr);
    EXPECT_EQ(fFactory->GetStatus().GetErrorCode(), 200002);
    EXPECT_TRUE(fFactory->GetStatus().IsError());
}

// The documents must be refused with 104, the code that text which is not well formed gets as
// well.
TEST_F(LoadedKnnfit, HostileDocumentsAreRefused) {
    // Declared first so that it lives until the last document has been read, because one of them
    // names its path.
    hostile::SecretFile secret;
    // TempFileDir carries the entity because its text is shown in the settings dump, where
    // expanded content would become visible. The reference must be written unescaped, since the
    // code below searches for it literally.
    const std::string body = Document(StandardFields(), With(BaseParams(), {P("TempFileDir", "&e;")}));
    // Cuts off the first line, the XML declaration. A DOCTYPE has to stand between the declaration
    // and the root element, so both are written anew in front of the rest.
    const std::string afterDecl = body.substr(body.find('\n') + 1);
    // The reference to e is replaced by one to l10, which the text from Laughs has to declare. The
    // 3 skips the length of "&e;".
    const std::string bomb = "<?xml version=\"1.0\"?>\n" + hostile::Laughs(10, 10) +
                             afterDecl.substr(0, afterDecl.find("&e;")) + "&l10;" +
                             afterDecl.substr(afterDecl.find("&e;") + 3);
    // Here the reference in the body stays as it is, and the DOCTYPE declares e as the content of
    // the file.
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PMML [<!ENTITY e SYSTEM \"file://" + secret.Path() + "\">]>\n" + afterDecl;
    // Opening and closing tags match, so the text is well formed and its depth is what has to be
    // refused. The nested tags alone take 700,000 characters.
    std::string nested = "<?xml version=\"1.0\"?>\n<PMML>";
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    nested += "</PMML>";
    const std::vector<std::pair<std::string, std::string>> all = {
        {"an entity bomb", bomb}, {"an external entity naming a local file", external}, {"nesting 100,000 deep", nested}};
    for (const auto& c : all) {
        SCOPED_TRACE(c.first);
        std::istringstream in(c.second);
        std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(fFactory->CreateAkAlgorithm(in));
        // Entered only when a document was wrongly accepted, which the check below reports in any
        // case. The search adds whether the file's content also reached the settings.
        if (algorithm != nullptr) {
            // Only a reader that loaded the file could put the marker in the settings.
            std::ostringstream dump;
            algorithm->Display(dump);
            EXPECT_EQ(dump.str().find(hostile::kMarker), std::string::npos);
        }
        EXPECT_EQ(algorithm, nullptr);
        EXPECT_EQ(fFactory->GetStatus().GetErrorCode(), 104);
    }
}

}  // namespace knn_loaded_settings_test
