// The statistical-output document of an automatic linear model over the mtcars inputs of a
// selected model (mpg ~ cyl + gear + disp + hp + wt, some effects entered): the document frame
// and section order, the settings echo, the warning messages with their parameters, the
// selection history, the effect names, the effect tests of a perfect fit, and the answers to a
// stream that cannot be written. The golden documents under tests/data were reviewed by eye,
// element by element, against the document's description (section order, attribute order, the
// texts of the vocabulary, which values are left out); the numbers in them are those of the
// output statistics, which their own tests compare with R.
#include "autolinfit/output/ALMTabrixExporter.h"

#include "OutputStatsInputs.h"
#include "ParsedDocument.h"
#include "SelectedModelFixture.h"
#include "TabrixTestSupport.h"
#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMXMLTags.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkBitSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_tabrix_exporter_test {

using AkCommon_820::AkMV;
using almtabrix::Appended;
using almtabrix::ChildNames;
using almtabrix::Child;
using almtabrix::Document;
using ReVero_820::AkBitSet;
using namespace almtest::selectedmodel;

// Overwrites the golden documents with what the writer produces, for review by eye; off in
// every committed build.
constexpr bool kWriteGolden = false;

AkBitSet EffectSet(const std::vector<int>& effects) {
    AkBitSet set(kNEffects);
    for (int e : effects) set.Set(e, true);
    return set;
}

// Every "name" of a Statistic in the text, in order.
std::vector<std::string> StatisticNames(const std::string& text) {
    static const std::regex statistic("<Statistic name=\"([^\"]*)\"");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), statistic); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

class TabrixExporterTest : public ::testing::Test {
protected:
    TabrixExporterTest() {
        // Record counts of the dictionary, each different so that a swapped attribute shows.
        vars.SetUnWeightedCount(32.0);
        vars.SetWeightedCount(64.0);
        vars.SetDroppedCount(1.0);
        vars.SetBadWeightCount(2.0);
        vars.SetWeightedDroppedCount(3.0);
    }

    // The output statistics of the model with the entered effects: the candidates (the
    // selected one at index `selected`, which must hold a ModelStats), then the inference.
    void Build(const std::vector<int>& entered, ALMConst_820::SelectionMethod method,
               const std::vector<ALMCollectStats*>& before, const std::vector<ALMCollectStats*>& after,
               ALMConst_820::SelectCriterion criterion = ALMConst_820::kAICC) {
        in = MtcarsInputs(true, entered, vars);
        ASSERT_FALSE(HasFatalFailure());
        in->settings.SetSelectionMethod(method);
        in->settings.SetSelectCriterion(criterion);
        in->settings.SetModelID(7);
        out = std::make_unique<ALMOutputStats>(in->settings, in->design.get(), &in->meansXProd, validator);
        for (ALMCollectStats* c : before) out->AddOneCollectStats(c, -1);
        const int selected = static_cast<int>(before.size());
        out->AddOneCollectStats(ModelStats(*in, criterion), -1);
        for (ALMCollectStats* c : after) out->AddOneCollectStats(c, -1);
        inference = std::make_unique<ALMInference>(in->settings, in->design.get(), &in->meansXProd, &in->swept,
                                                   in->model, selected, in->cancel, in->totalWeight);
        inference->SetSSE(in->anova.residualSS);
        inference->CollectStatsForTheSelectedModel();
        inference->ComputeEmmeans(vars);
        ASSERT_TRUE(inference->GetStatus().IsOK());
        out->SetInference(inference.get());
        exporter = std::make_unique<ALMTabrixExporter>(in->settings, vars, out.get());
    }

    AkXML_820::AkVarList vars = almtest::WeightedMtcarsVarList();
    ReVero_820::AkRegRecordValidator validator;
    std::unique_ptr<almtest::SelectedModelInputs> in;
    std::unique_ptr<ALMOutputStats> out;
    std::unique_ptr<ALMInference> inference;
    std::unique_ptr<ALMTabrixExporter> exporter;
};

void CompareWithGolden(const std::string& document, const std::string& name) {
    if (kWriteGolden) {
        std::ofstream(almtabrix::GoldenPath(name), std::ios::binary) << document;
        return;
    }
    EXPECT_EQ(document, almtabrix::ReadGolden(name));
}

// Method none: settings, data model, then the model with its three sections; the diagnostics
// in their fixed order without a Q-Q plot (no diagnostics pass: the residual histogram has no
// records and is left out, the target histogram is written).
TEST_F(TabrixExporterTest, DocumentFrameAndSectionOrder) {
    Build({kCylEffect, kDispEffect, kWtEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    ALMErrorHelpers warnings;
    warnings.AddMessage(ALMErrorHelper(ALMStatus::Warning(ALMStatus::kRecordsExcluded), 2.0));
    out->AddWarnings(warnings);
    const std::string document = Document(*exporter);
    ParsedDocument parsed(document);
    auto* root = parsed.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(almtabrix::Text(root->getTagName()), "Tabrix");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"BuildSettings", "DataModel", "PMMLModel"}));
    auto* model = Child(root, "PMMLModel");
    EXPECT_EQ(ChildNames(model), (std::vector<std::string>{"PredictiveSummary", "ModelDiagnostics", "TrainingSummary"}));
    EXPECT_EQ(ChildNames(Child(model, "PredictiveSummary")),
              (std::vector<std::string>{"Counts", "Statistic", "Statistic", "Statistic"}));
    // Summary statistics, target histogram, observed by predicted, P-P plot, the estimated
    // means of cyl (the only factor entered) and of the covariates, the tests of cyl, disp, wt.
    std::vector<std::string> diagnostics = ChildNames(Child(model, "ModelDiagnostics"));
    std::vector<std::string> want = {"Statistic", "Statistic", "UnivariateData", "BivariateData", "BivariateData"};
    const std::size_t nMeans = out->GetFactorEmmeans().size() + out->GetCovarEmmeans().size();
    ASSERT_GT(nMeans, 0u);
    want.insert(want.end(), nMeans, "BivariateData");
    want.insert(want.end(), 3, "ModelTestStats");
    EXPECT_EQ(diagnostics, want);
    EXPECT_EQ(ChildNames(Child(model, "TrainingSummary")), (std::vector<std::string>{"Message", "ParameterEstimates"}));
    EXPECT_EQ(document.find("QQPlotOfResiduals"), std::string::npos);
    EXPECT_EQ(document.find("ResidualHistogram"), std::string::npos);
    CompareWithGolden(document, "alm_tabrix_mtcars_none.xml");
}

// The numbers the document shows for the selected model mpg ~ cyl + disp + wt against R's lm
// (tools/refgen/autolinfit_tabrix.R): estimates and standard errors of the non-redundant
// parameters, the adjusted R-square (accuracy and model summary), the type III sums of squares
// and degrees of freedom. Relative tolerance 1e-9: the values pass through the sweep of the
// correlation-scale matrix and are written with 15 significant digits.
TEST_F(TabrixExporterTest, NumbersMatchR) {
    Build({kCylEffect, kDispEffect, kWtEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, std::vector<double>> want = almtest::ReadLabelled("tabrix_mtcars_r.txt");
    const std::string document = Document(*exporter);
    const auto values = [&](const std::string& pattern) {
        const std::regex re(pattern);
        std::vector<double> got;
        for (auto it = std::sregex_iterator(document.begin(), document.end(), re); it != std::sregex_iterator(); ++it)
            got.push_back(quotedcsv::ParseNumber((*it)[1]));
        return got;
    };
    const auto expectNear = [](const std::vector<double>& got, const std::vector<double>& ref, const char* what) {
        ASSERT_EQ(got.size(), ref.size()) << what;
        for (std::size_t i = 0; i < ref.size(); ++i)
            EXPECT_NEAR(got[i], ref[i], 1e-9 * std::fabs(ref[i])) << what << " " << i;
    };
    expectNear(values("<ParameterStats [^>]*estimate=\"([^\"]+)\""), want["estimate"], "estimate");
    expectNear(values("<ParameterStats [^>]*stdError=\"([^\"]+)\""), want["stdError"], "stdError");
    const std::vector<double> adjusted(2, want["adjustedRSquare"].at(0));
    expectNear(values("<Statistic name=\"(?:accuracy|adjustedRSquare)\" value=\"([^\"]+)\""), adjusted, "adjusted");
    expectNear(values("<Statistic name=\"sumOfSquares\" value=\"([^\"]+)\""), want["sumOfSquares"], "SS");
    expectNear(values("<FTest [^>]*df1=\"([^\"]+)\""), want["df1"], "df1");
}

// Forward stepwise with an intercept: the intercept-only first model is not a step; the
// history numbers the remaining models from 1 and names their effects.
TEST_F(TabrixExporterTest, ForwardStepwiseDocument) {
    Build({kCylEffect, kWtEffect}, ALMConst_820::kForwardStepwise,
          {PlaceholderStats(EffectSet({})), PlaceholderStats(EffectSet({kWtEffect}))}, {},
          ALMConst_820::kFStats);
    ASSERT_FALSE(HasFatalFailure());
    ALMErrorHelpers warnings;
    warnings.AddMessage(ALMErrorHelper(ALMStatus::Warning(ALMStatus::kMaxStepsReached), 2.0));
    out->AddWarnings(warnings);
    const std::string document = Document(*exporter);
    ParsedDocument parsed(document);
    auto* summary = Child(Child(parsed.Root(), "PMMLModel"), "TrainingSummary");
    EXPECT_EQ(ChildNames(summary), (std::vector<std::string>{"Message", "IterationHistory", "ParameterEstimates"}));
    EXPECT_EQ(ChildNames(Child(summary, "IterationHistory")), (std::vector<std::string>{"Iteration", "Iteration"}));
    CompareWithGolden(document, "alm_tabrix_mtcars_stepwise.xml");
}

TEST_F(TabrixExporterTest, SettingsEchoFourteenParametersInOrder) {
    Build({kCylEffect}, ALMConst_820::kForwardStepwise, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    ALMSettings& s = in->settings;
    s.SetAutoDataPreparation(true);
    s.SetConfidenceLevel(0.9);
    s.SetProbIn(0.04);
    s.SetProbOut(0.125);
    s.SetUseCustomMaxEffects(true);
    s.SetMaxNEffects(4);
    s.SetUseCustomMaxSteps(false);
    s.SetMaxNIterations(12);
    s.SetRandomSeed(54752075.0);
    s.SetSelectCriterion(ALMConst_820::kARS);
    const std::string want =
        "<BuildSettings>"
        "<Parameter name=\"TargetField\" value=\"mpg\"/>"
        "<Parameter name=\"VarSelectionMethod\" value=\"forwardStepwise\"/>"
        "<Parameter name=\"CriteriaForEntryOrRemove\" value=\"adjustedRSquare\"/>"
        "<Parameter name=\"AutoDataPreparation\" value=\"true\"/>"
        "<Parameter name=\"ConfidenceLevel\" value=\"0.9\"/>"
        "<Parameter name=\"IncludeEffectsPValue\" value=\"0.04\"/>"
        "<Parameter name=\"RemoveEffectsPValue\" value=\"0.125\"/>"
        "<Parameter name=\"UseCustomMaxEffects\" value=\"true\"/>"
        "<Parameter name=\"MaxNEffects\" value=\"4\"/>"
        "<Parameter name=\"UseCustomMaxSteps\" value=\"false\"/>"
        "<Parameter name=\"MaxNSteps\" value=\"12\"/>"
        "<Parameter name=\"RandomSeed\" value=\"54752075\"/>"
        "<Parameter name=\"RegressionWeightField\" value=\"\"/>"
        "<Parameter name=\"CommonBrenvikType\" value=\"ALM\"/>"
        "</BuildSettings>";
    EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { EXPECT_TRUE(exporter->BuildSettings(e).IsOK()); }), want);
    // A regression weight is named by its variable.
    ASSERT_TRUE(s.SetRegrWeightVar(almtest::kAm));
    EXPECT_NE(Appended([&](AkXML_820::XMLElement* e) { exporter->BuildSettings(e); })
                  .find("<Parameter name=\"RegressionWeightField\" value=\"am\"/>"),
              std::string::npos);
}

TEST_F(TabrixExporterTest, SelectionMethodAndCriterionTexts) {
    Build({kCylEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        ALMConst_820::SelectionMethod method;
        const char* text;
    } methods[] = {{ALMConst_820::kNone, "none"},
                   {ALMConst_820::kForwardStepwise, "forwardStepwise"},
                   {ALMConst_820::kAutoModelSelection, "bestSubsets"},
                   {ALMConst_820::kForwardSeletion, "forwardSelection"},
                   {ALMConst_820::kBackwardElimination, "backwardElimination"},
                   {ALMConst_820::kBackwardStepwise, "backwardStepwise"},
                   {ALMConst_820::kRemove, "none"}};
    for (const auto& m : methods) {
        in->settings.SetSelectionMethod(m.method);
        EXPECT_EQ(exporter->GetVarSelecMethod(), m.text) << m.method;
    }
    const struct {
        ALMConst_820::SelectCriterion criterion;
        const char* text;
    } criteria[] = {{ALMConst_820::kASE, "ASE"},
                    {ALMConst_820::kARS, "adjustedRSquare"},
                    {ALMConst_820::kAICC, "AICC"},
                    {ALMConst_820::kFStats, "FStatistics"},
                    {ALMConst_820::kAuto, "AUTO"}};
    for (const auto& c : criteria) {
        in->settings.SetSelectCriterion(c.criterion);
        EXPECT_EQ(exporter->GetCriterion(), c.text) << c.criterion;
    }
    in->settings.SetAutoDataPreparation(false);
    EXPECT_EQ(exporter->GetIfADP(), "false");
}

// One row per warning code the document knows, and one it does not: the key, then the numbers,
// then the texts in one comma-separated list.
TEST_F(TabrixExporterTest, EveryWarningKeyWithItsParameters) {
    Build({kCylEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    const std::string number = "<NumberFormat name=\"\" formatType=\"standard\" width=\"-1\" decimalPlaces=\"0\" "
                               "decimalSymbol=\"local\" groupingSymbol=\"local\"/>";
    const std::string string = "<StringFormat name=\"\" width=\"-1\" hexadecimal=\"false\"/>";
    const auto numberValue = [&](const std::string& v) {
        return "<PrintableValue value=\"" + v + "\" storage=\"real\">" + number + "</PrintableValue>";
    };
    const auto texts = [&](const std::vector<std::string>& vs) {
        std::string out = "<PrintableVList pattern=\"kSimpleCommaSep_V\" isKey=\"true\">";
        for (const std::string& v : vs)
            out += "<PrintableValue value=\"" + v + "\" storage=\"string\">" + string + "</PrintableValue>";
        return out + "</PrintableVList>";
    };
    const struct {
        ALMErrorHelper warning;
        const char* key;
        std::string parameters;
    } rows[] = {
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kMaxStepsReached), 12.0), "ReachMaxSteps", numberValue("12")},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kMoreParamsThanCases)), "NotEnoughCasesForEnterMethod", ""},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kNotAllEffectsEntered), std::vector<std::string>{"hp", "cyl*gear"}),
         "NotAllEffectsSelectedForNone", texts({"hp", "cyl*gear"})},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kMaxEffectsReached), 4.0), "ReachMaxEffects", numberValue("4")},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kPerfectFit)), "PerfectFit", ""},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kNoCooksOutlier)), "ZeroOutlierofCooksDistance", ""},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kTooManyEffectsForSubsets)), "TooManyEffectsForBestSubsets", ""},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kConstantPredictorsRemoved), std::string("am")), "ConstantEffects",
         texts({"am"})},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kNoEffectSelected)), "NoEffectSelected", ""},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kRecordsExcluded), 2.0), "ExcludedRecords", numberValue("2")},
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kNotAllEffectsSelected)), "NotAllEffectsSelectedForBestSubsets", ""},
        // Not a key of the document: an empty pattern, the parameters as carried.
        {ALMErrorHelper(ALMStatus::Warning(ALMStatus::kInternalError)), "", ""},
    };
    for (const auto& row : rows) {
        ALMOutputStats single(in->settings, in->design.get(), &in->meansXProd, validator);
        ALMErrorHelpers list;
        list.AddMessage(row.warning);
        single.AddWarnings(list);
        ALMTabrixExporter writer(in->settings, vars, &single);
        EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { writer.BuildMessagesElement(e); }),
                  std::string("<Message type=\"warning\"><PrintableList pattern=\"") + row.key + "\" isKey=\"true\"" +
                      (row.parameters.empty() ? "/>" : ">" + row.parameters + "</PrintableList>") + "</Message>")
            << row.warning.GetStauts().GetErrorCode();
    }
    // Numbers come before texts, whatever order they were added in.
    ALMErrorHelper mixed(ALMStatus::Warning(ALMStatus::kInternalError), std::string("wt"));
    mixed.AddParameters(3.0);
    EXPECT_EQ(ALMTabrixExporter::GetWarningMessageKey(ALMStatus::kScoringFailed), "");
    ALMErrorHelpers list;
    list.AddMessage(mixed);
    out->AddWarnings(list);
    const std::string messages = Appended([&](AkXML_820::XMLElement* e) { exporter->BuildMessagesElement(e); });
    EXPECT_EQ(messages, "<Message type=\"warning\"><PrintableList pattern=\"\" isKey=\"true\">" + numberValue("3") +
                            texts({"wt"}) + "</PrintableList></Message>");
}

// The vocabulary's texts that are easy to mistype, and its size.
TEST(ALMXMLTagsTest, TextsTheHostMatchesExactly) {
    EXPECT_EQ(ALMXMLTags_820::kTagCount, 81);
    EXPECT_EQ(ALMXMLTags_820::XML_KEY_SCORINGFAILED, "ScoringFailed  ");
    EXPECT_EQ(ALMXMLTags_820::XML_KEY_ZEROOUTLIEROFCOOKSDISTANCE, "ZeroOutlierofCooksDistance");
    EXPECT_EQ(ALMXMLTags_820::XML_VAL_MaxNIterations, "MaxNSteps");
    EXPECT_EQ(ALMXMLTags_820::XML_VAL_PREDICTEDBYOBSERVED, "observedByPredicted");
    EXPECT_EQ(ALMXMLTags_820::XML_VAL_MODELID, "RegressionModel_");
    EXPECT_EQ(ALMXMLTags_820::XML_VAL_MISSING, "__MISSING__");
}

// The statistics of each iteration follow the criterion; AUTO writes only the effect names;
// an iteration model without effects gets no array.
TEST_F(TabrixExporterTest, IterationContentFollowsTheCriterion) {
    const struct {
        ALMConst_820::SelectCriterion criterion;
        std::vector<std::string> names;
    } rows[] = {{ALMConst_820::kASE, {"ASE"}},
                {ALMConst_820::kARS, {"adjustedRSquare"}},
                {ALMConst_820::kAICC, {"AICC"}},
                {ALMConst_820::kFStats, {"FChange", "df1", "df2", "sigOfFChange"}},
                {ALMConst_820::kAuto, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.criterion);
        // Method none has no intercept-only first model: every candidate is listed.
        Build({kCylEffect, kDispEffect}, ALMConst_820::kForwardSeletion, {PlaceholderStats(EffectSet({}))}, {},
              row.criterion);
        ASSERT_FALSE(HasFatalFailure());
        const std::string history = Appended([&](AkXML_820::XMLElement* e) { exporter->BuildIterations(e); });
        const std::size_t second = history.find("<Iteration iterationNumber=\"2\">");
        ASSERT_NE(second, std::string::npos) << history;
        const std::string first = history.substr(0, second);
        EXPECT_EQ(first.find("<Array"), std::string::npos) << first;
        EXPECT_EQ(StatisticNames(first), row.names);
        const std::string last = history.substr(second);
        EXPECT_EQ(StatisticNames(last), row.names);
        EXPECT_NE(last.find(">cyl disp</Array>"), std::string::npos) << last;
    }
    // The values are the candidate's.
    const ALMCollectStats* model = out->GetOneModelCollectStats(1);
    std::ostringstream want;
    want.precision(15);
    want << "<Statistic name=\"adjustedRSquare\" value=\"" << model->GetModelSummaryStats().adjRSquare << "\"/>";
    in->settings.SetSelectCriterion(ALMConst_820::kARS);
    EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { exporter->BuildStatEleBasedOnCriteria(e, model); }), want.str());
}

TEST_F(TabrixExporterTest, HistoryOnlyForAMethodAndWithoutStepwisesFirstModel) {
    const struct {
        ALMConst_820::SelectionMethod method;
        int nBefore;
        int nIterations;  // -1: no IterationHistory
    } rows[] = {{ALMConst_820::kNone, 1, -1},
                {ALMConst_820::kForwardStepwise, 0, -1},  // one model: the intercept-only first one
                {ALMConst_820::kForwardStepwise, 1, 1},
                {ALMConst_820::kForwardStepwise, 2, 2},
                {ALMConst_820::kAutoModelSelection, 2, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.method) + " " + std::to_string(row.nBefore));
        std::vector<ALMCollectStats*> before;
        for (int i = 0; i < row.nBefore; ++i) before.push_back(PlaceholderStats(EffectSet({})));
        Build({kCylEffect}, row.method, before, {});
        ASSERT_FALSE(HasFatalFailure());
        if (row.method == ALMConst_820::kForwardStepwise && row.nBefore == 0) {
            // The selected model alone is the intercept-only first model of the run.
            EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { exporter->BuildIterations(e); }), "");
            continue;
        }
        const std::string summary = Appended([&](AkXML_820::XMLElement* e) { exporter->BuildTrainingSummary(e); });
        const std::regex iteration("<Iteration iterationNumber=\"([0-9]+)\"");
        std::vector<std::string> numbers;
        for (auto it = std::sregex_iterator(summary.begin(), summary.end(), iteration); it != std::sregex_iterator(); ++it)
            numbers.push_back((*it)[1]);
        if (row.nIterations < 0) {
            EXPECT_EQ(summary.find("IterationHistory"), std::string::npos);
            continue;
        }
        std::vector<std::string> want;
        for (int k = 1; k <= row.nIterations; ++k) want.push_back(std::to_string(k));
        EXPECT_EQ(numbers, want);
    }
}

TEST_F(TabrixExporterTest, EffectNamesJoinTheirVariables) {
    Build({kCylEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    static const std::vector<int> slots = {almtest::kCyl, almtest::kGear, almtest::kDisp, almtest::kHp, almtest::kWt};
    ALMSettings& s = in->settings;
    ASSERT_TRUE(s.AddModelEffect(almtest::Effect(slots, 2, {almtest::kCyl, almtest::kGear}, {})));
    ASSERT_TRUE(s.AddModelEffect(almtest::Effect(slots, 2, {almtest::kGear}, {almtest::kWt})));
    ALMTabrixExporter writer(s, vars, out.get());
    const struct {
        int effect;
        const char* name;
    } rows[] = {{-1, "Intercept"}, {kCylEffect, "cyl"}, {kWtEffect, "wt"}, {5, "cyl*gear"}, {6, "gear*wt"},
                {-2, "kept"},      {7, "kept"}};
    for (const auto& row : rows) {
        std::string name = "kept", label = "kept";
        writer.FindEffectNameLabel(row.effect, name, label);
        EXPECT_EQ(name, row.name) << row.effect;
        EXPECT_EQ(label, row.name) << row.effect;  // the dictionary's labels are the names
    }
}

// Without a diagnostics pass the recomputed error sum of squares is 0, as for a perfect fit:
// every test loses its F statistic and has significance 0; the intercept has no test.
TEST_F(TabrixExporterTest, PerfectFitTestsHaveNoFAndSignificanceZero) {
    Build({kCylEffect, kDispEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(out->GetReComputedSSE(), 0.0);
    const std::vector<ALMTypeIIIStats>& t3 = out->GetTypeIIIStats();
    ASSERT_EQ(t3.size(), 3u);
    ASSERT_LT(t3[0].effectIndex, 0);
    ASSERT_FALSE(AkMV::IsMissing(t3[1].fStatistic));
    const std::string tests = Appended([&](AkXML_820::XMLElement* e) { exporter->BuildModelTestStats(e); });
    EXPECT_EQ(tests.find("fStatistic"), std::string::npos);
    EXPECT_EQ(tests.find("Intercept"), std::string::npos);
    std::ostringstream want;
    want.precision(15);
    for (std::size_t t = 1; t < 3; ++t)
        want << "<ModelTestStats description=\"modelEffect\" testID=\"" << (t == 1 ? "cyl" : "disp")
             << "\" testType=\"III\"><Statistic name=\"sumOfSquares\" value=\"" << t3[t].sumOfSquares
             << "\"/><Statistic name=\"meanSquare\" value=\"" << t3[t].meanSquare << "\"/><FTest sig=\"0\" df1=\""
             << t3[t].df1 << "\"/></ModelTestStats>";
    EXPECT_EQ(tests, want.str());
}

// disp's copy regressed on disp: the candidate's statistics report the perfect fit, the
// document shows its warning, and the test of disp has significance 0 and no F statistic.
TEST_F(TabrixExporterTest, PerfectFitDocument) {
    for (const char* name : {"freq", "regw", "dispCopy"})
        vars.AddContVar(name, name, AkXML_820::IAkVariable::InputRole);
    in = std::make_unique<almtest::SelectedModelInputs>();
    ALMSettings& s = in->settings;
    ASSERT_TRUE(s.SetDependent(almtest::kDispCopy));
    ASSERT_GT(s.AddCovariate(almtest::kDisp), 0);
    static const std::vector<int> slots = {almtest::kDisp};
    ASSERT_TRUE(s.AddModelEffect(almtest::Effect(slots, 0, {}, {almtest::kDisp})));
    in->Build(almtest::WeightedMtcarsRows(vars), {0});
    ASSERT_FALSE(HasFatalFailure());
    out = std::make_unique<ALMOutputStats>(s, in->design.get(), &in->meansXProd, validator);
    out->AddOneCollectStats(ModelStats(*in), -1);
    inference = std::make_unique<ALMInference>(s, in->design.get(), &in->meansXProd, &in->swept, in->model, 0,
                                               in->cancel, in->totalWeight);
    inference->SetSSE(in->anova.residualSS);
    inference->CollectStatsForTheSelectedModel();
    out->SetInference(inference.get());
    out->ManagementWarningMessages();
    ALMTabrixExporter writer(s, vars, out.get());
    const std::string document = Document(writer);
    ParsedDocument parsed(document);
    EXPECT_NE(document.find("<PrintableList pattern=\"PerfectFit\" isKey=\"true\"/>"), std::string::npos);
    const std::regex test("<ModelTestStats description=\"modelEffect\" testID=\"disp\" testType=\"III\">[^]*?<FTest ([^/]*)/>");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(document, match, test)) << document;
    EXPECT_EQ(match[1].str(), "sig=\"0\" df1=\"1\"");
}

// Before the inference there is no selected model: the sizes and the accuracy have no value.
// With the factor tables left unfilled the total frequency is the dictionary's weighted count.
TEST_F(TabrixExporterTest, PredictiveSummaryCountsAndMissingValues) {
    Build({kCylEffect, kDispEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    const std::string counts =
        "<Counts totalFreq=\"32\" totalCount=\"32\" droppedCount=\"1\" badWeightCount=\"2\" droppedFreq=\"3\"/>";
    const std::string summary = Appended([&](AkXML_820::XMLElement* e) { exporter->BuildPredictiveSummary(e); });
    // cyl (two of its three levels) and disp, plus the intercept.
    EXPECT_NE(summary.find("<PredictiveSummary targetField=\"mpg\" dataUsage=\"training\" algorithmName=\"ALM\">" +
                           counts + "<Statistic name=\"predictors\" value=\"2\"/><Statistic name=\"modelSize\" value=\"4\"/>"),
              std::string::npos)
        << summary;

    in->settings.SetIgnoreFillFactorTable(true);
    ALMOutputStats empty(in->settings, in->design.get(), &in->meansXProd, validator);
    ALMTabrixExporter writer(in->settings, vars, &empty);
    EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { writer.BuildPredictiveSummary(e); }),
              "<PredictiveSummary targetField=\"mpg\" dataUsage=\"training\" algorithmName=\"ALM\">"
              "<Counts totalFreq=\"64\" totalCount=\"32\" droppedCount=\"1\" badWeightCount=\"2\" droppedFreq=\"3\"/>"
              "<Statistic name=\"predictors\"/><Statistic name=\"modelSize\"/><Statistic name=\"accuracy\"/>"
              "</PredictiveSummary>");
}

// The header ExportTabrix does not write: the host's name and version, or the defaults.
TEST_F(TabrixExporterTest, HeaderOnRequest) {
    Build({kCylEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Document(*exporter).find("<Header"), std::string::npos);
    exporter->BuildHeader(nullptr);
    const std::string defaults = almtabrix::Flat(*exporter->GetRoot());
    EXPECT_NE(defaults.find("<Application name=\"LinearRegressionModel\" version=\"1.0\"/><Timestamp>"),
              std::string::npos);
    AkCommon_820::AkApplicInfo4XML info;
    info.fAppName = "host";
    info.fAppVersion = "2.5";
    info.fCopyright = "(c) host";
    exporter->BuildHeader(&info);
    const std::string hosts = almtabrix::Flat(*exporter->GetRoot());
    EXPECT_NE(hosts.find("<Header copyright=\"(c) host\"><Application name=\"host\" version=\"2.5\"/><Timestamp>"),
              std::string::npos);
}

// A stream that already failed, or fails while the document is written: error 250039 and no
// further output.
class FailingBuffer : public std::streambuf {
protected:
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(TabrixExporterTest, UnwritableStreamAnswersOutputFileError) {
    Build({kCylEffect}, ALMConst_820::kNone, {}, {});
    ASSERT_FALSE(HasFatalFailure());
    std::ostringstream bad;
    bad.setstate(std::ios::failbit);
    AkCommon_820::AkStatus status = exporter->ExportTabrix(bad, nullptr);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), ALMStatus::kOutputFileError);
    bad.clear();
    EXPECT_TRUE(bad.str().empty());

    FailingBuffer buffer;
    std::ostream failing(&buffer);
    status = exporter->ExportTabrix(failing, nullptr);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), ALMStatus::kOutputFileError);

    // A later export to a good stream writes the whole document again.
    std::ostringstream good;
    EXPECT_TRUE(exporter->ExportTabrix(good, nullptr).IsOK());
    ParsedDocument parsed(good.str());
    EXPECT_EQ(ChildNames(parsed.Root()).size(), 3u);

    // Without output statistics there is no model to write.
    ALMTabrixExporter none(in->settings, vars, nullptr);
    std::ostringstream unused;
    status = none.ExportTabrix(unused, nullptr);
    EXPECT_EQ(status.GetErrorCode(), ALMStatus::kModelNotBuilt);
    EXPECT_TRUE(unused.str().empty());
}

}  // namespace alm_tabrix_exporter_test
} // namespace AkALM_820
