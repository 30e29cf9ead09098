#ifndef REGEVAL_REGMININGMODEL_H
#define REGEVAL_REGMININGMODEL_H

#include "regeval/RegModel.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ResultVar;
class ScoreResultField;

/// A regression member of an ensemble ("Regression" element): a RegModel on the ensemble's
/// data and transformation dictionaries that also publishes, per regression table, its
/// normalized value under the table's target category in the result's named values. The
/// member never owns the ensemble's dictionaries: giving it null for one (or destroying it)
/// hands the dictionary back untouched, and the ensemble's result dictionary, when the member
/// uses it, is handed back alike. A member without predictor names does not check its inputs:
/// missing values reach the linear predictor as they are.
class RegMiningModel : public RegModel {
public:
    RegMiningModel() = default;
    /// Hands back the shared dictionaries; deletes the result values and result fields held.
    ~RegMiningModel() override;

    /// The ensemble's data dictionary (lent); null hands the one held back.
    void SetScoreDictionary(ScoreDictionary* dictionary) override;
    /// The ensemble's transformation dictionary (lent); null hands the one held back.
    void SetTransformationScoreDictionary(TransformationDictionary* dictionary) override;
    /// With the keep flag the dictionary is the ensemble's and null hands it back; otherwise the
    /// member owns its own result dictionary as every model does.
    void SetResultScoreDictionary(ScoreDictionary* dictionary) override;

    /// As RegModel::GetScore, into a RegMiningModelRegResult or RegMiningModelClsResult, and
    /// each table's value published under its target category (a value held under the name is
    /// updated in place). A regression table whose category names a result field of feature
    /// "standardDeviation" sets the standard deviation instead of the prediction.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;

    /// Marks the result dictionary as the ensemble's.
    void SetNotRemoResDictFlag(bool keep) { fKeepResultDictionary = keep; }
    bool GetNotRemoResDictFlag() const { return fKeepResultDictionary; }
    /// Stores value under name, deleting a different value held there before (the member owns
    /// the values; scoring does not read them).
    void AddResultValue(const std::string& name, ScoreValue* value);
    /// Deletes the result fields held and keeps the given ones.
    void SetResultFields(const std::vector<ResultVar*>& fields);
    const std::vector<ResultVar*>& GetResultFields() const { return fvResultFields; }

    /// Publishes value under name: a held value of that name takes its content (the given
    /// value is deleted), else value is stored. Error 90027 for a null value or a result
    /// without named values.
    static AkScore::AkStatus FillRegResult(const std::string& name, ScoreValue* value, ScoreResult* result);
    static AkScore::AkStatus FillClsResult(const std::string& name, ScoreValue* value, ScoreResult* result);

protected:
    AkScore::AkStatus UnfilledClassification(RegModelClsResult* result) const override;

private:
    // Publishes a number under name without allocating when the name is already held.
    static AkScore::AkStatus Publish(const std::string& name, double x, ScoreResult* result);
    // Whether the member's result dictionary declares name as a standard-deviation output.
    bool IsStdDevOutput(const std::string& name) const;

    bool fKeepResultDictionary = false;
    std::map<std::string, ScoreValue*> fResultValues;
    std::vector<ResultVar*> fvResultFields;
    std::vector<char> fvStdDevTable;  // per table, resolved on first use
    bool fStdDevResolved = false;
};

} // namespace AkVelmoraScore_820

#endif
