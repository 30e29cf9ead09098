// Building from training records: the data preparation's reading, validation and case-label
// update as BuildModel answers them, and the component's states around a build.
#include "KNNTestSupport.h"

#include "knnfit/component/KNNAlgorithm.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

namespace knn_build_model_test {

using AkCommon_820::AkStatus;
using KNN_800::KNNAlgorithm;
using namespace knntest;

// Blanks a continuous cell in the tests below; a categorical cell goes missing through a code such
// as -1 instead.
const double kMissing = AkCommon_820::AkMV::Missing();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Field positions of the standard dictionary.
enum Column { kId, kFocal, kX1, kX2, kC1, kC2, kY, kZ, kFold, kWidth };

// A varied row i: no feature constant over a few rows, every fold and category met.
std::vector<double> Row(int i) {
    // Row(3), for example, is {4, 0, 3, 9, 0, 3, 1, 3, 0}. The feature values stay within the
    // intervals and category counts of the standard dictionary, so an unchanged row is not
    // skipped.
    return {double(i + 1), 0.0, double(i % 7), double((i * 3) % 10), double(i % 3), double(i % 5),
            double(i % 2), double(i), double(i % 3)};
}

// Row i depends on i alone, so the expected counts in the tests can be worked out by hand.
std::vector<std::vector<double>> Rows(int n) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) rows.push_back(Row(i));
    return rows;
}

// The stream dies when this function returns, so the constructor has to finish reading the
// document; its parse status can be checked straight away.
std::unique_ptr<KNNAlgorithm> Make(const std::vector<Param>& params, AkXML_820::AkVarList* caller = nullptr) {
    std::istringstream in(Document(StandardFields(), params));
    return std::make_unique<KNNAlgorithm>(in, caller);
}

// Reduces statuses to their codes, in order, so that a whole warning list can be compared at once.
std::vector<long> Codes(const std::vector<AkStatus>& list) {
    std::vector<long> codes;
    for (const AkStatus& s : list) codes.push_back(s.GetErrorCode());
    return codes;
}

// A cancel object that always gives one answer and counts the polls.
class FixedCancel : public AkCommon_820::AkQueryCancel {
public:
    // The answer is fixed for the object's life, so a test knows at which poll a build must stop:
    // the first one or none.
    explicit FixedCancel(bool answer) : fAnswer(answer) {}
    bool GetCancel() override {
        ++fCalls;
        return fAnswer;
    }
    // Leaves fCalls alone, so the count covers GetCancel polls and not calls made here.
    bool CheckCancel() const override { return fAnswer; }
    bool fAnswer;
    int fCalls = 0;
};

// Records what the listener sees of the "cases" stage.
class CasesListener : public AkCommon_820::ProgressListener {
public:
    // Both vectors grow together, so entry n of each comes from the same report. A report without
    // a "cases" measure gives -1, as the last report of the listener test shows.
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        stages.push_back(report->DiscreteMeasure("ReportStage"));
        cases.push_back(report->DiscreteMeasure("cases"));
        return 0;
    }
    std::vector<int> stages;
    std::vector<int> cases;
};

// VFoldValue 3 matches the three categories of "fold". MinK and MaxK are left out, so their
// defaults apply unless a row adds them.
const std::vector<Param> kAutoK = With(BaseParams(), {L("target", {"y"}), P("IsAutoKSelection", "true"),
                                                      P("VFoldVar", "fold"), P("VFoldValue", "3")});

// The code and the error flag are separate because a warning also has a nonzero code: 200069 and
// 200070 come back from builds that succeed.
struct BuildRow {
    const char* label;
    std::vector<Param> params;
    std::vector<std::vector<double>> records;
    long code;
    bool error;
    std::vector<long> warnings;
    // 0 differs from -1: with 0 a preparation object exists but stored nothing, with -1 there is
    // none to ask.
    int cases;  // stored cases, -1 when no preparation is expected
    std::function<void(const KNNAlgorithm&)> check;
};

// Flattens one column and leaves the others varied, so a refusal can be traced to that column.
std::vector<std::vector<double>> Constant(int n, int column, double value) {
    std::vector<std::vector<double>> rows = Rows(n);
    for (auto& r : rows) r[static_cast<size_t>(column)] = value;
    return rows;
}

std::vector<BuildRow> BuildRows() {
    auto withBadCodes = Rows(5);
    // c1 has categories 0 to 2, so 3.0 is one past the end. The four bad records go in at position
    // 2, between good ones, which shows that reading carries on after a skip: 9 records are read
    // and 5 stored.
    for (double code : {-2.0, 2.5, kNaN, 3.0}) {
        auto r = Row(9);
        r[kC1] = code;
        withBadCodes.insert(withBadCodes.begin() + 2, r);
    }
    auto shorter = Rows(5);
    // The fourth record has 8 values instead of 9, so reading ends with an error after 3 stored
    // cases.
    shorter[3].pop_back();
    auto oneOther = Constant(6, kC1, 1.0);
    // One differing case is enough for the feature to stop being constant.
    oneOther[4][kC1] = 2.0;
    auto twoFolds = Rows(12);
    // Folds 0, 1, 2 become 0, 1, 0. Of the 12 rows, 8 land in fold 0 and 4 in fold 1, and fold 2
    // is left empty.
    for (auto& r : twoFolds) r[kFold] = std::fmod(r[kFold], 2.0);
    auto missingFeature = Rows(4);
    for (auto& r : missingFeature) r[kX2] = kMissing;
    auto someMissing = Rows(6);
    // One continuous and one categorical gap in different records: 6 records read, 4 stored.
    someMissing[1][kX1] = kMissing;
    someMissing[4][kC2] = -1.0;

    // Makes a check of the K left in the settings after the build. k is captured by value because
    // the returned function outlives this call.
    const auto K = [](int k) { return [k](const KNNAlgorithm& a) { EXPECT_EQ(a.GetSettings()->GetSingleK(), k); }; };
    // K can be at most the number of cases less one: 2 cases turn a K of 5 into 1, 11 cases turn a
    // MaxK of 20 into 10, and 4 cases keep a K of 3, which is exactly the limit. An empty source
    // and one whose records all miss a feature share code 200001 and differ in whether a
    // preparation exists.
    return {
        {"an empty source", BaseParams(), {}, 200001, true, {}, -1, nullptr},
        {"one case", BaseParams(), Rows(1), 200058, true, {}, 1, nullptr},
        {"two cases with K 5: K becomes 1", With(BaseParams(), {P("SpecifiedK", "5")}), Rows(2), 200070, false,
         {200070}, 2, K(1)},
        {"a K that fits stays", BaseParams(), Rows(4), 0, false, {}, 4, K(3)},
        {"MaxK 20 with 11 cases: the range becomes (3, 10)", With(kAutoK, {P("MaxK", "20")}), Rows(11), 200069, false,
         {200069}, 11,
         [](const KNNAlgorithm& a) {
             EXPECT_EQ(a.GetSettings()->GetMinK(), 3);
             EXPECT_EQ(a.GetSettings()->GetMaxK(), 10);
         }},
        {"a constant categorical feature", BaseParams(), Constant(6, kC1, 1.0), 200035, true, {}, 6, nullptr},
        {"the same with one case of another category", BaseParams(), oneOther, 0, false, {}, 6, nullptr},
        {"a constant continuous feature", BaseParams(), Constant(6, kX2, 4.0), 200035, true, {}, 6, nullptr},
        {"an empty fold", kAutoK, twoFolds, 200034, true, {}, 12, nullptr},
        {"a shorter later record", BaseParams(), shorter, 200001, true, {}, 3, nullptr},
        {"a shorter first record", BaseParams(), {{1.0, 0.0, 2.0}}, 200001, true, {}, 0, nullptr},
        {"codes -2, 2.5, NaN and n are missing: the records are skipped", BaseParams(), withBadCodes, 0, false, {}, 5,
         nullptr},
        {"every record misses a feature", BaseParams(), missingFeature, 200001, true, {}, 0, nullptr},
        {"records with a missing feature are skipped silently", BaseParams(), someMissing, 0, false, {}, 4, nullptr},
    };
}

TEST(KNNBuildModel, ATableOfSourcesAnswersItsStatus) {
    for (const BuildRow& row : BuildRows()) {
        SCOPED_TRACE(row.label);
        // A new component for each row, so no status, warning or changed K carries over from the
        // row before.
        auto algorithm = Make(row.params);
        // The settings must have parsed cleanly or with a warning; otherwise the code below would
        // come from the document and not from the records.
        ASSERT_FALSE(algorithm->GetStatus().IsError());
        aktest::VectorRecordSource source(row.records);
        const AkStatus status = algorithm->BuildModel(source, nullptr);
        EXPECT_EQ(status.GetErrorCode(), row.code);
        EXPECT_EQ(status.IsError(), row.error);
        EXPECT_EQ(algorithm->GetStatus(), status);
        EXPECT_EQ(Codes(algorithm->GetWarnings()), row.warnings);
        const KNN_800::KNNDataPreparation* preparation = algorithm->GetDataPreparation();
        EXPECT_EQ(preparation == nullptr, row.cases < 0);
        // EXPECT does not stop the test, so the pointer is tested again before use.
        if (preparation != nullptr && row.cases >= 0) {
            EXPECT_EQ(preparation->GetCaseCount(), row.cases);
            // The index of stored rows is compared after successful builds only; a failed one is
            // held just to its case count.
            if (!row.error) {
                EXPECT_EQ(preparation->GetTrainingDataSetIndex().size(), static_cast<size_t>(row.cases));
            }
        }
        // Rows without an extra check hold nullptr, which makes an empty std::function that must
        // not be called.
        if (row.check) row.check(*algorithm);
    }
}

TEST(KNNBuildModel, BadCategoryCodesNeverCountAndAreRefusedWhenScoring) {
    auto algorithm = Make(BaseParams());
    auto records = Rows(6);
    records.push_back(Row(0));
    // This seventh record is a copy of Row(0) apart from its c2 code, so if it were counted the
    // case count would be 7.
    records.back()[kC2] = 5.0;  // n: one past the last category
    aktest::VectorRecordSource source(records);
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    const auto* preparation = algorithm->GetDataPreparation();
    ASSERT_EQ(preparation->GetCaseCount(), 6);
    const std::vector<int>* counts = preparation->GetVariables()[kC2]->GetTrainingCombinOfCat();
    ASSERT_NE(counts, nullptr);
    // The c2 codes of rows 0 to 5 are 0, 1, 2, 3, 4, 0, hence two cases in category 0 and one in
    // each other category.
    EXPECT_EQ(*counts, (std::vector<int>{2, 1, 1, 1, 1}));
    std::vector<double> out(kWidth, 0.0);
    for (double code : {5.0, -2.0, 1.5, kNaN, -1.0}) {
        AkCommon_820::Record record(kWidth);
        // The other values come from the valid Row(3), so a refusal can only be due to the c2
        // code.
        const auto r = Row(3);
        for (int i = 0; i < kWidth; ++i) record[i] = r[static_cast<size_t>(i)];
        record[kC2] = code;
        EXPECT_FALSE(preparation->CheckAndTransform(record, out)) << code;
    }
}

TEST(KNNBuildModel, ContinuousFeaturesAreRescaledOntoTheirInterval) {
    // x1's interval is [0, 10]: 5, 10 and 15 are stored as 0, 1 and 2, unclipped; the case
    // identifier, the focal field and the continuous target are stored as delivered.
    auto algorithm = Make(With(BaseParams(), {L("target", {"z"})}));
    auto records = Rows(3);
    const double x1[] = {5.0, 10.0, 15.0};
    for (int i = 0; i < 3; ++i) {
        records[static_cast<size_t>(i)][kX1] = x1[i];
        records[static_cast<size_t>(i)][kId] = 100.0 + i;
        // Rescaling would show in each of these columns: over its interval [0, 1] a focal value of
        // 0.5 would become 0, and over [0, 100] a z of 40 would become -0.2.
        records[static_cast<size_t>(i)][kFocal] = 0.5;
        records[static_cast<size_t>(i)][kZ] = 40.0 + i;
    }
    aktest::VectorRecordSource source(records);
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    const auto& rows = algorithm->GetDataPreparation()->GetTrainingDataSetIndex();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The rule is 2 * (x - left) / (right - left) - 1, so 15 gives 2 * 15 / 10 - 1 = 2, beyond
        // the usual end of 1.
        EXPECT_EQ(rows[static_cast<size_t>(i)][kX1], double(i));
        EXPECT_EQ(rows[static_cast<size_t>(i)][kId], 100.0 + i);
        EXPECT_EQ(rows[static_cast<size_t>(i)][kFocal], 0.5);
        EXPECT_EQ(rows[static_cast<size_t>(i)][kZ], 40.0 + i);
        // A category code is stored as it came, not rescaled.
        EXPECT_EQ(rows[static_cast<size_t>(i)][kC1], records[static_cast<size_t>(i)][kC1]);
    }
    // x2 (interval [0, 10]) of row 1 is 3: 2 * 3 / 10 - 1.
    EXPECT_DOUBLE_EQ(rows[1][kX2], -0.4);
}

TEST(KNNBuildModel, NotRescaledWhenTheSettingsSayNot) {
    auto algorithm = Make(With(BaseParams(), {P("RescaleMethod", "false")}));
    aktest::VectorRecordSource source(Rows(3));
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    // x2 of row 2 is 2 * 3 = 6; with rescaling it would be stored as 2 * 6 / 10 - 1 = 0.2.
    EXPECT_EQ(algorithm->GetDataPreparation()->GetTrainingDataSetIndex()[2][kX2], 6.0);
}

TEST(KNNBuildModel, ACancelAtTheFirstPollStopsAfterTheFirstRecord) {
    FixedCancel cancel(true);
    auto algorithm = Make(BaseParams());
    algorithm->SetCancelPtr(&cancel);
    algorithm->SetCancelPtr(nullptr);  // keeps the earlier object
    aktest::VectorRecordSource source(Rows(10));
    const AkStatus status = algorithm->BuildModel(source, nullptr);
    // Code 1 is the answer to a cancelled build, and it counts as an error.
    EXPECT_EQ(status.GetErrorCode(), 1);
    EXPECT_TRUE(status.IsError());
    // One poll and one record read: the poll comes after the record, so even an immediate cancel
    // consumes the first one.
    EXPECT_EQ(cancel.fCalls, 1);
    EXPECT_EQ(source.Position(), 1);
    EXPECT_FALSE(algorithm->IsModelBuilt());
}

TEST(KNNBuildModel, CancelBeforeTheBuildNeedsNoHostObject) {
    auto algorithm = Make(BaseParams());
    // The request is made before BuildModel starts and must survive its start. It then takes
    // effect at the same point as a host's cancel object, after the first record.
    algorithm->Cancel();
    aktest::VectorRecordSource source(Rows(10));
    EXPECT_EQ(algorithm->BuildModel(source, nullptr).GetErrorCode(), 1);
    EXPECT_EQ(source.Position(), 1);
}

TEST(KNNBuildModel, TheCancelObjectIsPolledAfterEveryRecord) {
    FixedCancel cancel(false);
    auto algorithm = Make(BaseParams());
    algorithm->SetCancelPtr(&cancel);
    aktest::VectorRecordSource source(Rows(10));
    EXPECT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    // Ten records give exactly ten polls, including one after the last record, so the later steps
    // of this build do not call GetCancel.
    EXPECT_EQ(cancel.fCalls, 10);
}

// The same settings and records build with code 0 when no caller dictionary is passed, so its
// presence alone makes the case label compulsory.
TEST(KNNBuildModel, ACallerDictionaryWithoutCaseLabelIs200054) {
    AkXML_820::AkVarList caller;
    auto algorithm = Make(BaseParams(), &caller);
    aktest::VectorRecordSource source(Rows(5));
    EXPECT_EQ(algorithm->BuildModel(source, nullptr).GetErrorCode(), 200054);
}

TEST(KNNBuildModel, TheCallerDictionaryGivesTheCaseLabels) {
    const auto params = With(BaseParams(), {P("use_caselabels", "true"), P("CaseLabelVar", "y")});
    {
        // This dictionary does not contain the label variable "y", and the lookup by name ends the
        // build with 200065.
        AkXML_820::AkVarList caller;
        caller.AddCatVar("other", "", 2, AkXML_820::IAkVariable::NumericCategoricalLevel, AkXML_820::IAkVariable::UndefinedRole);
        auto algorithm = Make(params, &caller);
        aktest::VectorRecordSource source(Rows(5));
        EXPECT_EQ(algorithm->BuildModel(source, nullptr).GetErrorCode(), 200065);
    }
    AkXML_820::AkVarList caller;
    // The document gives y two categories, the caller four. The checks at the end expect 4 and the
    // caller's label text, so the caller's description must replace the document's.
    caller.AddCatVar("y", "the labels", 4, AkXML_820::IAkVariable::NumericCategoricalLevel, AkXML_820::IAkVariable::UndefinedRole);
    auto algorithm = Make(params, &caller);
    auto records = Rows(5);
    records[2][kY] = -1.0;  // a missing case label never makes a record missing
    aktest::VectorRecordSource source(records);
    EXPECT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    EXPECT_EQ(algorithm->GetDataPreparation()->GetCaseCount(), 5);
    EXPECT_EQ(algorithm->GetDataPreparation()->GetTrainingDataSetIndex()[2][kY], -1.0);
    EXPECT_EQ(algorithm->GetVarList()->GetVarAt(kY)->GetNumberOfCategories(), 4);
    EXPECT_EQ(algorithm->GetVarList()->GetVarAt(kY)->GetVariableLabel(), "the labels");
}

TEST(KNNBuildModel, AListenerSeesCasesEvery30000Records) {
    auto algorithm = Make(BaseParams());
    // Gets one entry per report, so the two lists below also fix how many reports are sent.
    CasesListener listener;
    algorithm->SetProgressListener(&listener);
    algorithm->SetProgressListener(nullptr);  // keeps the earlier listener
    auto records = Rows(60000);
    // The positions are the multiples of 59 from 0 to 58941, all different, so exactly 1000
    // records are skipped. Reports fall due by records read, while "cases" counts records stored;
    // the gaps make the two numbers differ.
    for (int i = 0; i < 1000; ++i) records[static_cast<size_t>(59 * i)][kX1] = kMissing;
    aktest::VectorRecordSource source(records);
    EXPECT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    // Two reports of "cases", then the build of the model (no target: no selection stage,
    // and the report was reset for the new stage).
    EXPECT_EQ(listener.stages, (std::vector<int>{0, 0, 2}));
    // 30000 records read of which 509 skipped (positions 0, 59, ..., 29972), then 59000 stored.
    EXPECT_EQ(listener.cases, (std::vector<int>{29491, 59000, -1}));
}

// A parse error is final for the component: each build returns the same status without reading a
// record, and neither a preparation nor a variable list exists.
TEST(KNNBuildModel, AFailedDocumentComesBackFromEveryBuild) {
    auto algorithm = Make(Without(BaseParams(), "CaseIDVar"));
    const AkStatus parsed = algorithm->GetStatus();
    ASSERT_EQ(parsed.GetErrorCode(), 200009);
    aktest::VectorRecordSource source(Rows(5));
    EXPECT_EQ(algorithm->BuildModel(source, nullptr), parsed);
    EXPECT_EQ(algorithm->BuildModel(source, nullptr), parsed);
    EXPECT_EQ(source.Position(), 0);
    EXPECT_EQ(algorithm->GetDataPreparation(), nullptr);
    EXPECT_EQ(algorithm->GetVarList(), nullptr);
}

TEST(KNNBuildModel, ScoreAndExportWithoutAModelAnswer6AndTouchNothing) {
    // Before any build, and after a build that failed in the reading (one case: 200058).
    auto algorithm = Make(BaseParams());
    AkCommon_820::Record record(kWidth);
    // The outputs start with recognisable values, so a call that cleared or resized them before
    // refusing would be noticed.
    std::vector<double> values{7.0};
    std::vector<std::vector<double>> results{{1.0, 2.0}};
    std::ostringstream out;
    // The first pass meets a component that was never built. The one-case build at its end fails,
    // so the second pass meets one whose build failed.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(algorithm->Score(record, values, results).GetErrorCode(), 6);
        EXPECT_TRUE(algorithm->Score(record, values, results).IsError());
        EXPECT_EQ(algorithm->ExportModel(out, nullptr).GetErrorCode(), 6);
        EXPECT_EQ(values, std::vector<double>{7.0});
        EXPECT_EQ(results, (std::vector<std::vector<double>>{{1.0, 2.0}}));
        EXPECT_EQ(out.str(), "");
        aktest::VectorRecordSource source(Rows(1));
        algorithm->BuildModel(source, nullptr);
    }
    // Score and ExportModel leave the stored status alone.
    EXPECT_EQ(algorithm->GetStatus().GetErrorCode(), 200058);
}

TEST(KNNBuildModel, AnEmptySourceKeepsTheEarlierBuildAndTheSecondSourceIsNeverRead) {
    auto algorithm = Make(With(BaseParams(), {P("SpecifiedK", "5")}));
    aktest::VectorRecordSource training(Rows(3)), second(Rows(3)), empty;
    // Three cases lower the K of 5 to 2, so the first build succeeds with a warning that the next
    // build must clear.
    EXPECT_EQ(algorithm->BuildModel(training, &second).GetErrorCode(), 200070);
    const auto* preparation = algorithm->GetDataPreparation();
    EXPECT_EQ(algorithm->BuildModel(empty, &second).GetErrorCode(), 200001);
    // After the empty source the component holds a mixture: the preparation is still the earlier
    // build's, same object and same 3 cases, while the status and warnings belong to the latest
    // call. Data being present therefore does not mean the last build succeeded.
    EXPECT_EQ(algorithm->GetDataPreparation(), preparation);
    EXPECT_EQ(preparation->GetCaseCount(), 3);
    EXPECT_EQ(algorithm->GetStatus().GetErrorCode(), 200001);
    EXPECT_TRUE(algorithm->GetWarnings().empty());
    EXPECT_EQ(second.Position(), 0);
    EXPECT_EQ(second.PassCount(), 0);
    // A later build starts again.
    aktest::VectorRecordSource again(Rows(8));
    // Eight cases have room for a K of 5 as well as for one already lowered, so no warning arises
    // and the status is plain OK.
    EXPECT_TRUE(algorithm->BuildModel(again, nullptr).IsOK());
}

TEST(KNNBuildModel, EachComponentKeepsItsOwnWarnings) {
    // Nine features are asked for and there are four inputs, which gives warning 200068 while the
    // document is being read, before any build.
    const auto lowered = With(BaseParams(), {L("target", {"y"}), P("IsFeatureSelection", "true"), P("NSpecifiedFeatures", "9")});
    auto first = Make(lowered);
    ASSERT_EQ(first->GetStatus().GetErrorCode(), 200068);
    auto second = Make(BaseParams());  // empties the process-wide list
    EXPECT_EQ(Codes(first->GetWarnings()), std::vector<long>{200068});
    EXPECT_TRUE(second->GetWarnings().empty());
    aktest::VectorRecordSource source(Rows(5));
    EXPECT_EQ(second->BuildModel(source, nullptr).GetErrorCode(), 0);
    // Neither making nor building the second component may change the list the first one holds.
    EXPECT_EQ(Codes(first->GetWarnings()), std::vector<long>{200068});
}

TEST(KNNBuildModel, ComponentsMadeOnTwoThreadsKeepSoundWarningLists) {
    // Every construction empties the process-wide list and reads it back; the list takes a lock,
    // so two threads doing so at once never meet a half-changed vector.
    const auto lowered = With(BaseParams(), {L("target", {"y"}), P("IsFeatureSelection", "true"), P("NSpecifiedFeatures", "9")});
    const std::string document = Document(StandardFields(), lowered);
    // Each thread makes its own components and shares just the document text, which it reads and
    // does not change. Mismatches are counted instead of checked with EXPECT inside the thread.
    auto work = [&document](int& bad) {
        for (int i = 0; i < 200; ++i) {
            std::istringstream in(document);
            KNNAlgorithm algorithm(in, nullptr);
            // The status must carry the component's own warning, and the list may hold no other
            // code; one from elsewhere would mean that the lists had mixed.
            if (algorithm.GetStatus().GetErrorCode() != 200068) ++bad;
            for (const AkStatus& w : algorithm.GetWarnings())
                if (w.GetErrorCode() != 200068) ++bad;
        }
    };
    int bad1 = 0, bad2 = 0;
    // std::thread copies its arguments, so std::ref is needed for the counters to reach this
    // function.
    std::thread first(work, std::ref(bad1));
    std::thread second(work, std::ref(bad2));
    first.join();
    second.join();
    // The counters are plain ints: each has a single writer, and they are read here only after
    // both joins.
    EXPECT_EQ(bad1 + bad2, 0);
}

}  // namespace knn_build_model_test
