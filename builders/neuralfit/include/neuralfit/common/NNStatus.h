#ifndef NEURALFIT_NNSTATUS_H
#define NEURALFIT_NNSTATUS_H

// The status codes of the neural network builder: the shared codes 1 to 6 and its own range
// 50001 to 50019. Hosts and stored results rely on the numbers, so a code is never renumbered.
// The comment gives what a code means, not its severity (AkStatus carries that).

#include "statbase/core/AkStatus.h"

namespace AkNeural_820 {
namespace NNStatus {

constexpr long kCancelled = 1;                 // training or a pass was cancelled
constexpr long kCannotSaveInState = 4;         // a saved state cannot be written in the current state
constexpr long kNotBuilt = 5;                  // the algorithm could not be built or restored
constexpr long kInvalidInState = 6;            // the operation is not valid in the current state
// the network, optimizer or output least-squares object cannot be created, a size search
// failed, or scaled conjugate gradient broke down numerically
constexpr long kCannotCreateModel = 50001;
constexpr long kTempFileFailed = 50002;        // the temporary record file cannot be named or opened
constexpr long kBadCategoryIndex = 50003;      // an encoded categorical value is not a valid category index
constexpr long kNoRecordEncoded = 50004;       // no record could be encoded
constexpr long kInputsDiffer = 50005;          // a sensitivity input description differs from the variable list
constexpr long kBinaryRestoreFailed = 50006;   // a binary saved state cannot be read
constexpr long kXMLRestoreFailed = 50007;      // a savexml saved state cannot be read
constexpr long kNoIndicatorSet = 50008;        // an encoded record has no category indicator set
constexpr long kInvalidVarList = 50009;        // the variable list is not valid
constexpr long kInputUnitsDiffer = 50010;      // the list's input-unit count differs from the settings'
constexpr long kOutputCatsDiffer = 50011;      // the list's output category counts differ from the settings'
constexpr long kNoTrainRecordCount = 50012;    // the settings' training-record count is below 1
constexpr long kNotWritten = 50013;            // a saved state or a document could not be written
constexpr long kNoTrainRecord = 50014;         // the training record source has no record
constexpr long kNoTestRecord = 50015;          // a test record source was given but has no record
constexpr long kRestoreStreamBad = 50016;      // the stream of a restore is not in a good state
// the second step of a two-step restore finds no settings, or no variable list where the
// settings announce one
constexpr long kRestoreIncomplete = 50017;
constexpr long kMissingInputValue = 50018;     // an input value is missing when a record is scored
// given initial weights do not match the network's weight count (integer details 0 and 1:
// the network's count, the given count)
constexpr long kWeightCountMismatch = 50019;

inline AkCommon_820::AkStatus Error(long code) { return AkCommon_820::AkStatus(code, false); }
inline AkCommon_820::AkStatus Warning(long code) { return AkCommon_820::AkStatus(code, true); }

} // namespace NNStatus
} // namespace AkNeural_820

#endif
