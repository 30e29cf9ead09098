/*
 * Implements the smoothing models with a repeating season: additive without trend, additive with
 * trend, and multiplicative with trend. InitSmState estimates one index per position in the
 * season, hands these to Backcast as a starting state, and gives up when a position has no value.
 * The updates then correct level, trend and the index of the current phase, while Forecast and
 * Predict combine level and trend with the index of the target period. Forecast takes the phase of
 * fForecastState as that of the first forecast, whereas Predict takes the phase of its state as
 * that of the period before.
 */
#include "tseval/ESModels.h"

#include "ESWeights.h"
#include "tseval/LaMath.h"

#include <algorithm>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

// psi_j of the seasonal models: alpha (+ j alpha gamma with a trend), plus delta (1 - alpha)
// when j is a whole multiple of the cycle.
double SeasonalPsi(const ESSmoothingParm& p, bool trended, unsigned long cycle, unsigned long j) {
    // The level absorbs alpha of an error, and delta of the remaining (1 - alpha) goes into the
    // index, which is used again a full cycle later. With alpha 0.2, delta 0.5, cycle 4 and no
    // trend, weights 1 to 3 are 0.2 and weight 4 is 0.6. Testing cycle first avoids a remainder by
    // zero.
    double w = p.Alpha();
    if (trended)
        w += static_cast<double>(j) * p.Alpha() * p.Gamma();
    if (cycle > 0 && j % cycle == 0)
        w += p.Delta() * (1.0 - p.Alpha());
    return w;
}

// Standard errors of horizons 1 .. n with the weights over the season length s.
void SeasonalStandardErrors(const ESSmoothingParm& p, bool trended, unsigned long s, unsigned long n,
                            std::valarray<double>& se) {
    esweights::StandardErrors(p.ErrVariance(), n, [&p, trended, s](unsigned long j) { return SeasonalPsi(p, trended, s, j); },
                              se);
}

// The estimates state of a seasonal model: s zero indices, phase, span and origin cleared.
void ResetSeasonalEstimates(ESSmoothingState& estimates, unsigned long s) { estimates.Reset(0.0, 0.0, s); }

// Level = the span's last value, the trend, the indices, and the phase of the span's last period.
void FinishSeasonalEstimates(ESSmoothingState& e, const TSDataSeries& series, TSSpan span, unsigned long s,
                             double trend, const std::valarray<double>& indices) {
    e.SetLevel(series[span.start + span.length - 1]);
    e.SetTrend(trend);
    e.SetSeasons(indices);
    const unsigned long c = e.CycleLength();
    // The last period sits at position (length - 1) % s; adding s first keeps a length of 0 from
    // wrapping. A span of 10 with s = 4 gives 13 % 4 = 1. The cycle is read after SetSeasons so
    // that the phase fits the indices now stored.
    e.SetPhase(((s - 1 + span.length) % s) % c);
}

// Forecast entries of the seasonal models from the forecast state: value(i, level, trend, index)
// gives entry i; variances by the weights over the state's cycle.
template <typename Value>
void SeasonalForecast(const ESSmoothingState& state, const ESSmoothingParm& parm, bool trended, unsigned count,
                      TSDataSeries& forecasts, TSDataSeries& variances, Value value) {
    // The callable receives only the entry number and the index; level and trend are captured by
    // the caller's lambda. Phase() + i is passed on unreduced, so Season has to accept positions
    // beyond the cycle.
    forecasts.SetLength(count);
    variances.SetLength(count);
    const unsigned long c = state.CycleLength();
    for (unsigned i = 0; i < count; ++i)
        forecasts[i] = value(i, state.Season(state.Phase() + i));
    esweights::ForecastVariances(parm.ErrVariance(), count,
                                 [&parm, trended, c](unsigned long j) { return SeasonalPsi(parm, trended, c, j); },
                                 variances);
}

} // namespace

// ---- no trend, additive season ----

void ESModelNA::Forecast(const TSDataSeriesArray&, unsigned, unsigned count, TSDataSeries& forecasts,
                         TSDataSeries& variances) const {
    const double level = fForecastState.Level();
    SeasonalForecast(fForecastState, fParm, false, count, forecasts, variances,
                     [level](unsigned, double index) { return level + index; });
}

void ESModelNA::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    SeasonalStandardErrors(fParm, false, SeasonLength(), span.length, se);
}

void ESModelNA::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    // The old index must be read first, since it takes the season out of y for the level, and the
    // new level in turn yields the new index. With alpha and delta 0.5, level 100, index 10 and y
    // 120, the level becomes 105 and the index 12.5.
    const double index = state.Season();
    const double level = parm.Alpha() * (y - index) + (1.0 - parm.Alpha()) * state.Level();
    state.SetLevel(level);
    state.SetSeason(parm.Delta() * (y - level) + (1.0 - parm.Delta()) * index);
}

void ESModelNA::UpdateSmState(const ESSmoothingParm&, ESSmoothingState&) const {}

double ESModelNA::Predict(const ESSmoothingParm&, unsigned long h, const ESSmoothingState& state) const {
    return state.Level() + state.Season(state.Phase() + h);
}

bool ESModelNA::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& estimates, ESSmoothingState& initial) const {
    const unsigned long s = SeasonLength();
    // Gives the state its cycle of s before Backcast starts to work with it.
    ResetSeasonalEstimates(estimates, s);
    return Backcast(parm, series, span, estimates, initial, false, [&series, span, s](ESSmoothingState& e) {
        std::vector<double> sums(s, 0.0);
        std::vector<unsigned long> counts(s, 0);
        double total = 0.0;
        unsigned long n = 0;
        for (unsigned long t = span.start; t < span.start + span.length; ++t) {
            if (series.IsMissing(t))
                continue;
            // Positions count from the start of the span, not of the series, which matches the
            // phase set by FinishSeasonalEstimates.
            const unsigned long k = (t - span.start) % s;
            sums[k] += series[t];
            ++counts[k];
            total += series[t];
            ++n;
        }
        std::valarray<double> indices(s);
        const double mean = n > 0 ? total / static_cast<double>(n) : 0.0;
        for (unsigned long k = 0; k < s; ++k) {
            // A position without values has no index, so the whole estimate fails. This also
            // covers a span with no values at all, for which the mean above is set to 0 just to
            // avoid dividing by zero.
            if (counts[k] == 0)
                return false;
            // The index is the position's mean less the mean of all values: 10, 20, 12, 22 with s
            // = 2 has mean 16 and gives -5 and 5.
            indices[k] = sums[k] / static_cast<double>(counts[k]) - mean;
        }
        FinishSeasonalEstimates(e, series, span, s, 0.0, indices);
        return true;
    });
}

// ---- additive trend, additive season ----

void ESModelAA::Forecast(const TSDataSeriesArray&, unsigned, unsigned count, TSDataSeries& forecasts,
                         TSDataSeries& variances) const {
    const double level = fForecastState.Level();
    const double trend = fForecastState.Trend();
    SeasonalForecast(fForecastState, fParm, true, count, forecasts, variances,
                     [level, trend](unsigned i, double index) { return level + (i + 1.0) * trend + index; });
}

void ESModelAA::SEofPrediction(const TSDataSeries&, TSSpan span, std::valarray<double>& se) const {
    SeasonalStandardErrors(fParm, true, SeasonLength(), span.length, se);
}

void ESModelAA::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    const double index = state.Season();
    const double level = state.Level();
    // Both the trend and the index depend on the new level, and the trend on the old one too. From
    // level 100, trend 2 and index 10, with the three parameters at 0.5 and y 116, the results are
    // level 104, trend 3 and index 11.
    const double newLevel = parm.Alpha() * (y - index) + (1.0 - parm.Alpha()) * (level + state.Trend());
    state.SetTrend(parm.Gamma() * (newLevel - level) + (1.0 - parm.Gamma()) * state.Trend());
    state.SetLevel(newLevel);
    state.SetSeason(parm.Delta() * (y - newLevel) + (1.0 - parm.Delta()) * index);
}

void ESModelAA::UpdateSmState(const ESSmoothingParm&, ESSmoothingState& state) const {
    state.SetLevel(state.Level() + state.Trend());
}

double ESModelAA::Predict(const ESSmoothingParm&, unsigned long h, const ESSmoothingState& state) const {
    return state.Level() + static_cast<double>(h) * state.Trend() + state.Season(state.Phase() + h);
}

bool ESModelAA::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& estimates, ESSmoothingState& initial) const {
    const unsigned long s = SeasonLength();
    ResetSeasonalEstimates(estimates, s);
    return Backcast(parm, series, span, estimates, initial, true, [&series, span, s](ESSmoothingState& e) {
        double slope = 0.0;
        std::valarray<double> indices;
        if (!Season1(slope, indices, series, s, span))
            return false;
        // Season1 returns one intercept per position, which still contains the general height of
        // the series. Centring leaves only the seasonal part, because the level is kept
        // separately.
        indices -= indices.sum() / static_cast<double>(s);
        FinishSeasonalEstimates(e, series, span, s, -slope, indices);
        return true;
    });
}

// Fits y = slope * u + indices[k] by least squares, with u counted from 1 and k the position in
// the season. There is no common intercept, as the s separate ones would make it redundant. For 1,
// 5, 3, 7 with s = 2, the slope is 1 and the indices are 0 and 3. Returns false when a position
// has no value or the system can't be solved.
bool ESModelAA::Season1(double& slope, std::valarray<double>& indices, const TSDataSeries& series, unsigned long s,
                        const TSSpan& span) {
    double suu = 0.0;
    double suy = 0.0;
    std::vector<double> count(s, 0.0);
    std::vector<double> sumY(s, 0.0);
    std::vector<double> sumU(s, 0.0);
    for (unsigned long u = 1; u <= span.length; ++u) {
        const unsigned long t = span.start + u - 1;
        if (series.IsMissing(t))
            continue;
        const double x = static_cast<double>(u);
        const double y = series[t];
        const unsigned long k = (u - 1) % s;
        suu += x * x;
        suy += x * y;
        count[k] += 1.0;
        sumY[k] += y;
        sumU[k] += x;
    }
    bool allSingle = true;
    for (unsigned long k = 0; k < s; ++k) {
        if (count[k] < 1.0)
            return false;
        if (count[k] != 1.0)
            allSingle = false;
    }
    indices.resize(s);
    // With one value per position there are s values for s + 1 unknowns, so a trend can't be told
    // from the season. The slope is set to 0 and the values themselves become the indices.
    if (allSingle) {
        slope = 0.0;
        for (unsigned long k = 0; k < s; ++k)
            indices[k] = sumY[k];
        return true;
    }
    // Row 0 belongs to the slope and rows 1 to s to the intercepts. The matrix is symmetric, so
    // one triangle is filled. Entries between two different positions stay 0, since a period
    // belongs to just one position.
    DSymMat normal(s + 1, 0.0);
    std::valarray<double> rhs(s + 1);
    normal(0, 0) = suu;
    rhs[0] = suy;
    for (unsigned long k = 0; k < s; ++k) {
        normal(0, k + 1) = sumU[k];
        normal(k + 1, k + 1) = count[k];
        rhs[k + 1] = sumY[k];
    }
    // Solve puts the solution into rhs, and a result other than 0 means failure.
    if (normal.Solve(rhs) != 0)
        return false;
    slope = rhs[0];
    for (unsigned long k = 0; k < s; ++k)
        indices[k] = rhs[k + 1];
    return true;
}

// ---- additive trend, multiplicative season ----

void ESModelAM::Forecast(const TSDataSeriesArray&, unsigned, unsigned count, TSDataSeries& forecasts,
                         TSDataSeries& variances) const {
    const ESSmoothingState& st = fForecastState;
    const double level = st.Level();
    const double trend = st.Trend();
    forecasts.SetLength(count);
    variances.SetLength(count);
    const unsigned long c = st.CycleLength();
    const double sigma2 = fParm.ErrVariance();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned long pi = (st.Phase() + i) % c;
        forecasts[i] = (level + (i + 1.0) * trend) * st.Season(pi);
        // Each weight is scaled by the ratio of the entry's index to the index j periods back.
        double sum = 1.0;
        // The sum is rebuilt for each entry because the scaling depends on that entry's own index,
        // so the work grows with the square of count. Adding c * j before subtracting j avoids
        // unsigned wrap: c 4, pi 1 and j 3 give 10 % 4 = 2. The indices must not be zero.
        for (unsigned long j = 1; j <= i; ++j) {
            const double w = SeasonalPsi(fParm, true, c, j) * st.Season(pi) / st.Season((pi + c * j - j) % c);
            sum += w * w;
        }
        variances[i] = sigma2 * sum;
    }
}

int ESModelAM::TransformSeries(const TSDataSeries& series, TSDataSeries& out, TSSpan span) const {
    // The transform has to come first, because both checks below read its output. The length test
    // avoids taking the address of an element for an empty span.
    ESModel::TransformSeries(series, out, span);
    if (span.length > 0 && TSTransformSpec::CheckValues(&out[span.start], span.length) < 1)
        return ESFitCode::kOutOfDomain;
    double slope = 0.0;
    std::valarray<double> factors;
    // A trial run only: slope and factors are dropped, and the result tells whether a seasonal
    // start can be estimated at all.
    return Season1(slope, factors, out, SeasonLength(), span) ? ESFitCode::kOk : ESFitCode::kNoSeasonalEstimates;
}

void ESModelAM::SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const {
    TSSpan smoothed;
    long origin = 0;
    fSmState.GetSpan(smoothed, origin);
    TSSpan est;
    unsigned count = 0;
    InspectSeries(series, TSDataSeriesArray(), smoothed, est, count);
    // Smoothing runs on a copy, so this const method leaves fSmState as it was.
    ESSmoothingState w = fSmState;
    SmoothForward(fParm, series, est, w);
    const unsigned long c = w.CycleLength();
    const unsigned long s = SeasonLength();
    const unsigned long pw = w.Phase();
    const double sigma2 = fParm.ErrVariance();
    se.resize(span.length);
    for (unsigned long k = 0; k < span.length; ++k) {
        // pw is the phase of the last smoothed period, so entry k, which is horizon k + 1, lies k
        // + 1 positions further on. As j never exceeds k, the subtraction below can't wrap.
        const double top = w.Season((pw + 1 + k) % c);
        double sum = 1.0;
        for (unsigned long j = 1; j <= k; ++j) {
            const double weight = SeasonalPsi(fParm, true, s, j) * top / w.Season((pw + 1 + k - j) % c);
            sum += weight * weight;
        }
        se[k] = std::sqrt(sigma2 * sum);
    }
}

void ESModelAM::UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const {
    const double index = state.Season();
    const double level = state.Level();
    // The season is divided out instead of subtracted, so neither the index nor the new level may
    // be zero. With alpha, gamma and delta 0.5, level 80, trend 0, index 1 and y 120, the level
    // becomes 100, the trend 10 and the index 1.1.
    const double newLevel = parm.Alpha() * (y / index) + (1.0 - parm.Alpha()) * (level + state.Trend());
    state.SetTrend(parm.Gamma() * (newLevel - level) + (1.0 - parm.Gamma()) * state.Trend());
    state.SetLevel(newLevel);
    state.SetSeason(parm.Delta() * (y / newLevel) + (1.0 - parm.Delta()) * index);
}

void ESModelAM::UpdateSmState(const ESSmoothingParm&, ESSmoothingState& state) const {
    state.SetLevel(state.Level() + state.Trend());
}

double ESModelAM::Predict(const ESSmoothingParm&, unsigned long h, const ESSmoothingState& state) const {
    return (state.Level() + static_cast<double>(h) * state.Trend()) * state.Season(state.Phase() + h);
}

bool ESModelAM::InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& estimates, ESSmoothingState& initial) const {
    const unsigned long s = SeasonLength();
    ResetSeasonalEstimates(estimates, s);
    return Backcast(parm, series, span, estimates, initial, true, [&series, span, s](ESSmoothingState& e) {
        double slope = 0.0;
        std::valarray<double> factors;
        if (!Season1(slope, factors, series, s, span))
            return false;
        // Scales the factors to a mean of 1, so 1 and 3 become 0.5 and 1.5. The sum can't be zero,
        // because Season1 fails unless its factors are positive.
        factors /= factors.sum() / static_cast<double>(s);
        FinishSeasonalEstimates(e, series, span, s, -slope, factors);
        return true;
    });
}

// Fits a separate line through the values of each position, averages their slopes, and compares
// the lines at h = 1. For 2, 6, 4, 12 with s = 2, the lines have intercepts 1 and 0 and slopes 1
// and 3. The slope is then 2, d is 2.5, and the factors are 0.8 and 1.2.
bool ESModelAM::Season1(double& slope, std::valarray<double>& factors, const TSDataSeries& series, unsigned long s,
                        const TSSpan& span) {
    bool ok = true;
    std::vector<double> a(s, 0.0);
    std::vector<double> b(s, 0.0);
    unsigned long single = 0;
    const unsigned long end = span.start + span.length;
    for (unsigned long k = 0; k < s; ++k) {
        double m = 0.0;
        double sh = 0.0;
        double sy = 0.0;
        double shy = 0.0;
        double shh = 0.0;
        for (unsigned long t = span.start + k; t < end; t += s) {
            if (series.IsMissing(t))
                continue;
            const double h = static_cast<double>(t - span.start + 1);
            const double y = series[t];
            m += 1.0;
            sh += h;
            sy += y;
            shy += h * y;
            shh += h * h;
        }
        // An empty position makes the final result false, but the loop goes on with a zero line
        // for it.
        if (m == 0.0) {
            ok = false;
            continue;
        }
        // One point fixes no line, so its value serves as a constant, and the position is left out
        // of the slope average.
        if (m == 1.0) {
            a[k] = sy;
            ++single;
            continue;
        }
        // The divisor can't be zero, as at least two different h went into the sums.
        b[k] = (m * shy - sh * sy) / (m * shh - sh * sh);
        a[k] = (sy - b[k] * sh) / m;
    }
    double sumB = 0.0;
    double sumA = 0.0;
    for (unsigned long k = 0; k < s; ++k) {
        sumB += b[k];
        sumA += a[k];
    }
    // When all positions hold a single value there is no slope to average and the division would
    // be by zero.
    slope = single == s ? 0.0 : sumB / static_cast<double>(s - single);
    const double d = sumA / static_cast<double>(s) + slope;
    factors.resize(s);
    if (d == 0.0)
        return false;
    for (unsigned long k = 0; k < s; ++k)
        factors[k] = (a[k] + b[k]) / d;
    // A factor of zero or below can't serve as a multiplier that updates later divide by.
    if (factors.min() <= 0.0)
        return false;
    return ok;
}

} // namespace AkVelmoraScore_820
