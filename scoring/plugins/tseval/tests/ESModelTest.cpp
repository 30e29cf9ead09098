// The exponential smoothing framework: states, the model factory, span trimming, the fit's
// checks and the cached smoothing state.
#include "TsTestSupport.h"

#include "tseval/ESModels.h"

#include <memory>

namespace es_model_test {

using namespace AkVelmoraScore_820;
using tstest::kNA;
using tstest::Series;

// Phases and season indexes are taken modulo the cycle length. With 12 seasons, phase 14 becomes 2
// and index 25 addresses season 1.
TEST(ESSmoothingState, PhasesAndSeasons) {
    ESSmoothingState s(10.0, 1.0, 12);
    EXPECT_EQ(12u, s.CycleLength());
    s.SetPhase(14);
    EXPECT_EQ(2u, s.Phase());
    s.SetSeason(5.0);
    EXPECT_EQ(5.0, s.Season(2));
    EXPECT_EQ(5.0, s.Season(14));
    s.SetSeason(7.0, 25);
    EXPECT_EQ(7.0, s.Season(1));
    s.SetPhase(0);
    // True moves the phase one step back and false one step forward, both around the cycle: 0 goes
    // to 11 and then returns to 0.
    s.ShiftPhase(true);
    EXPECT_EQ(11u, s.Phase());
    s.ShiftPhase(false);
    EXPECT_EQ(0u, s.Phase());
    EXPECT_TRUE(s.IsValid());

    // A cycle length of 1 means no seasons: the array stays empty, the phase stays 0 whatever is
    // set or shifted, and reading a season answers -1.
    ESSmoothingState plain(1.0, 2.0, 1);
    EXPECT_EQ(1u, plain.CycleLength());
    EXPECT_EQ(0u, plain.Seasons().size());
    plain.SetPhase(14);
    EXPECT_EQ(0u, plain.Phase());
    EXPECT_EQ(-1.0, plain.Season());
    EXPECT_EQ(-1.0, plain.Season(3));
    plain.SetSeason(4.0);
    plain.ShiftPhase(true);
    EXPECT_EQ(0u, plain.Phase());
    EXPECT_TRUE(plain.IsValid());

    // A single season is no valid seasonal state.
    ESSmoothingState one;
    one.SetSeasons(std::vector<double>{1.0});
    EXPECT_FALSE(one.IsValid());
    ESSmoothingState copy(0, 0, 3);
    // The target was built for 3 seasons and has to take over the 12 of the source.
    copy = s;
    EXPECT_EQ(12u, copy.Seasons().size());
    // Setting two seasons on a state that has twelve keeps the length and replaces the leading
    // ones, so Season(1) is 2. Reset below does change the length, and it zeroes the seasons.
    copy.SetSeasons(std::valarray<double>{1, 2});
    EXPECT_EQ(12u, copy.Seasons().size());
    EXPECT_EQ(2.0, copy.Season(1));
    copy.Reset(3.0, 4.0, 2);
    EXPECT_EQ(2u, copy.Seasons().size());
    EXPECT_EQ(0.0, copy.Season(1));
    TSSpan span;
    long origin = 0;
    copy.GetSpan(span, origin);
    // Origin -1 is the position before offset 0: no observation has been folded in yet.
    EXPECT_EQ(-1, origin);
}

// A "made" of 0 means that the factory returns a null pointer. Types 7, 8 and 13 are seasonal and
// need a period of at least 2; types 1, 2, 3 and 6 ignore the period and report a season length of
// 1.
TEST(ESModel, MakeESModelTable) {
    struct Case { int type; unsigned season; int made; unsigned length; };
    const Case cases[] = {
        {1, 12, 1, 1}, {2, 7, 2, 1}, {3, 0, 3, 1}, {6, 4, 6, 1},  {7, 4, 7, 4},  {8, 12, 8, 12},
        {13, 2, 13, 2}, {13, 1, 0, 0}, {7, 0, 0, 0}, {4, 12, 0, 0}, {5, 1, 0, 0}, {9, 12, 0, 0},
        {10, 12, 0, 0}, {11, 12, 0, 0}, {12, 12, 0, 0}, {14, 12, 0, 0}, {15, 4, 0, 0}, {16, 4, 0, 0}, {0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ESModel> m(ESModel::MakeESModel(static_cast<ESModel::ESModelType>(c.type), c.season));
        if (c.made == 0) {
            EXPECT_EQ(nullptr, m) << c.type;
            continue;
        }
        ASSERT_NE(nullptr, m) << c.type;
        EXPECT_EQ(c.made, m->GetESModelType());
        EXPECT_EQ(c.length, m->SeasonLength());
        EXPECT_EQ(1u, m->ParmCount(false));
        EXPECT_EQ(0u, m->ParmCount(true));
        // The factory's models accept even values outside the usual range of smoothing weights,
        // such as an alpha of -5.
        EXPECT_TRUE(m->ParmsAdmissible(ESSmoothingParm(-5, 9, 9, -1)));
        EXPECT_EQ(0.1, m->GetParm().Alpha());
        EXPECT_EQ(1.0, m->GetParm().ErrVariance());
    }
}

// Missing values at both ends are cut from the span, and trailing ones move into the horizon. For
// {kNA, 5, kNA, 7, kNA}, start becomes 1 and length 3; a horizon of 2 becomes 3. With "keep" set,
// a horizon of 0 stays 0, otherwise it becomes 1. "inner" tells whether a gap remains between the
// first and last present value.
TEST(ESModel, TSInitEndMissingTable) {
    struct Case {
        std::vector<double> y; TSSpan in; bool keep;
        unsigned long start, length, horizon; bool inner;
    };
    const Case cases[] = {
        {{kNA, 5, kNA, 7, kNA}, {0, 5, 0}, true, 1, 3, 0, true},
        {{kNA, 5, kNA, 7, kNA}, {0, 5, 0}, false, 1, 3, 1, true},
        {{kNA, 5, kNA, 7, kNA}, {0, 5, 2}, true, 1, 3, 3, true},
        {{1, 2, 3}, {0, 3, 4}, true, 0, 3, 4, false},
        {{kNA, kNA, kNA}, {0, 3, 0}, true, 0, 0, 0, false},
        {{kNA, kNA, kNA}, {1, 2, 4}, true, 1, 0, 6, false},
        {{9, kNA, kNA, 4, kNA, kNA}, {1, 5, 0}, false, 3, 1, 2, false},
    };
    ESModelNN model;
    for (const Case& c : cases) {
        TSSpan span = c.in;
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails.
        bool inner = !c.inner;
        model.TSInitEndMissing(Series(c.y), span, inner, c.keep);
        EXPECT_EQ(c.start, span.start);
        EXPECT_EQ(c.length, span.length);
        EXPECT_EQ(c.horizon, span.horizon);
        EXPECT_EQ(c.inner, inner);
    }
}

TEST(ESModel, FitStatusTable) {
    const std::vector<double> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case { int type; unsigned season; int transform; std::vector<double> y; int code; };
    // The row with code 9 in numbers: position 0 of the period 2 holds 1, 9 and 30 at times 1, 3
    // and 5. Their mean is 13.33 and the least-squares slope 7.25, which gives 13.33 - 14.5 =
    // -1.17 at time 1. In the row above it both positions stay positive along their lines.
    const Case cases[] = {
        {1, 1, 0, {kNA, 4, kNA}, 4},                  // one present value
        {2, 1, 1, {1, 0, 3}, 5},                      // logarithm of zero
        {2, 1, 2, {1, 0, 3}, 0},                      // square root accepts zero
        {2, 1, 2, {1, -1, 3}, 5},                     // and refuses negatives
        {8, 12, 0, nine, 4},                          // three positions without value
        {7, 2, 0, {1, kNA, 3, kNA, 5}, 4},            // a position only missing
        {13, 2, 0, {1, 2, -1, 4, 5}, 5},              // multiplicative season needs positive values
        {13, 2, 0, {10, 1, 9, 2, 8, 3, 7, 4}, 0},
        {13, 2, 0, {1, 2, 9, 4, 30, 6}, 9},           // a position's line is negative at time 1
        {6, 1, 0, {1, 3, 2, 5}, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ESModel> m(ESModel::MakeESModel(static_cast<ESModel::ESModelType>(c.type), c.season));
        ASSERT_NE(nullptr, m);
        m->SetYTransformSpec(TSTransformSpec(c.transform, 0, 0));
        // One element of -3 marks the outputs: a refused fit leaves them so, a successful one
        // resizes them to the length of the series.
        TSDataSeries f = Series({-3}), v = Series({-3});
        CompStatus status;
        // Preset to -1 so that code 0 has to be written by the fit and cannot be a leftover
        // default.
        status.code = -1;
        m->Forecast(Series(c.y), TSDataSeriesArray(), TSSpan(0, c.y.size(), 0), f, v, status);
        EXPECT_EQ(c.code, status.code) << c.type << " " << c.y.size();
        EXPECT_FALSE(status.warning);
        EXPECT_EQ(0, status.detail);
        if (c.code != 0) {
            // Outputs untouched by a refused fit.
            EXPECT_EQ(1u, f.Length());
            EXPECT_EQ(-3.0, f[0]);
        } else {
            EXPECT_EQ(c.y.size(), f.Length());
            // Inside the data each forecast is one step ahead, so its variance is the error
            // variance itself. This holds in the square-root row too.
            EXPECT_EQ(m->GetParm().ErrVariance(), v[1]);
        }
    }
}

// Counts the initial-state computations.
class CountingNN : public ESModelNN {
public:
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span, ESSmoothingState& e,
                     ESSmoothingState& s) const override {
        ++fCalls;
        return ESModelNN::InitSmState(parm, series, span, e, s);
    }
    // Mutable because the overridden InitSmState is const. The count tells whether SetSmState
    // recomputed or used its cached state.
    mutable int fCalls = 0;
};

TEST(ESModel, SetSmStateIsCachedOnSpanAndOrigin) {
    CountingNN m;
    m.SetParm(ESSmoothingParm(0.5, 0, 0, 1));
    const TSDataSeries y = Series({4, 2, 6, 8});
    EXPECT_TRUE(m.SetSmState(y, TSSpan(0, 4, 0), -1));
    EXPECT_TRUE(m.SetSmState(y, TSSpan(0, 4, 3), -1));  // the horizon is not compared
    EXPECT_EQ(1, m.fCalls);
    // Backcast by hand: from level 8 back over 8, 6, 2, 4 with alpha 0.5.
    double level = 8;
    // The level runs through 8, 7, 4.5 and 4.25.
    for (double v : {8.0, 6.0, 2.0, 4.0}) level = 0.5 * v + 0.5 * level;
    EXPECT_DOUBLE_EQ(level, m.GetSmState().Level());
    // The same span with another origin is not a cache hit, so the initial state is computed again
    // before the offsets up to 1 are folded in: 4.125, then 3.0625.
    EXPECT_TRUE(m.SetSmState(y, TSSpan(0, 4, 0), 1));
    EXPECT_EQ(2, m.fCalls);
    // Folded in offsets 0 and 1.
    EXPECT_DOUBLE_EQ(0.5 * 2 + 0.5 * (0.5 * 4 + 0.5 * level), m.GetSmState().Level());
    TSSpan span;
    long origin = 0;
    m.GetSmState().GetSpan(span, origin);
    EXPECT_EQ(1, origin);
    // Offset 2 plus length 4 needs six values and there are four. The call refuses before
    // InitSmState, so the count stays at 2.
    EXPECT_FALSE(m.SetSmState(y, TSSpan(2, 4, 0), -1));  // series too short
    EXPECT_EQ(2, m.fCalls);
    EXPECT_TRUE(m.SetSmState(y, TSSpan(2, 0, 0), -1));  // length 0 resets
    EXPECT_EQ(0.0, m.GetSmState().Level());
    m.GetSmState().GetSpan(span, origin);
    EXPECT_EQ(-1, origin);
}

TEST(ESModel, BackcastOverInnerMissingUsesTheUpdateWithoutObservation) {
    ESModelAN m;
    const ESSmoothingParm p(0.5, 0.2, 0, 1);
    m.SetParm(p);
    const TSDataSeries y = Series({1, kNA, 5, 7});
    EXPECT_TRUE(m.SetSmState(y, TSSpan(0, 4, 0), -1));
    // Slope of (0, 1), (2, 5), (3, 7): 2; estimates level 7, trend -2.
    ESSmoothingState s(7, -2, 1);
    // Repeats the backcast by hand, from the last offset to the first. The gap at offset 1 still
    // takes a step, otherwise the state would fall out of line with time.
    for (int t = 3; t >= 0; --t) {
        if (t == 1)
            m.UpdateSmState(p, s);
        else
            m.UpdateSmState(p, y[t], s);
    }
    // One more step without an observation moves from offset 0 to the point before it, where the
    // forward recursion starts. The trend was estimated in reversed time, hence the changed sign
    // below.
    m.UpdateSmState(p, s);
    EXPECT_DOUBLE_EQ(s.Level(), m.GetSmState().Level());
    EXPECT_DOUBLE_EQ(-s.Trend(), m.GetSmState().Trend());
}

}  // namespace es_model_test
