#ifndef FIELDXFORM_TSFMRAWRECITERATOR_H
#define FIELDXFORM_TSFMRAWRECITERATOR_H

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/variables/AkVarList.h"

#include <fstream>
#include <string>
#include <vector>

namespace AkTransformNS_8_0_0 {

class AkTransformation;

/// A multi-pass source of raw records that reads another raw source, pushes each record
/// through a field transformation of a PMML document and hands out the transformed record,
/// which holds the fields its creator named (original and derived alike), typed as the
/// transformation lays them out. The source is not owned and must outlive this object; it
/// must deliver one raw field per DataDictionary field of the document, in dictionary order.
///
/// Fail reasons: 0 while records remain; 1 at the end of the data; 3 when construction failed
/// (a document that cannot be loaded, or a name of neither dictionary) or a record failed to
/// transform; the source's own reason when it ends with one other than 0 and 1.
class TSFMRawRecIterator : public AkCommon_820::MultiPassRawRecordIter {
public:
    /// Loads `pmml` (a whole document with its DataDictionary and TransformationDictionary),
    /// lays out the output for `names` and reads the first record ahead.
    TSFMRawRecIterator(AkCommon_820::MultiPassRawRecordIter& source, const std::string& pmml,
                       const std::vector<std::string>& names);
    /// The same with the names of the variables of `fields`, in list order.
    TSFMRawRecIterator(AkCommon_820::MultiPassRawRecordIter& source, const std::string& pmml,
                       const AkXML_820::AkVarList& fields);
    ~TSFMRawRecIterator() override;
    TSFMRawRecIterator(const TSFMRawRecIterator&) = delete;
    TSFMRawRecIterator& operator=(const TSFMRawRecIterator&) = delete;

    /// True while the fail reason is 0.
    bool HasMore() const override { return fFailReason == 0; }
    /// Null: this source hands out raw records only.
    AkCommon_820::Record* Next() override { return nullptr; }
    int GetFailReason() const override { return fFailReason; }
    /// Restarts the source and reads its first record ahead; the new fail reason (a source
    /// that cannot restart: 1, or its own reason when that is neither 0 nor 1).
    int NewPass() override;
    /// The next transformed record, valid and unchanged until the next call or destruction;
    /// null when the fail reason is not 0.
    AkCommon_820::RawRecord* NextRawRecord() override;
    /// The status of the transformation inside: why construction or a record failed.
    AkCommon_820::AkStatus GetStatus() const;

    /// Writes an end of line (flushed), then "Num=<number>; Values=" and the value of every
    /// field of type 1 to 6 followed by ";".
    static void OutputRawRecord(std::ofstream& out, const AkCommon_820::RawRecord& record, int number);

private:
    void Start(const std::string& pmml, const std::vector<std::string>& names);
    // Reads and transforms the next record of the source into the next record; the reason.
    int NextRecord();

    AkTransformation* fpTransformation;
    int fFailReason = 0;
    AkCommon_820::MultiPassRawRecordIter& fSource;
    AkCommon_820::RawRecord fCurrent{0};
    AkCommon_820::RawRecord fNext{0};
};

} // namespace AkTransformNS_8_0_0

#endif
