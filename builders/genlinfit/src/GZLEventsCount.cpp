/*
 * Sums events and trials over records, with and without a frequency weight, and derives non-event
 * counts as trials minus events. One of the two Setup overloads has to succeed first: it stores
 * which record positions to read and turns the four sums from missing to zero. Update then adds
 * one record at a time, and GetNonEventsCount reads the running sums.
 */
#include "genlinfit/GZLEventsCount.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;

namespace {

// An index outside the record reads as missing, which makes Update refuse the record.
double ValueOf(const Record& record, int variable) {
    return variable >= 0 && variable < record.Size() ? record[variable] : AkMV::Missing();
}

} // namespace

GZLEventsCount::GZLEventsCount()
    : fEvents(-1),
      fTrials(-1),
      fTrialsValue(AkMV::Missing()),
      fFrequencyWeight(-1),
      fWeightedEvents(AkMV::Missing()),
      fUnweightedEvents(AkMV::Missing()),
      fWeightedTrials(AkMV::Missing()),
      fUnweightedTrials(AkMV::Missing()) {}

bool GZLEventsCount::Setup(int events, int trials, int frequencyWeight) {
    // A refused call leaves the earlier setup and its sums as they were.
    if (events < 0 || trials < 0)
        return false;
    fEvents = events;
    fTrials = trials;
    fTrialsValue = AkMV::Missing();
    fFrequencyWeight = frequencyWeight;
    fWeightedEvents = fUnweightedEvents = fWeightedTrials = fUnweightedTrials = 0.0;
    return true;
}

bool GZLEventsCount::Setup(int events, double trialsValue, int frequencyWeight) {
    if (events < 0 || AkMV::IsMissing(trialsValue))
        return false;
    fEvents = events;
    // The value -1 makes Update use fTrialsValue instead of a record position.
    fTrials = -1;
    fTrialsValue = trialsValue;
    fFrequencyWeight = frequencyWeight;
    fWeightedEvents = fUnweightedEvents = fWeightedTrials = fUnweightedTrials = 0.0;
    return true;
}

bool GZLEventsCount::Update(const Record& record) {
    if (fEvents < 0)
        return false;
    const double e = ValueOf(record, fEvents);
    const double f = fFrequencyWeight < 0 ? 1.0 : ValueOf(record, fFrequencyWeight);
    const double t = fTrials >= 0 ? ValueOf(record, fTrials) : fTrialsValue;
    // The three values are checked before a sum changes, so a refused record leaves the four sums
    // in step. With e = 3, t = 10 and f = 2 they grow by 6, 3, 20 and 10, which adds 14 weighted
    // and 7 unweighted non-events.
    if (AkMV::IsMissing(e) || AkMV::IsMissing(f) || AkMV::IsMissing(t))
        return false;
    fWeightedEvents += e * f;
    fUnweightedEvents += e;
    fWeightedTrials += t * f;
    fUnweightedTrials += t;
    return true;
}

std::pair<double, double> GZLEventsCount::GetNonEventsCount() const {
    if (AkMV::IsMissing(fWeightedEvents) || AkMV::IsMissing(fUnweightedEvents) || AkMV::IsMissing(fWeightedTrials) ||
        AkMV::IsMissing(fUnweightedTrials))
        return {AkMV::Missing(), AkMV::Missing()};
    return {fWeightedTrials - fWeightedEvents, fUnweightedTrials - fUnweightedEvents};
}

void GZLEventsCount::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLEventsCount display start");
    DisplayI("Index of events variable", fEvents);
    DisplayI("Index of trials variable", fTrials);
    DisplayD("Constant value of trials variable", fTrialsValue);
    DisplayD("The count of weighted events", fWeightedEvents);
    DisplayD("The count of unweighted events", fUnweightedEvents);
    DisplayD("The count of weighted trials", fWeightedTrials);
    DisplayD("The count of unweighted trials", fUnweightedTrials);
    DisplayText(1L, "GZLEventsCount display end");
}

} // namespace GZLM_NAMESPACE_800
