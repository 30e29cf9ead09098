#ifndef NBEVAL_NBSUBMODEL_H
#define NBEVAL_NBSUBMODEL_H

#include "nbeval/NBEncoders.h"
#include "nbeval/NBayesInputBase.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreDictVar;

/// One naive Bayes model's inputs and tables: what the plain model holds once and the
/// self-learning model once per sub-model. Owns its encoders and input tables.
class NBSubModel {
public:
    NBSubModel() = default;
    NBSubModel(const NBSubModel&) = delete;
    NBSubModel& operator=(const NBSubModel&) = delete;
    ~NBSubModel();

    void AddPredictorVar(const std::string& name, const ScoreDictVar* field);
    /// Takes ownership.
    void AddEncoder(INBVlmEncoder* encoder);
    /// Pads rows to the number of target categories and appends a table built with the
    /// threshold.
    void AddPredCounts(std::vector<std::vector<double>> table, int targetCategories);
    /// Stores the counts padded to the number of target categories and computes the priors:
    /// n_k / N under PMML's rule, else (n_k + t) / sum(n + t). Widens every input table to the
    /// target categories and computes its probabilities again.
    void SetTargetCounts(const std::vector<double>& counts, int targetCategories);
    void ComputePriors(int targetCategories);

    /// Codes of the inputs for a record into codes (one per input, the missing value for an
    /// input left out); answers the number of usable inputs.
    int EncodeInputs(const ScoreCaseRecord* record, const ScoreCaseRecord* derived, bool derivedGiven,
                     double* codes) const;
    /// The unnormalised score of target category j: the prior times the probability of every
    /// usable input's code (a plain product).
    double ComputePXYPY(const double* codes, int j) const;
    /// The posterior probabilities of the K target categories into out, by sums of logarithms
    /// shifted by the largest before exponentiating, so that many inputs do not underflow.
    void Posteriors(const double* codes, int targetCategories, double* out) const;

    /// Every encoder's display.
    void DisplayEncoders(std::ostream& out) const;
    /// Every input's field and table displays.
    void DisplayInputs(std::ostream& out) const;

    double fThreshold = 0.0;
    /// PMML's rule (the plain model): priors n_k / N, conditional probabilities c_mk / n_k with
    /// the threshold in place of a probability of 0. Otherwise the self-learning form's: the
    /// threshold added to every count.
    bool fThresholdReplacesZero = false;
    std::vector<std::string> fvPredictorNames;
    std::vector<const ScoreDictVar*> fvPredictorVars;
    std::vector<INBVlmEncoder*> fvEncoders;
    std::vector<AkNB_700::NBayesInputBase*> fvInputs;
    std::vector<double> fvTargetCounts;
    std::vector<double> fvPriors;
    std::vector<double> fvLogPriors;
};

} // namespace AkVelmoraScore_820

#endif
