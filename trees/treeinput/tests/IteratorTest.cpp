/*
 * Checks how rows of doubles are made from host records and from a cache file. Model supplies
 * metadata whose encoders, together with one state per column, decide how each value is coded. The
 * host iterator is tried value by value through Encode, then record by record through HasMore and
 * Next, including end, cancellation, restart and refused records. The cache iterator reads rows
 * already coded once and gives them their final codes. HasMore answers 0 while a record can be
 * asked for, 1 at the end and another number after a cancellation or failure.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TreeScratchDir.h"
#include "VariantRecordSource.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/SortedMapEncoder.h"
#include "treeinput/TiaIterators.h"
#include "treeinput/TreeInputStatus.h"
#include "treemeta/ContinuousEncoder.h"
#include "treemeta/MapEncoder.h"

namespace iterator_test {

using mdt_800::Variant;
using mdt_800::Variable;

// Expected results are compared with this by equality, which works only because the value equals
// itself, unlike NaN.
const double kMissing = systemMissingValue();

Variable Make(const char* name, global_800::MeasurementLevel level, bool string) {
    Variable v(name);
    v.SetMeasurementLevel(level);
    v.SetStorageType(string ? global_800::kStringStorage : global_800::kNumericStorage);
    return v;
}

// Target (nominal string, growing map), x (continuous, raw), g (ordinal, sorted map).
struct Model {
    mdt_800::ModelMetadata metadata{Make("y", global_800::kNominal, true)};
    // One state per column, target first and then the predictors in the order they are added.
    // Records list their values in the same order, and the third argument of Encode is this index:
    // 0 for y, 1 for x, 2 for g.
    std::vector<char> states{tia::kColumnGrowingMap, tia::kColumnRaw, tia::kColumnIntermediate};
    Model() {
        metadata.AddPredictor(Make("x", global_800::kContinuous, false));
        metadata.AddPredictor(Make("g", global_800::kOrdinal, true));
        mdt_800::MapEncoder target;
        const_cast<Variable&>(metadata.GetTarget()).SetEncoding(&target);
        mdt_800::MapEncoder growing;
        // Added out of order so that first-appearance and sorted codes differ for every value: c
        // goes from 0 to 2, a from 1 to 0, b from 2 to 1.
        for (const char* v : {"c", "a", "b"}) growing.AddMapping(Variant(v));
        tia::SortedMapEncoder sorted(growing);
        const_cast<Variable&>(metadata.GetPredictors()[1]).SetEncoding(&sorted);
    }
};

TEST(TiaIterator, EncodeFollowsTheColumnStates) {
    Model m;
    // Encode is called directly below, so the host needs no records.
    VariantRecordSource empty;
    tia::TiaExternalIterator it(empty, m.metadata, m.states, 0);
    const Variable& target = m.metadata.GetTarget();
    const Variable& x = m.metadata.GetPredictors()[0];
    const Variable& g = m.metadata.GetPredictors()[1];
    // No encoder: type 3 is the system-missing value.
    EXPECT_EQ(it.Encode(x, Variant(), 1, false), kMissing);
    EXPECT_EQ(it.Encode(x, Variant(2.5), 1, false), 2.5);
    // Growing map: codes in order of first appearance; a number equal to the system-missing
    // value is missing.
    EXPECT_EQ(it.Encode(target, Variant("no"), 0, false), 0);
    // These calls depend on their order, because encoding an unseen value extends the map: "no"
    // took 0, "yes" takes 1, and the repeated "no" gets 0 back.
    EXPECT_EQ(it.Encode(target, Variant("yes"), 0, false), 1);
    EXPECT_EQ(it.Encode(target, Variant("no"), 0, false), 0);
    EXPECT_EQ(it.Encode(target, Variant(kMissing), 0, false), -1);
    // Intermediate codes of c, a, b turn into their sorted codes; -1 stays -1.
    EXPECT_EQ(it.Encode(g, Variant(0.0), 2, false), 2);
    EXPECT_EQ(it.Encode(g, Variant(1.0), 2, false), 0);
    EXPECT_EQ(it.Encode(g, Variant(2.0), 2, false), 1);
    EXPECT_EQ(it.Encode(g, Variant(-1.0), 2, false), -1);
    // The growing map gave out only 0 to 2, so 7 has no sorted code and becomes -1.
    EXPECT_EQ(it.Encode(g, Variant(7.0), 2, false), -1);
    // Forced: the final encoder, an unseen category -1.
    EXPECT_EQ(it.Encode(g, Variant("b"), 2, true), 1);
    EXPECT_EQ(it.Encode(g, Variant("zz"), 2, true), -1);
}

TEST(TiaIterator, TestModeUsesTheFinalEncodersAndTheEndStaysUntilNewPass) {
    Model m;
    const_cast<Variable&>(m.metadata.GetTarget()).SetEncoding(nullptr);
    mdt_800::MapEncoder target;
    // Only "no" is mapped, so "maybe" in the second record must come out as -1 although the
    // target's column state is the growing one.
    target.AddMapping(Variant("no"));
    const_cast<Variable&>(m.metadata.GetTarget()).SetEncoding(&target);
    VariantRecordSource host({{Variant("no"), Variant(1.5), Variant("a")}, {Variant("maybe"), Variant(), Variant("c")}});
    tia::TiaExternalIterator it(host, m.metadata, m.states, tia::TiaExternalIterator::kTest);
    ASSERT_EQ(it.HasMore(), 0);
    AkTree_800::TRecord<double>* r = it.Next();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::vector<double>(r->GetValues(), r->GetValues() + 3), (std::vector<double>{0, 1.5, 0}));
    ASSERT_EQ(it.HasMore(), 0);
    r = it.Next();
    // The unseen "maybe" gives -1, the empty x the system-missing value, and "c" its sorted code
    // 2.
    EXPECT_EQ(std::vector<double>(r->GetValues(), r->GetValues() + 3), (std::vector<double>{-1, kMissing, 2}));
    EXPECT_EQ(it.HasMore(), 1);
    // Asked twice on purpose: the end must not be lost by asking again.
    EXPECT_EQ(it.HasMore(), 1);
    // The map did not grow in test mode.
    EXPECT_EQ(dynamic_cast<const mdt_800::MapEncoder*>(m.metadata.GetTarget().GetEncoding())->GetNextCode(), 1);
    EXPECT_TRUE(it.NewPass());
    EXPECT_EQ(it.HasMore(), 0);
    it.CancelIteration();
    // A record was waiting after the new pass, yet cancelling takes precedence over it.
    EXPECT_EQ(it.HasMore(), 2);
    EXPECT_EQ(it.GetFailReason(), 2);
}

TEST(TiaIterator, NewPassFailsForSinglePassRefusingOrThrowingHosts) {
    Model m;
    SinglePassVariantSource single({{Variant("a"), Variant(1.0), Variant("a")}});
    tia::TiaExternalIterator one(single, m.metadata, m.states, 0);
    while (one.HasMore() == 0) one.Next();
    EXPECT_FALSE(one.NewPass());
    // The refused restart leaves the iterator at its end, not in a failure state.
    EXPECT_EQ(one.HasMore(), 1);
    VariantRecordSource refusing({{Variant("a"), Variant(1.0), Variant("a")}});
    refusing.FailNewPass(true);
    tia::TiaExternalIterator two(refusing, m.metadata, m.states, 0);
    EXPECT_FALSE(two.NewPass());
    VariantRecordSource throwing({{Variant("a"), Variant(1.0), Variant("a")}});
    throwing.ThrowOnNewPass(true);
    tia::TiaExternalIterator three(throwing, m.metadata, m.states, 0);
    // The host's exception must not escape; the caller sees a plain false.
    EXPECT_FALSE(three.NewPass());
}

TEST(TiaIterator, RecordOfAnotherSizeIsRefused) {
    Model m;
    // Two values where the model has three columns; the second record is well formed, to show that
    // the iterator does not skip ahead to it.
    VariantRecordSource host({{Variant("a"), Variant(1.0)}, {Variant("a"), Variant(1.0), Variant("a")}});
    tia::TiaExternalIterator it(host, m.metadata, m.states, 0);
    // The wrong size shows up only in Next, so HasMore still answers 0 here.
    ASSERT_EQ(it.HasMore(), 0);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetFailReason(), tia::kFailRecordSize);
    EXPECT_EQ(it.HasMore(), tia::kFailRecordSize);
}

TEST(TiaCacheIterator, ReEncodesTheCacheAndRemovesItsFile) {
    TreeScratchDir dir;
    Model m;
    const std::string name = dir.Path() + "/cache.tns";
    {
        // The inner block closes the stream, so the rows are written out before the iterator opens
        // the file.
        std::ofstream out(name, std::ios::binary);
        // The file is bare doubles, three per row, with no header.
        const double rows[2][3] = {{0, 3.5, 0}, {1, kMissing, -1}};
        out.write(reinterpret_cast<const char*>(rows), sizeof rows);
    }
    // The target is raw here, unlike in Model, so its cached codes 0 and 1 pass unchanged; only g
    // is translated.
    std::vector<char> states{tia::kColumnRaw, tia::kColumnRaw, tia::kColumnIntermediate};
    AkTree_800::EnvironmentSettings env;
    {
        tia::TiaCacheIterator it(name, m.metadata, states, env, -1);
        std::vector<std::vector<double>> read;
        while (it.HasMore() == 0) {
            AkTree_800::TRecord<double>* r = it.Next();
            read.emplace_back(r->GetValues(), r->GetValues() + r->GetSize());
        }
        // In the last column the cached 0 stands for c and becomes 2, while -1 stays missing.
        EXPECT_EQ(read, (std::vector<std::vector<double>>{{0, 3.5, 2}, {1, kMissing, -1}}));
        EXPECT_EQ(it.HasMore(), 1);
        EXPECT_FALSE(it.NewPass());
    }
    // Checked after the block, once the iterator has been destroyed.
    EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace iterator_test
