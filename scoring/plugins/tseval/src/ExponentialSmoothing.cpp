/*
 * Answers requests for a prediction or a confidence limit at a 1-based period of a stored
 * smoothing model. Answer sends periods beyond the historic values to ForecastBand and the others
 * to FittedBand, which fill result arrays that later requests reuse. The model is built from the
 * stored parameters when a band first needs it. Since fitted results are kept, the historic values
 * have to be set before the first fitted request. What can't be computed comes back as the system
 * missing value, not as an exception. The free functions at the end check spans and predictors and
 * convert results.
 */
#include "tseval/ExponentialSmoothing.h"

#include "tseval/ESModels.h"
#include "tseval/TSScoreStatus.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace AkVelmoraScore_820 {

// Looked up as trend * 3 + season, so rows are trends and columns are seasons: trend 1 with season
// 2 is entry 5, kAM. Reordering rows or columns changes which model gets built.
const ESModel::ESModelType gESModelDict[18] = {
    ESModel::kNN,  ESModel::kNA,  ESModel::kNM,                                  // no trend
    ESModel::kAN,  ESModel::kAA,  ESModel::kAM,                                  // additive
    ESModel::kDAN, ESModel::kDAA, ESModel::kDAM,                                 // damped additive
    ESModel::kMN,  ESModel::kMA,  ESModel::kMM,                                  // multiplicative
    ESModel::kDMN, ESModel::kDMA, ESModel::kDMM,                                 // damped multiplicative
    ESModel::kDEN, static_cast<ESModel::ESModelType>(0), static_cast<ESModel::ESModelType>(0),  // double exponential
};

namespace {

double Missing() { return NumericValue::GetSysmisValue(); }

} // namespace

ExponentialSmoothing::~ExponentialSmoothing() {
    delete fpModel;
    delete fpFittedBand;
    delete fpSpareBand;
}

// Keeps the present size of fvHistoric: surplus values are ignored, and with fewer values the tail
// stays as it was.
void ExponentialSmoothing::SetHistoricData(const std::valarray<double>& values) {
    const std::size_t n = std::min(fvHistoric.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) fvHistoric[i] = values[i];
}

double ExponentialSmoothing::GetPrediction(int index, const TSDataSeriesArray& predictors) {
    return Answer(kPrediction, index, predictors);
}

double ExponentialSmoothing::GetUpperLimit(int index, const TSDataSeriesArray& predictors) {
    return Answer(kUpper, index, predictors);
}

double ExponentialSmoothing::GetLowerLimit(int index, const TSDataSeriesArray& predictors) {
    return Answer(kLower, index, predictors);
}

double ExponentialSmoothing::Answer(Request which, int index, const TSDataSeriesArray& predictors) {
    const int n = static_cast<int>(fvHistoric.size());
    // These are references to the member arrays, so they show the new contents once a band has
    // been computed below.
    const std::valarray<double>& forecast =
        which == kPrediction ? fvForecastPredictions : which == kUpper ? fvForecastUpper : fvForecastLower;
    const std::valarray<double>& fitted =
        which == kPrediction ? fvFittedPredictions : which == kUpper ? fvFittedUpper : fvFittedLower;
    if (index > n) {
        const std::size_t k = static_cast<std::size_t>(index - n);
        if (forecast.size() > 0 && k <= forecast.size()) return forecast[k - 1];
        // Computes up to the forecast period in one go, so that later requests find their value
        // ready. With 10 historic values, a period of 15 and index 12, the band has 5 entries and
        // k is 2. An index past the period extends the band.
        const int last = std::max(fForecastPeriod, index);
        try {
            ForecastBand(TSSpan(static_cast<unsigned long>(n) + 1, static_cast<unsigned long>(last - n), 0), predictors);
        } catch (const std::bad_alloc&) {
            // A band too long to hold in memory: the request cannot be answered.
            return Missing();
        }
        // The size is tested again because a band that could not be built leaves the arrays as
        // they were.
        return k <= forecast.size() ? forecast[k - 1] : Missing();
    }
    // A failed attempt leaves the array empty, so the next request tries again. An index below 1
    // ends up as missing.
    if (fitted.size() == 0) FittedBand();
    if (index >= 1 && static_cast<std::size_t>(index) <= fitted.size()) return fitted[static_cast<std::size_t>(index) - 1];
    return Missing();
}

// Returns true even without a band; Answer judges success by the array sizes. The band is newly
// made for this call, so it is deleted here.
bool ExponentialSmoothing::ForecastBand(TSSpan span, const TSDataSeriesArray& predictors) {
    TSForecastBand* band = GetForecastBand(span, predictors);
    if (band != nullptr) {
        band->GetForecasts(fvForecastPredictions);
        band->GetConfidenceLimits(fConfidenceLevel, fvForecastUpper, fvForecastLower);
        delete band;
    }
    return true;
}

bool ExponentialSmoothing::FittedBand() {
    // This band stays owned by the object and is freed in the destructor, so it must not be
    // deleted here.
    const TSForecastBand* band = GetFittedBand(fvHistoric);
    if (band != nullptr) {
        band->GetForecasts(fvFittedPredictions);
        band->GetConfidenceLimits(fConfidenceLevel, fvFittedUpper, fvFittedLower);
    }
    return true;
}

TSForecastBand* ExponentialSmoothing::GetForecastBand(TSSpan span, const TSDataSeriesArray& predictors) {
    if (fpModel == nullptr && !ConstructModel()) return nullptr;
    if (!CheckPredictors(span, predictors).IsOK()) return nullptr;
    TSDataSeries forecasts, variances;
    fpModel->Forecast(predictors, static_cast<unsigned>(span.start), static_cast<unsigned>(span.length), forecasts,
                      variances);
    const TSTransformSpec root(TSTransformSpec::kSquareRoot, 0, 0);
    std::valarray<double> f(forecasts.Length()), se(variances.Length());
    for (unsigned long i = 0; i < forecasts.Length(); ++i) f[i] = forecasts[i];
    // The model yields variances, while the band is built from standard errors.
    for (unsigned long i = 0; i < variances.Length(); ++i) se[i] = root.FuncTransform(variances[i]);
    return new TSForecastBand(span, fpModel->GetYTransformSpec(), 0, f, se);
}

TSForecastBand* ExponentialSmoothing::GetFittedBand(const std::valarray<double>& series) {
    if (fpFittedBand != nullptr) return fpFittedBand;
    if (fpModel == nullptr && !ConstructModel()) return nullptr;
    const TSSpan span(0, series.size(), 0);
    const TSDataSeries values(series);
    TSSpan adjusted;
    // Only an error stops here. Leading missing values give a warning, and the fit goes on with
    // the trimmed span.
    if (CheckEstimationSpan(span, values, adjusted).IsError()) return nullptr;
    TSDataSeries forecasts, variances;
    CompStatus cs;
    fpModel->Forecast(values, TSDataSeriesArray(), adjusted, forecasts, variances, cs);
    if (cs.code != 0 && !cs.warning) return nullptr;
    std::valarray<double> f, se;
    shiftToVA(forecasts, f, 0, false);
    shiftToVA(variances, se, 0, true);
    fpFittedBand = new TSForecastBand(span, fpModel->GetYTransformSpec(), series.size(), f, se);
    return fpFittedBand;
}

bool ExponentialSmoothing::ConstructModel() {
    // Clearing the pointer right after the delete means that an early return leaves no dangling
    // model behind.
    delete fpModel;
    fpModel = nullptr;
    const int trend = fTrend.trend;
    const int season = fSeasonality.type;
    // Must come before the table lookup, which has 6 rows of 3 entries.
    if (trend < 0 || trend > 5 || season < 0 || season > 2) return false;
    const ESModel::ESModelType type = gESModelDict[trend * 3 + season];
    // A negative period becomes 0; cast directly, it would turn into a huge unsigned number.
    const unsigned period = fSeasonality.period > 0 ? static_cast<unsigned>(fSeasonality.period) : 0;
    fpModel = ESModel::MakeESModel(type, period);
    if (fpModel == nullptr) return false;
    fpModel->SetParm(ConstructParm());
    fpModel->SetYTransformSpec(TSTransformSpec(fTransformation, 0, 0));
    // The damping factor is not part of ESSmoothingParm, so it is set on the model itself, and
    // only where the type has one.
    if (auto* damped = dynamic_cast<ESModelDAN*>(fpModel)) damped->SetPhi(fTrend.phi);
    fpModel->SetForecastSmState(ConstructForecastState());
    return true;
}

ESSmoothingParm ExponentialSmoothing::ConstructParm() const {
    return ESSmoothingParm(fLevel.alpha, fTrend.gamma, fSeasonality.delta, fErrVariance);
}

ESSmoothingState ExponentialSmoothing::ConstructForecastState() const {
    // At least 1, also without seasonal values. A single value is not used either, as a cycle of 1
    // has no pattern.
    const unsigned long cycle = std::max<unsigned long>(1, fSeasonality.values.size());
    ESSmoothingState state(fLevel.smoothedValue, fTrend.smoothedValue, cycle);
    if (cycle >= 2) {
        state.SetSeasons(fSeasonality.values);
        // A negative phase counts back from the end of the cycle.
        const long s = static_cast<long>(cycle);
        // The remainder of a negative number is negative in C++, hence the added s and the second
        // remainder. With s = 4, phase -1 becomes 3 and phase 6 becomes 2.
        state.SetPhase(static_cast<unsigned long>(((fSeasonality.phase % s) + s) % s));
    }
    return state;
}

void ExponentialSmoothing::Display(std::ostream& out) const {
    using namespace PMMLModelTags;
    out << "  <" << XML_ELE_EXPONENTIALSMOOTHING << ">" << std::endl;
    out << "    " << XML_ATT_RMSE << " = " << fRMSE << std::endl;
    out << "    " << XML_ATT_TRANSFORMATION << " = " << static_cast<int>(fTransformation) << std::endl;
    for (const TimeSeries::TS_TIMEVALUE& v : fvTimeValues) v.Display(out);
}

// Cuts missing values off both ends and adds the number cut at the end to the horizon. A span of 0
// to 5 with 0, 4 and 5 missing becomes start 1, length 3 and horizon plus 2. Gaps inside remain,
// and a span without values becomes all zero.
void AdjustForMissing(TSSpan& span, const TSDataSeries& series) {
    unsigned long first = span.start;
    const unsigned long end = span.start + span.length;
    while (first < end && series.IsMissing(first)) ++first;
    if (first == end) {
        span = TSSpan(0, 0, 0);
        return;
    }
    unsigned long last = end - 1;
    while (last > first && series.IsMissing(last)) --last;
    span = TSSpan(first, last - first + 1, span.horizon + (end - 1 - last));
}

AkScore::AkStatus CheckEstimationSpan(TSSpan span, const TSDataSeries& series, TSSpan& adjusted) {
    // Comes first, because the trimming below reads the series across the whole span.
    if (series.Length() < span.start + span.length) return TSScoreStatus::Error(TSScoreStatus::kSeriesTooShort);
    adjusted = TSSpan(span.start, span.length, 0);
    AdjustForMissing(adjusted, series);
    if (adjusted.length == 0) return TSScoreStatus::Error(TSScoreStatus::kNoValueInSpan);
    // Tested before the start, so a span with missing values at both ends is an error and not a
    // warning.
    if (adjusted.start + adjusted.length < span.start + span.length)
        return TSScoreStatus::Error(TSScoreStatus::kEndsWithMissing);
    if (adjusted.start > span.start) return TSScoreStatus::Warning(TSScoreStatus::kStartsWithMissing);
    return AkScore::AkStatus();
}

// Stops at the first unsuitable predictor and records its position in the status. Predictors must
// reach the end of the span and have no gap in it; an empty array passes.
AkScore::AkStatus CheckPredictors(TSSpan span, const TSDataSeriesArray& predictors) {
    for (std::size_t i = 0; i < predictors.size(); ++i) {
        const TSDataSeries* p = predictors[i];
        AkScore::AkStatus status;
        if (p == nullptr || p->Length() < span.start + span.length)
            status = TSScoreStatus::Error(TSScoreStatus::kPredictorTooShort);
        else if (p->NonMissingCount(span) < span.length)
            status = TSScoreStatus::Error(TSScoreStatus::kPredictorMissingInSpan);
        if (!status.IsOK()) {
            status.SetDiscreteDatum(0, static_cast<long>(i));
            return status;
        }
    }
    return AkScore::AkStatus();
}

AkScore::AkStatus ConvertToAkStatus(CompStatus cs) {
    if (cs.code == 0) return AkScore::AkStatus();
    return cs.warning ? TSScoreStatus::Warning(TSScoreStatus::kFitFailed) : TSScoreStatus::Error(TSScoreStatus::kFitFailed);
}

void shiftToVA(const TSDataSeries& series, std::valarray<double>& out, unsigned long from, bool takeRoot) {
    // Besides returning an empty result, this keeps the subtraction below from wrapping.
    if (from >= series.Length()) {
        out.resize(0);
        return;
    }
    out.resize(series.Length() - from);
    for (unsigned long i = from; i < series.Length(); ++i) {
        double v = series[i];
        // The missing value is tested first so that it passes through without a root being taken.
        // A variance of 9 becomes 3, and a negative one becomes missing.
        if (takeRoot && v != Missing()) v = v < 0.0 ? Missing() : std::sqrt(v);
        out[i - from] = v;
    }
}

} // namespace AkVelmoraScore_820
