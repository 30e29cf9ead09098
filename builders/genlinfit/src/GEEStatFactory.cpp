/*
 * Computes what one GEE iteration needs at given coefficients, working correlation and scale: the
 * gradient, the Hessian and, for scalar distributions, a new scale. Compute clears the sums and
 * chooses ScalarPass or OrdinalPass, which walk the subjects, let the shared GEESubjectWork build
 * V and M, and add each subject's products to fpGradient and fpHessian. The passes report back
 * through the status, the failure flag and the count of good records, and Compute then decides
 * whether the sums become results.
 */
#include "genlinfit/GEEStatFactory.h"

#include "GEESubjectWork.h"
#include "GZLDataPass.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

namespace {


} // namespace

GEEStatFactory::GEEStatFactory(GEEDesignMatrix& dm)
    : fDesignMatrix(dm),
      fSettings(dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fpLink(ReVero_820::CreateLinkFunction(fSettings.GetLinkType(), fSettings.GetLinkParam())),
      fpVariance(CreateVarianceFunction(fSettings.GetDistType(), fSettings.GetDistParam())),
      fpGradient(std::make_unique<GEEGradientVector>(fNParams)),
      fpHessian(std::make_unique<GEEHessianMatrix>(fNParams)),
      fNBadRecords(0),
      fPhi(0.0),
      fK(fSettings.GetDependentSize()),
      fDist(fSettings.GetDistType()) {
    // Created in the body, after the link and variance whose raw pointers it keeps. The nominal
    // multinomial reaches this with a null variance, which is why Compute tests for one before any
    // scalar record is evaluated.
    fpWork = std::make_unique<GEESubjectWork>(fSettings, fNParams, fpLink.get(), fpVariance.get(), fK - 1);
}

// Kept in this file because GEESubjectWork is a complete type here, as deleting it requires.
GEEStatFactory::~GEEStatFactory() = default;

// transformed is only ever set to true, so the caller must clear it first. r may be changed in
// place for scalar distributions, whereas the ordinal pass repairs copies and leaves it alone.
AkStatus GEEStatFactory::Compute(const std::vector<double>& beta, AkSymMatrix& r, double phi, bool& transformed) {
    AkStatus status;
    if (!fDesignMatrix.NewPass())
        status = GZLStatus::Error(GZLStatus::kNewPass);
    // The sums are cleared even when the pass could not start. The published fvGradient, fHessian
    // and fPhi are untouched by that early return.
    fpGradient->Clear();
    fpHessian->Clear();
    fScale.Clear();
    if (status.IsError())
        return status;
    // The status is set but the pass is still entered; it returns at the check after a record.
    if (GZLDataPass::Cancelled(fSettings.GetCancelPointer()))
        status = GZLDataPass::CancelledStatus();
    fNBadRecords = 0;
    int good = 0;
    bool subjectFailed = false;
    const bool ordinal = fDist == AkConst::DIST_ORDINAL_MULTINOMIAL;
    if (!fpLink) {
        // A link type without a link function: nothing can be evaluated.
        subjectFailed = true;
    } else if (ordinal) {
        OrdinalPass(beta, r, phi, transformed, status, subjectFailed, good);
    } else if (fpVariance) {
        bool changed = false;
        double ridge = 0.0;
        // One repair before the pass serves all subjects, since the scalar correlation does not
        // depend on the record values as the ordinal one does.
        r.TransformToPositiveDefinite(kGEEPositiveDefiniteTolerance, changed, ridge);
        if (changed)
            transformed = true;
        ScalarPass(beta, r, phi, status, subjectFailed, good);
    } else {
        // No scalar variance (the nominal multinomial): nothing can be evaluated.
        subjectFailed = true;
    }
    // With 0 good and 5 bad records the model cannot be built; with 1 good and 5 bad, or with no
    // records at all, the sums are taken. A cancelled pass may also store its partial sums here,
    // so the returned status has to be read before the results.
    if ((good > 0 || fNBadRecords == 0) && !subjectFailed) {
        fvGradient = fpGradient->GetValue();
        fHessian = fpHessian->GetValue();
        // OrdinalPass adds nothing to fScale, hence the plain 0.
        fPhi = ordinal ? 0.0 : fScale.GetValue();
    } else if (!status.IsError()) {
        status = GZLStatus::Error(GZLStatus::kCantBuildModel);
    }
    return status;
}

// Leaves when the groups run out, when a record check finds a cancellation, or when a subject's
// matrices fail.
void GEEStatFactory::ScalarPass(const std::vector<double>& beta, const AkSymMatrix& r, double phi, AkStatus& status,
                                bool& subjectFailed, int& good) {
    AkCommon_820::AkQueryCancel* cancel = fSettings.GetCancelPointer();
    GEESubjectWork& work = *fpWork;
    GEERecordValues values;
    while (!subjectFailed) {
        const GEEDesignMatrixRowGroup* group = fDesignMatrix.NextGroup();
        if (group == nullptr)
            return;
        const int n = static_cast<int>(group->rows.size());
        work.StartSubject(n);
        int subjectGood = 0;
        for (int c = 0; c < n; ++c) {
            const GZLDesignMatrixRow& row = group->rows[static_cast<std::size_t>(c)].second;
            bool usable = work.EvaluateRecord(row, beta, c, values);
            // A record must also be accepted by the scale sum to count as usable; a missing return
            // value means it was not.
            if (usable)
                usable = !AkMV::IsMissing(
                    fScale.Increment(values.y, values.mu, values.variance, row.frequencyWeight, row.omegaWeight));
            if (usable) {
                ++good;
                ++subjectGood;
            } else {
                ++fNBadRecords;
            }
            if (GZLDataPass::Cancelled(cancel)) {
                status = GZLDataPass::CancelledStatus();
                return;
            }
        }
        // A subject without a usable record has nothing to add; whether the pass as a whole had
        // usable records is judged at its end.
        if (subjectGood == 0)
            continue;
        work.LoadPositions(*group);
        const double w = group->rows.front().second.frequencyWeight;
        // The order matters and the chain stops at the first failure: V, then its inverse and M =
        // w D V^-1, then M e for the gradient and M with D for the Hessian. Since w is already in
        // M, both sums carry it once. A failure between the two increments leaves them uneven, but
        // Compute then publishes neither.
        subjectFailed = !work.ComputeAR(r, phi) || !work.ComputeDerivativeV(w) ||
                        !fpGradient->Increment(work.GetM(), work.GetResiduals()) ||
                        !fpHessian->Increment(work.GetM(), work.GetD());
    }
}

// Differs from the scalar pass in that the correlation depends on each record's category
// probabilities, so it is completed and repaired subject by subject.
void GEEStatFactory::OrdinalPass(const std::vector<double>& beta, const AkSymMatrix& r, double phi,
                                 bool& transformed, AkStatus& status, bool& subjectFailed, int& good) {
    AkCommon_820::AkQueryCancel* cancel = fSettings.GetCancelPointer();
    GEESubjectWork& work = *fpWork;
    while (!subjectFailed) {
        const GEEDesignMatrixRowGroup* group = fDesignMatrix.NextGroup();
        if (group == nullptr)
            return;
        const int n = static_cast<int>(group->rows.size());
        // Starts again from the common correlation, whose between-record blocks are shared; the
        // within-record blocks are written by the evaluation below.
        fRStar = r;
        work.StartOrdinalSubject(n);
        for (int c = 0; c < n; ++c) {
            const auto& entry = group->rows[static_cast<std::size_t>(c)];
            // A record without a position (a negative one) uses its index in the group.
            work.EvaluateOrdinalRecord(entry.second, beta, c, fRStar, entry.first >= 0 ? entry.first : c);
            // The ordinal evaluation has no failure return, so each record counts as good and
            // fNBadRecords stays 0.
            ++good;
            if (GZLDataPass::Cancelled(cancel)) {
                status = GZLDataPass::CancelledStatus();
                return;
            }
        }
        work.LoadPositions(*group);
        // One changed subject is enough to set the flag, and later subjects do not clear it.
        if (work.RepairOrdinalSubject(fRStar))
            transformed = true;
        const double w = group->rows.front().second.frequencyWeight;
        subjectFailed = !work.ComputeARMultinomial(fRStar, phi) || !work.ComputeDerivativeV(w) ||
                        !fpGradient->Increment(work.GetM(), work.GetResiduals()) ||
                        !fpHessian->Increment(work.GetM(), work.GetD());
    }
}

// Gives false and changes nothing for other distributions. Sums already formed are not recomputed;
// k takes effect with the next Compute.
bool GEEStatFactory::SetParam(double k) {
    return SetNegativeBinomialParam(fSettings, fpVariance.get(), fpLink.get(), k);
}

// Shows the running sums and the stored results separately, as they can differ after a pass that
// failed.
void GEEStatFactory::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEStatFactory display start");
    fpGradient->Display();
    fpHessian->Display();
    DisplayDV("The gradient vector", fvGradient, false);
    DisplayText(1L, "The Hessian matrix: ");
    fHessian.Display();
    DisplayText(1L, "GEEStatFactory display end");
}

} // namespace GZLM_NAMESPACE_800
