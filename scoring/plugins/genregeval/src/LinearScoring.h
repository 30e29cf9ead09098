#ifndef GENREGEVAL_SRC_LINEARSCORING_H
#define GENREGEVAL_SRC_LINEARSCORING_H

// What the general linear and the linear regression model share when they score a record: the
// t quantile of their confidence interval and the handling of the caller's result object.

namespace AkVelmoraScore_820 {

class LRResult;
class ScoreDictVar;
class ScoreResult;

namespace LinearScoring {

/// The 0.975 quantile of Student's t with df degrees of freedom: tabled for the whole numbers
/// 1 to 10, otherwise a polynomial in 1/df; system-missing for df <= 0 or not a number.
double T05(double df);

/// The result object to score into: the caller's when it is an LRResult, else a new one for
/// target (a result of another type is deleted first) stored in result; created tells which.
LRResult* AcquireResult(ScoreResult*& result, const ScoreDictVar* target, bool& created);

/// Stores eta as the prediction: overwrites a reused numeric prediction in place, otherwise
/// gives the result a new number.
void StorePrediction(LRResult* result, bool created, double eta);

} // namespace LinearScoring
} // namespace AkVelmoraScore_820

#endif
