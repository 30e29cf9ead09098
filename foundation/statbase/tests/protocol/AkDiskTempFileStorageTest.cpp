// The disk temporary storage: a large round trip in odd chunks with seeks, tells and end of
// file; private files in the chosen folder, removed with the storage; no planted link followed;
// distinct files for concurrent callers.

#include "statbase/protocol/AkDiskTempFileStorage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ak_disk_temp_file_storage_test {

using AkCommon_820::AkDiskTempFileStorage;
using AkCommon_820::AkDiskTempFileStorageFactory;
using AkCommon_820::IAkTempFileStorage;

// A private folder for one test, removed with its content afterwards.
class TempFolder {
public:
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array, not a literal. If it fails, fPath stays empty.
    TempFolder() {
        char pattern[] = "/tmp/akstoretest-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made != nullptr) fPath = made;
    }
    ~TempFolder() {
        // Entries() returns a finished list, so the folder isn't being read while its names are
        // removed. unlink takes away a link itself, not its target, and rmdir succeeds only on an
        // empty folder, so this loop has to come first.
        for (const std::string& name : Entries()) ::unlink((fPath + "/" + name).c_str());
        ::rmdir(fPath.c_str());
    }
    const std::string& Path() const { return fPath; }
    // Gives bare names, without the folder and in no fixed order. A folder that can't be opened
    // gives an empty list, just like a folder with nothing in it.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = ::opendir(fPath.c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

private:
    std::string fPath;
};

char kWb[] = "wb";
char kRb[] = "rb";

// Takes ownership of what the factory creates. The error starts at -7 so that a 0 proves the
// factory wrote it. A failed EXPECT doesn't stop the caller, so callers check for null themselves.
std::unique_ptr<IAkTempFileStorage> Make(AkDiskTempFileStorageFactory& factory) {
    int error = -7;
    std::unique_ptr<IAkTempFileStorage> storage(factory.CreateTempFileStorage(&error));
    EXPECT_EQ(error, 0);
    return storage;
}

TEST(AkDiskTempFileStorage, TenMegabytesRoundTripInOddChunksWithSeeksAndTells) {
    // Declared before the storage, so it is destroyed after it: the storage goes first, while its
    // folder still exists.
    TempFolder folder;
    AkDiskTempFileStorageFactory factory(folder.Path());
    auto storage = Make(factory);
    ASSERT_NE(storage, nullptr);

    const size_t total = 10u * 1024u * 1024u;
    std::vector<unsigned char> data(total);
    // A fixed seed gives the same bytes on each run. The arithmetic wraps modulo 2^32, and the top
    // byte is taken because the low bits of such a generator repeat after short cycles.
    uint32_t state = 12345u;
    for (unsigned char& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }

    int error = -1;
    ASSERT_EQ(storage->Open(kWb, &error), 0);
    EXPECT_TRUE(storage->IsWriteOpen());
    EXPECT_FALSE(storage->IsReadOpen());
    size_t written = 0;
    // One cycle of sizes moves 402969 bytes. After 26 cycles 8566 bytes remain: 1, 7 and 4093 go
    // through whole, and std::min cuts the last write from 65537 to 4465.
    const size_t chunks[] = {1, 7, 4093, 65537, 333331};
    for (size_t k = 0; written < total; ++k) {
        const size_t n = std::min(chunks[k % 5], total - written);
        ASSERT_EQ(storage->Write(data.data() + written, n, &error), n);
        EXPECT_EQ(error, 0);
        written += n;
        ASSERT_EQ(storage->Tell(&error), static_cast<long long>(written));
    }
    ASSERT_EQ(storage->Flush(&error), 0);
    ASSERT_EQ(storage->Close(&error), 0);
    EXPECT_EQ(storage->IsOpen(&error), 0);

    ASSERT_EQ(storage->Open(kRb, &error), 0);
    EXPECT_TRUE(storage->IsReadOpen());
    EXPECT_EQ(storage->Tell(&error), 0);
    std::vector<unsigned char> back(total);
    size_t read = 0;
    for (size_t k = 0; read < total; ++k) {
        // Starting two sizes later makes the reads begin with 4093, so their boundaries don't
        // match those of the writes.
        const size_t n = std::min(chunks[(k + 2) % 5], total - read);
        ASSERT_EQ(storage->Read(back.data() + read, n, &error), n);
        read += n;
    }
    EXPECT_TRUE(back == data);
    // Reading exactly up to the last byte doesn't raise end of file. It takes a read that asks for
    // more than is left, as the next one does.
    EXPECT_EQ(storage->EndOfFile(&error), 0);
    unsigned char extra[16];
    EXPECT_EQ(storage->Read(extra, sizeof extra, &error), 0u);
    EXPECT_NE(storage->EndOfFile(&error), 0);
    EXPECT_EQ(storage->Good(&error), 0);
    EXPECT_EQ(storage->Clear(&error), 0);
    EXPECT_EQ(storage->EndOfFile(&error), 0);

    // Seeks from the start, from the current place and from the end.
    ASSERT_EQ(storage->Seek(1000003, 0, &error), 0);
    unsigned char got[11];
    ASSERT_EQ(storage->Read(got, 11, &error), 11u);
    // The end pointer is one past the last byte, so this compares offsets 1000003 to 1000013.
    EXPECT_EQ(std::vector<unsigned char>(got, got + 11), std::vector<unsigned char>(&data[1000003], &data[1000014]));
    // The read left the position at 1000014, so five back is 1000009.
    ASSERT_EQ(storage->Seek(-5, 1, &error), 0);
    EXPECT_EQ(storage->Tell(&error), 1000009);
    ASSERT_EQ(storage->Seek(-3, 2, &error), 0);
    // Only three bytes are left, so a request for 11 returns 3 and raises end of file again.
    ASSERT_EQ(storage->Read(got, 11, &error), 3u);
    EXPECT_EQ(got[2], data[total - 1]);
    EXPECT_NE(storage->EndOfFile(&error), 0);
    // The origins 0, 1 and 2 used above are accepted; 3 is refused with EINVAL.
    EXPECT_EQ(storage->Seek(0, 3, &error), -1);
    EXPECT_EQ(error, EINVAL);

    // "wb" again empties the file.
    ASSERT_EQ(storage->Open(kWb, &error), 0);
    // The position at the end equals the file's size. The storage was still open for reading when
    // it was opened again, so no Close is needed in between.
    ASSERT_EQ(storage->Seek(0, 2, &error), 0);
    EXPECT_EQ(storage->Tell(&error), 0);
}

TEST(AkDiskTempFileStorage, WrongModeAndClosedStorageFailWithTheirCodes) {
    TempFolder folder;
    AkDiskTempFileStorageFactory factory(folder.Path());
    auto storage = Make(factory);
    ASSERT_NE(storage, nullptr);
    int error = 0;
    char bad[] = "r+";
    EXPECT_EQ(storage->Open(bad, &error), -1);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(storage->Open(nullptr, &error), -1);
    // A refused mode must leave the storage closed, which the calls below rely on.
    EXPECT_FALSE(storage->IsReadOpen() || storage->IsWriteOpen());
    char byte = 'x';
    EXPECT_EQ(storage->Write(&byte, 1, &error), 0u);
    EXPECT_EQ(error, EBADF);
    EXPECT_EQ(storage->Close(&error), -1);
    EXPECT_EQ(storage->Tell(&error), -1);
    EXPECT_EQ(storage->Seek(0, 0, &error), -1);
    // Reading a storage opened for writing, and writing one opened for reading, move nothing.
    ASSERT_EQ(storage->Open(kWb, &error), 0);
    EXPECT_EQ(storage->Read(&byte, 1, &error), 0u);
    EXPECT_EQ(error, EBADF);
    ASSERT_EQ(storage->Write(&byte, 1, &error), 1u);
    // Switches from writing to reading without Flush or Close, so the byte written above has to be
    // readable by then.
    ASSERT_EQ(storage->OpenAdj(kRb, 1, &error), 0);
    EXPECT_EQ(storage->Write(&byte, 1, &error), 0u);
    EXPECT_EQ(error, EBADF);
    char in = 0;
    EXPECT_EQ(storage->Read(&in, 1, &error), 1u);
    EXPECT_EQ(in, 'x');
}

TEST(AkDiskTempFileStorage, FilesArePrivateInTheFolderAndGoneAfterDestruction) {
    TempFolder folder;
    AkDiskTempFileStorageFactory factory(folder.Path());
    EXPECT_EQ(factory.GetFolder(), folder.Path());
    {
        auto storage = Make(factory);
        ASSERT_NE(storage, nullptr);
        const auto entries = folder.Entries();
        // The file exists as soon as the storage is created, before any Open.
        ASSERT_EQ(entries.size(), 1u);
        const std::string path = folder.Path() + "/" + entries[0];
        // GetPath is reached through the concrete type. static_cast checks nothing at run time, so
        // this holds only while the factory creates that type.
        EXPECT_EQ(static_cast<AkDiskTempFileStorage&>(*storage).GetPath(), path);
        struct stat info {};
        // lstat describes the name itself, where stat would follow a link and report its target.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        int error = 0;
        // Left open on purpose: destruction at the end of the block must remove the file without a
        // Close.
        ASSERT_EQ(storage->Open(kWb, &error), 0);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(AkDiskTempFileStorage, AFolderThatCannotBeUsedGivesNullWithErrno) {
    // Constructing the factory with a missing folder is accepted; the failure shows when a storage
    // is created. Make isn't used here because it expects error 0.
    AkDiskTempFileStorageFactory factory("/nonexistent-folder-for-akstore");
    int error = 0;
    std::unique_ptr<IAkTempFileStorage> storage(factory.CreateTempFileStorage(&error));
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST(AkDiskTempFileStorage, APlantedLinkIsNeverFollowed) {
    TempFolder folder;
    TempFolder victimFolder;
    const std::string victim = victimFolder.Path() + "/victim";
    { std::ofstream(victim) << "keep"; }
    // Links under every name a storage of this folder could be given are impossible to plant;
    // plant many of the pattern's shape and check that none is written through.
    for (int i = 0; i < 200; ++i) {
        const std::string link = folder.Path() + "/akstore-" + std::to_string(100000 + i);
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    }
    AkDiskTempFileStorageFactory factory(folder.Path());
    for (int i = 0; i < 20; ++i) {
        auto storage = Make(factory);
        ASSERT_NE(storage, nullptr);
        struct stat info {};
        ASSERT_EQ(::lstat(static_cast<AkDiskTempFileStorage&>(*storage).GetPath().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        int error = 0;
        char text[] = "overwritten";
        ASSERT_EQ(storage->Open(kWb, &error), 0);
        // sizeof counts the terminating zero, so 12 bytes are written.
        ASSERT_EQ(storage->Write(text, sizeof text, &error), sizeof text);
        ASSERT_EQ(storage->Close(&error), 0);
    }
    std::ifstream in(victim);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST(AkDiskTempFileStorage, TwoThreadsGetDistinctFiles) {
    TempFolder folder;
    AkDiskTempFileStorageFactory factory(folder.Path());
    std::vector<std::string> paths[2];
    // Keeps each storage alive until the end. A destroyed one would free its name, which could
    // then be given out again and spoil the count of distinct paths.
    std::vector<std::unique_ptr<IAkTempFileStorage>> kept[2];
    // Each thread fills only its own slot t, so the vectors need no lock; they are read after both
    // joins.
    auto make = [&](int t) {
        for (int i = 0; i < 50; ++i) {
            int error = -1;
            std::unique_ptr<IAkTempFileStorage> storage(factory.CreateTempFileStorage(&error));
            if (storage == nullptr) continue;
            paths[t].push_back(static_cast<AkDiskTempFileStorage&>(*storage).GetPath());
            kept[t].push_back(std::move(storage));
        }
    };
    std::thread first(make, 0), second(make, 1);
    first.join();
    second.join();
    std::set<std::string> all(paths[0].begin(), paths[0].end());
    all.insert(paths[1].begin(), paths[1].end());
    // A failed creation lowers this sum, while a repeated path lowers only the size of the set
    // below.
    EXPECT_EQ(paths[0].size() + paths[1].size(), 100u);
    EXPECT_EQ(all.size(), 100u);
}

TEST(AkDiskTempFileStorage, ALinkSwappedInForTheFileIsNeverWrittenThrough) {
    TempFolder folder;
    TempFolder victimFolder;
    const std::string victim = victimFolder.Path() + "/victim";
    { std::ofstream(victim) << "keep"; }
    AkDiskTempFileStorageFactory factory(folder.Path());
    {
        auto storage = Make(factory);
        ASSERT_NE(storage, nullptr);
        // Someone replaces the file by a link to another file: the storage keeps working on its
        // own descriptor and never opens the name again.
        const std::string path = static_cast<AkDiskTempFileStorage&>(*storage).GetPath();
        // On POSIX an unlinked file lives on while a descriptor to it is open, so the storage can
        // still use it.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        int error = 0;
        char text[] = "written";
        ASSERT_EQ(storage->Open(kWb, &error), 0);
        ASSERT_EQ(storage->Write(text, sizeof text, &error), sizeof text);
        ASSERT_EQ(storage->Close(&error), 0);
        ASSERT_EQ(storage->Open(kRb, &error), 0);
        char back[sizeof text] = {};
        ASSERT_EQ(storage->Read(back, sizeof back, &error), sizeof back);
        EXPECT_STREQ(back, "written");
    }
    // Read after the block ends, so the check covers the storage's destruction as well as its
    // writes.
    std::ifstream in(victim);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
    // Removing the storage removed the link, not what it points to.
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace ak_disk_temp_file_storage_test
