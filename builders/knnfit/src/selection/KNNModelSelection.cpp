/*
 * Runs the optional selection stages of a nearest-neighbour fit over a shared list of
 * single-response models. SelectModel runs at most one of joint k and feature selection, k
 * selection alone or feature selection alone, and then, if asked, feature importance and the
 * weights taken from it. Each stage is bracketed by reporter calls, and stages that can fail leave
 * their outcome in fStatus, which decides whether a later stage starts. The stage objects belong
 * to this class; the settings, dictionary, models and cancel information belong to the caller.
 */
#include "knnfit/selection/KNNModelSelection.h"

#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/selection/KNNAutoKSelection.h"
#include "knnfit/selection/KNNFeatureImportance.h"
#include "knnfit/selection/KNNFeatureSelection.h"
#include "knnfit/settings/KNNSettings.h"


namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// The selection steps as the driver names them; each maps to one stage of the report.
const char kStepKSelection[] = "kSelection";
const char kStepFeatSelection[] = "featSelection";
const char kStepKAndFeatSelection[] = "featAndKSelection";
const char kStepFeatImportance[] = "featImportance";
const char kStepFeatWeight[] = "featWeight";

// Any name that matches none of the four tests falls through to the weight stage, so a new step
// needs its own test here.
int StageOfStep(const std::string& step) {
    if (step == kStepKSelection) return KNNReporter::kKSelection;
    if (step == kStepFeatSelection) return KNNReporter::kFeatSelection;
    if (step == kStepKAndFeatSelection) return KNNReporter::kKAndFeatSelection;
    if (step == kStepFeatImportance) return KNNReporter::kFeatImportance;
    return KNNReporter::kFeatWeight;
}

} // namespace

// Only addresses are stored, so the settings, dictionary, model list and cancel object must
// outlive this one. The stage objects start null and are built when their stage first runs.
KNNModelSelection::KNNModelSelection(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary,
                                     std::vector<KNNSingleResponseModel*>& models, KNNCancelInfo& cancel)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fpCancel(&cancel),
      fpFeatureSelection(nullptr),
      fpImportance(nullptr),
      fpKSelection(nullptr),
      fpJointSelection(nullptr),
      fpModels(&models) {}

// The joint selection was built on the feature selection object, so it goes first. The models are
// not deleted here.
KNNModelSelection::~KNNModelSelection() {
    delete fpJointSelection;
    delete fpFeatureSelection;
    delete fpImportance;
    delete fpKSelection;
}

void KNNModelSelection::RestReportProgress(KNNReporter* reporter) {
    if (reporter != nullptr) reporter->StartStage();
}

void KNNModelSelection::ReportProgress(AkCommon_820::ProgressListener* listener, KNNReporter* reporter,
                                       const std::string& step) {
    if (reporter != nullptr) reporter->EndStage(StageOfStep(step), listener);
}

AkStatus KNNModelSelection::SelectModel() {
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    KNNReporter* reporter = fpSettings->GetReporter();
    fStatus = AkStatus();
    // Wraps a stage in its start and end reports. The end is reported even when the stage left an
    // error in fStatus.
    auto runStep = [&](const char* step, auto&& body) {
        RestReportProgress(reporter);
        body();
        ReportProgress(listener, reporter, step);
    };
    // The joint case comes first because either flag alone would also satisfy one of the branches
    // below.
    if (fpSettings->IsAutoKSelection() && fpSettings->IsFeaSelection()) {
        runStep(kStepKAndFeatSelection, [&] { DoBothKAndFeaSelection(); });
    } else if (fStatus.IsOK() && fpSettings->IsAutoKSelection()) {
        runStep(kStepKSelection, [&] { DoAutoKSelection(); });
    } else if (fStatus.IsOK() && fpSettings->IsFeaSelection() &&
               (fpSettings->IsAutoFeaSelection() || fpSettings->GetSpecifiedFeaNum() >= 0)) {
        runStep(kStepFeatSelection, [&] { DoFeatureSelection(); });
    }
    // Importance follows selection and is skipped if selection failed. Weights are derived from
    // importance, so they are nested here and need its success.
    if (fStatus.IsOK() && fpSettings->IsFeaImportance()) {
        runStep(kStepFeatImportance, [&] { DoFeaImportance(); });
        if (fStatus.IsOK() && fpSettings->IsFeaWeight()) runStep(kStepFeatWeight, [&] { DoFeaWeight(); });
    }
    return fStatus;
}

AkStatus KNNModelSelection::DoBothKAndFeaSelection() {
    if (fpFeatureSelection == nullptr)
        fpFeatureSelection = new KNNFeatureSelection(*fpSettings, *fpModels, *fpCancel, true);
    // The old joint object refers to earlier work and is replaced on each run, while an existing
    // feature selection object is reused.
    delete fpJointSelection;
    fpJointSelection = new KNNBothKAndFeaSelection(*fpModels, *fpFeatureSelection, *fpSettings, *fpCancel);
    // The feature selection's own status is checked before the joint search, which depends on it.
    fStatus = fpFeatureSelection->GetStatus();
    if (fStatus.IsOK()) fStatus = fpJointSelection->DoSelectKAndFeature();
    return fStatus;
}

AkStatus KNNModelSelection::DoAutoKSelection() {
    delete fpKSelection;
    fpKSelection = new KNNAutoKSelection(*fpModels, *fpSettings, *fpCancel);
    fStatus = fpKSelection->SelectK();
    return fStatus;
}

AkStatus KNNModelSelection::DoFeatureSelection() {
    if (fpFeatureSelection == nullptr)
        fpFeatureSelection = new KNNFeatureSelection(*fpSettings, *fpModels, *fpCancel, false);
    fStatus = fpFeatureSelection->SelectFeature(-1);
    return fStatus;
}

AkStatus KNNModelSelection::DoFeaImportance() {
    delete fpImportance;
    fpImportance = new KNNFeatureImportance(*fpSettings, *fpModels, *fpCancel);
    fStatus = fpImportance->ComputeImportance();
    return fStatus;
}

// Gives each model its own importance values as weights, so DoFeaImportance must have succeeded
// first. It leaves fStatus alone.
void KNNModelSelection::DoFeaWeight() {
    for (KNNSingleResponseModel* model : *fpModels) model->SetFeatureWeight(model->GetFeatureImportance());
}

} // namespace KNN_800
