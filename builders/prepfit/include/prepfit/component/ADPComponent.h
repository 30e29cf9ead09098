#ifndef PREPFIT_ADPCOMPONENT_H
#define PREPFIT_ADPCOMPONENT_H

// The outside face of data preparation: the factory the host creates and the algorithm it
// returns. The host hands over its settings and field dictionary, runs the build over a
// multi-pass source of raw records, reads the status and warnings and asks for the PMML
// document of the prepared fields.

#include "prepfit/component/ADPCancelInfo.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/settings/ADPSettings.h"

#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"
#include "statbase/variables/AkVarList.h"

#include <memory>
#include <ostream>
#include <string>

namespace AkADP_8_0_0 {

class ADPAlgorithm : public AkCommon_820::IAkAlgorithm {
public:
    /// Copies of the settings and the dictionary; the process refers to the copies.
    ADPAlgorithm(const ADPSettings& settings, const AkXML_820::AkVarList& fields);
    ~ADPAlgorithm() override;

    /// Runs the build over a source of raw records (another kind of source, or none, is 210003).
    /// A stored status that is not OK is returned unchanged and the warnings of that build stay.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& records, AkCommon_820::MultiPassRecordIter* other) override;
    bool IsModelBuilt() const override { return fModelBuilt; }
    /// Data preparation scores nothing: OK, nothing changed.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                 std::vector<std::vector<double>>& probabilities) const override;
    /// The PMML document of the prepared fields; 6 before a successful build.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) override;
    void Cancel() override { fCancel.SetCancel(); }
    std::string GetComponentVersion() const override;
    /// The warnings of the last build (the factory's list when the factory made the algorithm).
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const override;
    void Display(std::ostream& out) const override;

    void SetWarningCollector(ADPWarning* warnings) { fpWarnings = warnings; }
    const ADPProcess& GetProcess() const { return *fpProcess; }

private:
    ADPSettings fSettings;
    AkXML_820::AkVarList fFields;
    bool fModelBuilt = false;
    ADPCancelInfo fCancel;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<ADPProcess> fpProcess;
    ADPWarning* fpWarnings = nullptr;
    ADPWarning fOwnWarnings;
};

class ADPFactory : public AkCommon_820::IAkFactory {
public:
    ADPFactory() = default;
    ~ADPFactory() override = default;
    /// Reads the settings; a new algorithm owned by the caller, or null with the error kept.
    /// The algorithm reports its warnings into the factory's list: the factory must outlive it.
    AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& fields) override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    ADPWarning GetWarnings() const { return fWarnings; }
    /// The text parameters of the last CreateAkAlgorithm's settings error, by its code: the key
    /// of 210048 (GetParameters(GetStatus())).
    AkCommon_820::AkWarnings& GetWarningMessages() { return fMessages; }

private:
    AkCommon_820::AkStatus fStatus;
    ADPWarning fWarnings;
    AkCommon_820::AkWarnings fMessages;
};

} // namespace AkADP_8_0_0

#endif
