#include "genlinfit/GZLDataStats.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cfloat>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;

namespace {

// A mean that an update brings within 2 x this of zero, relative to the old mean, is exactly
// zero: the difference is rounding left over from cancellation.
constexpr double kMachineEpsilon = 2.220446049250313e-16;

// The record's value of the variable; missing for a negative variable or one beyond the record.
double ValueOf(const Record& record, int variable) {
    return variable >= 0 && variable < record.Size() ? record[variable] : AkMV::Missing();
}

} // namespace

DataStat::DataStat(int var)
    : variable(var),
      weightedCount(0.0),
      unweightedCount(0.0),
      minimum(DBL_MAX),
      maximum(-DBL_MAX),
      mean(0.0),
      stdDev(0.0),
      sumOfSquares(0.0) {}

void DataStat::Update(const Record& record, double w) {
    if (variable < 0)
        return;
    const double x = ValueOf(record, variable);
    if (AkMV::IsMissing(x))
        return;
    const double oldCount = weightedCount;
    weightedCount = oldCount + w;
    unweightedCount += 1.0;
    if (x < minimum)
        minimum = x;
    if (x > maximum)
        maximum = x;
    const double d = x - mean;
    // A zero total weight (a first value of weight 0) leaves the mean where it is.
    const double b = weightedCount != 0.0 ? d * w / weightedCount : 0.0;
    const double newMean = mean + b;
    mean = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(mean) ? 0.0 : newMean;
    sumOfSquares += oldCount * d * b;
    if (weightedCount > 1.0)
        stdDev = std::sqrt(sumOfSquares / (weightedCount - 1.0));
}

void DataStat::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "DataStat display start");
    DisplayI("Variable index", variable);
    DisplayD("Weighted number of cases", weightedCount);
    DisplayD("Unweighted number of cases", unweightedCount);
    DisplayD("Minimum value", minimum);
    DisplayD("Maximum value", maximum);
    DisplayD("Mean value", mean);
    DisplayD("Standard deviation", stdDev);
    DisplayText(1L, "DataStat display end");
}

GZLDataStats::GZLDataStats(const std::vector<int>& covariates, int offsetVariable, int scaleWeightVariable,
                           int frequencyWeightVariable, int dependentVariable)
    : fOffsetStat(offsetVariable),
      fWeightStat(scaleWeightVariable),
      fDependentStat(dependentVariable),
      fDependentW2Stat(dependentVariable),
      fFrequencyWeightVar(frequencyWeightVariable),
      fScaleWeightVar(scaleWeightVariable),
      fNCovariates(static_cast<int>(covariates.size())),
      fWeightedDependentSum(0.0) {
    fvCovariateStats.reserve(covariates.size());
    for (int c : covariates)
        fvCovariateStats.emplace_back(c);
}

void GZLDataStats::Update(const Record& record) {
    double w = fFrequencyWeightVar < 0 ? 1.0 : ValueOf(record, fFrequencyWeightVar);
    if (AkMV::IsMissing(w))
        return;
    for (DataStat& s : fvCovariateStats)
        s.Update(record, w);
    fOffsetStat.Update(record, w);
    fWeightStat.Update(record, w);
    fDependentStat.Update(record, w);
    if (fScaleWeightVar >= 0) {
        const double scaleWeight = ValueOf(record, fScaleWeightVar);
        if (AkMV::IsMissing(scaleWeight))
            return;
        w *= scaleWeight;
        if (AkMV::IsMissing(w))
            return;
        fDependentW2Stat.Update(record, w);
    }
    const double y = ValueOf(record, fDependentStat.variable);
    if (!AkMV::IsMissing(y))
        fWeightedDependentSum += y * w;
}

DataStat GZLDataStats::GetStatOfNthCov(int n) const {
    return n >= 0 && n < fNCovariates ? fvCovariateStats[n] : DataStat(-1);
}

DataStat GZLDataStats::GetCovariateStat(int variable) const {
    for (const DataStat& s : fvCovariateStats) {
        if (s.variable == variable && variable >= 0)
            return s;
    }
    return DataStat(-1);
}

void GZLDataStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLDataStats display start");
    DisplayI("Number of covariate variables", fNCovariates);
    DisplayText(1L, "Covariate data statistics");
    for (const DataStat& s : fvCovariateStats)
        s.Display();
    DisplayText(1L, "Offset data statistics");
    fOffsetStat.Display();
    DisplayText(1L, "Omega (scale) weight data statistics");
    fWeightStat.Display();
    DisplayI("Index of the frequency weight variable", fFrequencyWeightVar);
    DisplayText(1L, "Dependent data statistics");
    fDependentStat.Display();
    DisplayText(1L, "Dependent data statistics computed with 2 weights");
    fDependentW2Stat.Display();
    DisplayText(1L, "GZLDataStats display end");
}

} // namespace GZLM_NAMESPACE_800
