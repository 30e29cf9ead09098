/*
 * Declares seven concrete models behind the ESModel interface, each pairing a trend form with a
 * season form and supplying its own state step, point forecast, variances and starting state. The
 * shared walk stays in the base: ESModel::Backcast runs over a span from its last period to its
 * first through the virtual UpdateSmState overloads, one for an observed value and one for a
 * missing period. The out-of-sample Forecast starts from the forecast state held in the base,
 * which therefore has to be filled first. The state steps, Predict and InitSmState are const and
 * take the weights as an argument, so they can run on trial weights without changing fParm.
 */
#ifndef TSEVAL_ESMODELS_H
#define TSEVAL_ESMODELS_H

#include "tseval/ESModel.h"

namespace AkVelmoraScore_820 {

// The non-seasonal models share the forecast variance sum(1, psi_1^2 .. psi_{h-1}^2).
class ESModelNN : public ESModel {
public:
    ESModelNN() : ESModel(1) {}
    ESModelType GetESModelType() const override { return kNN; }
    using ESModel::Forecast;
    // Declaring this overload hides the base's fitting Forecast of the same name; the
    // using-declaration above brings it back, and without it a fit called on an object of this
    // class would not compile. The same holds in the classes below.
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    // The step for a period without a value. Backcast takes it for missing periods and once more
    // after the first period: a span of 3 periods starting at 1 is visited as 3, 2, 1, then one
    // step without a value leads to the state before period 1.
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    // Backcast fills estimates when their span is empty and then stamps the span on them;
    // estimates that already carry a span are reused as they are. Pass a fresh state when the
    // series changes, or the old starting values stay in force.
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
};

// Additive trend without season: with level 10 and trend 2 the 3-step forecast is 10 + 3 x 2 = 16.
class ESModelAN : public ESModel {
public:
    ESModelAN() : ESModel(1) {}
    ESModelType GetESModelType() const override { return kAN; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
};

// The damped additive trend; the damping factor phi is 1 until the document's is handed over.
class ESModelDAN : public ESModel {
public:
    ESModelDAN() : ESModel(1) {}
    ESModelType GetESModelType() const override { return kDAN; }
    // phi is kept here and not in ESSmoothingParm, so SetParm leaves it alone and it has to be set
    // separately before forecasting. At 1 the trend is undamped; at 0.5 three steps add 0.5 + 0.25
    // + 0.125 = 0.875 trends instead of 3.
    void SetPhi(double phi) { fPhi = phi; }
    double Phi() const { return fPhi; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
    // The weight of lag j in the variance sum; horizon h uses j = 1 .. h-1, and the leading 1 is
    // not among them. With weights 0.5 and 0.25, horizon 3 gives 1 + 0.25 + 0.0625 = 1.3125 times
    // the error variance.
    double Psi(unsigned long j) const;

private:
    double fPhi = 1.0;
};

// Double exponential smoothing, without season and, unlike the damped trend, without a factor of
// its own to hand over.
class ESModelDEN : public ESModel {
public:
    ESModelDEN() : ESModel(1) {}
    ESModelType GetESModelType() const override { return kDEN; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
};

// Additive season without trend: forecasts one full cycle apart are equal.
class ESModelNA : public ESModel {
public:
    // MakeESModel answers null for a seasonal type with a length below 2; a direct construction
    // passes the length on to the base without that check here.
    explicit ESModelNA(unsigned seasonLength) : ESModel(seasonLength) {}
    ESModelType GetESModelType() const override { return kNA; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    // The estimates must hold at least two indices, or Backcast treats the state as non-seasonal
    // and leaves the phase unshifted. Otherwise it shifts back once per period and once more at
    // the end: 8 periods make 9 shifts, a net one position back in a cycle of 4.
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
};

// The additive Holt-Winters model.
class ESModelAA : public ESModel {
public:
    explicit ESModelAA(unsigned seasonLength) : ESModel(seasonLength) {}
    ESModelType GetESModelType() const override { return kAA; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    // The index is added: level 100, trend 2 and index -5 give 100 + 3 x 2 - 5 = 101 at h = 3.
    // Which index applies depends on the phase's meaning: in a cycle of 4, phase 1 after a fit
    // puts the first forecast at position 2, but in a document's final state at position 1.
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
    // Least squares of the span on a linear trend and one dummy per cycle position, without
    // intercept; false when a position has no value or the normal equations are singular.
    static bool Season1(double& slope, std::valarray<double>& indices, const TSDataSeries& series, unsigned long s,
                        const TSSpan& span);
};

// The multiplicative Holt-Winters model.
class ESModelAM : public ESModel {
public:
    explicit ESModelAM(unsigned seasonLength) : ESModel(seasonLength) {}
    ESModelType GetESModelType() const override { return kAM; }
    using ESModel::Forecast;
    void Forecast(const TSDataSeriesArray& predictors, unsigned first, unsigned count, TSDataSeries& forecasts,
                  TSDataSeries& variances) const override;
    // The one model here that replaces this step: a multiplicative season needs positive values, a
    // condition ESFitCode::kOutOfDomain covers along with the transformation's domain.
    int TransformSeries(const TSDataSeries& series, TSDataSeries& out, TSSpan span) const override;
    void SEofPrediction(const TSDataSeries& series, TSSpan span, std::valarray<double>& se) const override;
    void UpdateSmState(const ESSmoothingParm& parm, double y, ESSmoothingState& state) const override;
    void UpdateSmState(const ESSmoothingParm& parm, ESSmoothingState& state) const override;
    // The factor scales level and trend together: level 100, trend 2 and factor 1.2 give (100 + 3
    // x 2) x 1.2 = 127.2 at h = 3.
    double Predict(const ESSmoothingParm& parm, unsigned long h, const ESSmoothingState& state) const override;
    bool InitSmState(const ESSmoothingParm& parm, const TSDataSeries& series, TSSpan span,
                     ESSmoothingState& estimates, ESSmoothingState& initial) const override;
    // A least-squares line per cycle position, turned into seasonal factors and a common slope;
    // false when a position has no value, the factors' scale is 0 or a factor is not positive.
    static bool Season1(double& slope, std::valarray<double>& factors, const TSDataSeries& series, unsigned long s,
                        const TSSpan& span);
};

} // namespace AkVelmoraScore_820

#endif
