#include "lsqcore/AkRecordIterHandler.h"

#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "lsqcore/IAkAccumStats.h"
#include "lsqcore/IAkRegModel.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/RecordIterator.h"

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Record;

AkRecordIterHandler::AkRecordIterHandler(AkCommon_820::MultiPassRecordIter& source, AkCancelInfo& cancel,
                                         const AkRegRecordValidator& validator, int dependent, int freqWeight,
                                         int regrWeight)
    : fSource(source),
      fCancel(cancel),
      fpModel(nullptr),
      fpAccum(nullptr),
      fDependent(dependent),
      fFreqWeight(freqWeight),
      fRegrWeight(regrWeight),
      fValidator(validator) {}

AkRecordIterHandler::~AkRecordIterHandler() = default;

void AkRecordIterHandler::SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) {
    fpAccum = accumulator;
    fpModel = model;
}

void AkRecordIterHandler::ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) {
    if (fpAccum != nullptr)
        fpAccum->Reset(method, separationCheck);
}

void AkRecordIterHandler::CleanStatsModel() {
    fpAccum = nullptr;
    fpModel = nullptr;
}

AkStatus AkRecordIterHandler::ComputeStatsForOptimizer(bool logLikelihoodOnly) {
    if (fSource.NewPass() != 0) {
        fStatus = AkStatus(AkLsqStatus::kNoValidRecord, false);
        return fStatus;
    }
    AkStatus status = fStatus;
    if (status.IsError())
        return status;
    if (fpAccum == nullptr || fpModel == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    const std::vector<int>& local = fpModel->GetDepCatLocalInds();
    const int nLocal = static_cast<int>(local.size());
    while (fSource.HasMore() && !status.IsError() && !fCancel.WillCancel()) {
        const Record* record = fSource.Next();
        if (record == nullptr)
            return AkStatus(AkLsqStatus::kNullRecordInEstimation, false);
        if (!fValidator.IsValidRecord(*record, status))
            continue;
        // The accumulator takes local category indices (the reference last).
        const double y = (*record)[fDependent];
        const int code = y > -1.0 && y < static_cast<double>(nLocal) ? static_cast<int>(y) : -1;
        const int category = code >= 0 ? local[code] : -1;
        if (category < 0)
            continue;
        int n = 0;
        if (!fpModel->ExpandAndCompressRow(record->GetAll(), n, fvIndices, fvValues))
            continue;
        double weight = 1.0;
        if (fFreqWeight >= 0)
            weight *= (*record)[fFreqWeight];
        if (fRegrWeight >= 0)
            weight *= (*record)[fRegrWeight];
        if (fpAccum->UpdateForRow(fvIndices, fvValues, category, weight, logLikelihoodOnly) == -1) {
            fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
            return fStatus;
        }
    }
    return status;
}

} // namespace ReVero_820
