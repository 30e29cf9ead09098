/*
 * Implements the exponential smoothing models that have no seasonal part: no trend, additive
 * trend, damped trend and double smoothing. A model gets its starting state from InitSmState
 * through NonSeasonalBackcast, moves on by one period with one of its two UpdateSmState overloads
 * (with or without an observed value), and forecasts from a given state with Predict or from
 * fForecastState with Forecast. Variances and standard errors rest on weights that say how
 * strongly a past error still moves a later forecast. The weights, the update and the forecast
 * formula of a model therefore have to change together.
 */
#include "tseval/ESModels.h"

#include "ESWeights.h"

#include <cmath>

namespace AkVelmoraScore_820 {

// The start is taken at the end of the span and the slope changes sign, as a pass that runs back
// in time needs. The span must hold at least one period, because span.length - 1 would wrap at
// zero.
bool ESModel::NonSeasonalBackcast(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                                  ESSmoothingState& estimates, ESSmoothingState& initial, bool hasTrend) const {
    // Level = the span's last value, trend = minus the slope (0 without a trend).
    return Backcast(parm, series, span, estimates, initial, hasTrend, [&series, span, hasTrend](ESSmoothingState& e) {
        double slope = 0.0;
        if (hasTrend)
            series.Slope(slope, span);
        // With a slope of 2 and a last value of 14, the state starts at level 14 and trend -2. The
        // cycle of 1 means no seasonal pattern.
        e.Reset(series[span.start + span.length - 1], hasTrend ? -slope : 0.0, 1);
        return true;
    });
}

// ---- no trend ----

void ESModelNN::Forecast(const TSDataSeriesArray&, unsigned first, unsigned count, TSDataSeries& forecasts,
                         TSDataSeries& variances) const {
    forecasts.SetLength(count);
    variances.SetLength(count);
    const double alpha = fParm.Alpha();
    for (unsigned i = 0; i < count; ++i) {
        forecasts[i] = fForecastState.Level();
        // All weights equal alpha here, so the sum has a closed form and needs no running total.
        // With error variance 4, alpha 0.5 and first 1, the entries are 4, 5 and 6.
        variances[i] = fParm.ErrVariance() * (1.0 + (static_cast<double>(first) - 1.0 + i) * alpha * alpha);
    }
}

void ESModelNN::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    const double alpha = fParm.Alpha();
    esweights::StandardErrors(fParm.ErrVariance(), span.length, [alpha](unsigned long) { return alpha; }, se);
}

void ESModelNN::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    state.SetLevel(parm.Alpha() * y + (1.0 - parm.Alpha()) * state.Level());
}

// Without a value there is no error to learn from, and as the forecast is flat the level simply
// stays.
void ESModelNN::UpdateSmState(const ESSmoothingParm&, ESSmoothingState&) const {}

double ESModelNN::Predict(const ESSmoothingParm&, unsigned long, const ESSmoothingState& state) const {
    return state.Level();
}

bool ESModelNN::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& estimates, ESSmoothingState& initial) const {
    return NonSeasonalBackcast(parm, series, span, estimates, initial, false);
}

// ---- additive trend ----

namespace {
// An error e moves the level by alpha e and the trend by alpha gamma e, and j steps ahead the
// trend counts j times. With alpha 0.5 and gamma 0.2, weights 1 and 2 are 0.6 and 0.7.
double PsiLinear(const ESSmoothingParm& p, unsigned long j) {
    return p.Alpha() + static_cast<double>(j) * p.Alpha() * p.Gamma();
}
} // namespace

void ESModelAN::Forecast(const TSDataSeriesArray&, unsigned first, unsigned count, TSDataSeries& forecasts,
                         TSDataSeries& variances) const {
    forecasts.SetLength(count);
    variances.SetLength(count);
    const double level = fForecastState.Level();
    const double trend = fForecastState.Trend();
    // Entry i is horizon first + i, whose variance sums the weights up to first - 1 + i.
    double sum = 1.0;
    // Adds the weights that come before entry 0, which then adds its own below: with first 3, this
    // loop adds weight 1 and entry 0 adds weight 2. Writing j + 1 < first keeps a first of 0 from
    // wrapping.
    for (unsigned long j = 1; j + 1 < first; ++j) {
        const double w = PsiLinear(fParm, j);
        sum += w * w;
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned long h = static_cast<unsigned long>(first) + i;
        // Horizon 1 carries the error variance alone, so no weight is added for it.
        if (h >= 2) {
            const double w = PsiLinear(fParm, h - 1);
            sum += w * w;
        }
        forecasts[i] = level + static_cast<double>(h) * trend;
        variances[i] = fParm.ErrVariance() * sum;
    }
}

void ESModelAN::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    const ESSmoothingParm& p = fParm;
    esweights::StandardErrors(p.ErrVariance(), span.length, [&p](unsigned long j) { return PsiLinear(p, j); }, se);
}

void ESModelAN::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    const double level = state.Level();
    const double trend = state.Trend();
    // The trend formula needs the old level as well as the new one, hence the locals. From level
    // 10 and trend 2, with alpha and gamma 0.5 and y 16, the new level is 14 and the new trend 3.
    const double newLevel = parm.Alpha() * y + (1.0 - parm.Alpha()) * (level + trend);
    state.SetTrend(parm.Gamma() * (newLevel - level) + (1.0 - parm.Gamma()) * trend);
    state.SetLevel(newLevel);
}

// Gives the same state as an observation equal to the one-step forecast would: the level moves by
// the trend and the trend is unchanged.
void ESModelAN::UpdateSmState(const ESSmoothingParm&, ESSmoothingState& state) const {
    state.SetLevel(state.Level() + state.Trend());
}

double ESModelAN::Predict(const ESSmoothingParm&, unsigned long h, const ESSmoothingState& state) const {
    return state.Level() + static_cast<double>(h) * state.Trend();
}

bool ESModelAN::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& estimates, ESSmoothingState& initial) const {
    return NonSeasonalBackcast(parm, series, span, estimates, initial, true);
}

// ---- damped additive trend ----

double ESModelDAN::Psi(unsigned long j) const {
    const double alpha = fParm.Alpha();
    // The general formula divides by fPhi - 1, so a factor of 1 needs the undamped weight.
    // Otherwise the fraction is the closed form of phi + phi^2 + ... + phi^j: with phi 0.5 and j 2
    // it gives 0.75.
    if (fPhi == 1.0)
        return alpha + static_cast<double>(j) * alpha * fParm.Gamma();
    return alpha + alpha * fParm.Gamma() * fPhi * (std::pow(fPhi, static_cast<double>(j)) - 1.0) / (fPhi - 1.0);
}

void ESModelDAN::Forecast(const TSDataSeriesArray&, unsigned, unsigned count, TSDataSeries& forecasts,
                          TSDataSeries& variances) const {
    forecasts.SetLength(count);
    variances.SetLength(count);
    const double trend = fForecastState.Trend();
    double value = fForecastState.Level();
    double power = 1.0;
    for (unsigned i = 0; i < count; ++i) {
        // The factor is applied before the trend is added, so even the first forecast is damped.
        // Level 100, trend 10 and phi 0.5 give 105, 107.5 and 108.75.
        power *= fPhi;
        value += power * trend;
        forecasts[i] = value;
    }
    esweights::ForecastVariances(fParm.ErrVariance(), count, [this](unsigned long j) { return Psi(j); }, variances);
}

void ESModelDAN::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    esweights::StandardErrors(fParm.ErrVariance(), span.length, [this](unsigned long j) { return Psi(j); }, se);
}

void ESModelDAN::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    const double level = state.Level();
    const double damped = fPhi * state.Trend();
    const double newLevel = parm.Alpha() * y + (1.0 - parm.Alpha()) * (level + damped);
    state.SetTrend(parm.Gamma() * (newLevel - level) + (1.0 - parm.Gamma()) * damped);
    state.SetLevel(newLevel);
}

void ESModelDAN::UpdateSmState(const ESSmoothingParm&, ESSmoothingState& state) const {
    // Level and trend must both use the damped value. Unlike in the undamped model, the trend
    // shrinks even in a period without an observation.
    const double damped = fPhi * state.Trend();
    state.SetLevel(state.Level() + damped);
    state.SetTrend(damped);
}

double ESModelDAN::Predict(const ESSmoothingParm&, unsigned long h, const ESSmoothingState& state) const {
    // Adds up the same powers as Forecast, so both agree at a given horizon; h = 0 returns the
    // level itself.
    double sum = 0.0;
    double power = 1.0;
    for (unsigned long k = 0; k < h; ++k) {
        power *= fPhi;
        sum += power;
    }
    return state.Level() + sum * state.Trend();
}

bool ESModelDAN::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                             ESSmoothingState& estimates, ESSmoothingState& initial) const {
    return NonSeasonalBackcast(parm, series, span, estimates, initial, true);
}

// ---- double exponential smoothing ----

void ESModelDEN::Forecast(const TSDataSeriesArray&, unsigned, unsigned count, TSDataSeries& forecasts,
                          TSDataSeries& variances) const {
    forecasts.SetLength(count);
    variances.SetLength(count);
    const double alpha = fParm.Alpha();
    // Alpha must not be zero, as the trend is scaled by 1 / alpha. With alpha 0.5, level 10 and
    // trend 1, the first two forecasts are 12 and 13.
    for (unsigned i = 0; i < count; ++i)
        forecasts[i] = fForecastState.Level() + (static_cast<double>(i) + 1.0 / alpha) * fForecastState.Trend();
    esweights::ForecastVariances(
        fParm.ErrVariance(), count,
        [alpha](unsigned long j) { return 2.0 * alpha + (static_cast<double>(j) - 1.0) * alpha * alpha; }, variances);
}

void ESModelDEN::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    const double alpha = fParm.Alpha();
    esweights::StandardErrors(
        fParm.ErrVariance(), span.length,
        [alpha](unsigned long j) { return 2.0 * alpha + (static_cast<double>(j) - 1.0) * alpha * alpha; }, se);
}

// Alpha smooths both level and trend, and gamma is not used. An error e raises the level by alpha
// e and the trend by alpha^2 e, which with the 1 / alpha in the forecast gives the weight 2 alpha
// + (j - 1) alpha^2.
void ESModelDEN::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    const double alpha = parm.Alpha();
    const double level = state.Level();
    const double newLevel = alpha * y + (1.0 - alpha) * level;
    state.SetTrend(alpha * (newLevel - level) + (1.0 - alpha) * state.Trend());
    state.SetLevel(newLevel);
}

void ESModelDEN::UpdateSmState(const ESSmoothingParm&, ESSmoothingState& state) const {
    state.SetLevel(state.Level() + state.Trend());
}

double ESModelDEN::Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const {
    return state.Level() + ((static_cast<double>(h) - 1.0) + 1.0 / parm.Alpha()) * state.Trend();
}

bool ESModelDEN::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                             ESSmoothingState& estimates, ESSmoothingState& initial) const {
    return NonSeasonalBackcast(parm, series, span, estimates, initial, true);
}

} // namespace AkVelmoraScore_820
