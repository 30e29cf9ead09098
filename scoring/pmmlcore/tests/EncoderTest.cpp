// Category and binning encoders: dense codes in order of first appearance, trimming by the
// string encoder's flags, lookups that never add, NaN kept out of the numeric categories,
// independent copies without labels, and bins against hand-counted cutpoints.
#include "ArmedAllocationCounter.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreBinningEncoder.h"
#include "pmmlcore/ScoreCatNumericEncoder.h"
#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace encoder_test {

using namespace AkVelmoraScore_820;

// The tests compare results with S by ==, which works because it is an ordinary number and not
// NaN.
const double S = NumericValue::GetSysmisValue();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ScoreCatStringEncoder, CodesFollowFirstAppearanceAndEncodeConstNeverAdds) {
    ScoreCatStringEncoder encoder(2);
    EXPECT_EQ(encoder.GetEncoderType(), 3);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 0);
    EXPECT_EQ(encoder.Encode("b"), 0);
    EXPECT_EQ(encoder.Encode("a"), 1);
    EXPECT_EQ(encoder.Encode("c"), 2);  // beyond the capacity given
    EXPECT_EQ(encoder.Encode("a"), 1);
    // An unknown text answers -1, and the count of 3 on the next line shows that the lookup left
    // no entry behind.
    EXPECT_EQ(encoder.EncodeConst("z"), -1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.Decode(0), "b");
    EXPECT_EQ(encoder.Decode(2), "c");
    // Codes outside 0 to count - 1 decode to the empty text. Since "" can also be a category, an
    // empty result alone does not prove that a code is unknown.
    EXPECT_EQ(encoder.Decode(-1), "");
    EXPECT_EQ(encoder.Decode(3), "");
    // Code 0 exists, but a string category has no number, so the numeric decoding answers S for
    // it.
    EXPECT_EQ(encoder.DecodeNum(0), S);

    const StringValue value("c  ");
    EXPECT_EQ(encoder.EncodeConst(&value), 2);
    // A null value gets the not-found code. The cast names the overload for values.
    EXPECT_EQ(encoder.EncodeConst(static_cast<const ScoreValue*>(nullptr)), -1);
    const NumericValue number(1.0);  // its text "1" is no category
    EXPECT_EQ(encoder.EncodeConst(&number), -1);
    // Unlike the lookup above, Encode adds the number's text as the fourth category, so code 3,
    // which decoded to "" before, now has a text.
    EXPECT_EQ(encoder.Encode(&number), 3);
    EXPECT_EQ(encoder.Decode(3), "1");
}

TEST(ScoreCatStringEncoder, TrailingBlanksFollowTheFlags) {
    // Defaults: trimmed, blank texts become one blank.
    ScoreCatStringEncoder trimmed(0);
    EXPECT_FALSE(trimmed.GetNoSpaceTrim());
    EXPECT_TRUE(trimmed.GetEmptyStringOK());
    EXPECT_EQ(trimmed.Encode("a "), 0);
    EXPECT_EQ(trimmed.Decode(0), "a");
    EXPECT_EQ(trimmed.EncodeConst("a"), 0);
    EXPECT_EQ(trimmed.EncodeConst("a  "), 0);
    EXPECT_EQ(trimmed.EncodeConst("b"), -1);
    EXPECT_EQ(trimmed.GetNumberOfCategories(), 1);
    // Trimming stops at one blank here, so three blanks become " " and not "". That is why " "
    // finds code 1 while the empty text gets a code of its own, 2.
    EXPECT_EQ(trimmed.Encode("   "), 1);
    EXPECT_EQ(trimmed.Decode(1), " ");
    EXPECT_EQ(trimmed.Encode(" "), 1);
    EXPECT_EQ(trimmed.Encode(""), 2);
    EXPECT_EQ(trimmed.Decode(2), "");
    EXPECT_EQ(trimmed.EncodeConst("  "), 1);

    // The exact text encoded first is the one stored; later variants find it.
    ScoreCatStringEncoder exactFirst(0);
    EXPECT_EQ(exactFirst.Encode("x  "), 0);
    EXPECT_EQ(exactFirst.Decode(0), "x");
    ScoreCatStringEncoder padded(0);
    // The flag is switched between calls to show that it acts on the texts passed in afterwards.
    // Keys already stored are not rewritten.
    padded.SetNoSpaceTrim(true);
    EXPECT_EQ(padded.Encode("x  "), 0);
    padded.SetNoSpaceTrim(false);
    EXPECT_EQ(padded.Decode(0), "x  ");
    // With trimming on, "x  " would become "x", which is no key yet, so this hit can only come
    // from comparing the text as given.
    EXPECT_EQ(padded.EncodeConst("x  "), 0);
    EXPECT_EQ(padded.EncodeConst("x"), -1);  // "x" normalises to itself, which is no key
    // Both "x  " and "x" are now categories, 0 and 1. To get one category per trimmed text, set
    // the flags before the first Encode.
    EXPECT_EQ(padded.Encode("x"), 1);

    // Without emptyStringOK every blank text and the empty text are one category.
    ScoreCatStringEncoder noEmpty(0);
    // The flag changes what a blank text is reduced to: "" instead of " ". All three inputs below
    // therefore share code 0.
    noEmpty.SetEmptyStringOK(false);
    EXPECT_EQ(noEmpty.Encode("   "), 0);
    EXPECT_EQ(noEmpty.Encode(" "), 0);
    EXPECT_EQ(noEmpty.Encode(""), 0);
    EXPECT_EQ(noEmpty.Decode(0), "");
    EXPECT_EQ(noEmpty.GetNumberOfCategories(), 1);

    // noSpaceTrim: only exact texts match.
    ScoreCatStringEncoder exact(0);
    exact.SetNoSpaceTrim(true);
    EXPECT_EQ(exact.Encode("a"), 0);
    EXPECT_EQ(exact.EncodeConst("a "), -1);
    EXPECT_EQ(exact.Encode("a "), 1);
    EXPECT_EQ(exact.Decode(1), "a ");
}

TEST(ScoreCatStringEncoder, CopiesOwnTheirTextsAndDropLabels) {
    // The list constructor trims like Encode does: "hi " is expected back as "hi" from every copy.
    auto source = std::make_unique<ScoreCatStringEncoder>(std::vector<std::string>{"lo", "mid", "hi "});
    source->SetEmptyStringOK(false);
    source->SetValueLabels({"low", "middle", "high"});
    std::unique_ptr<ScoreEncoder> clone(source->Clone());
    ScoreCatStringEncoder copy(*source);
    ScoreCatStringEncoder assigned(0);
    // The target starts with a label of its own, so the assignment must clear old labels as well
    // as leave out those of the source.
    assigned.SetValueLabels({"stale"});
    assigned = *source;
    // Clone answers the base type. The cast checks that the concrete type survived and gives
    // access to the flag, which is read through the derived class.
    const auto* cloned = dynamic_cast<const ScoreCatStringEncoder*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_FALSE(cloned->GetEmptyStringOK());
    // The source goes away: the copies' code-to-text tables must point at their own keys.
    source.reset();
    const std::vector<const ScoreEncoder*> copies{clone.get(), &copy, &assigned};
    for (const ScoreEncoder* encoder : copies) {
        EXPECT_EQ(encoder->GetNumberOfCategories(), 3);
        EXPECT_EQ(encoder->Decode(0), "lo");
        EXPECT_EQ(encoder->Decode(2), "hi");
        EXPECT_EQ(encoder->EncodeConst("mid  "), 1);
        EXPECT_EQ(encoder->EncodeConst("   "), -1);
        ASSERT_NE(encoder->GetValueLabels(), nullptr);
        EXPECT_TRUE(encoder->GetValueLabels()->empty());
    }
    // A copy grows on its own.
    EXPECT_EQ(copy.Encode("new"), 3);
    EXPECT_EQ(clone->EncodeConst("new"), -1);
    // An assignment that emptied its own table before copying would lose the categories here;
    // "mid" must still decode from code 1.
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)

    EXPECT_EQ(assigned.Decode(1), "mid");
}

TEST(ScoreCatStringEncoder, LabelsExtendToTheCategories) {
    ScoreCatStringEncoder encoder(std::vector<std::string>{"a", "b", "c"});
    EXPECT_TRUE(encoder.GetValueLabels()->empty());
    // The first label set stretches the empty list to one entry per category, with "" for codes
    // that have none.
    encoder.SetValueLabel(1, "x");
    EXPECT_EQ(*encoder.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
    // Codes outside 0 to 2 are ignored: the list neither grows to reach 7 nor changes an existing
    // entry.
    encoder.SetValueLabel(7, "y");
    encoder.SetValueLabel(-1, "y");
    EXPECT_EQ(*encoder.GetValueLabels(), (std::vector<std::string>{"", "x", ""}));
}

TEST(ScoreCatStringEncoder, DisplayListsTheCodes) {
    ScoreCatStringEncoder encoder(std::vector<std::string>{"a", "b"});
    std::ostringstream out;
    encoder.Display(out);
    EXPECT_EQ(out.str(), "\tScoreCatStringEncoder object:  Last code = 1\n\t\t0\t\ta\n\t\t1\t\tb\n");
}

TEST(ScoreCatNumericEncoder, CodesLookupsAndDecoding) {
    ScoreCatNumericEncoder encoder(2);
    EXPECT_EQ(encoder.GetEncoderType(), 2);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 0);
    EXPECT_EQ(encoder.Encode(3.0), 0);
    EXPECT_EQ(encoder.Encode(1.0), 1);
    EXPECT_EQ(encoder.Encode(3.0), 0);
    // The text is read as a number before it is stored, so the double 7.5 finds the same code on
    // the next line.
    EXPECT_EQ(encoder.Encode(std::string("7.5")), 2);
    EXPECT_EQ(encoder.EncodeConst(7.5), 2);
    EXPECT_EQ(encoder.EncodeConst(7.5 + 1e-12), -1);  // exact equality, no tolerance
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);
    EXPECT_EQ(encoder.DecodeNum(1), 1.0);
    EXPECT_EQ(encoder.DecodeNum(3), S);
    EXPECT_EQ(encoder.DecodeNum(-1), S);
    EXPECT_EQ(encoder.Decode(0), "");

    const NumericValue one(1.0);
    const StringValue threeText("3");
    EXPECT_EQ(encoder.EncodeConst(&one), 1);
    EXPECT_EQ(encoder.EncodeConst(&threeText), 0);  // through the value's number
    EXPECT_EQ(encoder.EncodeConst(std::string("1")), 1);
    EXPECT_EQ(encoder.EncodeConst(std::string("9")), -1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 3);

    // Unreadable text is the system-missing number, which is an ordinary category.
    EXPECT_EQ(encoder.Encode(std::string("n/a")), 3);
    // DecodeNum(3) gave S above as well, when code 3 did not exist. Only the number of categories
    // tells a missing code from a category that is S.
    EXPECT_EQ(encoder.DecodeNum(3), S);
    EXPECT_EQ(encoder.EncodeConst(S), 3);
}

TEST(ScoreCatNumericEncoder, NaNIsNeverACategory) {
    ScoreCatNumericEncoder encoder(std::vector<double>{2.0, -1.0});
    const double nan = std::numeric_limits<double>::infinity() - std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so an ordered map would take it for equal to a key it
    // meets and answer that key's code. Even Encode, which otherwise adds, must turn it away
    // first.
    EXPECT_EQ(encoder.Encode(nan), -1);
    EXPECT_EQ(encoder.EncodeConst(nan), -1);
    const NumericValue nanValue(kNaN);
    EXPECT_EQ(encoder.Encode(&nanValue), -1);
    EXPECT_EQ(encoder.EncodeConst(&nanValue), -1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 2);
    // The map keeps its order: the smallest category is still found as itself.
    EXPECT_EQ(encoder.EncodeConst(-1.0), 1);
    EXPECT_EQ(encoder.EncodeConst(2.0), 0);
    EXPECT_EQ(encoder.Encode(5.0), 2);
    EXPECT_EQ(encoder.EncodeConst(5.0), 2);
}

TEST(ScoreCatNumericEncoder, CopiesKeepCategoriesAndDropLabels) {
    ScoreCatNumericEncoder source(std::vector<double>{4.0, 2.0, 8.0});
    source.SetValueLabel(1, "two");
    EXPECT_EQ(*source.GetValueLabels(), (std::vector<std::string>{"", "two", ""}));
    std::unique_ptr<ScoreEncoder> clone(source.Clone());
    ScoreCatNumericEncoder assigned(0);
    assigned = source;
    const std::vector<const ScoreEncoder*> copies{clone.get(), &assigned};
    for (const ScoreEncoder* encoder : copies) {
        EXPECT_EQ(encoder->GetNumberOfCategories(), 3);
        EXPECT_EQ(encoder->DecodeNum(2), 8.0);
        // Decoding 8.0 and looking up "2" use opposite directions, so both the code-to-number and
        // the number-to-code side must have been copied.
        EXPECT_EQ(encoder->EncodeConst(std::string("2")), 1);
        EXPECT_TRUE(encoder->GetValueLabels()->empty());
    }
    EXPECT_EQ(assigned.Encode(1.0), 3);
    EXPECT_EQ(source.EncodeConst(1.0), -1);
}

TEST(ScoreCatNumericEncoder, DisplayBreaksAfterSevenNumbers) {
    ScoreCatNumericEncoder encoder(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8});
    std::ostringstream out;
    encoder.Display(out);
    EXPECT_EQ(out.str(),
              "\tScoreCatNumericEncoder: Last code = 7\n\t\tNumeric values of categories: 1 2 3 4 5 6 7 \n8 \n");
}

TEST(ScoreBinningEncoder, BinsAreClosedOnTheRight) {
    // A value's bin is the number of cutpoints strictly below it. For 5.0 only 1.0 is below,
    // giving bin 1; for 11.0 all three are, giving bin 3. Three cutpoints thus make four bins.
    const ScoreBinningEncoder encoder({1.0, 5.0, 10.0});
    EXPECT_EQ(encoder.GetEncoderType(), 1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 4);
    // S gets no special treatment: it is binned by its size and lands in bin 0. NaN is the one
    // input in the table without a bin.
    const struct {
        double x;
        double bin;
    } cases[] = {{0.5, 0}, {1.0, 0}, {1.5, 1}, {5.0, 1}, {10.0, 2}, {11.0, 3}, {-1e300, 0},
                 {S, 0},   {std::numeric_limits<double>::infinity(), 3}, {-std::numeric_limits<double>::infinity(), 0},
                 {kNaN, -1}};
    for (const auto& c : cases) EXPECT_EQ(encoder.Encode(c.x), c.bin) << c.x;

    const NumericValue five(5.0);
    const StringValue fiveText("5");
    EXPECT_EQ(encoder.EncodeConst(&five), 1);
    EXPECT_EQ(encoder.EncodeConst(&fiveText), -1);  // a string value is not binned
    EXPECT_EQ(encoder.EncodeConst(static_cast<const ScoreValue*>(nullptr)), -1);
    // A plain text is read as a number, unlike the string value above: 1 and 5 lie below 7, so the
    // bin is 2.
    EXPECT_EQ(encoder.EncodeConst(std::string("7")), 2);
    const NumericValue nan(kNaN);
    EXPECT_EQ(encoder.EncodeConst(&nan), -1);
    // Encode for texts and values needs a non-const encoder, while the double overload does not.
    // The object itself is const, so these calls must not write to it.
    ScoreBinningEncoder& mutableEncoder = const_cast<ScoreBinningEncoder&>(encoder);
    EXPECT_EQ(mutableEncoder.Encode(std::string("12")), 3);
    EXPECT_EQ(mutableEncoder.Encode(&five), 1);
    EXPECT_EQ(encoder.GetNumberOfCategories(), 4);  // Encode adds nothing to a binning encoder
}

TEST(ScoreBinningEncoder, NoCutpointsPutEveryNumberInBinZero) {
    ScoreBinningEncoder encoder;
    // An encoder never given cutpoints reports no categories although it still answers bin 0.
    // Setting an empty list explicitly makes that one bin count.
    EXPECT_EQ(encoder.GetNumberOfCategories(), 0);
    for (double x : {-3.0, 0.0, 7.0, S}) EXPECT_EQ(encoder.Encode(x), 0.0);
    EXPECT_EQ(encoder.SetBinningCutpoints({}), 1);
    EXPECT_EQ(encoder.SetBinningCutpoints({2.0, 4.0}), 3);
    EXPECT_EQ(encoder.GetBinningCutpoints(), (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(encoder.Encode(4.0), 1.0);
}

TEST(ScoreBinningEncoder, RepeatedCutpointsCountOnlyThoseBelow) {
    // Each repeat is its own cutpoint; a value equal to them has none of them strictly below.
    const ScoreBinningEncoder encoder({1.0, 2.0, 2.0, 2.0, 2.0, 3.0});
    EXPECT_EQ(encoder.Encode(2.0), 1.0);
    EXPECT_EQ(encoder.Encode(2.5), 5.0);
    EXPECT_EQ(encoder.Encode(3.0), 5.0);
}

TEST(ScoreBinningEncoder, HasNoLabelsAndClonesItsCutpoints) {
    ScoreBinningEncoder encoder({0.0, 1.0});
    // Both label setters are accepted without effect. The list is a null pointer here, where the
    // category encoders answer an empty list, so callers handling any encoder must test for null.
    encoder.SetValueLabels({"a", "b", "c"});
    encoder.SetValueLabel(0, "a");
    EXPECT_EQ(encoder.GetValueLabels(), nullptr);
    EXPECT_EQ(encoder.Decode(1), "");
    EXPECT_EQ(encoder.DecodeNum(1), S);
    std::unique_ptr<ScoreEncoder> clone(encoder.Clone());
    encoder.SetBinningCutpoints({100.0});
    EXPECT_EQ(clone->GetNumberOfCategories(), 3);
    // Only 0.0 is below 0.5, so the clone answers 1. With the cutpoint 100 just given to the
    // source it would be 0.
    EXPECT_EQ(clone->EncodeConst(std::string("0.5")), 1);
    std::ostringstream out;
    clone->Display(out);
    EXPECT_EQ(out.str(), "\tScoreBinningEncoder: number of bins = 3\n\t\tCutpoints: 0 1 \n");
}

TEST(ScoreEncoders, LookupsWhileScoringAllocateNothing) {
    // The long category makes a trimmed temporary copy show up as an allocation; a short text
    // could fit inside the string object and hide it.
    ScoreCatStringEncoder strings(std::vector<std::string>{"alpha", "beta", "a text longer than a small-string buffer"});
    const ScoreCatNumericEncoder numbers(std::vector<double>{1.5, 2.5});
    const ScoreBinningEncoder bins({1.0, 5.0, 10.0});
    const std::string padded = "a text longer than a small-string buffer      ";
    const std::string absent = "absent text longer than a small-string buffer   ";
    const NumericValue five(5.0);
    // The counter comes after the encoders and texts, because building those allocates.
    AllocationCounting::ArmedCounter counter;
    int sum = 0;
    for (int r = 0; r < 100; ++r) {
        // Encode may be called here because the padded text finds an existing category; a new one
        // would have to be stored.
        sum += strings.EncodeConst(padded) + strings.EncodeConst(absent) + strings.Encode(padded);
        sum += numbers.EncodeConst(2.5) + bins.EncodeConst(&five) + static_cast<int>(bins.Encode(r * 0.1));
    }
    EXPECT_EQ(counter.Count(), 0);
    // Each round adds at least 5: 2 - 1 + 2 from the strings, 1 from the numbers, 1 for five, plus
    // a bin from 0 to 2. The check also keeps the results in use.
    EXPECT_GT(sum, 0);
}

}  // namespace encoder_test
