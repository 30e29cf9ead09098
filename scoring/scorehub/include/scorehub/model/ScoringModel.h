#ifndef SCOREHUB_SCORINGMODEL_H
#define SCOREHUB_SCORINGMODEL_H

#include "scorehub/scorer/IAkScore.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Value.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace AkTransformNS_8_0_0 {
class AkTransformation;
}

namespace AkScoring_820 {

class ScoringAdjustedPropensity;
class ScoringModelAttr;
class ScoringOutputField;

/// What the factory hands to the front end: given an input record of named values, fills an
/// output record with the scores. Deleted through the virtual destructor; the slot order is
/// fixed, as models cross library boundaries.
class ScoringModel {
public:
    virtual ~ScoringModel() = default;
    virtual ScoringModel* Clone() const = 0;
    virtual AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) = 0;
    virtual AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) = 0;
    virtual const AkXML_820::AkSettings& GetSettings() const = 0;
    virtual AkXML_820::AkSettings& GetSettings() = 0;
    virtual const AkXML_820::AkVarList& GetVarList() const = 0;
    virtual AkXML_820::AkVarList& GetVarList() = 0;
    virtual std::string GetModelType() const = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    virtual std::string GetSubType() const = 0;
    virtual void SetSubType(const std::string& subType) = 0;
    virtual std::string GetAlgName() const = 0;
    virtual void SetAlgName(const std::string& name) = 0;
    virtual std::string GetModelName() const = 0;
    virtual void SetModelName(const std::string& name) = 0;
    virtual std::string GetVersion() const = 0;
    virtual void SetVersion(const std::string& version) = 0;
    virtual AkTransformNS_8_0_0::AkTransformation* GetTransformation() const = 0;
    virtual void SetTransformation(AkTransformNS_8_0_0::AkTransformation* transformation) = 0;
    virtual std::vector<std::string> GetDerivedFields() const = 0;
    virtual void SetDerivedFields(const std::vector<std::string>& names) = 0;
    virtual void SetNeedDerivedPredictor(bool need) = 0;
    virtual bool NeedDerivedPredictor() const = 0;
    virtual ScoringAdjustedPropensity* GetAdjustedPropensity() const = 0;
    virtual void SetAdjustedPropensity(ScoringAdjustedPropensity* propensity) = 0;
    virtual std::string GetModelID() const = 0;
    virtual void SetModelID(const std::string& id) = 0;
    virtual std::string GetAppName() const = 0;
    virtual void SetAppName(const std::string& name) = 0;
    virtual std::string GetAppVersion() const = 0;
    virtual void SetAppVersion(const std::string& version) = 0;
    virtual void SetScoreModelAtts(ScoringModelAttr* record) = 0;
    virtual const std::vector<ScoringOutputField*>& GetOutputFields() const = 0;
    virtual ScoringOutputField* GetOutputField(const std::string& feature, const std::string& value) const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual void Display(std::ostream& os) const = 0;
    /// 0 abstract, 1 solo, 2 multi, 3 split.
    virtual int GetScoringModelType() const = 0;
    /// A new empty record with room for `size` values, owned by the caller.
    virtual AkCommon_820::ValueRecord* GetValueRecord(int size) = 0;
};

/// The state every model shares: own copies of the settings and the variable list, the header
/// record, the transformation, the derived field names and the adjusted propensity (all owned).
class ScoringAbsModel : public ScoringModel {
public:
    ScoringAbsModel();
    ScoringAbsModel(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables);
    ~ScoringAbsModel() override;
    ScoringAbsModel(const ScoringAbsModel&) = delete;
    ScoringAbsModel& operator=(const ScoringAbsModel&) = delete;

    const AkXML_820::AkSettings& GetSettings() const override { return fSettings; }
    AkXML_820::AkSettings& GetSettings() override { return fSettings; }
    const AkXML_820::AkVarList& GetVarList() const override { return fVarList; }
    AkXML_820::AkVarList& GetVarList() override { return fVarList; }
    /// "UNKNOWN".
    std::string GetModelType() const override;
    /// The header record's model type, 0 without one.
    int GetType() const override;
    void SetType(int type) override;
    std::string GetSubType() const override { return fSubType; }
    void SetSubType(const std::string& subType) override { fSubType = subType; }
    std::string GetAlgName() const override;
    void SetAlgName(const std::string& name) override;
    std::string GetModelName() const override;
    void SetModelName(const std::string& name) override;
    std::string GetVersion() const override;
    void SetVersion(const std::string& version) override;
    AkTransformNS_8_0_0::AkTransformation* GetTransformation() const override { return fpTransformation; }
    /// Deletes the held transformation and keeps the new one (may be null).
    void SetTransformation(AkTransformNS_8_0_0::AkTransformation* transformation) override;
    std::vector<std::string> GetDerivedFields() const override { return fvDerivedFields; }
    /// An empty list is ignored.
    void SetDerivedFields(const std::vector<std::string>& names) override;
    void SetNeedDerivedPredictor(bool need) override { fNeedDerivedPredictor = need; }
    bool NeedDerivedPredictor() const override { return fNeedDerivedPredictor; }
    ScoringAdjustedPropensity* GetAdjustedPropensity() const override { return fpPropensity; }
    /// Takes the object (deleting one held before).
    void SetAdjustedPropensity(ScoringAdjustedPropensity* propensity) override;
    std::string GetModelID() const override;
    void SetModelID(const std::string& id) override;
    std::string GetAppName() const override;
    void SetAppName(const std::string& name) override;
    std::string GetAppVersion() const override;
    void SetAppVersion(const std::string& version) override;
    /// Null is ignored; else takes the record (deleting one held before).
    void SetScoreModelAtts(ScoringModelAttr* record) override;
    const std::vector<ScoringOutputField*>& GetOutputFields() const override;
    /// The first output field with that feature and, unless `value` is empty, that value.
    ScoringOutputField* GetOutputField(const std::string& feature, const std::string& value) const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display(std::ostream& os) const override;
    int GetScoringModelType() const override { return 0; }
    AkCommon_820::ValueRecord* GetValueRecord(int size) override;
    ScoringModelAttr* GetScoreModelAtts() const { return fpRecord; }

protected:
    AkXML_820::AkSettings fSettings;
    AkXML_820::AkVarList fVarList;
    std::string fSubType;
    AkTransformNS_8_0_0::AkTransformation* fpTransformation = nullptr;
    std::vector<std::string> fvDerivedFields;
    bool fNeedDerivedPredictor = false;
    ScoringAdjustedPropensity* fpPropensity = nullptr;
    std::vector<ScoringOutputField*> fvEmptyOutputFields;
    ScoringModelAttr* fpRecord = nullptr;
    AkCommon_820::AkStatus fStatus;
};

/// One document, one scorer: derives the document's fields, scores, and adds the propensities.
class ScoringSoloModel : public ScoringAbsModel {
public:
    ScoringSoloModel(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables);
    ScoringSoloModel(const AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables,
                     AkCommon_820::IAkScore* scorer);
    ~ScoringSoloModel() override;

    ScoringModel* Clone() const override { return nullptr; }
    /// Derived fields (added to every input that lacks them), the transformation, the scorer,
    /// then the adjusted propensity when the output declares it, else the raw one. 260081
    /// without a scorer. A record that fails leaves every output field without a value (null,
    /// the members of a map or array kept), never the values of the record before.
    AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    /// The scorer's outputs, then "rawpropensity" (and "adjustedpropensity" with a network) when
    /// they hold "prediction" and "probability" and the model has a propensity object.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    std::string GetModelType() const override;
    int GetScoringModelType() const override { return 1; }
    AkCommon_820::ValueRecord* GetValueRecord(int size) override;
    virtual AkCommon_820::IAkScore* GetScorer() const { return fpScorer; }
    /// Only when no scorer is held; the model owns it.
    void SetScorer(AkCommon_820::IAkScore* scorer);

private:
    void SetUpDerivedNames();

    AkCommon_820::IAkScore* fpScorer = nullptr;
    bool fDerivedSetUp = false;
    std::vector<std::string> fvSetUpNames;  // the derived names every input must hold
};

/// A model made of part models: the settings, the model type and the sub-type are those of the
/// first part, or its own while it holds none.
class ScoringCompositeModel : public ScoringAbsModel {
public:
    const AkXML_820::AkSettings& GetSettings() const override;
    AkXML_820::AkSettings& GetSettings() override;
    int GetType() const override;
    std::string GetModelType() const override;
    std::string GetSubType() const override;

protected:
    /// The first part, null while none is held.
    virtual ScoringModel* FirstPart() const = 0;
};

/// Several models side by side: each output value becomes a map from model id to value.
class ScoringMultiModel : public ScoringCompositeModel {
public:
    ScoringMultiModel() = default;
    ~ScoringMultiModel() override;

    ScoringModel* Clone() const override { return nullptr; }
    /// OK when at least one part scored, else the first part's error; 260081 without parts.
    AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    const AkXML_820::AkVarList& GetVarList() const override;
    AkXML_820::AkVarList& GetVarList() override;
    int GetScoringModelType() const override { return 2; }

    /// Appends the id and the model (owned from now on).
    void AddModel(const std::string& id, ScoringModel* model);
    void SetModelIds(const std::vector<std::string>& ids) { fvIds = ids; }
    /// Only when no model is held.
    void SetModels(const std::vector<ScoringModel*>& models);
    const std::vector<std::string>& GetModelIds() const { return fvIds; }
    const std::vector<ScoringModel*>& GetModels() const { return fvModels; }

protected:
    ScoringModel* FirstPart() const override { return fvModels.empty() ? nullptr : fvModels.front(); }

private:
    std::vector<std::string> fvIds;
    std::vector<ScoringModel*> fvModels;
};

/// Compares split keys element by element with Value ordering. Keys never hold a missing
/// value (AddModel refuses them, Score never looks one up), so the ordering is strict and weak.
struct ScoringSplitKeyLess {
    bool operator()(const std::vector<AkCommon_820::Value>& a, const std::vector<AkCommon_820::Value>& b) const;
};

/// One model per combination of split-field values.
class ScoringSplitModel : public ScoringCompositeModel {
public:
    using Key = std::vector<AkCommon_820::Value>;
    using ModelMap = std::map<Key, ScoringModel*, ScoringSplitKeyLess>;

    ScoringSplitModel() = default;
    ~ScoringSplitModel() override;

    ScoringModel* Clone() const override { return nullptr; }
    /// Clears the output's values, picks the model of the record's split values and scores.
    /// 260084 when a split field is not in the input, 260081 when no model is stored under
    /// the values or one of them is missing.
    AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    /// The merged variable list of the parts, built once.
    const AkXML_820::AkVarList& GetVarList() const override;
    AkXML_820::AkVarList& GetVarList() override;
    std::string GetAppName() const override;
    std::string GetAppVersion() const override;
    std::vector<std::string> GetDerivedFields() const override;
    int GetScoringModelType() const override { return 3; }

    /// False (the model is not taken) when a model is held under equal values, or when a value
    /// is missing (null or system-missing), which no record can select.
    bool AddModel(const Key& splitValues, ScoringModel* model);
    /// Only when empty.
    void SetModel(const ModelMap& models);
    void SetSplitFields(const std::vector<std::string>& fields) { fvSplitFields = fields; }
    std::vector<std::string> GetSplitFields() const { return fvSplitFields; }
    const ModelMap& GetModels() const { return fModels; }

protected:
    ScoringModel* FirstPart() const override { return fModels.empty() ? nullptr : fModels.begin()->second; }

private:
    void MergeVarList() const;

    std::vector<std::string> fvSplitFields;
    std::vector<int> fvSplitPositions;
    ModelMap fModels;
    std::map<const ScoringModel*, bool> fSingleTarget;
    std::map<const ScoringModel*, std::string> fTargetNames;
    bool fAnyMultiTarget = false;
    Key fKey;  // reused for every record
    mutable std::vector<std::string> fvMergedDerived;
    mutable bool fMerged = false;
};

} // namespace AkScoring_820

#endif
