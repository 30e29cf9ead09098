#ifndef GENLINFIT_GEESTATFACTORY_H
#define GENLINFIT_GEESTATFACTORY_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEGradientVector.h"
#include "genlinfit/GEEHessianMatrix.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGEEQuasiLikeliHoodFunc.h"
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GEESubjectWork;

// One pass of generalized estimating equations over the subjects of a GEE design matrix at given
// parameters, working correlation R and scale phi: the estimating function g = sum of
// w D V^-1 (y - mu), the matrix H = sum of w D V^-1 D' (information form) and the weighted
// Pearson sum from which the scale is estimated. D is the P-by-n matrix of derivatives of a
// subject's means, V = phi A R A its working covariance (A the standard deviations, R restricted
// to the subject's within-subject positions) and w its first record's frequency weight. A record
// whose mean, variance or link derivative cannot be used is counted as bad and adds nothing; a
// subject none of whose records is usable is skipped. The ordinal multinomial model contributes
// the K-1 category indicators of every record.
class GEEStatFactory {
public:
    explicit GEEStatFactory(GEEDesignMatrix& dm);
    GEEStatFactory(const GEEStatFactory&) = delete;
    GEEStatFactory& operator=(const GEEStatFactory&) = delete;
    ~GEEStatFactory();

    /// One pass at beta. R is first made positive definite in place (transformed is set, never
    /// cleared, when that changed it). Errors: 130089 when the design matrix refuses a new
    /// pass, 1 when the settings' cancel object answers yes (polled at the start and after every
    /// record), 130018 when no record of the pass was usable while some were not, or when a
    /// subject's covariance, inverse or accumulation failed; with 130018 the results of an
    /// earlier pass stay as they were.
    AkCommon_820::AkStatus Compute(const std::vector<double>& beta, ReVero_820::AkSymMatrix& r, double phi,
                                   bool& transformed);
    /// g of the last successful pass (P entries).
    const std::vector<double>& GetGradientVector() const { return fvGradient; }
    /// H of the last successful pass (order P).
    const ReVero_820::AkSymMatrix& GetHessianMatrix() const { return fHessian; }
    /// The Pearson sum sum f |omega / V| (y - mu)^2 of the last successful pass; 0 for the
    /// multinomial.
    double GetPhiValue() const { return fPhi; }
    /// The records of the last pass that could not be used.
    int GetNBadRecords() const { return fNBadRecords; }
    /// The negative binomial k to the variance function and, for the negative binomial link, to
    /// the link; false, nothing changed, for any other distribution.
    bool SetParam(double k);
    /// Dumps the two accumulators, the gradient and the Hessian to the display stream.
    void Display() const;

private:
    void ScalarPass(const std::vector<double>& beta, const ReVero_820::AkSymMatrix& r, double phi,
                    AkCommon_820::AkStatus& status, bool& subjectFailed, int& good);
    void OrdinalPass(const std::vector<double>& beta, const ReVero_820::AkSymMatrix& r, double phi,
                     bool& transformed, AkCommon_820::AkStatus& status, bool& subjectFailed, int& good);

    GEEDesignMatrix& fDesignMatrix;
    const GZLSettings& fSettings;
    int fNParams;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::unique_ptr<GEEGradientVector> fpGradient;
    std::unique_ptr<GEEHessianMatrix> fpHessian;
    std::vector<double> fvGradient;
    ReVero_820::AkSymMatrix fHessian;
    std::unique_ptr<GEESubjectWork> fpWork;
    ReVero_820::AkSymMatrix fRStar;
    int fNBadRecords;
    double fPhi;
    GEEScaleParameter fScale;
    int fK;
    AkConst::DistType fDist;
};

// The pass after a GEE fit: the middle part B = sum of w u u' of the robust covariance, with
// u = D V^-1 (y - mu), and the quasi-likelihood of the working independence model (missing for
// the multinomial). Built for one computation; also run by the generalized score tests at their
// own parameters and scale.
class GEEPostStatFactory {
public:
    explicit GEEPostStatFactory(GEEDesignMatrix& dm);
    GEEPostStatFactory(const GEEPostStatFactory&) = delete;
    GEEPostStatFactory& operator=(const GEEPostStatFactory&) = delete;
    ~GEEPostStatFactory();

    /// One pass at beta, R and phi (R is not changed; an ordinal subject's copy is made positive
    /// definite). Errors: 130089 when the design matrix refuses a new pass, 1 on cancellation,
    /// 130090 when no record of the pass was usable while some were not, or when a subject's
    /// covariance, inverse or product failed.
    AkCommon_820::AkStatus Compute(const std::vector<double>& beta, const ReVero_820::AkSymMatrix& r, double phi);
    /// A copy of B (order P).
    ReVero_820::AkSymMatrix GetPartRobCovMatrix() const { return fB; }
    /// The quasi-likelihood: the kernel sum (kernel log-likelihood or binomial), else the
    /// deviance over -2 phi (fixed scale) or -2; missing before a pass, for the multinomial and
    /// when the deviance is missing.
    double GetQuasiLikelihoodValue() const { return fQ; }
    /// Records whose mean could not be formed.
    int GetNBadRecords() const { return fNBadRecords; }
    /// The negative binomial k to the variance function, the quasi-likelihood or deviance
    /// function and, for the negative binomial link, to the link; false, nothing changed,
    /// otherwise.
    bool SetParam(double k);

private:
    GEEDesignMatrix& fDesignMatrix;
    const GZLSettings& fSettings;
    int fNParams;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::unique_ptr<GEESubjectWork> fpWork;
    ReVero_820::AkSymMatrix fRStar;
    std::vector<double> fvU;
    ReVero_820::AkSymMatrix fB;
    std::unique_ptr<IGEEQuasiLikeliHoodFunc> fpQuasi;
    std::unique_ptr<IGZLDevianceFunc> fpDeviance;
    double fQ;
    int fNBadRecords;
    double fPhi;
    int fK;
    AkConst::DistType fDist;
};

// The model-based Hessian (information form) of the generalized linear model that treats every
// record as independent, at given parameters and scale, over the records of a GEE design matrix.
class GEEPreStatFactory {
public:
    explicit GEEPreStatFactory(GEEDesignMatrix& dm);
    GEEPreStatFactory(const GEEPreStatFactory&) = delete;
    GEEPreStatFactory& operator=(const GEEPreStatFactory&) = delete;
    ~GEEPreStatFactory();

    /// values = the P parameters followed by the scale. Errors: 130089 when the design matrix
    /// refuses a new pass, 1 on cancellation, 130079 for a record whose effect values could not
    /// be formed, 130073 when every evaluated record was bad; the Hessian is then not replaced.
    AkCommon_820::AkStatus Compute(const std::vector<double>& values);
    const ReVero_820::AkSymMatrix& GetHessianMatrix() const { return fHessian; }
    int GetNBadRecords() const { return fNBadRecords; }
    /// The negative binomial k to the variance function and, for the negative binomial link, to
    /// the link; false, nothing changed, otherwise.
    bool SetParam(double k);

private:
    GEEDesignMatrix& fDesignMatrix;
    const GZLSettings& fSettings;
    int fNParams;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    GZLHessianMatrix fAccumulator;
    ReVero_820::AkSymMatrix fHessian;
    int fNBadRecords;
    AkConst::DistType fDist;
};

} // namespace GZLM_NAMESPACE_800

#endif
