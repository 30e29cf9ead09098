// The model builder end to end through the factory and the algorithm on the shared mtcars
// fixture, against R (tools/refgen/autolinfit_model_builder.R): method none with its inference,
// analysis of variance and scores; forward stepwise step by step under each criterion; the
// edge rows of the selection and the build's answers on failing sources and streams.

#include "ALMTestDictionary.h"
#include "DisplayCapture.h"
#include "VectorRecordSource.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace alm_model_builder_test {

using AkALM_820::ALMAlgorithm;
using AkALM_820::ALMModelBuilder;
using AkCommon_820::AkStatus;
namespace S = AkALM_820::ALMStatus;
namespace C = ALMConst_820;

// Sweeping the correlation matrix of order 15 and forming the inference from it keeps about
// eleven of sixteen digits against R's QR solution on mtcars.
constexpr double kRelTol = 1e-10;

void ExpectRel(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, kRelTol * std::max(1.0, std::fabs(expected))) << what;
}

// The golden file: (case, quantity, i) -> value.
class Reference {
public:
    Reference() {
        const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) +
                                                                 "/data/alm_model_builder_r.csv");
        for (const quotedcsv::CsvRow& row : table.rows)
            fValues[{row[0].text, row[1].text, std::stoi(row[2].text)}] = quotedcsv::ParseNumber(row[3].text);
    }
    bool Has(const std::string& c, const std::string& q, int i) const { return fValues.count({c, q, i}) > 0; }
    double Get(const std::string& c, const std::string& q, int i) const {
        const auto found = fValues.find({c, q, i});
        EXPECT_NE(found, fValues.end()) << c << " " << q << " " << i;
        return found == fValues.end() ? AkCommon_820::AkMV::kMissing : found->second;
    }
    // The steps of a stepwise case: +e for an entry of effect e, -(e + 1) for a removal.
    std::vector<int> Steps(const std::string& c) const {
        std::vector<int> steps;
        for (int k = 0;; ++k) {
            if (Has(c, "enter", k))
                steps.push_back(static_cast<int>(Get(c, "enter", k)));
            else if (Has(c, "remove", k))
                steps.push_back(-static_cast<int>(Get(c, "remove", k)) - 1);
            else
                return steps;
        }
    }

private:
    std::map<std::tuple<std::string, std::string, int>, double> fValues;
};

const Reference& Ref() {
    static const Reference reference;
    return reference;
}

// The ten predictors in the builder's effect order: factors first.
almtest::SettingsTree Base(const std::string& method) {
    return almtest::SettingsTree()
        .Text("TargetField", "mpg")
        .Texts("InputFieldList", {"cyl", "gear", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "carb"})
        .Flag("Intercept", true)
        .Text("VarSelectionMethod", method);
}

almtest::SettingsTree Stepwise(const std::string& criterion) {
    return Base("forwardStepwise").Text("CriteriaForForwardStepwise", criterion);
}

// The settings the parser makes of a tree over the shared mtcars dictionary.
AkALM_820::ALMSettings Parsed(const almtest::SettingsTree& tree) {
    AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
    AkXML_820::AkSettings settings = tree.Get();
    AkALM_820::ALMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, dictionary));
    EXPECT_NE(made, nullptr) << factory.GetStatus().GetErrorCode();
    return made == nullptr ? AkALM_820::ALMSettings() : dynamic_cast<ALMAlgorithm&>(*made).GetALMSettings();
}

// mtcars rows split as the reference splits them: rows r % 4 == 3 are test records.
std::vector<std::vector<double>> Rows(int keep) {
    const std::vector<std::vector<double>> all = almtest::MtcarsRows(almtest::MtcarsDictionary());
    std::vector<std::vector<double>> rows;
    for (std::size_t r = 0; r < all.size(); ++r) {
        const bool test = r % 4 == 3;
        if (keep == 0 || (keep == 1 && !test) || (keep == 2 && test))
            rows.push_back(all[r]);
    }
    return rows;
}
constexpr int kAllRows = 0, kTrainingRows = 1, kTestRows = 2;

// An algorithm built over the settings, the shared dictionary and the sources.
struct Built {
    Built(const AkALM_820::ALMSettings& settings, AkCommon_820::MultiPassRecordIter& training,
          AkCommon_820::MultiPassRecordIter* test)
        : algorithm(settings, almtest::MtcarsDictionary()), status(algorithm.BuildModel(training, test)) {}
    const ALMModelBuilder& Builder() const { return algorithm.GetModel(); }
    // The recorded models' effect sets as steps: +e entered, -(e + 1) removed.
    std::vector<int> Steps() const {
        std::vector<int> steps;
        const AkALM_820::ALMModelManager& manager = Builder().GetModelManager();
        for (int m = 1; m < manager.GetNModels(); ++m) {
            const ReVero_820::AkBitSet& before = manager.GetModelInfo(m - 1)->GetEffects();
            const ReVero_820::AkBitSet& after = manager.GetModelInfo(m)->GetEffects();
            for (int e = 0; e < after.Size(); ++e) {
                if (before.IsIn(e) != after.IsIn(e))
                    steps.push_back(after.IsIn(e) ? e : -e - 1);
            }
        }
        return steps;
    }
    bool HasWarning(long code) const {
        for (const AkStatus& w : algorithm.GetWarnings())
            if (w.GetErrorCode() == code)
                return true;
        return false;
    }
    // The numbers of the builder's warning with parameters of that code; empty when absent.
    std::vector<double> HelperNumbers(long code) const {
        for (const auto& h : Builder().GetWarningHelpers().GetMessages())
            if (h.GetStauts().GetErrorCode() == code)
                return h.GetNumberParams();
        return {};
    }
    ALMAlgorithm algorithm;
    AkStatus status;
};

std::unique_ptr<Built> BuildAll(const AkALM_820::ALMSettings& settings) {
    aktest::VectorRecordSource training(Rows(kAllRows));
    return std::make_unique<Built>(settings, training, nullptr);
}

// Method none over all ten effects equals lm with contr.SAS: the estimates and their inference
// at both confidence levels, the type III tests, the analysis of variance, the fit statistics
// and the information criteria; unweighted, with frequency weights and with regression weights.
TEST(ALMModelBuilderTest, MethodNoneEqualsLm) {
    struct Case {
        const char* name;
        const char* freq;
        const char* regw;
    };
    const Case cases[] = {{"none", nullptr, nullptr}, {"freq", "freq", nullptr}, {"regw", nullptr, "regw"}};
    for (const Case& c : cases) {
        for (double level : {90.0, 95.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(level));
            almtest::SettingsTree tree = Base("none").Number("CIn", level);
            if (c.freq != nullptr)
                tree.Text("FrequencyWeightField", c.freq);
            if (c.regw != nullptr)
                tree.Text("RegressionWeightField", c.regw);
            const auto built = BuildAll(Parsed(tree));
            ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
            ASSERT_TRUE(built->algorithm.IsModelBuilt());
            const AkALM_820::ALMOutputStats& out = *built->Builder().GetOutputStats();
            const auto& params = out.GetParamStats();
            const std::string lo = level == 90.0 ? "lo90" : "lo95", hi = level == 90.0 ? "hi90" : "hi95";
            for (int d = 0; d < static_cast<int>(params.size()); ++d) {
                if (!Ref().Has(c.name, "est", d)) {
                    EXPECT_TRUE(out.GetRedundancyIndicators().IsIn(d)) << "parameter " << d;
                    continue;
                }
                const std::string at = "parameter " + std::to_string(d);
                ExpectRel(params[d].estimate, Ref().Get(c.name, "est", d), at);
                ExpectRel(params[d].stdError, Ref().Get(c.name, "se", d), at);
                ExpectRel(params[d].tStat, Ref().Get(c.name, "t", d), at);
                ExpectRel(params[d].sig, Ref().Get(c.name, "p", d), at);
                ExpectRel(params[d].confLower, Ref().Get(c.name, lo, d), at);
                ExpectRel(params[d].confUpper, Ref().Get(c.name, hi, d), at);
            }
            const auto& typeIII = out.GetTypeIIIStats();
            ASSERT_EQ(typeIII.size(), 11u);
            for (int e = 0; e < 10; ++e) {
                const std::string at = "effect " + std::to_string(e);
                ExpectRel(typeIII[e + 1].sumOfSquares, Ref().Get(c.name, "t3ss", e), at);
                ExpectRel(typeIII[e + 1].df1, Ref().Get(c.name, "t3df", e), at);
                ExpectRel(typeIII[e + 1].fStatistic, Ref().Get(c.name, "t3f", e), at);
                ExpectRel(typeIII[e + 1].significance, Ref().Get(c.name, "t3p", e), at);
            }
            const ReVero_820::AkRegANOVA& anova = built->Builder().GetANOVA();
            ExpectRel(anova.modelSS, Ref().Get(c.name, "ssr", 0), "SSR");
            ExpectRel(anova.modelDF, Ref().Get(c.name, "dfr", 0), "df model");
            ExpectRel(anova.errorSS, Ref().Get(c.name, "sse", 0), "SSE");
            ExpectRel(anova.errorDF, Ref().Get(c.name, "dfe", 0), "df error");
            ExpectRel(anova.F, Ref().Get(c.name, "f", 0), "F");
            ExpectRel(anova.pValue, Ref().Get(c.name, "fp", 0), "p of F");
            const AkALM_820::ALMCollectStats* selected = out.GetSelectedModelCollectStats();
            ASSERT_NE(selected, nullptr);
            ExpectRel(selected->GetModelSummaryStats().rSquare, Ref().Get(c.name, "r2", 0), "R2");
            ExpectRel(selected->GetModelSummaryStats().adjRSquare, Ref().Get(c.name, "adjr2", 0), "adjusted R2");
            const AkALM_820::ALMModelInfoCriteria& criteria = out.GetRecomputedModelInfoCriteria();
            ExpectRel(criteria.aic, Ref().Get(c.name, "aic", 0), "AIC");
            ExpectRel(criteria.sbc, Ref().Get(c.name, "sbc", 0), "SBC");
            ExpectRel(criteria.aicc, Ref().Get(c.name, "aicc", 0), "AICC");
        }
    }
}

// Records whose frequency or regression weight is 0, negative, NaN or infinite are left out and
// counted with the records the host dropped (warning 250054, the count as its number); the fit
// is the fit of the other records.
TEST(ALMModelBuilderTest, RecordsRefusedForTheirWeightsAreCounted) {
    almtest::SettingsTree tree = Base("none");
    tree.Text("FrequencyWeightField", "freq").Text("RegressionWeightField", "regw");
    const AkALM_820::ALMSettings settings = Parsed(tree);
    const std::vector<std::vector<double>> clean = Rows(kAllRows);
    std::vector<std::vector<double>> spoiled = clean;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<int, double> bad[] = {{almtest::kFreq, 0.0}, {almtest::kFreq, -1.0}, {almtest::kFreq, nan},
                                          {almtest::kRegw, inf}, {almtest::kRegw, 0.0}, {almtest::kRegw, -inf}};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        std::vector<double> row = clean[3 * i];
        row[static_cast<std::size_t>(bad[i].first)] = bad[i].second;
        spoiled.push_back(row);
    }
    aktest::VectorRecordSource cleanSource(clean);
    aktest::VectorRecordSource spoiledSource(spoiled);
    const Built want(settings, cleanSource, nullptr);
    const Built got(settings, spoiledSource, nullptr);
    ASSERT_FALSE(want.status.IsError()) << want.status.GetErrorCode();
    ASSERT_FALSE(got.status.IsError()) << got.status.GetErrorCode();
    auto excluded = [](const Built& b) {
        for (const auto& h : b.Builder().GetOutputStats()->GetWarnings().GetMessages())
            if (h.GetStauts().GetErrorCode() == S::kRecordsExcluded)
                return h.GetNumberParams();
        return std::vector<double>{};
    };
    EXPECT_TRUE(excluded(want).empty());
    EXPECT_EQ(excluded(got), std::vector<double>{static_cast<double>(std::size(bad))});
    const auto& w = want.Builder().GetOutputStats()->GetParamStats();
    const auto& g = got.Builder().GetOutputStats()->GetParamStats();
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t d = 0; d < w.size(); ++d) {
        if (AkCommon_820::AkMV::IsMissing(w[d].estimate)) continue;
        EXPECT_NEAR(g[d].estimate, w[d].estimate, 1e-9 * std::max(1.0, std::fabs(w[d].estimate))) << d;
    }
}

// Scoring through the algorithm equals predict, residuals, rstandard, hatvalues and
// cooks.distance, unweighted and with regression weights.
TEST(ALMModelBuilderTest, ScoreEqualsLmDiagnostics) {
    for (const char* name : {"none", "regw"}) {
        SCOPED_TRACE(name);
        almtest::SettingsTree tree = Base("none");
        if (std::string(name) == "regw")
            tree.Text("RegressionWeightField", "regw");
        const auto built = BuildAll(Parsed(tree));
        ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
        const std::vector<std::vector<double>> rows = Rows(kAllRows);
        const char* quantities[] = {"pred", "resid", "rstd", "hat", "cooks"};
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            AkCommon_820::Record record(static_cast<int>(rows[r].size()));
            for (int i = 0; i < record.Size(); ++i)
                record[i] = rows[r][static_cast<std::size_t>(i)];
            std::vector<double> values;
            std::vector<std::vector<double>> extra;
            ASSERT_TRUE(built->algorithm.Score(record, values, extra).IsOK());
            ASSERT_EQ(values.size(), 5u);
            for (int k = 0; k < 5; ++k)
                ExpectRel(values[k], Ref().Get(name, quantities[k], r), std::string(quantities[k]) + " row " + std::to_string(r));
        }
    }
}

// Forward stepwise under the F statistic takes R's add1/drop1 steps: the recorded models follow
// the entries and removals, each with the step's significance and F. mpg on the ten predictors
// only enters; qsec on the others enters four effects and then removes one.
TEST(ALMModelBuilderTest, ForwardStepwiseFStatisticsFollowsAdd1AndDrop1) {
    struct Case {
        const char* name;
        almtest::SettingsTree tree;
    };
    const Case cases[] = {
        {"fstats", Stepwise("FStatistics")},
        {"fstats_qsec", almtest::SettingsTree()
                            .Text("TargetField", "qsec")
                            .Texts("InputFieldList", {"cyl", "gear", "mpg", "disp", "hp", "drat", "wt", "vs", "am", "carb"})
                            .Flag("Intercept", true)
                            .Text("VarSelectionMethod", "forwardStepwise")
                            .Text("CriteriaForForwardStepwise", "FStatistics")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto built = BuildAll(Parsed(c.tree));
        ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
        EXPECT_EQ(built->Steps(), Ref().Steps(c.name));
        const AkALM_820::ALMModelManager& manager = built->Builder().GetModelManager();
        EXPECT_EQ(manager.GetModelInfo(0)->GetCriterionValue(), 1.0);
        for (int k = 0; k + 1 < manager.GetNModels(); ++k) {
            ExpectRel(manager.GetModelInfo(k + 1)->GetCriterionValue(), Ref().Get(c.name, "stepp", k), "p of step");
            ExpectRel(manager.GetModelInfo(k + 1)->GetSecondValue(), Ref().Get(c.name, "stepf", k), "F of step");
        }
        EXPECT_EQ(built->Builder().GetFinalModelInfo(), manager.GetModelInfo(manager.GetNModels() - 1));
    }
}

// Forward stepwise under AICC and adjusted R-square takes the reference's sequence with its
// criterion values (an equal value entering, no effect set twice).
TEST(ALMModelBuilderTest, ForwardStepwiseCriteriaFollowTheReferenceSequence) {
    struct Case {
        const char* name;
        const char* criterion;
    };
    for (const Case& c : {Case{"aicc", "AICC"}, Case{"adjr2", "adjustedRSquare"}}) {
        SCOPED_TRACE(c.name);
        const auto built = BuildAll(Parsed(Stepwise(c.criterion)));
        ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
        EXPECT_EQ(built->Steps(), Ref().Steps(c.name));
        const AkALM_820::ALMModelManager& manager = built->Builder().GetModelManager();
        ExpectRel(manager.GetModelInfo(0)->GetCriterionValue(), Ref().Get(c.name, "crit0", 0), "start");
        for (int k = 0; k + 1 < manager.GetNModels(); ++k)
            ExpectRel(manager.GetModelInfo(k + 1)->GetCriterionValue(), Ref().Get(c.name, "crit", k), "step");
    }
}

// Under ASE (and under kAuto with test records) the steps follow the test records' average
// squared error of the training fit, and the final model is lm on training and test records.
TEST(ALMModelBuilderTest, AseSelectsOnTheTestRecordsAndRefitsOnBoth) {
    AkALM_820::ALMSettings ase = Parsed(Stepwise("ASE"));
    AkALM_820::ALMSettings automatic = ase;
    automatic.SetSelectCriterion(C::kAuto);
    for (const AkALM_820::ALMSettings* settings : {&ase, &automatic}) {
        SCOPED_TRACE(settings == &ase ? "ASE" : "automatic");
        aktest::VectorRecordSource training(Rows(kTrainingRows));
        aktest::VectorRecordSource test(Rows(kTestRows));
        Built built(*settings, training, &test);
        ASSERT_FALSE(built.status.IsError()) << built.status.GetErrorCode();
        EXPECT_EQ(built.Builder().GetCriterion(), C::kASE);
        EXPECT_EQ(built.Steps(), Ref().Steps("ase"));
        const AkALM_820::ALMModelManager& manager = built.Builder().GetModelManager();
        ExpectRel(manager.GetModelInfo(0)->GetCriterionValue(), Ref().Get("ase", "crit0", 0), "start");
        for (int k = 0; k + 1 < manager.GetNModels(); ++k)
            ExpectRel(manager.GetModelInfo(k + 1)->GetCriterionValue(), Ref().Get("ase", "crit", k), "step");
        const std::vector<double>& beta = built.Builder().GetFinalModelInfo()->GetCoefficients();
        for (int d = 0; d < static_cast<int>(beta.size()); ++d) {
            if (Ref().Has("ase", "est", d))
                ExpectRel(beta[d], Ref().Get("ase", "est", d), "refit parameter " + std::to_string(d));
            else
                EXPECT_EQ(beta[d], 0.0) << "parameter " << d;
        }
        EXPECT_EQ(built.Builder().GetTotalWeight(), 32.0);
    }
}

// kAuto without test records builds as AICC and takes AICC's steps.
TEST(ALMModelBuilderTest, AutomaticWithoutTestRecordsBuildsAsAicc) {
    AkALM_820::ALMSettings settings = Parsed(Stepwise("AICC"));
    settings.SetSelectCriterion(C::kAuto);
    for (bool emptySource : {false, true}) {
        SCOPED_TRACE(emptySource ? "empty test source" : "no test source");
        aktest::VectorRecordSource training(Rows(kAllRows));
        aktest::VectorRecordSource empty;
        Built built(settings, training, emptySource ? &empty : nullptr);
        ASSERT_FALSE(built.status.IsError()) << built.status.GetErrorCode();
        EXPECT_EQ(built.Builder().GetCriterion(), C::kAICC);
        EXPECT_EQ(built.Steps(), Ref().Steps("aicc"));
    }
}

// The limits and rules of the stepwise search, each in one build.
TEST(ALMModelBuilderTest, StepwiseEdgeRows) {
    // The significance of the second F-statistic entry as the builder computes it.
    const auto plain = BuildAll(Parsed(Stepwise("FStatistics")));
    const double secondP = plain->Builder().GetModelManager().GetModelInfo(2)->GetCriterionValue();
    const std::vector<int> fstats = Ref().Steps("fstats");
    const std::vector<int> adjr2 = Ref().Steps("adjr2");
    ASSERT_GE(adjr2.size(), 4u);

    struct Case {
        const char* label;
        almtest::SettingsTree tree;
        std::vector<int> steps;   // the expected steps
        long warning;             // a warning in the list and the helpers (0: none)
        double number;            // its numeric parameter
        long status;              // the builder's status code (0: OK)
    };
    const Case cases[] = {
        {"PIn equal to a significance enters it",
         Stepwise("FStatistics").Number("PIn", secondP).Number("POut", 0.5), {fstats[0], fstats[1]}, 0, 0, 0},
        {"PIn just below a significance leaves it out",
         Stepwise("FStatistics").Number("PIn", std::nextafter(secondP, 0.0)).Number("POut", 0.5), {fstats[0]}, 0, 0, 0},
        {"maximum effects 2", Stepwise("adjustedRSquare").Flag("UseCustomMaxEffects", true).Number("MaxEffects", 2),
         {adjr2[0], adjr2[1]}, S::kMaxEffectsReached, 2, 0},
        {"maximum steps 3", Stepwise("adjustedRSquare").Flag("UseCustomMaxSteps", true).Number("MaxSteps", 3),
         {adjr2[0], adjr2[1], adjr2[2]}, S::kMaxStepsReached, 3, 0},
        {"no entry", Stepwise("FStatistics").Number("PIn", 1e-12), {}, S::kNoEffectSelected, AkCommon_820::AkMV::kMissing,
         S::kNoEffectSelected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto built = BuildAll(Parsed(c.tree));
        ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
        EXPECT_EQ(built->Steps(), c.steps);
        EXPECT_EQ(built->Builder().GetStatus().GetErrorCode(), c.status == 0 ? 0 : c.status);
        if (c.warning == S::kNoEffectSelected) {
            EXPECT_TRUE(built->Builder().GetStatus().IsWarning());
            EXPECT_EQ(built->Builder().GetSelectedEffects().InSet(), 0);
            EXPECT_EQ(built->Builder().GetInference()->GetNNonRedParams(), 1);
        } else if (c.warning != 0) {
            EXPECT_TRUE(built->HasWarning(c.warning));
            EXPECT_EQ(built->HelperNumbers(c.warning), std::vector<double>{c.number});
        }
    }
}

// Methods 3 to 6 select nothing: the build ends with 250033 before a model exists.
TEST(ALMModelBuilderTest, MethodsWithoutSearchEndWithInternalError) {
    for (C::SelectionMethod method :
         {C::kForwardSeletion, C::kBackwardElimination, C::kBackwardStepwise, C::kRemove}) {
        SCOPED_TRACE(method);
        AkALM_820::ALMSettings settings = Parsed(Base("none"));
        settings.SetSelectionMethod(method);
        const auto built = BuildAll(settings);
        EXPECT_EQ(built->status.GetErrorCode(), S::kInternalError);
        EXPECT_TRUE(built->status.IsError());
        EXPECT_FALSE(built->algorithm.IsModelBuilt());
    }
}

// Method none leaves out an effect aliased with another one and names it in warning 250027.
TEST(ALMModelBuilderTest, MethodNoneNamesAnAliasedEffect) {
    // carb replaced by 2 disp + 1: collinear with disp, which enters first.
    std::vector<std::vector<double>> rows = Rows(kAllRows);
    for (std::vector<double>& row : rows)
        row[almtest::kCarb] = 2.0 * row[almtest::kDisp] + 1.0;
    aktest::VectorRecordSource training(rows);
    Built built(Parsed(Base("none")), training, nullptr);
    ASSERT_FALSE(built.status.IsError()) << built.status.GetErrorCode();
    EXPECT_TRUE(built.HasWarning(S::kNotAllEffectsEntered));
    bool named = false;
    for (const auto& h : built.Builder().GetWarningHelpers().GetMessages()) {
        if (h.GetStauts().GetErrorCode() == S::kNotAllEffectsEntered) {
            EXPECT_EQ(h.GetStrParams(), std::vector<std::string>{"carb"});
            named = true;
        }
    }
    EXPECT_TRUE(named);
    EXPECT_FALSE(built.Builder().GetSelectedEffects().IsIn(9));
    EXPECT_EQ(built.Builder().GetSelectedEffects().InSet(), 9);
}

// Predictor importance: one effect takes it all; effects whose removal changes nothing share it
// equally.
TEST(ALMModelBuilderTest, PredictorImportanceShares) {
    {
        SCOPED_TRACE("one effect");
        const auto built = BuildAll(Parsed(almtest::SettingsTree()
                                               .Text("TargetField", "mpg")
                                               .Texts("InputFieldList", {"wt"})
                                               .Text("VarSelectionMethod", "none")
                                               .Flag("CalculateCookDistance", true)));
        ASSERT_FALSE(built->status.IsError()) << built->status.GetErrorCode();
        EXPECT_EQ(built->Builder().GetPredictorImportance(), std::vector<double>{1.0});
    }
    {
        SCOPED_TRACE("no effect explains anything");
        // mpg alternates by row, disp by pairs and hp by fours: centred, each is orthogonal to
        // the others, so removing either predictor leaves SSE = SST.
        std::vector<std::vector<double>> rows = Rows(kAllRows);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r][almtest::kMpg] = r % 2 == 0 ? 1.0 : -1.0;
            rows[r][almtest::kDisp] = (r / 2) % 2 == 0 ? 1.0 : -1.0;
            rows[r][almtest::kHp] = (r / 4) % 2 == 0 ? 1.0 : -1.0;
        }
        aktest::VectorRecordSource training(rows);
        Built built(Parsed(almtest::SettingsTree()
                               .Text("TargetField", "mpg")
                               .Texts("InputFieldList", {"disp", "hp"})
                               .Text("VarSelectionMethod", "none")
                               .Flag("CalculateCookDistance", true)),
                    training, nullptr);
        ASSERT_FALSE(built.status.IsError()) << built.status.GetErrorCode();
        EXPECT_EQ(built.Builder().GetPredictorImportance(), (std::vector<double>{0.5, 0.5}));
    }
}

// A source that cannot restart after a number of passes.
class FailingPassSource : public aktest::VectorRecordSource {
public:
    FailingPassSource(std::vector<std::vector<double>> rows, int passes)
        : VectorRecordSource(std::move(rows)), fPassesLeft(passes) {}
    int NewPass() override { return fPassesLeft-- > 0 ? VectorRecordSource::NewPass() : 3; }

private:
    int fPassesLeft;
};

// A stream buffer that refuses every character.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// The build's answers that this library adds to the ones of its parts: a build that failed
// past selection answers its error from both exports; a bad stream, before or after writing,
// is 250039; with a test source and a criterion other than ASE the inference counts only the
// training records; scoring a record with a missing predictor answers 333 with missing outputs.
TEST(ALMModelBuilderTest, BuildAnswersOnFailingSourcesStreamsAndRecords) {
    {
        SCOPED_TRACE("diagnostics pass cannot restart the source");
        // Factor tables and cross-products read the source; the third pass fails.
        FailingPassSource training(Rows(kAllRows), 2);
        Built built(Parsed(Base("none")), training, nullptr);
        EXPECT_EQ(built.status.GetErrorCode(), S::kSourceCannotStart);
        EXPECT_TRUE(built.algorithm.IsModelBuilt());
        std::ostringstream pmml, tabrix;
        EXPECT_EQ(built.algorithm.ExportModel(pmml, nullptr).GetErrorCode(), S::kSourceCannotStart);
        EXPECT_EQ(built.algorithm.ExportTabrix(tabrix).GetErrorCode(), S::kSourceCannotStart);
        EXPECT_TRUE(pmml.str().empty());
        EXPECT_TRUE(tabrix.str().empty());
    }
    const auto built = BuildAll(Parsed(Base("none")));
    ASSERT_FALSE(built->status.IsError());
    {
        SCOPED_TRACE("bad streams");
        std::ostringstream bad;
        bad.setstate(std::ios::badbit);
        EXPECT_EQ(built->algorithm.ExportModel(bad, nullptr).GetErrorCode(), S::kOutputFileError);
        EXPECT_EQ(built->algorithm.ExportTabrix(bad).GetErrorCode(), S::kOutputFileError);
        RefusingBuffer refusing;
        std::ostream failing(&refusing);
        const AkStatus written = built->algorithm.ExportModel(failing, nullptr);
        EXPECT_TRUE(written.IsError());
        EXPECT_EQ(written.GetErrorCode(), S::kOutputFileError);
        std::ostringstream good;
        EXPECT_TRUE(built->algorithm.ExportModel(good, nullptr).IsOK());
        // The intercept's cell carries its estimate (15 significant digits in the document).
        const std::string cell = "<PCell parameterName=\"P0000001\" beta=\"";
        const std::size_t at = good.str().find(cell);
        ASSERT_NE(at, std::string::npos);
        ExpectRel(std::stod(good.str().substr(at + cell.size())), Ref().Get("none", "est", 0), "intercept in PMML");
        // The statistical-output document of a good build is written; a stream that refuses
        // the write answers 250039.
        std::ostringstream document;
        EXPECT_TRUE(built->algorithm.ExportTabrix(document).IsOK());
        EXPECT_NE(document.str().find("<?xml"), std::string::npos);
        RefusingBuffer refusingDocument;
        std::ostream failingDocument(&refusingDocument);
        EXPECT_EQ(built->algorithm.ExportTabrix(failingDocument).GetErrorCode(), S::kOutputFileError);
    }
    {
        SCOPED_TRACE("missing predictor");
        std::vector<double> row = Rows(kAllRows)[0];
        row[almtest::kWt] = AkCommon_820::AkMV::kMissing;
        AkCommon_820::Record record(static_cast<int>(row.size()));
        for (int i = 0; i < record.Size(); ++i)
            record[i] = row[static_cast<std::size_t>(i)];
        std::vector<double> values{7.0};
        std::vector<std::vector<double>> extra;
        const AkStatus scored = built->algorithm.Score(record, values, extra);
        EXPECT_TRUE(scored.IsWarning());
        EXPECT_EQ(scored.GetErrorCode(), S::kUnscorableRecord);
        ASSERT_EQ(values.size(), 5u);
        for (double v : values)
            EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(v));
    }
    {
        SCOPED_TRACE("test records beside an F-statistic build");
        aktest::VectorRecordSource aloneTraining(Rows(kTrainingRows));
        Built alone(Parsed(Base("none")), aloneTraining, nullptr);
        aktest::VectorRecordSource training(Rows(kTrainingRows));
        aktest::VectorRecordSource test(Rows(kTestRows));
        Built beside(Parsed(Base("none")), training, &test);
        ASSERT_FALSE(alone.status.IsError());
        ASSERT_FALSE(beside.status.IsError());
        EXPECT_EQ(beside.Builder().GetTotalWeight(), 24.0);
        const ReVero_820::AkRegANOVA& a = alone.Builder().GetANOVA();
        const ReVero_820::AkRegANOVA& b = beside.Builder().GetANOVA();
        EXPECT_EQ(b.errorDF, a.errorDF);
        ExpectRel(b.errorSS, a.errorSS, "SSE");
        ExpectRel(b.F, a.F, "F");
        const auto& pa = alone.Builder().GetOutputStats()->GetParamStats();
        const auto& pb = beside.Builder().GetOutputStats()->GetParamStats();
        for (std::size_t d = 0; d < pa.size(); ++d)
            ExpectRel(pb[d].stdError, pa[d].stdError, "standard error " + std::to_string(d));
    }
}

// A builder driven directly, so that its selection rules can be asked after a build.
struct DirectBuild {
    explicit DirectBuild(const almtest::SettingsTree& tree)
        : settings(Parsed(tree)),
          dictionary(almtest::MtcarsDictionary()),
          builder(settings, dictionary, cancel, warnings),
          source(Rows(kAllRows)),
          status(builder.BuildModel(source, nullptr)) {}
    AkALM_820::ALMSettings settings;
    AkXML_820::AkVarList dictionary;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    ALMModelBuilder builder;
    aktest::VectorRecordSource source;
    AkStatus status;
};

// The choice among candidates under the F statistic: the smallest entry significance; among
// tied one-parameter effects the largest F (the earlier on equal F), otherwise the fewest
// parameters and then the lowest index. The largest removal significance leaves; a tie leaves
// by the smallest F (the earlier on equal F), also when an effect of several parameters ties.
TEST(ALMModelBuilderTest, FStatisticTiesFollowTheRules) {
    // Nothing enters, so every effect is a candidate; cyl and gear enter with 2 parameters.
    DirectBuild out(Stepwise("FStatistics").Number("PIn", 1e-12));
    ASSERT_FALSE(out.status.IsError());
    ASSERT_EQ(out.builder.GetSelectedEffects().InSet(), 0);
    // Method none: every effect in the model (cyl and gear with their 3 parameters).
    DirectBuild in(Base("none").Text("CriteriaForForwardStepwise", "FStatistics"));
    ASSERT_FALSE(in.status.IsError());
    ASSERT_EQ(in.builder.GetSelectedEffects().InSet(), 10);
    ASSERT_EQ(in.builder.GetCriterion(), C::kFStats);

    struct Case {
        const char* label;
        std::vector<std::pair<int, double>> tied; // effect, F; the others get significance 0.5
        int enters;
        int leaves;
    };
    const Case cases[] = {
        {"one-parameter effects", {{3, 4.0}, {5, 9.0}}, 5, 3},
        {"equal F", {{3, 4.0}, {5, 4.0}}, 3, 3},
        {"one parameter before two", {{0, 1.0}, {3, 9.0}}, 3, 0},
        {"two-parameter effects", {{1, 1.0}, {0, 9.0}}, 0, 1},
        {"several with one one-parameter effect", {{1, 3.0}, {4, 2.0}, {0, 1.0}}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> entry(10, 0.5), removal(10, 0.01), f(10, 1.0);
        for (const auto& t : c.tied) {
            entry[static_cast<std::size_t>(t.first)] = 0.01;
            removal[static_cast<std::size_t>(t.first)] = 0.5;
            f[static_cast<std::size_t>(t.first)] = t.second;
        }
        EXPECT_EQ(out.builder.GetBestCandidateForEnter(entry, f, std::vector<bool>(10, true)), c.enters);
        EXPECT_EQ(in.builder.GetWorstEffectInModel(removal, f), c.leaves);
    }
    // An ineligible candidate is never chosen.
    std::vector<bool> eligible(10, true);
    eligible[5] = false;
    std::vector<double> entry(10, 0.5), f(10, 1.0);
    entry[5] = 0.001;
    entry[7] = 0.01;
    EXPECT_EQ(out.builder.GetBestCandidateForEnter(entry, f, eligible), 7);
    EXPECT_EQ(out.builder.GetBestCandidateForEnter(entry, f, std::vector<bool>(10, false)), -1);
}

// The other criteria: smaller is better (the earlier wins a tie) except for adjusted R-square,
// where larger is better and the later wins a tie.
TEST(ALMModelBuilderTest, CriterionTiesFollowTheRules) {
    for (const char* criterion : {"AICC", "adjustedRSquare"}) {
        SCOPED_TRACE(criterion);
        DirectBuild b(Stepwise(criterion));
        ASSERT_FALSE(b.status.IsError());
        const bool larger = std::string(criterion) == "adjustedRSquare";
        std::vector<int> outside;
        for (int e = 0; e < 10; ++e)
            if (!b.builder.GetSelectedEffects().IsIn(e))
                outside.push_back(e);
        ASSERT_GE(outside.size(), 3u);
        std::vector<double> values(10, larger ? 0.1 : 9.0);
        values[static_cast<std::size_t>(outside[1])] = larger ? 0.9 : 1.0;
        values[static_cast<std::size_t>(outside[2])] = larger ? 0.9 : 1.0;
        const std::vector<bool> eligible(10, true);
        EXPECT_EQ(b.builder.FindMinOrMaxValue(values, !larger, true, &eligible), larger ? outside[2] : outside[1]);
        EXPECT_EQ(b.builder.GetBestCandidateForEnter(values, values, eligible), larger ? outside[2] : outside[1]);
    }
}

// A model is never visited twice: leaving the last entered effect would return to a recorded
// effect set and is refused with R and the flags unchanged; another removal is allowed.
TEST(ALMModelBuilderTest, RecordedEffectSetsAreNotVisitedAgain) {
    DirectBuild b(Stepwise("AICC"));
    ASSERT_FALSE(b.status.IsError());
    const std::vector<int> steps = Ref().Steps("aicc");
    ASSERT_GE(steps.size(), 2u);
    const int last = steps.back();
    const int first = steps.front();
    ASSERT_GE(last, 0);
    const ReVero_820::AkBitSet before = b.builder.GetSelectedEffects();
    EXPECT_FALSE(b.builder.UpdateMatrixRAndFlags(last, 0, false));
    EXPECT_EQ(b.builder.GetSelectedEffects(), before);
    EXPECT_TRUE(b.builder.UpdateMatrixRAndFlags(first, 0, false));
    EXPECT_FALSE(b.builder.GetSelectedEffects().IsIn(first));
    // Entering it again reaches the recorded final set, which is refused as well.
    EXPECT_FALSE(b.builder.UpdateMatrixRAndFlags(first, 0, true));
}

// A target that is an exact linear function of a predictor: the corrected analysis of variance
// has error mean square 0, F missing with significance 0, and the F criterion warns 250029
// (method none) while ASE (forward stepwise, refitted on both sources) does not.
TEST(ALMModelBuilderTest, PerfectFitCorrectsTheAnalysisOfVariance) {
    std::vector<std::vector<double>> rows = Rows(kAllRows);
    for (std::vector<double>& row : rows)
        row[almtest::kMpg] = 2.0 * row[almtest::kWt] + 1.0;
    struct Case {
        const char* method;
        const char* criterion;
        bool warns;
    };
    for (const Case& c : {Case{"none", "FStatistics", true}, Case{"forwardStepwise", "ASE", false}}) {
        SCOPED_TRACE(c.criterion);
        const AkALM_820::ALMSettings settings = Parsed(almtest::SettingsTree()
                                                           .Text("TargetField", "mpg")
                                                           .Texts("InputFieldList", {"wt", "hp"})
                                                           .Text("VarSelectionMethod", c.method)
                                                           .Text("CriteriaForForwardStepwise", c.criterion));
        std::vector<std::vector<double>> training, test;
        for (std::size_t r = 0; r < rows.size(); ++r)
            (r % 4 == 3 ? test : training).push_back(rows[r]);
        aktest::VectorRecordSource trainingSource(training);
        aktest::VectorRecordSource testSource(test);
        Built built(settings, trainingSource, &testSource);
        ASSERT_FALSE(built.status.IsError()) << built.status.GetErrorCode();
        const ReVero_820::AkRegANOVA& anova = built.Builder().GetANOVA();
        EXPECT_EQ(anova.errorMS, 0.0);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(anova.F));
        EXPECT_EQ(anova.pValue, 0.0);
        bool warned = false;
        for (const auto& h : built.Builder().GetWarningHelpers().GetMessages())
            warned = warned || h.GetStauts().GetErrorCode() == S::kPerfectFit;
        EXPECT_EQ(warned, c.warns);
    }
}

// A cancellation ends the build with status 1 and no model: seen by the passes (which merge
// nothing after it) under every method, and by forward stepwise before each step.
TEST(ALMModelBuilderTest, CancelledBuildAnswersCancelled) {
    for (const char* method : {"forwardStepwise", "none"}) {
        SCOPED_TRACE(method);
        ALMAlgorithm algorithm(Parsed(Base(method).Text("CriteriaForForwardStepwise", "AICC")),
                               almtest::MtcarsDictionary());
        aktest::VectorRecordSource training(Rows(kAllRows));
        algorithm.Cancel();
        const AkStatus status = algorithm.BuildModel(training, nullptr);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), S::kCancelled);
        EXPECT_FALSE(algorithm.IsModelBuilt());
    }
}

// The diagnostic lines a developer prints while following a selection.
TEST(ALMModelBuilderTest, DiagnosticLinesNameTheEffectAndItsValue) {
    const auto built = BuildAll(Parsed(Base("none")));
    ASSERT_FALSE(built->status.IsError());
    const ALMModelBuilder& builder = built->algorithm.GetModel();
    // Effect 0 is the factor cyl; method none under the default F criterion.
    const std::string entered = displaytest::Captured(
        [&] { builder.DisplayOneEffSelected(0, true, 0.25, 3.5, ALMConst_820::kValidValue); });
    displaytest::ExpectInOrder(entered, {" Effect selected to enter includes:  ", " effect includes: ",
                                         " Variable : cyl", " F value of the effect is 3.5",
                                         " Probability of the effect is 0.25"});
    const std::string counts = displaytest::Captured([&] { builder.DisplayNParamsInCurrentModel(); });
    displaytest::ExpectInOrder(counts, {" Number of effects in model is ", " Number of params in model is "});
    const std::string model = displaytest::Captured([&] { builder.DisplayModelEffsAndBeta(); });
    displaytest::ExpectInOrder(model, {"Selected Effects :", " Intercept ", " The Beta"});
    EXPECT_NE(displaytest::Captured([&] { builder.DisplayUnusualEnd(); }).find("IsError = false"), std::string::npos);
}

}  // namespace alm_model_builder_test
