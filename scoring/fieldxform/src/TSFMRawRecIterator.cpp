/*
 * Pulls raw records from a source, transforms them and hands out the results, working one record
 * ahead. fNext holds the record to come, fCurrent the one last handed out, and fFailReason says
 * whether fNext is usable. Construction loads the PMML, lays out fNext and transforms the first
 * record; each later fetch copies fNext and refills it. A new pass restarts the source and refills
 * the look-ahead.
 */
#include "fieldxform/TSFMRawRecIterator.h"

#include "fieldxform/AkTransformation.h"

#include "statbase/variables/IAkVariable.h"

#include <locale>
#include <sstream>

namespace AkTransformNS_8_0_0 {

using AkCommon_820::RawRecord;

namespace {

// The reasons of a source and of this iterator.
constexpr int kMore = 0;
constexpr int kEndOfData = 1;
constexpr int kFailed = 3;

std::vector<std::string> NamesOf(const AkXML_820::AkVarList& fields) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(fields.Size()));
    for (int i = 0; i < fields.Size(); ++i) {
        const AkXML_820::IAkVariable* variable = fields.GetVarAt(i);
        // A null variable still contributes an empty name, so positions match those of the list.
        names.push_back(variable != nullptr ? variable->GetVariableName() : std::string());
    }
    return names;
}

// A source that stopped: its own reason when that names a failure, else the end of the data.
int EndReason(const AkCommon_820::MultiPassRawRecordIter& source) {
    const int reason = source.GetFailReason();
    // Reasons 0 and 1 both give 1, while 3 stays 3.
    return reason == kMore || reason == kEndOfData ? kEndOfData : reason;
}

} // namespace

TSFMRawRecIterator::TSFMRawRecIterator(AkCommon_820::MultiPassRawRecordIter& source, const std::string& pmml,
                                       const std::vector<std::string>& names)
    : fpTransformation(new AkTransformation()), fSource(source) {
    Start(pmml, names);
}

TSFMRawRecIterator::TSFMRawRecIterator(AkCommon_820::MultiPassRawRecordIter& source, const std::string& pmml,
                                       const AkXML_820::AkVarList& fields)
    : fpTransformation(new AkTransformation()), fSource(source) {
    Start(pmml, NamesOf(fields));
}

TSFMRawRecIterator::~TSFMRawRecIterator() { delete fpTransformation; }

void TSFMRawRecIterator::Start(const std::string& pmml, const std::vector<std::string>& names) {
    std::istringstream in(pmml);
    // The layout is requested only once the PMML has loaded; fNext needs it before the first
    // Transform.
    if (fpTransformation->AddPMML(in, true).IsError() ||
        fpTransformation->GetVariableInfo(fNext, names).IsError()) {
        fFailReason = kFailed;
        return;
    }
    fFailReason = NextRecord();
}

int TSFMRawRecIterator::NextRecord() {
    // A stop is sticky: the source is not asked again until NewPass resets the reason.
    if (fFailReason != kMore) return fFailReason;
    if (!fSource.HasMore()) return EndReason(fSource);
    const RawRecord* record = fSource.NextRawRecord();
    if (record == nullptr) return EndReason(fSource);
    // A record that fails to transform ends the pass as a failure, not as the end of the data.
    if (fpTransformation->Transform(*record, fNext).IsError()) return kFailed;
    return kMore;
}

RawRecord* TSFMRawRecIterator::NextRawRecord() {
    if (fFailReason != kMore) return nullptr;
    // Copy first, because NextRecord overwrites fNext. A failure on record 5 therefore surfaces
    // only after record 4 is returned. The pointer refers to fCurrent, whose content the next
    // successful call replaces.
    fCurrent = fNext;
    fFailReason = NextRecord();
    return &fCurrent;
}

int TSFMRawRecIterator::NewPass() {
    const int restart = fSource.NewPass();
    if (restart != kMore) {
        fFailReason = restart == kEndOfData ? kEndOfData : restart;
        return fFailReason;
    }
    // Without this reset, NextRecord would return the previous pass's reason at once.
    fFailReason = kMore;
    fFailReason = NextRecord();
    return fFailReason;
}

AkCommon_820::AkStatus TSFMRawRecIterator::GetStatus() const { return fpTransformation->GetStatus(); }

void TSFMRawRecIterator::OutputRawRecord(std::ofstream& out, const RawRecord& record, int number) {
    // The break comes before the text, so the last line stays unterminated.
    out << std::endl;
    // Numbers in the classic form, whatever the stream's locale.
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line.precision(out.precision());
    line << "Num=" << number << "; Values=";
    for (int i = 0; i < record.Size(); ++i) {
        const AkCommon_820::RawData& field = record[i];
        // The storage type selects the member printed: number 3 with integer 7 and text "a" gives
        // "Num=3; Values=7;a;". An unlisted type prints nothing, not even a separator.
        switch (field.storageType) {
        case 1:
            line << field.intValue << ';';
            break;
        case 3:
            line << field.text << ';';
            break;
        case 2:
        case 4:
        case 5:
        case 6:
            line << field.realValue << ';';
            break;
        default:
            break;
        }
    }
    out << line.str();
}

} // namespace AkTransformNS_8_0_0
