#ifndef GLMMFIT_GLMMACCUMSTATS_H
#define GLMMFIT_GLMMACCUMSTATS_H

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMEliminatedMME.h"
#include "glmmfit/settings/GLMMConst.h"
#include "minimizer/IAkOptAccumStats.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace GLMMConst_800 {

// Bound type of one covariance parameter, as its theta descriptor gives it.
enum ConstrType4CovParams : int {
    CONSTR_NONNEGATIVE = 0,        // theta >= 0
    CONSTR_CORRELATION = 1,        // -1 <= theta <= 1
    CONSTR_SUM_WITH_PREVIOUS = 2,  // theta + the preceding theta >= 0
    CONSTR_NONE = 3
};

} // namespace GLMMConst_800

namespace AkGLMM_800 {

class GLMMEliminatedMME;
class GLMMYWAdapter;

/// The accumulated statistics of the mixed-model fit: what the numeric optimizer sees of the
/// data. For the current covariance parameters (theta) one pass over the records, grouped by
/// super-subject, accumulates each super-subject's mixed-model equations in a matrix of order
/// 2q + p + 1 ([augmented random block | X | Z | nu]), sweeps its q leading pivots when the
/// super-subject closes and folds the X and nu part into the X'V^-1X totals. The log-likelihood
/// pass ends with the objective (minus twice the log pseudo-likelihood, or the restricted one),
/// the fixed effects and P = -(X'V^-1X)^-. A linear model (or a generalized single-response
/// model's linearization) whose covariance parameters are variances over random effects of one
/// super-subject, one of them of many levels, takes its passes on the equations with that effect
/// eliminated instead (EliminationApplies, GLMMEliminatedMME), which leave the same results
/// without the matrix of order 2q + p + 1.
///
/// A pass is UpdatePreparation(kind), UpdateRecord(record, kind) for every record in
/// super-subject order, and the finishing operation of its kind (FinishLLComputations for the
/// log-likelihood kinds). The optimizer's void slots UpdateForRow and FinishComputations forward
/// to those and drop the result; the data handler calls the result-returning forms.
///
/// A derivative pass (kinds 2 to 4) follows a log-likelihood pass at the same thetas and ends
/// with FinishComputeDeriv: the gradient and the Hessian of the objective in the thetas.
///
/// A beta-and-gamma pass (kind 5) forms the random-effect predictions of every super-subject,
/// placed by its rank in the factor tables, and beta again; the post-estimation pass (kind 6)
/// leaves (X'V^-1X)^-, the parts of C21 and C22, the robust covariance and the Pearson
/// statistic, and with Satterthwaite degrees of freedom the derivative matrices of the residual
/// parameters. The bound operations keep the optimizer's thetas admissible. Nominal and ordinal
/// targets take the log-likelihood and the derivative passes, each record a J x J residual block
/// scaled by the last theta.
///
/// Failures write the status member and answer false, 1 or -1; nothing is rolled back and the
/// next preparation resets the sums. Per record nothing is allocated once the first
/// super-subject has sized the work areas. One thread at a time.
class GLMMAccumStats : public ReVero_820::IAkOptAccumStats {
public:
    /// Kinds of pass, the argument of UpdatePreparation and UpdateRecord.
    enum UpdateRowTypes : int {
        UPDATE_LOGLIKELIHOOD = 0,
        UPDATE_LOGLIKELIHOOD_KEEP = 1,  // also keeps what a derivative pass at the same theta needs
        UPDATE_GRADIENT_HESSIAN = 2,
        UPDATE_GRADIENT = 3,
        UPDATE_HESSIAN = 4,
        UPDATE_BETA_GAMMA = 5,
        UPDATE_POST_ESTIMATION = 6
    };

    /// Results of UpdateRecord.
    static constexpr int kRowUsed = 0;
    static constexpr int kRowFailed = 1;          // the status holds the reason
    static constexpr int kRowInvalidForLink = 2;  // the adapter's 230110
    static constexpr int kRowInvalidForDist = 3;  // the adapter's 230118
    static constexpr int kRowNoRepeatedGroup = -1;

    /// Sizes everything from the design and the covariance manager; an allocation that fails
    /// or nTheta 0 leaves status 230023 (read GetStatus right after construction). Robust
    /// covariance without super-subjects adds the warnings 230103 and 230104 and falls back to
    /// the model-based one.
    GLMMAccumStats(int nTheta, std::vector<double>& theta, GLMMCovar_800::GLMMDesignMatrix& designMatrix,
                   GLMMCovar_800::GLMMCovarManager& covManager, GLMMConst_800::ThetaEstType thetaEstType,
                   double tolerance, const std::vector<int>& superSubjectVars,
                   const std::vector<int>& repeatedSubjectVars, int freqWeightVar, int regrWeightVar,
                   AkCommon_820::AkWarnings& warnings, bool transformX, bool transformY);
    GLMMAccumStats(const GLMMAccumStats&) = delete;
    GLMMAccumStats& operator=(const GLMMAccumStats&) = delete;
    ~GLMMAccumStats() override;

    // ---- IAkOptAccumStats, in slot order ----
    /// Stores the Hessian method (creating the Newton-Raphson part when needed) and clears the
    /// sums, keeping the matrix sizes; flag is not used.
    void Reset(AkConst::AkHessianCompMethod method, bool flag) override;
    /// True when every repeated group's R is positive definite (always with a fixed scale).
    bool CheckConstraints() override;
    /// UpdateRecord with the result dropped (the optimizer never calls it).
    void UpdateForRow(const double* record, int kind) override;
    /// FinishLLComputations with the result dropped (the optimizer never calls it).
    void FinishComputations() override;
    /// The objective, minus 2 ln(scaleJacobian) for REPL; the missing value before the first
    /// log-likelihood pass.
    double GetLL() const override;
    const std::vector<double>& GetGradient() const override { return fvGradient; }
    void GetHessian(ReVero_820::AkSymMatrix& out) const override;
    /// Classifies every theta for the direction: 1 on its lower bound (or its sum with the
    /// preceding theta on 0) and the direction points out, 2 on the upper bound of a correlation
    /// and pointing out, 3 free, 0 a theta of no known kind. False (303) unless types and
    /// direction have nTheta entries.
    bool CheckSingleParamBoundType(std::vector<AkConst::AkSingleParamBoundType>& types,
                                   const std::vector<double>& direction) override;
    /// Replaces the components of the thetas marked 1 or 2 by the step back to the bound: the
    /// whole distance for a G parameter, 95% of it for an R parameter. False (303) on a size
    /// mismatch.
    bool ComputeSearchDirBound(const std::vector<AkConst::AkSingleParamBoundType>& types,
                               std::vector<double>& direction) override;
    /// theta += step where the bit of which is set; false (303) on a size mismatch.
    bool ModifyEstParamsBound(const std::vector<double>& step, const ReVero_820::AkBitSet& which) override;
    /// The longest step along the direction that keeps the thetas whose bit in atBound is clear
    /// inside their bounds, 4000 when nothing limits it; false (303, maxStep 4000) on a size
    /// mismatch.
    bool ComputeMaxStepLen(const std::vector<double>& direction, const ReVero_820::AkBitSet& atBound,
                           double& maxStep) override;
    /// Clamps every theta into its zone: G parameters onto their bounds, R parameters 1e-7
    /// inside (a correlation to +-0.9999999).
    void AdjustEstParamsInZone() override;
    /// Number of linear constraints: one per bounded theta, two per correlation.
    int GetNumOfConstr() const override;
    /// Constraint index as coeffs' theta + rhs >= 0 (coeffs resized to nTheta); false with coeffs
    /// zeroed for a bad index or a theta whose bound type has no constraint.
    bool GetConstrCoeffs(int index, std::vector<double>& coeffs, double& rhs) const override;
    /// nCases truncated to int, 0 missing, the weighted count.
    void GetCounts(int& nCases, int& nMissing, double& nWCases) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display(bool brief) const override;

    // ---- the pass protocol ----
    /// Starts a pass of the given kind: sets the pass flags, refreshes G and its Cholesky
    /// factor (230072 when it fails), sizes the work matrices (230023) and resets the counts.
    /// An unknown kind is error 303 and changes nothing.
    bool UpdatePreparation(UpdateRowTypes kind);
    /// Adds one record: kRowUsed, kRowFailed (status holds the reason), kRowInvalidForLink,
    /// kRowInvalidForDist (the record is skipped), kRowNoRepeatedGroup (status 303).
    int UpdateRecord(const double* record, int kind);
    /// Closes the last super-subject of a log-likelihood pass and computes beta, P and the
    /// objective; false with the status set on failure.
    bool FinishLLComputations();
    /// Closes the last super-subject of a derivative pass and forms the gradient and Hessian
    /// (Newton-Raphson or Fisher scoring by the Reset method) with the P and beta of the
    /// preceding log-likelihood pass; false (303) outside a derivative pass or on failure.
    bool FinishComputeDeriv();
    /// Closes the last super-subject of a beta-and-gamma pass and recomputes beta (and its
    /// redundancy bits) from the pass's totals; pMatrix and the objective are not touched.
    /// False with the status set on failure.
    bool FinishComputeGamma();
    /// Closes the last super-subject of a post-estimation pass (230072 when that fails, unless a
    /// step is missing: 230055) and leaves pMatrix = (X'V^-1X)^-, the robust covariance when
    /// requested (230072 when it cannot be formed) and the Satterthwaite matrices. Outside a
    /// post-estimation pass: error 303, nothing changed.
    bool FinishComputePostEst();
    /// The expected information from the parts of the last derivative pass: Hessian =
    /// -hessCommon (REPL: -(hessCommon + hessREML), that is tr(P Vdot_k P Vdot_l)).
    void ComputeFisherHess();
    void SetYWAdapter(GLMMYWAdapter* adapter) { fpYWAdapter = adapter; }
    /// The records the data handler keeps, count records of width values each from base (null:
    /// none, and the rows kept for them are given back): the first pass that expands a record of
    /// the block into its design row [X Z nu] (the nu of the design, before a generalized
    /// model's pseudo-response) keeps the row, as long as the rows of every record fit in
    /// limitBytes and have one length, and later passes take the kept row instead of expanding
    /// the record again. The row of a record is the same in every pass of a fit, so the results
    /// are those of the expansion. A call with the block already given changes nothing.
    void KeepRowsOf(const double* base, std::size_t width, std::size_t count, std::size_t limitBytes);
    /// The records of the block whose rows are kept.
    std::size_t GetNKeptRows() const { return fKeptRows.nFilled; }

    // ---- auxiliary passes ----
    void InitSSt();
    void UpdateSSt(double weight);
    double GetSSt() const { return fSSt; }
    /// One record of the pass for the initial covariance parameters: X'X and nu into the totals.
    AkCommon_820::AkStatus UpdateZPrimeZ(const double* record, bool withWeight);
    /// The residual sum of squares of the totals, divided by the weighted count (PL) or the
    /// count minus p (REPL); the missing value when the count is not positive or a sweep fails.
    /// The sweep of X'X in column order also fixes the fixed parameters the design can estimate
    /// (GetDesignEstimable): every later sweep of X'V^-1X leaves the others out.
    double GetResidSumSquares();
    /// The fixed parameters that X'X of the fixed-effect design, swept in column order with the
    /// tolerance scaled to its diagonal, finds estimable (a column that is a linear combination of
    /// earlier ones is out, whatever the covariance parameters); empty until GetResidSumSquares
    /// has swept the totals, and then no fixed parameter is left out for the design.
    const ReVero_820::AkBitSet& GetDesignEstimable() const { return fDesignEstimable; }
    /// One record of the X'X pass.
    bool UpdateXPrimeX(const double* record, bool withWeight);

    // ---- per-record and per-super-subject steps ----
    /// True when the record starts another super-subject; the first record of a pass only
    /// stores its values. A super-subject value that is not finite or does not fit an int is
    /// error 303 (answer false, nothing stored).
    bool IsNewSuperSubject(const double* record);
    AkCommon_820::AkStatus UpdateW0(const double* record);
    /// One record of a nominal target: its J = C - 1 category rows [X Z nu] with weight matrix
    /// W = e (diag(pi) - pi pi'), e = regression weight x frequency weight / the last theta (when
    /// there are R parameters), added into the mixed-model matrix; the log-likelihood pass adds
    /// f (J ln f - ln |W|). Needs the adapter (303 without it); an adapter failure leaves its
    /// status, a failed row or matrix step 303; false on failure.
    bool UpdateW0ForNominal(const double* record);
    /// One record of an ordinal target: its J threshold rows, nu from the adapter and the weight
    /// matrix W = e (S A S')^-1, S(k, l) = 1/d_k for l <= k, A = diag(pi) - pi pi'; otherwise as
    /// the nominal update.
    bool UpdateW0ForOrdinal(const double* record);
    void CreateXZ4RepSubj();
    void CollectDataInfoForRDeriv();
    bool ProcessSuperSubject();
    /// Sets every negative diagonal element to 0.
    void ZeroOutDiagonal(ReVero_820::AkSymMatrix& m) const;
    /// True when the record starts another repeated subject: its repeated group differs from
    /// the current one, or (same group) a repeated-subject value differs (a NaN always does).
    /// group receives the record's repeated group; -1 there is error 303 (answer false). The
    /// first record of a pass only stores its values.
    bool IsNewRepeatedSubject(const double* record, int& group);
    /// R*^-1 of one repeated subject: R from the manager, D = diag(weights), R* = D R D.
    bool ComputeRInverse(const std::vector<int>& rows, const std::vector<double>& weights, int group);
    /// Adds the current repeated subject's block to the mixed-model matrix and empties it.
    bool ProcessRBlock();

    // ---- G and R derivatives, the derivative passes (GLMMAccumStatsDeriv*.cpp) ----
    /// Hessian = hessCommon + hessNewton (+ hessREML under REPL), element by element.
    void ComputeNewtonHess();
    /// The derivative block of G parameter k from the manager (diagonal or dense scratch), the
    /// random column of its first copy and the number of copies; false (303) on failure.
    bool GetNZBlockInFirstDerivGMat(int k, ReVero_820::IAkSymMatrix*& block, int& offset, int& count);
    /// Gradient pieces of the G parameters from the swept matrix of the closing super-subject.
    bool ComputeGradientForGParams();
    /// Hessian entries G-G and R-G of the closing super-subject (after the R gradient work).
    bool ComputeHessianForGParams();
    /// G^-1 block by block into the member read by GetGInverse. A diagonal entry not above
    /// singularityTol times the block's largest one is redundant and gets 0, as the Cholesky
    /// inverse does for dense blocks; false (303) when a block cannot be read.
    bool ComputeGInverse();
    /// Per G parameter the block-diagonal first derivative and its offset (GetNZDerivGBlk).
    bool ComputeFirstDerivG();
    /// R*^-1, the R-parameter derivatives and the residual pieces of kept R block m.
    bool BuildRInfo(int m);
    /// Gradient and per-block Hessian pieces of the R parameters over the kept R blocks.
    bool ComputeGradientForRParams();
    /// Hessian entries between R parameters within kept block m.
    bool ComputePartHessian4RBySubj(int m);
    /// Hessian entries between R parameters that couple the blocks through C.
    bool ComputePartHessian4RBySuperSubj();
    void ClearTempMat4RDeriv();

private:
    // e = r - Z gamma-hat and Xt = X - Z C Z'R*^-1X of the current block from its dense X and Z
    // rows (the columns of redundant fixed parameters set to 0) and its responses y.
    void AdjustBlockRows(const std::vector<double>& y);
    // The nonzeros of the dense n x q rows in fvBlkZ into the block's Z rows.
    void BlockZRowsFromDense(int n);
    // out (q x q) += Z'WZ over the block's Z rows, W diagonal (its n entries) or dense n x n.
    void AddZWZ(const double* w, bool diag, int n, double* out);
    // The first and second G derivatives at the pass's thetas, read once per derivative pass:
    // dense b x b blocks (row major), the random column of the first copy and the copies.
    bool CacheGDerivatives();
    // Closes a super-subject of a derivative pass after its sweep.
    bool ProcessSuperSubjectDeriv();
    // Adds v to Hessian part h at (i, j) of the packed lower triangle.
    static void AddToHess(ReVero_820::AkSymMatrix& h, int i, int j, double v);

    // Number of R blocks of the closing super-subject whose lists have been filled.
    int fNKeptRBlocks = 0;
    // How many times the whole current block counts: the frequency weight of a multinomial
    // record (its J x J block is repeated, not only its diagonal), 1 for other targets.
    double fBlkCopies = 1.0;
    // Dense per-pass copies: P (p x p) and, per G parameter, the derivative block, its size,
    // offset and copies; second derivatives per packed pair (empty when zero).
    std::vector<double> fvDenseP;
    std::vector<std::vector<double>> fvGDot;
    std::vector<int> fvGDotSize;
    std::vector<int> fvGDotOffset;
    std::vector<int> fvGDotCount;
    std::vector<std::vector<double>> fvGDDot;
    std::vector<int> fvGDDotOffset;
    std::vector<int> fvGDDotCount;
    // Per super-subject, dense and row major: Z'V^-1Z (q x q), Z'V^-1X (q x p), u = Z'V^-1r,
    // -C (q x q), K = I - Z'R*^-1Z C, (-C) Z'R*^-1X (q x p), -gamma-hat.
    std::vector<double> fvDZVZ;
    std::vector<double> fvDZVX;
    std::vector<double> fvDU;
    std::vector<double> fvDNegC;
    std::vector<double> fvDK;
    std::vector<double> fvDNegCZRX;
    std::vector<double> fvDNegGamma;
    // Per G parameter: D_k Z'V^-1Z (q x q), D_k u (q), D_k Z'V^-1X (q x p).
    std::vector<std::vector<double>> fvDGZVZ;
    std::vector<std::vector<double>> fvDGuDense;
    std::vector<std::vector<double>> fvDGZVX;
    // Per R parameter: S_f = sum Z'W_fZ (q x q), a_f = -sum Z'W_f e (q), F_f = -sum Z'W_f Xt
    // (q x p), and per super-subject K S_f (the entries of K S_f K' that the G-R Hessian
    // entries read are formed from it there), K a_f, K F_f.
    std::vector<std::vector<double>> fvDS;
    std::vector<std::vector<double>> fvDA;
    std::vector<std::vector<double>> fvDF;
    std::vector<std::vector<double>> fvDKS;
    std::vector<std::vector<double>> fvDKA;
    std::vector<std::vector<double>> fvDKF;
    // Per R parameter (-C) S_f; a one-entry segment for per-record reads of a diagonal R.
    std::vector<std::vector<double>> fvDNegCS;
    std::vector<int> fvSegmentOne;
    // The nonzero pattern of S_f or of L, row by row (densek::RowPattern), for the products
    // that skip their zeros.
    std::vector<int> fvPatternStart;
    std::vector<int> fvPatternCols;
    // Per kept R block: Z rows (n x q, by their nonzeros: row i's columns in increasing order
    // and values at fvBlkZStart[i] .. fvBlkZStart[i + 1]; a block of a diagonal R holds every
    // record of its super-subject, and a record has a few nonzeros among the q columns), Xt = X -
    // Z C Z'R*^-1X (n x p), e = r - Z gamma-hat, R*^-1, the frequency weights; per parameter of
    // the group Rdot* and W (unweighted); scratch for products (fvBlkZ: the dense rows of a
    // nominal or ordinal record before they are read into the nonzeros).
    int fBlkN = 0;
    bool fbBlkDiag = false;
    std::vector<int> fvBlkZStart;
    std::vector<int> fvBlkZCols;
    std::vector<double> fvBlkZVals;
    std::vector<double> fvBlkZ;
    std::vector<double> fvBlkX;
    std::vector<double> fvBlkE;
    std::vector<double> fvBlkRInv;
    std::vector<double> fvBlkFreq;
    std::vector<std::vector<double>> fvBlkRDot;
    std::vector<std::vector<double>> fvBlkW;
    std::vector<int> fvBlkUsed;
    std::vector<double> fvBlkY;
    std::vector<double> fvBlkWork1;
    std::vector<double> fvBlkWork2;
    std::vector<double> fvBlkWZ;
    std::vector<double> fvBlkWX;
    std::vector<double> fvBlkWE;
    std::vector<double> fvSmallWork1;
    std::vector<double> fvSmallWork2;
    std::vector<double> fvSmallWork3;
    ReVero_820::AkSymMatrix fRDerivSymOut;
    ReVero_820::AkDiagMatrix fRDerivDiagOut;
    // The block-diagonal first G derivatives that GetNZDerivGBlk points at.
    std::vector<std::unique_ptr<ReVero_820::AkSymBlockDiagMatrix>> fvOwnedDerivGBlk;

public:

    // ---- bounds, step control, constraints and the Hessian inverse (GLMMAccumStatsBounds*.cpp) ----
    /// free becomes nTheta bits, set except for the thetas on a bound: a variance below 1e-6, a
    /// correlation within 1e-6 of 1 or -1, a theta whose sum with the preceding one must not be
    /// negative within 1e-6 of 0.
    void CheckParamBound(ReVero_820::AkBitSet& free) const;
    /// Inverse of the final Hessian of the thetas: the rows and columns of the thetas on a bound
    /// are zeroed in the Hessian first, then the Cholesky inverse marks the non-redundant thetas
    /// in GetRedundancy4Hess. False when the inverse cannot be formed; no status is set.
    bool ComputeHessInv();
    /// Replaces the Hessian of the thetas; false (nothing changed) unless it has nTheta rows.
    bool SetHessian(const ReVero_820::AkSymMatrix& hessian);

    // ---- beta and gamma, post-estimation, Satterthwaite matrices (GLMMAccumStatsPostEst*.cpp) ----
    /// Closes a super-subject of the beta-and-gamma pass: its random-effect predictions
    /// G Z'V^-1(nu - X beta), with the beta held before the pass, go to gamma at the
    /// super-subject's index times q, and its X'V^-1X and X'V^-1nu into the totals. False with
    /// status 303 when a step fails (a refused sweep keeps the sweep's status).
    bool ComputeGammaBySuperSubj();
    /// Closes a super-subject of the post-estimation pass: its block of the first term of C22
    /// (block index = super-subject index), its rows G Z'V^-1X of the left factor of C21 (from
    /// index * q), its share of the robust meat and of the Pearson statistic, and (with
    /// Satterthwaite degrees of freedom and R parameters) its Satterthwaite matrices. False with
    /// the failing step's status (303 for a matrix step).
    bool ComputePostEstBySuperSubj();
    /// The Satterthwaite matrices of one super-subject of a general target: for every R
    /// parameter f, with W_f = R*^-1 Rdot*_f R*^-1 over each kept R block (its diagonal times the
    /// frequency weights for a diagonal R), X'W_fX added to the C11 derivative nGParams + f and,
    /// with random effects, new matrices Z'W_fZ and Z'W_fX for the super-subject's index (an
    /// index met again replaces, and frees, the earlier ones). Empties the kept R blocks. False
    /// with status 303 (manager or matrix step) or 230023 (diagonal R^-1 not sized).
    bool ComputeMats4Satterthwaite();
    /// Augments mmeMatrix with the Cholesky factor of G, zeroes its negative diagonal entries and
    /// sweeps the q leading pivots; false with the sweep's status.
    bool CloseRandomBlock();
    /// At the first super-subject of a post-estimation pass, sizes c22FirstPart to one zero
    /// q x q block and c21LeftPart to q zero rows per super-subject, so that each super-subject
    /// writes its parts at its index; false for a missing part, an index out of range or a
    /// failed allocation.
    bool SizeRandomPostEstParts();
    /// The Satterthwaite step of a post-estimation super-subject: ComputeMats4Satterthwaite for a
    /// general target; for a multinomial target the X'WX block added to the C11 derivative of the
    /// first R parameter and the Z'WX and Z'WZ blocks, divided by the last theta, stored for the
    /// super-subject (303 on failure).
    bool CollectSatterthwaiteBySuperSubj();
    /// The end of the Satterthwaite matrices in the post-estimation finish: the one more factor
    /// 1/(last theta) of a multinomial target's last C11 derivative, and with a transformed X the
    /// R-parameter matrices brought back to the scale of the untransformed X (303 on failure).
    bool FinishMats4Satterthwaite();

    // ---- nominal and ordinal records, scale matrices (GLMMAccumStatsMultinomial*.cpp) ----
    /// The rows of a nominal or ordinal record in the pass for the initial covariance
    /// parameters, weighted b; the adapter's failures stay in the status (answer OK).
    AkCommon_820::AkStatus UpdateZPrimeZForMultinomial(const double* record, double b);
    /// a = diag(pi) - pi pi' (order pi.size()); false when a step fails.
    bool ComputeAMatForMultinomial(const std::vector<double>& pi, ReVero_820::AkSymMatrix& a) const;
    /// The residual block of kept nominal record a for the R derivatives, in the dense block
    /// work areas: W = s (diag(pi) - pi pi'), R*^-1 = W / phi, Rdot* = dR*/dphi = W^-1 (Cholesky
    /// inverse), W_phi = R*^-1 Rdot* R*^-1; the record's frequency weight counts the whole block.
    /// False when a matrix step fails (the caller reports 303).
    bool BuildRInfoForNominal(int a);
    /// The J dense rows of kept nominal record a: its X and Z parts shifted by c p/J and c q/J for
    /// category c, then e = r - Z gamma-hat and Xt. False when the lists do not fit the design.
    bool BuildXZMatForNominal(int a);
    /// As the nominal one with R* = phi / s T A T', T(i, j) = 1/d_i for j <= i, A = diag(pi) -
    /// pi pi', R*^-1 its Cholesky inverse and Rdot* = R* / phi.
    bool BuildRInfoForOrdinal(int a);
    void FinishMultinomialBlock(int n, std::size_t record);
    /// The J dense rows of kept ordinal record a: the first X index set to the threshold of the
    /// row, the Z row the same for every threshold; then e and Xt.
    bool BuildXZMatForOrdinal(int a);
    /// Kept per record of the current super-subject by a derivative pass with R parameters,
    /// entry a for its record a (entries from lastRBlock on are left over from earlier
    /// super-subjects and kept for their storage): the category probabilities, the link
    /// derivatives (ordinal), the X and Z parts of the record's last row with the indices counted
    /// within one category block (Z from 0), the regression weights and the pseudo-responses.
    const std::vector<std::vector<double>>& GetRecordProbs() const { return fvRecordProbs; }
    const std::vector<std::vector<double>>& GetRecordDerivs() const { return fvRecordDerivs; }
    const std::vector<std::vector<int>>& GetRecordXIndices() const { return fvRecordXIndices; }
    const std::vector<std::vector<double>>& GetRecordXValues() const { return fvRecordXValues; }
    const std::vector<std::vector<int>>& GetRecordZIndices() const { return fvRecordZIndices; }
    const std::vector<std::vector<double>>& GetRecordZValues() const { return fvRecordZValues; }
    const std::vector<double>& GetRBlockWeights() const { return fvRBlockWeights; }
    const std::vector<std::vector<double>>& GetRBlockY() const { return fvRBlockY; }
    int GetLastRBlock() const { return fLastRBlock; }
    /// S of the last ordinal record (J by J, S(k, l) = 1/d_k for l <= k); null for other targets.
    const ReVero_820::AkRectMatrix* GetOrdinalDerivTransform() const { return fpOrdinalDerivTransform.get(); }

    /// diagScale, S, S^-1 and scaleJacobian of a transformed X from the covariate means and
    /// standard deviations of the fixed parameters (one category block for a nominal target);
    /// a redundant parameter or one without covariate statistics keeps factor 1. False with
    /// status 230055 when a construction fails.
    bool ComputeScaleMatrix();
    /// The scale factors of the fixed parameters other than the intercept (all of them without
    /// an intercept; one category block for a nominal target, the thresholds left out for an
    /// ordinal one) into diagScale; scaleJacobian becomes their product. False for an empty list.
    bool SetDiagScaleFactors(const std::vector<double>& factors);
    /// S and S^-1 (order a = p, p / J for a nominal target) for a transformed X with an
    /// intercept (parameter 0) and centered covariates: beta = S beta*, S(0, i) = -factor centre,
    /// S(i, i) = factor; S^-1(0, i) = centre, S^-1(i, i) = 1 / factor (i >= 1, factor and centre of
    /// parameter i - 1 of diagScale and centers). False when diagScale does not match a - 1
    /// parameters.
    bool ConstructScaleMatForIntercept(const std::vector<double>& centers);
    /// The same for an ordinal target: the J threshold rows carry +factor centre in S and
    /// -centre in S^-1, since the thresholds enter the cumulative model with the opposite sign.
    bool ConstructScaleMatForOrdinal(const std::vector<double>& centers);
    /// A nominal target's category blocks: with an intercept S and S^-1 are repeated J times
    /// along the diagonal (false without S), without one diagScale is; scaleJacobian is raised
    /// to the power J.
    bool ConstructScaleMatForNominal();

private:
    // The J rows of a multinomial record are in xzyRows with their linear predictors in fvEta:
    // nu and pi (and the link derivatives) from the adapter, the weight matrix into rStarInv,
    // the rows into the mixed-model matrix, the determinant term and what a derivative pass
    // keeps. False with the status set on failure.
    bool FinishNominalRecord(const double* record, double f);
    bool FinishOrdinalRecord(const double* record, double f);
    // W *= e, the rows weighted by W into the mixed-model matrix and, in a log-likelihood pass,
    // logDetV += f (J ln f - ln |W|); 303 when a step fails.
    bool AddMultinomialBlock(double e, double f);
    // Appends the record's pi, link derivatives (ordinal) and nu and the X and Z parts of its
    // last row to the per-record lists (derivative passes with R parameters), with the record's
    // frequency weight f.
    void KeepMultinomialRecord(bool ordinal, double f);
    // e = regression weight x frequency weight, divided by the last theta when there are R
    // parameters; rowWeight becomes the regression weight (1 without one).
    double MultinomialRecordWeight(const double* record, double f);

    // Work areas of the multinomial records, sized J once: linear predictors, probabilities,
    // link derivatives, the reference diagonal of the determinant factor.
    std::vector<double> fvEta;
    std::vector<double> fvCategoryProbs;
    std::vector<double> fvLinkDerivs;
    std::vector<double> fvWReference;

public:

    // ---- accessors ----
    const ReVero_820::AkSymMatrix& GetHessianInv() const { return fHessianInv; }
    const std::vector<double>& GetBeta() const { return fvBeta; }
    const std::vector<double>& GetGamma() const { return fvGamma; }
    const std::vector<double>& GetTheta() const { return *fpTheta; }
    const ReVero_820::AkBitSet& GetBetaRedundancy() const { return fBetaRedundancy; }
    const ReVero_820::AkBitSet& GetRedundancy4Hess() const { return fRedundancy4Hess; }
    GLMMCovar_800::GLMMDesignMatrix* GetDesignMatrix() const { return fpDesignMatrix; }
    GLMMCovar_800::GLMMCovarManager* GetCovManager() const { return fpCovManager; }
    double GetPearsonChiSquare() const { return fPearsonChiSq; }
    double GetNCases() const { return fNCases; }
    double GetNWCases() const { return fNWCases; }
    const ReVero_820::AkSymMatrix& GetPMatrix() const { return fPMatrix; }
    const ReVero_820::AkSymMatrix* GetFixedEffectsCovbMatrix() const;
    ReVero_820::AkSymMatrix* GetFixedEffectsCovbMatrix();
    AkConst::AkCovbType GetCovbType() const { return fCovbType; }
    const ReVero_820::AkRectMatrix* GetC21LeftPart() const { return fpC21LeftPart.get(); }
    ReVero_820::AkRectMatrix* GetC21LeftPart() { return fpC21LeftPart.get(); }
    const ReVero_820::AkSymBlockDiagMatrix* GetC22FirstPart() const { return fpC22FirstPart.get(); }
    ReVero_820::AkSymBlockDiagMatrix* GetC22FirstPart() { return fpC22FirstPart.get(); }
    bool IsTransformedX() const { return fbTransformedX; }
    bool IsTransformedY() const { return fbTransformedY; }
    ReVero_820::AkSymMatrix& GetXPrimeX() { return fXPrimeX; }
    const std::vector<std::unique_ptr<ReVero_820::AkSymMatrix>>& GetVecDerivC11() const { return fvDerivC11; }
    const std::vector<std::vector<std::unique_ptr<ReVero_820::AkSymMatrix>>>& GetWZZDeriv4RParams() const {
        return fvWzzDeriv4RParams;
    }
    const std::vector<std::vector<std::unique_ptr<ReVero_820::AkRectMatrix>>>& GetWZXDeriv4RParams() const {
        return fvWzxDeriv4RParams;
    }
    const std::vector<std::pair<ReVero_820::AkSymBlockDiagMatrix*, int>>& GetNZDerivGBlk() const {
        return fvNzDerivGBlk;
    }
    const ReVero_820::AkSymBlockDiagMatrix* GetGInverse() const { return fpGInverse.get(); }
    const ReVero_820::AkRectMatrix* GetRectScaleMatrix() const { return fpRectScale.get(); }
    const ReVero_820::AkRectMatrix* GetRectScaleMatrixInv() const { return fpRectScaleInv.get(); }
    const ReVero_820::AkDiagMatrix* GetDiagScaleMatrix() const { return fpDiagScale.get(); }
    double GetScaleJacobian() const { return fScaleJacobian; }
    void SetScaleJacobian(double value) { fScaleJacobian = value; }
    const std::vector<int>& GetRepSubjectVars() const { return fvRepSubjectVars; }
    const std::vector<int>& GetConstrList() const { return fvConstrList; }
    const std::vector<GLMMConst_800::ConstrType4CovParams>& GetConstrTypes() const { return fvConstrTypes; }
    const std::vector<double>& GetBoundStepFractions() const { return fvBoundStepFractions; }
    double GetObjective() const { return fObjective; }
    double GetLogDetV() const { return fLogDetV; }
    double GetResidQuad() const { return fResidQuad; }
    double GetLogDetXVX() const { return fLogDetXVX; }
    AkConst::AkHessianCompMethod GetHessianMethod() const { return fHessianMethod; }
    const ReVero_820::AkSymMatrix* GetHessNewton() const { return fpHessNewton.get(); }
    bool IsLLPass() const { return fbLLPass; }
    bool IsDerivPass() const { return fbDerivPass; }
    bool IsWantHessian() const { return fbWantHessian; }
    bool IsWantGradient() const { return fbWantGradient; }
    bool IsPostEstPass() const { return fbPostEstPass; }
    /// The least number of levels of the random effect whose diagonal block the log-likelihood
    /// and derivative passes of a linear (or linearized) model eliminate (EliminationApplies); a
    /// number above every effect's keeps those passes on the dense mixed-model matrix.
    void SetEliminationMinLevels(int levels) {
        fEliminationMinLevels = levels;
        fEliminationLayout = -1;
    }
    /// The most bytes the eliminated equations' second-order products may hold before their
    /// sums go by pairs of eliminated blocks (GLMMEliminatedMME::kDefaultMaxProductBytes unless set).
    void SetEliminatedMaxProductBytes(double bytes) { fElimMaxProductBytes = bytes; }
    /// The least number of levels of objects made from now on (100 unless set): tests of a whole
    /// fit set it to take small designs through the eliminated equations.
    static void SetDefaultEliminationMinLevels(int levels) { sDefaultEliminationMinLevels = levels; }
    static int GetDefaultEliminationMinLevels() { return sDefaultEliminationMinLevels; }
    /// Whether the last log-likelihood or derivative pass worked on the eliminated equations.
    bool WasLastPassEliminated() const { return fbEliminatedPass; }
    /// Whether the last eliminated pass held V linear in the thetas, V = sum theta_k V_k +
    /// sigma^2 V_sigma: no block held by its entries (a structure not linear in its parameters).
    bool WasLastPassLinearInThetas() const;
    /// The largest order of a dense matrix the last eliminated pass formed (0 after a dense one).
    int GetEliminatedDenseOrder() const;
    /// Whether the last eliminated derivative pass with a Hessian summed its second-order terms
    /// over pairs of eliminated parameters (true) or through the product with their cross
    /// products (false), whichever its counts made cheaper.
    bool WereEliminatedSecondOrderSumsByPairs() const;
    /// How many times the pass's eliminated equations have factored their dense part's leading
    /// columns (0 without them).
    long GetEliminatedLeadingFactorings() const;
    /// On the eliminated equations the objective's last digits move by about 1e-12 of it from one
    /// point to the next (a sum over the records and the dense factor of the smaller effect's
    /// levels, measured 4e-13 on InstEval's 5,000 records): the line search compares no change
    /// below 1e-11 of it. 0 on the dense road.
    double GetObjectiveRounding() const override { return fbEliminatedPass ? kEliminatedObjectiveRounding : 0.0; }
    static constexpr double kEliminatedObjectiveRounding = 1e-11;

private:
    // The record's super-subject values into out; false (status 303) for a value that is not
    // finite or does not fit an int.
    bool ReadSuperSubjectValues(const double* record, std::vector<int>& out);
    // The record's frequency weight (1 without a frequency weight variable).
    double FrequencyWeight(const double* record) const {
        return fRowFactorVar >= 0 ? record[fRowFactorVar] : 1.0;
    }
    // The design's [X Z nu] row into rowIndices and rowValues, nu and rowWeight from the adapter
    // when there is one; the adapter's status, or 303 when the expansion fails.
    AkCommon_820::AkStatus ExpandRowXZNu(const double* record);
    // The design's row of the record into rowIndices and rowValues: the kept row of a record of
    // the kept block, else the expansion (kept for a record of the block); false when the
    // expansion fails.
    bool DesignRow(const double* record);
    // Gives the kept rows back for good: the passes over this block expand every record.
    void GiveUpKeptRows();
    // G from the manager into the Cholesky copy, factored in place; false (230072) on failure.
    bool RefreshG();
    // mmeMatrix to 2q + p + 1 and xvxBlock to p + 1, zeroed; counts reset; false (230023).
    bool SizeMatrices();
    // Sweeps the first n pivots of m with the accumulator's tolerance, into kept; the sum of the
    // logarithms of the pivots swept goes to logDet.
    bool SweepLeading(ReVero_820::AkSymMatrix& m, int n, ReVero_820::AkBitSet& kept, double& logDet);
    // The log-likelihood pass's step of the q leading pivots of the mixed-model matrix: for q of
    // at least kZFromLeadingMinOrder their elimination, which leaves the X and nu rows as the
    // sweep does without forming the inverse of the random block (the sweep itself for a smaller
    // block or where its pivot tests could differ).
    bool EliminateRandomBlock(int q, ReVero_820::AkBitSet& kept, double& logDet);
    // True when the derivative pass of the closing super-subject (q random parameters, the
    // mixed-model matrix augmented) can take Z'V^-1Z, Z'V^-1X and Z'V^-1 nu from the swept
    // leading rows instead of sweeping its Z rows: q of at least kZFromLeadingMinOrder, a
    // diagonal G factor L with a positive diagonal, and every leading diagonal entry A_ii at
    // least 1 + kZFromLeadingMinExcess with tol A_ii below 1/2. The sweep of the Z rows costs
    // about q pivots times 2q rows of 2q entries, the leading rows alone a quarter of it.
    bool ZProductsFromLeadingBlock(int q);
    // Sweeps the p fixed pivots of xvxBlock into kept (negative diagonal entries set to 0 first)
    // with the parameters the design cannot estimate left out: their rows and columns are zeroed
    // before the sweep, so that neither their pivots nor their log-determinant enter.
    bool SweepFixedBlock(ReVero_820::AkBitSet& kept, double& logDet);
    // True when a kept column's rounding errors grow by kFixedBlockRefinementGrowth or more in
    // the sweep of the fixed block: (X'V^-1X)^-1_jj (X'V^-1X)_jj from the swept and unswept
    // diagonals.
    bool NeedsFixedBlockRefinement(const ReVero_820::AkBitSet& kept) const;
    // After SweepFixedBlock, for a block that needs it: the swept kept entries, the solution,
    // the residual entry and logDet from a double-double Cholesky factor of the unswept kept
    // block (GLMMAccumStatsFixedBlock.cpp); the kept set stays the sweep's.
    bool RefineFixedBlock(const ReVero_820::AkBitSet& kept, double& logDet);
    // IsNewSuperSubject with the failure told apart: -1 error (status 303), 0 same, 1 new.
    int SuperSubjectChange(const double* record);
    // IsNewRepeatedSubject with the failure told apart: -1 error (status 303), 0 same, 1 new.
    int RepeatedSubjectChange(const double* record, int& group);
    // Mantissa and decimal exponent of det R* of the current repeated subject; false when the
    // factorization refuses the matrix.
    bool RStarDeterminant(double& mantissa, double& exponent);
    bool Fail(long code);
    AkCommon_820::AkStatus FailStatus(long code);
    // True (and the pass set to work on fpEliminated) when the coming pass can eliminate a
    // random effect's block-diagonal part: a linear model (normal, identity) or a generalized
    // single-response one (the adapter's working responses and weights) with the default
    // residual block (one variance, or the scale fixed at 1 without one) and one super-subject or
    // several held in one set of equations (where the Schur complement costs less than the
    // super-subjects' dense blocks; not for a robust covariance, which sums each super-subject's
    // score), G block diagonal in copies of a block per group (variances over spans, or the
    // parameters of a random block whose subjects each own a block of parameters: an intercept
    // with slopes, unstructured, say; a block not linear in its parameters held by its entries),
    // one random effect's variance or a block of at most kMaxEliminatedBlock parameters spanning
    // at least fEliminationMinLevels parameters to eliminate, G positive definite at the current
    // thetas beside the residual variance (1 with a fixed scale), or for a group other than E of
    // lower rank in G's tolerant factor (through that factor's columns); restricted or not.
    bool EliminationApplies();
    // The log-likelihood pass's close on the eliminated equations: log |V| and xvxBlock.
    bool ProcessEliminatedSuperSubject();
    // The record's row in the pass's equations (fvElimRowIndices, fvElimRowValues and its
    // length), its entries in columns at 0 taken into the pass's cross products with weight.
    bool ElimRowForPass(int count, double weight, int& length);
    // xvxBlock from the eliminated equations' Schur complement onto the fixed columns kept
    // (all when keep is empty) and nu.
    bool XvxFromEliminated(const std::vector<char>& keep);
    // The beta-and-gamma and post-estimation passes' close on the eliminated equations.
    bool EliminatedGamma();
    bool EliminatedPostEst();
    // The residual variance's Satterthwaite blocks Z'WZ and Z'WX of the eliminated
    // post-estimation pass, per super-subject (wzx: Z'WX of the equations times scale).
    bool EliminatedSatterthwaiteBlocks(double scale, std::unique_ptr<ReVero_820::AkRectMatrix> wzx);
    // The derivative pass's finish on the eliminated equations: gradient and Hessian.
    bool FinishEliminatedDeriv();
    // The derivative pass's gradient and Hessian parts (hessCommon, hessNewton; row-major
    // squares) in the equations' parameters and the residual variance, taken in place to the
    // thetas by the chain rule (unchanged where the parameters are the thetas).
    bool ElimThetaParts(std::vector<double>& gradient, std::vector<double>& common, std::vector<double>& newton);

    int fNTheta;
    // The eliminated equations (EliminationApplies): those of every group (configured once) and
    // those without the groups whose block is 0 at the pass's thetas (a variance on its bound:
    // configured for the set of such groups); fpEliminated the pass's.
    std::unique_ptr<GLMMEliminatedMME> fpElimFull;
    std::unique_ptr<GLMMEliminatedMME> fpElimReduced;
    GLMMEliminatedMME* fpEliminated = nullptr;
    // The full equations' parameters (their order, positions in the equations' order).
    std::vector<GLMMEliminatedMME::Parameter> fvElimFullParameters;
    // Groups at 0: which (per group of the full equations, at the pass's thetas), each full
    // position's in the reduced equations (-1 for a column at 0) and its index among the columns
    // at 0 (-1 elsewhere), those columns' full positions, and each reduced parameter's full one
    // (-1 for a group of lower rank's W; of the reduced equations as configured; the pass works on
    // them when ElimPassReduced).
    // A group of lower rank r (1 + r in fvElimZeroGroups: its block's tolerant factor L has r
    // nonzero columns, a correlation of +-1, say) leaves the reduced equations as a group at 0
    // does, its pieces taken from its columns' cross products, and W = Z_g L (L's nonzero
    // columns, copy by copy) enters them after the other random columns as a group of identity
    // blocks, so that V = R + ... + Z_g L L' Z_g' as the dense road forms it from the same factor.
    std::vector<char> fvElimZeroGroups;
    std::vector<char> fvElimReducedKey;
    std::vector<int> fvElimReducedOf;
    bool ElimPassReduced() const { return fpEliminated != nullptr && fpEliminated == fpElimReduced.get(); }
    std::vector<int> fvElimZeroIndexOf;
    std::vector<int> fvElimZeroColumns;
    std::vector<int> fvElimReducedParam;
    // Per column at 0 of a group of lower rank: its copy's first column of W in the reduced
    // equations, the rank, the group and the column's row of the group's L (-1 first column for
    // a group at 0); per full group its L's nonzero columns at the pass's thetas (b x r,
    // row-major) and its block there; the reduced equations' columns of W and the widest rank.
    struct ElimLowRankColumn {
        int first = -1;
        int rank = 0;
        int group = 0;
        int row = 0;
    };
    std::vector<ElimLowRankColumn> fvElimZeroLowRank;
    std::vector<std::vector<double>> fvElimLowRankFactor;
    std::vector<std::vector<double>> fvElimLowRankBlock;
    int fElimLowRankColumns = 0;
    int fElimLowRankWidest = 0;
    // E's basis for its own block of lower rank (GLMMEliminatedMME::SetEliminatedBasis): its L's
    // columns with unit vectors at those set to 0, which outside marks.
    std::vector<double> fvElimBasis;
    std::vector<char> fvElimBasisOutside;
    // The random columns of the pass's equations (all super-subjects').
    int ElimPassRandomColumns() const;
    // z'V^-1 w of each column z at 0 of a group of lower rank, in place of its z'R^-1 w (own):
    // less its cross products with the reduced random columns times C^-1 Z_r'R^-1 w (solved).
    void ElimOutsideProducts(const std::vector<double>& solved, std::vector<double>& own) const;
    // G Z'V^-1 w at a caller's random parameter, given at the pass's equations' positions as
    // G_r Z_r'V^-1 w = C^-1 Z_r'R^-1 w (solved): the value at its position, 0 at 0 (-1), and for
    // column z at 0 of a group of lower rank (-2 - z) the group's block (as the thetas give it,
    // as the dense road takes G there) times its copy's columns' z'V^-1 w (outside, from
    // ElimOutsideProducts).
    double ElimCallerProduct(int position, const std::vector<double>& solved, const std::vector<double>& outside) const;
    // Each reduced group's full group (-1 - g for group g's W), and each full group's block
    // were it eliminated (0: it cannot be).
    std::vector<int> fvElimReducedGroupOf;
    std::vector<int> fvElimGroupBlockIfEliminated;
    // The pass's cross products of the columns at 0 with the reduced equations' columns (X, Z, nu:
    // one row of p + q_r + 1 per column at 0) and with each other, R^-1 weighted; the row of a
    // record in the pass's equations.
    std::vector<double> fvElimZeroCross;
    std::vector<double> fvElimZeroZero;
    std::vector<double> fvElimRowValues;
    std::vector<int> fvElimRowZeroIndex;
    std::vector<double> fvElimRowZeroValue;
    // Each caller position's in the pass's equations (-1 at 0, -2 - z for column z at 0 of a
    // group of lower rank; empty when they are the same).
    std::vector<int> fvElimCallerPosition;
    // Configures fpElimReduced without the groups at 0 of fvElimZeroGroups; false when the layout
    // does not allow it or the cross products of the columns at 0 would be too large.
    bool ConfigureReducedEquations();
    // A group's L (fvElimLowRankFactor) from G's factor at the pass's thetas and its rank; false
    // when the copies' factors differ.
    bool LowRankFactorOfGroup(int group, int& rank);
    // The group's parameters' values (fvElimParamValue) at the block its L gives; false when its
    // patterns do not span that block.
    bool LowRankParameterValues(int group);
    // The derivative pieces of the parameters of the groups at 0 (their traces, quadratic forms
    // and, with the Hessian, their rows of info and forms, n square), from the pass's cross
    // products of their columns and the reduced equations' factor.
    bool ZeroGroupParts(bool restricted, std::vector<double>& trace, std::vector<double>& quad,
                        std::vector<double>& info, std::vector<double>& forms, int n);
    bool fbEliminatedPass = false;
    int fEliminationLayout = -1;
    static inline int sDefaultEliminationMinLevels = 100;
    int fEliminationMinLevels = sDefaultEliminationMinLevels;
    double fElimMaxProductBytes = GLMMEliminatedMME::kDefaultMaxProductBytes;
    // Per parameter of the equations the derivative of its group's block; per group of the eliminated
    // equations the block of every copy at the pass's thetas.
    std::vector<std::vector<double>> fvElimPatterns;
    // The equations' parameters phi, in which G is linear: each a theta (its index) or an entry
    // r b + c of its group's b x b block (fvElimParamEntry, -1 for a theta), the group by its
    // first column of Z (a super-subject's), and their values at the pass's thetas; the group of
    // each theta likewise.
    std::vector<int> fvElimParamTheta;
    std::vector<int> fvElimParamEntry;
    std::vector<int> fvElimParamSpan;
    std::vector<double> fvElimParamValue;
    std::vector<int> fvElimThetaSpan;
    std::vector<std::vector<double>> fvElimBlocks;
    std::vector<char> fvElimKeep;
    double fElimResidual = 0.0;
    // Several super-subjects in one set of equations: the equations hold each group's copies of
    // every super-subject together, so that the random parameter i of super-subject s (at
    // s q + i in the callers' order) sits at fvElimPositionOf[s q + i]; empty for one
    // super-subject, whose order is the equations' own. The row of a record in that order.
    std::vector<int> fvElimPositionOf;
    std::vector<int> fvElimRowIndices;
    int fElimSuperSubjects = 1;
    // Whether the eliminated equations of the pass hold several super-subjects.
    bool EliminatedSpansSuperSubjects() const { return fbEliminatedPass && !fvElimPositionOf.empty(); }
    std::vector<double> fvBeta;
    std::vector<double> fvGamma;
    std::vector<double> fvZVinvResid;
    ReVero_820::AkBitSet fBetaRedundancy;
    ReVero_820::AkBitSet fDesignEstimable;
    std::vector<double>* fpTheta;
    std::vector<GLMMConst_800::ConstrType4CovParams> fvConstrTypes;
    std::vector<int> fvConstrList;
    std::vector<GLMMConst_800::CovarParamType> fvParamTypes;
    std::vector<double> fvBoundStepFractions;
    double fObjective;
    double fLogDetV;
    // The last weight-over-residual ratio whose logarithm a record added to log |V|, and that
    // logarithm: the records of a diagonal R mostly repeat it.
    double fLogRatioKey = std::numeric_limits<double>::quiet_NaN();
    double fLogRatio = 0.0;
    double fResidQuad;
    double fLogDetXVX;
    double fScaleJacobian;
    std::vector<double> fvGradient;
    ReVero_820::AkSymMatrix fHessian;
    ReVero_820::AkSymMatrix fHessCommon;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpHessNewton;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpHessREML;
    ReVero_820::AkSymMatrix fHessianInv;
    ReVero_820::AkBitSet fRedundancy4Hess;
    ReVero_820::AkSymBlockDiagMatrix* fpGMatrix;
    std::unique_ptr<ReVero_820::AkSymBlockDiagMatrix> fpGCholesky;
    ReVero_820::AkSymMatrix fMmeMatrix;
    ReVero_820::AkSymMatrix fXvxBlock;
    // The fixed block as it was swept, and what its entries lack of the exact sums of their
    // terms where the eliminated equations kept that (else 0 rows); the work areas of its
    // double-double factor.
    ReVero_820::AkSymMatrix fXvxUnswept;
    ReVero_820::AkSymMatrix fXvxRounding;
    std::vector<int> fvRefineIndex;
    std::vector<double> fvRefineHi;
    std::vector<double> fvRefineLo;
    std::vector<double> fvRefineInverse;
    std::vector<double> fvRefineInverseLo;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRBlock;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRStar;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRStarInv;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRInv;
    std::unique_ptr<ReVero_820::AkSparseRectMatrix> fpXzyRows;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpWDiag;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpWDiagInv;
    GLMMCovar_800::GLMMDesignMatrix* fpDesignMatrix;
    GLMMCovar_800::GLMMCovarManager* fpCovManager;
    GLMMConst_800::ThetaEstType fThetaEstType;
    AkConst::AkHessianCompMethod fHessianMethod;
    double fSingularityTol;
    std::vector<int> fvSuperSubjectVars;
    std::vector<int> fvSuperSubjectValues;
    std::vector<int> fvRepSubjectVars;
    std::vector<double> fvRepSubjValues;
    int fRepGroup;
    std::vector<int> fvRBlockRows;
    std::vector<double> fvRBlockWeights;
    std::vector<double> fvCurRowFactors;
    int fNFixed;
    int fNFixedEffects;
    int fNRandom;
    int fNRandomEffects;
    std::vector<int> fvRowIndices;
    std::vector<double> fvRowValues;
    // The rows of the handler's kept records (KeepRowsOf): length entries a record, the record's
    // slot filled once its row is in.
    struct KeptRows {
        const double* base = nullptr;
        std::size_t width = 0;
        std::size_t count = 0;
        std::size_t limitBytes = 0;
        std::size_t length = 0;
        std::vector<int> indices;
        std::vector<double> values;
        std::vector<unsigned char> filled;
        std::size_t nFilled = 0;
        // The rows did not fit or came out of different lengths: none is kept for this block.
        bool givenUp = false;
    };
    KeptRows fKeptRows;
    double fRowWeight;
    bool fbDiagonalR;
    double fNCases;
    double fNWCases;
    int fLastRBlock;
    int fRowFactorVar;
    int fRegrWeightVar;
    int fNGParams;
    int fNRParams;
    int fNRParamsInGroup;
    int fNRepeatedGroups;
    bool fbDerivPass;
    bool fbWantHessian;
    bool fbWantGradient;
    bool fbLLPass;
    bool fbPostEstPass;
    bool fbWantSatterthwaite;
    ReVero_820::AkSymMatrix fGDerivWork;
    ReVero_820::AkDiagMatrix fGDerivDiagWork;
    std::vector<double> fvGradTraceG;
    std::vector<double> fvGradQuadG;
    std::vector<double> fvGradREMLG;
    std::vector<double> fvGradTraceR;
    std::vector<double> fvGradQuadR;
    std::vector<double> fvGradREMLR;
    ReVero_820::AkSymMatrix fGHessWork;
    ReVero_820::AkSymMatrix fPMatrix;
    GLMMYWAdapter* fpYWAdapter;
    ReVero_820::AkSymMatrix fSweptLBlock;
    ReVero_820::AkSymMatrix fNegCzz;
    bool fbTransformedX;
    bool fbTransformedY;
    std::vector<int> fvRBlockGroups;
    std::vector<std::vector<double>> fvRBlockRInvDiag;
    std::vector<double> fvCurRInvDiag;
    std::vector<std::vector<int>> fvRBlockRowLists;
    std::vector<std::vector<double>> fvRBlockWeightLists;
    std::vector<std::vector<double>> fvRBlockY;
    std::vector<double> fvCurY;
    std::vector<std::vector<double>> fvRBlockRowFactors;
    std::vector<std::unique_ptr<ReVero_820::AkSparseRectMatrix>> fvRBlockXRows;
    std::vector<std::unique_ptr<ReVero_820::AkSparseRectMatrix>> fvRBlockZRows;
    ReVero_820::AkSymMatrix fZRinvZ;
    ReVero_820::AkRectMatrix fZRinvX;
    std::vector<double> fvZRinvY;
    std::vector<double> fvZRinvResid;
    std::vector<double> fvRBlockResid;
    std::vector<double> fvNegGammaHat;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpNegCzzZRinvX;
    std::vector<std::unique_ptr<ReVero_820::AkRectMatrix>> fvCzzZWzPerR;
    // Temporaries of the R derivatives: Z'WZ, Z'WX, X'WX, Z'W r, a rectangular and three
    // symmetric scratch matrices (X'WX and the rectangular one also serve post-estimation).
    ReVero_820::AkSymMatrix fZWZ;
    ReVero_820::AkRectMatrix fZWX;
    ReVero_820::AkSymMatrix fXWX;
    std::vector<double> fvZWResid;
    ReVero_820::AkRectMatrix fRDerivRectWork;
    ReVero_820::AkSymMatrix fQQWork;
    ReVero_820::AkSymMatrix fPPWork1;
    ReVero_820::AkSymMatrix fPPWork2;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRDerivLeft;
    ReVero_820::IAkSymMatrix* fpCurWDeriv;
    std::vector<std::unique_ptr<ReVero_820::IAkSymMatrix>> fvWDerivs;
    std::vector<std::unique_ptr<ReVero_820::IAkSymMatrix>> fvRInvRdotRinvs;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRDerivRight;
    std::vector<std::vector<double>> fvDGu;
    std::vector<std::vector<double>> fvXvdvResid;
    std::vector<std::unique_ptr<ReVero_820::AkSymMatrix>> fvXvdvX;
    std::vector<ReVero_820::AkRectMatrix> fvDGzvx;
    std::vector<int> fvGBlockOffsets;
    ReVero_820::AkSymBlockDiagMatrix fGDerivBlockWork;
    ReVero_820::AkSymMatrix fPmpWork;
    // Temporaries of the G Hessian.
    ReVero_820::AkRectMatrix fGHessRectWork;
    ReVero_820::AkSymMatrix fGHessSymWork1;
    ReVero_820::AkSymMatrix fGHessSymWork2;
    std::vector<std::vector<double>> fvZWResidPerR;
    std::vector<std::unique_ptr<ReVero_820::AkRectMatrix>> fvZRdVxPerR;
    std::vector<ReVero_820::AkSymMatrix> fvZWzPerR;
    // Temporaries of the R derivatives.
    ReVero_820::AkRectMatrix fRDerivRect1;
    ReVero_820::AkRectMatrix fRDerivRect2;
    std::vector<std::unique_ptr<ReVero_820::IAkSymMatrix>> fvRFirstDerivs;
    std::vector<std::unique_ptr<ReVero_820::IAkSymMatrix>> fvRFirstDerivsAlt;
    // Further workspaces of the R derivatives: R'' , D R'' D and the sum of the inverse
    // products; a rectangular matrix and a vector; Z'Y Z, Z'Y X, X'Y X and a rectangular one.
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRSecondDeriv;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpRSecondDerivStar;
    std::unique_ptr<ReVero_820::IAkSymMatrix> fpYMatrix;
    ReVero_820::AkRectMatrix fRWorkRect;
    std::vector<double> fvRWork;
    ReVero_820::AkSymMatrix fZYZ;
    ReVero_820::AkRectMatrix fZYX;
    ReVero_820::AkSymMatrix fXYX;
    ReVero_820::AkRectMatrix fRWorkRect2;
    ReVero_820::AkBitSet fRParamsUsed;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpC21LeftPart;
    std::unique_ptr<ReVero_820::AkSymBlockDiagMatrix> fpC22FirstPart;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpCovbMatrix;
    AkConst::AkCovbType fCovbType;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpRobustMeat;
    double fPearsonChiSq;
    bool fbIsNominal;
    int fNCategories;
    int fDependentVar;
    std::vector<std::vector<double>> fvRecordProbs;
    std::vector<std::vector<int>> fvRecordXIndices;
    std::vector<std::vector<double>> fvRecordXValues;
    std::vector<std::vector<int>> fvRecordZIndices;
    std::vector<std::vector<double>> fvRecordZValues;
    ReVero_820::AkSymMatrix fXPrimeX;
    double fSSt;
    double fSStWeight;
    double fSStMean;
    std::vector<std::unique_ptr<ReVero_820::AkSymMatrix>> fvDerivC11;
    std::vector<std::vector<std::unique_ptr<ReVero_820::AkSymMatrix>>> fvWzzDeriv4RParams;
    std::vector<std::vector<std::unique_ptr<ReVero_820::AkRectMatrix>>> fvWzxDeriv4RParams;
    // Nonzero G-derivative blocks with their first row; the blocks are not owned.
    std::vector<std::pair<ReVero_820::AkSymBlockDiagMatrix*, int>> fvNzDerivGBlk;
    std::unique_ptr<ReVero_820::AkSymBlockDiagMatrix> fpGInverse;
    int fSSIndex;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpRectScale;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpRectScaleInv;
    std::unique_ptr<ReVero_820::AkDiagMatrix> fpDiagScale;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpOrdinalDerivTransform;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& frWarnings;
    bool fbIsOrdinal;
    std::vector<std::vector<double>> fvRecordDerivs;
    std::vector<double> fvRecordFreqs;

    // Work areas of the passes, sized once and reused: the reference diagonal of a sweep, the
    // pivots kept by the super-subject sweep, the reference diagonal of R*^-1 and a determinant.
    std::vector<double> fvSweepReference;
    ReVero_820::AkBitSet fSuperSubjectKept;
    std::vector<double> fvRStarReference;
    std::vector<double> fvXvNu;
    ReVero_820::AkSymMatrix fRStarFactor;
    // A super-subject has been opened in the current pass (without super-subject variables the
    // empty value list cannot tell).
    bool fbSuperSubjectOpen;
    // The closing super-subject's derivative pass reads its Z'V^-1 products from the swept
    // leading rows (ZProductsFromLeadingBlock).
    bool fbZFromLeading = false;
};

} // namespace AkGLMM_800

#endif
