/*
 * Keeps four summary numbers, stored and returned without a range or ordering check, beside one
 * value held by raw pointer, which is why copying and destruction are declared here instead of
 * defaulted.
 */
#ifndef PMMLCORE_VARSTATS_H
#define PMMLCORE_VARSTATS_H

#include "pmmlcore/ScoreVarStats.h"

#include <limits>

namespace AkVelmoraScore_820 {

/// The statistics record: four numbers and an owned missing-value replacement.
class VarStats : public ScoreVarStats {
public:
    /// Minimum the system-missing number, maximum the largest finite double, mean 0,
    /// standard deviation 1, no replacement.
    VarStats() = default;
    // The replacement stays null here, and a minimum above the maximum is accepted as given.
    VarStats(double min, double max, double mean, double stddev)
        : fMin(min), fMax(max), fMean(mean), fStddev(stddev) {}
    VarStats(const VarStats& other);
    VarStats& operator=(const VarStats& other);
    ~VarStats() override;

    ScoreVarStats* Clone() const override;
    void SetMin(double x) override { fMin = x; }
    void SetMax(double x) override { fMax = x; }
    void SetStddev(double x) override { fStddev = x; }
    void SetMean(double x) override { fMean = x; }
    void SetMissingReplacement(const ScoreValue* value) override;
    double GetMin() const override { return fMin; }
    double GetMax() const override { return fMax; }
    double GetStddev() const override { return fStddev; }
    double GetMean() const override { return fMean; }
    // Hands out the held pointer itself, null when there is no replacement; the record keeps
    // ownership, so the caller must not delete it.
    ScoreValue* GetMissingReplacement() const override { return fpReplacement; }

private:
    // The negated max() is the lowest finite double; min() would give the smallest positive normal
    // one.
    double fMin = -std::numeric_limits<double>::max();
    double fMax = std::numeric_limits<double>::max();
    double fMean = 0.0;
    double fStddev = 1.0;
    ScoreValue* fpReplacement = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
