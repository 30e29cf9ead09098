// The ensemble scorer over fake segments: every combination method against formulas written
// here (numpy's mean, median and argmax read as loops), the tie rules, the output switches and
// the reference model, as dumps of the output record.
#include "ensemblescorer/ScoringMiningScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/predicate/ScoringConstantPredicates.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace combination_test {

using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkScoring_820::ScoringMiningScorer;
using AkScoring_820::ScoringPredicate;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
namespace Method = AkScoring_820::AkScoringConst;

// The order here is a contract: index c is a column in each probability list, and a tie settled by
// Argmax falls to the smaller index, so A comes before B. Targets declares the categorical target
// with the same list.
const std::vector<std::string> kCategories = {"A", "B", "C"};
// Tested with == rather than a tolerance, which works because the constant is copied unchanged
// from the test data. It lies outside the range of a probability, so no real entry can collide
// with it.
constexpr double kMissing = -1.0;  // in a probability list: the segment gives no probability

// A segment that answers fixed results. An empty probability list writes no "probcategory"
// member; kMissing writes the system-missing value for that category.
struct Segment {
    // Holds a category string or a number, so one struct serves both categorical and continuous
    // targets.
    Value prediction;
    // Either empty or exactly one entry per category in kCategories order; FakeScorer and Column
    // index it without a bounds check.
    std::vector<double> probs;
    // A case that leaves weights out gets equal weights, so weighted and unweighted formulas then
    // agree.
    double weight = 1.0;
    double stddev = 0.0;
    // Makes Score return an error instead of a result.
    bool fails = false;
};

// Keeps its own copy of the segment, so the vector a test built it from may change or go away
// while the ensemble still holds the scorer. It ignores the input record, which makes a combined
// result depend on the segment data and the ensemble settings alone.
class FakeScorer : public IAkScore {
public:
    explicit FakeScorer(const Segment& segment) : fSegment(segment) {}
    bool IsReady() override { return true; }
    // Fills an entry if the caller's record already has it and adds none itself. What was not
    // written stays as the caller left it, which is how a test can notice values carried over from
    // an earlier segment.
    AkStatus Score(const ValueRecord&, ValueRecord& output) override {
        // Returns before the first write, so a failing segment leaves the output record untouched.
        if (fSegment.fails) return AkScoring_820::ScoringStatus::Error(AkScoring_820::ScoringStatus::kInputMissing);
        if (output.IndexOf("prediction") >= 0) output["prediction"] = fSegment.prediction;
        if (output.IndexOf("stddev") >= 0) output["stddev"] = fSegment.stddev;
        if (!fSegment.probs.empty()) {
            // The probability of the predicted category, reported as both probability and
            // confidence. It stays 0 when the prediction matches no category. For prediction C
            // with {0.3, 0.4, 0.3} it is 0.3, although B has the larger 0.4.
            double own = 0.0;
            for (size_t c = 0; c < kCategories.size(); ++c) {
                const double p = fSegment.probs[c];
                if (output.IndexOf("probcategory") >= 0)
                    output["probcategory"][kCategories[c]] = p == kMissing ? Value::SYSMISVALUE : p;
                if (Value(kCategories[c]) == fSegment.prediction) own = p;
            }
            if (output.IndexOf("probability") >= 0) output["probability"] = own;
            if (output.IndexOf("confidence") >= 0) output["confidence"] = own;
        }
        return AkStatus();
    }
    // Declares the two entries a segment can offer by itself. The stddev entry is the one the
    // select methods are expected to pass through to the ensemble's output.
    AkStatus Scorable(ValueRecord& output) override {
        output.Add("prediction", Value());
        output.Add("stddev", Value());
        return AkStatus();
    }
    std::string GetType() override { return "FAKE"; }
    ValueRecord* GetValueRecord(int size) override { return new ValueRecord(size); }

private:
    Segment fSegment;
};

// One continuous input x and one target t. The target's kind decides whether the ensemble combines
// category probabilities or plain numbers.
AkVarList Targets(bool continuous) {
    AkVarList list;
    list.AddContVar("x", "x", IAkVariable::InputRole);
    if (continuous) list.AddContVar("t", "t", IAkVariable::TargetResponseRole);
    else list.AddCatVar("t", "t", kCategories, IAkVariable::TargetResponseRole);
    return list;
}

// An ensemble over the segments; predicates true unless listed in `notTrue` (a false predicate
// for even entries there, none for odd ones).
std::unique_ptr<ScoringMiningScorer> Ensemble(AkSettings& settings, AkVarList& list, const std::vector<Segment>& segments,
                                              Method::MultipleModelMethod method, const std::vector<int>& notTrue = {}) {
    // The scorer is built on the caller's settings and list. The tests declare both before the
    // scorer, so they are destroyed after it; keep that order when adding a test.
    auto scorer = std::make_unique<ScoringMiningScorer>(settings, list);
    std::vector<IAkScore*> scorers;
    std::vector<ScoringPredicate*> predicates;
    for (size_t i = 0; i < segments.size(); ++i) {
        // The stream has no content, because the scoring is done by the fakes handed to SetScorer
        // below. The call registers a base model at index i, the index used for its weight and ID.
        scorer->AddBaseModel(new std::stringstream(), "TreeModel");
        scorer->SetBaseModelWeight(static_cast<int>(i), segments[i].weight);
        // IDs count from 1, so index 0 becomes "s1". The expected dumps depend on these names.
        scorer->SetBaseModelID(static_cast<int>(i), "s" + std::to_string(i + 1));
        scorers.push_back(new FakeScorer(segments[i]));
        // The position inside notTrue, not the segment index, picks the kind of predicate. With
        // {2, 3}, segment index 2 sits at position 0 and gets a false predicate, while index 3
        // sits at position 1 and gets a null pointer.
        const auto skip = std::find(notTrue.begin(), notTrue.end(), static_cast<int>(i));
        if (skip == notTrue.end()) predicates.push_back(new AkScoring_820::ScoringTruePredicate());
        else if ((skip - notTrue.begin()) % 2 == 0) predicates.push_back(new AkScoring_820::ScoringFalsePredicate());
        else predicates.push_back(nullptr);
    }
    // Both vectors were filled in the same loop, so scorer i and predicate i belong to the same
    // segment. A null predicate keeps its slot; leaving it out would shift the later ones.
    scorer->SetScorer(scorers);
    scorer->SetPredicates(predicates);
    scorer->SetMiningModelID("ens");
    scorer->SetMultiModelMethod(method);
    return scorer;
}

// ---- the reference formulas ----

std::vector<double> Column(const std::vector<Segment>& s, size_t c) {
    // Entry j belongs to segment j, which the weighted average relies on. A missing probability
    // becomes 0 rather than being dropped, so the segment still counts in the divisor: 0.6 and a
    // missing value average to 0.3. The empty test must come first, since it guards the index.
    std::vector<double> column;
    for (const Segment& seg : s) column.push_back(seg.probs.empty() || seg.probs[c] == kMissing ? 0.0 : seg.probs[c]);
    return column;
}
// Needs a non-empty list; an empty one would give 0/0, which is NaN.
double Mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}
// Takes the list by value because sorting would otherwise reorder the caller's column. For A over
// the first four segments of kFive, 0.2, 0.6, 0.1, 0.3 sorts to 0.1, 0.2, 0.3, 0.6 and gives 0.5 *
// (0.2 + 0.3) = 0.25. The list must not be empty.
double NumpyMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
// std::max_element returns the first of equal maxima, so {0.5, 0.5, 0.0} gives 0. This is the
// "first category wins" rule that Reference applies to ties.
size_t Argmax(const std::vector<double>& v) { return static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin()); }
// Gives -1 when the prediction is none of the categories, for example a number.
int CategoryOf(const Segment& s) {
    for (size_t c = 0; c < kCategories.size(); ++c)
        if (Value(kCategories[c]) == s.prediction) return static_cast<int>(c);
    return -1;
}
// Each category's share of the votes, a segment's vote counting its weight when weighted.
std::vector<double> VoteShares(const std::vector<Segment>& s, bool weighted) {
    // Each prediction must be a known category, because the result of CategoryOf is used directly
    // as an index. For kFive with weights, A collects 2 + 1 = 3, B 1 + 0.5 = 1.5 and C 1.5 of a
    // total of 6, so the shares are 0.5, 0.25 and 0.25.
    std::vector<double> shares(kCategories.size(), 0.0);
    double total = 0.0;
    for (const Segment& seg : s) {
        const double w = weighted ? seg.weight : 1.0;
        shares[static_cast<size_t>(CategoryOf(seg))] += w;
        total += w;
    }
    for (double& x : shares) x /= total;
    return shares;
}

// The prediction is stored apart from the probabilities because a tie rule may choose a category
// that Argmax would not.
struct Expected {
    std::string prediction;
    std::vector<double> probs;
};

// Covers the methods whose winner is the first largest combined value. Majority vote falls into
// the default branch and would yield zeros and A, so its test states its results by hand, as does
// the test of the max tie.
Expected Reference(const std::vector<Segment>& s, Method::MultipleModelMethod method) {
    std::vector<double> m(kCategories.size(), 0.0);
    switch (method) {
    case Method::kAverage:
        for (size_t c = 0; c < m.size(); ++c) m[c] = Mean(Column(s, c));
        break;
    case Method::kWeightedAverage: {
        // Dividing by the weight total makes the factors sum to 1. For A in kFive: (0.2*1 + 0.6*2
        // + 0.1*0.5 + 0.3*1.5 + 0.5*1) / 6 = 2.4 / 6 = 0.4.
        double total = 0.0;
        for (const Segment& seg : s) total += seg.weight;
        for (size_t c = 0; c < m.size(); ++c)
            for (size_t j = 0; j < s.size(); ++j) m[c] += s[j].weight / total * Column(s, c)[j];
        break;
    }
    case Method::kMedian:
        // Medians are taken per category and not rescaled: kFive gives 0.3, 0.4 and 0.2, which sum
        // to 0.9. The maxima below are likewise left as they are, at 0.6, 0.7 and 0.4.
        for (size_t c = 0; c < m.size(); ++c) m[c] = NumpyMedian(Column(s, c));
        break;
    case Method::kMax:
        for (size_t c = 0; c < m.size(); ++c) {
            const std::vector<double> col = Column(s, c);
            m[c] = std::max(0.0, *std::max_element(col.begin(), col.end()));
        }
        break;
    case Method::kWeightedMajorityVote:
        m = VoteShares(s, true);
        break;
    default: break;
    }
    return {kCategories[Argmax(m)], m};
}

// Checks that probability and confidence both equal the combined value of the predicted category,
// then checks the whole distribution. The expected prediction must be in kCategories, or d would
// point past the end of probs. The tolerance leaves room for rounding from a different order of
// summation.
void ExpectCombined(const ValueRecord& out, const Expected& expected, const std::string& what) {
    EXPECT_EQ(out.Get("prediction").GetString(), expected.prediction) << what;
    const size_t d = static_cast<size_t>(std::find(kCategories.begin(), kCategories.end(), expected.prediction) - kCategories.begin());
    EXPECT_NEAR(out.Get("probability").GetReal(), expected.probs[d], 1e-15) << what;
    EXPECT_NEAR(out.Get("confidence").GetReal(), expected.probs[d], 1e-15) << what;
    Value members = out.Get("probcategory");
    for (size_t c = 0; c < kCategories.size(); ++c)
        EXPECT_NEAR(members[kCategories[c]].GetReal(), expected.probs[c], 1e-15) << what << " " << kCategories[c];
}

// Turns the whole record into text, so a comparison also catches extra, absent or reordered
// entries.
std::string Dump(const ValueRecord& record) {
    std::ostringstream out;
    out << record;
    return out.str();
}

// Five segments: two votes each for A and B, one for C.
const std::vector<Segment> kFive = {
    {Value("B"), {0.2, 0.5, 0.3}, 1.0},  {Value("A"), {0.6, 0.3, 0.1}, 2.0}, {Value("B"), {0.1, 0.7, 0.2}, 0.5},
    {Value("C"), {0.3, 0.3, 0.4}, 1.5},  {Value("A"), {0.5, 0.4, 0.1}, 1.0},
};

// Scorable runs first to lay out the output entries, then Score fills them. The record is returned
// even when scoring fails, so a test can check what a failure leaves behind. EXPECT is used
// because gtest's ASSERT macros need a function returning void.
ValueRecord ScoreOnce(ScoringMiningScorer& scorer, AkStatus& status) {
    ValueRecord out;
    EXPECT_TRUE(scorer.Scorable(out).IsOK());
    ValueRecord in;
    in.Add("x", Value(1.0));
    status = scorer.Score(in, out);
    return out;
}

// The expected values come from Reference, so a case belongs here only if its ties go to the first
// category.
TEST(EnsembleCombination, EveryProbabilityMethodAgainstItsFormula) {
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        Method::MultipleModelMethod method;
    };
    const std::vector<Case> cases = {
        {"average", kFive, Method::kAverage},
        {"weighted average: weights scaled to sum 1", kFive, Method::kWeightedAverage},
        {"median of five", kFive, Method::kMedian},
        {"median of four averages the middle two", {kFive.begin(), kFive.begin() + 4}, Method::kMedian},
        {"max", kFive, Method::kMax},
        {"weighted majority vote: A has weight 3 against 1.5", kFive, Method::kWeightedMajorityVote},
        {"weighted majority vote 1, 1, 3 on A, A, B: B", {{Value("A"), {0.6, 0.4, 0.0}, 1.0}, {Value("A"), {0.9, 0.1, 0.0}, 1.0},
                                                           {Value("B"), {0.2, 0.8, 0.0}, 3.0}}, Method::kWeightedMajorityVote},
        {"average tie goes to the first category", {{Value("A"), {0.5, 0.5, 0.0}}, {Value("B"), {0.5, 0.5, 0.0}}}, Method::kAverage},
    };
    // Settings, variable list and scorer are new for each case, so no method or weight carries
    // over to the next.
    for (const Case& c : cases) {
        AkSettings settings;
        AkVarList list = Targets(false);
        auto scorer = Ensemble(settings, list, c.segments, c.method);
        AkStatus status;
        const ValueRecord out = ScoreOnce(*scorer, status);
        // ASSERT ends the whole test at the first failing case, since the values checked next
        // would mean nothing.
        ASSERT_TRUE(status.IsOK()) << c.what;
        ExpectCombined(out, Reference(c.segments, c.method), c.what);
    }
}

TEST(EnsembleCombination, MajorityVoteAndItsTieRules) {
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        // Turns off the tie rule based on the voters' mean probability; a tie then stays with the
        // first category.
        bool randomForest;
        Expected expected;
    };
    // The probabilities are the vote shares; a tie of votes goes to the category whose own
    // voters give it the higher mean probability.
    const std::vector<Case> cases = {
        {"two votes each for A and B: B by its voters' mean probability 0.6 against 0.55", kFive, false,
         {"B", {0.4, 0.4, 0.2}}},
        {"A, B, B: B with two votes of three",
         {{Value("A"), {0.9, 0.1, 0.0}}, {Value("B"), {0.2, 0.6, 0.2}}, {Value("B"), {0.1, 0.7, 0.2}}},
         false,
         {"B", {1.0 / 3.0, 2.0 / 3.0, 0.0}}},
        {"one vote each, B's 0.9 beats A's 0.8", {{Value("A"), {0.8, 0.2, 0.0}}, {Value("B"), {0.1, 0.9, 0.0}}}, false,
         {"B", {0.5, 0.5, 0.0}}},
        {"the same in a random forest: vote shares, A first", {{Value("A"), {0.8, 0.2, 0.0}}, {Value("B"), {0.1, 0.9, 0.0}}}, true,
         {"A", {0.5, 0.5, 0.0}}},
        {"a segment without a probability for its own category: vote shares",
         {{Value("A"), {0.8, 0.2, 0.0}}, {Value("C"), {0.2, 0.1, kMissing}}, {Value("C"), {0.0, 0.0, 1.0}}},
         false,
         {"C", {1.0 / 3.0, 0.0, 2.0 / 3.0}}},
        {"equal means keep the first tied category", {{Value("B"), {0.3, 0.7, 0.0}}, {Value("A"), {0.7, 0.3, 0.0}}}, false,
         {"A", {0.5, 0.5, 0.0}}},
    };
    // The last case lists the B segment before the A segment, and both means are 0.7. A is still
    // expected, so "first" refers to category order and not to segment order.
    for (const Case& c : cases) {
        AkSettings settings;
        AkVarList list = Targets(false);
        auto scorer = Ensemble(settings, list, c.segments, Method::kMajorityVote);
        // Has to come before scoring, as it changes how the tie is decided. With the same two
        // segments, B wins on 0.9 against 0.8 without this call, and A wins with it.
        if (c.randomForest) scorer->CheckRandomForest("My Random Forest");
        AkStatus status;
        const ValueRecord out = ScoreOnce(*scorer, status);
        ASSERT_TRUE(status.IsOK()) << c.what;
        ExpectCombined(out, c.expected, c.what);
    }
}

TEST(EnsembleCombination, MaxTieGoesToTheCategoryMostSegmentsRateAtTheMaximum) {
    // A and B both peak at 0.7, but one segment gives A that value and two give it to B. Argmax
    // would answer A, so the expected result is written out instead of taken from Reference.
    const std::vector<Segment> segments = {
        {Value("A"), {0.7, 0.2, 0.1}}, {Value("B"), {0.3, 0.7, 0.0}}, {Value("B"), {0.1, 0.7, 0.2}}};
    AkSettings settings;
    AkVarList list = Targets(false);
    auto scorer = Ensemble(settings, list, segments, Method::kMax);
    AkStatus status;
    const ValueRecord out = ScoreOnce(*scorer, status);
    ASSERT_TRUE(status.IsOK());
    ExpectCombined(out, {"B", {0.7, 0.7, 0.2}}, "max tie");
}

TEST(EnsembleCombination, ContinuousMethodsAgainstTheirFormulas) {
    const std::vector<double> p = {3.0, 1.0, 4.0, 1.5, 9.0};
    const std::vector<double> w = {1.0, 2.0, 0.5, 1.5, 1.0};
    std::vector<Segment> segments;
    // Probabilities stay empty for a continuous target. The deviations 0.25, 0.5 and so on all
    // differ, so the value that reaches the output tells which segment it came from.
    for (size_t i = 0; i < p.size(); ++i) segments.push_back({Value(p[i]), {}, w[i], 0.25 * static_cast<double>(i + 1)});
    double weightedSum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) weightedSum += w[i] * p[i];
    struct Case {
        Method::MultipleModelMethod method;
        double expected;
    };
    // The weights sum to 6 and the weighted sum is 18.25, about 3.04 after division. Select-all is
    // expected to give the first segment's 3, the same as select-first.
    const std::vector<Case> cases = {
        {Method::kAverage, Mean(p)},
        {Method::kWeightedAverage, weightedSum / 6.0},
        {Method::kMedian, NumpyMedian(p)},
        {Method::kMax, 9.0},
        {Method::kSum, 18.5},
        // sorted 1 (2), 1.5 (1.5), 3 (1), 4 (0.5), 9 (1): the running weight reaches 3 at 1.5
        {Method::kWeightedMedian, 1.5},
        {Method::kSelectFirst, 3.0},
        {Method::kSelectAll, 3.0},
    };
    for (const Case& c : cases) {
        AkSettings settings;
        AkVarList list = Targets(true);
        auto scorer = Ensemble(settings, list, segments, c.method);
        AkStatus status;
        const ValueRecord out = ScoreOnce(*scorer, status);
        ASSERT_TRUE(status.IsOK()) << c.method;
        EXPECT_NEAR(out.Get("prediction").GetReal(), c.expected, 1e-14) << c.method;
        // Selecting hands on a single segment's result, including its deviation, here the first
        // one's 0.25. The combining methods must not even have a stddev entry in the output.
        const bool select = c.method == Method::kSelectFirst || c.method == Method::kSelectAll;
        EXPECT_EQ(out.IndexOf("stddev") >= 0, select) << c.method;
        if (select) {
            EXPECT_EQ(out.Get("stddev").GetReal(), 0.25);
        }
    }
    // Weighted median over an even split: the running weight reaches half exactly at 2.
    std::vector<Segment> even = {{Value(2.0), {}, 1.0}, {Value(5.0), {}, 1.0}};
    AkSettings settings;
    AkVarList list = Targets(true);
    auto scorer = Ensemble(settings, list, even, Method::kWeightedMedian);
    AkStatus status;
    // The total weight is 2, so half is 1, reached at the first value. The lower value is taken as
    // it stands, not the midpoint 3.5 that NumpyMedian would give.
    EXPECT_EQ(ScoreOnce(*scorer, status).Get("prediction").GetReal(), 2.0);
}

// Checks that a method unfit for the target and a record no segment could score end alike: an
// error status and a null prediction.
TEST(EnsembleCombination, MethodsWithoutAResultAndUnscoredRecordsAre260084) {
    struct Case {
        const char* what;
        bool continuous;
        Method::MultipleModelMethod method;
        std::vector<int> notTrue;
        bool allFail;
    };
    const std::vector<Case> cases = {
        {"sum of a categorical target", false, Method::kSum, {}, false},
        {"weighted median of a categorical target", false, Method::kWeightedMedian, {}, false},
        {"no method", false, Method::kMethodNone, {}, false},
        {"an unknown code", false, static_cast<Method::MultipleModelMethod>(42), {}, false},
        {"majority vote of a continuous target", true, Method::kMajorityVote, {}, false},
        {"weighted majority vote of a continuous target", true, Method::kWeightedMajorityVote, {}, false},
        {"every predicate false or absent", false, Method::kAverage, {0, 1, 2, 3, 4}, false},
        {"every segment fails", false, Method::kAverage, {}, true},
    };
    for (const Case& c : cases) {
        // A copy, since the loops below overwrite predictions and failure flags while kFive is
        // shared by other tests.
        std::vector<Segment> segments = kFive;
        // Numbers replace the letters so that the segments fit the continuous target and the vote
        // method itself is what fails.
        if (c.continuous) {
            for (Segment& s : segments) s.prediction = Value(2.0);
        }
        for (Segment& s : segments) {
            s.fails = c.allFail;
        }
        AkSettings settings;
        AkVarList list = Targets(c.continuous);
        auto scorer = Ensemble(settings, list, segments, c.method, c.notTrue);
        AkStatus status;
        const ValueRecord out = ScoreOnce(*scorer, status);
        EXPECT_TRUE(status.IsError()) << c.what;
        EXPECT_EQ(status.GetErrorCode(), AkScoring_820::ScoringStatus::kInputMissing) << c.what;
        // The entry exists because Scorable added it; it must stay null rather than hold the
        // result of one segment.
        EXPECT_TRUE(out.Get("prediction").IsNull()) << c.what;
    }
    // Without a target variable both calls are 260033.
    AkSettings settings;
    AkVarList inputsOnly;
    inputsOnly.AddContVar("x", "x", IAkVariable::InputRole);
    ScoringMiningScorer bare(settings, inputsOnly);
    ValueRecord out;
    EXPECT_EQ(bare.Scorable(out).GetErrorCode(), AkScoring_820::ScoringStatus::kNoPredictedField);
    // One record can serve as input and output because the call is expected to stop at the missing
    // target.
    EXPECT_EQ(bare.Score(out, out).GetErrorCode(), AkScoring_820::ScoringStatus::kNoPredictedField);
    // No scorer was ever set here, hence not ready and no type to report.
    EXPECT_FALSE(bare.IsReady());
    EXPECT_EQ(bare.GetType(), "UNKNOWN");
}

TEST(EnsembleCombination, SegmentsNotScoredOrLeavingEntriesAloneCountNothing) {
    // Segment 2 writes a prediction but no probabilities: it contributes zeros, not the values
    // segment 1 left in the working record. Segments 3 (false predicate) and 4 (no predicate)
    // are not scored at all.
    const std::vector<Segment> segments = {{Value("A"), {0.6, 0.4, 0.0}},
                                           {Value("B"), {}},
                                           {Value("C"), {0.0, 0.0, 1.0}},
                                           {Value("C"), {0.0, 0.0, 1.0}}};
    AkSettings settings;
    AkVarList list = Targets(false);
    auto scorer = Ensemble(settings, list, segments, Method::kAverage, {2, 3});
    AkStatus status;
    ValueRecord out = ScoreOnce(*scorer, status);
    ASSERT_TRUE(status.IsOK());
    // Two segments were scored, so the divisor is 2: A is (0.6 + 0) / 2 = 0.3 and B (0.4 + 0) / 2
    // = 0.2. Counting the skipped ones would halve these values, and leaving out the segment
    // without probabilities would double them.
    ExpectCombined(out, {"A", {0.3, 0.2, 0.0}}, "average of two");
    // The same scorer on a second record gives the same answer.
    ValueRecord in;
    in.Add("x", Value(2.0));
    // Scorable is not called again, so this also covers scoring into an output record that still
    // holds the previous result.
    ASSERT_TRUE(scorer->Score(in, out).IsOK());
    ExpectCombined(out, {"A", {0.3, 0.2, 0.0}}, "second record");
}

TEST(EnsembleCombination, SwitchesReferenceModelAndActiveModelAsDumps) {
    const std::vector<Segment> segments = {{Value("A"), {0.6, 0.4, 0.0}}, {Value("B"), {0.2, 0.8, 0.0}},
                                           {Value("A"), {0.9, 0.1, 0.0}}};
    struct Case {
        const char* what;
        // Switches for the sources written to the output. With the ensemble alone the entries are
        // flat; once base models or the reference model are shown, each entry is nested by model
        // ID.
        bool ensemble, base, reference;
        // Empty means no model is singled out.
        std::string active;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"defaults", true, false, false, "",
         "[confidence:0.6,prediction:B,probability:0.6,probcategory:[A:0.4,B:0.6,C:0]]"},
        {"base models: the false third segment leaves its entry empty", true, true, false, "",
         "[confidence:[ens:0.6,s1:0.6,s2:0.8,s3:],prediction:[ens:B,s1:A,s2:B,s3:],"
         "probability:[ens:0.6,s1:0.6,s2:0.8,s3:],"
         "probcategory:[ens:[A:0.4,B:0.6,C:0],s1:[A:0.6,B:0.4,C:0],s2:[A:0.2,B:0.8,C:0],s3:[A:,B:,C:]]]"},
        {"reference model beside the ensemble", true, false, true, "",
         "[confidence:[ens:0.6,ref:0.3],prediction:[ens:B,ref:C],probability:[ens:0.6,ref:0.3],"
         "probcategory:[ens:[A:0.4,B:0.6,C:0],ref:[A:0.3,B:0.4,C:0.3]]]"},
        {"the active reference model answers for the ensemble", true, false, false, "ref",
         "[confidence:0.3,prediction:C,probability:0.3,probcategory:[A:0.3,B:0.4,C:0.3]]"},
        {"base models only", false, true, false, "",
         "[confidence:[s1:0.6,s2:0.8,s3:],prediction:[s1:A,s2:B,s3:],probability:[s1:0.6,s2:0.8,s3:],"
         "probcategory:[s1:[A:0.6,B:0.4,C:0],s2:[A:0.2,B:0.8,C:0],s3:[A:,B:,C:]]]"},
    };
    for (const Case& c : cases) {
        AkSettings settings;
        // The switches are put in place before the scorer is built from these settings.
        settings.AddSetting("isEnsemble", c.ensemble ? "true" : "false", true);
        settings.AddSetting("isBaseModels", c.base ? "true" : "false", true);
        settings.AddSetting("isReferenceModel", c.reference ? "true" : "false", true);
        AkVarList list = Targets(false);
        // The third segment's predicate is false: the average of the first two, B at 0.6.
        auto scorer = Ensemble(settings, list, segments, Method::kAverage, {2});
        // Set in every case, even where the reference output is off, so the default dump also
        // shows that a merely present reference model stays out. Its prediction C has 0.3 while B
        // has 0.4: the dumps keep the model's own choice instead of picking the largest
        // probability.
        scorer->SetRefScorer(new FakeScorer({Value("C"), {0.3, 0.4, 0.3}}));
        scorer->SetRefModelID("ref");
        scorer->SetActiveModelID(c.active);
        AkStatus status;
        const ValueRecord out = ScoreOnce(*scorer, status);
        // EXPECT lets the dump still be compared after a bad status, and the remaining cases still
        // run.
        EXPECT_TRUE(status.IsOK()) << c.what;
        EXPECT_EQ(Dump(out), c.expected) << c.what;
    }
}

TEST(EnsembleCombination, RandomForestNamesAndBookkeeping) {
    struct Case {
        const char* text;
        bool forest;
    };
    // Both words are needed, in either order, in any letter case and with or without a space
    // between them.
    const std::vector<Case> cases = {{"randomForest", true}, {"RANDOM FOREST", true}, {"forest of random trees", true},
                                     {"random", false},      {"Forest", false},       {"", false}};
    for (const Case& c : cases) {
        AkSettings settings;
        AkVarList list = Targets(false);
        ScoringMiningScorer scorer(settings, list);
        scorer.CheckRandomForest(c.text);
        // A later text without the words must not clear the flag, so one match is enough.
        scorer.CheckRandomForest("other");
        EXPECT_EQ(scorer.IsRandomForest(), c.forest) << c.text;
    }
    AkSettings settings;
    AkVarList list = Targets(false);
    ScoringMiningScorer scorer(settings, list);
    // Setting an index beyond the end grows the list, filling the gap with 0.0 for weights and
    // with an empty string for IDs.
    scorer.SetBaseModelWeight(2, 2.5);
    scorer.SetBaseModelID(1, "b");
    EXPECT_EQ(scorer.GetBaseModelWeights(), (std::vector<double>{0.0, 0.0, 2.5}));
    EXPECT_EQ(scorer.GetBaseModelIDs(), (std::vector<std::string>{"", "b"}));
    // The returned index is 0 although three weights are already stored, so models are counted
    // separately from weights. Predicate streams have their own count, also from 0.
    EXPECT_EQ(scorer.AddBaseModel(new std::stringstream(), "TreeModel"), 0);
    EXPECT_EQ(scorer.AddPredicateStream(new std::stringstream()), 0);
    EXPECT_EQ(scorer.AddPredicateStream(new std::stringstream()), 1);
    scorer.SetRefModel(new std::stringstream());
    scorer.SetRefModel(new std::stringstream());  // the first is deleted (LeakSanitizer)
    scorer.SetScorer({new FakeScorer({Value("A"), {1.0, 0.0, 0.0}})});
    scorer.SetScorer({});  // ignored while scorers are held
    EXPECT_EQ(scorer.GetBaseModelSize(), 1);
    EXPECT_TRUE(scorer.IsReady());
    // The type comes from the held FakeScorer, which shows that the empty list did not replace it.
    EXPECT_EQ(scorer.GetType(), "FAKE");
}

}  // namespace combination_test
