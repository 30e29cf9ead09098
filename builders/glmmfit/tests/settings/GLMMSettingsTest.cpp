/*
 * Exercises GLMMSettings through its setters, getters and checks: bounds, variable kinds, random
 * and repeated blocks, the variable lists derived from them, warnings, copying and display. Small
 * builders make the effects and blocks, and Roles() supplies an object whose variables have fixed
 * roles, so the bare integers in the tables are indices into that layout. Table rows run against a
 * fresh object, because accepted calls, and some refused ones, leave variable kinds behind. Where
 * a test needs both sorts of block, the random ones go in first, since a non-default repeated
 * block closes the settings to further random blocks.
 */
#include "glmmfit/settings/GLMMSettings.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLsqStatus.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace glmm_settings_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using ReVero_820::AkModelEffect;
using namespace GLMMConst_800;
namespace Status = AkGLMM_800::GLMMStatus;

// Builds an effect over vars, of which nFactors are factors and the rest covariates; factors and
// covariates name those actually put in the effect. The checks inside do not stop the caller, so
// the effect is returned even when one of them fails.
AkModelEffect Effect(const std::vector<int>& vars, int nFactors, const std::vector<int>& factors,
                     const std::vector<int>& covariates = {}) {
    // The covariate count is what remains of vars: {1, 3} with nFactors 1 gives 2 - 1 = 1
    // covariate.
    AkModelEffect effect(nFactors, static_cast<int>(vars.size()) - nFactors, &vars);
    for (int f : factors) EXPECT_TRUE(effect.AddNewFactor(f, false));
    // AddCovariate reports success as a positive number, while AddNewFactor answers true or false.
    for (int c : covariates) EXPECT_GT(effect.AddCovariate(c), 0);
    return effect;
}

// A random block whose first effect is a default-constructed one, the intercept in the tables
// below. An effect added later by a test is therefore the second in the block.
GLMMRandomSpec Block(const std::vector<int>& subjects, const std::vector<int>& groups = {}) {
    GLMMRandomSpec spec;
    spec.AddEffect(AkModelEffect());
    for (int s : subjects) spec.AddSubjectVar(s);
    for (int g : groups) spec.AddGroupVar(g);
    return spec;
}

// A repeated block with one effect over the given factors.
GLMMRandomSpec Repeated(const std::vector<int>& factors, const std::vector<int>& subjects,
                        const std::vector<int>& groups = {}) {
    GLMMRandomSpec spec;
    // With no factors the block gets no effect at all, unlike Block, which gives a repeated block
    // that has subjects but no measure.
    if (!factors.empty()) {
        AkModelEffect effect(static_cast<int>(factors.size()), 0, &factors);
        for (int f : factors) EXPECT_TRUE(effect.AddNewFactor(f, false));
        spec.AddEffect(effect);
    }
    for (int s : subjects) spec.AddSubjectVar(s);
    for (int g : groups) spec.AddGroupVar(g);
    return spec;
}

// Settings over variables 0..9: 0 normal target, 1 and 2 factors, 3 covariate, 4 frequency
// weight, 5 regression weight, 6 offset; 7, 8 and 9 unspecified.
GLMMSettings Roles() {
    GLMMSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(1, 3), 0);
    EXPECT_GT(s.AddFactor(2, 2), 0);
    EXPECT_GT(s.AddCovariate(3), 0);
    EXPECT_TRUE(s.SetFrequencyWeightVar(4));
    EXPECT_TRUE(s.SetRegrWeightVar(5));
    EXPECT_TRUE(s.SetOffset(6));
    // Called for its side effect, and the answer is dropped: asking about an index grows the table
    // to index + 1, here ten entries. Variables 7 to 9 then exist as unspecified, while 30 and 40
    // in later rows lie beyond the table.
    s.IsContinuous(9); // covers 7 to 9 in the kind table
    return s;
}

// Reduces a warning list to its codes in list order, so that one comparison checks content, order
// and count. An entry that is not a warning fails the test but is still listed.
std::vector<long> Codes(const std::vector<AkStatus>& list) {
    std::vector<long> codes;
    for (const AkStatus& s : list) {
        EXPECT_TRUE(s.IsWarning());
        codes.push_back(s.GetErrorCode());
    }
    return codes;
}

// The object is const, so every getter used here must be callable without changing the settings.
TEST(GLMMSettingsTest, Defaults) {
    const GLMMSettings s;
    EXPECT_EQ(s.GetEffectAnalysisType(), AkConst::ANALYSIS_TYPE_III);
    EXPECT_EQ(s.GetEffectAnalysisStat(), GZLConst_800::EFFECT_STAT_WALD);
    EXPECT_EQ(s.GetNRandomSpecs(), 0);
    EXPECT_TRUE(s.GetRepeated().IsDefault());
    EXPECT_EQ(s.GetThetaEstType(), THETA_REPL);
    EXPECT_EQ(s.GetLinearApprType(), LINEAR_PQL);
    EXPECT_EQ(s.GetTolOuterLoop(), 1e-6);
    EXPECT_EQ(s.GetMaxOuterIter(), 20);
    EXPECT_EQ(s.GetInitialValuesType(), INIT_RESIDUAL_SUM);
    EXPECT_EQ(s.GetDegreesFreedomType(), DF_RESIDUAL);
    EXPECT_EQ(s.GetBacktrackingRatio(), 0.5);
    EXPECT_TRUE(s.GetScoringTypes().empty());
    EXPECT_EQ(s.GetTargetSortOrder(), AkConst::CATEG_ASCENDING);
    EXPECT_EQ(s.GetFactorsSortOrder(), AkConst::CATEG_ASCENDING);
    EXPECT_EQ(s.GetIterEstMethod(), AkConst::EST_ADJUSTING_DIRECTION);
    EXPECT_EQ(s.GetSearchDirMethod(), AkConst::SEARCH_NEWTON);
    EXPECT_EQ(s.GetHessianInvSubstMethod4QN(), AkConst::SUBST_DFP);
    EXPECT_EQ(s.GetMaxFisherIterNum(), 1);
    EXPECT_EQ(s.GetTerminationRule4LineSearch(), AkConst::LS_WOLFE);
    EXPECT_EQ(s.GetStepLengthSelectMethod(), AkConst::LS_CUBIC_INTERPOLATION);
    EXPECT_EQ(s.GetIntervalContractionFactorValue(), 0.1);
    EXPECT_EQ(s.GetMaxIterNumOfLineSearch(), 20);
    EXPECT_EQ(s.GetZeroTolerance(), 1e-6);
    EXPECT_EQ(s.GetRefCategOfTarget(), -1);
    // There are two warning lists. The argument false reads the one that AddWarning fills when
    // given 1, as the copy test shows.
    EXPECT_TRUE(s.GetWarningMessages().GetWarnings(true).empty());
    EXPECT_TRUE(s.GetWarningMessages().GetWarnings(false).empty());
    EXPECT_TRUE(s.GetArtificialVars().empty());
    EXPECT_FALSE(s.GetIfHasSubjectNotUse());
    EXPECT_EQ(s.GetDistriLinkComb(), "NormalIdentity");
    // True is the quiet state of this flag, whatever its name suggests; setting it to false is
    // what makes DoubleCheckSettings warn.
    EXPECT_TRUE(s.GetFlagIfBadResCovType());
    EXPECT_FALSE(s.GetloglikelihoodCheck());
    EXPECT_TRUE(s.GetparameterCheck());
    EXPECT_FALSE(s.GethessianCheck());
    EXPECT_EQ(s.Size(), 0u); // the settings tree base is empty
    // The vector starts with an element so that the test can tell clearing from leaving alone:
    // both calls must empty it when there is nothing to report.
    std::vector<int> v{1};
    EXPECT_EQ(s.GetSuperSubjects(v), 0);
    EXPECT_TRUE(v.empty());
    v = {1};
    EXPECT_EQ(s.GetSortDataVariables(v), 0);
    EXPECT_TRUE(v.empty());
}

// Fixes the accepted ranges: outer tolerance and outer iterations from 0 inclusive, backtracking
// ratio strictly between 0 and 1, interval contraction strictly between 0 and 0.5, line search
// iterations from 1.
TEST(GLMMSettingsTest, CheckedSettersHonourTheirOpenAndClosedBounds) {
    // NaN makes every ordered comparison false, so a setter that only refused values below a bound
    // would let it in. The NaN rows require a refusal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integer settings share the double field; their rows hold whole numbers, so the casts further
    // down lose nothing.
    struct Case {
        const char* setter;
        double value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"TolOuterLoop", 0.0, true},         {"TolOuterLoop", 1e-9, true},       {"TolOuterLoop", -1e-12, false},
        {"TolOuterLoop", nan, false},        {"MaxOuterIter", 0, true},          {"MaxOuterIter", 7, true},
        {"MaxOuterIter", -1, false},         {"BacktrackingRatio", 0.0, false},  {"BacktrackingRatio", 1e-9, true},
        {"BacktrackingRatio", 0.999, true},  {"BacktrackingRatio", 1.0, false},  {"BacktrackingRatio", nan, false},
        {"IntervalContraction", 0.0, false}, {"IntervalContraction", 0.25, true}, {"IntervalContraction", 0.5, false},
        {"IntervalContraction", nan, false}, {"MaxIterNumOfLineSearch", 0, false}, {"MaxIterNumOfLineSearch", 1, true},
        {"MaxIterNumOfLineSearch", -3, false},
    };
    for (const Case& c : cases) {
        // A new object for each row means that before is the default and not a value left by an
        // earlier row.
        GLMMSettings s;
        const std::string name = c.setter;
        bool answer = false;
        double before = 0, after = 0;
        if (name == "TolOuterLoop") {
            before = s.GetTolOuterLoop();
            answer = s.SetTolOuterLoop(c.value);
            after = s.GetTolOuterLoop();
        } else if (name == "MaxOuterIter") {
            before = s.GetMaxOuterIter();
            answer = s.SetMaxOuterIter(static_cast<int>(c.value));
            after = s.GetMaxOuterIter();
        } else if (name == "BacktrackingRatio") {
            before = s.GetBacktrackingRatio();
            answer = s.SetBacktrackingRatio(c.value);
            after = s.GetBacktrackingRatio();
        } else if (name == "IntervalContraction") {
            before = s.GetIntervalContractionFactorValue();
            answer = s.SetIntervalContractionFactorValue(c.value);
            after = s.GetIntervalContractionFactorValue();
        } else {
            // Any name not matched above ends up here, so a row for another setter needs its own
            // branch first.
            before = s.GetMaxIterNumOfLineSearch();
            answer = s.SetMaxIterNumOfLineSearch(static_cast<int>(c.value));
            after = s.GetMaxIterNumOfLineSearch();
        }
        EXPECT_EQ(answer, c.accepted) << c.setter << " " << c.value;
        // A refused value must leave the old one in place: the ratio 1.0 is refused and the getter
        // still gives 0.5, while 1e-9 is accepted and read back exactly.
        EXPECT_EQ(after, c.accepted ? c.value : before) << c.setter << " " << c.value;
    }
}

// Target, covariate, weights and offset count as continuous; factors and unspecified variables do
// not. For the target the answer also depends on the distribution, as the binomial case at the end
// shows.
TEST(GLMMSettingsTest, IsContinuousByKind) {
    GLMMSettings s = Roles();
    struct Case {
        int variable;
        bool continuous;
    };
    for (const Case& c : std::vector<Case>{{0, true}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true},
                                           {6, true}, {7, false}})
        EXPECT_EQ(s.IsContinuous(c.variable), c.continuous) << c.variable;

    // Negative: false, the table unchanged. Beyond the table: grown to index + 1, unspecified.
    const std::size_t size = s.GetVariableTypes().size();
    // A negative index has no place in the table, so it must neither grow it nor be used as a
    // subscript.
    EXPECT_FALSE(s.IsContinuous(-1));
    EXPECT_EQ(s.GetVariableTypes().size(), size);
    EXPECT_FALSE(s.IsContinuous(14));
    // Index 14 needs 14 + 1 = 15 entries. The assertion stops the test on a shorter table, because
    // the next line reads entry 14.
    ASSERT_EQ(s.GetVariableTypes().size(), 15u);
    EXPECT_EQ(s.GetVariableTypes()[14], AkConst::VAR_UNSPECIFIED);

    // The trials variable is continuous; a binomial single target is not, a normal one is.
    GLMMSettings trials;
    trials.SetDistType(AkConst::DIST_BINOMIAL);
    // Variable 0 takes the events and 1 the trials, so the check that follows concerns the trials.
    ASSERT_TRUE(trials.SetEventsTrials(0, 1));
    EXPECT_TRUE(trials.IsContinuous(1));
    GLMMSettings binary;
    binary.SetDistType(AkConst::DIST_BINOMIAL);
    ASSERT_TRUE(binary.SetDependent(0));
    EXPECT_FALSE(binary.IsContinuous(0));
}

// A subject may be a factor or unspecified but not a covariate or a weight, and a group may not be
// continuous. Each variable of an effect must have the kind the effect uses it as, and must lie
// within the table.
TEST(GLMMSettingsTest, AddRandomSpecChecksKindsAndMarksSubjects) {
    // The row holds a function and not a finished block, so the block is built when the loop
    // reaches the row.
    struct Case {
        const char* what;
        std::function<GLMMRandomSpec()> block;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"intercept, unspecified subject", [] { return Block({7}); }, true},
        {"factor subject", [] { return Block({1}); }, true},
        {"covariate subject", [] { return Block({3}); }, false},
        {"weight subject", [] { return Block({4}); }, false},
        {"continuous group", [] { return Block({7}, {6}); }, false},
        {"factor group", [] { return Block({7}, {2}); }, true},
        {"factor and covariate effect",
         [] {
             GLMMRandomSpec b = Block({7});
             b.AddEffect(Effect({1, 3}, 1, {1}, {3}));
             return b;
         },
         true},
        {"effect factor that is a covariate",
         [] {
             GLMMRandomSpec b;
             b.AddEffect(Effect({3}, 1, {3}));
             return b;
         },
         false},
        {"effect covariate that is a factor",
         [] {
             GLMMRandomSpec b;
             b.AddEffect(Effect({1, 2}, 1, {1}, {2}));
             return b;
         },
         false},
        {"effect variable beyond the kinds",
         [] {
             GLMMRandomSpec b;
             b.AddEffect(Effect({1, 30}, 1, {1}, {30}));
             return b;
         },
         false},
    };
    for (const Case& c : cases) {
        GLMMSettings s = Roles();
        EXPECT_EQ(s.AddRandomSpec(c.block()), c.accepted) << c.what;
        // A refused block is not stored, so the count stays at 0.
        EXPECT_EQ(s.GetNRandomSpecs(), c.accepted ? 1 : 0) << c.what;
    }

    GLMMSettings s = Roles();
    // Only an unspecified subject changes kind: 7 becomes a subject, while 1 is already a factor
    // and stays one.
    ASSERT_TRUE(s.AddRandomSpec(Block({1, 7})));
    EXPECT_EQ(s.GetVariableTypes()[1], AkConst::VAR_FACTOR);
    EXPECT_EQ(s.GetVariableTypes()[7], AkConst::VAR_SUBJECT);
    ASSERT_TRUE(s.AddRandomSpec(Block({8})));
    // Random blocks are numbered from 0 in the order they were added.
    EXPECT_EQ(s.GetRandomSpecs()[0].GetIndex(), 0);
    EXPECT_EQ(s.GetRandomSpecs()[1].GetIndex(), 1);
    // Kinds set before a later check fails stay: 8 becomes a subject, the group refuses.
    GLMMSettings t = Roles();
    EXPECT_FALSE(t.AddRandomSpec(Block({8}, {3})));
    EXPECT_EQ(t.GetVariableTypes()[8], AkConst::VAR_SUBJECT);
}

// The order of calls is part of the contract. SetRepeated checks its subjects against the random
// blocks already present, and a random block added afterwards would not have been part of that
// check.
TEST(GLMMSettingsTest, AddRandomSpecIsRefusedAfterANonDefaultRepeatedBlock) {
    GLMMSettings s = Roles();
    // One subject is enough to make the block non-default, even without a measure.
    ASSERT_TRUE(s.SetRepeated(Repeated({}, {7})));
    EXPECT_FALSE(s.AddRandomSpec(Block({7})));
    EXPECT_EQ(s.GetNRandomSpecs(), 0);

    // A default repeated block set explicitly does not close the random blocks.
    GLMMSettings t = Roles();
    ASSERT_TRUE(t.SetRepeated(GLMMRandomSpec()));
    EXPECT_TRUE(t.AddRandomSpec(Block({7})));
}

// A repeated block may have one effect at most, without covariates. Its measures must lie in the
// table and be neither continuous nor subjects, its subjects may not be measures, and subjects and
// groups may not be continuous. It must also name every subject of the random blocks: {7, 8}
// covers a random {7}, but {7} does not cover {7, 8}.
TEST(GLMMSettingsTest, SetRepeatedChecks) {
    // Rows that need a random block join the two calls with &&, so SetRepeated runs only once the
    // random block is accepted. Their subjects are 7 and 8, which Roles() leaves unspecified and
    // so open to that use.
    struct Case {
        const char* what;
        std::function<bool(GLMMSettings&)> run;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"factor measure, subject", [](GLMMSettings& s) { return s.SetRepeated(Repeated({2}, {7})); }, true},
        {"two effects",
         [](GLMMSettings& s) {
             GLMMRandomSpec r = Repeated({2}, {7});
             r.AddEffect(Effect({2}, 1, {2}));
             return s.SetRepeated(r);
         },
         false},
        {"effect with a covariate",
         [](GLMMSettings& s) {
             GLMMRandomSpec r;
             r.AddEffect(Effect({2, 3}, 1, {2}, {3}));
             r.AddSubjectVar(7);
             return s.SetRepeated(r);
         },
         false},
        {"unspecified measure", [](GLMMSettings& s) { return s.SetRepeated(Repeated({8}, {7})); }, true},
        {"continuous measure", [](GLMMSettings& s) { return s.SetRepeated(Repeated({5}, {7})); }, false},
        {"measure beyond the kinds", [](GLMMSettings& s) { return s.SetRepeated(Repeated({40}, {7})); }, false},
        {"measure that is a subject",
         [](GLMMSettings& s) { return s.AddRandomSpec(Block({8})) && s.SetRepeated(Repeated({8}, {7, 8})); }, false},
        {"subject among the measures", [](GLMMSettings& s) { return s.SetRepeated(Repeated({1, 2}, {2})); }, false},
        {"continuous subject", [](GLMMSettings& s) { return s.SetRepeated(Repeated({2}, {3})); }, false},
        {"continuous group", [](GLMMSettings& s) { return s.SetRepeated(Repeated({2}, {7}, {4})); }, false},
        {"random subjects covered",
         [](GLMMSettings& s) { return s.AddRandomSpec(Block({7})) && s.SetRepeated(Repeated({2}, {7, 8})); }, true},
        {"random subject missing",
         [](GLMMSettings& s) { return s.AddRandomSpec(Block({7, 8})) && s.SetRepeated(Repeated({2}, {7})); }, false},
    };
    for (const Case& c : cases) {
        GLMMSettings s = Roles();
        EXPECT_EQ(c.run(s), c.accepted) << c.what;
        // After a refusal the repeated block must still be the default one, with nothing of the
        // refused block kept.
        EXPECT_EQ(s.GetRepeated().IsDefault(), !c.accepted) << c.what;
        // The repeated block carries -1, which keeps it apart from the random blocks and their
        // indices from 0.
        if (c.accepted) { EXPECT_EQ(s.GetRepeated().GetIndex(), -1) << c.what; }
    }
    GLMMSettings s = Roles();
    ASSERT_TRUE(s.SetRepeated(Repeated({2}, {1, 7})));
    // Subjects are marked as for random blocks: factor 1 keeps its kind and unspecified 7 becomes
    // a subject.
    EXPECT_EQ(s.GetVariableTypes()[1], AkConst::VAR_FACTOR);
    EXPECT_EQ(s.GetVariableTypes()[7], AkConst::VAR_SUBJECT);
}

// In the rows with random blocks the expected list is what all of them share: {1, 2, 7}, {1, 7}
// and {1, 2, 7, 8} give {1, 7}. Blocks with nothing in common, or one without subjects, give an
// empty list.
TEST(GLMMSettingsTest, SuperSubjectsComeFromTheBlockWithFewestSubjects) {
    struct Case {
        std::vector<std::vector<int>> blocks;
        std::vector<int> repeatedSubjects;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{{1, 7}, {7, 8}}, {}, {7}},
        {{{7, 8}, {1, 7}}, {}, {7}},
        {{{1, 2, 7}, {1, 7}, {1, 2, 7, 8}}, {}, {1, 7}},
        {{{1, 7}, {8}}, {}, {}},
        {{{1}, {}}, {}, {}},
        // The repeated block is read only without random blocks.
        {{}, {7, 8}, {7, 8}},
        {{{7}}, {7, 8}, {7}},
    };
    for (const Case& c : cases) {
        GLMMSettings s = Roles();
        for (const auto& b : c.blocks) ASSERT_TRUE(s.AddRandomSpec(Block(b)));
        // Set after the random blocks, since a non-default repeated block would make AddRandomSpec
        // refuse them. An empty list leaves the repeated block untouched.
        if (!c.repeatedSubjects.empty()) { ASSERT_TRUE(s.SetRepeated(Repeated({}, c.repeatedSubjects))); }
        // The 42 must be gone afterwards, which shows that the output is replaced and not appended
        // to.
        std::vector<int> out{42};
        EXPECT_EQ(s.GetSuperSubjects(out), static_cast<int>(c.expected.size()));
        EXPECT_EQ(out, c.expected);
    }
}

// The order is super-subjects, remaining repeated subjects, groups, then measures, with each
// variable listed once. With a random block on 8 and repeated subjects {7, 8}, 8 comes first, then
// 7, then measure 2. A group that is also a measure waits for the end: subject 7, groups {2, 1}
// and measure 2 give 7, 1, 2.
TEST(GLMMSettingsTest, SortVariablesPutRepeatedMeasuresLast) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> blocks;
        // Rows fill these three by position, in the order in which Repeated takes them.
        std::vector<int> factors, subjects, groups;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"subjects, group, measure", {}, {2}, {7, 8}, {8}, {7, 8, 2}},
        {"group is also a measure", {}, {2}, {7}, {2, 1}, {7, 1, 2}},
        {"super-subjects first", {{8}}, {2}, {7, 8}, {}, {8, 7, 2}},
        {"no measure", {{8}}, {}, {7, 8}, {1}, {8, 7, 1}},
    };
    for (const Case& c : cases) {
        GLMMSettings s = Roles();
        for (const auto& b : c.blocks) ASSERT_TRUE(s.AddRandomSpec(Block(b))) << c.what;
        ASSERT_TRUE(s.SetRepeated(Repeated(c.factors, c.subjects, c.groups))) << c.what;
        std::vector<int> out{42};
        EXPECT_EQ(s.GetSortDataVariables(out), static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(GLMMSettingsTest, AddVariablesNoDuplicatedSkipsExcludedAndPresent) {
    const GLMMSettings s;
    std::vector<int> dest{4};
    const std::vector<int> exclude{6};
    // The answer 5 is the length of the input, not the number appended. Starting from {4}, 5 is
    // added, 4 is present, 6 is excluded, the second 5 is now present, and 1 is added.
    EXPECT_EQ(s.AddVariablesNoDuplicated({5, 4, 6, 5, 1}, dest, &exclude), 5);
    EXPECT_EQ(dest, (std::vector<int>{4, 5, 1}));
    // The exclusion list is optional and belongs to one call: without it, 6 is added.
    EXPECT_EQ(s.AddVariablesNoDuplicated({6}, dest), 1);
    EXPECT_EQ(dest, (std::vector<int>{4, 5, 1, 6}));
}

// DoubleCheckSettings reports through the warning collector and also shortens the marginal means
// list to 20. The limit itself is allowed: 20 specifications pass silently, 21 give a warning.
TEST(GLMMSettingsTest, DoubleCheckWarnsInOrderOnceOnList1) {
    struct Case {
        const char* what;
        bool intercept;
        bool withEffect;
        bool subjectNotUsed;
        int nEmmeans;
        bool badResCov;
        std::vector<long> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", false, false, false, 20, false, {}},
        {"intercept only", true, false, false, 0, false, {Status::kOnlyIntercept}},
        {"intercept and effect", true, true, false, 0, false, {}},
        {"21 marginal means", false, true, false, 21, false, {Status::kMoreThan20Emmeans}},
        {"all four",
         true,
         false,
         true,
         25,
         true,
         {Status::kOnlyIntercept, Status::kHasSubjectNotUse, Status::kMoreThan20Emmeans, Status::kBadResidualCovType}},
    };
    for (const Case& c : cases) {
        GLMMSettings s = Roles();
        s.SetInterceptUse(c.intercept);
        // One effect is enough to silence the intercept warning. The variables are both factors, 1
        // and 2, which leaves no covariates, and only 1 enters the effect.
        if (c.withEffect) { ASSERT_TRUE(s.AddModelEffect(Effect(s.GetFactors(), 2, {1}))); }
        s.SetIfHasSubjectNotUse(c.subjectNotUsed);
        // Negated because the stored flag is true when the covariance type is fine.
        s.SetFlagIfBadResCovType(!c.badResCov);
        std::vector<ReVero_820::AkEmmeansSpec> specs(static_cast<std::size_t>(c.nEmmeans));
        // Each specification carries its own position as the covariate value, so the check below
        // can tell which ones survived the cut.
        for (int i = 0; i < c.nEmmeans; ++i) specs[static_cast<std::size_t>(i)].AddCovariate(3, i);
        s.SetEmmeans(specs);
        // The second pass must not repeat a warning, even though the first has already cut the
        // list to 20. The status stays OK in both, since warnings do not count as failure.
        for (int pass = 0; pass < 2; ++pass) EXPECT_TRUE(s.DoubleCheckSettings().IsOK()) << c.what;
        EXPECT_EQ(Codes(s.GetWarningMessages().GetWarnings(false)), c.expected) << c.what;
        EXPECT_TRUE(s.GetWarningMessages().GetWarnings(true).empty()) << c.what;
        ASSERT_EQ(s.GetNEmmeansSpecs(), std::min(c.nEmmeans, 20)) << c.what;
        // The first 20 are the ones kept.
        if (c.nEmmeans > 20) { EXPECT_EQ(s.GetEmmeans()[19].GetCovariates().at(0).second, 19.0) << c.what; }
    }
}

// The call without an argument demands a target but accepts a model with neither intercept nor
// effects. The call with false, on the same object, reports that model as empty.
TEST(GLMMSettingsTest, IsValidSettingsAllowsAnEmptyFixedPart) {
    GLMMSettings noTarget;
    EXPECT_EQ(noTarget.IsValidSettings().GetErrorCode(), ReVero_820::AkLsqStatus::kNoDependent);
    EXPECT_TRUE(noTarget.IsValidSettings().IsError());
    GLMMSettings empty;
    ASSERT_TRUE(empty.SetDependent(0));
    empty.SetInterceptUse(false);
    EXPECT_TRUE(empty.IsValidSettings().IsOK());
    // The base form keeps its own flag.
    EXPECT_EQ(empty.IsValidSettings(false).GetErrorCode(), ReVero_820::AkLsqStatus::kEmptyModel);
}

// Fills the source with nested data, copies it by constructor and by assignment, then changes and
// destroys the source. Whatever a copy still shared with it would show up in the loop at the end.
TEST(GLMMSettingsTest, CopiesAreIndependentOfTheirSource) {
    // Held by pointer so that the source can be destroyed while the copies live on.
    auto source = std::make_unique<GLMMSettings>(Roles());
    GLMMRandomSpec block = Block({7});
    block.AddEffect(Effect({1, 3}, 1, {1}, {3}));
    ASSERT_TRUE(source->AddRandomSpec(block));
    ASSERT_TRUE(source->SetRepeated(Repeated({2}, {7, 8})));
    source->SetScoringTypes({SCORE_XBPRED, SCORE_PROPENSITY});
    source->SetArtificialVars({9});
    source->SetIfHasSubjectNotUse(true);
    // Run for the warning it leaves behind: the subject flag set just above gives the copies one
    // entry to carry over.
    source->DoubleCheckSettings();
    // One entry in the settings tree base, so that Size() can show that the base part is copied
    // too.
    source->AddSetting("key", std::string("value"), false);

    GLMMSettings copied(*source);
    GLMMSettings assigned;
    assigned = *source;

    // Changing the copy leaves the source alone.
    copied.GetWarningMessages().AddWarning(Status::Warning(Status::kPerfectFit), 1);
    ASSERT_TRUE(copied.SetTolOuterLoop(0.5));
    // The source keeps its single warning, while copied now has two: the one it was copied with
    // and the one just added.
    EXPECT_EQ(source->GetWarningMessages().GetWarnings(false).size(), 1u);
    EXPECT_EQ(source->GetTolOuterLoop(), 1e-6);

    // Emptying the lists first makes a shared list visible as a wrong value, without relying on
    // what freed memory happens to hold.
    source->SetScoringTypes({});
    source->SetArtificialVars({});
    source.reset();

    for (const GLMMSettings* s : {&copied, &assigned}) {
        ASSERT_EQ(s->GetNRandomSpecs(), 1);
        const GLMMRandomSpec& b = s->GetRandomSpecs()[0];
        // Two effects: the default one that Block adds and the one over {1, 3}.
        ASSERT_EQ(b.GetEffects().size(), 2u);
        EXPECT_EQ(*b.GetEffects()[1].GetVarIndices(), (std::vector<int>{1, 3}));
        EXPECT_EQ(s->GetRepeated().GetSubjectVars(), (std::vector<int>{7, 8}));
        EXPECT_EQ(s->GetRepeated().GetIndex(), -1);
        EXPECT_EQ(s->GetScoringTypes(), (std::vector<ScoreType>{SCORE_XBPRED, SCORE_PROPENSITY}));
        EXPECT_EQ(s->GetArtificialVars(), std::vector<int>{9});
        EXPECT_EQ(s->Size(), 1u);
        EXPECT_EQ(s->GetEffectAnalysisType(), AkConst::ANALYSIS_TYPE_III);
        EXPECT_EQ(s->GetVariableTypes()[7], AkConst::VAR_SUBJECT);
    }
    EXPECT_EQ(copied.GetWarningMessages().GetWarnings(false).size(), 2u);
    EXPECT_EQ(assigned.GetWarningMessages().GetWarnings(false).size(), 1u);
}

// Display sends its text to the stream it is given and must then put the previous one back. If it
// did not, the word written after it would land in given and the captured text would be empty.
TEST(GLMMSettingsTest, DisplayWritesToTheGivenStreamAndRestoresTheOldOne) {
    GLMMSettings s = Roles();
    ASSERT_TRUE(s.AddRandomSpec(Block({7})));
    // These choices decide which lines appear: quasi-Newton prints the inverse update method and
    // no Hessian method, and backtracking prints its ratio and no interval contraction factor.
    s.SetSearchDirMethod(AkConst::SEARCH_QUASI_NEWTON);
    s.SetHessianInvSubstMethod4QN(AkConst::SUBST_DUAL_BFGS);
    s.SetStepLengthSelectMethod(AkConst::LS_NONMONOTONIC_BACKTRACKING);
    // A number that Display has no name for must be printed as unrecognized.
    s.SetThetaEstType(static_cast<ThetaEstType>(5));

    std::ostringstream given;
    const std::string elsewhere = displaytest::Captured([&] {
        s.Display(given);
        AkDisplay_820::DisplayText(0L, "after");
    });
    EXPECT_EQ(elsewhere, "after");
    const std::string text = given.str();
    const std::vector<std::string> inOrder = {
        "GLMMSettings display start", "Random effects display start", "Random effect count 1",
        "GLMMRandomSpec display begin", "End of random effects display", "Using default Repeated specification",
        "Theta estimation type = unrecognized", "Emmeans Specification start", "Emmeans Specification end",
        "Quasi-Newton", "Dual BFGS", "Backtracking ratio = 0.5", "End of display GLMMSettings object"};
    std::size_t at = 0;
    for (const std::string& line : inOrder) {
        // Searching from the last match makes this a check of order as well as presence. After a
        // miss the position stays put, so one missing line does not make the later ones fail.
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(text.find("Interval contraction factor"), std::string::npos);
    EXPECT_EQ(text.find("Optimizer Hessian method"), std::string::npos);
}

// The counterpart of the previous test: the default Newton search and cubic interpolation print
// the lines that were absent there and leave out the ones that were present. The texts are
// searched from the start, so their order is not checked.
TEST(GLMMSettingsTest, DisplayOfNewtonStepsAndARepeatedBlock) {
    GLMMSettings s = Roles();
    ASSERT_TRUE(s.SetRepeated(Repeated({2}, {7})));
    s.SetHessianCompMethod(AkConst::HESSIAN_HYBRID);
    std::ostringstream out;
    s.Display(out);
    const std::string text = out.str();
    for (const char* line : {"Repeated display start", "End of repeated display", "Newton-Raphson",
                             "Optimizer Hessian method = Hybrid", "Fisher iterations = 1",
                             "Interval contraction factor = 0.1", "Line search iteration limit = 20"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* line : {"Using default Repeated specification", "Backtracking ratio", "Hessian inverse update"})
        EXPECT_EQ(text.find(line), std::string::npos) << line;
}

TEST(GLMMSettingsTest, EnumerationTexts) {
    EXPECT_STREQ(DisplayText(COVAR_AR1), "AR1");
    EXPECT_STREQ(DisplayText(COVAR_TPT), "TP(t)");
    EXPECT_STREQ(DisplayText(COVAR_FAH1), "FAH1");
    // Values outside the named ones, on either side, must give a fixed text. STREQ compares the
    // characters, not the pointers.
    EXPECT_STREQ(DisplayText(static_cast<CovarType>(18)), "unrecognized");
    EXPECT_STREQ(DisplayText(static_cast<CovarType>(-1)), "unrecognized");
    EXPECT_STREQ(DisplayText(INIT_MINQUE0), "MINQUE(0)");
    EXPECT_STREQ(DisplayText(DF_BETWEEN_WITHIN), "Between-within");
    EXPECT_STREQ(DisplayText(PARAM_GENERAL), "General");
    EXPECT_STREQ(DisplayText(LINEAR_MQL), "MQL");
    EXPECT_STREQ(kPrefixString, "@#$ordinal@#$_");
}

}  // namespace glmm_settings_test
