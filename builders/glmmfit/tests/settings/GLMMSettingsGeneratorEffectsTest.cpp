/*
 * Builds settings trees for a generalized linear mixed model, runs the settings generator over
 * them and checks the record, status, warnings and kept words that come back. In the usual path
 * Base() gives a host without effects, a test adds fixed terms, random blocks or a repeated block
 * to it, and Generate() runs the generator over the list of EffectVars(). Failure tests are tables
 * of edits, one fault at a time, and some of them also fix which of two possible errors is
 * reported first. A few tests call single parse helpers on the generator directly. The last two
 * compare a generated record with a hand-built one through the text that Display writes.
 */
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"

#include "../estimation/DerivFixture.h"
#include "GeneratorTestTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace glmm_settings_generator_effects_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using ReVero_820::AkModelEffect;
using namespace glmmsettingstest;
using namespace GLMMConst_800;
namespace Status = AkGLMM_800::GLMMStatus;

// The generator looks for the categorical copy of a continuous repeated measure under the prefixed
// name, so the list has to hold the variable under exactly this text.
const std::string kTimeCopy = std::string(GLMMConst_800::kPrefixString) + "time";

// The dictionary of these tests, by index:
//  0 "y" continuous target   1 "a" numeric {1, 2, 3}    2 "b" text {u, v}
//  3 "x" continuous          4 "w" regression weight    5 "fw" frequency weight (int)
//  6 "off" offset            7 "subj" numeric {1..4}    8 "grp" text {g, h}
//  9 "time" continuous       10 "visit" numeric {1, 2, 3} 11 "z" continuous
// 12 the categorical copy of "time" {1, 2, 3}             13 "c" numeric {1, 2}
// 14 "ord" ordinal numeric {1, 2, 3}
AkVarList EffectVars() {
    // The order of these calls fixes the indices, and the tests compare against literal numbers
    // such as 13 for "c" and 12 for the copy of "time". Put a new variable at the end; one
    // inserted earlier shifts the later indices and breaks those expectations.
    AkVarList vars;
    AddCont(vars, "y");
    AddNumCat(vars, "a", {1, 2, 3});
    AddTextCat(vars, "b", {"u", "v"});
    AddCont(vars, "x");
    AddCont(vars, "w");
    AddCont(vars, "fw", IAkVariable::IntegerStorage);
    AddCont(vars, "off");
    AddNumCat(vars, "subj", {1, 2, 3, 4});
    AddTextCat(vars, "grp", {"g", "h"});
    AddCont(vars, "time");
    AddNumCat(vars, "visit", {1, 2, 3});
    AddCont(vars, "z");
    AddNumCat(vars, kTimeCopy, {1, 2, 3});
    AddNumCat(vars, "c", {1, 2});
    AddNumCat(vars, "ord", {1, 2, 3}, true);
    vars.SetUnWeightedCount(20);
    return vars;
}

// The weight, frequency weight and offset roles are filled here so that a failure case can misuse
// such a field just by naming it in a term or subject list. No effect key is set, hence a test
// adds what it examines. Tests that put "TargetField" or "DistLinkCombination" again count on the
// later value replacing this one.
AkSettings Base() {
    AkSettings s;
    Put(s, "TargetField", "y");
    Put(s, "DistLinkCombination", "NormalIdentity");
    Put(s, "RegressionWeightField", "w");
    Put(s, "FrequencyWeightField", "fw");
    Put(s, "UseOffset", "Variable");
    Put(s, "OffsetField", "off");
    return s;
}

// A random block node.
AkSettings Block(bool intercept, const std::vector<AkSettings>& effects, const Texts& subjects,
                 const Texts& groups = {}, const char* covariance = nullptr) {
    AkSettings node;
    // The intercept switch is written even when false, while the other parts below are left out
    // when empty. An omitted part is thus an absent key, which is not the same input as a key with
    // an empty value.
    PutFlag(node, "Intercept", intercept);
    if (!effects.empty()) Put(node, "EffectList", effects);
    if (!subjects.empty()) PutNode(node, "SubjectSpec", Term(subjects));
    // Groups are a plain list of texts under their key, whereas subjects are a node of their own
    // in the form that Term builds.
    if (!groups.empty()) Put(node, "GroupSpec", groups);
    if (covariance != nullptr) Put(node, "CovarianceType", std::string(covariance));
    return node;
}

struct Generated {
    // The results are held by value because the generator that produced them is a local of
    // Generate() and is gone when the test reads them.
    AkStatus status;
    GLMMSettings glmm;
    std::vector<AkStatus> warnings;
    AkCommon_820::AkWarnings messages;

    // Turns the parameters kept for one status into plain texts so that a test can compare them
    // with a literal list. A code for which nothing was kept is expected to give an empty list,
    // which is how cases without words are checked.
    std::vector<std::string> Words(const AkStatus& code) {
        std::vector<std::string> texts;
        for (const auto& p : messages.GetParameters(code)) texts.push_back(p.ToString());
        return texts;
    }
};

// Passing false for parseRequired skips the step in which the generator learns the new names of
// continuous fields that need a categorical copy. The record and warnings are fetched even after a
// failed run, since some tests check what a failure leaves behind.
Generated Generate(const AkSettings& host, const AkVarList& vars = EffectVars(), bool parseRequired = true) {
    GLMMSettingsGenerator generator(host);
    // This has to come before GenerateGLMMSettings: a continuous repeated measure such as "time"
    // can't be resolved without the name pair learned here.
    if (parseRequired) generator.ParseRequiredVars(vars);
    Generated out;
    out.status = generator.GenerateGLMMSettings(vars);
    out.glmm = generator.GetGLMMSettings();
    out.warnings = generator.GetWarnings();
    out.messages = generator.GetWarningMessages();
    return out;
}

// Reduces warnings to their numbers, in the order raised, so that one comparison checks both which
// warnings came and how many.
std::vector<long> Codes(const std::vector<AkStatus>& list) {
    std::vector<long> codes;
    for (const AkStatus& s : list) codes.push_back(s.GetErrorCode());
    return codes;
}

// ---- Helpers of the term builder --------------------------------------------------------------

TEST(GLMMSettingsGeneratorEffects, CovarianceKeywordsAreExactWithVCForOtherTexts) {
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    // The match is case-sensitive: "TPt" is a type of its own, but "TPT" and "tp" are not keywords
    // and fall back to VC without an error.
    const std::vector<std::pair<std::string, CovarType>> keywords = {
        {"AR1", COVAR_AR1}, {"ARMA11", COVAR_ARMA11}, {"CS", COVAR_CS},   {"DIAG", COVAR_DIAG}, {"ID", COVAR_ID},
        {"TP", COVAR_TP},   {"TPt", COVAR_TPT},       {"UN", COVAR_UN},   {"VC", COVAR_VC},     {"AD1", COVAR_AD1},
        {"ARH1", COVAR_ARH1}, {"CSH", COVAR_CSH},     {"CSR", COVAR_CSR}, {"FA1", COVAR_FA1},   {"HF", COVAR_HF},
        {"TPH", COVAR_TPH}, {"UNR", COVAR_UNR},       {"FAH1", COVAR_FAH1}, {"tp", COVAR_VC},   {"TPT", COVAR_VC},
        {"", COVAR_VC}};
    for (const auto& k : keywords) EXPECT_EQ(generator.ToCovarType(k.first), k.second) << k.first;
}

TEST(GLMMSettingsGeneratorEffects, SortByNestingLevelIsStableAndLeavesOrderedListsAlone) {
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    // Levels {2, 0, 1, 0, 2} put q and s first (level 0), then r (1), then p and t (2). Within a
    // level the input order stays, and the two lists are permuted together so that a field keeps
    // its level.
    Texts fields = {"p", "q", "r", "s", "t"};
    Ints levels = {2, 0, 1, 0, 2};
    generator.SortEffVarsByNestingLevel(fields, levels);
    EXPECT_EQ(fields, (Texts{"q", "s", "r", "p", "t"}));
    EXPECT_EQ(levels, (Ints{0, 0, 1, 2, 2}));
    // Equal levels must not be ordered by name: "t" stays ahead of "p".
    Texts same = {"t", "p"};
    Ints equal = {1, 1};
    generator.SortEffVarsByNestingLevel(same, equal);
    EXPECT_EQ(same, (Texts{"t", "p"}));
}

TEST(GLMMSettingsGeneratorEffects, ParseCovarianceTypeNeedsABandForTPt) {
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    GLMMRandomSpec block;
    AkSettings node;
    // A node without the key gives ID, which differs from the VC that ToCovarType gives for a text
    // it does not know. The two defaults belong to different inputs and should not be merged.
    EXPECT_TRUE(generator.ParseCovarianceType(node, block).IsOK());
    EXPECT_EQ(block.GetCovarianceType(), COVAR_ID);
    // The type alone is refused. The same node passes below once the band is added, so the missing
    // band is the sole cause of the error.
    Put(node, "CovarianceType", "TPt");
    EXPECT_EQ(generator.ParseCovarianceType(node, block), Status::Error(Status::kInternalError));
    // The band is put as a floating-point value and arrives in the block as the integer 3.
    Put(node, "CovarianceTBand", 3.0);
    EXPECT_TRUE(generator.ParseCovarianceType(node, block).IsOK());
    EXPECT_EQ(block.GetCovarianceType(), COVAR_TPT);
    EXPECT_EQ(block.GetT4TP(), 3);
}

// ---- Fixed part -------------------------------------------------------------------------------

TEST(GLMMSettingsGeneratorEffects, NestedTermsAreBuiltFromTheCrossedPartOutwards) {
    AkSettings host = Base();
    // c within a: built as a, then c one level deeper. (a c) within subj: parentheses.
    Put(host, "FixedEffectList",
        std::vector<AkSettings>{Term({"c", "a"}, {1, 0}), Term({"x", "a"}), Term({"subj", "a", "c"}, {2, 1, 1})});
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    const std::vector<AkModelEffect>& effects = out.glmm.GetModelEffects();
    ASSERT_EQ(effects.size(), 3u);
    // Index 1 is "a" at level 0 and counts as a factor of the term; index 13 is "c" at level 1 and
    // does not, because nesting is kept apart from the crossed factors.
    EXPECT_EQ(effects[0].ContainsFactor(1), 1);
    EXPECT_EQ(effects[0].ContainsFactor(13), 0);
    EXPECT_FALSE(effects[0].GetFactorsInParens());
    // The indices follow the order written in the settings, c then a, although the term was built
    // in order of level.
    EXPECT_EQ(effects[0].GetVarsIndicesForTheEffectInSetting(), (Ints{13, 1}));
    // A term without nesting levels is a plain crossing, and its fields are split by kind: the
    // continuous "x" goes to the covariates and "a" to the factors.
    EXPECT_EQ(effects[1].GetCovariates(), (Ints{3}));
    EXPECT_EQ(effects[1].GetFactors(), (Ints{1}));
    // Two variables share the lowest level here, so they have to be held together in parentheses
    // under "subj". That lowest level is 1 and not 0: what counts is the order of the levels, not
    // their absolute values.
    EXPECT_TRUE(effects[2].GetFactorsInParens());
    EXPECT_EQ(effects[2].ContainsFactor(7), 0);
    EXPECT_EQ(effects[2].ContainsFactor(1), 1);
    EXPECT_EQ(effects[2].ContainsFactor(13), 1);
}

TEST(GLMMSettingsGeneratorEffects, DuplicateFixedTermsAreDroppedWithOneWarning) {
    // Seven nodes go in. The second and third {"a"} are dropped as duplicates, while {"a", "b"}
    // and {"b", "a"} both stay because field order counts when terms are compared. The last node
    // has fewer levels than fields and is passed over without a warning.
    AkSettings host = Base();
    Put(host, "FixedEffectList",
        std::vector<AkSettings>{Term({"a"}), Term({"a"}), Term({"a", "b"}), Term({"b", "a"}), Term({"a"}),
                                Term({"x", "x"}), Term({"a", "b", "x"}, {0, 1})});
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    const std::vector<AkModelEffect>& effects = out.glmm.GetModelEffects();
    ASSERT_EQ(effects.size(), 4u); // a, a*b, b*a, x*x; the node with three fields and two levels is skipped
    // A covariate may appear twice in one term: x*x is stored as one covariate with multiplicity
    // 2. A repeated factor is refused instead, as the failure table shows.
    EXPECT_EQ(effects[3].GetCovMultiplicities(), (Ints{2}));
    // Two duplicates were dropped, yet the code is listed once.
    EXPECT_EQ(Codes(out.warnings), (std::vector<long>{Status::kDuplicatedEffectInFixed}));
    EXPECT_EQ(out.Words(Status::Warning(Status::kDuplicatedEffectInFixed)), (Texts{"fixed"}));
}

TEST(GLMMSettingsGeneratorEffects, InterceptAndTransformSwitches) {
    AkSettings host = Base();
    PutFlag(host, "Intercept", false);
    // This asks for the transform while there is no fixed term, so the record must still show its
    // default afterwards.
    PutFlag(host, "FixedEffsTrans", true);
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK());
    EXPECT_FALSE(out.glmm.GetInterceptUse());
    // No fixed term accepted: the transform switch is not read.
    EXPECT_EQ(out.glmm.GetTransformEffects(), GLMMSettings().GetTransformEffects());
    Put(host, "FixedEffectList", std::vector<AkSettings>{Term({"a"})});
    // The negated default is used so that the check can't pass merely because the switch was
    // ignored.
    PutFlag(host, "FixedEffsTrans", !GLMMSettings().GetTransformEffects());
    EXPECT_EQ(Generate(host).glmm.GetTransformEffects(), !GLMMSettings().GetTransformEffects());

    // The ordinal model keeps its intercept.
    Put(host, "TargetField", "ord");
    // The host still carries "Intercept" = false from above; the record must report true in spite
    // of it, since an ordinal target overrides the switch.
    Put(host, "DistLinkCombination", "NominalLogit");
    out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    EXPECT_TRUE(out.glmm.GetInterceptUse());
}

// ---- Failure codes of the three readers, with the words kept for them --------------------------

struct EffectFailure {
    // Shown through SCOPED_TRACE, so that a failed expectation names the row of the table it came
    // from.
    const char* what;
    // Applied to a fresh Base() host, which keeps one case from leaking settings into the next.
    std::function<void(AkSettings&)> edit;
    long code;
    // Compared as a whole and in order. An empty list is a check too: it demands that no word was
    // kept for the code.
    std::vector<std::string> words;
};

// Gives a braced list the type std::vector<AkSettings>, the form in which lists of terms and
// blocks are put into a host.
std::vector<AkSettings> Nodes(std::initializer_list<AkSettings> nodes) { return std::vector<AkSettings>(nodes); }

TEST(GLMMSettingsGeneratorEffects, FailureCodesInTheirOrder) {
    // Where an input breaks two rules at once, the expected code also fixes the order of the
    // checks. Moving a check in the generator can therefore fail a case even though the input is
    // still refused.
    const std::vector<EffectFailure> cases = {
        // Fixed terms.
        {"numeric factor twice", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"a", "a"})})); }, Status::kFieldTwiceInTerm,
         {}},
        {"text factor twice passes the duplicate test, then the factor is refused",
         [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"b", "b"})})); }, Status::kInternalError, {}},
        {"continuous nesting field",
         [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"x", "a"}, {1, 0})})); }, Status::kContinuousNested, {}},
        {"unknown nesting field",
         [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"A", "a"}, {1, 0})})); }, Status::kUnknownField, {"A"}},
        {"unknown field", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"A"})})); }, Status::kUnknownField, {"A"}},
        {"target in a fixed term", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"a", "y"})})); },
         Status::kFixedUsesTarget, {"target"}},
        {"offset in a fixed term", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"off"})})); }, Status::kFixedUsesWeightOrOffset,
         {"offset"}},
        {"frequency weight in a fixed term", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"fw"})})); },
         Status::kFreqWeightInTerm, {}},
        // Random blocks.
        {"block without intercept or term",
         [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(false, {}, {"subj"})})); }, Status::kNoEffectsInRandom, {}},
        {"block whose only term is skipped",
         [](AkSettings& s) {
             // Two fields with one level make the term one that is skipped. With the intercept
             // off, the block ends up empty and is refused like a block that never had a term.
             Put(s, "RandomSpecs", Nodes({Block(false, {Term({"a", "b"}, {0})}, {"subj"})}));
         },
         Status::kNoEffectsInRandom, {}},
        {"analysis weight in a random term",
         [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(false, {Term({"w"})}, {"subj"})})); }, Status::kRandomUsesWeightOrOffset,
         {"analysis weight"}},
        {"target as subject",
         [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(true, {}, {"y"})})); }, Status::kSubjectIsTarget,
         {"target", "subjects"}},
        {"continuous subject, residual subjects without fields",
         [](AkSettings& s) {
             // The residual subject node exists but names no field, so it counts as not given. The
             // comparison with residual subjects is then not made, and the continuous subject
             // itself is reported.
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"z"})}));
             PutNode(s, "ResidualSubjectSpec", AkSettings());
         },
         Status::kContinuousSubject, {}},
        {"continuous subject, residual subjects given",
         [](AkSettings& s) {
             // The same continuous subject as in the case before, but now with a residual subject.
             // "z" is not among the residual subjects, and that is reported ahead of its being
             // continuous.
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"z"})}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj"}));
         },
         Status::kRandomSubjectNotInRepeated, {}},
        {"group of a nominal model",
         [](AkSettings& s) {
             // The target moves to the categorical "a" to suit a nominal model. The group "grp" is
             // itself a valid categorical field, so the refusal comes from the kind of model.
             Put(s, "TargetField", "a");
             Put(s, "DistLinkCombination", "NominalLogit");
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"subj"}, {"grp"})}));
         },
         Status::kGroupInNominal, {}},
        {"continuous group", [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(true, {}, {"subj"}, {"z"})})); },
         Status::kContinuousGroup, {}},
        {"offset as group", [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(true, {}, {"subj"}, {"off"})})); },
         Status::kOffsetAsSubject, {"grouping"}},
        // The target of a continuous model is continuous to the record, which refuses it as a
        // group field even where the list calls it categorical.
        {"refused random block: group the record takes for continuous",
         [](AkSettings& s) {
             Put(s, "TargetField", "a");
             Put(s, "DistLinkCombination", "PoissonLog");
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"subj"}, {"a"})}));
         },
         Status::kContinuousGroup, {}},
        // Repeated block.
        {"weight as repeated measure",
         [](AkSettings& s) {
             // The weight role is moved to the categorical "c" on purpose. The usual weight "w" is
             // continuous and would fail earlier, on the lookup of its copy, as the next case
             // shows.
             Put(s, "RegressionWeightField", "c");
             PutNode(s, "RepeatedMeasure", Term({"c"}));
         },
         Status::kWeightAsSubject, {"repeated measures"}},
        // A continuous field enters through its copy, which the list lacks here.
        // the host's list lacks the categorical copy of the continuous field: the copy is named
        {"continuous weight as repeated measure", [](AkSettings& s) { PutNode(s, "RepeatedMeasure", Term({"w"})); },
         Status::kUnknownField, {std::string(GLMMConst_800::kPrefixString) + "w"}},
        {"target as repeated measure",
         [](AkSettings& s) {
             // "a" is categorical in the list, so it is looked up under its own name and the
             // target check is reached. A continuous target would first be replaced by its copy.
             Put(s, "TargetField", "a");
             Put(s, "DistLinkCombination", "PoissonLog");
             PutNode(s, "RepeatedMeasure", Term({"a"}));
         },
         Status::kSubjectIsTarget, {"target", "repeated measures"}},
        {"random subject among the repeated measures",
         [](AkSettings& s) {
             // "visit" is both the random subject and the repeated measure. No residual subject is
             // given either, but the clash is what gets reported, so it is tested ahead of the
             // missing subjects.
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"visit"})}));
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
         },
         Status::kRepeatedMeasureAsSubjectInRandom, {}},
        {"repeated measures without residual subjects",
         [](AkSettings& s) { PutNode(s, "RepeatedMeasure", Term({"visit"})); }, Status::kNoSubjectInRepeated, {}},
        {"repeated measures with an empty residual subject list",
         [](AkSettings& s) {
             // A residual subject node with an empty field list gives the same error as no node at
             // all.
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({}));
         },
         Status::kNoSubjectInRepeated, {}},
        {"offset as residual subject",
         [](AkSettings& s) {
             // An offset used as a group field gives this same code; the kept word, "subjects"
             // here and "grouping" there, tells the two apart.
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"off"}));
         },
         Status::kOffsetAsSubject, {"subjects"}},
        {"residual subject among the repeated measures",
         [](AkSettings& s) {
             // One shared field is enough for the refusal: "subj" is fine, "visit" clashes.
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj", "visit"}));
         },
         Status::kDuplicatedVarInRepeatedSubjectAndMeasure, {}},
        {"random subject that is no residual subject",
         [](AkSettings& s) {
             // The random subjects have to be found among the residual ones: {c} is not contained
             // in {subj}.
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"c"})}));
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj"}));
         },
         Status::kRandomSubjectNotInRepeated, {}},
        {"weight as residual group",
         [](AkSettings& s) {
             // "w" is continuous as well as the weight. The expected code shows that the role of a
             // field is tested before its kind.
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj"}));
             Put(s, "ResidualGroupSpec", Texts{"w"});
         },
         Status::kWeightAsSubject, {"grouping"}},
        {"continuous residual group",
         [](AkSettings& s) {
             // "z" has no role in the model, so its being continuous is the one thing left to
             // refuse.
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj"}));
             Put(s, "ResidualGroupSpec", Texts{"z"});
         },
         Status::kContinuousGroup, {}},
        {"refused repeated block: residual group the record takes for continuous",
         [](AkSettings& s) {
             // As with the random group above, the list holds "a" as categorical while the record
             // takes the target of this model for continuous, so the refusal comes from the record
             // and is passed on with the same code.
             Put(s, "TargetField", "a");
             Put(s, "DistLinkCombination", "PoissonLog");
             PutNode(s, "RepeatedMeasure", Term({"visit"}));
             PutNode(s, "ResidualSubjectSpec", Term({"subj"}));
             Put(s, "ResidualGroupSpec", Texts{"a"});
         },
         Status::kContinuousGroup, {}},
        // Residual subjects without repeated measures.
        {"random subject that is no residual subject, no repeated measures",
         [](AkSettings& s) {
             // The containment rule for random subjects also holds when no repeated measure is
             // given: {subj} is not contained in {c}.
             Put(s, "RandomSpecs", Nodes({Block(true, {}, {"subj"})}));
             PutNode(s, "ResidualSubjectSpec", Term({"c"}));
         },
         Status::kRandomSubjectNotInRepeated, {}},
        {"residual groups without repeated measures", [](AkSettings& s) { Put(s, "ResidualGroupSpec", Texts{"grp"}); },
         Status::kGroupInRepeated, {}},
    };
    for (const EffectFailure& c : cases) {
        SCOPED_TRACE(c.what);
        AkSettings host = Base();
        c.edit(host);
        // A failure is an expected outcome here and the checks don't abort the test, so one wrong
        // row does not hide the results of the rows after it.
        Generated out = Generate(host);
        EXPECT_TRUE(out.status.IsError());
        EXPECT_EQ(out.status.GetErrorCode(), c.code);
        // The lookup key is rebuilt from the expected code and not taken from the returned status,
        // so the words must be filed under the code that the table names.
        EXPECT_EQ(out.Words(Status::Error(c.code)), c.words);
    }
}

// A key that a term, subject or block node does not hold (a misspelt one, as a damaged
// document gives it) would drop the term, the subjects or the option unsaid: it is refused
// with 230125, the key and the node's key as its words, wherever the generator reads nodes.
AkSettings Misspelt(const std::string& key, const Texts& fields) {
    AkSettings node;
    Put(node, key, fields);
    // The second key is spelt correctly and has one level for each field, which leaves the
    // misspelt key as the single fault in the node.
    Put(node, "NestingLevels", Ints(fields.size(), 0));
    return node;
}

TEST(GLMMSettingsGeneratorEffects, KeyANodeDoesNotHoldIsRefusedNamingIt) {
    // In the unknown-key cases the first word is the offending key and the second is the key under
    // which its node hangs, not the outermost one: a bad key in a random term names "EffectList",
    // not "RandomSpecs". Keys must match exactly, so a lower-case "fields" and a "Fields " with a
    // trailing blank are refused too.
    const std::vector<EffectFailure> cases = {
        {"fixed term", [](AkSettings& s) { Put(s, "FixedEffectList", Nodes({Term({"a"}), Misspelt("Fielts", {"b"})})); },
         Status::kUnknownSetting, {"Fielts", "FixedEffectList"}},
        {"random term",
         [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(true, {Misspelt("fields", {"a"})}, {"subj"})})); },
         Status::kUnknownSetting, {"fields", "EffectList"}},
        {"random block",
         [](AkSettings& s) {
             // The block is valid before the extra key goes in. If the key were ignored, the block
             // would silently keep a default covariance in place of UN.
             AkSettings block = Block(true, {}, {"subj"});
             Put(block, "CovarianceTyp", "UN");
             Put(s, "RandomSpecs", Nodes({block}));
         },
         Status::kUnknownSetting, {"CovarianceTyp", "RandomSpecs"}},
        {"subjects of a block",
         [](AkSettings& s) {
             // The block is made without subjects so that the misspelt node can be put in as its
             // SubjectSpec.
             AkSettings block = Block(true, {}, {});
             PutNode(block, "SubjectSpec", Misspelt("Field", {"subj"}));
             Put(s, "RandomSpecs", Nodes({block}));
         },
         Status::kUnknownSetting, {"Field", "SubjectSpec"}},
        {"repeated measures", [](AkSettings& s) { PutNode(s, "RepeatedMeasure", Misspelt("Fieldz", {"a"})); },
         Status::kUnknownSetting, {"Fieldz", "RepeatedMeasure"}},
        {"residual subjects", [](AkSettings& s) { PutNode(s, "ResidualSubjectSpec", Misspelt("Fields ", {"c"})); },
         Status::kUnknownSetting, {"Fields ", "ResidualSubjectSpec"}},
        // A name that names no field: the subject of a block.
        {"subject field", [](AkSettings& s) { Put(s, "RandomSpecs", Nodes({Block(true, {}, {"Subjct"})})); },
         Status::kUnknownField, {"Subjct"}},
    };
    for (const EffectFailure& c : cases) {
        SCOPED_TRACE(c.what);
        AkSettings host = Base();
        c.edit(host);
        Generated out = Generate(host);
        // An unknown key has to stop the run with an error; a warning would not satisfy this
        // check.
        EXPECT_TRUE(out.status.IsError());
        EXPECT_EQ(out.status.GetErrorCode(), c.code);
        EXPECT_EQ(out.Words(Status::Error(c.code)), c.words);
    }
}

// A block the record refuses for a reason other than a continuous group is an error, not a block
// that silently vanishes: here the record has not been given the factor kinds of the layout.
TEST(GLMMSettingsGeneratorEffects, RefusedBlocksAreInternalErrors) {
    const AkVarList vars = EffectVars();
    AkSettings host = Base();
    Put(host, "RandomSpecs", Nodes({Block(false, {Term({"a"})}, {"subj"})}));
    PutNode(host, "RepeatedMeasure", Term({"visit"}));
    PutNode(host, "ResidualSubjectSpec", Term({"subj"}));
    GLMMSettingsGenerator generator(host);
    // These are the indices of "a" and "visit", the two factors that the blocks use. The term
    // takes the address of this vector, so the vector is declared first and outlives it.
    const std::vector<int> layout = {1, 10};
    AkModelEffect effect(2, 0, &layout);

    // An empty record, passed straight to the two readers. GenerateGLMMSettings would have filled
    // in the factors beforehand, and the refusal tested here would not occur.
    GLMMSettings glmm;
    EXPECT_EQ(generator.ParseRandomEffectParamaters(host, vars, glmm, effect).GetErrorCode(),
              Status::kInternalError);
    // A refused block must leave nothing behind: the count stays at zero, and further down the
    // repeated block stays at its default.
    EXPECT_EQ(glmm.GetNRandomSpecs(), 0);
    EXPECT_EQ(generator.ParseResidualEffectsParamaters(host, vars, glmm, effect).GetErrorCode(),
              Status::kInternalError);
    EXPECT_TRUE(glmm.GetRepeated().IsDefault());
}

// ---- Random blocks ------------------------------------------------------------------------------

TEST(GLMMSettingsGeneratorEffects, RandomBlocksWithTermsSubjectsGroupsAndCovariance) {
    AkSettings host = Base();
    // The second {"x"} is a duplicate inside the block. With the intercept, which comes first,
    // three effects remain out of the four asked for.
    AkSettings block = Block(true, {Term({"x"}), Term({"x"}), Term({"a"})}, {"subj", "c"}, {"grp"}, "UN");
    // "a" is also a term of the first block. Duplicates are looked for within a block: were this
    // one dropped, the block would have neither intercept nor term and the run would fail.
    AkSettings second = Block(false, {Term({"a"})}, {"subj"}, {}, "TPt");
    // Needed because TPt without a band is refused; the 2.0 reads back below as the integer 2.
    Put(second, "CovarianceTBand", 2.0);
    // The target may be a group field.
    AkSettings third = Block(true, {}, {"subj"}, {"b"}, "VC");
    Put(host, "RandomSpecs", Nodes({block, second, third}));
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    ASSERT_EQ(out.glmm.GetNRandomSpecs(), 3);
    const GLMMRandomSpec& first = out.glmm.GetRandomSpecs()[0];
    ASSERT_EQ(first.GetEffects().size(), 3u); // intercept, x, a
    EXPECT_TRUE(first.GetEffects()[0].IsIntercept());
    EXPECT_EQ(first.GetEffects()[1].GetCovariates(), (Ints{3}));
    EXPECT_EQ(first.GetSubjectVars(), (Ints{7, 13}));
    EXPECT_EQ(first.GetGroupVars(), (Ints{8}));
    EXPECT_EQ(first.GetCovarianceType(), COVAR_UN);
    EXPECT_EQ(out.glmm.GetRandomSpecs()[1].GetCovarianceType(), COVAR_TPT);
    EXPECT_EQ(out.glmm.GetRandomSpecs()[1].GetT4TP(), 2);
    EXPECT_EQ(out.glmm.GetRandomSpecs()[2].GetCovarianceType(), COVAR_VC);
    EXPECT_EQ(Codes(out.warnings), (std::vector<long>{Status::kDuplicatedEffectInRandoms}));
    EXPECT_EQ(out.Words(Status::Warning(Status::kDuplicatedEffectInRandoms)), (Texts{"random"}));
}

TEST(GLMMSettingsGeneratorEffects, DuplicateBlocksAreDroppedWithOneWarning) {
    AkSettings host = Base();
    const AkSettings block = Block(true, {Term({"a"})}, {"subj"});
    // The third block differs from the others in its covariance type alone, and that makes it a
    // block of its own. Of the four blocks two remain, and the two dropped ones give a single
    // warning.
    Put(host, "RandomSpecs", Nodes({block, block, Block(true, {Term({"a"})}, {"subj"}, {}, "DIAG"), block}));
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    EXPECT_EQ(out.glmm.GetNRandomSpecs(), 2);
    EXPECT_EQ(Codes(out.warnings), (std::vector<long>{Status::kDuplicateRandomBlock}));
    // Unlike the warning for duplicate terms, this one carries no word.
    EXPECT_FALSE(out.messages.HasParameter(Status::Warning(Status::kDuplicateRandomBlock)));
}

// ---- Repeated block and residual subjects ------------------------------------------------------

TEST(GLMMSettingsGeneratorEffects, RepeatedBlockOverAContinuousFieldUsesItsCategoricalCopy) {
    AkSettings host = Base();
    Put(host, "RandomSpecs", Nodes({Block(true, {}, {"subj"})}));
    PutNode(host, "RepeatedMeasure", Term({"time"}));
    PutNode(host, "ResidualSubjectSpec", Term({"subj"}));
    Put(host, "ResidualGroupSpec", Texts{"grp"});
    Put(host, "ResidualCovarianceType", "AR1");
    Generated out = Generate(host);
    ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
    const GLMMRandomSpec& repeated = out.glmm.GetRepeated();
    ASSERT_EQ(repeated.GetEffects().size(), 1u);
    // The settings name "time", index 9, but the term must hold index 12, its categorical copy.
    EXPECT_EQ(repeated.GetEffects()[0].GetFactors(), (Ints{12}));
    EXPECT_EQ(repeated.GetSubjectVars(), (Ints{7}));
    EXPECT_EQ(repeated.GetGroupVars(), (Ints{8}));
    EXPECT_EQ(repeated.GetCovarianceType(), COVAR_AR1);
    // The residual subject "subj" is also the subject of the random block, so no subject is left
    // unused.
    EXPECT_FALSE(out.glmm.GetIfHasSubjectNotUse());
    // The record lists the index of the copy that stands in for the named field.
    EXPECT_EQ(out.glmm.GetArtificialVars(), (Ints{12}));
}

TEST(GLMMSettingsGeneratorEffects, ContinuousRepeatedFieldWithoutItsPairIsAnError) {
    AkSettings host = Base();
    PutNode(host, "RepeatedMeasure", Term({"time"}));
    PutNode(host, "ResidualSubjectSpec", Term({"subj"}));
    // Without ParseRequiredVars the generator knows no new name for "time".
    Generated out = Generate(host, EffectVars(), false);
    // The list does hold the copy, so the error comes from the missing name pair and not from a
    // missing variable. The opposite situation, in the next test, gives the unknown-field code.
    EXPECT_EQ(out.status, Status::Error(Status::kInternalError));
    EXPECT_TRUE(out.glmm.GetRepeated().IsDefault());
}

TEST(GLMMSettingsGeneratorEffects, ContinuousRepeatedFieldWithoutItsCopyInTheListIsAnError) {
    AkSettings host = Base();
    PutNode(host, "RepeatedMeasure", Term({"time"}));
    PutNode(host, "ResidualSubjectSpec", Term({"subj"}));
    // Two lists are used: the full one teaches the generator the new name of "time", and the one
    // without the copy is then used to generate. This separates a known name without a variable
    // from a name that was never learned.
    AkVarList full = EffectVars();
    GLMMSettingsGenerator generator(host);
    generator.ParseRequiredVars(full);
    AkVarList model = EffectVars();
    // Stops the test if the copy was not in the list, since the error expected below would then
    // prove nothing about its removal.
    ASSERT_TRUE(model.RemoveVar(kTimeCopy));
    const AkStatus status = generator.GenerateGLMMSettings(model);
    EXPECT_EQ(status, Status::Error(Status::kUnknownField));
    const auto& named = generator.GetWarningMessages().GetParameters(status);
    ASSERT_EQ(named.size(), 1u);
    // The word kept is the name of the copy, which was the lookup that failed, and not the "time"
    // written in the settings.
    EXPECT_EQ(named[0].ToString(), generator.GetNewNameForRenamedCategoryVar("time"));
    EXPECT_TRUE(generator.GetGLMMSettings().GetRepeated().IsDefault());
}

struct ResidualCase {
    const char* what;
    Texts residualSubjects;
    bool randomBlock; // a block with subject "subj"
    const char* covariance;
    // Expected true when at least one residual subject is used by no random block: {subj, c}
    // against a block over subj leaves c over.
    bool subjectNotUsed;
    // Compared with GetFlagIfBadResCovType, which gives true for a type that can be used without
    // repeated measures and false for one that can't, such as AR1.
    bool covarianceUsable;
};

TEST(GLMMSettingsGeneratorEffects, ResidualSubjectsAndCovarianceWithoutRepeatedMeasures) {
    const std::vector<ResidualCase> cases = {
        {"no residual subjects", {}, false, nullptr, false, true},
        {"subjects without random blocks", {"c"}, false, nullptr, true, true},
        {"subjects all used by the blocks", {"subj"}, true, nullptr, false, true},
        {"a subject no block uses", {"subj", "c"}, true, nullptr, true, true},
        {"AR1 residual covariance", {}, false, "AR1", false, false},
        {"DIAG residual covariance", {}, false, "DIAG", false, true},
        {"ID residual covariance", {}, false, "ID", false, true},
    };
    for (const ResidualCase& c : cases) {
        SCOPED_TRACE(c.what);
        AkSettings host = Base();
        if (!c.residualSubjects.empty()) PutNode(host, "ResidualSubjectSpec", Term(c.residualSubjects));
        if (c.randomBlock) Put(host, "RandomSpecs", Nodes({Block(true, {}, {"subj"})}));
        if (c.covariance != nullptr) Put(host, "ResidualCovarianceType", c.covariance);
        Generated out = Generate(host);
        // An unusable covariance such as AR1 is not an error here. The run succeeds and the record
        // just carries the flag.
        ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
        EXPECT_EQ(out.glmm.GetIfHasSubjectNotUse(), c.subjectNotUsed);
        EXPECT_EQ(out.glmm.GetFlagIfBadResCovType(), c.covarianceUsable);
        // Residual subjects or a residual covariance on their own must not create a repeated
        // block; that takes a repeated measure.
        EXPECT_TRUE(out.glmm.GetRepeated().IsDefault());
    }
}

// The sleepstudy model of the estimation tests (Reaction ~ Days + (Days | Subject), unstructured),
// once from a settings tree and once built by hand as those tests build it: the two records
// display alike.
TEST(GLMMSettingsGeneratorEffects, SleepstudyRecordEqualsTheHandBuiltOne) {
    AkVarList vars;
    AddCont(vars, "Reaction");
    AddCont(vars, "Days");
    std::vector<double> subjects;
    // Gives the 18 values 301 to 318. The count of 180 set below is ten rows for each of them.
    for (int i = 1; i <= 18; ++i) subjects.push_back(300 + i);
    AddNumCat(vars, "Subject", subjects);
    vars.SetUnWeightedCount(180);

    // Starts from an empty host and not from Base(), whose weight and offset roles have no
    // counterpart in the hand-built record.
    AkSettings host;
    Put(host, "TargetField", "Reaction");
    Put(host, "DistLinkCombination", "NormalIdentity");
    PutFlag(host, "Intercept", true);
    Put(host, "FixedEffectList", Nodes({Term({"Days"})}));
    Put(host, "RandomSpecs", Nodes({Block(true, {Term({"Days"})}, {"Subject"}, {}, "UN")}));
    GLMMSettingsGenerator generator(host);
    generator.ParseRequiredVars(vars);
    ASSERT_TRUE(generator.GenerateGLMMSettings(vars).IsOK());

    GLMMSettings expected;
    // The terms range over the variables of the fixed part, here just index 1, "Days". The two
    // counts passed to the terms below are factors, 0, and covariates, 1.
    const std::vector<int> layout = {1};
    AkModelEffect days(0, 1, &layout);
    ASSERT_EQ(days.AddCovariate(1), 1);
    days.SetVarsIndicesForTheEffectInSetting({1});
    // Left without any variable, which makes it the intercept. It lies over the same layout as the
    // other term, so the two dumps can be compared without filtering out intercepts.
    AkModelEffect intercept(0, 1, &layout);
    expected.SetInterceptUse(true);
    ASSERT_TRUE(expected.SetDependent(0));
    // The covariate is made known to the record ahead of the term that uses it, and index 2
    // further down is "Subject".
    ASSERT_GT(expected.AddCovariate(1), 0);
    ASSERT_TRUE(expected.AddModelEffect(days));
    GLMMRandomSpec block;
    block.AddEffect(intercept);
    block.AddEffect(days);
    block.AddSubjectVar(2);
    block.SetCovarianceType(COVAR_UN);
    ASSERT_TRUE(expected.AddRandomSpec(block));

    std::ostringstream generated;
    std::ostringstream handBuilt;
    // The comparison reaches as far as Display does: a setting that it doesn't print could differ
    // unnoticed.
    generator.GetGLMMSettings().Display(generated);
    expected.Display(handBuilt);
    EXPECT_EQ(generated.str(), handBuilt.str());
}

// A settings dump without the dumps of intercept terms: the generator's intercept of a random
// block is the working term emptied, laid over the model's variables, where the hand-built
// fixtures add a term without variables; both are the intercept.
std::string WithoutIntercepts(const std::string& dump) {
    const std::string begin = "Begin AkModelEffect object display.\n";
    const std::string end = "End AkModelEffect object display.\n";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = dump.find(begin); at != std::string::npos; at = dump.find(begin, from)) {
        // Relies on a begin line being followed by its own end line, with no other effect dump
        // nested between them. The size is added so that the cut falls after the end line.
        const std::size_t stop = dump.find(end, at) + end.size();
        const std::string effect = dump.substr(at, stop - at);
        out += dump.substr(from, at - from);
        // An effect is left out when both counts are zero. A repeated term with one factor and no
        // covariate is therefore kept.
        if (effect.find("Factors in effect = 0\n") == std::string::npos ||
            effect.find("Covariates in effect = 0\n") == std::string::npos)
            out += effect;
        // Moves past the effect whether it was kept or not, so the next search can't find the same
        // one again.
        from = stop;
    }
    // Adds the text after the last effect; a dump without effects comes back unchanged.
    return out + dump.substr(from);
}

// The Orthodont model of the derivative tests: distance ~ Sex + age, (1 + age | Subject) UN and
// an AR1 residual over age within Subject. The settings name the continuous age as the repeated
// measure; the generator builds the repeated term over its categorical copy, which the model's
// list holds where the fixture holds its age index.
TEST(GLMMSettingsGeneratorEffects, OrthodontRecordEqualsTheDerivativeFixture) {
    AkVarList vars;
    // The order matters because the dumps print indices: the fifth variable is named nowhere in
    // the settings but holds index 4, which puts the categorical copy of "age" at 5.
    AddCont(vars, "distance");
    AddCont(vars, "age");
    std::vector<double> subjects;
    for (int i = 0; i < 27; ++i) subjects.push_back(i);
    AddNumCat(vars, "Subject", subjects);
    AddTextCat(vars, "Sex", {"Male", "Female"});
    AddCont(vars, "f");
    AddNumCat(vars, std::string(GLMMConst_800::kPrefixString) + "age", {0, 1, 2, 3});
    // The 27 subjects with four ages each give 108 rows.
    vars.SetUnWeightedCount(108);

    AkSettings host;
    Put(host, "TargetField", "distance");
    Put(host, "DistLinkCombination", "NormalIdentity");
    PutFlag(host, "Intercept", true);
    Put(host, "FixedEffectList", Nodes({Term({"Sex"}), Term({"age"})}));
    Put(host, "RandomSpecs", Nodes({Block(true, {Term({"age"})}, {"Subject"}, {}, "UN")}));
    // "age" serves twice: as the continuous covariate of the fixed and random terms, index 1, and
    // through its copy, index 5, as the repeated measure.
    PutNode(host, "RepeatedMeasure", Term({"age"}));
    PutNode(host, "ResidualSubjectSpec", Term({"Subject"}));
    Put(host, "ResidualCovarianceType", "AR1");
    GLMMSettingsGenerator generator(host);
    generator.ParseRequiredVars(vars);
    ASSERT_TRUE(generator.GenerateGLMMSettings(vars).IsOK());
    EXPECT_EQ(generator.GetGLMMSettings().GetArtificialVars(), (Ints{5}));

    // Only the settings of this case are compared; the rest of it plays no part here.
    const derivtest::Case fixture = derivtest::Orthodont(COVAR_UN, true, COVAR_AR1, false, {3.0, -0.1, 0.03, 2.0, 0.4});
    std::ostringstream generated;
    std::ostringstream handBuilt;
    generator.GetGLMMSettings().Display(generated);
    fixture.settings.Display(handBuilt);
    EXPECT_EQ(WithoutIntercepts(generated.str()), WithoutIntercepts(handBuilt.str()));
    // The filter removes intercepts from both dumps, so a missing one would go unseen in the
    // comparison above. This checks separately that the random block starts with it.
    EXPECT_TRUE(generator.GetGLMMSettings().GetRandomSpecs()[0].GetEffects()[0].IsIntercept());
}

}  // namespace glmm_settings_generator_effects_test
