/*
 * Turns the training records into one block of doubles with a row pointer per kept case. InputData
 * makes one handler per dictionary field, marks the used ones, reads the source, sets the row
 * pointers and validates the result; with a caller's dictionary it then takes over that
 * dictionary's case label definition. The handlers stand in field order, so a value's position in
 * a row is its field index. CheckAndTransform puts a single record through the same handlers but
 * stores nothing here.
 */
#include "knnfit/data/KNNDataPreparation.h"

#include "knnfit/common/KNNCancelInfo.h"
#include "knnfit/common/KNNStatus.h"
#include "knnfit/data/KNNCatVariable.h"
#include "knnfit/data/KNNContVariable.h"
#include "knnfit/data/KNNValidateInput.h"
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <ctime>

namespace KNN_800 {

using AkCommon_820::AkStatus;

KNNDataPreparation::KNNDataPreparation(KNNSettings& settings, AkXML_820::AkVarList& dictionary,
                                       AkXML_820::AkVarList* callerDictionary, KNNCancelInfo& cancel)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fpCancel(&cancel),
      fCaseCount(0),
      fRowWidth(settings.GetTotalVarNum()),
      fpCallerDictionary(callerDictionary) {}

KNNDataPreparation::~KNNDataPreparation() {
    for (IKNNVariable* handler : fvHandlers) delete handler;
}

// The old marks are cleared first, so the list replaces the set. On a bad index it stops with the
// earlier fields of the list already marked.
bool KNNDataPreparation::SetUsedVarInf(const std::vector<int>& fields) {
    for (IKNNVariable* handler : fvHandlers) handler->SetUsedFlag(false);
    for (int field : fields) {
        if (field < 0 || field >= static_cast<int>(fvHandlers.size())) return false;
        fvHandlers[static_cast<size_t>(field)]->SetUsedFlag(true);
    }
    return true;
}

// The output must already have room for every field, as the handlers write by index. On false it
// may be partly filled and must not be used.
bool KNNDataPreparation::CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const {
    for (const IKNNVariable* handler : fvHandlers)
        if (!handler->CheckAndTransform(record, out)) return false;
    return true;
}

// Call once per object: handlers and values are appended and not cleared. BuildModel makes a new
// preparation for each build.
AkStatus KNNDataPreparation::InputData(AkCommon_820::MultiPassRecordIter& training) {
    const int fieldCount = fpDictionary->Size();
    for (int i = 0; i < fieldCount; ++i) {
        const bool continuous =
            fpDictionary->GetVarAt(i)->GetMeasureLevel() == AkXML_820::IAkVariable::ContinuousLevel;
        if (continuous)
            fvHandlers.push_back(new KNNContVariable(*fpSettings, *fpDictionary, i));
        else
            fvHandlers.push_back(new KNNCatVariable(*fpSettings, *fpDictionary, i));
        fvFieldKinds.emplace_back(i, continuous);
    }
    // Has to precede the read, because the handlers look at their used flag for every record.
    SetUsedVarInf(fpSettings->GetUsedVar());

    AkStatus result = ReadTrainingData(training);
    if (!result.IsError()) {
        // The pointers are set only after the read, since a growing fvValues can move its storage.
        // With a row width of 4, row 2 starts at value 8.
        fvRows.resize(static_cast<size_t>(fCaseCount));
        for (int i = 0; i < fCaseCount; ++i)
            fvRows[static_cast<size_t>(i)] = fvValues.data() + static_cast<size_t>(i) * static_cast<size_t>(fRowWidth);
        KNNValidateInput validation(*this, *fpSettings);
        result = validation.ValidatePreparedData();
    }
    if (!result.IsError() && fpCallerDictionary != nullptr) {
        // A validation warning stays the answer unless the update fails.
        const AkStatus update = UpdateCaseLabel();
        if (update.IsError()) result = update;
    }
    fStatus = result;
    return fStatus;
}

AkStatus KNNDataPreparation::ReadTrainingData(AkCommon_820::MultiPassRecordIter& training) {
    if (!training.HasMore()) return KNNStatus::Error(KNNStatus::kEmptySource);
    KNNReporter* reporter = fpSettings->GetReporter();
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    if (reporter != nullptr) {
        reporter->Reset();
        reporter->SetStartTime(static_cast<double>(std::clock()));
    }

    AkStatus result;
    int sinceReport = 0;
    fCaseCount = 0;
    const AkCommon_820::Record* record = training.Next();
    while (record != nullptr) {
        // Every record must have the dictionary's width: a shorter one would be read past its end.
        if (record->Size() != fRowWidth) return KNNStatus::Error(KNNStatus::kEmptySource);
        StoreRecord(*record);
        if (fpCancel->IsCancel()) return KNNStatus::Error(KNNStatus::kCancelled);
        record = training.Next();
        // Counts the records read, dropped ones included, while the reported figure is the number
        // of cases kept.
        if (listener != nullptr && reporter != nullptr && ++sinceReport == kCasesReportInterval) {
            reporter->SetValues(KNNReporter::GetStageName(KNNReporter::kCases), fCaseCount, static_cast<double>(std::clock()));
            listener->OnProgress(reporter);
            sinceReport = 0;
        }
    }
    // Zero cases can also mean that every record was dropped for missing values; that test comes
    // first to keep the remainder from dividing by zero.
    if (fCaseCount == 0 || fvValues.size() % static_cast<size_t>(fCaseCount) != 0)
        return KNNStatus::Error(KNNStatus::kEmptySource);
    return result;
}

void KNNDataPreparation::StoreRecord(const AkCommon_820::Record& record) {
    // All fields are tested before any is stored, so a dropped record leaves no partial row and
    // does not touch the category counts or the constant flags.
    for (const IKNNVariable* handler : fvHandlers)
        if (handler->IsMissing(record)) return;
    for (IKNNVariable* handler : fvHandlers) handler->InputRecord(record, fvValues);
    ++fCaseCount;
}

AkStatus KNNDataPreparation::UpdateCaseLabel() {
    auto* parsed = dynamic_cast<AkXML_820::AkCatVar*>(fpDictionary->GetVarAt(fpSettings->GetCaseLabelVar()));
    if (parsed == nullptr) return KNNStatus::Error(KNNStatus::kUnknownCaseLabelVar);
    // Matched by name, because the two dictionaries may number their fields differently.
    const int callerField = fpCallerDictionary->FindVariable(parsed->GetVariableName());
    const auto* caller = dynamic_cast<const AkXML_820::AkCatVar*>(fpCallerDictionary->GetVarAt(callerField));
    if (caller == nullptr) return KNNStatus::Error(KNNStatus::kCaseLabelNotInCallerDict);
    *parsed = *caller;
    return AkStatus();
}

void KNNDataPreparation::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "KNNDataPreparation display start");
    DisplayText(1, "original data");
    DisplayI("Number of valid cases is: ", fCaseCount);
    DisplayI("Number of original feature is: ", fRowWidth);
    for (const double* row : fvRows) DisplayDA("case: ", row, fRowWidth, false);
    DisplayText(1, "KNNDataPreparation display end");
}

} // namespace KNN_800
