#ifndef TREEINPUT_TREEINPUTSTATUS_H
#define TREEINPUT_TREEINPUTSTATUS_H

namespace tia {

// Status codes of the tree input adapter (errors), besides the tree family's 1, 10001, 10003,
// 10017, 10031 and 10032.
namespace TreeInputStatus {
constexpr long kTargetLevelMismatch = 10501;    // target level does not suit the algorithm type
constexpr long kNoPredictors = 10502;           // the model has no predictors
constexpr long kEncoderLevelMismatch = 10503;   // the request does not suit the measurement level
constexpr long kUnknownVariable = 10504;        // no variable of that name
constexpr long kContinuousString = 10505;       // a string variable declared continuous
constexpr long kOrdinalStringNoEncoder = 10506; // a string ordinal variable without an encoder
constexpr long kStringWeight = 10507;           // a string weight variable
constexpr long kUnknownLevel = 10508;           // the measurement level is not known
constexpr long kEncoderExists = 10509;          // the variable has an encoder already
} // namespace TreeInputStatus

// Fail reasons of the adapter's iterators beyond the file iterator's 1 (end), 2 (cancelled) and
// 3 (not open): a host record whose number of values is not the model's number of columns.
constexpr int kFailRecordSize = 4;

} // namespace tia

#endif
