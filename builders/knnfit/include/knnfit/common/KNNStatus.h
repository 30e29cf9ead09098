#ifndef KNNFIT_KNNSTATUS_H
#define KNNFIT_KNNSTATUS_H

// The status codes of the nearest neighbour builder, in its own range 200001 to 200071, and the
// shared codes it answers. Hosts format the codes themselves, so a code is never renumbered.
// 200068, 200069 and 200070 are warnings, every other code of the range an error. Codes of the
// settings document's XML reading (103 to 123) pass through unchanged.

#include "statbase/core/AkStatus.h"

namespace KNN_800 {
namespace KNNStatus {

constexpr long kEmptySource = 200001;              // no record, a record of another width, nothing stored
constexpr long kStreamNotGood = 200002;            // the settings stream is not good before reading
constexpr long kNoTrainingCase = 200004;           // no training case was stored
constexpr long kBadSpecifiedFeaNum = 200005;       // "NSpecifiedFeatures" unreadable or not acceptable
constexpr long kForcedNotFeature = kBadSpecifiedFeaNum; // the same code from the selection: a forced feature not among the features
constexpr long kBadMinMaxK = 200006;               // "MinK"/"MaxK" unreadable, or not 0 < MinK < MaxK
constexpr long kBadVFoldValue = 200007;            // "VFoldValue" unreadable or below 2
constexpr long kNoVFoldVar = 200008;               // "VFoldVar" unreadable, absent or empty when required
constexpr long kNoCaseIDVar = 200009;              // "CaseIDVar" absent or empty
constexpr long kFeatureIsTarget = 200010;          // a field named both as input and as target
constexpr long kBadRescaleMethod = 200011;         // "RescaleMethod" unreadable
constexpr long kBadDistMetric = 200012;            // "DistMetric" unreadable or an unknown word
constexpr long kBadComputePredValFunc = 200013;    // "ComputePredValFunc" unreadable or an unknown word
constexpr long kBadFeatureWeight = 200015;         // "IsFeatureWeight" unreadable
constexpr long kBadFeatureSelection = 200016;      // "IsFeatureSelection" unreadable
constexpr long kBadAutoFeatureSelection = 200017;  // "IsAutoFeatureSelection" unreadable
constexpr long kBadSpecifiedK = 200018;            // "SpecifiedK" unreadable or below 1
constexpr long kBadTempFileDir = 200019;           // "TempFileDir" unreadable
constexpr long kBadInputs = 200021;                // "inputs" unreadable
constexpr long kUnknownInput = 200022;             // an input name with no field
constexpr long kBadCaseIDVar = 200026;             // "CaseIDVar" unreadable
constexpr long kNoFocalVar = 200027;               // "FocalVar" unreadable, absent or empty
constexpr long kUnknownTarget = 200028;            // a target name with no field
constexpr long kBadTarget = 200029;                // "target" unreadable
constexpr long kUnknownFocalVar = 200030;          // "FocalVar" names no field
constexpr long kVFoldNotCategorical = 200032;      // the V-fold field is not categorical
constexpr long kEmptyFold = 200034;                // a V-fold group has no training case
constexpr long kConstantFeature = 200035;          // a feature has one value in every training case
constexpr long kUnknownVFoldVar = 200036;          // "VFoldVar" names no field
constexpr long kNoFieldInterval = 200037;          // a continuous field without a known minimum or maximum
constexpr long kNoInput = 200038;                  // no input named
constexpr long kBadErrRange = 200039;              // "SpecifiedErrRange" unreadable or outside 0 to 1
constexpr long kBadForcedVariables = 200040;       // "ForcedVariables" unreadable
constexpr long kVFoldCountMismatch = 200041;       // the V-fold field's category count differs from VFoldValue
constexpr long kEmptyFieldInterval = 200042;       // a continuous field whose minimum equals its maximum
constexpr long kCaseIDNotContinuous = 200043;      // the case identifier field is not continuous
constexpr long kNoPredictionSummary = 200046;    // no response model has a prediction summary (no target)
constexpr long kNoFeatureLeft = 200047;            // no feature once the special fields are removed
constexpr long kUnscorableRecord = 200049;         // a record to score of another width or with a missing feature
constexpr long kRepeatedName = 200050;             // a name given twice in "target", "inputs" or "ForcedVariables"
constexpr long kUnknownForcedVariable = 200051;    // a "ForcedVariables" name with no field
constexpr long kUnknownCaseIDVar = 200052;         // "CaseIDVar" names no field
constexpr long kCaseLabelNotCategorical = 200053;  // the case label field is not categorical
constexpr long kUnknownCaseLabelVar = 200054;      // "CaseLabelVar" names no field; no case label field to update
constexpr long kNoCaseLabelVar = 200055;           // "CaseLabelVar" unreadable, absent or empty when asked for
constexpr long kSpoolFileNotWritten = 200056;      // a write to a spool file of the PMML document failed
constexpr long kSpoolFileNotMade = 200057;         // a spool file of the PMML document could not be made
constexpr long kOneTrainingCase = 200058;          // only one training case
constexpr long kPredictionErrorOverflow = 200059;  // a squared prediction error is not representable
constexpr long kFeaSelectionErrorOverflow = 200060; // a squared error overflowed during feature selection
constexpr long kJointSelectionErrorOverflow = 200061; // a squared error overflowed during the joint choice of K and features
constexpr long kKSelectionErrorOverflow = 200062;  // a squared error overflowed during the choice of K
constexpr long kNeighbourPassFailed = 200063;      // the pass that fills the document's neighbour tables failed
constexpr long kNoNeighbour = 200064;              // a distance overflowed, or the search found no neighbour
constexpr long kCaseLabelNotInCallerDict = 200065; // the case label field is not in the caller's dictionary
constexpr long kBadSpecifiedFeature = 200066;      // "SpecifiedFeature"/"SpecifiedFeatureWeight" unreadable or bad names
constexpr long kFixedWeightConflict = 200067;      // fixed weights with selection or weighting, or a count mismatch
constexpr long kSpecifiedFeaNumLowered = 200068;   // warning: the number of features to select was lowered
constexpr long kMaxKLowered = 200069;              // warning: the largest K to try was lowered to N - 1
constexpr long kSingleKLowered = 200070;           // warning: the fixed K was lowered to N - 1
// an element, attribute or parameter name of the settings document that the reader does not
// read where it stands, a misspelt "target" or Parameter, say (the reader's unread items name
// each and where it stood)
constexpr long kUnknownSetting = 200071;

// Shared codes the builder answers with the meaning they have everywhere in the suite.
constexpr long kCancelled = 1;                     // the cancel information answered true
constexpr long kNoComponent = 3;                   // no component could be made
constexpr long kModelNotBuilt = 6;                 // scoring or export before a model is built

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace KNNStatus
} // namespace KNN_800

#endif
