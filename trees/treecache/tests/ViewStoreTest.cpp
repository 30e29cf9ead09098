/*
 * Follows a row of doubles from its column layout to a temporary file and back. A ViewTemplate
 * turns a list of column codes into positions, and an Observation holds one row in that layout. An
 * SkFile writes such rows, sorts them and reads them back: it is opened for writing, filled and
 * closed, then sorted if wanted, then opened for reading, where Peek gives 0 for a row and -1 at
 * the end. An SkVirtualView only writes, through a buffer of a view set, and its file is
 * afterwards taken over by an SkFile.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "CacheFixtures.h"
#include "MemoryTempStorage.h"
#include "treecache/SkFile.h"
#include "treecache/ViewTemplate.h"
#include "treeutil/SkViewSetManager.h"

namespace view_store_test {

using namespace cachetest;
using skg_800::Observation;
using skg_800::ViewTemplate;

// Code -1 marks the record ID, 0 the target, -2 the frequency weight and -3 the case weight; codes
// above 0 are predictors. So {-1, 0, 3, 5, -2} puts predictors 3 and 5 in columns 2 and 3 and the
// frequency weight in column 4. A role without a column has position -1.
TEST(TreeViewTemplate, CodesTable) {
    struct Case {
        std::vector<int> codes;
        int sort;
        int id, target, freq, cw, columns, predictors;
        std::vector<int> predictorCodes, predictorColumns;
        bool consistent;
    };
    const Case cases[] = {
        {{-1, 0, 3, 5, -2}, -1, 0, 1, 4, -1, 5, 2, {3, 5}, {2, 3}, true},
        {{0, 1, 2}, 2, -1, 0, -1, -1, 3, 2, {1, 2}, {1, 2}, true},
        {{0, 1, 2}, 3, -1, 0, -1, -1, 3, 2, {1, 2}, {1, 2}, false},  // sort column beyond the columns
        {{-1, 0, 4, -2, -3}, 2, 0, 1, 3, 4, 5, 1, {4}, {2}, true},
        {{0, 0, 1}, -1, -1, 1, -1, -1, 3, 1, {1}, {2}, false},        // a repeated code overwrites
    };
    for (const Case& c : cases) {
        ViewTemplate t(c.codes, c.sort, 7);
        EXPECT_EQ(t.GetIndex(), 7);
        EXPECT_EQ(t.GetIDPosition(), c.id);
        EXPECT_EQ(t.GetTargetPosition(), c.target);
        EXPECT_EQ(t.GetFreqWeightPosition(), c.freq);
        EXPECT_EQ(t.GetCaseWeightPosition(), c.cw);
        EXPECT_EQ(t.GetNumColumns(), c.columns);
        // Each column is one double of 8 bytes, so a row of five columns takes 40.
        EXPECT_EQ(t.GetDataSize(), 8 * c.columns);
        ASSERT_EQ(t.GetNumPredictors(), c.predictors);
        for (int i = 0; i < c.predictors; ++i) {
            // Despite its name GetPredictorPosition returns the predictor's code. The column in
            // the row comes from GetPredictorLocalIndex.
            EXPECT_EQ(t.GetPredictorPosition(i), c.predictorCodes[static_cast<std::size_t>(i)]);
            EXPECT_EQ(t.GetPredictorLocalIndex(i), c.predictorColumns[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(t.checkConsistency(), c.consistent);
    }
    ViewTemplate a({-1, 0, 3, 5, -2}, -1, 1);
    const ViewTemplate b({0, 1}, 1, 2);
    // The target had five columns and two predictors, so the counts below show that assignment
    // replaces the lists and does not append to them. Assigning again must change nothing.
    a = b;
    a = b;
    EXPECT_EQ(a.GetNumColumns(), 2);
    EXPECT_EQ(a.GetNumPredictors(), 1);
    EXPECT_EQ(a.GetColumnCodes(), b.GetColumnCodes());
    EXPECT_EQ(a.GetIndex(), 2);
}

TEST(TreeObservation, AccessorsAndComparison) {
    const ViewTemplate withId({-1, 0, 3, 5, -2}, 2, 0);
    const ViewTemplate bare({0, 1, 2}, 1, 0);
    Observation o(withId);
    o.SetID(42);
    o.SetTarget(2);
    o.SetPredictorByIndex(1.5, 0);
    // The value comes first and the predictor's index second. The index counts predictors, not
    // columns: index 0 is column 2 here.
    o.SetPredictorByIndex(-3, 1);
    o.SetFreqWeight(4);
    o.SetCaseWeight(9);  // no column: ignored
    EXPECT_EQ(o.GetID(), 42);
    EXPECT_EQ(o.GetTarget(), 2);
    EXPECT_EQ(o.GetPredictorByIndex(1), -3);
    EXPECT_EQ(o.GetFreqWeight(), 4);
    // A weight without a column reads as 1, so such a record counts once.
    EXPECT_EQ(o.GetCaseWeight(), 1);
    EXPECT_EQ(o.GetPredictorValues()[0], 1.5);
    EXPECT_EQ(o.GetPredictorValues()[1], -3);
    EXPECT_EQ(o.ToString(), "fID = 42  fTarget = 2  fpPredictors =  1.5 -3  CW = 1  FW = 4\n\n");
    Observation p(bare);
    p.SetID(5);
    // This layout has no ID column, so the 5 set above is dropped and the ID reads as -1.
    EXPECT_EQ(p.GetID(), -1);
    p.SetPredictorByIndex(7, 0);
    EXPECT_EQ(p.GetPredictorValues()[0], 7);
    EXPECT_EQ(p.GetFreqWeight(), 1);
    Observation copy = o;
    // The copy has its own values, so a later change to the original does not reach it.
    o.SetTarget(0);
    EXPECT_EQ(copy.GetTarget(), 2);
    p = copy;
    // Assignment brings the layout along, and p had a different one before. The observation refers
    // to the template itself and not to a copy, so the template must outlive it.
    EXPECT_EQ(&p.GetViewTemplate(), &withId);
    EXPECT_EQ(p.GetID(), 42);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double a, b; int result; };
    const Case cases[] = {{2, 2, 0}, {1, 2, -1}, {2, 1, 1}, {nan, 1, 1}, {1, nan, 1}, {nan, nan, 1}};
    Observation x(withId), y(withId);
    for (const Case& c : cases) {
        // Predictor 0 is column 2, the sort column of this template, and so the value that
        // CompareTo looks at. A NaN on either side, or on both, gives 1, which makes x < y false
        // wherever it stands.
        x.SetPredictorByIndex(c.a, 0);
        y.SetPredictorByIndex(c.b, 0);
        EXPECT_EQ(x.CompareTo(y), c.result) << c.a << " " << c.b;
        EXPECT_EQ(x < y, c.result < 0);
        EXPECT_EQ(Observation::double_compare(c.a, c.b), c.result);
    }
}

TEST(TreeSkFile, FileLifecycleAndSort) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate sorted({0, 1, 2}, 1, 0);
    const ViewTemplate unsorted({0, 1}, -1, 0);
    std::string name;
    {
        // The constructor already creates the file, empty and closed. Its name is skf, then the
        // process number in hexadecimal, then a part not checked here, then .tmp.
        skg_800::SkFile f(sorted, env);
        name = f.GetFileName();
        char pid[16];
        std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(getpid()));
        const std::string base = std::filesystem::path(name).filename().string();
        EXPECT_EQ(base.compare(0, 3 + std::strlen(pid), std::string("skf") + pid), 0) << base;
        EXPECT_EQ(base.substr(base.size() - 4), ".tmp");
        EXPECT_TRUE(std::filesystem::exists(name));
        EXPECT_EQ(std::filesystem::file_size(name), 0u);
        EXPECT_TRUE(f.IsClosed());
        Observation o(sorted);
        EXPECT_EQ(f.OpenRead(), 0);
        EXPECT_EQ(f.Peek(o), -1);  // empty
        f.Close();
        EXPECT_EQ(f.OpenWrite(), 0);
        // The target is ten times the key, so the order of the targets after the sort shows that
        // whole rows were moved and not just the key column. The key 1 is there twice to show that
        // duplicates are kept.
        for (double key : {3.0, 1.0, 2.0, 1.0}) {
            o.SetTarget(key * 10);
            o.SetPredictorByIndex(key, 0);
            o.SetPredictorByIndex(-key, 1);
            EXPECT_EQ(f.Store(o), 0);
        }
        f.Close();
        // Sorting works on the closed file. The result goes to a second file named with out at the
        // end, and the view then reads from that one.
        EXPECT_EQ(f.Sort(), 0);
        EXPECT_EQ(f.GetFileName(), name + "out");
        EXPECT_FALSE(std::filesystem::exists(name));  // the sort's input is gone
        f.OpenRead();
        std::vector<double> targets;
        while (f.Peek(o) == 0) targets.push_back(o.GetTarget());
        f.Close();
        EXPECT_EQ(targets, (std::vector<double>{10, 10, 20, 30}));
        skg_800::SkFile* clone = static_cast<skg_800::SkFile*>(f.Clone());
        EXPECT_NE(clone->GetFileName(), f.GetFileName());
        // The caller owns the clone. It has a file of its own, so deleting it leaves that of f
        // alone.
        delete clone;
    }
    EXPECT_EQ(dir.CacheEntries(), 0);  // the sorted output went with the view

    skg_800::SkFile plain(unsorted, env);
    const std::string plainName = plain.GetFileName();
    EXPECT_EQ(plain.Sort(), 0);  // no sort column: no sorter
    EXPECT_EQ(plain.GetFileName(), plainName);
    // A partial last row reads as no row.
    {
        std::FILE* f = std::fopen(plainName.c_str(), "ab");
        // A row of this layout is 16 bytes and these are 24, so the file holds one full row and
        // half of another.
        const double one[] = {1, 2, 3};
        std::fwrite(one, sizeof(double), 3, f);
        std::fclose(f);
    }
    Observation o(unsorted);
    plain.OpenRead();
    EXPECT_EQ(plain.Peek(o), 0);
    EXPECT_EQ(plain.Peek(o), -1);
    plain.Close();
    AkTree_800::EnvironmentSettings nowhere;
    nowhere.SetCPTempDirectory("/nonexistent-folder-for-tree-tests");
    try {
        // Creating the file is part of construction, so a missing folder shows up here as an
        // exception and not as a code from a later open.
        skg_800::SkFile bad(unsorted, nowhere);
        FAIL() << "no exception";
    } catch (const CacheException& e) {
        EXPECT_STREQ(e.what(), "Error opening file");
    }
}

TEST(TreeSkFile, HostStorageIsNeverUnlinkedByName) {
    Scratch cwd;
    const std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(cwd.fPath);
    // A real file with the name that an unnamed host storage reports. If a view deleted its
    // storage by name, this file would be lost.
    std::ofstream("abc") << "keep";
    MemoryTempStorage prototype;
    AkTree_800::EnvironmentSettings env;
    env.SetStoragePrototype(&prototype);
    const ViewTemplate sorted({0, 1}, 1, 0);
    {
        // An adopted host storage that never got a name answers "abc".
        skg_800::SkFile adopted(sorted, env, new MemoryTempStorage());
        EXPECT_EQ(adopted.GetFileName(), "abc");
        // With a prototype in the environment the view gets its storage from the host, and so does
        // the sort. The count of one regular file below shows that neither wrote to the folder.
        skg_800::SkFile f(sorted, env);
        Observation o(sorted);
        f.OpenWrite();
        for (double key : {2.0, 1.0}) {
            o.SetTarget(key);
            o.SetPredictorByIndex(key, 0);
            f.Store(o);
        }
        f.Close();
        f.Sort();
        f.OpenRead();
        ASSERT_EQ(f.Peek(o), 0);
        EXPECT_EQ(o.GetTarget(), 1);
        f.Close();
    }
    EXPECT_TRUE(std::filesystem::exists("abc"));
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
    std::filesystem::current_path(saved);
}

// Rows pass through the view's block buffer: more rows than one block round-trip in order,
// ReadDisk and WriteDisk stay in step with Peek and Store, a file reopened for writing starts
// empty again, and the file holds exactly the rows once the view is closed.
TEST(TreeSkFile, BlockBufferedRowsRoundTrip) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate t({-1, 0, 1}, -1, 0);  // 24 bytes a row: 2730 rows fill a block
    // The three extra rows below join each case, so 0 leaves only those. The pair 2730 and 2731
    // ends the stored rows exactly at a block and one row past it.
    const int rowsCases[] = {0, 1, 2730, 2731, 10000};
    for (int rows : rowsCases) {
        skg_800::SkFile f(t, env);
        Observation o(t);
        ASSERT_EQ(f.OpenWrite(), 0);
        for (int i = 0; i < rows; ++i) {
            o.SetID(i);
            o.SetTarget(i % 3);
            o.SetPredictorByIndex(i * 0.5, 0);
            ASSERT_EQ(f.Store(o), 0);
        }
        // Three more rows in one block behind the held ones.
        const double extra[] = {-1, 7, 1, -2, 8, 2, -3, 9, 3};
        // The count is in rows, not bytes. Rows that Store still holds must reach the file before
        // these three, or the order checked below would break.
        EXPECT_EQ(f.WriteDisk(reinterpret_cast<const char*>(extra), 3), 3);
        ASSERT_EQ(f.Close(), 0);
        EXPECT_EQ(std::filesystem::file_size(f.GetFileName()), static_cast<std::uintmax_t>(rows + 3) * 24u) << rows;
        ASSERT_EQ(f.OpenRead(), 0);
        int i = 0;
        // The first rows by Peek, then a block by ReadDisk, then Peek to the end.
        const int peekFirst = rows / 2;
        for (; i < peekFirst; ++i) {
            ASSERT_EQ(f.Peek(o), 0);
            EXPECT_EQ(o.GetID(), i);
        }
        double block[3 * 4];
        // ReadDisk goes on where Peek stopped, including rows already taken into the buffer. It
        // gives fewer than asked at the end: with 0 stored rows it returns 3 of 4.
        const int got = f.ReadDisk(reinterpret_cast<char*>(block), 4);
        EXPECT_EQ(got, std::min(4, rows + 3 - i));
        for (int k = 0; k < got; ++k, ++i) {
            // Past the stored rows the IDs are those of the extra block: i = rows gives -1 and
            // rows + 1 gives -2.
            const double id = i < rows ? i : -(i - rows + 1);
            EXPECT_EQ(block[3 * k], id) << rows << " " << i;
        }
        while (f.Peek(o) == 0) {
            const int id = i < rows ? i : -(i - rows + 1);
            EXPECT_EQ(o.GetID(), id) << rows;
            EXPECT_EQ(o.GetPredictorByIndex(0), i < rows ? i * 0.5 : extra[3 * (i - rows) + 2]);
            ++i;
        }
        EXPECT_EQ(i, rows + 3);
        EXPECT_EQ(f.Peek(o), -1);
        f.Close();
        // Reopened for writing the file starts empty; opened for reading while still open for
        // writing (no Close between), the rows held are in the file.
        for (const bool closeFirst : {false, true}) {
            f.OpenWrite();
            o.SetID(closeFirst ? 99 : 41);
            EXPECT_EQ(f.Store(o), 0);
            if (closeFirst) f.Close();
            f.OpenRead();
            ASSERT_EQ(f.Peek(o), 0) << closeFirst;
            EXPECT_EQ(o.GetID(), closeFirst ? 99 : 41);
            // A second row here would be left over from the earlier, longer contents.
            EXPECT_EQ(f.Peek(o), -1) << closeFirst;
            f.Close();
        }
    }
}

TEST(TreeSkVirtualView, WriteOnly) {
    Scratch dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.fPath.c_str());
    const ViewTemplate t({0, 1}, 1, 0);
    skg_800::SkViewSetManager set(1000, {{16, 1}}, env);
    skg_800::SkVirtualView view(0, set, set.GetViewBuffer(0, 16));
    // The set was set up for rows of 16 bytes, so there is no usable buffer for 24, and opening
    // the view answers -1 instead of throwing.
    skg_800::SkVirtualView wrongSize(0, set, set.GetViewBuffer(0, 24));
    EXPECT_EQ(wrongSize.OpenWrite(), -1);
    EXPECT_EQ(view.OpenWrite(), 0);
    Observation o(t);
    o.SetTarget(1);
    o.SetPredictorByIndex(2, 0);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(view.Store(o), 0);  // flushes as the buffer fills
    struct Case { const char* what; };
    try {
        view.Clone();
        ADD_FAILURE();
    } catch (const CacheException& e) {
        EXPECT_STREQ(e.what(), "Clone operation not supported by SkVirtualView");
    }
    // Reading and sorting are refused with an exception even while the view is open for writing.
    // The rows can be read only through the SkFile that takes the file over.
    EXPECT_THROW(view.OpenRead(), CacheException);
    EXPECT_THROW(view.Peek(o), CacheException);
    EXPECT_THROW(view.Sort(), CacheException);
    // Close writes out the rows still in the buffer, so it must come before the file is taken and
    // measured: 25 rows of 16 bytes are 400.
    EXPECT_EQ(view.Close(), 0);
    // The caller takes charge of the storage here, and release() below passes it on to the SkFile,
    // so there is one owner at a time.
    std::unique_ptr<TempFileStorage> file(set.GetFile(0));
    EXPECT_EQ(std::filesystem::file_size(file->GetFileName()), 25u * 16);
    skg_800::SkFile adopted(t, env, file.release());
    EXPECT_TRUE(adopted.IsUninitialized());
}

}  // namespace view_store_test
