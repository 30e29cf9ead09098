// The numbers an ensemble reads once for its members: one position per field (name and slot),
// each record's numbers read afresh, the system-missing value for what the record lacks.
#include "pmmlcore/SharedFieldValues.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"

#include <gtest/gtest.h>

using namespace AkVelmoraScore_820;

namespace shared_field_values_test {

TEST(SharedFieldValues, OnePositionPerFieldAndEachRecordReadAfresh) {
    CaseRecord record;
    record.Add("a", new NumericValue(1.5));
    record.Add("b", new NumericValue(NumericValue::GetSysmisValue()));
    record.Add("c", new NumericValue(4.0));
    SharedFieldValues shared;
    // Members of dictionaries of their own add the same fields: one position each; a field
    // of the same name at another slot (or none, read by name) is another reading.
    const std::size_t a = shared.Add("a", 0);
    EXPECT_EQ(shared.Add("b", 1), 1u);
    EXPECT_EQ(shared.Add("a", 0), a);
    const std::size_t byName = shared.Add("c", -1);
    const std::size_t pastEnd = shared.Add("c", 7);
    const std::size_t absent = shared.Add("d", -1);
    EXPECT_EQ(byName, 2u);
    EXPECT_EQ(pastEnd, 3u);
    EXPECT_EQ(absent, 4u);

    EXPECT_FALSE(shared.IsSharing(&record));
    shared.Begin(&record);
    EXPECT_TRUE(shared.IsSharing(&record));
    CaseRecord other;
    EXPECT_FALSE(shared.IsSharing(&other));
    EXPECT_FALSE(shared.IsSharing(nullptr));
    const double sysmis = NumericValue::GetSysmisValue();
    const double* numbers = shared.Values();
    EXPECT_EQ(numbers[a], 1.5);
    EXPECT_EQ(numbers[1], sysmis);
    EXPECT_EQ(numbers[byName], 4.0);
    EXPECT_EQ(numbers[pastEnd], 4.0);
    EXPECT_EQ(numbers[absent], sysmis);
    shared.End();
    EXPECT_FALSE(shared.IsSharing(&record));

    // The same record set in place is read again at the next Begin.
    record.SetValue(0, -2.0);
    record.SetValue(1, 8.0);
    shared.Begin(&record);
    numbers = shared.Values();
    EXPECT_EQ(numbers[a], -2.0);
    EXPECT_EQ(numbers[1], 8.0);
    // A field added while sharing is read with the rest.
    const std::size_t late = shared.Add("b", 1);
    EXPECT_EQ(late, 1u);
    record.SetValue(2, 5.0);
    const std::size_t added = shared.Add("c", 2);
    EXPECT_EQ(shared.Values()[added], 5.0);
    shared.End();
}

TEST(SharedFieldValues, AScopeEndsTheSharingOnEveryReturn) {
    CaseRecord record;
    record.Add("a", new NumericValue(1.0));
    SharedFieldValues shared;
    {
        const SharedFieldScope scope(&shared, &record);
        EXPECT_TRUE(shared.IsSharing(&record));
    }
    EXPECT_FALSE(shared.IsSharing(&record));
    const SharedFieldScope none(nullptr, &record);
    EXPECT_FALSE(shared.IsSharing(&record));
}

} // namespace shared_field_values_test
