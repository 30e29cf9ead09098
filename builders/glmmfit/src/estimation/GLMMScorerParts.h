#ifndef GLMMFIT_SRC_GLMMSCORERPARTS_H
#define GLMMFIT_SRC_GLMMSCORERPARTS_H

// Pieces every record scorer of the library shares (general, nominal and ordinal targets): the
// two-sided t percentile, the record's super-subject, the hand-over of the residual-parameter
// blocks to the Satterthwaite calculator and the fixed row minus u = C21L'z on which the
// variance (x - u)'C11(x - u) + z'C22F z of a row is taken without forming C21 or C22.

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace AkGLMM_800 {
namespace scorerparts {

// The two-sided t quantile IdfT(c / 2 + 1/2, df) of the confidence level c; missing when df is
// missing or not positive.
inline double TPercentile(double confidenceLevel, double df) {
    using AkCommon_820::AkMV;
    if (AkMV::IsMissing(df) || !(df > 0.0))
        return AkMV::Missing();
    return ReVero_820::AkDistFun::IdfT(confidenceLevel / 2.0 + 0.5, df);
}

// A code value as an int: false for a missing or non-finite value or one beyond int.
inline bool IntegerPart(double v, int& out) {
    using AkCommon_820::AkMV;
    if (AkMV::IsMissing(v) || !std::isfinite(v) || v < static_cast<double>(std::numeric_limits<int>::min()) ||
        v > static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(v);
    return true;
}

// The super-subject of the record `values`: -1 without factor tables or when a code of one of
// `vars` is not an integer; 0 without super-subject variables. `codes` (sized as `vars`) is a
// work area.
inline int SuperSubjectOf(const double* values, const GLMMCovar_800::GLMMDesignMatrix* design,
                          const std::vector<int>& vars, std::vector<int>& codes) {
    if (values == nullptr || design == nullptr || design->GetFactorTables() == nullptr)
        return -1;
    if (vars.empty())
        return 0;
    for (std::size_t k = 0; k < vars.size(); ++k)
        if (!IntegerPart(values[vars[k]], codes[k]))
            return -1;
    return design->GetFactorTables()->GetSSIndex(codes);
}

// Gives the calculator the blocks a row with random effects needs: G^-1, the two parts of the
// inverse, the G derivatives and the residual-parameter derivative blocks. The calculator reads
// the latter as plain pointers, so the lists `wzx` and `wzz` must live as long as it uses them.
// False (and nothing given) when a block is missing.
inline bool HandOverSatterthwaiteBlocks(ReVero_820::AkSatterthwaite* satterthwaite, const GLMMAccumStats* accumStats,
                                        const std::vector<double>& gamma, const ReVero_820::AkRectMatrix* c21LeftPart,
                                        const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart,
                                        std::vector<std::vector<ReVero_820::AkRectMatrix*>>& wzx,
                                        std::vector<std::vector<ReVero_820::AkSymMatrix*>>& wzz) {
    if (satterthwaite == nullptr || accumStats == nullptr || accumStats->GetGInverse() == nullptr ||
        c21LeftPart == nullptr || c22FirstPart == nullptr)
        return false;
    wzx.clear();
    for (const auto& perSubject : accumStats->GetWZXDeriv4RParams()) {
        wzx.emplace_back();
        for (const auto& m : perSubject) wzx.back().push_back(m.get());
    }
    wzz.clear();
    for (const auto& perSubject : accumStats->GetWZZDeriv4RParams()) {
        wzz.emplace_back();
        for (const auto& m : perSubject) wzz.back().push_back(m.get());
    }
    satterthwaite->SetAdditionalInfo(gamma, *accumStats->GetGInverse(), *c21LeftPart, *c22FirstPart,
                                     accumStats->GetNZDerivGBlk(), wzx, wzz);
    return true;
}

// d -= C21L'z over the non-zero entries of the sparse random row, each index shifted by
// `shift` (the random block of a category); `d` is dense over the p fixed parameters. With
// C21 = -C21L C11 and C22 = C22F + C21L C11 C21L', x'C11x + 2 z'C21x + z'C22z of the rows x and
// z is (x - u)'C11(x - u) + z'C22F z for u = C21L'z. False when an entry's row lies outside
// C21L; the other entries are still subtracted.
inline bool SubtractC21LTransposeZ(double* d, int p, const ReVero_820::AkRectMatrix& c21LeftPart,
                                   const std::vector<int>& zIndices, const std::vector<double>& zValues,
                                   int shift) {
    const int r = c21LeftPart.GetNRows();
    bool ok = true;
    for (std::size_t a = 0; a < zIndices.size(); ++a) {
        const double z = zValues[a];
        if (z == 0.0)
            continue;
        const int row = zIndices[a] + shift;
        if (zIndices[a] < 0 || row >= r) {
            ok = false;
            continue;
        }
        const double* c21l = c21LeftPart.GetRowPtr(row);
        for (int k = 0; k < p; ++k) d[k] -= z * c21l[k];
    }
    return ok;
}

// cd = C11 d over the p fixed parameters, row by row.
inline void MultiplyC11(const ReVero_820::AkSymMatrix& c11, const double* d, double* cd, int p) {
    for (int k = 0; k < p; ++k) {
        double s = 0.0;
        for (int l = 0; l < p; ++l) s += c11.GetElem(k, l) * d[l];
        cd[k] = s;
    }
}

// q plus z_a'C22F z_b of two sparse random rows given by one index and value list, the
// indices of the first shifted by shiftA and those of the second by shiftB, added term by term
// onto q; zero entries are passed over.
inline double AddZC22FZ(double q, const ReVero_820::AkSymBlockDiagMatrix& c22FirstPart,
                        const std::vector<int>& zIndices, const std::vector<double>& zValues, int shiftA,
                        int shiftB) {
    for (std::size_t a = 0; a < zIndices.size(); ++a) {
        if (zValues[a] == 0.0)
            continue;
        const int ra = zIndices[a] + shiftA;
        for (std::size_t b = 0; b < zIndices.size(); ++b) {
            if (zValues[b] == 0.0)
                continue;
            q += zValues[a] * zValues[b] * c22FirstPart.GetElem(ra, zIndices[b] + shiftB);
        }
    }
    return q;
}

} // namespace scorerparts
} // namespace AkGLMM_800

#endif
