#ifndef PMMLSCORER_SELFLEARNINGRANKING_H
#define PMMLSCORER_SELFLEARNINGRANKING_H

#include "statbase/random/AkRandomTwister.h"

#include <string>
#include <utility>
#include <vector>

namespace AkXML_820 {
class AkSettings;
}

namespace AkScoring_820 {

/// The ranking of a self-learning model's answers: each sub-model's score is drawn toward one
/// half by its assessment weight, mixed with a uniform random number, multiplied by the user's
/// weight, and the models are sorted with the mandatory ones first. The generator is seeded
/// once and advances with every ranked record, so the same seed and the same records give the
/// same rankings. One thread at a time.
class SelfLearningRanking {
public:
    /// One sub-model's answer: name, score and assessment weight.
    struct Answer {
        std::string name;
        double score = 0.0;
        double weight = 0.0;
    };
    /// A ranked entry: the final score and the model name.
    using Entry = std::pair<double, std::string>;

    /// Reads "maxPredictions", "selflearningRandomization", "selflearningRandomSeed",
    /// "selflearningSort", "selflearningTargetFields" and "selflearningReliability" (each left
    /// at its default when absent) and seeds the generator.
    void ReadSettings(const AkXML_820::AkSettings& settings);

    /// Ranks the answers of one record into `ranked` (mandatory models first; models without a
    /// name, and others without a score above 2^-52, dropped). `allNames` are the model's names:
    /// one number is drawn for each name no answer carries before the answers are processed.
    /// Nothing is drawn or written for no answers.
    void Rank(const std::vector<Answer>& answers, const std::vector<std::string>& allNames,
              std::vector<Entry>& ranked);

    int GetMaxPredictions() const { return fMaxPredictions; }
    double GetRandomization() const { return fRandomization; }
    int GetSeed() const { return fSeed; }
    bool IsDescending() const { return fDescending; }
    bool IsReliability() const { return fReliability; }
    const std::vector<std::pair<std::string, double>>& GetUserWeights() const { return fvUserWeights; }
    const std::vector<std::pair<std::string, bool>>& GetMandatoryFlags() const { return fvMandatory; }

private:
    void Sort(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) const;

    int fMaxPredictions = 3;
    double fRandomization = 0.0;
    int fSeed = 876547;
    bool fDescending = true;
    bool fReliability = true;
    std::vector<std::pair<std::string, double>> fvUserWeights;
    std::vector<std::pair<std::string, bool>> fvMandatory;
    ReVero_820::AkRandomTwister fGenerator;
    std::vector<Entry> fvNormal;  // reused from record to record
};

} // namespace AkScoring_820

#endif
