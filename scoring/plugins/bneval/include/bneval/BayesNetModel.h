#ifndef BNEVAL_BAYESNETMODEL_H
#define BNEVAL_BAYESNETMODEL_H

#include "bneval/VlmEncoders.h"
#include "pmmlcore/BaseModel.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValue;

/// A Bayesian network over categorical and binned fields with one categorical target, scored
/// from the target's Markov blanket: for every target category the product of the target's
/// own conditional probability and those of its children, normalised. Model type 28, result
/// BayesNetClsResult (kind 20).
class BayesNetModel : public BaseModel {
public:
    /// The direction of an arc seen from its first node: 0 the other node is a child, 1 a parent.
    using ArcOrient = int;
    using ArcTable = std::map<std::string, std::map<std::string, ArcOrient>>;
    using ParentsTable = std::map<std::string, std::vector<std::string>>;
    /// Per node: parent category indexes (in the parents' order) to the node's probabilities by
    /// category index followed by the row's totalN.
    using CPTable = std::map<std::vector<int>, std::vector<double>>;
    using CPT = std::map<std::string, CPTable>;
    /// 0 "maxLikelihood", 1 "adjustedBayes", 2 "bayesMethod".
    using ParamLearnMethod = int;

    BayesNetModel() = default;
    /// Deletes the encoders.
    ~BayesNetModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// 90029 for a null record or an input without a usable value, 90021 when the products sum
    /// to no positive number; both with a missing prediction.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return 28; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    void Display(std::ostream& out) const override;

    /// The children of a node in ascending name order.
    void GetChildren(const std::string& name, std::vector<std::string>& children) const;
    /// The parents of a node in the order of its table keys; false when it has no entry.
    bool GetParents(const std::string& name, std::vector<std::string>& parents) const;
    /// The position of the first predictor of that name; -1 when none.
    int GetIndex(const std::string& name) const;
    /// A predictor's encoder, the target's (the last) for the target, else null.
    IVlmEncoder* GetEncoder(const std::string& name) const;
    /// The node's table; null when it has none.
    const CPTable* GetCPTable(const std::string& name) const;
    /// The conditional probability of the node's value given its parents' values, the target
    /// being at category c.
    double ComputeLocalScore(const std::string& node, const std::vector<double>& codes, int c) const;

    /// Takes ownership.
    void AddEncoder(IVlmEncoder* encoder) { fvEncoders.push_back(encoder); }
    void AddPredictorVar(const std::string& name, const ScoreDictVar* var);
    void SetTargetVar(const ScoreDictVar* var);
    void SetDerivedToDataField(const std::string& derivedName, const std::string& dataName);
    std::string GetDerivedField(const std::string& dataName) const;
    std::string GetDataField(const std::string& derivedName) const;
    ArcTable& GetLinkSource() { return fArcs; }
    ParentsTable& GetParentsTable() { return fParents; }
    CPT& GetCPT() { return fCPT; }
    void SetParamLearnMethod(ParamLearnMethod method) { fMethod = method; }
    ParamLearnMethod GetParamLearnMethod() const { return fMethod; }
    void SetNeedDerivedPredictor(bool on) { fNeedDerivedPredictor = on; }
    bool NeedDerivedPredictor() const { return fNeedDerivedPredictor; }
    void SetPredictorVarNames(const std::vector<std::string>& names) { fvPredictorNames = names; }
    std::vector<std::string> GetPredictorVarNames() const { return fvPredictorNames; }
    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);

    const std::vector<ScoreValue*>& GetTargetCategories() const { return fvTargetCategories; }
    const std::vector<IVlmEncoder*>& GetEncoders() const { return fvEncoders; }

private:
    double Fallback(const std::string& node) const;

    std::vector<std::string> fvPredictorNames;
    bool fPredictionOnly = false;
    std::vector<IVlmEncoder*> fvEncoders;
    const ScoreDictVar* fpTarget = nullptr;
    std::vector<ScoreValue*> fvTargetCategories;
    bool fIndexSetUp = false;
    std::vector<const ScoreDictVar*> fvPredictorVars;
    bool fNeedDerivedPredictor = false;
    std::map<std::string, std::string> fDerivedToData;
    std::map<std::string, std::string> fDataToDerived;
    ArcTable fArcs;
    ParentsTable fParents;
    CPT fCPT;
    ParamLearnMethod fMethod = 0;
    // Scratch of one record.
    std::vector<double> fvCodes;
    std::vector<double> fvScores;
    std::vector<std::string> fvChildren;
    mutable std::vector<int> fvKey;
    mutable std::vector<std::string> fvParentNames;
};

} // namespace AkVelmoraScore_820

#endif
