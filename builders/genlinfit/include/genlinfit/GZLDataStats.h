#ifndef GENLINFIT_GZLDATASTATS_H
#define GENLINFIT_GZLDATASTATS_H

#include "statbase/core/Record.h"

#include <cstddef>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// Running weighted statistics of one record variable: counts, range, mean, standard deviation
// and the sum of squared deviations, updated one value at a time by provisional means.
struct DataStat {
    explicit DataStat(int variable = -1);

    // Adds the record's value of the variable with weight w. Nothing happens for a negative
    // variable or a missing value (a variable beyond the record's end counts as missing). The
    // mean is set to exactly 0 when the update cancels it to within rounding of the old mean;
    // the standard deviation changes only once the weighted count exceeds 1.
    void Update(const AkCommon_820::Record& record, double w);
    void Display() const;

    int variable;
    double weightedCount;
    double unweightedCount;
    double minimum;
    double maximum;
    double mean;
    double stdDev;
    double sumOfSquares;
};

// The statistics the first data pass gathers over the valid records: per covariate, of the
// offset, of the scale weight and of the dependent (weighted by the frequency weight), of the
// dependent weighted by frequency x scale weight, and the sum of weight x dependent.
class GZLDataStats {
public:
    // A negative variable makes its statistic inert.
    GZLDataStats(const std::vector<int>& covariates, int offsetVariable, int scaleWeightVariable,
                 int frequencyWeightVariable, int dependentVariable);

    // Adds one record. A record whose frequency weight is missing changes nothing. Each value
    // changes its statistic as DataStat::Update would; the standard deviations are taken once,
    // when a statistic is read, from the sums of the last update that would have set them.
    void Update(const AkCommon_820::Record& record);
    // Update of a record whose every covariate lies within it and is neither missing nor an
    // infinity nor a NaN (a record the design matrix's checks accepted): the same statistics,
    // without looking for missing covariates.
    void UpdateValid(const AkCommon_820::Record& record);

    const std::vector<DataStat>& GetCovariateStats() const {
        Settle();
        return fvCovariateStats;
    }
    // The n-th covariate's statistic; an empty statistic (variable -1) out of range.
    DataStat GetStatOfNthCov(int n) const;
    // The statistic of the covariate with that record index; an empty statistic for any other.
    DataStat GetCovariateStat(int variable) const;
    const DataStat& GetOffsetStat() const {
        Settle();
        return fOffsetStat;
    }
    const DataStat& GetWeightStat() const {
        Settle();
        return fWeightStat;
    }
    const DataStat& GetDependentStat() const {
        Settle();
        return fDependentStat;
    }
    const DataStat& GetDependentW2Stat() const {
        Settle();
        return fDependentW2Stat;
    }
    // The sum of weight x dependent value (not of squares), the weight being the frequency weight
    // times the scale weight when there is a scale weight variable; records whose dependent or
    // weight is missing add nothing.
    double GetDependentSS() const { return fWeightedDependentSum; }

    void Display() const;

private:
    // One value into a statistic, as DataStat::Update without the square root: `pending` says
    // that the standard deviation of the last update is still owed.
    static void Add(DataStat& stat, unsigned char& pending, double x, double w);
    // Update, or UpdateValid when covariatesUsable.
    void AddRecord(const AkCommon_820::Record& record, bool covariatesUsable);
    // UpdateValid on the road fbUnitRoad allows.
    void AddUnitRecord(const AkCommon_820::Record& record);
    // Gives the count the unit road keeps in the first lane to the other lanes.
    void SpreadSharedCount() const;
    // Takes the standard deviations still owed; cheap when none is.
    void Settle() const;
    static void SettleOne(DataStat& stat, unsigned char& pending);

    // The covariates' running sums, one column per field (weighted and unweighted counts,
    // minimum, maximum, mean, standard deviation, sum of squares) of fLaneCount entries each (the
    // covariates, then unused lanes up to a multiple of four), so that an update takes the
    // covariates several at a time in vector lanes with the arithmetic of Add, lane by lane.
    // They are copied into fvCovariateStats when a statistic is read.
    enum Column { kCount, kUnweighted, kMinimum, kMaximum, kMean, kStdDev, kSumOfSquares, kColumns };
    mutable std::vector<double> fvColumns;
    // The covariates' values of the record being added, missing for a variable beyond the
    // record or negative; unused lanes 0.
    std::vector<double> fvLaneValues;
    std::size_t fLaneCount = 0;
    // The processor's lanes (GZLInline::RegisterLanes), asked once.
    int fLanes = 2;
    // While every covariate has had every value, the covariates' counts are one and the same;
    // while also every covariate's root is owed and its count above 1, an update need look at
    // neither the missing values nor the roots.
    bool fbCountsShared = true;
    mutable bool fbLanesOwed = false;
    // No frequency weight, scale weight or offset, and adjacent covariates: every record weighs 1.
    bool fbUnitWeights = false;
    // fbUnitWeights while the counts are shared and their roots owed: UpdateValid adds the count
    // once and the covariates without their counts (AddUnitRecord).
    mutable bool fbUnitRoad = false;
    // The unit road has added counts to the first lane only.
    mutable bool fbSharedCountOwed = false;
    // The first covariate's variable when the covariates are adjacent variables in their order
    // (their values then lie side by side in a record), else -1.
    int fFirstCovariate = -1;

    // Mutable only for the owed standard deviations that a read takes.
    mutable std::vector<DataStat> fvCovariateStats;
    mutable DataStat fOffsetStat;
    mutable DataStat fWeightStat;
    mutable DataStat fDependentStat;
    mutable DataStat fDependentW2Stat;
    // Per statistic whether its standard deviation is owed: the covariates in order, then the
    // offset, the weight, the dependent and the dependent with both weights.
    mutable std::vector<unsigned char> fvPending;
    mutable bool fbSettled = true;
    int fFrequencyWeightVar;
    int fScaleWeightVar;
    int fNCovariates;
    double fWeightedDependentSum;
};

} // namespace GZLM_NAMESPACE_800

#endif
