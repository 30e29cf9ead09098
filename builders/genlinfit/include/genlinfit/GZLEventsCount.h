#ifndef GENLINFIT_GZLEVENTSCOUNT_H
#define GENLINFIT_GZLEVENTSCOUNT_H

#include "statbase/core/Record.h"

#include <utility>

namespace GZLM_NAMESPACE_800 {

// Totals of events and trials of an events/trials response, weighted by a frequency weight and
// unweighted. The counts are missing until Setup and 0 after it.
class GZLEventsCount {
public:
    GZLEventsCount();

    // Events and trials variables. False, changing nothing, when either is negative.
    bool Setup(int events, int trials, int frequencyWeight);
    // Events variable with a constant number of trials. False, changing nothing, when the
    // variable is negative or the value missing.
    bool Setup(int events, double trialsValue, int frequencyWeight);

    // Adds the record's events and trials; false, counting nothing, when no events variable is
    // set or the events, the trials or the frequency weight is missing (a variable beyond the
    // record's end counts as missing).
    bool Update(const AkCommon_820::Record& record);

    // (weighted events, unweighted events).
    std::pair<double, double> GetEventsCount() const { return {fWeightedEvents, fUnweightedEvents}; }
    // (weighted trials - weighted events, unweighted trials - unweighted events); both missing
    // when any count is missing.
    std::pair<double, double> GetNonEventsCount() const;

    void Display() const;

private:
    int fEvents;
    int fTrials;
    double fTrialsValue;
    int fFrequencyWeight;
    double fWeightedEvents;
    double fUnweightedEvents;
    double fWeightedTrials;
    double fUnweightedTrials;
};

} // namespace GZLM_NAMESPACE_800

#endif
