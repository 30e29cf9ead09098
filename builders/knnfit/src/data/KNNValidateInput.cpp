/*
 * Checks prepared training data against the settings before a fit, and lowers K where there are
 * too few cases. The case count is tested first, then empty folds, then constant features; these
 * errors return before the K limits are touched, so the settings change only for data that passed.
 * A lowered K gives a warning, which is also added to the KNNWarning instance.
 */
#include "knnfit/data/KNNValidateInput.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/common/KNNWarning.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/settings/KNNSettings.h"

namespace KNN_800 {

KNNValidateInput::KNNValidateInput(const KNNDataPreparation& preparation, KNNSettings& settings)
    : fpPreparation(&preparation), fpSettings(&settings) {}

AkCommon_820::AkStatus KNNValidateInput::ValidatePreparedData() {
    const int cases = fpPreparation->GetCaseCount();
    if (cases == 0) return fStatus = KNNStatus::Error(KNNStatus::kNoTrainingCase);
    if (cases == 1) return fStatus = KNNStatus::Error(KNNStatus::kOneTrainingCase);

    const std::vector<IKNNVariable*>& handlers = fpPreparation->GetVariables();
    // Fold counts matter here only when K is chosen automatically without feature selection; a
    // fold position outside the handlers, or a handler with no counts, skips the test.
    if (fpSettings->IsAutoKSelection() && !fpSettings->IsFeaSelection()) {
        const int fold = fpSettings->GetVFoldVariable();
        const std::vector<int>* counts =
            fold >= 0 && fold < static_cast<int>(handlers.size()) ? handlers[static_cast<size_t>(fold)]->GetTrainingCombinOfCat()
                                                                  : nullptr;
        if (counts != nullptr)
            for (int count : *counts)
                if (count == 0) return fStatus = KNNStatus::Error(KNNStatus::kEmptyFold);
    }

    for (int field : fpSettings->GetFeaList())
        if (field >= 0 && field < static_cast<int>(handlers.size()) && handlers[static_cast<size_t>(field)]->IsConstant())
            fStatus = KNNStatus::Error(KNNStatus::kConstantFeature);
    if (fStatus.IsError()) return fStatus;

    // The limit is one below the case count: with 10 cases, a maximum K of 12 becomes 9.
    const int largestK = cases - 1;
    if (fpSettings->IsAutoKSelection() && fpSettings->GetMaxK() > largestK) {
        fpSettings->SetMinMaxK(fpSettings->GetMinK(), largestK);
        fStatus = KNNStatus::Warning(KNNStatus::kMaxKLowered);
    } else if (fpSettings->GetSingleK() > largestK) {
        fpSettings->SetSingleK(largestK);
        fStatus = KNNStatus::Warning(KNNStatus::kSingleKLowered);
    }
    if (fStatus.IsWarning()) KNNWarning::GetInstance()->AddWarning(fStatus);
    return fStatus;
}

} // namespace KNN_800
