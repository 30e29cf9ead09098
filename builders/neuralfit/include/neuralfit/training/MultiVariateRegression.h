#ifndef NEURALFIT_MULTIVARIATEREGRESSION_H
#define NEURALFIT_MULTIVARIATEREGRESSION_H

#include <fstream>
#include <ostream>
#include <valarray>
#include <vector>

namespace AkNeuralMath_820 {

/// Weighted least squares of several dependent variables on one common set of regressors,
/// with or without a constant term. Cases are accumulated into a packed lower triangle of
/// cross products over z = (1, x, y) (constant first, then the regressors, then the
/// dependents); Estimate sweeps the regressors in order, leaving out those that are nearly
/// linear combinations of earlier ones (coefficient 0). Adding a case costs one update of the
/// triangle and allocates nothing; cases are never stored.
class MultiVariateRegression {
public:
    /// Status values.
    static constexpr int kInitial = 0;
    static constexpr int kCrossProductsBuilt = 1;
    static constexpr int kEstimated = 2;
    /// The sweep tolerance of the sized constructor.
    static constexpr double kDefaultTolerance = 1e-8;

    /// nRegressors values per case, plus a constant when constantIn; every vector zeroed.
    MultiVariateRegression(int nRegressors, bool constantIn, int nDependents);
    /// No regressors, no dependents, no constant, tolerance 0 (for a reader).
    MultiVariateRegression();

    /// Regressor positions, the constant included.
    int GetNRegres() const { return fNRegres; }
    bool ConstIn() const { return fConstIn; }
    int GetNDependent() const { return fNDependent; }
    int GetNCases() const { return fNCases; }
    int GetStatus() const { return fStatus; }
    double GetTolerance() const { return fTolerance; }
    void SetTolerance(double tolerance) { fTolerance = tolerance; }

    /// Adds weight z z' for a weight above 0 (0, negative or NaN change nothing); the case
    /// count. x holds the regressors without the constant, y the dependents.
    int AddCase(const std::valarray<double>& x, const std::valarray<double>& y, double weight);
    int AddCase(const double* x, int nx, const double* y, int ny, double weight);
    /// Subtracts a case added before; removing the only case resets the object.
    int RemoveCase(const std::valarray<double>& x, const std::valarray<double>& y, double weight);
    /// Zeroes everything; status kInitial.
    void Reset();
    /// Sweeps the regressors in order and reads off coefficients and residual sums of
    /// squares; keepCrossProducts lets later cases extend the same fit, otherwise the cross
    /// products and the case count are emptied. The number of positions swept.
    int Estimate(bool keepCrossProducts);
    /// The coefficients of one dependent, constant first; 0 for a redundant position.
    void GetCoeff(int dependent, std::valarray<double>& out) const;
    void GetCoeff(int dependent, double* out) const;
    /// The residual sum of squares of one dependent (never below 0).
    double GetRSS(int dependent) const;
    /// True when the position was not swept by the last estimation.
    bool IsRedundant(int position) const;
    /// out (resized to the dependents) = the fitted values at the regressors x.
    void Score(const std::valarray<double>& x, std::valarray<double>& out) const;

    /// "MVR" and the fields; bytes written.
    int WriteObject(std::fstream& out) const;
    /// Reads it back; bytes read. A wrong tag, or counts that do not follow from the stored
    /// sizes or do not fit in the stream, write "Error reading MultiVariateRegression!" to the
    /// standard error stream and throw IOException.
    int ReadObject(std::fstream& in);
    /// The savexml object "MultiVariateRegression" at depth 2; elements written.
    int WriteObjectXML(std::ostream& out) const;
    /// Reads it back with the same checks; "Failure reading MultiVariateRegression!".
    int ReadObjectXML(std::ifstream& in);
    void Display(std::ostream& out) const;

private:
    // Index of element (r, c), c <= r, of the packed lower triangle.
    static int Index(int r, int c) { return r * (r + 1) / 2 + c; }
    // The element (r, c) for any order of r and c.
    double& At(int r, int c) { return r >= c ? fvCrossProducts[Index(r, c)] : fvCrossProducts[Index(c, r)]; }
    int Order() const { return fNRegres + fNDependent; }
    void Accumulate(const double* x, const double* y, double weight);
    // Sweeps position k; true when it was swept forward (not undone, not refused).
    bool SweepStep(int k, const std::vector<double>& diagonal);
    void Resize();
    // Takes the fields a reader read in full (the object is changed only after a whole read).
    void Take(int p, bool constIn, int m, double tolerance, std::valarray<double>& crossProducts, int cases,
              std::valarray<bool>& swept, std::vector<std::valarray<double>>& coefficients, std::vector<double>& rss,
              int status);

    int fNRegres;
    bool fConstIn;
    int fNDependent;
    double fTolerance;
    std::valarray<double> fvCrossProducts;
    int fNCases;
    std::valarray<bool> fvSwept;
    std::vector<std::valarray<double>> fvCoefficients;
    std::vector<double> fvRSS;
    int fStatus;
    // The z vector of a case and the copy of the cross products kept aside while estimating:
    // sized once, so that adding cases allocates nothing.
    std::vector<double> fvCase;
    std::valarray<double> fvSaved;
};

} // namespace AkNeuralMath_820

#endif
