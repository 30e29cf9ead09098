// The context document read into ContextInfo.
#include "hostutil/ContextInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace context_info_test {

using namespace AkTb_820;

// Checks how a context document is read into a ContextInfo. Each test parses XML text through a
// short-lived helper, whose document stays usable after the helper is gone, and reads it into an
// object already filled with nonzero values. That filling shows whether a value was replaced,
// reset or left alone, and the return code is 0 for a reading or 5 for a refusal.
TbCppHelperV1::XMLDocument Parse(const std::string& text) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    return helper->createFromContents(text);
}

ContextInfo Filled() {
    ContextInfo info;
    info.SetContextName("before");
    info.SetLibraryPath("/lib/before");
    info.SetMaxCompThreads(7);
    info.SetMemCacheKB(70);
    info.SetTempDir("/tmp/before");
    info.SetContextSeed(77);
    return info;
}

TEST(ContextInfo, ReadsEveryPart) {
    TbCppHelperV1::XMLDocument document = Parse(R"(<ContextInformation><Context Name="ctx">
<LibraryDetail Path="/lib/one"/><LibraryDetail Path="/lib/two"/>
<MultithreadingParms MaxCompThreads="4" MemCacheKB="8192"/>
<TempDir Path="/tmp/a"/><TempDir Path=""/><TempDir Path="/tmp/b"/>
<ContextSeed Value="-123456789012"/>
</Context></ContextInformation>)");
    ContextInfo info = Filled();
    // Status is preset to -1 and must keep that value: a successful reading does not write it.
    int status = -1;
    EXPECT_EQ(info.ConvertFromDocument(document, &status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(info.GetContextName(), "ctx");
    // Of several library elements the last one wins.
    EXPECT_EQ(info.GetLibraryPath(), "/lib/two");
    EXPECT_EQ(info.GetMaxCompThreads(), 4);
    EXPECT_EQ(info.GetMemCacheKB(), 8192);
    EXPECT_EQ(info.GetTempDir(0), "/tmp/a");
    // The empty path between the two is skipped and takes no index, so "/tmp/b" is number 1. An
    // index past the end gives an empty string.
    EXPECT_EQ(info.GetTempDir(1), "/tmp/b");
    EXPECT_EQ(info.GetTempDir(2), "");
    // This seed does not fit in 32 bits, so a narrower conversion on the way would show here.
    EXPECT_EQ(info.GetContextSeed(), -123456789012LL);
}

TEST(ContextInfo, EdgeCases) {
    struct Case {
        const char* what;
        const char* document;
        int result;
        const char* name;
        int64_t threads, memory, seed;
        const char* temp0;
        const char* temp1;
    } cases[] = {
        {"no name: 5, nothing changed", R"(<C><Context><TempDir Path="/x"/></Context></C>)", 5, "before", 7, 70, 77,
         "/tmp/before", ""},
        {"an empty name: 5, nothing changed", R"(<C><Context Name=""><LibraryDetail Path="/x"/></Context></C>)", 5,
         "before", 7, 70, 77, "/tmp/before", ""},
        {"no context element: 5", R"(<C/>)", 5, "before", 7, 70, 77, "/tmp/before", ""},
        {"absent numbers give 0; without those elements the numbers stay",
         R"(<C><Context Name="n"><MultithreadingParms/></Context></C>)", 0, "n", 0, 0, 77, "", ""},
        {"one empty temporary path of two", R"(<C><Context Name="n"><TempDir Path=""/><TempDir Path="/t"/></Context></C>)",
         0, "n", 7, 70, 77, "/t", ""},
        {"a seed without value gives 0", R"(<C><Context Name="n"><ContextSeed/></Context></C>)", 0, "n", 7, 70, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TbCppHelperV1::XMLDocument document = Parse(c.document);
        ContextInfo info = Filled();
        // A null status is accepted, for successful and refused documents alike.
        EXPECT_EQ(info.ConvertFromDocument(document, nullptr), c.result);
        EXPECT_EQ(info.GetContextName(), c.name);
        EXPECT_EQ(info.GetMaxCompThreads(), c.threads);
        EXPECT_EQ(info.GetMemCacheKB(), c.memory);
        EXPECT_EQ(info.GetContextSeed(), c.seed);
        // Temporary directories follow a different rule from the numbers: a successful reading
        // drops the old list even if the document has no TempDir, so "/tmp/before" becomes "",
        // while 7 and 70 stay when their element is absent.
        EXPECT_EQ(info.GetTempDir(0), c.temp0);
        EXPECT_EQ(info.GetTempDir(1), c.temp1);
        EXPECT_EQ(info.GetLibraryPath(), "/lib/before");  // no document here names a library path
    }
}

// A disposed document makes the wrappers answer nothing: the context has no name and the
// reading gives 5.
TEST(ContextInfo, DisposedDocumentGives5) {
    TbCppHelperV1::XMLDocument document = Parse(R"(<C><Context Name="n"/></C>)");
    document.dispose();
    ContextInfo info = Filled();
    EXPECT_EQ(info.ConvertFromDocument(document, nullptr), 5);
    EXPECT_EQ(info.GetContextName(), "before");
}

}  // namespace context_info_test
