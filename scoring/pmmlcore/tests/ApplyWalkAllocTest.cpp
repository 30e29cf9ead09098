// An Apply field evaluated record after record allocates nothing once the first record has
// grown its scratch: nested arithmetic, lists, "if", "isMissing", a date difference and short
// texts through substr and concat. Allocations are counted by the global allocation functions
// that CaseRecordAllocTest.cpp replaces.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "ArmedAllocationCounter.h"
#include "ApplyTreeBuilder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace apply_walk_alloc_test {

using namespace AkVelmoraScore_820;
using namespace applytree;

using TF = TransformFunctionCodes;

// Two derived fields, one numeric and one text, are walked over the same four records twice, and a
// counter takes the allocations of each pair of walks. The first pass may allocate while the
// scratch grows; the second must count zero for each record. The field values are changed in place
// and the results are copied to the side, so that work of the test itself stays out of the count.
// After the loop the values of two records are compared with hand-worked ones.
TEST(ApplyWalkAlloc, LaterRecordsAllocateNothing) {
    BaseDictionary data;
    data.AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    data.AddVar("t", new DictVar("t", ScoreDictVar::STRING_VAR));
    data.AddVar("d", new DictVar("d", ScoreDictVar::DATE_TIME_VAR));

    // if(isMissing(x), -1, sum(x * 2, median(x, 3, 1), pow(x, 2), days(d, 0) + length(concat(substr(t, 2), "ab"))))
    TransformVar number("n", ScoreDictVar::kNUMERIC_VAR);
    number.AddFieldNameAndTransExpression("", TransformationDictionary::TE_APPLY);
    FunctionTree* length =
        Apply(TF::TF_LENGTH, {Apply(TF::TF_CONCAT, {Apply(TF::TF_SUBSTR, {Field("t"), Num(2)}), Str("ab")})});
    number.SetRoot(Apply(
        TF::TF_IF,
        {Apply(TF::TF_IS_MISSING, {Field("x")}), Num(-1),
         Apply(TF::TF_SUM,
               {Apply(TF::TF_TIMES, {Field("x"), Num(2)}), Apply(TF::TF_MEDIAN, {Field("x"), Num(3), Num(1)}),
                Apply(TF::TF_POW, {Field("x"), Num(2)}),
                Apply(TF::TF_PLUS, {Apply(TF::TF_DATE_DAYS_DIFFERENCE, {Field("d"), Num(0)}), length})})}));
    TransformVar text("s", ScoreDictVar::STRING_VAR);
    text.AddFieldNameAndTransExpression("", TransformationDictionary::TE_APPLY);
    text.SetRoot(Apply(TF::TF_CONCAT, {Apply(TF::TF_UPPERCASE, {Field("t")}), Str("-"),
                                       Apply(TF::TF_SUBSTR, {Field("t"), Num(3)})}));

    CaseRecord record;
    record.Add("x", new NumericValue(2.0));
    record.Add("t", new StringValue("abcdefgh"));
    // Ten days in stored seconds: days(d, 0) takes the 0 as stored seconds too and adds 10 to the
    // sum.
    record.Add("d", new DateTimeValue(86400.0 * 10, DateTimeValue::DTV_DATE_TIME));

    const double xs[] = {2.0, 3.0, 1.5, 4.0};
    // The first text is as long as the longest, so the later records need no larger buffers: its
    // result has 8 + 1 + 6 = 15 characters, while "ab" gives only "AB-", since position 3 is past
    // its end.
    const char* texts[] = {"abcdefgh", "xyz", "ab", "mnopqrst"};
    double numbers[4] = {};
    std::string results[4];
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            // Setting the value inside the existing object keeps the record's slots unchanged
            // between records.
            static_cast<NumericValue*>(record.Get("x"))->SetDoubleValue(xs[i]);
            static_cast<StringValue*>(record.Get("t"))->SetString(texts[i]);
            int unused = 0;
            long allocations = 0;
            const ScoreValue* n = nullptr;
            const ScoreValue* s = nullptr;
            {
                AllocationCounting::ArmedCounter counter;
                n = number.Traverse(const_cast<FunctionTree*>(number.GetRoot()), &record, &data, nullptr, unused);
                // Read inside the counted block, so reading the number is held to zero allocations
                // as well.
                numbers[i] = n->GetDouble();
                s = text.Traverse(const_cast<FunctionTree*>(text.GetRoot()), &record, &data, nullptr, unused);
                allocations = counter.Count();
            }
            // Copying a text into a std::string may allocate, so it waits until the counted block
            // has ended.
            results[i] = s->GetString();
            if (pass == 1) {
                EXPECT_EQ(allocations, 0) << "record " << i;
            }
        }
    }
    // x = 2, t = abcdefgh: 4 + 2 + 4 + 10 + length(bcdefgh + ab) = 29; texts whole.
    EXPECT_EQ(numbers[0], 29.0);
    EXPECT_EQ(results[0], "ABCDEFGH-cdefgh");
    // x = 3, t = xyz: 6 + 3 + 9 + 10 + 4 = 32.
    EXPECT_EQ(numbers[1], 32.0);
    EXPECT_EQ(results[1], "XYZ-z");
}

}  // namespace apply_walk_alloc_test
