// The choice and loading of score parsers through the test plug-ins, and the factory: its codes
// with their message texts, the settings it writes back, solo models over a transformation
// document, multi and split models over three documents, and factories in parallel.
#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringFactory.h"
#include "scorehub/model/ScoringScorerFactory.h"
#include "scorehub/predicate/ScoringPredicate.h"
#include "scorehub/vocab/AkScoringConst.h"
#include "scorehub/xml/ScoringBaseParser.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include "RecordingFormater.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace scoring_factory_test {

using namespace AkScoring_820;
using AkCommon_820::AkDynamicLoadedLibrary;
using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;

// A regression document; `model` is the model element, `name` its modelName (none when empty).
std::string Document(const std::string& model = "RegressionModel", const std::string& name = "m1",
                     const std::string& version = "4.1", const std::string& transformation = "") {
    // The target t is a flag field whose true value is "yes", which the propensity and prediction
    // checks below rely on. The model text is used in both the opening and the closing tag, so it
    // must be a bare element name. The transformation text goes in unescaped between the
    // dictionary and the model. An empty name leaves out the whole modelName attribute, not just
    // its value.
    return "<PMML version=\"" + version + "\"><Header/><DataDictionary numberOfFields=\"2\">"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\">"
           "<Extension name=\"measure\" value=\"flag\"/><Extension name=\"flagTypeTrueValue\" value=\"yes\"/>"
           "<Value value=\"no\"/><Value value=\"yes\"/></DataField>"
           "</DataDictionary>" + transformation + "<" + model +
           (name.empty() ? std::string() : " modelName=\"" + name + "\"") +
           " functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
           "<MiningField name=\"t\" usageType=\"predicted\"/></MiningSchema></" + model + "></PMML>";
}

// Defines the derived field x2 as x times 2, so an x of 2.5 gives 5.
const std::string kTransformation =
    "<TransformationDictionary><DerivedField name=\"x2\" optype=\"continuous\" dataType=\"double\">"
    "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant>2</Constant></Apply></DerivedField>"
    "</TransformationDictionary>";

AkSettings Nested(const std::vector<std::pair<std::string, std::string>>& entries) {
    AkSettings nested;
    for (const auto& e : entries) nested.AddSetting(e.first, e.second, false);
    return nested;
}

// Settings with the generic library "fakescorer" and the neural network library "fakescorertwin".
AkSettings Settings(const std::string& generic = "fakescorer") {
    // The entries of scoringDll map a model type to a library, and VelmoraScore names the generic
    // one used for types without an entry. With an empty generic name that entry is left out, so
    // RegressionModel and TreeModel have no library at all. The keys of modelDll are the model
    // names looked for in a document.
    AkSettings settings;
    std::vector<std::pair<std::string, std::string>> libraries{{"NeuralNetwork", "fakescorertwin"}};
    if (!generic.empty()) libraries.emplace_back("VelmoraScore", generic);
    settings.AddNewSetting("scoringDll", Nested(libraries), "");
    settings.AddNewSetting("modelDll", Nested({{"RegressionModel", "x"}, {"NeuralNetwork", "x"}, {"TreeModel", "x"}}), "");
    return settings;
}

// Starts from a marker text, so that a key the lookup does not fill can be told from a key stored
// with an empty text, as scoring_multipleModelMethod is after a build.
std::string Text(const AkSettings& settings, const std::string& key) {
    std::string value = "<absent>";
    settings.GetSettingValByName<std::string>(key, value);
    return value;
}

// The plug-in folder is set through a static function and so is shared by the whole process: SetUp
// sets it for each test and TearDown clears it again, even where a test has pointed it elsewhere.
// A failed ASSERT in SetUp keeps the test body from running.
class Plugins : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder(AK_SCOREHUB_TEST_PLUGIN_DIR)); }
    void TearDown() override { AkDynamicLoadedLibrary::SetPluginFolder(""); }
    // As a member it is built before SetUp and destroyed after TearDown, so the parsers and
    // documents local to a test body live entirely within its lifetime.
    AkXML_820::AkXPlatformInit fPlatform;
};

// Takes ownership of the scorer, so a test can pass the result of GetScorer straight in without
// leaking it. The type text is built before the scorer is deleted at the end of the function, and
// a null pointer reads as "none".
std::string ScorerType(IAkScore* scorer) {
    std::unique_ptr<IAkScore> owned(scorer);
    return owned == nullptr ? "none" : owned->GetType();
}

// GetScorer is called directly, without a factory, so the test itself writes the version and model
// type settings that a build would otherwise take from the document.
TEST_F(Plugins, ChoiceOfTheLibrary) {
    struct Case {
        const char* what;
        std::string version;
        std::string modelType;
        std::string supported;  // empty: default
        std::string generic;
        std::string expected;
    };
    // An expected text names the library and the form it restored the model from. The version
    // limits can be followed on NeuralNetwork: with no limit set, 4.0 and 4.1 reach its own
    // library and 3.2 does not; with the limit raised to 4.2, 4.1 falls to the generic library as
    // well. The rows from "a parent path" on name something that must not be loaded or cannot be,
    // and the result is a null scorer, not a crash.
    const std::vector<Case> cases = {
        {"a listed model type, supported version: its library, restored from the DOM", "4.1", "NeuralNetwork", "", "fakescorer",
         "fakescorertwin:dom"},
        {"an old version: the generic library", "3.2", "NeuralNetwork", "", "fakescorer", "fakescorer:stream"},
        {"a raised supported version", "4.1", "NeuralNetwork", "4.2", "fakescorer", "fakescorer:stream"},
        {"exactly the supported version", "4.0", "NeuralNetwork", "", "fakescorer", "fakescorertwin:dom"},
        {"an empty version is never supported", "", "NeuralNetwork", "", "fakescorer", "fakescorer:stream"},
        {"a model type not listed", "4.1", "TreeModel", "", "fakescorer", "fakescorer:stream"},
        {"the generic library restores from the DOM too", "4.1", "TreeModel", "", "fakescorertwin", "fakescorertwin:dom"},
        {"no generic library", "4.1", "TreeModel", "", "", "none"},
        {"a parent path", "4.1", "TreeModel", "", "../scorehub/fakescorer", "none"},
        {"a directory part", "4.1", "TreeModel", "", "plugins/fakescorer", "none"},
        {"a file name", "4.1", "TreeModel", "", "fakescorer.so", "none"},
        {"a decorated file name", "4.1", "TreeModel", "", "libfakescorer820r.so", "none"},
        {"a library without the entry point", "4.1", "TreeModel", "", "scorehub", "none"},
        {"a library with an unresolved symbol fails to load", "4.1", "TreeModel", "", "fakescorerunbound", "none"},
    };
    for (const Case& c : cases) {
        AkSettings settings = Settings(c.generic);
        settings.AddSetting("scoring_version", c.version, true);
        settings.AddSetting("scoring_modelType", c.modelType, true);
        if (!c.supported.empty()) settings.AddSetting("versionSupported", c.supported, true);
        AkVarList list;
        // The model element matches scoring_modelType in each row, and both names are keys of
        // modelDll, so a restore from the DOM is possible whenever the chosen library supports it.
        std::stringstream doc(Document(c.modelType == "NeuralNetwork" ? "NeuralNetwork" : "TreeModel"));
        EXPECT_EQ(ScorerType(ScoringScorerFactory::GetScorer(nullptr, settings, list, doc)), c.expected) << c.what;
    }
}

TEST_F(Plugins, RoutedLibraryThatRestoresNothingFallsBackToTheGenericLibrary) {
    // The routed library is missing from the plug-in folder, or restores nothing from either
    // form: the generic library gets the rewound stream.
    struct Case {
        const char* what;
        std::string routed;
        std::string generic;
        std::string expected;
    };
    // In the second row the routed library exists, but as the twin restored from the DOM in the
    // test above and gets no matching element here, it yields nothing and the generic library
    // reads the stream. In the last row there is nothing left to try, so the result is null.
    const std::vector<Case> cases = {
        {"routed library missing", "nosuchscorer", "fakescorer", "fakescorer:stream"},
        {"routed library restores from neither form", "fakescorertwin", "fakescorer", "fakescorer:stream"},
        {"the generic library is the routed one", "fakescorer", "fakescorer", "fakescorer:stream"},
        {"no generic library to fall back to", "nosuchscorer", "", "none"},
    };
    for (const Case& c : cases) {
        AkSettings settings;
        std::vector<std::pair<std::string, std::string>> libraries{{"MiningModel", c.routed}};
        if (!c.generic.empty()) libraries.emplace_back("VelmoraScore", c.generic);
        // The setting must list MiningModel only. If TreeModel were listed too, the document's
        // element would be found and the twin could restore from it, so the fallback would not be
        // exercised.
        settings.AddNewSetting("scoringDll", Nested(libraries), "");
        // The document's model element is not among the model names, so no DOM restore is made.
        settings.AddNewSetting("modelDll", Nested({{"MiningModel", "x"}}), "");
        settings.AddSetting("scoring_version", "4.1", true);
        settings.AddSetting("scoring_modelType", "MiningModel", true);
        AkVarList list;
        std::stringstream doc(Document("TreeModel"));
        EXPECT_EQ(ScorerType(ScoringScorerFactory::GetScorer(nullptr, settings, list, doc)), c.expected) << c.what;
    }
}

TEST_F(Plugins, DecoyInTheWorkingDirectoryIsNeverLoaded) {
    // The plug-in folder has no library of that name; the working directory holds one.
    char folder[] = "/tmp/scorehub-empty-XXXXXX";
    // mkdtemp writes the final name into the array itself, which is why the template is a writable
    // array and not a pointer to a literal. The new folder is empty, so no library can be found in
    // it.
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder(folder));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working directory belongs to the whole process. It is saved before the change and put
    // back after the loop, so that later tests start from the same place.
    ASSERT_EQ(chdir(AK_SCOREHUB_TEST_DECOY_DIR), 0);
    AkSettings settings = Settings("fakescorer");
    AkVarList list;
    // The three spellings are the plain library name, a relative path and a file name. The path
    // matters because the platform's loader resolves a name with a slash against the working
    // directory, where the decoy lies.
    for (const char* name : {"fakescorer", "./libfakescorer820r.so", "libfakescorer820r.so"}) {
        std::stringstream doc(Document());
        EXPECT_EQ(ScorerType(ScoringScorerFactory::GetScorer(nullptr, name, settings, list, doc)), "none") << name;
    }
    ASSERT_EQ(chdir(cwd), 0);
    rmdir(folder);
    // A name with a directory part or a library file ending gives an empty result, which callers
    // can test for. A plain name gets the prefix "lib" and the platform's suffix.
    EXPECT_TRUE(ScoringDecorateLibraryName("plugins/x").empty());
    EXPECT_TRUE(ScoringDecorateLibraryName("x.dylib").empty());
    EXPECT_EQ(ScoringDecorateLibraryName("pmmlscorer"), std::string("libpmmlscorer") + AkDynamicLoadedLibrary::kLibrarySuffix);
}

TEST_F(Plugins, SupportedVersions) {
    // The first argument is the document's version and the second the lowest one accepted.
    // Equality is enough, and an empty or non-numeric version is refused, not taken as the lowest
    // or the newest.
    EXPECT_TRUE(ScoringScorerFactory::IsSupportedVersion("4.0", "4.0"));
    EXPECT_TRUE(ScoringScorerFactory::IsSupportedVersion("4.4", "4.0"));
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("3.2", "4.0"));
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("", "4.0"));
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("new", "4.0"));
    // A version of three parts is read as text, part by part.
    EXPECT_TRUE(ScoringScorerFactory::IsSupportedVersion("4.4.1", "4.0"));
    EXPECT_TRUE(ScoringScorerFactory::IsSupportedVersion("4.0.1", "4.0"));
    // The first part decides: 3 is below 4, so the nines after it do not count.
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("3.9.9", "4.0"));
    // An empty part makes the whole version unreadable, even though the 4 before it would do. A
    // fourth part and a trailing blank, checked below, are refused in the same way.
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("4..1", "4.0"));
    EXPECT_TRUE(ScoringScorerFactory::IsSupportedVersion("4.0.0", "4.0"));
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("4.4.1.1", "4.0"));
    EXPECT_FALSE(ScoringScorerFactory::IsSupportedVersion("4.4 ", "4.0"));
}

TEST_F(Plugins, StandAlonePredicates) {
    AkSettings settings;
    AkVarList list;
    // A simple predicate is made only for a field in this list: x is there, while "nope" in the
    // fourth row is not, so the same predicate text gives null.
    list.AddContVar("x", "x", AkXML_820::IAkVariable::InputRole);
    struct Case {
        std::string document;
        bool made;
    };
    // The last two rows fail for different reasons: Other is well-formed but no predicate element,
    // while the lone opening True tag is not well-formed XML.
    for (const Case& c : std::vector<Case>{{"<True/>", true},
                                           {"<False/>", true},
                                           {"<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"1\"/>", true},
                                           {"<SimplePredicate field=\"nope\" operator=\"lessThan\" value=\"1\"/>", false},
                                           {"<Other/>", false},
                                           {"<True>", false}}) {
        std::stringstream doc(c.document);
        // The caller owns the predicate. It is deleted at the end of each round, before the
        // settings and the list it was made from.
        std::unique_ptr<ScoringPredicate> predicate(ScoringScorerFactory::GetPredicate(nullptr, settings, list, doc));
        EXPECT_EQ(predicate != nullptr, c.made) << c.document;
    }
}

TEST_F(Plugins, FactoryCodesAndTheirTexts) {
    struct Case {
        const char* what;
        // Each row brings its own way of building, so it can choose the settings and the overload
        // of CreateScoringModel. The loop below passes in a new factory each time.
        std::function<ScoringModel*(ScoringFactory&)> build;
        long code;
        bool warning;
        // The number of inner lists is the number of messages: {{}} expects one message without
        // arguments, while {} expects no message at all.
        std::vector<std::vector<std::string>> messages;  // codes' arguments in order
        std::vector<int> ids;
    };
    // These streams are captured by reference, so they are declared before the table and outlive
    // its lambdas. The two plain documents serve two rows, which is possible because both builds
    // are refused.
    std::stringstream a(Document()), b(Document()), noName(Document("RegressionModel", "")), other("<Other/>");
    const std::vector<Case> cases = {
        {"no scoringDll",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             s.RemoveSetting("scoringDll", true);
             std::stringstream d(Document());
             return f.CreateScoringModel(s, d);
         },
         260007, false, {{"scoringDll"}}, {260007}},
        {"no modelDll",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             s.RemoveSetting("modelDll", true);
             std::stringstream d(Document());
             return f.CreateScoringModel(s, d);
         },
         260007, false, {{"modelDll"}}, {260007}},
        {"no scorer for a named model",
         [](ScoringFactory& f) {
             // RegressionModel has no library of its own in these settings, and the empty argument
             // removes the generic one. The header pass still finds the model name, so the message
             // can carry "m1".
             AkSettings s = Settings("");
             std::stringstream d(Document());
             return f.CreateScoringModel(s, d);
         },
         260021, false, {{"m1"}}, {260021}},
        {"no scorer, no model name (the header pass's warning gives way)",
         [](ScoringFactory& f) {
             AkSettings s = Settings("");
             // This root would give the warning 260003, as the last row shows. Here the missing
             // scorer is the graver result, so the final status is the error 260022 and only that
             // one is reported.
             std::stringstream d("<Other/>");
             return f.CreateScoringModel(s, d);
         },
         260022, false, {{}}, {260022}},
        {"one empty file name",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             // The list has one entry, so it does not count as empty; the blank name itself is
             // refused with the setting's key as the argument, not as a file that cannot be
             // opened.
             s.AddSetting("scoring_pmmlFiles", std::vector<std::string>{""}, true);
             return f.CreateScoringModel(s);
         },
         260005, false, {{"scoring_pmmlFiles"}}, {260005}},
        {"two files without ids",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             s.AddSetting("scoring_pmmlFiles", std::vector<std::string>{"a", "b"}, true);
             return f.CreateScoringModel(s);
         },
         260005, false, {{"scoring_pmmlFiles"}}, {260005}},
        {"fewer ids than files",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             s.AddSetting("scoring_pmmlFiles", std::vector<std::string>{"a", "b"}, true);
             // One id for two files is as wrong as none: with several files, each needs an id of
             // its own. A single file, as in the next row, gets past this check without ids.
             s.AddSetting("scoring_modelIDs", std::vector<std::string>{"one"}, true);
             return f.CreateScoringModel(s);
         },
         260005, false, {{"scoring_pmmlFiles"}}, {260005}},
        {"a missing file",
         [](ScoringFactory& f) {
             AkSettings s = Settings();
             s.AddSetting("scoring_pmmlFiles", std::vector<std::string>{"/nonexistent/m.xml"}, true);
             return f.CreateScoringModel(s);
         },
         260006, false, {{"/nonexistent/m.xml"}}, {260006}},
        {"two streams without ids",
         [&](ScoringFactory& f) {
             AkSettings s = Settings();
             return f.CreateScoringModel(s, std::vector<std::stringstream*>{&a, &b});
         },
         260004, false, {{}}, {260004}},
        {"split ids beyond the streams",
         [&](ScoringFactory& f) {
             AkSettings s = Settings();
             AkSettings split;
             // Three split ids cannot be matched to two streams, so the build stops with the same
             // code as for streams without ids.
             split.AddSetting("scoring_splitModelIDs", std::vector<std::string>{"p", "q", "r"}, true);
             s.AddNewSetting("scoring_splitModel", split, "");
             return f.CreateScoringModel(s, std::vector<std::stringstream*>{&a, &b});
         },
         260004, false, {{}}, {260004}},
        {"a root that is not PMML: warning, the build goes on",
         [&](ScoringFactory& f) {
             // The generic library is present, so a scorer is still found and a model comes back.
             // The status stays a warning, and no message is sent to the formatter.
             AkSettings s = Settings();
             return f.CreateScoringModel(s, other);
         },
         260003, true, {}, {}},
    };
    for (const Case& c : cases) {
        // A new formatter for each row keeps the messages of earlier rows out of the comparison.
        // The context only points to it, so it is declared before the context and the factory.
        RecordingFormater formater;
        ScoreContext::Context context;
        context.errorFormater = &formater;
        ScoringFactory factory(&context);
        ScoringModel* model = c.build(factory);
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code) << c.what;
        EXPECT_EQ(factory.GetStatus().IsWarning(), c.warning) << c.what;
        // A model is returned exactly in the warning row; each error row must give null.
        EXPECT_EQ(model != nullptr, c.warning) << c.what;
        EXPECT_EQ(formater.fIds, c.ids) << c.what;
        EXPECT_EQ(formater.fParams, c.messages) << c.what;
        // Detach hands the model to the caller and also sets the status back to OK, so the code
        // and the warning flag have to be read before it. In the error rows it returns null, which
        // the unique_ptr accepts.
        std::unique_ptr<ScoringModel> detached(factory.Detach());
        EXPECT_TRUE(factory.GetStatus().IsOK()) << c.what;
        if (c.warning) {
            EXPECT_EQ(detached->GetType(), 0) << c.what;
        }
    }

    // A build while a model is held: 260002 with the held model's name; the held model stays.
    RecordingFormater formater;
    ScoreContext::Context context;
    context.errorFormater = &formater;
    ScoringFactory factory(&context);
    AkSettings settings = Settings();
    std::stringstream first(Document()), second(Document());
    // The returned pointer is only a view: the factory still owns the model. That is why it is not
    // put into a unique_ptr before Detach.
    ScoringModel* held = factory.CreateScoringModel(settings, first);
    ASSERT_NE(held, nullptr);
    // The refusal must not disturb what is held. The message names "m1", and Detach below still
    // returns the first pointer, which the test then has to delete itself.
    EXPECT_EQ(factory.CreateScoringModel(settings, second), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 260002);
    EXPECT_EQ(formater.fIds, std::vector<int>{260002});
    EXPECT_EQ(formater.fParams, (std::vector<std::vector<std::string>>{{"m1"}}));
    EXPECT_EQ(factory.Detach(), held);
    delete held;
}

TEST_F(Plugins, BuildWritesTheThreeKeysOfTheLastDocument) {
    ScoringFactory factory;
    AkSettings settings = Settings();
    // The old value is there to show that a build replaces it: after two builds the key must have
    // one entry with "4.3", not a row of entries.
    settings.AddSetting("scoring_version", "old", false);
    std::stringstream a(Document("RegressionModel", "m1", "4.1")), b(Document("TreeModel", "m2", "4.3"));
    std::unique_ptr<ScoringModel> first(factory.CreateScoringModel(settings, a));
    ASSERT_NE(first, nullptr);
    // Until this call both the factory and the unique_ptr hold the model, and both would delete
    // it. Detaching also frees the factory, which refuses a second build while it holds a model.
    factory.Detach();
    EXPECT_EQ(Text(settings, "scoring_modelType"), "RegressionModel");
    std::unique_ptr<ScoringModel> second(factory.CreateScoringModel(settings, b));
    ASSERT_NE(second, nullptr);
    factory.Detach();
    EXPECT_EQ(Text(settings, "scoring_version"), "4.3");
    EXPECT_EQ(Text(settings, "scoring_modelType"), "TreeModel");
    // An empty text, not the marker "<absent>": the key is written even though the document names
    // no method.
    EXPECT_EQ(Text(settings, "scoring_multipleModelMethod"), "");
    EXPECT_EQ(settings.GetSettingByName("scoring_version").size(), 1u);
    EXPECT_EQ(second->GetScoringModelType(), 1);
    // TreeModel has no entry in scoringDll, so version 4.3 does not matter and the generic library
    // restores it from the stream.
    EXPECT_EQ(second->GetModelType(), "fakescorer:stream");
    EXPECT_EQ(second->GetModelName(), "m2");
    EXPECT_EQ(second->GetSubType(), "TreeModel");
    // The flag target gets a propensity object: the raw propensity is declared and computed.
    ValueRecord output;
    ASSERT_TRUE(second->Scorable(output).IsOK());
    ASSERT_GE(output.IndexOf("rawpropensity"), 0);
    ValueRecord input;
    input.Add("x", Value(1.0));
    ASSERT_TRUE(second->Score(input, output).IsOK());
    EXPECT_DOUBLE_EQ(output.Get("rawpropensity").GetReal(), 0.8);
}

TEST_F(Plugins, SoloModelOverATransformationDocument) {
    ScoringFactory factory;
    AkSettings settings = Settings();
    // With this setting on, the derived field x2 can be read back from the output next to the
    // prediction.
    settings.AddSetting("scoring_needDerivedPredictor", 1.0, true);
    std::stringstream doc(Document("RegressionModel", "m1", "4.1", kTransformation));
    std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, doc));
    ASSERT_NE(model, nullptr) << factory.GetStatus().GetErrorCode();
    factory.Detach();
    ASSERT_NE(model->GetTransformation(), nullptr);
    for (double x : {1.0, 2.5, -4.0}) {
        ValueRecord input;  // a fresh record per row
        input.Add("x", Value(x));
        ValueRecord output;
        // Score fills an empty output without a Scorable call before it. For the three rows x2
        // must be 2, 5 and -8, so a value left over from an earlier row would show.
        ASSERT_TRUE(model->Score(input, output).IsOK());
        EXPECT_DOUBLE_EQ(output.Get("x2").GetReal(), 2 * x);
        EXPECT_EQ(output.Get("prediction"), Value("yes"));
    }
}

TEST_F(Plugins, MultiAndSplitModelsOverThreeDocuments) {
    const std::vector<std::string> docs = {Document("RegressionModel", "m1"), Document("TreeModel", "m2"),
                                           Document("NeuralNetwork", "m3")};
    // The streams are held by pointer so that their addresses stay fixed when the vector grows or
    // is returned.
    auto streams = [&docs]() {
        std::vector<std::unique_ptr<std::stringstream>> out;
        for (const std::string& d : docs) out.push_back(std::make_unique<std::stringstream>(d));
        return out;
    };
    // The raw pointers own nothing. Callers keep the owning vector in a named variable, because
    // the streams must live until the build is done.
    auto pointers = [](const std::vector<std::unique_ptr<std::stringstream>>& s) {
        std::vector<std::stringstream*> out;
        for (const auto& p : s) out.push_back(p.get());
        return out;
    };
    {
        ScoringFactory factory;
        AkSettings settings = Settings();
        // Ids and streams are paired by position: "a" goes with m1, "b" with m2 and "c" with the
        // neural network m3.
        settings.AddSetting("scoring_modelIDs", std::vector<std::string>{"a", "b", "c"}, true);
        auto s = streams();
        std::unique_ptr<ScoringModel> multi(factory.CreateScoringModel(settings, pointers(s)));
        ASSERT_NE(multi, nullptr);
        factory.Detach();
        EXPECT_EQ(multi->GetScoringModelType(), 2);
        ValueRecord output;
        ASSERT_TRUE(multi->Scorable(output).IsOK());
        ValueRecord input;
        input.Add("x", Value(3.0));
        ASSERT_TRUE(multi->Score(input, output).IsOK());
        Value prediction = output.Get("prediction");
        // The prediction of a multi model is a structure with one entry for each id. The names are
        // compared before the index access, since indexing a Value by a new name can add that
        // name.
        EXPECT_EQ(prediction.Names(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(prediction["c"], Value("yes"));
    }
    struct Case {
        const char* what;
        // Each entry pairs a model id with the split values that lead to it.
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
        long code;
        int parts;
    };
    // In the second row q has no entry, so the second stream is passed over and r still belongs to
    // the third one, which leaves two parts. In the third row "north" would lead to both p and q,
    // so the whole build is refused.
    const std::vector<Case> cases = {
        {"three parts", {{"p", {"north"}}, {"q", {"south"}}, {"r", {"west"}}}, 0, 3},
        {"an id without an entry is skipped with its stream", {{"p", {"north"}}, {"r", {"west"}}}, 0, 2},
        {"equal split values are refused", {{"p", {"north"}}, {"q", {"north"}}, {"r", {"west"}}}, 260004, 0},
    };
    for (const Case& c : cases) {
        ScoringFactory factory;
        AkSettings settings = Settings();
        AkSettings split;
        split.AddSetting("scoring_splitFields", std::vector<std::string>{"region"}, true);
        split.AddSetting("scoring_splitModelIDs", std::vector<std::string>{"p", "q", "r"}, true);
        // The split values are stored under the model id itself, next to the scoring_ keys, so the
        // ids p, q and r serve as setting names here.
        for (const auto& e : c.entries) split.AddSetting(e.first, e.second, false);
        settings.AddNewSetting("scoring_splitModel", split, "");
        auto s = streams();
        std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, pointers(s)));
        // Read before Detach, which would reset the code to 0 and make the refused row look like a
        // success.
        EXPECT_EQ(factory.GetStatus().GetErrorCode(), c.code) << c.what;
        factory.Detach();
        if (c.code != 0) {
            EXPECT_EQ(model, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(model, nullptr) << c.what;
        auto* splitModel = dynamic_cast<ScoringSplitModel*>(model.get());
        ASSERT_NE(splitModel, nullptr) << c.what;
        EXPECT_EQ(static_cast<int>(splitModel->GetModels().size()), c.parts) << c.what;
        ValueRecord output;
        ASSERT_TRUE(model->Scorable(output).IsOK()) << c.what;
        ValueRecord input;
        input.Add("x", Value(1.0));
        // "west" belongs to r in both accepted rows, so this also proves that r still has its
        // model when q was skipped.
        input.Add("region", Value("west"));
        EXPECT_TRUE(model->Score(input, output).IsOK()) << c.what;
        EXPECT_EQ(output.Get("prediction"), Value("yes")) << c.what;
        // The part for "west" is the neural network, which has a library of its own, so this text
        // shows that the model type does not come from the part that has just scored.
        EXPECT_EQ(model->GetModelType(), "fakescorer:stream") << c.what;  // first in key order: north
    }
}

TEST_F(Plugins, FactoriesInParallel) {
    // The threads only count failures, and the one check is made after they have ended; the
    // counter is atomic because eight of them may raise it at once.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures]() {
            for (int i = 0; i < 100; ++i) {
                // Factory, settings and document are new in each of the 800 builds. What the
                // threads share is process-wide: the plug-in folder and the libraries loaded from
                // it.
                ScoringFactory factory;
                AkSettings settings = Settings();
                std::stringstream doc(Document());
                std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, doc));
                // The status is read before Detach resets it, so a build that gives a model with a
                // warning counts as a failure too.
                if (model == nullptr || !factory.GetStatus().IsOK()) ++failures;
                factory.Detach();
            }
        });
    }
    // All threads must have ended before the counter is read and before its storage goes away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // One more build after the threads have ended shows that loading and restoring still work once
    // the other factories and their models are gone.
    ScoringFactory factory;
    AkSettings settings = Settings();
    std::stringstream doc(Document());
    std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, doc));
    EXPECT_NE(model, nullptr);
    factory.Detach();
}

TEST_F(Plugins, DocumentsTheFactoryScoresItself) {
    // A Vantrel document: its own scorer, the forecast field as the target, four outputs.
    {
        ScoringFactory factory;
        AkSettings settings = Settings();
        std::stringstream doc("<Vantrel><Header><Application name=\"Forecaster\" version=\"2\"/></Header>"
                              "<ExpSmoothingModel variableID=\"sales\"/></Vantrel>");
        std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, doc));
        ASSERT_NE(model, nullptr) << factory.GetStatus().GetErrorCode();
        factory.Detach();
        EXPECT_EQ(model->GetType(), AkScoringConst::kVantrelTimeSeries);
        EXPECT_EQ(model->GetModelType(), "Vantrel_XML");
        EXPECT_EQ(model->GetAppName(), "Forecaster");
        const AkVarList& list = model->GetVarList();
        // The list has no source but the variableID of the smoothing model, so "sales" is its one
        // entry and has the target role.
        ASSERT_EQ(list.Size(), 1);
        EXPECT_EQ(list.GetVarAt(0)->GetVariableName(), "sales");
        EXPECT_EQ(list.GetVarAt(0)->GetVariableRole(), AkXML_820::IAkVariable::TargetResponseRole);
        ValueRecord output;
        ASSERT_TRUE(model->Scorable(output).IsOK());
        // Scorable can declare its four outputs for this document although Score, called below
        // with an empty input, ends with 260085.
        EXPECT_EQ(output.Size(), 4);
        ValueRecord input;
        EXPECT_EQ(model->Score(input, output).GetErrorCode(), 260085);
    }
    // A document holding only a transformation dictionary: type 16 and the transformation scorer.
    {
        ScoringFactory factory;
        // Without a generic library no plug-in can supply the scorer for this document, so a model
        // that is not null shows that the factory made it itself.
        AkSettings settings = Settings("");
        std::stringstream doc("<PMML version=\"4.1\"><DataDictionary numberOfFields=\"1\">"
                              "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>" +
                              kTransformation + "</PMML>");
        std::unique_ptr<ScoringModel> model(factory.CreateScoringModel(settings, doc));
        ASSERT_NE(model, nullptr) << factory.GetStatus().GetErrorCode();
        factory.Detach();
        EXPECT_EQ(model->GetType(), AkScoringConst::kTransformationOnly);
        EXPECT_EQ(model->GetModelType(), "TRANSFORMATION");
        EXPECT_NE(model->GetTransformation(), nullptr);
        // The document has no mining schema to give x a role; as a plain dictionary field it
        // becomes an input.
        EXPECT_EQ(model->GetVarList().GetVariable("x")->GetVariableRole(), AkXML_820::IAkVariable::InputRole);
    }
}

TEST_F(Plugins, VariableListRoles) {
    struct Case {
        const char* what;
        std::string model;
        std::string dataType;
        long status;  // 0 OK; a warning otherwise
        AkXML_820::IAkVariable::VariableRole targetRole;
    };
    const std::vector<Case> cases = {
        {"a target and a predictor", "RegressionModel", "double", 0, AkXML_820::IAkVariable::TargetResponseRole},
        {"an association model's target is an input", "AssociationModel", "double", 0, AkXML_820::IAkVariable::InputRole},
        {"a dictionary error becomes a warning", "RegressionModel", "decimal", 260054,
         AkXML_820::IAkVariable::TargetResponseRole},
    };
    for (const Case& c : cases) {
        std::string document = Document(c.model);
        const std::string from = "name=\"x\" optype=\"continuous\" dataType=\"double\"";
        // The searched text includes the field name, so only x is changed and t keeps its string
        // type. In the first two rows "double" is replaced by itself and the document stays as it
        // was.
        document.replace(document.find(from), from.size(), "name=\"x\" optype=\"continuous\" dataType=\"" + c.dataType + "\"");
        std::stringstream doc(document);
        ScoringModelAttr record;
        // This fills the record that ParseVarList reads next, so it comes first and a failure ends
        // the test. The model name is passed in because AssociationModel is not in the usual
        // settings.
        ASSERT_TRUE(ScoringScorerFactory::GetModelAttr(nullptr, doc, {c.model}, record, "UTF-8").IsOK()) << c.what;
        AkVarList list;
        const AkStatus status = ScoringScorerFactory::ParseVarList(nullptr, list, &record);
        EXPECT_EQ(status.GetErrorCode(), c.status) << c.what;
        EXPECT_EQ(status.IsWarning(), c.status != 0) << c.what;
        const int t = list.FindVariable("t");
        if (c.status != 0) {
            EXPECT_EQ(t, -1) << c.what;  // the reading stopped at the first field
            continue;
        }
        ASSERT_GE(t, 0) << c.what;
        // The mining schema marks t as predicted in each row, so the different role for the
        // association model comes from the model type alone.
        EXPECT_EQ(list.GetVariableRole(t), c.targetRole) << c.what;
        EXPECT_EQ(list.GetVariableRole(list.FindVariable("x")), AkXML_820::IAkVariable::InputRole) << c.what;
    }
}

TEST_F(Plugins, DomDocumentOfTheFirstListedModel) {
    struct Case {
        const char* what;
        std::string document;
        std::vector<std::string> names;
        bool context;
        std::string element;  // empty: none, 260022
        std::vector<int> messages;
    };
    // In the first row RegressionModel is listed first but is not in the document, so the search
    // goes on to TreeModel. A broken document and a foreign root end with the same code as a
    // missing model.
    const std::vector<Case> cases = {
        {"the first listed name present", Document("TreeModel"), {"RegressionModel", "TreeModel"}, true, "TreeModel", {}},
        {"no listed model", Document("TreeModel"), {"RegressionModel"}, true, "", {260022}},
        {"another root", "<Other><TreeModel/></Other>", {"TreeModel"}, true, "", {260022}},
        {"not XML", "<PMML>", {"TreeModel"}, true, "", {260022}},
        {"no context: the status alone", Document("TreeModel"), {"RegressionModel"}, false, "", {}},
    };
    for (const Case& c : cases) {
        RecordingFormater formater;
        ScoreContext::Context context;
        context.errorFormater = &formater;
        // The parser belongs to the caller and must outlive the document and the element, because
        // Xerces keeps a parsed document with its parser. The test therefore deletes neither of
        // them.
        AkXML_820::AkXSafeDOMParser parser;
        std::stringstream doc(c.document);
        std::string consumed;
        // Reads up to the first blank, which takes "<PMML" from the usual document. "<PMML>" has
        // no blank and is read to its end, so the rewind also has to work on a stream that has hit
        // its end.
        doc >> consumed;  // the stream is rewound first
        xercesc::DOMDocument* document = nullptr;
        xercesc::DOMElement* element = nullptr;
        const AkStatus status = ScoringScorerFactory::GetDOMDocument(c.context ? &context : nullptr, c.names, doc, parser,
                                                                     document, element);
        if (c.element.empty()) {
            // The code is the same with and without a context; a missing context only means that
            // no message is formatted. Both pointers must remain null, so a caller never gets a
            // document without its model element.
            EXPECT_EQ(status.GetErrorCode(), 260022) << c.what;
            EXPECT_EQ(document, nullptr) << c.what;
            EXPECT_EQ(element, nullptr) << c.what;
        } else {
            ASSERT_TRUE(status.IsOK()) << c.what;
            ASSERT_NE(element, nullptr) << c.what;
            EXPECT_TRUE(ScoringBaseParser::TagNameEquals(element, c.element)) << c.what;
        }
        EXPECT_EQ(formater.fIds, c.messages) << c.what;
    }
}

}  // namespace scoring_factory_test
