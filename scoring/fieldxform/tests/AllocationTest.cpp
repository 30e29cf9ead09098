// After its first record, each transformation form reuses its caches, the original case record
// and the derived record: later records of the fixture allocate nothing (the fixture's texts are
// short enough for the standard library's in-place strings), except that a value-record form
// turns a null text of the caller's record into an empty text in place, one allocation each.
#include "CountingOperatorNew.h"

#include "ArmedAllocationCounter.h"

#include "fieldxform/AkTransformation.h"

#include "FieldxformFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace allocation_test {

using namespace AkTransformNS_8_0_0;
using namespace fxfixture;

TEST(Allocation, LaterRecordsAllocateNothing) {
    Fixture fx;
    AkTransformation t;
    std::istringstream in(fx.document);
    ASSERT_TRUE(t.AddPMML(in, true).IsOK());

    ValueRecord inPlace;
    fx.FillValues(0, inPlace);
    ASSERT_TRUE(t.GetDerivedVariableInfo(inPlace, false).IsOK());
    ValueRecord input;
    ValueRecord output;
    ASSERT_TRUE(t.GetVariableInfo(output, true).IsOK());
    RawRecord rawOut(0);
    ASSERT_TRUE(t.GetVariableInfo(rawOut, true).IsOK());
    RawRecord rawIn(8);
    // Every row's raw input prepared before the counting starts.
    std::vector<std::vector<RawData>> rawRows;
    for (size_t row = 0; row < fx.input.rows.size(); ++row) rawRows.push_back(fx.RawRow(row));

    struct Form {
        const char* name;
        long allocations = 0;
    };
    Form forms[] = {{"in place"}, {"second record"}, {"raw"}};
    long nullTexts = 0;
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        if (row > 0) {
            for (size_t f = 0; f < kOriginalNames.size(); ++f) {
                if (IsTextField(kOriginalNames[f]) && fx.In(row, f).IsBlank()) ++nullTexts;
            }
        }
        fx.FillValues(row, inPlace);
        fx.FillValues(row, input);
        for (int i = 0; i < 8; ++i) rawIn[i] = rawRows[row][static_cast<size_t>(i)];
        long counts[3] = {0, 0, 0};
        {
            AllocationCounting::ArmedCounter counter;
            ASSERT_TRUE(t.Transform(inPlace).IsOK());
            counts[0] = counter.Count();
        }
        {
            AllocationCounting::ArmedCounter counter;
            ASSERT_TRUE(t.Transform(input, output).IsOK());
            counts[1] = counter.Count();
        }
        {
            AllocationCounting::ArmedCounter counter;
            ASSERT_TRUE(t.Transform(rawIn, rawOut).IsOK());
            counts[2] = counter.Count();
        }
        if (row == 0) continue;
        for (int f = 0; f < 3; ++f) forms[f].allocations += counts[f];
    }
    EXPECT_EQ(nullTexts, 3); // rows 6 and 7
    EXPECT_EQ(forms[0].allocations, nullTexts) << forms[0].name;
    EXPECT_EQ(forms[1].allocations, nullTexts) << forms[1].name;
    EXPECT_EQ(forms[2].allocations, 0) << forms[2].name;
}

}  // namespace allocation_test
