// The training summary and the string maps of the statistical-output document: messages from the
// warning list, fixed-effect estimates per target layout, covariance-parameter estimates with
// their labels, and the descriptions of the random-effect parameters. Labels are checked on the
// descriptors the covariance builders themselves give; estimates on a sleepstudy fit through the
// model builder against its own estimates.

#include "DerivFixture.h"
#include "TabrixSectionFixture.h"

#include "genlinfit/GZLConst.h"
#include "glmmfit/design/GLMMCovBuildARMA11.h"
#include "glmmfit/design/GLMMCovBuildUN.h"
#include "glmmfit/design/GLMMCovBuildUNR.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace glmm_tabrix_parameters_test {

using namespace tabrixsection;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkGLMM_800::GLMMRandomSpec;
using AkGLMM_800::GLMMSettings;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkRegrParameterStats;
namespace S = AkGLMM_800::GLMMStatus;

// Checks the XML text that a SectionWriter produces for messages, parameter estimates, covariance
// labels and string maps against literal strings. The helpers build statistics rows, bit sets,
// descriptors and settings, which the tests combine with a variable list and a warning list to set
// up a writer. Section runs a callback on a parent element and returns the text written there, so
// a status is either checked inside the callback or captured from it by reference. Two tests fit
// the sleepstudy data and take the writer from the fitted model; the others construct it with a
// null third argument and hand-made input.
AkRegrParameterStats Row(double estimate, double stdError) {
    AkRegrParameterStats row;
    row.estimate = estimate;
    row.stdError = stdError;
    row.redundant = false;
    return row;
}

// Every bit set: every parameter estimated.
AkBitSet AllEstimated(int n) {
    AkBitSet set(n);
    for (int i = 0; i < n; ++i) set.Set(i, true);
    return set;
}

// The descriptors come from the builder itself, so parameter order and output indices are the ones
// the builder defines. A builder that gives none records a failure but does not stop the test; the
// caller then goes on with whatever the list holds. The dimension is the order of the matrix, not
// the parameter count: UN of order 2 has three parameters, UNR of order 3 has six.
std::vector<GLMMThetaDescriptor> Descriptors(const GLMMCovar_800::IGLMMCovarBuilder& builder, int dim) {
    std::vector<GLMMThetaDescriptor> list;
    EXPECT_GT(builder.GetParamDescriptors(dim, list), 0);
    return list;
}

// Takes the vector by reference because it sets each entry to null once its text is made, so no
// later step reaches an element through the vector. The size of the vector stays as it was.
std::vector<std::string> LabelTexts(std::vector<XMLElement*>& labels) {
    std::vector<std::string> texts;
    for (XMLElement*& label : labels) {
        // A missing label becomes a placeholder text at its own index, so a comparison of the
        // whole list shows which position was left empty.
        texts.push_back(label != nullptr ? Flat(label) : "<null>");
        label = nullptr;
    }
    return texts;
}

// A random intercept by field 1 when asked.
GLMMSettings SettingsOf(AkConst::DistType dist, bool randomBlock) {
    // Field 0 is set as the target for every distribution, so a variable list used with these
    // settings must have its target at index 0 and, with a random block, the subject at index 1.
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(dist);
    EXPECT_TRUE(s.SetDependent(0));
    if (randomBlock) {
        GLMMRandomSpec block;
        // The default-constructed effect is the random intercept; no factor or covariate is added
        // to it.
        block.AddEffect(AkModelEffect());
        block.AddSubjectVar(1);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    return s;
}

// ---------------------------------------------------------------------------- messages

TEST(GLMMTabrixParametersTest, WarningCodesMapToTheirMessageKeys) {
    // The keys are a list because one code can give several messages, one, or none.
    struct Case {
        long code;
        std::vector<std::string> keys;
    };
    // The order of keys within a case matters, since whole vectors are compared: the perfect-fit
    // code must give its five keys in this sequence. Two codes share kGLMM_C16, so a key does not
    // lead back to a single code.
    const Case cases[] = {
        {S::kEmptyGeneralEstFunction, {"kGLMM_C16"}},
        {S::kTranslated230088, {"kGLMM_C16"}},
        {S::kBadResidualCovType, {"kGLMM_C28"}},
        {S::kPerfectFit, {"kGLMM_C8", "kGLMM_C9", "kGLMM_C21", "kGLMM_C22", "kGLMM_C23"}},
        {S::kTranslated230098, {"kGLMM_C10"}},
        {S::kNumericalProblem, {"kGLMM_C11"}},
        {S::kOnlyIntercept, {"kGLMM_C12"}},
        {S::kNoFixedEffects, {"kGLMM_C13"}},
        {S::kNoFixedCoefficients, {"kGLMM_C14"}},
        {S::kRobustWithoutSubjects, {"kGLMM_C15"}},
        {S::kRobustSEWithoutSubjects, {"kGLMM_C17"}},
        {S::kCovStructureChangedToID, {"kGLMM_C18"}},
        {S::kOneLevelCompareFactor, {"kGLMM_C19_1"}},
        {S::kNonEstimableMeans, {"kGLMM_C20"}},
        {S::kMoreThan20Emmeans, {"kGLMM_C24"}},
        {S::kPredictorTooManyValues, {"kGLMM_C25"}},
        {S::kHasSubjectNotUse, {"kGLMM_C26"}},
        {S::kEmmeansPairwiseSig, {"kGLMM_C27"}},
        // Codes of the library without a message, and of another component.
        {S::kInternalError, {}},
        {S::kIterationLimit, {}},
        {S::kModelNotBuilt, {}},
    };
    // The lookup is tested with default settings, no variables and no warnings, so the result can
    // depend on the code alone.
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    // The code is streamed into the failure text because all cases run through this one line.
    for (const Case& c : cases) EXPECT_EQ(writer.GetWarningMessageKey(c.code), c.keys) << c.code;
}

TEST(GLMMTabrixParametersTest, MessagesComeFromTheSecondWarningListWithTheirTextParameters) {
    AkWarnings warnings;
    // S::Warning turns the status code into the form the warning list is keyed by. The parameters
    // below must use the same form to reach their warning.
    warnings.AddWarning(S::Warning(S::kPerfectFit), AkWarnings::SECOND_LIST);
    warnings.AddWarning(S::Warning(S::kOneLevelCompareFactor), AkWarnings::SECOND_LIST);
    // One parameter of each kind is attached to the same warning, so the expected text shows how
    // the two are treated: the string appears as a printable value, the number does not appear.
    warnings.AddParameter(S::Warning(S::kOneLevelCompareFactor), std::string("Sex"));
    warnings.AddParameter(S::Warning(S::kOneLevelCompareFactor), 3);
    // Stands in the list that is read but has no message key, so it must add nothing to the text.
    warnings.AddWarning(S::Warning(S::kInternalError), AkWarnings::SECOND_LIST);
    // This code does have a key, kGLMM_C12. Its absence from the expected text therefore comes
    // from the list it was put in, not from a failed lookup.
    warnings.AddWarning(S::Warning(S::kOnlyIntercept), AkWarnings::FIRST_LIST);

    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, warnings);
    // Three warnings in the second list give six messages: five for the perfect fit, one for the
    // compare factor, none for the internal error. They follow the order in which the warnings
    // were added.
    std::string expected;
    for (const char* key : {"kGLMM_C8", "kGLMM_C9", "kGLMM_C21", "kGLMM_C22", "kGLMM_C23"})
        expected += "<Message type=\"warning\"><PrintableList pattern=\"" + std::string(key) +
                    "\" isKey=\"true\"/></Message>";
    // The integer parameter is not written.
    expected += "<Message type=\"warning\"><PrintableList pattern=\"kGLMM_C19_1\" isKey=\"true\">"
                "<PrintableValue value=\"Sex\" storage=\"string\"><StringFormat name=\"\" width=\"-1\" "
                "hexadecimal=\"false\"/></PrintableValue></PrintableList></Message>";
    // Comparing the whole text, instead of searching in it, also catches extra messages and a
    // wrong order.
    EXPECT_EQ(Section([&](XMLElement* p) { writer.BuildMessagesElement(p); }), expected);
}

// ---------------------------------------------------------------------------- fixed effects

TEST(GLMMTabrixParametersTest, SleepstudyEstimatesAreNamedByNumberAndCarryTheFitsValues) {
    FittedModel m;
    const derivtest::Case c = derivtest::Sleepstudy({});
    FitModel(m, c.settings, c.rows, c.nCats);
    SectionWriter writer = m.Writer();
    const std::string summary = Section([&](XMLElement* p) { EXPECT_TRUE(writer.BuildTrainingSummary(p).IsOK()); });

    const std::string fixed = "<ParameterEstimates parameterType=\"fixed\"><ParameterStats paramName=\"P0000001\" ";
    // The searched string joins the opening of the block directly to the first parameter, so it
    // also proves that no segment information stands between them for this target.
    ASSERT_NE(summary.find(fixed), std::string::npos) << summary;
    // Together these two counts fix the number of fixed parameters at two: the second name appears
    // once and a third does not exist. Numbering starts at 1 and is padded to seven digits.
    EXPECT_EQ(Count(summary, "paramName=\"P0000002\""), 1);
    EXPECT_EQ(Count(summary, "paramName=\"P0000003\""), 0);
    // Days is effect 0 of the fixed effects.
    EXPECT_NE(summary.find("<Statistic name=\"fixedEffectIndex\" value=\"0\"/>"), std::string::npos);

    // The UN block's three parameters labelled by row and column, then the residual variance.
    const std::string random = summary.substr(summary.find("<ParameterEstimates parameterType=\"random\" block=\"0\">"));
    // Lower triangle row by row: (1,1), (2,1), (2,2). The position in this array is also the
    // parameter name looked for in the loop.
    const char* labels[] = {"<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"1\"/>"
                            "<PrintableList pattern=\"1\"/></PrintableList>",
                            "<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"2\"/>"
                            "<PrintableList pattern=\"1\"/></PrintableList>",
                            "<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"2\"/>"
                            "<PrintableList pattern=\"2\"/></PrintableList>"};
    // Carried from one turn to the next, so each search starts at the previous hit and the
    // parameters must appear in the order 0, 1, 2.
    std::size_t at = 0;
    for (int j = 0; j < 3; ++j) {
        at = random.find("<ParameterStats paramName=\"" + std::to_string(j) + "\"", at);
        ASSERT_NE(at, std::string::npos) << j;
        // The check is cut off at the end of this parameter's element; otherwise the label of a
        // later parameter could satisfy it.
        const std::size_t end = random.find("</ParameterStats>", at);
        EXPECT_NE(random.substr(at, end - at).find(labels[j]), std::string::npos) << random;
        // No redundancy mark may appear, as all three parameters of the block count as estimated
        // in this fit.
        EXPECT_EQ(random.substr(at, end - at).find("isRedundant"), std::string::npos);
    }
    // Covariance names count from 0 and start again in the repeated block, so a name identifies a
    // parameter only together with its block.
    EXPECT_NE(random.find("<ParameterEstimates parameterType=\"repeated\"><ParameterStats paramName=\"0\" "),
              std::string::npos);
    // The closing tag of the block is part of the searched string, which makes the variance the
    // last entry there.
    EXPECT_NE(random.find("<PrintableList pattern=\"Variance\" isKey=\"true\"/></ParameterStats></ParameterEstimates>"),
              std::string::npos);
}

// Fields: 0 y (3 categories), 1 the subject.
TEST(GLMMTabrixParametersTest, NominalTargetGetsOneNumberedBlockPerNonReferenceCategory) {
    // The target has the values 10, 20 and 30. Blocks are expected for 10 and 20, which leaves the
    // last value, 30, as the reference category.
    const AkXML_820::AkVarList vars = ValuedVarList(2, {{0, {10, 20, 30}}, {1, {1, 2, 3, 4}}});
    GLMMSettings s = SettingsOf(AkConst::DIST_NOMINAL_MULTINOMIAL, true);
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    // Four parameters over two non-reference categories make two per block. They are
    // default-constructed, so the expected names can come only from their position.
    const std::vector<AkRegrParameter> parameters(4);
    // Four different estimates show where each row ends up: rows 0 and 1 belong to category 10,
    // rows 2 and 3 to category 20.
    const std::vector<AkRegrParameterStats> rows = {Row(0.1, 1), Row(0.2, 1), Row(0.3, 1), Row(0.4, 1)};

    const std::string text = Section([&](XMLElement* p) { EXPECT_TRUE(writer.BuildFixedEstimatesOf(p, rows, parameters).IsOK()); });
    EXPECT_EQ(Count(text, "<ParameterEstimates parameterType=\"fixed\">"), 2);
    // The first block opens at position 0, so searching from position 1 finds the opening of the
    // second one and splits the text between them.
    const std::size_t second = text.find("<ParameterEstimates", 1);
    const std::string first = text.substr(0, second);
    const std::string next = text.substr(second);
    // The segment information names the category by its value from the variable list and must come
    // directly before the first parameter.
    EXPECT_NE(first.find("<SegmentInfo><FieldInfo fieldName=\"v0\" fieldValue=\"10\" isNull=\"false\"/></SegmentInfo>"
                         "<ParameterStats paramName=\"P0000001\" estimate=\"0.1\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<ParameterStats paramName=\"P0000002\" estimate=\"0.2\""), std::string::npos);
    // The parameter number starts again at 1 in the second block while the rows run on: P0000001
    // here is row 2 with estimate 0.3.
    EXPECT_NE(next.find("<SegmentInfo><FieldInfo fieldName=\"v0\" fieldValue=\"20\" isNull=\"false\"/></SegmentInfo>"
                        "<ParameterStats paramName=\"P0000001\" estimate=\"0.3\""),
              std::string::npos)
        << next;
    EXPECT_NE(next.find("<ParameterStats paramName=\"P0000002\" estimate=\"0.4\""), std::string::npos);

    // Statistics rows that do not cover the blocks: an error and nothing written.
    const std::vector<AkRegrParameterStats> shortRows(rows.begin(), rows.begin() + 3);
    AkStatus status;
    // Three rows would still fill the first block completely, yet the text must be empty: the
    // writer may not leave a partial result behind when a later block lacks rows.
    EXPECT_EQ(Section([&](XMLElement* p) { status = writer.BuildFixedEstimatesOf(p, shortRows, parameters); }), "");
    EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
    EXPECT_TRUE(status.IsError());
}

TEST(GLMMTabrixParametersTest, NegativeBinomialParameterFollowsTheFixedEstimatesWhenEstimated) {
    const AkXML_820::AkVarList vars = buildertest::VarListOf(2, {{1, 4}});
    const std::vector<AkRegrParameter> parameters(1);
    // One parameter but two rows: the row after those of the parameters belongs to k, here 0.35
    // with standard error 0.1.
    const std::vector<AkRegrParameterStats> withK = {Row(1.5, 0.2), Row(0.35, 0.1)};
    struct Case {
        const char* label;
        bool randomBlock;
        GZLConst_800::DistParam type;
        std::vector<AkRegrParameterStats> rows;
        std::vector<AkRegrParameter> parameters;
        std::string last;  // the end of the text; empty for an error
    };
    // The cases differ in where k comes from. Without random effects it is read from the extra
    // row, with its standard error. In the mixed model it is the value 0.7 from the settings,
    // without a standard error, although the extra row is present. When k is fixed, the extra row
    // is ignored and the block ends with an ordinary parameter.
    const Case cases[] = {
        {"fixed effects, k estimated", false, GZLConst_800::DIST_PARAM_MLE, withK, parameters,
         "<ParameterStats paramName=\"NegativeBinomialParam\" estimate=\"0.35\" stdError=\"0.1\" "
         "paramLabel=\"NegativeBinomial\"/></ParameterEstimates>"},
        {"mixed model, k estimated", true, GZLConst_800::DIST_PARAM_MLE, withK, parameters,
         "<ParameterStats paramName=\"NegativeBinomialParam\" paramLabel=\"NegativeBinomial\" estimate=\"0.7\"/>"
         "</ParameterEstimates>"},
        {"k fixed", false, GZLConst_800::DIST_PARAM_FIXED, withK, parameters, "</ParameterStats></ParameterEstimates>"},
        {"no fixed parameters", false, GZLConst_800::DIST_PARAM_MLE, {Row(0.35, 0.1)}, {},
         "<ParameterEstimates parameterType=\"fixed\"><ParameterStats paramName=\"NegativeBinomialParam\" "
         "estimate=\"0.35\" stdError=\"0.1\" paramLabel=\"NegativeBinomial\"/></ParameterEstimates>"},
        // No row after the parameters' rows: nothing to show as k.
        {"k's row missing", false, GZLConst_800::DIST_PARAM_MLE, {Row(1.5, 0.2)}, parameters, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GLMMSettings s = SettingsOf(AkConst::DIST_NEGATIVE_BINOMIAL, c.randomBlock);
        s.SetDistParamType(c.type);
        // Differs from the 0.35 in the rows on purpose of the check: the number in the text tells
        // which source was used.
        ASSERT_TRUE(s.SetDistParam(0.7));
        SectionWriter writer(s, vars, nullptr, AkWarnings());
        AkStatus status;
        const std::string text = Section([&](XMLElement* p) { status = writer.BuildFixedEstimatesOf(p, c.rows, c.parameters); });
        // An empty expected ending marks the error case. It is handled first because an empty
        // string would match the end of every text.
        if (c.last.empty()) {
            EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_TRUE(status.IsOK());
        // Has to stop the test on failure, since the subtraction on the sizes below would wrap
        // around for a text shorter than the expected ending.
        ASSERT_GE(text.size(), c.last.size());
        EXPECT_EQ(text.substr(text.size() - c.last.size()), c.last) << text;
        // The comparison of the ending cannot see a second entry for k earlier in the text, so the
        // count is checked too. The searched name does not match the label, which is shorter.
        EXPECT_EQ(Count(text, "NegativeBinomialParam"), c.type == GZLConst_800::DIST_PARAM_MLE ? 1 : 0);
    }
}

// A perfectly fitting ordinal mixed model: estimates are exact.
TEST(GLMMTabrixParametersTest, PerfectFitOfAnOrdinalMixedModelMakesEveryEstimateExact) {
    const AkXML_820::AkVarList vars = buildertest::VarListOf(2, {{0, 3}, {1, 4}});
    const std::vector<AkRegrParameter> parameters(2);
    // Starts with a clear error, significance, Wald statistic and interval, so that every value
    // replaced under a perfect fit can be told from the original.
    AkRegrParameterStats nonZero = Row(0.7, 0.3);
    nonZero.sig = 0.02;
    nonZero.waldChiSquare = 2.3;
    nonZero.confLower = 0.1;
    nonZero.confUpper = 1.3;
    nonZero.expValues = true;
    // Differs from the other row in the estimate alone. Whatever is missing from its output is
    // therefore due to the zero.
    AkRegrParameterStats zero = nonZero;
    zero.estimate = 0.0;
    const std::vector<AkRegrParameterStats> rows = {nonZero, zero};

    AkWarnings perfect;
    perfect.AddWarning(S::Warning(S::kPerfectFit), AkWarnings::SECOND_LIST);
    GLMMSettings mixed = SettingsOf(AkConst::DIST_ORDINAL_MULTINOMIAL, true);
    SectionWriter writer(mixed, vars, nullptr, perfect);
    const std::string text = Section([&](XMLElement* p) { EXPECT_TRUE(writer.BuildFixedEstimatesOf(p, rows, parameters).IsOK()); });
    // exp(0.7) written with 15 significant digits. The estimate and both interval bounds share it,
    // because the interval shrinks to the estimate itself.
    const std::string exp07 = "2.01375270747048";
    // Standard error and significance become 0, and the bounds 0.1 and 1.3 both become 0.7.
    EXPECT_NE(text.find("<ParameterStats paramName=\"P0000001\" estimate=\"0.7\" expEstimate=\"" + exp07 +
                        "\" stdError=\"0\" sig=\"0\" confIntervalLower=\"0.7\" confIntervalUpper=\"0.7\" expCILower=\"" +
                        exp07 + "\" expCIUpper=\"" + exp07 + "\""),
              std::string::npos)
        << text;
    // A zero estimate: neither significance nor bounds.
    const std::string second = text.substr(text.find("paramName=\"P0000002\""));
    // Position 0 ties the match to the start of the cut text, so the attributes must follow the
    // name directly. The exponentiated estimate is exp(0) = 1.
    EXPECT_EQ(second.find("paramName=\"P0000002\" estimate=\"0\" expEstimate=\"1\" stdError=\"0\""), 0u) << second;
    // The cut text runs from the second parameter to the end, so these attributes may not appear
    // anywhere after its name either.
    for (const char* absent : {"sig=", "tTest=", "confInterval", "expCI"})
        EXPECT_EQ(second.find(absent), std::string::npos) << absent;

    // Without the warning, or for a model without random effects, the rows are written as they are.
    SectionWriter plain(mixed, vars, nullptr, AkWarnings());
    // Has the warning but no random block, whereas the plain writer has the random block but no
    // warning. Each lacks one of the two conditions, so neither alone may trigger the replacement.
    GLMMSettings fixedOnly = SettingsOf(AkConst::DIST_ORDINAL_MULTINOMIAL, false);
    SectionWriter fixedWriter(fixedOnly, vars, nullptr, perfect);
    for (SectionWriter* w : {&plain, &fixedWriter}) {
        const std::string asIs = Section([&](XMLElement* p) { EXPECT_TRUE(w->BuildFixedEstimatesOf(p, rows, parameters).IsOK()); });
        // A count of two means that the zero estimate keeps its statistic as well; the value comes
        // from the row's Wald field.
        EXPECT_EQ(Count(asIs, "tTest=\"2.3\""), 2) << asIs;
        EXPECT_EQ(Count(asIs, "stdError=\"0.3\""), 2);
    }
}

// ---------------------------------------------------------------------------- covariance labels

TEST(GLMMTabrixParametersTest, UnstructuredLabelsNameRowAndColumn) {
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    std::vector<XMLElement*> labels;

    const std::vector<GLMMThetaDescriptor> un = Descriptors(GLMMCovar_800::GLMMCovBuildUN(), 2);
    // The numbers after the descriptors are the first descriptor, the number of parameters in the
    // block and the id of the string map. UN labels do not refer to the map; those of UNR below
    // do.
    ASSERT_TRUE(writer.BuildPrintableList4Spec(un, 0, 3, 2, labels).IsOK());
    EXPECT_EQ(LabelTexts(labels),
              (std::vector<std::string>{"<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"1\"/>"
                                        "<PrintableList pattern=\"1\"/></PrintableList>",
                                        "<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"2\"/>"
                                        "<PrintableList pattern=\"1\"/></PrintableList>",
                                        "<PrintableList pattern=\"UN\" isKey=\"true\"><PrintableList pattern=\"2\"/>"
                                        "<PrintableList pattern=\"2\"/></PrintableList>"}));

    // UNR of order 3 in parameter order sigma_0, sigma_1, rho_10, sigma_2, rho_20, rho_21; the labels
    // stand at the output indices: the standard deviations first, map keys of the block's map.
    const std::vector<GLMMThetaDescriptor> unr = Descriptors(GLMMCovar_800::GLMMCovBuildUNR(), 3);
    // Labels are placed by output index, not by parameter order. For example, rho_10 is parameter
    // 2 but stands at position 3, after the three standard deviations, and sigma_2 moves from
    // parameter 3 to position 2.
    ASSERT_TRUE(writer.BuildPrintableList4Spec(unr, 0, 6, 2, labels).IsOK());
    const auto sigma = [](int index) {
        return "<PrintableList pattern=\"Var\" isKey=\"true\"><PrintableList pattern=\"" + std::to_string(index) +
               "\" isKey=\"true\" mapId=\"2\"/></PrintableList>";
    };
    const auto rho = [](int r, int c) {
        return "<PrintableList pattern=\"Corr\" isKey=\"true\"><PrintableList pattern=\"" + std::to_string(r) +
               "\"/><PrintableList pattern=\"" + std::to_string(c) + "\"/></PrintableList>";
    };
    EXPECT_EQ(LabelTexts(labels), (std::vector<std::string>{sigma(1), sigma(2), sigma(3), rho(1, 1), rho(2, 1), rho(2, 2)}));

    // An output index outside the block: an error.
    std::vector<GLMMThetaDescriptor> broken = un;
    // With three parameters the valid output indices are 0 to 2, so 3 is the first one past the
    // end.
    broken[1].outputIndex = 3;
    EXPECT_EQ(writer.BuildPrintableList4Spec(broken, 0, 3, 2, labels).GetErrorCode(), S::kInternalError);
    // Elements that the failed call may have left in the vector go through the helper as well;
    // their texts are not looked at.
    LabelTexts(labels);
}

// ---------------------------------------------------------------------------- covariance estimates

TEST(GLMMTabrixParametersTest, TwoRowArmaBlockKeepsThePlaceOfItsMissingCorrelation) {
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    const std::vector<GLMMThetaDescriptor> arma = Descriptors(GLMMCovar_800::GLMMCovBuildARMA11(), 2);
    // At order 2 the builder gives two descriptors, although the written block has three places.
    // This must hold before the rows and the bit set, both of size 2, make sense.
    ASSERT_EQ(arma.size(), 2u);
    const std::vector<AkRegrParameterStats> rows = {Row(50, 5), Row(0.4, 0.1)};
    // phi is not estimated: not in the set of estimated parameters.
    AkBitSet estimated(2);
    // Bits follow the descriptors, not the output places: bit 0 is the diagonal, and bit 1, left
    // unset, is phi.
    estimated.Set(0, true);

    const std::string text = Section([&](XMLElement* p) {
        // The flag set to true selects the repeated block, and the null segment means that no
        // segment information is written.
        EXPECT_TRUE(writer.BuildCovarianceEstimates(p, 0, true, 0, 2, nullptr, arma, rows, estimated).IsOK());
    });
    // Two rows become three entries. Place 1 has no descriptor and is filled with zeros and marked
    // redundant, so that phi keeps the name 2. Phi's values still come from row 1, and it is
    // marked redundant because its bit is unset, without losing its estimate of 0.4.
    EXPECT_EQ(text, "<ParameterEstimates parameterType=\"repeated\">"
                    "<ParameterStats paramName=\"0\" estimate=\"50\" stdError=\"5\">"
                    "<PrintableList pattern=\"ARMA11Diagonal\" isKey=\"true\"/></ParameterStats>"
                    "<ParameterStats paramName=\"1\" estimate=\"0\" stdError=\"0\" isRedundant=\"true\">"
                    "<PrintableList pattern=\"ARMA11Rho\" isKey=\"true\"/></ParameterStats>"
                    "<ParameterStats paramName=\"2\" estimate=\"0.4\" stdError=\"0.1\" isRedundant=\"true\">"
                    "<PrintableList pattern=\"ARMA11Phi\" isKey=\"true\"/></ParameterStats>"
                    "</ParameterEstimates>");
}

TEST(GLMMTabrixParametersTest, CovarianceEstimatesOutOfRangeAreAnErrorAndWriteNothing) {
    GLMMSettings s;
    const AkXML_820::AkVarList vars;
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    const std::vector<GLMMThetaDescriptor> un = Descriptors(GLMMCovar_800::GLMMCovBuildUN(), 2);
    // Exactly one row for each of the three UN parameters, so only the change made in a case can
    // cause its error.
    const std::vector<AkRegrParameterStats> rows = {Row(4, 1), Row(1, 1), Row(9, 1)};
    std::vector<GLMMThetaDescriptor> badIndex = un;
    badIndex[2].outputIndex = 3;  // the block's parameter count
    struct Case {
        const char* label;
        std::vector<GLMMThetaDescriptor> descriptors;
        std::vector<AkRegrParameterStats> rows;
        int first;
        int count;
    };
    // Each case breaks one limit. Starting at descriptor 1 with a count of 3 would need four
    // descriptors where three exist; the last case has two rows for three parameters.
    const Case cases[] = {
        {"output index equal to the count", badIndex, rows, 0, 3},
        {"descriptors end inside the block", un, rows, 1, 3},
        {"statistics rows end inside the block", un, {Row(4, 1), Row(1, 1)}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AkStatus status;
        const std::string text = Section([&](XMLElement* p) {
            // A new segment element is created for each case and handed to the call; the test does
            // not use it afterwards. The empty text shows that it was not left under the parent
            // when the call failed.
            XMLElement* segment = XMLElement::Create("SegmentInfo");
            // All three parameters are passed as estimated, so the bit set plays no part in the
            // error.
            status = writer.BuildCovarianceEstimates(p, 0, false, c.first, c.count, segment, c.descriptors, c.rows,
                                                     AllEstimated(3));
        });
        EXPECT_EQ(text, "");
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), S::kInternalError);
    }
}

// ---------------------------------------------------------------------------- string maps

TEST(GLMMTabrixParametersTest, StringMapDescribesEachRandomEffectParameter) {
    FittedModel m;
    const derivtest::Case c = derivtest::Sleepstudy({});
    FitModel(m, c.settings, c.rows, c.nCats);
    SectionWriter writer = m.Writer();
    // Must stop the test on failure because element 0 is read next. The single entry stands for
    // the model's one random block.
    ASSERT_EQ(m.stats->GetGammaBasicParameters().size(), 1u);
    const std::string map =
        Section([&](XMLElement* p) { writer.BuildStringMap(p, 0, m.stats->GetGammaBasicParameters()[0]); });
    // Block 0 has map id 1, so ids are the block index plus one. Entries are named from 0 in
    // parameter order: first the intercept, then the covariate with its power.
    EXPECT_EQ(map, "<StringMap mapId=\"1\">"
                   "<MapEntry name=\"0\"><Label><RegressionParameter isIntercept=\"true\"/></Label></MapEntry>"
                   "<MapEntry name=\"1\"><Label><RegressionParameter>"
                   "<Covariate field=\"v1\" power=\"1\"/></RegressionParameter></Label></MapEntry></StringMap>");
}

// A parameter of a field the settings reader copied under the ordinal prefix shows the field's own
// name. Fields: 0 y, 1 the subject, 2 the copy.
TEST(GLMMTabrixParametersTest, StringMapShowsCopiedFieldsUnderTheirOwnName) {
    // The order of these calls gives the field indices that the settings and the parameter below
    // refer to.
    AkXML_820::AkVarList vars;
    vars.AddContVar("y", "y", AkXML_820::IAkVariable::TargetRole);
    vars.AddCatVar("subject", "subject", 4, AkXML_820::IAkVariable::NumericCategoricalLevel,
                   AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar(std::string(GLMMConst_800::kPrefixString) + "day", "day", std::vector<double>{7, 14, 21},
                   AkXML_820::IAkVariable::InputRole);
    GLMMSettings s = SettingsOf(AkConst::DIST_NORMAL, true);
    // Marks field 2 as one of the copies. Its variable name carries the prefix, which must not
    // show in the map.
    s.SetArtificialVars({2});
    SectionWriter writer(s, vars, nullptr, AkWarnings());
    AkRegrParameter parameter;
    // The category is an index counted from 0 into the values 7, 14 and 21, so category 1 is
    // written as 14.
    ASSERT_TRUE(parameter.AddFactor(2, 1, 0));
    // Block 1 gives map id 2, while the entry name still starts at 0 within the block.
    EXPECT_EQ(Section([&](XMLElement* p) { writer.BuildStringMap(p, 1, {parameter}); }),
              "<StringMap mapId=\"2\"><MapEntry name=\"0\"><Label><RegressionParameter>"
              "<Factor field=\"day\" value=\"14\" nest=\"false\"/></RegressionParameter></Label></MapEntry></StringMap>");
}

}  // namespace glmm_tabrix_parameters_test
