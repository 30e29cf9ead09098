#ifndef GENLINFIT_SRC_GZLSTATLANES_H
#define GENLINFIT_SRC_GZLSTATLANES_H

#include <cstddef>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The running statistics of several variables kept as columns, one array per field, element i
// of each belonging to variable i: what DataStat holds, without the variable.
struct StatColumns {
    double* count;
    double* unweighted;
    double* minimum;
    double* maximum;
    double* mean;
    double* stdDev;
    double* sumOfSquares;
};

// Adds x[i] with weight w to the statistics i < n, as DataStat::Update adds a value (a missing
// x[i] changes nothing), except that the standard deviation is not taken while the weighted
// count is above 1: pending[i] is set instead, and an update that takes the count back to 1 or
// below takes the root owed from the sums before it and clears pending[i]. The columns and x
// hold room for n rounded up to a multiple of 4; the values in the room past n are updated too
// and mean nothing (a missing x there only sends the values of its group one by one). The statistics are taken four at a time in
// lanes where the processor has AVX2 and two otherwise, with the operations of the one-value
// update in their order, so that every road gives the same bits.
void AddStatLanes(const StatColumns& c, std::size_t n, const double* x, double w, unsigned char* pending);
// The same in two lanes on every processor (the road AddStatLanes takes without AVX2).
void AddStatLanesTwoLanes(const StatColumns& c, std::size_t n, const double* x, double w, unsigned char* pending);
// AddStatLanes where no x[i] is missing and every count after the update is above 1 with its
// root already owed (so that the flags would not change): the same results, neither looked at.
// Where the processor has AVX-512F, eight lanes while eight statistics are left, then four.
void AddStatLanesOwed(const StatColumns& c, std::size_t n, const double* x, double w);
// AddStatLanesOwed in `lanes` lanes (8, 4 or 2, at most RegisterLanes()), for a caller that has
// asked the processor once.
void AddStatLanesOwedInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x, double w);
void AddStatLanesOwedTwoLanes(const StatColumns& c, std::size_t n, const double* x, double w);
// AddStatLanesOwed with w = 1 where every count (n rounded up to a multiple of 4) is the same, in
// `lanes` lanes: the road of GZLDataStats::UpdateValid for records of weight 1, which adds the
// count once.
void AddStatLanesUnitWeightInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
