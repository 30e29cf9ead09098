/*
 * Runs an iterator over temporary files of raw doubles and checks the records it yields, its fail
 * reason and its restart through NewPass. Each test writes its values through TempFile, opens the
 * iterator with a record width in doubles, and mostly drains it with ReadPass. Reason 1 marks a
 * clean end of data, while reason 3 marks a failed read or a null handle. The iterator works on
 * TempFile's handle, so the TempFile is declared first and outlives it.
 */
#include "lsqcore/BinaryRecordIterator.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace AkCommon_820 {
namespace binary_record_iterator_test {

// A temporary file (removed when closed) holding the given doubles.
struct TempFile {
    explicit TempFile(const std::vector<double>& values) : file(std::tmpfile()) {
        if (file != nullptr && !values.empty()) {
            std::fwrite(values.data(), sizeof(double), values.size(), file);
            std::fflush(file);
            // Writing leaves the position at the end of the data; without the rewind the first
            // read would find nothing.
            std::rewind(file);
        }
    }
    ~TempFile() {
        if (file != nullptr)
            std::fclose(file);
    }
    std::FILE* file;
};

// Copies each record's values out before asking for the next, so the result holds no pointers into
// the iterator. A null record ends the pass even if HasMore was still true.
std::vector<std::vector<double>> ReadPass(BinaryRecordIterator& it) {
    std::vector<std::vector<double>> out;
    while (it.HasMore()) {
        Record* r = it.Next();
        if (r == nullptr)
            break;
        out.emplace_back(r->GetAll(), r->GetAll() + r->Size());
    }
    return out;
}

TEST(BinaryRecordIteratorTest, EmptyFileIsAtTheEndFromTheStart) {
    TempFile f({});
    ASSERT_NE(f.file, nullptr);
    BinaryRecordIterator it(f.file, 2);
    EXPECT_FALSE(it.HasMore());
    EXPECT_EQ(it.GetFailReason(), 1);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(BinaryRecordIteratorTest, ThreeRecordsOnEveryPass) {
    TempFile f({1, 2, 3, 4, 5, 6});
    ASSERT_NE(f.file, nullptr);
    BinaryRecordIterator it(f.file, 2);
    const std::vector<std::vector<double>> expected = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(ReadPass(it), expected);
    EXPECT_EQ(it.GetFailReason(), 1);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetFailReason(), 1);
    EXPECT_EQ(it.NewPass(), 0);
    EXPECT_EQ(ReadPass(it), expected);
}

TEST(BinaryRecordIteratorTest, LastFullRecordComesWithTheCallThatFindsTheEnd) {
    TempFile f({1, 2, 3, 4});
    BinaryRecordIterator it(f.file, 2);
    ASSERT_NE(it.Next(), nullptr);
    EXPECT_TRUE(it.HasMore());
    Record* last = it.Next();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ((*last)[1], 4.0);
    EXPECT_FALSE(it.HasMore());
}

TEST(BinaryRecordIteratorTest, HalfRecordAtTheEndIsAReadFailure) {
    // 2.5 records of two doubles.
    TempFile f({1, 2, 3, 4, 5});
    BinaryRecordIterator it(f.file, 2);
    // Five doubles at width 2 give two full records and one stray value, which is dropped from the
    // pass and reported as reason 3 instead of 1.
    EXPECT_EQ(ReadPass(it), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(it.GetFailReason(), 3);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.NewPass(), 0);
    EXPECT_EQ(ReadPass(it).size(), 2u);
    EXPECT_EQ(it.GetFailReason(), 3);
}

TEST(BinaryRecordIteratorTest, NoFileFailsAndNeverTouchesAFile) {
    std::unique_ptr<BinaryRecordIterator> made;
    // Built inside the capture because the message is printed during construction; the unique_ptr
    // keeps the iterator alive after the lambda returns.
    const std::string shown = displaytest::Captured([&] { made = std::make_unique<BinaryRecordIterator>(nullptr, 3); });
    BinaryRecordIterator& it = *made;
    EXPECT_EQ(shown, "Error: file handle is NULL in BinaryRecordIterator constructor");
    EXPECT_FALSE(it.HasMore());
    EXPECT_EQ(it.GetFailReason(), 3);
    EXPECT_EQ(it.NewPass(), 3);
    EXPECT_EQ(it.Next(), nullptr);
}

}  // namespace binary_record_iterator_test
} // namespace AkCommon_820
