// The score and other option readers of the settings generator: the requested score outputs in
// their fixed order, the kept output names, the category limit, user initial covariance
// parameters and the warnings for dropped records.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"

#include "GeneratorInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_settings_generator_scoring_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using GLMMGeneratorTest::Tree;
using GLMMGeneratorTest::Vars;
using namespace GLMMConst_800;
namespace Status = AkGLMM_800::GLMMStatus;

// A record whose target is one field of the given distribution (binomial: a single field, so a
// categorical target).
GLMMSettings Record(AkConst::DistType dist) {
    GLMMSettings glmm;
    glmm.SetDistType(dist);
    // The index is enough here: the score reader takes only the tree and the record, so no
    // variable list has to exist.
    glmm.SetDependent(0);
    return glmm;
}

// Copies the list into plain integers, so that tests can compare it with literal numbers and see
// the order. The two iterators come from separate calls and must belong to the same container, so
// the accessor has to return a reference.
std::vector<int> Requested(const GLMMSettings& glmm) {
    return std::vector<int>(glmm.GetScoringTypes().begin(), glmm.GetScoringTypes().end());
}

// Every score key at once, in an order unlike the reader's.
Tree EveryScoreKey() {
    // The digits in names such as "m16", "r5" and "p7" recur as output numbers in the expected
    // list of EveryOutputInTableOrder, which helps to match a key with its position there.
    Tree tree;
    tree.Text("MQLXBPearsonResid", "m16")
        .Text("MQLPearsonResid", "m17")
        .Text("MQLMeanResid", "m15")
        .Text("MQLXBResid", "m14")
        .Texts("MQLUBCIMeanPred", {"m13"})
        .Texts("MQLLBCIMeanPred", {"m12"})
        .Text("MQLPredValue", "m11")
        .Texts("MQLXBStdError", {"m10"})
        .Texts("MQLXBPred", {"m9"})
        .Texts("MQLPredProbability", {"m20a", "m20b"})
        .Text("XBPearsonResid", "p7")
        .Text("MeanResid", "r6")
        .Text("XBResid", "r5")
        .Node("Propensities", Tree().Text("PropensityName", "prop").Text("PropensityType", "raw"))
        .Texts("XBStdError", {"se"})
        .Texts("XBPred", {"xb"})
        .Text("ConfidenceBaseOn", "difference")
        .Text("Confidence", "conf")
        .Text("PearsonResid", "pr")
        .Texts("UBCIMeanPred", {"ub"})
        .Texts("LBCIMeanPred", {"lb"})
        .Text("PredValue", "pred")
        .Texts("PredProbability", {"p0", "p1"})
        .Number("MaxCategories", 40);
    return tree;
}

TEST(GLMMSettingsGeneratorScoringTest, EveryOutputInTableOrder) {
    const Tree tree = EveryScoreKey();
    GLMMSettingsGenerator gen(tree.Get());
    // A binomial record with a single target field is categorical, which the two probability
    // outputs need; with a normal target 18 and 20 would be missing from the list.
    GLMMSettings glmm = Record(AkConst::DIST_BINOMIAL);
    EXPECT_TRUE(gen.ParseScoreParamaters(tree.Get(), glmm).IsOK());
    // The order is the reader's own and is not numeric: it starts with 18 and ends with 17 before
    // 16. A key with several names requests its output once, so "p0" and "p1" together give a
    // single 18. The confidence output appears as 23 because its basis is "difference".
    EXPECT_EQ(Requested(glmm), (std::vector<int>{18, 2, 3, 4, 8, 23, 0, 1, 24, 5, 6, 7, 20, 9, 10, 11, 12, 13, 14,
                                                 15, 17, 16}));
    const GLMMSettingsGenerator::SaveFieldNames& names = gen.GetSaveFieldNames();
    EXPECT_EQ(names.predProbability, (std::vector<std::string>{"p0", "p1"}));
    EXPECT_EQ(names.predValue, "pred");
    EXPECT_EQ(names.lbCIMeanPred, std::vector<std::string>{"lb"});
    EXPECT_EQ(names.ubCIMeanPred, std::vector<std::string>{"ub"});
    EXPECT_EQ(names.pearsonResid, "pr");
    EXPECT_EQ(names.confidence, "conf");
    EXPECT_EQ(names.confidenceBaseOn, "difference");
    EXPECT_EQ(gen.GetMaxCategories(), 40);
}

// For a target that is not categorical both probability keys are passed over, and the names of the
// first are not kept either. The predicted value, output 2, is requested in every row and shows
// that the reader did run.
TEST(GLMMSettingsGeneratorScoringTest, ProbabilitiesOnlyForCategoricalTargets) {
    struct Case {
        AkConst::DistType dist;
        bool categorical;
    };
    const Case cases[] = {{AkConst::DIST_NORMAL, false},
                          {AkConst::DIST_POISSON, false},
                          {AkConst::DIST_BINOMIAL, true},
                          {AkConst::DIST_ORDINAL_MULTINOMIAL, true},
                          {AkConst::DIST_NOMINAL_MULTINOMIAL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        Tree tree;
        tree.Texts("PredProbability", {"p0"}).Texts("MQLPredProbability", {"m0"}).Text("PredValue", "pred");
        GLMMSettingsGenerator gen(tree.Get());
        GLMMSettings glmm = Record(c.dist);
        gen.ParseScoreParamaters(tree.Get(), glmm);
        EXPECT_EQ(Requested(glmm), c.categorical ? (std::vector<int>{18, 2, 20}) : (std::vector<int>{2}));
        EXPECT_EQ(gen.GetSaveFieldNames().predProbability,
                  c.categorical ? std::vector<std::string>{"p0"} : std::vector<std::string>{});
    }
    // A binomial target given as events and trials is not categorical.
    Vars vars;
    vars.Cont("events").Cont("trials");
    GLMMSettings glmm;
    glmm.SetDistType(AkConst::DIST_BINOMIAL);
    // Same distribution as the categorical binomial row above, but the target is now a pair of
    // fields, 0 for events and 1 for trials. The form of the target, not the distribution alone,
    // therefore decides.
    ASSERT_TRUE(glmm.SetEventsTrials(0, 1));
    Tree tree;
    tree.Texts("PredProbability", {"p0"});
    GLMMSettingsGenerator gen(tree.Get());
    gen.ParseScoreParamaters(tree.Get(), glmm);
    EXPECT_TRUE(glmm.GetScoringTypes().empty());
}

// Two rules meet here: a key that is present overwrites the kept name even with an empty value,
// while an output is requested only for a value that is not empty.
TEST(GLMMSettingsGeneratorScoringTest, NamesKeptEvenWhenEmptyAndEmptyValuesRequestNothing) {
    Tree tree;
    tree.Text("PredValue", "")
        .Texts("LBCIMeanPred", {})
        .Text("PearsonResid", "")
        .Text("Confidence", "")
        .Text("ConfidenceBaseOn", "highest")
        .Texts("XBPred", {})
        .Text("XBResid", "")
        .Node("Propensities", Tree().Text("PropensityType", "raw"));
    GLMMSettingsGenerator gen(tree.Get());
    GLMMSettings glmm = Record(AkConst::DIST_NORMAL);
    // The list starts with one entry, number 0, so the check below can tell a list left alone from
    // one replaced by an empty list.
    glmm.SetScoringTypes({SCORE_XBPRED});
    EXPECT_TRUE(gen.ParseScoreParamaters(tree.Get(), glmm).IsOK());
    // Nothing requested: the record's list is left as it was.
    EXPECT_EQ(Requested(glmm), std::vector<int>{0});
    // An empty confidence name does not read its basis.
    EXPECT_EQ(gen.GetSaveFieldNames().confidenceBaseOn, "");
    // 25 is the limit when the tree has no "MaxCategories" entry.
    EXPECT_EQ(gen.GetMaxCategories(), 25);

    // Names given earlier are replaced by the empty ones of keys that are present, and kept
    // where a key is absent.
    Tree named;
    named.Text("PredValue", "pred").Texts("LBCIMeanPred", {"lb"}).Text("PearsonResid", "pr").Texts("UBCIMeanPred",
                                                                                                    {"ub"});
    // The same generator reads both trees in turn, because the kept names live in it from one call
    // to the next. The order matters: the names must be filled before the tree with empty values
    // can clear them. "ub" survives, as the second tree has no such key.
    gen.ParseScoreParamaters(named.Get(), glmm);
    gen.ParseScoreParamaters(tree.Get(), glmm);
    EXPECT_EQ(gen.GetSaveFieldNames().predValue, "");
    EXPECT_TRUE(gen.GetSaveFieldNames().lbCIMeanPred.empty());
    EXPECT_EQ(gen.GetSaveFieldNames().pearsonResid, "");
    EXPECT_EQ(gen.GetSaveFieldNames().ubCIMeanPred, std::vector<std::string>{"ub"});
}

// The basis chooses the output: "highest" requests 22 and "difference" 23. With another text or no
// basis nothing is requested, yet the confidence name and the basis text are still kept.
TEST(GLMMSettingsGeneratorScoringTest, ConfidenceBasis) {
    struct Case {
        const char* basis; // nullptr: key absent
        std::vector<int> expected;
    };
    const Case cases[] = {{"highest", {22}}, {"difference", {23}}, {"Highest", {}}, {nullptr, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basis == nullptr ? "absent" : c.basis);
        Tree tree;
        tree.Text("Confidence", "conf");
        if (c.basis != nullptr)
            tree.Text("ConfidenceBaseOn", c.basis);
        GLMMSettingsGenerator gen(tree.Get());
        GLMMSettings glmm = Record(AkConst::DIST_BINOMIAL);
        gen.ParseScoreParamaters(tree.Get(), glmm);
        EXPECT_EQ(Requested(glmm), c.expected);
        EXPECT_EQ(gen.GetSaveFieldNames().confidence, "conf");
        EXPECT_EQ(gen.GetSaveFieldNames().confidenceBaseOn, c.basis == nullptr ? "" : c.basis);
    }
}

// The values of all entries are joined in order, and an entry without values adds nothing: {0.5,
// 0.2}, none and {1.0} give three parameters. Having values also switches the record to
// user-supplied initial values.
TEST(GLMMSettingsGeneratorScoringTest, InitialParametersAcrossEntries) {
    Tree tree;
    tree.Nodes("InitialParameters", {Tree().Doubles("InitialValues", {0.5, 0.2}), Tree(),
                                     Tree().Doubles("InitialValues", {1.0})});
    Vars vars;
    vars.Cont("y");
    GLMMSettingsGenerator gen(tree.Get());
    GLMMSettings glmm = Record(AkConst::DIST_NORMAL);
    EXPECT_TRUE(gen.ParseOtherParamaters(tree.Get(), vars.Get(), glmm).IsOK());
    EXPECT_EQ(glmm.GetInitParams(), (std::vector<double>{0.5, 0.2, 1.0}));
    EXPECT_EQ(glmm.GetInitialValuesType(), INIT_USER);

    // Entries without values leave the record's type and parameters alone.
    Tree empty;
    // Covers both ways of having no values: the key is missing in the first entry and holds an
    // empty list in the second.
    empty.Nodes("InitialParameters", {Tree(), Tree().Doubles("InitialValues", {})});
    GLMMSettingsGenerator emptyGen(empty.Get());
    GLMMSettings other = Record(AkConst::DIST_NORMAL);
    emptyGen.ParseOtherParamaters(empty.Get(), vars.Get(), other);
    EXPECT_TRUE(other.GetInitParams().empty());
    EXPECT_EQ(other.GetInitialValuesType(), INIT_RESIDUAL_SUM);
}

// The warnings follow from the number of dropped records, the distribution and the presence of a
// regression weight.
TEST(GLMMSettingsGeneratorScoringTest, DroppedRecordWarnings) {
    struct Case {
        AkConst::DistType dist;
        bool regressionWeight;
        double dropped;
        // Compared as a whole, so the order counts: the general code first, then the one for the
        // distribution, then the one for the weight.
        std::vector<long> codes;
        const char* word; // parameter of the second code, or nullptr
    };
    // Normal and ordinal targets have no code of their own, so the weight code comes second in the
    // ordinal row. With 0 dropped records there is no warning at all, even though that row has a
    // weight.
    const Case cases[] = {
        {AkConst::DIST_POISSON, true, 3, {Status::kRecordsDropped, Status::kIllegalDependentValInNebinomialOrPoisson, Status::kRecordsDroppedRegrWeight}, "Poisson"},
        {AkConst::DIST_NORMAL, false, 3, {Status::kRecordsDropped}, nullptr},
        {AkConst::DIST_BINOMIAL, false, 1, {Status::kRecordsDropped, Status::kInvalidEventsTrials}, nullptr},
        {AkConst::DIST_GAMMA, false, 2, {Status::kRecordsDropped, Status::kIllegalDependentValInGammaOrIGauss}, "gamma"},
        {AkConst::DIST_INVERSE_GAUSSIAN, true, 2, {Status::kRecordsDropped, Status::kIllegalDependentValInGammaOrIGauss, Status::kRecordsDroppedRegrWeight}, "inverse_Gaussian"},
        {AkConst::DIST_NEGATIVE_BINOMIAL, false, 2, {Status::kRecordsDropped, Status::kIllegalDependentValInNebinomialOrPoisson}, "negative_binomial"},
        {AkConst::DIST_ORDINAL_MULTINOMIAL, true, 2, {Status::kRecordsDropped, Status::kRecordsDroppedRegrWeight}, nullptr},
        {AkConst::DIST_POISSON, true, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dist) + " dropped " + std::to_string(c.dropped));
        Vars vars;
        // The order fixes the indexes: "y" is 0, the target set by Record, and "w" is 1, the index
        // passed on as the regression weight.
        vars.Cont("y").Cont("w").Dropped(c.dropped);
        GLMMSettings glmm = Record(c.dist);
        if (c.regressionWeight) {
            ASSERT_TRUE(glmm.SetRegrWeightVar(1));
        }
        // The tree stays empty, so the warnings can come only from the variables and the record
        // and not from an option.
        const Tree tree;
        GLMMSettingsGenerator gen(tree.Get());
        EXPECT_TRUE(gen.ParseOtherParamaters(tree.Get(), vars.Get(), glmm).IsOK());
        std::vector<long> codes;
        for (const AkStatus& warning : gen.GetWarnings()) {
            EXPECT_TRUE(warning.IsWarning());
            codes.push_back(warning.GetErrorCode());
        }
        EXPECT_EQ(codes, c.codes);
        // This list stays empty even when codes were raised; they are taken from GetWarnings of
        // the generator, and the message collection is asked only for parameters.
        EXPECT_TRUE(gen.GetWarningMessages().GetWarnings(false).empty());
        if (c.word != nullptr) {
            // The parameter is looked up by a warning built from the row's second code, so a row
            // that gives a word must list at least two codes.
            const auto& parameters = gen.GetWarningMessages().GetParameters(Status::Warning(c.codes[1]));
            // ASSERT stops before the element below is read, which would be out of range if the
            // parameter were missing.
            ASSERT_EQ(parameters.size(), 1u);
            EXPECT_EQ(parameters[0].ToString(), c.word);
        }
    }
}

}  // namespace glmm_settings_generator_scoring_test
