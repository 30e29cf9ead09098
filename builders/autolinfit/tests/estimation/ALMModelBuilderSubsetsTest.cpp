// Best subsets through the factory and the model builder, against leaps' exhaustive ranking and
// R's forward stepwise and type III tests (tools/refgen/autolinfit_best_subsets_ranked.R): the
// kept models of mtcars' ten covariates and of the 20-predictor fixture at 1 to 8 threads, the F
// criterion run as AICC, the hybrid search's three cases, an aliased covariate, and a
// cancellation during the split search.

#include "ALMModelRecords.h"
#include "ALMTestDictionary.h"
#include "RankedSubsetsFixture.h"
#include "VectorRecordSource.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"
#include "taskpool/AkStdThreadFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace alm_model_builder_subsets_test {

using AkALM_820::ALMAlgorithm;
using AkCommon_820::AkStatus;
using almtest::RankedList;
namespace S = AkALM_820::ALMStatus;
namespace C = ALMConst_820;

// Numeric columns of a CSV file as continuous fields (the first the target), and its records.
struct NumericData {
    std::string target;
    std::vector<std::string> inputs;
    AkXML_820::AkVarList dictionary;
    std::vector<std::vector<double>> rows;
};

// The target and inputs from the file; an input "dispwt" is the sum of disp and wt.
NumericData LoadNumeric(const std::string& path, const std::string& target, const std::vector<std::string>& inputs) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(path);
    NumericData data;
    data.target = target;
    data.inputs = inputs;
    std::vector<std::string> fields{target};
    fields.insert(fields.end(), inputs.begin(), inputs.end());
    data.rows.assign(table.rows.size(), std::vector<double>());
    almtest::Dictionary dictionary;
    for (const std::string& name : fields) {
        std::vector<double> values;
        for (const quotedcsv::CsvRow& row : table.rows) {
            const auto at = [&](const char* n) { return quotedcsv::ParseNumber(row[static_cast<std::size_t>(table.Column(n))].text); };
            values.push_back(name == "dispwt" ? at("disp") + at("wt") : at(name.c_str()));
        }
        for (std::size_t r = 0; r < values.size(); ++r) data.rows[r].push_back(values[r]);
        const auto range = std::minmax_element(values.begin(), values.end());
        dictionary.Cont(name, *range.first, *range.second,
                        name == target ? AkXML_820::IAkVariable::TargetResponseRole : AkXML_820::IAkVariable::InputRole);
    }
    const double n = static_cast<double>(table.rows.size());
    data.dictionary = dictionary.Counts(n, n).Get();
    return data;
}

const std::vector<std::string> kMtcarsTen{"cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"};

const NumericData& Mtcars(bool aliased) {
    static const NumericData plain = LoadNumeric(almtest::MtcarsPath(), "mpg", kMtcarsTen);
    static const NumericData withAliased = [] {
        std::vector<std::string> inputs = kMtcarsTen;
        inputs.push_back("dispwt");
        return LoadNumeric(almtest::MtcarsPath(), "mpg", inputs);
    }();
    return aliased ? withAliased : plain;
}

const NumericData& Subsets20() {
    static const NumericData data = [] {
        std::vector<std::string> inputs;
        for (int k = 1; k <= almtest::kSubsets20Predictors; ++k) inputs.push_back("x" + std::to_string(k));
        return LoadNumeric(std::string(AK_TESTDATA_DIR) + "/alm_subsets20.csv", "y", inputs);
    }();
    return data;
}

almtest::SettingsTree BestSubsets(const NumericData& data, const std::string& criterion, int topN) {
    return almtest::SettingsTree()
        .Text("TargetField", data.target)
        .Texts("InputFieldList", data.inputs)
        .Flag("Intercept", true)
        .Text("VarSelectionMethod", "bestSubsets")
        .Text("CriteriaForBestSubsets", criterion)
        .Number("NumOfTopN", topN);
}

// A host cancel whose answer the test sets, from any thread.
class HostCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return CheckCancel(); }
    bool CheckCancel() const override { return fCancel.load(); }
    std::atomic<bool> fCancel{false};
};

// Cancels through the host at the search's first step report.
class CancelAtSearch : public AkCommon_820::ProgressListener {
public:
    explicit CancelAtSearch(HostCancel& host) : fHost(host) {}
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        if (report->DiscreteMeasure(ALMReporterConst_820::kStageMeasureName) == ALMReporterConst_820::kStageSelectionStep)
            fHost.fCancel.store(true);
        return 0;
    }

private:
    HostCancel& fHost;
};

// A build over the data's records with a thread count (a pool of the standard factory above 1).
struct SubsetBuild {
    SubsetBuild(const NumericData& data, const almtest::SettingsTree& tree, int threads,
                AkCommon_820::ProgressListener* listener = nullptr, AkCommon_820::AkQueryCancel* cancel = nullptr) {
        AkXML_820::AkVarList dictionary = data.dictionary;
        AkXML_820::AkSettings settings = tree.Get();
        AkALM_820::ALMFactory factory;
        made.reset(factory.CreateAkAlgorithm(settings, dictionary));
        EXPECT_NE(made, nullptr) << factory.GetStatus().GetErrorCode();
        if (made == nullptr) return;
        algorithm = &dynamic_cast<ALMAlgorithm&>(*made);
        if (threads > 1) algorithm->SetMultiThreadParams(threads, &fThreads, nullptr, 0, 0);
        if (listener != nullptr) algorithm->SetProgressListener(listener);
        if (cancel != nullptr) algorithm->SetCancelPtr(cancel);
        aktest::VectorRecordSource training(data.rows);
        status = algorithm->BuildModel(training, nullptr);
    }
    // The kept models, best first.
    RankedList Kept() const {
        RankedList kept;
        const AkALM_820::ALMModelManager& manager = algorithm->GetModel().GetModelManager();
        for (int m = 0; m < manager.GetNModels(); ++m)
            kept.emplace_back(almtest::Text(manager.GetModelInfo(m)->GetEffects()),
                              manager.GetModelInfo(m)->GetCriterionValue());
        return kept;
    }
    bool HasHelper(long code) const {
        for (const auto& h : algorithm->GetModel().GetWarningHelpers().GetMessages())
            if (h.GetStauts().GetErrorCode() == code) return true;
        return false;
    }
    bool HasWarning(long code) const {
        for (const AkStatus& w : algorithm->GetWarnings())
            if (w.GetErrorCode() == code) return true;
        return false;
    }
    AkThread_820::AkStdThreadFactory fThreads;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made;
    ALMAlgorithm* algorithm = nullptr;
    AkStatus status;
};

TEST(ALMModelBuilderSubsets, MtcarsKeptModelsEqualLeapsAtEveryThreadCount) {
    struct Case {
        const char* criterion; // the settings' text
        const char* reference; // the reference list's criterion
        const char* list;
        int topN;
    };
    const Case cases[] = {
        {"AICC", "AICC", "mtcars10_top10", 10},
        {"AICC", "AICC", "mtcars10_top100", 100},
        {"adjustedRSquare", "ARS", "mtcars10_top10", 10},
        {"adjustedRSquare", "ARS", "mtcars10_top100", 100},
        // The F statistic cannot compare whole models: the search runs as AICC.
        {"FStatistics", "AICC", "mtcars10_top10", 10},
    };
    for (const Case& c : cases) {
        const RankedList expected = almtest::ReadRanked(c.list, c.reference);
        for (int threads : {1, 2, 4, 8}) {
            const std::string what = std::string(c.list) + " " + c.criterion + ", " + std::to_string(threads) + " threads";
            const SubsetBuild built(Mtcars(false), BestSubsets(Mtcars(false), c.criterion, c.topN), threads);
            ASSERT_TRUE(built.status.IsOK()) << what << ": " << built.status.GetErrorCode();
            almtest::ExpectRankedEqual(expected, built.Kept(), what);
            const C::SelectCriterion want = std::string(c.reference) == "ARS" ? C::kARS : C::kAICC;
            EXPECT_EQ(built.algorithm->GetModel().GetCriterion(), want) << what;
            EXPECT_EQ(almtest::Text(built.algorithm->GetModel().GetFinalModelInfo()->GetEffects()), expected[0].first)
                << what;
        }
    }
}

TEST(ALMModelBuilderSubsets, TwentyPredictorsKeptModelsEqualLeaps) {
    // 2^20 models per build: the split searches at 4 and 8 threads (the serial search and the
    // split at 2 are compared with the others on mtcars).
    for (const char* criterion : {"AICC", "adjustedRSquare"}) {
        const bool ars = std::string(criterion) == "adjustedRSquare";
        const RankedList expected = almtest::ReadRanked("subsets20_top10", ars ? "ARS" : "AICC");
        for (int threads : ars ? std::vector<int>{8} : std::vector<int>{4, 8}) {
            const std::string what = std::string(criterion) + ", " + std::to_string(threads) + " threads";
            const SubsetBuild built(Subsets20(), BestSubsets(Subsets20(), criterion, 10), threads);
            ASSERT_TRUE(built.status.IsOK()) << what << ": " << built.status.GetErrorCode();
            almtest::ExpectRankedEqual(expected, built.Kept(), what);
        }
    }
}

TEST(ALMModelBuilderSubsets, HybridSearchFollowsStepwiseThenSearchesItsEffects) {
    // Forward stepwise selects seven of the twenty: with a limit of 5 the two most significant
    // stay in every model and the subsets of the other five are searched; with 10 the subsets of
    // the seven alone; with 3 (seven is at least twice 3) the stepwise models stand.
    for (int threads : {1, 2, 4, 8}) {
        for (const auto& c : {std::make_pair(5, "hybrid5_top10"), std::make_pair(10, "hybrid10_top10")}) {
            const std::string what = std::string(c.second) + ", " + std::to_string(threads) + " threads";
            const SubsetBuild built(Subsets20(), BestSubsets(Subsets20(), "AICC", 10).Number("MaxEffectsForAllPossibleSubset", c.first),
                                    threads);
            ASSERT_TRUE(built.status.IsOK()) << what << ": " << built.status.GetErrorCode();
            almtest::ExpectRankedEqual(almtest::ReadRanked(c.second, "AICC"), built.Kept(), what);
            EXPECT_FALSE(built.HasWarning(S::kTooManyEffectsForSubsets)) << what;
        }
        const std::string what = "limit 3, " + std::to_string(threads) + " threads";
        const SubsetBuild built(Subsets20(), BestSubsets(Subsets20(), "AICC", 10).Number("MaxEffectsForAllPossibleSubset", 3),
                                threads);
        ASSERT_TRUE(built.status.IsOK()) << what << ": " << built.status.GetErrorCode();
        EXPECT_TRUE(built.HasWarning(S::kTooManyEffectsForSubsets)) << what;
        EXPECT_TRUE(built.HasHelper(S::kTooManyEffectsForSubsets)) << what;
        const RankedList path = almtest::ReadRanked("subsets20_stepwise", "AICC");
        almtest::ExpectRankedEqual(path, built.Kept(), what);
        EXPECT_EQ(almtest::Text(built.algorithm->GetModel().GetFinalModelInfo()->GetEffects()), path.back().first) << what;
    }
}

TEST(ALMModelBuilderSubsets, AliasedCovariateIsDeferredAtEveryThreadCount) {
    for (const char* criterion : {"AICC", "adjustedRSquare"}) {
        const RankedList expected =
            almtest::ReadRanked("aliased_top10", std::string(criterion) == "AICC" ? "AICC" : "ARS");
        for (int threads : {1, 2, 4, 8}) {
            const std::string what = std::string(criterion) + ", " + std::to_string(threads) + " threads";
            const SubsetBuild built(Mtcars(true), BestSubsets(Mtcars(true), criterion, 10), threads);
            ASSERT_TRUE(built.status.IsOK()) << what << ": " << built.status.GetErrorCode();
            almtest::ExpectRankedEqual(expected, built.Kept(), what, true);
            EXPECT_TRUE(built.HasHelper(S::kNotAllEffectsSelected)) << what;
        }
    }
}

TEST(ALMModelBuilderSubsets, CancelDuringTheSplitSearchEndsWithoutMerge) {
    HostCancel host;
    CancelAtSearch listener(host);
    const SubsetBuild built(Mtcars(false), BestSubsets(Mtcars(false), "AICC", 100), 4, &listener, &host);
    EXPECT_EQ(built.status.GetErrorCode(), S::kSubsetSearchCancelled);
    EXPECT_TRUE(built.status.IsError());
    // Task 0 reports at its first step, which it then completes; every task polls before each
    // step. The builder's manager holds the empty model and task 0's first model (cyl, the
    // first inner position), none of the other tasks' models.
    const AkALM_820::ALMModelManager& manager = built.algorithm->GetModel().GetModelManager();
    ASSERT_EQ(manager.GetNModels(), 2);
    EXPECT_EQ(almtest::Text(manager.GetModelInfo(0)->GetEffects()), "1000000000");
    EXPECT_EQ(almtest::Text(manager.GetModelInfo(1)->GetEffects()), "0000000000");

    // The serial search (one thread) ends with status 1.
    HostCancel serialHost;
    CancelAtSearch serialListener(serialHost);
    const SubsetBuild serial(Mtcars(false), BestSubsets(Mtcars(false), "AICC", 100), 1, &serialListener, &serialHost);
    EXPECT_EQ(serial.status.GetErrorCode(), S::kCancelled);
}

}  // namespace alm_model_builder_subsets_test
