/*
 * Holds the arithmetic shared by network layers: activation functions that work on one neuron at a
 * time, and a softmax that needs a whole layer's values at once.
 */
#include "neuraleval/VlmINLayers.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {
constexpr double kPi = 3.141592653589793;
} // namespace

std::string VlmINLayers::LayerTypeText(int layerType) {
    switch (layerType) {
    case kInputLayer: return "input layer\n";
    case kHiddenLayer: return "Hidden layer\n";
    case kOutputLayer: return "output layer\n";
    case kRBFLayer: return "RBF layer\n";
    case kKohonenLayer: return "Kohonen layer\n";
    default: return std::string();
    }
}

double Sigmoid(double x) {
    // At or below this limit the result is set to 0 directly, without computing a very large
    // exponential.
    if (x <= kLogisticUnderflow) return 0.0;
    return 1.0 / (1.0 + std::exp(-x));
}

// The threshold matters only to the step function, where a sum equal to it gives 0.
double VlmINLayers::Activate(int activation, double z, double threshold) {
    switch (activation) {
    case kTanh: return std::tanh(z);
    case kLogistic:
    case kLogisticAlias: return Sigmoid(z);
    case kIdentity: return z;
    case kThreshold: return z > threshold ? 1.0 : 0.0;
    case kExponential: return std::exp(z);
    case kReciprocal: return 1.0 / z;
    case kSquare: return z * z;
    case kGauss: return std::exp(-z * z);
    case kSine: return std::sin(z);
    case kCosine: return std::cos(z);
    case kElliott: return z / (1.0 + std::fabs(z));
    case kArctan: return 2.0 * std::atan(z) / kPi;
    default: return 0.0; // 2, 4 and 5 act on a whole layer
    }
}

// Subtracting the largest value leaves the proportions unchanged and keeps the exponentials from
// overflowing: 1000 and 999 become 0 and -1, giving about 0.73 and 0.27. Entries of out beyond the
// shortest length stay untouched.
void SoftmaxAllVar(const std::vector<double>& values, int n, std::vector<double>& out) {
    const size_t count = std::min({static_cast<size_t>(std::max(n, 0)), values.size(), out.size()});
    if (count == 0) return;
    double largest = values[0];
    for (size_t j = 1; j < count; ++j) largest = std::max(largest, values[j]);
    double sum = 0.0;
    for (size_t j = 0; j < count; ++j) sum += std::exp(values[j] - largest);
    for (size_t j = 0; j < count; ++j) out[j] = std::exp(values[j] - largest) / sum;
}

} // namespace AkVelmoraScore_820
