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
    const AkRegSettings& fSettings;
    int fNPar;
    int fNCat;
    const std::vector<double>* fpEstimates;
    double fLogLikelihood;
    std::vector<double> fvScores;
    AkSymBlockMatrix fInformation;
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
};

} // namespace ReVero_820

#endif
