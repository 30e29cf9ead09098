/*
 * Turns text into the numeric records a nearest-neighbour builder works on. The iterator reads a
 * separated file one line at a time, splits it into fields, has its CSV encoder make numbers of
 * them and places each by a column-to-variable map. It stays one record ahead of its caller, and a
 * single reason code decides whether reading may go on. The second encoder does the same for one
 * case given as texts in variable order, but takes unreadable numbers as missing where the file
 * reader stops.
 */
#include "knneval/KNNIter.h"

#include "pmmlcore/FieldPrecision.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkContVar.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

using AkCommon_820::AkMV;
using AkXML_820::IAkVariable;

namespace AkVelmoraScore_820 {

// Tests characters only, so empty text and "1-2" pass, while "inf", "nan", hexadecimal and blanks
// fail. ParseNumber makes the final decision.
bool IsNumber(const std::string& text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) return false;
    }
    return true;
}

namespace {

// The classic C locale, made once and never freed (it lives as long as the library): the
// training file's numbers are written with a decimal point whatever the process locale is.
locale_t ClassicLocale() {
    static const locale_t gClassic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return gClassic;
}

// A field read as a number; false when it is not one as a whole.
bool ParseNumber(const std::string& text, double& value) {
    if (!IsNumber(text)) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    value = strtod_l(begin, &end, ClassicLocale());
    // The whole text must be consumed: "1-2" stops at the second sign and empty text consumes
    // nothing, so both fail. The value means nothing when false is returned.
    return end != begin && *end == '\0';
}

// A place without a variable gets level 0.
int LevelOf(const AkXML_820::AkVarList& list, int v) {
    const IAkVariable* variable = list.GetVarAt(v);
    return variable == nullptr ? 0 : static_cast<int>(variable->GetMeasureLevel());
}

// The text of a category code: "%g" of a numeric category in the classic locale, the text of a
// string category, empty for any other level.
std::string DecodeCategory(const AkXML_820::IAkEncoder* encoder, int level, int code) {
    if (encoder == nullptr) return std::string();
    if (level == IAkVariable::NumericCategoricalLevel) {
        // std::to_chars with a precision formats as printf does in the "C" locale.
        char buffer[64];
        // Six significant digits: 0.1234567 becomes "0.123457" and 1234567 becomes "1.23457e+06".
        // The result has no terminating null, hence the string is built from the end pointer.
        const std::to_chars_result r =
            std::to_chars(buffer, buffer + sizeof buffer, encoder->DecodeNum(code), std::chars_format::general, 6);
        return std::string(buffer, r.ptr);
    }
    if (level == IAkVariable::StringCategoricalLevel) return encoder->Decode(code);
    return std::string();
}

} // namespace

namespace KNNIter {

// Levels and encoders are looked up once per variable, so later changes of the list's variables
// are not seen here. The bounds start from those the continuous variables already hold, and
// encoding widens them.
CSVEncoder::CSVEncoder(AkXML_820::AkVarList* list, const std::vector<int>& columnMap)
    : fpList(list), fvColumnMap(columnMap), fVarCount(list->Size()) {
    for (int v = 0; v < fVarCount; ++v) {
        const int level = LevelOf(*list, v);
        fvLevels.push_back(level);
        fvEncoders.push_back(list->GetEncoderAt(v));
        const auto* cont = dynamic_cast<const AkXML_820::AkContVar*>(list->GetVarAt(v));
        fvMin.push_back(cont != nullptr ? cont->GetMin() : 0.0);
        fvMax.push_back(cont != nullptr ? cont->GetMax() : 0.0);
    }
}

// Answers 0, or 1 when there are no fields, a column maps outside the list or a number cannot be
// read. The values come out in column order, starting with column skip, not in variable order.
// After a failure in the middle, out holds the fields before it and the bounds may already have
// moved, but the record is not counted.
int CSVEncoder::Encode(const std::vector<std::string>& fields, std::vector<double>& out, int skip) {
    if (fields.empty()) return 1;
    out.clear();
    const int n = static_cast<int>(fields.size());
    for (int i = skip; i < n && i < fVarCount; ++i) {
        const int v = fvColumnMap[i];
        if (v < 0 || v >= fVarCount) return 1;
        const std::string& field = fields[i];
        double value;
        if (fvLevels[v] == IAkVariable::StringCategoricalLevel) {
            // An empty string category is encoded as ".", so both spellings of a missing text
            // share one code.
            value = Encode(field.empty() ? std::string(".") : field, v);
        } else if (field.empty() || field == ".") {
            // Missing is -1 for a numeric category, whose values are codes, and the missing value
            // for a continuous variable.
            value = fvLevels[v] == IAkVariable::NumericCategoricalLevel ? -1.0 : AkMV::Missing();
        } else {
            double number;
            if (!ParseNumber(field, number)) return 1;
            if (fvLevels[v] == IAkVariable::NumericCategoricalLevel) {
                value = Encode(number, v);
            } else {
                const bool single = static_cast<size_t>(v) < fvSinglePrecision.size() && fvSinglePrecision[v] != 0;
                // Precision is reduced before the bounds are updated, so the bounds hold the same
                // numbers as the records.
                value = single ? ToSinglePrecision(number) : number;
                if (!AkMV::IsMissing(value)) {
                    // A bound equal to the missing value is not set yet and takes the value. With
                    // bounds 2 and 9, a value of 11 moves only the maximum.
                    if (fvMin[v] == AkMV::Missing() || value < fvMin[v]) fvMin[v] = value;
                    if (fvMax[v] == AkMV::Missing() || value > fvMax[v]) fvMax[v] = value;
                }
            }
        }
        out.push_back(value);
    }
    ++fRecords;
    return 0;
}

double CSVEncoder::Encode(const std::string& text, int v) {
    return fvEncoders[v] != nullptr ? fvEncoders[v]->Encode(text) : -1.0;
}

double CSVEncoder::Encode(double x, int v) {
    if (fvLevels[v] == IAkVariable::NumericCategoricalLevel && fvEncoders[v] != nullptr) return fvEncoders[v]->Encode(x);
    return x;
}

std::string CSVEncoder::Decode(int code, int v) const {
    return DecodeCategory(fvEncoders[v], fvLevels[v], code);
}

// Encoding moves only the encoder's own bounds; this hands them to the list's variables, so it
// belongs after the records are read.
void CSVEncoder::UpdateContStats() {
    for (int v = 0; v < fVarCount; ++v) {
        auto* cont = dynamic_cast<AkXML_820::AkContVar*>(fpList->GetVarAt(v));
        if (cont != nullptr) cont->SetMinMax(fvMin[v], fvMax[v]);
    }
}

void CSVEncoder::Display(std::ostream& out) const {
    out << "\nAkCSVRecordIterator object:\n"
        << "Size = " << fVarCount << ", records processed = " << fRecords << std::endl;
    if (fpList->GetNumContVar() > 0) out << "Statistics for continuous variables:\n\t i \t MIN \t MAX \n";
    AkDisplay_820::SetOutStream(out);
    fpList->Display();
}

CSVRecordIterator::CSVRecordIterator(const AkXML_820::AkVarList& list, const std::string& fileName,
                                     const std::vector<std::string>& columnNames, bool encode)
    : fList(list), fvColumnNames(columnNames), fCurrent(0), fAhead(0) {
    Initialize(fileName, encode);
}

CSVRecordIterator::~CSVRecordIterator() {
    delete fpEncoder;
    if (fStream.is_open()) fStream.close();
}

void CSVRecordIterator::Initialize(const std::string& fileName, bool encode) {
    fReason = kReasonNotOpen;
    fSeparator = ',';
    fEscape = '&';
    fvColumnMap.clear();
    for (const std::string& name : fvColumnNames) fvColumnMap.push_back(fList.FindVariable(name));
    fColumnCount = static_cast<int>(fvColumnNames.size());
    fVarCount = fList.Size();
    delete fpEncoder;
    fpEncoder = new CSVEncoder(&fList, fvColumnMap);
    fFileName = fileName;
    fEncode = encode;
    fCurrent.Resize(fVarCount);
    fAhead.Resize(fVarCount);
    // Variables that no column fills keep this missing value in every record.
    for (int v = 0; v < fVarCount; ++v) fCurrent[v] = fAhead[v] = AkMV::Missing();
    fvCodes.reserve(fVarCount);
}

// Reads the first record ahead, so an empty file already answers kReasonEnd here and a bad first
// line kReasonBadRecord.
int CSVRecordIterator::Open() {
    if (fStream.is_open()) fStream.close();
    // A column without a variable has no place in the record.
    for (int index : fvColumnMap) {
        if (index < 0) {
            fReason = kReasonBadRecord;
            return fReason;
        }
    }
    fStream.open(fFileName, std::ios::in | std::ios::binary);
    if (!fStream.is_open()) {
        fReason = kReasonNotOpen;
        return fReason;
    }
    fReason = kReasonOK;
    return NextRecord();
}

// Hands out the record read ahead, then reads the following one. With two lines, the second call
// returns line two and meets the end, and the third returns null. The pointer is to one reused
// record, overwritten by the next call.
AkCommon_820::Record* CSVRecordIterator::Next() {
    if (fReason != kReasonOK) return nullptr;
    fCurrent = fAhead;
    NextRecord();
    return &fCurrent;
}

int CSVRecordIterator::NewPass() {
    if (!fStream.is_open()) return kReasonNotOpen;
    // A pass that met the end leaves the stream failed, and seeking would not work before this is
    // cleared.
    fStream.clear();
    fStream.seekg(0, std::ios::beg);
    fReason = kReasonOK;
    return NextRecord();
}

// Answers 0 once k records are consumed, even if the last one was the final record: with two
// lines, Skip(2) gives 0 and Skip(3) gives kReasonEnd.
int CSVRecordIterator::Skip(int k) {
    for (int i = 0; i < k; ++i) {
        if (fReason != kReasonOK) return fReason;
        Next();
    }
    return 0;
}

void CSVRecordIterator::Close() {
    if (fStream.is_open()) fStream.close();
    fReason = kReasonNotOpen;
}

// Any reason but kReasonOK sticks, and no further line is read until Open or NewPass resets it.
int CSVRecordIterator::NextRecord() {
    if (fReason != kReasonOK) return fReason;
    fReason = ReadRecord();
    if (fReason != kReasonOK) return fReason;
    if (fEncode) {
        if (fpEncoder->Encode(fvFields, fvCodes, 0) != 0) {
            fReason = kReasonBadRecord;
            return fReason;
        }
        // Columns B, A over variables A, B map to 1, 0, so the fields "7,3" store 7 at place 1 and
        // 3 at place 0.
        for (size_t i = 0; i < fvCodes.size(); ++i) fAhead[fvColumnMap[i]] = fvCodes[i];
    } else {
        // Without encoding every field must be a number, empty or "."; a category text makes the
        // record bad.
        for (size_t i = 0; i < fvFields.size(); ++i) {
            double number = AkMV::Missing();
            if (!fvFields[i].empty() && fvFields[i] != "." && !ParseNumber(fvFields[i], number)) {
                fReason = kReasonBadRecord;
                return fReason;
            }
            fAhead[fvColumnMap[i]] = number;
        }
    }
    return fReason;
}

int CSVRecordIterator::ReadRecord() {
    fvFields.clear();
    if (!std::getline(fStream, fLine)) return kReasonEnd;
    // The file is opened in binary mode, so a carriage return would otherwise end up in the last
    // field.
    if (!fLine.empty() && fLine.back() == '\r') fLine.pop_back();
    // A blank line ends the data just as the end of the file does.
    if (fLine.empty()) return kReasonEnd;
    std::string field;
    bool afterSeparator = false;
    const size_t n = fLine.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = fLine[i];
        afterSeparator = false;
        if (c == fEscape) {
            // The escape may stand only before itself or the separator: "a&,b,c" gives "a,b" and
            // "c", while "a&b" is a bad record.
            if (i + 1 >= n || (fLine[i + 1] != fEscape && fLine[i + 1] != fSeparator)) return kReasonBadRecord;
            field += fLine[++i];
        } else if (c == fSeparator) {
            fvFields.push_back(field);
            field.clear();
            afterSeparator = true;
        } else {
            field += c;
        }
    }
    // Text behind the last separator is the last field; a separator at the end adds none.
    if (!afterSeparator) fvFields.push_back(field);
    // Every line holds exactly one field per column.
    if (static_cast<int>(fvFields.size()) != fColumnCount) return kReasonBadRecord;
    return kReasonOK;
}

} // namespace KNNIter

KNNEncoder::KNNEncoder(AkXML_820::AkVarList* list) : fpList(list), fVarCount(list->Size()) {
    for (int v = 0; v < fVarCount; ++v) {
        fvLevels.push_back(LevelOf(*list, v));
        fvEncoders.push_back(list->GetEncoderAt(v));
    }
}

// Texts are matched to variables by position. Only an empty list fails.
int KNNEncoder::Encode(const std::vector<std::string>& texts, std::vector<double>& out, int skip) {
    if (texts.empty()) return 1;
    out.clear();
    const int n = static_cast<int>(texts.size());
    for (int v = skip; v < n && v < fVarCount; ++v) {
        const std::string& text = texts[v];
        double value;
        if (fvLevels[v] == IAkVariable::StringCategoricalLevel) {
            value = Encode(text, v);
        } else if (text.empty() || text == ".") {
            value = fvLevels[v] == IAkVariable::NumericCategoricalLevel ? -1.0 : AkMV::Missing();
        } else {
            double number;
            // Unreadable text counts as missing: "abc" gives -1 for a numeric category and the
            // missing value for a continuous variable.
            if (!ParseNumber(text, number)) number = AkMV::Missing();
            value = AkMV::IsMissing(number) ? (fvLevels[v] == IAkVariable::NumericCategoricalLevel ? -1.0 : number)
                                            : Encode(number, v);
        }
        out.push_back(value);
    }
    ++fRecords;
    return 0;
}

double KNNEncoder::Encode(const std::string& text, int v) const {
    return fvEncoders[v] != nullptr ? fvEncoders[v]->EncodeConst(text) : -1.0;
}

// Continuous numbers pass unchanged; any reduction to single precision is left to the caller.
double KNNEncoder::Encode(double x, int v) const {
    if (fvLevels[v] == IAkVariable::NumericCategoricalLevel)
        return fvEncoders[v] != nullptr ? fvEncoders[v]->EncodeConst(x) : -1.0;
    return x;
}

std::string KNNEncoder::Decode(int code, int v) const {
    return DecodeCategory(fvEncoders[v], fvLevels[v], code);
}

} // namespace AkVelmoraScore_820
