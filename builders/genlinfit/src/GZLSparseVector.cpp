/*
 * Wraps a sparse vector, given as ascending positions with their values, and adds its products to
 * dense vectors and packed symmetric matrices without visiting the zeros. The constructor checks
 * the positions once, and the arithmetic methods rely on that result instead of testing each
 * index. ComputeProbabilities builds on InnerProductWithPart to turn blocks of coefficients into
 * category probabilities.
 */
#include "genlinfit/GZLSparseVector.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkSymMatrix;

namespace {

// exp is evaluated only for arguments of at least this: below it the result is a denormal or 0.
constexpr double kMinExpArg = -708.0;

// Index of cell (i, j) in a lower triangle stored row by row, valid for j <= i only. Cell (3, 1)
// is at 3 * 4 / 2 + 1 = 7. The casts come before the product so that a large i does not overflow
// int.
std::size_t Packed(int i, int j) {
    return static_cast<std::size_t>(i) * (static_cast<std::size_t>(i) + 1) / 2 + static_cast<std::size_t>(j);
}

} // namespace

// Keeps pointers to the caller's vectors, not copies. Both must outlive this object, and changing
// them later would bypass the checks made here.
GZLSparseVector::GZLSparseVector(const std::vector<int>& positions, const std::vector<double>& values)
    : fNElements(static_cast<int>(positions.size())), fpPositions(&positions), fpValues(&values), fbValid(true) {
    if (positions.size() != values.size()) {
        fbValid = false;
        return;
    }
    if (!positions.empty() && positions[0] < 0)
        fbValid = false;
    // With a first position that is not negative, strict ascent rules out negative and duplicate
    // positions, and it makes the last one the largest. Positions {0, 3, 3} are invalid.
    for (std::size_t i = 1; i < positions.size() && fbValid; ++i) {
        if (positions[i] <= positions[i - 1])
            fbValid = false;
    }
}

int GZLSparseVector::GetMinVecSize() const {
    // Positions {0, 3, 7} need a dense vector of 8 elements. An empty or invalid vector needs 0.
    return fbValid && fNElements > 0 ? (*fpPositions)[fNElements - 1] + 1 : 0;
}

int GZLSparseVector::GetIndex(int i) const {
    return i >= 0 && i < fNElements ? (*fpPositions)[i] : -1;
}

double GZLSparseVector::GetValue(int i) const {
    return i >= 0 && i < fNElements && i < static_cast<int>(fpValues->size()) ? (*fpValues)[i] : AkMV::Missing();
}

// Positions {1, 3} with values {2, 5} give {0, 2, 0, 5} and a return value of 4. Trailing zeros
// beyond the last position are not known here and so not produced.
int GZLSparseVector::ConvertToRegularVector(std::vector<double>& out) const {
    out.clear();
    if (!fbValid || fNElements == 0)
        return 0;
    out.assign(GetMinVecSize(), 0.0);
    for (int i = 0; i < fNElements; ++i)
        out[(*fpPositions)[i]] = (*fpValues)[i];
    return static_cast<int>(out.size());
}

bool GZLSparseVector::IncrementPart(std::vector<double>& v, int offset, double x) const {
    if (!fbValid || offset < 0)
        return false;
    if (fNElements == 0)
        return true;
    // The sum is formed in long long because offset plus size could exceed int. As the test
    // precedes the loop, a refusal leaves v unchanged.
    if (static_cast<long long>(v.size()) < static_cast<long long>(offset) + GetMinVecSize())
        return false;
    for (int i = 0; i < fNElements; ++i)
        v[offset + (*fpPositions)[i]] += (*fpValues)[i] * x;
    return true;
}

// A part that does not fit gives 0.0, which looks like a true zero product, so callers have to
// check the size themselves, as ComputeProbabilities does.
double GZLSparseVector::InnerProductWithPart(const std::vector<double>& v, int offset) const {
    if (!fbValid || fNElements == 0 || offset < 0 ||
        static_cast<long long>(v.size()) < static_cast<long long>(offset) + GetMinVecSize())
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < fNElements; ++i)
        sum += (*fpValues)[i] * v[offset + (*fpPositions)[i]];
    return sum;
}

void GZLSparseVector::QuadraticOuterProduct(AkSymMatrix& m) const {
    if (!fbValid || fNElements == 0)
        return;
    if (m.GetNRows() < GetMinVecSize())
        m.SetNRows(GetMinVecSize(), true);
    else
        m.Clear();
    std::vector<double>& data = m.AsVector();
    // Since positions ascend, j <= i means the column never exceeds the row, which Packed
    // requires. Only cells at pairs of listed positions are assigned.
    for (int i = 0; i < fNElements; ++i) {
        const int pi = (*fpPositions)[i];
        for (int j = 0; j <= i; ++j)
            data[Packed(pi, (*fpPositions)[j])] = (*fpValues)[j] * (*fpValues)[i];
    }
}

// Adds w times the outer product to what m holds. Positions {0, 2}, values {2, 3} and w = 0.5 add
// 2 to (0, 0), 3 to (2, 0) and 4.5 to (2, 2).
void GZLSparseVector::QuadraticOuterProductIncr(AkSymMatrix& m, double w) const {
    if (!fbValid || fNElements == 0)
        return;
    if (m.GetNRows() < GetMinVecSize())
        m.SetNRows(GetMinVecSize(), true);
    std::vector<double>& data = m.AsVector();
    for (int i = 0; i < fNElements; ++i) {
        const int pi = (*fpPositions)[i];
        for (int j = 0; j <= i; ++j)
            data[Packed(pi, (*fpPositions)[j])] += (*fpValues)[j] * (*fpValues)[i] * w;
    }
}

bool GZLSparseVector::QuadraticOuterProductPartIncr(AkSymMatrix& m, int offset, double w) const {
    if (!fbValid || offset < 0)
        return false;
    if (fNElements == 0)
        return true;
    // Unlike the two methods above, this one refuses a matrix that is too small instead of
    // enlarging it, because the block at offset is part of a larger layout.
    if (static_cast<long long>(m.GetNRows()) < static_cast<long long>(offset) + GetMinVecSize())
        return false;
    std::vector<double>& data = m.AsVector();
    for (int i = 0; i < fNElements; ++i) {
        const int pi = offset + (*fpPositions)[i];
        for (int j = 0; j <= i; ++j)
            data[Packed(pi, offset + (*fpPositions)[j])] += (*fpValues)[j] * (*fpValues)[i] * w;
    }
    return true;
}

bool GZLSparseVector::IncrementRowPart(AkSymMatrix& m, int row, int offset, double w) const {
    if (!fbValid || row < 0 || row >= m.GetNRows() || offset < 0)
        return false;
    if (fNElements == 0)
        return true;
    if (static_cast<long long>(m.GetNRows()) < static_cast<long long>(offset) + GetMinVecSize())
        return false;
    std::vector<double>& data = m.AsVector();
    for (int i = 0; i < fNElements; ++i) {
        const int col = offset + (*fpPositions)[i];
        // Only the lower triangle is stored, so a cell right of the diagonal is reached through
        // its mirror image. With row 2, offset 1 and position 3, the column is 4 and the cell used
        // is (4, 2), at index 12.
        const std::size_t at = col <= row ? Packed(row, col) : Packed(col, row);
        data[at] += (*fpValues)[i] * w;
    }
    return true;
}

// The coefficients lie in nCategories - 1 consecutive blocks, and the last category is the
// reference without a block. With 4 categories and blocks of 3, beta needs 9 elements and category
// 2 starts at element 6.
bool GZLSparseVector::ComputeProbabilities(const std::vector<double>& beta, int nCategories, int blockSize,
                                           std::vector<double>& probs, double& logLastProb) const {
    const int nCat = nCategories;
    if (!fbValid || nCat <= 0 || blockSize <= 0 || blockSize < GetMinVecSize() ||
        static_cast<long long>(beta.size()) < static_cast<long long>(blockSize) * (nCat - 1))
        return false;
    if (fNElements == 0)
        return true;
    // The vector grows but never shrinks, so a longer one keeps old entries behind the first nCat.
    if (static_cast<int>(probs.size()) < nCat)
        probs.resize(nCat);
    // The linear predictors are kept in probs until the probabilities replace them.
    double lo = 0.0, hi = 0.0;
    for (int j = 0; j + 1 < nCat; ++j) {
        const double eta = InnerProductWithPart(beta, j * blockSize);
        probs[j] = eta;
        lo = std::min(lo, eta);
        hi = std::max(hi, eta);
    }
    if (nCat > 1 && lo < hi) {
        // Log-sum-exp relative to the largest linear predictor hi: f = sum exp(eta - hi) over the
        // categories (the reference has eta 0), each term skipped when its exponent is below the
        // range of exp, so that nothing overflows whatever the size of eta. The probabilities
        // are exp(eta - hi - ln f), formed from the small differences eta - hi rather than from
        // hi itself, which keeps them accurate to a few ulps even for eta near +-1000.
        double f = -hi >= kMinExpArg ? std::exp(-hi) : 0.0;
        for (int j = 0; j + 1 < nCat; ++j) {
            if (probs[j] - hi >= kMinExpArg)
                f += std::exp(probs[j] - hi);
        }
        // The category with the largest predictor adds exp(0) = 1, so f is at least 1 and the
        // logarithm is finite. For predictors ln 3 and 0, f is 4/3 and the probabilities come out
        // as 0.75 and 0.25.
        const double logF = std::log(f);
        for (int j = 0; j + 1 < nCat; ++j) {
            const double x = (probs[j] - hi) - logF;
            probs[j] = x >= kMinExpArg ? std::exp(x) : 0.0;
        }
        const double h = -hi - logF;
        probs[nCat - 1] = h >= kMinExpArg ? std::exp(h) : 0.0;
        // The logarithm is taken from h, not from the stored probability. With hi = 1000 that
        // probability is 0, while h is still about -1000.
        logLastProb = h;
        return true;
    }
    // A single category has no coefficients, so the reference takes the whole probability.
    if (nCat == 1) {
        probs[0] = 1.0;
        logLastProb = 0.0;
        return true;
    }
    // Every linear predictor is 0: all categories are equally likely.
    for (int j = 0; j < nCat; ++j)
        probs[j] = 1.0 / nCat;
    // Four categories give 0.25 each and a logarithm of about -1.386.
    logLastProb = -std::log(static_cast<double>(nCat));
    return true;
}

// Prints the caller's vectors as they are now, through the stored pointers, and does so for an
// invalid vector too.
void GZLSparseVector::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLSparseVector display start");
    DisplayI("Number of sparse vector elements", fNElements);
    DisplayIV("Vector of indices", *fpPositions);
    DisplayDV("Vector of values", *fpValues, false);
    DisplayText(1L, "GZLSparseVector display end");
}

} // namespace GZLM_NAMESPACE_800
