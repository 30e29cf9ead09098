// Loading model plug-ins by element name: the test plug-ins of tests/plugins (TestModelA with
// PassModelNames, TestModelB without, TestModelNull answering null) in their own plug-in
// folder, and a decoy under a plug-in's file name outside it.

#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreTranslator.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Follows a plug-in load from end to end: an element name is held against the name rule and the
// list, turned into a library path in the plug-in folder, opened, and asked for a translator that
// builds a model. The fixture sets the folder around each test, TryLoad reduces a refusal to its
// id and parameters, and PluginHooks reads counters kept inside the plug-in itself. The decoy test
// at the end works through a separate probe process, because the platform's loader takes its
// search path from the environment a process starts with.
extern char** environ;

namespace plugin_loading_test {

using namespace AkVelmoraScore_820;
using AkCommon_820::AkDynamicLoadedLibrary;

// The id expected of each refused load below, whatever the cause: a bad name, an unlisted element,
// no such file or a null translator.
constexpr int kMissingModelDll = 260113;

// The plug-in's test hooks, looked up through the loader itself.
struct PluginHooks {
    explicit PluginHooks(const char* element) : fLib(element, 1) {}
    // Answers -1 when the hook can't be found, so that an expected count of 0 fails instead of
    // passing by accident.
    int LiveTranslators() {
        auto f = reinterpret_cast<int (*)()>(fLib.GetSymbolAddress("TestPluginLiveTranslators"));
        return f != nullptr ? f() : -1;
    }
    int PassCalls() {
        auto f = reinterpret_cast<int (*)()>(fLib.GetSymbolAddress("TestPluginPassCalls"));
        return f != nullptr ? f() : -1;
    }
    // The hook answers a pointer into the plug-in; the names are copied here, so a result already
    // taken doesn't change with a later load.
    std::vector<std::string> PassedNames() {
        using Fn = const std::vector<std::string>* (*)();
        auto f = reinterpret_cast<Fn>(fLib.GetSymbolAddress("TestPluginPassedNames"));
        return f != nullptr ? *f() : std::vector<std::string>{"<no hook>"};
    }
    VlmDynamicLoadedLibrary fLib;
};

// The one message of a failed load, or -1 when nothing was thrown.
struct LoadOutcome {
    int id = -1;
    std::vector<std::string> params;
};

// The translator is dropped at once, so a load that succeeds leaves the id at -1. Only
// VlmException counts as a refusal; another exception goes on to the test.
LoadOutcome TryLoad(const std::vector<std::string>& names, const std::string& element,
                    const std::string& library) {
    LoadOutcome outcome;
    try {
        VlmLoadTranslator(names, element, library, true);
    } catch (const VlmException& e) {
        if (e.GetMessages().size() == 1) {
            outcome.id = e.GetMessages()[0].messageId;
            outcome.params = e.GetMessages()[0].params;
        } else {
            outcome.id = 0;  // a chain where one message was expected
        }
    }
    return outcome;
}

class PluginLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against the
        // wrong folder.
        ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PMMLCORE_TEST_PLUGIN_DIR));
    }
    // The folder is set through a static call and would otherwise carry over to later tests in the
    // same process.
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

const char kDocument[] = "<PMML><Header/><TestModelB/><TestModelA/></PMML>";

TEST_F(PluginLoadingTest, LibraryFileNamesComeFromTheElementAndThePlatformSuffix) {
    const std::string so = AkDynamicLoadedLibrary::kLibrarySuffix;
    const std::string folder = AK_PMMLCORE_TEST_PLUGIN_DIR;
    // Worked through: TestModelA becomes TestModelA820r, then libTestModelA820r with the platform
    // suffix, with the folder in front. AkDecorateDynamicPathName starts from the bare element
    // name and must reach the same path.
    const std::string path = VlmDecorateDynamicPathName(std::string("TestModelA") + "820" + "r");
    EXPECT_EQ(path, folder + "/libTestModelA820r" + so);
    EXPECT_EQ(path, AkDynamicLoadedLibrary::AkDecorateDynamicPathName("TestModelA"));
    EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;

    // The prefix goes on the last part of a path only, and a name that is already decorated comes
    // back unchanged.
    struct Case {
        std::string name, decorated;
    } cases[] = {
        {"TreeModel820r", "libTreeModel820r" + so},
        {"dir/sub/TreeModel820r", "dir/sub/libTreeModel820r" + so},
        {"libx820r" + so, "libx820r" + so},  // already a library file name
        {so, "lib" + so + so},               // the bare suffix is no file name
        {"", "lib" + so},
    };
    for (const Case& c : cases) EXPECT_EQ(VlmDecorateLibraryName(c.name), c.decorated) << c.name;

    // Only a file of the plug-in folder gets a path.
    EXPECT_EQ(VlmGetFullPathName("libx.so"), folder + "/libx.so");
    // The length 3 keeps the NUL inside the last name; without it the string would end after the a
    // and be an ordinary name.
    for (const std::string& name : {std::string("a/b"), std::string("/tmp/x"), std::string(),
                                    std::string("a\0b", 3)}) {
        EXPECT_EQ(VlmGetFullPathName(name), "") << name;
    }
}

TEST_F(PluginLoadingTest, LoadsEachPluginByElementNameAndItsTranslatorBuildsAModel) {
    ParsedDocument doc(kDocument);
    const std::vector<std::string> names{"TestModelB", "TestModelA"};
    struct Case {
        const char* element;
        int modelType;
    } cases[] = {{"TestModelA", 101}, {"TestModelB", 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        PluginHooks hooks(c.element);
        // Starting from 0, the 1 inside the block and the 0 after it trace one translator: made by
        // the load, destroyed when its unique_ptr leaves the block.
        ASSERT_EQ(hooks.LiveTranslators(), 0) << hooks.fLib.GetErrorText();
        std::unique_ptr<ScoreModel> model;
        {
            std::unique_ptr<ScoreTranslator> translator = VlmLoadTranslator(names, c.element, c.element, true);
            ASSERT_NE(translator, nullptr);
            EXPECT_EQ(hooks.LiveTranslators(), 1);
            model.reset(translator->ParseFromTree(doc.Get(), ""));
        }
        EXPECT_EQ(hooks.LiveTranslators(), 0);
        ASSERT_NE(model, nullptr);  // the model outlives its translator
        EXPECT_EQ(model->GetModelType(), c.modelType);

        auto dllMain = reinterpret_cast<DllMainFunction>(hooks.fLib.GetSymbolAddress(kDllMainSymbol));
        ASSERT_NE(dllMain, nullptr);
        EXPECT_EQ(dllMain(), 1);
    }
}

TEST_F(PluginLoadingTest, PassModelNamesReachesOnlyThePluginThatExportsIt) {
    PluginHooks a("TestModelA");
    PluginHooks b("TestModelB");
    EXPECT_EQ(b.fLib.GetSymbolAddress(kPassModelNamesSymbol), nullptr);
    EXPECT_NE(b.fLib.GetErrorText(), "");
    ASSERT_NE(a.fLib.GetSymbolAddress(kPassModelNamesSymbol), nullptr);

    // The counter lives in the plug-in and may already have counted calls from other tests, so the
    // checks compare with this value and not with 0.
    const int before = a.PassCalls();
    const std::vector<std::string> names{"TestModelA", "TestModelB", "TreeModel"};
    VlmLoadTranslator(names, "TestModelA", "TestModelA", true);
    EXPECT_EQ(a.PassCalls(), before + 1);
    // The plug-in gets the whole list in its order, not just the element being loaded.
    EXPECT_EQ(a.PassedNames(), names);

    // A route that does not pass the list (the nested forms) leaves it alone.
    VlmLoadTranslator({"TestModelA"}, "TestModelA", "TestModelA", false);
    EXPECT_EQ(a.PassCalls(), before + 1);
    // Had the one-name list gone through, a single name would stand here in place of the three.
    EXPECT_EQ(a.PassedNames(), names);

    // B loads and works without the entry.
    EXPECT_NE(VlmLoadTranslator(names, "TestModelB", "TestModelB", true), nullptr);
    EXPECT_EQ(a.PassCalls(), before + 1);
}

TEST_F(PluginLoadingTest, AThrowingTranslatorLeavesNoneAlive) {
    // The attribute makes the test plug-in throw this message id. It sits on the model element and
    // not on the root, and the nested calls below depend on that.
    ParsedDocument doc("<PMML><TestModelA throwMessage=\"260151\"/></PMML>");
    PluginHooks hooks("TestModelA");
    int id = -1;
    std::vector<std::string> params;
    try {
        std::unique_ptr<ScoreTranslator> translator =
            VlmLoadTranslator({"TestModelA"}, "TestModelA", "TestModelA", true);
        // The throw skips the delete, and unwinding destroys the translator before the handler
        // runs, so the live count is back at 0 when it is checked.
        delete translator->ParseFromTree(doc.Get(), "");
    } catch (const VlmException& e) {
        ASSERT_EQ(e.GetMessages().size(), 1u);
        id = e.GetMessages()[0].messageId;
        params = e.GetMessages()[0].params;
    }
    EXPECT_EQ(id, 260151);
    EXPECT_EQ(params, std::vector<std::string>({"TestModelA"}));
    EXPECT_EQ(hooks.LiveTranslators(), 0);

    // The nested forms read the element they are given.
    std::unique_ptr<ScoreTranslator> translator = VlmLoadTranslator({"TestModelA"}, "TestModelA", "TestModelA", false);
    // The cast gives the null pointer a type, which settles the overload that is called.
    std::unique_ptr<ScoreModel> nested(translator->ParseFromTree(doc.Root(), static_cast<ScoreModel*>(nullptr), ""));
    ASSERT_NE(nested, nullptr);  // the root carries no "throwMessage"
    EXPECT_EQ(nested->GetModelType(), 101);
    // The cast to an element holds because the document text has no white space after the PMML
    // tag; a blank there would make the first child a text node.
    auto* element = static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(doc.Root()->getFirstChild());
    EXPECT_THROW(translator->ParseFromTree(element, nullptr, nullptr, ""), VlmException);
}

TEST_F(PluginLoadingTest, RefusedNamesAre260113NamingTheElement) {
    // The two lengths stand on either side of the limit: 64 characters are accepted, 65 refused.
    const std::string longest(64, 'M');
    const std::string tooLong(65, 'M');
    EXPECT_TRUE(VlmIsPluginName(longest));
    EXPECT_TRUE(VlmIsPluginName("discriminant-model"));
    EXPECT_TRUE(VlmIsPluginName("Tree_Model2"));

    // The length 12 is the 10 characters of TestModelA, the NUL and the x. Read as a C string the
    // name would be that of a real plug-in, so the rule has to judge the whole string.
    const std::string refused[] = {"../x", "a.b", "a/b", "", tooLong, std::string("TestModelA\0x", 12),
                                   "TestModelA ", "/tmp/TestModelA", "TestModelA.so"};
    for (const std::string& name : refused) {
        SCOPED_TRACE("[" + name + "]");
        EXPECT_FALSE(VlmIsPluginName(name));
        // Listed, so only the name rule stands in the way.
        LoadOutcome outcome = TryLoad({name}, name, name);
        EXPECT_EQ(outcome.id, kMissingModelDll);
        EXPECT_EQ(outcome.params, std::vector<std::string>({name}));

        // Used directly, the library object doesn't go through VlmLoadTranslator and its list, so
        // the name rule has to hold here as well.
        VlmDynamicLoadedLibrary lib(name, 1);
        EXPECT_EQ(lib.LoadLibraryNow(), -1);
        EXPECT_EQ(lib.GetPath(), "");  // nothing was opened
        EXPECT_EQ(lib.GetSymbolAddress(kGiveMyTranslatorSymbol), nullptr);
        EXPECT_NE(lib.GetErrorText(), "");
    }
}

TEST_F(PluginLoadingTest, OnlyListedOrFixedElementsAreLoaded) {
    struct Case {
        std::vector<std::string> names;
        std::string element, library;
    } cases[] = {
        {{"TestModelB"}, "TestModelA", "TestModelA"},          // not listed
        {{}, "TestModelA", "TestModelA"},                      // empty list
        {{"testmodela"}, "TestModelA", "TestModelA"},          // names compare exactly
        {{"TestModelA"}, "TestModelA", "TestModelB"},          // library of another element
        {{"TestModelA"}, "AssociationModelLattice", "TestModelA"},
        {{"NoSuchModel"}, "NoSuchModel", "NoSuchModel"},       // listed, no such file
        {{}, "TreeModel", "TreeModel"},                        // fixed, no such file here
        {{"AssociationModelLattice"}, "AssociationModelLattice", "AssociationModel"},
        {{"TestModelNull"}, "TestModelNull", "TestModelNull"}, // GiveMyTranslator answers null
    };
    // Several rows name TestModelA, so its counter is watched: the 0 after the loop shows that no
    // refused load left a translator behind.
    PluginHooks a("TestModelA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " from " + c.library);
        LoadOutcome outcome = TryLoad(c.names, c.element, c.library);
        EXPECT_EQ(outcome.id, kMissingModelDll);
        // The message names the element asked for, not the library: the row with AssociationModel
        // reports AssociationModelLattice.
        EXPECT_EQ(outcome.params, std::vector<std::string>({c.element}));
    }
    EXPECT_EQ(a.LiveTranslators(), 0);
    EXPECT_TRUE(VlmIsFixedModelName("GeneralRegressionModel"));
    EXPECT_TRUE(VlmIsFixedModelName("TreeModel"));
    // Being the library behind an alias doesn't make a name fixed: RegressionModel serves
    // Regression and is not fixed, while TreeModel serves DecisionTree and is.
    EXPECT_FALSE(VlmIsFixedModelName("RegressionModel"));
    EXPECT_EQ(VlmPluginAliasOf("AssociationModelLattice"), "AssociationModel");
    EXPECT_EQ(VlmPluginAliasOf("DecisionTree"), "TreeModel");
    EXPECT_EQ(VlmPluginAliasOf("Regression"), "RegressionModel");
    EXPECT_EQ(VlmPluginAliasOf("TreeModel"), "");
}

TEST_F(PluginLoadingTest, SymbolLookupKeepsTheLoadersText) {
    VlmDynamicLoadedLibrary lib("TestModelA", 1);
    EXPECT_EQ(lib.GetSymbolAddress("NoSuchEntry"), nullptr);
    EXPECT_NE(lib.GetErrorText().find("NoSuchEntry"), std::string::npos) << lib.GetErrorText();
    EXPECT_NE(lib.GetSymbolAddress(kGiveMyTranslatorSymbol), nullptr);
    // A lookup that succeeds clears the text left by the failed one before it.
    EXPECT_EQ(lib.GetErrorText(), "");
    EXPECT_EQ(lib.GetPath(), std::string(AK_PMMLCORE_TEST_PLUGIN_DIR) + "/libTestModelA820r" +
                                 AkDynamicLoadedLibrary::kLibrarySuffix);

    VlmDynamicLoadedLibrary missing("NoSuchModel", 0);
    EXPECT_EQ(missing.GetSymbolAddress(kGiveMyTranslatorSymbol), nullptr);
    EXPECT_NE(missing.GetErrorText().find("libNoSuchModel820r"), std::string::npos) << missing.GetErrorText();
}

// Runs the probe with the arguments in `dir` as working directory and with LD_LIBRARY_PATH set
// to `dir`; answers its standard output.
std::string RunProbe(const std::string& dir, std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // 16 is the length of the name with its equals sign. The inherited entry is dropped so
        // that the one added below is the only one of that name.
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.emplace_back(*e);
    }
    env.push_back("LD_LIBRARY_PATH=" + dir);
    args.insert(args.begin(), AK_PMMLCORE_PLUGIN_PROBE);
    // These hold bare pointers into the strings of args and env, so both vectors must be complete
    // before the pointers are taken and stay unchanged until execve.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The vectors are built before the fork so that the child needs no allocation: a lock held by
    // another thread at the fork would stay held in the child.
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(3);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit avoids running the test process's exit handlers
        // and flushing its copied buffers again; the caller gets an empty text, which matches no
        // expected output.
        _exit(4);
    }
    // The parent's write end has to close before the loop, since read reports the end only once no
    // write end is open.
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waits only after the pipe is drained; a child with more output than the pipe holds would
    // otherwise block while the parent waited for it.
    waitpid(child, &status, 0);
    return text;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST_F(PluginLoadingTest, ADecoyOnTheSearchPathAndInTheWorkingDirectoryNeverRuns) {
    // An array and not a pointer to a literal, because mkdtemp writes the directory's name over
    // the X characters.
    char tmpl[] = "/tmp/akplugXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir(tmpl);
    const std::string fileName = std::string("libTestModelDecoy820r") + AkDynamicLoadedLibrary::kLibrarySuffix;
    const std::string decoy = dir + "/" + fileName;
    {
        std::ifstream in(AK_PMMLCORE_TEST_DECOY, std::ios::binary);
        std::ofstream out(decoy, std::ios::binary);
        // The block closes both streams, so the copy is complete on disk before a probe opens it.
        out << in.rdbuf();
    }
    const std::string marker = dir + "/decoy-ran";
    // With a file of this name in the plug-in folder, a load would rightly succeed and the refusal
    // below would prove nothing.
    ASSERT_FALSE(Exists(std::string(AK_PMMLCORE_TEST_PLUGIN_DIR) + "/" + fileName));

    // The trap works: opened through the platform search, the decoy runs.
    EXPECT_EQ(RunProbe(dir, {"dlopen", fileName}), "opened\n");
    EXPECT_TRUE(Exists(marker));
    // Removed so that the next check speaks for the next run alone.
    std::remove(marker.c_str());

    // Through the loader it is not found, and it does not run.
    EXPECT_EQ(RunProbe(dir, {"load", AK_PMMLCORE_TEST_PLUGIN_DIR, "TestModelDecoy"}), "260113\n");
    EXPECT_FALSE(Exists(marker));
    // The same process setup does load a plug-in of the folder.
    EXPECT_EQ(RunProbe(dir, {"load", AK_PMMLCORE_TEST_PLUGIN_DIR, "TestModelA"}), "ok\n");

    // A decoy under the file name of a plug-in that is in the folder loses to the folder's.
    const std::string shadow = dir + "/libTestModelA820r" + AkDynamicLoadedLibrary::kLibrarySuffix;
    // The same decoy moves to the file name of TestModelA, so the marker still tells whether it
    // ran.
    ASSERT_EQ(std::rename(decoy.c_str(), shadow.c_str()), 0);
    EXPECT_EQ(RunProbe(dir, {"load", AK_PMMLCORE_TEST_PLUGIN_DIR, "TestModelA"}), "ok\n");
    // The ok alone doesn't tell which of the two files was loaded; the absent marker does.
    EXPECT_FALSE(Exists(marker));

    // rmdir takes only an empty directory, so the files go first. With the marker absent, remove
    // merely reports a failure that is ignored.
    std::remove(marker.c_str());
    std::remove(shadow.c_str());
    rmdir(dir.c_str());
}

}  // namespace plugin_loading_test
