#ifndef SVMEVAL_SVMCONST_H
#define SVMEVAL_SVMCONST_H

// Codes and fixed numbers of the support vector machine plug-in.

namespace AkVelmoraScore_820 {
namespace SVMConst {

/// The kernel of a model; the codes are stored in the model data and never renumbered.
enum KernelFunctionType : int {
    KFT_LINEAR = 0,     // "LinearKernelType": x·y
    KFT_POLYNOMIAL = 1, // "PolynomialKernelType": (gamma x·y + coef0)^degree
    KFT_RBF = 2,        // "RadialBasisKernelType": exp(-gamma |x - y|²)
    KFT_SIGMOID = 3     // "SigmoidKernelType": tanh(gamma x·y + coef0)
};

/// Model type codes answered by SVMModel::GetModelType.
constexpr int kModelTypeClassification = 29;
constexpr int kModelTypeRegression = 30;

/// Kernel parameters a model has before its kernel element gives them.
constexpr double kDefaultGamma = 1.0;
constexpr double kDefaultCoef0 = 1.0;
constexpr double kDefaultDegree = 1.0;

/// Bounds of a pairwise probability from Platt's sigmoid, so that neither a probability nor its
/// mirror is exactly 0 or 1 in the coupling.
constexpr double kMinPairProbability = 1e-7;
constexpr double kMaxPairProbability = 0.9999999;

/// Half-width of the 95% interval of a Laplace distribution with scale 1: ln 20.
constexpr double kLaplaceHalfWidth95 = 2.99573227355399;

} // namespace SVMConst
} // namespace AkVelmoraScore_820

#endif
