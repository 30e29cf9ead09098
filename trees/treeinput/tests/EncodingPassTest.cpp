/*
 * Runs the adapter's encoding pass over a fixture file and small hand-made sources, then compares
 * the cache file, the encoders and the training iterator with values computed here. During the
 * pass strings get provisional codes in order of first appearance, which the cache stores; the
 * final encoders then translate the cached values as the iterator reads them. Where no column
 * needs a pass, the iterator reads the host's records directly. The tests also follow the
 * temporary files, which must go with the adapter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TempFileStorage.h"
#include "treeinput/SortedMapEncoder.h"
#include "treeinput/TreeInputAdapterImp.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/EncodingSet.h"

namespace encoding_pass_test {

using mdt_800::Variant;
using tiatest::Field;

const double kMissing = systemMissingValue();
const std::string kData = std::string(AK_SOURCE_TESTS_DIR) + "/data/";

// y (nominal string target), o (ordinal string), s (nominal string), x (continuous), w (frequency
// weight): the encoding fixture's columns in the model's order.
mdt_800::ModelMetadata FixtureMetadata() {
    // The target is column 0, so predictor i is column i + 1: x is predictor 2 but column 3, and
    // the weight w comes last as column 4. The tests below use both numberings.
    mdt_800::ModelMetadata m(Field("y", global_800::kNominal, true));
    m.AddPredictor(Field("o", global_800::kOrdinal, true));
    m.AddPredictor(Field("s", global_800::kNominal, true));
    m.AddPredictor(Field("x", global_800::kContinuous));
    m.SetFreqWeight(Field("w", global_800::kContinuous));
    return m;
}

std::vector<std::vector<Variant>> FixtureRows() {
    // The flags mark y, o and s as text; the order is that of the file, which is also the model's.
    return tiatest::ReadRecords(kData + "encoding_chaid.csv", {true, true, true, false, false}, {0, 1, 2, 3, 4});
}

// Declares the number 99 as a missing value, in addition to cells that are empty.
mdt_800::MissingValues NinetyNine() {
    mdt_800::DiscreteValues values;
    values.AddItem(mdt_800::EncodingItem(Variant(99.0), false));
    mdt_800::MissingValues missing;
    EXPECT_TRUE(missing.AddEncodingSet(values).IsOK());
    return missing;
}

std::vector<double> RCuts() {
    // The file starts with a tag and the number of cuts, followed by the cuts themselves.
    std::ifstream in(kData + "encoding_chaid_cuts_r.txt");
    std::string tag;
    std::size_t n = 0;
    in >> tag >> n;
    std::vector<double> cuts(n);
    for (double& c : cuts) in >> c;
    return cuts;
}

std::vector<std::vector<double>> ReadDoubles(const std::string& name, std::size_t columns) {
    std::ifstream in(name, std::ios::binary);
    std::vector<std::vector<double>> rows;
    std::vector<double> row(columns);
    // Reads raw doubles in the machine's own format. An incomplete record at the end fails the
    // read and is dropped silently, so callers check the file size or the row count as well.
    while (in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(columns * sizeof(double)))) {
        rows.push_back(row);
    }
    return rows;
}

// Codes in order of first appearance, as the growing map gives them.
struct FirstSeen {
    std::map<std::string, double> codes;
    // The size is taken before the insertion, so the first string gets 0. A known string is not
    // inserted again and keeps its code: c, a, b, a give 0, 1, 2, 1.
    double operator()(const std::string& v) { return codes.emplace(v, static_cast<double>(codes.size())).first->second; }
};

// Members are built in this order and destroyed in reverse, so the folder and the environment
// outlive the adapter that uses them.
struct Pass {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    std::unique_ptr<tia::TreeInputAdapterImp> adapter;
    VariantRecordSource source{FixtureRows()};
    // The encoder request has to be made here, before a test starts the pass. Without binX, x gets
    // no explicit request and 99 is an ordinary value.
    explicit Pass(tree_800::AlgorithmType type, bool binX) {
        env.SetCPTempDirectory(dir.Path().c_str());
        adapter = std::make_unique<tia::TreeInputAdapterImp>(FixtureMetadata(), type, &env);
        if (binX) {
            const mdt_800::MissingValues missing = NinetyNine();
            EXPECT_TRUE(adapter->ApplyEncoder(tia::BinningSpec(), "x", &missing).IsOK());
        }
    }
};

// Follows one run from the host records through the cache and the encoders to the iterator, and
// ends with the removal of the files.
TEST(EncodingPass, OnePassUnderChaidWritesTheCacheAndFinalEncoders) {
    Pass p(tree_800::kChaidClassification, true);
    p.adapter->RunEncodingPass(p.source);
    // A single pass over the host has to serve the cache, the binning and the maps together.
    ASSERT_EQ(p.source.GetPasses(), 1);
    const std::vector<std::vector<Variant>>& rows = p.source.Rows();
    ASSERT_EQ(rows.size(), 1000u);

    // The cache: 5 native doubles a record, no header, codes of first appearance for the maps,
    // the system-missing value for 99 and empty cells of x.
    const std::string cache = p.adapter->GetCacheFileName();
    // The exact size of 40,000 bytes, with doubles of 8 bytes, leaves no room for a header.
    ASSERT_EQ(std::filesystem::file_size(cache), 1000u * 5 * sizeof(double));
    EXPECT_EQ(std::filesystem::path(cache).parent_path().string(), p.adapter->GetTempFolder());
    EXPECT_EQ(std::filesystem::path(cache).extension(), ".tns");
    const std::vector<std::vector<double>> cached = ReadDoubles(cache, 5);
    // One coder per string column, since each column counts its codes from 0 independently.
    FirstSeen y, o, s;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double x = static_cast<double>(rows[r][3]);
        // An empty cell is recognised by the Variant's type, a declared missing value by its
        // number; the cache must not distinguish the two.
        const bool xMissing = rows[r][3].GetType() == Variant::kNone || x == 99.0;
        const std::vector<double> expected = {y(rows[r][0]), o(rows[r][1]), s(rows[r][2]), xMissing ? kMissing : x,
                                              static_cast<double>(rows[r][4])};
        ASSERT_EQ(cached[r], expected) << "record " << r;
    }
    // The columns with a state other than 0 are 1 and 3, the ordinal o and the binned x.
    EXPECT_EQ(p.adapter->GetColumnStates(), (std::vector<char>{0, 3, 0, 1, 0}));

    // The bin encoder's cut points are R's weighted deciles but the last.
    const auto* bins = dynamic_cast<const mdt_800::BinEncoder*>(p.adapter->GetMetadata().GetPredictors()[2].GetEncoding());
    ASSERT_NE(bins, nullptr);
    std::vector<double> cuts = RCuts();
    // Values above the last remaining cut fall into the last bin, so its upper end is not needed
    // as a cut point.
    cuts.pop_back();
    std::vector<double> got;
    for (const Variant& v : bins->GetEncoding().GetCutPoints()) got.push_back(static_cast<double>(v));
    EXPECT_EQ(got, cuts);
    const auto* sorted = dynamic_cast<const tia::SortedMapEncoder*>(p.adapter->GetMetadata().GetPredictors()[0].GetEncoding());
    ASSERT_NE(sorted, nullptr);
    // The final codes follow the sorted strings. The first record holds "c", which the cache
    // stores as 0, and the final encoder gives it 2.
    EXPECT_EQ(sorted->Encode(Variant("a")), 0);
    EXPECT_EQ(sorted->Encode(Variant("c")), 2);

    // The cache iterator: c, a, b as 2, 0, 1; 99 and empty cells -1; x as its bin.
    tia::TiaIterator* it = p.adapter->GetTrainingIterator();
    ASSERT_NE(dynamic_cast<tia::TiaCacheIterator*>(it), nullptr);
    // HasMore returns 0 as long as another record can be read.
    for (std::size_t r = 0; it->HasMore() == 0; ++r) {
        const AkTree_800::TRecord<double>* rec = it->Next();
        if (r < 3) {
            EXPECT_EQ((*rec)[1], (std::vector<double>{2, 0, 1})[r]);
        }
        const double x = static_cast<double>(rows[r][3]);
        double bin = 0;
        // The bin is the number of cuts below x, so a value equal to a cut stays in the lower bin:
        // with cuts 10 and 20, x = 20 gives bin 1.
        for (double c : cuts) bin += x > c ? 1 : 0;
        const bool xMissing = rows[r][3].GetType() == Variant::kNone || x == 99.0;
        ASSERT_EQ((*rec)[3], xMissing ? -1.0 : bin) << "record " << r;
    }
    // Only the cache is left in the adapter's folder; it goes with the adapter, then the folder.
    EXPECT_EQ(tiatest::Entries(p.dir.Path()).size(), 2u);
    p.adapter.reset();
    EXPECT_TRUE(tiatest::Entries(p.dir.Path()).empty());
}

// Calls the preparing steps one by one instead of RunEncodingPass, in order to reach the files
// before they are used up. The encoders and the training records must be in place before the files
// are filled.
TEST(EncodingPass, BinningViewsCarryValueAndWeight) {
    Pass p(tree_800::kChaidClassification, true);
    p.adapter->ApplyDefaultEncoders();
    ASSERT_TRUE(p.adapter->CreateDefaultEncoders());
    p.adapter->SetTrainingRecords(p.source);
    std::vector<TempFileStorage*> files;
    ASSERT_TRUE(p.adapter->PopulateCacheFiles(files).IsOK());
    // Entry 0 is the cache and entry i + 1 belongs to column i. Of the five columns just x, column
    // 3, is binned, so entry 4 is the one view and the others stay null.
    ASSERT_EQ(files.size(), 6u);
    for (std::size_t i : {1u, 2u, 3u, 5u}) EXPECT_EQ(files[i], nullptr) << i;
    ASSERT_NE(files[4], nullptr);
    EXPECT_EQ(std::filesystem::file_size(files[0]->GetFileName()), 1000u * 40);
    const std::vector<std::vector<double>> view = ReadDoubles(files[4]->GetFileName(), 2);
    ASSERT_EQ(view.size(), 1000u);
    const std::vector<std::vector<double>> cached = ReadDoubles(files[0]->GetFileName(), 5);
    // A view record is x and its frequency weight, cached columns 3 and 4, in the cache's record
    // order, so not yet sorted.
    for (std::size_t r = 0; r < view.size(); ++r) ASSERT_EQ(view[r], (std::vector<double>{cached[r][3], cached[r][4]}));
    // The file goes first, because its name comes from the storage object that the next line
    // deletes. Deleting the null entries does nothing.
    std::filesystem::remove(files[4]->GetFileName());
    for (TempFileStorage* f : files) delete f;
}

// C&RT uses x as it is: no encoder is created for it and its column counts as raw, although the
// pass still runs.
TEST(EncodingPass, CartKeepsTheContinuousColumnRaw) {
    Pass p(tree_800::kCartClassification, false);
    p.adapter->RunEncodingPass(p.source);  // the ordinal column asks for a pass
    EXPECT_EQ(p.adapter->GetMetadata().GetPredictors()[2].GetEncoding(), nullptr);
    EXPECT_EQ(p.adapter->GetColumnStates()[3], tia::kColumnRaw);
    tia::TiaIterator* it = p.adapter->GetTrainingIterator();
    for (std::size_t r = 0; it->HasMore() == 0; ++r) {
        const Variant& x = p.source.Rows()[r][3];
        // Without a declared missing value, 99 comes through as 99; an empty cell becomes the
        // system-missing value and not the -1 of a binned column.
        ASSERT_EQ((*it->Next())[3], x.GetType() == Variant::kNone ? kMissing : static_cast<double>(x));
    }
}

// Nominal strings can be coded while reading and QUEST needs no bins for x, so RunEncodingPass has
// nothing to prepare: it reads no record and creates no file.
TEST(EncodingPass, NominalColumnsOnlyReadTheHostWithoutACache) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    mdt_800::ModelMetadata m(Field("y", global_800::kNominal, true));
    m.AddPredictor(Field("s", global_800::kNominal, true));
    m.AddPredictor(Field("x", global_800::kContinuous));
    tia::TreeInputAdapterImp adapter(m, tree_800::kQuest, &env);
    VariantRecordSource source({{Variant("b"), Variant("p"), Variant(1.0)}, {Variant("a"), Variant("q"), Variant(2.0)}});
    adapter.RunEncodingPass(source);
    EXPECT_EQ(source.GetRecordsRead(), 0u);
    EXPECT_TRUE(adapter.GetCacheFileName().empty());
    EXPECT_TRUE(tiatest::Entries(dir.Path()).empty());
    tia::TiaIterator* it = adapter.GetTrainingIterator();
    // The iterator's type shows that the records come from the host and not from a cache.
    ASSERT_NE(dynamic_cast<tia::TiaExternalIterator*>(it), nullptr);
    std::vector<std::vector<double>> read;
    while (it->HasMore() == 0) {
        const AkTree_800::TRecord<double>* r = it->Next();
        // The model has no weights, so a record is three doubles. They are copied out, as the
        // pointer is used for the current record only.
        read.emplace_back(r->GetValues(), r->GetValues() + 3);
    }
    // Codes follow first appearance here too: "b" is 0 before "a" with 1, although "a" sorts
    // first.
    EXPECT_EQ(read, (std::vector<std::vector<double>>{{0, 0, 1}, {1, 1, 2}}));
}

TEST(EncodingPass, AllMissingBinnedColumnKeepsItsValues) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    mdt_800::ModelMetadata m(Field("y", global_800::kNominal));
    m.AddPredictor(Field("x", global_800::kContinuous));
    tia::TreeInputAdapterImp adapter(m, tree_800::kChaidClassification, &env);
    // x is missing in both forms, as an empty Variant and as the system-missing number, so the
    // binning finds no counted value and gives no cuts.
    VariantRecordSource source({{Variant(1.0), Variant()}, {Variant(0.0), Variant(kMissing)}});
    adapter.RunEncodingPass(source);
    // Without cuts there is no bin encoder to attach, even though CHAID bins continuous
    // predictors.
    EXPECT_EQ(adapter.GetMetadata().GetPredictors()[0].GetEncoding(), nullptr);
    tia::TiaIterator* it = adapter.GetTrainingIterator();
    ASSERT_EQ(it->HasMore(), 0);
    // The value arrives as the system-missing number, since without an encoder nothing turns it
    // into -1.
    EXPECT_EQ((*it->Next())[1], kMissing);
}

}  // namespace encoding_pass_test
