#ifndef TSEVAL_TSDATA_H
#define TSEVAL_TSDATA_H

#include <valarray>
#include <vector>

namespace AkVelmoraScore_820 {

// A window of periods of a series and the number of periods to forecast after it.
struct TSSpan {
    unsigned long start = 0;
    unsigned long length = 0;
    unsigned long horizon = 0;

    TSSpan() = default;
    TSSpan(unsigned long s, unsigned long l, unsigned long h) : start(s), length(l), horizon(h) {}

    void SetSpan(unsigned long s, unsigned long l, unsigned long h) {
        start = s;
        length = l;
        horizon = h;
    }
    // The window becomes its intersection with other's window (an empty one is start 0,
    // length 0); a window of length 0 stays as it is. The horizon never changes.
    void Restrict(TSSpan other);
};

// A series of doubles in which the system-missing value marks a missing period. Resizing
// refills: the old contents are never kept.
class TSDataSeries {
public:
    TSDataSeries() = default;
    explicit TSDataSeries(unsigned long n);
    TSDataSeries(TSSpan span, bool withHorizon);
    explicit TSDataSeries(const std::valarray<double>& values) : fValues(values) {}
    TSDataSeries(const TSDataSeries&) = default;
    TSDataSeries& operator=(const TSDataSeries& other);
    TSDataSeries& operator=(const double& v);

    unsigned long Length() const { return fValues.size(); }
    void CopyToVA(std::valarray<double>& out) const;
    void SetLength(unsigned long n);
    void SetLength(TSSpan span) { SetLength(span.start + span.length); }

    double& operator[](unsigned long i) { return fValues[i]; }
    const double& operator[](unsigned long i) const { return fValues[i]; }
    bool IsMissing(unsigned long i) const;
    void SetMissing(unsigned long i);

    bool HasSpan(TSSpan span) const { return span.start + span.length <= Length(); }
    unsigned long NonMissingCount(TSSpan span) const;
    // mask[k] is true when element span.start + k is present; answers the present count.
    unsigned long MissingMask(TSSpan span, std::valarray<bool>& mask) const;
    // Least-squares slope of the present values on their element index (length 0 = the whole
    // series); false, slope untouched, with fewer than two present values.
    bool Slope(double& slope, TSSpan span) const;
    void SetSubseries(TSSpan span, double v);
    void CopySubseries(const TSDataSeries& other, TSSpan span);
    // True when the present values (length 0 = the whole series) agree to a relative 2^-49.
    bool IsConstant(TSSpan span) const;
    double* PointerToArray(unsigned long i);
    // Sum of x[from +- k] * v[vfrom + k] over |n| terms, backwards through x for n < 0.
    double InnerProduct(unsigned long from, const std::valarray<double>& v, unsigned long vfrom, long n) const;

private:
    std::valarray<double> fValues;
};

// Predictor series, owned by the caller.
typedef std::vector<TSDataSeries*> TSDataSeriesArray;

// A variance-stabilising transformation with optional regular and seasonal differencing.
class TSTransformSpec {
public:
    typedef int TSFunctionType;
    static constexpr TSFunctionType kNone = 0;
    static constexpr TSFunctionType kLog = 1;
    static constexpr TSFunctionType kSquareRoot = 2;
    // Back-transforms at or past these limits overflow: ln and square root of the largest double.
    static constexpr double kExpLimit = 709.782712893384;
    static constexpr double kSquareLimit = 1.3407807929942596e154;

    TSTransformSpec() = default;
    TSTransformSpec(TSFunctionType function, unsigned int regular, unsigned int seasonal)
        : function(function), regularOrder(regular), seasonalOrder(seasonal) {}

    void Transform(const double* in, double* out, unsigned long n, unsigned int seasonLength) const;
    double FuncTransform(double x) const;
    double FuncBackTransform(double x) const;
    // Expected value on the original scale of a normal variable on the transformed scale;
    // false when some element overflowed (it is then missing).
    bool GaussBackTransform(const double* mean, const double* variance, double* out, unsigned long n) const;
    // -1 when a present value is negative, else 0 when one is zero, else 1.
    static int CheckValues(const double* values, unsigned long n);

    TSFunctionType function = kNone;
    unsigned int regularOrder = 0;
    unsigned int seasonalOrder = 0;
};

// x[i] -= x[i - lag] from the end down to lag (missing when either is); the first
// min(lag, n) elements become missing.
void DifferenceInPlace(double* x, unsigned long n, unsigned int lag);

// Forecasts with their standard errors on the transformed scale, turned into predictions and
// confidence limits on the original scale.
class TSForecastBand {
public:
    TSForecastBand() = default;
    TSForecastBand(const TSSpan& span, const TSTransformSpec& transform, unsigned long degreesOfFreedom,
                   const std::valarray<double>& forecasts, const std::valarray<double>& standardErrors);
    TSForecastBand(const TSForecastBand&) = default;
    TSForecastBand& operator=(const TSForecastBand&) = default;
    virtual ~TSForecastBand() = default;

    TSSpan GetSpan() const { return fSpan; }
    void GetForecasts(std::valarray<double>& predictions) const;
    // A level outside (0, 1) is read as 0.95. Under the square root a lower limit whose
    // transformed value is negative is 0, the smallest value the back-transform can give.
    void GetConfidenceLimits(double level, std::valarray<double>& upper, std::valarray<double>& lower) const;

private:
    TSSpan fSpan;
    TSTransformSpec fTransform;
    unsigned long fDegreesOfFreedom = 0;
    std::valarray<double> fvForecasts;
    std::valarray<double> fvStandardErrors;
};

} // namespace AkVelmoraScore_820

#endif
