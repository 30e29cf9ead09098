#ifndef SVMEVAL_SVMKERNELFUNCTION_H
#define SVMEVAL_SVMKERNELFUNCTION_H

#include <vector>

namespace AkSVM_700 {

/// A kernel K(x, y) of two vectors, in a sparse form (ascending 0-based indices with parallel
/// values; absent positions are 0) and a dense form. Neither form allocates.
class SVMKernelFunction {
public:
    virtual ~SVMKernelFunction() = default;
    /// K of two sparse vectors; the index lists must be ascending.
    virtual double Evaluate(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                            const std::vector<int>& yIndex, const std::vector<double>& yValue) const = 0;
    /// K of two dense vectors over the length of x; y must be at least as long.
    virtual double Evaluate(const std::vector<double>& x, const std::vector<double>& y) const = 0;

    /// The dot product of two sparse vectors by one merge of the index lists.
    static double SparseDot(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                            const std::vector<int>& yIndex, const std::vector<double>& yValue);
    /// The squared distance of two sparse vectors by one merge over the union of the indices.
    static double SparseSquaredDistance(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                                        const std::vector<int>& yIndex, const std::vector<double>& yValue);
    /// The dot product over the length of x.
    static double DenseDot(const std::vector<double>& x, const std::vector<double>& y);

protected:
    SVMKernelFunction() = default;
};

/// K(x, y) = x·y.
class SVMKFLinear : public SVMKernelFunction {
public:
    double Evaluate(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                    const std::vector<int>& yIndex, const std::vector<double>& yValue) const override;
    double Evaluate(const std::vector<double>& x, const std::vector<double>& y) const override;
};

/// K(x, y) = (gamma·x·y + coef0)^degree.
class SVMKFPolynomial : public SVMKernelFunction {
public:
    SVMKFPolynomial(double gamma, double coef0, int degree) : fGamma(gamma), fCoef0(coef0), fDegree(degree) {}
    double Evaluate(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                    const std::vector<int>& yIndex, const std::vector<double>& yValue) const override;
    double Evaluate(const std::vector<double>& x, const std::vector<double>& y) const override;
    int GetDegree() const { return fDegree; }

private:
    double fGamma;
    double fCoef0;
    int fDegree;
};

/// K(x, y) = exp(-gamma·|x - y|²).
class SVMKFRBF : public SVMKernelFunction {
public:
    explicit SVMKFRBF(double gamma) : fGamma(gamma) {}
    double Evaluate(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                    const std::vector<int>& yIndex, const std::vector<double>& yValue) const override;
    double Evaluate(const std::vector<double>& x, const std::vector<double>& y) const override;

private:
    double fGamma;
};

/// K(x, y) = tanh(gamma·x·y + coef0).
class SVMKFSigmoid : public SVMKernelFunction {
public:
    SVMKFSigmoid(double gamma, double coef0) : fGamma(gamma), fCoef0(coef0) {}
    double Evaluate(const std::vector<int>& xIndex, const std::vector<double>& xValue,
                    const std::vector<int>& yIndex, const std::vector<double>& yValue) const override;
    double Evaluate(const std::vector<double>& x, const std::vector<double>& y) const override;

private:
    double fGamma;
    double fCoef0;
};

} // namespace AkSVM_700

#endif
