#ifndef ASSOCEVAL_ASSOCIATIONCASEVARNAME_H
#define ASSOCEVAL_ASSOCIATIONCASEVARNAME_H

// The names under which a caller puts the query options of the association models into the
// case record, and the option codes of the rule model.
namespace AssociationCaseVarName {

inline constexpr char VarName_Basket[] = "Basket";
inline constexpr char VarName_MaxNumResult[] = "maxNumResult";
inline constexpr char VarName_AntEqBasket[] = "AntEqBasket";
inline constexpr char VarName_RepeatConsequents[] = "RepeatConsequents";
inline constexpr char VarName_SortCriterion[] = "SortCriterion";
inline constexpr char VarName_CompConsBasket[] = "CompConsBasket";
inline constexpr char VarName_MinAntSupp[] = "minAntSupp";
inline constexpr char VarName_MinConf[] = "minConf";
inline constexpr char VarName_MaxConf[] = "maxConf";
inline constexpr char VarName_MinSupp[] = "minSupp";
inline constexpr char VarName_maxSupp[] = "maxSupp";
inline constexpr char VarName_minLift[] = "minLift";
inline constexpr char VarName_ReturnType[] = "returnType";
inline constexpr char ReturnType_Items[] = "items";
inline constexpr char ReturnType_ItemSpecials[] = "itemSpecials";
inline constexpr char ReturnType_Rules[] = "rules";
inline constexpr char VarName_antHas[] = "antHas";
inline constexpr char VarName_antIn[] = "antIn";
inline constexpr char VarName_antMinLen[] = "antMinLen";
inline constexpr char VarName_antMaxLen[] = "antMaxLen";
inline constexpr char VarName_conHas[] = "conHas";
inline constexpr char VarName_conIn[] = "conIn";
inline constexpr char VarName_conMinLen[] = "conMinLen";
inline constexpr char VarName_conMaxLen[] = "conMaxLen";
inline constexpr char VarName_redundant[] = "redundant";
inline constexpr char VarName_OrderBy[] = "orderBy";
inline constexpr char OrderBy_C[] = "C";
inline constexpr char OrderBy_S[] = "S";
inline constexpr char OrderBy_L[] = "L";

/// The measure by which the rule model ranks rules.
enum AssocSortCriteria : int {
    Confidence = 0,
    RuleSupport = 1,
    Lift = 2,
    AntecedentSupport = 3,
    Deployability = 4,
    Leverage = 5,
    Affinity = 6
};

/// How a rule's consequent is compared with the basket: rules kept when the consequent is not
/// wholly in the basket (0), when it is (1), or always (2).
enum CompareConsequentBasket : int { ConsequentNotInBasket = 0, ConsequentInBasket = 1, NoComparison = 2 };

} // namespace AssociationCaseVarName

#endif
