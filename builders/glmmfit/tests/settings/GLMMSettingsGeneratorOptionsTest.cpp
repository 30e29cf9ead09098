// The build and estimation option readers of the settings generator, run on records prepared in
// the test (distribution, blocks, iteration limit) so that each rule is seen on its own.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"

#include "GeneratorInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_settings_generator_options_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using GLMMGeneratorTest::Tree;
using GLMMGeneratorTest::Vars;
namespace Status = AkGLMM_800::GLMMStatus;

// The record is a function-local static, so the returned reference stays valid for the rest of the
// run and a generator built on it is never left with a dangling one.
const AkXML_820::AkSettings& EmptyTree() {
    static const AkXML_820::AkSettings kEmpty;
    return kEmpty;
}

// Each text goes through all five converters, so a row checks both the converter that knows the
// keyword and the fallback of those that don't. The fallbacks are the numbers in the row for the
// empty text: 0, 3, 2, 1, 3. "TypeI", for example, differs from them only in the analysis column
// (0 instead of 3), and "Absolute" only in the convergence column (1 instead of 2).
TEST(GLMMSettingsGeneratorOptionsTest, ConvertersAndTheirRuleForAnyOtherText) {
    GLMMSettingsGenerator gen(EmptyTree());
    // The rows are filled by position, so the order of these fields must match the order of the
    // numbers in the table. The expected values are plain numbers rather than named constants,
    // which means that renumbering a constant shows up here as a failure.
    struct Case {
        const char* text;
        int degreesFreedom;
        int analysis;
        int conv;
        int covb;
        int hessian;
    };
    // Keywords are exact: a text in other letter case falls to the rule for any other text.
    const Case cases[] = {
        {"Residual", 0, 3, 2, 1, 3},      {"Satterthwaite", 1, 3, 2, 1, 3}, {"BetweenWithin", 0, 3, 2, 1, 3},
        {"None", 0, 3, 2, 1, 3},          {"TypeI", 0, 0, 2, 1, 3},         {"TypeIII", 0, 1, 2, 1, 3},
        {"TypeIAndTypeIII", 0, 2, 2, 1, 3}, {"typeIII", 0, 3, 2, 1, 3},     {"Absolute", 0, 3, 1, 1, 3},
        {"absolute", 0, 3, 2, 1, 3},      {"Model", 0, 3, 2, 0, 3},         {"Robust", 0, 3, 2, 1, 3},
        {"model", 0, 3, 2, 1, 3},         {"Fisher", 0, 3, 2, 1, 1},        {"NewtonRaphson", 0, 3, 2, 1, 2},
        {"Raphson", 0, 3, 2, 1, 3},       {"", 0, 3, 2, 1, 3},
    };
    for (const Case& c : cases) {
        // Adds the text to each failure message, since the five expectations below are the same
        // lines for every row.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gen.ToDegreesFreedomType(c.text), c.degreesFreedom);
        EXPECT_EQ(gen.ToAkEffectAnalysisType(c.text), c.analysis);
        EXPECT_EQ(gen.ToAkConvType(c.text), c.conv);
        EXPECT_EQ(gen.ToAkConvbType(c.text), c.covb);
        EXPECT_EQ(gen.ToHessianCompMethod(c.text), c.hessian);
    }
}

// Variables: 0 target y (3 categories or continuous as the case asks), 1 factor A.
struct SortCase {
    const char* name;
    AkConst::DistType dist;
    int targetCategories; // 0: continuous target
    const char* sortTarget;
    const char* sortFactors; // empty: key absent
    // Plain numbers for the sort order: in the rows below "Ascending" gives 0, "Descending" 1 and
    // "Data" 2.
    int expectedTarget;
    int expectedFactors;
};

// The target order is read only for a categorical distribution whose target has at least two
// categories; in the other rows it stays 0 whatever the text says. The factor order follows its
// own key and does not depend on the distribution: the normal row keeps target 0 but still takes 2
// from "Data". A target text that is no keyword, such as "descending", gives 2, the same as
// "Data", and an absent factor key leaves 0.
TEST(GLMMSettingsGeneratorOptionsTest, SortOrders) {
    const SortCase cases[] = {
        {"binomial descending", AkConst::DIST_BINOMIAL, 2, "Descending", "Ascending", 1, 0},
        {"nominal data", AkConst::DIST_NOMINAL_MULTINOMIAL, 3, "Data", "Descending", 2, 1},
        {"ordinal other text", AkConst::DIST_ORDINAL_MULTINOMIAL, 3, "descending", "Data", 2, 2},
        {"normal target not read", AkConst::DIST_NORMAL, 0, "Descending", "Data", 0, 2},
        {"binomial of one category not read", AkConst::DIST_BINOMIAL, 1, "Descending", "", 0, 0},
        {"poisson target not read", AkConst::DIST_POISSON, 0, "Data", "Ascending", 0, 0},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vars vars;
        // The number of categories chooses the kind of target: 0 adds a continuous field, and 1
        // still adds a categorical one, which is how the row with a single category differs from
        // the normal and Poisson rows.
        if (c.targetCategories == 0) {
            vars.Cont("y");
        } else {
            // The categories are the numbers from 0 up, so a count of 3 gives 0, 1, 2 and a count
            // of 1 gives only 0.
            std::vector<double> categories;
            for (int i = 0; i < c.targetCategories; ++i)
                categories.push_back(i);
            vars.Num("y", categories);
        }
        // Added after "y", so that the target keeps index 0, the index given to SetDependent
        // below.
        vars.Num("A", {1, 2});
        GLMMSettings glmm;
        // Distribution and target must be in the record before the reader runs, because it decides
        // from them whether the target text applies.
        glmm.SetDistType(c.dist);
        glmm.SetDependent(0);
        Tree tree;
        tree.Text("SortTarget", c.sortTarget);
        // An empty text in the table means that the key is left out altogether, which tests the
        // default and not the handling of an empty value.
        if (*c.sortFactors != '\0')
            tree.Text("SortFactors", c.sortFactors);
        GLMMSettingsGenerator gen(tree.Get());
        EXPECT_TRUE(gen.ParseSortOrderParamaters(tree.Get(), vars.Get(), glmm).IsOK());
        EXPECT_EQ(glmm.GetTargetSortOrder(), c.expectedTarget);
        EXPECT_EQ(glmm.GetFactorsSortOrder(), c.expectedFactors);
    }
}

// Here the key names are in the wrong case while the values are proper keywords. Had either key
// been matched without regard to case, its order would have become descending.
TEST(GLMMSettingsGeneratorOptionsTest, SortKeyInOtherLetterCaseIsNotFound) {
    Vars vars;
    // Two categories and a binomial distribution meet the condition for reading the target order,
    // so only the spelling of the key can keep it ascending.
    vars.Num("y", {0, 1});
    GLMMSettings glmm;
    glmm.SetDistType(AkConst::DIST_BINOMIAL);
    glmm.SetDependent(0);
    Tree tree;
    tree.Text("sorttarget", "Descending").Text("SORTFACTORS", "Descending");
    GLMMSettingsGenerator gen(tree.Get());
    EXPECT_TRUE(gen.ParseBuildOptionParamaters(tree.Get(), vars.Get(), glmm).IsOK());
    EXPECT_EQ(glmm.GetTargetSortOrder(), AkConst::CATEG_ASCENDING);
    EXPECT_EQ(glmm.GetFactorsSortOrder(), AkConst::CATEG_ASCENDING);
}

// Three separate records are read against the same variables: one with usable entries, one with
// entries that are refused or fall back, and one with a single entry. A fresh record and tree in
// each block keep one result from leaking into the next.
TEST(GLMMSettingsGeneratorOptionsTest, BuildOptions) {
    Vars vars;
    vars.Cont("y");
    {
        GLMMSettings glmm;
        Tree tree;
        tree.Text("AsymEffCov", "Model")
            .Text("DegreesFreedom", "BetweenWithin")
            .Number("CIn", 90)
            .Text("AnalysisType", "TypeI")
            .Number("MaxIterations", 7);
        GLMMSettingsGenerator gen(tree.Get());
        // Starting from Satterthwaite makes the change visible: "BetweenWithin" is not a keyword
        // of its own and must bring the record to the residual method, not leave it as it was.
        glmm.SetDegreesFreedomType(GLMMConst_800::DF_SATTERTHWAITE);
        EXPECT_TRUE(gen.ParseBuildOptionParamaters(tree.Get(), vars.Get(), glmm).IsOK());
        EXPECT_EQ(glmm.GetCovbType(), AkConst::COVB_MODEL);
        EXPECT_EQ(glmm.GetDegreesFreedomType(), GLMMConst_800::DF_RESIDUAL);
        EXPECT_DOUBLE_EQ(glmm.GetConfidenceLevel(), 0.9); // 90 / 100, one rounding
        EXPECT_EQ(glmm.GetEffectAnalysisType(), AkConst::ANALYSIS_TYPE_I);
        // One key feeds two limits: "MaxIterations" 7 sets both the inner and the outer iteration
        // limit to 7.
        EXPECT_EQ(glmm.GetMaxIterations(), 7);
        EXPECT_EQ(glmm.GetMaxOuterIter(), 7);
    }
    {
        // A confidence of 100% and a negative iteration limit are refused by the record; an
        // unknown analysis text asks for no effect tests; any covariance text but "Model" is
        // robust.
        GLMMSettings glmm;
        // Taken before the reader runs, so that the check below compares with the record's own
        // starting value and needs no number written here.
        const int innerDefault = glmm.GetMaxIterations();
        Tree tree;
        tree.Text("AsymEffCov", "model")
            .Text("DegreesFreedom", "Satterthwaite")
            .Number("CIn", 100)
            .Text("AnalysisType", "Type3")
            .Number("MaxIterations", -1);
        GLMMSettingsGenerator gen(tree.Get());
        EXPECT_TRUE(gen.ParseBuildOptionParamaters(tree.Get(), vars.Get(), glmm).IsOK());
        EXPECT_EQ(glmm.GetCovbType(), AkConst::COVB_ROBUST);
        EXPECT_EQ(glmm.GetDegreesFreedomType(), GLMMConst_800::DF_SATTERTHWAITE);
        // 100 would become a level of 1.0, which the record refuses, so its earlier 0.95 remains.
        // The call still reports success: a refused value is not an error.
        EXPECT_EQ(glmm.GetConfidenceLevel(), 0.95);
        EXPECT_EQ(glmm.GetEffectAnalysisType(), AkConst::ANALYSIS_NONE);
        EXPECT_EQ(glmm.GetMaxIterations(), innerDefault);
        EXPECT_EQ(glmm.GetMaxOuterIter(), 20);
    }
    {
        // "CIn" 95 is a percentage.
        GLMMSettings glmm;
        // 0.95 is also what an untouched record holds, as the block above shows. Starting from 0.5
        // makes sure that the value checked below was really computed from the entry, as 95 / 100.
        glmm.SetConfidenceLevel(0.5);
        Tree tree;
        tree.Number("CIn", 95);
        GLMMSettingsGenerator gen(tree.Get());
        gen.ParseBuildOptionParamaters(tree.Get(), vars.Get(), glmm);
        EXPECT_DOUBLE_EQ(glmm.GetConfidenceLevel(), 0.95);
    }
}

// The hybrid Hessian with a number of Fisher steps, against an inner iteration limit of 10.
TEST(GLMMSettingsGeneratorOptionsTest, FisherIterationsDecideTheHessianMethod) {
    // Rows are filled by position: keyword, number of Fisher steps, then the method and the step
    // count expected in the record.
    struct Case {
        const char* newton;
        int fisher; // -100: key absent
        int expectedMethod;
        int expectedFisher;
    };
    // For "Hybrid" the step count is weighed against the inner limit of 10: 0 steps become pure
    // Newton-Raphson, 10 or more become pure Fisher scoring, and 1 to 9 stay hybrid. A negative or
    // absent count leaves the record's 1, and 1 is below the limit, so the method is hybrid. With
    // the other keywords the count is not read, which is why "Raphson" with 10 still ends with 1.
    const Case cases[] = {
        {"Hybrid", 0, AkConst::HESSIAN_NEWTON_RAPHSON, 0},
        {"Hybrid", 10, AkConst::HESSIAN_FISHER_SCORING, 10},
        {"Hybrid", 25, AkConst::HESSIAN_FISHER_SCORING, 25},
        {"Hybrid", 9, AkConst::HESSIAN_HYBRID, 9},
        {"Hybrid", 1, AkConst::HESSIAN_HYBRID, 1},
        {"Hybrid", -2, AkConst::HESSIAN_HYBRID, 1},
        {"Hybrid", -100, AkConst::HESSIAN_HYBRID, 1},
        {"Raphson", 10, AkConst::HESSIAN_NEWTON_RAPHSON, 1},
        {"Fisher", 0, AkConst::HESSIAN_FISHER_SCORING, 1},
        {"hybrid", 0, AkConst::HESSIAN_NEWTON_RAPHSON, 1}, // no keyword: the method stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newton) + " " + std::to_string(c.fisher));
        GLMMSettings glmm;
        // The limit has to be set before the reader runs, because the step count is compared with
        // it. It is the reason why 10 and 9 in the table lead to different methods.
        glmm.SetMaxIterations(10);
        // A known starting method gives the last row its meaning: "hybrid" is no keyword and must
        // leave exactly this value.
        glmm.SetHessianCompMethod(AkConst::HESSIAN_NEWTON_RAPHSON);
        Tree direction;
        // "Newton" appears twice with different roles: first as the value that selects the
        // direction, then as the name of the key that holds the Hessian method.
        direction.Text("DirectionMethod", "Newton").Text("Newton", c.newton);
        // -100 is only a marker of the table and never reaches the tree, unlike -2, which is
        // passed on as a real negative count.
        if (c.fisher != -100)
            direction.Number("MaxFisherIterNum", c.fisher);
        Tree tree;
        tree.Node("UpdateDirectionTech", direction);
        GLMMSettingsGenerator gen(tree.Get());
        EXPECT_TRUE(gen.ParseEstimationParamaters(tree.Get(), glmm).IsOK());
        EXPECT_EQ(glmm.GetSearchDirMethod(), AkConst::SEARCH_NEWTON);
        EXPECT_EQ(glmm.GetHessianCompMethod(), c.expectedMethod);
        EXPECT_EQ(glmm.GetMaxFisherIterNum(), c.expectedFisher);
    }
}

// The direction text decides which of the other keys in the group are looked at. The three blocks
// cover a known text, an absent one and an unknown one, each on a fresh record.
TEST(GLMMSettingsGeneratorOptionsTest, SearchDirection) {
    {
        // Quasi-Newton reads its update and not the Newton keys.
        GLMMSettings glmm;
        // The Newton keys are present on purpose with values that would leave a trace: "Fisher"
        // names a method, and a count of 0 differs from the 1 expected below.
        Tree tree;
        tree.Node("UpdateDirectionTech", Tree()
                                             .Text("DirectionMethod", "QuasiNewton")
                                             .Text("QuasiNewton", "DBFGS")
                                             .Text("Newton", "Fisher")
                                             .Number("MaxFisherIterNum", 0));
        GLMMSettingsGenerator gen(tree.Get());
        gen.ParseEstimationParamaters(tree.Get(), glmm);
        EXPECT_EQ(glmm.GetSearchDirMethod(), AkConst::SEARCH_QUASI_NEWTON);
        EXPECT_EQ(glmm.GetHessianInvSubstMethod4QN(), AkConst::SUBST_DUAL_BFGS);
        // A newly built record supplies the expected method, so the check means "unchanged" and
        // holds whatever the default is.
        EXPECT_EQ(glmm.GetHessianCompMethod(), GLMMSettings().GetHessianCompMethod());
        EXPECT_EQ(glmm.GetMaxFisherIterNum(), 1);
    }
    {
        // Without a direction text nothing of the group is read.
        GLMMSettings glmm;
        Tree tree;
        tree.Node("UpdateDirectionTech", Tree().Text("QuasiNewton", "BFGS").Text("Newton", "Fisher"));
        GLMMSettingsGenerator gen(tree.Get());
        gen.ParseEstimationParamaters(tree.Get(), glmm);
        // Newton and DFP are the values of an untouched record. "BFGS" and "Fisher" stand in the
        // tree but have no effect, because the direction text that opens the group is absent.
        EXPECT_EQ(glmm.GetSearchDirMethod(), AkConst::SEARCH_NEWTON);
        EXPECT_EQ(glmm.GetHessianInvSubstMethod4QN(), AkConst::SUBST_DFP);
        EXPECT_EQ(glmm.GetHessianCompMethod(), GLMMSettings().GetHessianCompMethod());
    }
    {
        // An unknown direction text is quasi-Newton; its unknown update leaves the default.
        GLMMSettings glmm;
        Tree tree;
        tree.Node("UpdateDirectionTech", Tree().Text("DirectionMethod", "newton").Text("QuasiNewton", "BFGS"));
        GLMMSettingsGenerator gen(tree.Get());
        gen.ParseEstimationParamaters(tree.Get(), glmm);
        EXPECT_EQ(glmm.GetSearchDirMethod(), AkConst::SEARCH_QUASI_NEWTON);
        EXPECT_EQ(glmm.GetHessianInvSubstMethod4QN(), AkConst::SUBST_DFP);
    }
}

// Every row supplies both numbers, yet each selection method reads at most one of them. The number
// that is not read must stay at its default, 0.5 for the ratio and 0.1 for the factor.
TEST(GLMMSettingsGeneratorOptionsTest, LineSearch) {
    struct Case {
        const char* selection;
        double ratio;
        double factor;
        int expectedMethod;
        double expectedRatio;
        double expectedFactor;
    };
    // The bisection and backtracking methods take the ratio, the interpolation methods the factor.
    // "Bisection" with 0.3 and 0.2 thus ends with 0.3 and the default 0.1, while "Cubic" with the
    // same numbers ends with 0.5 and 0.2. Two rows carry values that are refused: a ratio of 1.0
    // falls back to 0.5, and a factor of 0.5 falls back to 0.1.
    const Case cases[] = {
        {"Bisection", 0.3, 0.2, AkConst::LS_BISECTION, 0.3, 0.1},
        {"Backtrack", 0.7, 0.2, AkConst::LS_BACKTRACKING, 0.7, 0.1},
        {"NMBacktrack", 1.0, 0.2, AkConst::LS_NONMONOTONIC_BACKTRACKING, 0.5, 0.1},
        {"Cubic", 0.3, 0.2, AkConst::LS_CUBIC_INTERPOLATION, 0.5, 0.2},
        {"Quadratic", 0.3, 0.5, AkConst::LS_QUADRATIC_INTERPOLATION, 0.5, 0.1},
        {"cubic", 0.3, 0.2, AkConst::LS_CUBIC_INTERPOLATION, 0.5, 0.1}, // no keyword: neither read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        GLMMSettings glmm;
        Tree tree;
        tree.Node("LineSearchTech", Tree()
                                        .Text("TerminationRule", "ArmijoGold")
                                        .Text("SelectionMethod", c.selection)
                                        .Number("BacktrackingRatio", c.ratio)
                                        .Number("InterConstFactor", c.factor)
                                        .Number("MaxIterNum", 0));
        // The whole group is read through the general estimation reader, so the test also covers
        // the way from the "LineSearchTech" node to the record.
        GLMMSettingsGenerator gen(tree.Get());
        EXPECT_TRUE(gen.ParseEstimationParamaters(tree.Get(), glmm).IsOK());
        EXPECT_EQ(glmm.GetTerminationRule4LineSearch(), AkConst::LS_ARMIJO_GOLDSTEIN);
        EXPECT_EQ(glmm.GetStepLengthSelectMethod(), c.expectedMethod);
        EXPECT_EQ(glmm.GetBacktrackingRatio(), c.expectedRatio);
        EXPECT_EQ(glmm.GetIntervalContractionFactorValue(), c.expectedFactor);
        EXPECT_EQ(glmm.GetMaxIterNumOfLineSearch(), 20); // 0 refused
    }
}

// The first record takes a usable value for every key. The second meets texts that are no keywords
// and numbers that are out of range, and shows which settings fall back to a fixed choice and
// which keep what the record had.
TEST(GLMMSettingsGeneratorOptionsTest, ObjectiveOptimizerTolerancesAndCriteria) {
    GLMMSettings glmm;
    Tree tree;
    tree.Node("EstimateMethod", Tree().Text("ObjectiveFunMethod", "PL").Text("RandomEffEstMethod", "MQL"))
        .Text("OptimizationTech", "ASM")
        .Number("ZeroTolerance", 1e-9)
        .Number("SingTolerance", 1e-11)
        .Node("StopCritSingInn", Tree()
                                     .Flag("loglikelihoodCheck", true)
                                     .Number("LoglikelihoodConvMin", 1e-5)
                                     .Text("LoglikelihoodConvType", "Absolute")
                                     .Flag("parameterCheck", false)
                                     .Number("ParameterConvInnMin", 1e-7)
                                     .Text("ParameterConvInnType", "Relative")
                                     .Flag("hessianCheck", true)
                                     .Number("HessianConvMin", 1e-4)
                                     .Text("HessianConvType", "Absolute")
                                     .Number("MaxStepHalving", 7))
        .Node("StopCritSingOut", Tree().Number("ParameterConvOutMin", 1e-8));
    // All groups sit in one tree and are read by one call, so a key that ended up in the wrong
    // setting would show, since nearly every number in the tree is different.
    GLMMSettingsGenerator gen(tree.Get());
    EXPECT_TRUE(gen.ParseEstimationParamaters(tree.Get(), glmm).IsOK());
    EXPECT_EQ(glmm.GetThetaEstType(), GLMMConst_800::THETA_PL);
    EXPECT_EQ(glmm.GetLinearApprType(), GLMMConst_800::LINEAR_MQL);
    EXPECT_EQ(glmm.GetIterEstMethod(), AkConst::EST_ACTIVE_SET);
    // The numbers are compared exactly because they are stored without arithmetic, unlike the
    // confidence level, which is divided by 100.
    EXPECT_EQ(glmm.GetZeroTolerance(), 1e-9);
    EXPECT_EQ(glmm.GetTolerance(), 1e-11);
    EXPECT_TRUE(glmm.GetloglikelihoodCheck());
    EXPECT_EQ(glmm.GetLLConCriterion(), 1e-5);
    EXPECT_EQ(glmm.GetLConvergeType(), AkConst::CONV_ABSOLUTE);
    // The criterion and its type are stored even though the check itself is switched off: the flag
    // does not decide whether the two entries beside it are read.
    EXPECT_FALSE(glmm.GetparameterCheck());
    EXPECT_EQ(glmm.GetParamEstConCriterion(), 1e-7);
    EXPECT_EQ(glmm.GetPConvergeType(), AkConst::CONV_RELATIVE);
    EXPECT_TRUE(glmm.GethessianCheck());
    EXPECT_EQ(glmm.GetToleranceHessian(), 1e-4);
    EXPECT_EQ(glmm.GetHConvergeType(), AkConst::CONV_ABSOLUTE);
    EXPECT_EQ(glmm.GetMaxStepHalvingValue(), 7);
    // The outer tolerance comes from its own group, "StopCritSingOut", and is independent of the
    // inner parameter criterion of 1e-7.
    EXPECT_EQ(glmm.GetTolOuterLoop(), 1e-8);

    // The other texts: REPL, PQL, ADM; negative criteria and step halvings below 1 refused.
    GLMMSettings second;
    // An untouched record to compare with; a refused number must leave the second record equal to
    // it.
    const GLMMSettings defaults;
    Tree other;
    other.Node("EstimateMethod", Tree().Text("ObjectiveFunMethod", "pl").Text("RandomEffEstMethod", "mql"))
        .Text("OptimizationTech", "ADM")
        .Node("StopCritSingInn", Tree()
                                     .Number("LoglikelihoodConvMin", -1)
                                     .Number("ParameterConvInnMin", -1)
                                     .Number("HessianConvMin", -1)
                                     .Number("MaxStepHalving", 0))
        .Node("StopCritSingOut", Tree().Number("ParameterConvOutMin", -0.1));
    // These three settings start at the opposite choice. "pl" and "mql" in lower case must
    // therefore actively switch the record to REPL and PQL; a reader that merely ignored unknown
    // texts would leave PL and MQL and fail below.
    second.SetThetaEstType(GLMMConst_800::THETA_PL);
    second.SetLinearApprType(GLMMConst_800::LINEAR_MQL);
    second.SetIterEstMethod(AkConst::EST_ACTIVE_SET);
    GLMMSettingsGenerator otherGen(other.Get());
    EXPECT_TRUE(otherGen.ParseEstimationParamaters(other.Get(), second).IsOK());
    EXPECT_EQ(second.GetThetaEstType(), GLMMConst_800::THETA_REPL);
    EXPECT_EQ(second.GetLinearApprType(), GLMMConst_800::LINEAR_PQL);
    EXPECT_EQ(second.GetIterEstMethod(), AkConst::EST_ADJUSTING_DIRECTION);
    EXPECT_EQ(second.GetLLConCriterion(), defaults.GetLLConCriterion());
    EXPECT_EQ(second.GetParamEstConCriterion(), defaults.GetParamEstConCriterion());
    EXPECT_EQ(second.GetToleranceHessian(), defaults.GetToleranceHessian());
    EXPECT_EQ(second.GetMaxStepHalvingValue(), defaults.GetMaxStepHalvingValue());
    EXPECT_EQ(second.GetTolOuterLoop(), 1e-6);
}

// The entry counts only when the record's distribution is negative binomial. The first two blocks
// read the same tree and differ in the distribution alone; the third shows the rule for a type
// text that is not "Fixed".
TEST(GLMMSettingsGeneratorOptionsTest, DistributionParameterOnlyForNegativeBinomial) {
    const Tree fixed = Tree().Node("DistParamEst", Tree().Text("DistParamType", "Fixed").Number("DistParamFixVal", 2.5));
    {
        GLMMSettings glmm;
        glmm.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
        GLMMSettingsGenerator gen(fixed.Get());
        gen.ParseEstimationParamaters(fixed.Get(), glmm);
        EXPECT_EQ(glmm.GetDistParamType(), GZLConst_800::DIST_PARAM_FIXED);
        EXPECT_EQ(glmm.GetDistParam(), 2.5);
    }
    {
        GLMMSettings glmm;
        glmm.SetDistType(AkConst::DIST_POISSON);
        // Both values are saved before the call, so the later checks state that the reader touched
        // neither, without relying on particular defaults.
        const GZLConst_800::DistParam before = glmm.GetDistParamType();
        const double paramBefore = glmm.GetDistParam();
        GLMMSettingsGenerator gen(fixed.Get());
        gen.ParseEstimationParamaters(fixed.Get(), glmm);
        EXPECT_EQ(glmm.GetDistParamType(), before);
        EXPECT_EQ(glmm.GetDistParam(), paramBefore);
    }
    {
        GLMMSettings glmm;
        glmm.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
        // Starting from the fixed type shows that the lower-case "fixed" is not just ignored: it
        // must turn the type into MLE.
        glmm.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
        const Tree estimated =
            Tree().Node("DistParamEst", Tree().Text("DistParamType", "fixed").Number("DistParamFixVal", 4.0));
        GLMMSettingsGenerator gen(estimated.Get());
        gen.ParseEstimationParamaters(estimated.Get(), glmm);
        EXPECT_EQ(glmm.GetDistParamType(), GZLConst_800::DIST_PARAM_MLE);
        EXPECT_EQ(glmm.GetDistParam(), 1.0); // the value is read only for "Fixed"
    }
}

// The scale table: distribution, random blocks and repeated block against the scale text.
TEST(GLMMSettingsGeneratorOptionsTest, ScaleTable) {
    // These two markers share the integer field with the scale methods, so they must differ from
    // every scale constant used in the table.
    constexpr int kError = -1;
    constexpr int kUnchanged = -2;
    // One row is a full situation: distribution, scale text, which blocks exist, and the outcome.
    struct Case {
        AkConst::DistType dist;
        const char* text; // empty: no "ScaleParameter" entry, which reads as "Automatic"
        bool randomBlock;
        bool repeated;
        int expected; // scale method, kError (230055) or kUnchanged
    };
    // For a continuous distribution "Automatic" and "MLE" give MLE, while "1" and "Pearson" fail
    // without a repeated block; a random block alone does not admit "Pearson". For a discrete one
    // "Automatic" depends on the blocks: Pearson with none, fixed with either kind. "MLE" fails in
    // the discrete rows without a repeated block and is accepted in the nominal row that has one.
    // Tweedie has no refused text, but "Automatic" leaves the record as it is. Texts that are no
    // keyword, such as "pearson" or "Other", count as Pearson.
    const Case cases[] = {
        // continuous
        {AkConst::DIST_NORMAL, "Automatic", false, false, GZLConst_800::SCALE_MLE},
        {AkConst::DIST_GAMMA, "MLE", false, false, GZLConst_800::SCALE_MLE},
        {AkConst::DIST_INVERSE_GAUSSIAN, "1", false, false, kError},
        {AkConst::DIST_NORMAL, "1", false, true, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_GAMMA, "Pearson", false, false, kError},
        {AkConst::DIST_NORMAL, "Pearson", true, false, kError},
        {AkConst::DIST_NORMAL, "Pearson", false, true, GZLConst_800::SCALE_PEARSON},
        {AkConst::DIST_NORMAL, "pearson", false, true, GZLConst_800::SCALE_PEARSON},
        // discrete
        {AkConst::DIST_POISSON, "Automatic", false, false, GZLConst_800::SCALE_PEARSON},
        {AkConst::DIST_POISSON, "Automatic", true, false, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_BINOMIAL, "Automatic", false, true, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_BINOMIAL, "MLE", false, false, kError},
        {AkConst::DIST_NEGATIVE_BINOMIAL, "MLE", true, false, kError},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, "MLE", false, true, GZLConst_800::SCALE_MLE},
        {AkConst::DIST_ORDINAL_MULTINOMIAL, "1", false, false, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_POISSON, "Pearson", false, false, GZLConst_800::SCALE_PEARSON},
        // other distributions
        {AkConst::DIST_TWEEDIE, "Automatic", false, false, kUnchanged},
        {AkConst::DIST_TWEEDIE, "MLE", false, false, GZLConst_800::SCALE_MLE},
        {AkConst::DIST_TWEEDIE, "1", false, false, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_TWEEDIE, "Other", false, false, GZLConst_800::SCALE_PEARSON},
        // no entry: the family's own scale
        {AkConst::DIST_POISSON, "", true, false, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_POISSON, "", false, false, GZLConst_800::SCALE_PEARSON},
        {AkConst::DIST_BINOMIAL, "", false, true, GZLConst_800::SCALE_FIXED},
        {AkConst::DIST_NORMAL, "", true, false, GZLConst_800::SCALE_MLE},
        {AkConst::DIST_TWEEDIE, "", false, false, kUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " dist " + std::to_string(c.dist) + " random " +
                     std::to_string(c.randomBlock) + " repeated " + std::to_string(c.repeated));
        GLMMSettings glmm;
        glmm.SetDistType(c.dist);
        // The random block gets one default-built effect before it is added. ASSERT ends the whole
        // test when the record refuses the block, because the row would otherwise be judged for a
        // situation it does not describe.
        if (c.randomBlock) {
            GLMMRandomSpec block;
            block.AddEffect(ReVero_820::AkModelEffect());
            ASSERT_TRUE(glmm.AddRandomSpec(block));
        }
        // The repeated block is stored through its own setter and not in the list of random
        // blocks, so the two flags of a row can be set independently.
        if (c.repeated) {
            GLMMRandomSpec residual;
            residual.SetCovarianceType(GLMMConst_800::COVAR_DIAG);
            ASSERT_TRUE(glmm.SetRepeated(residual));
        }
        // A marker that shows what the reader left alone.
        glmm.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
        // 3.0 differs from the 1.0 that goes with a fixed scale, so the final check can tell a
        // value that was written from one that was left.
        glmm.SetScaleValue(3.0);
        Tree tree;
        if (*c.text != '\0') tree.Text("ScaleParameter", c.text);
        // Present in every row to show the order of reading: it must reach the record even where
        // the scale text ends the call with an error.
        tree.Number("ZeroTolerance", 1e-3);
        GLMMSettingsGenerator gen(tree.Get());
        const AkStatus status = gen.ParseEstimationParamaters(tree.Get(), glmm);
        EXPECT_EQ(glmm.GetZeroTolerance(), 1e-3); // read before the scale, kept on error
        // A refused combination returns the error and leaves the marker type in place, so no
        // half-chosen scale is left behind. The remaining checks expect success and are skipped.
        if (c.expected == kError) {
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(status.GetErrorCode(), Status::kInternalError);
            EXPECT_EQ(glmm.GetScaleType(), GZLConst_800::SCALE_DEVIANCE);
            continue;
        }
        EXPECT_TRUE(status.IsOK());
        // Leaving the scale alone is a successful outcome, which is why this case comes after the
        // status check.
        if (c.expected == kUnchanged) {
            EXPECT_EQ(glmm.GetScaleType(), GZLConst_800::SCALE_DEVIANCE);
            continue;
        }
        EXPECT_EQ(glmm.GetScaleType(), c.expected);
        // Only the fixed scale also writes a value, 1.0. With MLE and Pearson the 3.0 set above
        // must survive.
        EXPECT_EQ(glmm.GetScaleValue(), c.expected == GZLConst_800::SCALE_FIXED ? 1.0 : 3.0);
    }
}

}  // namespace glmm_settings_generator_options_test
