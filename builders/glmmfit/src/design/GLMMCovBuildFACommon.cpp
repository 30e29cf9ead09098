/*
 * Serves the factor-analytic builders for blocks of a single row, where the matrix is one number
 * and fits into one vector entry. The three functions share one check and write only after it has
 * passed.
 */
#include "GLMMCovBuildFACommon.h"

#include "GLMMCovBuildCommon.h"

namespace GLMMCovar_800 {
namespace CovBuildFA {

using namespace CovBuildCommon;

namespace {

// A block of one row has two thetas in both structures.
constexpr int kOrderOneParams = 2;

// Larger orders are refused because a block with loadings has off-diagonal elements, which a plain
// diagonal cannot hold.
bool OrderOneFits(int dim, const std::vector<double>& thetas, int offset, const std::vector<double>& diag,
                  int start) {
    return dim == 1 && RunFits(kOrderOneParams, thetas, offset) && SpanFits(diag, start, 1);
}

} // namespace

bool OrderOneBlock(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag, int start) {
    if (!OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    const double lambda = thetas[static_cast<std::size_t>(offset)];
    // Thetas (3, 2) give 3 * 3 + 2 = 11; the first derivatives at the same point are 6 and 1.
    diag[static_cast<std::size_t>(start)] = lambda * lambda + thetas[static_cast<std::size_t>(offset + 1)];
    return true;
}

bool OrderOneFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,
                        int start) {
    if ((k != 0 && k != 1) || !OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    diag[static_cast<std::size_t>(start)] = k == 0 ? 2.0 * thetas[static_cast<std::size_t>(offset)] : 1.0;
    return true;
}

bool OrderOneSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                         std::vector<double>& diag, int start) {
    if (k != 0 || l != 0 || !OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    diag[static_cast<std::size_t>(start)] = 2.0;
    return true;
}

} // namespace CovBuildFA
} // namespace GLMMCovar_800
