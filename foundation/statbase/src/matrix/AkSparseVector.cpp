/*
 * Stores a sparse vector as parallel arrays of ascending indices and their values, and combines it
 * with dense or other sparse vectors. The constructor tests the index order once and records the
 * outcome in a flag. GetMinVecSize turns the last index into the dense length needed, and the
 * dense operations compare against it once before running raw pointer loops. ComputeProbabilities
 * builds on this by taking each category's linear predictor from InnerProductWithPart.
 */
#include "statbase/matrix/AkSparseVector.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ReVero_820 {

using AkCommon_820::AkMV;

AkSparseVector::AkSparseVector(const std::vector<int>& indices, const std::vector<double>& values)
    : fiN(static_cast<int>(indices.size())), fvIndices(indices), fvValues(values), fbValid(false) {
    // Both arrays are already copied at this point, so a refusal only leaves fbValid false. With
    // strictly ascending order, testing the first index for a negative value covers all of them.
    if (fiN <= 0 || values.size() != indices.size() || indices[0] < 0)
        return;
    for (int k = 1; k < fiN; ++k) {
        if (indices[static_cast<std::size_t>(k)] <= indices[static_cast<std::size_t>(k - 1)])
            return;
    }
    fbValid = true;
}

// The smallest of the three lengths bounds every loop over pairs, so arrays of unequal length are
// never read past the shorter one.
int AkSparseVector::Count() const {
    std::size_t n = static_cast<std::size_t>(fiN > 0 ? fiN : 0);
    n = std::min(n, fvIndices.size());
    n = std::min(n, fvValues.size());
    return static_cast<int>(n);
}

// Relies on ascending order: the last index is the largest. Indices {2, 5, 9} need a dense vector
// of 10 elements; an empty vector needs 0.
int AkSparseVector::GetMinVecSize() const {
    if (fiN <= 0 || fvIndices.size() < static_cast<std::size_t>(fiN))
        return 0;
    return fvIndices[static_cast<std::size_t>(fiN - 1)] + 1;
}

int AkSparseVector::GetIndex(int k) const {
    if (k < 0 || k >= fiN || static_cast<std::size_t>(k) >= fvIndices.size())
        return -1;
    return fvIndices[static_cast<std::size_t>(k)];
}

double AkSparseVector::GetValue(int k) const {
    if (k < 0 || k >= fiN || static_cast<std::size_t>(k) >= fvValues.size())
        return AkMV::Missing();
    return fvValues[static_cast<std::size_t>(k)];
}

// The output grows when too short but never shrinks, and any tail beyond the last index is zeroed
// as well. The return value is the final length of out.
int AkSparseVector::ConvertToRegularVector(std::vector<double>& out) const {
    const int len = GetMinVecSize();
    if (len > 0 && out.size() < static_cast<std::size_t>(len))
        out.resize(static_cast<std::size_t>(len));
    std::fill(out.begin(), out.end(), 0.0);
    const int n = Count();
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    double* o = out.data();
    for (int k = 0; k < n; ++k)
        o[idx[k]] = val[k];
    return static_cast<int>(out.size());
}

bool AkSparseVector::IncrementPart(std::vector<double>& out, int offset, double a) const {
    // The sum is taken in 64 bits because offset plus the needed length could overflow an int.
    if (offset < 0 || static_cast<int64_t>(out.size()) < static_cast<int64_t>(offset) + GetMinVecSize())
        return false;
    const int n = Count();
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    double* o = out.data() + offset;
    for (int k = 0; k < n; ++k)
        o[idx[k]] += a * val[k];
    return true;
}

double AkSparseVector::InnerProductWithPart(const std::vector<double>& v, int offset) const {
    if (offset < 0 || static_cast<int64_t>(v.size()) < static_cast<int64_t>(offset) + GetMinVecSize())
        return AkMV::Missing();
    const int n = Count();
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    const double* pv = v.data() + offset;
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += val[k] * pv[idx[k]];
    return sum;
}

// Merges two ascending index lists, advancing whichever side has the smaller index, so the cost is
// at most n1 + n2 steps. Unsorted input would skip matches.
double AkSparseVector::InnerProduct(const int* idx1, const double* val1, int n1, const int* idx2,
                                    const double* val2, int n2) {
    if (!idx1 || !val1 || !idx2 || !val2 || n1 < 0 || n2 < 0)
        return AkMV::Missing();
    double sum = 0.0;
    int a = 0, b = 0;
    while (a < n1 && b < n2) {
        if (idx1[a] == idx2[b]) {
            sum += val1[a] * val2[b];
            ++a;
            ++b;
        } else if (idx1[a] < idx2[b]) {
            ++a;
        } else {
            ++b;
        }
    }
    return sum;
}

namespace {

// exp(y) for y at or above the smallest exponent the system takes, else 0.
inline double GuardedExp(double y) {
    return y >= AkPower::gMachineMinExp ? std::exp(y) : 0.0;
}

} // namespace

// The probabilities are a softmax of (eta_0, ..., eta_{K-2}, 0), computed relative to the
// largest of those values so that no exponential overflows and they always sum to 1.
bool AkSparseVector::ComputeProbabilities(const std::vector<double>& b, int k, int p,
                                          std::vector<double>& probs, double& logRef) const {
    // Coefficients lie in k - 1 consecutive runs of p values, one run per non-reference category,
    // so category c starts at c * p. The reference category has no run.
    if (k < 1 || p < 1 || p < GetMinVecSize() ||
        static_cast<int64_t>(b.size()) < static_cast<int64_t>(k - 1) * p)
        return false;
    const int cats = k - 1;
    // First pass: the largest predictor (the reference's 0 included); a NaN refuses the
    // call before anything is written.
    double top = 0.0;
    int nInf = 0;
    for (int c = 0; c < cats; ++c) {
        const double eta = InnerProductWithPart(b, c * p);
        if (std::isnan(eta))
            return false;
        if (eta > top)
            top = eta;
        if (eta == std::numeric_limits<double>::infinity())
            ++nInf;
    }
    if (probs.size() < static_cast<std::size_t>(k))
        probs.resize(static_cast<std::size_t>(k));
    double* pr = probs.data();
    // Subtracting an infinite top from an infinite predictor would give NaN, so this case is
    // settled without exponentials.
    if (nInf > 0) {
        // The limit: the categories with an infinite predictor share the whole probability.
        for (int c = 0; c < cats; ++c)
            pr[c] = InnerProductWithPart(b, c * p) == std::numeric_limits<double>::infinity() ? 1.0 / nInf : 0.0;
        pr[cats] = 0.0;
        logRef = -std::numeric_limits<double>::infinity();
        return true;
    }
    // With one predictor of ln 2, top is 0.693, eRef is 0.5 and the other term is 1. The sum 1.5
    // gives probabilities 2/3 and 1/3, and logRef is -0.693 - 0.405 = -1.099, the log of 1/3.
    const double eRef = GuardedExp(-top);
    double sum = eRef;
    for (int c = 0; c < cats; ++c) {
        const double e = GuardedExp(InnerProductWithPart(b, c * p) - top);
        pr[c] = e;
        sum += e;
    }
    for (int c = 0; c < cats; ++c)
        pr[c] /= sum;
    pr[cats] = eRef / sum;
    // Taken from the logs rather than from probs, so it stays finite even when the reference
    // probability has underflowed to 0.
    logRef = -top - std::log(sum);
    return true;
}

void AkSparseVector::Display() const {
    AkDisplay_820::DisplayText(1, "AkSparseVector display start");
    AkDisplay_820::DisplayI("Number of sparse vector elements", fiN);
    AkDisplay_820::DisplayIV("Vector of indices", fvIndices);
    AkDisplay_820::DisplayDA("Vector of values", fvValues.data(), static_cast<int>(fvValues.size()), false);
    AkDisplay_820::DisplayB("Validity indicator", fbValid);
    AkDisplay_820::DisplayText(1, "AkSparseVector display end");
}

} // namespace ReVero_820
