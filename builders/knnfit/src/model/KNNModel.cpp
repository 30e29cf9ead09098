/*
 * Fits one nearest-neighbour model per target and scores records against the training rows.
 * BuildModel creates the response models, runs selection when there is a target, builds the
 * searches, and then records the largest K and the fields in use; Score relies on that work. When
 * the targets share one neighbour search, just the first model is built and its neighbours serve
 * every target; otherwise each model searches with its own features and K. Score transforms the
 * record into a member buffer that FillResult reads, so calls on one object must not overlap.
 */
#include "knnfit/model/KNNModel.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/selection/KNNModelSelection.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

// fSelects and fShared are computed from fTargetCount, so that member has to be declared before
// them in the class. Sharing holds with fewer than two targets, or when neither feature selection
// nor weighting can give the targets different distances.
KNNModel::KNNModel(KNNDataPreparation& preparation, KNNCancelInfo& cancel)
    : fpSettings(&preparation.GetSettings()),
      fpDictionary(&preparation.GetVarList()),
      fpCancel(&cancel),
      fpPreparation(&preparation),
      fpSelection(nullptr),
      fTargetCount(static_cast<int>(preparation.GetSettings().GetCatResVar().size() +
                                    preparation.GetSettings().GetContResVar().size())),
      fLargestK(0),
      fBuilt(false),
      fSelects(fTargetCount > 0),
      fShared(fTargetCount < 2 ||
              (!preparation.GetSettings().IsFeaSelection() && !preparation.GetSettings().IsFeaWeight())),
      fFieldCount(preparation.GetSettings().GetTotalVarNum()),
      fCaseIdField(preparation.GetSettings().GetCaseIDVar()),
      fCaseLabelField(preparation.GetSettings().GetCaseLabelVar()),
      fpRows(&preparation.GetTrainingDataSetIndex()),
      fvTransformed(static_cast<size_t>(std::max(preparation.GetSettings().GetTotalVarNum(), 0)), 0.0) {}

KNNModel::~KNNModel() {
    delete fpSelection;
    for (KNNSingleResponseModel* model : fvModels) delete model;
}

// Categorical targets come before continuous ones, and this order fixes the index of a target in
// the results. Without targets one model with no field is added, so that fvModels[0] exists for a
// plain neighbour search.
void KNNModel::CreateResponseModels() {
    for (int field : fpSettings->GetCatResVar()) fvModels.push_back(new KNNSingleResponseModel(*fpPreparation, field, false));
    for (int field : fpSettings->GetContResVar()) fvModels.push_back(new KNNSingleResponseModel(*fpPreparation, field, true));
    if (fvModels.empty()) fvModels.push_back(new KNNSingleResponseModel(*fpPreparation, KNNSettings::kNoField, false));
}

AkStatus KNNModel::BuildModel() {
    AkStatus result;
    CreateResponseModels();
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    KNNReporter* reporter = fpSettings->GetReporter();
    const auto startStage = [reporter] {
        if (reporter != nullptr) reporter->StartStage();
    };
    const auto endStage = [listener, reporter](int stage) {
        if (reporter != nullptr) reporter->EndStage(stage, listener);
    };
    if (fSelects) {
        startStage();
        fpSelection = new KNNModelSelection(*fpSettings, *fpDictionary, fvModels, *fpCancel);
        result = fpSelection->SelectModel();
        // The stage is closed before the result is tested, so a failed selection still ends its
        // stage.
        endStage(KNNReporter::kModelSelection);
    }
    if (result.IsOK()) {
        startStage();
        if (fShared) {
            result = fvModels[0]->BuildModel();
        } else {
            for (KNNSingleResponseModel* model : fvModels) {
                result = model->BuildModel();
                if (!result.IsOK()) break;
            }
        }
        endStage(KNNReporter::kBuildModel);
    }
    if (result.IsOK()) {
        ComputeLargestK();
        SetUsedFields();
        fBuilt = true;
    }
    fStatus = result;
    return result;
}

void KNNModel::ComputeLargestK() {
    fLargestK = fvModels[0]->GetNumberOfK();
    // In shared mode one search must reach far enough for the target with the largest K: Ks of 3,
    // 7 and 5 give 7.
    if (fShared && fvModels.size() > 1)
        for (const KNNSingleResponseModel* model : fvModels) fLargestK = std::max(fLargestK, model->GetNumberOfK());
}

void KNNModel::SetUsedFields() {
    std::vector<int> fields;
    for (const KNNSingleResponseModel* model : fvModels)
        fields.insert(fields.end(), model->GetFeatureList().begin(), model->GetFeatureList().end());
    // unique drops only adjacent duplicates, hence the sort: the lists 5, 2 and 2, 7 end as 2, 5,
    // 7.
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    fpPreparation->SetUsedVarInf(fields);
}

// Lays out k case IDs, k distances, the prediction block, then k labels. With k = 3 and a
// categorical target of 2 categories the block has 2 + 3 values, so out holds 14; without a target
// the block is absent and out holds 9.
void KNNModel::FillResult(KNNSingleResponseModel* model, KNNMinKValues& neighbours, std::vector<double>& out) {
    const int k = neighbours.GetActiveNum();
    const std::vector<KNNMKnode>& nodes = neighbours.GetNodes();
    out.resize(static_cast<size_t>(2 * k));
    for (int i = 0; i < k; ++i) {
        const double* row = (*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(i)].row)];
        out[static_cast<size_t>(i)] = std::trunc(row[fCaseIdField]);
        out[static_cast<size_t>(k + i)] = nodes[static_cast<size_t>(i)].distance;
    }
    const std::vector<double>* block = model->Predict(fvTransformed.data(), neighbours);
    if (block != nullptr) out.insert(out.end(), block->begin(), block->end());
    for (int i = 0; i < k; ++i) {
        const double* row = (*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(i)].row)];
        // Without a label field the k slots are still filled, with missing values, so the length
        // of the result does not depend on that setting.
        out.push_back(fCaseLabelField >= 0 ? row[fCaseLabelField] : AkMV::Missing());
    }
}

AkStatus KNNModel::Score(const AkCommon_820::Record& record, std::vector<std::vector<double>>& results) {
    if (record.Size() != fFieldCount) return KNNStatus::Error(KNNStatus::kUnscorableRecord);
    if (!fpPreparation->CheckAndTransform(record, fvTransformed)) return KNNStatus::Error(KNNStatus::kUnscorableRecord);
    const double* values = fvTransformed.data();
    const bool ownCase = AkMV::IsMissing(values[fCaseIdField]);
    results.resize(static_cast<size_t>(fTargetCount));

    if (fShared) {
        KNNMinKValues* neighbours = fvModels[0]->FindNN(values, fLargestK, ownCase);
        if (neighbours->GetActiveNum() == 0) return KNNStatus::Error(KNNStatus::kNoNeighbour);
        if (fTargetCount == 0) {
            results.resize(1);
            FillResult(fvModels[0], *neighbours, results[0]);
        } else {
            // Models with a smaller K also get the full shared neighbour list. Predict restores
            // the active count, so the next target sees the same neighbours.
            for (size_t t = 0; t < fvModels.size(); ++t) FillResult(fvModels[t], *neighbours, results[t]);
        }
        return AkStatus();
    }
    for (size_t t = 0; t < fvModels.size(); ++t) {
        KNNMinKValues* neighbours = fvModels[t]->FindNN(values, fvModels[t]->GetNumberOfK(), ownCase);
        if (neighbours->GetActiveNum() == 0) return KNNStatus::Error(KNNStatus::kNoNeighbour);
        FillResult(fvModels[t], *neighbours, results[t]);
    }
    return AkStatus();
}

void KNNModel::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "KNNModel display start");
    if (fShared) {
        if (!fvModels.empty()) fvModels[0]->Display();
    } else {
        for (const KNNSingleResponseModel* model : fvModels) model->Display();
    }
    DisplayI("maximum number of K", fLargestK);
    DisplayI("number of response", fTargetCount);
    DisplayText(1, "KNNModel display end");
}

} // namespace KNN_800
