// Record preparation: where the encoded records are kept (memory below the in-memory limit,
// else a temporary file), that both roads hold the same records, which records are left out,
// the encoding of scoring inputs, and the temporary file's safety: made exclusively, never
// written through a planted file or link, removed on a failed write and on destruction.

#include "neuralfit/common/NNStatus.h"
#include "neuralfit/records/NNDataPreparator.h"
#include "neuralfit/records/RecordBufferIter.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/variables/NNLinearEncoder.h"
#include "neuralfit/variables/NNVarList.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkTempFileNameMaker.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace nn_data_preparator_test {

using namespace AkNeural_820;
using AkCommon_820::AkMV;
using AkCommon_820::Record;
using V = INNVariable;
namespace fs = std::filesystem;

// Fields: x (continuous input), c (3 categories, input), id (unused), y (continuous target),
// k (2 categories, target). Units: x, c0 c1 c2 | y, k0 k1.
constexpr int kWidth = 7;

// The order of the calls fixes the positions used elsewhere: x 0, c 1, id 2, y 3, k 4. The used
// fields take 1 + 3 + 1 + 2 = 7 units, which is kWidth; id takes none.
NNVarList MakeList() {
    NNVarList list;
    list.AddContVar("x", "", 0, 10, 5, 4, V::InputRole, V::RealStorage, 0);
    list.AddCatVar("c", "", std::vector<double>{1, 2, 3}, V::InputRole, V::IntegerStorage);
    list.AddContVar("id", "", 0, 1e6, 0, 1, V::UnusedRole, V::RealStorage, 0);
    list.AddContVar("y", "", -1, 1, 0, 0.25, V::OutputRole, V::RealStorage, 0);
    list.AddCatVar("k", "", std::vector<double>{0, 1}, V::OutputRole, V::IntegerStorage);
    return list;
}

// Categorical fields carry the index of the category and not its value, so c runs from 0 to 2
// although its categories are 1, 2 and 3. Row(5) is 0.05, 2, 1005, sin(0.5), 1. From i = 1001 on x
// lies above the declared maximum of 10, and the tests still expect such records to be kept.
std::vector<double> Row(int i) {
    return {0.01 * i, static_cast<double>(i % 3), 1000.0 + i, std::sin(0.1 * i), static_cast<double>(i % 2)};
}

// A different starting number gives the test records other contents than the training records.
aktest::VectorRecordSource Rows(int n, int from = 0) {
    aktest::VectorRecordSource source;
    for (int i = from; i < from + n; ++i) source.Add(Row(i));
    return source;
}

MLPSettings MakeSettings(const NNVarList& list, int train, int test, long inMemory) {
    MLPSettings settings(list, train);
    settings.SetNTrainRecords(train);
    settings.SetNTestRecords(test);
    settings.SetMaxRecordsInMemory(inMemory);
    settings.SetStandInputs(AkNNCommon_820::StandRange);
    return settings;
}

// The encoded records a prepared source holds, in order.
std::vector<std::vector<double>> Contents(AkCommon_820::MultiPassRecordIter* source) {
    // A null iterator, which is what a failed preparation leaves, yields no rows. The source is
    // rewound before reading, since it may stand anywhere, and again afterwards so that the caller
    // finds it at the start. The values are copied out, and the iterator stays with its owner.
    std::vector<std::vector<double>> rows;
    if (source == nullptr) return rows;
    source->NewPass();
    while (source->HasMore()) {
        const Record* r = source->Next();
        // HasMore can promise a record that Next then does not deliver, for example when reading
        // fails, so the pointer is tested as well.
        if (r == nullptr) break;
        rows.emplace_back(r->GetAll(), r->GetAll() + r->Size());
    }
    source->NewPass();
    return rows;
}

// The encoding of a source row, from the preparator's own encoders.
std::vector<double> Expected(const NNDataPreparator& preparator, const std::vector<double>& row) {
    // Taking the encoders from the preparator means that the tests check where each value lands,
    // not the scaling formula itself. The row must be valid, because its categories are used as
    // offsets without a check. For Row(5) the offsets are 1 + 2 = 3 and 5 + 1 = 6, giving x, 0, 0,
    // 1, y, 0, 1; the id in row[2] is skipped.
    const NNVarList& list = preparator.GetVarList();
    const auto* x = static_cast<const NNLinearEncoder*>(list.GetEncoderAt(0));
    const auto* y = static_cast<const NNLinearEncoder*>(list.GetEncoderAt(3));
    std::vector<double> units(kWidth, 0.0);
    units[0] = x->Normalize(row[0]);
    units[1 + static_cast<int>(row[1])] = 1.0;
    units[4] = y->Normalize(row[3]);
    units[5 + static_cast<int>(row[4])] = 1.0;
    return units;
}

// The type of the iterator tells the two roads apart. A null iterator also gives false, so false
// alone does not prove that a file was made.
bool InMemory(AkCommon_820::MultiPassRecordIter* source) { return dynamic_cast<RecordBufferIter*>(source) != nullptr; }

// A host's name maker that hands out one fixed name.
class FixedNameMaker : public AkCommon_820::AkTempFileNameMaker {
public:
    explicit FixedNameMaker(std::string name) : fName(std::move(name)) {}
    // Each call returns the same name, so a preparator that needs two files would collide with
    // itself. The tests that use this class therefore ask for no test records.
    std::string MakeTempFileName() override { return fName; }

private:
    std::string fName;
};

// A fresh folder for the record files of one test, removed with what is left in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "nnprep-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and it creates the
        // folder under the resulting unique name.
        fPath = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(fPath); }
    const std::string& Path() const { return fPath; }
    // Links count as entries too, and subfolders are not searched.
    int FileCount() const { return static_cast<int>(std::distance(fs::directory_iterator(fPath), fs::directory_iterator())); }

private:
    std::string fPath;
};

TEST(NNDataPreparator, TrainingAndTestRecordsGoToMemoryOrAFileByTheLimit) {
    struct Case {
        int train, test;
        long inMemory;
        bool trainInMemory, testInMemory;
    };
    // Records go to memory only while their number stays strictly below the limit, and training
    // records held in memory use up part of it for the test records. 900 + 99 = 999 fits, but 900
    // + 100 = 1000 does not, so the test set goes to a file. 1000 training records go to a file
    // and use none of the limit, which leaves room for 999 test records but not for 1000.
    for (const Case& c : {Case{900, 99, 1000, true, true}, Case{900, 100, 1000, true, false},
                          Case{1000, 999, 1000, false, true}, Case{1000, 1000, 1000, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "N " << c.train << " T " << c.test);
        const NNVarList list = MakeList();
        const MLPSettings settings = MakeSettings(list, c.train, c.test, c.inMemory);
        aktest::VectorRecordSource training = Rows(c.train);
        aktest::VectorRecordSource test = Rows(c.test, 5000);
        NNDataPreparator preparator(list, settings, training, &test);
        EXPECT_TRUE(preparator.PrepareData(settings).IsOK());
        EXPECT_EQ(InMemory(preparator.GetTrainingIterator()), c.trainInMemory);
        EXPECT_EQ(InMemory(preparator.GetTestIterator()), c.testInMemory);
        EXPECT_EQ(preparator.GetTrainingTaken(), c.train);
        EXPECT_EQ(preparator.GetTestTaken(), c.test);
        // Later training passes would start in the wrong place if preparation left the source at
        // its end.
        EXPECT_EQ(training.PassCount(), 1) << "the source is rewound after preparation";
    }
}

TEST(NNDataPreparator, MemoryAndFileRoadsHoldTheSameRecords) {
    const NNVarList list = MakeList();
    std::vector<std::vector<double>> roads[2];
    for (int road = 0; road < 2; ++road) {
        // 500 source records, 600 asked for: a buffer of 600 holding 500, or a file of 500.
        const MLPSettings settings = MakeSettings(list, 600, 0, road == 0 ? 1000 : 10);
        aktest::VectorRecordSource training = Rows(500);
        NNDataPreparator preparator(list, settings, training, nullptr);
        ASSERT_TRUE(preparator.PrepareData(settings).IsOK());
        // The number asked for decides the road, not the number found: 600 is below 1000 but not
        // below 10.
        EXPECT_EQ(InMemory(preparator.GetTrainingIterator()), road == 0);
        EXPECT_EQ(preparator.GetTrainingTaken(), 500);
        roads[road] = Contents(preparator.GetTrainingIterator());
        ASSERT_EQ(roads[road].size(), 500u);
        // Every 97th record is compared with its own encoding, and the two roads are compared in
        // full after the loop. Exact equality is meant, because the file has to give back the same
        // doubles.
        for (int i = 0; i < 500; i += 97) EXPECT_EQ(roads[road][static_cast<std::size_t>(i)], Expected(preparator, Row(i)));
    }
    EXPECT_EQ(roads[0], roads[1]);

    // 2000 source records, 1500 asked for, limit 1000: only the first 1500 are written.
    const MLPSettings settings = MakeSettings(list, 1500, 0, 1000);
    aktest::VectorRecordSource training = Rows(2000);
    NNDataPreparator preparator(list, settings, training, nullptr);
    ASSERT_TRUE(preparator.PrepareData(settings).IsOK());
    const auto file = Contents(preparator.GetTrainingIterator());
    ASSERT_EQ(file.size(), 1500u);
    // Index 1499 is the last of the first 1500 source rows, which shows that reading stops at the
    // number asked for and does not pick later rows.
    EXPECT_EQ(file.back(), Expected(preparator, Row(1499)));
}

TEST(NNDataPreparator, ABadRecordIsLeftOutAndTheRecordsAfterItAreKept) {
    const double missing = AkMV::Missing();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> bad;
    };
    // Valid indices are 0 to 2 for c and 0 to 1 for k. The value -0.5 matters because conversion
    // to int cuts it to 0, a valid index, so the sign has to be tested before the conversion. The
    // short record has four of the five fields.
    for (const Case& c : {Case{"category 3 of 3", {1, 3, 0, 0, 0}}, Case{"negative category", {1, -0.5, 0, 0, 0}},
                          Case{"missing category", {1, missing, 0, 0, 0}}, Case{"NaN category", {1, std::nan(""), 0, 0, 0}},
                          Case{"target category 2 of 2", {1, 0, 0, 0, 2}}, Case{"short record", {1, 0, 0, 0}},
                          Case{"missing continuous input", {missing, 0, 0, 0, 0}},
                          Case{"infinite continuous target", {1, 0, 0, inf, 0}}}) {
        SCOPED_TRACE(c.what);
        // With 10 records asked for, the limit 1000 selects memory and the limit 2 selects the
        // file.
        for (long inMemory : {1000L, 2L}) {
            const NNVarList list = MakeList();
            const MLPSettings settings = MakeSettings(list, 10, 0, inMemory);
            aktest::VectorRecordSource training;
            training.Add(Row(1));
            training.Add(c.bad);
            training.Add(Row(2));
            NNDataPreparator preparator(list, settings, training, nullptr);
            const AkCommon_820::AkStatus status = preparator.PrepareData(settings);
            // A record left out is a warning as long as others remain, and the same code stands
            // for each of these causes, the continuous and the short ones included.
            EXPECT_TRUE(status.IsWarning());
            EXPECT_EQ(status.GetErrorCode(), NNStatus::kBadCategoryIndex);
            const auto kept = Contents(preparator.GetTrainingIterator());
            ASSERT_EQ(kept.size(), 2u);
            // The second stored record is the row after the bad one, so the bad record leaves
            // neither a gap nor partly written units behind.
            EXPECT_EQ(kept[1], Expected(preparator, Row(2)));
            for (const auto& units : kept)
                for (double u : units) EXPECT_TRUE(std::isfinite(u) && !AkMV::IsMissing(u));
        }
    }
}

TEST(NNDataPreparator, SetsWithoutAStoredRecordAreErrors) {
    for (long inMemory : {1000L, 2L}) {
        SCOPED_TRACE(inMemory);
        const NNVarList list = MakeList();
        const MLPSettings settings = MakeSettings(list, 10, 5, inMemory);
        aktest::VectorRecordSource training;
        // Category 7 of 3 is the only training record, so nothing is left to store and the warning
        // for a bad record becomes an error.
        training.Add({1, 7, 0, 0, 0});
        aktest::VectorRecordSource test = Rows(5);
        NNDataPreparator preparator(list, settings, training, &test);
        const AkCommon_820::AkStatus status = preparator.PrepareData(settings);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), NNStatus::kNoRecordEncoded);
        EXPECT_EQ(preparator.GetTrainingIterator(), nullptr);
        EXPECT_EQ(preparator.GetTestIterator(), nullptr) << "an error skips the test records";
        EXPECT_EQ(test.Position(), 0);
    }
    const NNVarList list = MakeList();
    const MLPSettings settings = MakeSettings(list, 10, 0, 1000);
    aktest::VectorRecordSource training = Rows(3);
    aktest::VectorRecordSource empty;
    NNDataPreparator preparator(list, settings, training, nullptr);
    // Both results start with values that cannot be right, a foreign iterator and -1, to show that
    // a failing call resets them.
    AkCommon_820::MultiPassRecordIter* iterator = &training;
    int taken = -1;
    const AkCommon_820::AkStatus status = preparator.ProcessSource(empty, 10, iterator, taken);
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kNoRecordEncoded);
    EXPECT_EQ(iterator, nullptr);
    EXPECT_EQ(taken, 0);
}

TEST(NNDataPreparator, ProcessInputsStopsAtAMissingValueAndGoesOnAfterABadCategory) {
    const NNVarList list = MakeList();
    const MLPSettings settings = MakeSettings(list, 10, 0, 1000);
    aktest::VectorRecordSource training = Rows(3);
    NNDataPreparator preparator(list, settings, training, nullptr);
    const auto* x = static_cast<const NNLinearEncoder*>(preparator.GetVarList().GetEncoderAt(0));
    // Scoring records hold the input fields alone, x and c without id or targets, and the output
    // has their four units.
    Record out(4);

    Record missingSecond(2);
    missingSecond[0] = 4.0;
    missingSecond[1] = AkMV::Missing();
    AkCommon_820::AkStatus status = preparator.ProcessInputs(missingSecond, out);
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kMissingInputValue);
    EXPECT_TRUE(status.IsError());
    // The fields are encoded in order, so x is already written when the missing category ends the
    // call. After an error the output holds a partial record.
    EXPECT_EQ(out[0], x->Normalize(4.0));
    EXPECT_EQ(out[1] + out[2] + out[3], 0.0);

    Record badCategory(2);
    badCategory[0] = 3.0;
    badCategory[1] = 3.0;
    status = preparator.ProcessInputs(badCategory, out);
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kBadCategoryIndex);
    // During preparation the same code is a warning and the record is dropped; for a single
    // scoring record it is an error.
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(out[0], x->Normalize(3.0));

    Record good(2);
    good[0] = 2.0;
    good[1] = 2.0;
    EXPECT_TRUE(preparator.ProcessInputs(good, out).IsOK());
    // Category 2 sets the unit at 1 + 2 = 3.
    EXPECT_EQ(out[3], 1.0);
    EXPECT_TRUE(preparator.GetStatus().IsOK()) << "scoring leaves the preparator's status alone";
}

TEST(NNDataPreparator, ANameMakersExistingFileOrLinkIsRefusedAndLeftUntouched) {
    ScratchFolder folder;
    const std::string planted = folder.Path() + "/planted";
    const std::string victim = folder.Path() + "/victim";
    const std::string link = folder.Path() + "/link";
    { std::ofstream(planted) << "host data"; }
    { std::ofstream(victim) << "do not touch"; }
    fs::create_symlink(victim, link);
    const std::string dangling = folder.Path() + "/dangling";
    // A check that follows links would report that this name is free, and an ordinary open for
    // writing would then create the file the link points to. Exclusive creation refuses the name
    // because the link itself exists.
    fs::create_symlink(folder.Path() + "/nowhere", dangling);
    for (const std::string& name : {planted, link, dangling, std::string()}) {
        SCOPED_TRACE(name);
        const NNVarList list = MakeList();
        MLPSettings settings = MakeSettings(list, 20, 0, 5);
        FixedNameMaker maker(name);
        settings.SetTempFileNameMaker(&maker);
        aktest::VectorRecordSource training = Rows(20);
        {
            // The inner scope runs the destructor before the files are checked, so cleaning up
            // after a refused name must not delete an entry that the preparator did not create.
            NNDataPreparator preparator(list, settings, training, nullptr);
            const AkCommon_820::AkStatus status = preparator.PrepareData(settings);
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(status.GetErrorCode(), NNStatus::kTempFileFailed);
            EXPECT_EQ(preparator.GetTrainingIterator(), nullptr);
        }
        EXPECT_FALSE(fs::exists(folder.Path() + "/nowhere"));
    }
    std::ifstream a(planted), b(victim);
    std::string textA, textB;
    std::getline(a, textA);
    std::getline(b, textB);
    EXPECT_EQ(textA, "host data");
    EXPECT_EQ(textB, "do not touch");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(NNDataPreparator, NoRecordFileSurvivesThePreparator) {
    ScratchFolder folder;
    const NNVarList list = MakeList();
    {
        // Thirty records are not below the limit of 10 for either set, so both go to files.
        MLPSettings settings = MakeSettings(list, 30, 30, 10);
        settings.SetTempFileDir(folder.Path());
        aktest::VectorRecordSource training = Rows(30);
        aktest::VectorRecordSource test = Rows(30, 100);
        NNDataPreparator preparator(list, settings, training, &test);
        ASSERT_TRUE(preparator.PrepareData(settings).IsOK());
        EXPECT_EQ(folder.FileCount(), 2) << "training and test files in the settings' folder";
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        AkCommon_820::MultiPassRecordIter* more = nullptr;
        int taken = 0;
        // Ten records asked for are not below the limit of 10, so the four found go to a third
        // file. The iterator belongs to the caller, who has to delete it; the preparator removes
        // just its own two files.
        aktest::VectorRecordSource later = Rows(4, 300);
        ASSERT_TRUE(preparator.ProcessSource(later, 10, more, taken).IsOK());
        EXPECT_EQ(taken, 4);
        EXPECT_EQ(folder.FileCount(), 3);
        delete more;
        EXPECT_EQ(folder.FileCount(), 2) << "the receiver's iterator removes its file";
    }
    EXPECT_EQ(folder.FileCount(), 0);
    {
        const std::string name = folder.Path() + "/made-by-host";
        MLPSettings settings = MakeSettings(list, 30, 0, 10);
        FixedNameMaker maker(name);
        settings.SetTempFileNameMaker(&maker);
        aktest::VectorRecordSource training = Rows(30);
        NNDataPreparator preparator(list, settings, training, nullptr);
        ASSERT_TRUE(preparator.PrepareData(settings).IsOK());
        // The file stays under the host's name as long as the preparator lives and is removed with
        // it.
        EXPECT_TRUE(fs::exists(name));
    }
    EXPECT_EQ(folder.FileCount(), 0);
}

TEST(NNDataPreparator, AFailingWriteIsAnErrorAndRemovesTheFile) {
    ScratchFolder folder;
    const NNVarList list = MakeList();
    MLPSettings settings = MakeSettings(list, 2000, 0, 10);
    settings.SetTempFileDir(folder.Path());
    aktest::VectorRecordSource training = Rows(2000);
    NNDataPreparator preparator(list, settings, training, nullptr);
    // A file-size limit far below the 2000 records of 56 bytes; the signal it raises is
    // ignored so that the write fails instead.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process, so it has to be ignored before the limit is
    // lowered.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone allows it to be raised again without privileges. The records
    // need 2000 x 56 = 112000 bytes, and 8192 bytes hold 146 whole ones, so the failure comes
    // after some have been written.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const AkCommon_820::AkStatus status = preparator.PrepareData(settings);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit applies to the whole process, so it is lifted before the first check can print
    // anything, and the signal handling is put back after that.
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kTempFileFailed);
    EXPECT_EQ(preparator.GetTrainingIterator(), nullptr);
    // Records written before the failure do not count, and the file is gone while the preparator
    // still exists.
    EXPECT_EQ(preparator.GetTrainingTaken(), 0);
    EXPECT_EQ(folder.FileCount(), 0);
}

}  // namespace nn_data_preparator_test
