// The disk spill store: the file's layout, counts on disk, probing past used and deleted slots,
// the drain back to memory, and sets of another length.
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace disk_store_test {

using namespace ASSOC_NAMESPACE_800;

using Store = DiskBasedItemSetDictionary;

ItemSet Set(std::vector<int> items) { return ItemSet(items.data(), static_cast<int>(items.size())); }

// The 4-byte int at a byte offset of the file.
int IntAt(const std::string& path, std::int64_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    int v = -1;
    in.read(reinterpret_cast<char*>(&v), sizeof v);
    return v;
}

// Captures the store's diagnostics for the life of the object.
struct Quiet {
    std::ostringstream text;
    Quiet() { AkDisplay_820::SetOutStream(text); }
    ~Quiet() { AkDisplay_820::SetOutStream(std::cout); }
};

TEST(DiskStoreTest, FileLayoutAndPrivateName) {
    DictionarySettings settings;
    settings.SetSpillFileName("/some/where/../my_spill");
    SetDictionary owner(3, &settings, false);
    std::string path;
    {
        Store store(&owner, settings.GetSpillFileName(), 3, 2);
        ASSERT_TRUE(store.IsOpen());
        path = store.GetPath();
        EXPECT_EQ(path.find(std::filesystem::temp_directory_path().string()), 0u);
        EXPECT_NE(path.find("/my_spill_"), std::string::npos);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, 8 + 737279LL * 17);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(IntAt(path, 0), 3);
        EXPECT_EQ(IntAt(path, 4), 0);
        EXPECT_EQ(IntAt(path, 8 + 737278LL * 17 + 13), 0);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0); // removed with the store
}

TEST(DiskStoreTest, CountsOnDisk) {
    DictionarySettings settings;
    SetDictionary owner(3, &settings, false);
    Store store(&owner, "assoc_spill", 3, 2);
    const ItemSet s = Set({1, 2});
    const SetCounter five(5, 0);
    EXPECT_EQ(store.addSet(&s, &five), 0);
    SetCounter* counted = store.incrementCount(&s);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->getCount(), 6);
    const std::int64_t slot = 8 + static_cast<std::int64_t>(s.GetBucketHash() % 737279u) * 17;
    EXPECT_EQ(IntAt(store.GetPath(), slot + 13), 6);
    SetCounter* copy = store.getDescriptor(&s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 6);
    delete copy;
    // A second add of the same set changes nothing.
    Quiet quiet;
    EXPECT_EQ(store.addSet(&s, &five), 0);
    EXPECT_NE(quiet.text.str().find("STRANGE ADD on disk"), std::string::npos);
    EXPECT_EQ(store.numberOfSets(), 1);
}

TEST(DiskStoreTest, SetsOfAnotherLengthAreRefused) {
    DictionarySettings settings;
    SetDictionary owner(3, &settings, false);
    Store store(&owner, "assoc_spill", 3, 2);
    const ItemSet three = Set({1, 2, 3});
    const SetCounter one(1, 0);
    EXPECT_EQ(store.addSet(&three, &one), Store::kOtherLength);
    EXPECT_EQ(store.numberOfSets(), 0);
    EXPECT_FALSE(store.hasSet(&three));
    EXPECT_EQ(store.incrementCount(&three), nullptr);
    EXPECT_EQ(store.countSetsOfSize(3), 0);
}

TEST(DiskStoreTest, CollidingSetsProbeOnAndSurviveRemoval) {
    DictionarySettings settings;
    SetDictionary owner(3, &settings, false);
    Store store(&owner, "assoc_spill", 3, 1);
    // {x} hashes to 7x: x and x + 737279 share a home slot.
    const ItemSet a = Set({1});
    const ItemSet b = Set({1 + 737279});
    ASSERT_EQ(a.GetBucketHash() % 737279u, b.GetBucketHash() % 737279u);
    const SetCounter two(2, 0);
    const SetCounter three(3, 0);
    store.addSet(&a, &two);
    store.addSet(&b, &three);
    const std::int64_t home = 8 + static_cast<std::int64_t>(a.GetBucketHash() % 737279u) * 13;
    EXPECT_EQ(IntAt(store.GetPath(), home + 13 + 9), 3); // b's count in the next slot
    store.remove(&a);
    EXPECT_FALSE(store.hasSet(&a));
    ASSERT_TRUE(store.hasSet(&b));
    EXPECT_EQ(store.incrementCount(&b)->getCount(), 4);
    // The deleted slot is not reused: a fresh add of a goes after b.
    store.addSet(&a, &two);
    EXPECT_EQ(IntAt(store.GetPath(), home + 2 * 13 + 9), 2);
    EXPECT_EQ(store.numberOfSets(), 2);
}

TEST(DiskStoreTest, DrainMovesFrequentSetsBack) {
    DictionarySettings settings;
    SetDictionary owner(3, &settings, false);
    Store store(&owner, "assoc_spill", 3, 2);
    const ItemSet low = Set({1, 2});
    const ItemSet high = Set({3, 4});
    const SetCounter three(3, 0);
    const SetCounter four(4, 0);
    store.addSet(&low, &three);
    store.addSet(&high, &four);
    EXPECT_EQ(store.reduceDictionary(1, 3.5), 0); // another level: nothing
    EXPECT_EQ(store.reduceDictionary(2, 3.5), 1);
    EXPECT_EQ(store.numberOfSets(), 0);
    EXPECT_EQ(owner.getCount(&high), 4);
    EXPECT_FALSE(owner.hasSet(&low));
    EXPECT_TRUE(owner.itemOk(3));
    // Memory without room: the drain fails.
    DictionarySettings full;
    full.SetMaxInStoreSets(0);
    SetDictionary small(3, &full, false);
    Store second(&small, "assoc_spill", 3, 2);
    second.addSet(&high, &four);
    EXPECT_THROW(second.reduceDictionary(2, 1.0), DictionaryFailure);
}

TEST(DiskStoreTest, DictionarySpillsTheLevelBeingCounted) {
    DictionarySettings settings;
    settings.SetDiskSpill(true);
    settings.SetMaxInStoreSets(2);
    SetDictionary d(3, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    const int one[] = {1};
    const int two[] = {2};
    const int three[] = {3};
    EXPECT_EQ(d.addSet(one, 1, new SetCounter(4, 0)), SetDictionary::kStored);
    EXPECT_EQ(d.addSet(two, 1, new SetCounter(2, 0)), SetDictionary::kStored); // to disk
    ASSERT_NE(d.getDiskStore(), nullptr);
    EXPECT_EQ(d.getSetsInStore(), 2);
    EXPECT_EQ(d.CountSetsOfSize(1), 2);
    const ItemSet s2(2);
    EXPECT_TRUE(d.hasSet(&s2));
    EXPECT_EQ(d.getCount(2), 2);
    EXPECT_EQ(d.incrementCount(2)->getCount(), 3);
    // A set of another length than the level being counted is not written.
    const int pair[] = {1, 2};
    EXPECT_EQ(d.addSet(pair, 2, new SetCounter(1, 0)), Store::kOtherLength);
    EXPECT_EQ(d.CountSetsOfSize(2), 0);
    EXPECT_EQ(d.addSet(three, 1, new SetCounter(1, 0)), SetDictionary::kStored);
    const std::string path = d.getDiskStore()->GetPath();
    // Pruning drains the store (the cap leaves room for one more set) and removes its file.
    d.setMaxInStoreSets(3);
    EXPECT_EQ(d.reduceDictionary(1, 2.0), 1); // {3} dropped
    EXPECT_EQ(d.getDiskStore(), nullptr);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(d.getCount(2), 3);
    EXPECT_EQ(d.getCount(1), 4);
    const ItemSet s3(3);
    EXPECT_FALSE(d.hasSet(&s3));
}

}  // namespace disk_store_test
