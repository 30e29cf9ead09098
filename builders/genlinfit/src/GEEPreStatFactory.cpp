/*
 * Makes one pass over the records and sums a Hessian record by record, without using any
 * correlation between the records of a subject. Compute forms each record's mean from the link,
 * takes the variance and the derivatives there and passes them to fAccumulator, whose total
 * becomes fHessian. A row marked invalid ends the pass, while a record that cannot be evaluated is
 * only counted. SetParam changes the functions that the next Compute will use.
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

GEEPreStatFactory::GEEPreStatFactory(GEEDesignMatrix& dm)
    : fDesignMatrix(dm),
      fSettings(dm.GetSettings()),
      fNParams(dm.GetParamSize()),
      fpLink(ReVero_820::CreateLinkFunction(fSettings.GetLinkType(), fSettings.GetLinkParam())),
      fpVariance(CreateVarianceFunction(fSettings.GetDistType(), fSettings.GetDistParam())),
      fAccumulator(std::max(fNParams, 0), fSettings, nullptr, false),
      fNBadRecords(0),
      fDist(fSettings.GetDistType()) {}

GEEPreStatFactory::~GEEPreStatFactory() = default;

// values holds the coefficients followed by the scale: with 4 entries, values[0] to values[2] are
// coefficients and values[3] is the scale. fHessian is assigned only at the end, so after an error
// it still holds what it held before.
AkStatus GEEPreStatFactory::Compute(const std::vector<double>& values) {
    if (!fDesignMatrix.NewPass())
        return GZLStatus::Error(GZLStatus::kNewPass);
    AkCommon_820::AkQueryCancel* cancel = fSettings.GetCancelPointer();
    AkStatus status;
    // A cancellation found before the first record stops the pass after that record.
    bool cancelled = GZLDataPass::Cancelled(cancel);
    if (cancelled)
        status = GZLDataPass::CancelledStatus();
    fNBadRecords = 0;
    // An empty vector gives a missing scale and no coefficients, which also keeps back() and the
    // subtraction below from being applied to it.
    const double scale = values.empty() ? AkMV::Missing() : values.back();
    fAccumulator.Initialize(scale, true);
    int good = 0;
    const std::size_t p = static_cast<std::size_t>(std::max(fNParams, 0));
    const std::size_t nBeta = values.empty() ? 0 : values.size() - 1;
    bool stopped = false;
    while (!stopped) {
        const GEEDesignMatrixRowGroup* group = fDesignMatrix.NextGroup();
        if (group == nullptr)
            break;
        for (const auto& entry : group->rows) {
            const GZLDesignMatrixRow& row = entry.second;
            // The break leaves only the loop over the group; the stopped flag ends the outer loop
            // as well.
            if (row.invalid) {
                ++fNBadRecords;
                status = GZLStatus::Error(GZLStatus::kInvalidRecordsOverflow);
                stopped = true;
                break;
            }
            bool accepted = false;
            // Without a link or a variance function no record is accepted, so the pass reads all
            // records and then reports that none was usable.
            if (fpLink && fpVariance) {
                // Limiting the sum to nBeta keeps the scale at the end of values from being used
                // as a coefficient.
                const std::size_t m = std::min({p, nBeta, row.effectValues.size()});
                double eta = row.offset;
                for (std::size_t i = 0; i < m; ++i)
                    eta += row.effectValues[i] * values[i];
                const double mu = fpLink->GetInverseValue(eta, nullptr);
                if (!AkMV::IsMissing(mu)) {
                    const double v = fpVariance->Compute(mu);
                    const double v1 = fpVariance->Get1stDerivativeValue(mu);
                    const double g1 = fpLink->Get1stDerivativeValue(mu, nullptr);
                    const double g2 = fpLink->Get2ndDerivativeValue(mu, nullptr);
                    // Increment comes last, so a record with a missing variance or derivative
                    // never reaches the sum. A refusal by Increment itself makes the record bad in
                    // the same way.
                    accepted = !AkMV::IsMissing(v) && !AkMV::IsMissing(v1) && !AkMV::IsMissing(g1) &&
                               !AkMV::IsMissing(g2) && fAccumulator.Increment(row, mu, v, v1, g1, g2);
                }
            }
            if (accepted)
                ++good;
            else
                ++fNBadRecords;
            // Checked after the record has been counted, so the counts include the record at which
            // the pass stopped.
            if (cancelled || GZLDataPass::Cancelled(cancel)) {
                status = GZLDataPass::CancelledStatus();
                stopped = true;
                break;
            }
        }
    }
    if (stopped)
        return status.IsError() ? status : GZLStatus::Error(GZLStatus::kCantBuildModel);
    // Bad records alone are no error as long as one was good. A status set earlier is kept rather
    // than replaced.
    if (fNBadRecords > 0 && good == 0) {
        if (!status.IsError())
            status = GZLStatus::Error(GZLStatus::kAllInvalidRecordsForLinkFunction);
        return status;
    }
    fHessian = fAccumulator.GetValue();
    return status;
}

// A new k reaches the next Compute through v and v1 and, with the negative binomial link, also
// through mu, g1 and g2.
bool GEEPreStatFactory::SetParam(double k) {
    return SetNegativeBinomialParam(fSettings, fpVariance.get(), fpLink.get(), k);
}

} // namespace GZLM_NAMESPACE_800
