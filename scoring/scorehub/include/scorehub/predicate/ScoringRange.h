#ifndef SCOREHUB_SCORINGRANGE_H
#define SCOREHUB_SCORINGRANGE_H

#include "scorehub/predicate/ScoringValueRange.h"

namespace AkScoring_820 {

/// A range of values with owned bounds. Infinite bounds are real values holding plus or minus
/// infinity; a system-missing real minimum means no lower bound and becomes minus infinity.
/// Containment uses Value's ordering, so a range of numbers holds numbers and a range of texts
/// holds texts.
class ScoringRange : public ScoringValueRange {
public:
    /// Takes both values. A null minimum, or a real system-missing one, becomes minus infinity;
    /// a maximum that is the same object as the minimum becomes a copy of it; a null maximum
    /// becomes plus infinity.
    ScoringRange(AkCommon_820::Value* min, AkCommon_820::Value* max, bool lowIncluded, bool highIncluded);
    /// Real bounds; a system-missing minimum becomes minus infinity.
    ScoringRange(double min, double max, bool lowIncluded, bool highIncluded);
    /// The one value (taken; system-missing becomes minus infinity) as minimum and a copy of it
    /// as maximum, both ends included; null gives minus to plus infinity, both included.
    explicit ScoringRange(AkCommon_820::Value* point);
    ScoringRange(const ScoringRange& other);
    ScoringRange& operator=(const ScoringRange& other);
    /// Deletes both bounds.
    ~ScoringRange() override;

    bool operator==(const ScoringValueRange& other) const override;
    ScoringValueRange* Clone() const override;
    /// Null is ignored; otherwise the bound is replaced (the old one deleted) and a real
    /// system-missing minimum becomes minus infinity.
    void SetMin(AkCommon_820::Value* value) override;
    void SetMax(AkCommon_820::Value* value) override;
    /// False for null; otherwise minimum <= value (<) and value <= maximum (<), by the end flags.
    bool IsInRange(const AkCommon_820::Value* value) const override;
    AkCommon_820::Value* GetMin() const override { return fpMin; }
    AkCommon_820::Value* GetMax() const override { return fpMax; }
    bool GetHighEnd() const override { return fHighIncluded; }
    bool GetLowEnd() const override { return fLowIncluded; }
    /// "  Start Range Display   ", the bounds and the end flags, "End of Range Display".
    std::ostream& Display(std::ostream& out) const override;

private:
    AkCommon_820::Value* fpMin = nullptr;
    AkCommon_820::Value* fpMax = nullptr;
    bool fHighIncluded = false;
    bool fLowIncluded = false;
};

} // namespace AkScoring_820

#endif
