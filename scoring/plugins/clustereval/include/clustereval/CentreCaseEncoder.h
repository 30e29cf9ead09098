#ifndef CLUSTEREVAL_CENTRECASEENCODER_H
#define CLUSTEREVAL_CENTRECASEENCODER_H

#include "clustereval/ClusteringModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreValue;
class ScoreVarStats;
class VlmClusterVarList;

/// The case encoding of the centre-based clustering models (K-means, standard, Kohonen): the
/// encoded layout of the model's fields (one position per continuous or flag field, one per
/// category of any other categorical field, in field order) and the routine that turns a case
/// into the encoded vector the centres are written in. Categories become one-hot indicators (a
/// flag field one code), continuous values are normalised piecewise linearly, missing, invalid
/// and out-of-range values are replaced. The three models differ as Variant says.
///
/// The positions of the fields in the case record and in the derived record, their variables,
/// category codes and normalisation are resolved once, on the first case scored after the model
/// or the encoder changed (and again when a record of another size comes), so that later cases
/// are encoded without a name lookup or an allocation.
class CentreCaseEncoder {
public:
    enum class Variant {
        kKMeans,   // replaces missing and invalid values; NormContinuous outlier treatments; no clamp
        kStandard, // refuses a case with a missing or invalid value; derived values raw; clamps to [0, 1]
        kKohonen   // as K-means for values, as standard for normalisation; indicators 1.0, own labels
    };

    /// The value of the active one-hot indicator of the K-means and standard models: the square
    /// root of 0.5.
    static constexpr double kDefaultSetEncValue = 0.7071067811865476;
    /// The value written for a missing continuous value without a replacement (the middle of the
    /// normalised range).
    static constexpr double kMissingContinuousValue = 0.5;

    explicit CentreCaseEncoder(Variant variant);
    CentreCaseEncoder(const CentreCaseEncoder&) = delete;
    CentreCaseEncoder& operator=(const CentreCaseEncoder&) = delete;
    ~CentreCaseEncoder();

    /// Fixes the layout of names: each field's variable (the data dictionary's, else with
    /// dataDictionaryOnly false the transformation dictionary's) and its positions; adds one
    /// variable per field to list when one is given (a categorical variable with its category
    /// count and level; a continuous one with mean and squared standard deviation when it has
    /// statistics). Throws VlmException 260125 (name, "DataDictionary", "TransformationDictionary",
    /// or "DataDictionary", "MiningSchema" with dataDictionaryOnly) for a field it cannot find.
    void SetupLayout(const ClusteringModel& model, const std::vector<std::string>& names, bool dataDictionaryOnly,
                     VlmClusterVarList* list);
    int GetEncodedLength() const { return fEncodedLength; }
    /// The variables found by SetupLayout, in field order.
    const std::vector<const ScoreDictVar*>& GetFieldVars() const { return fvFieldVars; }
    /// Field index (in SetupLayout's order) owning each encoded position.
    const std::vector<int>& GetPositionFields() const { return fvPositionField; }

    void SetCateDefaultValues(const std::map<std::string, double>& values);
    void SetCateReplacementValues(const std::map<std::string, double>& values);
    /// The mapped value, or the system-missing number when the field has none.
    double GetCateDefaultValue(const std::string& name) const;
    double GetCateReplacementValue(const std::string& name) const;
    const std::map<std::string, double>& GetCateDefaultValues() const { return fCateDefaultValues; }
    const std::map<std::string, double>& GetCateReplacementValues() const { return fCateReplacementValues; }
    void SetSetEncValue(double value);
    double GetSetEncValue() const { return fSetEncValue; }
    /// K-means: the ClusteringField names and whether the derived fields come from the model's
    /// LocalTransformations; then the case vector holds the derived values of those fields.
    void SetClusteringFields(const std::vector<std::string>& names);
    void SetHasLocalTransform(bool on);

    /// Encodes one case into x (resized to the encoded length and zeroed first). derived is the
    /// record of derived values of the case (null without a transformation dictionary).
    /// revision is the model's set-up revision. False when the standard variant refuses the case
    /// (x then holds nothing that may be read); true otherwise.
    bool Encode(const ClusteringModel& model, unsigned long revision, const ScoreCaseRecord* record,
                const ScoreCaseRecord* derived, std::vector<double>& x);

private:
    struct FieldPlan;
    struct Plan;

    // Resolves the field plans for the model's current configuration and the record layouts.
    void Prepare(const ClusteringModel& model, unsigned long revision, const ScoreCaseRecord* record,
                 const ScoreCaseRecord* derived);
    void ResolveSlots(const ScoreCaseRecord* record, const ScoreCaseRecord* derived);
    // The field's value: from the record (by slot, else by name) unless it is derived, then from
    // the derived record the same two ways. Kohonen reads the record only.
    const ScoreValue* FieldValue(const FieldPlan& field, const ScoreCaseRecord* record,
                                 const ScoreCaseRecord* derived) const;
    // The category code of a valid value; -1 when the encoding does not know it.
    int CategoryCode(const FieldPlan& field, const ScoreValue* value) const;
    // Writes the continuous value y of the field after normalisation.
    void WriteContinuous(const FieldPlan& field, double y, std::vector<double>& x, size_t pos) const;
    double Segment(const FieldPlan& field, double y) const;
    bool EncodeLocal(const ScoreCaseRecord* derived, std::vector<double>& x) const;

    Variant fVariant;
    int fEncodedLength = 0;
    std::vector<const ScoreDictVar*> fvFieldVars;
    std::vector<int> fvPositionField;
    std::map<std::string, double> fCateDefaultValues;
    std::map<std::string, double> fCateReplacementValues;
    double fSetEncValue = kDefaultSetEncValue;
    std::vector<std::string> fvClusteringFields;
    bool fHasLocalTransform = false;
    std::unique_ptr<Plan> fpPlan;
};

/// The private part of the K-means and standard models: the clustering variable list their
/// SetupCVL builds (owned). No score reads it.
class CentreModelImp {
public:
    CentreModelImp() = default;
    CentreModelImp(const CentreModelImp&) = delete;
    CentreModelImp& operator=(const CentreModelImp&) = delete;
    ~CentreModelImp();
    /// Takes ownership of list; the list held before is deleted.
    void SetVarList(VlmClusterVarList* list);
    /// SetupCVL of the K-means and standard models: a new variable list, filled with the layout
    /// of the model's field names (data dictionary, else transformation dictionary).
    void SetupLayout(CentreCaseEncoder& encoder, const ClusteringModel& model, const std::vector<std::string>& names);
    VlmClusterVarList* GetVarList() const { return fpVarList; }

private:
    VlmClusterVarList* fpVarList = nullptr;
};

/// Throws VlmException 260248 (the centre's length, "numberOfClusters", the encoded length) at
/// the first centre whose length is not encodedLength.
void CheckCentreLengths(const std::vector<std::vector<double>>& centres, int encodedLength);

/// Writes the field names ("; " after each, a line break after every tenth) and the centres
/// (each value followed by three blanks, a line break after each centre) of a model's dump.
void DisplayFieldNames(std::ostream& out, const std::vector<std::string>& names);
void DisplayCentre(std::ostream& out, const std::vector<double>& centre);

} // namespace AkVelmoraScore_820

#endif
