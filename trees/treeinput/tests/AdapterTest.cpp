/*
 * Drives the tree input adapter through its refusals, cancellations and successful runs, and
 * compares the resulting status codes. Most cases sit in a table whose entries build a fresh
 * adapter when they are run, so no state passes from one to the next. The remaining tests check
 * how cancel types turn into statuses, how encoder requests find their column, and that temporary
 * files are gone after success, failure and a cancel from a second thread. Records come from
 * in-memory sources whose values follow the model's order: target, then predictors.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AdapterFixture.h"
#include "TreeScratchDir.h"
#include "treecache/Canceler.h"
#include "treecommon/TreeStatusCodes.h"
#include "VariantRecordSource.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/TreeInputAdapterImp.h"
#include "treeinput/TreeInputStatus.h"
#include "treemeta/MapEncoder.h"

namespace adapter_test {

using AkTree_800::AkStatus;
using mdt_800::Variant;
using tiatest::Field;

namespace tree_codes = AkTree_800::TreeStatusCodes;

// Target y and one predictor of each kind the table needs.
mdt_800::ModelMetadata Model(global_800::MeasurementLevel targetLevel, bool targetString = false) {
    // The order fixes the indexes used below: x is predictor 0 and g predictor 1, and a host
    // record holds y, x, g.
    mdt_800::ModelMetadata m(Field("y", targetLevel, targetString));
    m.AddPredictor(Field("x", global_800::kContinuous));
    m.AddPredictor(Field("g", global_800::kOrdinal));
    return m;
}

// Both queries answer from one plain flag, so a test can raise the cancel between two adapter
// calls. The flag is not atomic and is meant to be set from the thread that runs the adapter.
class HostCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return fCancel; }
    bool CheckCancel() const override { return fCancel; }
    bool fCancel = false;
};

// One table entry. The call is stored rather than its result, so adapters are built and
// expectations inside the lambda run when the loop reaches the entry; what labels a failure there.
struct Row {
    const char* what;
    std::function<AkStatus()> run;
    long code;
    bool warning;
};

std::vector<std::vector<Variant>> SmallRows() {
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < 40; ++i) {
        // Values follow y, x, g. Row 3 gives y = 1, x = 1.5 + 7 = 8.5 and g = 0; the added 7 ties
        // x to the target, so that the predictor carries some signal.
        rows.push_back({Variant(static_cast<double>(i % 2)), Variant(i * 0.5 + (i % 2) * 7), Variant(static_cast<double>(i % 3))});
    }
    return rows;
}

// The type is a plain int so that the table can also pass a number such as 7, which the settings
// must refuse. The status is returned by value and outlives the local adapter.
AkStatus Settings(const mdt_800::ModelMetadata& m, int type) {
    tia::TreeInputAdapterImp a(m, static_cast<tree_800::AlgorithmType>(type), nullptr);
    return a.CreateAlgSettings();
}

// Settings from the grower of the type: OK only when they exist and are of that type.
AkStatus SettingsOfType(const mdt_800::ModelMetadata& m, int type) {
    tia::TreeInputAdapterImp a(m, static_cast<tree_800::AlgorithmType>(type), nullptr);
    const AkStatus s = a.CreateAlgSettings();
    if (!s.IsOK()) return s;
    // The rows that use this helper expect code 0, so -1 makes missing settings or settings of
    // another type fail the comparison.
    if (a.GetAlgSettings() == nullptr || a.GetAlgSettings()->GetAlgorithmType() != type) return AkStatus(-1, false);
    return s;
}

// Each entry sets up one situation and returns the status of its last call. Where a lambda needs
// checks on the way it uses EXPECT, because ASSERT returns without a value and cannot stand in a
// function that returns AkStatus.
TEST(TreeInputAdapter, StatusTable) {
    namespace codes = tia::TreeInputStatus;
    const auto targetOnly = [](bool stringContinuous) {
        // Neither variant has a predictor. The string variant breaks two rules at once, and its
        // expected code shows that the variable check comes before the predictor count.
        mdt_800::ModelMetadata m(stringContinuous ? Field("y", global_800::kContinuous, true) : Field("y", global_800::kNominal));
        return m;
    };
    // Entries that capture by reference use targetOnly, which lives until the end of the test, so
    // they stay valid for the loop below.
    const std::vector<Row> rows = {
        {"target only", [&] { return Settings(targetOnly(false), 4); }, codes::kNoPredictors, false},
        {"target only, a continuous string: variables first", [&] { return Settings(targetOnly(true), 4); },
         codes::kContinuousString, false},
        {"QUEST with an ordinal target", [] { return Settings(Model(global_800::kOrdinal), 4); }, codes::kTargetLevelMismatch, false},
        {"CHAID classification with a continuous target", [] { return Settings(Model(global_800::kContinuous), 3); },
         codes::kTargetLevelMismatch, false},
        {"C&RT regression with a nominal target", [] { return Settings(Model(global_800::kNominal), 0); },
         codes::kTargetLevelMismatch, false},
        {"algorithm type 7", [] { return Settings(Model(global_800::kNominal), 7); }, tree_codes::kSettingsRefused, false},
        {"unknown level", [] {
             mdt_800::ModelMetadata m = Model(global_800::kNominal);
             // The rest of the model is acceptable for this algorithm, as the QUEST settings entry
             // shows, so the refusal comes from the added variable alone.
             m.AddPredictor(Field("u", global_800::kUnknown));
             return Settings(m, 4);
         }, codes::kUnknownLevel, false},
        {"string weight", [] {
             mdt_800::ModelMetadata m = Model(global_800::kNominal);
             // The weight's level is continuous as in the accepted models; its string storage is
             // what gets refused.
             m.SetFreqWeight(Field("w", global_800::kContinuous, true));
             return Settings(m, 4);
         }, codes::kStringWeight, false},
        {"string ordinal without encoder", [] {
             mdt_800::ModelMetadata m = Model(global_800::kNominal);
             // An ordinal string has no order of its own that the settings could use, so without
             // an encoder it is refused here. The encoding pass tests accept the same kind of
             // column.
             m.AddPredictor(Field("o", global_800::kOrdinal, true));
             return Settings(m, 4);
         }, codes::kOrdinalStringNoEncoder, false},
        {"second CreateAlgSettings", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             // The first call has to succeed and leave settings behind; otherwise the second would
             // not be testing a repeat.
             EXPECT_TRUE(a.CreateAlgSettings().IsOK());
             EXPECT_NE(a.GetAlgSettings(), nullptr);
             return a.CreateAlgSettings();
         }, tree_codes::kAlreadyDone, false},
        {"binning a nominal variable", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             // The target can be named like a predictor. As y is nominal, the name is found and
             // the refusal concerns the level.
             return a.ApplyEncoder(tia::BinningSpec(), "y", nullptr);
         }, codes::kEncoderLevelMismatch, false},
        {"mapping a continuous variable", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             return a.ApplyEncoder(tia::MapSpec(true), "x", nullptr);
         }, codes::kEncoderLevelMismatch, false},
        {"unknown name before the level", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             // A name that matches no variable has no level to compare, so the lookup error is the
             // one expected.
             return a.ApplyEncoder(tia::BinningSpec(), "nope", nullptr);
         }, codes::kUnknownVariable, false},
        {"variable with an encoder", [] {
             mdt_800::ModelMetadata m = Model(global_800::kNominal);
             mdt_800::MapEncoder map;
             // GetPredictors hands out const variables, hence the cast. Index 1 is g, and the
             // encoding is set before the adapter is built from the model, so the adapter finds it
             // in place.
             const_cast<mdt_800::Variable&>(m.GetPredictors()[1]).SetEncoding(&map);
             tia::TreeInputAdapterImp a(m, tree_800::kQuest, nullptr);
             // A map request suits the ordinal g, so the level check cannot be the reason for the
             // refusal.
             return a.ApplyEncoder(tia::MapSpec(true), "g", nullptr);
         }, codes::kEncoderExists, false},
        {"validation without a tree", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             return a.DoTestSampleValidation(nullptr);
         }, tree_codes::kNoTree, false},
        {"cancel before CreateTreeAlgorithm reads nothing", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             EXPECT_TRUE(a.CreateAlgSettings().IsOK());
             // The cancel comes after the settings but before the source is handed over. Zero
             // records read shows that it is noticed before the first record, and it is reported
             // as a cache failure rather than as a user cancel.
             a.Cancel();
             VariantRecordSource source(SmallRows());
             const AkStatus s = a.CreateTreeAlgorithm(source, nullptr);
             EXPECT_EQ(source.GetRecordsRead(), 0u);
             return s;
         }, tree_codes::kCacheFailure, false},
        {"the host's cancel object during the pass", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             HostCancel cancel;
             // The object is registered while its flag is still false and changed afterwards, so
             // the adapter has to ask it again instead of remembering the first answer.
             a.SetQueryCancel(&cancel);
             EXPECT_TRUE(a.CreateAlgSettings().IsOK());
             // This must hold before the flag is raised, to show that merely registering a cancel
             // object stops nothing.
             EXPECT_TRUE(a.ContinueAfterCancelCheck());
             cancel.fCancel = true;
             VariantRecordSource source(SmallRows());
             const AkStatus s = a.CreateTreeAlgorithm(source, nullptr);
             // State and type are read after the run: the host's cancel stays recorded in the
             // adapter, and later checks go on refusing to continue.
             EXPECT_EQ(a.GetCancelState(), 2);
             EXPECT_EQ(a.GetCancelType(), 1001);
             EXPECT_FALSE(a.ContinueAfterCancelCheck());
             return s;
         }, tree_codes::kCacheFailure, false},
        {"a host record of another size", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             std::vector<std::vector<Variant>> rows = SmallRows();
             // Record 5 keeps y and x but loses g, so it has two values where the model needs
             // three. Five good records come before it, which puts the error inside the pass and
             // not at its start.
             rows[5].pop_back();
             VariantRecordSource source(rows);
             return a.CreateTreeAlgorithm(source, nullptr);
         }, tree_codes::kCacheFailure, false},
        {"second CreateTreeAlgorithm keeps the first tree", [] {
             tia::TreeInputAdapterImp a(Model(global_800::kNominal), tree_800::kQuest, nullptr);
             VariantRecordSource source(SmallRows());
             // CreateTreeAlgorithm is called without CreateAlgSettings before it and still has to
             // succeed.
             EXPECT_EQ(a.CreateTreeAlgorithm(source, nullptr), AkStatus());
             const tree_800::TreeAlgorithm* first = a.GetTreeAlgorithm();
             EXPECT_NE(first, nullptr);
             const AkStatus s = a.CreateTreeAlgorithm(source, nullptr);
             // The same address shows that the second call neither replaced nor dropped the tree.
             // This is the one entry whose status is a warning, as the earlier result stays
             // usable.
             EXPECT_EQ(a.GetTreeAlgorithm(), first);
             return s;
         }, tree_codes::kAlreadyDone, true},
        {"C&RT regression settings", [] { return SettingsOfType(Model(global_800::kContinuous), 0); }, 0, false},
        {"C&RT classification settings", [] { return SettingsOfType(Model(global_800::kNominal), 1); }, 0, false},
        {"CHAID regression settings", [] { return SettingsOfType(Model(global_800::kContinuous), 2); }, 0, false},
        {"CHAID classification settings", [] { return SettingsOfType(Model(global_800::kNominal), 3); }, 0, false},
        {"QUEST settings", [] { return SettingsOfType(Model(global_800::kNominal), 4); }, 0, false},
    };
    for (const Row& row : rows) {
        const AkStatus s = row.run();
        // The code alone would not tell a warning from an error, so both are compared, with the
        // entry's label in the message.
        EXPECT_EQ(s.GetErrorCode(), row.code) << row.what;
        EXPECT_EQ(s.IsWarning(), row.warning) << row.what;
    }
}

// The mapping explains the codes in the other tests: a cancel recorded as kFailure surfaces as
// kCacheFailure, and one recorded as kTempFile as kTempFileFailure. With no cancel the result
// equals a default status.
TEST(TreeInputAdapter, ErrorStatusOfCancelTypes) {
    namespace codes = AkTree_800::TreeStatusCodes;
    using skg_800::Canceler;
    EXPECT_EQ(AkTree_800::GetErrorStatus(Canceler::kUser), AkStatus(codes::kCancelled, false));
    EXPECT_EQ(AkTree_800::GetErrorStatus(Canceler::kFailure), AkStatus(codes::kCacheFailure, false));
    EXPECT_EQ(AkTree_800::GetErrorStatus(Canceler::kTempFile), AkStatus(codes::kTempFileFailure, false));
    EXPECT_EQ(AkTree_800::GetErrorStatus(Canceler::kNone), AkStatus());
}

// Columns are numbered target, predictors, frequency weight, case weight: y 0, x 1, g 2, f 3, cw
// 4. The request for "cw" must therefore appear at 4, and its neighbour f at 3 must stay without
// one.
TEST(TreeInputAdapter, RequestsReachTheirColumns) {
    mdt_800::ModelMetadata m = Model(global_800::kNominal);
    m.SetFreqWeight(Field("f", global_800::kContinuous));
    m.SetCaseWeight(Field("cw", global_800::kContinuous));
    tia::TreeInputAdapterImp a(m, tree_800::kQuest, nullptr);
    tia::BinningSpec spec(4, 1);
    ASSERT_TRUE(a.ApplyEncoder(spec, "cw", nullptr).IsOK());
    // Plain copies of a BinningSpec share one body, so a request that merely copied the handle
    // would report 7 below instead of 4.
    spec.SetNumIntervals(7);  // the request holds its own copy
    EXPECT_EQ(a.GetEncoderSpec(4).GetType(), tia::EncoderSpec::kBinning);
    EXPECT_EQ(a.GetEncoderSpec(4).GetBinningSpec()->GetNumIntervals(), 4);
    EXPECT_EQ(a.GetEncoderSpec(3).GetType(), tia::EncoderSpec::kNone);
    EXPECT_EQ(a.GetVersion().GetBuild(), 411);
    // Without a temporary directory of the host's, the system's is used.
    EXPECT_EQ(std::string(a.GetEnvironment()->GetTempDirectory()), std::filesystem::temp_directory_path().string());
}

// A host source that, at a given record, waits until another thread has cancelled the adapter.
class PausingSource : public VariantRecordSource {
public:
    PausingSource(std::vector<std::vector<Variant>> rows, std::size_t at) : VariantRecordSource(std::move(rows)), fAt(at) {}
    // Runs on the reading thread. It signals fReached, then spins until fResume is set, so the
    // cancel is certain to fall at this point of the pass and not before or after it.
    int HasMore() const override {
        // Counting starts at 1, so a source built with 0 never pauses.
        if (++fCalls == fAt) {
            fReached.store(true);
            while (!fResume.load()) std::this_thread::yield();
        }
        return VariantRecordSource::HasMore();
    }
    // These two flags are the handshake between the threads and must be atomic; this one is
    // mutable because HasMore is const.
    mutable std::atomic<bool> fReached{false};
    std::atomic<bool> fResume{false};

private:
    std::size_t fAt;
    // Only the reading thread touches the counter, so it needs no atomic.
    mutable std::size_t fCalls = 0;
};

// Each road gets its own scratch folder and adapter. After a failure the folder must be empty
// while the adapter still exists; after success the files may stay until the adapter is destroyed.
TEST(TreeInputAdapter, TemporaryFolderIsEmptyOnEveryRoad) {
    std::vector<std::vector<Variant>> rows;
    // Row 7 is y = 1, x = 1.75, g = 2. A thousand rows leave room to stop well before the end.
    for (int i = 0; i < 1000; ++i) rows.push_back({Variant(static_cast<double>(i % 2)), Variant(i * 0.25), Variant(static_cast<double>(i % 5))});
    struct Road {
        const char* what;
        bool failOpen, failWrite, cancel;
        long code;
    };
    const std::vector<Road> roads = {
        {"a tree and then destruction", false, false, false, 0},
        {"a cancel from another thread mid-pass", false, false, true, tree_codes::kCacheFailure},
        {"a short write", false, true, false, tree_codes::kCacheFailure},
        {"a main file that fails to open", true, false, false, tree_codes::kTempFileFailure},
    };
    for (const Road& road : roads) {
        // Declared first and so destroyed last, after the environment and the storage prototype
        // that the adapter was given.
        TreeScratchDir dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.Path().c_str());
        tiatest::FailingStorage storage(road.failOpen, road.failWrite);
        // The other two roads keep the environment's own storage; FailingStorage writes no files,
        // so with it an empty folder would prove little about a successful run.
        if (road.failOpen || road.failWrite) env.SetStoragePrototype(&storage);
        auto adapter = std::make_unique<tia::TreeInputAdapterImp>(Model(global_800::kNominal), tree_800::kQuest, &env);
        // On the cancel road the 500th HasMore call waits; 0 turns the pause off.
        PausingSource source(rows, road.cancel ? 500 : 0);
        std::thread canceller;
        if (road.cancel) {
            canceller = std::thread([&] {
                while (!source.fReached.load()) std::this_thread::yield();
                // The reader is parked inside HasMore at this moment. Resuming it only after
                // Cancel returns guarantees that it meets the cancel on its way on.
                adapter->Cancel();
                source.fResume.store(true);
            });
        }
        const AkStatus s = adapter->CreateTreeAlgorithm(source, nullptr);
        // The thread uses adapter and source by reference, so it must end before the adapter is
        // reset and the source leaves scope. On the other roads no thread was started and joinable
        // is false.
        if (canceller.joinable()) canceller.join();
        EXPECT_EQ(s.GetErrorCode(), road.code) << road.what;
        if (road.code != 0) {
            EXPECT_TRUE(tiatest::Entries(dir.Path()).empty()) << road.what;
            // The bound of 502 leaves a small margin around the pause at 500. For the failing
            // storages, fewer than 1000 records show that the pass broke off early.
            EXPECT_LT(source.GetRecordsRead(), road.cancel ? 502u : 1000u) << road.what;
        }
        adapter.reset();
        EXPECT_TRUE(tiatest::Entries(dir.Path()).empty()) << road.what;
    }
}

}  // namespace adapter_test
