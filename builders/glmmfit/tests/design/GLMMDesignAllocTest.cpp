// The row operations run for every record of every pass: after the first record they allocate
// nothing.

#include "ArmedAllocationCounter.h"
#include "DesignFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace glmm_design_alloc_test {

using namespace glmmdesigntest;

// Variables: 0 y, 1 x, 2 f (2 levels), 3 subject a, 4 subject b, 5 group g.
TEST(GLMMDesignAlloc, RowOperationsAllocateNothingAfterTheFirstRecord) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    const std::vector<int> vars = {2, 1};
    ASSERT_GT(s.AddFactor(2, 2), 0);
    ASSERT_GT(s.AddCovariate(1), 0);
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {2})));
    ASSERT_TRUE(s.AddModelEffect(Effect(vars, 1, {2}, {1})));
    GLMMRandomSpec nested;
    nested.AddEffect(AkModelEffect());
    nested.AddEffect(Effect(vars, 1, {}, {1}));
    nested.AddSubjectVar(3);
    nested.AddSubjectVar(4);
    nested.AddGroupVar(5);
    ASSERT_TRUE(s.AddRandomSpec(nested));
    GLMMRandomSpec outer;
    outer.AddEffect(Effect(vars, 1, {2}));
    outer.AddSubjectVar(3);
    ASSERT_TRUE(s.AddRandomSpec(outer));
    // The 24 records walk through 3 * 4 = 12 pairs of a and b, each met twice, so subject,
    // super-subject and group change from one record to the next and the counted loop does not
    // just repeat one lookup.
    aktest::VectorRecordSource rows;
    for (int i = 0; i < 24; ++i)
        rows.Add({1.0 + i, 0.5 * i, double(i % 2), double(i % 3), double(i % 4), double(i % 5 % 2)});
    BuiltDesign b;
    Build(b, s, rows, {{3, 3}, {4, 4}, {5, 2}});
    ASSERT_TRUE(b.status.IsOK());
    const GLMMDesignMatrix& dm = *b.design;
    const GLMMCovar_800::GLMMFactorTables& tables = *dm.GetFactorTables();

    // The buffers live outside the lambda and are captured by reference, so the capacity they gain
    // on the first record is still there for later ones. Declared inside it, they would allocate
    // on each call.
    std::vector<int> indices, effects;
    std::vector<double> values, dense;
    // The call stands to the left of && so that it runs even after an earlier one has failed; the
    // other way round, short-circuiting would skip work that is to be counted.
    auto all = [&](const std::vector<double>& r) {
        bool ok = true;
        bool every = dm.ExpandRowXZNu(r.data(), indices, values, true, false, false, -1);
        every = dm.ExpandRowXZNu(r.data(), indices, values, false, false, true, -1) && every;
        every = dm.ExpandRowXNu(r.data(), indices, values, true, false, -1) && every;
        every = dm.ExpandRowZ(r.data(), indices, values, true, -1) && every;
        every = dm.ExpandRowXZNu(r.data(), dense, false, false, false, -1) && every;
        every = dm.ExpandRowX(r.data(), dense, true, -1) && every;
        tables.GetRowParameterIndicesXZ(r.data(), ok, effects, false, -1);
        return every && ok;
    };
    // This warm-up run comes before the counter exists, so growth of the buffers on first use is
    // not counted.
    ASSERT_TRUE(all(rows.Rows()[0]));
    AllocationCounting::ArmedCounter counter;
    bool every = true;
    for (const std::vector<double>& r : rows.Rows()) every = all(r) && every;
    // The count is copied out before the EXPECT lines, so nothing those allocate can enter it.
    const long count = counter.Count();
    EXPECT_TRUE(every);
    EXPECT_EQ(count, 0);
}

}  // namespace glmm_design_alloc_test
