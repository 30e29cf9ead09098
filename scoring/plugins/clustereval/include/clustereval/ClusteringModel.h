#ifndef CLUSTEREVAL_CLUSTERINGMODEL_H
#define CLUSTEREVAL_CLUSTERINGMODEL_H

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/StringValue.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class VlmClusterVarList;
class ScoreValue;
class ScoreValueLabelSet;

/// The common base of the clustering models (K-means, Kohonen, standard, two-step, anomaly
/// detection): what the clustering translator hands every model besides the dictionaries of
/// BaseModel. The ordered input field names, the per-continuous-field piecewise-linear
/// normalisation, the category encodings of the categorical fields, the target variable (the
/// cluster-ID field) with its category names, the predictors and the missing-value weights.
/// Every setter replaces what it sets with a copy and advances the set-up revision, from which
/// a derived model learns that the positions it resolved for scoring must be resolved again.
class ClusteringModel : public BaseModel {
public:
    /// Category value text -> position of the category among the field's categories.
    using CategoryCodes = std::map<std::string, int>;
    /// Field name -> its category codes.
    using EncodingMap = std::map<std::string, CategoryCodes>;
    /// Field name -> the value labels of a string categorical field (owned by the variable).
    using StringCategories = std::map<std::string, const ScoreValueLabelSet*>;
    using OutlierMethods = std::vector<ScoreDictVar::OutlierHandleMethod>;

    /// The policy the clustering models keep for every code but 1: their case encodings
    /// replace missing inputs themselves.
    static constexpr MVPolicy kMVPolicyEncodingReplaces = 2;

    /// Policy 1, no dictionaries, lists and maps empty, prediction-only off, no target variable.
    ClusteringModel() = default;
    ClusteringModel(const ClusteringModel&) = delete;
    ClusteringModel& operator=(const ClusteringModel&) = delete;
    ~ClusteringModel() override = default;

    /// Stores policy 1 when given 1, policy 2 (kMVPolicyEncodingReplaces) for any other code.
    void SetMissingValuePolicy(MVPolicy policy) override;
    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// A new dictionary owned by the caller holding a clone of every data-dictionary variable
    /// whose role is role, in the dictionary's order; null when no variable has it (or there is
    /// no data dictionary). The derived fields are not searched.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;

    /// Fixes the encoded layout of the model's fields; called once by the translator after the
    /// field names and the dictionaries are set. Throws VlmException for a field it cannot
    /// resolve (message 260125).
    virtual void SetupCVL() = 0;
    /// A copy of the ordered input field names.
    virtual std::vector<std::string> GetFieldNames() const { return fvFieldNames; }
    virtual void SetFieldNames(const std::vector<std::string>& names);
    /// Per continuous field (in field order): the slopes and intercepts of its segments, the
    /// input values separating them, and its NormContinuous outlier treatment.
    virtual void SetNormInfo(const std::vector<std::vector<double>>& slopes,
                             const std::vector<std::vector<double>>& intercepts,
                             const std::vector<std::vector<double>>& breakPoints, const OutlierMethods& outlierMethods);
    virtual void SetEncodingMap(const EncodingMap& encodingMap);
    virtual void SetStringVarCategories(const StringCategories& stringCategories);

    /// Appends a predictor (owned by its dictionary).
    void AddPredictor(ScoreDictVar* var);
    /// Stores the target variable (owned by the data dictionary; may be null) and takes the
    /// label texts of its value labels, in label-set order, as the target category names; a
    /// variable without labels gives none.
    void SetTargetVar(const ScoreDictVar* var);
    /// Replaces the target category names by the ids the clusters are predicted as, one per
    /// cluster in document order (the target's labels then being the clusters' display values).
    void SetPredictedClusterIds(const std::vector<std::string>& ids);
    void SetMissingValueWeights(const std::vector<double>& weights);

    const std::vector<std::vector<double>>& GetNormSlopes() const { return fvNormSlopes; }
    const std::vector<std::vector<double>>& GetNormIntercepts() const { return fvNormIntercepts; }
    const std::vector<std::vector<double>>& GetNormBreakPoints() const { return fvNormBreakPoints; }
    const OutlierMethods& GetNormOutlierMethods() const { return fvNormOutlierMethods; }
    const std::vector<double>& GetMissingValueWeights() const { return fvMissingValueWeights; }
    const EncodingMap& GetEncodingMap() const { return fEncodingMap; }
    const StringCategories& GetStringVarCategories() const { return fStringCategories; }
    const ScoreDictVar* GetClusterTargetVar() const { return fpTargetVar; }
    const std::vector<std::string>& GetTargetCategoryNames() const { return fvTargetCategoryNames; }
    /// The longest of the target category names (empty without any): a prediction text first
    /// made this long holds every later cluster label without growing.
    const std::string& GetLongestTargetCategoryName() const { return fLongestTargetCategoryName; }
    const std::vector<ScoreDictVar*>& GetPredictors() const { return fvPredictors; }

    /// The document's Output fields, the ids of the clusters in document order (a Cluster's
    /// "id", else its 1-based position) and their display values (the labels' texts): every
    /// result then holds the fields' values under their names, the entity being the winning
    /// cluster, whose display value a "predictedDisplayValue" field gives. The fields' cluster
    /// "value"s are resolved against the ids (260153 for one that names no cluster).
    void SetOutputFields(const OutputFieldSet& fields, const std::vector<std::string>& clusterIds,
                         const std::vector<std::string>& displayValues);
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }

protected:
    /// Writes the Output fields' values of a scored record into its result: the entity is the
    /// cluster at winner (none below 0) with its affinity (the distance); clusterAffinities,
    /// when given, holds the record's affinity to every cluster in document order, which the
    /// fields naming a cluster by "value" answer. Nothing without Output fields.
    void FillOutputFields(const ScoreCaseRecord* record, ScoreResult* result, int winner, double affinity,
                          const std::vector<double>* clusterAffinities = nullptr) const;
    /// The ordered field names, without a copy.
    const std::vector<std::string>& FieldNames() const { return fvFieldNames; }
    /// Advanced by every setter of the model's configuration; a model compares it with the
    /// revision its scoring positions were resolved at.
    unsigned long GetSetupRevision() const { return fSetupRevision; }
    void AdvanceSetupRevision() { ++fSetupRevision; }
    /// The variable named in the data dictionary, else in the transformation dictionary; null
    /// when in neither.
    const ScoreDictVar* FindFieldVar(const std::string& name) const;

    // Shared by the two-step and anomaly detection models.
    /// The variable of a field name: the data dictionary's, else the transformation
    /// dictionary's (fromDerived then set); VlmException 260125 (name, "DataDictionary",
    /// "TransformationDictionary") when in neither.
    ScoreDictVar* ResolveFieldVar(const std::string& name, bool& fromDerived) const;
    /// Adds the variable's clustering variable to list: a continuous one with the mean and
    /// squared standard deviation of its statistics (0 and 1 without), else a categorical one.
    static void AddClusterVar(const ScoreDictVar& var, VlmClusterVarList& list);
    /// VlmException 260248 (length, "Cluster", expected) for a cluster vector of another length.
    static void CheckClusterVectorLength(size_t length, size_t expected);
    /// x of the j-th continuous field after its normalisation: unchanged without slopes; with
    /// one slope the line; with more, segment 0 for x <= the first point, the last segment for x
    /// >= the last point, else the first k with point_k <= x < point_(k+1).
    double NormaliseBySegment(size_t j, double x) const;
    /// Gives every data-dictionary variable (with derivedGiven also every derived variable) its
    /// slot in record, which has a name index; the later records must share that layout.
    void SetRecordIndexes(const ScoreCaseRecord* record, bool derivedGiven);
    /// The variable's value in record: at its slot when the record has a name index, else (or
    /// when that is empty) by its name; null without a record or a value.
    static const ScoreValue* RecordValue(const ScoreCaseRecord* record, const ScoreDictVar* var);
    /// A field's value for a case: from the record (RecordValue) unless the field is derived and
    /// the record does not hold the derived values, then from the derived values.
    static const ScoreValue* CaseValue(const ScoreDictVar* var, const ScoreCaseRecord* record,
                                       const ScoreCaseRecord* derived, bool derivedGiven);

private:
    // After a change of the target category names: their longest, and a new setup revision.
    void TakeTargetCategoryNames();

    OutputFieldSet fOutputFields;
    std::vector<StringValue> fvClusterIds;
    std::vector<const ScoreValue*> fvClusterIdValues;
    std::vector<StringValue> fvClusterDisplayValues;
    std::vector<std::string> fvFieldNames;
    std::vector<std::vector<double>> fvNormSlopes;
    std::vector<std::vector<double>> fvNormIntercepts;
    std::vector<std::vector<double>> fvNormBreakPoints;
    OutlierMethods fvNormOutlierMethods;
    std::vector<double> fvMissingValueWeights;
    bool fPredictionOnly = false;
    EncodingMap fEncodingMap;
    StringCategories fStringCategories;
    const ScoreDictVar* fpTargetVar = nullptr;
    std::vector<std::string> fvTargetCategoryNames;
    std::string fLongestTargetCategoryName;
    std::vector<ScoreDictVar*> fvPredictors;
    unsigned long fSetupRevision = 0;
};

} // namespace AkVelmoraScore_820

#endif
