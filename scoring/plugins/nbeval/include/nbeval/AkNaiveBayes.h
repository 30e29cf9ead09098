#ifndef NBEVAL_AKNAIVEBAYES_H
#define NBEVAL_AKNAIVEBAYES_H

#include <ostream>
#include <string>
#include <valarray>
#include <vector>

namespace AkNB_700 {

/// Labelled diagnostic listings of vectors and square matrices, and small vector computations,
/// that go with the naive Bayes input tables. Every listing ends with a newline; the missing
/// value (the most negative finite double) is listed as "<missing>".
class AkNaiveBayes {
public:
    static void VectorCopy(const std::valarray<double>& src, std::valarray<double>& dst, int count, int srcStart,
                           int dstStart);
    static void VectorCopy(const double* src, double* dst, int count, int srcStart, int dstStart);
    /// Euclidean distance over the first min(n, sizes) elements.
    static double VectorDiffNorm(const std::valarray<double>& a, const std::valarray<double>& b, int n);
    static double VectorDiffNorm(const double* a, const double* b, int n);
    static double VectorDotProduct(const std::valarray<double>& a, const std::valarray<double>& b);
    static double VectorDotProduct(const double* a, const double* b, int n);
    /// The largest distance between any two of the first count vectors; 0 without a pair.
    static double VectorMaxNormDiff(int count, std::valarray<double*>& vectors, int n);
    /// The largest element and its first position; -1 and the missing value when n < 1 or no
    /// element exceeds the missing value.
    static double VectorMaxX(const double* x, int n, int& index);
    static double VectorNorm(const std::valarray<double>& x);
    static double VectorNormSquared(const std::valarray<double>& x);
    /// The first position whose element is not 0 (NaN counts as not 0); -1 when none.
    static int VectorXNonZero(const double* x, int n);

    /// label, " = ", the number or "<missing>", newline.
    static void Display(std::ostream& out, std::string label, double x);
    /// "Yes" or "No", no newline.
    static void Display(std::ostream& out, bool b);
    static void DisplayB(std::ostream& out, const std::valarray<bool>& x, std::string label);
    /// Width 11, precision 7, ten per line.
    static void DisplayD(std::ostream& out, const std::valarray<double>& x, std::string label);
    /// Width 8, precision 5, eight per line.
    static void DisplayD(std::ostream& out, const std::vector<double>& x, std::string label);
    static void DisplayD(std::ostream& out, const double* x, int n, std::string label);
    static void DisplayI(std::ostream& out, const std::valarray<int>& x, std::string label);
    /// Width 6, ten per line.
    static void DisplayI(std::ostream& out, const std::vector<int>& x, std::string label);
    /// An n-by-n matrix stored row after row.
    static void DisplayMD(std::ostream& out, const double* m, int n, std::string label);
    static void DisplayMI(std::ostream& out, const int* m, int n, std::string label);
};

} // namespace AkNB_700

#endif
