#ifndef NBEVAL_NAIVEBAYESCLSRESULT_H
#define NBEVAL_NAIVEBAYESCLSRESULT_H

#include "nbeval/CategoryResult.h"

namespace AkVelmoraScore_820 {

/// The result of a naive Bayes model (kind 10).
class NaiveBayesClsResult : public CategoryResult<ScoreResult::RT_NAIVE_BAYES_CLS> {
public:
    explicit NaiveBayesClsResult(const ScoreDictVar* target) : CategoryResult(target) {}
};

} // namespace AkVelmoraScore_820

#endif
