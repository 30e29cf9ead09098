/*
 * Supplies the fixed texts for two kinds of document, the lattice rooted at AssocLattice and the
 * PMML AssociationModel. The constants are character arrays, so == between two of them compares
 * addresses; compare through std::string or strcmp. Some texts, such as "id" and "support", recur
 * under separate constants, one per owning element, so changing one leaves the others as they are.
 */
#ifndef ASSOCEVAL_ASSOCXMLTAGS_H
#define ASSOCEVAL_ASSOCXMLTAGS_H

// The element and attribute names of the association documents that the translator reads,
// compared exactly (case-sensitively).
namespace AssocXMLTags {

inline constexpr char XML_ELE_ROOTMODEL_LAT[] = "AssocLattice";
inline constexpr char XML_ATT_ASSOCVERSION[] = "version";
inline constexpr char XML_ELE_HEADER[] = "Header";
inline constexpr char XML_ATT_HEADDESC[] = "description";
inline constexpr char XML_VAL_HEADCARMA_LATTICE[] = "Lattice from Carma model for association rules";
inline constexpr char XML_VAL_HEADAPRIORI_LATTICE[] = "Lattice from Apriori model for association rules";
inline constexpr char XML_ELE_INPUTSTATS[] = "AssocInputStats";
inline constexpr char XML_ATT_INITEMSETS[] = "numberOfItemsets";
// The lattice model's constructor takes lengthLimit + 1 level tables, so a limit of 3 goes with
// four.
inline constexpr char XML_ATT_ILENGTHLIMIT[] = "lengthLimit";
inline constexpr char XML_ATT_INITEMS[] = "numberOfItems";
inline constexpr char XML_ATT_INRULES[] = "numberOfRules";
inline constexpr char XML_ELE_ASSOCMODEL[] = "AssociationModel";
// PMML defines this as an attribute of the model element, despite the ELE in the constant's name.
inline constexpr char XML_ELE_ASSOCMODEL_ISCORABLE[] = "isScorable";
inline constexpr char XML_ELE_ITEM[] = "Item";
inline constexpr char XML_ATT_ITEMID[] = "id";
inline constexpr char XML_ATT_ITEMVALUE[] = "value";
inline constexpr char XML_ATT_MAPPEDVALUE[] = "mappedValue";
inline constexpr char XML_ELE_LATLEVEL[] = "LatticeLevel";
inline constexpr char XML_ATT_LEVEL[] = "level";
inline constexpr char XML_ATT_LATNITEMSETS[] = "numberOfSets";
inline constexpr char XML_ATT_SETNITEMS[] = "numberOfItems";
inline constexpr char XML_ATT_SETCOUNT[] = "count";
inline constexpr char XML_ELE_ITEMREF[] = "ItemRef";
// Differs from the element name ItemRef only in the case of its first letter.
inline constexpr char XML_ATT_ITEMREF[] = "itemRef";
inline constexpr char XML_ELE_ADJACENTLIST[] = "AdjacentList";
inline constexpr char XML_ATT_ADJNITEMS[] = "numberOfItems";
inline constexpr char XML_ELE_ITEMSET[] = "Itemset";
inline constexpr char XML_ATT_SETID[] = "id";
inline constexpr char XML_ATT_SETSUPPORT[] = "support";
inline constexpr char XML_ELE_RULE[] = "AssociationRule";
inline constexpr char XML_ATT_RULEID[] = "id";
inline constexpr char XML_ATT_RULESUPP[] = "support";
inline constexpr char XML_ATT_RULECONF[] = "confidence";
// Holds an item set's id, not its items; AddRule refuses a rule whose set ids are not stored yet,
// so item sets go in first.
inline constexpr char XML_ATT_RULEANTE[] = "antecedent";
inline constexpr char XML_ATT_RULECONS[] = "consequent";
inline constexpr char XML_ATT_RULELIFT[] = "x-lift";
// The lift attribute as PMML 4.1 names it; read when the vendor's "x-lift" is not given.
inline constexpr char XML_ATT_RULELIFT_PMML[] = "lift";
inline constexpr char XML_ATT_RULELEVERAGE[] = "leverage";
inline constexpr char XML_ATT_RULEAFFINITY[] = "affinity";
inline constexpr char XML_VAL_LATTICEVERSION[] = "1.0";
inline constexpr char XML_VAL_ASSOCDTD[] = "associationmodel.dtd";
inline constexpr char XML_VAL_LATTICEDTD[] = "associationmodellattice.dtd";

} // namespace AssocXMLTags

#endif
