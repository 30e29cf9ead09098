/*
 * Checks how Variable and ModelMetadata hold their parts: defaults, value labels, deep copies and
 * the filling of a CoreSettings by Populate. SetEncoding stores a clone of the encoder it is given
 * and the metadata stores copies of variables, so the copy tests compare addresses to show that
 * encoders and weights are not shared. Labelled and ExpectSameFields serve the copy tests of both
 * classes. GetEncoding depends on constness: a const variable lends its stored pointer, a
 * non-const one returns a new clone, hence the std::as_const calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "treecommon/SystemMissing.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/ContinuousEncoder.h"
#include "treemeta/MapEncoder.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/RoundEncoder.h"
#include "treesettings/CoreSettings.h"

namespace variable_test {

using namespace mdt_800;

// Gives the plain fields values that differ from the ones the Defaults test expects, so a copy
// that drops a field shows up as a difference. The encoder is left unset; a test that needs one
// adds it.
Variable Labelled(const char* name) {
    Variable v(name);
    v.SetLabel("label of " + std::string(name));
    v.SetMeasurementLevel(global_800::kNominal);
    v.SetStorageType(global_800::kStringStorage);
    v.SetIsDate(true);
    v.SetIsFlag(true);
    v.SetIsStandardDate(true);
    v.SetIsStandardTime(true);
    v.SetIsStandardTimeStamp(true);
    v.SetIsIntegerVariabel(true);
    v.SetFlagTrueValueIndex(1);
    Value yes(Variant("y"));
    yes.SetLabel("Yes");
    v.AddValue(yes);
    return v;
}

// Uses EXPECT throughout, so one run reports every field that differs. Value lists are compared by
// length and encoders only by presence; a test that cares about the encoder's kind, address or
// codes has to check that itself. Both parameters are const, so GetEncoding lends here and makes
// no clones.
void ExpectSameFields(const Variable& a, const Variable& b) {
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetLabel(), b.GetLabel());
    EXPECT_EQ(a.GetMeasurementLevel(), b.GetMeasurementLevel());
    EXPECT_EQ(a.GetStorageType(), b.GetStorageType());
    EXPECT_EQ(a.IsDate(), b.IsDate());
    EXPECT_EQ(a.IsFlag(), b.IsFlag());
    EXPECT_EQ(a.IsStandardDate(), b.IsStandardDate());
    EXPECT_EQ(a.IsStandardTime(), b.IsStandardTime());
    EXPECT_EQ(a.IsStandardTimeStamp(), b.IsStandardTimeStamp());
    EXPECT_EQ(a.IsIntegerVariable(), b.IsIntegerVariable());
    EXPECT_EQ(a.GetFlagTrueValueIndex(), b.GetFlagTrueValueIndex());
    EXPECT_EQ(a.ListValues().size(), b.ListValues().size());
    EXPECT_EQ(a.GetEncoding() == nullptr, b.GetEncoding() == nullptr);
}

TEST(Variable, Defaults) {
    const Variable v("x");
    EXPECT_EQ(v.GetName(), "x");
    EXPECT_EQ(v.GetLabel(), "");
    EXPECT_EQ(v.GetMeasurementLevel(), global_800::kContinuous);
    EXPECT_EQ(v.GetStorageType(), global_800::kNumericStorage);
    EXPECT_FALSE(v.IsDate() || v.IsFlag() || v.IsStandardDate() || v.IsStandardTime() ||
                 v.IsStandardTimeStamp() || v.IsIntegerVariable());
    EXPECT_EQ(v.GetFlagTrueValueIndex(), -1);
    EXPECT_TRUE(v.ListValues().empty());
    EXPECT_EQ(v.GetEncoding(), nullptr);
    // A null name is accepted and reads back as an empty string.
    EXPECT_EQ(Variable(static_cast<const char*>(nullptr)).GetName(), "");
}

// Values are matched by comparison, not by type, so an integer 1 and a real 1.0 share one label.
// Four values are added, but the third matches the second, which leaves three entries.
TEST(Variable, ValueLabels) {
    Variable v("region");
    Value north(Variant("N"));
    north.SetLabel("North");
    Value one(Variant(1L));
    one.SetLabel("One");
    v.AddValue(north);
    v.AddValue(one);
    // The sum already rounds to exactly 1.0 as a double, so this is a real 1.0 meeting the stored
    // integer 1.
    Value again(Variant(1.0 + 1e-17));  // equal to 1: replaces its label
    again.SetLabel("Uno");
    v.AddValue(again);
    v.AddValue(Value(Variant()));        // a label for "none" is kept but never answered
    EXPECT_EQ(v.GetValueLabel(Variant(1.0)), "Uno");
    EXPECT_EQ(v.GetValueLabel(Variant("N")), "North");
    // An unlabelled value gives an empty string, not an error.
    EXPECT_EQ(v.GetValueLabel(Variant("S")), "");
    EXPECT_EQ(v.GetValueLabel(Variant()), "");
    const std::vector<Value> values = v.ListValues();
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].GetValue().GetType(), Variant::kNone);  // ascending: none, 1, "N"
    EXPECT_EQ(values[1].GetValue(), Variant(1L));
    EXPECT_EQ(values[1].GetLabel(), "Uno");
    EXPECT_EQ(values[2].GetLabel(), "North");
}

TEST(Variable, CopiesCloneTheEncoder) {
    Variable v = Labelled("flag");
    MapEncoder map;
    // The codes start at 0: "n" encodes to 0 and "y" to 1, as checked further down.
    map.AddMapping(Variant("n"));
    map.AddMapping(Variant("y"));
    v.SetEncoding(&map);
    map.AddMapping(Variant("later"));  // the caller keeps its own encoder
    // -1 is the code for a value without a mapping. It shows that v holds a clone made before
    // "later" was added.
    EXPECT_EQ(std::as_const(v).GetEncoding()->Encode(Variant("later")), -1);

    const Variable copy(v);
    ExpectSameFields(copy, v);
    // The addresses must differ, as each variable owns its encoder; the next line shows that the
    // clone kept its mappings.
    EXPECT_NE(copy.GetEncoding(), std::as_const(v).GetEncoding());
    EXPECT_EQ(copy.GetEncoding()->Encode(Variant("y")), 1);

    std::unique_ptr<Variable> clone(v.Clone());
    ExpectSameFields(*clone, v);
    EXPECT_TRUE(clone->IsDate() && clone->IsStandardDate() && clone->IsStandardTime() &&
                clone->IsStandardTimeStamp() && clone->IsIntegerVariable());
    EXPECT_NE(std::as_const(*clone).GetEncoding(), std::as_const(v).GetEncoding());

    Variable target("other");
    const BinEncoder bins(CutPoints(std::vector<double>{1}), nullptr);
    // Gives the target an encoder of another kind first, so the assignment has something to
    // replace.
    target.SetEncoding(&bins);
    target = v;  // the bin encoder is released
    ExpectSameFields(target, v);
    // ExpectSameFields sees only that an encoder is present, so the cast checks that its kind
    // changed from bin to map.
    EXPECT_NE(dynamic_cast<const MapEncoder*>(std::as_const(target).GetEncoding()), nullptr);
    Variable& self = target;
    // On self-assignment the source is also the destination: releasing the old encoder before
    // cloning would destroy what is to be copied. The "n" lookup below shows that the mappings
    // survive.
    target = self;
    ExpectSameFields(target, v);
    EXPECT_EQ(std::as_const(target).GetEncoding()->Encode(Variant("n")), 0);

    target.SetEncoding(nullptr);
    EXPECT_EQ(std::as_const(target).GetEncoding(), nullptr);
    EXPECT_EQ(target.GetEncoding(), nullptr);  // nothing to clone
}

TEST(Variable, GetEncodingLendsOrHandsOutAClone) {
    Variable v("x");
    const ContinuousEncoder continuous{MissingValues()};
    v.SetEncoding(&continuous);
    const Variable& lent = v;
    // Two const calls return the same pointer, since the variable keeps ownership and only lends
    // it.
    EXPECT_EQ(lent.GetEncoding(), lent.GetEncoding());
    // v is not const, so each of these calls returns a fresh clone owned by the caller. Changing
    // such a clone does not affect v.
    std::unique_ptr<Encoder> first = v.GetEncoding();
    std::unique_ptr<Encoder> second = v.GetEncoding();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), lent.GetEncoding());
    EXPECT_NE(dynamic_cast<ContinuousEncoder*>(first.get()), nullptr);
    // A changed clone goes back through SetEncoding.
    RoundEncoder round(5, nullptr);
    // Replaces the stored encoder. The reference lent still names v, so it sees the round encoder
    // at once, and 3.0 encodes to 5.
    v.SetEncoding(&round);
    EXPECT_EQ(lent.GetEncoding()->Encode(Variant(3.0)), 5);
}

// A field named like the target is dropped silently when added as a predictor or a weight. The
// individual setters then leave the earlier weight in place, while Set replaces both weights
// together.
TEST(ModelMetadata, TargetNamedFieldsAreIgnored) {
    const Variable target("y");
    ModelMetadata meta(target);
    meta.AddPredictor(Variable("y"));
    EXPECT_TRUE(meta.GetPredictors().empty());
    meta.AddPredictor(Variable("a"));
    meta.AddPredictor(Variable("a"));  // other names are not compared
    EXPECT_EQ(meta.GetPredictors().size(), 2u);
    meta.SetFreqWeight(Variable("y"));
    meta.SetCaseWeight(Variable("y"));
    EXPECT_EQ(meta.GetFreqWeight(), nullptr);
    EXPECT_EQ(meta.GetCaseWeight(), nullptr);
    meta.SetFreqWeight(Variable("f"));
    meta.SetFreqWeight(Variable("y"));  // ignored: the weight stays
    ASSERT_NE(meta.GetFreqWeight(), nullptr);
    EXPECT_EQ(meta.GetFreqWeight()->GetName(), "f");
    meta.SetFreqWeight(Variable("f2"));
    EXPECT_EQ(meta.GetFreqWeight()->GetName(), "f2");
    const Variable c("c");
    const Variable y("y");
    // The frequency weight comes first, the case weight second. "y" is the target's name, so it is
    // not taken, yet the earlier "f2" is gone too: Set does not keep old weights as SetFreqWeight
    // does.
    meta.Set(&y, &c);
    EXPECT_EQ(meta.GetFreqWeight(), nullptr);
    ASSERT_NE(meta.GetCaseWeight(), nullptr);
    EXPECT_EQ(meta.GetCaseWeight()->GetName(), "c");
    // Null pointers clear both weights; the target is untouched.
    meta.Set(nullptr, nullptr);
    EXPECT_EQ(meta.GetCaseWeight(), nullptr);
    EXPECT_EQ(meta.GetTarget().GetName(), "y");
}

TEST(ModelMetadata, CopiesAreDeep) {
    Variable target("y");
    MapEncoder map;
    map.AddMapping(Variant("a"));
    target.SetEncoding(&map);
    ModelMetadata meta(target);
    meta.AddPredictor(Labelled("p"));
    meta.SetFreqWeight(Variable("f"));
    meta.SetCaseWeight(Variable("c"));

    ModelMetadata copy(meta);
    // The getters return pointers to the stored weights, so different addresses mean that the copy
    // owns its own.
    EXPECT_NE(copy.GetFreqWeight(), meta.GetFreqWeight());
    EXPECT_NE(copy.GetCaseWeight(), meta.GetCaseWeight());
    EXPECT_EQ(copy.GetFreqWeight()->GetName(), "f");
    EXPECT_NE(copy.GetTarget().GetEncoding(), meta.GetTarget().GetEncoding());
    ExpectSameFields(copy.GetPredictors()[0], meta.GetPredictors()[0]);

    ModelMetadata other(Variable("z"));
    // An existing weight makes the assignment below replace one instead of filling an empty place.
    other.SetFreqWeight(Variable("old"));
    other = meta;
    EXPECT_EQ(other.GetTarget().GetName(), "y");
    EXPECT_EQ(other.GetFreqWeight()->GetName(), "f");
    EXPECT_NE(other.GetFreqWeight(), meta.GetFreqWeight());
    ModelMetadata& self = other;
    // Weights and predictors must survive self-assignment, so the old ones may not be dropped
    // before they are copied.
    other = self;
    EXPECT_EQ(other.GetCaseWeight()->GetName(), "c");
    EXPECT_EQ(other.GetPredictors().size(), 1u);

    ModelMetadata none(Variable("t"));
    // Assigning from metadata without weights or predictors must also remove those already held,
    // not merely copy what is present.
    other = none;
    EXPECT_EQ(other.GetFreqWeight(), nullptr);
    EXPECT_EQ(other.GetCaseWeight(), nullptr);
    EXPECT_TRUE(other.GetPredictors().empty());
}

TEST(ModelMetadata, Version) {
    const ModelMetadata meta(Variable("y"));
    const AkTree_800::AkVersionImp& version = meta.GetVersion();
    // The version is pinned field by field, so changing it in the metadata means changing these
    // values as well.
    EXPECT_EQ(version.GetMajor(), 0);
    EXPECT_EQ(version.GetMinor(), 9);
    EXPECT_EQ(version.GetRevision(), 0);
    EXPECT_EQ(version.GetBuild(), 411);
    EXPECT_EQ(version.GetStamp(), "Thu Jun 11 22:22:27 2015");
    // Compares addresses: separate metadata objects refer to one shared version. The temporary
    // lives until the comparison is done.
    EXPECT_EQ(&version, &ModelMetadata(Variable("z")).GetVersion());
}

// What the grower reads after Populate, for every measurement level and encoder kind: the
// level as set, the encoder's missing code (-1 for map and bin encoders, the system-missing
// value for continuous and round encoders and without encoder), predictors in order.
TEST(ModelMetadata, PopulateTable) {
    const double sysmis = systemMissingValue();
    const MapEncoder map;
    const BinEncoder bins(CutPoints(std::vector<double>{1}), nullptr);
    const ContinuousEncoder continuous{MissingValues()};
    const RoundEncoder round(2, nullptr);
    struct Kind { const Encoder* encoder; double code; };
    const Kind kinds[] = {{&map, -1}, {&bins, -1}, {&continuous, sysmis}, {&round, sysmis}, {nullptr, sysmis}};
    const global_800::MeasurementLevel levels[] = {global_800::kNominal, global_800::kOrdinal,
                                                   global_800::kContinuous, global_800::kUnknown};
    struct Weights { bool freq; bool cases; };
    // The four combinations show that the two weight flags are set independently of each other.
    const Weights weightCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};

    for (const Weights& w : weightCases) {
        Variable target("target");
        target.SetMeasurementLevel(global_800::kOrdinal);
        target.SetEncoding(&map);
        ModelMetadata meta(target);
        std::vector<std::pair<global_800::MeasurementLevel, double>> expected;
        int n = 0;
        for (const global_800::MeasurementLevel level : levels) {
            // Four levels times five encoder kinds give 20 predictors, p0 to p19. For example, p7
            // is level 1 (ordinal) with kind 2 (continuous), so its expected code is the
            // system-missing value.
            for (const Kind& kind : kinds) {
                Variable p("p" + std::to_string(n++));
                p.SetMeasurementLevel(level);
                // The same encoders serve all the rounds, which works because the variable stores
                // a clone. For the last kind the pointer is null and no encoder is set.
                p.SetEncoding(kind.encoder);
                meta.AddPredictor(p);
                expected.emplace_back(level, kind.code);
            }
        }
        if (w.freq) meta.SetFreqWeight(Variable("f"));
        if (w.cases) meta.SetCaseWeight(Variable("c"));

        // Fresh settings in each round, so flags and predictors from an earlier combination cannot
        // satisfy the checks.
        tree_800::CoreSettings core;
        meta.Populate(&core);
        EXPECT_EQ(core.GetTargetSettings()->GetMeasureLevel(), global_800::kOrdinal);
        EXPECT_EQ(core.GetTargetSettings()->GetMissingValueCode(), -1);
        // Stops the test on a wrong count, because the loop below uses the same index for the
        // settings and the expected list.
        ASSERT_EQ(core.GetNumPredictors(), static_cast<int>(expected.size()));
        for (int i = 0; i < core.GetNumPredictors(); ++i) {
            const tree_800::VariableSettings* vs = core.GetPredictorSettings(i);
            EXPECT_EQ(vs->GetMeasureLevel(), expected[static_cast<std::size_t>(i)].first) << i;
            EXPECT_EQ(vs->GetMissingValueCode(), expected[static_cast<std::size_t>(i)].second) << i;
        }
        EXPECT_EQ(core.GetFreqWeightFlag(), w.freq);
        EXPECT_EQ(core.GetCaseWeightFlag(), w.cases);
    }
    ModelMetadata(Variable("y")).Populate(nullptr);  // nothing to fill
}

}  // namespace variable_test
