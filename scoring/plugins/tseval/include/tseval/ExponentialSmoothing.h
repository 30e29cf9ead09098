#ifndef TSEVAL_EXPONENTIALSMOOTHING_H
#define TSEVAL_EXPONENTIALSMOOTHING_H

#include "tseval/ESModel.h"
#include "tseval/TSData.h"
#include "tseval/TimeSeries.h"

#include "pmmlcore/AkScoreStatus.h"

#include <ostream>
#include <valarray>
#include <vector>

namespace AkVelmoraScore_820 {

// The scoring form of a PMML "ExponentialSmoothing" element: the smoothing content of the
// document, the model built from it on the first request, and the forecasts with their
// confidence limits, computed a band at a time and kept. Failures answer the missing value.
class ExponentialSmoothing {
public:
    struct EXP_LEVEL {
        double alpha = 0.0;
        double smoothedValue = 0.0;
        double quadraticSmoothedValue = 0.0;
        double cubicSmoothedValue = 0.0;
    };
    // Trend types: 0 none, 1 additive, 2 damped additive, 3 multiplicative, 4 damped
    // multiplicative, 5 double exponential.
    struct EXP_TREND {
        int trend = 0;
        double gamma = 0.0;
        double phi = 1.0;
        double smoothedValue = 0.0;
    };
    // Types: 0 none, 1 additive, 2 multiplicative; phase = the cycle position of the first
    // period after the estimation period.
    struct EXP_SEASONALITY {
        int type = 0;
        int period = 0;
        std::string unit;
        int phase = 0;
        double delta = 0.0;
        std::vector<double> values;
        unsigned long CycleLength() const { return values.size() < 2 ? 1 : values.size(); }
    };

    ExponentialSmoothing() = default;
    ExponentialSmoothing(const ExponentialSmoothing&) = delete;
    ExponentialSmoothing& operator=(const ExponentialSmoothing&) = delete;
    virtual ~ExponentialSmoothing();

    void SetRMSE(double v) { fRMSE = v; }
    double GetRMSE() const { return fRMSE; }
    void SetErrVariance(double v) { fErrVariance = v; }
    double GetErrVariance() const { return fErrVariance; }
    void SetTransformation(TSTransformSpec::TSFunctionType t) { fTransformation = t; }
    TSTransformSpec::TSFunctionType GetTransformation() const { return fTransformation; }
    void SetLevel(const EXP_LEVEL& level) { fLevel = level; }
    const EXP_LEVEL& GetLevel() const { return fLevel; }
    void SetTrend(const EXP_TREND& trend) { fTrend = trend; }
    const EXP_TREND& GetTrend() const { return fTrend; }
    void SetSeasonalityExpoSmooth(const EXP_SEASONALITY& s) { fSeasonality = s; }
    const EXP_SEASONALITY& GetSeasonalityExpoSmooth() const { return fSeasonality; }
    void AddTimeValue(const TimeSeries::TS_TIMEVALUE& v) { fvTimeValues.push_back(v); }
    const std::vector<TimeSeries::TS_TIMEVALUE>& GetTimeValues() const { return fvTimeValues; }
    void ResetAllTimeValues() { fvTimeValues.clear(); }
    void SetConfidenceLevel(double level) { fConfidenceLevel = level; }
    double GetConfidenceLevel() const { return fConfidenceLevel; }
    void SetForecastPeriod(int period) { fForecastPeriod = period; }
    int GetForecastPeriod() const { return fForecastPeriod; }
    // Copies leading values into the stored historic series, whose length never changes.
    void SetHistoricData(const std::valarray<double>& values);
    const std::valarray<double>& GetHistoricData() const { return fvHistoric; }

    // The forecast (or fitted value) and its limits at a time index: index h past the historic
    // series is the h-step forecast. The missing value when it cannot be answered.
    double GetPrediction(int index, const TSDataSeriesArray& predictors);
    double GetUpperLimit(int index, const TSDataSeriesArray& predictors);
    double GetLowerLimit(int index, const TSDataSeriesArray& predictors);

    bool ForecastBand(TSSpan span, const TSDataSeriesArray& predictors);
    bool FittedBand();
    // A new band owned by the caller, or null.
    TSForecastBand* GetForecastBand(TSSpan span, const TSDataSeriesArray& predictors);
    // The forecaster's own fitted band, or null.
    TSForecastBand* GetFittedBand(const std::valarray<double>& series);
    // Builds the model of the content; false when the trend and season have no model or the
    // seasonal period is below 2.
    bool ConstructModel();
    ESSmoothingParm ConstructParm() const;
    ESSmoothingState ConstructForecastState() const;
    int GetESModelType() const { return fpModel != nullptr ? fpModel->GetESModelType() : 0; }
    void Display(std::ostream& out) const;

private:
    enum Request { kPrediction, kUpper, kLower };
    double Answer(Request which, int index, const TSDataSeriesArray& predictors);

    std::valarray<double> fvHistoric;
    ESModel* fpModel = nullptr;
    TSForecastBand* fpFittedBand = nullptr;
    TSForecastBand* fpSpareBand = nullptr;
    int fForecastPeriod = 0;
    double fRMSE = 0.0;
    double fErrVariance = 1.0;
    TSTransformSpec::TSFunctionType fTransformation = TSTransformSpec::kNone;
    EXP_LEVEL fLevel;
    EXP_TREND fTrend;
    EXP_SEASONALITY fSeasonality;
    std::vector<TimeSeries::TS_TIMEVALUE> fvTimeValues;
    double fConfidenceLevel = 0.95;
    std::valarray<double> fvFittedPredictions;
    std::valarray<double> fvForecastPredictions;
    std::valarray<double> fvFittedUpper;
    std::valarray<double> fvFittedLower;
    std::valarray<double> fvForecastUpper;
    std::valarray<double> fvForecastLower;
};

// The model type of each trend type (rows 0 .. 5) and season type (none, additive,
// multiplicative), indexed by trend * 3 + season.
extern const ESModel::ESModelType gESModelDict[18];

// Trims the missing values at both ends of the span; trailing ones join the horizon.
void AdjustForMissing(TSSpan& span, const TSDataSeries& series);
AkScore::AkStatus CheckEstimationSpan(TSSpan span, const TSDataSeries& series, TSSpan& adjusted);
AkScore::AkStatus CheckPredictors(TSSpan span, const TSDataSeriesArray& predictors);
AkScore::AkStatus ConvertToAkStatus(CompStatus cs);
// The series from position from on; with takeRoot the square roots (a negative value missing).
void shiftToVA(const TSDataSeries& series, std::valarray<double>& out, unsigned long from, bool takeRoot);

} // namespace AkVelmoraScore_820

#endif
