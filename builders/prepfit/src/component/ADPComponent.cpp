/*
 * Runs automatic data preparation as one algorithm object. The factory parses the settings and
 * hands out either an algorithm or null with a status; the algorithm feeds raw records to its
 * process, and the export later writes that process out as PMML. An export is refused until a
 * build has ended without an error. Warnings go to an outside collector when one is set and
 * otherwise to the algorithm's own, and the same choice is made when they are read back.
 */
#include "prepfit/component/ADPComponent.h"

#include "prepfit/component/ADPReporter.h"
#include "prepfit/component/ADPStatus.h"
#include "prepfit/pmml/ADPPMMLExporter.h"
#include "prepfit/settings/ADPSettingParser.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/RecordIterator.h"

#include <new>

namespace AkADP_8_0_0 {

using AkCommon_820::AkStatus;

ADPAlgorithm::ADPAlgorithm(const ADPSettings& settings, const AkXML_820::AkVarList& fields)
    : fSettings(settings), fFields(fields), fpProcess(std::make_unique<ADPProcess>(fSettings, fFields, fCancel)) {}

ADPAlgorithm::~ADPAlgorithm() = default;

AkStatus ADPAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& records, AkCommon_820::MultiPassRecordIter*) {
    // The source and the stored status are looked at before the warnings are cleared, so that a
    // refused build keeps those of the build before it.
    auto* raw = dynamic_cast<AkCommon_820::MultiPassRawRecordIter*>(&records);
    if (raw == nullptr) {
        fStatus = ADPStatus::Error(ADPStatus::kNoRecordSource);
        return fStatus;
    }
    // Any stored status other than OK ends the call here, so an object whose build has failed
    // keeps returning that failure instead of building again.
    if (!fStatus.IsOK()) return fStatus;
    ADPWarning& warnings = fpWarnings != nullptr ? *fpWarnings : fOwnWarnings;
    warnings.ClearWarning();
    if (!raw->HasMore()) {
        fStatus = ADPStatus::Error(ADPStatus::kNoRecords);
        return fStatus;
    }
    fpProcess->SetWarningCollector(&warnings);
    fStatus = fpProcess->HandleData(*raw);
    // A status that is a warning still counts as a built model; only an error keeps ExportModel
    // closed.
    if (!fStatus.IsError()) fModelBuilt = true;
    return fStatus;
}

AkStatus ADPAlgorithm::Score(const AkCommon_820::Record&, std::vector<double>&, std::vector<std::vector<double>>&) const { return AkStatus(); }

AkStatus ADPAlgorithm::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const {
    // Constructed before the export because its clock starts in the constructor; made later, the
    // reported time would not cover the writing.
    ADPReporter reporter;
    if (!IsModelBuilt()) return ADPStatus::Error(ADPStatus::kModelNotBuilt);
    ADPPMML_8_0_0::ADPPMMLExporter exporter(*fpProcess);
    const AkStatus status = exporter.ExportPMML(out, application);
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (!status.IsError() && listener != nullptr) {
        reporter.SetValues(ADPReporterConst_8_0_0::StageExported);
        listener->OnProgress(&reporter);
    }
    return status;
}

void ADPAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    if (listener != nullptr) fSettings.SetProgressListener(listener);
}

void ADPAlgorithm::SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) {
    if (cancel != nullptr) fCancel.SetCancelPtr(cancel);
}

std::string ADPAlgorithm::GetComponentVersion() const { return "Automatic data preparation 1.0"; }

const std::vector<AkStatus>& ADPAlgorithm::GetWarnings() const {
    return (fpWarnings != nullptr ? *fpWarnings : fOwnWarnings).GetWarning();
}

void ADPAlgorithm::Display(std::ostream& out) const {
    // The display stream is shared, so the one in use is put back at the end.
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    AkDisplay_820::DisplayText(1, "ADPAlgorithm display start");
    fSettings.Display();
    AkDisplay_820::DisplayText(1, "ADPAlgorithm display end");
    if (previous != nullptr) AkDisplay_820::SetOutStream(*previous);
}

AkCommon_820::IAkAlgorithm* ADPFactory::CreateAkAlgorithm(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& fields) {
    fStatus = AkStatus();
    ADPSettingParser parser(settings, fields, fWarnings);
    parser.ParseAkSetting();
    fStatus = parser.GetStatus();
    fMessages = parser.GetWarningMessages();
    if (fStatus.IsError()) return nullptr;
    ADPAlgorithm* algorithm = nullptr;
    try {
        algorithm = new ADPAlgorithm(parser.GetADPSettings(), fields);
    } catch (...) {
        fStatus = ADPStatus::Error(ADPStatus::kCreateAlgorithmFailed);
        return nullptr;
    }
    if (!algorithm->GetStatus().IsOK()) {
        fStatus = algorithm->GetStatus();
        if (fStatus.IsError()) {
            delete algorithm;
            return nullptr;
        }
    }
    // The algorithm reports into a member of this factory, so the factory must outlive its use.
    // The caller receives a raw pointer.
    algorithm->SetWarningCollector(&fWarnings);
    return algorithm;
}

} // namespace AkADP_8_0_0
