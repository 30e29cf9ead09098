/*
 * Checks how regression parameters and their statistics become XML elements and readable labels.
 * The fixture models supply settings, variables and parameters, LinearStats supplies the matching
 * statistics, and AkRegrTabrixUtil builds element trees from them. Whole tables are written out by
 * WriteDocument and compared with golden files, while single elements are compared as flat
 * strings. The last tests call the helpers for variable order and nesting directly with plain
 * index lists. Many output arguments start with stale content, to prove that a call replaces it.
 */
#include "lsqcore/AkRegrTabrixUtil.h"

#include "RegrExportFixtures.h"

#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/xml/XMLWriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ak_regr_tabrix_util_test {

using namespace regrtest;
using AkCommon_820::AkMV;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkRegrTabrixUtil;
namespace X = AkXML_820;

const double M = AkMV::Missing();

// Sets the fields that the rows have in common and leaves the others at the record's defaults.
// LinearStats adds the rarer ones afterwards, by position.
AkRegrParameterStats Stats(int index, double estimate, bool redundant, double se, double sig, double t, double df) {
    AkRegrParameterStats s;
    s.paramIndex = index;
    s.estimate = estimate;
    s.redundant = redundant;
    s.stdError = se;
    s.sig = sig;
    s.tStat = t;
    s.df = df;
    return s;
}

// The statistics of the linear model's thirteen parameters. Entries 5, 11 and 12 are not used
// (parameter index -1).
std::vector<AkRegrParameterStats> LinearStats() {
    // Each entry sits at the position equal to its parameter index, and the later assignments such
    // as s[4] rely on that. Inserting or removing a row shifts them all.
    std::vector<AkRegrParameterStats> s;
    // The numbers fit together: 12.5 / 0.1 gives t = 125, and the limits lie 2.16 standard errors,
    // here 0.216, on either side of the estimate.
    s.push_back(Stats(0, 12.5, false, 0.1, 0, 125, 13));
    s[0].confLower = 12.284;
    s[0].confUpper = 12.716;
    s.push_back(Stats(1, -1.25, false, 0.5, 0.0265, -2.5, 13));
    s[1].confLower = -2.33;
    s[1].confUpper = -0.17;
    s[1].expValues = true;
    // The exponentials of the two limits above: exp(-2.33) is about 0.0973 and exp(-0.17) about
    // 0.8437.
    s[1].expLower = 0.0973;
    s[1].expUpper = 0.8437;
    s.push_back(Stats(2, 0.75, false, 0.25, 0.0102, 3, 13));
    s.push_back(Stats(3, 0, true, M, M, M, 0));
    s.push_back(Stats(4, 2.125, false, 1.0625, 0.0668, 2, 13));
    // The only entry with Wald and z values: 2.125 / 1.0625 = 2, and 2 squared is 4.
    s[4].waldChiSquare = 4;
    s[4].zStat = 2;
    // An unused entry still takes up its place, so that the next one lands at position 6. Its
    // estimate is 0 while the last two entries have a missing one, so skipping cannot depend on
    // the estimate.
    s.push_back(Stats(-1, 0, true, M, M, M, 0));
    s.push_back(Stats(6, 0.3718, false, 0.1, 0.00258, 3.718, 13));
    s[6].effectSize = 0.42;
    // Only the lower limit is set here, which gives a table row with an incomplete interval.
    s[6].effectSizeLower = 0.1;
    s.push_back(Stats(7, -0.0625, false, 0.125, 0.625, -0.5, 13));
    s.push_back(Stats(8, 0, true, M, M, M, 0));
    // One third has no finite decimal form, so this row also exercises how numbers are written.
    s.push_back(Stats(9, 1.0 / 3.0, false, 0.2, 0.12, 5.0 / 3.0, 13));
    s.push_back(Stats(10, 0, true, M, M, M, 0));
    s.push_back(Stats(-1, M, true, M, M, M, 0));
    s.push_back(Stats(-1, M, true, M, M, M, 0));
    return s;
}

// Takes ownership of the tree: the unique_ptr deletes it once the text is made, so the caller must
// not use or delete the pointer afterwards.
std::string WriteDocument(XMLElement* root) {
    std::unique_ptr<XMLElement> owned(root);
    std::ostringstream out;
    X::WriteTree(out, nullptr, owned.get(), true);
    return out.str();
}

// ------------------------------------------------------------------ golden files

// Both golden files were written by hand from the element rules: the labelled table numbers the
// used entries from 1 and labels them as the PMML parameter list does; the estimates table names
// every parameter by its position, puts the compact label after the statistics and lists the
// effect's variables in the order the effect was specified (B*A).
TEST(AkRegrTabrixUtil, LabelledParameterTableMatchesTheGoldenFile) {
    const LinearModel m;
    XMLElement* parent = XMLElement::Create(AkTabrixTags::XML_ELE_PARAMESTIMATES);
    // The rows are appended to an element that the test created itself, whereas
    // CreateParameterEstimates below returns a new one.
    AkRegrTabrixUtil::AddAllElemParamStats(LinearStats(), m.settings, m.vars, m.params, *parent, false, false);
    // The path is joined by literal concatenation, so AK_SOURCE_TESTS_DIR must be defined as a
    // string literal.
    const std::string golden = ReadFile(AK_SOURCE_TESTS_DIR "/data/regr_tabrix_labelled.xml");
    // An empty golden text ends the test here, before a comparison that would say little about the
    // cause.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WriteDocument(parent), golden);
}

TEST(AkRegrTabrixUtil, ParameterEstimatesMatchTheGoldenFile) {
    const LinearModel m;
    // "type" and "fixed" become the name and value of an attribute on the root element. The null
    // pointer means that no extra element precedes the parameters.
    XMLElement* estimates = AkRegrTabrixUtil::CreateParameterEstimates(LinearStats(), m.settings, m.vars, m.params,
                                                                       "type", "fixed", nullptr, false);
    const std::string golden = ReadFile(AK_SOURCE_TESTS_DIR "/data/regr_tabrix_estimates.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WriteDocument(estimates), golden);
}

// ------------------------------------------------------------------ single elements

TEST(AkRegrTabrixUtil, ParameterStatsForms) {
    // The labelled form writes df even at its default 0 and never writes isRedundant.
    AkRegrParameterStats empty;
    // The label is passed by pointer so that null can leave the attribute out. The number is
    // padded to seven digits, which turns 12 into P0000012.
    const std::string label = "Intercept";
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(empty, 12, &label)),
              "<ParameterStats paramName=\"P0000012\" paramLabel=\"Intercept\" df=\"0\"/>");
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(empty, 1, nullptr)),
              "<ParameterStats paramName=\"P0000001\" df=\"0\"/>");
    // The named form of a redundant parameter without statistics.
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(empty, "P0000003", true)),
              "<ParameterStats paramName=\"P0000003\" isRedundant=\"true\"/>");
    // The redundancy shown comes from the argument and not from the record: empty.redundant has
    // its default true, yet nothing is written for false.
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(empty, "P0000003", false)),
              "<ParameterStats paramName=\"P0000003\"/>");

    // exp(1000) overflows and is left out; exp(-800) underflows to 0.
    AkRegrParameterStats big;
    // With this flag set, expEstimate is computed from the estimate. A double overflows a little
    // above exp(709) and reaches 0 below about exp(-745), so 1000 and -800 lie well outside on
    // either side.
    big.expValues = true;
    big.estimate = 1000;
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(big, "P0000001", false)),
              "<ParameterStats paramName=\"P0000001\" estimate=\"1000\"/>");
    big.estimate = -800;
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(big, "P0000001", false)),
              "<ParameterStats paramName=\"P0000001\" estimate=\"-800\" expEstimate=\"0\"/>");
    // An unknown estimate has no exponentiated estimate either.
    big.estimate = M;
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(big, "P0000001", false)),
              "<ParameterStats paramName=\"P0000001\"/>");
    // The bounds of the exponentiated estimate are written whatever the flag.
    AkRegrParameterStats bounds;
    bounds.expLower = 0.5;
    bounds.expUpper = 2;
    bounds.tStat = 9;  // the named form reads its t statistic from the Wald field
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateElemParamStats(bounds, "P0000002", false)),
              "<ParameterStats paramName=\"P0000002\" expCILower=\"0.5\" expCIUpper=\"2\"/>");
}

TEST(AkRegrTabrixUtil, UnusedStatisticsEntriesAreSkipped) {
    const LinearModel m;
    // Both outputs start with the wrong size and content; the call has to replace them, not
    // append.
    std::vector<std::string> labels{"stale"};
    std::vector<AkRegrParameterStats> used(3);
    AkRegrTabrixUtil::GetParamLables(LinearStats(), m.settings, m.vars, m.params, labels, used);
    // Three of the thirteen entries have index -1, which leaves ten. Redundant parameters such as
    // 3, 8 and 10 are kept.
    ASSERT_EQ(used.size(), 10u);
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[5], "x");
    // Entry 5 was dropped, so position 5 now holds parameter 6. After this call a position no
    // longer equals a parameter index; paramIndex has to be read instead.
    EXPECT_EQ(used[5].paramIndex, 6);
    EXPECT_EQ(labels[9], "[A=a2] * [B=b2]");
}

// ------------------------------------------------------------------ regression parameters

struct RegrParamCase {
    const char* what;
    // Factors, levels and categories are parallel lists, as are covariates and powers. The numbers
    // are variable indices, and a category is a zero-based position among the variable's values.
    std::vector<int> factors;  // 1 A, 2 B
    std::vector<int> levels;
    std::vector<int> categories;
    std::vector<int> covariates;  // 3 x, 4 z
    std::vector<int> powers;
    // This order, and not that of the parameter's own lists, decides the sequence in both the
    // label and the child elements.
    std::vector<int> specified;   // the effect's variables as specified
    bool inParens;
    const char* label;
    const char* element;
};

TEST(AkRegrTabrixUtil, RegressionParameterLabelsAndChildren) {
    AkVarList vars;
    AddLabelVariables(vars);
    // In "A within B" the parameter lists B first, with level 0 and category b2, then A with level
    // 1 and category a1. The specified order {1, 2} puts A in front, and B at the lower level
    // follows in parentheses with nest="true". A power of 2 repeats the covariate in the label, as
    // x*x, but gives a single element with power="2". A lone factor has no brackets.
    const std::vector<RegrParamCase> cases = {
        {"main effect", {1}, {0}, {0}, {}, {}, {1}, false, "A=a1",
         "<RegressionParameter><Factor field=\"A\" value=\"a1\" nest=\"false\"/></RegressionParameter>"},
        {"factor by covariate", {1}, {0}, {0}, {3}, {2}, {3, 1}, false, "x*x*[A=a1]",
         "<RegressionParameter><Covariate field=\"x\" power=\"2\"/>"
         "<Factor field=\"A\" value=\"a1\" nest=\"false\"/></RegressionParameter>"},
        {"factor in parentheses", {1}, {0}, {0}, {3}, {2}, {3, 1}, true, "x*x([A=a1])",
         "<RegressionParameter><Covariate field=\"x\" power=\"2\"/>"
         "<Factor field=\"A\" value=\"a1\" nest=\"true\"/></RegressionParameter>"},
        {"covariates in specified order", {}, {}, {}, {3, 4}, {1, 2}, {4, 3}, false, "z*z*x",
         "<RegressionParameter><Covariate field=\"z\" power=\"2\"/><Covariate field=\"x\" power=\"1\"/>"
         "</RegressionParameter>"},
        {"A within B", {2, 1}, {0, 1}, {1, 0}, {}, {}, {1, 2}, false, "[A=a1]([B=b2])",
         "<RegressionParameter><Factor field=\"A\" value=\"a1\" nest=\"false\"/>"
         "<Factor field=\"B\" value=\"b2\" nest=\"true\"/></RegressionParameter>"},
        {"crossed, specified B*A", {1, 2}, {0, 0}, {1, 0}, {}, {}, {2, 1}, false, "[B=b1]*[A=a2]",
         "<RegressionParameter><Factor field=\"B\" value=\"b1\" nest=\"false\"/>"
         "<Factor field=\"A\" value=\"a2\" nest=\"false\"/></RegressionParameter>"},
    };
    for (const RegrParamCase& c : cases) {
        // LabelParam takes the categories before the levels, the reverse of their order in the
        // struct. Both are integer lists, so the compiler would not notice a swap.
        const AkRegrParameter p = LabelParam(c.factors, c.categories, c.levels, c.covariates, c.powers, 1);
        AkModelEffect effect;
        effect.SetVarsIndicesForTheEffectInSetting(c.specified);
        effect.SetFactorsInParens(c.inParens);
        std::string label = "stale";
        // The effect stands at position 1 of the list, behind a default one, to match the effect
        // index 1 given to the parameter above.
        EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateRegrParam({AkModelEffect(), effect}, p, vars, label)), c.element)
            << c.what;
        EXPECT_EQ(label, c.label) << c.what;
    }

    // The intercept: no label, no children.
    std::string label = "stale";
    // An empty effect list is enough here, because the intercept belongs to no effect.
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateRegrParam({}, AkRegrParameter(), vars, label)),
              "<RegressionParameter isIntercept=\"true\"/>");
    EXPECT_EQ(label, "");
}

TEST(AkRegrTabrixUtil, TargetCategoryParameters) {
    const MultinomialModel m;
    std::string label = "stale";
    // The intercept of the second block stands for target category 1.
    EXPECT_EQ(Flat(AkRegrTabrixUtil::CreateRegrParamForTarget(0, m.params[4], m.vars, label)),
              "<RegressionParameter><Factor field=\"y\" value=\"mid\" nest=\"false\"/></RegressionParameter>");
    EXPECT_EQ(label, "y=mid");
    // A parameter of a model effect, or one without a target category, gets nothing.
    EXPECT_EQ(AkRegrTabrixUtil::CreateRegrParamForTarget(0, m.params[5], m.vars, label), nullptr);
    EXPECT_EQ(label, "");
    EXPECT_EQ(AkRegrTabrixUtil::CreateRegrParamForTarget(0, AkRegrParameter(), m.vars, label), nullptr);

    // One record for each parameter, with paramIndex equal to the position, so no entry is skipped
    // in the table.
    std::vector<AkRegrParameterStats> stats(m.params.size());
    for (std::size_t i = 0; i < stats.size(); ++i) {
        stats[i].paramIndex = static_cast<int>(i);
        stats[i].estimate = m.estimates[i];
        // Redundant is the complement of the model's estimable set.
        stats[i].redundant = !m.estimable.IsIn(static_cast<int>(i));
    }
    // Handed in as the element that comes ahead of all parameters; the expected start of the table
    // shows it as the first child.
    XMLElement* first = XMLElement::Create("Note");
    const std::string table = Flat(
        AkRegrTabrixUtil::CreateParameterEstimates(stats, m.settings, m.vars, m.params, "kind", "all", first, true));
    const std::string start = "<ParameterEstimates kind=\"all\"><Note/><ParameterStats paramName=\"P0000001\"";
    // Compares only the beginning of the table and prints the whole of it on failure.
    EXPECT_EQ(table.compare(0, start.size(), start), 0) << table;
    // Names count from 1 while positions count from 0, so m.params[4] appears as P0000005, with
    // its target category as label.
    EXPECT_NE(table.find("<ParameterStats paramName=\"P0000005\" estimate=\"-0.75\" paramLabel=\"y=mid\">"
                         "<RegressionParameter><Factor field=\"y\" value=\"mid\" nest=\"false\"/>"
                         "</RegressionParameter></ParameterStats>"),
              std::string::npos)
        << table;
    // A redundant parameter keeps its row, with estimate 0 and the flag. The fragment ends after
    // the first child, so whatever follows it is not checked.
    EXPECT_NE(table.find("<ParameterStats paramName=\"P0000007\" estimate=\"0\" isRedundant=\"true\" "
                         "paramLabel=\"A=a2\"><Statistic name=\"fixedEffectIndex\" value=\"0\"/>"),
              std::string::npos);
}

// ------------------------------------------------------------------ ordering helpers

TEST(AkRegrTabrixUtil, SortingFollowsTheSpecifiedOrder) {
    std::vector<int> covariates{7, 3};
    std::vector<int> factors{1, 5, 2};
    // Each list is sorted by where its variables stand in the specified order. Covariates 3 and 7
    // are at places 1 and 3; factors 2, 5 and 1 are at places 0, 2 and 4.
    AkRegrTabrixUtil::SortCovAndFactor({2, 3, 5, 7, 1}, covariates, factors);
    EXPECT_EQ(covariates, (std::vector<int>{3, 7}));
    EXPECT_EQ(factors, (std::vector<int>{2, 5, 1}));
    // A variable listed twice counts at its last place; single entries stay.
    std::vector<int> one{9};
    std::vector<int> two{4, 6};
    // Variable 4 counts at place 2 and so goes behind 6 at place 1. Variable 9 is not in the
    // specified order at all, and its one-element list is left alone.
    AkRegrTabrixUtil::SortCovAndFactor({4, 6, 4}, one, two);
    EXPECT_EQ(one, (std::vector<int>{9}));
    EXPECT_EQ(two, (std::vector<int>{6, 4}));

    std::vector<int> categories{10, 11, 12};
    std::vector<int> levels{0, 1, 2};
    // The arguments are the new factor order, the old one and the two lists to rearrange. Factor 2
    // moves from the last place to the first and brings category 12 and level 2 along. The old
    // order is needed for this, so a caller that sorts the factors first has to keep a copy.
    AkRegrTabrixUtil::SortFactorCatAndNestLevel({2, 5, 1}, {1, 5, 2}, categories, levels);
    EXPECT_EQ(categories, (std::vector<int>{12, 11, 10}));
    EXPECT_EQ(levels, (std::vector<int>{2, 1, 0}));
}

TEST(AkRegrTabrixUtil, NestFlags) {
    struct Case {
        bool inParens;
        std::vector<int> levels;
        std::vector<bool> nested;
    };
    // Without parentheses a factor is nested when its level is lower than that of the factor
    // before it. Levels {2, 1, 1, 0} give false, true, false, true: the second 1 equals its
    // predecessor, and the first factor has none. With parentheses every flag in these cases is
    // true.
    const std::vector<Case> cases = {
        {false, {0}, {false}},
        {true, {0}, {true}},
        {false, {0, 0}, {false, false}},
        {false, {1, 0}, {false, true}},
        {true, {1, 0}, {true, true}},
        {false, {2, 1, 1, 0}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        // Five flags are more than any case needs, so a result that was not resized to the number
        // of levels fails the comparison.
        std::vector<bool> nested{true, true, true, true, true};
        AkRegrTabrixUtil::TransferNest(c.inParens, c.levels, nested);
        EXPECT_EQ(nested, c.nested);
    }
}

}  // namespace ak_regr_tabrix_util_test
