#ifndef TSEVAL_ESMODEL_H
#define TSEVAL_ESMODEL_H

#include "tseval/TSData.h"

#include <valarray>
#include <vector>

namespace AkVelmoraScore_820 {

// The smoothing weights and the one-step error variance of an exponential smoothing model.
class ESSmoothingParm {
public:
    ESSmoothingParm() = default;
    ESSmoothingParm(double alpha, double gamma, double delta, double errVariance)
        : fAlpha(alpha), fGamma(gamma), fDelta(delta), fErrVariance(errVariance) {}

    double Alpha() const { return fAlpha; }
    double Gamma() const { return fGamma; }
    double Delta() const { return fDelta; }
    double ErrVariance() const { return fErrVariance; }
    void SetAlpha(double v) { fAlpha = v; }
    void SetGamma(double v) { fGamma = v; }
    void SetDelta(double v) { fDelta = v; }
    void SetErrVariance(double v) { fErrVariance = v; }
    void SetAll(double alpha, double gamma, double delta, double errVariance) {
        fAlpha = alpha;
        fGamma = gamma;
        fDelta = delta;
        fErrVariance = errVariance;
    }

private:
    double fAlpha = 0.1;
    double fGamma = 0.1;
    double fDelta = 0.1;
    double fErrVariance = 1.0;
};

// Level, trend and seasonal indices of a smoothing model with their bookkeeping. The phase is
// the cycle position of the last observation folded in (a fit), or of the first forecast
// period (a document's final state).
class ESSmoothingState {
public:
    ESSmoothingState() : ESSmoothingState(0.0, 0.0, 1) {}
    ESSmoothingState(double level, double trend, unsigned long cycleLength);
    ESSmoothingState(const ESSmoothingState&) = default;
    ESSmoothingState& operator=(const ESSmoothingState& other);

    void Reset(double level, double trend, unsigned long cycleLength);
    double Level() const { return fLevel; }
    void SetLevel(double v) { fLevel = v; }
    double Trend() const { return fTrend; }
    void SetTrend(double v) { fTrend = v; }
    unsigned long Phase() const { return fPhase; }
    void SetPhase(unsigned long p);
    unsigned long CycleLength() const { return fvSeasons.size() > 0 ? fvSeasons.size() : 1; }
    // The index at the phase (at k mod s); -1.0 without seasons.
    double Season() const;
    double Season(unsigned long k) const;
    void SetSeason(double v);
    void SetSeason(double v, unsigned long k);
    const std::valarray<double>& Seasons() const { return fvSeasons; }
    void SetSeasons(const std::valarray<double>& v);
    void SetSeasons(const std::vector<double>& v);
    void ShiftPhase(bool back);
    void GetSpan(TSSpan& span, long& origin) const {
        span = fSpan;
        origin = fOrigin;
    }
    void SetSpan(TSSpan span, long origin) {
        fSpan = span;
        fOrigin = origin;
    }
    bool IsValid() const;

private:
    double fLevel = 0.0;
    double fTrend = 0.0;
    unsigned long fPhase = 0;
    TSSpan fSpan;
    long fOrigin = -1;
    std::valarray<double> fvSeasons;
};

// The status of a fit: a code (0 success), a warning flag and a detail.
struct CompStatus {
    int code = 0;
    bool warning = false;
    int detail = 0;
};

// CompStatus codes of a fit.
namespace ESFitCode {
constexpr int kOk = 0;
// The span is not longer than the parameter count, or a seasonal position has no observation.
constexpr int kTooFewObservations = 4;
// Values outside the transformation's domain, or not all positive under a multiplicative season.
constexpr int kOutOfDomain = 5;
// No seasonal initial estimates for the multiplicative season.
constexpr int kNoSeasonalEstimates = 9;
// The parameters are not admissible.
constexpr int kParmsNotAdmissible = 12;
} // namespace ESFitCode

// The base of the exponential smoothing models: parameters, the smoothing state (a fit's
// backcast initial state) and the forecast state (the end of the estimation period), the
// season length and the transformation of the series.
class ESModel {
public:
    enum ESModelType {
        kNN = 1,
        kAN = 2,
        kDAN = 3,
        kMN = 4,
        kDMN = 5,
        kDEN = 6,
        kNA = 7,
        kAA = 8,
        kDAA = 9,
        kMA = 10,
        kDMA = 11,
        kNM = 12,
        kAM = 13,
        kDAM = 14,
        kMM = 15,
        kDMM = 16
    };

    explicit ESModel(unsigned seasonLength);
    virtual ~ESModel() = default;

    // A new model of the type, owned by the caller; null for a type without model or a
    // seasonal type with a season length below 2.
    static ESModel* MakeESModel(ESModelType type, unsigned seasonLength);

    virtual void SetParm(const ESSmoothingParm& parm) { fParm = parm; }
    virtual const ESSmoothingParm& GetParm() { return fParm; }
    virtual ESModelType GetESModelType() const = 0;
    // Fits the series over the span: one-step forecasts inside it and forecasts over its
    // horizon, with their variances, on the transformed scale.
    virtual void Forecast(const TSDataSeries& series, const TSDataSeriesArray& predictors, TSSpan span,
                          TSDataSeries& forecasts, TSDataSeries& variances, CompStatus& status);
    // Out-of-sample forecasts from the forecast state; both outputs get count entries.
    virtual void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count,
                          TSDataSeries& forecasts, TSDataSeries& variances) const = 0;
    virtual int InspectSeries(const TSDataSeries& series, const TSDataSeriesArray& predictors, TSSpan span,
                              TSSpan& est, unsigned& count) const;
    virtual int TransformSeries(const TSDataSeries& series, TSDataSeries& out, TSSpan span) const;
    virtual bool SetSmState(const TSDataSeries& series, TSSpan span, long origin);
    virtual unsigned SeasonLength() const { return fSeasonLength; }
    virtual bool ParmsAdmissible(const ESSmoothingParm& parm) const;
    virtual void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const = 0;
    virtual unsigned ParmCount(bool b) const { return b ? 0 : 1; }
    virtual void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const = 0;
    virtual void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const = 0;
    virtual double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const = 0;
    virtual bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                             ESSmoothingState& estimates, ESSmoothingState& initial) const = 0;

    void SetForecastSmState(const ESSmoothingState& state) { fForecastState = state; }
    const ESSmoothingState& GetForecastSmState() const { return fForecastState; }
    const ESSmoothingState& GetSmState() const { return fSmState; }
    void SetYTransformSpec(TSTransformSpec spec) { fYTransform = spec; }
    TSTransformSpec GetYTransformSpec() const { return fYTransform; }
    // Trims the missing periods at both ends of the span; the trailing ones join the horizon
    // unless keepHorizon holds and there was no horizon.
    void TSInitEndMissing(const TSDataSeries& series, TSSpan& span, bool& innerMissing, bool keepHorizon) const;

protected:
    // The backcast shared by every model: from the estimates state (filled by fillEstimates
    // when its span is empty) back over the span to the state before its first period.
    template <typename FillEstimates>
    bool Backcast(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                  ESSmoothingState& estimates, ESSmoothingState& initial, bool hasTrend,
                  FillEstimates fillEstimates) const;
    // The backcast of the models without season, from the span's last value and, with a
    // trend, minus the slope of the span.
    bool NonSeasonalBackcast(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                             ESSmoothingState& estimates, ESSmoothingState& initial, bool hasTrend) const;
    // Smooths forward over the span from state, as a fit does.
    void SmoothForward(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                       ESSmoothingState& state) const;

    ESSmoothingParm fParm;
    ESSmoothingState fSmState;
    ESSmoothingState fForecastState;
    unsigned fSeasonLength;
    TSTransformSpec fYTransform;
};

template <typename FillEstimates>
bool ESModel::Backcast(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                       ESSmoothingState& estimates, ESSmoothingState& initial, bool hasTrend,
                       FillEstimates fillEstimates) const {
    TSSpan estSpan;
    long estOrigin = 0;
    estimates.GetSpan(estSpan, estOrigin);
    if (estSpan.length == 0) {
        if (!fillEstimates(estimates))
            return false;
        estimates.SetSpan(span, 1);
    }
    initial = estimates;
    const bool seasonal = initial.Seasons().size() >= 2;
    for (unsigned long k = span.length; k-- > 0;) {
        const unsigned long t = span.start + k;
        if (series.IsMissing(t))
            UpdateSmState(parm, initial);
        else
            UpdateSmState(parm, series[t], initial);
        if (seasonal)
            initial.ShiftPhase(true);
    }
    UpdateSmState(parm, initial);
    if (seasonal)
        initial.ShiftPhase(true);
    if (hasTrend)
        initial.SetTrend(-initial.Trend());
    initial.SetSpan(span, -1);
    return true;
}

} // namespace AkVelmoraScore_820

#endif
