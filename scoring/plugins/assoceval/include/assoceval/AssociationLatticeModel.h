#ifndef ASSOCEVAL_ASSOCIATIONLATTICEMODEL_H
#define ASSOCEVAL_ASSOCIATIONLATTICEMODEL_H

#include "assocbase/AssociationRule.h"
#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SetDictionary.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VectorValue.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The result of the association lattice model (kind 11): the answer as a vector value of
/// recommended items or of rules, and a target variable named after the return type. Owns both.
class AssociationResult : public ScoreResult {
public:
    AssociationResult();
    AssociationResult(const AssociationResult&) = delete;
    AssociationResult& operator=(const AssociationResult&) = delete;
    ~AssociationResult() override;

    /// Deletes the previous prediction (unless it is value) and keeps value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget.get(); }
    /// Ignored.
    void SetConfidence(double) override {}
    /// -1.
    double GetConfidence() const override { return -1.0; }
    /// RT_ASSOCIATION (11).
    int GetScoreResultType() const override { return RT_ASSOCIATION; }
    /// Renames the target variable.
    void SetTargetVar(const std::string& name);

private:
    std::unique_ptr<ScoreDictVar> fpTarget;
    ScoreValue* fpPrediction = nullptr;
};

/// The scoring model of an association lattice document (kind 12): the lattice of frequent
/// item sets with their counts and adjacent items, answering per record one query whose
/// options are named values of the record ("returnType" "items", "itemSpecials" or "rules",
/// with the options of AssociationCaseVarName). Items are integer codes. GetScore never fails.
class AssociationModel : public BaseModel {
public:
    using ItemVector = VectorValue<ASSOC_NAMESPACE_800::ConsequentDescriptor>;
    using RuleVector = VectorValue<ASSOC_NAMESPACE_800::AssociationRule>;

    AssociationModel();
    /// Takes over the lengthLimit + 1 level tables into a lattice dictionary.
    AssociationModel(ASSOC_NAMESPACE_800::HashtablePair** levels, int numberOfSets, int lengthLimit, bool carma);
    AssociationModel(const AssociationModel&) = delete;
    AssociationModel& operator=(const AssociationModel&) = delete;
    ~AssociationModel() override;

    /// Ignored: the model has only a prediction.
    void SetPredictionOnly(bool) override {}
    /// Null: the model has no field roles.
    ScoreDictionary* GetVarsOfRole(VarRole) const override { return nullptr; }
    /// Answers the record's query into an AssociationResult (a result of kind 11 is reused,
    /// its vector refilled when the answer is of the kind stored last; any other is replaced).
    /// Always OK; an unanswerable query leaves an empty vector.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 12.
    int GetModelType() const override { return 12; }
    bool GetPredictionOnly() const override { return true; }
    /// The lattice's tables, to the standard output; the stream is not used.
    void Display(std::ostream& out) const override;

    /// The lattice; null for a default-constructed model.
    ASSOC_NAMESPACE_800::SetDictionary* GetLattice() const { return fpLattice.get(); }
    /// The item codes of a list such as "3,17,42": runs of decimal digits, any other character
    /// separating them (a piece without digits adds nothing); ascending, each code once.
    static void GetSet(const std::string& text, std::vector<int>& codes);

private:
    std::unique_ptr<ASSOC_NAMESPACE_800::SetDictionary> fpLattice;
    ASSOC_NAMESPACE_800::ItemSet fEmptySet;
    bool fLastKindRules = false;
    // Buffers GetScore reuses: the answer's items and the codes of a set option.
    std::vector<ASSOC_NAMESPACE_800::ConsequentDescriptor> fvItems;
    std::vector<int> fvCodes;
};

} // namespace AkVelmoraScore_820

#endif
