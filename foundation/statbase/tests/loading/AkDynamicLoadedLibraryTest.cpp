/*
 * Loads a real test plug-in through AkDynamicLoadedLibrary and follows the whole path from base
 * name to decorated file name, opened library, symbol address and call. The plug-in folder is
 * static state shared by the process, so the fixture sets it before each test and resets it
 * afterwards. Failures are read from return codes, null addresses and GetErrorText. The tests need
 * the plug-in already built in AK_PLUGIN_DIR, and one of them also writes to /tmp and changes the
 * working directory for a while.
 */
#include "statbase/loading/AkDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <string>

namespace ak_dynamic_loaded_library_test {

using AkCommon_820::AkDynamicLoadedLibrary;

// The library built from tests/plugin into the build's plug-in folder.
const char kPluginBase[] = "statbase-testplugin";
const char kPluginSymbol[] = "AkTestPluginTwicePlusOne";
using PluginFunction = int (*)(int);

// Resolves symbolic links and dot segments so that two spellings of one file compare equal. A path
// that cannot be resolved gives an empty string, so a caller that relies on the result has to
// check for that.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

// Points the loader at the build's plug-in folder and restores the default afterwards.
class AkDynamicLoadedLibraryTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against the wrong
    // folder.
    void SetUp() override { ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    // Runs even when a test stops at a failed ASSERT, so tests may change the folder without
    // putting it back. The empty string selects the default folder.
    void TearDown() override { AkDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(AkDynamicLoadedLibraryTest, DecoratesABaseNameIntoThePluginFolder) {
    std::string expected = std::string(AK_PLUGIN_DIR) + "/lib" + kPluginBase + "820r" +
                           AkDynamicLoadedLibrary::kLibrarySuffix;
    EXPECT_EQ(AkDynamicLoadedLibrary::AkDecorateDynamicPathName(kPluginBase), expected);
    // Tells a plug-in that was never built from a fault in the loader, since the other tests would
    // fail in both cases.
    EXPECT_EQ(access(expected.c_str(), R_OK), 0) << "the test plug-in was not built at " << expected;

    // A trailing slash of the configured folder does not double.
    ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder("/opt/ak/plugins/"));
    EXPECT_EQ(AkDynamicLoadedLibrary::AkDecorateDynamicPathName("discriminant-model"),
              std::string("/opt/ak/plugins/libdiscriminant-model820r") +
                  AkDynamicLoadedLibrary::kLibrarySuffix);
}

TEST_F(AkDynamicLoadedLibraryTest, LoadsByBaseNameAndCallsASymbol) {
    AkDynamicLoadedLibrary lib(kPluginBase, 1);
    EXPECT_EQ(lib.LoadLibraryNow(), 0);
    EXPECT_EQ(lib.GetErrorText(), "");
    void* address = lib.GetSymbolAddress(kPluginSymbol);
    ASSERT_NE(address, nullptr) << lib.GetErrorText();
    // dlsym-style lookups return void*; converting that to a function pointer is something POSIX
    // supports. The type must match the plug-in's real signature, as nothing checks it.
    auto twicePlusOne = reinterpret_cast<PluginFunction>(address);
    EXPECT_EQ(twicePlusOne(20), 41);
    EXPECT_EQ(lib.LoadLibraryNow(), 0);  // already open
    // Both sides are resolved first, because the build's folder may be reached through a symbolic
    // link.
    EXPECT_EQ(RealPath(lib.GetPath()), RealPath(std::string(AK_PLUGIN_DIR) + "/lib" + kPluginBase +
                                                "820r" + AkDynamicLoadedLibrary::kLibrarySuffix));
}

TEST_F(AkDynamicLoadedLibraryTest, ImmediateBindingLoadsToo) {
    AkDynamicLoadedLibrary lib(kPluginBase, 0);
    // LoadLibraryNow is not called first: asking for a symbol has to load the library by itself.
    auto f = reinterpret_cast<PluginFunction>(lib.GetSymbolAddress(kPluginSymbol));
    ASSERT_NE(f, nullptr) << lib.GetErrorText();
    EXPECT_EQ(f(-3), -5);
}

TEST_F(AkDynamicLoadedLibraryTest, SymbolsStayCallableAfterTheObjectIsGone) {
    PluginFunction f = nullptr;
    {
        AkDynamicLoadedLibrary lib(kPluginBase, 1);
        // The object is destroyed at the closing brace while the address lives on. If the
        // destructor closed the last handle, the library could be unmapped and the call below
        // would jump into memory that is gone.
        f = reinterpret_cast<PluginFunction>(lib.GetSymbolAddress(kPluginSymbol));
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(0), 1);
}

TEST_F(AkDynamicLoadedLibraryTest, MissingSymbolAnswersNullWithTheLoaderText) {
    AkDynamicLoadedLibrary lib(kPluginBase, 1);
    EXPECT_EQ(lib.GetSymbolAddress("NoSuchSymbolInThePlugin"), nullptr);
    EXPECT_NE(lib.GetErrorText().find("NoSuchSymbolInThePlugin"), std::string::npos)
        << lib.GetErrorText();
    // The next successful call clears the text.
    EXPECT_NE(lib.GetSymbolAddress(kPluginSymbol), nullptr);
    // Error text belongs to the latest call, so it has to be read before the next successful one.
    EXPECT_EQ(lib.GetErrorText(), "");
}

TEST_F(AkDynamicLoadedLibraryTest, MissingLibraryAnswersMinusOneWithTheLoaderText) {
    AkDynamicLoadedLibrary lib("no-such-library", 1);
    EXPECT_EQ(lib.LoadLibraryNow(), -1);
    std::string path = std::string(AK_PLUGIN_DIR) + "/libno-such-library820r" +
                       AkDynamicLoadedLibrary::kLibrarySuffix;
    // The path is available even though loading failed, so a message can name the file that was
    // tried.
    EXPECT_EQ(lib.GetPath(), path);
    // The text is the loader's own message about that file.
    dlerror();
    // Repeats the failed open directly on the same path to obtain the platform's own wording
    // instead of hard-coding it. The dlerror call before it discards any older pending message.
    ASSERT_EQ(dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL), nullptr);
    // dlerror hands its message out once and may reuse the buffer, so the text is copied at once.
    // It cannot be null here because dlopen has just failed.
    std::string loaderText = dlerror();
    EXPECT_EQ(lib.GetErrorText(), loaderText);

    EXPECT_EQ(lib.GetSymbolAddress(kPluginSymbol), nullptr);
    EXPECT_EQ(lib.GetErrorText(), loaderText);  // the load's message is kept
    EXPECT_EQ(lib.LoadLibraryNow(), -1);        // a later call tries again
}

TEST_F(AkDynamicLoadedLibraryTest, RefusesAnythingButABareBaseName) {
    // Covers the empty name, path separators, dots, a space, a control character, a backslash and
    // bytes outside ASCII. Names that already carry the prefix and suffix are refused as well.
    const char* refused[] = {
        "",
        "plugins/statbase-testplugin",
        "../plugins/statbase-testplugin",
        "/tmp/libx820r.so",
        AK_PLUGIN_DIR "/libstatbase-testplugin820r.so",
        "statbase-testplugin.so",
        "..",
        "gen name",
        "gen\nname",
        "gen\\name",
        "g\xc3\xa9n",
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AkDynamicLoadedLibrary::IsBaseName(name));
        EXPECT_EQ(AkDynamicLoadedLibrary::AkDecorateDynamicPathName(name), "");
        AkDynamicLoadedLibrary lib(name, 1);
        EXPECT_EQ(lib.LoadLibraryNow(), -1);
        // The word tells a name turned down by the class from a message of the system loader.
        EXPECT_NE(lib.GetErrorText().find("refused"), std::string::npos) << lib.GetErrorText();
        EXPECT_EQ(lib.GetPath(), "");  // nothing was opened
        EXPECT_EQ(lib.GetSymbolAddress(kPluginSymbol), nullptr);
    }
    // A name with a NUL inside is not a bare name either.
    EXPECT_FALSE(AkDynamicLoadedLibrary::IsBaseName(std::string("gen\0/x", 6)));
    // Letters of both cases, digits, hyphens and underscores are accepted, and a hyphen may even
    // come first.
    for (const char* name : {"knnfit", "discriminant-model", "Tree_Model2", "-x"}) {
        EXPECT_TRUE(AkDynamicLoadedLibrary::IsBaseName(name)) << name;
    }
}

TEST_F(AkDynamicLoadedLibraryTest, PluginFolderMustBeAbsolute) {
    // A relative folder would make the library that gets loaded depend on the working directory.
    EXPECT_FALSE(AkDynamicLoadedLibrary::SetPluginFolder("plugins"));
    EXPECT_FALSE(AkDynamicLoadedLibrary::SetPluginFolder("./plugins"));
    EXPECT_EQ(AkDynamicLoadedLibrary::GetPluginFolder(), AK_PLUGIN_DIR);  // unchanged
}

TEST_F(AkDynamicLoadedLibraryTest, PluginFolderWithANulIsRefused) {
    // The loader would stop at the NUL and open a library in another folder than the one
    // given.
    const std::string folders[] = {
        std::string(AK_PLUGIN_DIR) + std::string("\0/tmp", 5),
        std::string("/tmp\0", 5) + AK_PLUGIN_DIR,
        std::string("/\0", 2),
        std::string(AK_PLUGIN_DIR) + std::string("\0", 1),
    };
    for (const std::string& folder : folders) {
        EXPECT_FALSE(AkDynamicLoadedLibrary::SetPluginFolder(folder)) << folder.size();
        EXPECT_EQ(AkDynamicLoadedLibrary::GetPluginFolder(), AK_PLUGIN_DIR);  // unchanged
    }
}

TEST_F(AkDynamicLoadedLibraryTest, DefaultFolderIsStatbasesOwnNotTheWorkingDirectory) {
    ASSERT_TRUE(AkDynamicLoadedLibrary::SetPluginFolder(""));
    // In the build tree, as when installed, the plug-ins lie beside statbase.
    std::string libFolder = RealPath(AK_PLUGIN_DIR);
    ASSERT_FALSE(libFolder.empty());
    EXPECT_EQ(AkDynamicLoadedLibrary::GetPluginFolder(), libFolder);

    // A copy of the plug-in under another name in the working directory is never found.
    char tmpl[] = "/tmp/akdlXXXXXX";
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir(tmpl);
    std::string copy = dir + "/libonly-in-cwd820r" + AkDynamicLoadedLibrary::kLibrarySuffix;
    {
        // The inner scope closes both streams, so the copy is flushed to disk before anything
        // tries to load it.
        std::ifstream in(std::string(AK_PLUGIN_DIR) + "/lib" + kPluginBase + "820r" +
                             AkDynamicLoadedLibrary::kLibrarySuffix,
                         std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working directory belongs to the whole process. From here until it is restored, results
    // are only stored, because an ASSERT that returned early would leave later tests in a
    // directory about to be deleted.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AkDynamicLoadedLibrary stray("only-in-cwd", 1);
    int strayRc = stray.LoadLibraryNow();
    AkDynamicLoadedLibrary own(kPluginBase, 1);
    int ownRc = own.LoadLibraryNow();
    ASSERT_EQ(chdir(cwd), 0);
    std::remove(copy.c_str());
    rmdir(dir.c_str());

    EXPECT_EQ(strayRc, -1);
    // rfind with position 0 can match only at the start, so this is a prefix test: the path tried
    // lies in the library's folder, not in the working directory.
    EXPECT_EQ(stray.GetPath().rfind(libFolder + "/", 0), 0u) << stray.GetPath();
    EXPECT_EQ(ownRc, 0) << own.GetErrorText();
}

}  // namespace ak_dynamic_loaded_library_test
