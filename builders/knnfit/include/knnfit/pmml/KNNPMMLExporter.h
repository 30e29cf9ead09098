#ifndef KNNFIT_KNNPMMLEXPORTER_H
#define KNNFIT_KNNPMMLEXPORTER_H

#include "knnfit/common/KNNCancelInfo.h"

#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNDataPreparation;
class KNNModel;
class KNNPMMLPrediction;
class KNNPredictionSummary;
class KNNReporter;
class KNNSettings;
class KNNSingleResponseModel;

/// Writes a built nearest-neighbour model as one PMML 4.1 document: the root, header, build
/// settings (from which the model can be rebuilt), data dictionary, the optional field-format
/// extension, then the "VORN Models" extension with the training data and, per response
/// model, its analysis options, mining schema, selection history, neighbour tables and model
/// quality. Large tables go through spool files when spooling is on. One writer per export.
///
/// Statuses: 1 (cancelled while the training data were written), 200056 (a spool file could
/// not be written), 200057 (a spool file could not be made), 200063 (the neighbour pass
/// failed). The document is written only when the status is OK; otherwise the stream is left
/// untouched.
class KNNPMMLExporter {
public:
    KNNPMMLExporter(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, KNNModel& model,
                    const KNNDataPreparation& preparation, KNNCancelInfo& cancel, bool spool);
    ~KNNPMMLExporter();
    KNNPMMLExporter(const KNNPMMLExporter&) = delete;
    KNNPMMLExporter& operator=(const KNNPMMLExporter&) = delete;

    /// Builds the document and, when every step succeeded, writes it to out (converted to
    /// UTF-8 when the application record's switch is set); the writer's status.
    AkCommon_820::AkStatus ExportPMML(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* application);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The decoded value of field f from a stored number: the value in the units of the data
    /// (the rescaling undone where the preparation applied it), the category value or text
    /// (";" and "\" escaped by a backslash), "-1" for a missing string category.
    std::string DecodeVariable(double x, unsigned f) const;
    /// ";" and the decoded value of every field, in dictionary order.
    std::string DecodeRecord(const double* record) const;
    /// True when the preparation rescaled field f: normalising, a field the settings use, not a
    /// continuous target, the focal field or the case ID.
    bool NeedRescale(int f) const;
    /// The decoded category values of field f, in code order.
    std::vector<std::string> GetVariableValue(int f) const;

private:
    void WriteXMLTree(std::ostream& out) const;
    void StartStage();
    void EndStage(int stage);

    AkXML_820::XMLElement* BuildRoot() const;
    AkXML_820::XMLElement* BuildHeader(const AkCommon_820::AkApplicInfo4XML* application) const;
    AkXML_820::XMLElement* BuildSettings() const;
    AkXML_820::XMLElement* BuildParameterElement(const std::string& name, const std::string& type,
                                                 const std::string& value) const;
    void BuildParameterVar(AkXML_820::XMLElement* parent, int position, const std::string& name,
                           const std::string& type) const;
    void BuildParameterListValue(AkXML_820::XMLElement* parent, const std::string& name,
                                 const std::vector<int>& positions) const;
    AkXML_820::XMLElement* BuildDataDictionary() const;
    AkXML_820::XMLElement* BuildDataField(int position) const;
    void BuildFieldFormat();
    void BuildKNNModel();
    AkXML_820::XMLElement* BuildOriginalData();
    AkXML_820::XMLElement* BuildAnalysisOptions(unsigned i) const;
    AkXML_820::XMLElement* BuildMiningSchema(unsigned i) const;
    AkXML_820::XMLElement* BuildFeatureKSelection(unsigned i) const;
    AkXML_820::XMLElement* BuildFeatureSelection(unsigned i) const;
    AkXML_820::XMLElement* BuildKSelection(unsigned i) const;
    AkXML_820::XMLElement* BuildHistoryTable(const std::string& name, const std::string& columns) const;
    /// The rows of one forward selection: the forced features' row (step 0), then one row per
    /// added feature; kColumn (the K and ";", or empty) stands before the error.
    void AddSelectionSteps(AkXML_820::XMLElement* table, const std::vector<int>& features,
                           const std::vector<double>& errors, const std::string& kColumn, const char* selected) const;
    void BuildNeighborsDistances(AkXML_820::XMLElement* element, unsigned m);
    bool FillNeighbourTables();
    AkXML_820::XMLElement* BuildModelQuality(unsigned i) const;
    AkXML_820::XMLElement* MakeTable(const std::string& name);
    void CheckTempFileError(AkXML_820::XMLElement* table);
    std::string FieldName(int position) const;
    std::string FeatureNames(const std::vector<int>& positions, const std::string& separator) const;

    const KNNSettings& fSettings;
    const AkXML_820::AkVarList& fDictionary;
    KNNModel& fModel;
    const KNNDataPreparation& fPreparation;
    KNNCancelInfo& fCancel;
    bool fUtf8;
    bool fSpool;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXML_820::XMLElement> fpRoot;
    bool fShared;
    unsigned fTargetCount;
    unsigned fModelCount;
    const std::vector<KNNSingleResponseModel*>& fvModels;
    std::unique_ptr<KNNPMMLPrediction> fpPrediction;
    std::vector<KNNPredictionSummary*> fvSummaries;
    // Tables the neighbour pass filled; owned here until attached to the tree (then null).
    std::vector<AkXML_820::XMLElement*> fvNeighbourTables;
    std::vector<AkXML_820::XMLElement*> fvProbabilityTables;
    AkCommon_820::ProgressListener* fpListener;
    KNNReporter* fpReporter;
};

} // namespace KNN_800

#endif
