#ifndef PREPFIT_ADPRECORDGENERATOR_H
#define PREPFIT_ADPRECORDGENERATOR_H

#include "prepfit/fields/ADPVariableHandleList.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <ostream>
#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {

/// Extends the host's raw records during one reading pass: copies the original values the pass
/// needs, marks user-missing values, checks the weights and computes the derived values the pass
/// needs with their rules, in ascending field order. Built once per pass; the fields it covers
/// and the width of its working record are fixed then.
class ADPRecordGenerator {
public:
    explicit ADPRecordGenerator(const AkADP_8_0_0::ADPVariableHandleList& fields);

    /// The working record extended from `raw`; a null record leaves it as it is. A record
    /// narrower than the host's dictionary is unusable and sets error 210010.
    AkCommon_820::RawRecord* TransformData(const AkCommon_820::RawRecord* raw);
    /// The record last extended may be gathered (its weights are usable).
    bool IsUsable() const { return fUsable; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// Marks the value missing when the field's user-missing definition covers it.
    void SetMissingFlag(AkCommon_820::RawData& value, int index) const;
    /// Marks the field useful and, for a derived field, every field its rule refers to.
    void SetUsefulFlagAndTravelAllAncestor(int index);

    const std::vector<int>& GetOriginalIndexes() const { return fvOriginal; }
    const std::vector<int>& GetDerivedIndexes() const { return fvDerived; }
    bool IsUseful(int index) const { return index >= 0 && index < fFieldCount && fvUseful[index]; }

    /// "[i]" and the value or "[MISSING]", then ",", for every value of the working record.
    void Display(std::ostream& out) const;
    static void Display(const AkCommon_820::RawData& value, std::ostream& out);

private:
    void ReadFrequencyWeight();
    void ReadAnalysisWeight();

    const AkADP_8_0_0::ADPVariableHandleList& fFields;
    int fFrequencyIndex = -1;
    int fAnalysisIndex = -1;
    int fFieldCount = 0;
    int fOriginalCount = 0;
    AkCommon_820::RawRecord fRecord;
    std::vector<bool> fvUseful;
    std::vector<int> fvOriginal;
    std::vector<int> fvDerived;
    std::vector<bool> fvHasRange;
    std::vector<double> fvRangeLow;
    std::vector<double> fvRangeHigh;
    std::vector<std::vector<double>> fvMissingNumbers;
    std::vector<std::vector<std::string>> fvMissingTexts;
    // The field defines user-missing values at all; the others are only checked for type 0.
    std::vector<bool> fvHasDefinition;
    bool fUsable = false;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ADPTransformation_8_0_0

#endif
