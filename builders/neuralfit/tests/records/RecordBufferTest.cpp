// Record buffers, temporary record files and sampling.

#include "NNNetworkSupport.h"
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/records/BinaryRecordIterator.h"
#include "neuralfit/records/PrepareSamples.h"
#include "neuralfit/records/RecordBufferIter.h"

#include "DisplayCapture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace record_buffer_test {

using AkCommon_820::Record;
using AkNeural_820::BinaryRecordIterator;
using AkNeural_820::RecordBufferIter;

// Rows of the given width whose first value is the row's position.
aktest::VectorRecordSource Numbered(int n, int width) {
    // The position in the first value lets a test name the source row that a stored record came
    // from.
    aktest::VectorRecordSource source;
    for (int r = 0; r < n; ++r) {
        std::vector<double> row(width, 0.5);
        row[0] = r;
        source.Add(row);
    }
    return source;
}

TEST(RecordBufferIter, PassesFillingAndSkipping) {
    RecordBufferIter empty(3, 0);
    EXPECT_FALSE(empty.HasMore());
    // NewPass returns 1 when there is nothing to read and 0 when a pass can start.
    EXPECT_EQ(empty.NewPass(), 1);

    aktest::VectorRecordSource five = Numbered(5, 3);
    RecordBufferIter buffer(3, 3);
    // The smallest of the three numbers decides: 5 rows in the source, 10 asked for, room for 3.
    EXPECT_EQ(buffer.FillBuffer(five, 10), 3);
    Record extra(3);
    EXPECT_FALSE(buffer.AddRecord(&extra));
    EXPECT_EQ(buffer.Skip(1), 0);
    EXPECT_EQ(buffer.GetCurrentIndex(), 1);
    EXPECT_EQ((*buffer.Next())[0], 1.0);
    // The index stands at 2, so one record is left. Skipping more than that returns 1 and moves to
    // the end; a skip that fits returns 0.
    EXPECT_EQ(buffer.Skip(5), 1);
    EXPECT_FALSE(buffer.HasMore());
    EXPECT_EQ(buffer.Next(), nullptr);
    EXPECT_EQ(buffer.NewPass(), 0);

    RecordBufferIter two(3, 2);
    aktest::VectorRecordSource source = Numbered(2, 3);
    two.FillBuffer(source, 2);
    EXPECT_EQ((*two.Next())[0], 0.0);
    EXPECT_TRUE(two.HasMore());
    EXPECT_EQ((*two.Next())[0], 1.0);
    EXPECT_FALSE(two.HasMore());
    EXPECT_EQ(two.Next(), nullptr);
    // Access by index does not depend on the pass, which is already over here, and gives null from
    // the record count on.
    EXPECT_EQ(two[2], nullptr);
    EXPECT_EQ((*two[1])[0], 1.0);
}

TEST(RecordBufferIter, RecordRestoredAtTheEndOfAPass) {
    RecordBufferIter buffer(3, 4);
    aktest::VectorRecordSource source = Numbered(2, 3);
    buffer.FillBuffer(source, 2);
    buffer.Next();
    buffer.Next();
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return buffer.WriteObject(out); }, &written);
    // Three leading bytes, five 4-byte integers and two records of three doubles: 3 + 20 + 48 =
    // 71.
    EXPECT_EQ(written, 71);
    EXPECT_EQ(record.size(), 71u);
    RecordBufferIter back;
    const nntest::BinaryReadResult result = nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    EXPECT_EQ(result.bytes, 71);
    EXPECT_TRUE(result.atEnd);
    EXPECT_EQ(back.GetCurrentIndex(), 2);
    // Available after the restore; the first Next ends the pass without reading past the count.
    EXPECT_TRUE(back.HasMore());
    EXPECT_EQ(back.Next(), nullptr);
    EXPECT_FALSE(back.HasMore());
    EXPECT_EQ(back.NewPass(), 0);
    EXPECT_EQ((*back.Next())[0], 0.0);
    EXPECT_EQ((*back.Next())[2], 0.5);

    // Damaged sizes are refused before anything is sized: count above capacity, index past
    // the count, a count the stream cannot hold, a negative width, an unknown status.
    const struct {
        // The integers start at byte 3 in the order width, capacity, count, index, status. The
        // buffer has capacity 4 and count 2, so a count of 5 and an index of 3 are both too large.
        std::size_t at;
        std::int32_t value;
    } damages[] = {{3 + 8, 5}, {3 + 12, 3}, {3 + 8, 0x7fffffff}, {3, -1}, {3 + 16, 2}, {3 + 4, 0x7fffffff}};
    for (const auto& d : damages) {
        std::string damaged = record;
        // The field starts at an odd offset, so its bytes are copied instead of being written
        // through an integer pointer.
        std::memcpy(&damaged[d.at], &d.value, 4);
        RecordBufferIter target;
        std::string message;
        const bool refused =
            nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return target.ReadObject(in); }, &message);
        if (d.at == 3 + 4) {
            // A large capacity with few records held sizes only the records held.
            EXPECT_FALSE(refused);
            // Allocating for the full capacity of 2147483647 records of 24 bytes would take about
            // 51 GB.
            EXPECT_EQ(target.GetCount(), 2);
        } else {
            EXPECT_TRUE(refused) << d.at;
            EXPECT_EQ(message, "Error reading RecordBufferIter!\n");
        }
    }
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { buffer.WriteObjectXML(out); });
    RecordBufferIter fromXML;
    EXPECT_TRUE(nntest::ReadDocument(document, [&](std::ifstream& in) { return fromXML.ReadObjectXML(in); }).atEnd);
    EXPECT_EQ(fromXML.GetCount(), 2);
    // The XML road restores the end of the pass at once, whereas the binary road above still
    // reports a record until Next is called.
    EXPECT_FALSE(fromXML.HasMore());
}

TEST(BinaryRecordIterator, WholeRecordsThenReasons) {
    struct Case {
        const char* what;
        int doubles;
        int expectedRecords;
        int reason;
    };
    // Records have four doubles. Ten doubles make two records and a remainder of two, which gives
    // reason 3; a file that ends on a record boundary, even an empty one, gives reason 1.
    const Case cases[] = {{"2.5 records", 10, 2, 3}, {"empty", 0, 0, 1}, {"three records", 12, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nntest::TempFile file;
        std::string bytes;
        for (int i = 0; i < c.doubles; ++i) {
            const double v = i;
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        file.Write(bytes);
        BinaryRecordIterator records(std::fopen(file.Path().c_str(), "rb"), 4, "");
        // The second pass must find the same records and the same reason, so NewPass has to go
        // back to the start and forget the earlier end.
        for (int pass = 0; pass < 2; ++pass) {
            int n = 0;
            while (records.HasMore()) {
                const Record* r = records.Next();
                ASSERT_NE(r, nullptr);
                EXPECT_EQ((*r)[0], 4.0 * n);
                ++n;
            }
            EXPECT_EQ(n, c.expectedRecords);
            EXPECT_EQ(records.GetFailReason(), c.reason);
            EXPECT_EQ(records.Next(), nullptr);
            records.NewPass();
        }
    }
    std::unique_ptr<BinaryRecordIterator> none;
    const std::string shown = displaytest::Captured([&] { none = std::make_unique<BinaryRecordIterator>(nullptr, 4, ""); });
    EXPECT_EQ(none->GetFailReason(), 3);
    // Without a file the iterator can still be called, but a new pass does not clear the failure.
    EXPECT_EQ(none->NewPass(), 3);
    EXPECT_EQ(shown, "Error: file handle is NULL in BinaryRecordIterator constructor");
}

TEST(BinaryRecordIterator, RemovesItsFile) {
    nntest::TempFile file;
    file.Write(std::string(16, '\0'));
    // The new name is unknown to the TempFile helper, so the file's disappearance is the work of
    // the iterator, which was given this path.
    const std::string copy = file.Path() + ".records";
    std::rename(file.Path().c_str(), copy.c_str());
    { BinaryRecordIterator records(std::fopen(copy.c_str(), "rb"), 2, copy); }
    EXPECT_EQ(std::fopen(copy.c_str(), "rb"), nullptr);
}

TEST(PrepareSamples, EqualsATranscriptionDrivenByTheSameStream) {
    const std::vector<nntest::GoldenLine> lines = nntest::ReadGolden("samples_lehmer.txt");
    // Each case takes three lines: seed and sizes, the rows expected in the first sample, and
    // those expected in the second.
    ASSERT_EQ(lines.size() % 3, 0u);
    for (std::size_t at = 0; at < lines.size(); at += 3) {
        const std::vector<double> head = lines[at].Numbers();
        const unsigned long seed = static_cast<unsigned long>(head[0]);
        const int n = static_cast<int>(head[1]);
        const int records = static_cast<int>(head[2]);
        const int cap1 = static_cast<int>(head[3]);
        const int cap2 = static_cast<int>(head[4]);
        SCOPED_TRACE("case " + std::to_string(at / 3));
        aktest::VectorRecordSource source = Numbered(records, 2);
        // A new generator per case makes the draws repeatable. The expected rows depend on the
        // number and order of the draws, so one draw more or less inside the sampling changes the
        // result.
        AkNeuralMath_820::AkRandom rng(seed, true);
        RecordBufferIter first(2, cap1);
        RecordBufferIter second(2, cap2);
        int firstTaken = -1, secondTaken = -1;
        if (cap2 > 0) {
            AkNeural_820::PrepareSamples(rng, source, n, first, &second, firstTaken, secondTaken);
        } else {
            AkNeural_820::PrepareSamples1(rng, source, n, first, firstTaken);
            secondTaken = 0;
        }
        const std::vector<double> expectFirst = lines[at + 1].Numbers(1);
        const std::vector<double> expectSecond = lines[at + 2].Numbers(1);
        ASSERT_EQ(firstTaken, static_cast<int>(expectFirst.size()));
        ASSERT_EQ(secondTaken, static_cast<int>(expectSecond.size()));
        for (int i = 0; i < firstTaken; ++i) EXPECT_EQ((*first[i])[0], expectFirst[i]);
        for (int i = 0; i < secondTaken; ++i) EXPECT_EQ((*second[i])[0], expectSecond[i]);
        // The source was started again.
        EXPECT_EQ(source.Position(), 0);
    }
}

TEST(PrepareSamples, ASourceThatFailsEndsTheSample) {
    aktest::VectorRecordSource source = Numbered(10, 2);
    // Rows 0 to 2 can be read before the source fails, so at most three can be taken although ten
    // are announced and seven would fit. How many of them are chosen depends on the draws, hence
    // an upper bound.
    source.NullRecordAt(3);
    AkNeuralMath_820::AkRandom rng(12345, true);
    RecordBufferIter first(2, 7);
    int taken = -1;
    AkNeural_820::PrepareSamples1(rng, source, 10, first, taken);
    EXPECT_EQ(taken, first.GetCount());
    EXPECT_LE(taken, 3);
}

}  // namespace record_buffer_test
