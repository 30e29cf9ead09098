#ifndef ASSOCEVAL_ASSOCIATIONRULEMODEL_H
#define ASSOCEVAL_ASSOCIATIONRULEMODEL_H

#include "assoceval/AssocRuleDescriptor.h"

#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SetCounter.h"

#include "pmmlcore/BaseModel.h"

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// One rule as the rule model stores it, in the record of its antecedent set. -1 in a measure
/// means not given; the consequent set belongs to the model's item-set table.
struct RuleDescriptor {
    double leverage = -1.0;
    double affinity = -1.0;
    double support = -1.0;
    double confidence = -1.0;
    double lift = -1.0;
    double deployability = -1.0;
    int id = -1;
    const ASSOC_NAMESPACE_800::ItemSet* consequent = nullptr;

    void Display(std::ostream& out) const;
};

/// The rule model's record of one item set: its support, the rules that have it as antecedent
/// (in the order added) and its adjacent items (ascending, distinct): the items whose addition
/// gives another set of the model's table.
class RuleSetDescriptor : public ASSOC_NAMESPACE_800::SetCounter {
public:
    explicit RuleSetDescriptor(double support = 0.0) : SetCounter(1, 0), fSupport(support) {}
    ~RuleSetDescriptor() override = default;

    double GetSupport() const { return fSupport; }
    void SetSupport(double support) { fSupport = support; }
    int GetNRules() const { return static_cast<int>(fvRules.size()); }
    const std::vector<RuleDescriptor>& GetRules() const { return fvRules; }
    void AddRule(const RuleDescriptor& rule) { fvRules.push_back(rule); }
    const std::vector<int>& GetAdjacentItems() const { return fvAdjacent; }
    /// Inserts item at its ascending place unless present; whether it was inserted.
    bool AddAdjacentItem(int item);

    void display() const override;
    void Display(std::ostream& out) const override;

private:
    double fSupport;
    std::vector<RuleDescriptor> fvRules;
    std::vector<int> fvAdjacent;
};

/// The scoring model of a PMML AssociationModel (kind 13): the document's items, item sets and
/// rules, completed into a lattice of every subset, scored one basket at a time. Options come
/// from named values of the case record (AssociationCaseVarName). Every operation forwards to
/// the implementation.
class AssociationRuleModel : public BaseModel {
public:
    class AssociationRuleModelImpl;

    /// The support of an item set whose document gives none.
    static constexpr double kSupportNotGiven = -1.0;

    AssociationRuleModel();
    AssociationRuleModel(const AssociationRuleModel&) = delete;
    AssociationRuleModel& operator=(const AssociationRuleModel&) = delete;
    ~AssociationRuleModel() override;

    /// Ignored: the model has only a prediction.
    void SetPredictionOnly(bool) override {}
    /// Null: the model has no field roles.
    ScoreDictionary* GetVarsOfRole(VarRole) const override { return nullptr; }
    /// Scores the record's "Basket" into an AssociationRuleResult (result reused when it is of
    /// kind 12, else replaced). Never fails: OK (also for a null record, which scores nothing).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 13.
    int GetModelType() const override { return 13; }
    bool GetPredictionOnly() const override { return true; }
    void Display(std::ostream& out) const override;

    /// Records text -> id and id -> text; the first recording of a text or an id stays. True.
    bool AddItem(int id, const std::string& text);
    /// Stores the set of the item ids (sorted, each once) with a record of that support; a set
    /// equal to one stored keeps the first record, an id already used keeps its first set. True.
    bool AddItemSet(int id, const std::vector<int>& itemIds, double support);
    /// Stores a rule in its antecedent's record, computing lift, leverage and affinity when
    /// given as -1; a measure that needs a set support the document does not give
    /// (kSupportNotGiven) is then the system-missing number. False, nothing stored, when
    /// either set id names no set.
    bool AddRule(int id, int antecedentId, int consequentId, double support, double confidence, double lift,
                 double leverage, double affinity);
    /// Completes the table with every subset of its sets and their adjacent items. A set the
    /// document lists without support takes it as a subset it does not list does. True.
    bool BuildLattice();
    /// Records (field, value) -> item text; the first text of a pair stays.
    void AddVarValAndItem(const std::string& field, const std::string& value, const std::string& itemText);
    /// The item text of (field, value); empty when none was recorded.
    std::string GetItem(const std::string& field, const std::string& value) const;
    /// Item text -> item id.
    const std::map<std::string, int>& GetItemMap() const;
    /// For each distinct consequent set, in order of first use, its item texts.
    std::vector<std::vector<std::string>> GetAllConsItems() const;

    AssociationRuleModelImpl& GetImpl() { return *fpImpl; }
    const AssociationRuleModelImpl& GetImpl() const { return *fpImpl; }

private:
    std::unique_ptr<AssociationRuleModelImpl> fpImpl;
};

/// The rule model's state and its basket scoring.
class AssociationRuleModel::AssociationRuleModelImpl {
public:
    /// The bucket count of the item-set table of a new model.
    static constexpr int kInitialTableBuckets = 89;

    /// The item-set table starts with tableBuckets buckets (at least 1) and grows as needed.
    explicit AssociationRuleModelImpl(int tableBuckets = kInitialTableBuckets);
    AssociationRuleModelImpl(const AssociationRuleModelImpl&) = delete;
    AssociationRuleModelImpl& operator=(const AssociationRuleModelImpl&) = delete;
    /// Deletes the table with its sets and records, and the duplicate sets kept by id.
    ~AssociationRuleModelImpl();

    bool AddItem(int id, const std::string& text);
    bool AddItemSet(int id, const std::vector<int>& itemIds, double support);
    bool AddRule(int id, int antecedentId, int consequentId, double support, double confidence, double lift,
                 double leverage, double affinity);
    bool BuildLattice();
    void AddVarValAndItem(const std::string& field, const std::string& value, const std::string& itemText);
    std::string GetItem(const std::string& field, const std::string& value) const;
    const std::map<std::string, int>& GetItemMap() const { return fItemIndex; }
    std::vector<std::vector<std::string>> GetAllConsItems() const { return fvConsTexts; }

    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result);
    /// The basket of the blank-separated texts; true when every text names an item.
    bool EncodeBasket(const std::string& text, ASSOC_NAMESPACE_800::ItemSet& basket) const;
    /// The basket of the texts (each item once); true when every text names an item.
    bool EncodeBasket(const std::vector<std::string>& texts, ASSOC_NAMESPACE_800::ItemSet& basket) const;
    /// The best rules of the candidate sets of the basket, ranked by criterion. Always OK.
    AkScore::AkStatus ScoreBasket(const ASSOC_NAMESPACE_800::ItemSet& basket, int maxNumResult, double minConf,
                                  double minAntSupp, bool repeatConsequents, bool antEqBasket,
                                  AssociationCaseVarName::AssocSortCriteria criterion,
                                  AssociationCaseVarName::CompareConsequentBasket comparison,
                                  std::vector<AssocRuleDescriptor>& rules) const;
    /// The frequent subsets of the basket that the lattice reaches from the empty set, smaller
    /// sets first; entries point into the table.
    void FindSubsets(const ASSOC_NAMESPACE_800::ItemSet* basket, double minSupport,
                     std::vector<ASSOC_NAMESPACE_800::ISCPair*>& found) const;
    void CreateAssocRuleDescriptor(const RuleDescriptor& rule, AssociationCaseVarName::AssocSortCriteria criterion,
                                   double value, AssocRuleDescriptor& out) const;

    /// The table of item sets and their records.
    const ASSOC_NAMESPACE_800::HashtablePair& GetTable() const { return fTable; }
    /// The record of a set equal to s; null when the table holds none.
    const RuleSetDescriptor* GetRecord(const ASSOC_NAMESPACE_800::ItemSet& s) const;
    /// The ids of the items used in rule antecedents.
    const std::set<int>& GetAntecedentItems() const { return fAntecedentItems; }

    void Display(std::ostream& out) const;

private:
    // The item text of an id; empty when none was recorded.
    std::string ItemName(int id) const;
    double CriterionValue(const RuleDescriptor& rule, const RuleSetDescriptor& antecedent,
                          AssociationCaseVarName::AssocSortCriteria criterion) const;

    mutable ASSOC_NAMESPACE_800::HashtablePair fTable;
    std::map<std::string, int> fItemIndex;
    std::map<int, std::string> fItemNames;
    std::set<int> fAntecedentItems;
    std::map<int, ASSOC_NAMESPACE_800::ItemSet*> fItemSetsById;
    std::map<std::pair<std::string, std::string>, std::string> fFieldValueItems;
    std::map<int, int> fConsIds;
    std::vector<std::vector<std::string>> fvConsTexts;
    // Sets of fItemSetsById that the table refused as equal to a stored one: this model owns them.
    std::vector<ASSOC_NAMESPACE_800::ItemSet*> fvDuplicateSets;
};

} // namespace AkVelmoraScore_820

#endif
