#ifndef GENLINFIT_SRC_GEESUBJECTWORK_H
#define GENLINFIT_SRC_GEESUBJECTWORK_H

// The per-subject work shared by the GEE statistics passes: the derivative matrix D (P rows, one
// column per response of the subject), the standard deviations A and residuals e of the
// responses, the within-subject positions, the working covariance V = phi A R A and its
// generalized inverse, and M = w D V^-1. Every buffer is a member sized per subject and reused,
// so a pass allocates only while its subjects grow to the largest one.

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// A subject's working correlation is made positive definite with this relative tolerance
// before use.
constexpr double kGEEPositiveDefiniteTolerance = 1e-12;

// The ordinal working correlation of a subject joins each record's exact within-record block
// with between-record blocks estimated for all subjects alike, and the ridge repair makes the
// subject's copy positive definite. Where that repair refuses the copy (an element that is not
// finite, or a ridge that does not settle) the subject's blocks may stay indefinite; such a
// subject's between-record blocks are scaled by the largest factor in [0, 1] for which
// (1 - share) W + factor B stays positive definite (W the within-record, B the between-record
// blocks), so that every combination of its responses keeps at least this share of the variance
// its records' own blocks give it and its weight stays within 1 / share times its weight under
// independence. A factor of 0 drops the between-record blocks altogether.
constexpr double kGEEOrdinalOwnVarianceShare = 0.5;
// Halvings of the search for that factor: the factor is found to within 2^-40.
constexpr int kGEEOrdinalFactorHalvings = 40;

// The negative binomial k of the GEE passes and the working correlation: set on the variance
// function and, with the negative binomial link, on the link. False, nothing set, for another
// distribution or when either function is missing.
inline bool SetNegativeBinomialParam(const GZLSettings& settings, IGZLVarianceFunc* variance,
                                     ReVero_820::IAkLinkFunc* link, double k) {
    if (settings.GetDistType() != AkConst::DIST_NEGATIVE_BINOMIAL || variance == nullptr || link == nullptr)
        return false;
    variance->SetParam(k);
    if (settings.GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL)
        link->SetParam(k);
    return true;
}

// What one scalar record gave: its mean, variance and response (for the scale sum).
struct GEERecordValues {
    double mu = 0.0;
    double variance = 0.0;
    double y = 0.0;
};

class GEESubjectWork {
public:
    /// p parameters; the link and the variance function are borrowed (the variance may be null
    /// for the multinomial); k1 = the number of categories less one (ordinal multinomial only).
    GEESubjectWork(const GZLSettings& settings, int p, const ReVero_820::IAkLinkFunc* link,
                   const IGZLVarianceFunc* variance, int k1);

    /// D becomes P-by-n zeros, A and e n zeros.
    void StartSubject(int n);
    /// Column c of D, A[c] and e[c] from one scalar record: false, the column left at 0, when the
    /// mean cannot be formed, the variance is missing or negative, or the link derivative is
    /// missing or 0.
    bool EvaluateRecord(const GZLDesignMatrixRow& row, const std::vector<double>& beta, int c, GEERecordValues& out);
    /// The within-subject positions of the group's records: their indices, or 0 .. n-1 when the
    /// first record has none (-1).
    void LoadPositions(const GEEDesignMatrixRowGroup& group);
    /// V(i, j) = R(idx_i, idx_j) A_i A_j phi; false when A does not have one entry per record or
    /// a position lies outside R.
    bool ComputeAR(const ReVero_820::AkSymMatrix& r, double phi);

    /// Responses K-1 per record: D becomes P-by-(K-1)n zeros, A and e (K-1)n zeros; the factor
    /// of the between-record blocks becomes 1.
    void StartOrdinalSubject(int n);
    /// The K-1 responses of record c (category indicators of categories 0 .. K-2): A, e, the
    /// columns of D, and the diagonal block of rStar at the record's position overwritten with
    /// the exact correlation of the indicators. A category whose probability is 0 or 1 has
    /// A = 0 and no correlation with the others (1 stays on the diagonal).
    void EvaluateOrdinalRecord(const GZLDesignMatrixRow& row, const std::vector<double>& beta, int c,
                               ReVero_820::AkSymMatrix& rStar, int position);
    /// After LoadPositions: makes the subject's copy rStar of the working correlation (its
    /// within-record blocks written by EvaluateOrdinalRecord) fit for use. The whole copy is
    /// made positive definite by the ridge repair; when the subject's own blocks of it are still
    /// not positive definite after that, LimitBetweenRecords scales its between-record blocks.
    /// True when the ridge repair or the scaling changed the subject's matrix.
    bool RepairOrdinalSubject(ReVero_820::AkSymMatrix& rStar);
    /// After LoadPositions: the factor of the subject's between-record blocks of rStar, 1 when
    /// (1 - share) W + B is positive definite, else the largest factor in [0, 1) found by
    /// halving for which (1 - share) W + factor B is (0 when none is). True when the factor is
    /// below 1 and some between-record element is not 0, that is when the subject's matrix was
    /// changed.
    bool LimitBetweenRecords(const ReVero_820::AkSymMatrix& rStar);
    /// V((K-1)s + j, (K-1)t + k) = rStar((K-1)idx_s + j, (K-1)idx_t + k) A A phi, times the
    /// factor of LimitBetweenRecords for records s != t; false when A has the wrong length or a
    /// position lies outside rStar.
    bool ComputeARMultinomial(const ReVero_820::AkSymMatrix& rStar, double phi);

    /// V^-1 by the pivot-tolerant generalized inverse (pivots against the diagonal, raised to
    /// the singularity tolerance times its largest element from order 2 on), small off-diagonal
    /// elements cleaned; then M = w D V^-1. False when no pivot was accepted or a product fails.
    bool ComputeDerivativeV(double w);

    const ReVero_820::AkRectMatrix& GetD() const { return fD; }
    const ReVero_820::AkRectMatrix& GetM() const { return fM; }
    const std::vector<double>& GetResiduals() const { return fvResiduals; }

private:
    // Whether every position is non-negative and its block lies inside rStar.
    bool PositionsFit(const ReVero_820::AkSymMatrix& rStar) const;
    // Whether own W + factor B of the subject's blocks of rStar passes the pivot test of the
    // ridge repair.
    bool SubjectBlocksAccepted(const ReVero_820::AkSymMatrix& rStar, double own, double factor);

    const GZLSettings& fSettings;
    int fP;
    int fK1;
    const ReVero_820::IAkLinkFunc* fpLink;
    const IGZLVarianceFunc* fpVariance;
    bool fbSingleBinomial;
    double fTolerance;
    ReVero_820::AkRectMatrix fD;
    ReVero_820::AkSymMatrix fV;
    ReVero_820::AkRectMatrix fM;
    std::vector<double> fvA;
    std::vector<double> fvResiduals;
    std::vector<int> fvPositions;
    std::vector<double> fvReference;
    ReVero_820::AkBitSet fKept;
    // Ordinal records: the non-zero slope values and, per category below the last, the
    // cumulative probability, the category probability, the density and 1 / A.
    std::vector<int> fvSparseIndex;
    std::vector<double> fvSparseValue;
    std::vector<double> fvCumProb;
    std::vector<double> fvProb;
    std::vector<double> fvDensity;
    std::vector<double> fvL;
    // The factor of the between-record blocks (LimitBetweenRecords), the trial matrix of the
    // subject's blocks and the trial's pivot references.
    double fBetweenFactor = 1.0;
    ReVero_820::AkSymMatrix fTrial;
    std::vector<double> fvTrialReference;
};

} // namespace GZLM_NAMESPACE_800

#endif
