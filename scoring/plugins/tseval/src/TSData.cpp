/*
 * Holds a time series with missing values, the transformations applied before modelling, and the
 * way back from model-scale forecasts to the original scale. TSTransformSpec::Transform applies
 * the log or square root first and differences the result afterwards with DifferenceInPlace.
 * TSForecastBand goes the other way for the function part, using a mean-corrected back-transform
 * for forecasts and a plain one for confidence limits. Missing values are marked by AkMV's missing
 * value inside the data itself, so arithmetic on elements has to test for it first.
 */
#include "tseval/TSData.h"

#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>

using AkCommon_820::AkMV;

namespace AkVelmoraScore_820 {

namespace {

// Relative spread below which the present values of a series count as one constant: 2^-49.
constexpr double kConstantSpread = 1.7763568394002505e-15;
// Level used when a confidence level outside (0, 1) is asked for.
constexpr double kDefaultConfidenceLevel = 0.95;

// The whole series when the span's length is 0, else the span cut to the series.
void WindowOf(TSSpan span, unsigned long n, unsigned long& from, unsigned long& to) {
    // Yields the half-open range [from, to). For a series of 10, start 8 and length 5 give [8,
    // 10), while start 12 gives the empty range [10, 10).
    if (span.length == 0) {
        from = 0;
        to = n;
        return;
    }
    from = std::min(span.start, n);
    to = std::min(span.start + span.length, n);
}

} // namespace

// Intersects the two spans and leaves the horizon alone. Start 2 with length 6 covers [2, 8);
// against start 5 with length 10 it becomes start 5, length 3. Spans that only touch have no
// common element and collapse to start 0, length 0.
void TSSpan::Restrict(TSSpan other) {
    if (length == 0)
        return;
    if (other.length == 0) {
        start = 0;
        length = 0;
        return;
    }
    const unsigned long from = std::max(start, other.start);
    const unsigned long to = std::min(start + length, other.start + other.length);
    if (from >= to) {
        start = 0;
        length = 0;
    } else {
        start = from;
        length = to - from;
    }
}

TSDataSeries::TSDataSeries(unsigned long n) : fValues(AkMV::Missing(), n) {}

// The length counts from index 0, not from the span's start: start 3, length 5 and horizon 2 make
// 10 elements, all missing at first.
TSDataSeries::TSDataSeries(TSSpan span, bool withHorizon)
    : fValues(AkMV::Missing(), span.start + span.length + (withHorizon ? span.horizon : 0)) {}

TSDataSeries& TSDataSeries::operator=(const TSDataSeries& other) {
    if (this == &other)
        return *this;
    if (fValues.size() != other.fValues.size())
        fValues.resize(other.fValues.size());
    fValues = other.fValues;
    return *this;
}

// Fills every existing element and keeps the length, so an empty series stays empty.
TSDataSeries& TSDataSeries::operator=(const double& v) {
    fValues = v;
    return *this;
}

void TSDataSeries::CopyToVA(std::valarray<double>& out) const {
    out.resize(fValues.size());
    out = fValues;
}

// valarray::resize drops the old contents, so the whole series is missing afterwards, not just any
// added tail.
void TSDataSeries::SetLength(unsigned long n) { fValues.resize(n, AkMV::Missing()); }

bool TSDataSeries::IsMissing(unsigned long i) const { return AkMV::IsMissing(fValues[i]); }

void TSDataSeries::SetMissing(unsigned long i) { fValues[i] = AkMV::Missing(); }

// Unlike Slope and IsConstant, this does not cut the span to the series, so the span must lie
// inside it, and a length of 0 counts nothing rather than the whole series.
unsigned long TSDataSeries::NonMissingCount(TSSpan span) const {
    unsigned long missing = 0;
    for (unsigned long t = span.start; t < span.start + span.length; ++t) {
        if (IsMissing(t))
            ++missing;
    }
    return span.length - missing;
}

// In the mask, true marks a value that is present. Positions are relative to span.start, and the
// return value is the number of true entries.
unsigned long TSDataSeries::MissingMask(TSSpan span, std::valarray<bool>& mask) const {
    if (mask.size() != span.length)
        mask.resize(span.length);
    unsigned long present = 0;
    for (unsigned long k = 0; k < span.length; ++k) {
        mask[k] = !IsMissing(span.start + k);
        if (mask[k])
            ++present;
    }
    return present;
}

// Least-squares slope against the absolute index t, so gaps from missing values keep their true
// distance. Values 1, 3, 5 at t = 0, 1, 2 give (3*13 - 3*9) / (3*5 - 3*3) = 12/6 = 2. With fewer
// than two present values it returns false and leaves slope untouched.
bool TSDataSeries::Slope(double& slope, TSSpan span) const {
    unsigned long from = 0;
    unsigned long to = 0;
    WindowOf(span, Length(), from, to);
    double n = 0.0;
    double st = 0.0;
    double sy = 0.0;
    double sty = 0.0;
    double stt = 0.0;
    for (unsigned long t = from; t < to; ++t) {
        if (IsMissing(t))
            continue;
        const double x = static_cast<double>(t);
        const double y = fValues[t];
        n += 1.0;
        st += x;
        sy += y;
        sty += x * y;
        stt += x * x;
    }
    if (n < 2.0)
        return false;
    slope = (n * sty - st * sy) / (n * stt - st * st);
    return true;
}

void TSDataSeries::SetSubseries(TSSpan span, double v) {
    const unsigned long to = std::min(span.start + span.length, Length());
    for (unsigned long t = span.start; t < to; ++t)
        fValues[t] = v;
}

// Copies between equal indices, missing values included, and stops at the end of the shorter
// series.
void TSDataSeries::CopySubseries(const TSDataSeries& other, TSSpan span) {
    const unsigned long to = std::min(span.start + span.length, std::min(Length(), other.Length()));
    for (unsigned long t = span.start; t < to; ++t)
        fValues[t] = other.fValues[t];
}

bool TSDataSeries::IsConstant(TSSpan span) const {
    unsigned long from = 0;
    unsigned long to = 0;
    WindowOf(span, Length(), from, to);
    bool any = false;
    double lo = 0.0;
    double hi = 0.0;
    for (unsigned long t = from; t < to; ++t) {
        if (IsMissing(t))
            continue;
        const double y = fValues[t];
        if (!any) {
            lo = y;
            hi = y;
            any = true;
        } else {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    // A window without any present value counts as constant.
    if (!any || hi == lo)
        return true;
    // With zero inside the range the two ends cannot be nearly equal in relative terms; past this
    // point both have the same sign.
    if (lo <= 0.0 && hi >= 0.0)
        return false;
    return (hi - lo) / std::max(std::fabs(hi), std::fabs(lo)) <= kConstantSpread;
}

// Gives nullptr for an index past the end. The pointer stays valid only until the series is
// resized.
double* TSDataSeries::PointerToArray(unsigned long i) { return i < Length() ? &fValues[i] : nullptr; }

// The sign of n sets the direction in the series, while v is read forwards either way. With from =
// 5 and n = -3 it pairs elements 5, 4, 3 with v[vfrom], v[vfrom+1], v[vfrom+2]. Missing values are
// not tested for here.
double TSDataSeries::InnerProduct(unsigned long from, const std::valarray<double>& v, unsigned long vfrom,
                                  long n) const {
    double sum = 0.0;
    if (n >= 0) {
        for (long k = 0; k < n; ++k)
            sum += fValues[from + static_cast<unsigned long>(k)] * v[vfrom + static_cast<unsigned long>(k)];
    } else {
        for (long k = 0; k < -n; ++k)
            sum += fValues[from - static_cast<unsigned long>(k)] * v[vfrom + static_cast<unsigned long>(k)];
    }
    return sum;
}

void TSTransformSpec::Transform(const double* in, double* out, unsigned long n, unsigned int seasonLength) const {
    for (unsigned long i = 0; i < n; ++i)
        out[i] = FuncTransform(in[i]);
    unsigned long r = 0;
    if (regularOrder > 0) {
        r = std::min(static_cast<unsigned long>(regularOrder), n);
        // Each pass starts one element later, because the pass before left its first element
        // missing. r then holds the number of lost leading elements, and the seasonal passes
        // continue from there: one regular and one seasonal difference of length 12 lose 13.
        for (unsigned long k = 0; k < r; ++k)
            DifferenceInPlace(out + k, n - k, 1);
    }
    if (seasonalOrder > 0 && seasonLength > 1) {
        for (unsigned int d = 0; d < seasonalOrder && r < n; ++d) {
            DifferenceInPlace(out + r, n - r, seasonLength);
            r += seasonLength;
        }
    }
}

double TSTransformSpec::FuncTransform(double x) const {
    if (AkMV::IsMissing(x))
        return x;
    switch (function) {
    case kLog:
        return x > 0.0 ? std::log(x) : AkMV::Missing();
    case kSquareRoot:
        return x >= 0.0 ? std::sqrt(x) : AkMV::Missing();
    default:
        return x;
    }
}

// Inputs at or above the limit for the function give a missing value instead of an overflowed
// result.
double TSTransformSpec::FuncBackTransform(double x) const {
    if (AkMV::IsMissing(x))
        return x;
    switch (function) {
    case kLog:
        return x < kExpLimit ? std::exp(x) : AkMV::Missing();
    case kSquareRoot:
        return x < kSquareLimit ? x * x : AkMV::Missing();
    default:
        return x;
    }
}

// Returns the mean on the original scale, not the plain inverse of the mean. For the log this is
// exp(mean + variance/2); for the square root it is mean squared plus variance, so mean 3 and
// variance 1 give 10 instead of 9. Only an overflow makes the result false; missing inputs just
// give missing outputs.
bool TSTransformSpec::GaussBackTransform(const double* mean, const double* variance, double* out,
                                         unsigned long n) const {
    bool ok = true;
    for (unsigned long i = 0; i < n; ++i) {
        if (AkMV::IsMissing(mean[i]) || AkMV::IsMissing(variance[i])) {
            out[i] = AkMV::Missing();
            continue;
        }
        switch (function) {
        case kLog: {
            const double u = mean[i] + variance[i] / 2.0;
            if (u < kExpLimit) {
                out[i] = std::exp(u);
            } else {
                out[i] = AkMV::Missing();
                ok = false;
            }
            break;
        }
        case kSquareRoot:
            if (mean[i] < kSquareLimit) {
                out[i] = mean[i] * mean[i] + variance[i];
            } else {
                out[i] = AkMV::Missing();
                ok = false;
            }
            break;
        default:
            out[i] = mean[i];
            break;
        }
    }
    return ok;
}

// Returns -1 if any present value is negative, 0 if the smallest is zero, and 1 otherwise,
// including when nothing is present. A negative value settles the answer, so the scan stops there,
// while a zero may still be followed by one.
int TSTransformSpec::CheckValues(const double* values, unsigned long n) {
    int answer = 1;
    for (unsigned long i = 0; i < n; ++i) {
        if (AkMV::IsMissing(values[i]))
            continue;
        if (values[i] < 0.0)
            return -1;
        if (values[i] == 0.0)
            answer = 0;
    }
    return answer;
}

void DifferenceInPlace(double* x, unsigned long n, unsigned int lag) {
    if (n == 0)
        return;
    // Runs from the back so that x[i - lag] is still the undifferenced value when it is read. With
    // lag 1, the values 1, 4, 9 become missing, 3, 5.
    for (unsigned long i = n - 1; i >= lag && i < n; --i) {
        const double a = x[i];
        const double b = x[i - lag];
        x[i] = AkMV::IsMissing(a) || AkMV::IsMissing(b) ? AkMV::Missing() : a - b;
        if (i == lag)
            break;
    }
    const unsigned long head = std::min(static_cast<unsigned long>(lag), n);
    for (unsigned long i = 0; i < head; ++i)
        x[i] = AkMV::Missing();
}

TSForecastBand::TSForecastBand(const TSSpan& span, const TSTransformSpec& transform, unsigned long degreesOfFreedom,
                               const std::valarray<double>& forecasts, const std::valarray<double>& standardErrors)
    : fSpan(span), fTransform(transform), fDegreesOfFreedom(degreesOfFreedom), fvForecasts(forecasts),
      fvStandardErrors(standardErrors) {}

void TSForecastBand::GetForecasts(std::valarray<double>& predictions) const {
    const std::size_t n = fvForecasts.size();
    predictions.resize(n);
    // Without a function the forecasts are returned as they are, so they survive a missing
    // standard error; the path below turns such a forecast into a missing value.
    if (fTransform.function == TSTransformSpec::kNone) {
        predictions = fvForecasts;
        return;
    }
    std::valarray<double> variances(AkMV::Missing(), n);
    for (std::size_t i = 0; i < n && i < fvStandardErrors.size(); ++i) {
        if (!AkMV::IsMissing(fvStandardErrors[i]))
            variances[i] = fvStandardErrors[i] * fvStandardErrors[i];
    }
    if (n > 0)
        fTransform.GaussBackTransform(&fvForecasts[0], &variances[0], &predictions[0], n);
}

void TSForecastBand::GetConfidenceLimits(double level, std::valarray<double>& upper,
                                         std::valarray<double>& lower) const {
    const std::size_t n = fvForecasts.size();
    upper.resize(n);
    lower.resize(n);
    if (level <= 0.0 || level >= 1.0)
        level = kDefaultConfidenceLevel;
    // The interval is two-sided, so level 0.95 asks for the 0.975 quantile. Zero degrees of
    // freedom select the normal distribution instead of Student's t.
    const double p = (level + 1.0) / 2.0;
    const double z = fDegreesOfFreedom == 0 ? ReVero_820::AkDistFun::IdfNorm(p, 0.0, 1.0)
                                            : ReVero_820::AkDistFun::IdfT(p, static_cast<double>(fDegreesOfFreedom));
    for (std::size_t i = 0; i < n; ++i) {
        const double f = fvForecasts[i];
        const double se = i < fvStandardErrors.size() ? fvStandardErrors[i] : AkMV::Missing();
        if (AkMV::IsMissing(f) || AkMV::IsMissing(se)) {
            upper[i] = AkMV::Missing();
            lower[i] = AkMV::Missing();
            continue;
        }
        // The limits are formed on the model scale and then transformed back, so they need not be
        // symmetric. With a square root, f = 3, se = 1 and z = 1.96, they are 4.96 and 1.04
        // squared, about 24.6 and 1.08.
        upper[i] = fTransform.FuncBackTransform(f + z * se);
        const double low = f - z * se;
        // Squaring a negative lower bound would turn it into a positive number above the
        // prediction; the square-root scale has nothing below 0.
        lower[i] = fTransform.function == TSTransformSpec::kSquareRoot && low < 0.0
                       ? 0.0
                       : fTransform.FuncBackTransform(low);
    }
}

} // namespace AkVelmoraScore_820
