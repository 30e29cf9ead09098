// The rule export: statements of each dialect and form around the conditions of the selected
// nodes, the assignments of an update, and the error texts.
#include "RulesFixture.h"

#include "ScopedLocale.h"

#include <gtest/gtest.h>

namespace rule_export_test {

using rulestest::Export;
using rulestest::Options;
using rulestest::Select;

// The arguments of Options are dialect, detail level and update flag; dialect 0 is SQL. In SQL,
// NULL <> 'E' is not true, so the condition of node 1 needs its own IS NULL term to keep rows
// without a region.
TEST(RuleExport, RegionExampleSelectAndUpdateInSql) {
    const treetest::TreeFixture f = rulestest::RegionTree();
    EXPECT_EQ(Export(f, Options(0), Select(f, {2})), "SELECT * FROM <TABLE>\nWHERE (region = 'E');");
    EXPECT_EQ(Export(f, Options(0, 0, 1), Select(f, {2})),
              "UPDATE <TABLE>\n\tSET nod_001 = 2,\tpre_001 = 'yes',\tprb_001 = 85.714286\nWHERE (region = 'E');");
    EXPECT_EQ(Export(f, Options(0), Select(f, {1})), "SELECT * FROM <TABLE>\nWHERE ((region IS NULL) OR region <> 'E');");
}

TEST(RuleExport, EmptySelectionAndRootAlone) {
    const treetest::TreeFixture f = rulestest::RegionTree();
    const TreeOut_800::RulesNodeSelection none;
    // With nothing selected, a SELECT takes every row and the command-syntax filter is the
    // constant 1, but an update has no node to take its values from and gives an error text.
    // Generic text does so even with the flag at 0, because it has only the update form. Dialects
    // outside 0 to 2 give an empty text.
    const struct {
        int dialect;
        int update;
        const char* expected;
    } empty[] = {
        {0, 0, "SELECT * FROM <TABLE>;"},
        {1, 0, "COMPUTE filter_$ = (1).\nFILTER BY filter_$.\nEXECUTE.\n"},
        {0, 1, "\nExportSQLlUpdate ERROR: >1 nodes to update\n"},
        {1, 1, "\nExportVORNUpdate ERROR: >1 nodes to update\n"},
        {2, 0, "\nExportGenericUpdate ERROR: >1 nodes to update\n"},
        {2, 1, "\nExportGenericUpdate ERROR: >1 nodes to update\n"},
        {3, 0, ""},
        {-1, 1, ""},
    };
    for (const auto& c : empty)
        EXPECT_EQ(Export(f, Options(c.dialect, 0, c.update), none), c.expected) << c.dialect << " " << c.update;

    // Two selected nodes are too many for an update.
    const TreeOut_800::RulesNodeSelection two = Select(f, {1, 2});
    EXPECT_EQ(two.EnumerateNodeIds().size(), 1u);  // merged into the root
    TreeOut_800::RulesNodeSelection both;
    // Node 1 goes in alone, and removing the root, which is not selected, changes nothing. Adding
    // the root then replaces its descendant, so one node is left and the update succeeds.
    both.SiblingsLookupAdd(*f.tree->GetNode(1), 1);
    both.RemoveIfExists(*f.tree->GetNode(0));
    both.AddNode(f.tree->GetNode(0), 0);
    EXPECT_EQ(Export(f, Options(0, 0, 1), both), "UPDATE <TABLE>\n\tSET nod_001 = 0,\tpre_001 = 'no',\tprb_001 = 65.957447;");

    // A selected node the tree does not have cannot be updated.
    const treetest::TreeFixture rootOnly = treetest::RootOnlyFixture();
    // The selection was made on the other tree; id 2 resolves to null here and does not count as a
    // node to update.
    EXPECT_EQ(Export(rootOnly, Options(0, 0, 1), Select(f, {2})), "\nExportSQLlUpdate ERROR: >1 nodes to update\n");
    EXPECT_EQ(Export(rootOnly, Options(0), Select(f, {2})), "SELECT * FROM <TABLE>;");

    // The root has no incoming edge: an empty condition.
    const TreeOut_800::RulesNodeSelection root = Select(f, {0});
    // SQL simply drops the WHERE clause for an empty condition, while the generic and
    // command-syntax forms need an expression after IF and so write the constant 1.
    EXPECT_EQ(Export(f, Options(0), root), "SELECT * FROM <TABLE>;");
    EXPECT_EQ(Export(f, Options(2), root), "IF (1)\nTHEN\n\tNode = 0\n\tPrediction = 'no'\n\tProbability = 65.957447\n");
    EXPECT_EQ(Export(f, Options(1, 0, 1), root),
              "DO IF (1).\nCOMPUTE nod_001 = 0.\nCOMPUTE pre_001 = 'no'.\nCOMPUTE prb_001 = 65.957447.\nEND IF.\n"
              "EXECUTE.\n");
}

TEST(RuleExport, DialectsOfOneLeaf) {
    const treetest::TreeFixture f = rulestest::RegionTree();
    TreeOut_800::RulesNodeSelection s;
    // The value 7 differs from the id on purpose: the node written by the exports below is the
    // value stored in the selection, while the condition and prediction come from node 2.
    s.AddNode(f.tree->GetNode(2), 7);
    // Command syntax puts the string of a condition in double quotes, but the assignments of an
    // update put the prediction in single quotes.
    EXPECT_EQ(Export(f, Options(1), s), "COMPUTE filter_$ = ((region EQ \"E\")).\nFILTER BY filter_$.\nEXECUTE.\n");
    EXPECT_EQ(Export(f, Options(1, 0, 1), s),
              "DO IF (region EQ \"E\").\nCOMPUTE nod_001 = 7.\nCOMPUTE pre_001 = 'yes'.\nCOMPUTE prb_001 = 85.714286.\n"
              "END IF.\nEXECUTE.\n");
    EXPECT_EQ(Export(f, Options(2, 0, 1), s),
              "IF (region = \"E\")\nTHEN\n\tNode = 7\n\tPrediction = 'yes'\n\tProbability = 85.714286\n");
    EXPECT_EQ(Export(f, Options(2), s), Export(f, Options(2, 0, 1), s));

    // The same adapter gives the same text twice (the chain is cached, its target reset).
    TreeOut_800::RulesOutputAdapter adapter(f.tree.get(), f.meta.get());
    const TreeOut_800::RulesNodeSelection other = Select(f, {1});
    const std::string first = adapter.ExportRules(Options(0), s).Str();
    EXPECT_EQ(adapter.ExportRules(Options(0), other).Str(), "SELECT * FROM <TABLE>\nWHERE ((region IS NULL) OR region <> 'E');");
    // Exporting s, then other, then s again shows that nothing of the export in between is left in
    // the adapter.
    EXPECT_EQ(adapter.ExportRules(Options(0), s).Str(), first);
    EXPECT_EQ(adapter.GetVersion().GetMajor(), 0);
    EXPECT_EQ(adapter.GetVersion().GetMinor(), 9);
    EXPECT_EQ(adapter.GetVersion().GetBuild(), 411);
}

TEST(RuleExport, SiblingsAndPathsOfARegressionTree) {
    // Root: age <= 30 to node 1 (the bigger), else node 2, missing values to child 1; node 1:
    // region N to node 3, S, E, W to node 4. age has the user-missing value -1.
    const treetest::TreeFixture f = treetest::RegressionFixture();
    // The user-missing -1 is shut out explicitly, since -1 <= 30 would otherwise hold and put
    // those rows in node 1. The missing terms appear in the condition of node 2 instead: children
    // are counted from 0, so child 1 is the second one.
    const std::string young = "((NOT(age IS NULL)  AND  age <> -1)  AND  (age <= 30))";
    const std::string old = "(((age IS NULL) OR age = -1) OR (age > 30))";
    // Nodes 3 and 2 are not siblings, so both remain and their paths are joined by OR in the order
    // of selection. AND binds tighter than OR, so the path of node 3 needs no parentheses around
    // it.
    EXPECT_EQ(Export(f, Options(0, 1), Select(f, {3, 2})),
              "SELECT * FROM <TABLE>\nWHERE (" + young + "  AND  (region = 'N') OR " + old + ");");
    // A regression node has no confidence in any update form.
    EXPECT_EQ(Export(f, Options(0, 1, 1), Select(f, {3})),
              "UPDATE <TABLE>\n\tSET nod_001 = 3,\tpre_001 = 1000\nWHERE " + young + "  AND  (region = 'N');");
    EXPECT_EQ(Export(f, Options(2, 1, 1), Select(f, {2})),
              "IF ((age IS MISSING  OR age = -1) OR (age > 30))\nTHEN\n\tNode = 2\n\tPrediction = 2000\n");
    const std::string syntax = Export(f, Options(1, 1, 1), Select(f, {4}));
    // Looks for the name of the confidence variable anywhere in the text, so neither an assignment
    // nor an empty remnant of one may appear.
    EXPECT_EQ(syntax.find("prb_001"), std::string::npos);
    EXPECT_NE(syntax.find("COMPUTE pre_001 = 1333.25.\n"), std::string::npos) << syntax;

    TreeOut_800::RulesOutputAdapter adapter(f.tree.get(), f.meta.get());
    // Asked directly for a confidence, the adapter returns an error text as its result; the
    // exports above leave the assignment out instead.
    EXPECT_EQ(adapter.GenerateNodeConfidence(Options(0), *f.tree->GetNode(3)),
              "\nGenerateNodeConfidence ERROR: not a classification tree.\n");
    EXPECT_EQ(adapter.ExportGenericUpdate("(a = 1)"), "(a = 1)");
}

TEST(RuleExport, PredictionTexts) {
    mdt_800::Variable date("when");
    date.SetIsDate(true);
    mdt_800::Variable dateClasses = date;
    dateClasses.SetMeasurementLevel(global_800::kNominal);
    mdt_800::MapEncoder days;
    // The two categories are 86400 seconds apart, one day, so a mix-up of the codes would show in
    // the date.
    days.AddMapping(mdt_800::Variant(13166064000.0), 0);  // 1 January 2000
    days.AddMapping(mdt_800::Variant(13166150400.0), 1);
    dateClasses.SetEncoding(&days);
    mdt_800::Variable numberClasses("rate");
    numberClasses.SetMeasurementLevel(global_800::kNominal);
    mdt_800::MapEncoder rates;
    rates.AddMapping(mdt_800::Variant(0.5), 0);
    rates.AddMapping(mdt_800::Variant(1.5), 1);
    numberClasses.SetEncoding(&rates);
    mdt_800::Variable counted("count");
    counted.SetMeasurementLevel(global_800::kNominal);
    mdt_800::MapEncoder integers;
    integers.AddMapping(mdt_800::Variant(3L), 0);
    integers.AddMapping(mdt_800::Variant(4L), 1);
    counted.SetEncoding(&integers);
    mdt_800::Variable quoted = rulestest::Nominal("name", {{"D'Arcy", 0}, {"Lee", 1}});
    mdt_800::Variable plain("code");
    plain.SetMeasurementLevel(global_800::kNominal);
    // Both "x" and "y" have code 0, so a prediction of 0 cannot be turned back into one value, and
    // the last row expects an empty text.
    mdt_800::Variable shared = rulestest::Nominal("both", {{"x", 0}, {"y", 0}, {"z", 1}});

    // In the classification rows node 1 predicts code 0 and node 2 code 1: with the rates 0.5 and
    // 1.5, node 2 gives 1.5, and without an encoder it gives the code 1 itself. In the first row
    // 1500000000 seconds are 17361 days and 9600 seconds, hence the time 02:40:00.
    const struct {
        const char* what;
        mdt_800::Variable target;
        bool classification;
        int node;
        int dialect;
        std::string prediction;
    } cases[] = {
        // 1.5e9 seconds after 14 October 1582.
        {"date regression, SQL", date, false, 1, 0, "'26-APR-1630 02:40:00'"},
        {"date regression, command syntax: the number", date, false, 1, 1, "1500000000"},
        {"date regression, generic", date, false, 1, 2, "'26-APR-1630 02:40:00'"},
        {"regression", mdt_800::Variable("amount"), false, 2, 0, "2.25"},
        {"date category, SQL", dateClasses, true, 1, 0, "'01-JAN-2000 00:00:00'"},
        {"date category, command syntax: still quoted", dateClasses, true, 1, 1, "'13166064000'"},
        {"real category", numberClasses, true, 2, 0, "1.5"},
        {"integer category", counted, true, 2, 1, "4"},
        {"string category with an apostrophe", quoted, true, 1, 0, "'D''Arcy'"},
        {"string category in generic text", quoted, true, 1, 2, "'D''Arcy'"},
        {"no encoder: the code", plain, true, 2, 0, "1"},
        {"a code of two values: empty", shared, true, 1, 0, ""},
    };
    for (const auto& c : cases) {
        // The target's type decides how the prediction is written, so each row needs its own tree
        // and adapter.
        const treetest::TreeFixture f = rulestest::RegionTreeFor(c.target, c.classification);
        TreeOut_800::RulesOutputAdapter adapter(f.tree.get(), f.meta.get());
        // The last argument is false only for command syntax, where the date of a regression comes
        // out as a plain number instead of a quoted date.
        EXPECT_EQ(adapter.GetPredictionAsString(Options(c.dialect), *f.tree->GetNode(c.node), c.dialect != 1),
                  c.prediction)
            << c.what;
    }
}

TEST(RuleExport, NumericCategoryPredictionFollowsTheLocaleSwitch) {
    mdt_800::Variable rate("rate");
    rate.SetMeasurementLevel(global_800::kNominal);
    mdt_800::MapEncoder rates;
    rates.AddMapping(mdt_800::Variant(0.5), 0);
    rates.AddMapping(mdt_800::Variant(1.5), 1);
    rate.SetEncoding(&rates);
    const treetest::TreeFixture cls = rulestest::RegionTreeFor(rate, true);
    const treetest::TreeFixture reg = rulestest::RegionTreeFor(mdt_800::Variable("amount"), false);
    // Switches the locale of the whole process, so every export below runs with a decimal comma in
    // force; the trees are built before it.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TreeOut_800::RuleExportOptions o = Options(0, 0, 1);
    // A decimal comma would make two SQL values: the current locale only when asked for.
    EXPECT_EQ(Export(cls, o, Select(cls, {2})),
              "UPDATE <TABLE>\n\tSET nod_001 = 2,\tpre_001 = 1.5,\tprb_001 = 85.714286\nWHERE (region = 'E');");
    // Now the category is written as 1,5 and the second comma in the text searched for is the
    // separator before the next assignment. In the regression check a newline follows 2.25
    // directly, because no confidence is written after it.
    o.localeNumbers = 1;
    EXPECT_NE(Export(cls, o, Select(cls, {2})).find("pre_001 = 1,5,"), std::string::npos);
    // A regression prediction always has a decimal point.
    EXPECT_NE(Export(reg, o, Select(reg, {2})).find("pre_001 = 2.25\n"), std::string::npos);
}

}  // namespace rule_export_test
