#ifndef GLMMFIT_GLMMELIMINATEDMME_H
#define GLMMFIT_GLMMELIMINATEDMME_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace AkGLMM_800 {

class GLMMEliminatedCrossProducts;
class GLMMEliminatedRandomInverse;
struct GLMMEliminatedLayout;

/// The mixed-model equations of a linear mixed model, held by their structure rather than as one
/// dense matrix over every random parameter:
///
///   T = [X Z]'R^-1[X Z] + diag(0, G^-1),
///
/// with the random parameters of one span E eliminated first: a random effect whose subjects
/// each own a block of k parameters (a random intercept, k = 1, or an intercept with slopes),
/// so that each record has its nonzeros of E in one subject's block and T's block of E is block
/// diagonal. T's rows of E are the k x k blocks D_c and, per block, k sparse rows N_c over the
/// other columns (the rest: the other random parameters, X and nu); the rest's own block is
/// dense. Eliminating D leaves the Schur complement S = B - N'D^-1N of the order of the rest, so
/// that nothing of the order of all random parameters together is ever dense: with two crossed
/// random effects, S has the order of the smaller effect's parameters plus p.
///
/// G is block diagonal: its covariance parameters fall into groups, each a span of Z in copies of
/// one block (a random effect's subjects, each with its block of parameters; a variance over a
/// span is a group of blocks of one), the same block for every copy; E is one group.
///
/// Column layout of the rows given to AddRow, as the design expands them: X in [0, p), Z in
/// [p, p + q), nu at p + q. One pass: StartPass, AddRow for every record, then Factor at G;
/// Factor(..., false) leaves the log-likelihood pieces (log |G^-1 + Z'R^-1Z| and the Schur
/// complement onto [X nu]: X'V^-1X, X'V^-1 nu and nu'V^-1 nu), Factor(..., true) also the
/// solution of the equations, from which ComputeDerivativeParts forms the derivatives in G's
/// covariance parameters. Once the capacities have grown, a pass allocates nothing per record.
class GLMMEliminatedMME {
public:
    /// One covariance parameter of G: its group's span [first, first + count) of Z and the
    /// derivative of the group's block by it (b x b, row-major; empty for a variance over the span,
    /// a group of blocks of one).
    struct Parameter {
        int first = 0;
        int count = 0;
        std::vector<double> pattern;
    };

    /// The derivative pieces of the objective in G's covariance parameters j, l (in the order
    /// given to Configure), with H = Z'PZ for the restricted likelihood (Z'V^-1Z otherwise),
    /// u = Z'Py and G_j = dG / dtheta_j.
    struct DerivativeParts {
        std::vector<double> trace;  // tr(H G_j)
        std::vector<double> quad;   // u'G_j u
        std::vector<double> info;   // tr(H G_j H G_l), row-major
        std::vector<double> forms;  // u'G_j H G_l u, row-major
        double yPy = 0.0;           // nu'R^-1 nu - rhs' T^-1 rhs
    };

    /// p fixed and q random columns; G's covariance parameters; E the span [elimFirst,
    /// elimFirst + elimCount) in blocks of k. Parameters of one span form a group (their patterns
    /// of one size); the groups' spans are disjoint, E's among them. False for a layout that
    /// does not fit.
    bool Configure(int p, int q, const std::vector<Parameter>& parameters, int elimFirst, int elimCount, int k);
    /// The groups (0 is E's): their count, each one's first column of Z and block size, and the
    /// group of a parameter.
    int GetNGroups() const { return static_cast<int>(fvGroupFirst.size()); }
    int GetGroupFirst(int g) const { return fvGroupFirst[static_cast<std::size_t>(g)]; }
    int GetGroupBlock(int g) const { return fvGroupBlock[static_cast<std::size_t>(g)]; }
    int GetGroupCount(int g) const { return fvGroupCount[static_cast<std::size_t>(g)]; }
    int GetGroupOf(int parameter) const { return fvGroupOf[static_cast<std::size_t>(parameter)]; }
    /// E's columns in another basis, for a block Sigma of lower rank (the thetas' block as G's
    /// tolerant factor L leaves it, V holding Z_c L L' Z_c'): each subject's columns Z_c M in place
    /// of Z_c, M (k x k row-major, lower triangular with a nonzero diagonal) holding L's nonzero
    /// columns and, at a column of L set to 0, that unit vector, which outside marks (k entries).
    /// The columns not outside enter the equations with identity blocks (E's block given to
    /// Factor is then the identity); those outside are at 0 and leave them, their cross
    /// products kept for the derivative parts, which are H = Z'PZ's in E's own columns as
    /// before. block is the thetas' block Sigma (k x k), which the predictions of E's random
    /// effects, G Z'V^-1 w, take as G's (RandomPrediction, RandomTimesFixedColumn); the cross
    /// products (MakeCrossProducts, FixedCrossProducts) are of E's own columns, while
    /// MakeRandomInverse holds E's columns in the basis (a random effect of E reads as its row
    /// of L over its subject's columns there). Given before a pass's rows and kept until given
    /// again (empty: E's own columns). False for a basis of another size or not lower triangular
    /// with a nonzero diagonal.
    bool SetEliminatedBasis(const std::vector<double>& basis, const std::vector<char>& outside,
                            const std::vector<double>& block);
    bool HasEliminatedBasis() const { return fbBasis; }
    /// Empties the sums of a pass, keeping their room.
    void StartPass();
    /// Adds weight times the row's outer product. False when the row's entries in E fall in two
    /// blocks or an index lies outside the layout.
    bool AddRow(int count, const int* indices, const double* values, double weight);
    /// Eliminates D and factors S at G (blocks: each group's block, b x b row-major, positive
    /// definite) with the fixed columns whose keepFixed entry is nonzero (all p when keepFixed is
    /// empty): the random part of S alone (withFixed false) or with the kept fixed columns
    /// (true). False when a pivot is not positive (S not positive definite to working precision).
    bool Factor(const std::vector<std::vector<double>>& blocks, const std::vector<char>& keepFixed, bool withFixed);

    /// log |G^-1 + Z'R^-1Z| and log |G| (after Factor).
    double LogDetRandom() const { return fLogDetRandom; }
    double LogDetG() const { return fLogDetG; }
    /// After Factor(..., false): the (kept p + 1) square Schur complement onto [X nu], row-major.
    const std::vector<double>& FixedSchur() const { return fFixedSchur; }
    /// What FixedSchur's entries lack of the exact sums of their rounded terms (the same layout):
    /// near-collinear fixed columns have Schur complements whose differences lie below a
    /// rounding of the entries.
    const std::vector<double>& FixedSchurRounding() const { return fFixedSchurRounding; }
    /// After Factor(..., true); the second-order parts (info, forms) only with withSecond. With
    /// restricted, H = Z'PZ (the restricted likelihood's, from T^-1); otherwise Z'V^-1Z (from the
    /// random part's (Z'R^-1Z + G^-1)^-1). The forms and u are of T^-1 and the solution either
    /// way. The parts of the last call are answered again while the factor stands.
    bool ComputeDerivativeParts(DerivativeParts& parts, bool withSecond, bool restricted);
    /// After Factor(..., false): the random parameters' solution (q) of the equations with the
    /// fixed parameters held at fixed (p, the dropped ones not read): (Z'R^-1Z + G^-1)^-1
    /// Z'R^-1 (nu - X fixed), which is G Z'V^-1 (nu - X fixed).
    bool RandomPrediction(const std::vector<double>& fixed, std::vector<double>& out) const;
    /// After Factor(..., false): G Z'V^-1 x for the fixed column x (kept), in the layout of
    /// RandomPrediction.
    bool RandomTimesFixedColumn(int column, std::vector<double>& out) const;
    /// After Factor(..., false): (Z'R^-1Z + G^-1)^-1 held by its factors.
    std::unique_ptr<GLMMEliminatedRandomInverse> MakeRandomInverse();
    /// Z'R^-1Z of the pass's records (G^-1 not added) times scale, held by its parts.
    std::unique_ptr<GLMMEliminatedCrossProducts> MakeCrossProducts(double scale) const;
    /// Z'R^-1X (q x p) and X'R^-1X of the pass's records, times scale.
    bool FixedCrossProducts(double scale, ReVero_820::AkRectMatrix& zx, ReVero_820::AkSymMatrix& xx) const;

    int GetNRows() const { return fNRows; }
    /// The largest order of a dense matrix the last pass formed.
    int GetLargestDenseOrder() const { return fLargestDenseOrder; }
    /// Whether the last second-order parts were summed over pairs of eliminated blocks rather
    /// than through the products with their cross products.
    bool WereSecondOrderSumsByPairs() const { return fbSecondOrderByPairs; }
    /// The most bytes the products E K_j of the second-order sums may hold (one matrix of the
    /// order of the rest for each of E's parameters); beyond them the sums go by pairs of
    /// eliminated blocks, which hold nothing of that size, whatever the counts make cheaper.
    static constexpr double kDefaultMaxProductBytes = 96.0e6;
    /// How many times the dense part's leading columns have been factored (work counted by
    /// tests: a derivative pass after the log-likelihood pass at the same sums and G carries
    /// that pass's factor on instead).
    long GetLeadingFactorings() const { return fLeadingFactorings; }
    void SetMaxProductBytes(double bytes) { fMaxProductBytes = bytes; }

private:
    struct Entry {
        int row;
        int col;
        double value;
    };
    // Lays each block's rows of the entries out densely over the block's columns (ascending),
    // the entries of one row and column summed in the order they came.
    void CompressEliminatedRows();
    // The random parameters' layout with the eliminated blocks over the other random parameters
    // (in E's own columns with original, where E is held in a basis).
    GLMMEliminatedLayout RandomLayout(bool original) const;
    // G Z'V^-1 w for w = X weights[0 .. p) + nu weights[p], after Factor(..., false).
    bool RandomSolution(const std::vector<double>& weights, std::vector<double>& out) const;
    // M^-T v in place (k entries, work k more): a block's values in the basis back in E's own
    // columns.
    void FromBasis(double* v, double* work) const;
    // Keeps what the factor was formed from, so that a call on the same sums reuses it.
    void KeepFactored(const std::vector<std::vector<double>>& blocks, const std::vector<char>& keepFixed);
    // Whether every fixed column kept in keep is kept in within (empty: all).
    bool KeptWithin(const std::vector<char>& keep, const std::vector<char>& within) const;
    // The standing factor of the random part (Factor(..., false)) carried on over the fixed
    // columns kept in keepFixed, a subset of its own; false (the factor then spoilt) when a
    // pivot is not positive.
    bool ExtendFactorOverFixed(const std::vector<char>& keepFixed);
    // The solution of the equations from a factor with the fixed columns.
    void SolveFactored();
    // A fingerprint of the pass's sums (the eliminated rows' entries in their order, D's part, the
    // rest block and its roundings), formed once after the pass's last row.
    std::uint64_t SumsFingerprint();
    // The Cholesky factor of S's first `factored` columns in place, every row of S: the trailing
    // block becomes the Schur complement onto the rest; log L_jj^2 of the random positions added
    // to logDet. False when a pivot is not positive.
    bool FactorLeadingColumns(int factored, double& logDet);
    // The inverse of L L' over the first n positions of the factor, row-major n x n.
    void InvertLeading(int n, std::vector<double>& inverse);
    // v (k entries) times D_c^-1 in place.
    void SolveBlock(int c, double* v) const;
    // The random part of T^-1 x for x given on all random parameters (q), into out (same),
    // through the factor.
    void ApplyInverse(const std::vector<double>& xRandom, std::vector<double>& outRandom);
    // W_c = D_c^-1 N_c of every block over its columns whose kept position is below n: block
    // c's positions fvWPos[fvWStart[c] ..] and its k rows over them at fvW[k * fvWStart[c]].
    void ScaleBlockRows(int n);
    // The second-order sums over E for the inverse over the first n positions (fvInverse), one
    // per pair of E's parameters (alpha_j = Sigma^-1 Sigma_j Sigma^-1): tr(E K_j E K_l) with
    // K_j = sum_c W_c' alpha_j W_c into quartic, and the entries of E K_j E within the rest's
    // blocks into diagonal (nE x n x the widest rest block: row p's entries from its block's
    // first position); by pairs of eliminated blocks or by the products E K_j, whichever costs
    // less.
    void SecondOrderEliminatedSums(int n, const std::vector<std::vector<double>>& alpha, double pairWork,
                                   std::vector<double>& quartic, std::vector<double>& diagonal);

    // In E's basis: the outside rows' parts of the derivative pieces (D^-1 over a block's
    // columns, the scaled rows W_c, the solution and the inverse applied), from the block's
    // records' sums in the basis (k x k, outside rows too) and its rows with the outside ones.
    void CompleteOutsideInverse(int c, double* dInv) const;
    void CompleteOutsideRow(int c, int a, double* v) const;
    // Block c's records' cross products of outside row t with the columns in the equations,
    // times v there (k entries).
    double InsideProducts(int c, int t, const double* v) const;
    // v over block c's columns in E's basis made ready for its solve: the columns in the
    // equations less D_c's products with x's outside entries, the outside ones 0.
    void ShiftOutside(int c, const double* x, double* v) const;
    // The basis and its outside columns as the factor's key (empty without a basis).
    std::vector<double> BasisKey() const;

    // E's basis (SetEliminatedBasis): M, M^-1 and M^-T, the columns outside; the compressed rows
    // of E with the outside rows (fvVal holds them at 0).
    bool fbBasis = false;
    std::vector<double> fvBasis;
    std::vector<double> fvBasisInverse;
    std::vector<double> fvBasisInverseTransposed;
    std::vector<double> fvBasisBlock;
    std::vector<char> fvOutside;
    std::vector<double> fvValWithOutside;
    std::vector<double> fvFactoredBasis;
    std::vector<double> fvRowBasisWork;

    int fP = 0;
    int fQ = 0;
    int fElimFirst = 0;
    int fElimCount = 0;
    int fBlock = 1;
    int fNBlocks = 0;
    std::vector<Parameter> fvParameters;
    // The groups (0 E's): first column of Z, span, block size; the group of each parameter; the
    // rest position's block: its first position and size (-1 and 0 off the random rest).
    std::vector<int> fvGroupFirst;
    std::vector<int> fvGroupCount;
    std::vector<int> fvGroupBlock;
    std::vector<int> fvGroupOf;
    std::vector<int> fvBlockFirstOfRest;
    std::vector<int> fvBlockSizeOfRest;
    int fWidestRestBlock = 1;
    // Rest position of each Z column (-1 in the eliminated span); X column c at qRest + c, nu at
    // qRest + p.
    std::vector<int> fvRestOfZ;
    int fQRest = 0;
    int fNRest = 0;  // qRest + p + 1
    // The pass's sums: D's part from the records (k x k per block, both triangles), the
    // eliminated rows' entries, the rest block (lower triangle of nRest x nRest, row-major).
    std::vector<double> fvElimBlocks;
    std::vector<Entry> fvEntries;
    std::vector<double> fvRestBlock;
    // The rounding error of each sum of the rest block's rows of X and nu (from qRest on, over
    // every column), carried beside it (compensated summation) into the factored equations.
    std::vector<double> fvRestRounding;
    // Entry (a, b) (b <= a) of the rest block with its rounding error added.
    double RestSum(int a, int b) const;
    std::vector<int> fvRowRest;
    std::vector<double> fvRowValue;
    std::vector<int> fvRowElim;
    std::vector<double> fvRowElimValue;
    int fNRows = 0;
    // Compressed eliminated blocks: block c's columns fvCol[fvBlockStart[c] .. fvBlockStart[c+1])
    // (rest positions, ascending), its k rows over them at fvVal[k * fvBlockStart[c] ...],
    // row-major; whether they are those of the pass's entries.
    std::vector<int> fvBlockStart;
    std::vector<int> fvCol;
    std::vector<double> fvVal;
    bool fbCompressed = false;
    // Work of the compression: each block's first entry in block order, the entries' positions in
    // block order (only where the records do not come grouped by block), each rest column's slot
    // in the block at hand (-1 off it).
    std::vector<int> fvCount;
    std::vector<int> fvEntryAt;
    std::vector<int> fvEntryOrder;
    std::vector<int> fvColumnSlot;
    // The pass's sums' fingerprint, when formed since the last row.
    std::uint64_t fSumsFingerprint = 0;
    bool fbFingerprinted = false;
    // The factored system: kept positions of the rest, its order s (without nu), the lower
    // Cholesky factors of D_c + Sigma^-1 (k x k per block), Sigma^-1, the lower Cholesky factor
    // of S (s + 1 with nu last, row-major m x m).
    std::vector<int> fvKeptOfRest;
    int fNKeptFixed = 0;
    int fOrder = 0;
    std::vector<double> fvD;
    std::vector<double> fvSigmaInverse;
    std::vector<std::vector<double>> fvGroupInverse;  // each group's block inverse
    std::vector<double> fvS;
    std::vector<double> fvSRounding;  // the rounding errors of S's rows from qRest on while it is formed
    std::vector<double> fvTrailing;   // S's trailing block before the elimination
    // The inverse of the factor's leading fInverseOrder positions, row-major (-1: none formed on
    // the standing factor).
    std::vector<double> fvInverse;
    int fInverseOrder = -1;
    std::vector<double> fvInverseFactorT;
    std::vector<double> fvWork;
    std::vector<double> fvWork2;
    std::vector<double> fvBlockWork;
    // Every block's W_c and its kept positions.
    std::vector<int> fvWStart;
    std::vector<double> fvW;
    std::vector<int> fvWPos;
    // Products of the second-order sums.
    std::vector<double> fvCrossOfRows;  // one row of K_j while it is summed
    std::vector<int> fvRowBlockStart;    // each rest position's blocks (block, slot) in fvRowBlock
    std::vector<int> fvRowBlock;
    std::vector<int> fvColumnMark;
    std::vector<int> fvCrossRowStart;
    std::vector<int> fvCrossCol;
    std::vector<double> fvCrossVal;
    std::vector<double> fvProducts;
    std::vector<double> fvScaledRowsTimesInverse;
    std::vector<double> fFixedSchur;
    std::vector<double> fFixedSchurRounding;
    std::vector<double> fvRandomSolution;
    std::vector<double> fvRestSolution;
    double fLogDetRandom = 0.0;
    double fLogDetG = 0.0;
    bool fbWithFixed = false;
    // What the standing factor was formed from, and the derivative parts computed on it.
    // The sums are told by their counts and fingerprint, not kept: a copy of the entries would
    // double the pass's largest part.
    bool fbFactored = false;
    std::vector<std::vector<double>> fvFactoredBlocks;
    std::vector<char> fvFactoredKeep;
    int fFactoredRows = 0;
    std::size_t fFactoredEntries = 0;
    std::uint64_t fFactoredFingerprint = 0;
    bool fbPartsKept = false;
    bool fbPartsWithSecond = false;
    bool fbPartsRestricted = true;
    DerivativeParts fKeptParts;
    int fLargestDenseOrder = 0;
    bool fbSecondOrderByPairs = false;
    double fMaxProductBytes = kDefaultMaxProductBytes;
    long fLeadingFactorings = 0;
    // Work areas of the factor: S's diagonal before the elimination, the transposed panel of a
    // block's rows below it.
    std::vector<double> fvPivotReference;
    std::vector<double> fvPanel;
};

} // namespace AkGLMM_800

#endif // GLMMFIT_GLMMELIMINATEDMME_H
