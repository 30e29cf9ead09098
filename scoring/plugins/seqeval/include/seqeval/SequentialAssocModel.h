#ifndef SEQEVAL_SEQUENTIALASSOCMODEL_H
#define SEQEVAL_SEQUENTIALASSOCMODEL_H

#include "seqbase/HashtableSQPair.h"
#include "seqbase/SeqRules.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceDictionary.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VectorValue.h"

#include <memory>
#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

/// The result of the sequence model (kind 13): the predicted items as a vector value and a
/// target variable named after the return type. Owns both.
class SequentialResult : public ScoreResult {
public:
    SequentialResult();
    SequentialResult(const SequentialResult&) = delete;
    SequentialResult& operator=(const SequentialResult&) = delete;
    ~SequentialResult() override;

    /// Deletes the previous prediction (unless it is value) and keeps value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget.get(); }
    /// Ignored.
    void SetConfidence(double) override {}
    /// -1.
    double GetConfidence() const override { return -1.0; }
    /// RT_SEQUENTIAL (13).
    int GetScoreResultType() const override { return RT_SEQUENTIAL; }
    /// Renames the target variable.
    void SetTargetVarName(const std::string& name);

private:
    std::unique_ptr<ScoreDictVar> fpTarget;
    ScoreValue* fpPrediction = nullptr;
};

/// The scoring model of a sequence lattice document (kind 14): per record, the items most
/// likely to join the last item set of the record's "sequence" ("currentItems") or to follow it
/// ("futureItems"; with "fromCurrent" also after earlier points), at most "maxReturn" of them.
/// GetScore never fails.
class SequentialAssocModel : public BaseModel {
public:
    using ItemVector = VectorValue<SEQUENCE_NAMESPACE_800::SeqConsequentDescriptor>;

    SequentialAssocModel();
    /// Takes over the lengthLimit + 1 level tables (an array made with new[]) into a sequence
    /// dictionary of as many levels.
    SequentialAssocModel(SEQUENCE_NAMESPACE_800::HashtableSQPair** levels, int lengthLimit);
    SequentialAssocModel(const SequentialAssocModel&) = delete;
    SequentialAssocModel& operator=(const SequentialAssocModel&) = delete;
    ~SequentialAssocModel() override;

    void SetPredictionOnly(bool) override {}
    ScoreDictionary* GetVarsOfRole(VarRole) const override { return nullptr; }
    /// Answers the record's query into a SequentialResult (a result of kind 13 is refilled, any
    /// other replaced). Always OK.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 14.
    int GetModelType() const override { return 14; }
    bool GetPredictionOnly() const override { return true; }
    /// The number of sequences of every level 0 to lengthLimit.
    void Display(std::ostream& out) const override;

    SEQUENCE_NAMESPACE_800::SequenceDictionary* GetSequenceDictionary() const { return fpDictionary.get(); }
    /// The sequence of a text such as "(1 2)(3[4.5])": each "(" opens an item set running to
    /// the next ")" (or the end) of the digit runs inside it, a "[" a time of the digits and
    /// points up to the next "]"; characters outside parentheses are ignored; "()" is an empty
    /// item set.
    static SEQUENCE_NAMESPACE_800::Sequence GetSequence(const std::string& text);

private:
    std::unique_ptr<SEQUENCE_NAMESPACE_800::SequenceDictionary> fpDictionary;
    SEQUENCE_NAMESPACE_800::Sequence fEmpty;
    int fLengthLimit = 0;
};

} // namespace AkVelmoraScore_820

#endif
