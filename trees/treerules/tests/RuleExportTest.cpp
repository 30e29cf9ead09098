// The rule export: statements of each dialect and form around the conditions of the selected
// nodes, the assignments of an update, and the error texts.
#include "RulesFixture.h"

#include <gtest/gtest.h>

namespace {

using rulestest::Export;
using rulestest::Options;
using rulestest::Select;

TEST(RuleExport, RegionExampleSelectAndUpdateInSql) {
    const treetest::TreeFixture f = rulestest::RegionTree();
    EXPECT_EQ(Export(f, Options(0), Select(f, {2})), "SELECT * FROM <TABLE>\nWHERE (region = 'E');");
    EXPECT_EQ(Export(f, Options(0, 0, 1), Select(f, {2})),
              "UPDATE <TABLE>\n\tSET nod_001 = 2,\tpre_001 = 'yes',\tprb_001 = 85.714286\nWHERE (region = 'E');");
    EXPECT_EQ(Export(f, Options(0), Select(f, {1})), "SELECT * FROM <TABLE>\nWHERE ((region IS NULL) OR region <> 'E');");
}

} // namespace
