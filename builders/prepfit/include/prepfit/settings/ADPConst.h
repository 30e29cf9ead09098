#ifndef PREPFIT_ADPCONST_H
#define PREPFIT_ADPCONST_H

// The enumerations of the data preparation settings. The values are stored in settings records
// and compared by number, so none is ever renumbered.
namespace ADPConst_8_0_0 {

/// The unit of date durations.
enum DateDurationUnit : int {
    kDateUnitAutomatic = 0,  // the date handler chooses
    kDateUnitYears = 1,
    kDateUnitMonths = 2,
    kDateUnitDays = 3
};

/// The unit of time durations.
enum TimeDurationUnit : int {
    kTimeUnitAutomatic = 0,  // the time handler chooses
    kTimeUnitHours = 1,
    kTimeUnitMinutes = 2,
    kTimeUnitSeconds = 3
};

/// What becomes of an outlier.
enum HandleOutlierMethod : int {
    kTrimToCutoffValues = 0,  // set to the cutoff value
    kSetToMissingValues = 1   // becomes missing
};

/// How continuous input fields are rescaled.
enum RescalingMethod : int { kZScore = 0, kMinMax = 1 };

/// What becomes of fields that are not used.
enum NoUsedFieldSetting : int { kFilterOut = 0, kSetDirectionNone = 1 };

} // namespace ADPConst_8_0_0

#endif
