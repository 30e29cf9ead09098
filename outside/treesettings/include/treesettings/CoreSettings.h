#ifndef TREESETTINGS_CORESETTINGS_H
#define TREESETTINGS_CORESETTINGS_H

#include <deque>

#include "treesettings/TreeTypes.h"

namespace tree_800 {

// What the growers need to know of one variable.
class VariableSettings {
public:
    VariableSettings();
    virtual ~VariableSettings() = default;

    double GetMissingValueCode() const { return fMissingValue; }
    void SetMissingValueCode(double code) { fMissingValue = code; }
    MeasurementLevel GetMeasureLevel() const { return fLevel; }
    void SetMeasureLevel(MeasurementLevel level) { fLevel = level; }
    bool GetMergeFlag() const { return fMerge; }
    void SetMergeFlag(bool merge) { fMerge = merge; }
    int GetNumValues() const { return fNumValues; }
    void SetNumValues(int n) { fNumValues = n; }

private:
    double fMissingValue;  // system-missing at construction
    MeasurementLevel fLevel = global_800::kContinuous;
    bool fMerge = true;
    int fNumValues = 0;
};

// The target, the predictors (predictor i of the settings is column i of the predictors in a
// record) and the two weight flags (the weight columns follow the predictors, frequency first).
class CoreSettings {
public:
    CoreSettings() = default;
    virtual ~CoreSettings() = default;
    virtual CoreSettings* Clone() const { return new CoreSettings(*this); }

    VariableSettings* GetTargetSettings() { return &fTarget; }
    const VariableSettings* GetTargetSettings() const { return &fTarget; }
    // A new predictor appended at the end; the pointer stays valid while the settings live.
    VariableSettings* AddPredictorSettings();
    int GetNumPredictors() const { return static_cast<int>(fPredictors.size()); }
    // Null outside 0 .. GetNumPredictors() - 1.
    VariableSettings* GetPredictorSettings(int i);
    const VariableSettings* GetPredictorSettings(int i) const;

    bool GetFreqWeightFlag() const { return fFreqWeight; }
    void SetFreqWeightFlag(bool on) { fFreqWeight = on; }
    bool GetCaseWeightFlag() const { return fCaseWeight; }
    void SetCaseWeightFlag(bool on) { fCaseWeight = on; }

private:
    VariableSettings fTarget;
    std::deque<VariableSettings> fPredictors;
    bool fFreqWeight = false;
    bool fCaseWeight = false;
};

} // namespace tree_800

#endif
