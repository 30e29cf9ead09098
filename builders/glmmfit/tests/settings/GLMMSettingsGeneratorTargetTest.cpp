/*
 * Checks how the generator turns target, weight, frequency and offset settings into a GLMM
 * settings record, and which error code and words it leaves when it refuses them. Apart from the
 * keyword test, each test builds a host with Target, adjusts keys on it, passes it to Read and
 * compares the Outcome. Read runs the weight and offset step, then the frequency step, then the
 * target step on one record, and stops at the first error. The larger tests walk tables of cases
 * with a new host for each case, while the smaller ones go on changing one host, so a key put
 * earlier stays in force for later reads.
 */
#include "glmmfit/settings/GLMMSettingsGenerator.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include "GeneratorTestTools.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace glmm_settings_generator_target_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMSettingsGenerator;
using namespace glmmsettingstest;
namespace Status = AkGLMM_800::GLMMStatus;

// Expected link of a nominal multinomial model. The link column of CustomCase is an int, so the
// same value stands there as a bare 15, and both places must change together.
constexpr AkConst::LinkType kGeneralizedLogit = static_cast<AkConst::LinkType>(15);

// The dictionary of these tests, by index:
//  0 "y" continuous          1 "bin" numeric {0, 1}      2 "tri" numeric {1, 2, 3}
//  3 "ord" ordinal {1, 2, 3} 4 "txt" text {p, q, r}      5 "one" numeric {7}
//  6 "n" continuous          7 "w" continuous, real      8 "ws" text {s}, string storage
//  9 "fw" continuous, int    10 "half" numeric {0.5, 1.5} 11 "ordone" ordinal {1}
// 12 "txtord" ordinal text {lo, mid, hi}
AkVarList TargetVars() {
    // The order of these calls fixes the indices. Expectations such as 7 for "w", 9 for "fw" and 6
    // for "n" are written as plain numbers, so a new variable belongs at the end; one put in the
    // middle would shift them.
    AkVarList vars;
    AddCont(vars, "y");
    AddNumCat(vars, "bin", {0, 1});
    AddNumCat(vars, "tri", {1, 2, 3});
    AddNumCat(vars, "ord", {1, 2, 3}, true);
    AddTextCat(vars, "txt", {"p", "q", "r"});
    AddNumCat(vars, "one", {7});
    AddCont(vars, "n");
    AddCont(vars, "w");
    AddTextCat(vars, "ws", {"s"});
    AddCont(vars, "fw", IAkVariable::IntegerStorage);
    AddNumCat(vars, "half", {0.5, 1.5});
    AddNumCat(vars, "ordone", {1}, true);
    AddTextCat(vars, "txtord", {"lo", "mid", "hi"}, true);
    vars.SetUnWeightedCount(10);
    return vars;
}

// Gives the smallest host that names a target and a combination. With "Custom" as the combination,
// the distribution and link are read from their own keys, which the caller has to add.
AkSettings Target(const std::string& field, const std::string& combination) {
    AkSettings s;
    Put(s, "TargetField", field);
    Put(s, "DistLinkCombination", combination);
    return s;
}

// The first three reading steps, in the generator's order, on a fresh record.
struct Outcome {
    // Result of the last step that ran: an error from an earlier step stays here because the later
    // steps are then skipped.
    AkStatus status;
    GLMMSettings glmm;
    AkCommon_820::AkWarnings messages;

    // Looks up the words under the status built from the code, so words recorded for another code
    // do not show. A code without words gives an empty list, which is what an empty list in
    // FailureCase expects.
    std::vector<std::string> Words(long code) {
        std::vector<std::string> texts;
        for (const auto& p : messages.GetParameters(Status::Error(code))) texts.push_back(p.ToString());
        return texts;
    }
};

// Runs the steps on a generator of its own, so no message from an earlier read can mix with this
// one. The default dictionary is built anew for each call.
Outcome Read(const AkSettings& host, const AkVarList& vars = TargetVars()) {
    GLMMSettingsGenerator generator(host);
    Outcome out;
    out.status = generator.ParseWeightOffsetParamaters(host, vars, out.glmm);
    // An error ends the reading. A host with a wrong weight field therefore reports the weight's
    // code, even if its target would fail as well.
    if (!out.status.IsError()) out.status = generator.ParseFrequencyWeightParamaters(host, vars, out.glmm);
    if (!out.status.IsError()) out.status = generator.ParseTargetParamaters(host, vars, out.glmm);
    // The messages are stored in the outcome because the generator is local and ends with this
    // function.
    out.messages = generator.GetWarningMessages();
    return out;
}

TEST(GLMMSettingsGeneratorTarget, KeywordTablesAreExactWithNormalAndIdentityForOtherTexts) {
    AkSettings host;
    GLMMSettingsGenerator generator(host);
    // "MULTINOMIAL" maps to normal here, although a custom model accepts that text. The
    // multinomial choice needs the target's ordinal flag, which a lookup by text alone cannot see.
    const std::vector<std::pair<std::string, AkConst::DistType>> dists = {
        {"BINOMIAL", AkConst::DIST_BINOMIAL}, {"GAMMA", AkConst::DIST_GAMMA},
        {"IGAUSS", AkConst::DIST_INVERSE_GAUSSIAN}, {"NEGBIN", AkConst::DIST_NEGATIVE_BINOMIAL},
        {"NORMAL", AkConst::DIST_NORMAL}, {"POISSON", AkConst::DIST_POISSON},
        {"MULTINOMIAL", AkConst::DIST_NORMAL}, {"binomial", AkConst::DIST_NORMAL}, {"", AkConst::DIST_NORMAL}};
    for (const auto& d : dists) EXPECT_EQ(generator.ToDistType(d.first), d.second) << d.first;
    // "GLOGIT" is not a keyword and falls back to 1, the identity link. That is why a multinomial
    // target with this text ends in an unmatched distribution and link in the failure table.
    const std::vector<std::pair<std::string, int>> links = {
        {"CLOGLOG", 0}, {"IDENTITY", 1}, {"LOG", 2},  {"LOGC", 3},   {"LOGIT", 4},  {"NLOGLOG", 6},
        {"POWER", 8},   {"PROBIT", 9},   {"CAUCHIT", 10}, {"GLOGIT", 1}, {"logit", 1}, {"", 1}};
    for (const auto& l : links) EXPECT_EQ(static_cast<int>(generator.ToLinkType(l.first)), l.second) << l.first;
}

struct CombinationCase {
    const char* combination;
    const char* target;
    AkConst::DistType dist;
    AkConst::LinkType link;
};

TEST(GLMMSettingsGeneratorTarget, CombinationsSetDistributionAndLink) {
    // "tri" and "ord" hold the same categories 1, 2 and 3 and differ only in the ordinal flag, so
    // their two rows show that the flag alone moves "NominalLogit" from the generalized to the
    // cumulative logit.
    const std::vector<CombinationCase> cases = {
        {"NormalIdentity", "y", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY},
        {"GammaLog", "y", AkConst::DIST_GAMMA, AkConst::LINK_LOG},
        {"BinomialLogit", "bin", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT},
        {"PoissonLog", "y", AkConst::DIST_POISSON, AkConst::LINK_LOG},
        {"BinomialProbit", "bin", AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT},
        {"NegbinLog", "y", AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG},
        {"BinomialLogC", "bin", AkConst::DIST_BINOMIAL, AkConst::LINK_LOG_COMPLEMENT},
        {"NominalLogit", "tri", AkConst::DIST_NOMINAL_MULTINOMIAL, kGeneralizedLogit},
        {"NominalLogit", "txt", AkConst::DIST_NOMINAL_MULTINOMIAL, kGeneralizedLogit},
        // An ordinal-flagged target turns the nominal combination into the cumulative logit.
        {"NominalLogit", "ord", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT},
        {"NominalLogit", "txtord", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT},
    };
    for (const CombinationCase& c : cases) {
        SCOPED_TRACE(std::string(c.combination) + " on " + c.target);
        Outcome out = Read(Target(c.target, c.combination));
        EXPECT_TRUE(out.status.IsOK());
        EXPECT_EQ(out.glmm.GetDistType(), c.dist);
        EXPECT_EQ(out.glmm.GetLinkType(), c.link);
        EXPECT_EQ(out.glmm.GetDistriLinkComb(), c.combination);
        // The index comes from a second dictionary. This works because TargetVars adds its
        // variables in the same order each time.
        EXPECT_EQ(out.glmm.GetDependent(), TargetVars().FindVariable(c.target));
    }
}

// One custom model. The two flags have three states because an absent key is a case of its own: it
// behaves like false, so the text is read. When a flag is true the text is ignored, as in the
// first row, where "GAMMA" still gives normal.
struct CustomCase {
    const char* target;
    bool useTrials;
    int defaultDist; // -1 absent, 0 false, 1 true
    const char* distText; // null: absent
    int defaultLink;
    const char* linkText;
    AkConst::DistType dist;
    int link;
};

TEST(GLMMSettingsGeneratorTarget, CustomDistributionAndLinkRules) {
    // With the default distribution, a continuous "y" gives normal, but the same "y" with trials
    // gives binomial with logit. An explicit text then overrides the level, as "POISSON" does for
    // "y".
    const std::vector<CustomCase> cases = {
        // Default distribution by the target's level; an ordinal target still gets nominal.
        {"y", false, 1, "GAMMA", 1, nullptr, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY},
        {"y", true, 1, nullptr, 1, nullptr, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT},
        {"ord", false, 1, nullptr, 1, nullptr, AkConst::DIST_NOMINAL_MULTINOMIAL, 15},
        // "MULTINOMIAL" follows the ordinal flag.
        {"ord", false, 0, "MULTINOMIAL", 1, nullptr, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT},
        {"txt", false, -1, "MULTINOMIAL", 1, nullptr, AkConst::DIST_NOMINAL_MULTINOMIAL, 15},
        // Default links of the continuous distributions.
        {"y", false, -1, "GAMMA", 1, nullptr, AkConst::DIST_GAMMA, AkConst::LINK_POWER},
        {"y", false, -1, "IGAUSS", 1, nullptr, AkConst::DIST_INVERSE_GAUSSIAN, AkConst::LINK_POWER},
        {"y", false, -1, "NEGBIN", 1, nullptr, AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG},
        {"y", false, -1, "POISSON", 1, nullptr, AkConst::DIST_POISSON, AkConst::LINK_LOG},
        {"bin", false, -1, "BINOMIAL", 1, nullptr, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT},
        // Unknown texts: normal and identity, for any target level.
        {"y", false, -1, "Gamma", -1, "Log", AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY},
        // Link texts, with the multinomial conversions; "UseDefaultLink" false reads the text.
        {"y", false, -1, "POISSON", 0, "POWER", AkConst::DIST_POISSON, AkConst::LINK_POWER},
        {"bin", false, -1, "BINOMIAL", -1, "NLOGLOG", AkConst::DIST_BINOMIAL, AkConst::LINK_NEGATIVE_LOGLOG},
        {"tri", false, -1, "MULTINOMIAL", -1, "LOGIT", AkConst::DIST_NOMINAL_MULTINOMIAL, 15},
        {"ord", false, -1, "MULTINOMIAL", -1, "LOGIT", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT},
        {"ord", false, -1, "MULTINOMIAL", -1, "CLOGLOG", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_CLOGLOG},
        {"ord", false, -1, "MULTINOMIAL", -1, "NLOGLOG", AkConst::DIST_ORDINAL_MULTINOMIAL,
         AkConst::LINK_CUM_NEGATIVE_LOGLOG},
        {"ord", false, -1, "MULTINOMIAL", -1, "PROBIT", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_PROBIT},
        {"ord", false, -1, "MULTINOMIAL", -1, "CAUCHIT", AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_CAUCHIT},
    };
    for (const CustomCase& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + (c.distText ? c.distText : "-") + " " +
                     (c.linkText ? c.linkText : "-"));
        AkSettings host = Target(c.target, "Custom");
        PutFlag(host, "UseTrials", c.useTrials);
        // Trials need a source, so a constant of 5 is supplied. Without one, the binomial target
        // would be accepted but no dependent recorded, as the events and trials test shows.
        if (c.useTrials) {
            Put(host, "UseFieldOrValue", "value");
            Put(host, "TrialsValue", 5.0);
        }
        // At -1 the key is left out of the host altogether, which is different from writing false.
        if (c.defaultDist >= 0) PutFlag(host, "UseDefaultDistribution", c.defaultDist == 1);
        if (c.distText != nullptr) Put(host, "DistributionOfTarget", c.distText);
        if (c.defaultLink >= 0) PutFlag(host, "UseDefaultLink", c.defaultLink == 1);
        if (c.linkText != nullptr) Put(host, "LinkFunctionType", c.linkText);
        Outcome out = Read(host);
        EXPECT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
        EXPECT_EQ(out.glmm.GetDistType(), c.dist);
        // Compared as a number because the table mixes link enumerators with the bare 15.
        EXPECT_EQ(static_cast<int>(out.glmm.GetLinkType()), c.link);
    }
}

TEST(GLMMSettingsGeneratorTarget, PowerLinkParameterOnlyWhenGivenAndOnlyForThePowerLink) {
    AkSettings host = Target("y", "Custom");
    Put(host, "DistributionOfTarget", "GAMMA");
    PutFlag(host, "UseDefaultLink", true);
    // Taken from a fresh record, so the test holds whatever the default parameter is. It only
    // states that reading leaves the default alone.
    const double untouched = GLMMSettings().GetLinkParam();
    EXPECT_EQ(Read(host).glmm.GetLinkParam(), untouched);
    // The default link of gamma is the power link, so this parameter now applies although no link
    // text is given.
    Put(host, "LinkFunctionParam", -0.5);
    Outcome out = Read(host);
    EXPECT_EQ(out.glmm.GetLinkType(), AkConst::LINK_POWER);
    EXPECT_EQ(out.glmm.GetLinkParam(), -0.5);
    // The parameter -0.5 is still in the host, but "GammaLog" sets the log link, so the record
    // keeps its default. The custom distribution and link keys left in the host have no effect
    // either.
    Put(host, "DistLinkCombination", "GammaLog");
    EXPECT_EQ(Read(host).glmm.GetLinkParam(), untouched);
}

// One refusal. The edit starts from a host that reads without error, continuous "y" with
// "NormalIdentity", so what it changes is the cause of the expected code. The words are compared
// in full and in order.
struct FailureCase {
    const char* what;
    std::function<void(AkSettings&)> edit;
    long code;
    std::vector<std::string> words;
};

TEST(GLMMSettingsGeneratorTarget, FailureCodesAndTheirWords) {
    const std::vector<FailureCase> cases = {
        {"no target key", [](AkSettings& s) { s.RemoveSetting("TargetField", true); }, Status::kInternalError, {}},
        {"empty target", [](AkSettings& s) { Put(s, "TargetField", ""); }, Status::kInternalError, {}},
        {"unknown target", [](AkSettings& s) { Put(s, "TargetField", "Y"); }, Status::kUnknownField, {"Y"}},
        {"no combination", [](AkSettings& s) { s.RemoveSetting("DistLinkCombination", true); }, Status::kUnmatchedDistributionAndLink, {}},
        {"combination in other case", [](AkSettings& s) { Put(s, "DistLinkCombination", "normalidentity"); }, Status::kUnmatchedDistributionAndLink,
         {}},
        {"normal for a categorical target",
         [](AkSettings& s) {
             // The combination stays "NormalIdentity", so the refusal comes from the three
             // categories of "tri" alone. The word names the distribution, not the field.
             Put(s, "TargetField", "tri");
         },
         Status::kDistributionNotForTarget, {"normal"}},
        {"multinomial for a continuous target",
         [](AkSettings& s) {
             // The multinomial check has a code of its own and no words, while the other
             // distributions share one code and are told apart by their word.
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "MULTINOMIAL");
         },
         Status::kMultinomialNotCategorical, {}},
        {"gamma for a categorical target",
         [](AkSettings& s) {
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "GAMMA");
         },
         Status::kDistributionNotForTarget, {"gamma"}},
        {"inverse Gaussian for a categorical target",
         [](AkSettings& s) {
             Put(s, "TargetField", "txt");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "IGAUSS");
         },
         Status::kDistributionNotForTarget, {"inverse_Gaussian"}},
        {"negative binomial for a categorical target",
         [](AkSettings& s) {
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "NEGBIN");
         },
         Status::kDistributionNotForTarget, {"negative_binomial"}},
        {"normal named for a categorical target",
         [](AkSettings& s) {
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "NORMAL");
         },
         Status::kDistributionNotForTarget, {"normal"}},
        {"Poisson for a categorical target",
         [](AkSettings& s) {
             // The word for this distribution starts with a capital letter and the comparison is
             // exact, so "poisson" would not match.
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "POISSON");
         },
         Status::kDistributionNotForTarget, {"Poisson"}},
        {"generalized logit written as a keyword",
         [](AkSettings& s) {
             // The text falls back to the identity link, which does not go with a multinomial
             // distribution. "LOGIT" is the text that gives this target the generalized logit.
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "DistributionOfTarget", "MULTINOMIAL");
             Put(s, "LinkFunctionType", "GLOGIT");
         },
         Status::kUnmatchedDistributionAndLink, {}},
        {"logit link for a normal target",
         [](AkSettings& s) {
             // No distribution text is given, so the distribution is normal, and it is the logit
             // link that does not fit.
             Put(s, "DistLinkCombination", "Custom");
             Put(s, "LinkFunctionType", "LOGIT");
         },
         Status::kUnmatchedDistributionAndLink, {}},
        {"binomial target with three categories", [](AkSettings& s) {
             // A binomial target without trials needs two categories. "bin" with 0 and 1 passes in
             // the combination table, while "tri" with 1, 2 and 3 fails here.
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "BinomialLogit");
         },
         Status::kConstTargetBinomial, {}},
        {"binomial continuous target without trials",
         [](AkSettings& s) { Put(s, "DistLinkCombination", "BinomialLogit"); },
         Status::kConstTargetBinomial, {}},
        {"events/trials over a categorical target",
         [](AkSettings& s) {
             // "bin" is accepted for this combination without trials. The trials flag makes it
             // fail, since a count of events has to be continuous.
             Put(s, "TargetField", "bin");
             Put(s, "DistLinkCombination", "BinomialLogit");
             PutFlag(s, "UseTrials", true);
         },
         Status::kTrialsTargetNotContinuous, {}},
        {"unknown trials field",
         [](AkSettings& s) {
             // The dictionary has "n" but not "N": field names are matched by exact case, and the
             // word repeats the name as it was written.
             Put(s, "DistLinkCombination", "BinomialLogit");
             PutFlag(s, "UseTrials", true);
             Put(s, "UseFieldOrValue", "field");
             Put(s, "TrialsField", "N");
         },
         Status::kUnknownField, {"N"}},
        {"nominal target with one category",
         [](AkSettings& s) {
             // The single category 7 leaves nothing to compare it with. The next case has the same
             // rule for an ordinal target.
             Put(s, "TargetField", "one");
             Put(s, "DistLinkCombination", "NominalLogit");
         },
         Status::kTooFewTargetCategories, {}},
        {"ordinal target with one category",
         [](AkSettings& s) {
             Put(s, "TargetField", "ordone");
             Put(s, "DistLinkCombination", "NominalLogit");
         },
         Status::kTooFewTargetCategories, {}},
        {"reference value that is no category",
         [](AkSettings& s) {
             // The categories are 1, 2 and 3, so "4" matches none of them and the whole reading
             // fails instead of falling back to a default reference.
             Put(s, "TargetField", "tri");
             Put(s, "DistLinkCombination", "NominalLogit");
             PutFlag(s, "CustomTargetReference", true);
             Put(s, "TargetReferenceValue", "4");
         },
         Status::kTargetNotCategory, {}},
        {"ordinal reference value that is no category",
         [](AkSettings& s) {
             // An ordinal model does not use the chosen reference, yet the value is still checked
             // against the categories 1, 2 and 3, so "0" is an error.
             Put(s, "TargetField", "ord");
             Put(s, "DistLinkCombination", "NominalLogit");
             PutFlag(s, "CustomTargetReference", true);
             Put(s, "TargetReferenceValue", "0");
         },
         Status::kTargetNotCategory, {}},
        {"text reference of another case",
         [](AkSettings& s) {
             // The categories are p, q and r. "q" is accepted in the reference test, so only the
             // case of the letter causes this failure.
             Put(s, "TargetField", "txt");
             Put(s, "DistLinkCombination", "NominalLogit");
             PutFlag(s, "CustomTargetReference", true);
             Put(s, "TargetReferenceValue", "Q");
         },
         Status::kTargetNotCategory, {}},
        {"unknown regression weight", [](AkSettings& s) { Put(s, "RegressionWeightField", "W"); }, Status::kUnknownField, {"W"}},
        {"text regression weight", [](AkSettings& s) { Put(s, "RegressionWeightField", "ws"); }, Status::kRegrWeightNotNumeric, {}},
        {"unknown offset field",
         [](AkSettings& s) {
             Put(s, "UseOffset", "Variable");
             Put(s, "OffsetField", "OFF");
         },
         Status::kUnknownField, {"OFF"}},
        {"categorical offset field",
         [](AkSettings& s) {
             // "bin" holds numbers, but it is categorical, and an offset field has to be
             // continuous. A numeric category is not enough.
             Put(s, "UseOffset", "Variable");
             Put(s, "OffsetField", "bin");
         },
         Status::kOffsetNotContinuous, {}},
        {"unknown frequency weight", [](AkSettings& s) { Put(s, "FrequencyWeightField", "FW"); }, Status::kUnknownField, {"FW"}},
        {"text frequency weight", [](AkSettings& s) { Put(s, "FrequencyWeightField", "ws"); }, Status::kFreqWeightNotNumeric, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new host, so the edits of one case cannot reach the next.
        AkSettings host = Target("y", "NormalIdentity");
        c.edit(host);
        Outcome out = Read(host);
        EXPECT_TRUE(out.status.IsError());
        EXPECT_EQ(out.status.GetErrorCode(), c.code);
        EXPECT_EQ(out.Words(c.code), c.words);
    }
}

TEST(GLMMSettingsGeneratorTarget, WeightsAndOffsetTakeTheirFields) {
    AkSettings host = Target("y", "NormalIdentity");
    Put(host, "RegressionWeightField", "w");
    Put(host, "FrequencyWeightField", "fw");
    Put(host, "UseOffset", "Variable");
    Put(host, "OffsetField", "n");
    Outcome out = Read(host);
    ASSERT_TRUE(out.status.IsOK());
    // These are positions in TargetVars: "w" is 7, "fw" is 9 and "n" is 6.
    EXPECT_EQ(out.glmm.GetRegrWeightVar(), 7);
    EXPECT_EQ(out.glmm.GetFrequencyWeightVar(), 9);
    EXPECT_EQ(out.glmm.GetOffset(), 6);

    // "OffsetField" is still in the host. With "Value" it is ignored, so the offset variable is -1
    // and only the constant 1.25 is taken.
    Put(host, "UseOffset", "Value");
    Put(host, "OffsetValue", 1.25);
    out = Read(host);
    EXPECT_EQ(out.glmm.GetOffset(), -1);
    EXPECT_EQ(out.glmm.GetOffsetValue(), 1.25);

    // Without a value, and for texts that are not the keywords exactly: no offset, and OK.
    host.RemoveSetting("OffsetValue", true);
    // "OffsetField" still names "n" during this loop, so a match that ignored case would give
    // index 6 for "variable" instead of -1.
    for (const char* kind : {"Value", "variable", "None", "Other"}) {
        Put(host, "UseOffset", kind);
        out = Read(host);
        EXPECT_TRUE(out.status.IsOK()) << kind;
        EXPECT_EQ(out.glmm.GetOffset(), -1) << kind;
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(out.glmm.GetOffsetValue())) << kind;
    }
}

// One combination of source text and given keys. The value 0 can stand for missing because the
// constant used in these cases is 10.
struct TrialsCase {
    const char* source; // null: key absent
    bool field;
    bool value;
    int trials;         // expected trials variable
    double trialsValue; // expected constant, 0 for missing
};

TEST(GLMMSettingsGeneratorTarget, EventsAndTrialsFollowUseFieldOrValue) {
    // "field" and "value" each look only at their own key, even if the other one is present. With
    // "either", the one key that is given decides: the field alone gives index 6, the value alone
    // gives 10, and both together give no trials at all.
    const std::vector<TrialsCase> cases = {
        {"field", true, true, 6, 0},    {"value", true, true, -1, 10},  {"field", false, true, -1, 0},
        {"value", true, false, -1, 0},  {"either", true, false, 6, 0},  {"either", false, true, -1, 10},
        {"either", true, true, -1, 0},  {"either", false, false, -1, 0}, {"", true, true, -1, 0},
        {nullptr, true, true, -1, 0},
    };
    for (const TrialsCase& c : cases) {
        SCOPED_TRACE(std::string(c.source ? c.source : "(absent)") + (c.field ? " field" : "") +
                     (c.value ? " value" : ""));
        AkSettings host = Target("y", "BinomialLogit");
        PutFlag(host, "UseTrials", true);
        if (c.source != nullptr) Put(host, "UseFieldOrValue", c.source);
        if (c.field) Put(host, "TrialsField", "n");
        if (c.value) Put(host, "TrialsValue", 10.0);
        Outcome out = Read(host);
        EXPECT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
        EXPECT_EQ(out.glmm.GetTrials(), c.trials);
        if (c.trialsValue == 0)
            EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(out.glmm.GetTrialsValue()));
        else
            EXPECT_EQ(out.glmm.GetTrialsValue(), c.trialsValue);
        // The dependent is recorded together with the trials. With a source it is index 0, the
        // field "y"; without one it stays at -1 although the status is OK, so callers cannot take
        // OK to mean that a target is set.
        const bool set = c.trials >= 0 || c.trialsValue > 0;
        EXPECT_EQ(out.glmm.GetDependent(), set ? 0 : -1);
    }
}

// The trials flag with a distribution other than binomial is not an error. Neither the target nor
// the trials field reaches the record, and both indices stay at -1.
TEST(GLMMSettingsGeneratorTarget, TrialsWithAnotherDistributionRecordNoDependent) {
    AkSettings host = Target("y", "PoissonLog");
    PutFlag(host, "UseTrials", true);
    Put(host, "UseFieldOrValue", "field");
    Put(host, "TrialsField", "n");
    Outcome out = Read(host);
    EXPECT_TRUE(out.status.IsOK());
    EXPECT_EQ(out.glmm.GetDependent(), -1);
    EXPECT_EQ(out.glmm.GetTrials(), -1);
}

// The two expected indices differ when no reference is chosen: the first is then -1, while the
// second still names the category in use.
struct ReferenceCase {
    const char* target;
    int custom; // -1 absent, 0 false, 1 true
    const char* value;
    int refCateg;   // GetRefCategOfTarget
    int depRef;     // GetDependentRefCateg
};

TEST(GLMMSettingsGeneratorTarget, ReferenceCategoryOfTheTarget) {
    // Read from a fresh record, as the expected value when the custom flag is absent. An explicit
    // false is a different case: it sets the last category, index 2 of "tri".
    const int defaultRef = GLMMSettings().GetDependentRefCateg();
    const std::vector<ReferenceCase> cases = {
        {"txt", 1, "q", 1, 1},
        {"tri", 1, "1", 0, 0},
        {"bin", 1, "1", 1, 1},
        // The ordinal model keeps its last category, but the value must still be a category.
        {"ord", 1, "1", 2, 2},
        {"txtord", 1, "lo", 2, 2},
        {"tri", 1, nullptr, -1, 2},
        {"tri", 0, "1", -1, 2},
        {"tri", -1, "1", -1, defaultRef},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.custom) + " " + (c.value ? c.value : "-"));
        // "bin" is read as a binomial target and the others as multinomial ones, so the reference
        // rules are tested for both kinds of model.
        AkSettings host = Target(c.target, std::string(c.target) == "bin" ? "BinomialLogit" : "NominalLogit");
        if (c.custom >= 0) PutFlag(host, "CustomTargetReference", c.custom == 1);
        if (c.value != nullptr) Put(host, "TargetReferenceValue", c.value);
        Outcome out = Read(host);
        // A failed assertion leaves the whole test, so the cases after it do not run. The indices
        // below mean nothing after an error.
        ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
        EXPECT_EQ(out.glmm.GetRefCategOfTarget(), c.refCateg);
        EXPECT_EQ(out.glmm.GetDependentRefCateg(), c.depRef);
        const AkVarList vars = TargetVars();
        // The size is the number of categories of the target, 3 for "tri" and 2 for "bin",
        // whichever reference was chosen.
        EXPECT_EQ(out.glmm.GetDependentSize(), vars.GetVarAt(vars.FindVariable(c.target))->GetNumberOfCategories());
    }
}

// The reference text is a number in the classic notation whatever the process locale: with
// categories 0.5 and 1.5, "1.5" is category 1 also where the decimal separator is a comma.
TEST(GLMMSettingsGeneratorTarget, NumericReferenceIsReadInTheClassicLocale) {
    // The fractions are needed here. A reading that stopped at the point would turn "1.5" into 1,
    // which is neither 0.5 nor 1.5, and so would be noticed.
    AkSettings host = Target("half", "BinomialLogit");
    PutFlag(host, "CustomTargetReference", true);
    Put(host, "TargetReferenceValue", "1.5");
    // The host is captured by reference, so each call reads its current keys. The assertion inside
    // returns from the lambda only, and the test goes on after it.
    auto check = [&host]() {
        Outcome out = Read(host);
        ASSERT_TRUE(out.status.IsOK()) << out.status.GetErrorCode();
        EXPECT_EQ(out.glmm.GetRefCategOfTarget(), 1);
        EXPECT_EQ(out.glmm.GetDependentRefCateg(), 1);
    };
    check();
    {
        xmltest::ScopedProcessLocale german("de_DE.UTF-8");
        // The skip leaves the test at this point, but the check under the starting locale has
        // already run.
        if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        check();
        // A reading that followed the locale would take this as 1.5 and find category 1. The
        // expected error shows that the comma is not accepted as a decimal separator.
        Put(host, "TargetReferenceValue", "1,5");
        EXPECT_EQ(Read(host).status, Status::Error(Status::kTargetNotCategory));
        Put(host, "TargetReferenceValue", "0.5");
        Outcome out = Read(host);
        EXPECT_EQ(out.glmm.GetRefCategOfTarget(), 0);
    }
}

}  // namespace glmm_settings_generator_target_test
