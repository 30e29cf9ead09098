/*
 * Checks two array-like records, one of doubles and one of typed raw fields, for size rules,
 * failed allocation, resizing, copying and assignment. Both own their storage, and an empty record
 * has size 0 and a null pointer. A replaced allocation function, steered by a counter, lets a test
 * make the next requests fail; FailNextAllocations sets that counter and clears it at scope end.
 * Most tests compare the pointer from GetAll to tell reused storage from new storage.
 */
#include "statbase/core/Record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string>

using namespace AkCommon_820;

// The records obtain their storage with the non-throwing array new. This test binary
// replaces that one allocation function so that a test can make the next calls fail;
// otherwise it forwards to the ordinary array new (so that delete[] still matches).
namespace {
// Number of upcoming non-throwing array allocations that return null; 0 means normal operation.
std::atomic<int> gFailNothrowArrayNew{0};
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailNothrowArrayNew.load() > 0) {
        --gFailNothrowArrayNew;
        return nullptr;
    }
    // The function is noexcept, so an exception leaving it would end the program; failure has to
    // be turned into a null pointer.
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Makes the next `count` non-throwing array allocations fail, and undoes that at scope end.
struct FailNextAllocations {
    explicit FailNextAllocations(int count) { gFailNothrowArrayNew = count; }
    // Resetting to 0 also discards unused failures, for instance when an ASSERT leaves the test
    // early, so they cannot hit a later test.
    ~FailNextAllocations() { gFailNothrowArrayNew = 0; }
};

// Storage type 1 marks an integer field, whose number is kept in intValue.
RawData IntField(int64_t v) {
    RawData d;
    d.storageType = 1;
    d.missing = false;
    d.intValue = v;
    return d;
}

// The type is a parameter because several storage types keep their number in realValue; the tests
// use 2, 4 and 6.
RawData RealField(int32_t type, double v) {
    RawData d;
    d.storageType = type;
    d.missing = false;
    d.realValue = v;
    return d;
}

RawData TextField(const std::string& s) {
    RawData d;
    d.storageType = 3;
    d.missing = false;
    d.text = s;
    return d;
}

// A fresh field has type 0, is missing and has empty text.
void ExpectDefault(const RawData& d) {
    EXPECT_EQ(d.storageType, 0);
    EXPECT_TRUE(d.missing);
    EXPECT_EQ(d.text, "");
}

} // namespace

TEST(Record, ConstructorSizes) {
    struct Case {
        int n;
        int size;
    };
    // Zero gives an empty record, while a negative count gives one element, as Case{-3, 1} says.
    for (Case c : {Case{0, 0}, Case{-3, 1}, Case{-1, 1}, Case{1, 1}, Case{7, 7}}) {
        // Adds the requested count to failure messages, since the loop runs the same checks for
        // each case.
        SCOPED_TRACE(c.n);
        Record r(c.n);
        RawRecord raw(c.n);
        ASSERT_EQ(r.Size(), c.size);
        ASSERT_EQ(raw.Size(), c.size);
        EXPECT_EQ(r.GetAll() == nullptr, c.size == 0);
        EXPECT_EQ(raw.GetAll() == nullptr, c.size == 0);
        for (int i = 0; i < c.size; ++i) {
            EXPECT_EQ(r[i], 0.0);
            ExpectDefault(raw[i]);
        }
    }
}

TEST(Record, AllocationFailureGivesAnEmptyRecord) {
    {
        // The inner scope ends the forced failure before the next block arms its own.
        FailNextAllocations fail(1);
        Record r(10);
        EXPECT_EQ(r.Size(), 0);
        EXPECT_EQ(r.GetAll(), nullptr);
    }
    {
        FailNextAllocations fail(1);
        RawRecord raw(-2);  // a negative size asks for one element, which fails too
        EXPECT_EQ(raw.Size(), 0);
        EXPECT_EQ(raw.GetAll(), nullptr);
    }
    // An empty record from a failure is usable: it can be resized afterwards.
    Record r(0);
    EXPECT_TRUE(r.Resize(2));
    EXPECT_EQ(r.Size(), 2);
}

TEST(Record, ResizeToTheSameSizeKeepsTheValues) {
    Record r(3);
    r[0] = 1.5;
    r[1] = -2.0;
    r[2] = 4.25;
    // The address is kept to show that an equal size returns without allocating again.
    const double* before = r.GetAll();
    EXPECT_TRUE(r.Resize(3));
    EXPECT_EQ(r.GetAll(), before);
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[1], -2.0);
    EXPECT_EQ(r[2], 4.25);
}

TEST(Record, ResizeToAnotherSizeGivesFreshElements) {
    RawRecord raw(2);
    // Both old fields are filled, so a resize that carried them over would fail the default check
    // below.
    raw[0] = TextField("kept?");
    raw[1] = IntField(7);
    EXPECT_TRUE(raw.Resize(4));
    ASSERT_EQ(raw.Size(), 4);
    for (int i = 0; i < 4; ++i) {
        ExpectDefault(raw[i]);
    }

    Record r(2);
    EXPECT_TRUE(r.Resize(5));
    EXPECT_EQ(r.Size(), 5);
    r[4] = 9.0;  // every new element is writable
    EXPECT_EQ(r[4], 9.0);

    // A negative count empties the record here, unlike in the constructor, where it gives one
    // element.
    EXPECT_TRUE(r.Resize(-3));
    EXPECT_EQ(r.Size(), 0);
    EXPECT_EQ(r.GetAll(), nullptr);
    EXPECT_TRUE(r.Resize(0));
    EXPECT_EQ(r.Size(), 0);
}

TEST(Record, FailedResizeLeavesTheRecordUnchanged) {
    Record r(2);
    r[0] = 3.0;
    r[1] = 4.0;
    RawRecord raw(1);
    raw[0] = TextField("abc");
    // Two failures are armed, one for each Resize below. To keep the old values a resize must
    // obtain the new block before it gives up the old one.
    FailNextAllocations fail(2);
    EXPECT_FALSE(r.Resize(100));
    EXPECT_FALSE(raw.Resize(3));
    ASSERT_EQ(r.Size(), 2);
    EXPECT_EQ(r[0], 3.0);
    EXPECT_EQ(r[1], 4.0);
    ASSERT_EQ(raw.Size(), 1);
    EXPECT_EQ(raw[0].text, "abc");
}

TEST(Record, RawRecordCopyIsDeep) {
    RawRecord src(5);
    // The magnitude is 2^53 + 1, so a copy that passed through a double would change the last
    // digit.
    src[0] = IntField(-9007199254740993LL);  // not representable as a double
    src[1] = RealField(2, 0.1);
    // The text holds a two-byte UTF-8 character, which must survive as bytes.
    src[2] = TextField("caf\xc3\xa9");
    src[3] = RealField(4, 19000.0);
    // src[4] stays the default missing field

    RawRecord copy(src);
    ASSERT_EQ(copy.Size(), 5);
    EXPECT_NE(copy.GetAll(), src.GetAll());
    EXPECT_EQ(copy[0].storageType, 1);
    EXPECT_FALSE(copy[0].missing);
    EXPECT_EQ(copy[0].intValue, -9007199254740993LL);
    EXPECT_EQ(copy[1].storageType, 2);
    EXPECT_EQ(copy[1].realValue, 0.1);
    EXPECT_EQ(copy[2].storageType, 3);
    EXPECT_EQ(copy[2].text, "caf\xc3\xa9");
    EXPECT_EQ(copy[3].storageType, 4);
    EXPECT_EQ(copy[3].realValue, 19000.0);
    ExpectDefault(copy[4]);

    // Changing the copy must not show in the source, for the text as well as for the number.
    copy[2].text = "changed";
    copy[0].intValue = 1;
    EXPECT_EQ(src[2].text, "caf\xc3\xa9");
    EXPECT_EQ(src[0].intValue, -9007199254740993LL);
}

TEST(Record, CopyOfAnEmptyRecordIsEmpty) {
    Record empty(0);
    Record copy(empty);
    EXPECT_EQ(copy.Size(), 0);
    EXPECT_EQ(copy.GetAll(), nullptr);
}

TEST(Record, AssignmentCopiesSizeAndValues) {
    Record five(5);
    for (int i = 0; i < 5; ++i) {
        five[i] = 10.0 + i;
    }
    Record three(3);
    // The target grows from 3 to 5 elements and must get storage of its own, not the source's
    // pointer.
    three = five;
    ASSERT_EQ(three.Size(), 5);
    EXPECT_NE(three.GetAll(), five.GetAll());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(three[i], 10.0 + i);
    }

    Record small(2);
    small[0] = -1.0;
    small[1] = -2.0;
    five = small;  // shrinking
    ASSERT_EQ(five.Size(), 2);
    EXPECT_EQ(five[0], -1.0);
    EXPECT_EQ(five[1], -2.0);

    Record same(2);
    const double* storage = same.GetAll();
    same = small;  // equal sizes reuse the storage
    EXPECT_EQ(same.GetAll(), storage);
    EXPECT_EQ(same[1], -2.0);

    Record empty(0);
    // Assigning an empty record drops the storage, so the pointer becomes null again.
    same = empty;
    EXPECT_EQ(same.Size(), 0);
    EXPECT_EQ(same.GetAll(), nullptr);
}

TEST(Record, SelfAssignmentKeepsTheValues) {
    RawRecord raw(2);
    raw[0] = TextField("self");
    raw[1] = RealField(6, 1.0e9);
    RawRecord& alias = raw;
    // The alias makes source and target the same object; freeing or clearing the target before
    // copying would lose the text.
    raw = alias;
    ASSERT_EQ(raw.Size(), 2);
    EXPECT_EQ(raw[0].text, "self");
    EXPECT_EQ(raw[1].realValue, 1.0e9);
}

TEST(Record, RawRecordAssignmentReplacesTexts) {
    RawRecord target(3);
    // A long text typically has its own heap block, so this assignment also covers the release of
    // such a field.
    target[0] = TextField("old text that is long enough to live on the heap");
    RawRecord src(1);
    src[0] = TextField("new");
    target = src;
    ASSERT_EQ(target.Size(), 1);
    EXPECT_EQ(target[0].text, "new");
    // A later change in the source must not reach the assigned record.
    src[0].text = "source changed";
    EXPECT_EQ(target[0].text, "new");
}
