// The marginal-means reader of the settings generator, on a record whose fixed effects are set
// up in the test as the effect reader lays them out: factors, then covariates, over one shared
// variable list.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/core/AkMV.h"

#include "GeneratorInputs.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glmm_settings_generator_emmeans_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using GLMMGeneratorTest::Term;
using GLMMGeneratorTest::Tree;
using GLMMGeneratorTest::Vars;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkModelEffect;
namespace Status = AkGLMM_800::GLMMStatus;

// Variables: 0 y (continuous target), 1 A (numeric, categories 1, 2, 3), 2 B (text, 4
// categories), 3 C (numeric, 2 categories), 4 D (numeric, 2 categories), 5 x, 6 z (continuous).
// Fixed effects: A, B, A*B, the nested term of B (settings level 0) and C (settings level 1),
// x, z, A*C*D.
class GLMMSettingsGeneratorEmmeansTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from the same target, factors, covariates and
    // fixed effects. The checks are EXPECT because gtest's fatal ASSERT macros cannot be used in a
    // constructor.
    GLMMSettingsGeneratorEmmeansTest() {
        // A field's index is its place in this chain of calls, and the tests spell those indices
        // out (2 for B, 6 for z). Inserting a field anywhere but at the end shifts the expected
        // values throughout.
        fVars.Cont("y").Num("A", {1, 2, 3}).Str("B", {"a", "b", "c", "d"}).Num("C", {0, 1}).Num("D", {0, 1});
        fVars.Cont("x").Cont("z").Count(100);
        fGlmm.SetDependent(0);
        EXPECT_TRUE(fGlmm.SetFactors({1, 2, 3, 4}));
        // Pairs by position with the factors above and must agree with the categories declared for
        // the fields: B's 4 is what makes its last category index 3 in the contrast cases.
        EXPECT_TRUE(fGlmm.SetFactorNCategs({3, 4, 2, 2}));
        fGlmm.AddCovariate(5);
        fGlmm.AddCovariate(6);
        AddFixed({{1, false}});
        AddFixed({{2, false}});
        AddFixed({{1, false}, {2, false}});
        // The nested term as the effect reader builds it from B at level 0 and C at level 1.
        AddFixed({{2, false}, {3, true}});
        AddFixed({}, {5});
        AddFixed({}, {6});
        // C and D get no term of their own, and B with C exists only in the nested form. The
        // failure cases depend on these gaps: a plain term for C, for example, would make the "not
        // a fixed effect" request valid.
        AddFixed({{1, false}, {3, false}, {4, false}});
    }

    // A term over the layout; each factor added with its "deeper" flag, then the covariates.
    AkModelEffect Layout() const { return AkModelEffect(4, 2, &fLayout); }
    void AddFixed(const std::vector<std::pair<int, bool>>& factors, const std::vector<int>& covariates = {}) {
        AkModelEffect effect = Layout();
        for (const auto& factor : factors)
            EXPECT_TRUE(effect.AddNewFactor(factor.first, factor.second));
        // AddCovariate answers with a number, not a bool; a result above 0 is what counts as added
        // here.
        for (int covariate : covariates)
            EXPECT_GT(effect.AddCovariate(covariate), 0);
        EXPECT_TRUE(fGlmm.AddModelEffect(effect));
    }

    // Builds a new generator for each call but keeps passing the same fGlmm. Tests that parse in a
    // loop therefore also check that a parse replaces the options and specifications left in the
    // record by the one before.
    AkStatus Parse(const Tree& tree) {
        fpGenerator.reset(new GLMMSettingsGenerator(tree.Get()));
        AkModelEffect work = Layout();
        return fpGenerator->ParseEMMeansParamaters(tree.Get(), fVars.Get(), fGlmm, work);
    }

    // Needs a Parse first, since fpGenerator is null until then. It sees the warnings of the
    // latest Parse only.
    std::vector<long> WarningCodes() const {
        std::vector<long> codes;
        for (const AkStatus& warning : fpGenerator->GetWarnings())
            codes.push_back(warning.GetErrorCode());
        return codes;
    }

    // Each term is built with the address of this list: its first four entries are the factors,
    // the last two the covariates. Declared ahead of fGlmm, it is constructed before the record
    // and destroyed after it.
    const std::vector<int> fLayout{1, 2, 3, 4, 5, 6};
    Vars fVars;
    GLMMSettings fGlmm;
    std::unique_ptr<GLMMSettingsGenerator> fpGenerator;
};

// An "EMMEANS" entry asking for means of the fields at their levels.
Tree Request(const std::vector<std::string>& fields, const std::vector<int>& levels) {
    // The two lists are passed on as given, without a check that their lengths agree, because some
    // tests need them to differ. Callers chain further keys such as "ContrastType" onto the
    // result.
    return Tree().Flag("EstimateMeans", true).Node("Factors", Term(fields, levels));
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, MultinomialTargetsReadNothing) {
    Tree tree;
    // Both lists would fail for another distribution: A is a factor, not a covariate, and four
    // fields are too many for one request. An OK status thus shows that the reader stops before
    // looking at either, not that it read them and found nothing.
    tree.Nodes("EMMEANS_COVARIATES", {Tree().Text("Field", "A").Text("Constant", "Mean")})
        .Text("MeanScale", "Transformed")
        .Nodes("EMMEANS", {Request({"A", "B", "C", "D"}, {0, 0, 0, 0})});
    for (AkConst::DistType dist : {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::DIST_NOMINAL_MULTINOMIAL}) {
        // The distribution is taken from the record, not from the tree, so it has to be set before
        // Parse.
        fGlmm.SetDistType(dist);
        EXPECT_TRUE(Parse(tree).IsOK());
        EXPECT_EQ(fGlmm.GetEmmeansOptions().GetEmmScaleType(), AkConst::EMM_SCALE_ORIGINAL);
        EXPECT_TRUE(fGlmm.GetEmmeans().empty());
    }
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, GlobalOptions) {
    Tree tree;
    tree.Nodes("EMMEANS_COVARIATES",
               {Tree().Text("Field", "z").Text("Constant", "Value").Number("Value", 2.5),
                Tree().Text("Constant", "Value").Number("Value", 9), // no field: skipped
                Tree().Text("Field", "").Text("Constant", "Value").Number("Value", 9),
                Tree().Text("Field", "x").Text("Constant", "Mean").Number("Value", 9)})
        .Text("MeanScale", "Transformed")
        .Text("pAdjustment", "SEQSIDAK")
        .Nodes("EMMEANS", {Request({"A"}, {0})});
    ASSERT_TRUE(Parse(tree).IsOK());
    const AkEmmeansSpec& options = fGlmm.GetEmmeansOptions();
    // The pairs follow the order of the entries, not of the indices: z (6) comes before x (5). The
    // two entries without a usable field leave no gap, and the 9 given for x is dropped because
    // its constant is "Mean".
    const std::vector<std::pair<int, double>> expected{{6, 2.5}, {5, AkMV::Missing()}};
    // Pairs are compared with ==, so this works only while the missing value equals itself, which
    // a NaN would not.
    EXPECT_EQ(options.GetCovariates(), expected);
    EXPECT_EQ(options.GetEmmScaleType(), AkConst::EMM_SCALE_TRANSFORMED);
    EXPECT_EQ(options.GetPAdjust(), AkConst::PADJ_SEQ_SIDAK);
    // Each specification starts from the options.
    ASSERT_EQ(fGlmm.GetEmmeans().size(), 1u);
    EXPECT_EQ(fGlmm.GetEmmeans()[0].GetCovariates(), expected);
    EXPECT_EQ(fGlmm.GetEmmeans()[0].GetPAdjust(), AkConst::PADJ_SEQ_SIDAK);
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, ScaleAndAdjustmentKeywords) {
    struct Case {
        const char* scale;
        const char* adjustment;
        int expectedScale;
        int expectedAdjustment;
    };
    // Keywords match in exact letter case, and other text falls back to 0 without an error:
    // "transformed" gives 0 where "Transformed" gives 1. The third row follows one that stored 1
    // and 2, so its zeros also show that nothing carries over from the previous parse.
    const Case cases[] = {{"Original", "LSD", 0, 0},
                          {"Transformed", "SEQBONFERRONI", 1, 2},
                          {"transformed", "Bonferroni", 0, 0},
                          {"Transformed", "seqsidak", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.adjustment);
        EXPECT_TRUE(Parse(Tree().Text("MeanScale", c.scale).Text("pAdjustment", c.adjustment)).IsOK());
        EXPECT_EQ(fGlmm.GetEmmeansOptions().GetEmmScaleType(), c.expectedScale);
        EXPECT_EQ(fGlmm.GetEmmeansOptions().GetPAdjust(), c.expectedAdjustment);
    }
}

// An entry whose "Constant" is absent or no keyword is taken at the covariate's mean (the
// missing value); names and values stay paired entry by entry.
TEST_F(GLMMSettingsGeneratorEmmeansTest, CovariateConstantNeitherKeywordIsTheMean) {
    Tree tree;
    // None of the three numbers may reach the result. The 7 has no "Constant", the 3 has "value"
    // in the wrong letter case, and the 4 belongs to a repeated x, where the first entry wins.
    tree.Nodes("EMMEANS_COVARIATES", {Tree().Text("Field", "x").Number("Value", 7),
                                      Tree().Text("Field", "z").Text("Constant", "value").Number("Value", 3),
                                      Tree().Text("Field", "x").Text("Constant", "Value").Number("Value", 4)});
    ASSERT_TRUE(Parse(tree).IsOK());
    // The second entry for x repeats a covariate the options hold already and is not added.
    const std::vector<std::pair<int, double>> expected{{5, AkMV::Missing()}, {6, AkMV::Missing()}};
    EXPECT_EQ(fGlmm.GetEmmeansOptions().GetCovariates(), expected);

    Tree valueAbsent;
    // The entry for z asks for a value but gives none, so it holds the missing value. The -1.5
    // must stay with x; collecting the numbers in a separate list without a placeholder would move
    // it up to z.
    valueAbsent.Nodes("EMMEANS_COVARIATES", {Tree().Text("Field", "z").Text("Constant", "Value"),
                                             Tree().Text("Field", "x").Text("Constant", "Value").Number("Value", -1.5)});
    ASSERT_TRUE(Parse(valueAbsent).IsOK());
    const std::vector<std::pair<int, double>> paired{{6, AkMV::Missing()}, {5, -1.5}};
    EXPECT_EQ(fGlmm.GetEmmeansOptions().GetCovariates(), paired);
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, FailureCodes) {
    struct Case {
        const char* name;
        Tree entry;
        long code;
    };
    // The order of the checks shows in the codes. B at level 0 with C at level 1 is a term of the
    // model, so that request gets as far as the compare factor and fails because C is nested. With
    // the levels swapped the same two fields match no term. Two fields with one level give a
    // specification without factors, so even A is not found as its compare factor.
    const Case cases[] = {
        {"four fields", Request({"A", "B", "C", "D"}, {0, 0, 0, 0}), Status::kEmmeansTermError2},
        {"unknown field", Request({"Q"}, {0}), Status::kEmmeansFieldInvalid},
        {"continuous field", Request({"x"}, {0}), Status::kEmmeansTermError1},
        {"not a fixed effect", Request({"C"}, {0}), Status::kEmmeansFieldInvalid},
        {"interaction not in the model", Request({"B", "C"}, {0, 0}), Status::kEmmeansFieldInvalid},
        {"nesting the other way", Request({"C", "B"}, {0, 1}), Status::kEmmeansFieldInvalid},
        {"compare factor not a field", Request({"A"}, {0}).Text("CompareFactor", "B"), Status::kEmmeansTermError3},
        {"compare factor nested", Request({"B", "C"}, {0, 1}).Text("CompareFactor", "C"), Status::kEmmeansTermError4},
        {"compare factor without fields", Request({"A", "B"}, {0}).Text("CompareFactor", "A"),
         Status::kEmmeansTermError3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        // A valid request first: an error stores none of the specifications.
        tree.Nodes("EMMEANS", {Request({"A"}, {0}), c.entry});
        const AkStatus status = Parse(tree);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), c.code);
        EXPECT_TRUE(fGlmm.GetEmmeans().empty());
    }
    // A covariate value for a factor, or for a field the list lacks.
    for (const char* field : {"A", "Q"}) {
        SCOPED_TRACE(field);
        Tree tree;
        // The entry for x and the scale are valid by themselves. Finding neither in the record
        // shows that the options are stored only once the whole covariate list has been accepted.
        tree.Nodes("EMMEANS_COVARIATES", {Tree().Text("Field", "x").Text("Constant", "Mean"),
                                          Tree().Text("Field", field).Text("Constant", "Mean")})
            .Text("MeanScale", "Transformed");
        const AkStatus status = Parse(tree);
        EXPECT_EQ(status.GetErrorCode(), Status::kEmmeansCovariateNotFixed);
        EXPECT_TRUE(status.IsError());
        EXPECT_TRUE(fGlmm.GetEmmeansOptions().GetCovariates().empty());
        EXPECT_EQ(fGlmm.GetEmmeansOptions().GetEmmScaleType(), AkConst::EMM_SCALE_ORIGINAL);
    }
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, NestingRegroupedAndThreeFactors) {
    Tree tree;
    // Fields are regrouped by ascending level before they are reported: C at 1 and B at 0 become
    // {2, 3} with levels {0, 1}, which is the nested term of the model. The second request names
    // A*C*D in another order, so matching a term does not depend on the order of its factors.
    tree.Nodes("EMMEANS", {Request({"C", "B"}, {1, 0}), Request({"D", "A", "C"}, {0, 0, 0})});
    ASSERT_TRUE(Parse(tree).IsOK());
    const auto& specs = fGlmm.GetEmmeans();
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].GetFactors(), (std::vector<int>{2, 3}));
    EXPECT_EQ(specs[0].GetFactorsNestLevel(), (std::vector<int>{0, 1}));
    // Equal levels keep their given order.
    EXPECT_EQ(specs[1].GetFactors(), (std::vector<int>{4, 1, 3}));
    EXPECT_EQ(specs[1].GetFactorsNestLevel(), (std::vector<int>{0, 0, 0}));
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, SkippedEntriesAndDuplicates) {
    Tree tree;
    // Of seven entries three remain: B with Helmert, B with Deviation and A. The contrast is part
    // of what makes two requests equal. The last Helmert entry follows the Deviation one, so a
    // duplicate is looked for among all kept specifications, not just the one before.
    tree.Nodes("EMMEANS",
               {Request({"A"}, {0}).Flag("EstimateMeans", false),
                Tree().Flag("EstimateMeans", true),                   // no "Factors"
                Request({"B"}, {0}).Text("ContrastType", "Helmert"),
                Request({"B"}, {0}).Text("ContrastType", "Helmert"),  // duplicate
                Request({"B"}, {0}).Text("ContrastType", "Deviation"),
                Request({"B"}, {0}).Text("ContrastType", "Helmert"),  // duplicate again
                Tree().Node("Factors", Term({"A"}, {0}))});           // no flag: read
    ASSERT_TRUE(Parse(tree).IsOK());
    // Two duplicates were dropped, yet the code is listed once.
    EXPECT_EQ(WarningCodes(), std::vector<long>{Status::kDuplicateEmmeansTerm});
    EXPECT_TRUE(fpGenerator->GetWarnings()[0].IsWarning());
    // The warning stays with the generator; the record's own message list is not touched.
    EXPECT_TRUE(fGlmm.GetWarningMessages().GetWarnings(true).empty());
    const auto& specs = fGlmm.GetEmmeans();
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].GetFactors(), std::vector<int>{2});
    EXPECT_EQ(specs[0].GetContrastType(), AkConst::CONTRAST_HELMERT);
    EXPECT_EQ(specs[1].GetContrastType(), AkConst::CONTRAST_DEVIATION);
    EXPECT_EQ(specs[2].GetFactors(), std::vector<int>{1});
    // The last entry has no "ContrastType", which leaves the pairwise default.
    EXPECT_EQ(specs[2].GetContrastType(), AkConst::CONTRAST_PAIRWISE);
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, FieldsAndLevelsOfDifferentLengthGiveASpecificationWithoutFactors) {
    Tree tree;
    // With two fields and one level no factor is taken over, and the request still succeeds
    // although no model term was matched. The contrast is read all the same.
    tree.Nodes("EMMEANS", {Request({"A", "B"}, {0}).Text("ContrastType", "Repeated")});
    ASSERT_TRUE(Parse(tree).IsOK());
    ASSERT_EQ(fGlmm.GetEmmeans().size(), 1u);
    EXPECT_TRUE(fGlmm.GetEmmeans()[0].GetFactors().empty());
    EXPECT_EQ(fGlmm.GetEmmeans()[0].GetContrastType(), AkConst::CONTRAST_REPEATED);
}

TEST_F(GLMMSettingsGeneratorEmmeansTest, ContrastCompareFactorAndReference) {
    struct Case {
        const char* name;
        Tree entry;
        int contrast;
        // Field indices of the compare factor, empty when none is taken over.
        std::vector<int> compare;
        int referenceType;
        // Zero-based position in the compare factor's categories; -1 when no category was found or
        // the reference was not read.
        int refCateg;
    };
    // Text "c" is the third of a, b, c, d and gives 2; "2" among 1, 2, 3 gives 1; "7" matches
    // nothing and gives -1 without an error. The lower-case "last" is not the keyword and counts
    // as a value, and with no compare factor there are no categories to search, so its "2" gives
    // -1 too. "None" ends as pairwise and leaves the compare factor unread, which is why the
    // unknown "Q" does not fail.
    const Case cases[] = {
        {"polynomial with compare", Request({"A", "B"}, {0, 0}).Text("ContrastType", "Polynomial").Text("CompareFactor", "B"),
         AkConst::CONTRAST_POLYNOMIAL, {2}, AkConst::REFERENCE_LAST, -1},
        {"none ignores even a bad compare factor",
         Request({"A"}, {0}).Text("ContrastType", "None").Text("CompareFactor", "Q"), AkConst::CONTRAST_PAIRWISE, {},
         AkConst::REFERENCE_LAST, -1},
        {"simple last of 4", Request({"A", "B"}, {0, 0}).Text("ContrastType", "Simple").Text("CompareFactor", "B")
                                  .Text("ReferenceType", "Last"),
         AkConst::CONTRAST_SIMPLE, {2}, AkConst::REFERENCE_LAST, 3},
        {"simple text value", Request({"A", "B"}, {0, 0}).Text("ContrastType", "Simple").Text("CompareFactor", "B")
                                   .Text("ReferenceType", "Value").Text("ReferenceValue", "c"),
         AkConst::CONTRAST_SIMPLE, {2}, AkConst::REFERENCE_BY_VALUE, 2},
        {"simple numeric value", Request({"A"}, {0}).Text("ContrastType", "Simple").Text("CompareFactor", "A")
                                      .Text("ReferenceType", "Value").Text("ReferenceValue", "2"),
         AkConst::CONTRAST_SIMPLE, {1}, AkConst::REFERENCE_BY_VALUE, 1},
        {"simple value no category", Request({"A"}, {0}).Text("ContrastType", "Simple").Text("CompareFactor", "A")
                                          .Text("ReferenceType", "Value").Text("ReferenceValue", "7"),
         AkConst::CONTRAST_SIMPLE, {1}, AkConst::REFERENCE_BY_VALUE, -1},
        {"simple other text without compare", Request({"A"}, {0}).Text("ContrastType", "Simple")
                                                   .Text("ReferenceType", "last").Text("ReferenceValue", "2"),
         AkConst::CONTRAST_SIMPLE, {}, AkConst::REFERENCE_BY_VALUE, -1},
        {"reference read only for simple", Request({"A"}, {0}).Text("ContrastType", "Deviation")
                                                .Text("CompareFactor", "A").Text("ReferenceType", "Value"),
         AkConst::CONTRAST_DEVIATION, {1}, AkConst::REFERENCE_LAST, -1},
        {"unknown contrast keeps the options'", Request({"A"}, {0}).Text("ContrastType", "simple")
                                                     .Text("CompareFactor", "A").Text("ReferenceType", "Value"),
         AkConst::CONTRAST_PAIRWISE, {1}, AkConst::REFERENCE_LAST, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.Nodes("EMMEANS", {c.entry});
        ASSERT_TRUE(Parse(tree).IsOK());
        // One specification after every pass, although all cases share the record: each parse
        // replaces the list instead of adding to it.
        ASSERT_EQ(fGlmm.GetEmmeans().size(), 1u);
        const AkEmmeansSpec& spec = fGlmm.GetEmmeans()[0];
        EXPECT_EQ(spec.GetContrastType(), c.contrast);
        EXPECT_EQ(spec.GetCompareFactors(), c.compare);
        EXPECT_EQ(spec.GetReferenceType(), c.referenceType);
        EXPECT_EQ(spec.GetRefCateg(), c.refCateg);
    }
}

// A numeric reference value is read as a number in the classic form, whatever the process
// locale: "1.5" is the second category of a factor with the values 0.5 and 1.5.
TEST(GLMMSettingsGeneratorEmmeansLocaleTest, NumericReferenceValueInTheClassicForm) {
    // German writes the decimal separator as a comma, so a conversion that follows the locale
    // would stop at the point and read "1.5" as 1. "C" goes first because a skip leaves the whole
    // test, and the plain case has then already run.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Set before the tree and the generator are built and restored at the end of each pass, so
        // the whole reading happens under this locale.
        xmltest::ScopedProcessLocale scoped(locale);
        if (!scoped.ok())
            GTEST_SKIP() << locale << " is not installed";
        Vars vars;
        // The fixture's numeric categories are whole numbers and would not reveal a misread
        // decimal point, hence a small model of its own with fractional values.
        vars.Cont("y").Num("E", {0.5, 1.5}).Count(10);
        GLMMSettings glmm;
        glmm.SetDependent(0);
        ASSERT_TRUE(glmm.SetFactors({1}));
        ASSERT_TRUE(glmm.SetFactorNCategs({2}));
        const std::vector<int> layout{1};
        AkModelEffect effect(1, 0, &layout);
        ASSERT_TRUE(effect.AddNewFactor(1, false));
        // The request for E below is accepted only if E is a fixed effect of the record.
        ASSERT_TRUE(glmm.AddModelEffect(effect));
        Tree tree;
        tree.Nodes("EMMEANS", {Request({"E"}, {0})
                                   .Text("ContrastType", "Simple")
                                   .Text("CompareFactor", "E")
                                   .Text("ReferenceType", "Value")
                                   .Text("ReferenceValue", "1.5")});
        GLMMSettingsGenerator gen(tree.Get());
        AkModelEffect work(1, 0, &layout);
        ASSERT_TRUE(gen.ParseEMMeansParamaters(tree.Get(), vars.Get(), glmm, work).IsOK());
        ASSERT_EQ(glmm.GetEmmeans().size(), 1u);
        // A value misread as 1 would equal neither 0.5 nor 1.5 and give -1 instead.
        EXPECT_EQ(glmm.GetEmmeans()[0].GetRefCateg(), 1);
    }
}

}  // namespace glmm_settings_generator_emmeans_test
