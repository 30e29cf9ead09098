#ifndef NEURALEVAL_VLMNEURON_H
#define NEURALEVAL_VLMNEURON_H

#include <vector>

namespace AkVelmoraScore_820 {

/// One neuron of a network layer: the position of its value in the activation vector, its bias,
/// its radial basis width and altitude, and the positions it reads with one weight each (for a
/// radial basis neuron the weights are the coordinates of its centre). Made by the translator,
/// owned by its layer.
class VlmNeuron {
public:
    /// A neuron writing its value at position index: bias 0, width 1, altitude system-missing,
    /// no connections.
    explicit VlmNeuron(int index);

    int GetIndex() const { return fIndex; }
    double GetBias() const { return fBias; }
    void SetBias(double bias) { fBias = bias; }
    double GetWidth() const { return fWidth; }
    void SetWidth(double width) { fWidth = width; }
    /// Stored only: no computation reads the altitude.
    double GetAltitude() const { return fAltitude; }
    void SetAltitude(double altitude) { fAltitude = altitude; }
    const std::vector<int>& GetFromIndexes() const { return fvFromIndexes; }
    void SetFromIndexes(const std::vector<int>& fromIndexes) { fvFromIndexes = fromIndexes; }
    const std::vector<double>& GetWeights() const { return fvWeights; }
    void SetWeights(const std::vector<double>& weights) { fvWeights = weights; }

    /// The net input of a perceptron or linear unit: bias + sum_j weight_j * activations[from_j];
    /// a position outside the activations reads as 0.
    double NetInput(const std::vector<double>& activations) const;
    /// The layer's weights as one list: each neuron's bias followed by its weights.
    static std::vector<double> FlattenWeights(const std::vector<VlmNeuron*>& neurons);

    /// The positions a layer of these neurons writes (each neuron's index, in neuron order) and
    /// reads: the first neuron's read positions, then, from every further neuron whose list is
    /// not empty and differs from the list so far, each position not yet in it (a union in
    /// first-seen order). No neurons give two empty lists.
    static void FillIds(const std::vector<VlmNeuron*>& neurons, std::vector<int>& indexes,
                        std::vector<int>& fromIndexes);

private:
    int fIndex;
    double fBias = 0.0;
    double fWidth = 1.0;
    double fAltitude;
    std::vector<int> fvFromIndexes;
    std::vector<double> fvWeights;
};

} // namespace AkVelmoraScore_820

#endif
