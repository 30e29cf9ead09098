#ifndef SCOREHUB_SCORINGSTATUS_H
#define SCOREHUB_SCORINGSTATUS_H

// The status codes of the scoring framework and the score parsers, in their range 260001 to
// 260086. Hosts and stored results rely on the numbers, so a code is never renumbered. The
// comment gives what a code means, not its severity (AkStatus carries that). The same code, with
// its arguments as texts, goes to the caller's message formatter through MessageCollector.

#include "statbase/core/AkStatus.h"

namespace AkScoring_820 {
namespace ScoringStatus {

constexpr long kFirstCode = 260001;               // the lowest code of the range
constexpr long kModelAlreadyHeld = 260002;        // a stream build while the factory holds a model
constexpr long kHeaderPassIncomplete = 260003;    // the header pass ended without its stop signal, or a model build threw
constexpr long kStreamCountMismatch = 260004;     // several streams without split or model ids, and not exactly one
constexpr long kPmmlFilesInvalid = 260005;        // "scoring_pmmlFiles" missing, empty, or several files without ids
constexpr long kPmmlFileUnreadable = 260006;      // a PMML file that cannot be opened
constexpr long kLibrarySettingMissing = 260007;   // the nested "scoringDll" or "modelDll" setting is missing
constexpr long kXmlStartFailed = 260008;          // the XML library did not start, or no parser could be made
constexpr long kXmlParseFailed = 260009;          // the XML library failed to parse the stream
constexpr long kNoScorerForModel = 260021;        // no scorer could be made for a named model
constexpr long kNoScorer = 260022;                // no scorer and no model name, or an unsupported PMML version
constexpr long kNotScorable = 260023;             // the document says "isScorable" is false
constexpr long kNoMapLayer = 260024;              // a self-organising map without any layer
constexpr long kAttributeMissing = 260031;        // a required attribute is absent
constexpr long kNoMatchingCategory = 260032;      // no category of the target matches the value
constexpr long kNoPredictedField = 260033;        // the mining schema has no predicted field
constexpr long kTooManyInputs = 260034;           // more network inputs than mining-schema predictors
constexpr long kNoActiveField = 260035;           // the mining schema has no active field
constexpr long kElementMissing = 260036;          // a required element is missing (or the wrong model element)
constexpr long kUnknownField = 260037;            // a field name not in the variable list
constexpr long kTargetWithoutCategories = 260038; // a target without categories
constexpr long kDerivedFieldsWithoutField = 260039; // a "DerivedFields" extension without MiningField
constexpr long kEmptyMap = 260040;                // a self-organising map with both dimensions 0
constexpr long kNotACategory = 260052;            // a value that is not a category of its field
constexpr long kUnknownActivation = 260053;       // an activation function text that is not recognised
constexpr long kBadValueText = 260054;            // an unrecognised "dataType" or "castInteger", or a margin that is not a number
constexpr long kConnectionCountMismatch = 260055; // a map layer whose connection count is wrong
constexpr long kTooManyCategories = 260057;       // more collected categories than the field has
constexpr long kUnknownDerivedField = 260058;     // a reference to an unknown derived field
constexpr long kNotTwoCategories = 260071;        // a flag or value map without exactly two categories
constexpr long kElementEmpty = 260072;            // a derived field or value map without content
constexpr long kTooFewNormPoints = 260073;        // fewer than two LinearNorm points
constexpr long kVariableListFailed = 260074;      // adding a variable or fetching it back failed
constexpr long kEmptyUsageType = 260075;          // a MiningField with an empty "usageType"
constexpr long kNoRootElement = 260076;           // the document has no root element
constexpr long kUnexpectedRoot = 260078;          // the root is not a PMML or dictionary element
constexpr long kNoModel = 260081;                 // a scoring model without scorer or part models
constexpr long kPropensityUnavailable = 260082;   // the propensity cannot be computed for the record
constexpr long kUnknownCategoryValue = 260083;    // a categorical value that is no category and has no default
constexpr long kInputMissing = 260084;            // a split field or predictor missing from the input, or nothing scored
constexpr long kNotProvided = 260085;             // Score or Scorable not provided by a scorer
constexpr long kListLengthMismatch = 260086;      // the network's three lists differ in length
constexpr long kNormPointsOnOneValue = 260087;    // two LinearNorm points of a NormContinuous at one raw value
constexpr long kUnknownConnectionSource = 260088; // a Con whose "from" names no input or neuron of an earlier layer
constexpr long kUnreadableInput = 260089;         // a neural input of a form or field that cannot feed its unit
constexpr long kLastCode = 260089;                // the highest code of the range

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace ScoringStatus
} // namespace AkScoring_820

#endif
