/*
 * Selects features by forward steps: each step tries every remaining candidate together with the
 * features already taken and keeps the one with the smallest error. KNNSpecificNumFS stops after a
 * set number of features, while KNNAutoFS replaces the stop rule by one on the change of error.
 * KNNFeatureSelection runs one such selector over all models, resetting it after each.
 * KNNBothKAndFeaSelection repeats that for each k and stores the best pair of k and features in
 * each model.
 */
#include "knnfit/selection/KNNFeatureSelection.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/model/KNNPredictionFactory.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/settings/KNNSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// The index of the first smallest value (a later one wins only when strictly smaller).
size_t FirstSmallest(const std::vector<double>& values) {
    size_t best = 0;
    // If the list is empty, or no value is below this limit, index 0 is returned.
    double bestValue = std::numeric_limits<double>::max();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] < bestValue) {
            bestValue = values[i];
            best = i;
        }
    return best;
}

} // namespace

// Selection starts from the forced features. The candidates must not contain them, which
// GetCandidateFeature sees to.
KNNSpecificNumFS::KNNSpecificNumFS(const KNNSettings& settings, const std::vector<int>& candidates,
                                   KNNPredictionFactory& factory)
    : fpSettings(&settings),
      fvCandidates(candidates),
      fvFeatures(settings.GetForcedFeature()),
      fpFactory(&factory),
      fSpecifiedNum(settings.GetSpecifiedFeaNum()),
      fForcedError(false) {}

// Puts the selector back to its starting state, so that one object can serve model after model.
void KNNSpecificNumFS::Reset(const std::vector<int>& candidates) {
    fvCandidates = candidates;
    fvFeatures = fpSettings->GetForcedFeature();
    fvErrors.clear();
    fvScratchErrors.clear();
    fForcedError = false;
}

// Builds the model with exactly these features, no fold held out, and returns its error on the
// training rows. On failure error is left unchanged.
AkStatus KNNSpecificNumFS::PredictFeature(const std::vector<int>& features, double& error, int k,
                                          KNNSingleResponseModel* model) {
    AkStatus result = model->BuildModel(features, -1);
    if (!result.IsOK()) return result;
    result = fpFactory->Summary(model, model->GetTrainingDataSetIndex(), -1, k);
    if (!result.IsOK()) {
        if (result.GetErrorCode() == KNNStatus::kPredictionErrorOverflow)
            result = KNNStatus::Error(KNNStatus::kFeaSelectionErrorOverflow);
        return result;
    }
    // Index 0 is enough because the factory is set to the summary of one model at a time.
    error = fpFactory->GetPredError()[0];
    return result;
}

// The last entry of features is a free slot that receives the winner. scratchErrors must run
// parallel to candidates and not be empty. With candidates 4, 7, 9 and errors 0.3, 0.1, 0.2,
// feature 7 takes the slot, 0.1 joins fvErrors, and 4 and 9 remain.
void KNNSpecificNumFS::SelectAndSaveFeat(std::vector<int>& features, std::vector<int>& candidates,
                                         std::vector<double>& scratchErrors) {
    const size_t best = FirstSmallest(scratchErrors);
    features.back() = candidates[best];
    fvErrors.push_back(scratchErrors[best]);
    candidates.erase(candidates.begin() + static_cast<long>(best));
    scratchErrors.clear();
}

// One forward step. On an error it leaves the last tried candidate in the slot and part of the
// scratch errors behind, so the selector has to be reset before it is used again.
AkStatus KNNSpecificNumFS::DoSelection(std::vector<int>& features, std::vector<int>& candidates,
                                       std::vector<double>& scratchErrors, int k, KNNSingleResponseModel* model) {
    AkStatus result;
    for (int candidate : candidates) {
        features.back() = candidate;
        double error = 0.0;
        result = PredictFeature(features, error, k, model);
        if (!result.IsOK()) return result;
        scratchErrors.push_back(error);
    }
    SelectAndSaveFeat(features, candidates, scratchErrors);
    return result;
}

AkStatus KNNSpecificNumFS::SpecificSelect(KNNSingleResponseModel* model, int k) {
    AkStatus result;
    if (fvCandidates.empty()) return result;
    // The value pushed does not matter: it only makes the slot that DoSelection overwrites.
    fvFeatures.push_back(fvCandidates.front());
    for (;;) {
        result = DoSelection(fvFeatures, fvCandidates, fvScratchErrors, k, model);
        if (!result.IsOK()) break;
        // CheckCondition goes first because in KNNAutoFS it may also take back the feature just
        // added, and that must happen even when no candidate is left.
        if (!CheckCondition() || fvCandidates.empty()) break;
        fvFeatures.push_back(fvCandidates.front());
    }
    return result;
}

AkStatus KNNSpecificNumFS::ComputeError(KNNSingleResponseModel* model, int k) {
    double error = 0.0;
    AkStatus result = PredictFeature(fvFeatures, error, k, model);
    if (result.IsOK()) fvErrors.push_back(error);
    return result;
}

// The error of the forced set is not an added feature and is taken off. With forced features and a
// number of 2, the third stored error gives 3 - 1 = 2 and ends the selection.
bool KNNSpecificNumFS::CheckCondition() {
    const int added = static_cast<int>(fvErrors.size()) - (fForcedError ? 1 : 0);
    return added < fSpecifiedNum;
}

AkStatus KNNSpecificNumFS::ExecuteSelect(KNNSingleResponseModel* model, int k) {
    fStatus = AkStatus();
    if (!fvFeatures.empty()) {
        fForcedError = true;
        fStatus = ComputeError(model, k);
    }
    // The number 0 has to be caught here, since SpecificSelect adds a feature before it tests the
    // condition.
    if (fStatus.IsOK() && !fvCandidates.empty() && fSpecifiedNum != 0) fStatus = SpecificSelect(model, k);
    return fStatus;
}

KNNAutoFS::KNNAutoFS(const KNNSettings& settings, const std::vector<int>& candidates, KNNPredictionFactory& factory)
    : KNNSpecificNumFS(settings, candidates, factory), fHasForced(!settings.GetForcedFeature().empty()) {}

// Makes sure fvErrors has an entry before the first forward step, as CheckCondition compares with
// the one before. That is the error of the forced set or, without one, of the best single feature.
AkStatus KNNAutoFS::ComputeInitialError(KNNSingleResponseModel* model, int k) {
    if (fHasForced) return ComputeError(model, k);
    AkStatus result;
    if (fvCandidates.empty()) return result;
    std::vector<int> single(1);
    for (int candidate : fvCandidates) {
        single[0] = candidate;
        double error = 0.0;
        result = PredictFeature(single, error, k, model);
        if (!result.IsOK()) return result;
        fvScratchErrors.push_back(error);
    }
    // Makes the one slot that SelectAndSaveFeat fills with the winner.
    fvFeatures.assign(1, 0);
    SelectAndSaveFeat(fvFeatures, fvCandidates, fvScratchErrors);
    return result;
}

AkStatus KNNAutoFS::ExecuteSelect(KNNSingleResponseModel* model, int k) {
    fAutoStatus = ComputeInitialError(model, k);
    // An error of 0 cannot be improved and would be the divisor in CheckCondition, so the
    // selection ends there.
    if (fAutoStatus.IsOK() && !fvErrors.empty() && fvErrors.back() != 0.0 && !fvCandidates.empty())
        fAutoStatus = SpecificSelect(model, k);
    fStatus = fAutoStatus;
    return fAutoStatus;
}

// Decides from the last two errors whether to go on, and may withdraw the last feature. Take range
// 0.01 and a previous error of 0.50: 0.499 is a change of 0.002, so the feature stays and
// selection stops; 0.52 is a rise of 0.04, more than twice the range, so the feature is removed
// and selection stops; 0.505 is a small rise, so selection goes on.
bool KNNAutoFS::CheckCondition() {
    const double range = fpSettings->GetSpecifiedErrRange();
    const double current = fvErrors.back();
    const double previous = fvErrors[fvErrors.size() - 2];
    if (current == 0.0) {
        // A perfect fit on the training rows by one more feature is taken as overfitting.
        fvFeatures.pop_back();
        fvErrors.pop_back();
        return false;
    }
    // previous is never 0: ExecuteSelect does not start from 0, and an error of 0 reached later
    // ends the selection above.
    const double relative = std::fabs(previous - current) / previous;
    if (relative <= range && current <= previous) return false;
    if (current > previous && relative > 2.0 * range) {
        fvFeatures.pop_back();
        fvErrors.pop_back();
        return false;
    }
    return true;
}

// With jointUse the k passed to SelectFeature is used for all models; otherwise each model brings
// its own. Problems found during set-up are kept in fStatus and reported by SelectFeature.
KNNFeatureSelection::KNNFeatureSelection(const KNNSettings& settings, std::vector<KNNSingleResponseModel*>& models,
                                         KNNCancelInfo& cancel, bool jointUse)
    : fpSettings(&settings),
      fpModels(&models),
      fpCancel(&cancel),
      fpSelector(nullptr),
      fpFactory(nullptr),
      fAutomatic(settings.IsAutoFeaSelection()),
      fSpecifiedNum(settings.GetSpecifiedFeaNum()),
      fJointUse(jointUse) {
    Initialize();
}

// The selector and the factory it points to are both owned here; settings, models and cancel info
// are borrowed.
KNNFeatureSelection::~KNNFeatureSelection() {
    delete fpSelector;
    delete fpFactory;
}

void KNNFeatureSelection::Initialize() {
    fvFeatureLists.assign(fpModels->size(), std::vector<int>());
    fvErrorLists.assign(fpModels->size(), std::vector<double>());
    GetCandidateFeature();
    if (fStatus.IsOK()) CheckAndPrepare();
}

// Takes the forced features out of the candidates so that none is tried twice. A forced feature
// that is not in the list, or is named a second time, sets the error status.
void KNNFeatureSelection::GetCandidateFeature() {
    fvCandidates = fpSettings->GetFeaList();
    for (int forced : fpSettings->GetForcedFeature()) {
        const auto at = std::find(fvCandidates.begin(), fvCandidates.end(), forced);
        if (at == fvCandidates.end())
            fStatus = KNNStatus::Error(KNNStatus::kForcedNotFeature);
        else
            fvCandidates.erase(at);
    }
}

// The selector needs the factory, so it is created second and stays null if the factory could not
// be made.
void KNNFeatureSelection::CheckAndPrepare() {
    CreateFactory();
    if (fStatus.IsOK()) CreateTheFS();
}

void KNNFeatureSelection::CreateFactory() {
    KNNPredictionSummary* summary = (*fpModels)[0]->GetPredictSummary();
    if (summary == nullptr) {
        fStatus = KNNStatus::Error(KNNStatus::kNoPredictionSummary);
        return;
    }
    // The first model's summary is just a start; SelectFeature sets the matching one before each
    // model.
    fpFactory = new KNNPredictionFactory({summary}, *fpCancel, false);
}

void KNNFeatureSelection::CreateTheFS() {
    if (fAutomatic)
        fpSelector = new KNNAutoFS(*fpSettings, fvCandidates, *fpFactory);
    else
        fpSelector = new KNNSpecificNumFS(*fpSettings, fvCandidates, *fpFactory);
}

void KNNFeatureSelection::Reset() {
    if (fpSelector != nullptr) fpSelector->Reset(fvCandidates);
}

void KNNFeatureSelection::SetModelFeature(int response) {
    fvFeatureLists[static_cast<size_t>(response)] = fpSelector->GetFeatureList();
    fvErrorLists[static_cast<size_t>(response)] = fpSelector->GetFeatureErrors();
    (*fpModels)[static_cast<size_t>(response)]->SetFeatureList(fpSelector->GetFeatureList());
}

// Runs the selection for each model in turn and stops at the first error. Models finished before
// that keep their new feature lists.
AkStatus KNNFeatureSelection::SelectFeature(int k) {
    // A failed set-up may have left the selector null, so nothing below may run.
    if (!fStatus.IsOK()) return fStatus;
    for (size_t i = 0; i < fpModels->size(); ++i) {
        KNNSingleResponseModel* model = (*fpModels)[i];
        fpFactory->SetPredictionSummary({model->GetPredictSummary()});
        const int modelK = fJointUse ? k : model->GetNumberOfK();
        const AkStatus result = fpSelector->ExecuteSelect(model, modelK);
        if (!result.IsOK()) {
            Reset();
            return result;
        }
        // Results must be copied before Reset, which clears the selector's lists.
        SetModelFeature(static_cast<int>(i));
        Reset();
    }
    return AkStatus();
}

KNNBothKAndFeaSelection::KNNBothKAndFeaSelection(std::vector<KNNSingleResponseModel*>& models,
                                                 KNNFeatureSelection& selection, const KNNSettings& settings,
                                                 KNNCancelInfo& cancel)
    : fpModels(&models),
      fpSelection(&selection),
      fpSettings(&settings),
      fMaxK(settings.GetMaxK()),
      fMinK(settings.GetMinK()),
      fpCancel(&cancel) {}

// The lists lie in one flat vector, all k of the first response, then all of the next.
void KNNBothKAndFeaSelection::Initialize() {
    const size_t lists = static_cast<size_t>(fMaxK - fMinK + 1) * fpModels->size();
    fvFeatureLists.assign(lists, std::vector<int>());
    fvErrorLists.assign(lists, std::vector<double>());
}

void KNNBothKAndFeaSelection::Clear() {
    fvChosenK.clear();
    fvChosenFeatures.clear();
    fvOneResFeatures.clear();
    fvOneResErrors.clear();
    Initialize();
}

// Runs the whole feature selection once for each k, collects the lists and the final error of each
// run, then picks the best k per response. SelectFeature writes to the models on each run, so
// their final features are set only by SaveToModels; after an error they keep what the last runs
// left.
AkStatus KNNBothKAndFeaSelection::DoSelectKAndFeature() {
    const size_t responses = fpModels->size();
    const size_t kCount = static_cast<size_t>(fMaxK - fMinK + 1);
    std::vector<double> finalErrors(responses * kCount, 0.0);
    Clear();
    AkStatus result;
    for (size_t i = 0; i < kCount; ++i) {
        result = fpSelection->SelectFeature(fMinK + static_cast<int>(i));
        if (!result.IsOK()) {
            if (result.GetErrorCode() == KNNStatus::kFeaSelectionErrorOverflow)
                result = KNNStatus::Error(KNNStatus::kJointSelectionErrorOverflow);
            break;
        }
        for (size_t r = 0; r < responses; ++r) {
            // With k from 3 to 5, response 1 and k = 4 give entry 1 * 3 + 1 = 4.
            const size_t entry = r * kCount + i;
            fvFeatureLists[entry] = fpSelection->GetFeatureList()[r];
            fvErrorLists[entry] = fpSelection->GetFeatureErrors()[r];
            // The last error belongs to the finished feature list; a run without any error counts
            // as 0.
            finalErrors[entry] = fvErrorLists[entry].empty() ? 0.0 : fvErrorLists[entry].back();
        }
    }
    if (result.IsOK()) {
        GetKAndFeatureList(finalErrors);
        SaveToModels();
    }
    fStatus = result;
    return result;
}

// Cuts out the errors of one response and takes the smallest; among equals the smaller k wins. The
// position gives both the k and the entry of its feature list.
void KNNBothKAndFeaSelection::GetKAndFeatureList(const std::vector<double>& finalErrors) {
    const size_t kCount = static_cast<size_t>(fMaxK - fMinK + 1);
    fvChosenK.assign(fpModels->size(), fMinK);
    fvChosenFeatures.assign(fpModels->size(), std::vector<int>());
    for (size_t r = 0; r < fpModels->size(); ++r) {
        const std::vector<double> own(finalErrors.begin() + static_cast<long>(r * kCount),
                                      finalErrors.begin() + static_cast<long>((r + 1) * kCount));
        const size_t best = FirstSmallest(own);
        fvChosenK[r] = fMinK + static_cast<int>(best);
        fvChosenFeatures[r] = fvFeatureLists[r * kCount + best];
    }
}

void KNNBothKAndFeaSelection::SaveToModels() {
    for (size_t r = 0; r < fpModels->size(); ++r) {
        (*fpModels)[r]->SetNumberOfK(fvChosenK[r]);
        (*fpModels)[r]->SetFeatureList(fvChosenFeatures[r]);
    }
}

// Copies the lists of one response, one per k, into a member. The reference therefore shows other
// data after the next call, and r must be a valid response index.
const std::vector<std::vector<int>>& KNNBothKAndFeaSelection::GetOneResFeatureList(int r) {
    const size_t kCount = static_cast<size_t>(fMaxK - fMinK + 1);
    fvOneResFeatures.assign(fvFeatureLists.begin() + static_cast<long>(static_cast<size_t>(r) * kCount),
                            fvFeatureLists.begin() + static_cast<long>(static_cast<size_t>(r + 1) * kCount));
    return fvOneResFeatures;
}

// Works like GetOneResFeatureList, with a buffer of its own, so results of the two can be held
// side by side.
const std::vector<std::vector<double>>& KNNBothKAndFeaSelection::GetOneResErrorList(int r) {
    const size_t kCount = static_cast<size_t>(fMaxK - fMinK + 1);
    fvOneResErrors.assign(fvErrorLists.begin() + static_cast<long>(static_cast<size_t>(r) * kCount),
                          fvErrorLists.begin() + static_cast<long>(static_cast<size_t>(r + 1) * kCount));
    return fvOneResErrors;
}

} // namespace KNN_800
