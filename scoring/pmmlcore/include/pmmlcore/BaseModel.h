#ifndef PMMLCORE_BASEMODEL_H
#define PMMLCORE_BASEMODEL_H

#include "pmmlcore/ScoreModel.h"

#include <map>
#include <string>

namespace AkVelmoraScore_820 {

class SharedFieldValues;

/// The base of every scoring model: it owns the data dictionary, the transformation and result
/// dictionaries and the version, keeps the roles of the fields and the target's name, and fills
/// a result from the target's priors or default value when a record cannot be scored
/// (HandleMissingValue). A setter that replaces a dictionary or the version deletes what it
/// held unless it is handed the same object again; a dictionary setter given null only
/// detaches what it held (a model sharing another model's dictionaries is given null for them
/// before it is deleted).
class BaseModel : public ScoreModel {
public:
    /// No dictionaries, no version, no roles, policy 1, no target.
    BaseModel() = default;
    BaseModel& operator=(const BaseModel&) = delete;
    /// Deletes the version, the data, transformation and result dictionaries.
    ~BaseModel() override;

    void SetScoreDictionary(ScoreDictionary* dictionary) override;
    void SetTransformationScoreDictionary(TransformationDictionary* dictionary) override;
    void SetResultScoreDictionary(ScoreDictionary* dictionary) override;
    bool SetVarRole(const ScoreDictVar* var, VarRole role) override;
    bool SetVarRole(const std::string& name, VarRole role) override;
    void SetMissingValuePolicy(MVPolicy policy) override { fMVPolicy = policy; }
    void SetVersionInfo(ScoreVersionInfo* version) override;
    VarRole GetVarRole(const ScoreDictVar* var) const override;
    VarRole GetVarRole(const std::string& name) const override;
    ScoreVersionInfo* GetVersionInfo() const override { return fpVersionInfo; }
    ScoreDictVar* GetTargetVar() const override;
    ScoreDictionary* GetDictionary() const override { return fpDataDictionary; }
    TransformationDictionary* GetTransformationDictionary() const override { return fpTransformDictionary; }
    ScoreDictionary* GetResultDictionary() const override { return fpResultDictionary; }
    MVPolicy GetMissingValuePolicy() const override { return fMVPolicy; }

    /// Fills result for a record whose prediction cannot be computed, from what the document
    /// declares for the target:
    /// - a categorical target: the prior with the strictly greatest probability above 0 (ties
    ///   keep the earlier) becomes the prediction and its probability the confidence; unless
    ///   prediction-only is on, every prior is also added as a value and probability pair when
    ///   the result's kind is one of 0, 2, 3, 4, 6, 10, 15, 18, 20, 21, 24 and 26 and the result
    ///   has the classification interface (kind 4 is a regression result). OK, also when
    ///   no prior is above 0 (no prediction then). Without priors: a null prediction and error
    ///   90027.
    /// - a continuous target: its default value becomes the prediction (the confidence is not
    ///   touched), OK; without one error 90027 and the result unchanged.
    /// - no target (or no data dictionary): error 90027, the result unchanged.
    /// OK at once for a null result. The values handed to the result stay owned by the target
    /// variable: the result must not delete them.
    AkScore::AkStatus HandleMissingValue(ScoreResult* result) const;

    /// The numbers an ensemble reads once per record for its members (not owned): a model that
    /// reads plain numeric fields may take them from there while the ensemble shares the record
    /// it scores. Null (the default, and in a copy) when the model reads every field itself.
    void SetSharedFieldValues(SharedFieldValues* shared) { fpSharedValues = shared; }
    SharedFieldValues* GetSharedFieldValues() const { return fpSharedValues; }

protected:
    /// A deep copy for models that clone themselves: the dictionaries and the version are
    /// cloned (the transformation dictionary through its copy constructor), the roles, policy
    /// and target name copied.
    BaseModel(const BaseModel& other);

private:
    ScoreDictionary* fpDataDictionary = nullptr;
    TransformationDictionary* fpTransformDictionary = nullptr;
    ScoreDictionary* fpResultDictionary = nullptr;
    ScoreVersionInfo* fpVersionInfo = nullptr;
    std::map<std::string, VarRole> fRoleMap;
    MVPolicy fMVPolicy = kMVPolicyMissing;
    std::string fTargetName;
    SharedFieldValues* fpSharedValues = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
