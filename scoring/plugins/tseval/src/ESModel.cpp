/*
 * Runs exponential smoothing over a series: a state of level, trend and seasons is estimated, then
 * carried forward period by period. Forecast drives the work: InspectSeries trims and checks the
 * span, TransformSeries changes the scale, SetSmState supplies the initial state, and a copy of it
 * alternates between predicting and updating. The phase, an index into the seasons, must move on
 * once per period, observed or not, or later periods meet the wrong season. Predict, UpdateSmState
 * and InitSmState supply the model-specific arithmetic.
 */
#include "tseval/ESModel.h"

#include "tseval/ESModels.h"

#include "statbase/core/AkMV.h"

#include <vector>

using AkCommon_820::AkMV;

namespace AkVelmoraScore_820 {

ESSmoothingState::ESSmoothingState(double level, double trend, unsigned long cycleLength) {
    Reset(level, trend, cycleLength);
}

ESSmoothingState& ESSmoothingState::operator=(const ESSmoothingState& other) {
    if (this == &other)
        return *this;
    fLevel = other.fLevel;
    fTrend = other.fTrend;
    fPhase = other.fPhase;
    fSpan = other.fSpan;
    fOrigin = other.fOrigin;
    // Before C++11, assigning valarrays of unequal length was undefined, so the sizes are made
    // equal first.
    if (fvSeasons.size() != other.fvSeasons.size())
        fvSeasons.resize(other.fvSeasons.size());
    fvSeasons = other.fvSeasons;
    return *this;
}

// The empty span with origin -1 never equals a span that holds periods, so after a reset
// SetSmState has to estimate afresh.
void ESSmoothingState::Reset(double level, double trend, unsigned long cycleLength) {
    fLevel = level;
    fTrend = trend;
    fPhase = 0;
    fSpan = TSSpan(0, 0, 0);
    fOrigin = -1;
    // A cycle of one is stored as no seasons at all; the rest of the code tests for a size of at
    // least 2.
    fvSeasons.resize(cycleLength == 1 ? 0 : cycleLength, 0.0);
}

// Wraps into the cycle: with 4 seasons, 7 becomes 3. Without seasons the phase stays as it is,
// since IsValid then demands 0.
void ESSmoothingState::SetPhase(unsigned long p) {
    if (fvSeasons.size() >= 2)
        fPhase = p % fvSeasons.size();
}

// The -1 for a state without seasons can also be a stored season, so check the size of Seasons()
// to tell them apart.
double ESSmoothingState::Season() const { return fvSeasons.size() > 0 ? fvSeasons[fPhase % fvSeasons.size()] : -1.0; }

double ESSmoothingState::Season(unsigned long k) const {
    return fvSeasons.size() > 0 ? fvSeasons[k % fvSeasons.size()] : -1.0;
}

void ESSmoothingState::SetSeason(double v) {
    if (fvSeasons.size() >= 2)
        fvSeasons[fPhase % fvSeasons.size()] = v;
}

void ESSmoothingState::SetSeason(double v, unsigned long k) {
    if (fvSeasons.size() >= 2)
        fvSeasons[k % fvSeasons.size()] = v;
}

// Keeps the cycle length and copies only as many values as both sides have; the vector overload
// takes over the vector's length instead.
void ESSmoothingState::SetSeasons(const std::valarray<double>& v) {
    for (std::size_t k = 0; k < fvSeasons.size() && k < v.size(); ++k)
        fvSeasons[k] = v[k];
}

void ESSmoothingState::SetSeasons(const std::vector<double>& v) {
    fvSeasons.resize(v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        fvSeasons[k] = v[k];
}

void ESSmoothingState::ShiftPhase(bool back) {
    const unsigned long s = fvSeasons.size();
    if (s < 2)
        return;
    // The ends are tested before the step because the phase is unsigned: with 4 seasons, back from
    // 0 gives 3 and forward from 3 gives 0.
    if (back)
        fPhase = fPhase == 0 ? s - 1 : fPhase - 1;
    else
        fPhase = fPhase + 1 >= s ? 0 : fPhase + 1;
}

bool ESSmoothingState::IsValid() const {
    if (fvSeasons.size() > 0)
        return fvSeasons.size() >= 2 && fPhase < fvSeasons.size();
    return fPhase == 0;
}

ESModel::ESModel(unsigned seasonLength)
    : fParm(0.1, 0.1, 0.1, 1.0), fSmState(0.0, 0.0, 1), fForecastState(0.0, 0.0, 1), fSeasonLength(seasonLength) {}

// The caller owns the result. Null means an unknown type, or a seasonal type with a cycle shorter
// than 2; the non-seasonal types ignore seasonLength.
ESModel* ESModel::MakeESModel(ESModelType type, unsigned seasonLength) {
    switch (type) {
    case kNN:
        return new ESModelNN();
    case kAN:
        return new ESModelAN();
    case kDAN:
        return new ESModelDAN();
    case kDEN:
        return new ESModelDEN();
    case kNA:
        return seasonLength >= 2 ? new ESModelNA(seasonLength) : nullptr;
    case kAA:
        return seasonLength >= 2 ? new ESModelAA(seasonLength) : nullptr;
    case kAM:
        return seasonLength >= 2 ? new ESModelAM(seasonLength) : nullptr;
    default:
        return nullptr;
    }
}

bool ESModel::ParmsAdmissible(const ESSmoothingParm& parm) const {
    (void)parm;
    return true;
}

// On an error code both output series are left untouched. On success they are indexed like the
// input series, and nothing here takes the values back from the transformed scale.
void ESModel::Forecast(const TSDataSeries& series, const TSDataSeriesArray& predictors, TSSpan span,
                       TSDataSeries& forecasts, TSDataSeries& variances, CompStatus& status) {
    status = CompStatus();
    TSSpan est;
    unsigned count = 0;
    int code = InspectSeries(series, predictors, span, est, count);
    if (code != ESFitCode::kOk) {
        status.code = code;
        return;
    }
    TSDataSeries transformed;
    code = TransformSeries(series, transformed, est);
    if (code != ESFitCode::kOk) {
        status.code = code;
        return;
    }
    if (!ParmsAdmissible(fParm)) {
        status.code = ESFitCode::kParmsNotAdmissible;
        return;
    }
    const unsigned long total = est.length + est.horizon;
    // The outputs only ever grow, but growing refills them, so values they held earlier are then
    // lost.
    if (forecasts.Length() < est.start + total)
        forecasts.SetLength(est.start + total);
    if (variances.Length() < est.start + total)
        variances.SetLength(est.start + total);
    const TSSpan whole(est.start, total, 0);
    forecasts.SetSubseries(whole, AkMV::Missing());
    variances.SetSubseries(whole, AkMV::Missing());

    // A failed initial state (singular normal equations) leaves the previous one in use.
    SetSmState(transformed, est, -1);
    // Smoothing runs on a copy, so fSmState still holds the initial state and a later call can
    // reuse it.
    ESSmoothingState work = fSmState;
    const unsigned long s = work.Seasons().size();
    // The phase starts one period before the span. With 4 seasons it is 3 for the first
    // prediction, and the shift makes it 0 before the first period is folded in.
    if (s >= 2)
        work.SetPhase(s - 1);
    for (unsigned long t = est.start; t < est.start + est.length; ++t) {
        // Predicting before the update keeps this a true one-step forecast: the state has not yet
        // seen period t.
        forecasts[t] = Predict(fParm, 1, work);
        if (s >= 2)
            work.ShiftPhase(false);
        if (transformed.IsMissing(t))
            UpdateSmState(fParm, work);
        else
            UpdateSmState(fParm, transformed[t], work);
    }
    const unsigned long end = est.start + est.length;
    std::valarray<double> se;
    if (est.horizon > 0) {
        // The state stays at the last period of the span while the step grows, so the i-step
        // forecast lands at end - 1 + i.
        for (unsigned long i = 1; i <= est.horizon; ++i)
            forecasts[end - 1 + i] = Predict(fParm, i, work);
        SEofPrediction(transformed, TSSpan(end, est.horizon, 0), se);
    }
    // Inside the span each forecast looks one step ahead, so they share the one-step error
    // variance; beyond it the squared standard errors apply.
    for (unsigned long t = est.start; t < end; ++t)
        variances[t] = fParm.ErrVariance();
    for (unsigned long i = 0; i < est.horizon; ++i)
        variances[end + i] = se[i] * se[i];
}

int ESModel::InspectSeries(const TSDataSeries& series, const TSDataSeriesArray& predictors, TSSpan span,
                           TSSpan& est, unsigned& count) const {
    (void)predictors;
    count = 0;
    est = span;
    bool inner = false;
    TSInitEndMissing(series, est, inner, true);
    // More periods than parameters are needed, inner gaps counted as periods. An all-missing span
    // has length 0 and stops here, before its first element is addressed below.
    if (est.length <= ParmCount(false))
        return ESFitCode::kTooFewObservations;
    if (fYTransform.function != TSTransformSpec::kNone) {
        const int check = TSTransformSpec::CheckValues(&series[est.start], est.length);
        // The logarithm needs strictly positive values (check 1), while the square root also
        // accepts zero (check 0).
        if (fYTransform.function == TSTransformSpec::kLog && check < 1)
            return ESFitCode::kOutOfDomain;
        if (fYTransform.function == TSTransformSpec::kSquareRoot && check < 0)
            return ESFitCode::kOutOfDomain;
    }
    const unsigned s = SeasonLength();
    if (s >= 2) {
        // Each cycle position needs a present value. With a cycle of 4 and 8 periods, gaps at
        // offsets 2 and 6 leave position 3 empty and the series is refused. The + 1 merely rotates
        // the numbering.
        std::vector<unsigned long> perPosition(s, 0);
        for (unsigned long i = 0; i < est.length; ++i) {
            if (!series.IsMissing(est.start + i))
                ++perPosition[(i + 1) % s];
        }
        for (unsigned long n : perPosition) {
            if (n == 0)
                return ESFitCode::kTooFewObservations;
        }
    }
    return ESFitCode::kOk;
}

int ESModel::TransformSeries(const TSDataSeries& series, TSDataSeries& out, TSSpan span) const {
    // Both differencing orders are dropped, as differencing would turn the first values into
    // missing ones; only the function is applied.
    const TSTransformSpec plain(fYTransform.function, 0, 0);
    out.SetLength(span.start + span.length);
    if (span.length > 0)
        plain.Transform(&series[span.start], &out[span.start], span.length, SeasonLength());
    return ESFitCode::kOk;
}

// The origin is the offset in the span of the last period folded in: -1 gives the bare initial
// state, 2 folds in three periods. On false, fSmState is unchanged, because the work is done on a
// copy.
bool ESModel::SetSmState(const TSDataSeries& series, TSSpan span, long origin) {
    if (span.length == 0) {
        fSmState.Reset(0.0, 0.0, fSeasonLength);
        return true;
    }
    TSSpan current;
    long currentOrigin = 0;
    fSmState.GetSpan(current, currentOrigin);
    // A state already held for this start, length and origin is reused as it stands.
    if (current.start == span.start && current.length == span.length && currentOrigin == origin)
        return true;
    if (series.Length() < span.start + span.length)
        return false;
    ESSmoothingState state = fSmState;
    ESSmoothingState estimates(0.0, 0.0, 1);
    if (!InitSmState(fParm, series, span, estimates, state))
        return false;
    const bool seasonal = state.Seasons().size() >= 2;
    if (seasonal)
        state.SetPhase(0);
    // Here the shift follows the update, so the phase ends on the period after the origin, whereas
    // SmoothForward leaves it on the last period handled. Offsets past the span count as missing.
    for (long offset = 0; offset <= origin; ++offset) {
        const unsigned long t = span.start + static_cast<unsigned long>(offset);
        if (t < span.start + span.length && !series.IsMissing(t))
            UpdateSmState(fParm, series[t], state);
        else
            UpdateSmState(fParm, state);
        if (seasonal)
            state.ShiftPhase(false);
    }
    state.SetSpan(span, origin);
    fSmState = state;
    return true;
}

// Trailing gaps become periods to forecast. Start 0, length 10, horizon 2 with one leading and two
// trailing gaps gives start 1, length 7, horizon 4, so the forecasts still end at period 11.
void ESModel::TSInitEndMissing(const TSDataSeries& series, TSSpan& span, bool& innerMissing,
                               bool keepHorizon) const {
    innerMissing = false;
    unsigned long k = 0;
    while (k < span.length && series.IsMissing(span.start + k))
        ++k;
    // With nothing present the start stays and the length is 0; a non-zero horizon absorbs the
    // span, so length 5 and horizon 2 give horizon 7.
    if (k == span.length) {
        span.horizon = span.horizon == 0 ? 0 : span.length + span.horizon;
        span.length = 0;
        return;
    }
    unsigned long m = 0;
    while (m < span.length - k && series.IsMissing(span.start + span.length - 1 - m))
        ++m;
    const unsigned long oldHorizon = span.horizon;
    span.start += k;
    span.length -= k + m;
    // With keepHorizon set, a caller that asked for no forecasts gets none for the trailing gaps
    // either.
    if (!(keepHorizon && oldHorizon == 0))
        span.horizon = oldHorizon + m;
    for (unsigned long t = span.start; t < span.start + span.length; ++t) {
        if (series.IsMissing(t)) {
            innerMissing = true;
            break;
        }
    }
}

void ESModel::SmoothForward(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                            ESSmoothingState& state) const {
    const unsigned long s = state.Seasons().size();
    // Whatever phase the caller passed is replaced, so the first period always meets season 0.
    // After 10 periods with 4 seasons the phase is 1.
    if (s >= 2)
        state.SetPhase(s - 1);
    for (unsigned long t = span.start; t < span.start + span.length; ++t) {
        if (s >= 2)
            state.ShiftPhase(false);
        if (series.IsMissing(t))
            UpdateSmState(parm, state);
        else
            UpdateSmState(parm, series[t], state);
    }
}

} // namespace AkVelmoraScore_820
