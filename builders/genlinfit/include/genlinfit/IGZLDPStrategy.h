#ifndef GENLINFIT_IGZLDPSTRATEGY_H
#define GENLINFIT_IGZLDPSTRATEGY_H

#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {

// True when i lies within the record and the value there is neither the missing value nor a
// NaN (a NaN would pass every comparison of the checks and then poison every sum).
inline bool IsValidAt(const AkCommon_820::Record& r, int i) {
    if (i < 0 || i >= r.Size())
        return false;
    // A NaN or an infinity is no usable value: it would make every sum of the fit infinite or
    // NaN, so its record is skipped (and counted) like one with a missing value.
    const double v = r[i];
    return !AkCommon_820::AkMV::IsMissing(v) && std::isfinite(v);
}

// How the design matrix reads the response, the frequency weight, the scale weight and the
// offset of a record. One strategy per aspect is chosen from the settings when the design matrix
// is built, so the per-record code does not branch on the model form. Each answers whether the
// record's values are usable and copies them into the design row.

// The response: a single dependent, events and trials variables, or events with fixed trials.
class IGZLDPStrategy {
public:
    virtual ~IGZLDPStrategy() = default;
    virtual bool HasValidValues(const AkCommon_820::Record& r) const = 0;
    virtual void GetValues(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const = 0;

    // Dependent form 1: GZLDPSingle; 2: GZLDPEventsTrials; 3: GZLDPEventsConstant; else null.
    static IGZLDPStrategy* CreateDPStrategy(const GZLSettings& settings);
};

// Valid when present and, for every distribution but the normal, not negative; writes
// `dependent`.
class GZLDPSingle : public IGZLDPStrategy {
public:
    explicit GZLDPSingle(const GZLSettings& settings);
    GZLDPSingle(int dependent, int distribution) : fDependent(dependent), fDistribution(distribution) {}
    bool HasValidValues(const AkCommon_820::Record& r) const override;
    void GetValues(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;
    // The value GetValues writes, inline, for a caller that knows the strategy's type.
    double Response(const AkCommon_820::Record& r) const { return r[fDependent]; }
    int GetDependent() const { return fDependent; }
    int GetDistribution() const { return fDistribution; }
    // HasValidValues, inline, for a caller that knows the strategy's type.
    bool ResponseIsValid(const AkCommon_820::Record& r) const {
        if (!IsValidAt(r, fDependent))
            return false;
        return fDistribution == AkConst::DIST_NORMAL || r[fDependent] >= 0.0;
    }

private:
    int fDependent;
    int fDistribution;
};

// Valid when both are present, events >= 0, trials > 0 and events <= trials; writes `events`,
// `trials` and `dependent` = events / trials.
class GZLDPEventsTrials : public IGZLDPStrategy {
public:
    explicit GZLDPEventsTrials(const GZLSettings& settings);
    GZLDPEventsTrials(int events, int trials) : fEvents(events), fTrials(trials) {}
    bool HasValidValues(const AkCommon_820::Record& r) const override;
    void GetValues(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;

private:
    int fEvents;
    int fTrials;
};

// Valid when events are present and 0 <= events <= the trials value; writes `events`, `trials`
// = the trials value and `dependent` = events / trials.
class GZLDPEventsConstant : public IGZLDPStrategy {
public:
    explicit GZLDPEventsConstant(const GZLSettings& settings);
    GZLDPEventsConstant(int events, double trials) : fEvents(events), fTrialsValue(trials) {}
    bool HasValidValues(const AkCommon_820::Record& r) const override;
    void GetValues(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;

private:
    int fEvents;
    double fTrialsValue;
};

// The frequency weight.
class IGZLFWStrategy {
public:
    virtual ~IGZLFWStrategy() = default;
    virtual bool HasValidValue(const AkCommon_820::Record& r) const = 0;
    virtual void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const = 0;

    // GZLFWNone without a frequency weight variable, else GZLFWVar.
    static IGZLFWStrategy* CreateFWStrategy(const GZLSettings& settings);
};

// Always valid; the row keeps its weight 1.
class GZLFWNone : public IGZLFWStrategy {
public:
    bool HasValidValue(const AkCommon_820::Record&) const override { return true; }
    void GetValue(const AkCommon_820::Record&, GZLDesignMatrixRow&) const override {}
};

// Valid when present and > 0; writes `frequencyWeight`.
class GZLFWVar : public IGZLFWStrategy {
public:
    explicit GZLFWVar(int variable) : fVariable(variable) {}
    bool HasValidValue(const AkCommon_820::Record& r) const override;
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;

private:
    int fVariable;
};

// The scale (regression) weight.
class IGZLOWStrategy {
public:
    virtual ~IGZLOWStrategy() = default;
    virtual bool HasValidValue(const AkCommon_820::Record& r) const = 0;
    virtual void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const = 0;

    // GZLOWNone without a regression weight variable, else GZLOWVar.
    static IGZLOWStrategy* CreateOWStrategy(const GZLSettings& settings);
};

// Always valid; the row keeps its weight 1.
class GZLOWNone : public IGZLOWStrategy {
public:
    bool HasValidValue(const AkCommon_820::Record&) const override { return true; }
    void GetValue(const AkCommon_820::Record&, GZLDesignMatrixRow&) const override {}
};

// Valid when present and > 0; writes `omegaWeight`.
class GZLOWVar : public IGZLOWStrategy {
public:
    explicit GZLOWVar(int variable) : fVariable(variable) {}
    bool HasValidValue(const AkCommon_820::Record& r) const override;
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override;

private:
    int fVariable;
};

// The offset.
class IGZLOFStrategy {
public:
    virtual ~IGZLOFStrategy() = default;
    virtual bool HasValidValue(const AkCommon_820::Record& r) const = 0;
    virtual void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const = 0;

    // Offset form 0: GZLOFNone; 1: GZLOFVar; 2: GZLOFValue; else null.
    static IGZLOFStrategy* CreateOFStrategy(const GZLSettings& settings);
};

// Always valid; the row keeps its offset 0.
class GZLOFNone : public IGZLOFStrategy {
public:
    bool HasValidValue(const AkCommon_820::Record&) const override { return true; }
    void GetValue(const AkCommon_820::Record&, GZLDesignMatrixRow&) const override {}
};

// Valid when present; writes `offset`.
class GZLOFVar : public IGZLOFStrategy {
public:
    explicit GZLOFVar(int variable) : fVariable(variable) {}
    bool HasValidValue(const AkCommon_820::Record& r) const override { return IsValidAt(r, fVariable); }
    void GetValue(const AkCommon_820::Record& r, GZLDesignMatrixRow& row) const override { row.offset = r[fVariable]; }

private:
    int fVariable;
};

// Always valid; writes the constant as `offset`.
class GZLOFValue : public IGZLOFStrategy {
public:
    explicit GZLOFValue(double value) : fValue(value) {}
    bool HasValidValue(const AkCommon_820::Record&) const override { return true; }
    void GetValue(const AkCommon_820::Record&, GZLDesignMatrixRow& row) const override { row.offset = fValue; }

private:
    double fValue;
};

} // namespace GZLM_NAMESPACE_800

#endif
