// The seven smoothing models: updates, predictions, forecasts and their variances.
#include "TsTestSupport.h"

#include "tseval/ESModels.h"

#include <memory>

namespace models_test {

using namespace AkVelmoraScore_820;
using tstest::kNA;
using tstest::Series;

// Either list may be shorter than the number of horizons asked for. Horizons past its end are then
// not compared, so an empty list switches that check off, as the AA case does for its variances.
struct Expected { std::vector<double> forecasts, variances; };

// Forecasts of a model from a forecast state, first 1 unless given.
void ExpectForecasts(const ESModel& m, unsigned count, const Expected& e, unsigned first = 1) {
    // The model gets no predictor series here. Element 0 of f and v belongs to horizon first, not
    // to horizon 1, so the expected lists start there too.
    TSDataSeries f, v;
    m.Forecast(TSDataSeriesArray(), first, count, f, v);
    ASSERT_EQ(count, f.Length());
    ASSERT_EQ(count, v.Length());
    for (unsigned i = 0; i < count; ++i) {
        if (i < e.forecasts.size()) {
            EXPECT_NEAR(e.forecasts[i], f[i], 1e-12) << "forecast " << i;
        }
        if (i < e.variances.size()) {
            EXPECT_NEAR(e.variances[i], v[i], 1e-12) << "variance " << i;
        }
    }
}

// A phase is stored only together with seasons; for a non-seasonal state the phase argument is
// ignored.
ESSmoothingState State(double level, double trend, const std::vector<double>& seasons = {}, unsigned long phase = 0) {
    ESSmoothingState s(level, trend, 1);
    if (!seasons.empty()) {
        s.SetSeasons(seasons);
        s.SetPhase(phase);
    }
    return s;
}

TEST(NonSeasonalModels, ForecastTables) {
    // With alpha 0.3 and variance 2, each further horizon adds 2 * 0.3 * 0.3 = 0.18, which gives
    // 2, 2.18 and 2.36.
    ESModelNN nn;
    nn.SetParm(ESSmoothingParm(0.3, 0, 0, 2));
    nn.SetForecastSmState(State(10, 0));
    ExpectForecasts(nn, 3, {{10, 10, 10}, {2, 2.18, 2.36}});

    ESModelAN an;
    an.SetParm(ESSmoothingParm(0.5, 0.2, 0, 3));
    an.SetForecastSmState(State(100, 2));
    // The weights are psi_j = alpha + j * alpha * gamma, so 0.6 and 0.7.
    const double psi1 = 0.5 + 0.5 * 0.2, psi2 = 0.5 + 2 * 0.5 * 0.2;
    ExpectForecasts(an, 2, {{102, 104}, {3, 3 * (1 + psi1 * psi1)}});
    // Starting at horizon 3 must not restart the variance sum: it still holds the terms of
    // horizons 1 and 2, 3 * (1 + 0.36 + 0.49) = 5.55.
    ExpectForecasts(an, 1, {{106}, {3 * (1 + psi1 * psi1 + psi2 * psi2)}}, 3);

    ESModelDAN dan;
    dan.SetParm(ESSmoothingParm(0.5, 0.2, 0, 1));
    dan.SetPhi(0.8);
    dan.SetForecastSmState(State(100, 10));
    // The trend is damped before it is added, so the steps are 8, 6.4 and 5.12. The weight d2 uses
    // the closed form of the geometric sum, (0.64 - 1) / (0.8 - 1) = 1.8, which gives 0.5 + 0.08 *
    // 1.8 = 0.644.
    const double d1 = 0.5 + 0.5 * 0.2 * 0.8, d2 = 0.5 + 0.5 * 0.2 * 0.8 * (0.64 - 1) / (0.8 - 1);
    ExpectForecasts(dan, 3, {{108, 114.4, 119.52}, {1, 1 + d1 * d1, 1 + d1 * d1 + d2 * d2}});
    EXPECT_NEAR(119.52, dan.Predict(dan.GetParm(), 3, State(100, 10)), 1e-12);
    // At phi = 1 the closed form of the geometric sum would be 0 / 0. The results expected here
    // are those of the undamped trend: steps of 10 and a first weight of 0.6.
    dan.SetPhi(1.0);
    ExpectForecasts(dan, 2, {{110, 120}, {1, 1 + 0.36}});

    ESModelDEN den;
    den.SetParm(ESSmoothingParm(0.5, 0, 0, 1));
    den.SetForecastSmState(State(10, 1));
    // The first forecast is 12 and not 11, because (1 - alpha) / alpha = 1 further trend step is
    // added to the one for the horizon.
    EXPECT_EQ(12.0, den.Predict(den.GetParm(), 1, State(10, 1)));
    // psi_j = 2 alpha + (j - 1) alpha^2: 1, 1.25.
    ExpectForecasts(den, 3, {{12, 13, 14}, {1, 2, 2 + 1.5625}});
}

TEST(NonSeasonalModels, UpdatesTakeTheNewLevelFirst) {
    const ESSmoothingParm p(0.5, 0.2, 0, 1);
    ESSmoothingState s = State(10, 2);
    // UpdateSmState changes the state in place, which is why the test builds a fresh one before
    // the other models.
    ESModelAN().UpdateSmState(p, 20, s);
    EXPECT_DOUBLE_EQ(16, s.Level());                     // 0.5 * 20 + 0.5 * 12
    EXPECT_DOUBLE_EQ(0.2 * 6 + 0.8 * 2, s.Trend());      // from the old level 10
    ESModelDAN dan;
    dan.SetPhi(0.5);
    s = State(10, 2);
    // The overload without an observation moves the state one step on by its own prediction: the
    // level becomes 10 + 0.5 * 2 = 11 and the trend is damped to 1.
    dan.UpdateSmState(p, s);
    EXPECT_DOUBLE_EQ(11, s.Level());
    EXPECT_DOUBLE_EQ(1, s.Trend());
    s = State(10, 2);
    // The observation is weighed against the damped prediction 11, so the level is 0.5 * 20 + 0.5
    // * 11. The old trend also enters damped, as 1 rather than 2.
    dan.UpdateSmState(p, 20, s);
    EXPECT_DOUBLE_EQ(15.5, s.Level());
    EXPECT_DOUBLE_EQ(0.2 * 5.5 + 0.8 * 1, s.Trend());
    s = State(10, 2);
    // This model leaves the trend out of the level update, 0.5 * 20 + 0.5 * 10, and smooths the
    // trend with alpha; the gamma of 0.2 in p has no effect.
    ESModelDEN().UpdateSmState(p, 20, s);
    EXPECT_DOUBLE_EQ(15, s.Level());
    EXPECT_DOUBLE_EQ(0.5 * 5 + 0.5 * 2, s.Trend());
    s = State(10, 2);
    // Without a trend there is nothing to move the level when the observation is absent.
    ESModelNN().UpdateSmState(p, s);
    EXPECT_EQ(10, s.Level());
}

TEST(NonSeasonalModels, StandardErrorsStartAtSigma) {
    ESModelAN an;
    an.SetParm(ESSmoothingParm(0.5, 0.2, 0, 4));
    std::valarray<double> se;
    // The errors depend on the parameters and the span alone here, as the series passed is empty.
    // The first is the square root of the error variance 4, the second adds the weight 0.6
    // squared.
    an.SEofPrediction(TSDataSeries(), TSSpan(0, 2, 0), se);
    ASSERT_EQ(2u, se.size());
    EXPECT_DOUBLE_EQ(2, se[0]);
    EXPECT_DOUBLE_EQ(std::sqrt(4 * (1 + 0.36)), se[1]);
}

TEST(SeasonalModels, ForecastTables) {
    ESModelNA na(4);
    na.SetParm(ESSmoothingParm(0.5, 0, 0.2, 1));
    // The phase names the index that horizon 1 uses. From phase 2 the indices run 2, -2, 1, -1 and
    // then 2 again, so horizon 5 repeats horizon 1.
    na.SetForecastSmState(State(10, 0, {1, -1, 2, -2}, 2));
    // psi = 0.5, plus 0.2 * 0.5 at j = 4.
    ExpectForecasts(na, 5, {{12, 8, 11, 9, 12}, {1, 1.25, 1.5, 1.75, 1.75 + 0.36}});

    ESModelAA aa(2);
    aa.SetParm(ESSmoothingParm(0.5, 0.1, 0.2, 1));
    aa.SetForecastSmState(State(100, 1, {5, -5}, 1));
    // From phase 1 the sums are 100 + 1 - 5, 100 + 2 + 5 and 100 + 3 - 5.
    ExpectForecasts(aa, 3, {{96, 107, 98}, {}});
    // Predict counts the horizon from the state's phase, so horizon 1 from phase 0 uses index 1.
    // Forecast uses the phase itself for horizon 1, hence phase 1 above and phase 0 here for the
    // same 96.
    EXPECT_DOUBLE_EQ(96, aa.Predict(aa.GetParm(), 1, State(100, 1, {5, -5}, 0)));

    // psi_4 of AA with s = 4, alpha 0.5, gamma 0.1, delta 0.2: 0.5 + 0.2 + 0.1 = 0.8.
    ESModelAA aa4(4);
    aa4.SetParm(ESSmoothingParm(0.5, 0.1, 0.2, 1));
    std::valarray<double> se;
    aa4.SEofPrediction(TSDataSeries(), TSSpan(0, 5, 0), se);
    double sum = 1;
    // The weights below one season are 0.55, 0.6 and 0.65. Their squares bring the sum to 2.085,
    // and the weight 0.8 at lag 4 adds 0.64.
    for (int j = 1; j <= 3; ++j) sum += (0.5 + 0.05 * j) * (0.5 + 0.05 * j);
    EXPECT_DOUBLE_EQ(1.0, se[0]);
    EXPECT_DOUBLE_EQ(std::sqrt(sum + 0.64), se[4]);

    ESModelAM am(3);
    am.SetParm(ESSmoothingParm(0.5, 0.1, 0.2, 2));
    am.SetForecastSmState(State(10, 1, {0.5, 1.0, 2.0}, 1));
    const double psi1 = 0.55;
    // Horizon 2 sits at position 2, one period back at position 1.
    ExpectForecasts(am, 2, {{11, 24}, {2, 2 * (1 + (psi1 * 2.0 / 1.0) * (psi1 * 2.0 / 1.0))}});
}

TEST(SeasonalModels, UpdatesWriteTheIndexAtThePhase) {
    const ESSmoothingParm p(0.5, 0.2, 0.4, 1);
    ESSmoothingState s = State(10, 2, {1, 3}, 1);
    ESModelAA(2).UpdateSmState(p, 20, s);
    // The level smooths the observation less its index, 20 - 3 = 17, against the prediction 12,
    // which gives 14.5.
    const double level = 0.5 * 17 + 0.5 * 12;
    EXPECT_DOUBLE_EQ(level, s.Level());
    EXPECT_DOUBLE_EQ(0.2 * (level - 10) + 0.8 * 2, s.Trend());
    // The index is computed from the new level: 0.4 * 5.5 + 0.6 * 3 = 4. The other index and the
    // phase stay as they were, so moving the phase on is not part of the update.
    EXPECT_DOUBLE_EQ(0.4 * (20 - level) + 0.6 * 3, s.Season(1));
    EXPECT_EQ(1.0, s.Season(0));
    EXPECT_EQ(1u, s.Phase());

    s = State(10, 2, {0.5, 2}, 1);
    ESModelAM(2).UpdateSmState(p, 20, s);
    // The multiplicative model divides by the index, 20 / 2 = 10, where the additive one subtracts
    // it.
    const double ml = 0.5 * 10 + 0.5 * 12;
    EXPECT_DOUBLE_EQ(ml, s.Level());
    EXPECT_DOUBLE_EQ(0.4 * (20 / ml) + 0.6 * 2, s.Season(1));

    s = State(10, 0, {1, 3}, 0);
    ESModelNA(2).UpdateSmState(p, 20, s);
    EXPECT_DOUBLE_EQ(0.5 * 19 + 0.5 * 10, s.Level());
    EXPECT_DOUBLE_EQ(0.4 * (20 - 14.5) + 0.6 * 1, s.Season(0));
    // This update works on the state left by the one before, so the level to keep is 14.5 and not
    // the 10 it started from.
    ESModelNA(2).UpdateSmState(p, s);
    EXPECT_DOUBLE_EQ(14.5, s.Level());
}

TEST(SeasonalModels, Season1EdgeCases) {
    // A start value that is none of the expected slopes shows that the call really writes a slope
    // of 0.
    double slope = 9;
    std::valarray<double> c;
    // One value per position: slope 0 and the values themselves.
    EXPECT_TRUE(ESModelAA::Season1(slope, c, Series({kNA, 4, 7, 1, kNA}), 3, TSSpan(1, 3, 0)));
    EXPECT_EQ(0.0, slope);
    // Positions count from the start of the span: c[0] belongs to time 1, the first time in it.
    EXPECT_EQ(4.0, c[0]);
    EXPECT_EQ(1.0, c[2]);
    // With period 2 the second position has no present value at all, so no index can be estimated
    // and the call returns false.
    EXPECT_FALSE(ESModelAA::Season1(slope, c, Series({1, kNA, 3, kNA, 5, kNA}), 2, TSSpan(0, 6, 0)));
    // A position's line negative at time 1: factor not positive.
    EXPECT_FALSE(ESModelAM::Season1(slope, c, Series({1, 2, 9, 4, 30, 6}), 2, TSSpan(0, 6, 0)));
    EXPECT_FALSE(ESModelAM::Season1(slope, c, Series({1, kNA, 3, kNA}), 2, TSSpan(0, 4, 0)));
    EXPECT_TRUE(ESModelAM::Season1(slope, c, Series({2, 4, 3, 6}), 2, TSSpan(0, 4, 0)));
    // Lines 2 + 0.5(h - 1) and 4 + (h - 2): a = (1.5, 2), b = (0.5, 1), slope 0.75, d = 2.5.
    EXPECT_DOUBLE_EQ(0.75, slope);
    // Each factor is its line's value at time 1 over d: (1.5 + 0.5) / 2.5 = 0.8 and (2 + 1) / 2.5
    // = 1.2. Their mean is 1.
    EXPECT_DOUBLE_EQ(2.0 / 2.5, c[0]);
    EXPECT_DOUBLE_EQ(3.0 / 2.5, c[1]);
}

}  // namespace models_test
