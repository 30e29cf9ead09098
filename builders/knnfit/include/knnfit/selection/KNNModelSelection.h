#ifndef KNNFIT_KNNMODELSELECTION_H
#define KNNFIT_KNNMODELSELECTION_H

#include "knnfit/common/KNNCancelInfo.h"

#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <string>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNAutoKSelection;
class KNNBothKAndFeaSelection;
class KNNFeatureImportance;
class KNNFeatureSelection;
class KNNReporter;
class KNNSettings;
class KNNSingleResponseModel;

/// Runs, as the settings ask, the joint choice of K and features, or the choice of K, or the
/// feature selection; then the feature importance and the weighting by it. Keeps every
/// selection object it made for the document writer.
class KNNModelSelection {
public:
    KNNModelSelection(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary,
                      std::vector<KNNSingleResponseModel*>& models, KNNCancelInfo& cancel);
    virtual ~KNNModelSelection();
    KNNModelSelection(const KNNModelSelection&) = delete;
    KNNModelSelection& operator=(const KNNModelSelection&) = delete;

    /// Runs the steps; the first failing step's status ends it (1 cancelled, 200005, 200046,
    /// 200059, 200060, 200061, 200062, 200064, the tree's).
    AkCommon_820::AkStatus SelectModel();
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The selection objects; null when their step did not run.
    const KNNAutoKSelection* GetAutoKSelettion() const { return fpKSelection; }
    const KNNFeatureSelection* GetFeatureSelection() const { return fpFeatureSelection; }
    const KNNBothKAndFeaSelection* GetBothKAndFeaSelection() const { return fpJointSelection; }
    const KNNFeatureImportance* GetFeatureImportance() const { return fpImportance; }
    virtual void Display() const {}

    AkCommon_820::AkStatus DoBothKAndFeaSelection();
    AkCommon_820::AkStatus DoAutoKSelection();
    AkCommon_820::AkStatus DoFeatureSelection();
    AkCommon_820::AkStatus DoFeaImportance();
    /// Every model's weights become its importances.
    void DoFeaWeight();
    /// Resets the report and starts its clock (nothing without a report).
    void RestReportProgress(KNNReporter* reporter);
    /// Records the step's stage on the report and calls the listener.
    void ReportProgress(AkCommon_820::ProgressListener* listener, KNNReporter* reporter, const std::string& step);

private:
    const KNNSettings* fpSettings;
    [[maybe_unused]] const AkXML_820::AkVarList* fpDictionary;
    KNNCancelInfo* fpCancel;
    KNNFeatureSelection* fpFeatureSelection;
    KNNFeatureImportance* fpImportance;
    KNNAutoKSelection* fpKSelection;
    KNNBothKAndFeaSelection* fpJointSelection;
    std::vector<KNNSingleResponseModel*>* fpModels;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
