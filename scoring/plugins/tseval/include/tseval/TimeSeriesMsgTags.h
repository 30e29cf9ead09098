/*
 * Holds the plug-in's fixed strings in three groups: texts for the checks made while a model is
 * read, names looked up in the document, and labels for trace output. Nothing here runs; other
 * code picks a constant by name. As namespace-scope constexpr arrays they have internal linkage,
 * so several sources can include the header without clashing definitions. Two sources may
 * therefore see the same text at different addresses: compare contents, not pointers.
 */
#ifndef TSEVAL_TIMESERIESMSGTAGS_H
#define TSEVAL_TIMESERIESMSGTAGS_H

namespace AkVelmoraScore_820 {

// The texts naming the checks of the time-series reader; the checks themselves raise the
// scoring core's numbered messages.
namespace TimeSeriesMsgTags {
// REQUIRED in a name goes with a text about something absent, MISMATCH with one about a value that
// is present but not accepted.
constexpr char E_REQUIRED_FUNCTIONNAME[] = "functionName is required";
constexpr char E_MISMATCH_FUNCTIONNAME[] = "The functionName isn't a Time Series Model";
constexpr char E_REQUIRED_BESTFIT[] = "bestFit is required";
// The identifier speaks of the algorithm, the text of bestFit, so a search for one word does not
// find the other.
constexpr char E_NOTSUPPORT_ALGORITHM[] = "The type of bestFit isn't be supported";
constexpr char E_MISMATCH_TRANSFOMRATION[] = "The type of transformation isn't be supported";
constexpr char E_MISMATCH_TREND[] = "The type of trend isn't be supported";
constexpr char E_REQUIRED_TYPE[] = "The type of Seasonality_ExpoSmooth is required";
constexpr char E_MISMATCH_TYPE[] = "The type of Seasonality_ExpoSmooth isn't supported";
constexpr char E_REQUIRED_PERIOD[] = "The period of Seasonality_ExpoSmooth is required";
constexpr char E_REQUIRED_ARRAYTYPE[] = "The type of Array is required";
constexpr char E_MISMATCH_USAGE[] = "The usage of TimeSeries isn't supported";
constexpr char E_MISMATCH_INTERPOLATIONMETHOD[] = "The interpolationMethod of TimeSeries isn't supported";
constexpr char E_MISMATCH_ANCHORTYPE[] = "The type of TimeAnchor isn't supported";
constexpr char E_MISMATCH_CYCLETYPE[] = "The type of TimeCycle isn't supported";
constexpr char E_MISMATCH_EXCEPTIONTYPE[] = "The type of TimeException isn't supported";
constexpr char E_REQUIRED_TIMEVALUE[] = "The value of TimeValue is required";
constexpr char E_INVALID_TIMESERIESMODEL[] = "Invalid a time series model";
constexpr char E_INVALID_EXPONENTIALSMOOTHING[] = "Invalid exponential smoothing model";
} // namespace TimeSeriesMsgTags

// Names the core's PMML vocabulary lacks: the trend element of PMML 4.1 and the vendor's
// extension holding the one-step error variance.
namespace TimeSeriesTags {
// XML names are case-sensitive, so a lookup matches only this exact spelling, underscore included.
constexpr char XML_ELE_TREND_EXPOSMOOTH[] = "Trend_ExpoSmooth";
constexpr char XML_VAL_ERRVARIANCE[] = "errVariance";
} // namespace TimeSeriesTags

// Trace labels of the plug-in.
constexpr char TRACE_GETSCORE[] = "GetScore";
constexpr char TRACE_ERRCASE[] = "ErrCase";
constexpr char TRACE_VARINDEX[] = "SetupVarIndex";
constexpr char TRACE_NEWRESULT[] = "NewResult";
constexpr char TRACE_REGRESULT[] = "Regression";
constexpr char TRACE_TARGETS[] = "SetupTargets";
constexpr char TRACE_CLSRESULT[] = "Classification";
constexpr char TRACE_SCOREVARIABLE[] = "ScoreVariable";
constexpr char TRACE_SCOREVALUE[] = "ScoreValue";
constexpr char TRACE_SYSTEMMISS[] = "SystemMissing";
// Differs from TRACE_MISSRP only by Miss against Missing, so searching a trace for either text
// does not turn up the other.
constexpr char TRACE_MISSREPLACE[] = "MissValueReplace";
constexpr char TRACE_VALIDATION[] = "Validation";
constexpr char TRACE_INTERCEPT[] = "IntercpetValue";
constexpr char TRACE_PREDICTORVALUE[] = "PredictorValue";
constexpr char TRACE_PREDICTED[] = "GetPredicted";
constexpr char TRACE_REGPROB[] = "RegProbability";
constexpr char TRACE_CLSPROB[] = "ClsProbability";
constexpr char TRACE_FILLREG[] = "FillRegResult";
constexpr char TRACE_FILLCLS[] = "FillClsResult";
constexpr char TRACE_ERROR[] = "AkStatus::IsError";
constexpr char TRACE_PARSETREE[] = "ParseFromTree";
constexpr char TRACE_BEGIN[] = "Begin";
// The translator's method is spelled SetVerionInfo, so searching a trace for the method name does
// not find this label.
constexpr char TRACE_APPVER[] = "SetVersionInfo";
// Text and method name differ here too: the translator declares SetDataDirectionary, and
// SetTransformDirectionary for the label after this one.
constexpr char TRACE_DATA[] = "SetScoreDictionary";
constexpr char TRACE_TRANSFORM[] = "SetTransformationDataDictionary";
constexpr char TRACE_FUNCTION[] = "FunctionName";
constexpr char TRACE_BESTFIT[] = "BestFit";
constexpr char TRACE_EXPSMOOTHING[] = "SetExponentialSmoothing";
constexpr char TRACE_EXPLEVEL[] = "SetExpLevel";
constexpr char TRACE_EXPTREND[] = "SetExpTrend";
constexpr char TRACE_EXPSEASON[] = "SetExpSeasonality";
// Unlike the other labels it ends in a separator, so text appended to it needs none of its own.
constexpr char TRACE_TIMESERIES[] = "TimeSeries : ";
constexpr char TRACE_ADDTIMESERIES[] = "AddTimeSeries";
constexpr char TRACE_TIMEANCHOR[] = "AddTimeAnchor";
constexpr char TRACE_TIMECYCLE[] = "AddTimeCycle";
constexpr char TRACE_TIMEEXCEPTION[] = "AddTimeException";
constexpr char TRACE_TIMEVALUE[] = "AddTimeValue";
constexpr char TRACE_VARROLE[] = "SetVarRole";
constexpr char TRACE_MISSRP[] = "MissingValueReplace";
constexpr char TRACE_END[] = "End";
constexpr char TRACE_EXCEPTION[] = "Exception";

} // namespace AkVelmoraScore_820

#endif
