#ifndef GLMMFIT_GLMMELIMINATEDBLOCKS_H
#define GLMMFIT_GLMMELIMINATEDBLOCKS_H

#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

/// The random parameters' layout of the eliminated equations (GLMMEliminatedMME): the span of
/// the eliminated effect in blocks of k, the position of every other random parameter among the
/// rest, and the eliminated blocks over those positions (block c: its columns
/// col[blockStart[c] .. blockStart[c + 1]) and its k rows over them at val[k * blockStart[c]],
/// row-major).
struct GLMMEliminatedLayout {
    int q = 0;
    int elimFirst = 0;
    int elimCount = 0;
    int block = 1;
    int qRest = 0;
    std::vector<int> restOfZ;     // q entries, -1 in the eliminated span
    std::vector<int> blockStart;  // elimCount / block + 1
    std::vector<int> col;         // rest positions below qRest
    std::vector<double> val;
    // The callers' order of the random parameters when it is not the equations' own: the
    // equations' position of each parameter in the callers' order (q entries; empty: the same
    // order). Several super-subjects held in one set of equations list their parameters super-subject
    // by super-subject, where the equations hold each group's copies together.
    std::vector<int> positionOf;
};

/// C^-1 = (Z'R^-1Z + G^-1)^-1 of the eliminated equations, held by its factors and answering
/// entries and products without the dense q x q matrix: with D the eliminated span's block
/// diagonal, M = D^-1 N (N its rows over the other random parameters) and S their Schur complement,
///   C^-1 = [D^-1 + M S^-1 M', -M S^-1; -S^-1 M', S^-1].
/// It stands where the post-estimation pass leaves the first part of C22 (every super-subject's
/// block, in the callers' order of the layout's positionOf): GetNRows, GetElem, GetDiagonal,
/// GetRow, ComputeSV and ComputeVSV answer for C^-1; the block operations of the base, which find
/// no blocks, refuse.
class GLMMEliminatedRandomInverse : public ReVero_820::AkSymBlockDiagMatrix {
public:
    /// layout's blocks hold N; dFactors the lower Cholesky factors of D's k x k blocks;
    /// schurInverse S^-1 (qRest square, row-major).
    GLMMEliminatedRandomInverse(GLMMEliminatedLayout layout, const std::vector<double>& dFactors,
                                std::vector<double> schurInverse);

    /// A parameter the equations hold through a combination of their positions: sum_c
    /// coefficients[c] x[first + c] over count positions (a random effect of a group of lower
    /// rank r: its row of the group's factor L over its copy's r columns of Z_g L).
    struct Combination {
        int first = 0;
        int count = 0;
        std::vector<double> coefficients;
    };

    /// Answers in the callers' order positionOf (the equations' position of each random
    /// parameter, each position at most once; -1 for a parameter the equations do not hold,
    /// whose variance is 0 and whose rows and columns are 0; -2 - c for combinations[c], which
    /// are read only where placed so) from now on. False for a list that places a position twice
    /// or outside the equations, or leaves one out.
    bool SetCallerOrder(std::vector<int> positionOf, std::vector<Combination> combinations = {});

    int GetNRows() const override {
        return fLayout.positionOf.empty() ? fLayout.q : static_cast<int>(fLayout.positionOf.size());
    }
    double GetElem(int i, int j) const override;
    void GetDiagonal(std::vector<double>& d) const override;
    bool GetRow(int i, std::vector<double>& row) const override;
    bool ComputeSV(const std::vector<double>& v, std::vector<double>& out) const override;
    bool ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const override;
    double ComputeVSV(const std::vector<double>& v) const override;

private:
    // (M S^-1)_i . e_r: row i of the eliminated span against rest position r.
    double CrossEntry(int i, int r) const;
    // Entry (i, j) and C^-1 v in the equations' order.
    double ElemInEquations(int i, int j) const;
    bool SolveInEquations(const std::vector<double>& v, std::vector<double>& out) const;

    // Caller i's positions and coefficients: one position of coefficient 1, none (-1), or a
    // combination's; the count of them.
    int CallerPositions(int i, const int*& positions, const double*& coefficients) const;

    GLMMEliminatedLayout fLayout;  // val holds M = D^-1 N
    std::vector<Combination> fvCombinations;
    std::vector<int> fvCombinationPositions;  // each combination's positions, first .. first + count
    std::vector<int> fvCombinationStart;
    std::vector<double> fvDInverse;  // D_c^-1, k x k per block
    std::vector<double> fvSchurInverse;
    // Work vectors of the products, so that a product per record allocates nothing once they
    // have their sizes; one thread at a time.
    mutable std::vector<double> fvWork;
    mutable std::vector<double> fvWorkRest;
    mutable std::vector<double> fvWorkResult;
    mutable std::vector<double> fvWorkProduct;
    mutable std::vector<double> fvWorkOrdered;
    mutable std::vector<double> fvWorkSolved;
};

/// Z'R^-1Z of the records times a scale, held as the eliminated equations hold it: the eliminated
/// span's diagonal blocks, its rows over the other random parameters and their dense block. It stands
/// for the residual variance's Satterthwaite matrix Z'(R^-1 Rdot R^-1)Z of one super-subject:
/// GetNRows, GetElem, GetDiagonal and ComputeVSV answer; the packed operations of the base, which
/// holds no entries, refuse.
class GLMMEliminatedCrossProducts : public ReVero_820::AkSymMatrix {
public:
    /// layout's blocks hold N; blocks the span's k x k diagonal blocks (both triangles);
    /// restBlock the other parameters' block (qRest square, row-major, both triangles); every
    /// entry times scale.
    GLMMEliminatedCrossProducts(GLMMEliminatedLayout layout, std::vector<double> blocks,
                                std::vector<double> restBlock, double scale);

    int GetNRows() const override { return fLayout.q; }
    double GetElem(int i, int j) const override;
    void GetDiagonal(std::vector<double>& d) const override;
    double ComputeVSV(const std::vector<double>& v) const override;
    /// v'Av for v given at the positions `positions` of the equations' order (v[i] at
    /// positions[i], 0 elsewhere; an entry at position -1 is left out).
    double ComputeVSVAt(const std::vector<int>& positions, const std::vector<double>& v) const;

private:
    GLMMEliminatedLayout fLayout;
    std::vector<double> fvBlocks;
    std::vector<double> fvRestBlock;
    double fScale;
    mutable std::vector<double> fvWork;  // of ComputeVSV; one thread at a time
    mutable std::vector<double> fvSpread;  // of ComputeVSVAt, all 0 between calls
};

/// One super-subject's block of Z'R^-1Z times a scale, where the eliminated equations hold several
/// super-subjects: the block of its random parameters (positions, in the equations' order, of its
/// q parameters) in the matrix of all of them, which it shares with the other super-subjects'
/// blocks (a position -1: a parameter the equations do not hold, its entries 0). GetNRows, GetElem,
/// GetDiagonal and ComputeVSV answer, as for GLMMEliminatedCrossProducts.
class GLMMEliminatedCrossProductsBlock : public ReVero_820::AkSymMatrix {
public:
    /// The cross products of columns the equations do not hold (a group of lower rank's own
    /// columns) with the equations' random columns and with each other, times scale: one row of
    /// `width` per column, its random columns from `randomFirst` on in the equations' order
    /// (X before them, nu after), and a square of them.
    struct OutsideColumns {
        int width = 0;
        int randomFirst = 0;
        std::vector<double> cross;
        std::vector<double> outside;
        double scale = 1.0;
    };

    /// A position -2 - z is column z of outside.
    GLMMEliminatedCrossProductsBlock(std::shared_ptr<const GLMMEliminatedCrossProducts> whole,
                                     std::vector<int> positions,
                                     std::shared_ptr<const OutsideColumns> outside = nullptr);

    int GetNRows() const override { return static_cast<int>(fvPositions.size()); }
    double GetElem(int i, int j) const override;
    void GetDiagonal(std::vector<double>& d) const override;
    double ComputeVSV(const std::vector<double>& v) const override;

private:
    std::shared_ptr<const GLMMEliminatedCrossProducts> fpWhole;
    std::vector<int> fvPositions;
    std::shared_ptr<const OutsideColumns> fpOutside;
};

} // namespace AkGLMM_800

#endif // GLMMFIT_GLMMELIMINATEDBLOCKS_H
