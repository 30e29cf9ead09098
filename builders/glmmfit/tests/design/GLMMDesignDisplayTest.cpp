// The diagnostic dumps of the design matrix and the factor tables: their labels, in order.

#include "DesignFixture.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_design_display_test {

using namespace glmmdesigntest;
using displaytest::ExpectInOrder;

TEST(GLMMDesignDisplay, LabelsInOrder) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(0));
    // One random intercept per level of variable 1 is enough for the factor tables to hold a block
    // effect and a subject variable; no group or repeated spec is set, yet their labels are still
    // expected below.
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    ASSERT_TRUE(s.AddRandomSpec(block));
    // Two records with subjects 0 and 1, matching the size pair {1, 2} handed to Build: variable 1
    // has 2 levels.
    aktest::VectorRecordSource rows({{1, 0}, {2, 1}});
    BuiltDesign b;
    Build(b, s, rows, {{1, 2}});
    // The dump is run inside a lambda so that its text comes back as a string.
    const std::string design = displaytest::Captured([&] { b.design->Display(); });
    // Only labels and their order are listed, not the values printed with them, so a change of the
    // numbers leaves the test passing while a renamed or moved label breaks it.
    ExpectInOrder(design, {"Start display of GLMMDesignMatrix", "Frequency weight variable",
                           "Regression weight variable", "Dependent variable", "Offset variable", "Offset value",
                           "Number of fixed parameters", "Number of random specifications",
                           "Number of random effects",
                           "Total number of random parameters considering all subjects and groups",
                           "Number of super subjects", "Number of super-subject variables",
                           "Number of repeated groups", "Number of repeated measure category combinations",
                           "Have parameters been created", "First param indices for fixed effects",
                           "Numbers of parameters for fixed effects", "End display of GLMMDesignMatrix"});
    // The factor tables have a dump of their own, reached through the design matrix, and it is
    // captured separately so that its labels cannot be matched by text from the first dump.
    const std::string tables = displaytest::Captured([&] { b.design->GetFactorTables()->Display(); });
    ExpectInOrder(tables, {"Start display of GLMMFactorTables", "Number of random specifications",
                           "Random parameters per super-subject", "Block effect table", "Subject table",
                           "Group table", "Repeated table", "End display of GLMMFactorTables"});
}

}  // namespace glmm_design_display_test
