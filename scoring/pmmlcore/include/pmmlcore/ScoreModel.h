#ifndef PMMLCORE_SCOREMODEL_H
#define PMMLCORE_SCOREMODEL_H

#include "pmmlcore/AkScoreStatus.h"

#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreDictionary;
class ScoreDictVar;
class ScoreResult;
class ScoreVersionInfo;
class TransformationDictionary;

/// A scoring model built by a document translator: its dictionaries, the roles of its fields,
/// its version, and GetScore, called once per record. An interface without data; the virtual
/// slot order is part of the interface. BaseModel implements everything but the operations
/// each model supplies (SetPredictionOnly, GetVarsOfRole, GetScore, GetModelType,
/// GetPredictionOnly, Display).
class ScoreModel {
public:
    /// The role of a field in the model (an int code; the translators give these).
    using VarRole = int;
    static constexpr VarRole kRoleAbsent = -1;      // answered for an empty name or a name without a role
    static constexpr VarRole kRoleNone = 0;         // usage neither active nor predicted, or a former target
    static constexpr VarRole kRoleTarget = 1;       // usage "predicted"
    static constexpr VarRole kRolePredictor = 2;    // usage "active", the default
    static constexpr VarRole kRoleFactor = 3;       // factor of a general regression model
    static constexpr VarRole kRoleCovariate = 4;    // covariate of a general regression model
    static constexpr VarRole kRoleSurvivalTime = 5; // start or end time of a survival model
    static constexpr VarRole kRoleSubject = 7;      // subject of a survival model

    /// What a model does with a missing input (an int code, stored by the base and read by
    /// the models).
    using MVPolicy = int;
    static constexpr MVPolicy kMVPolicyReplace = 0;   // use the field's missing-value replacement when it has one
    static constexpr MVPolicy kMVPolicyMissing = 1;   // a missing prediction (the default)

    virtual ~ScoreModel() = default;
    /// Takes ownership of the data dictionary; null detaches the one held without deleting it.
    virtual void SetScoreDictionary(ScoreDictionary* dictionary) = 0;
    /// Takes ownership of the derived fields; null detaches the ones held without deleting them.
    virtual void SetTransformationScoreDictionary(TransformationDictionary* dictionary) = 0;
    /// Takes ownership of the Output field declarations; null detaches the ones held without
    /// deleting them.
    virtual void SetResultScoreDictionary(ScoreDictionary* dictionary) = 0;
    /// SetVarRole of the variable's name; false for null.
    virtual bool SetVarRole(const ScoreDictVar* var, VarRole role) = 0;
    /// Gives a field of the data dictionary (else of the transformation dictionary) a role;
    /// role 1 also makes it the target. False, unchanged, for an empty name, a name in neither
    /// dictionary, or before the data dictionary is set.
    virtual bool SetVarRole(const std::string& name, VarRole role) = 0;
    /// Stores the missing-value policy; no check of the code.
    virtual void SetMissingValuePolicy(MVPolicy policy) = 0;
    /// Takes ownership of the version (may be null).
    virtual void SetVersionInfo(ScoreVersionInfo* version) = 0;
    /// With true the model fills only the prediction (a model may ignore it).
    virtual void SetPredictionOnly(bool on) = 0;
    /// The role of the variable's name; -1 for null.
    virtual VarRole GetVarRole(const ScoreDictVar* var) const = 0;
    /// The role given to name; -1 for an empty name or a name without a role.
    virtual VarRole GetVarRole(const std::string& name) const = 0;
    /// The version, still owned by the model; null when none was set.
    virtual ScoreVersionInfo* GetVersionInfo() const = 0;
    /// A new dictionary owned by the caller with clones of the data-dictionary fields of that
    /// role; null when there is none.
    virtual ScoreDictionary* GetVarsOfRole(VarRole role) const = 0;
    /// The data-dictionary variable of the target name; null without a target or a data
    /// dictionary.
    virtual ScoreDictVar* GetTargetVar() const = 0;
    /// The dictionaries, still owned by the model; null when not set.
    virtual ScoreDictionary* GetDictionary() const = 0;
    virtual TransformationDictionary* GetTransformationDictionary() const = 0;
    virtual ScoreDictionary* GetResultDictionary() const = 0;
    /// Scores one record into result: reuses result when it is of the model's kind, else
    /// deletes it and stores a new one. With derivedGiven the record already holds the derived
    /// values. Error 90029 for a null record; otherwise OK, a warning or an error of the
    /// scoring-status range. The caller owns the result across calls.
    virtual AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) = 0;
    /// The policy stored; 1 unless set.
    virtual MVPolicy GetMissingValuePolicy() const = 0;
    /// The model kind code.
    virtual int GetModelType() const = 0;
    /// Whether the model fills only the prediction; false for a model that ignores the switch.
    virtual bool GetPredictionOnly() const = 0;
    /// A diagnostic dump of the model.
    virtual void Display(std::ostream& out) const = 0;

protected:
    ScoreModel() = default;
    ScoreModel(const ScoreModel&) = default;
    ScoreModel& operator=(const ScoreModel&) = default;
};

} // namespace AkVelmoraScore_820

#endif
