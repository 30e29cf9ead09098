/*
 * Runs the pass that follows the GEE estimation: for each subject it forms M e and adds its
 * weighted outer product to fB, the middle part of a sandwich estimate, and for the scalar
 * distributions it also sums a quasi-likelihood or a deviance into fQ. Compute takes row groups
 * from the design matrix one at a time and hands the matrix work to a GEESubjectWork whose buffers
 * carry over from one subject to the next. Its calls have a fixed order: start the subject,
 * evaluate its records, load positions, build V, then invert it and form M. An ordinal pass works
 * on a repaired copy of the correlation and leaves fQ missing.
 */
#include "genlinfit/GEEStatFactory.h"

#include "GEESubjectWork.h"
#include "GZLDataPass.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

namespace {


// The constructor creates exactly one likelihood object from this answer. A binomial distribution
// gets the quasi-likelihood whatever the likelihood type, so the deviance branch never sees one.
bool UsesQuasiLikelihood(const GZLSettings& s) {
    return s.GetLLType() == GZLConst_800::LL_KERNEL || s.GetDistType() == AkConst::DIST_BINOMIAL;
}

} // namespace

GEEPostStatFactory::GEEPostStatFactory(GEEDesignMatrix& dm)
    : fDesignMatrix(dm),
      fSettings(dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fpLink(ReVero_820::CreateLinkFunction(fSettings.GetLinkType(), fSettings.GetLinkParam())),
      fpVariance(CreateVarianceFunction(fSettings.GetDistType(), fSettings.GetDistParam())),
      fvU(static_cast<std::size_t>(std::max(fNParams, 0)), 0.0),
      fB(std::max(fNParams, 0), true),
      fQ(AkMV::Missing()),
      fNBadRecords(0),
      fPhi(1.0),
      fK(fSettings.GetDependentSize()),
      fDist(fSettings.GetDistType()) {
    if (UsesQuasiLikelihood(fSettings))
        fpQuasi.reset(CreateQuasiLogLikeFunction(fDist, fSettings.GetDistParam()));
    else
        fpDeviance.reset(CreateDevianceFunction(fDist, fSettings.GetDistParam()));
    // The work object keeps the raw link and variance pointers, so both must exist by now and must
    // live as long as it does. The last argument is the number of responses an ordinal record
    // contributes, one less than its categories.
    fpWork = std::make_unique<GEESubjectWork>(fSettings, fNParams, fpLink.get(), fpVariance.get(), fK - 1);
}

// Defined here because destroying the owned GEESubjectWork needs its complete type.
GEEPostStatFactory::~GEEPostStatFactory() = default;

AkStatus GEEPostStatFactory::Compute(const std::vector<double>& beta, const AkSymMatrix& r, double phi) {
    AkStatus status;
    // A failed start is only noted at first, so that fB, fQ and fPhi are still reset before the
    // return and no results of an earlier pass stay behind with the error.
    if (!fDesignMatrix.NewPass())
        status = GZLStatus::Error(GZLStatus::kNewPass);
    const bool ordinal = fDist == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const bool fixedScale = fSettings.GetScaleType() == GZLConst_800::SCALE_FIXED;
    // With a fixed scale phi enters the quasi-likelihood here, which is why its value needs no
    // division at the end, while the deviance does.
    if (fpQuasi)
        fpQuasi->Initialize(fixedScale ? phi : 1.0);
    if (fpDeviance)
        fpDeviance->Initialize();
    fB.SetNRows(std::max(fNParams, 0), true);
    fQ = AkMV::Missing();
    fPhi = phi;
    if (status.IsError())
        return status;

    AkCommon_820::AkQueryCancel* cancel = fSettings.GetCancelPointer();
    // A cancellation found here only sets the status; the loop leaves through its own check, made
    // after a record.
    if (GZLDataPass::Cancelled(cancel))
        status = GZLDataPass::CancelledStatus();
    fNBadRecords = 0;
    const bool singleBinomial = fSettings.IsSingleDependentForBinomial();
    const bool eventsTrials = fSettings.IsEventsTrialsForBinomial();
    // The ordinal model needs just the link, since its variances come from the category
    // probabilities. Otherwise the variance and one likelihood object are needed too. When
    // something is missing the loop is never entered and the pass ends with kPostEstimation,
    // unless the status is already an error.
    const bool canEvaluate = fpLink && (ordinal || (fpVariance && (fpQuasi || fpDeviance)));
    GEESubjectWork& work = *fpWork;
    GEERecordValues values;
    int usable = 0;
    int unusable = 0;
    bool failed = !canEvaluate;
    bool stopped = false;
    while (!failed && !stopped) {
        const GEEDesignMatrixRowGroup* group = fDesignMatrix.NextGroup();
        if (group == nullptr)
            break;
        const int n = static_cast<int>(group->rows.size());
        // The first row's frequency weight stands for the whole subject, so the rows of a group
        // are expected to share it; front() also needs a group with at least one row.
        const double w = group->rows.front().second.frequencyWeight;
        if (ordinal) {
            // A fresh copy per subject, because the evaluation overwrites its diagonal blocks and
            // the repair may change the rest. Reusing it would carry one subject's probabilities
            // into the next.
            fRStar = r;
            work.StartOrdinalSubject(n);
            for (int c = 0; c < n && !stopped; ++c) {
                const auto& entry = group->rows[static_cast<std::size_t>(c)];
                work.EvaluateOrdinalRecord(entry.second, beta, c, fRStar, entry.first >= 0 ? entry.first : c);
                ++usable;
                stopped = GZLDataPass::Cancelled(cancel);
            }
            if (stopped)
                break;
            // The repair reads the positions and sets the between-record factor that
            // ComputeARMultinomial applies, so these three calls cannot change places.
            work.LoadPositions(*group);
            work.RepairOrdinalSubject(fRStar);
            failed = !work.ComputeARMultinomial(fRStar, phi);
        } else {
            // The quasi-likelihood (or deviance) of every record whose mean can be formed.
            for (int c = 0; c < n && !stopped; ++c) {
                const GZLDesignMatrixRow& row = group->rows[static_cast<std::size_t>(c)].second;
                double eta = row.offset;
                // The sum stops at the shortest of the three lengths, so a parameter without a
                // coefficient or an effect value adds nothing.
                const std::size_t m = std::min({static_cast<std::size_t>(std::max(fNParams, 0)), beta.size(),
                                                row.effectValues.size()});
                for (std::size_t i = 0; i < m; ++i)
                    eta += row.effectValues[i] * beta[i];
                const double mu = fpLink->GetInverseValue(eta, nullptr);
                if (AkMV::IsMissing(mu)) {
                    // Only a missing mean counts as a bad record here. Records refused by the
                    // second loop go into the local count of unusable ones instead.
                    ++fNBadRecords;
                } else {
                    const double y = singleBinomial ? fSettings.CheckDepCategory(row.dependent) : row.dependent;
                    // A single binomial response is one trial. For events/trials rows the weight
                    // below is divided back: an omegaWeight of 20 with 10 trials gives omega 2,
                    // and 0 trials leaves the weight undivided.
                    const double trials = singleBinomial ? 1.0 : row.trials;
                    // The scale weight of an events/trials row already carries the trials, which
                    // the binomial term counts itself.
                    const double omega =
                        eventsTrials && row.trials != 0.0 ? row.omegaWeight / row.trials : row.omegaWeight;
                    // The kernel type implies that fpQuasi exists, by the choice made in the
                    // constructor. The order of mean and response differs between the
                    // quasi-likelihood and the deviance calls.
                    if (fSettings.GetLLType() == GZLConst_800::LL_KERNEL)
                        fpQuasi->Compute(y, mu, omega, row.frequencyWeight, trials);
                    else if (fpQuasi)
                        fpQuasi->ComputeFullQuasiLikeliHood(y, mu, omega, row.frequencyWeight, trials);
                    else
                        fpDeviance->Compute(mu, y, row.frequencyWeight, row.omegaWeight, 1.0, row.events);
                }
                stopped = GZLDataPass::Cancelled(cancel);
            }
            if (stopped)
                break;
            // The subject's contribution to the middle part from its usable records.
            work.StartSubject(n);
            // Counted per subject as well as per pass: this one decides whether the subject adds
            // to fB, the other whether the pass succeeded.
            int subjectUsable = 0;
            for (int c = 0; c < n; ++c) {
                const GZLDesignMatrixRow& row = group->rows[static_cast<std::size_t>(c)].second;
                // A variance of 0 leaves the record without a standard deviation, as in the
                // statistics pass, where it has no Pearson residual.
                if (work.EvaluateRecord(row, beta, c, values) && values.variance != 0.0) {
                    ++usable;
                    ++subjectUsable;
                } else {
                    ++unusable;
                }
            }
            // With no usable record the standard deviations give V nothing to invert, and
            // ComputeDerivativeV would report a failure that ends the pass for all subjects.
            if (subjectUsable == 0)
                continue;
            work.LoadPositions(*group);
            failed = !work.ComputeAR(r, phi);
        }
        // M is built with weight 1 because w is handed to UpdateXX. Weighted already in M, w would
        // enter the product of fvU with itself as a square: 3 would count as 9 before UpdateXX
        // applies it again.
        if (!failed)
            failed = !work.ComputeDerivativeV(1.0) || !work.GetM().ComputeRV(work.GetResiduals(), fvU);
        if (!failed)
            fB.UpdateXX(fvU, w);
    }
    if (stopped && !status.IsError())
        status = GZLDataPass::CancelledStatus();
    // A few unusable records are tolerated. The pass fails when a matrix step failed or when there
    // were records and none was usable; a pass without records is no error.
    if (!status.IsError() && (failed || (usable == 0 && unusable > 0)))
        status = GZLStatus::Error(GZLStatus::kPostEstimation);
    // The ordinal branch feeds neither likelihood object, so fQ stays missing.
    if (status.IsError() || ordinal)
        return status;
    if (fpQuasi) {
        fQ = fpQuasi->GetValue();
    } else {
        // Brings the deviance to the scale of a log-likelihood: a deviance of 12 gives -6, or -3
        // when the scale is fixed at phi = 2. A missing deviance leaves fQ missing.
        const double deviance = fpDeviance->GetValue();
        if (!AkMV::IsMissing(deviance))
            fQ = fixedScale ? deviance / (-2.0 * phi) : deviance / -2.0;
    }
    return status;
}

// The common helper goes first, since it refuses other distributions and then nothing has been
// changed. The likelihood object was created with its own parameter and has to be given k
// separately, or it would disagree with the variance function.
bool GEEPostStatFactory::SetParam(double k) {
    if (!SetNegativeBinomialParam(fSettings, fpVariance.get(), fpLink.get(), k))
        return false;
    if (fpQuasi)
        fpQuasi->SetParam(k);
    if (fpDeviance)
        fpDeviance->SetParam(k);
    return true;
}

} // namespace GZLM_NAMESPACE_800
