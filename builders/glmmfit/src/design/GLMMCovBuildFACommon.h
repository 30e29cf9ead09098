#ifndef GLMMFIT_SRC_GLMMCOVBUILDFACOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDFACOMMON_H

// Pieces shared by the factor-analytic builders (FA1, FAH1): the block lambda lambda' plus a
// diagonal of offsets, its loading derivatives, the order-1 vector forms (both structures hold
// lambda_0 at position 0 and row 0's offset at position 1).

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace GLMMCovar_800 {
namespace CovBuildFA {

// The diagonal offsets: general parameters bounded below by 0.
inline constexpr CovBuildCommon::ThetaKind kOffsetKind{GLMMConst_800::PARAM_GENERAL, 0, 0.0,
                                                       std::numeric_limits<double>::max()};

// out becomes lambda lambda' + diag(offset): loading(i) and offset(i) give row i's values. The
// storage is reused when out already has dim rows; every entry is written.
template <class Loading, class Offset>
bool FillBlock(int dim, Loading loading, Offset offset, ReVero_820::AkSymMatrix& out) {
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    std::vector<double>& packed = out.AsVector();
    std::size_t pos = 0;
    for (int i = 0; i < dim; ++i) {
        const double li = loading(i);
        for (int j = 0; j < i; ++j)
            packed[pos++] = li * loading(j);
        packed[pos++] = li * li + offset(i);
    }
    return true;
}

// Derivative by the loading of row f into out, which holds the zero matrix of order dim:
// 2 lambda_f at (f, f) and lambda_j at (f, j) for every other row j.
template <class Loading>
void SetLoadingDeriv(int dim, int f, Loading loading, ReVero_820::AkSymMatrix& out) {
    for (int j = 0; j < dim; ++j)
        out.SetElem(f, j, j == f ? 2.0 * loading(f) : loading(j));
}

// Second derivative by the loadings of rows a and b into the zero matrix out: 2 at (a, a) when
// a = b, else 1 at (a, b).
inline void SetLoadingSecondDeriv(int a, int b, ReVero_820::AkSymMatrix& out) { out.SetElem(a, b, a == b ? 2.0 : 1.0); }

// Vector forms of a block of one row, thetas (lambda_0, offset_0) at offset: the block
// lambda_0^2 + offset_0; the first derivative 2 lambda_0 (k = 0) or 1 (k = 1); the second
// derivative 2 (k = l = 0 only). False, diag untouched, for any other call.
bool OrderOneBlock(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag, int start);
bool OrderOneFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,
                        int start);
bool OrderOneSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                         std::vector<double>& diag, int start);

} // namespace CovBuildFA
} // namespace GLMMCovar_800

#endif
