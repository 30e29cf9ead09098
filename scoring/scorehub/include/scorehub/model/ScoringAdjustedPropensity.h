#ifndef SCOREHUB_SCORINGADJUSTEDPROPENSITY_H
#define SCOREHUB_SCORINGADJUSTEDPROPENSITY_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <sstream>
#include <string>
#include <vector>

namespace AkScoring_820 {

/// The raw and adjusted propensities of a model whose first target is a categorical binary
/// flag. The raw propensity is the probability of the flag's true category; the adjusted one
/// passes it through a network of one tanh hidden layer and a linear output, read from the
/// model's "adjustedPropensity" Extension.
class ScoringAdjustedPropensity {
public:
    /// Refers to the model's settings and variable list (not owned; they outlive the object).
    ScoringAdjustedPropensity(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables);
    virtual ~ScoringAdjustedPropensity();
    ScoringAdjustedPropensity(const ScoringAdjustedPropensity&) = delete;
    ScoringAdjustedPropensity& operator=(const ScoringAdjustedPropensity&) = delete;

    /// Reads the network of the first "AdjustedPropensityByNN" whose description is "standalone"
    /// or the settings' multiple-model method. True (and kept) when the hidden weights, hidden
    /// biases and output weights have the same length. An array item or a weight text that is
    /// empty or not a number fails the reading, as does an XML error. A stream at its end is
    /// rewound; one in a bad state is read from where it stands.
    bool InitAdjustedTransformation(std::stringstream* stream);
    bool IsAdjustedPropensity() const { return fAdjusted; }

    /// Writes "rawpropensity": the probability when the prediction is the flag's true category,
    /// else one minus it. 260082 when it cannot be computed.
    AkCommon_820::AkStatus ComputeRawPropensity(AkCommon_820::ValueRecord& record) const;
    /// Writes "rawpropensity" and "adjustedpropensity". 260085 without a network, 260086 when
    /// the network's lists differ in length, or the raw propensity's error.
    AkCommon_820::AkStatus ComputeAdjustedPropensity(AkCommon_820::ValueRecord& record) const;

    /// Splits `text` at `separator`; `escape` before the separator or itself takes that
    /// character literally, before anything else (or last) fails the split. Empty items are
    /// kept; a trailing separator adds none. `out` is cleared first.
    static bool SplitString(std::vector<std::string>& out, const std::string& text, char separator, char escape);

    const std::vector<double>& GetHiddenWeights() const { return fvHiddenWeights; }
    const std::vector<double>& GetHiddenBiases() const { return fvHiddenBiases; }
    const std::vector<double>& GetOutputWeights() const { return fvOutputWeights; }
    double GetOutputBias() const { return fOutputBias; }

private:
    const AkXML_820::AkSettings& fSettings;
    const AkXML_820::AkVarList& fVarList;
    std::vector<double> fvHiddenWeights;
    std::vector<double> fvHiddenBiases;
    std::vector<double> fvOutputWeights;
    double fOutputBias = 0.0;
    bool fAdjusted = false;
};

} // namespace AkScoring_820

#endif
