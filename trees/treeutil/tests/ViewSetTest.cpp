/*
 * Tests the path of rows through a view set: rows of several views are buffered, written in chunks
 * to one shared file, and split into one file per view when the last view is closed. Around that
 * it checks the storages and registry that carry the bytes, the iterator that reads records back,
 * and a small byte array. Scratch folders let the tests see exactly which files are left on disk.
 * A view's file can be fetched once, after the split, and the test that fetches it must delete it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MemoryTempStorage.h"
#include "TreeUtilFixture.h"
#include "treeutil/BinFileIterator.h"
#include "treeutil/IOBinFile.h"
#include "treeutil/SkUtilsException.h"
#include "treeutil/SkViewSetManager.h"
#include "treeutil/TempFileStorageMgr.h"

namespace view_set_test {

using namespace skg_800;

// Returns bare file names in no particular order, so callers compare counts or emptiness.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// Reads from the current position until Read gives 0 or less, so an error looks like the end of
// the data.
std::vector<char> ReadAll(TempFileStorage& s) {
    std::vector<char> out;
    char buf[256];
    int n;
    while ((n = s.Read(buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
}

// Row r of view v: item-size bytes, each byte (v * 100 + r) mod 251 + the byte index.
std::vector<char> Row(int v, int r, int itemSize) {
    std::vector<char> row(static_cast<std::size_t>(itemSize));
    // Byte 2 of row 3 in view 1 is 103 + 2 = 105. View, row and position all enter the value, so
    // swapped rows or views show up in a comparison.
    for (int b = 0; b < itemSize; ++b) row[static_cast<std::size_t>(b)] = static_cast<char>((v * 100 + r) % 251 + b);
    return row;
}

// Store takes whole rows only, so 25 and 0 bytes are refused with 24-byte rows. It returns the
// bytes stored, or -1.
TEST(TreeViewBuffer, StoreRefusals) {
    SkViewBuffer b(2, 24);
    char row[48] = {};
    EXPECT_EQ(b.Store(row, 25), -1);
    EXPECT_EQ(b.Store(row, 0), -1);
    EXPECT_EQ(b.Store(row, 24), 24);
    EXPECT_EQ(b.Store(row, 48), -1);  // one free row only
    // The refused two-row store took nothing, not even the row that would have fitted.
    EXPECT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b.Store(row, 24), 24);
    EXPECT_TRUE(b.IsFull());
    EXPECT_EQ(b.Store(row, 24), -1);
    b.Reset();
    // After Reset the full capacity of two rows is free again.
    EXPECT_EQ(b.Store(row, 48), 48);
}

// Memory is shared by the row sizes of all views, with ten rows as the least: 480 / (24 + 24) =
// 10, 4800 / 48 = 100, and 100 / 48 gives 2, which is raised to 10.
TEST(TreeViewSet, BufferCapacities) {
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    const std::vector<ViewInfo> views = {{24, 0}, {24, 1}};
    struct Case { long mem; long rows; };
    for (const Case c : {Case{480, 10}, Case{4800, 100}, Case{100, 10}}) {
        SkViewSetManager set(c.mem, views, env);
        EXPECT_EQ(set.GetViewBuffer(0, 24)->GetCapacity(), c.rows) << c.mem;
        EXPECT_EQ(set.GetViewBuffer(1, 24)->GetCapacity(), c.rows) << c.mem;
        // A buffer is found only when both the view index and its item size match.
        EXPECT_EQ(set.GetViewBuffer(1, 16), nullptr);
        EXPECT_EQ(set.GetViewBuffer(2, 24), nullptr);
        EXPECT_EQ(ModeOf(set.GetSharedFileName()), 0600u);
        EXPECT_EQ(std::filesystem::path(set.GetSharedFileName()).filename().string().compare(0, 6, "skfBIG"), 0);
    }
    // Sets destroyed without being closed leave nothing behind.
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// Two views are filled in turn and a third stays empty. After the split each file must hold its
// own rows in the order written, and the empty view must still get a file.
TEST(TreeViewSet, SplitKeepsEachViewsRowsInOrder) {
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    // Item sizes 24 and 16 and an empty third view; 10 rows per buffer.
    const std::vector<ViewInfo> views = {{24, 0}, {16, -1}, {8, -1}};
    SkViewSetManager set(10, views, env);
    std::vector<std::unique_ptr<TempFileStorage>> writers;
    for (int v = 0; v < 3; ++v) {
        // The caller owns the storage returned here, while the buffer stays with the set.
        writers.emplace_back(TempFileStorageMgr::instance().getObject(v, set, set.GetViewBuffer(v, views[static_cast<std::size_t>(v)].fItemSize)));
        EXPECT_EQ(writers.back()->GetFileName(), "abc");
        // A view storage is not in disk mode, so Open is refused; writing works without it.
        EXPECT_FALSE(writers.back()->Open("x", 1, AkTree_800::EnvironmentSettings::kCompressionNone));
    }
    // 25 rows fill a ten-row buffer twice and leave five rows, which must reach the file when the
    // view is closed.
    for (int r = 0; r < 25; ++r) {
        for (int v = 0; v < 2; ++v) {
            const std::vector<char> row = Row(v, r, views[static_cast<std::size_t>(v)].fItemSize);
            ASSERT_EQ(writers[static_cast<std::size_t>(v)]->Write(row.data(), static_cast<int>(row.size())), static_cast<int>(row.size()));
        }
    }
    const std::string shared = set.GetSharedFileName();
    EXPECT_TRUE(writers[0]->Close());
    EXPECT_TRUE(writers[2]->Close());
    // View 1 is still open, so the shared file has to stay.
    EXPECT_FALSE(set.CheckAllClosed());
    EXPECT_TRUE(std::filesystem::exists(shared));
    EXPECT_TRUE(writers[1]->Close());
    EXPECT_TRUE(set.CheckAllClosed());
    EXPECT_FALSE(std::filesystem::exists(shared));  // split, then removed
    for (int v = 0; v < 3; ++v) {
        // GetFile hands the storage over to the caller, which is why a second call for view 0
        // below finds null.
        std::unique_ptr<TempFileStorage> file(set.GetFile(v));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ModeOf(file->GetFileName()), 0600u);
        ASSERT_TRUE(file->Open(file->GetFileName(), 0, AkTree_800::EnvironmentSettings::kCompressionNone));
        std::vector<char> expected;
        if (v < 2) {
            for (int r = 0; r < 25; ++r) {
                const std::vector<char> row = Row(v, r, views[static_cast<std::size_t>(v)].fItemSize);
                expected.insert(expected.end(), row.begin(), row.end());
            }
        }
        // For view 2 the expected bytes are empty, which also shows that its file exists and
        // opens.
        EXPECT_EQ(ReadAll(*file), expected) << "view " << v;
        file->Close();
        ::unlink(file->GetFileName().c_str());
    }
    EXPECT_EQ(set.GetFile(0), nullptr);
}

TEST(TreeViewSet, LongChunksAreCopiedInPieces) {
    // A chunk recorded by UpdateIndex may hold more rows than the buffer.
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    const std::vector<ViewInfo> views = {{8, -1}};
    SkViewSetManager set(8, views, env);  // 10 rows per buffer
    ASSERT_EQ(set.GetViewBuffer(0, 8)->GetCapacity(), 10);
    // Write 35 rows straight into the shared file and record them as one chunk.
    std::unique_ptr<TempFileStorage> direct(new DroskTempFileStorage(env));
    // Opening for writing empties the file, which loses nothing as no rows have been stored yet.
    ASSERT_TRUE(direct->Open(set.GetSharedFileName(), 1, env.GetCompressionLevel()));
    std::vector<double> rows(35);
    for (int i = 0; i < 35; ++i) rows[static_cast<std::size_t>(i)] = i * 1.5;
    ASSERT_EQ(direct->Write(reinterpret_cast<const char*>(rows.data()), 35 * 8), 35 * 8);
    direct->Close();
    // The rows went past the set's own buffer, so the index must be told of them or the split
    // would not know they exist. With ten rows to a buffer, the 35 rows take at least four copies.
    set.UpdateIndex(0, 35);
    // This is the only view, so closing it starts the split.
    set.Close(0);
    std::unique_ptr<TempFileStorage> file(set.GetFile(0));
    ASSERT_TRUE(file->Open(file->GetFileName(), 0, env.GetCompressionLevel()));
    std::vector<char> got = ReadAll(*file);
    ASSERT_EQ(got.size(), 35u * 8);
    EXPECT_EQ(std::memcmp(got.data(), rows.data(), got.size()), 0);
    file->Close();
    ::unlink(file->GetFileName().c_str());
}

// Files split off but never fetched still belong to the set, and its destructor removes them.
TEST(TreeViewSet, HeldFilesAreRemovedWithTheSet) {
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    {
        SkViewSetManager set(1000, {{8, -1}, {8, -1}}, env);
        set.Close(0);
        set.Close(1);
        // Two files remain, one per view; the shared file is already gone.
        EXPECT_EQ(Entries(dir.Path()).size(), 2u);
    }
    EXPECT_TRUE(Entries(dir.Path()).empty());
    AkTree_800::EnvironmentSettings nowhere;
    nowhere.SetCPTempDirectory("/nonexistent-folder-for-tree-tests");
    try {
        // The constructor itself throws, since it creates the shared file at once.
        SkViewSetManager set(1000, {{8, -1}}, nowhere);
        FAIL() << "no exception";
    } catch (const SkUtilsException& e) {
        EXPECT_STREQ(e.what(), "Error opening file");
    }
}

// Without a prototype the manager gives disk storages, which have id -1 and are not registered.
// With one, each new storage is registered and can be asked for again by its id.
TEST(TreeStorage, DiskAndRegistry) {
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    TempFileStorageMgr& mgr = TempFileStorageMgr::instance();
    std::unique_ptr<TempFileStorage> disk(mgr.getObject(env));
    EXPECT_EQ(disk->GetSeqId(), -1);
    EXPECT_EQ(mgr.getObject(env, 0), nullptr);
    // A disk storage opened for writing on an existing file starts it empty.
    const std::string name = dir / "existing.bin";
    std::ofstream(name) << "old contents";
    ASSERT_TRUE(disk->Open(name, 1, env.GetCompressionLevel()));
    EXPECT_EQ(disk->Write("ab", 2), 2);
    EXPECT_TRUE(disk->Close());
    EXPECT_EQ(std::filesystem::file_size(name), 2u);
    EXPECT_EQ(disk->GetFileName(), name);
    // A default storage has no file, so its calls report failure or zero bytes.
    DroskTempFileStorage none;
    EXPECT_FALSE(none.Open(name, 0, env.GetCompressionLevel()));
    EXPECT_FALSE(none.Close());
    EXPECT_EQ(none.Write("x", 1), 0);

    MemoryTempStorage prototype;
    env.SetStoragePrototype(&prototype);
    // A copy of the settings must share the registry with its source. The second storage is made
    // through the copy and still gets id 1, and env then counts three entries.
    AkTree_800::EnvironmentSettings copy = env;
    std::vector<std::unique_ptr<TempFileStorage>> made;
    for (int i = 0; i < 3; ++i) {
        made.emplace_back(mgr.getObject(i == 1 ? copy : env));
        EXPECT_EQ(made.back()->GetSeqId(), i);
    }
    EXPECT_EQ(env.GetStorageRegistry().size(), 3u);
    made[1]->Open("second", 1, env.GetCompressionLevel());
    made[1]->Write("xyz", 3);
    made[1]->Close();
    // The registered clone was taken before anything was written, so this passes only if clones of
    // the memory storage reach the same contents.
    std::unique_ptr<TempFileStorage> again(mgr.getObject(env, 1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSeqId(), 1);
    again->Open("second", 0, env.GetCompressionLevel());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(ReadAll(*again), (std::vector<char>{'x', 'y', 'z'}));
    // Ids outside the registry find nothing.
    EXPECT_EQ(mgr.getObject(env, 3), nullptr);
    EXPECT_EQ(mgr.getObject(env, -2), nullptr);
}

// HasMore answers 0 when a record is ready, 1 at the end, 2 after a cancel and 3 when the file
// could not be opened.
TEST(TreeBinFileIterator, RecordsShortTailAndMissingFile) {
    ScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    const std::string name = dir / "records.bin";
    {
        std::ofstream out(name, std::ios::binary);
        const double values[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 records of 3 and a partial one
        out.write(reinterpret_cast<const char*>(values), sizeof values);
    }
    BinFileIterator it(name.c_str(), 3, env, -1);
    EXPECT_EQ(it.GetFailReason(), 0);
    ASSERT_EQ(it.HasMore(), 0);
    EXPECT_EQ((*it.Next())[2], 3);
    ASSERT_EQ(it.HasMore(), 0);
    EXPECT_EQ((*it.Next())[0], 4);
    // The 64 bytes hold two records of 24 bytes and 16 bytes more; the incomplete tail counts as
    // the end and is not returned.
    EXPECT_EQ(it.HasMore(), 1);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.HasMore(), 1);

    BinFileIterator missing((dir / "none.bin").c_str(), 3, env, -1);
    EXPECT_EQ(missing.HasMore(), 3);
    EXPECT_EQ(missing.Next(), nullptr);
    // The file exists, but the registry has no entry 5, so the id decides and the open fails.
    BinFileIterator unregistered(name.c_str(), 3, env, 5);
    EXPECT_EQ(unregistered.HasMore(), 3);

    BinFileIterator cancelled(name.c_str(), 3, env, -1);
    cancelled.CancelIteration();
    EXPECT_EQ(cancelled.HasMore(), 2);

    // Through a registered host storage.
    MemoryTempStorage prototype;
    env.SetStoragePrototype(&prototype);
    std::unique_ptr<TempFileStorage> s(TempFileStorageMgr::instance().getObject(env));
    s->Open("mem", 1, env.GetCompressionLevel());
    const double one[] = {9, 8};
    s->Write(reinterpret_cast<const char*>(one), sizeof one);
    s->Close();
    // The name and the id together lead to the bytes just written in memory; no such file is on
    // disk.
    BinFileIterator hosted("mem", 2, env, s->GetSeqId());
    ASSERT_EQ(hosted.HasMore(), 0);
    EXPECT_EQ((*hosted.Next())[1], 8);
    EXPECT_EQ(hosted.HasMore(), 1);
}

TEST(TreeCharArray, CopiesAndSelfCheck) {
    EXPECT_TRUE(CharArray::test());
    CharArray a("hello", 5);
    // The copy has its own bytes, so changing its first letter leaves the source as it was.
    CharArray b = a;
    b[0] = 'j';
    EXPECT_EQ(a[0], 'h');
    a.SetData(nullptr, 5);  // same length, no bytes: kept
    EXPECT_EQ(a[4], 'o');
    a.SetData("ab", 2);
    EXPECT_EQ(a.GetNumElements(), 2);
    a.SetData(nullptr, 0);
    EXPECT_EQ(a.AsPChar(), nullptr);
    // b still reports length 5 after its source was emptied.
    EXPECT_NE(b.ToString().find("fLength = 5"), std::string::npos);
    EXPECT_EQ(ConvertToZlibLevel(7), 7);
    // A level of 12 is out of range and becomes 0, while 7 passes through unchanged.
    EXPECT_EQ(ConvertToZlibLevel(12), 0);
}

}  // namespace view_set_test
