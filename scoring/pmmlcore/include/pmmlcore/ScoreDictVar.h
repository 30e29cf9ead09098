#ifndef PMMLCORE_SCOREDICTVAR_H
#define PMMLCORE_SCOREDICTVAR_H

namespace AkVelmoraScore_820 {

/// A variable of a scoring dictionary. So far it declares the field data types of date-time
/// fields, which the date-time values convert; the variable itself follows with the
/// dictionaries.
class ScoreDictVar {
public:
    /// The PMML date-time data type of a field; 0 for a field that is not a date-time field.
    /// The codes are stored and never renumbered.
    enum DateTimeType : int {
        DT_NONE = 0,
        DT_DATE = 1,                        // "date"
        DT_TIME = 2,                        // "time"
        DT_DATE_TIME = 3,                   // "dateTime"
        DT_DATE_DAYS_SINCE_0 = 4,           // "dateDaysSince[0]"
        DT_DATE_DAYS_SINCE_1960 = 5,        // "dateDaysSince[1960]"
        DT_DATE_DAYS_SINCE_1970 = 6,        // "dateDaysSince[1970]"
        DT_DATE_DAYS_SINCE_1980 = 7,        // "dateDaysSince[1980]"
        DT_TIME_SECONDS = 8,                // "timeSeconds"
        DT_DATE_TIME_SECONDS_SINCE_0 = 9,   // "dateTimeSecondsSince[0]"
        DT_DATE_TIME_SECONDS_SINCE_1960 = 10, // "dateTimeSecondsSince[1960]"
        DT_DATE_TIME_SECONDS_SINCE_1970 = 11, // "dateTimeSecondsSince[1970]"
        DT_DATE_TIME_SECONDS_SINCE_1980 = 12  // "dateTimeSecondsSince[1980]"
    };
};

} // namespace AkVelmoraScore_820

#endif
