#ifndef PMMLCORE_TRANSFORMFUNCTION_H
#define PMMLCORE_TRANSFORMFUNCTION_H

namespace AkVelmoraScore_820 {

/// The codes of the built-in functions of Apply expressions, as stored in each Apply node. The
/// translator maps a PMML function name to its code; a name it does not know gives TF_NONE.
/// The codes are stored and never renumbered. The transformation dictionary names this
/// enumeration as its own TransformFunction.
struct TransformFunctionCodes {
    enum TransformFunction : int {
        TF_PLUS = 0,                    // "+"
        TF_MINUS = 1,                   // "-"
        TF_TIMES = 2,                   // "*"
        TF_DIVIDE = 3,                  // "/"
        TF_POW = 4,                     // "pow"
        TF_ABS = 5,                     // "abs"
        TF_EXP = 6,                     // "exp"
        TF_LOG10 = 7,                   // "log10", "lg10"
        TF_LN = 8,                      // "ln"
        TF_MOD = 9,                     // "mod"
        TF_ROUND = 10,                  // "round"
        TF_SQRT = 11,                   // "sqrt"
        TF_TRUNC = 12,                  // "trunc"
        TF_FLOOR = 13,                  // "floor"
        TF_CEIL = 14,                   // "ceil"
        TF_PRODUCT = 15,                // "product"
        TF_MIN = 16,                    // "min"
        TF_MAX = 17,                    // "max"
        TF_MEAN = 18,                   // "mean"
        TF_AVG = 19,                    // "avg"
        TF_MEDIAN = 20,                 // "median"
        TF_SUM = 21,                    // "sum"
        TF_SD = 22,                     // "sd"
        TF_VARIANCE = 23,               // "variance"
        TF_CDF_NORMAL = 24,             // "cdf.normal"
        TF_CDFNORM = 25,                // "cdfnorm"
        TF_IDF_NORMAL = 26,             // "idf.normal"
        TF_PDF_NORMAL = 27,             // "pdf.normal"
        TF_DATE_YEARS_DIFFERENCE = 28,  // "date_years_difference"
        TF_DATE_MONTHS_DIFFERENCE = 29, // "date_months_difference"
        TF_DATE_DAYS_DIFFERENCE = 30,   // "date_days_difference"
        TF_YEAR_FROM_DATE = 31,         // "year-from-date"
        TF_MONTH_FROM_DATE = 32,        // "month-from-date"
        TF_DAY_FROM_DATE = 33,          // "day-from-date"
        TF_TIME_HOURS_DIFFERENCE = 34,  // "time_hours_difference"
        TF_TIME_MINUTES_DIFFERENCE = 35, // "time_minutes_difference"
        TF_TIME_SECONDS_DIFFERENCE = 36, // "time_seconds_difference"
        TF_HOUR_FROM_TIME = 37,         // "hour-from-time"
        TF_MINUTE_FROM_TIME = 38,       // "minute-from-time"
        TF_SECOND_FROM_TIME = 39,       // "second-from-time"
        TF_IS_MISSING = 40,             // "isMissing"
        TF_IS_NOT_MISSING = 41,         // "isNotMissing"
        TF_EQUAL = 42,                  // "equal"
        TF_NOT_EQUAL = 43,              // "notEqual"
        TF_LESS_THAN = 44,              // "lessThan"
        TF_LESS_OR_EQUAL = 45,          // "lessOrEqual"
        TF_GREATER_THAN = 46,           // "greaterThan"
        TF_GREATER_OR_EQUAL = 47,       // "greaterOrEqual"
        TF_IS_IN = 48,                  // "isIn"
        TF_IS_NOT_IN = 49,              // "isNotIn"
        TF_AND = 50,                    // "and"
        TF_OR = 51,                     // "or"
        TF_NOT = 52,                    // "not"
        TF_LOWERCASE = 53,              // "lowercase"
        TF_UPPERCASE = 54,              // "uppercase"
        TF_LOWER = 55,                  // "lower"
        TF_CONCAT = 56,                 // "concat"
        TF_LTRIM = 57,                  // "ltrim"
        TF_RTRIM = 58,                  // "rtrim", "trimend"
        TF_SUBSTR = 59,                 // "substr"
        TF_LENGTH = 60,                 // "length"
        TF_IF = 61,                     // "if"
        TF_VALUE = 62,                  // "value"
        TF_THRESHOLD = 63,              // "threshold"
        TF_SYSMIS = 64,                 // "sysmis"
        TF_RECAST_TO_ORDINAL = 65,      // "recast_to_ordinal"
        TF_RECAST_TO_SCALE = 66,        // "recast_to_scale"
        TF_OUTLIER_HANDLE = 67,         // "outlierHandle"
        // "imputeCatFieldMissingAgainstConTarget"
        TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET = 68,
        TF_NONE = 69                    // no function: leaves and unknown names
    };
};

} // namespace AkVelmoraScore_820

#endif
