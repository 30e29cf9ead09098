#ifndef KNNFIT_KNNPARSER_H
#define KNNFIT_KNNPARSER_H

#include "statbase/core/AkStatus.h"

#include <istream>
#include <string>
#include <vector>

namespace AkXML_820 {
class AkSettingsParser;
class AkVarList;
} // namespace AkXML_820

namespace KNN_800 {

class KNNSettings;

/// Reads the nearest-neighbour settings document into a settings record and a field
/// dictionary, checks the two against each other and answers a status. Owns both for its life.
class KNNParser {
public:
    /// An empty reader: status OK, no settings, no dictionary.
    KNNParser();
    ~KNNParser();
    KNNParser(const KNNParser&) = delete;
    KNNParser& operator=(const KNNParser&) = delete;

    /// Reads the document from the stream (once per reader) and answers the final status:
    /// an error of the document (its XML reading, codes 103 to 111, or the builder's 200002 to
    /// 200067, or 200071 for an element, attribute or parameter name it does not read where it
    /// stands), else OK or a warning: the warning of an absent or empty "SpecifiedK", else
    /// 200068 when the number of features to select was lowered.
    AkCommon_820::AkStatus ParserXML(std::istream& in);

    /// The settings record; null before ParserXML. Meant for use only when the status is not
    /// an error.
    KNNSettings* GetSettings() const { return fpSettings; }
    /// The field dictionary of the document; null before ParserXML.
    AkXML_820::AkVarList* GetVarList() const { return fpVarList; }
    /// The final status of ParserXML (OK before).
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// With the status 200071, what of the document is not read and where it stood, one
    /// sentence per item ("Parameters: a parameter tarxet is not read there"); else empty.
    const std::vector<std::string>& GetUnreadItems() const { return fvUnreadItems; }

private:
    using AkStatus = AkCommon_820::AkStatus;
    using Reader = AkXML_820::AkSettingsParser;

    AkStatus FillOutCaseID(const Reader& reader);
    AkStatus FillOutCaseLabel(const Reader& reader);
    AkStatus FillOutFocalCaseSet(const Reader& reader);
    AkStatus FillOutResponseVar(const Reader& reader);
    AkStatus FillOutFeatureVar(const Reader& reader);
    AkStatus CheckValidateFeatureList();
    AkStatus FillOutRescaleMethod(const Reader& reader);
    AkStatus FillOutDistMetric(const Reader& reader);
    AkStatus FillOutTempFileOutput(const Reader& reader);
    AkStatus FillFormatExtension(const Reader& reader);
    AkStatus FillOutComputePredValFunc(const Reader& reader);
    AkStatus FillOutFeaImporWeight(const Reader& reader);
    AkStatus FillOutFeaSelection(const Reader& reader);
    AkStatus FillOutKSelection(const Reader& reader);
    AkStatus GetSpecifiedK(const Reader& reader);
    AkStatus FillOutVFold(const Reader& reader);
    AkStatus FillOutSpecifiedFeaWeight(const Reader& reader);
    AkStatus IsValidSpecifedFeaWeight();
    AkStatus CheckDictionary();
    // Every element and attribute of the dictionaries and the parameters is one the reader
    // reads there, and every parameter name one of its keys: 200071 with the items listed.
    AkStatus CheckVocabulary(const Reader& reader);

    // The reader's status becomes the error of the code; answers a copy.
    AkStatus Fail(long code);
    // Marks a field as used, once, in the order first marked.
    void MarkUsed(int field);
    bool IsCategorical(int field) const;
    bool IsContinuous(int field) const;
    // Splits names into categorical and continuous field indices, each once; every name is
    // examined. The flags tell whether a name had no field and whether one came twice.
    void SeperateVarToCatContVarIndx(const std::vector<std::string>& names, std::vector<int>& cat,
                                     std::vector<int>& cont, bool& unknownName, bool& repeatedName) const;
    // Names to distinct indices in list order: 0 when every name is a distinct field, else the
    // code of the first fault met (unknownCode for a name without field, 200050 for a repeat).
    long ConvNameToIndex(const std::vector<std::string>& names, long unknownCode, std::vector<int>& indices) const;
    // Drops the excluded indices from the list, keeping the order of the rest.
    static std::vector<int> RemoveFromFeatureList(const std::vector<int>& list, const std::vector<int>& excluded);

    AkStatus fStatus;
    KNNSettings* fpSettings;
    AkXML_820::AkVarList* fpVarList;
    std::vector<int> fvUsedVar;
    std::vector<std::string> fvUnreadItems;
};

} // namespace KNN_800

#endif
