// The stand-in's document wrappers, record reader and fake host.
#include "hostservices/DataHelper.h"
#include "hostservices/FakeHost.h"
#include "hostservices/HostXML.h"
#include "hostservices/XMLVocabulary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace host_services_test {

using namespace TbCppHelperV1;

// Value occurs at three depths, so searches in all descendants and among direct children give
// different results. The attributes of the first Field cover an integer, a fraction and a text
// that merely starts like a number.
const char* const kDocument = R"(<?xml version="1.0"?>
<Root>
  <Field name="a" count="12" ratio="2.5" bad="3x">
    <Value value="1"/>
    <Inner><Value value="2"/></Inner>
  </Field>
  <Value value="3"/>
  <Field name="b">text &amp; more</Field>
</Root>)";

// Takes the iterator by value, so reading it to the end does not move the caller's own.
std::vector<std::string> Values(XMLElementIterator it) {
    std::vector<std::string> out;
    while (it.hasMore()) out.push_back(it.next().getAttribute("value"));
    return out;
}

TEST(HostServices, ElementsInDocumentOrderAndDirectChildren) {
    // A null host is enough here, because creating and parsing documents does not use it.
    std::unique_ptr<HostHelper> helper(HostHelper::create(nullptr));
    XMLDocument document = helper->createFromContents(kDocument);
    ASSERT_TRUE(document.isValid());
    EXPECT_EQ(document.getName(), "Root");
    // The 2 sits inside Inner, one level deeper than the 1, and still comes before the 3: the
    // order is that of the text, not of the depth.
    EXPECT_EQ(Values(document.getElements("Value")), (std::vector<std::string>{"1", "2", "3"}));
    // Root has a single direct Value child; the other two belong to the first Field.
    EXPECT_EQ(Values(document.getElementsDirect("Value")), (std::vector<std::string>{"3"}));
    XMLElement field = document.getElement("Field");
    EXPECT_EQ(field.getAttribute("name"), "a");
    EXPECT_EQ(Values(field.getElementsDirect("Value")), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(document.getElement("Missing").isValid());
    XMLElementIterator fields = document.getElements("Field");
    // Skips the first Field, so the next call reaches the second, whose text also shows that the
    // entity is resolved to a plain ampersand.
    fields.next();
    EXPECT_EQ(fields.next().getText(), "text & more");
    EXPECT_FALSE(fields.hasMore());
    EXPECT_FALSE(fields.next().isValid());
}

// Reads each attribute as text, double and long long. The starting value -7 occurs in no
// attribute, so finding it afterwards proves that a failed read left the output alone.
TEST(HostServices, AttributesAsTextDoubleAndLongLong) {
    std::unique_ptr<HostHelper> helper(HostHelper::create(nullptr));
    XMLElement field = helper->createFromContents(kDocument).getElement("Field");
    struct Case {
        const char* name;
        bool text, real, integer;
        double realValue;
        long long integerValue;
    } cases[] = {
        {"count", true, true, true, 12.0, 12},
        {"ratio", true, true, false, 2.5, -7},
        {"bad", true, false, false, -7.0, -7},
        {"absent", false, false, false, -7.0, -7},
    };
    // The ratio row shows the types differing: "2.5" is a valid double, but as a long long it is
    // refused rather than cut to 2, so integer is still -7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "unchanged";
        double real = -7.0;
        long long integer = -7;
        EXPECT_EQ(field.hasAttribute(c.name), c.text);
        EXPECT_EQ(field.getAttribute(c.name, text), c.text);
        EXPECT_EQ(field.getAttribute(c.name, real), c.real);
        EXPECT_EQ(field.getAttribute(c.name, integer), c.integer);
        EXPECT_EQ(real, c.realValue);
        EXPECT_EQ(integer, c.integerValue);
        if (!c.text) {
            EXPECT_EQ(text, "unchanged");
        }
    }
}

TEST(HostServices, BadDocumentsThrow) {
    std::unique_ptr<HostHelper> helper(HostHelper::create(nullptr));
    // A wrongly nested element, an empty text, a text without markup, and a well-formed document
    // that is refused because its DOCTYPE declares an external entity.
    const char* const bad[] = {
        "<Root><Open></Root>",
        "",
        "not xml",
        R"(<?xml version="1.0"?><!DOCTYPE Root [<!ENTITY secret SYSTEM "file:///etc/passwd">]><Root>&secret;</Root>)",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(helper->createFromContents(text), XMLException);
    }
}

// Builds a document, writes it and parses the result, so the reader and the writer are checked
// against each other. The second half covers what disposing does to handles that share the
// document.
TEST(HostServices, BuiltDocumentsWriteAndReadBack) {
    std::unique_ptr<HostHelper> helper(HostHelper::create(nullptr));
    XMLDocument document = helper->createNew("ErrorDetail");
    XMLElement diagnostic = document.addElement(XMLElements::Diagnostic);
    diagnostic.addAttribute(XMLAttributes::Severity, XMLEntities::Warning);
    // The LL suffix picks the long long overload, which stores the number as decimal text.
    diagnostic.addAttribute(XMLAttributes::Code, 240006LL);
    // The less-than sign has to be escaped on writing and restored on reading, or the parse below
    // would fail.
    diagnostic.addElement(XMLElements::Parameter).addText("a < b");
    std::string text;
    document.doc2string(text);
    XMLDocument back = helper->createFromContents(text);
    XMLElement read = back.getElement("Diagnostic");
    long long code = 0;
    EXPECT_TRUE(read.getAttribute("Code", code));
    EXPECT_EQ(code, 240006);
    EXPECT_EQ(read.getAttribute("Severity"), "Warning");
    EXPECT_EQ(read.getElement("Parameter").getText(), "a < b");

    // The copy shares the store with document and diagnostic, so disposing the copy invalidates
    // them as well, although neither was touched directly.
    XMLDocument copy = document;
    copy.dispose();
    EXPECT_FALSE(diagnostic.isValid());
    EXPECT_THROW(diagnostic.addElement("x"), XMLException);
    EXPECT_THROW(document.doc2string(text), XMLException);
}

TEST(HostServices, VocabularyTextsAreTheirNames) {
    EXPECT_STREQ(XMLElements::Field, "Field");
    EXPECT_STREQ(XMLElements::MultithreadingParms, "MultithreadingParms");
    EXPECT_STREQ(XMLAttributes::MemCacheKB, "MemCacheKB");
    EXPECT_STREQ(XMLEntities::Training, "Training");
}

// Follows the two-step protocol of the text entries: a first call with a buffer that is too short
// learns the size, a second one with enough room gets the text.
TEST(HostServices, FakeHostAnswersShortBuffersWith13AndTheNeededSize) {
    FakeHost host;
    host.SetContextInformation("<Context/>");
    host.SetParameters("<P/>");
    host.AddDataModel("<DataModel/>");
    TbContext* context = host.Context();
    char small[4];
    int needed = 0;
    EXPECT_EQ(context->contextInformation(context->handle, small, sizeof small, &needed), TB_BUFFER_TOO_SMALL);
    // "<Context/>" has 10 characters, and the terminating zero makes 11.
    EXPECT_EQ(needed, 11);
    BufferHelper buffer(static_cast<size_t>(needed));
    EXPECT_EQ(context->contextInformation(context->handle, buffer, static_cast<int>(buffer.size()), &needed), 0);
    EXPECT_EQ(std::string(buffer), "<Context/>");
    // The 11-byte buffer is reused: "<P/>" needs 5 bytes, and its terminator hides the rest of the
    // longer text before it.
    EXPECT_EQ(context->parameters(context->handle, buffer, static_cast<int>(buffer.size()), &needed), 0);
    EXPECT_EQ(std::string(buffer), "<P/>");
    EXPECT_EQ(context->dataModel(context->handle, 0, small, sizeof small, &needed), TB_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, 13);
    // One data model was added, at index 0, so index 1 is the first that does not exist.
    EXPECT_NE(context->dataModel(context->handle, 1, small, sizeof small, &needed), 0);
}

TEST(HostServices, HostInformation) {
    FakeHost host;
    std::unique_ptr<HostHelper> helper(HostHelper::create(host.Host()));
    int status = -1;
    // The host has no information yet, so the document is invalid and status turns nonzero.
    EXPECT_FALSE(helper->getHostInformation(&status).isValid());
    EXPECT_NE(status, 0);
    // Set after the helper was created; the helper keeps a pointer to the host and reads the text
    // at each call, so it sees the change.
    host.SetHostInformation(R"(<HostInformation><Host AppName="fake"/></HostInformation>)");
    XMLDocument info = helper->getHostInformation(&status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(info.getElement(XMLElements::Host).getAttribute(XMLAttributes::AppName), "fake");
}

TEST(HostServices, RecordSourcesGiveTextsNumbersAndMissingCells) {
    FakeHost host;
    // One source with two records of three cells. The second record is all empty texts, which the
    // reader is expected to report as missing.
    const int index = host.AddRecordSource({{"a", "12", "2.5"}, {"", "", ""}});
    TbContext* context = host.Context();
    TbIterator* iterator = nullptr;
    int status = -1;
    ASSERT_EQ(context->inputIterator(context->handle, index, &iterator, &status), 0);
    EXPECT_EQ(status, 0);
    TbIterator* none = nullptr;
    // The output pointer and status are checked along with the return value, since the entry
    // writes all three when the index has no source.
    EXPECT_NE(context->inputIterator(context->handle, index + 1, &none, &status), 0);
    EXPECT_NE(status, 0);
    EXPECT_EQ(none, nullptr);

    DataHelper data(iterator);
    // No record is current before the first nextRecord, so reading a value has to throw.
    EXPECT_THROW(
        {
            double x;
            bool m;
            data.getInputValue(0, x, m);
        },
        DataHelper::DataHelperException);
    ASSERT_TRUE(data.nextRecord());
    const char* text = nullptr;
    bool missing = true;
    data.getInputStringValue(0, text, missing);
    EXPECT_FALSE(missing);
    EXPECT_STREQ(text, "a");
    long long integer = 0;
    data.getInputValue(1, integer, missing);
    EXPECT_EQ(integer, 12);
    double real = 0;
    data.getInputValue(2, real, missing);
    EXPECT_EQ(real, 2.5);
    try {
        // The record has cells 0 to 2, so 3 is the first index past the end.
        data.getInputValue(3, real, missing);
        ADD_FAILURE() << "a bad index must throw";
    } catch (const DataHelper::DataHelperException& e) {
        EXPECT_EQ(e.getSubCode(), DataHelper::kBadIndex);
        EXPECT_STREQ(e.what(), "getRecordValue");
    }
    // The index is valid here, but the cell holds "a", which cannot be read as a number.
    EXPECT_THROW(data.getInputValue(0, real, missing), DataHelper::DataHelperException);

    ASSERT_TRUE(data.nextRecord());
    for (int i = 0; i < 3; ++i) {
        // Reset on each pass, so the check below shows that a missing cell leaves the output as it
        // was and does not set it to 0.
        real = -1;
        data.getInputValue(i, real, missing);
        EXPECT_TRUE(missing);
        EXPECT_EQ(real, -1);
    }
    EXPECT_FALSE(data.nextRecord());
    // Asked twice on purpose: once the records are used up, further calls have to keep answering
    // false.
    EXPECT_FALSE(data.nextRecord());
    EXPECT_TRUE(data.rewind());
    EXPECT_TRUE(data.nextRecord());
    // Getting "a" again shows that rewind leads back to the first record, not to the last one
    // read.
    data.getInputStringValue(0, text, missing);
    EXPECT_STREQ(text, "a");
}

// A task is a pointer to the shared counter. A null task makes the runner fail, which gives the
// test a way to break a single entry.
int CountingRunner(void* task, int* error) {
    if (error != nullptr) *error = 0;
    if (task == nullptr) return 2;
    // Has to be an atomic add, because the pool's threads run entries at the same time.
    static_cast<std::atomic<int>*>(task)->fetch_add(1);
    return 0;
}

TEST(HostServices, FakeHostPoolRunsEveryEntryOnceAndReportsAFailedRunner) {
    FakeHost host;
    TbThreadFactoryStruct* factory = host.ThreadFactory();
    int error = -1;
    TbThreadPoolStruct* pool = factory->createThreadPool(factory->handle, 4, &error);
    ASSERT_NE(pool, nullptr);
    std::atomic<int> counter{0};
    // All 1000 entries share one counter, so a total of exactly 1000 shows that none was skipped;
    // LastRunCount then confirms the count that was passed in.
    std::vector<TbTaskEntry> entries(1000, TbTaskEntry{&counter, &CountingRunner});
    std::vector<TbTaskEntry*> pointers;
    // run takes an array of pointers to entries. They point into the entries vector, which must
    // not grow while they are in use.
    for (TbTaskEntry& entry : entries) pointers.push_back(&entry);
    EXPECT_EQ(pool->run(pool->handle, pointers.data(), 1000, &error), 0);
    EXPECT_EQ(counter.load(), 1000);
    EXPECT_EQ(host.LastRunCount(), 1000);
    // The runner answers 2 for this entry, yet run answers 1: the pool reports that something
    // failed, not which code it was.
    entries[3].task = nullptr;
    EXPECT_EQ(pool->run(pool->handle, pointers.data(), 1000, &error), 1);
    EXPECT_EQ(host.Calls("run"), 2);
    factory->destroyThreadPool(pool, &error);
    EXPECT_EQ(host.Calls("destroyPool"), 1);
    // Affects later creations only, which is why the pool above could still be used and destroyed
    // normally.
    host.SetRefusePools(true);
    EXPECT_EQ(factory->createThreadPool(factory->handle, 4, &error), nullptr);
    // The counter is shared by the whole process and may already be above zero from other tests,
    // so the difference is checked and not the value.
    const int before = host.NullDestroys();
    factory->destroyThreadPool(nullptr, &error);
    EXPECT_EQ(host.NullDestroys(), before + 1);
}

// Takes a storage through its whole life: create, write, reopen, read and release, with
// LiveStorages watched at both ends.
TEST(HostServices, FakeHostStoragesAreDiskFilesReleasedByEntry23) {
    FakeHost host;
    TbContext* context = host.Context();
    TbTempStorageStruct* storage = nullptr;
    int error = -1;
    ASSERT_EQ(context->createTemporaryStorage(context->handle, &storage, &error), 0);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(host.LiveStorages(), 1);
    EXPECT_EQ(storage->open(storage->handle, "wb", &error), 0);
    char text[] = "abc";
    EXPECT_EQ(storage->write(storage->handle, text, 3, &error), 3u);
    // Goes straight from writing to reading, with no close in between. The 3 passed as size is the
    // number of bytes just written.
    EXPECT_EQ(storage->openAdjusted(storage->handle, "rb", 3, &error), 0);
    char back[3] = {};
    EXPECT_EQ(storage->read(storage->handle, back, 3, &error), 3u);
    // The length is given explicitly because back has no terminating zero.
    EXPECT_EQ(std::string(back, 3), "abc");
    EXPECT_EQ(host.Calls("write"), 1);
    context->destroyTemporaryStorage(context->handle, storage, &error);
    EXPECT_EQ(host.LiveStorages(), 0);
    host.SetRefuseStorage(true);
    // Cleared first, since it still holds the released pointer; a null afterwards shows that a
    // refused creation hands nothing out.
    storage = nullptr;
    EXPECT_NE(context->createTemporaryStorage(context->handle, &storage, &error), 0);
    EXPECT_EQ(storage, nullptr);
}

}  // namespace host_services_test
