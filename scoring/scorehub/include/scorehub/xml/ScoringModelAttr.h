#ifndef SCOREHUB_SCORINGMODELATTR_H
#define SCOREHUB_SCORINGMODELATTR_H

#include "scorehub/vocab/AkScoringConst.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkScoring_820 {

class ScoringOutputField;

/// The header record of a PMML document, filled by the header pass: version, model element and
/// names, the writing application, the data fields, predictors, targets and derived fields, the
/// output fields, the transformation-dictionary names, the model id, and two reduced copies of
/// the document: the data-dictionary stream (a small PMML document holding the MiningBuildTask,
/// DataDictionary and TransformationDictionary) and the adjusted-propensity stream.
class ScoringModelAttr {
public:
    /// Type 0, encoding "UTF-8", empty texts and lists, an empty data-dictionary stream, no other
    /// streams, no output fields.
    ScoringModelAttr();
    /// Copies every field; streams are copied into new streams, output fields cloned.
    ScoringModelAttr(const ScoringModelAttr& other);
    ScoringModelAttr& operator=(const ScoringModelAttr& other);
    /// Deletes the owned streams and output fields.
    virtual ~ScoringModelAttr();

    virtual std::string GetAppName() const { return fAppName; }
    virtual void SetAppName(const std::string& name) { fAppName = name; }
    virtual std::string GetAppVersion() const { return fAppVersion; }
    virtual void SetAppVersion(const std::string& version) { fAppVersion = version; }
    /// The held output fields, in the order they were added; names are unique.
    virtual const std::vector<ScoringOutputField*>& GetOutputFields() const { return fvOutputFields; }
    /// Takes `field` and answers true; false (the caller keeps and deletes it) for null or when a
    /// field of the same name is already held.
    virtual bool AddOutputField(ScoringOutputField* field);
    /// Deletes the held fields, then holds a copy of each field of `fields`.
    virtual void SetAllOutputFields(const std::vector<ScoringOutputField*>& fields);
    /// Deletes the held fields.
    virtual void ResetOutputFields();

    /// The stored type when not 0; else the type of the model element's name (stored); else 16
    /// when the document has a transformation dictionary (stored); else 0.
    AkScoringConst::ModelType GetModelType();
    void SetModelType(AkScoringConst::ModelType type) { fModelType = type; }
    std::string GetEncoding() const { return fEncoding; }
    void SetEncoding(const std::string& encoding) { fEncoding = encoding; }
    std::string GetVersion() const { return fVersion; }
    void SetVersion(const std::string& version) { fVersion = version; }
    /// The model element's name; empty when none was recognised.
    std::string GetModel() const { return fModel; }
    void SetModel(const std::string& model) { fModel = model; }
    std::string GetModelName() const { return fModelName; }
    void SetModelName(const std::string& name) { fModelName = name; }
    std::string GetFunctionName() const { return fFunctionName; }
    void SetFunctionName(const std::string& name) { fFunctionName = name; }
    std::string GetAlgorithmName() const { return fAlgorithmName; }
    void SetAlgorithmName(const std::string& name) { fAlgorithmName = name; }
    std::vector<std::string>& GetTargets() { return fvTargets; }
    const std::vector<std::string>& GetTargets() const { return fvTargets; }
    std::vector<std::string>& GetPredictors() { return fvPredictors; }
    const std::vector<std::string>& GetPredictors() const { return fvPredictors; }
    std::vector<std::string>& GetDerivedFields() { return fvDerivedFields; }
    const std::vector<std::string>& GetDerivedFields() const { return fvDerivedFields; }
    std::vector<std::string>& GetDataFields() { return fvDataFields; }
    const std::vector<std::string>& GetDataFields() const { return fvDataFields; }
    std::vector<std::string>& GetTransDerivedFields() { return fvTransDerivedFields; }
    const std::vector<std::string>& GetTransDerivedFields() const { return fvTransDerivedFields; }
    /// The data-dictionary stream (owned by the record).
    std::stringstream* GetDataDict() const { return fpDataDict.get(); }
    /// The transformation-dictionary stream; null unless a caller set one.
    std::stringstream* GetTransDict() const { return fpTransDict.get(); }
    /// Takes `stream` (may be null), deleting the previous one.
    void SetTransDict(std::stringstream* stream) { fpTransDict.reset(stream); }
    bool HasTransDict() const { return fHasTransDict; }
    void SetHasTransDict(bool has) { fHasTransDict = has; }
    /// The adjusted-propensity stream; null unless the document has the extension.
    std::stringstream* GetAdjustedPropensity() const { return fpPropensity.get(); }
    /// Takes `stream` (may be null), deleting the previous one.
    void SetAdjustedPropensity(std::stringstream* stream) { fpPropensity.reset(stream); }
    std::string GetMultipleModelMethod() const { return fMultipleModelMethod; }
    void SetMultipleModelMethod(const std::string& method) { fMultipleModelMethod = method; }
    std::string GetModelID() const { return fModelID; }
    void SetModelID(const std::string& id) { fModelID = id; }
    /// The first MiningField "usageType" of the document that PMML 4.1 does not have ("target"
    /// in a later document, say); empty when every usage is one of PMML 4.1.
    std::string GetLaterUsage() const { return fLaterUsage; }
    void SetLaterUsage(const std::string& usage) { fLaterUsage = usage; }

private:
    void CopyFrom(const ScoringModelAttr& other);

    AkScoringConst::ModelType fModelType = AkScoringConst::kUnknownModel;
    std::string fEncoding;
    std::string fVersion;
    std::string fModel;
    std::string fModelName;
    std::string fFunctionName;
    std::string fAlgorithmName;
    std::vector<std::string> fvTargets;
    std::vector<std::string> fvPredictors;
    std::vector<std::string> fvDerivedFields;
    std::vector<std::string> fvDataFields;
    std::vector<std::string> fvTransDerivedFields;
    std::unique_ptr<std::stringstream> fpDataDict;
    std::unique_ptr<std::stringstream> fpTransDict;
    bool fHasTransDict = false;
    std::unique_ptr<std::stringstream> fpPropensity;
    std::string fMultipleModelMethod;
    std::string fModelID;
    std::string fAppName;
    std::string fAppVersion;
    std::string fLaterUsage;
    std::vector<ScoringOutputField*> fvOutputFields;
};

} // namespace AkScoring_820

#endif
