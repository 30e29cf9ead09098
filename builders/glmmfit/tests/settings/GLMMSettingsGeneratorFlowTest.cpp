// The settings generator's flow: collecting the fields the model needs, the order and the end of
// the reading steps, the factors and covariates of the record, the renamed fields and the
// lookup helpers.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"

#include "GeneratorInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace glmm_settings_generator_flow_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using GLMMGeneratorTest::Term;
using GLMMGeneratorTest::Tree;
using GLMMGeneratorTest::Vars;
namespace Status = AkGLMM_800::GLMMStatus;
using Pairs = std::vector<std::pair<std::string, std::string>>;

const std::string kAgeCopy = "@#$ordinal@#$_age";

// The host's full list: weights, offset, trials, the target, factors A (numeric) and B (text), a
// covariate x, a spare covariate z, the repeated-measure field age, the subject and a group.
Vars FullList() {
    Vars vars;
    vars.Cont("y").Cont("w").Cont("off").Cont("f").Cont("n").Num("A", {1, 2, 3}).Str("B", {"p", "q"}).Cont("x");
    vars.Cont("z").Cont("age").Str("Subject", {"s1", "s2", "s3"}).Num("G", {0, 1});
    return vars;
}

// Every kind of field the collection step reads.
Tree FullTree() {
    Tree tree;
    tree.Text("RegressionWeightField", "w")
        .Text("UseOffset", "Variable")
        .Text("OffsetField", "off")
        .Text("FrequencyWeightField", "f")
        .Text("TargetField", "y")
        .Flag("UseTrials", true)
        .Text("TrialsField", "n")
        .Nodes("FixedEffectList", {Term({"A", "x"}, {0, 0}), Term({"x"}, {0}), Term({"A"}, {0})})
        .Nodes("RandomSpecs",
               {Tree()
                    .Flag("Intercept", true)
                    // The second term has no field list: the third one's z is not collected.
                    .Nodes("EffectList", {Term({"B"}, {0}), Tree().Ints("NestingLevels", {0}), Term({"z"}, {0})})
                    .Node("SubjectSpec", Term({"Subject", "Ghost"}, {0, 0}))
                    .Texts("GroupSpec", {"G", "Phantom"})})
        .Node("RepeatedMeasure", Term({"age", "A"}, {0, 0}))
        .Node("ResidualSubjectSpec", Term({"Subject"}, {0}))
        .Texts("ResidualGroupSpec", {"RG"});
    return tree;
}

TEST(GLMMSettingsGeneratorFlowTest, RequiredVariablesOfEveryKind) {
    const Tree tree = FullTree();
    Vars full = FullList();
    GLMMSettingsGenerator gen(tree.Get());
    EXPECT_TRUE(gen.ParseRequiredVars(full.Get()).IsOK());
    const std::vector<std::string> used{"w",       "off",   "f", "y",       "n",   "A",  "x",
                                        "B",       "Subject", "Ghost", "G", "Phantom", "age", "RG"};
    EXPECT_EQ(gen.GetUsedVars(), used);
    EXPECT_EQ(gen.GetRenamedVars(), (Pairs{{kAgeCopy, "age"}}));
    EXPECT_EQ(gen.GetCatPredictors(), (std::vector<std::string>{"A", "B"}));

    // A second collection empties the effect lists and keeps one pair and one of each name.
    EXPECT_TRUE(gen.ParseRequiredVars(full.Get()).IsOK());
    EXPECT_EQ(gen.GetUsedVars(), used);
    EXPECT_EQ(gen.GetRenamedVars(), (Pairs{{kAgeCopy, "age"}}));
    EXPECT_EQ(gen.GetCatPredictors(), (std::vector<std::string>{"A", "B"}));

    // The factors (A, B and the copy of age) and the covariate x reach the record through the
    // model's list, with the copy as a categorical field.
    Vars model;
    model.Cont("y").Num("A", {1, 2, 3}).Str("B", {"p", "q"}).Cont("x").Cont("age").Num(kAgeCopy, {8, 10, 12, 14});
    EXPECT_TRUE(gen.SetFactorsAndCovariates(model.Get()).IsOK());
    EXPECT_EQ(gen.GetGLMMSettings().GetFactors(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(gen.GetGLMMSettings().GetFactorSizes(), (std::vector<int>{3, 2, 4}));
    EXPECT_EQ(gen.GetGLMMSettings().GetCovariates(), std::vector<int>{3});
}

TEST(GLMMSettingsGeneratorFlowTest, RequiredVariablesSkipWhatTheListLacks) {
    struct Case {
        const char* name;
        Tree tree;
        std::vector<std::string> used;
    };
    const Case cases[] = {
        {"regression weight not in the list", Tree().Text("RegressionWeightField", "nope").Text("TargetField", "y"),
         {"y"}},
        {"offset kind in other letter case", Tree().Text("UseOffset", "variable").Text("OffsetField", "off"), {}},
        {"offset as a value", Tree().Text("UseOffset", "Value").Text("OffsetField", "off"), {}},
        {"trials not used", Tree().Flag("UseTrials", false).Text("TrialsField", "n").Text("TargetField", ""), {}},
        {"trials used", Tree().Flag("UseTrials", true).Text("TrialsField", "n"), {"n"}},
        {"fixed field not in the list", Tree().Nodes("FixedEffectList", {Term({"nope", "A"}, {0, 0})}), {"A"}},
        {"repeated field not in the list", Tree().Node("RepeatedMeasure", Term({"nope"}, {0})), {}},
        {"residual subjects and groups used all the same",
         Tree().Node("ResidualSubjectSpec", Term({"S1"}, {0})).Texts("ResidualGroupSpec", {"G1", "S1"}),
         {"S1", "G1"}},
        {"a frequency weight first in order",
         Tree().Text("TargetField", "y").Text("FrequencyWeightField", "f").Text("RegressionWeightField", "w"),
         {"w", "f", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vars full = FullList();
        GLMMSettingsGenerator gen(c.tree.Get());
        EXPECT_TRUE(gen.ParseRequiredVars(full.Get()).IsOK());
        EXPECT_EQ(gen.GetUsedVars(), c.used);
        EXPECT_TRUE(gen.GetRenamedVars().empty());
    }
}

// Fields kept: the categorical repeated-measure field needs no copy; a field in two fixed terms
// is listed once.
TEST(GLMMSettingsGeneratorFlowTest, CategoricalRepeatedFieldIsNotRenamed) {
    const Tree tree = Tree()
                          .Nodes("FixedEffectList", {Term({"B"}, {0}), Term({"B", "x"}, {0, 0})})
                          .Node("RepeatedMeasure", Term({"G"}, {0}));
    Vars full = FullList();
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    EXPECT_EQ(gen.GetUsedVars(), (std::vector<std::string>{"B", "x", "G"}));
    EXPECT_TRUE(gen.GetRenamedVars().empty());
    // G is a factor but not a categorical predictor.
    EXPECT_EQ(gen.GetCatPredictors(), std::vector<std::string>{"B"});
    EXPECT_TRUE(gen.SetFactorsAndCovariates(full.Get()).IsOK());
    EXPECT_EQ(gen.GetGLMMSettings().GetFactors(), (std::vector<int>{6, 11}));
    EXPECT_EQ(gen.GetGLMMSettings().GetCovariates(), std::vector<int>{7});
}

// The model's list for the repeated-measures tree below: the target, age, its categorical copy
// and the subject.
Vars ModelList(double count) {
    Vars vars;
    vars.Cont("y").Cont("age").Num(kAgeCopy, {8, 10, 12, 14}).Str("Subject", {"s1", "s2"}).Count(count);
    return vars;
}

// A normal model with an AR1 repeated block over the copy of age, and options that show which
// steps ran.
Tree RepeatedTree() {
    Tree tree;
    tree.Text("TargetField", "y")
        .Text("DistLinkCombination", "NormalIdentity")
        .Node("RepeatedMeasure", Term({"age"}, {0}))
        .Node("ResidualSubjectSpec", Term({"Subject"}, {0}))
        .Text("ResidualCovarianceType", "AR1")
        .Number("CIn", 90)
        .Number("MaxIterations", 5)
        .Node("UpdateDirectionTech",
              Tree().Text("DirectionMethod", "Newton").Text("Newton", "Hybrid").Number("MaxFisherIterNum", 5))
        .Text("PredValue", "pred")
        .Number("MaxCategories", 40);
    return tree;
}

TEST(GLMMSettingsGeneratorFlowTest, GenerationRunsTheStepsInOrder) {
    const Tree tree = RepeatedTree();
    Vars full = FullList();
    Vars model = ModelList(27);
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    const AkStatus status = gen.GenerateGLMMSettings(model.Get());
    EXPECT_TRUE(status.IsOK());
    EXPECT_EQ(gen.GetStatus(), status);
    const GLMMSettings& glmm = gen.GetGLMMSettings();
    EXPECT_DOUBLE_EQ(glmm.GetConfidenceLevel(), 0.9);
    // The estimation options see the iteration limit of the build options: 5 Fisher steps out of
    // 5 is Fisher scoring throughout.
    EXPECT_EQ(glmm.GetHessianCompMethod(), AkConst::HESSIAN_FISHER_SCORING);
    EXPECT_EQ(glmm.GetScoringTypes(), std::vector<GLMMConst_800::ScoreType>{GLMMConst_800::SCORE_MEANPRED});
    EXPECT_EQ(gen.GetMaxCategories(), 40);
    EXPECT_EQ(gen.GetSaveFieldNames().predValue, "pred");
    // The copy of age is an artificial field of the record.
    EXPECT_EQ(glmm.GetArtificialVars(), std::vector<int>{2});
}

TEST(GLMMSettingsGeneratorFlowTest, NoRecordsEndsBeforeAnyKeyIsRead) {
    const Tree tree = RepeatedTree();
    Vars full = FullList();
    Vars model = ModelList(0);
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    const AkStatus status = gen.GenerateGLMMSettings(model.Get());
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), Status::kNoValidCase);
    EXPECT_TRUE(gen.GetStatus().IsOK());
    const GLMMSettings& glmm = gen.GetGLMMSettings();
    const GLMMSettings defaults;
    EXPECT_EQ(glmm.GetConfidenceLevel(), defaults.GetConfidenceLevel());
    EXPECT_EQ(glmm.GetDependent(), defaults.GetDependent());
    EXPECT_TRUE(glmm.GetFactors().empty());
    EXPECT_TRUE(glmm.GetRepeated().IsDefault());
    EXPECT_TRUE(glmm.GetScoringTypes().empty());
    EXPECT_TRUE(glmm.GetArtificialVars().empty());
    EXPECT_EQ(gen.GetMaxCategories(), 25);
}

// A step that fails ends the generation: the earlier steps' settings stay, the later steps do
// not run, the renamed fields are not recorded and GetStatus keeps its value.
TEST(GLMMSettingsGeneratorFlowTest, FailingStepEndsTheGeneration) {
    Tree tree = RepeatedTree();
    // The marginal-means step fails: a covariate value for a field that is no fixed covariate.
    tree.Nodes("EMMEANS_COVARIATES", {Tree().Text("Field", "age").Text("Constant", "Mean")})
        .Number("ZeroTolerance", 1e-3);
    Vars full = FullList();
    Vars model = ModelList(27);
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    const AkStatus status = gen.GenerateGLMMSettings(model.Get());
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), Status::kEmmeansCovariateNotFixed);
    EXPECT_TRUE(gen.GetStatus().IsOK());
    const GLMMSettings& glmm = gen.GetGLMMSettings();
    const GLMMSettings defaults;
    EXPECT_DOUBLE_EQ(glmm.GetConfidenceLevel(), 0.9);                 // build options ran
    EXPECT_EQ(glmm.GetZeroTolerance(), defaults.GetZeroTolerance());  // estimation did not
    EXPECT_EQ(glmm.GetHessianCompMethod(), defaults.GetHessianCompMethod());
    EXPECT_TRUE(glmm.GetScoringTypes().empty());
    EXPECT_EQ(gen.GetMaxCategories(), 25);
    EXPECT_TRUE(glmm.GetArtificialVars().empty());
}

TEST(GLMMSettingsGeneratorFlowTest, CategoryCountsReadAgain) {
    const Tree tree = Tree().Nodes("FixedEffectList", {Term({"A", "B"}, {0, 0})});
    Vars full = FullList();
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    gen.SetFactorsAndCovariates(full.Get());
    EXPECT_EQ(gen.GetGLMMSettings().GetFactorSizes(), (std::vector<int>{3, 2}));

    // The same fields at the same indices with more categories.
    Vars grown;
    grown.Cont("y").Cont("w").Cont("off").Cont("f").Cont("n").Num("A", {1, 2, 3, 4, 5}).Str("B", {"p", "q", "r"});
    EXPECT_TRUE(gen.ResetSettingAboutCategory(grown.Get()).IsOK());
    EXPECT_EQ(gen.GetGLMMSettings().GetFactorSizes(), (std::vector<int>{5, 3}));

    // A factor without categories is refused by the record: 230055, the counts stay.
    Vars empty;
    empty.Cont("y").Cont("w").Cont("off").Cont("f").Cont("n").Num("A", {1, 2}).Get().AddCatVar(
        "B", "B", 0, AkXML_820::IAkVariable::StringCategoricalLevel, AkXML_820::IAkVariable::InputRole);
    const AkStatus status = gen.ResetSettingAboutCategory(empty.Get());
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), Status::kInternalError);
    EXPECT_EQ(gen.GetGLMMSettings().GetFactorSizes(), (std::vector<int>{5, 3}));
}

TEST(GLMMSettingsGeneratorFlowTest, RenamedFieldsMissingFromTheModelListAreSkipped) {
    const Tree tree = Tree().Node("RepeatedMeasure", Term({"age", "x"}, {0, 0}));
    Vars full = FullList();
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseRequiredVars(full.Get());
    EXPECT_EQ(gen.GetRenamedVars(), (Pairs{{kAgeCopy, "age"}, {"@#$ordinal@#$_x", "x"}}));
    Vars model;
    model.Cont("x").Cont("age").Num(kAgeCopy, {1, 2});
    gen.AddRenamedVars(model.Get());
    EXPECT_EQ(gen.GetGLMMSettings().GetArtificialVars(), std::vector<int>{2});

    // Without any copy in the list the record keeps what it had.
    Vars none;
    none.Cont("x").Cont("age");
    gen.AddRenamedVars(none.Get());
    EXPECT_EQ(gen.GetGLMMSettings().GetArtificialVars(), std::vector<int>{2});
}

TEST(GLMMSettingsGeneratorFlowTest, LookupHelpers) {
    const Tree tree;
    GLMMSettingsGenerator gen(tree.Get());
    EXPECT_EQ(gen.FindVar("a"), -1);
    EXPECT_EQ(gen.FindAndAddToUsedVars("a"), 0);
    EXPECT_EQ(gen.FindAndAddToUsedVars("b"), 1);
    EXPECT_EQ(gen.FindAndAddToUsedVars("a"), 0);
    EXPECT_EQ(gen.FindAndAddToUsedVars("A"), 2); // names are case-sensitive
    EXPECT_EQ(gen.FindVar("b"), 1);
    EXPECT_EQ(gen.GetUsedVars(), (std::vector<std::string>{"a", "b", "A"}));

    std::vector<std::string> names{"p", "q", "p"};
    EXPECT_EQ(gen.FindVar(names, "p"), 0);
    EXPECT_EQ(gen.FindVar(names, "r"), -1);
    EXPECT_EQ(gen.FindAndAddToVector(names, "r"), 3);
    EXPECT_EQ(names.size(), 4u);

    const Pairs pairs{{"@#$ordinal@#$_t", "t"}, {"@#$ordinal@#$_u", "u"}};
    EXPECT_EQ(gen.FindRenamedVar(pairs, "u", false), 1);
    EXPECT_EQ(gen.FindRenamedVar(pairs, "u", true), -1);
    EXPECT_EQ(gen.FindRenamedVar(pairs, "@#$ordinal@#$_t", true), 0);
    EXPECT_EQ(gen.GetNewNameForRenamedCategoryVar("age"), kAgeCopy);

    Vars vars;
    vars.Cont("c").Num("n", {1}).Str("s", {"a"});
    vars.Get().SetWeightVar("wt", "wt", AkXML_820::IAkVariable::RoundWeight);
    const struct {
        int index;
        bool factor;
        bool covariate;
    } levels[] = {{0, false, true}, {1, true, false}, {2, true, false}, {3, false, false}, {-1, false, false},
                  {4, false, false}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.index);
        EXPECT_EQ(gen.HasFactorMeasureLevel(vars.Get(), level.index), level.factor);
        EXPECT_EQ(gen.HasCovariateMeasureLevel(vars.Get(), level.index), level.covariate);
    }
}

}  // namespace glmm_settings_generator_flow_test
