// The component peer base through every host call, over the fake host.
#include "hostutil/AkPeer.h"
#include "hostutil/HostStatus.h"

#include "hostservices/FakeHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ak_peer_test {

using namespace AkTb_820;

// Runs the peer base class against an in-process fake host and checks three separate results of a
// call: the return value, the status out-parameter and the caller's buffers or objects. A small
// subclass supplies the overrides and opens up the progress setter. Tests usually build the host
// first, since the peer is constructed from its context and must not outlive it, then load
// documents into the host and call the peer. Outputs are often preset to odd values such as -5, 99
// or "kept", so that a written result can be told from an untouched one.
class TestPeer : public AkPeer {
public:
    using AkPeer::AkPeer;
    using AkPeer::SetProgress;
    int Initialize(int* status) override {
        *status = 0;
        return 0;
    }
    int Execute(int* status) override {
        *status = 0;
        return 0;
    }
    // The 42 is an arbitrary mark: when ScanParameters returns it, the answer must have come
    // through this override. The root name is kept to show that the parsed document arrived as
    // well.
    int ProcessParameters(TbCppHelperV1::XMLDocument& parameters, int* status) override {
        fParameterRoot = parameters.getName();
        *status = 0;
        return 42;
    }
    std::string fParameterRoot;
};

// Builds a data model of n continuous real inputs named field0, field1 and so on. Each Field
// element takes 70 characters plus the digits of its index, so 200 of them with the enclosing tags
// make 14,530 characters.
std::string Fields(int n) {
    std::string text = "<DataModel><Fields>";
    for (int i = 0; i < n; ++i)
        text += "<Field name=\"field" + std::to_string(i) + "\" storage=\"real\" measure=\"continuous\" role=\"input\"/>";
    return text + "</Fields></DataModel>";
}

// A progress object that keeps what it was sent.
struct Progress {
    TbProgress entries{};
    std::string text;
    // The -1 values mean "callback never ran"; tests rely on them to show that a refused call sent
    // nothing.
    int length = -1;
    double done = -1, total = -1;
    int value = -1;
    // The handle points at this very object, so a Progress must stay where it was built: a copy
    // would still report into the original. The lambdas capture nothing and reach the object only
    // through the handle.
    Progress() {
        entries.handle = this;
        entries.message = [](void* h, const char* text, int length, int* status) {
            Progress& p = *static_cast<Progress*>(h);
            // The text is taken by its given length, not up to a terminating zero, so a wrong
            // length would show in the stored string.
            p.text.assign(text, static_cast<size_t>(length));
            p.length = length;
            *status = 0;
            // The callbacks answer 7 and 8, different from the peer's own codes in these tests, so
            // a test can see that the peer passes the callback's answer on.
            return 7;
        };
        entries.progress = [](void* h, double done, double total, int* status, int value) {
            Progress& p = *static_cast<Progress*>(h);
            p.done = done;
            p.total = total;
            p.value = value;
            *status = 0;
            return 8;
        };
    }
};

TEST(AkPeer, SlotDefaults) {
    TbCppHelperV1::FakeHost host;
    TestPeer peer(host.Context(), host.Host());
    char buffer[16] = "untouched";
    unsigned long needed = 99, needed2 = 99;
    int status = -5;
    // This default answers 3 without touching status, which is why -5 must still be there
    // afterwards.
    EXPECT_EQ(peer.GetDataModel(0, buffer, sizeof buffer, &needed, &status), 3);
    EXPECT_EQ(status, -5);
    // No requirements document has been set yet, which gives 6; the same call succeeds further
    // down once one is set.
    EXPECT_EQ(peer.GetExecutionRequirements(buffer, sizeof buffer, &needed, &status), 6);
    // A missing progress object is refused with 2 before the default answer is reached. With one
    // present, the same call gives the base's 16.
    EXPECT_EQ(peer.BeginExecution({}, nullptr, &status), 2);
    EXPECT_EQ(status, 2);
    Progress progress;
    EXPECT_EQ(peer.BeginExecution({}, &progress.entries, &status), 16);
    EXPECT_EQ(status, 16);
    EXPECT_EQ(peer.NextRecord(&status), 3);
    EXPECT_EQ(peer.GetRecordValue(0, nullptr, nullptr, &status), 3);
    EXPECT_EQ(peer.GetPSMControlInformation(buffer, sizeof buffer, &needed, &status), 16);
    EXPECT_EQ(peer.PSMMerge(&status), 16);
    char data[4] = "abc";
    // Status is preset again because the calls above overwrote it; only then does the later 0
    // prove that GetWorkerTask writes it.
    status = -5;
    // The default worker task is an empty one: both texts are cut to "" and both needed sizes drop
    // to 0, although the buffers and sizes held other values before.
    EXPECT_EQ(peer.GetWorkerTask(nullptr, buffer, sizeof buffer, &needed, data, sizeof data, &needed2, &status), 0);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(std::string(data), "");
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(needed2, 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peer.GetWorkerDataModel(nullptr, 0, data, sizeof data, &needed, &status), 0);
    // All four calls run, in the order written, while the list is being built; the loop body then
    // only compares their answers.
    for (int result : {peer.GetWorkerIterator(nullptr, 0, nullptr, &status),
                       peer.ReadWorkerInputContainer(nullptr, "x", nullptr, &status),
                       peer.FollowOnTaskStartExe(nullptr, &status), peer.FollowOnTaskEndExe(nullptr, &status)})
        EXPECT_EQ(result, 0);
    long long value = 0;
    EXPECT_EQ(peer.GetInputFieldsFixed(&value, &status), 16);
    EXPECT_EQ(status, 16);
    EXPECT_EQ(peer.GetRecordSynchronizedProcessing(&value, &status), 16);
    EXPECT_EQ(peer.GetWorkerTaskNumber(&value, &status), 16);
    // A refused path request leaves the caller's string alone, unlike GetModelDllTxtFilePath,
    // which empties it on failure.
    std::string path = "kept";
    EXPECT_EQ(peer.GetFilePath("x", path, &status), 16);
    EXPECT_EQ(path, "kept");

    // Asked twice: the first array is freed (the sanitizer sees a leak otherwise).
    for (int i = 0; i < 2; ++i) {
        long long count = 0, extra = 9;
        // The array remains the peer's property: the test reads it and must not free it, and after
        // the next call the old pointer may no longer be used.
        long long* requirements = nullptr;
        EXPECT_EQ(peer.GetIteratorRequirements(&count, &requirements, &extra, &status), 0);
        EXPECT_EQ(count, 1);
        ASSERT_NE(requirements, nullptr);
        EXPECT_EQ(requirements[0], 1);
        EXPECT_EQ(extra, 0);
    }

    // Execution requirements by the buffer convention.
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    peer.SetExeRequirements(helper->createNew("Requirements"));
    std::string text;
    peer.GetExeRequirements().doc2string(text);
    // Four bytes cannot hold the document, so the answer is 13 and needed receives the text length
    // plus one for the closing zero. That number is then exactly enough for the second call.
    EXPECT_EQ(peer.GetExecutionRequirements(buffer, 4, &needed, &status), 13);
    EXPECT_EQ(needed, text.size() + 1);
    std::vector<char> room(needed);
    EXPECT_EQ(peer.GetExecutionRequirements(room.data(), needed, &needed, &status), 0);
    EXPECT_EQ(std::string(room.data()), text);

    // The input iterators of the context.
    host.AddRecordSource({{"1"}});
    TbIterator* iterator = nullptr;
    EXPECT_EQ(peer.GetInputIterator(-1, &iterator, &status), 2);
    EXPECT_EQ(peer.GetInputIterator(0, &iterator, &status), 0);
    EXPECT_NE(iterator, nullptr);
    TestPeer contextless(nullptr, nullptr);
    EXPECT_EQ(contextless.GetInputIterator(0, &iterator, &status), 2);
}

TEST(AkPeer, ErrorDetailIsHandedOutOnceAndNeedsRoomForItsZero) {
    TbCppHelperV1::FakeHost host;
    TestPeer peer(host.Context(), host.Host());
    int status = -1;
    EXPECT_EQ(peer.CollectMsgs(AkPeer::Error, 240006, {"a<b", "second"}, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(peer.SendWarningMessage(240046, &status), 0);
    // 9 is no declared message type. It is still collected, with the severity written as
    // "Unknown", rather than refused or dropped.
    EXPECT_EQ(peer.CollectMsgs(static_cast<AkPeer::MsgType>(9), 7, &status), 0);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ErrorDetail>"
        "<Diagnostic Severity=\"Error\" Code=\"240006\"><Parameter>a&lt;b</Parameter><Parameter>second</Parameter></Diagnostic>"
        "<Diagnostic Severity=\"Warning\" Code=\"240046\"/>"
        "<Diagnostic Severity=\"Unknown\" Code=\"7\"/>"
        "</ErrorDetail>";
    unsigned long needed = 0;
    // A null buffer of size 0 serves as a size query: it answers 13 and fills needed.
    EXPECT_EQ(peer.GetErrorDetail(nullptr, 0, &needed, &status), 13);
    // With at least 2 needed, the short buffer below has at least one element, so reading its
    // first character is valid.
    ASSERT_GE(needed, 2u);
    // Kept apart because the next call writes needed again, and the two numbers are compared.
    const unsigned long required = needed;
    std::vector<char> shortBuffer(required - 1, 'x');  // one byte short of text and zero
    // A refused call must not use up the collected messages: the full-sized call below still gets
    // all three.
    EXPECT_EQ(peer.GetErrorDetail(shortBuffer.data(), shortBuffer.size(), &needed, &status), 13);
    EXPECT_EQ(status, 13);
    EXPECT_EQ(needed, required);
    EXPECT_EQ(shortBuffer[0], 'x');  // nothing copied
    std::vector<char> buffer(needed);
    EXPECT_EQ(peer.GetErrorDetail(buffer.data(), buffer.size(), &needed, &status), 0);
    EXPECT_EQ(status, 0);
    std::string text(buffer.data());
    // The writer's line breaks and indentation are its own; the content is compared without them.
    std::string flat;
    // Drops each line break after the XML declaration together with the spaces that follow it, and
    // puts back only the one that stands before the root. So "?>\n<ErrorDetail>\n  <Diagnostic"
    // becomes "?>\n<ErrorDetail><Diagnostic".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > text.find("?>")) {
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            if (i < text.find("<ErrorDetail")) flat += '\n';
            continue;
        }
        flat += text[i];
    }
    EXPECT_EQ(flat, expected);
    // Compared with the raw text, not the flattened one, because the size has to cover the
    // writer's own line breaks and indentation too.
    EXPECT_EQ(needed, text.size() + 1);

    // Fetched once: an empty document is left.
    EXPECT_EQ(peer.GetErrorDetail(buffer.data(), buffer.size(), &needed, &status), 0);
    EXPECT_EQ(std::string(buffer.data()).find("Diagnostic"), std::string::npos);
    EXPECT_NE(std::string(buffer.data()).find("ErrorDetail"), std::string::npos);
}

TEST(AkPeer, MessagesInTimeAndProgress) {
    TbCppHelperV1::FakeHost host;
    TestPeer peer(host.Context(), host.Host());
    int status = -1;
    // Without a progress object there is nowhere to send the message, and the call answers 2.
    EXPECT_EQ(peer.reportMsgInTime(AkPeer::Warning, 12, "careful", &status), 2);
    Progress progress;
    peer.SetProgress(&progress.entries);
    // The 7 is the callback's answer. The message goes out as a complete ErrorDetail document,
    // which the test parses again to check severity, code, text and parameter.
    EXPECT_EQ(peer.reportMsgInTime(AkPeer::Fatal, 12, "stopped", {"p1"}, &status), 7);
    EXPECT_EQ(progress.length, static_cast<int>(progress.text.size()));
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    TbCppHelperV1::XMLDocument sent = helper->createFromContents(progress.text);
    EXPECT_EQ(sent.getName(), "ErrorDetail");
    TbCppHelperV1::XMLElement diagnostic = sent.getElement("Diagnostic");
    EXPECT_EQ(diagnostic.getAttribute("Severity"), "Fatal");
    EXPECT_EQ(diagnostic.getAttribute("Code"), "12");
    EXPECT_EQ(diagnostic.getElement("Message").getText(), "stopped");
    EXPECT_EQ(diagnostic.getElement("Parameter").getText(), "p1");
    // Nothing of it is collected for GetErrorDetail.
    unsigned long needed = 0;
    char buffer[512];
    peer.GetErrorDetail(buffer, sizeof buffer, &needed, &status);
    EXPECT_EQ(std::string(buffer).find("Diagnostic"), std::string::npos);

    // Every ordered comparison with NaN is false, so a plain "done > total" check would let NaN
    // through. That is why it is tried in both positions beside the ordinary 3 of 2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(peer.Report_Progress(3, 2, &status, 1), 2);
    EXPECT_EQ(peer.Report_Progress(nan, 2, &status, 1), 2);
    EXPECT_EQ(peer.Report_Progress(1, nan, &status, 1), 2);
    EXPECT_EQ(progress.value, -1);
    // Done equal to total is the upper limit and still allowed; the callback's 8 comes back and
    // the values arrive unchanged.
    EXPECT_EQ(peer.Report_Progress(2, 2, &status, 5), 8);
    EXPECT_EQ(progress.done, 2);
    EXPECT_EQ(progress.total, 2);
    EXPECT_EQ(progress.value, 5);
    TestPeer withoutProgress(host.Context(), host.Host());
    EXPECT_EQ(withoutProgress.Report_Progress(1, 2, &status, 5), 2);
}

TEST(AkPeer, DataModelsAreReadAndModelZeroReplacesEveryReader) {
    TbCppHelperV1::FakeHost host;
    const std::string large = Fields(200);  // beyond the first 8,192-byte buffer
    ASSERT_GT(large.size(), 8192u);
    host.AddDataModel(large);
    host.AddDataModel(Fields(2));
    TestPeer peer(host.Context(), host.Host());
    int status = -1;
    EXPECT_EQ(peer.ParseDataModel(&status, true, 0), 0);
    EXPECT_TRUE(peer.GetDataModelParsers().empty());
    // The last argument is how many models to read, starting at index 0. Reading 2 gives two
    // readers, and reading 1 afterwards leaves one, not three, because model 0 discards the
    // earlier readers.
    EXPECT_EQ(peer.ParseDataModel(&status, true, 2), 0);
    ASSERT_EQ(peer.GetDataModelParsers().size(), 2u);
    // All 200 fields must be there, which fails if the document is cut off at the first buffer's
    // size.
    EXPECT_EQ(peer.GetDataModelParsers()[0]->GetFieldInfos().size(), 200u);
    EXPECT_EQ(peer.GetDataModelParsers()[1]->GetFieldInfos().size(), 2u);
    EXPECT_EQ(peer.ParseDataModel(&status, true, 1), 0);
    ASSERT_EQ(peer.GetDataModelParsers().size(), 1u);
    EXPECT_EQ(peer.GetDataModelParsers()[0]->GetFieldInfos().size(), 200u);
    // An index the host does not know gives its answer.
    EXPECT_EQ(peer.ParseDataModel(&status, true, 3), 1);

    TbCppHelperV1::FakeHost broken;
    // The elements are never closed, so this fails as XML. The "blob" model below is well formed
    // and fails on its storage, which status tells apart although both calls return 1.
    broken.AddDataModel("<DataModel><Fields>");
    TestPeer brokenPeer(broken.Context(), broken.Host());
    EXPECT_EQ(brokenPeer.ParseDataModel(&status, true, 1), 1);
    TbCppHelperV1::FakeHost unknown;
    unknown.AddDataModel("<DataModel><Fields><Field name=\"a\" storage=\"blob\" measure=\"continuous\" role=\"input\"/></Fields></DataModel>");
    TestPeer unknownPeer(unknown.Context(), unknown.Host());
    EXPECT_EQ(unknownPeer.ParseDataModel(&status, true, 1), 1);
    EXPECT_EQ(status, HostStatus::kUnknownStorage);
}

TEST(AkPeer, CancelFromTheHostsThread) {
    TbCppHelperV1::FakeHost host;
    host.AddDataModel(Fields(3));
    TestPeer peer(host.Context(), host.Host());
    int status = 0;
    // A reader has to exist before the cancel, so that the test can see the cancel reach it.
    ASSERT_EQ(peer.ParseDataModel(&status, false, 1), 0);
    // Fetched before the cancel and checked after it: the pointer stays valid and sees the change,
    // so callers may hold on to it.
    AkCommon_820::AkQueryCancel* cancel = peer.GetCancelObject();
    EXPECT_FALSE(cancel->GetCancel());
    std::thread hostThread([&] { peer.CancelExecution(&status); });
    // Joining first makes the other thread's writes visible and keeps the checks below free of a
    // race on status.
    hostThread.join();
    EXPECT_TRUE(peer.WasCancelled());
    EXPECT_TRUE(cancel->GetCancel());
    EXPECT_TRUE(cancel->CheckCancel());
    EXPECT_TRUE(peer.GetDataModelParsers()[0]->WasCancelled());
    // The cancel lasts: a later read is refused as well, with 1 as both result and status.
    EXPECT_EQ(peer.ParseDataModel(&status, false, 1), 1);
    EXPECT_EQ(status, 1);
}

TEST(AkPeer, HostDocuments) {
    TbCppHelperV1::FakeHost host;
    TestPeer peer(host.Context(), host.Host());
    AkPeerHostInfo info;
    std::string path = "x";
    int status = 0;
    EXPECT_EQ(peer.GetHostInformation(info, &status), 5);
    EXPECT_EQ(peer.GetModelDllTxtFilePath(path, &status), 5);
    EXPECT_EQ(path, "");

    host.SetHostInformation(R"x(<HostInformation><Host AppName="app" AppVersion="2.1" LegalNotice="(c)"
        InstallationPath="/opt/app" VendorName="vendor"/><LibraryDetail path="/a/b/c/d/e/lib"/></HostInformation>)x");
    EXPECT_EQ(peer.GetHostInformation(info, &status), 0);
    EXPECT_EQ(info.appName, "app");
    EXPECT_EQ(info.appVersion, "2.1");
    EXPECT_EQ(info.legalNotice, "(c)");
    EXPECT_EQ(info.installationPath, "/opt/app");
    EXPECT_EQ(info.vendorName, "vendor");
    EXPECT_EQ(peer.GetModelDllTxtFilePath(path, &status), 0);
    // Four trailing parts are cut, one per "/": lib, e, d and c go, "/a/b" remains, and
    // "/config/modeldll.txt" is appended. For "a/b" below only one cut is possible, which leaves
    // "a".
    EXPECT_EQ(path, "/a/b/config/modeldll.txt");
    // Fewer than four "/" cut as far as they go.
    host.SetHostInformation(R"(<HostInformation><LibraryDetail path="a/b"/></HostInformation>)");
    EXPECT_EQ(peer.GetModelDllTxtFilePath(path, &status), 0);
    EXPECT_EQ(path, "a/config/modeldll.txt");

    host.SetParameters("<Parameters/>");
    // 42 can only come from the override in TestPeer. The unclosed document below gives 5 instead,
    // so its parse failure is what the caller sees.
    EXPECT_EQ(peer.ScanParameters(&status), 42);
    EXPECT_EQ(peer.fParameterRoot, "Parameters");
    host.SetParameters("<Parameters>");
    EXPECT_EQ(peer.ScanParameters(&status), 5);

    host.SetContextInformation(R"(<ContextInformation><Context Name="ctx"><TempDir Path="/tmp/x"/></Context></ContextInformation>)");
    ContextInfo context;
    EXPECT_EQ(peer.GetContextInformation(context, &status), 0);
    EXPECT_EQ(context.GetContextName(), "ctx");
    EXPECT_EQ(context.GetTempDir(0), "/tmp/x");
}

TEST(AkPeer, TemporaryStorageFactoryOfThePeer) {
    TbCppHelperV1::FakeHost host;
    TestPeer peer(host.Context(), host.Host());
    int status = 5;
    AkCommon_820::IAkTempFileStorageFactory* factory = peer.GetTempFileStorageFactory(&status);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(status, 0);
    // Asking again returns the same pointer, so the peer keeps one factory and the test must not
    // delete it. The storages it creates belong to the caller.
    EXPECT_EQ(peer.GetTempFileStorageFactory(&status), factory);
    int error = 0;
    std::unique_ptr<AkCommon_820::IAkTempFileStorage> storage(factory->CreateTempFileStorage(&error));
    ASSERT_NE(storage, nullptr);
    // Open takes its mode as a non-const char pointer, so a string literal cannot be passed
    // directly.
    char wb[] = "wb";
    EXPECT_EQ(storage->Open(wb, &error), 0);
    // The storage must be destroyed before the count is read, as the fake host counts those still
    // alive.
    storage.reset();
    EXPECT_EQ(host.LiveStorages(), 0);

    TestPeer contextless(nullptr, nullptr);
    EXPECT_EQ(contextless.GetTempFileStorageFactory(&status), nullptr);
    EXPECT_EQ(status, -1);
}

TEST(AkPeer, ValidateXMLChars) {
    // The text is a std::string so that one case can hold a zero byte; its length of 11 is given
    // because a literal would end at the zero. Tab, line feed and carriage return pass while the
    // other control characters listed are refused, and the bytes from 0x80 up in the UTF-8 case
    // must not be mistaken for control characters.
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {{"", true},
                 {"plain text\twith\ttabs\r\n", true},
                 {"caf\xc3\xa9 \xe2\x82\xac", true},
                 {std::string("zero\0inside", 11), true},
                 {"\x01", false},
                 {"a\x08", false},
                 {"\x0b", false},
                 {"\x0c", false},
                 {"x\x0e", false},
                 {"\x1f", false}};
    for (const Case& c : cases) EXPECT_EQ(AkPeer::ValidateXMLChars(c.text), c.valid) << c.text;
}

TEST(AkPeer, TestParseFieldFormatsAppendsTheFixedExample) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    TbCppHelperV1::XMLDocument document = helper->createNew("DataModel");
    AkPeer::TestParseFieldFormats(document);
    TbCppHelperV1::XMLElement formats = document.getElement("FieldFormats");
    ASSERT_TRUE(formats.isValid());
    EXPECT_EQ(formats.getAttribute("Count"), "4");
    EXPECT_EQ(formats.getAttribute("DefaultTimeFormat"), "DefaultTimeFormat");
    TbCppHelperV1::XMLElement number = formats.getElement("NumberFormat");
    EXPECT_EQ(number.getAttribute("Name"), "NF1");
    EXPECT_EQ(number.getAttribute("FormatType"), "realBin");
    EXPECT_EQ(number.getAttribute("GroupingSymbol"), "local");
    TbCppHelperV1::XMLElement date = formats.getElement("DateFormat");
    EXPECT_EQ(date.getAttribute("Name"), "DateFormat");
    EXPECT_EQ(date.getElement("TimeFormat").getAttribute("Name"), "TimeFormat");
    // A default-built document is not valid; the call must return quietly and leave it so.
    TbCppHelperV1::XMLDocument invalid;
    AkPeer::TestParseFieldFormats(invalid);
    EXPECT_FALSE(invalid.isValid());
}

}  // namespace ak_peer_test
