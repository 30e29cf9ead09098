#ifndef LSQCORE_AKACCUMSTATSLOGISTIC_H
#define LSQCORE_AKACCUMSTATSLOGISTIC_H

#include "lsqcore/IAkAccumStats.h"
#include "statbase/matrix/AkSymBlockMatrix.h"

#include <vector>

namespace ReVero_820 {

class AkRegSettings;

// The multinomial logit accumulator. nCat categories in local numbering, the reference last;
// nPar predictors per non-reference category; coefficients category-major (predictor j of local
// category k at k*nPar + j). The score vector and the information matrix (the negative Hessian,
// lower block triangle of nCat-1 blocks of order nPar) are summed row by row from sparse design
// rows. The estimates are read through the caller's vector at every row and never copied: the
// caller keeps it (and the settings) alive.
//
// A row adds c_b x x' to every block b = (i, j) of the information, with one coefficient per
// block. The predictors that most rows carry (counted over the previous pass, fixed at Reset)
// are kept in a compact packed matrix per block; their rows are buffered and applied a few at a
// time, each element taking the buffered rows' terms one after another in a register. The
// pairs of a compact and another predictor are kept as one run per other predictor and block,
// updated a run at a time; the pairs of two other predictors go straight to the blocks. Every element still
// receives its rows' terms in row order, as a plain row-by-row update adds them; the buffer is
// applied and the compact part copied into the blocks whenever the information is read.
class AkAccumStatsLogistic : public IAkAccumStats {
public:
    AkAccumStatsLogistic(const AkRegSettings& settings, int nPar, int nCat, const std::vector<double>& estimates);
    AkAccumStatsLogistic(const AkAccumStatsLogistic&) = delete;
    AkAccumStatsLogistic& operator=(const AkAccumStatsLogistic&) = delete;
    ~AkAccumStatsLogistic() override;

    bool IsValid() const { return fbValid; }

    void Reset(AkConst::AkHessianCompMethod method, bool separationCheck) override;
    bool CheckConstraints() override { return true; }
    int UpdateForRow(const std::vector<int>& indices, const std::vector<double>& values, int category,
                     double weight, bool logLikelihoodOnly) override;
    double GetLL() const override { return fLogLikelihood; }
    const std::vector<double>& GetScores() const override { return fvScores; }
    int GetHessian(AkSymMatrix& out) const override;
    void GetCounts(int& validRows, int& failedRows, double& accumulatedWeight) const override;
    void GetMinMaxProbabilities(double& minObserved, double& maxObserved, double& minAny) const override;
    double GetStepAdjustmentFactor() const override { return 1.0; }
    void Display(bool logLikelihoodOnly) const override;

private:
    // Rows of the compact predictors buffered before they are applied.
    static constexpr int kBufferRows = 32;
    // Rows counted before the first choice of compact predictors.
    static constexpr int kProbeRows = 256;

    // The block coefficients of a row with probabilities p and weight w, block (i, j) at
    // i(i+1)/2 + j.
    void BlockCoefficients(const double* p, double weight);
    // Chooses the compact predictors from the counts of the rows seen since the last call and
    // moves the sums of their pairs from the blocks into the compact matrices (nothing may be
    // buffered).
    void ChooseDensePredictors();
    // Adds the row's information terms (the block coefficients already computed).
    void AddInformation(const int* idx, const double* val, int n);
    // The pairs of the row's other predictors (row positions in fvRowSparsePos, ns of them)
    // with the compact predictors (the row's values x and terms y over them) and among
    // themselves.
    void AddMixedPairs(const int* idx, const double* val, int ns, const double* x, const double* y);
    // The same for a row with a term that is not finite: every pair one by one.
    void AddInformationPairwise(const int* idx, const double* val, int n);
    // Applies the buffered rows to the compact matrices.
    void ApplyBufferedRows() const;
    // Applies the buffer and copies the compact part and the pairs of compact and other
    // predictors into the blocks (they hold the whole sums of their elements).
    void StoreDensePart() const;
    // The position in fvMixed of the pair of compact predictor s and predictor j, block b.
    std::size_t MixedAt(int j, int b, int s) const {
        return (static_cast<std::size_t>(j) * static_cast<std::size_t>(fNBlocks) + static_cast<std::size_t>(b)) *
                   fvDense.size() +
               static_cast<std::size_t>(s);
    }

    const AkRegSettings& fSettings;
    int fNPar;
    int fNCat;
    const std::vector<double>* fpEstimates;
    double fLogLikelihood;
    std::vector<double> fvScores;
    // Mutable: reading the information first copies the compact part into it.
    mutable AkSymBlockMatrix fInformation;
    int fValidRows;
    int fFailedRows;
    double fAccumWeight;
    AkConst::AkHessianCompMethod fMethod;
    bool fbSeparationCheck;
    double fMinObservedProb;
    double fMaxObservedProb;
    double fMinProb;
    bool fbValid;
    // Scratch: the probabilities of the current row.
    std::vector<double> fvProbs;
    // Scratch: the linear predictors of the non-reference categories.
    std::vector<double> fvEta;
    // The blocks, block (i, j) at i(i+1)/2 + j, and the current row's coefficient of each.
    int fNBlocks;
    std::vector<double*> fvBlocks;
    std::vector<double> fvCoef;
    // Rows seen and, per predictor, the rows that carry it, since the last choice; whether a
    // choice was made.
    int fCountedRows;
    bool fbDenseChosen;
    std::vector<int> fvPredictorRows;
    // The compact predictors (ascending), each predictor's compact index (-1 when not compact),
    // and per block the packed lower triangle over them (block b at b * fDensePacked).
    std::vector<int> fvDense;
    std::vector<int> fvDenseLocal;
    std::size_t fDensePacked;
    // Mutable, as the buffer below: reading the information applies the buffered rows first.
    mutable std::vector<double> fvDenseInfo;
    // The buffered rows: row r's values over the compact predictors at r * (compact count)
    // (zero where the row has none), and its terms c_b x_s for block b at
    // (r * (block count) + b) * (compact count).
    mutable int fBufferedRows;
    std::vector<double> fvBufferX;
    std::vector<double> fvBufferY;
    // The pairs of a compact predictor s and another predictor j: element (s, j) of block b at
    // (j * (block count) + b) * (compact count) + s, in use when that fits the room reserved;
    // per predictor, the compact predictors before it.
    bool fbMixed;
    mutable std::vector<double> fvMixed;
    std::vector<int> fvDenseBelow;
    // Scratch of a row: the row positions of its other predictors, and c_b x_a of one of them.
    std::vector<int> fvRowSparsePos;
    std::vector<double> fvScaled;
};

} // namespace ReVero_820

#endif
