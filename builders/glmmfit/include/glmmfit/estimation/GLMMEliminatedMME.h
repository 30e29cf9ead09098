#ifndef GLMMFIT_GLMMELIMINATEDMME_H
#define GLMMFIT_GLMMELIMINATEDMME_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace AkGLMM_800 {

class GLMMEliminatedCrossProducts;
class GLMMEliminatedRandomInverse;
struct GLMMEliminatedLayout;

/// The mixed-model equations of a linear mixed model whose G is diagonal, held by their
/// structure rather than as one dense matrix over every random parameter:
///
///   T = [X Z]'R^-1[X Z] + diag(0, G^-1),
///
/// with the random parameters of one span E (a random effect whose block of T is diagonal: each
/// record has at most one nonzero in it, as a random intercept of a factor or a slope on one)
/// eliminated first. T's rows of E are the diagonal D and a sparse row n_i per parameter over the
/// other columns (the rest: the other random parameters, X and nu); the rest's own block is
/// dense. Eliminating D leaves the Schur complement S = B - N'D^-1N of the order of the rest, so
/// that nothing of the order of all random parameters together is ever dense: with two crossed
/// random intercepts, S has the order of the smaller effect's levels plus p.
///
/// Column layout of the rows given to AddRow, as the design expands them: X in [0, p), Z in
/// [p, p + q), nu at p + q. One pass: StartPass, AddRow for every record, then Factor at G's
/// diagonal; Factor(..., false) leaves the log-likelihood pieces (log |G^-1 + Z'R^-1Z| and the
/// Schur complement onto [X nu]: X'V^-1X, X'V^-1 nu and nu'V^-1 nu), Factor(..., true) also the
/// solution of the equations and T^-1's blocks that the derivatives in the covariance parameters
/// read (DerivativeParts). Once the capacities have grown, a pass allocates nothing per record.
class GLMMEliminatedMME {
public:
    /// The pieces of the derivatives of the restricted likelihood, per random span k (the spans
    /// given to Configure, in their order): E = T^-1, b the random part of the solution.
    struct DerivativeParts {
        std::vector<double> traceE;  // tr E_kk
        std::vector<double> frobE;   // ||E_kl||_F^2, K x K row-major
        std::vector<double> bEb;     // b_k' E_kl b_l, K x K row-major
        std::vector<double> bb;      // b_k' b_k
        std::vector<int> count;      // the span's parameters
        double yPy = 0.0;            // nu'R^-1 nu - rhs' T^-1 rhs
    };

    /// p fixed and q random columns; spans (first, count) of Z, one per covariance parameter of
    /// G, disjoint; eliminated is the span whose block of T is diagonal. False for a layout
    /// that does not fit.
    bool Configure(int p, int q, const std::vector<int>& spanFirst, const std::vector<int>& spanCount,
                   int eliminated);
    /// Empties the sums of a pass, keeping their room.
    void StartPass();
    /// Adds weight times the row's outer product. False when the row has two nonzero entries in
    /// the eliminated span or an index outside the layout.
    bool AddRow(int count, const int* indices, const double* values, double weight);
    /// Eliminates D and factors S at G's diagonal (q entries, each positive) with the fixed
    /// columns whose keepFixed entry is nonzero (all p when keepFixed is empty): the random part
    /// of S alone (withFixed false) or with the kept fixed columns (true). False when a pivot is
    /// not positive (S not positive definite to working precision).
    bool Factor(const std::vector<double>& gDiagonal, const std::vector<char>& keepFixed, bool withFixed);

    /// log |G^-1 + Z'R^-1Z| (after Factor).
    double LogDetRandom() const { return fLogDetRandom; }
    /// After Factor(..., false): the (kept p + 1) square Schur complement onto [X nu], row-major.
    const std::vector<double>& FixedSchur() const { return fFixedSchur; }
    /// What FixedSchur's entries lack of the exact sums of their rounded terms (the same layout):
    /// near-collinear fixed columns have Schur complements whose differences lie below a
    /// rounding of the entries.
    const std::vector<double>& FixedSchurRounding() const { return fFixedSchurRounding; }
    /// After Factor(..., true); the second-order parts (frobE, bEb) only with withSecond. The
    /// parts of the last call are answered again while the factor stands.
    bool ComputeDerivativeParts(DerivativeParts& parts, bool withSecond);
    /// After Factor(..., false): the random parameters' solution (q) of the equations with the
    /// fixed parameters held at fixed (p, the dropped ones not read): (Z'R^-1Z + G^-1)^-1
    /// Z'R^-1 (nu - X fixed), which is G Z'V^-1 (nu - X fixed).
    bool RandomPrediction(const std::vector<double>& fixed, std::vector<double>& out) const;
    /// After Factor(..., false): (Z'R^-1Z + G^-1)^-1 held by its factors.
    std::unique_ptr<GLMMEliminatedRandomInverse> MakeRandomInverse();
    /// Z'R^-1Z of the pass's records (G^-1 not added) times scale, held by its parts.
    std::unique_ptr<GLMMEliminatedCrossProducts> MakeCrossProducts(double scale) const;
    /// Z'R^-1X (q x p) and X'R^-1X of the pass's records, times scale.
    bool FixedCrossProducts(double scale, ReVero_820::AkRectMatrix& zx, ReVero_820::AkSymMatrix& xx) const;

    int GetNRows() const { return fNRows; }
    /// The largest order of a dense matrix the last pass formed.
    int GetLargestDenseOrder() const { return fLargestDenseOrder; }

private:
    struct Entry {
        int row;
        int col;
        double value;
    };
    // Sorts the entries of the eliminated rows by row and column and merges repeats.
    void CompressEliminatedRows();
    // The random parameters' layout with the eliminated rows over the other random parameters.
    GLMMEliminatedLayout RandomLayout() const;
    // Keeps what the factor was formed from, so that a call on the same sums reuses it.
    void KeepFactored(const std::vector<double>& gDiagonal, const std::vector<char>& keepFixed);
    bool SameEntries() const;
    // The inverse of L L' over the first n positions of the factor, row-major n x n.
    void InvertLeading(int n, std::vector<double>& inverse);
    // E x for x given on all random parameters (q) and fixed kept columns, into out (same).
    void ApplyInverse(const std::vector<double>& xRandom, std::vector<double>& outRandom);

    int fP = 0;
    int fQ = 0;
    int fElimFirst = 0;
    int fElimCount = 0;
    std::vector<int> fvSpanFirst;
    std::vector<int> fvSpanCount;
    int fEliminatedSpan = -1;
    // Rest position of each Z column (-1 in the eliminated span); X column c at qRest + c, nu at
    // qRest + p.
    std::vector<int> fvRestOfZ;
    int fQRest = 0;
    int fNRest = 0;  // qRest + p + 1
    // The pass's sums: D's part from the records, the eliminated rows' entries, the rest block
    // (lower triangle of nRest x nRest, row-major).
    std::vector<double> fvElimDiag;
    std::vector<Entry> fvEntries;
    std::vector<double> fvRestBlock;
    // The rounding error of each sum of the rest block, carried beside it (compensated
    // summation) into the factored equations.
    std::vector<double> fvRestRounding;
    // Entry (a, b) (b <= a) of the rest block with its rounding error added.
    double RestSum(int a, int b) const;
    std::vector<int> fvRowRest;
    std::vector<double> fvRowValue;
    int fNRows = 0;
    // Compressed eliminated rows.
    std::vector<int> fvRowStart;
    std::vector<int> fvCol;
    std::vector<double> fvVal;
    std::vector<int> fvCount;
    // The factored system: kept positions of the rest, its order s (without nu), D + G^-1, the
    // lower Cholesky factor of S (s + 1 with nu last, row-major m x m).
    std::vector<int> fvKeptOfRest;
    int fNKeptFixed = 0;
    int fOrder = 0;
    std::vector<double> fvD;
    std::vector<double> fvS;
    std::vector<double> fvSRounding;  // the rounding errors of S's sums while it is formed
    std::vector<double> fvInverse;  // S^-1, s x s row-major (after Factor(..., true))
    std::vector<double> fvInverseFactorT;
    std::vector<double> fvWork;
    std::vector<double> fvScaledRowTimesInverse;  // w_i = S^-1 n_i / d_i of one eliminated parameter
    std::vector<double> fvColumnSquares;          // sum_i (w_i)_j^2
    std::vector<double> fvWork2;
    std::vector<double> fFixedSchur;
    std::vector<double> fFixedSchurRounding;
    std::vector<double> fvRandomSolution;
    std::vector<double> fvRestSolution;
    double fLogDetRandom = 0.0;
    bool fbWithFixed = false;
    // What the standing factor was formed from, and the derivative parts computed on it.
    bool fbFactored = false;
    std::vector<double> fvFactoredG;
    std::vector<char> fvFactoredKeep;
    std::vector<double> fvFactoredElimDiag;
    std::vector<double> fvFactoredRestBlock;
    std::vector<Entry> fvFactoredEntries;
    bool fbPartsKept = false;
    bool fbPartsWithSecond = false;
    DerivativeParts fKeptParts;
    int fLargestDenseOrder = 0;
};

} // namespace AkGLMM_800

#endif // GLMMFIT_GLMMELIMINATEDMME_H
