#ifndef FIELDXFORM_AKTRANSFORMATION_H
#define FIELDXFORM_AKTRANSFORMATION_H

#include "fieldxform/AkTSFMCancelInfo.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/settings/AkSettings.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
class CaseRecord;
class ScoreCaseRecord;
class ScoreDictVar;
class ScoreDictionary;
class ScoreValue;
class TransformationDictionary;
} // namespace AkVelmoraScore_820

namespace AkTransformNS_8_0_0 {

/// The field transformation component: reads the DataDictionary and TransformationDictionary
/// of a PMML document and computes, record after record, the derived fields from the values of
/// the original fields, through the scoring core's transformation dictionary. Records come as
/// value records (in place, or from an input into an output record), as raw records laid out
/// by the component, or as lists of texts.
///
/// Every operation that answers a status answers a copy of the object's status after the call.
/// Every status set is an error and sticky: all operations but the three loads return it and do
/// nothing else. AddPMML and AddDataDictionary start over from empty; AddTransformationDictionary
/// replaces the status with its own result. Exceptions are not caught: a string field whose
/// value-record value is neither null nor text raises statbase's AkException, and exceptions of
/// the scoring core's derived-value computation reach the caller. One object is used by one
/// thread at a time.
///
/// Each transformation form keeps the indexes it found in the first record it was given, with
/// that record's size; a record of another size makes it look them up again. Records of the
/// same size must have the same fields at the same positions.
class AkTransformation {
public:
    /// Empty: no dictionaries, status OK, no cancel object, not cancelled.
    AkTransformation();
    /// A deep copy that transforms on its own, beside its source and after it is destroyed.
    AkTransformation(const AkTransformation& other);
    AkTransformation& operator=(const AkTransformation& other);
    virtual ~AkTransformation();
    /// The data dictionary's and then the transformation dictionary's diagnostic dump, each
    /// only when present.
    virtual void Display(std::ostream& os) const;

    // ---- loading ------------------------------------------------------------------------
    /// Clears, then loads a whole PMML document; with `derived` the derived-field lists are
    /// filled and a document without TransformationDictionary is 270014. 270010, 270012,
    /// 270013, 270015 as the reader answers.
    AkCommon_820::AkStatus AddPMML(std::istream& in, bool derived);
    /// Clears, then loads a document whose root is the DataDictionary (270010, 270013).
    AkCommon_820::AkStatus AddDataDictionary(std::istream& in);
    /// Replaces the derived fields with those of a document whose root is a
    /// TransformationDictionary or "ModelTransform", checked against the data dictionary held:
    /// 270010 for another root, 270015 when they cannot be read or no data dictionary is held.
    AkCommon_820::AkStatus AddTransformationDictionary(std::istream& in);
    /// Keeps a copy of the settings (read by nothing).
    AkCommon_820::AkStatus AddSetting(const AkXML_820::AkSettings& settings);

    // ---- field descriptions in value records ----------------------------------------------
    /// Adds the original fields (all, or the enabled ones) as typed placeholders: the
    /// system-missing real for numbers and date-times, the empty string for texts. 279991 for
    /// a name without a field, 279992 for a field of another type, 1 when cancelled.
    AkCommon_820::AkStatus GetOriginalVariableInfo(AkCommon_820::ValueRecord& record, bool all);
    /// The same for the derived fields.
    AkCommon_820::AkStatus GetDerivedVariableInfo(AkCommon_820::ValueRecord& record, bool all);
    /// Both, originals first.
    AkCommon_820::AkStatus GetVariableInfo(AkCommon_820::ValueRecord& record, bool all);

    // ---- value-record transformations -----------------------------------------------------
    /// In place: the record's original fields in, its derived-field slots out. The first call
    /// adds an original field the record lacks as null; a derived field goes only into a slot
    /// the record has. 279991, 279992, 279999 or 1 stop the call part-way.
    AkCommon_820::AkStatus Transform(AkCommon_820::ValueRecord& record);
    /// From input into output: each field of output receives the derived value of its name, or
    /// the original value as carried into the computation; a name of neither is 279991.
    AkCommon_820::AkStatus Transform(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output);

    // ---- raw records and texts -------------------------------------------------------------
    /// Lays out an output record: the original fields, then the derived fields (all, or the
    /// enabled ones), each slot typed from its field and marked missing. 279992 for a field whose
    /// raw type is not supported ("float" or no numeric data type, date-time types other than
    /// date, time, dateDaysSince[1970] and dateTimeSecondsSince[1970]).
    AkCommon_820::AkStatus GetVariableInfo(AkCommon_820::RawRecord& record, bool all);
    /// Lays out an output record for the given names, slot i for name i, each typed from its
    /// own dictionary; a name of neither dictionary is 279991 and leaves the record unchanged.
    AkCommon_820::AkStatus GetVariableInfo(AkCommon_820::RawRecord& record, const std::vector<std::string>& names);
    /// Transforms a raw input record (one field per DataDictionary field, in dictionary order)
    /// into an output record laid out by GetVariableInfo. The slot's type decides the
    /// conversion; a system-missing value marks the slot missing. 279991 before anything is
    /// written when the input is shorter than the DataDictionary or the output has more slots
    /// than the layout; 279999 for a raw field of the wrong kind.
    AkCommon_820::AkStatus Transform(const AkCommon_820::RawRecord& input, AkCommon_820::RawRecord& output);
    /// Transforms a record of texts (one per DataDictionary field, in order; "" and one to
    /// three blanks are missing numbers) and appends the text of every derived field to output.
    AkCommon_820::AkStatus Transform(const std::vector<std::string>& input, std::vector<std::string>& output);

    // ---- the rest ---------------------------------------------------------------------------
    /// The transformation dictionary, lent: the component keeps it.
    AkVelmoraScore_820::TransformationDictionary* GetTranDict() const { return fpTransDict; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// Sets the cancelled flag: the next field a transformation reaches ends it with status 1.
    void Cancel() { fCancel.SetCancel(); }
    /// Keeps the host's cancel object; null is ignored.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel);
    /// Does nothing: the component reports no progress.
    void SetProgressListener(AkCommon_820::ProgressListener* listener);
    /// The texts of the last derived values joined by ";", then an end of line; nothing when
    /// the status is an error.
    void DisplayDerivedRecord(std::ostream& os) const;
    /// The component's fixed version text.
    std::string GetComponentVersion() const;

protected:
    void Clear();
    void CopyFrom(const AkTransformation& other);
    void CreateOriginalVariableCases();
    std::vector<std::string> GetEnabledVarName(AkVelmoraScore_820::ScoreDictionary* dictionary,
                                               const std::vector<std::string>& names);
    void GetVariableInfo(const std::vector<std::string>& names, AkVelmoraScore_820::ScoreDictionary* dictionary,
                         AkCommon_820::ValueRecord& record, bool all);
    void CopyValueForOriginalVariables(AkCommon_820::ValueRecord& record);
    void GetValueForDerivedVariables();
    void CopyValueForOutputVariables(AkCommon_820::ValueRecord& record);
    void CopyValueForOutputVariables(const std::vector<std::string>& names, AkCommon_820::ValueRecord& output,
                                     bool withOriginals);
    void GetVariableInfo(const std::vector<std::string>& names, AkVelmoraScore_820::ScoreDictionary* dictionary,
                         AkCommon_820::RawRecord& record, unsigned long& position);
    void CopyValueForOriginalVariables(const AkCommon_820::RawRecord& input);
    void CopyValueForOutputVariables(const std::vector<std::string>& names, AkCommon_820::RawRecord& output,
                                     bool withOriginals);

private:
    void Fail(long code);
    // Whether the transformation may go on: false (and status 1) once cancelled.
    bool GoOn();
    // The derived-field names from the transformation dictionary when the list is empty.
    void FillDerivedNames();
    // The data dictionary's field of every original-field name (null where there is none),
    // looked up once per load.
    void ResolveOriginalFields();
    // The derived-field indexes and fields for a record of the given size.
    void ResolveDerivedFields(const AkCommon_820::ValueRecord& record);
    // The transformation dictionary's field of every derived-field name, looked up once.
    void ResolveDerivedFieldObjects();
    // Sets one original value in the original case record: through the field's value index
    // when the record has its name map, by name otherwise.
    bool SetOriginal(const AkVelmoraScore_820::ScoreDictVar* field, const std::string& name, double x);
    bool SetOriginalDateTime(const AkVelmoraScore_820::ScoreDictVar* field, const std::string& name, double x);
    bool SetOriginal(const AkVelmoraScore_820::ScoreDictVar* field, const std::string& name, const std::string& text);
    // The derived value of a field (through its value index) or of a name; null when none.
    const AkVelmoraScore_820::ScoreValue* DerivedValue(const AkVelmoraScore_820::ScoreDictVar* field,
                                                       const std::string& name) const;
    // Forgets every cache of the transformation forms.
    void ForgetCaches();
    // Types slot `position` of record after the field `name` of the dictionary.
    bool TypeSlot(const std::string& name, AkVelmoraScore_820::ScoreDictionary* dictionary,
                  AkCommon_820::RawRecord& record, unsigned long position);

    // The dictionaries, the original case record and the name lists.
    AkVelmoraScore_820::ScoreDictionary* fpDataDict = nullptr;
    AkVelmoraScore_820::TransformationDictionary* fpTransDict = nullptr;
    std::vector<std::string> fvOriginalNames;
    std::vector<int> fvOriginalIndex;
    AkVelmoraScore_820::CaseRecord* fpOriginalCase = nullptr;
    std::vector<std::string> fvDerivedNames;
    std::vector<int> fvDerivedIndex;
    std::vector<AkVelmoraScore_820::ScoreDictVar*> fvDerivedFields;
    // The transformation dictionary's record of the last derived values (not owned).
    AkVelmoraScore_820::ScoreCaseRecord* fpDerivedCase = nullptr;
    AkXML_820::AkSettings fSettings;
    std::vector<std::string> fvEnabledOriginalNames;
    std::vector<std::string> fvEnabledDerivedNames;
    // Two-record form: per output field the case-record index, whether the derived record
    // supplies it, and its index in the output record; with the names of the output record.
    std::vector<int> fvOutputCaseIndex;
    std::vector<bool> fvOutputDerived;
    std::vector<int> fvOutputRecordIndex;
    std::vector<std::string> fvOutputRecordNames;
    // The layout of the raw output record.
    std::vector<std::string> fvOutputNames;
    AkCommon_820::AkStatus fStatus;
    AkTSFMCancelInfo fCancel;

    // Record sizes the caches were built for: the in-place record after the originals were
    // added, the in-place record for the derived slots, the two-record output, the raw output.
    int fOriginalCacheSize = -1;
    int fDerivedCacheSize = -1;
    int fOutputCacheSize = -1;
    int fRawCacheSize = -1;
    std::vector<AkVelmoraScore_820::ScoreDictVar*> fvOriginalFields;
    bool fOriginalFieldsResolved = false;
    // Raw form: per output slot the case-record index and whether the derived record supplies it.
    std::vector<int> fvRawCaseIndex;
    std::vector<bool> fvRawDerived;
};

} // namespace AkTransformNS_8_0_0

#endif
