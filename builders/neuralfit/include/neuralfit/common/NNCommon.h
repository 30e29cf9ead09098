#ifndef NEURALFIT_NNCOMMON_H
#define NEURALFIT_NNCOMMON_H

#include <ostream>
#include <string>
#include <valarray>
#include <vector>

namespace AkNeuralMath_820 {
class AkRandom;
}

// The small shared vocabulary of the neural network builder: the enumerations that settings,
// layers, networks and statistics use with the display text of every value; the activation
// functions, softmax over groups of units, the exponent guard, norms, dot products and
// arg-max searches the layers and optimizers compute with; and the labelled diagnostic
// writers for scalars, vectors and matrices.
namespace AkNNCommon_820 {

enum ActivationFunction : int {
    ActTanH = 0,
    ActSigmoid = 1,
    ActSoftMax = 2,
    ActIdentity = 3,
    ActRadialBasis = 4,
    ActNormRadialBasis = 5,
};

enum AlgorithmStatus : int {
    StatusNotStarted = 0,
    StatusInProgress = 1,
    StatusTrained = 2,
    StatusUpdating = 3,
    StatusSaving = 4,
    StatusCancelled = 5,
    StatusScoring = 6,
    StatusExpert = 7,
    StatusInconsistent = 8,
};

enum AlgorithmType : int {
    UnknownAlgorithm = 0,
    MLPAlgorithm = 1,  // multilayer perceptron
    RBFAlgorithm = 2,  // radial basis function network
};

enum ErrorFunction : int {
    SumOfSquaresError = 0,
    CrossEntropyError = 1,
};

enum LayerType : int {
    InputLayer = 0,
    HiddenLayer = 1,
    OutputLayer = 2,
    RBFLayer = 3,
};

enum MLPTrainingMethod : int {
    ScaledConjugateGradient = 0,
    GradientDescent = 1,
    LinearRegression = 2,
};

// The kind of targets of a network.
enum OutputType : int {
    ContinuousOutput = 0,   // all targets continuous
    CategoricalOutput = 1,  // all targets categorical
    MixedOutput = 2,
};

// State of the output statistics.
enum OutStatStatus : int {
    OutStatDefault = 0,
    OutStatComputed = 1,
    OutStatInvalid = 2,
};

// How the radial basis function driver compares candidate sizes.
enum RBFExpertCriterion : int {
    CriterionBIC = 0,
    CriterionTestData = 1,
};

// How a continuous field is rescaled.
enum Standardization : int {
    StandNone = 0,       // values are not changed
    StandZScore = 1,     // subtract mean and divide by standard deviation
    StandRange = 2,      // subtract min and divide by range
    StandSymRange = 3,   // 2*(subtract min and divide by range)-1
};

// Why training stopped.
enum StopReason : int {
    StoppedUndefined = 0,
    StoppedMaxTime = 1,
    StoppedMaxDataPasses = 2,
    StoppedErrorChangeLimit = 3,
    StoppedErrorRatioLimit = 4,
    StoppedSmallGradient = 5,
    StoppedVerifyingCycle = 6,
    StoppedAccuracy = 7,
    StoppedComputed = 8,
};

enum TrainingType : int {
    BatchTraining = 0,
    MiniBatchTraining = 1,
    OnlineTraining = 2,
};

/// The exponent limit: the natural logarithm of the largest finite double, set once when the
/// library is loaded and never changed.
extern const double maxExpArg;

// Display of an enumeration value: its text, a newline and a flush (values outside a table as
// the table's last row says).
void Display(std::ostream& out, ActivationFunction value);
void Display(std::ostream& out, AlgorithmStatus value);
void Display(std::ostream& out, AlgorithmType value);
void Display(std::ostream& out, ErrorFunction value);
void Display(std::ostream& out, LayerType value);
void Display(std::ostream& out, MLPTrainingMethod value);
void Display(std::ostream& out, OutputType value);
void Display(std::ostream& out, OutStatStatus value);
void Display(std::ostream& out, RBFExpertCriterion value);
void Display(std::ostream& out, Standardization value);
void Display(std::ostream& out, StopReason value);
void Display(std::ostream& out, TrainingType value);
/// One labelled line: the label, " = ", the value in the stream's format or "<missing>" for
/// the system-missing value, a newline and a flush.
void Display(std::ostream& out, std::string label, double value);

// Activation functions and their derivatives.
double TanH(double x);
double TanHDerivative(double x);
/// The derivative of tanh from the unit's value y: (1 - y)(1 + y).
double TanHDerFromFun(double y);
/// 1 / (1 + exp(-x)) when x > -maxExpArg, else 0.
double Sigmoid(double x);
double SigmoidDerivative(double x);
double SigmoidDerFromFun(double y);
/// The system-missing value when x > maxExpArg, else exp(x).
double ExpOflCheck(double x);

// Softmax over consecutive groups of units; groups holds each group's count. The group
// maximum is subtracted first, so no exponent is above 0.
void SoftmaxAllVar(const std::valarray<double>& values, const std::valarray<int>& groups,
                   std::valarray<double>& out);
void LogSoftmaxAllVar(const std::valarray<double>& values, const std::valarray<int>& groups,
                      std::valarray<double>& out);
/// The whole vector as one group; out is resized when its length differs.
void SoftmaxOneVar(const std::valarray<double>& values, std::valarray<double>& out);
void LogSoftmaxOneVar(const std::valarray<double>& values, std::valarray<double>& out);
double SoftmaxOneVal(const std::valarray<double>& values, int k);
double LogSoftmaxOneVal(const std::valarray<double>& values, int k);

// Vector helpers over contiguous doubles, unrolled by four, without allocation.
void VectorCopy(const std::valarray<double>& src, std::valarray<double>& dst, int n, int srcStart,
                int dstStart);
void VectorCopy(const double* src, double* dst, int n, int srcStart, int dstStart);
double VectorDiffNorm(const double* a, const double* b, int n);
/// n cut to the shorter of the two lengths.
double VectorDiffNorm(const std::valarray<double>& a, const std::valarray<double>& b, int n);
double VectorDotProduct(const double* a, const double* b, int n);
double VectorDotProduct(const std::valarray<double>& a, const std::valarray<double>& b);
double VectorNormSquared(const std::valarray<double>& v);
double VectorNorm(const std::valarray<double>& v);
/// The largest VectorDiffNorm over all pairs of the first m vectors of n values; 0 when m < 2.
double VectorMaxNormDiff(int m, std::valarray<double*>& vectors, int n);
/// The largest value, index at its first occurrence; only values strictly above the most
/// negative finite double are taken, so index stays -1 when there is none.
double VectorMaxX(const double* v, int n, int& index);
/// Position of the first element not equal to 0 (NaN counts as non-zero); -1 when none.
int VectorXNonZero(const double* v, int n);
void IntVectorInit(std::valarray<int>& v);
/// Shuffles in place with n - 1 draws of the generator.
void IntVectorShuffle(std::valarray<int>& v, AkNeuralMath_820::AkRandom& rng);
/// The mean of |X| for X uniform on [a, b].
double AverageAbsUniform(double a, double b);
/// n ln(2e/n) + k ln(n) for n cases, k parameters and half the sum of squared errors e.
double BIC(int n, double e, int k);
/// The current calendar time in whole seconds.
unsigned long TimeSeed();

// Labelled diagnostic writers: a header (label, " (", count, " element" or " elements", "): "),
// then ten values per line right-aligned in fields of width 11; an empty vector writes
// the label and ": <empty>".
void DisplayD(std::ostream& out, const std::valarray<double>& v, const std::string& label);
void DisplayD(std::ostream& out, const std::vector<double>& v, const std::string& label);
void DisplayD(std::ostream& out, const double* v, int n, const std::string& label);
void DisplayI(std::ostream& out, const std::valarray<int>& v, const std::string& label);
void DisplayI(std::ostream& out, const std::vector<int>& v, const std::string& label);
void DisplayB(std::ostream& out, const std::valarray<bool>& v, const std::string& label);
/// An n x n matrix stored row after row.
void DisplayMD(std::ostream& out, const double* m, int n, const std::string& label);
void DisplayMI(std::ostream& out, const int* m, int n, const std::string& label);

} // namespace AkNNCommon_820

namespace AkNeuralMath_820 {

/// A packed lower triangle as rows "row i = ...".
void MDisplayXX(std::ostream& out, const std::valarray<double>& m, const std::string& label);
/// Each valarray of the vector under "valarray index = i".
void MDisplayVV(std::ostream& out, const std::valarray<std::valarray<double>*>& v,
                const std::string& label);

} // namespace AkNeuralMath_820

#endif
