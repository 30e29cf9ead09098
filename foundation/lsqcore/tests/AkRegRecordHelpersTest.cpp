/*
 * Tests how a record is laid out for a regression and how its values are then accepted or refused.
 * The extractor turns source columns into positions in a compact record, and the validator walks
 * such positions by variable kind. A refusal comes in two forms: a silent one, which leaves the
 * caller's status untouched, and an error that carries a code and, for a bad category, the
 * position and value. Hand-written tables fix the edge cases, and a randomized test compares the
 * validator with a plain restatement of its rules. Because a silent refusal writes nothing, tests
 * that share one status across calls put the failing codes last.
 */
#include "lsqcore/AkRecordExtractor.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "lsqcore/AkRowPatterns.h"
// The two component interfaces are compiled here so that a header that stops standing alone
// fails this build.
#include "lsqcore/IAkRegComponent.h"
#include "lsqcore/IAkRegOutputStats.h"

#include "DisplayCapture.h"
#include "RecordHelpers.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace ReVero_820 {
namespace ak_reg_record_helpers_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using lsqtest::Rec;

// The category rule has no separate test for this value: a missing factor is refused silently
// because it compares below -0.5.
constexpr double M = AkMV::kMissing;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AkRecordExtractorTest, LaysOutDependentFactorsCovariatesAndWeights) {
    const AkRecordExtractor e(7, {4, 2}, {0, 5}, 6, 1);
    EXPECT_EQ(e.GetCount(), 7);
    // The index list holds source columns, while the offsets below are positions within that list.
    // Covariate column 0, for example, sits at offset 3, after the dependent and two factors.
    EXPECT_EQ(e.GetAllRecordIndices(), (std::vector<int>{7, 4, 2, 0, 5, 6, 1}));
    EXPECT_EQ(e.GetDependentOffset(), 0);
    EXPECT_EQ(e.GetFactorOffsets(), (std::vector<int>{1, 2}));
    EXPECT_EQ(e.GetCovariateOffsets(), (std::vector<int>{3, 4}));
    EXPECT_EQ(e.GetFreqWeightOffset(), 5);
    EXPECT_EQ(e.GetRegrWeightOffset(), 6);
}

TEST(AkRecordExtractorTest, AbsentWeightsGetOffsetMinusOneAndResetReplacesTheLayout) {
    AkRecordExtractor e(3, {1}, {2}, 4, 5);
    // Without a frequency weight the regression weight moves up rather than leaving a gap: one
    // dependent, no factors and two covariates put it at offset 3.
    e.SetRecordIndices(0, {}, {2, 3}, -1, 6);
    EXPECT_EQ(e.GetCount(), 4);
    EXPECT_EQ(e.GetAllRecordIndices(), (std::vector<int>{0, 2, 3, 6}));
    EXPECT_TRUE(e.GetFactorOffsets().empty());
    EXPECT_EQ(e.GetCovariateOffsets(), (std::vector<int>{1, 2}));
    EXPECT_EQ(e.GetFreqWeightOffset(), -1);
    EXPECT_EQ(e.GetRegrWeightOffset(), 3);

    const AkRecordExtractor empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetFreqWeightOffset(), -1);
    EXPECT_EQ(empty.GetRegrWeightOffset(), -1);
}

// Positions: 0 dependent, 1 factor (3 categories), 2 covariate, 3 frequency weight,
// 4 regression weight, 5 factor (2 categories), 6 offset (never checked).
std::vector<AkConst::AkVariableType> Kinds() {
    using namespace AkConst;
    // The index in this list is the position in the record, so a record needs at least seven
    // values.
    return {VAR_DEPENDENT, VAR_FACTOR, VAR_COVARIATE, VAR_FREQ_WEIGHT, VAR_REGR_WEIGHT, VAR_FACTOR, VAR_OFFSET};
}

// One row of the fitting table. When valid is false, code 0 stands for a silent refusal and any
// other code for an error written to the status.
struct FitCase {
    const char* what;
    std::vector<double> values;
    bool valid;
    long code;      // 0: the status is left alone
    int position;   // discrete datum 1 of a 316
};

TEST(AkRegRecordValidatorTest, FittingCheckWithContinuousDependent) {
    // Positions and counts are parallel lists: position 1 has 3 categories and position 5 has 2.
    // The last argument, 0, makes the dependent continuous.
    const AkRegRecordValidator v(Kinds(), {1, 5}, {3, 2}, 0);
    const FitCase cases[] = {
        {"all fine", {2.5, 2, -4, 1, 0.5, 1, M}, true, 0, 0},
        {"missing dependent", {M, 0, 1, 1, 1, 0, 0}, false, 0, 0},
        {"any dependent value", {-1e300, 0, 1, 1, 1, 0, 0}, true, 0, 0},
        {"missing covariate", {1, 0, M, 1, 1, 0, 0}, false, 0, 0},
        {"zero frequency weight", {1, 0, 1, 0, 1, 0, 0}, false, 0, 0},
        {"negative regression weight", {1, 0, 1, 1, -2, 0, 0}, false, 0, 0},
        {"missing weight", {1, 0, 1, M, 1, 0, 0}, false, 0, 0},
        {"negative factor", {1, -1, 1, 1, 1, 0, 0}, false, 0, 0},
        {"missing factor", {1, M, 1, 1, 1, 0, 0}, false, 0, 0},
        {"fractional factor", {1, 1.5, 1, 1, 1, 0, 0}, false, 316, 1},
        {"small negative fraction", {1, -0.25, 1, 1, 1, 0, 0}, false, 316, 1},
        {"largest code", {1, 2, 1, 1, 1, 1, 0}, true, 0, 0},
        // A code equal to the category count would index one past every table sized by it.
        {"code equal to the count", {1, 1, 1, 1, 1, 2, 0}, false, 316, 5},
        {"code beyond the count", {1, 7, 1, 1, 1, 0, 0}, false, 316, 1},
        {"NaN factor", {1, std::nan(""), 1, 1, 1, 0, 0}, false, 316, 1},
        // A NaN or an infinity in a value that enters the sums is skipped like a missing value.
        {"NaN covariate", {1, 0, kNaN, 1, 1, 0, 0}, false, 0, 0},
        {"infinite covariate", {1, 0, kInf, 1, 1, 0, 0}, false, 0, 0},
        {"minus infinite covariate", {1, 0, -kInf, 1, 1, 0, 0}, false, 0, 0},
        {"NaN dependent", {kNaN, 0, 1, 1, 1, 0, 0}, false, 0, 0},
        {"infinite dependent", {kInf, 0, 1, 1, 1, 0, 0}, false, 0, 0},
        {"minus infinite dependent", {-kInf, 0, 1, 1, 1, 0, 0}, false, 0, 0},
        {"NaN frequency weight", {1, 0, 1, kNaN, 1, 0, 0}, false, 0, 0},
        {"infinite frequency weight", {1, 0, 1, kInf, 1, 0, 0}, false, 0, 0},
        {"NaN regression weight", {1, 0, 1, 1, kNaN, 0, 0}, false, 0, 0},
        {"infinite regression weight", {1, 0, 1, 1, kInf, 0, 0}, false, 0, 0},
        {"minus infinite regression weight", {1, 0, 1, 1, -kInf, 0, 0}, false, 0, 0},
        {"largest finite weight", {1, 0, 1, 1.7976931348623157e308, 1, 0, 0}, true, 0, 0},
        {"NaN offset is not checked", {1, 0, 1, 1, 1, 0, kNaN}, true, 0, 0},
        {"longer record", {1, 0, 1, 1, 1, 0, 0, 99}, true, 0, 0},
        {"short record", {1, 0, 1, 1, 1, 0}, false, 315, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sized from the row itself, so that the short and the longer record reach the validator
        // with their own length.
        AkCommon_820::Record r(static_cast<int>(c.values.size()));
        for (std::size_t i = 0; i < c.values.size(); ++i)
            r[static_cast<int>(i)] = c.values[i];
        // A warning the check must leave as it is when it refuses nothing.
        const AkStatus untouched(42, true);
        // A fresh copy for each row keeps an error from one case out of the next.
        AkStatus st = untouched;
        EXPECT_EQ(v.IsValidRecord(r, st), c.valid);
        if (c.code == 0) {
            // Comparing the whole status shows that a silent refusal neither clears nor replaces
            // an earlier warning.
            EXPECT_EQ(st, untouched);
        } else {
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(st.GetErrorCode(), c.code);
            if (c.code == 316) {
                EXPECT_EQ(st.GetDiscreteDatum(1), c.position);
                const double value = c.values[static_cast<std::size_t>(c.position)];
                // NaN is unequal to itself, so for the NaN factor only the code and position can
                // be compared.
                if (!std::isnan(value)) {
                    EXPECT_EQ(st.GetScaleDatum(1), value);
                }
            }
        }
    }
}

TEST(AkRegRecordValidatorTest, CategoricalDependentIsCheckedAsAFactor) {
    const AkRegRecordValidator v(Kinds(), {1, 5}, {3, 2}, 4);
    // The dependent's count lands at position 0 beside the factor counts. Positions that are not
    // categorical keep 0.
    EXPECT_EQ(v.GetCategoryBounds(), (std::vector<int>{4, 3, 0, 0, 0, 2, 0}));
    AkStatus st;
    EXPECT_TRUE(v.IsValidRecord(Rec({3, 0, 1, 1, 1, 0, 0}), st));
    EXPECT_FALSE(v.IsValidRecord(Rec({M, 0, 1, 1, 1, 0, 0}), st));
    EXPECT_TRUE(st.IsOK());
    // Four categories allow codes 0 to 3, so 3 passed above and 4 is the first one refused.
    EXPECT_FALSE(v.IsValidRecord(Rec({4, 0, 1, 1, 1, 0, 0}), st));
    EXPECT_EQ(st.GetErrorCode(), 316);
    EXPECT_EQ(st.GetDiscreteDatum(1), 0);
    EXPECT_EQ(st.GetScaleDatum(1), 4.0);
}

TEST(AkRegRecordValidatorTest, ScoringCheckIgnoresWeightsAndDependentButChecksLength) {
    const AkRegRecordValidator v(Kinds(), {1, 5}, {3, 2}, 4);
    AkStatus st;
    // A missing dependent, a zero weight and a negative weight would each fail the fitting check.
    // Here only the factors and the covariate count.
    EXPECT_TRUE(v.IsValid4Scoring(Rec({M, 2, 0, 0, -1, 1, M}), st));
    EXPECT_TRUE(st.IsOK());
    EXPECT_FALSE(v.IsValid4Scoring(Rec({1, 0, M, 1, 1, 0, 0}), st));
    EXPECT_TRUE(st.IsOK());
    for (double x : {kNaN, kInf, -kInf}) {
        EXPECT_FALSE(v.IsValid4Scoring(Rec({1, 0, x, 1, 1, 0, 0}), st)) << x;
        EXPECT_TRUE(st.IsOK());
    }
    // The weights and the dependent are not read for scoring, whatever they hold.
    EXPECT_TRUE(v.IsValid4Scoring(Rec({kNaN, 0, 0, kInf, kNaN, 0, 0}), st));
    EXPECT_TRUE(st.IsOK());
    // A negative factor stays a silent refusal in scoring too, so the shared status must still be
    // OK here.
    EXPECT_FALSE(v.IsValid4Scoring(Rec({1, -1, 0, 1, 1, 0, 0}), st));
    EXPECT_TRUE(st.IsOK());
    // Code 2 at position 5 equals that factor's count. This is the first call to write an error
    // into st, which is why the OK checks come before it.
    EXPECT_FALSE(v.IsValid4Scoring(Rec({1, 0, 0, 1, 1, 2, 0}), st));
    EXPECT_EQ(st.GetErrorCode(), 316);
    EXPECT_EQ(st.GetDiscreteDatum(1), 5);

    // A record shorter than the list of kinds is refused before any value is read.
    AkStatus shortSt;
    EXPECT_FALSE(v.IsValid4Scoring(Rec({1, 0, 0}), shortSt));
    EXPECT_TRUE(shortSt.IsError());
    EXPECT_EQ(shortSt.GetErrorCode(), 315);
}

TEST(AkRegRecordValidatorTest, EmptyValidatorAcceptsEverything) {
    // With no kinds there is no minimum length and no position to check, so even an empty record
    // passes.
    const AkRegRecordValidator v;
    AkStatus st;
    EXPECT_TRUE(v.IsValidRecord(Rec({}), st));
    EXPECT_TRUE(v.IsValid4Scoring(Rec({M}), st));
    EXPECT_TRUE(st.IsOK());
}

TEST(AkRegRecordValidatorTest, FactorWithoutCountAcceptsNoValueAndStrayPositionsAreIgnored) {
    using namespace AkConst;
    // The second factor has no matching count and gets bound 0, and position 9 lies outside the
    // two kinds and is dropped.
    const AkRegRecordValidator v({VAR_FACTOR, VAR_FACTOR}, {0, 1, 9}, {2}, 0);
    EXPECT_EQ(v.GetCategoryBounds(), (std::vector<int>{2, 0}));
    AkStatus st;
    // Value 1 passes the first factor, whose bound is 2. The second then refuses even 0, since 0
    // is not below its bound of 0.
    EXPECT_FALSE(v.IsValidRecord(Rec({1, 0}), st));
    EXPECT_EQ(st.GetErrorCode(), 316);
    EXPECT_EQ(st.GetDiscreteDatum(1), 1);
}

// The checks as the rules state them, position by position in record order: the first position
// that fails decides the answer and, for a malformed category or a short record, the status.
bool RuleVerdict(const std::vector<AkConst::AkVariableType>& kinds, const std::vector<int>& bounds,
                 int dependentCategories, const std::vector<double>& values, bool scoring, AkStatus& status) {
    using namespace AkConst;
    // Tested before the loop, because values[i] would otherwise run past the end of a short
    // record.
    if (values.size() < kinds.size()) {
        status = AkLsqStatus::Error(AkLsqStatus::kShortRecord);
        return false;
    }
    // Besides giving the verdict, this writes the status on a malformed value, so it must run only
    // for positions whose category really is checked.
    const auto category = [&](std::size_t i) {
        const double v = values[i];
        // Values below -0.5 are refused silently. Exactly -0.5 is not below the limit and goes on
        // to the next test, where its floor of -1 makes it malformed.
        if (v < -0.5)
            return false;
        // NaN fails the floor comparison, and plus infinity, which equals its own floor, fails the
        // bound. Negative zero passes as category 0.
        if (v != std::floor(v) || !(v < bounds[i])) {
            status = AkLsqStatus::Error(AkLsqStatus::kBadCategory);
            status.SetDiscreteDatum(1, static_cast<long>(i));
            status.SetScaleDatum(1, v);
            return false;
        }
        return true;
    };
    // The missing value needs its own comparison, as being finite does not exclude it.
    const auto usable = [](double v) { return std::isfinite(v) && v != M; };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const double v = values[i];
        bool pass = true;
        switch (kinds[i]) {
        case VAR_FREQ_WEIGHT:
        case VAR_REGR_WEIGHT: pass = scoring || (v > 0.0 && std::isfinite(v)); break;
        case VAR_COVARIATE: pass = usable(v); break;
        // The scoring flag comes first so that category() is not called, and cannot touch the
        // status, when the dependent is to be ignored.
        case VAR_DEPENDENT: pass = scoring || (dependentCategories > 0 ? category(i) : usable(v)); break;
        case VAR_FACTOR: pass = category(i); break;
        default: break;
        }
        if (!pass)
            return false;
    }
    return true;
}

TEST(AkRegRecordValidatorTest, RandomRecordsGetTheVerdictAndStatusOfThePositionRules) {
    using namespace AkConst;
    // Two dependents (only the first takes the dependent bound), factors with and without a count,
    // every weight kind, covariates, and kinds that are never checked.
    const std::vector<AkVariableType> kinds = {VAR_COVARIATE, VAR_FACTOR,  VAR_DEPENDENT, VAR_FREQ_WEIGHT,
                                               VAR_UNSPECIFIED, VAR_FACTOR, VAR_REGR_WEIGHT, VAR_COVARIATE,
                                               VAR_OFFSET,      VAR_DEPENDENT, VAR_FACTOR,  VAR_TRIALS};
    // Parallel to factorCounts: positions 1, 5 and 10 take 3, 1 and 2 categories.
    const std::vector<int> factorPositions = {1, 5, 10};
    const std::vector<int> factorCounts = {3, 1, 2};
    // Picked to sit on or near the limits of the rules: both sides of -0.5, fractions, codes at
    // and above the counts, huge and tiny numbers, and the non-finite values.
    const double values[] = {0.0, 1.0, 2.0, 2.5, -0.0, -0.3, -0.5, -0.7, -1.0, 3.0, 0.5, 1e300, -1e300, 4e9,
                             kNaN, kInf, -kInf, M, 1e-300, std::numeric_limits<double>::max()};
    // A fixed seed makes the engine produce the same sequence on every run.
    std::mt19937 gen(316u);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof values / sizeof values[0]) - 1);
    std::uniform_int_distribution<int> usual(0, 7);
    // Refused counts the silent refusals and malformed those that set an error, short records
    // included.
    int accepted = 0, refused = 0, malformed = 0;
    for (int dependentCategories : {0, 3}) {
        const AkRegRecordValidator v(kinds, factorPositions, factorCounts, dependentCategories);
        // Built by hand rather than read from the validator, so that both sides do not share a
        // mistake. The dependent at position 9 keeps bound 0, so with three dependent categories
        // no record can pass the fitting check.
        std::vector<int> bounds(kinds.size(), 0);
        bounds[1] = 3;
        bounds[5] = 1;
        bounds[10] = 2;
        if (dependentCategories > 0)
            bounds[2] = dependentCategories;
        // Records whose number divides by 97 lose their last value, which makes 42 short records
        // in each run of 4000.
        for (int r = 0; r < 4000; ++r) {
            // Mostly ordinary values (1 or 2 for a weight, 0 or 1 elsewhere, which the one-level
            // factor refuses), so that a failure late in the record is reached as well.
            std::vector<double> record(kinds.size() - (r % 97 == 0 ? 1 : 0));
            for (std::size_t i = 0; i < record.size(); ++i) {
                const bool weight = kinds[i] == VAR_FREQ_WEIGHT || kinds[i] == VAR_REGR_WEIGHT;
                // Seven draws in eight give an ordinary value. The rest take one from the edge
                // list.
                record[i] = usual(gen) != 0 ? (weight ? 1.0 : 0.0) + usual(gen) % 2 : values[pick(gen)];
            }
            // The same record goes through both checks, so differences between them come from the
            // rules and not from the data.
            for (bool scoring : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "record " << r << " scoring " << scoring << " categories "
                                                  << dependentCategories);
                // Starting from a warning instead of an OK status exposes a check that resets the
                // status without need.
                const AkStatus before(42, true);
                AkStatus expected = before;
                AkStatus status = before;
                const bool want = RuleVerdict(kinds, bounds, dependentCategories, record, scoring, expected);
                const AkCommon_820::Record rec = [&] {
                    AkCommon_820::Record x(static_cast<int>(record.size()));
                    for (std::size_t i = 0; i < record.size(); ++i)
                        x[static_cast<int>(i)] = record[i];
                    return x;
                }();
                EXPECT_EQ(scoring ? v.IsValid4Scoring(rec, status) : v.IsValidRecord(rec, status), want);
                EXPECT_EQ(status.GetErrorCode(), expected.GetErrorCode());
                EXPECT_EQ(status.IsError(), expected.IsError());
                EXPECT_EQ(status.GetDiscreteDatum(1), expected.GetDiscreteDatum(1));
                const double got = status.GetScaleDatum(1), wanted = expected.GetScaleDatum(1);
                // The datum may be a NaN taken from the record, which plain equality would report
                // as a mismatch.
                EXPECT_TRUE(got == wanted || (std::isnan(got) && std::isnan(wanted)));
                (want ? accepted : expected.IsError() ? malformed : refused) += 1;
            }
        }
    }
    // Each of the three answers is common enough to be compared.
    EXPECT_GT(accepted, 500);
    // These minimums guard the test itself: if the random data drifted to one kind of answer, the
    // comparisons would pass while proving little.
    EXPECT_GT(refused, 500);
    EXPECT_GT(malformed, 500);
}

TEST(AkRegRecordValidatorTest, ValidatorAndPatternsDisplayTheirContents) {
    const AkRegRecordValidator v(Kinds(), {1, 5}, {3, 2}, 0);
    const std::string s = displaytest::Captured([&] { v.Display(); });
    for (const char* text : {"Dependent", "Factor", "Covariate", "Frequency weight", "Regression Weight"})
        EXPECT_NE(s.find(text), std::string::npos) << text;

    AkRowPatterns p;
    // GetAllRecords hands out a reference that can be assigned through, which is how the rows are
    // filled here.
    p.GetAllRecords() = {1.0, 2.5};
    const std::string t = displaytest::Captured([&] { p.Display(); });
    EXPECT_NE(t.find("AkRowPatterns display start"), std::string::npos);
    EXPECT_NE(t.find("fRecordData"), std::string::npos);
    EXPECT_NE(t.find("2.5"), std::string::npos);
    EXPECT_NE(t.find("AkRowPatterns display end"), std::string::npos);
}

}  // namespace ak_reg_record_helpers_test
} // namespace ReVero_820
