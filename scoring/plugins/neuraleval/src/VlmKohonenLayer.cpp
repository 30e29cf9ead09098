/*
 * Finds the map unit whose weights lie closest to the input by Euclidean distance and returns its
 * two grid coordinates.
 */
#include "neuraleval/VlmKohonenLayer.h"

#include "pmmlcore/NumericValue.h"

#include <cfloat>
#include <cmath>

namespace AkVelmoraScore_820 {

VlmKohonenLayer::VlmKohonenLayer(int nUnits, const std::vector<double>& weights, int activation)
    : fActivationFunction(activation), fNUnits(nUnits < 0 ? 0 : nUnits), fvWeights(weights) {}

void VlmKohonenLayer::SetDemensions(int x, int y) {
    fXDimension = x;
    fYDimension = y;
}

double VlmKohonenLayer::GetThreshold() const { return NumericValue::GetSysmisValue(); }

std::vector<double> VlmKohonenLayer::ComputeActivatedValues(std::vector<double>& units) {
    std::vector<double> out;
    Compute(units, out);
    return out;
}

void VlmKohonenLayer::Compute(std::vector<double>& units, std::vector<double>& out) {
    // Weights are stored unit after unit, each with as many numbers as there are inputs, so the
    // input length decides where a unit's weights begin.
    const size_t length = units.size();
    int winner = 0;
    double best = DBL_MAX;
    for (int k = 0; k < fNUnits; ++k) {
        const size_t start = static_cast<size_t>(k) * length;
        // A unit without a full set of weights ends the search; if none has been compared, unit 0
        // is the result.
        if (start + length > fvWeights.size()) break;
        double sum = 0.0;
        for (size_t j = 0; j < length; ++j) {
            const double d = units[j] - fvWeights[start + j];
            sum += d * d;
        }
        const double distance = std::sqrt(sum);
        if (distance < best) { // strictly: the lowest unit keeps a tie
            best = distance;
            winner = k;
        }
    }
    const int y = fYDimension > 0 ? fYDimension : 1;
    out.resize(2);
    // Units are numbered along y first: with a y dimension of 4, unit 6 lies at 1, 2.
    out[0] = static_cast<double>(winner / y);
    out[1] = static_cast<double>(winner % y);
}

} // namespace AkVelmoraScore_820
