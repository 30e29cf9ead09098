#ifndef KNNFIT_KNNALGORITHM_H
#define KNNFIT_KNNALGORITHM_H

#include "knnfit/common/KNNCancelInfo.h"
#include "knnfit/settings/KNNParser.h"

#include "statbase/protocol/IAkAlgorithm.h"

#include <istream>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNDataPreparation;
class KNNModel;
class KNNSettings;

/// The nearest neighbour component as the host drives it: made from a settings document,
/// built from one training source, it owns the settings, the field dictionary and the
/// prepared training data of its build.
class KNNAlgorithm : public AkCommon_820::IAkAlgorithm {
public:
    /// Reads the settings document; its status (GetStatus) is the reader's. The caller's
    /// dictionary (may be null, not owned) gives the case-label field's categories at build time.
    KNNAlgorithm(std::istream& settingsDocument, AkXML_820::AkVarList* callerDictionary);
    ~KNNAlgorithm() override;
    KNNAlgorithm(const KNNAlgorithm&) = delete;
    KNNAlgorithm& operator=(const KNNAlgorithm&) = delete;

    /// A failed settings document answers its own error, unchanged. An empty source answers
    /// 200001 and keeps what an earlier build made; otherwise the training data are read and
    /// prepared again (Errors of KNNDataPreparation::InputData: 200001, 1, 200004, 200034,
    /// 200035, 200054, 200058, 200065; warnings 200069, 200070) and the model is built over
    /// them (KNNModel::BuildModel: the selection's and the tree's errors). The second source is
    /// never read.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                      AkCommon_820::MultiPassRecordIter* second) override;
    /// True while the current model is the outcome of a successful build.
    bool IsModelBuilt() const override { return fBuilt; }
    /// Error 6 (results untouched) while no model is built; otherwise the model's scoring of
    /// the record into one result vector per target (KNNModel::Score: 200049, 200064). The
    /// values vector is not used. Scoring counts into the categorical confusion matrices.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                 std::vector<std::vector<double>>& results) const override;
    /// Error 6 (nothing written) while no model is built; otherwise the PMML document of the
    /// model, its large tables spooled through temporary files (KNNPMMLExporter: 1, 200056,
    /// 200057, 200063, each leaving the stream untouched). The component's status is kept.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const override;
    /// The reader's status, then the status of the last BuildModel.
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// Hands a non-null listener to the settings (which make a new progress report); null, or no
    /// settings, changes nothing.
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    /// Keeps a non-null cancel object; null changes nothing.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) override;
    /// Every later cancel poll of the build answers true.
    void Cancel() override { fCancelInfo.SetCancel(); }
    /// The component's name and version.
    std::string GetComponentVersion() const override;
    /// The warnings of the settings document until the first build, then those of the last build.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const override { return fvWarnings; }
    /// With the status 200071, what of the settings document is not read and where it stood.
    const std::vector<std::string>& GetUnreadSettings() const { return fParser.GetUnreadItems(); }
    /// Makes out the display stream and writes the dumps of the settings and the prepared data.
    void Display(std::ostream& out) const override;
    /// The field dictionary of the settings document; null when it failed to parse.
    virtual const AkXML_820::AkVarList* GetVarList() const { return fpVarList; }
    virtual AkXML_820::AkVarList* GetVarList() { return fpVarList; }

    /// The prepared training data of the last build that got past the empty-source check; null before.
    const KNNDataPreparation* GetDataPreparation() const { return fpDataPreparation; }
    /// The model of the last build that got past the data preparation; null before.
    const KNNModel* GetModel() const { return fpModel; }
    /// The settings; null when the document failed.
    const KNNSettings* GetSettings() const { return fpSettings; }

private:
    KNNSettings* fpSettings;
    AkXML_820::AkVarList* fpVarList;
    KNNDataPreparation* fpDataPreparation;
    KNNModel* fpModel;
    bool fBuilt;
    mutable KNNCancelInfo fCancelInfo;  // polled by the export too
    AkXML_820::AkVarList* fpCallerDictionary;
    KNNParser fParser;
    AkCommon_820::AkStatus fStatus;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
};

} // namespace KNN_800

#endif
