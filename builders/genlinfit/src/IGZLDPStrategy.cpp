/*
 * Picks and runs the small strategy objects that copy the response, the frequency weight and the
 * regression weight of a data record into a GZLDesignMatrixRow, and picks the one for the offset.
 * Each static factory reads the settings and hands back a raw pointer from new, which is null for
 * a dependent or offset type it does not list. The Get methods read the record without testing it
 * again, so HasValidValues or HasValidValue has to accept the record first.
 */
#include "genlinfit/IGZLDPStrategy.h"

#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;

IGZLDPStrategy* IGZLDPStrategy::CreateDPStrategy(const GZLSettings& settings) {
    switch (settings.GetDependentType()) {
    case AkConst::DEPENDENT_SINGLE:
        return new GZLDPSingle(settings);
    case AkConst::DEPENDENT_EVENTS_TRIALS:
        return new GZLDPEventsTrials(settings);
    case AkConst::DEPENDENT_EVENTS_CONST_TRIALS:
        return new GZLDPEventsConstant(settings);
    default:
        return nullptr;
    }
}

GZLDPSingle::GZLDPSingle(const GZLSettings& settings)
    : fDependent(settings.GetDependent()), fDistribution(settings.GetDistType()) {}

bool GZLDPSingle::HasValidValues(const Record& r) const {
    return ResponseIsValid(r);
}

void GZLDPSingle::GetValues(const Record& r, GZLDesignMatrixRow& row) const {
    row.dependent = Response(r);
}

GZLDPEventsTrials::GZLDPEventsTrials(const GZLSettings& settings)
    : fEvents(settings.GetEvents()), fTrials(settings.GetTrials()) {}

bool GZLDPEventsTrials::HasValidValues(const Record& r) const {
    if (!IsValidAt(r, fEvents) || !IsValidAt(r, fTrials))
        return false;
    const double e = r[fEvents], t = r[fTrials];
    // t > 0 keeps the division in GetValues defined: 3 events in 12 trials pass and give 0.25,
    // while 0 events in 0 trials are refused.
    return e >= 0.0 && t > 0.0 && e <= t;
}

void GZLDPEventsTrials::GetValues(const Record& r, GZLDesignMatrixRow& row) const {
    row.events = r[fEvents];
    row.trials = r[fTrials];
    row.dependent = row.events / row.trials;
}

GZLDPEventsConstant::GZLDPEventsConstant(const GZLSettings& settings)
    : fEvents(settings.GetEvents()), fTrialsValue(settings.GetTrialsValue()) {}

bool GZLDPEventsConstant::HasValidValues(const Record& r) const {
    if (!IsValidAt(r, fEvents))
        return false;
    const double e = r[fEvents];
    return e >= 0.0 && e <= fTrialsValue;
}

void GZLDPEventsConstant::GetValues(const Record& r, GZLDesignMatrixRow& row) const {
    // Fills the same three fields as GZLDPEventsTrials, so the row looks alike whether the trials
    // come from a variable or from one constant.
    row.events = r[fEvents];
    row.trials = fTrialsValue;
    row.dependent = row.events / fTrialsValue;
}

IGZLFWStrategy* IGZLFWStrategy::CreateFWStrategy(const GZLSettings& settings) {
    const int var = settings.GetFrequencyWeightVar();
    // Index 0 is a real variable; only a negative index means that no weight was chosen.
    if (var < 0)
        return new GZLFWNone();
    return new GZLFWVar(var);
}

bool GZLFWVar::HasValidValue(const Record& r) const {
    // A weight of 0 or less makes the whole record invalid. IsValidAt stands first, so the value
    // is compared only after it has been accepted.
    return IsValidAt(r, fVariable) && r[fVariable] > 0.0;
}

void GZLFWVar::GetValue(const Record& r, GZLDesignMatrixRow& row) const {
    row.frequencyWeight = r[fVariable];
}

IGZLOWStrategy* IGZLOWStrategy::CreateOWStrategy(const GZLSettings& settings) {
    const int var = settings.GetRegrWeightVar();
    if (var < 0)
        return new GZLOWNone();
    return new GZLOWVar(var);
}

bool GZLOWVar::HasValidValue(const Record& r) const {
    return IsValidAt(r, fVariable) && r[fVariable] > 0.0;
}

void GZLOWVar::GetValue(const Record& r, GZLDesignMatrixRow& row) const {
    row.omegaWeight = r[fVariable];
}

IGZLOFStrategy* IGZLOFStrategy::CreateOFStrategy(const GZLSettings& settings) {
    switch (settings.GetOffsetType()) {
    case AkConst::OFFSET_NONE:
        return new GZLOFNone();
    case AkConst::OFFSET_VARIABLE:
        return new GZLOFVar(settings.GetOffset());
    case AkConst::OFFSET_VALUE:
        return new GZLOFValue(settings.GetOffsetValue());
    default:
        // Unlike the two weight factories, this one can return null.
        return nullptr;
    }
}

} // namespace GZLM_NAMESPACE_800
