#ifndef PMMLCORE_RESULTVAR_H
#define PMMLCORE_RESULTVAR_H

#include "pmmlcore/DictVar.h"
#include "pmmlcore/ScoreResultField.h"

namespace AkVelmoraScore_820 {

/// The declaration of one Output field: a variable of a model's result dictionary that also
/// carries the feature of the score the field asks for. Every DictVar operation is unchanged.
class ResultVar : public DictVar {
public:
    /// A DictVar of that name and storage type, feature 0.
    ResultVar(const std::string& name, VariableType type) : DictVar(name, type) {}
    ResultVar(const ResultVar& other) = default;
    /// Assigns the DictVar part and the feature; self-assignment does nothing.
    ResultVar& operator=(const ResultVar& other);
    ~ResultVar() override = default;
    /// A new ResultVar owned by the caller.
    ScoreDictVar* Clone() const override { return new ResultVar(*this); }

    ScoreResultField::ResultFeature GetFeature() const { return fFeature; }
    /// Stores the code without a check.
    void SetFeature(ScoreResultField::ResultFeature feature) { fFeature = feature; }

private:
    ScoreResultField::ResultFeature fFeature = ScoreResultField::RF_NONE;
};

} // namespace AkVelmoraScore_820

#endif
