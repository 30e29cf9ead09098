#ifndef NEURALSCORER_SCORINGNEURON_H
#define NEURALSCORER_SCORINGNEURON_H

#include <vector>

namespace AkScoring_820 {

/// One neuron of a perceptron or radial basis function layer: its node index in the network's
/// activation vector, bias, width, altitude and its connections (source node indexes with their
/// weights, in document order). Owned by its layer.
class ScoringNeuron {
public:
    explicit ScoringNeuron(int index) : fIndex(index) {}

    int GetIndex() const { return fIndex; }
    double GetBias() const { return fBias; }
    void SetBias(double bias) { fBias = bias; }
    double GetWidth() const { return fWidth; }
    void SetWidth(double width) { fWidth = width; }
    double GetAltitude() const { return fAltitude; }
    void SetAltitude(double altitude) { fAltitude = altitude; }
    const std::vector<int>& GetFromIndexes() const { return fvFromIndexes; }
    void SetFromIndexes(const std::vector<int>& indexes) { fvFromIndexes = indexes; }
    const std::vector<double>& GetWeights() const { return fvWeights; }
    void SetWeights(const std::vector<double>& weights) { fvWeights = weights; }

    /// `indexes`: each neuron's node index in order. `fromIndexes`: the union of the neurons'
    /// source indexes in order of first appearance (a neuron whose list equals the one collected
    /// so far adds nothing).
    static void FillIds(const std::vector<ScoringNeuron*>& neurons, std::vector<int>& indexes,
                        std::vector<int>& fromIndexes);

private:
    int fIndex;
    double fBias = 0.0;
    double fWidth = 1.0;
    double fAltitude = -1.7976931348623157e308;  // the system-missing value
    std::vector<int> fvFromIndexes;
    std::vector<double> fvWeights;
};

} // namespace AkScoring_820

#endif
