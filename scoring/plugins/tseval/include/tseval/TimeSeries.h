#ifndef TSEVAL_TIMESERIES_H
#define TSEVAL_TIMESERIES_H

#include <ostream>
#include <string>
#include <valarray>
#include <vector>

namespace AkVelmoraScore_820 {

// One PMML "TimeSeries" element: usage, times, interpolation method, the time anchor with its
// cycles and exceptions, the series' own exceptions and its time values. Copies by value.
class TimeSeries {
public:
    typedef int TSUsage;
    static constexpr TSUsage kOriginal = 0;
    static constexpr TSUsage kLogical = 1;
    static constexpr TSUsage kPrediction = 2;

    struct TS_TIMEVALUE {
        int index = 0;
        double time = 0.0;
        double value = 0.0;
        double standardError = 0.0;
        std::string timestamp;
        void Display(std::ostream& out) const;
    };

    struct TS_TIMECYCLE {
        int length = 0;
        int type = 0;  // 1 includeAll, 2 includeFromTo, 3 excludeFromTo, 4 includeSet, 5 excludeSet
        std::string displayName;
        std::vector<int> values;
        void Display(std::ostream& out) const;
    };

    struct TS_TIMEEXCPTION {
        int type = 0;  // 1 exclude, 2 include
        int count = 0;
        std::vector<int> values;
        void Display(std::ostream& out) const;
    };

    struct TS_TIMEANCHOR {
        int type = 0;  // 1 .. 17, the anchor types
        int offset = 0;
        int stepsize = 0;
        std::string displayName;
        std::vector<TS_TIMECYCLE> cycles;
        std::vector<TS_TIMEEXCPTION> exceptions;
        void Display(std::ostream& out) const;
    };

    // The interpolation method code: 0 none, 1 linear, 2 exponential spline, 3 cubic spline.
    struct TS_INTERMETHOD {
        int method = 0;
    };

    TimeSeries() = default;
    TimeSeries(const TimeSeries&) = default;
    TimeSeries& operator=(const TimeSeries&) = default;
    virtual ~TimeSeries() = default;

    TSUsage GetUsage() const { return fUsage; }
    void SetUsage(TSUsage usage) { fUsage = usage; }
    // A series without "startTime" or "endTime" shows 0 for them.
    double GetStartTime() const { return fStartTime; }
    void SetStartTime(double t) { fStartTime = t; }
    double GetEndTime() const { return fEndTime; }
    void SetEndTime(double t) { fEndTime = t; }
    int GetInterpolationMethodType() const { return fInterpolation.method; }
    void SetInterpolationMethodType(const TS_INTERMETHOD& method) { fInterpolation = method; }
    const TS_TIMEANCHOR& GetTimeAnchors() const { return fAnchor; }
    void SetTimeAnchors(const TS_TIMEANCHOR& anchor) { fAnchor = anchor; }
    const std::vector<TS_TIMEEXCPTION>& GetTimeExceptions() const { return fvExceptions; }
    void AddTimeException(const TS_TIMEEXCPTION& e) { fvExceptions.push_back(e); }
    void ResetTimeExceptions() { fvExceptions.clear(); }
    const std::vector<TS_TIMEVALUE>& GetTimeValues() const { return fvValues; }
    void AddTimeValue(const TS_TIMEVALUE& v) { fvValues.push_back(v); }
    void ResetTimeValues() { fvValues.clear(); }
    // The value members of the time values, in list order.
    void GetTimeValues(std::valarray<double>& values) const;
    void Display(std::ostream& out) const;

private:
    TSUsage fUsage = kOriginal;
    double fStartTime = 0.0;
    double fEndTime = 0.0;
    TS_INTERMETHOD fInterpolation;
    TS_TIMEANCHOR fAnchor;
    std::vector<TS_TIMEEXCPTION> fvExceptions;
    std::vector<TS_TIMEVALUE> fvValues;
};

} // namespace AkVelmoraScore_820

#endif
