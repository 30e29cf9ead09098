#ifndef TREEMETA_MODELMETADATA_H
#define TREEMETA_MODELMETADATA_H

#include <memory>
#include <vector>

#include "treecommon/AkVersionImp.h"
#include "treemeta/Variable.h"
#include "treesettings/CoreSettings.h"

namespace mdt_800 {

// The fields of one tree model: the target, the predictors in the host's order and the optional
// frequency and case weights. Columns of its records: target, predictors, frequency weight,
// case weight. Copies are deep.
class ModelMetadata {
public:
    explicit ModelMetadata(const Variable& target);
    ModelMetadata(const ModelMetadata& other);
    ModelMetadata& operator=(const ModelMetadata& other);
    virtual ~ModelMetadata();

    virtual const Variable& GetTarget() const { return fTarget; }
    virtual const std::vector<Variable>& GetPredictors() const { return fvPredictors; }
    /// Null when absent.
    virtual const Variable* GetFreqWeight() const { return fpFreqWeight.get(); }
    virtual const Variable* GetCaseWeight() const { return fpCaseWeight.get(); }
    /// Fills a grower's core settings: the target's settings, one predictor's settings per
    /// predictor in order, the weight flags. Nothing for null.
    virtual void Populate(tree_800::CoreSettings* core) const;
    /// One version record for the library.
    virtual const AkTree_800::AkVersionImp& GetVersion() const;
    /// Appends a copy; a variable bearing the target's name is ignored.
    virtual void AddPredictor(const Variable& predictor);
    /// Replace the weight by a copy; a variable bearing the target's name is ignored.
    virtual void SetFreqWeight(const Variable& weight);
    virtual void SetCaseWeight(const Variable& weight);

    /// Replaces both weights by copies of the arguments (null for none); an argument bearing the
    /// target's name leaves that weight absent.
    void Set(const Variable* freqWeight, const Variable* caseWeight);
    /// One variable's step of Populate: its missing-value code (its encoder's, or the
    /// system-missing value without encoder), then its measurement level.
    void SetupVariableSettings(tree_800::VariableSettings* settings, const Variable& variable) const;

private:
    // A copy of the weight, or null for none or a variable bearing the target's name.
    std::unique_ptr<Variable> WeightCopy(const Variable* weight) const;

    std::vector<Variable> fvPredictors;
    Variable fTarget;
    std::unique_ptr<Variable> fpFreqWeight;
    std::unique_ptr<Variable> fpCaseWeight;
};

} // namespace mdt_800

#endif
