#ifndef NEURALSCORER_SCORINGINPUTLAYER_H
#define NEURALSCORER_SCORINGINPUTLAYER_H

#include <vector>

namespace AkScoring_820 {

class ScoringLinearEncoder;

/// The input stage of the network scorer: one record's prepared predictor values into the
/// vector of input units.
class ScoringInputLayer {
public:
    /// Categorical predictors set one unit of their block (none for a code outside it); a flag
    /// gives its code, or 0.5 when its value was replaced (present bit cleared); continuous
    /// predictors go through their encoder (the encoders follow the continuous predictors that
    /// have one, in order). `clamp` is not used.
    static std::vector<double> ProcessInputs(const std::vector<ScoringLinearEncoder*>& encoders, bool clamp,
                                             const std::vector<bool>& isFlag, const std::vector<int>& unitCounts,
                                             int totalUnits, const std::vector<double>& values,
                                             const std::vector<bool>& present, const std::vector<bool>& isCategorical);
    /// The same into `units`, which is resized to `totalUnits` (no allocation once it has that
    /// size) and overwritten whole.
    static void ProcessInputs(const std::vector<ScoringLinearEncoder*>& encoders, bool clamp,
                              const std::vector<bool>& isFlag, const std::vector<int>& unitCounts, int totalUnits,
                              const std::vector<double>& values, const std::vector<bool>& present,
                              const std::vector<bool>& isCategorical, std::vector<double>& units);
};

} // namespace AkScoring_820

#endif
