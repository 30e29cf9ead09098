// The host's temporary storage through the adapter: the fake host's storage entries are disk
// storages; the fake counts its entry calls, so every precondition that must not reach the host
// is seen not to.
#include "hostutil/AkTempFileStorageImpl.h"

#include "hostservices/FakeHost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace temp_file_storage_test {

using namespace AkTb_820;
using AkCommon_820::IAkTempFileStorage;

// These are arrays of non-const char, so they convert to char*, which a string literal does not do
// in C++.
char kRb[] = "rb";
char kWb[] = "wb";
// A mode the adapter turns down itself: both Open and OpenAdj answer -1 for it without calling the
// host.
char kBad[] = "ab";

// A storage of the fake host, opened for writing when asked.
std::unique_ptr<AkTempFileStorageImpl> Storage(TbContext* const& context) {
    // The storage is returned without being opened, which the "while closed" rows rely on. The
    // context arrives as a reference to the caller's pointer, so the tests declare that variable
    // before the storage and it outlives it.
    return std::make_unique<AkTempFileStorageImpl>(context);
}

// Two failures are kept apart here. Without a context the factory answers null and error -1; when
// the host refuses a storage it answers an object and error 0, and only IsUsable shows the
// refusal.
TEST(AkTempFileStorage, FactoryAnswersAStorageEvenWhenTheHostRefusesOne) {
    TbCppHelperV1::FakeHost host;
    TbContext* context = nullptr;
    // The factory is built while the context is still null, and the same factory object succeeds
    // later once the variable is set.
    AkTempFileStorageFactoryImpl factory(context);
    int error = 5;
    EXPECT_EQ(factory.CreateTempFileStorage(&error), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(host.Calls("createStorage"), 0);

    // The factory reads the peer's member at each call: a context given later is seen.
    context = host.Context();
    std::unique_ptr<IAkTempFileStorage> granted(factory.CreateTempFileStorage(&error));
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(error, 0);
    // IsUsable is called on the implementation class, so the cast depends on the factory creating
    // exactly that type.
    EXPECT_TRUE(static_cast<AkTempFileStorageImpl&>(*granted).IsUsable());
    EXPECT_EQ(host.LiveStorages(), 1);

    host.SetRefuseStorage(true);
    std::unique_ptr<IAkTempFileStorage> refused(factory.CreateTempFileStorage(&error));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(static_cast<AkTempFileStorageImpl&>(*refused).IsUsable());
    // The count is taken before the operations and compared after them, so it shows that an
    // unusable storage answers by itself. Write and IsOpen then answer 0, while Open, OpenAdj,
    // Close and Tell answer -1.
    const int calls = host.Calls("open") + host.Calls("isOpen");
    char byte = 'x';
    EXPECT_EQ(refused->Open(kWb, &error), -1);
    EXPECT_EQ(refused->OpenAdj(kWb, 10, &error), -1);
    EXPECT_EQ(refused->Close(&error), -1);
    EXPECT_EQ(refused->IsOpen(&error), 0);
    EXPECT_EQ(refused->Write(&byte, 1, &error), 0u);
    EXPECT_EQ(refused->Tell(&error), -1);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(host.Calls("open") + host.Calls("isOpen"), calls);

    // Two adapters are destroyed but the host sees one release, because the refused one never had
    // a host storage to give back.
    granted.reset();
    refused.reset();
    EXPECT_EQ(host.LiveStorages(), 0);
    EXPECT_EQ(host.Calls("releaseStorage"), 1);
}

// Each row runs one operation on a new storage and checks its answer, whether the named host entry
// was called, and the error left behind.
TEST(AkTempFileStorage, PreconditionTableRowByRow) {
    TbCppHelperV1::FakeHost host;
    TbContext* context = host.Context();
    // The lambdas that use this buffer capture it by reference, so it must live until the loop has
    // ended. Its eight bytes leave room for the four that a row reads or writes.
    char buffer[8] = "abcdefg";
    struct Row {
        const char* what;
        bool open;                             // the storage is opened for writing first
        // The common return type is long long so that int results and byte counts fit one table;
        // the byte counts of Read and Write are cast to it.
        std::function<long long(IAkTempFileStorage&, int*)> call;
        const char* entry;                     // the host entry the operation reaches
        bool reachesHost;
        // The loop compares this in every row, so rows that do reach the host state the passed-on
        // result, such as 4 for writing four bytes.
        long long answer;                      // the answer when the host is not reached
    } rows[] = {
        {"open with another mode", false, [](IAkTempFileStorage& s, int* e) { return s.Open(kBad, e); }, "open", false, -1},
        {"open without a mode", false, [](IAkTempFileStorage& s, int* e) { return s.Open(nullptr, e); }, "open", false, -1},
        {"open adjusted with size 0", false, [](IAkTempFileStorage& s, int* e) { return s.OpenAdj(kWb, 0, e); },
         "openAdjusted", false, -1},
        {"open adjusted with another mode", false, [](IAkTempFileStorage& s, int* e) { return s.OpenAdj(kBad, 9, e); },
         "openAdjusted", false, -1},
        {"clear while closed", false, [](IAkTempFileStorage& s, int* e) { return s.Clear(e); }, "clear", false, 0},
        {"good while closed", false, [](IAkTempFileStorage& s, int* e) { return s.Good(e); }, "good", false, 0},
        {"read while closed", false, [&](IAkTempFileStorage& s, int* e) { return (long long)s.Read(buffer, 4, e); },
         "read", false, 0},
        {"read a null buffer", true, [](IAkTempFileStorage& s, int* e) { return (long long)s.Read(nullptr, 4, e); },
         "read", false, 0},
        {"read length 0", true, [&](IAkTempFileStorage& s, int* e) { return (long long)s.Read(buffer, 0, e); }, "read",
         false, 0},
        {"write while closed", false, [&](IAkTempFileStorage& s, int* e) { return (long long)s.Write(buffer, 4, e); },
         "write", false, 0},
        {"write a null buffer", true, [](IAkTempFileStorage& s, int* e) { return (long long)s.Write(nullptr, 4, e); },
         "write", false, 0},
        {"seek while closed", false, [](IAkTempFileStorage& s, int* e) { return s.Seek(0, 0, e); }, "seek", false, 0},
        {"seek a negative offset", true, [](IAkTempFileStorage& s, int* e) { return s.Seek(-1, 0, e); }, "seek", false, 0},
        {"seek whence 3", true, [](IAkTempFileStorage& s, int* e) { return s.Seek(0, 3, e); }, "seek", false, 0},
        {"end of file while closed", false, [](IAkTempFileStorage& s, int* e) { return s.EndOfFile(e); }, "endOfFile",
         false, -1},
        {"flush while closed", false, [](IAkTempFileStorage& s, int* e) { return s.Flush(e); }, "flush", false, -1},
        {"tell while closed", false, [](IAkTempFileStorage& s, int* e) { return s.Tell(e); }, "tell", false, -1},
        {"close", true, [](IAkTempFileStorage& s, int* e) { return s.Close(e); }, "close", true, 0},
        {"write", true, [&](IAkTempFileStorage& s, int* e) { return (long long)s.Write(buffer, 4, e); }, "write", true, 4},
        {"seek", true, [](IAkTempFileStorage& s, int* e) { return s.Seek(0, 2, e); }, "seek", true, 0},
        {"good", true, [](IAkTempFileStorage& s, int* e) { return s.Good(e); }, "good", true, 1},
        {"clear", true, [](IAkTempFileStorage& s, int* e) { return s.Clear(e); }, "clear", true, 0},
        {"flush", true, [](IAkTempFileStorage& s, int* e) { return s.Flush(e); }, "flush", true, 0},
        {"tell", true, [](IAkTempFileStorage& s, int* e) { return s.Tell(e); }, "tell", true, 0},
        {"end of file", true, [](IAkTempFileStorage& s, int* e) { return s.EndOfFile(e); }, "endOfFile", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new storage for each row keeps the open state and position of one row from reaching
        // the next.
        auto storage = Storage(context);
        int error = 0;
        if (row.open) {
            ASSERT_EQ(storage->Open(kWb, &error), 0);
        }
        // Both counts are taken after the preparing Open, so its own host calls do not count
        // towards the row.
        const int before = host.Calls(row.entry);
        const int isOpenBefore = host.Calls("isOpen");
        // Neither 0 nor -1, the two values expected below, so an operation that leaves the error
        // alone is caught.
        error = 77;
        EXPECT_EQ(row.call(*storage, &error), row.answer);
        // For Seek and Clear the answer is 0 both when the host is reached and when it is not, so
        // the call count is what tells the two apart.
        EXPECT_EQ(host.Calls(row.entry), before + (row.reachesHost ? 1 : 0));
        // The host writes 0 on success; where no host entry ran the error stays -1.
        const bool hostCalled = row.reachesHost || host.Calls("isOpen") != isOpenBefore;
        // An operation that is turned down may have asked the host isOpen first. That query
        // succeeds and leaves 0, so an error of 0 does not prove that the operation itself ran.
        EXPECT_EQ(error, hostCalled ? 0 : -1);
    }
}

// One storage is opened for reading, then written, closed and read back, which shows how the
// adapter's own flags differ from the open state the host reports.
TEST(AkTempFileStorage, OpenFlagsAndARoundTripThroughTheHost) {
    TbCppHelperV1::FakeHost host;
    TbContext* context = host.Context();
    auto storage = Storage(context);
    int error = 0;
    ASSERT_EQ(storage->Open(kRb, &error), 0);
    EXPECT_TRUE(storage->IsReadOpen());
    EXPECT_FALSE(storage->IsWriteOpen());
    // A failed open clears both flags without calling the host.
    const int opens = host.Calls("open");
    // The storage was open for reading until here, so the failed call also drops the flag set by
    // the earlier successful one.
    EXPECT_EQ(storage->Open(kBad, &error), -1);
    EXPECT_FALSE(storage->IsReadOpen() || storage->IsWriteOpen());
    EXPECT_EQ(host.Calls("open"), opens);

    ASSERT_EQ(storage->OpenAdj(kWb, 1000, &error), 0);
    EXPECT_TRUE(storage->IsWriteOpen());
    std::vector<char> data(1000);
    // Multiplying by 7 gives 256 different bytes before the pattern repeats. The second read
    // starts at 600, which is not a multiple of 256, so data put at the wrong place would not
    // match.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(storage->Write(data.data(), 1000, &error), 1000u);
    EXPECT_EQ(storage->Tell(&error), 1000);
    EXPECT_EQ(storage->Close(&error), 0);
    // The flag tells the mode of the last successful open, not whether the storage is open now;
    // IsOpen answers that.
    EXPECT_TRUE(storage->IsWriteOpen());  // Close leaves the flags
    // IsOpen asks the host each time.
    const int asked = host.Calls("isOpen");
    EXPECT_EQ(storage->IsOpen(&error), 0);
    EXPECT_EQ(storage->IsOpen(&error), 0);
    EXPECT_EQ(host.Calls("isOpen"), asked + 2);

    // Reopening for reading keeps the thousand bytes written before and starts again at the
    // beginning.
    ASSERT_EQ(storage->Open(kRb, &error), 0);
    std::vector<char> back(1000);
    EXPECT_EQ(storage->Read(back.data(), 600, &error), 600u);
    // Whence 0 counts from the start, so this names the position that the first read has already
    // reached.
    EXPECT_EQ(storage->Seek(600, 0, &error), 0);
    // The request is for 999 bytes, but only 1000 - 600 = 400 are left, so the short count is the
    // answer. Afterwards the end of file is reported.
    EXPECT_EQ(storage->Read(back.data() + 600, 999, &error), 400u);
    EXPECT_NE(storage->EndOfFile(&error), 0);
    EXPECT_EQ(back, data);
    // A host error code is passed on.
    EXPECT_EQ(storage->Write(data.data(), 1, &error), 0u);
    // The storage is open, though only for reading, so the adapter lets the write through. The
    // host rejects it, and its code arrives unchanged instead of the adapter's own -1.
    EXPECT_EQ(error, EBADF);
}

}  // namespace temp_file_storage_test
