// A case record reused across records allocates only while its slots first receive values.
// This file holds the test binary's counting allocation functions.
#include "CountingOperatorNew.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace case_record_alloc_test {

using namespace AkVelmoraScore_820;
using AllocationCounting::ArmedCounter;

// Control for the test below: its expected zero means something only if the counter does register
// an allocation.
TEST(CaseRecordAlloc, CounterSeesAnAllocation) {
    ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(CaseRecordAlloc, FillingByIndexAllocatesOnlyForTheFirstRecord) {
    constexpr int kSlots = 20;
    constexpr int kRecords = 1000;
    std::vector<std::string> names;
    for (int i = 0; i < kSlots; ++i) names.push_back("field" + std::to_string(i));
    // Texts made before counting, all short and of one length.
    std::vector<std::string> texts;
    // The number runs from 100 to 999 and then wraps, so record 900 gets "c100" again. With four
    // characters each, overwriting one text with another needs no larger buffer.
    for (int r = 0; r < kRecords; ++r) texts.push_back("c" + std::to_string(100 + r % 900));

    CaseRecord record(kSlots);
    // Names and slots are set up before counting starts, which leaves only the value objects to be
    // created by the setters.
    for (const std::string& name : names) record.Add(name, nullptr);

    long firstRecord = 0;
    long laterRecords = 0;
    {
        ArmedCounter counter;
        for (int r = 0; r < kRecords; ++r) {
            const long before = counter.Count();
            for (int i = 0; i < kSlots; ++i) {
                const double x = r * 0.5 + i;
                bool ok = false;
                // The setter depends on the slot alone, so a slot keeps its kind in every record;
                // a setter of another kind would be refused.
                switch (i % 5) {
                case 0:
                case 1: ok = record.SetValue(i, x); break;
                case 2: ok = record.SetValue(i, x, ScoreDictVar::DT_DATE_DAYS_SINCE_1970); break;
                case 3: ok = record.SetValue(i, texts[static_cast<size_t>(r)]); break;
                // In record 0 the slot is still empty, so SetMissingValue returns false and
                // SetValue creates the value. In records 7, 14 and so on it succeeds, and SetValue
                // is skipped.
                default: ok = (r % 7 == 0) ? record.SetMissingValue(i) || record.SetValue(i, x)
                                           : record.SetValue(i, x);
                    break;
                }
                if (!ok) ADD_FAILURE() << "record " << r << " slot " << i;
            }
            (r == 0 ? firstRecord : laterRecords) += counter.Count() - before;
        }
    }
    EXPECT_EQ(firstRecord, kSlots);  // one value object per empty slot
    EXPECT_EQ(laterRecords, 0);
    // The last record's values show that reuse really overwrote the slots: "c199" here, and 999 *
    // 0.5 = 499.5 in slot 0.
    EXPECT_EQ(record.Get(3)->GetString(), texts.back());
    EXPECT_EQ(record.Get(0)->GetDouble(), (kRecords - 1) * 0.5);
}

}  // namespace case_record_alloc_test
