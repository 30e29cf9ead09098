/*
 * Sorts files and in-memory storages of 24-byte rows with SortManager and compares the results
 * byte for byte with a std::stable_sort of the same rows. A test makes rows, stores them under an
 * input name, runs Sort() and reads back the name with "out" appended. Files are used when the
 * last constructor argument is -1, and Sort() then answers -1; with a host storage the argument is
 * its sequence number, and Sort() answers the number of the output. The directory listings also
 * check which files a finished or failed sort leaves behind.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MemoryTempStorage.h"
#include "SplitMix64.h"
#include "TreeScratchDir.h"
#include "bigsort/SortManager.h"
#include "treeutil/SkUtilsException.h"
#include "treeutil/TempFileStorageMgr.h"

namespace sort_manager_test {

using Scratch = TreeScratchDir;

struct Row {
    double v[3];
};

// Rows of 3 doubles: the row number, a key with many ties (and NaN now and then), a payload.
std::vector<Row> MakeRows(std::size_t n, std::uint64_t seed) {
    // The state starts from the seed, so the same n and seed give the same rows on each run. The
    // row number in column 0 makes tied rows distinguishable, without which a lost input order
    // among ties would not show.
    std::uint64_t state = seed;
    std::vector<Row> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t r = testsupport::SplitMix64(state);
        // Gives whole keys from -500 to 499, for example -500 when r % 1000 is 0, so 5000 rows
        // already have many ties.
        double key = static_cast<double>(r % 1000) - 500.0;
        if (r % 97 == 0) key = std::numeric_limits<double>::quiet_NaN();
        // The shift leaves 24 bits, which a double holds exactly.
        rows[i] = Row{{static_cast<double>(i), key, static_cast<double>(r >> 40)}};
    }
    return rows;
}

std::vector<Row> Expected(std::vector<Row> rows) {
    // A plain < is no strict weak ordering once NaN occurs, and std::stable_sort requires one.
    // Here a NaN is below nothing and any number is below a NaN, so NaNs tie with each other and
    // end up last in input order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (std::isnan(a.v[1])) return false;
        if (std::isnan(b.v[1])) return true;
        return a.v[1] < b.v[1];
    });
    return rows;
}

void WriteFile(const std::string& name, const std::vector<Row>& rows) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size() * sizeof(Row)));
}

std::vector<Row> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Row> rows(bytes.size() / sizeof(Row));
    if (!rows.empty()) std::memcpy(rows.data(), bytes.data(), rows.size() * sizeof(Row));
    return rows;
}

bool SameBytes(const std::vector<Row>& a, const std::vector<Row>& b) {
    // Comparing bytes tells -0.0 from 0.0 and one NaN payload from another, while == would call
    // the zeros equal and a NaN unequal to itself. The empty case is settled first because data()
    // may be null there.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Row)) == 0);
}

TEST(BigSort, MillionRowsManyPassesEqualStableSort) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const std::vector<Row> rows = MakeRows(1000000, 20261217);
    const std::string input = dir.fPath + "/input.bin";
    WriteFile(input, rows);
    // The input is 24,000,000 bytes against a buffer argument of 65,536, about 366 times as much,
    // with a file count of only 4.
    SortManager sorter(4, 64 * 1024, env.GetCompressionLevel(), dir.fPath.c_str(), input, input + "out", 24, 1, env, -1);
    EXPECT_EQ(sorter.Sort(), -1);
    const std::vector<Row> sorted = ReadFile(input + "out");
    EXPECT_TRUE(SameBytes(sorted, Expected(rows)));
    EXPECT_TRUE(std::isnan(sorted.back().v[1]));
    // Only the output is left: the runs and the input are gone.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.fPath)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, which does not matter here because a single entry is
    // expected.
    EXPECT_EQ(left, std::vector<std::string>{"input.binout"});
}

TEST(BigSort, SmallCasesTable) {
    struct Case { std::size_t rows; int memBuf; int files; };
    // The buffers range from one row (24 bytes) and ten rows (240) to more than the whole input.
    // 500 rows are 12,000 bytes and fit into 1 MiB; 200,000 rows are 4,800,000 bytes, just above
    // the 4,194,304 of 4 MiB.
    for (const Case c : {Case{0, 1024, 4}, Case{1, 1024, 4}, Case{100, 24, 2}, Case{1000, 240, 3}, Case{500, 1 << 20, 16},
                         Case{20000, 1 << 20, 4}, Case{50000, 24 * 10000, 3},
                         Case{200000, 64 << 20, 16}}) {  // runs cut at 4 MiB, then merged
        Scratch dir;
        AkTree_800::EnvironmentSettings env;
        const std::vector<Row> rows = MakeRows(c.rows, c.rows + 7);
        const std::string input = dir.fPath + "/in";
        WriteFile(input, rows);
        SortManager sorter(c.files, c.memBuf, env.GetCompressionLevel(), dir.fPath.c_str(), input, input + "out", 24, 1,
                           env, -1);
        EXPECT_EQ(sorter.Sort(), -1);
        EXPECT_TRUE(SameBytes(ReadFile(input + "out"), Expected(rows))) << c.rows;
    }
}

// Keys whose bit patterns do not follow their order: both zeros compare equal and keep their
// input order, negative numbers run backwards in their bits, and NaNs of any sign or payload
// come last in input order.
TEST(BigSort, SignedZerosInfinitiesAndNaNsKeepTheStableOrder) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double payloadNaN;
    const std::uint64_t bits = 0xfff8000000000123ULL;  // a negative NaN with a payload
    // Copying the bits keeps the sign and payload and avoids reading an integer through a double
    // pointer.
    std::memcpy(&payloadNaN, &bits, sizeof bits);
    const double keys[] = {0.0, -0.0, nan, -inf, 1e-310, -1e-310, inf, payloadNaN, -0.0, 0.0, -2.5, -1.5,
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 3.0, -0.0};
    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) rows.push_back(Row{{static_cast<double>(i), keys[i], 0}});
    const std::string input = dir.fPath + "/in";
    WriteFile(input, rows);
    SortManager sorter(4, 1 << 20, env.GetCompressionLevel(), dir.fPath.c_str(), input, input + "out", 24, 1, env, -1);
    EXPECT_EQ(sorter.Sort(), -1);
    const std::vector<Row> sorted = ReadFile(input + "out");
    ASSERT_EQ(sorted.size(), rows.size());
    std::vector<double> order;
    for (const Row& r : sorted) order.push_back(r.v[0]);
    // By hand: -inf, -max, -2.5, -1.5, -1e-310, the zeros in input order, 1e-310, 3, max, inf, NaNs.
    EXPECT_EQ(order, (std::vector<double>{3, 13, 10, 11, 5, 0, 1, 8, 9, 15, 4, 14, 12, 6, 2, 7}));
    EXPECT_TRUE(SameBytes(sorted, Expected(rows)));
    // The same keys in a run long enough for the radix sort, with keys that differ only in
    // the lowest bits of the mantissa.
    std::vector<Row> many;
    // Each copy adds the 16 keys and two more, so 400 copies make 7,200 rows.
    for (int copy = 0; copy < 400; ++copy) {
        for (std::size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
            many.push_back(Row{{static_cast<double>(many.size()), keys[i], static_cast<double>(copy)}});
        }
        std::uint64_t one;
        const double base = 1.0;
        std::memcpy(&one, &base, sizeof one);
        // Adding n to the bits of 1.0 gives the n-th double above it. Copy 13 gives 102947 %
        // 100003 = 2944 steps; the fixed 3 recurs in each copy and forms a group of ties.
        for (std::uint64_t ulps : {static_cast<std::uint64_t>(copy * 7919 % 100003), std::uint64_t{3}}) {
            const std::uint64_t b = one + ulps;
            double key;
            std::memcpy(&key, &b, sizeof key);
            many.push_back(Row{{static_cast<double>(many.size()), key, -1.0}});
        }
    }
    WriteFile(input, many);
    SortManager big(4, 1 << 20, env.GetCompressionLevel(), dir.fPath.c_str(), input, input + "out", 24, 1, env, -1);
    EXPECT_EQ(big.Sort(), -1);
    EXPECT_TRUE(SameBytes(ReadFile(input + "out"), Expected(many)));
}

TEST(BigSort, HostStorageInAndOut) {
    Scratch dir;
    MemoryTempStorage prototype;
    AkTree_800::EnvironmentSettings env;
    // With a prototype set, getObject(env) supplies the storage for the input, and the sort has to
    // work without touching the disk.
    env.SetStoragePrototype(&prototype);
    env.SetCPTempDirectory(dir.fPath.c_str());
    const std::vector<Row> rows = MakeRows(5000, 3);
    std::unique_ptr<TempFileStorage> in(TempFileStorageMgr::instance().getObject(env));
    in->Open("input", 1, env.GetCompressionLevel());
    in->Write(reinterpret_cast<const char*>(rows.data()), static_cast<int>(rows.size() * sizeof(Row)));
    in->Close();
    SortManager sorter(3, 2400, env.GetCompressionLevel(), dir.fPath.c_str(), "input", "inputout", 24, 1, env,
                       in->GetSeqId());
    const int id = sorter.Sort();
    // The id is needed to look up the output below, so the test stops here if there is none.
    ASSERT_GE(id, 1);
    std::unique_ptr<TempFileStorage> out(TempFileStorageMgr::instance().getObject(env, id));
    ASSERT_NE(out, nullptr);
    out->Open("inputout", 0, env.GetCompressionLevel());
    // One spare row makes the read ask for 120,024 bytes while 120,000 are expected, so an output
    // that is too long is noticed. The spare row is dropped before the comparison.
    std::vector<Row> sorted(rows.size() + 1);
    EXPECT_EQ(out->Read(reinterpret_cast<char*>(sorted.data()), static_cast<int>(sorted.size() * sizeof(Row))),
              static_cast<int>(rows.size() * sizeof(Row)));
    sorted.pop_back();
    EXPECT_TRUE(SameBytes(sorted, Expected(rows)));
    EXPECT_TRUE(std::filesystem::is_empty(dir.fPath));  // nothing on disk
}

TEST(BigSort, FailuresThrowAndLeaveNothing) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    SortManager missing(4, 1024, env.GetCompressionLevel(), dir.fPath.c_str(), dir.fPath + "/none", dir.fPath + "/out",
                        24, 1, env, -1);
    EXPECT_THROW(missing.Sort(), skg_800::SkUtilsException);
    // The environment has no storage prototype and no storage numbered 3 was created for it, so
    // the input cannot be found.
    SortManager unregistered(4, 1024, env.GetCompressionLevel(), dir.fPath.c_str(), "x", dir.fPath + "/out", 24, 1,
                             env, 3);
    EXPECT_THROW(unregistered.Sort(), skg_800::SkUtilsException);
    const std::string input = dir.fPath + "/in";
    WriteFile(input, MakeRows(100, 1));
    // 100 rows are 2,400 bytes against a buffer of 240, so the sort needs its run folder, which
    // does not exist.
    SortManager noRunFolder(2, 240, env.GetCompressionLevel(), "/nonexistent-folder-for-tree-tests", input,
                            input + "out", 24, 1, env, -1);
    EXPECT_THROW(noRunFolder.Sort(), skg_800::SkUtilsException);
    // A 24-byte row has the columns 0 to 2, so column 3 lies past its end.
    SortManager badColumn(2, 240, env.GetCompressionLevel(), dir.fPath.c_str(), input, input + "out", 24, 3, env, -1);
    EXPECT_THROW(badColumn.Sort(), skg_800::SkUtilsException);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.fPath)) left.push_back(e.path().filename().string());
    // Unlike after a successful sort, the input has to survive both failures that name it, and no
    // output or run may remain.
    EXPECT_EQ(left, std::vector<std::string>{"in"});
}

}  // namespace sort_manager_test
