/*
 * Checks the four encoders that turn a Variant into a numeric code and decode a code back into the
 * values or the interval it stands for. Small helpers build value lists and missing-value
 * declarations, and unpack a decode result while checking its shape. The tests go through new,
 * known, missing, infinite and out-of-range input for the encoders, and compare the bins with a
 * reference table read from disk. The last test covers copying, assignment, self-assignment and
 * cloning of every kind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "treecommon/SystemMissing.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/ContinuousEncoder.h"
#include "treemeta/MapEncoder.h"
#include "treemeta/RoundEncoder.h"

namespace encoder_test {

using namespace mdt_800;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Items are added as not inclusive, the same flag that the map decode test expects on decoded
// items.
DiscreteValues Values(std::vector<Variant> values) {
    DiscreteValues set;
    for (const Variant& v : values) set.AddItem(EncodingItem(v, false));
    return set;
}

// A refused set fails the calling test through EXPECT_TRUE, but the helper still returns, then
// with no declaration in it.
MissingValues Missing(std::vector<Variant> values) {
    MissingValues missing;
    EXPECT_TRUE(missing.AddEncodingSet(Values(std::move(values))).IsOK());
    return missing;
}

// The values of the one DiscreteValues a decode answers (fails when the answer is another shape).
std::vector<Variant> DecodedValues(const EncodingSets& sets) {
    const std::vector<EncodingSet*>& list = sets.GetEncodingSetList();
    EXPECT_EQ(list.size(), 1u);
    // EXPECT_EQ does not stop the function, so the size is tested again before list[0] is touched.
    if (list.size() != 1u || dynamic_cast<const DiscreteValues*>(list[0]) == nullptr) {
        ADD_FAILURE() << "not one value list";
        return {};
    }
    return sets.GetAllValues();
}

// The one Interval a decode answers.
Interval DecodedInterval(const EncodingSets& sets) {
    const std::vector<EncodingSet*>& list = sets.GetEncodingSetList();
    EXPECT_EQ(list.size(), 1u);
    const Interval* interval = list.empty() ? nullptr : dynamic_cast<const Interval*>(list[0]);
    if (interval == nullptr) {
        ADD_FAILURE() << "not one interval";
        return Interval(EncodingItem(Variant(), false), EncodingItem(Variant(), false));
    }
    return *interval;
}

// Bins are open on the left and closed on the right, as in (10, 20], except that an infinite right
// end is not inclusive. Types are compared apart from values because an integer and a real of the
// same size compare equal.
void ExpectInterval(const EncodingSets& sets, Variant low, Variant high, const std::string& what) {
    const Interval interval = DecodedInterval(sets);
    EXPECT_EQ(interval.GetLeftEnd().GetValue(), low) << what;
    EXPECT_FALSE(interval.GetLeftEnd().IsInclusive()) << what;
    EXPECT_EQ(interval.GetRightEnd().GetValue(), high) << what;
    EXPECT_EQ(interval.GetRightEnd().IsInclusive(), !interval.GetRightEnd().IsInfinity()) << what;
    EXPECT_EQ(interval.GetLeftEnd().GetValue().GetType(), low.GetType()) << what;
    EXPECT_EQ(interval.GetRightEnd().GetValue().GetType(), high.GetType()) << what;
}

// ---- MapEncoder -------------------------------------------------------------------------------

TEST(MapEncoder, AddMappingUsesCodesOnlyForNewPresentValues) {
    // Codes are handed out from 0 in order of arrival, so "b" gets 0 and "a" gets 1, and asking
    // for "b" again uses up no code.
    MapEncoder map;
    EXPECT_EQ(map.AddMapping(Variant("b")), 0);
    EXPECT_EQ(map.AddMapping(Variant("a")), 1);
    EXPECT_EQ(map.AddMapping(Variant("b")), 0);
    EXPECT_EQ(map.AddMapping(Variant()), -1);
    EXPECT_EQ(map.GetNextCode(), 2);
    // Encode only looks up: the unknown "c" gives -1 and leaves no entry in the list checked
    // below.
    EXPECT_EQ(map.Encode(Variant("c")), -1);
    EXPECT_EQ(map.Encode(Variant("a")), 1);
    // The list follows value order, not code order, which is why 1 for "a" stands before 0 for
    // "b".
    EXPECT_EQ(map.EncodedValues(), (std::vector<int>{-1, 1, 0}));  // none, a, b
    const std::vector<Variant> missing = DecodedValues(map.Decode(-1));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].GetType(), Variant::kNone);
    EXPECT_EQ(map.GetMissingValues(), nullptr);
}

TEST(MapEncoder, UserMissingValuesMapToMinusOne) {
    const MissingValues missing = Missing({Variant(99.0)});
    MapEncoder map(&missing);
    EXPECT_EQ(map.AddMapping(Variant(1L)), 0);
    // The declaration holds the real 99.0 and still catches the integer 99, since numbers compare
    // across types. The code 1 stays free for the next value, 2.0.
    EXPECT_EQ(map.AddMapping(Variant(99L)), -1);
    EXPECT_EQ(map.AddMapping(Variant(2.0)), 1);
    EXPECT_EQ(map.GetNextCode(), 2);
    EXPECT_EQ(map.Encode(Variant(99.0)), -1);
    EXPECT_EQ(map.Encode(Variant(1.0 + 1e-17)), 0);  // equal within epsilon
    ASSERT_NE(map.GetMissingValues(), nullptr);
    EXPECT_TRUE(*map.GetMissingValues() == missing);
    // An explicit code is stored as given and leaves the next code alone; a known value keeps
    // its code whatever code is asked for.
    EXPECT_EQ(map.AddMapping(Variant(3.0), 7), 7);
    EXPECT_EQ(map.AddMapping(Variant(1.0), 9), 0);
    EXPECT_EQ(map.AddMapping(Variant(99.0), 9), -1);
    EXPECT_EQ(map.GetNextCode(), 2);
}

TEST(MapEncoder, SetsShareOneCode) {
    MapEncoder map;
    // The integers 0 to 4 take the codes 0 to 4, so the next free code is 5 and can't be confused
    // with a value already mapped.
    for (int i = 0; i < 5; ++i) map.AddMapping(Variant(static_cast<long>(i)));
    ASSERT_EQ(map.GetNextCode(), 5);
    EXPECT_EQ(map.AddMapping(Values({Variant("x"), Variant("y")})), 5);
    EXPECT_EQ(map.GetNextCode(), 6);
    EXPECT_EQ(map.Encode(Variant("x")), 5);
    EXPECT_EQ(map.Encode(Variant("y")), 5);
    // All known: nothing changes, the last item's code is answered.
    EXPECT_EQ(map.AddMapping(Values({Variant("y"), Variant(2L)})), 2);
    EXPECT_EQ(map.GetNextCode(), 6);
    // Known and new together: the new value takes the next code, the known one keeps its own.
    EXPECT_EQ(map.AddMapping(Values({Variant("z"), Variant(1L)})), 1);
    EXPECT_EQ(map.Encode(Variant("z")), 6);
    EXPECT_EQ(map.GetNextCode(), 7);
    // A set of missing values only uses no code; an empty set answers -1.
    EXPECT_EQ(map.AddMapping(Values({Variant()})), -1);
    EXPECT_EQ(map.AddMapping(DiscreteValues()), -1);
    EXPECT_EQ(map.GetNextCode(), 7);
    // An interval maps its two ends.
    EXPECT_EQ(map.AddMapping(Interval(EncodingItem(Variant(10.0), false), EncodingItem(Variant(20.0), true))), 7);
    EXPECT_EQ(map.Encode(Variant(20.0)), 7);
}

TEST(MapEncoder, DecodeTruncatesAndListsInValueOrder) {
    MapEncoder map;
    // Explicit codes let three values of mixed type share 7, with "k" on 8 between them in value
    // order.
    map.AddMapping(Variant("q"), 7);
    map.AddMapping(Variant("c"), 7);
    map.AddMapping(Variant(4.0), 7);
    map.AddMapping(Variant("k"), 8);
    // 7.9 is cut to 7, not rounded to 8. The answer lists the number first and then the texts by
    // byte order, although "q" was added first.
    const std::vector<Variant> seven = DecodedValues(map.Decode(7.9));
    ASSERT_EQ(seven.size(), 3u);
    EXPECT_EQ(seven[0], Variant(4.0));
    EXPECT_EQ(seven[1], Variant("c"));
    EXPECT_EQ(seven[2], Variant("q"));
    for (const EncodingItem& item : map.Decode(7).GetEncodingSetList()[0]->GetEncodingItems()) {
        EXPECT_FALSE(item.IsInclusive());
    }
    EXPECT_EQ(DecodedValues(map.Decode(8)).size(), 1u);
    EXPECT_EQ(DecodedValues(map.Decode(-7.9)).size(), 0u);  // truncated to -7: none
    // Codes that no int holds decode to an empty list, never to some value.
    for (double code : {systemMissingValue(), kNaN, kInf, -kInf, 1e300}) {
        EXPECT_TRUE(DecodedValues(map.Decode(code)).empty()) << code;
    }
    // One code per value in the order 4.0, "c", "k", "q". No entry for none appears, because none
    // was never mapped here.
    EXPECT_EQ(map.EncodedValues(), (std::vector<int>{7, 7, 8, 7}));
}

// ---- BinEncoder -------------------------------------------------------------------------------

TEST(BinEncoder, EncodeTable) {
    const MissingValues missing = Missing({Variant(-99.0)});
    // The cut points are given out of order on purpose; the table below holds only if they are
    // sorted to 10, 20.
    const BinEncoder bins(CutPoints(std::vector<double>{20, 10}), &missing);
    struct Case { Variant v; double code; };
    // A code is the number of cut points strictly below the value: 10.0 has none below it and gets
    // 0, 10.5 has one and gets 1, 25.0 has two and gets 2. Texts sort after all numbers, so even
    // an empty text lands in the top bin, while none and the declared -99 give -1.
    const Case cases[] = {
        {Variant(5.0), 0},      {Variant(10.0), 0},   {Variant(10L), 0},
        {Variant(10.0 + 1e-17), 0},                   {Variant(10.5), 1},
        {Variant(20.0), 1},     {Variant(25.0), 2},   {Variant(kInf), 2},
        {Variant(-kInf), 0},    {Variant("a"), 2},    {Variant(""), 2},
        {Variant(), -1},        {Variant(-99L), -1},  {Variant(-98.0), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bins.Encode(c.v), c.code) << static_cast<const std::string&>(c.v);
    }
    EXPECT_EQ(bins.EncodeMissingValues(), -1);
    // Only the two finite cuts are counted; the infinite ends that CutPoints also holds are left
    // out.
    EXPECT_EQ(bins.GetEncoding().GetCutPoints().size(), 2u);
    // Without cut points every value is in bin 0.
    const BinEncoder one(CutPoints(std::vector<double>{}), nullptr);
    EXPECT_EQ(one.Encode(Variant(1e300)), 0);
    EXPECT_EQ(one.Encode(Variant("z")), 0);
}

TEST(BinEncoder, DecodeTable) {
    const MissingValues missing = Missing({Variant(-99.0)});
    const BinEncoder bins(CutPoints(std::vector<double>{10, 20}), &missing);
    ExpectInterval(bins.Decode(0), Variant(-kInf), Variant(10.0), "code 0");
    ExpectInterval(bins.Decode(-0.5), Variant(-kInf), Variant(10.0), "code -0.5 truncates to 0");
    ExpectInterval(bins.Decode(1), Variant(10.0), Variant(20.0), "code 1");
    ExpectInterval(bins.Decode(1.9), Variant(10.0), Variant(20.0), "code 1.9");
    ExpectInterval(bins.Decode(2), Variant(20.0), Variant(kInf), "code 2");
    struct Case { double code; bool plus; };
    // Codes past the last bin decode to plus infinity as a single value, and codes below the
    // range, NaN and the system-missing value to minus infinity. The row for -1.5 shows that the
    // missing code is matched before any truncation: cut to -1 it would have answered the missing
    // values.
    const Case ends[] = {
        {3, true}, {1e9, true}, {kInf, true}, {-2, false}, {-1.5, false}, {-kInf, false},
        {systemMissingValue(), false}, {kNaN, false},
    };
    for (const Case& c : ends) {
        const std::vector<Variant> values = DecodedValues(bins.Decode(c.code));
        ASSERT_EQ(values.size(), 1u) << c.code;
        EXPECT_EQ(values[0].IsPlusInfinity(), c.plus) << c.code;
        EXPECT_EQ(values[0].IsMinusInfinity(), !c.plus) << c.code;
    }
    EXPECT_TRUE(bins.Decode(-1) == missing.GetEncodingSets());
    // With no declaration, -1 is still the missing code but decodes to no sets at all.
    EXPECT_TRUE(BinEncoder(CutPoints(std::vector<double>{1}), nullptr).Decode(-1).GetEncodingSetList().empty());
}

// R writes infinities as Inf and -Inf. A word that does not start with a number comes back as 0
// from strtod.
double ReadNumber(const std::string& word) {
    if (word == "Inf") return kInf;
    if (word == "-Inf") return -kInf;
    return std::strtod(word.c_str(), nullptr);
}

// Every code equals R's findInterval(x, cuts, left.open = TRUE) and every decoded bin the
// bounds of cut(x, c(-Inf, cuts, Inf), right = TRUE) for the same x, exactly
// (tools/refgen/treemeta_bins.R).
TEST(BinEncoder, MatchesR) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/bins_r.txt");
    ASSERT_TRUE(in.good());
    // Holds the encoder of the latest "cuts" line; all "x" lines up to the next such line are
    // checked against it.
    std::unique_ptr<BinEncoder> bins;
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // A "cuts" line gives the number of cuts and then the cuts themselves, and k may be 0. An
        // "x" line gives the value, its code and the low and high bound of its bin.
        if (kind == "cuts") {
            int k = 0;
            words >> k;
            std::vector<double> cuts(static_cast<std::size_t>(k));
            for (double& c : cuts) {
                std::string w;
                words >> w;
                c = ReadNumber(w);
            }
            bins = std::make_unique<BinEncoder>(CutPoints(cuts), nullptr);
            continue;
        }
        ASSERT_EQ(kind, "x");
        // Stops the test when an "x" line comes before any "cuts" line, since the pointer is used
        // below.
        ASSERT_NE(bins, nullptr);
        std::string xs, lows, highs;
        double code = 0;
        // The value and the bounds are read as words because stream extraction into a double does
        // not take Inf; the code is a plain finite number.
        words >> xs >> code >> lows >> highs;
        const double x = ReadNumber(xs);
        EXPECT_EQ(bins->Encode(Variant(x)), code) << line;
        const Interval bin = DecodedInterval(bins->Decode(code));
        EXPECT_EQ(static_cast<double>(bin.GetLeftEnd().GetValue()), ReadNumber(lows)) << line;
        EXPECT_EQ(static_cast<double>(bin.GetRightEnd().GetValue()), ReadNumber(highs)) << line;
        EXPECT_TRUE(bin.Contains(Variant(x))) << line;
        ++checked;
    }
    // Guards against a file that is empty or cut short, which would otherwise pass without
    // checking anything.
    EXPECT_GT(checked, 200);
}

// ---- ContinuousEncoder ------------------------------------------------------------------------

TEST(ContinuousEncoder, EncodeAndDecode) {
    const MissingValues missing = Missing({Variant(99.0)});
    const ContinuousEncoder encoder(missing);
    const double sysmis = systemMissingValue();
    // Declared missing values and none share the system-missing code, so decoding that code gives
    // the declaration back and can't tell which of the two went in.
    EXPECT_EQ(encoder.Encode(Variant(99L)), sysmis);
    EXPECT_EQ(encoder.Encode(Variant()), sysmis);
    EXPECT_EQ(encoder.Encode(Variant(5.0)), 5.0);
    // Text is not refused: it goes through as the number it spells.
    EXPECT_EQ(encoder.Encode(Variant("7.25")), 7.25);
    EXPECT_EQ(encoder.EncodeMissingValues(), sysmis);
    const std::vector<Variant> five = DecodedValues(encoder.Decode(5));
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0], Variant(5.0));
    EXPECT_EQ(five[0].GetType(), Variant::kReal);
    EXPECT_TRUE(encoder.Decode(sysmis) == missing.GetEncodingSets());
    ASSERT_NE(encoder.GetMissingValues(), nullptr);
    // This encoder takes its declaration by value or reference, not as a pointer, so it has one to
    // answer even when that is empty.
    EXPECT_NE(ContinuousEncoder(MissingValues()).GetMissingValues(), nullptr);
    EXPECT_TRUE(ContinuousEncoder(MissingValues()).Decode(sysmis).GetEncodingSetList().empty());
}

// ---- RoundEncoder -----------------------------------------------------------------------------

TEST(RoundEncoder, CodesAreTheTopsOfTheirBins) {
    const MissingValues missing = Missing({Variant(-1.0)});
    const RoundEncoder encoder(10, &missing);
    EXPECT_EQ(encoder.GetFactor(), 10);
    struct Case { Variant v; double code; };
    // Each code is the value divided by the factor, rounded up and multiplied back: 25 / 10 = 2.5
    // goes to 3 and gives 30, and -15 / 10 = -1.5 goes to -1 and gives -10. A value that is
    // already a multiple keeps its place. Text gets 0 whatever it spells.
    const Case cases[] = {
        {Variant(30.0), 30}, {Variant(25.0), 30}, {Variant(20.5), 30}, {Variant(20.0), 20},
        {Variant(0.0), 0},   {Variant(-5.0), 0},  {Variant(-10.0), -10}, {Variant(-15.0), -10},
        {Variant(7L), 10},   {Variant("45"), 0},  {Variant(-1L), systemMissingValue()},
        {Variant(), systemMissingValue()},
    };
    for (const Case& c : cases) {
        const double code = encoder.Encode(c.v);
        EXPECT_EQ(code, c.code) << static_cast<const std::string&>(c.v);
        // Text is left out because "45" gets code 0 and does not lie in that bin. The
        // system-missing code decodes to the declaration, not to an interval, so DecodedInterval
        // would fail on it.
        if (c.v.GetType() == Variant::kString || code == systemMissingValue()) continue;
        // The value lies in the bin its code decodes to.
        EXPECT_TRUE(DecodedInterval(encoder.Decode(code)).Contains(c.v)) << static_cast<const std::string&>(c.v);
    }
    ExpectInterval(encoder.Decode(30), Variant(20.0), Variant(30.0), "code 30");
    EXPECT_TRUE(encoder.Decode(systemMissingValue()) == missing.GetEncodingSets());
    EXPECT_TRUE(RoundEncoder(2, nullptr).Decode(systemMissingValue()).GetEncodingSetList().empty());
    // 1.2 / 0.5 = 2.4 goes up to 3, and 3 * 0.5 = 1.5.
    EXPECT_EQ(RoundEncoder(0.5, nullptr).Encode(Variant(1.2)), 1.5);
    // A factor of 0 turns rounding off, so nothing is divided by it and the value comes back as it
    // is.
    EXPECT_EQ(RoundEncoder(0, nullptr).Encode(Variant(1.2)), 1.2);
}

// ---- Copies of every kind ---------------------------------------------------------------------

TEST(Encoders, CopiesAndClonesAreIndependent) {
    const MissingValues missing = Missing({Variant(99.0)});
    MapEncoder map(&missing);
    map.AddMapping(Variant("a"));
    MapEncoder mapCopy(map);
    // The copy carries the next free code along, so "b" gets 1 there, and the original still does
    // not know it.
    mapCopy.AddMapping(Variant("b"));
    EXPECT_EQ(map.Encode(Variant("b")), -1);
    EXPECT_EQ(mapCopy.Encode(Variant("b")), 1);
    // Different pointers show that each encoder has its own declaration, so destroying one leaves
    // the other usable.
    EXPECT_NE(mapCopy.GetMissingValues(), map.GetMissingValues());
    map = mapCopy;
    EXPECT_EQ(map.GetNextCode(), 2);
    MapEncoder& mapSelf = map;
    // Self-assignment must not drop the mapping before it is copied; "b" keeps its code 1.
    map = mapSelf;
    EXPECT_EQ(map.Encode(Variant("b")), 1);
    MapEncoder plain;
    // Assigning from an encoder without a declaration has to clear the old one, not just skip it.
    map = plain;
    EXPECT_EQ(map.GetMissingValues(), nullptr);
    EXPECT_EQ(map.GetNextCode(), 0);
    // Gives map a declaration again; the loop at the end dereferences GetMissingValues for every
    // kind and would hit null without this.
    map = mapCopy;

    BinEncoder bins(CutPoints(std::vector<double>{1}), &missing);
    BinEncoder otherBins(CutPoints(std::vector<double>{5, 6}), nullptr);
    otherBins = bins;
    // With the assigned cut at 1 the value 2.0 is in bin 1; the former cuts 5 and 6 would give 0.
    EXPECT_EQ(otherBins.Encode(Variant(2.0)), 1);
    EXPECT_EQ(otherBins.Encode(Variant(99.0)), -1);
    BinEncoder& binsSelf = bins;
    bins = binsSelf;
    EXPECT_EQ(bins.Encode(Variant(99.0)), -1);

    RoundEncoder round(10, &missing);
    RoundEncoder otherRound(3, nullptr);
    otherRound = round;
    EXPECT_EQ(otherRound.GetFactor(), 10);
    EXPECT_NE(otherRound.GetMissingValues(), nullptr);
    RoundEncoder& roundSelf = round;
    round = roundSelf;
    EXPECT_EQ(round.Encode(Variant(99.0)), systemMissingValue());

    ContinuousEncoder continuous(missing);
    ContinuousEncoder otherContinuous(MissingValues{});
    otherContinuous = continuous;
    EXPECT_EQ(otherContinuous.Encode(Variant(99.0)), systemMissingValue());

    const Encoder* kinds[] = {&map, &bins, &round, &continuous};
    for (const Encoder* kind : kinds) {
        // Clone hands over a new object that the caller must delete, hence the unique_ptr.
        std::unique_ptr<Encoder> clone(kind->Clone());
        const Encoder& cloned = *clone;
        // typeid on references to a polymorphic class gives the run-time type, so a Clone that
        // answered only the base part would be caught.
        EXPECT_EQ(typeid(cloned), typeid(*kind));
        EXPECT_EQ(clone->EncodeMissingValues(), kind->EncodeMissingValues());
        EXPECT_EQ(clone->Encode(Variant(99L)), kind->Encode(Variant(99L)));
        EXPECT_NE(clone->GetMissingValues(), kind->GetMissingValues());
        EXPECT_TRUE(*clone->GetMissingValues() == *kind->GetMissingValues());
    }
}

}  // namespace encoder_test
