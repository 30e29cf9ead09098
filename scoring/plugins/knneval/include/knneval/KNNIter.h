#ifndef KNNEVAL_KNNITER_H
#define KNNEVAL_KNNITER_H

#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/variables/AkVarList.h"

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

// True when every character is a decimal digit or one of "+-.Ee"; the empty text counts.
bool IsNumber(const std::string& text);

namespace KNNIter {

// Failure reasons of the record sources.
constexpr int kReasonOK = 0;
constexpr int kReasonEnd = 1;
constexpr int kReasonBadRecord = 3;
constexpr int kReasonNotOpen = 4;

// Codes the fields of one training line into builder values: string categories through the
// variable's encoder (new texts become categories), "." or an empty field as missing, numbers
// checked and, for numeric categories, coded. Tracks each continuous variable's range.
class CSVEncoder {
public:
    CSVEncoder(AkXML_820::AkVarList* list, const std::vector<int>& columnMap);
    // 0 on success, 1 when a field cannot be coded. Field i belongs to the variable of column i.
    int Encode(const std::vector<std::string>& fields, std::vector<double>& out, int skip);
    double Encode(const std::string& text, int v);
    double Encode(double x, int v);
    std::string Decode(int code, int v) const;
    // Per variable: whether its numbers are held in single precision (a float field's), as
    // the scored record's are; a continuous variable's numbers are rounded so.
    void SetSinglePrecisionVars(const std::vector<unsigned char>& single) { fvSinglePrecision = single; }
    void UpdateContStats();
    int GetNumRecords() const { return fRecords; }
    void Display(std::ostream& out) const;

private:
    AkXML_820::AkVarList* fpList;
    std::vector<int> fvColumnMap;
    int fVarCount;
    int fRecords = 0;
    std::vector<double> fvMin, fvMax;
    std::vector<int> fvLevels;
    std::vector<AkXML_820::IAkEncoder*> fvEncoders;
    std::vector<unsigned char> fvSinglePrecision;
};

// The training-data file as a multi-pass record source: ";"-separated fields, "\" escaping
// ";" and itself, one column per name given, each column a variable of the list.
class CSVRecordIterator : public AkCommon_820::MultiPassRecordIter {
public:
    CSVRecordIterator(const AkXML_820::AkVarList& list, const std::string& fileName,
                      const std::vector<std::string>& columnNames, bool encode);
    ~CSVRecordIterator() override;
    CSVRecordIterator(const CSVRecordIterator&) = delete;
    CSVRecordIterator& operator=(const CSVRecordIterator&) = delete;

    bool HasMore() const override { return fReason == kReasonOK; }
    AkCommon_820::Record* Next() override;
    int GetFailReason() const override { return fReason; }
    int NewPass() override;

    void Initialize(const std::string& fileName, bool encode);
    void SetDelimiter(char separator, char escape) { fSeparator = separator; fEscape = escape; }
    // 0 when the first record is ready; 4 when the file cannot be read; 3 when a column has no
    // variable or the first line is bad.
    int Open();
    int Skip(int k);
    void Close();
    void GetVarList(AkXML_820::AkVarList& out) const { out = fList; }
    CSVEncoder* GetEncoder() const { return fpEncoder; }

private:
    int NextRecord();
    int ReadRecord();

    std::string fFileName;
    bool fEncode = true;
    AkXML_820::AkVarList fList;
    CSVEncoder* fpEncoder = nullptr;
    std::vector<std::string> fvFields;
    std::vector<std::string> fvColumnNames;
    std::vector<int> fvColumnMap;
    char fSeparator = ',';
    char fEscape = '&';
    AkCommon_820::Record fCurrent;
    AkCommon_820::Record fAhead;
    std::ifstream fStream;
    int fVarCount = 0;
    int fColumnCount = 0;
    int fReason = kReasonNotOpen;
    std::vector<double> fvCodes;
    std::string fLine;
};

} // namespace KNNIter

// Codes the texts of one scored case (text i for variable i) without adding categories.
class KNNEncoder {
public:
    explicit KNNEncoder(AkXML_820::AkVarList* list);
    int Encode(const std::vector<std::string>& texts, std::vector<double>& out, int skip);
    double Encode(const std::string& text, int v) const;
    double Encode(double x, int v) const;
    std::string Decode(int code, int v) const;
    int GetNumRecords() const { return fRecords; }
    int GetMeasureLevel(int v) const { return fvLevels[v]; }

private:
    [[maybe_unused]] AkXML_820::AkVarList* fpList;
    int fVarCount;
    int fRecords = 0;
    std::vector<int> fvLevels;
    std::vector<AkXML_820::IAkEncoder*> fvEncoders;
};

} // namespace AkVelmoraScore_820

#endif
