#ifndef STATBASE_AKSPARSEVECTOR_H
#define STATBASE_AKSPARSEVECTOR_H

#include <vector>

namespace ReVero_820 {

class AkSymMatrix;

// A read-only view of a sparse vector over two lists that the caller owns: ascending
// indices and their values. It owns nothing: the lists must outlive the view and keep their
// lengths while it is used. Operations rely on ascending indices and do not test validity.
class AkSparseVector {
public:
    AkSparseVector(const std::vector<int>& indices, const std::vector<double>& values);
    ~AkSparseVector() = default;
    AkSparseVector(const AkSparseVector&) = default;
    AkSparseVector& operator=(const AkSparseVector&) = delete;

    // n > 0, as many values as indices, a non-negative first index, strictly increasing indices.
    bool IsValid() const { return fbValid; }
    int GetNElements() const { return fiN; }
    // Last index + 1 (0 for an empty view).
    int GetMinVecSize() const;
    int GetIndex(int k) const;
    double GetValue(int k) const;
    const std::vector<int>& GetIndices() const { return fvIndices; }
    const std::vector<double>& GetValues() const { return fvValues; }

    // out is lengthened to the minimal dense length when shorter, cleared, and filled;
    // answers the length of out.
    int ConvertToRegularVector(std::vector<double>& out) const;
    // out[offset + index] += a * value.
    bool IncrementPart(std::vector<double>& out, int offset, double a) const;
    // Sum of value * v[offset + index]; missing when the part does not fit.
    double InnerProductWithPart(const std::vector<double>& v, int offset) const;
    // Inner product of two sparse vectors given as raw arrays with ascending indices.
    static double InnerProduct(const int* idx1, const double* val1, int n1, const int* idx2,
                               const double* val2, int n2);
    // S = v v' (S grows to the minimal dense length when smaller, else is cleared).
    void QuadraticOuterProduct(AkSymMatrix& s) const;
    // S += w v v' (S grows, cleared, when smaller).
    void QuadraticOuterProductIncr(AkSymMatrix& s, double w) const;
    // S(offset + i, offset + j) += w v_i v_j.
    bool QuadraticOuterProductPartIncr(AkSymMatrix& s, int offset, double w) const;
    // S(row, offset + index) += w * value.
    bool IncrementRowPart(AkSymMatrix& s, int row, int offset, double w) const;
    // Multinomial-logit probabilities of K categories (the last the reference, predictor 0)
    // from the coefficients B of the K - 1 others (category c at B[c*p .. c*p + p - 1]).
    // probs is lengthened to K when shorter; logRef is the log of the reference probability.
    // False for bad sizes or a predictor that is NaN.
    bool ComputeProbabilities(const std::vector<double>& b, int k, int p, std::vector<double>& probs,
                              double& logRef) const;
    void Display() const;

private:
    // Elements that can be read: the index count, bounded by the value count.
    int Count() const;

    int fiN;
    const std::vector<int>& fvIndices;
    const std::vector<double>& fvValues;
    bool fbValid;
};

} // namespace ReVero_820

#endif
