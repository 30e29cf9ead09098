#ifndef RULEEVAL_RULESETTRANSLATOR_H
#define RULEEVAL_RULESETTRANSLATOR_H

#include "ruleeval/RuleSetModel.h"

#include "pmmlcore/PMMLTranslator.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class DiscreteSplit;

/// Reads a PMML document's rule set models into one RuleSetModel: the data and transformation
/// dictionaries, every RuleSetModel element (the i-th with the document's i-th RuleSet) with
/// its mining schema, rule set attributes, selection methods and simple rules, and the vendor's
/// misclassification costs. Each simple rule, at the top of a rule set or nested in compound
/// rules to any depth, becomes a SimpleRule with split variables that describe (and check) its
/// own predicate, and a compiled rule of the model that holds only where the predicates of the
/// compound rules around it hold too.
class RuleSetTranslator : public PMMLTranslator {
public:
    using DOMDocument = XERCES_CPP_NAMESPACE::DOMDocument;
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;
    using SplitList = std::vector<ScoreSplitVar*>;

    RuleSetTranslator();
    ~RuleSetTranslator() override = default;

    /// A new RuleSetModel owned by the caller; null for a null document, a document without a
    /// RuleSetModel element or a rule that does not compile. Rejections throw VlmException with
    /// the scoring core's numbered messages; the model under construction is deleted first.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    // --- split variables of a rule's predicate ---

    /// The scale or discrete split of field built from parent's SimplePredicate children that
    /// test it; false for an unknown field or measure level.
    bool ParseSimpPredToRule(const XMLCh* field, DOMElement* parent, int index, SplitList& splits);
    /// The discrete split of a set predicate; false for a field that is not categorical or
    /// ordinal.
    bool ParseSetPredToRule(const XMLCh* field, DOMElement* setPredicate, int index, SplitList& splits);
    /// The splits of a compound predicate's members (fields merged per compound).
    bool ParseCompPredToRule(DOMElement* compound, int unused, SplitList& splits);

    // --- misclassification costs ---

    /// Reads the cost entries of the document's first Extension holding any into the model;
    /// true when costs were handed over. A decision list reads none.
    bool ParseXMiscCostToModel(DOMDocument* document, RuleSetModel** model);
    /// The "X-MisclassificationCost" (else "X-MisclassificatonCost") entries of the first
    /// Extension element holding any; empty when there is none.
    std::vector<DOMElement*> GetCostListFromModel(DOMElement* root);
    /// The costs of the entries by the target's category texts (the first entry per row and
    /// column wins).
    void HandleMisclassificationCost(const std::vector<DOMElement*>& entries, RuleSetModel::CostMap& costs);
    /// The category text of a cost entry's value: "A" a text (string targets only), "D" and
    /// "J" numbers keyed by the scoring core's category key.
    std::string GetValueString(const XMLCh* text, const XMLCh* type);

private:
    void ParseDataDictToModel(DOMElement* root, RuleSetModel* model);
    void ParseTransDictToModel(DOMElement* root, RuleSetModel* model);
    bool ParseRuleSetModelsToModel(DOMDocument* document, RuleSetModel* model);
    void ParseTargetVarToModel(const std::vector<DOMElement*>& models, RuleSetModel* model);
    bool ParseRuleSetToModel(int i, DOMElement* ruleSet, RuleSetModel* model);
    void ParseRuleSetAttributesToModel(int i, DOMElement* ruleSet, RuleSetModel* model);
    void ParseRuleSelectMethodsToModel(int i, DOMElement* ruleSet, RuleSetModel* model);
    // The predicates of the compound rules around a rule, outermost first (the translator owns
    // them while their rules are read).
    using Guards = std::vector<const ScorePredicate*>;
    bool ParseRulesToModel(int i, DOMElement* ruleSet, RuleSetModel* model);
    // The simple and compound rules among parent's children, in document order.
    bool ParseRuleListToModel(int i, DOMElement* parent, RuleSetModel* model, Guards& guards);
    // A new predicate, owned by the caller: the compound rule's first predicate child; 260174
    // when it has none.
    ScorePredicate* ParseCompoundRulePredicate(DOMElement* compoundRule);
    bool ParseSimpleRuleToModel(DOMElement* element, int i, RuleSetModel* model, const Guards& guards);
    SimpleRule* ParseSimpleRuleAttributes(DOMElement* element);
    // A recordCount or nbCorrect text: a finite number that an int holds (260151 for one that
    // overflowed, 260153 naming the attribute and element for one out of range).
    double ReadCount(const std::string& text, const char* attribute, const std::string& element) const;
    void ParseScoreDistToRule(SimpleRule* rule, DOMElement* element, double divisor);
    void ParseRuleExtToRule(SimpleRule* rule, DOMElement* element);

    void SetRuleScaleSplit(SplitList& splits, DOMElement* parent, const ScoreDictVar* field, int index, const XMLCh* name);
    void SetRuleDiscreteSplit(SplitList& splits, DOMElement* parent, const ScoreDictVar* field, int index, const XMLCh* name);
    void SetArrayDiscreteSplit(SplitList& splits, DOMElement* setPredicate, const ScoreDictVar* field, int index);
    void GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& low, double& high, bool& closed);
    int HandleOrdinalVariable(DOMElement* predicate, const ScoreDictVar* field, int& first, int& last);
    int GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* field) const;
    void SetDiscreteSplitValue(const ScoreDictVar* field, DiscreteSplit* split, const XMLCh* value, int index);

    // An attribute's text when it is present and not empty (a "given" attribute), else "".
    std::string Given(const DOMElement* element, const std::string& name);
    // An attribute's text; absent raises 260120 (an empty one is accepted).
    std::string Required(const DOMElement* element, const std::string& name);
    // An element's text through the transcoder ("" without one).
    std::string TextOf(const DOMElement* element);

    std::string fTargetName;
    ScoreDictionary* fpDictionary = nullptr;
    const ScoreDictVar* fpTargetVar = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
