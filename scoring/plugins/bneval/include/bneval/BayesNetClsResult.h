#ifndef BNEVAL_BAYESNETCLSRESULT_H
#define BNEVAL_BAYESNETCLSRESULT_H

#include "nbeval/CategoryResult.h"

namespace AkVelmoraScore_820 {

/// The result of a Bayesian network model (kind 20); the naive Bayes result's behaviour.
class BayesNetClsResult : public CategoryResult<ScoreResult::RT_BAYES_NET_CLS> {
public:
    explicit BayesNetClsResult(const ScoreDictVar* target) : CategoryResult(target) {}
};

} // namespace AkVelmoraScore_820

#endif
