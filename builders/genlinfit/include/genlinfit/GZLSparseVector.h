#ifndef GENLINFIT_GZLSPARSEVECTOR_H
#define GENLINFIT_GZLSPARSEVECTOR_H

#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// A read-only view of the non-zero entries of a design row: strictly increasing positions and
// their values, held by the caller (they must outlive the view and stay unchanged). It offers
// the products the multinomial and GEE accumulators need, each at a block offset: the inner
// product with a block of a vector, adding a multiple into a block, adding outer products into
// a packed symmetric matrix, and the nominal multinomial probabilities.
class GZLSparseVector {
public:
    // Valid when both lists have the same length and, when not empty, the first position is not
    // negative and the positions strictly increase. An empty view is valid.
    GZLSparseVector(const std::vector<int>& positions, const std::vector<double>& values);

    bool IsValid() const { return fbValid; }
    int GetNElements() const { return fNElements; }
    // Last position + 1 (the smallest dense length that holds the view); 0 when not valid or
    // empty.
    int GetMinVecSize() const;
    // Position of entry i; -1 out of range.
    int GetIndex(int i) const;
    // Value of entry i; missing out of range.
    double GetValue(int i) const;

    // The dense vector (last position + 1 entries; empty when not valid or empty); answers its
    // length.
    int ConvertToRegularVector(std::vector<double>& out) const;
    // v[offset + position i] += value i x x. False, changing nothing, when not valid, offset < 0
    // or v too short; an empty valid view answers true.
    bool IncrementPart(std::vector<double>& v, int offset, double x) const;
    // Sum of value i x v[offset + position i]; 0 when not valid, empty, offset < 0 or v too short.
    double InnerProductWithPart(const std::vector<double>& v, int offset) const;
    // m becomes the outer product (cleared first, grown to last position + 1 rows when smaller).
    // Nothing for an invalid or empty view.
    void QuadraticOuterProduct(ReVero_820::AkSymMatrix& m) const;
    // m += w x the outer product; a smaller m is first resized to last position + 1 rows and
    // cleared. Nothing for an invalid or empty view.
    void QuadraticOuterProductIncr(ReVero_820::AkSymMatrix& m, double w) const;
    // m(offset + position i, offset + position j) += value i x value j x w. False, changing
    // nothing, when not valid, offset < 0 or m too small; an empty valid view answers true.
    bool QuadraticOuterProductPartIncr(ReVero_820::AkSymMatrix& m, int offset, double w) const;
    // m(row, offset + position i) += value i x w. False, changing nothing, when not valid, row
    // outside m, offset < 0 or m too small; an empty valid view answers true.
    bool IncrementRowPart(ReVero_820::AkSymMatrix& m, int row, int offset, double w) const;
    // Nominal multinomial probabilities of J categories (the last the reference) with the
    // coefficients of category j in beta[j x blockSize ..]: eta_j = the inner product with
    // block j, probs_j = exp(eta_j) / (1 + sum exp(eta_k)), computed with shifts that keep every
    // exponent within range; logLastProb = ln probs[J-1]. probs is lengthened to J when shorter.
    // False when not valid, J <= 0, blockSize <= 0 or below last position + 1, or beta shorter
    // than blockSize x (J-1); an empty valid view computes nothing and answers true.
    bool ComputeProbabilities(const std::vector<double>& beta, int nCategories, int blockSize,
                              std::vector<double>& probs, double& logLastProb) const;

    void Display() const;

private:
    int fNElements;
    const std::vector<int>* fpPositions;
    const std::vector<double>* fpValues;
    bool fbValid;
};

} // namespace GZLM_NAMESPACE_800

#endif
