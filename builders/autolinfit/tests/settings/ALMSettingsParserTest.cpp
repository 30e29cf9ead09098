// The settings parser over one fixture dictionary: a table of settings trees, each with the
// status it must end in, the warnings with their names and a dump of the record it must make.
// The trees are written with the key texts the host sends, so a key the parser misspells fails
// here.
#include "autolinfit/settings/ALMSettingsParser.h"
#include "autolinfit/settings/ALMStatus.h"

#include "ALMTestDictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace alm_settings_parser_test {

using AkALM_820::ALMSettings;
using AkALM_820::ALMSettingsParser;
using AkXML_820::IAkVariable;
using almtest::SettingsTree;
namespace S = AkALM_820::ALMStatus;
using Names = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// The shared dictionary of one field of each kind (almtest::KindsDictionary), made once.
const AkXML_820::AkVarList& FixtureDictionary() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference stays valid in all tests. It is const because the tests share it; a test that
    // needs other fields builds its own dictionary.
    static const AkXML_820::AkVarList dictionary = almtest::KindsDictionary();
    return dictionary;
}

// Index -1 means that no field has the role and becomes "-". Another index without a variable
// becomes "?" and its number, such as "?40", so a bad index shows up as a readable difference in
// the dump instead of a null dereference.
std::string Name(const AkXML_820::AkVarList& vars, int index) {
    const IAkVariable* v = vars.GetVarAt(index);
    return v == nullptr ? (index == -1 ? "-" : "?" + std::to_string(index)) : v->GetVariableName();
}

// Twelve significant digits hide rounding noise from conversions, so a confidence of 90 divided by
// 100 compares as "0.9", while 1e-11 keeps its own text "1e-11". The longest result of this format
// fits well within the 32 characters.
std::string Real(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// The fields of the record the parser fills, as texts: variables by name, factors with their
// category counts, effects by the names of their variables.
Fields Dump(const ALMSettings& r, const AkXML_820::AkVarList& vars) {
    // One text buffer is reused for the list fields, so it must be cleared before the next list is
    // built; otherwise the factors would begin with the dependents. An empty list gives an empty
    // text.
    Fields f;
    std::string text;
    for (int index : r.GetDepVarsIndices())
        text += (text.empty() ? "" : ",") + Name(vars, index);
    f["dependents"] = text;
    f["dependent"] = Name(vars, r.GetDependent());
    text.clear();
    // Factor sizes are a list parallel to the factors, read at the same position. A factor a with
    // three categories comes out as "a:3", and two factors as "s:2,a:3", in the order the record
    // holds them.
    for (std::size_t i = 0; i < r.GetFactors().size(); ++i)
        text += (i ? "," : "") + Name(vars, r.GetFactors()[i]) + ":" + std::to_string(r.GetFactorSizes()[i]);
    f["factors"] = text;
    text.clear();
    for (std::size_t i = 0; i < r.GetCovariates().size(); ++i)
        text += (i ? "," : "") + Name(vars, r.GetCovariates()[i]);
    f["covariates"] = text;
    text.clear();
    for (const ReVero_820::AkModelEffect& effect : r.GetModelEffects()) {
        // Factors go before covariates within a term whatever order they were given in, so an
        // effect of factor a and covariate x1 would read "a*x1". The star joins variables inside
        // one effect and the comma separates effects.
        std::string term;
        for (int v : effect.GetFactors())
            term += (term.empty() ? "" : "*") + Name(vars, v);
        for (int v : effect.GetCovariates())
            term += (term.empty() ? "" : "*") + Name(vars, v);
        text += (text.empty() ? "" : ",") + term;
    }
    f["effects"] = text;
    f["intercept"] = Flag(r.GetInterceptUse());
    f["recordId"] = Name(vars, r.GetRecordIDVar());
    f["freqWeight"] = Name(vars, r.GetFrequencyWeightVar());
    f["regrWeight"] = Name(vars, r.GetRegrWeightVar());
    f["allContinuous"] = Flag(r.IsAllContinuous());
    f["skipFactorTables"] = Flag(r.IgnoreFillFactorTable());
    // The enumerators are dumped as numbers, which the expected fields repeat: method 0 is none, 1
    // forward stepwise, 2 best subsets; criterion 0 is ASE, 1 adjusted R-square, 2 AICC, 3 the F
    // statistic. Reordering either enumeration breaks these rows.
    f["method"] = std::to_string(r.GetSelectionMethod());
    f["criterion"] = std::to_string(r.GetSelectCriterion());
    f["pIn"] = Real(r.GetProbIn());
    f["pOut"] = Real(r.GetProbOut());
    f["tolerance"] = Real(r.GetToleranceToEnter());
    f["customSteps"] = Flag(r.GetUseCustomMaxSteps());
    f["maxSteps"] = std::to_string(r.GetMaxNIterations());
    f["customEffects"] = Flag(r.GetUseCustomMaxEffects());
    f["maxEffects"] = std::to_string(r.GetMaxNEffects());
    f["subsetEffects"] = std::to_string(r.GetMaxEffsForSubset());
    f["topN"] = std::to_string(r.GetTopNForSubset());
    f["confidence"] = Real(r.GetConfidenceLevel());
    f["cooks"] = Flag(r.GetAutoOutlierRemoveFlag());
    f["autoPrep"] = Flag(r.GetAutoDataPreparation());
    f["seed"] = Real(r.GetRandomSeed());
    return f;
}

// The record of "TargetField" y with "InputFieldList" x1, a: the base the rows change.
Fields BaseFields() {
    // The values not named in the tree are the parser's defaults, so a changed default has to be
    // changed here too. Two of them depend on the model: maxEffects is the number of effects and
    // maxSteps three times that, here 2 and 6 for a and x1. A row with another number of effects
    // must therefore list both as changes.
    return {{"dependents", "y"},  {"dependent", "y"},     {"factors", "a:3"},     {"covariates", "x1"},
            {"effects", "a,x1"},  {"intercept", "1"},     {"recordId", "-"},      {"freqWeight", "-"},
            {"regrWeight", "-"},  {"allContinuous", "0"}, {"skipFactorTables", "0"}, {"method", "0"},
            {"criterion", "3"},   {"pIn", "0.05"},        {"pOut", "0.1"},        {"tolerance", "0.0001"},
            {"customSteps", "0"}, {"maxSteps", "6"},      {"customEffects", "0"}, {"maxEffects", "2"},
            {"subsetEffects", "30"}, {"topN", "10"},      {"confidence", "0.95"}, {"cooks", "0"},
            {"autoPrep", "0"},    {"seed", "-1"}};
}

// The expected warning code with the field names the message carries as string parameters. The
// names are compared in order, so a row also fixes the order in which the parser reports them.
struct Warning {
    long code;
    Names names;
};

// One row of a table. The changes count only for a row with code 0, as there is no record to
// compare otherwise; the warnings are checked for failing rows as well, since a parse can warn
// first and then end in an error.
struct Case {
    const char* name;
    SettingsTree tree;
    long code;              // 0: the record is made
    Fields changes;         // fields of the record that differ from BaseFields
    std::vector<Warning> warnings;
};

// Returns a new tree by value, so a row can chain further keys onto it without touching other
// rows. Setting TargetField or InputFieldList again replaces the base value, which many rows rely
// on.
SettingsTree Base() { return SettingsTree().Text("TargetField", "y").Texts("InputFieldList", {"x1", "a"}); }

// Parses each row's tree with CreateALMSettings and checks status, record and warnings in turn.
// The ASSERT macros return from this helper, so a null record or a wrong number of warnings also
// skips the remaining rows of the table; the EXPECT macros let them run.
void RunCases(const std::vector<Case>& cases) {
    const AkXML_820::AkVarList& vars = FixtureDictionary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser for each row keeps the status and warnings of one tree from showing up in
        // the next.
        ALMSettingsParser parser;
        // CreateALMSettings hands back a raw pointer that the caller owns, so it goes straight
        // into a unique_ptr and is freed even when an ASSERT leaves the function early.
        std::unique_ptr<ALMSettings> record(parser.CreateALMSettings(c.tree.Get(), vars));
        if (c.code == 0) {
            EXPECT_TRUE(parser.GetStatus().IsOK()) << parser.GetStatus().GetErrorCode();
            ASSERT_NE(record, nullptr);
            // The whole dump is compared and not just the changed fields, so a setting that
            // disturbs an unrelated field fails. A misspelt field name in a row fails too, because
            // it adds an entry that the dump does not have.
            Fields expected = BaseFields();
            for (const auto& change : c.changes)
                expected[change.first] = change.second;
            EXPECT_EQ(Dump(*record, vars), expected);
        } else {
            // A failed parse must give both the exact error code and a null record; a partly
            // filled record may not reach the caller.
            EXPECT_EQ(parser.GetStatus(), S::Error(c.code)) << parser.GetStatus().GetErrorCode();
            EXPECT_EQ(record, nullptr);
        }
        // The parser reports its warnings through the warning helpers, with codes and names, so
        // the plain warning list must stay empty even for rows that expect warnings.
        EXPECT_TRUE(parser.GetWarnings().GetWarnings(true).empty());
        const auto& messages = parser.GetWarningHelpers().GetMessages();
        // The counts must agree before the loop, which indexes both lists by the same position.
        // The comparison by position also fixes the order of the warnings: removed constant
        // predictors come before duplicates.
        ASSERT_EQ(messages.size(), c.warnings.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].GetStauts(), S::Warning(c.warnings[i].code));
            EXPECT_EQ(messages[i].GetStrParams(), c.warnings[i].names);
        }
    }
}

// Covers how the target and the predictor list become factors, covariates and main effects, and
// which errors and warnings they give. Names and keys are matched with case: "Y" is an unknown
// field, while "targetField" is an unknown setting, because the two have different codes.
TEST(ALMSettingsParserTest, TargetPredictorsAndEffects) {
    // Without predictors the limits derived from the number of effects are 0. allContinuous and
    // skipFactorTables keep their base value 0, so an empty predictor list does not count as all
    // continuous.
    const Fields interceptOnly{{"factors", ""},     {"covariates", ""}, {"effects", ""},
                               {"maxSteps", "0"},   {"maxEffects", "0"}};
    // Effects follow the factors and then the covariates, with input order kept inside each group:
    // x1, s, x2, a gives s, a, x1, x2, so 4 effects and 3 * 4 = 12 steps. Constant predictors are
    // dropped with a warning that names each once: c1, x1, k, a, k leaves x1 and a, which is the
    // base record. If nothing is left, parsing ends in kAllPredictorsConstant and not in an
    // intercept-only model, and the removal warning is still there.
    RunCases({
        {"empty tree: no target", SettingsTree(), S::kUnknownField, {}, {}},
        {"intercept only", SettingsTree().Text("TargetField", "y").Flag("Intercept", true), 0, interceptOnly, {}},
        {"intercept only by default", SettingsTree().Text("TargetField", "y"), 0, interceptOnly, {}},
        {"no predictors, no intercept", SettingsTree().Text("TargetField", "y").Flag("Intercept", false),
         S::kNoPredictorsNoIntercept, {}, {}},
        {"an intercept key in other case is refused",
         SettingsTree().Text("TargetField", "y").Flag("intercept", false), S::kUnknownSetting, {}, {}},
        {"target named in other case", SettingsTree().Text("TargetField", "Y"), S::kUnknownField, {}, {}},
        {"target key in other case", SettingsTree().Text("targetField", "y"), S::kUnknownSetting, {}, {}},
        {"empty target name", SettingsTree().Text("TargetField", ""), S::kUnknownField, {}, {}},
        {"unknown predictor", Base().Texts("InputFieldList", {"x1", "nosuch", "k"}), S::kUnknownField, {}, {}},
        {"base", Base(), 0, {}, {}},
        {"no intercept with predictors", Base().Flag("Intercept", false), 0, {{"intercept", "0"}}, {}},
        {"duplicates: factor before covariate, one warning naming the name once",
         Base().Texts("InputFieldList", {"x1", "a", "x1", "x1"}), 0, {}, {{S::kDuplicatePredictors, {"x1"}}}},
        {"factors before covariates whatever the order",
         Base().Texts("InputFieldList", {"x1", "s", "x2", "a"}), 0,
         {{"factors", "s:2,a:3"}, {"covariates", "x1,x2"}, {"effects", "s,a,x1,x2"}, {"maxSteps", "12"},
          {"maxEffects", "4"}},
         {}},
        {"constant predictors removed in predictor order",
         Base().Texts("InputFieldList", {"c1", "x1", "k", "a", "k"}), 0, {},
         {{S::kConstantPredictorsRemoved, {"c1", "k"}}}},
        {"removal and duplicates: two warnings",
         Base().Texts("InputFieldList", {"k", "a", "x1", "a"}), 0, {},
         {{S::kConstantPredictorsRemoved, {"k"}}, {S::kDuplicatePredictors, {"a"}}}},
        {"the only predictor constant", Base().Texts("InputFieldList", {"k"}), S::kAllPredictorsConstant, {},
         {{S::kConstantPredictorsRemoved, {"k"}}}},
        {"all continuous, method none: factor tables skipped", Base().Texts("InputFieldList", {"x1", "x2"}), 0,
         {{"factors", ""}, {"covariates", "x1,x2"}, {"effects", "x1,x2"}, {"allContinuous", "1"},
          {"skipFactorTables", "1"}},
         {}},
        {"a predictor with unknown range is kept", Base().Texts("InputFieldList", {"ym"}), 0,
         {{"factors", ""}, {"covariates", "ym"}, {"effects", "ym"}, {"allContinuous", "1"},
          {"skipFactorTables", "1"}, {"maxSteps", "3"}, {"maxEffects", "1"}},
         {}},
        {"numeric categorical target", Base().Text("TargetField", "a"), S::kCategoricalTarget, {}, {}},
        {"text categorical target", Base().Text("TargetField", "s"), S::kCategoricalTarget, {}, {}},
        {"weight target", Base().Text("TargetField", "w"), S::kWeightIsTarget, {}, {}},
        {"constant target", Base().Text("TargetField", "yc"), S::kConstantTarget, {}, {}},
        {"target of unknown measure level", Base().Text("TargetField", "lv"), S::kNoDependent, {}, {}},
        {"target with an unknown range", Base().Text("TargetField", "ym"), 0,
         {{"dependents", "ym"}, {"dependent", "ym"}}, {}},
        {"target among predictors", Base().Texts("InputFieldList", {"x1", "y"}), S::kTargetAmongPredictors, {}, {}},
        // The target check comes before the removal of constant predictors.
        {"target among predictors found before constant ones are removed",
         Base().Text("TargetField", "x1").Texts("InputFieldList", {"k", "x1"}), S::kTargetAmongPredictors, {}, {}},
    });
}

// One field may hold only one of the roles target, predictor, record identifier and weight, and
// each clash has its own code.
TEST(ALMSettingsParserTest, RecordIdentifierAndWeights) {
    // An empty RecordID counts as not given, unlike an empty TargetField, which is an unknown
    // field. The two weights ask for opposite kinds of field: the frequency weight must be a
    // weight field, so x2 is refused, while the regression weight must be a continuous one, so
    // both the categorical s and the weight field w are refused.
    RunCases({
        {"record identifier", Base().Text("RecordID", "id"), 0, {{"recordId", "id"}}, {}},
        {"empty record identifier ignored", Base().Text("RecordID", ""), 0, {}, {}},
        {"unknown record identifier", Base().Text("RecordID", "nosuch"), S::kUnknownField, {}, {}},
        {"record identifier among predictors", Base().Text("RecordID", "x1"), S::kRecordIdAmongPredictors, {}, {}},
        {"record identifier is the target", Base().Text("RecordID", "y"), S::kRecordIdIsTarget, {}, {}},
        {"frequency weight", Base().Text("FrequencyWeightField", "w"), 0, {{"freqWeight", "w"}}, {}},
        {"unknown frequency weight", Base().Text("FrequencyWeightField", "nosuch"), S::kUnknownField, {}, {}},
        {"frequency weight not a weight field", Base().Text("FrequencyWeightField", "x2"),
         S::kFreqWeightNotWeightField, {}, {}},
        {"frequency weight among predictors",
         Base().Texts("InputFieldList", {"x1", "w"}).Text("FrequencyWeightField", "w"), S::kWeightAmongPredictors,
         {}, {}},
        {"frequency weight is the record identifier",
         Base().Text("RecordID", "w").Text("FrequencyWeightField", "w"), S::kWeightIsRecordId, {}, {}},
        {"regression weight", Base().Text("RegressionWeightField", "rw"), 0, {{"regrWeight", "rw"}}, {}},
        {"unknown regression weight", Base().Text("RegressionWeightField", "nosuch"), S::kUnknownField, {}, {}},
        {"categorical regression weight", Base().Text("RegressionWeightField", "s"), S::kRegrWeightNotContinuous,
         {}, {}},
        {"weight field as regression weight", Base().Text("RegressionWeightField", "w"),
         S::kRegrWeightNotContinuous, {}, {}},
        {"regression weight among predictors", Base().Text("RegressionWeightField", "x1"),
         S::kWeightAmongPredictors, {}, {}},
        {"regression weight is the target", Base().Text("RegressionWeightField", "y"), S::kWeightIsTarget, {}, {}},
        {"regression weight is the record identifier",
         Base().Text("RecordID", "rw").Text("RegressionWeightField", "rw"), S::kWeightIsRecordId, {}, {}},
        {"all three",
         Base().Text("RecordID", "id").Text("FrequencyWeightField", "w").Text("RegressionWeightField", "rw"),
         0, {{"recordId", "id"}, {"freqWeight", "w"}, {"regrWeight", "rw"}}, {}},
        // The record identifier is read before the weights: its error wins.
        {"record identifier error before weight error",
         Base().Text("RecordID", "x1").Text("FrequencyWeightField", "nosuch"), S::kRecordIdAmongPredictors, {}, {}},
    });
}

// With UseMetaDataRole the target and the predictors come from the roles in the dictionary, and
// TargetField and InputFieldList have no effect even when they are present.
TEST(ALMSettingsParserTest, DictionaryRoles) {
    // The roles give five inputs, hence 5 effects and 3 * 5 = 15 steps. The regression weight
    // candidate rw is among them as an ordinary covariate until a tree names it as the weight.
    const Fields rolePredictors{{"factors", "a:3,s:2"}, {"covariates", "x1,x2,rw"}, {"effects", "a,s,x1,x2,rw"},
                                {"maxSteps", "15"},     {"maxEffects", "5"}};
    // A field named as weight or record identifier is taken out of the role inputs, which leaves 4
    // effects and 12 steps. With an explicit InputFieldList the same overlap is an error, because
    // there the host listed the field as a predictor itself.
    Fields withoutRw = rolePredictors;
    withoutRw["covariates"] = "x1,x2";
    withoutRw["effects"] = "a,s,x1,x2";
    withoutRw["maxSteps"] = "12";
    withoutRw["maxEffects"] = "4";
    withoutRw["regrWeight"] = "rw";
    Fields withoutX2 = rolePredictors;
    withoutX2["covariates"] = "x1,rw";
    withoutX2["effects"] = "a,s,x1,rw";
    withoutX2["maxSteps"] = "12";
    withoutX2["maxEffects"] = "4";
    withoutX2["recordId"] = "x2";
    RunCases({
        {"roles give target and inputs", SettingsTree().Flag("UseMetaDataRole", true), 0, rolePredictors, {}},
        {"roles ignore TargetField and InputFieldList",
         SettingsTree().Flag("UseMetaDataRole", true).Text("TargetField", "x1").Texts("InputFieldList", {"k"}), 0,
         rolePredictors, {}},
        {"a role key in other case is refused", SettingsTree().Flag("useMetaDataRole", true), S::kUnknownSetting,
         {}, {}},
        {"the regression weight leaves the inputs",
         SettingsTree().Flag("UseMetaDataRole", true).Text("RegressionWeightField", "rw"), 0, withoutRw, {}},
        {"the record identifier leaves the inputs",
         SettingsTree().Flag("UseMetaDataRole", true).Text("RecordID", "x2"), 0, withoutX2, {}},
    });

    // Without a target response among the roles.
    almtest::Dictionary noTarget;
    // This dictionary differs from the shared one, so the case cannot be a row of RunCases and
    // repeats its parse and checks by hand.
    noTarget.Cont("y", 0, 10).Cont("x1", 1, 5);
    ALMSettingsParser parser;
    std::unique_ptr<ALMSettings> record(
        parser.CreateALMSettings(SettingsTree().Flag("UseMetaDataRole", true).Get(), noTarget.Get()));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(parser.GetStatus(), S::Error(S::kNoTargetRole));
}

// Covers the selection method, its criterion and the numeric options: the ends of their ranges,
// their defaults and the order in which they are read.
TEST(ALMSettingsParserTest, SelectionOptions) {
    // Comparisons with NaN are false, so a range check that looks for values outside the limits
    // would let it through. The NaN rows make sure that PIn and the tolerance refuse it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two continuous predictors and no factor, the case in which the factor tables may be skipped.
    // The rows copy this tree before they add keys, so it stays the same for all of them.
    const SettingsTree continuous = Base().Texts("InputFieldList", {"x1", "x2"});
    // skipFactorTables is left out because it depends on the method and criterion as well. The
    // number of effects is still 2, so the limits of the base record hold.
    const Fields allContinuous{{"factors", ""}, {"covariates", "x1,x2"}, {"effects", "x1,x2"}, {"allContinuous", "1"}};
    // Takes the first map by value, so allContinuous is not altered, and lets the second map win
    // where both have a field.
    auto with = [](Fields fields, const Fields& more) {
        for (const auto& field : more)
            fields[field.first] = field.second;
        return fields;
    };
    // The criterion is read from the key of the chosen method, so nonsense under the other key
    // does no harm. With continuous predictors the factor tables are skipped for none, for
    // stepwise on AICC and for best subsets on F, but kept for stepwise on ASE. POut is read only
    // after a valid PIn, and MaxSteps and MaxEffects only with their custom flag; the flag without
    // its number gives 0. CIn is a percentage strictly between 0 and 100, so 90 is stored as 0.9.
    // Top N and threads accept 1 to 100.
    RunCases({
        {"forward stepwise", Base().Text("VarSelectionMethod", "forwardStepwise"), 0, {{"method", "1"}}, {}},
        {"best subsets", Base().Text("VarSelectionMethod", "bestSubsets"), 0, {{"method", "2"}}, {}},
        {"method none", Base().Text("VarSelectionMethod", "none"), 0, {}, {}},
        {"method in other case", Base().Text("VarSelectionMethod", "ForwardStepwise"), S::kInvalidSelectionMethod,
         {}, {}},
        {"empty method", Base().Text("VarSelectionMethod", ""), S::kInvalidSelectionMethod, {}, {}},
        {"stepwise criterion",
         Base().Text("VarSelectionMethod", "forwardStepwise").Text("CriteriaForForwardStepwise", "AICC"), 0,
         {{"method", "1"}, {"criterion", "2"}}, {}},
        {"best subsets key ignored by stepwise",
         Base().Text("VarSelectionMethod", "forwardStepwise").Text("CriteriaForBestSubsets", "AICC"), 0,
         {{"method", "1"}}, {}},
        {"best subsets criterion",
         Base().Text("VarSelectionMethod", "bestSubsets").Text("CriteriaForBestSubsets", "ASE"), 0,
         {{"method", "2"}, {"criterion", "0"}}, {}},
        {"stepwise key ignored by best subsets",
         Base().Text("VarSelectionMethod", "bestSubsets").Text("CriteriaForForwardStepwise", "ASE"), 0,
         {{"method", "2"}}, {}},
        {"adjusted R-square",
         Base().Text("VarSelectionMethod", "bestSubsets").Text("CriteriaForBestSubsets", "adjustedRSquare"), 0,
         {{"method", "2"}, {"criterion", "1"}}, {}},
        {"no criterion read for method none",
         Base().Text("CriteriaForForwardStepwise", "nonsense").Text("CriteriaForBestSubsets", "nonsense"), 0, {}, {}},
        {"criterion in other case",
         Base().Text("VarSelectionMethod", "forwardStepwise").Text("CriteriaForForwardStepwise", "aicc"),
         S::kInvalidCriterion, {}, {}},
        {"empty criterion keeps F",
         Base().Text("VarSelectionMethod", "forwardStepwise").Text("CriteriaForForwardStepwise", ""), 0,
         {{"method", "1"}}, {}},
        {"all continuous, stepwise on ASE: factor tables kept",
         SettingsTree(continuous)
             .Text("VarSelectionMethod", "forwardStepwise")
             .Text("CriteriaForForwardStepwise", "ASE"),
         0, with(allContinuous, {{"method", "1"}, {"criterion", "0"}}), {}},
        {"all continuous, stepwise on AICC: skipped",
         SettingsTree(continuous)
             .Text("VarSelectionMethod", "forwardStepwise")
             .Text("CriteriaForForwardStepwise", "AICC"),
         0, with(allContinuous, {{"method", "1"}, {"criterion", "2"}, {"skipFactorTables", "1"}}), {}},
        {"all continuous, best subsets on F: skipped",
         SettingsTree(continuous).Text("VarSelectionMethod", "bestSubsets"), 0,
         with(allContinuous, {{"method", "2"}, {"skipFactorTables", "1"}}), {}},
        {"PIn alone keeps POut", Base().Number("PIn", 0.2), 0, {{"pIn", "0.2"}}, {}},
        {"PIn and POut", Base().Number("PIn", 0.2).Number("POut", 0.3), 0, {{"pIn", "0.2"}, {"pOut", "0.3"}}, {}},
        {"PIn equal to POut", Base().Number("PIn", 0.2).Number("POut", 0.2), S::kPInNotBelowPOut, {}, {}},
        {"PIn 0", Base().Number("PIn", 0), S::kInvalidPIn, {}, {}},
        {"PIn 1", Base().Number("PIn", 1), S::kInvalidPIn, {}, {}},
        {"PIn not a number", Base().Number("PIn", nan), S::kInvalidPIn, {}, {}},
        {"POut without PIn is not read", Base().Number("POut", 5), 0, {}, {}},
        {"POut 1", Base().Number("PIn", 0.05).Number("POut", 1), S::kInvalidPOut, {}, {}},
        {"POut 0", Base().Number("PIn", 0.05).Number("POut", 0), S::kInvalidPOut, {}, {}},
        {"rejected PIn: POut not read", Base().Number("PIn", 0).Number("POut", 5), S::kInvalidPIn, {}, {}},
        {"tolerance at its lower end", Base().Number("EffectEntryTolerance", 1e-11), 0, {{"tolerance", "1e-11"}}, {}},
        {"tolerance at its upper end", Base().Number("EffectEntryTolerance", 1), 0, {{"tolerance", "1"}}, {}},
        {"tolerance below", Base().Number("EffectEntryTolerance", 0.99e-11), S::kToleranceOutOfRange, {}, {}},
        {"tolerance above", Base().Number("EffectEntryTolerance", 1.000001), S::kToleranceOutOfRange, {}, {}},
        {"tolerance not a number", Base().Number("EffectEntryTolerance", nan), S::kToleranceOutOfRange, {}, {}},
        {"custom steps without MaxSteps", Base().Flag("UseCustomMaxSteps", true), 0,
         {{"customSteps", "1"}, {"maxSteps", "0"}}, {}},
        {"custom steps", Base().Flag("UseCustomMaxSteps", true).Number("MaxSteps", 4), 0,
         {{"customSteps", "1"}, {"maxSteps", "4"}}, {}},
        {"MaxSteps without custom is not read", Base().Number("MaxSteps", 0), 0, {}, {}},
        {"MaxSteps 0", Base().Flag("UseCustomMaxSteps", true).Number("MaxSteps", 0), S::kInvalidMaxSteps, {}, {}},
        {"custom effects without MaxEffects", Base().Flag("UseCustomMaxEffects", true), 0,
         {{"customEffects", "1"}, {"maxEffects", "0"}}, {}},
        {"custom effects", Base().Flag("UseCustomMaxEffects", true).Number("MaxEffects", 1), 0,
         {{"customEffects", "1"}, {"maxEffects", "1"}}, {}},
        {"MaxEffects 0", Base().Flag("UseCustomMaxEffects", true).Number("MaxEffects", 0), S::kInvalidMaxEffects,
         {}, {}},
        {"effects for best subsets", Base().Number("MaxEffectsForAllPossibleSubset", 1), 0,
         {{"subsetEffects", "1"}}, {}},
        {"effects for best subsets 0", Base().Number("MaxEffectsForAllPossibleSubset", 0),
         S::kInvalidMaxEffectsForSubsets, {}, {}},
        {"effects for best subsets 62", Base().Number("MaxEffectsForAllPossibleSubset", 62), 0,
         {{"subsetEffects", "62"}}, {}},
        // 2^63 - 1 steps would not fit the search's 64-bit step counter.
        {"effects for best subsets 63", Base().Number("MaxEffectsForAllPossibleSubset", 63),
         S::kInvalidMaxEffectsForSubsets, {}, {}},
        {"top 100", Base().Number("NumOfTopN", 100), 0, {{"topN", "100"}}, {}},
        {"top 1", Base().Number("NumOfTopN", 1), 0, {{"topN", "1"}}, {}},
        {"top 101", Base().Number("NumOfTopN", 101), S::kInvalidTopN, {}, {}},
        {"top 0", Base().Number("NumOfTopN", 0), S::kInvalidTopN, {}, {}},
        {"confidence 90", Base().Number("CIn", 90), 0, {{"confidence", "0.9"}}, {}},
        {"confidence 0", Base().Number("CIn", 0), S::kInvalidConfidenceLevel, {}, {}},
        {"confidence 100", Base().Number("CIn", 100), S::kInvalidConfidenceLevel, {}, {}},
        {"threads checked, not stored", Base().Number("NumOfThreads", 100), 0, {}, {}},
        {"threads 0", Base().Number("NumOfThreads", 0), S::kInvalidThreadCount, {}, {}},
        {"threads 101", Base().Number("NumOfThreads", 101), S::kInvalidThreadCount, {}, {}},
        {"flags and seed",
         Base().Flag("CalculateCookDistance", true).Flag("AutoDataPreparation", true).Number("RandomSeed", 12345), 0,
         {{"cooks", "1"}, {"autoPrep", "1"}, {"seed", "12345"}}, {}},
        {"keys not read",
         Base()
             .Text("EffectList", "x")
             .Flag("IsOutRegModel", true)
             .Flag("ListwiseDeletion", true)
             .Flag("ExcludeUserMissing", true)
             .Text("MetaDataSource", "x")
             .Number("MaxCategoryNumber", 0),
         0, {}, {}},
        // The first error in reading order ends parsing.
        {"method before criterion and probabilities",
         Base().Text("VarSelectionMethod", "x").Number("PIn", 2).Number("CIn", 0), S::kInvalidSelectionMethod, {}, {}},
        {"probabilities before confidence", Base().Number("PIn", 2).Number("CIn", 0), S::kInvalidPIn, {}, {}},
        {"top N before threads", Base().Number("NumOfTopN", 0).Number("NumOfThreads", 0), S::kInvalidTopN, {}, {}},
        {"input errors before selection options",
         Base().Text("RecordID", "nosuch").Text("VarSelectionMethod", "x"), S::kUnknownField, {}, {}},
    });
}

// GetUsedVars lists the fields a tree refers to without making a record. It is more lenient than
// CreateALMSettings: a missing target is accepted, and so is the record identifier id among the
// predictors.
TEST(ALMSettingsParserTest, UsedVariables) {
    const AkXML_820::AkVarList& vars = FixtureDictionary();
    // The names are compared only when code is 0, so the rows that expect an error leave them
    // empty.
    struct UsedCase {
        const char* name;
        SettingsTree tree;
        long code;
        Names names;
    };
    // The order is target, predictors, record identifier, frequency weight, regression weight, and
    // a name already listed is not added again: x1, a, x1, id with RecordID id gives x1, a, id.
    // With roles, x2 as record identifier leaves the inputs and so comes last. A frequency weight
    // other than the dictionary's own has a different code here than in CreateALMSettings.
    const std::vector<UsedCase> cases{
        {"all kinds, each once",
         Base()
             .Texts("InputFieldList", {"x1", "a", "x1", "id"})
             .Text("RecordID", "id")
             .Text("FrequencyWeightField", "w")
             .Text("RegressionWeightField", "rw"),
         0, {"y", "x1", "a", "id", "w", "rw"}},
        {"roles", SettingsTree().Flag("UseMetaDataRole", true).Text("RecordID", "x2"), 0,
         {"y", "x1", "a", "s", "rw", "x2"}},
        {"no target", SettingsTree().Texts("InputFieldList", {"x2"}), 0, {"x2"}},
        {"empty keys ignored", Base().Text("RecordID", "").Text("FrequencyWeightField", ""), 0, {"y", "x1", "a"}},
        {"unknown target", SettingsTree().Text("TargetField", "nosuch"), S::kUnknownField, {}},
        {"unknown predictor", Base().Texts("InputFieldList", {"nosuch"}), S::kUnknownField, {}},
        {"unknown record identifier", Base().Text("RecordID", "nosuch"), S::kUnknownField, {}},
        {"unknown frequency weight", Base().Text("FrequencyWeightField", "nosuch"), S::kUnknownField, {}},
        {"frequency weight not the dictionary's", Base().Text("FrequencyWeightField", "rw"),
         S::kFreqWeightNotDictionaryWeight, {}},
        {"unknown regression weight", Base().Text("RegressionWeightField", "nosuch"), S::kUnknownField, {}},
    };
    // One const parser serves all rows, because GetUsedVars returns its status instead of storing
    // it. The check after the loop confirms that the failing rows left the parser's own status OK.
    const ALMSettingsParser parser;
    for (const UsedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with a stale entry to show that a successful call replaces the contents
        // and does not append to them.
        Names names{"left over"};
        const AkCommon_820::AkStatus status = parser.GetUsedVars(c.tree.Get(), vars, names);
        if (c.code == 0) {
            EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
            EXPECT_EQ(names, c.names);
        } else {
            EXPECT_EQ(status, S::Error(c.code));
        }
    }
    EXPECT_TRUE(parser.GetStatus().IsOK());
}

// An unknown keyword still maps to a value, kNone for a method and kFStats for a criterion. The
// result alone cannot tell "None" from "none", so callers have to ask the IsValid function first.
TEST(ALMSettingsParserTest, KeywordsMapExactly) {
    struct Method {
        const char* text;
        bool valid;
        ALMConst_820::SelectionMethod method;
    };
    // Matching is exact: other case is refused, and so is a trailing blank, which is not trimmed.
    for (const Method& m : {Method{"none", true, ALMConst_820::kNone},
                            Method{"forwardStepwise", true, ALMConst_820::kForwardStepwise},
                            Method{"bestSubsets", true, ALMConst_820::kAutoModelSelection},
                            Method{"None", false, ALMConst_820::kNone},
                            Method{"bestsubsets", false, ALMConst_820::kNone},
                            Method{"forwardStepwise ", false, ALMConst_820::kNone}}) {
        EXPECT_EQ(ALMSettingsParser::IsValidSelectionMethod(m.text), m.valid) << m.text;
        EXPECT_EQ(ALMSettingsParser::ToSelectionMethod(m.text), m.method) << m.text;
    }
    struct Criterion {
        const char* text;
        bool valid;
        ALMConst_820::SelectCriterion criterion;
    };
    // The empty text is not a valid criterion here, although a tree with an empty criterion key
    // parses and keeps the F statistic; CreateALMSettings treats that case separately.
    for (const Criterion& c :
         {Criterion{"adjustedRSquare", true, ALMConst_820::kARS}, Criterion{"AICC", true, ALMConst_820::kAICC},
          Criterion{"ASE", true, ALMConst_820::kASE}, Criterion{"FStatistics", true, ALMConst_820::kFStats},
          Criterion{"ase", false, ALMConst_820::kFStats}, Criterion{"", false, ALMConst_820::kFStats}}) {
        EXPECT_EQ(ALMSettingsParser::IsValidSelectCriterion(c.text), c.valid) << c.text;
        EXPECT_EQ(ALMSettingsParser::ToSelectCriterion(c.text), c.criterion) << c.text;
    }
}

// Calls the parser's building blocks directly, to reach results that a full parse would not show
// or would stop before.
TEST(ALMSettingsParserTest, Helpers) {
    // With "b" in the list twice, FindVar answers the first position, 0, and -1 for a name that is
    // not there. FindAndAddToVector answers 1 for the existing "a" and leaves the list alone; "c"
    // is appended and gets the old size, 3.
    Names names{"b", "a", "b"};
    EXPECT_EQ(ALMSettingsParser::FindVar(names, "b"), 0);
    EXPECT_EQ(ALMSettingsParser::FindVar(names, "B"), -1);
    EXPECT_EQ(ALMSettingsParser::FindAndAddToVector(names, "a"), 1);
    EXPECT_EQ(ALMSettingsParser::FindAndAddToVector(names, "c"), 3);
    EXPECT_EQ(names, (Names{"b", "a", "b", "c"}));

    const AkXML_820::AkVarList& vars = FixtureDictionary();
    // The range runs one past both ends, so -1 and Size() must answer false as well. The
    // categorical positions 3, 4 and 6 are tied to the field order of KindsDictionary and change
    // with it.
    for (int index = -1; index <= vars.Size(); ++index) {
        const bool categorical = index == 3 || index == 4 || index == 6;
        EXPECT_EQ(ALMSettingsParser::HasFactorMeasureLevel(vars, index), categorical) << index;
    }

    // A record that refuses a predictor's role: the effects step answers 109.
    ALMSettingsParser parser;
    // The dependent is set on the record directly, since CreateALMSettings would refuse a target
    // among the predictors earlier, with kTargetAmongPredictors, and the effects step would not be
    // reached.
    ALMSettings record;
    ASSERT_TRUE(record.SetDependent(1));
    EXPECT_EQ(parser.ParseEffectsParamater({"x2", "x1"}, vars, record), S::Error(S::kRoleRefused));
    // Unknown names.
    EXPECT_EQ(parser.ParseEffectsParamater({"nosuch"}, vars, record), S::Error(S::kUnknownField));
    // x1 is continuous, so the walk goes on to the unknown name and reports it. With a in front,
    // as below, the answer is settled before the unknown name is looked up.
    EXPECT_EQ(parser.CheckIfAllContinuousPredictors({"x1", "nosuch"}, vars, record), S::Error(S::kUnknownField));
    // The walk stops at the first predictor that is not continuous.
    EXPECT_TRUE(parser.CheckIfAllContinuousPredictors({"a", "nosuch"}, vars, record).IsOK());
    EXPECT_FALSE(record.IsAllContinuous());
}

// Runs a realistic dictionary through the whole parse, with frequency weight and record identifier
// named next to the roles.
TEST(ALMSettingsParserTest, MtcarsDictionaryParses) {
    // The shared fixture through the roles: mpg on the ten inputs, cyl and gear as factors.
    const AkXML_820::AkVarList vars = almtest::MtcarsDictionary();
    ALMSettingsParser parser;
    std::unique_ptr<ALMSettings> record(parser.CreateALMSettings(
        SettingsTree().Flag("UseMetaDataRole", true).Text("FrequencyWeightField", "freq").Text("RecordID", "id").Get(),
        vars));
    // Must be an ASSERT, as the next line dereferences the record; the message shows the error
    // code that explains a null one.
    ASSERT_NE(record, nullptr) << parser.GetStatus().GetErrorCode();
    const Fields dump = Dump(*record, vars);
    // Picks out single fields with at, which throws for a name missing from the dump, where
    // operator[] could not be used on the const map.
    EXPECT_EQ(dump.at("dependent"), "mpg");
    EXPECT_EQ(dump.at("factors"), "cyl:3,gear:3");
    EXPECT_EQ(dump.at("covariates"), "disp,hp,drat,wt,qsec,vs,am,carb");
    EXPECT_EQ(dump.at("effects"), "cyl,gear,disp,hp,drat,wt,qsec,vs,am,carb");
    EXPECT_EQ(dump.at("freqWeight"), "freq");
    EXPECT_EQ(dump.at("recordId"), "id");
    // Two factors and eight covariates make 10 effects, so the default limit is 3 * 10 = 30 steps.
    EXPECT_EQ(dump.at("maxSteps"), "30");
}

}  // namespace alm_settings_parser_test
