#ifndef KNNEVAL_KNNSTATUS_H
#define KNNEVAL_KNNSTATUS_H

// The statuses the nearest-neighbour scoring model answers from GetScore (all errors).
namespace KNNStatus {

constexpr long kScoreFailed = 90021;    // the builder could not score the record
constexpr long kBadRecord = 90027;      // the case cannot be encoded, or the builder's result does not fit
constexpr long kNoAlgorithm = 90028;    // the model holds no built algorithm
constexpr long kNullRecord = 90029;     // no case record

} // namespace KNNStatus

#endif
