// The two documents of a counted dictionary: the lattice document (every stored set with its
// count, support, items and adjacent items, level by level), which the association scoring
// plug-in rebuilds a lattice from, and the PMML AssociationModel document of the rules.

#include "assocbase/ExtractUniqItems.h"
#include "assocbase/SetDictionary.h"
#include "assocbase/XMLTagsC.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include <memory>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

namespace {

using AkXML_820::XMLElement;
namespace Tag = XMLTagsC;
namespace Pmml = AkPMMLTags;

// The child is attached before it is filled, and the pointer returned is only for adding to it.
// Nothing here deletes it; just the root is held by a unique_ptr.
XMLElement* AddChild(XMLElement* parent, const std::string& name) {
    XMLElement* child = XMLElement::Create(name);
    parent->AddElement(child);
    return child;
}

// "Header" with the copyright and the description, holding "Application" named by the
// dictionary's mode.
void AddHeader(XMLElement* root, const std::string& description, bool carma) {
    XMLElement* header = AddChild(root, Tag::XML_ELE_HEADER);
    header->AddAttribute(Tag::XML_ATT_HEADRIGHT, Tag::XML_VAL_HEADRIGHT);
    header->AddAttribute(Tag::XML_ATT_HEADDESC, description);
    XMLElement* application = AddChild(header, Tag::XML_ELE_APPLICATION);
    application->AddAttribute(Tag::XML_ATT_NAME,
                              carma ? Tag::XML_VAL_APPLICATION_NAME_CARMA : Tag::XML_VAL_APPLICATION_NAME_APRIORI);
    application->AddAttribute(Tag::XML_ATT_ROOTVERSION, Tag::XML_VAL_APPLICATION_VERSION);
}

// One "ItemRef" per item of the set, referring to the item's 1-based position.
void AddItemRefs(XMLElement* parent, const int* items, int n, const ExtractUniqItems& collected) {
    // The references carry positions, not item values, and must agree with the ids given to the
    // "Item" elements. With collected items 7, 12 and 30, a set of 7 and 30 gets the references 1
    // and 3.
    for (int j = 0; j < n; ++j)
        AddChild(parent, Tag::XML_ELE_ITEMREF)
            ->AddAttribute(Tag::XML_ATT_ITEMREF, static_cast<double>(collected.indexOfUniqItem(items[j]) + 1));
}

// A double holds every int exactly, so counts and ids lose nothing on the way to an attribute.
double Number(int n) { return static_cast<double>(n); }

} // namespace

// Builds the whole tree in memory and writes it at the end. The dictionary is only read, so the
// document shows whatever is stored at the time of the call.
AkCommon_820::AkStatus* SetDictionary::ExportLatticeXML(std::ostream& out, double minSupport) const {
    // Level 1 is asked for only when it exists; without it the collection is empty and no item is
    // listed.
    const ExtractUniqItems collected = fMaxLevel >= 1 ? ExtractUniqItems(*getLevel(1)) : ExtractUniqItems();
    const int n = collected.getNUniqItems();
    const int emptyCount = getCountOfEmpty();
    // The count of the empty set serves as the number of transactions. A 0 is replaced by 1 so
    // that the supports below can be divided: a set counted 30 times in 120 transactions gets
    // 0.25.
    const double transactions = emptyCount == 0 ? 1.0 : static_cast<double>(emptyCount);
    const int longest = LongestSet();

    std::unique_ptr<AkXML_820::XMLDocType> docType(
        AkXML_820::XMLDocType::Create(Tag::XML_ELE_ROOTMODEL_LAT, Tag::ASSOC_LATTICE_DTD_LOC, 0));
    std::unique_ptr<XMLElement> root(XMLElement::Create(Tag::XML_ELE_ROOTMODEL_LAT));
    root->AddAttribute(Tag::XML_ATT_ROOTVERSION, Tag::XML_VAL_ROOTVERSION_LAT);
    AddHeader(root.get(), fCarmaMode ? Tag::XML_VAL_HEADCARMA_LATTICE : Tag::XML_VAL_HEADAPRIORI_LATTICE, fCarmaMode);

    XMLElement* dictionary = AddChild(root.get(), Tag::XML_ELE_DATADICTIONARY);
    dictionary->AddAttribute(Tag::XML_ATT_DDICNUMBEROFFIELDS, 1.0);
    XMLElement* field = AddChild(dictionary, Tag::XML_ELE_DATAFIELD);
    field->AddAttribute(Tag::XML_ATT_DFIELDNAME, Tag::XML_VAL_DFIELDNAME);
    field->AddAttribute(Tag::XML_ATT_DFIELDTYPE, Tag::XML_VAL_DFIELDTYPE);

    XMLElement* lattice = AddChild(root.get(), Tag::XML_ELE_ASSOCMODEL_LATTICE);
    XMLElement* stats = AddChild(lattice, Tag::XML_ELE_INPUTSTATS);
    stats->AddAttribute(Tag::XML_ATT_INTRANS, transactions);
    stats->AddAttribute(Tag::XML_ATT_IMINSUPP, minSupport);
    stats->AddAttribute(Tag::XML_ATT_ILENGTHLIMIT, Number(longest));
    stats->AddAttribute(Tag::XML_ATT_INITEMS, Number(n));
    stats->AddAttribute(Tag::XML_ATT_INITEMSETS, Number(NumberOfSets()));

    const ItemSet& items = collected.getUniqItems();
    // Item ids start at 1 and follow the collected order, the same numbering that AddItemRefs uses
    // for its references.
    for (int i = 0; i < n; ++i) {
        XMLElement* item = AddChild(lattice, Tag::XML_ELE_ITEM);
        item->AddAttribute(Tag::XML_ATT_ITEMID, Number(i + 1));
        item->AddAttribute(Tag::XML_ATT_ITEMVALUE, Number(items.getItems()[i]));
        item->AddAttribute(Tag::XML_ATT_ITEMCOUNT, Number(getCount(items.getItems()[i])));
    }

    // Ids run on across the levels instead of restarting. With one set at level 0 and three at
    // level 1, the first set of level 2 gets id 5.
    int id = 0;
    // Starts at 0, so the level of the empty set is written too, and a level element appears even
    // when longest is 0.
    for (int k = 0; k <= longest; ++k) {
        XMLElement* level = AddChild(lattice, Tag::XML_ELE_LATLEVEL);
        level->AddAttribute(Tag::XML_ATT_LEVEL, Number(k));
        level->AddAttribute(Tag::XML_ATT_LATNITEMSETS, Number(CountSetsOfSize(k)));
        for (const_HashIterator it = getLevel(k)->begin(); it != getLevel(k)->end(); ++it) {
            // A counter that is no lattice descriptor (the lattice not built) lists no item.
            const SetCounter* counter = it->counter;
            // dynamic_cast of a null pointer gives null, so a missing counter and a plain one both
            // end with no descriptor. The adjacency element is still written for them, with a size
            // of 0.
            const auto* descriptor = dynamic_cast<const LatticeSetDescriptor*>(counter);
            const double count = counter == nullptr ? 0.0 : Number(counter->getCount());
            XMLElement* set = AddChild(level, Tag::XML_ELE_ITEMSET);
            set->AddAttribute(Tag::XML_ATT_SETID, Number(++id));
            set->AddAttribute(Tag::XML_ATT_SETCOUNT, count);
            set->AddAttribute(Tag::XML_ATT_SETSUPPORT, count / transactions);
            set->AddAttribute(Tag::XML_ATT_SETNITEMS, Number(it->set->getSize()));
            AddItemRefs(set, it->set->getItems(), it->set->getSize(), collected);
            XMLElement* adjacent = AddChild(set, Tag::XML_ELE_ADJLIST);
            const int m = descriptor == nullptr ? 0 : descriptor->getNumberOfAdjacent();
            adjacent->AddAttribute(Tag::XML_ATT_ADJNITEMS, Number(m));
            // The test on m also guards the address of element 0, which must not be formed for a
            // null descriptor or an empty list.
            if (m > 0) AddItemRefs(adjacent, &descriptor->getAdjacentItems()[0], m, collected);
        }
    }
    AkXML_820::WriteTree(out, docType.get(), root.get(), true);
    // The method is const but returns a non-const pointer, hence the cast. It points to a member
    // of this dictionary, so the caller must not delete it or use it after the dictionary is gone.
    return const_cast<AkCommon_820::AkStatus*>(&fStatus);
}

// Derives the rules first, then numbers the items and sets they use, and writes elements that
// refer to one another by these numbers.
AkCommon_820::AkStatus* SetDictionary::ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                                      bool nonredundant, AkCommon_820::ProgressListener* listener) {
    std::vector<AssociationRule> rules;
    AkCommon_820::AkStatus* status = CreateNgetRules(minSupport, minConfidence, rules, listener, nonredundant);
    // Success is recognised by the address: any status other than this dictionary's own is handed
    // on to the caller, before anything has been written to out.
    if (status != &fStatus) return status;

    // Held as a double so that the division for the set supports keeps its fraction; an int would
    // turn it into a whole-number division.
    const double n = getCountOfEmpty();
    // Numbering is based on the rules alone, whereas the lattice document numbers the items of
    // level 1. An item's id can therefore differ between the two documents.
    const ExtractUniqItems collected(rules);

    std::unique_ptr<XMLElement> root(XMLElement::Create(Pmml::XML_ELE_PMMLMODEL));
    root->AddAttribute(Pmml::XML_ATT_VERSION, Pmml::XML_VAL_PMMLVERSION);
    root->AddAttribute(Pmml::XML_ATT_XMLNS, Pmml::XML_VAL_PMMLNAMESPACE);
    root->AddAttribute(Pmml::XML_ATT_XMLNSXSI, Pmml::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(Pmml::XML_ATT_SCHEMALOC, Pmml::XML_VAL_SCHEMAFILE);
    // Both the mode and the nonredundant flag choose the text. All four choices are constants that
    // outlive the call, so binding a reference is enough.
    const std::string& description =
        fCarmaMode ? (nonredundant ? Tag::XML_VAL_HEADCARMANR : Tag::XML_VAL_HEADCARMAALL)
                   : (nonredundant ? Tag::XML_VAL_HEADAPRIORINR : Tag::XML_VAL_HEADAPRIORIALL);
    AddHeader(root.get(), description, fCarmaMode);

    XMLElement* dictionary = AddChild(root.get(), Pmml::XML_ELE_DATADICTIONARY);
    dictionary->AddAttribute(Pmml::XML_ATT_NUMBEROFFIELDS, 2.0);
    // The mining schema below repeats these two names in the same order. A change to one list
    // needs the same change in the other, or the schema would name a field that the dictionary
    // lacks.
    for (const std::string* name : {&Tag::XML_VAL_DFIELDNAMET, &Tag::XML_VAL_DFIELDNAME}) {
        XMLElement* field = AddChild(dictionary, Pmml::XML_ELE_DATAFIELD);
        field->AddAttribute(Pmml::XML_ATT_NAME, *name);
        field->AddAttribute(Pmml::XML_ATT_OPTYPE, Pmml::XML_VAL_CATEGORICAL);
        field->AddAttribute(Pmml::XML_ATT_DATATYPE, Pmml::XML_VAL_STRING);
    }

    XMLElement* model = AddChild(root.get(), Tag::XML_ELE_ASSOCMODEL);
    model->AddAttribute(Pmml::XML_ATT_MODELNAME, fCarmaMode ? Tag::XML_VAL_MODELNAMEC : Tag::XML_VAL_MODELNAMEA);
    model->AddAttribute(Pmml::XML_ATT_FUNCTIONNAME, Tag::XML_VAL_FUNCTIONNAME);
    model->AddAttribute(Pmml::XML_ATT_ALGORITHMNAME,
                        fCarmaMode ? Tag::XML_VAL_ALGORITHMNAMEC : Tag::XML_VAL_ALGORITHMNAMEA);
    model->AddAttribute(Tag::XML_ATT_INTRANS, n);
    model->AddAttribute(Tag::XML_ATT_IMINSUPP, minSupport);
    model->AddAttribute(Tag::XML_ATT_IMINCONF, minConfidence);
    // This length is taken from the whole dictionary, while the item, set and rule numbers that
    // follow cover only what the rules contain. It can thus exceed the size of every set listed.
    model->AddAttribute(Tag::XML_ATT_ILENGTHLIMIT, Number(LongestSet()));
    model->AddAttribute(Tag::XML_ATT_INITEMS, Number(collected.getNUniqItems()));
    model->AddAttribute(Tag::XML_ATT_INITEMSETS, Number(collected.getNUniqItemsets()));
    model->AddAttribute(Tag::XML_ATT_INRULES, Number(static_cast<int>(rules.size())));

    XMLElement* schema = AddChild(model, Pmml::XML_ELE_MININGSCHEMA);
    for (const std::string* name : {&Tag::XML_VAL_DFIELDNAMET, &Tag::XML_VAL_DFIELDNAME})
        AddChild(schema, Pmml::XML_ELE_MININGFIELD)->AddAttribute(Pmml::XML_ATT_NAME, *name);

    const ItemSet& items = collected.getUniqItems();
    for (int i = 0; i < collected.getNUniqItems(); ++i) {
        XMLElement* item = AddChild(model, Tag::XML_ELE_ITEM);
        item->AddAttribute(Tag::XML_ATT_ITEMID, Number(i + 1));
        item->AddAttribute(Tag::XML_ATT_ITEMVALUE, Number(items.getItems()[i]));
    }
    // The ids come from the collection and are written as they stand, without the 1 that is added
    // for items. The rules below refer to their sets in the same way.
    for (const auto& [set, id] : collected.getUniqItemsets()) {
        XMLElement* element = AddChild(model, Tag::XML_ELE_ITEMSET);
        element->AddAttribute(Tag::XML_ATT_SETID, Number(id));
        // The count is looked up in the dictionary again, as the collection supplies only the set
        // and its id. A set counted 45 times in 150 transactions gets 0.3.
        element->AddAttribute(Tag::XML_ATT_SETSUPPORT, getCount(&set) / n);
        element->AddAttribute(Tag::XML_ATT_SETNITEMS, Number(set.getSize()));
        AddItemRefs(element, set.getItems(), set.getSize(), collected);
    }
    for (const AssociationRule& rule : rules) {
        XMLElement* element = AddChild(model, Tag::XML_ELE_RULE);
        element->AddAttribute(Tag::XML_ATT_RULESUPP, rule.getSupport());
        element->AddAttribute(Tag::XML_ATT_RULECONF, rule.getConfidence());
        // A rule holds no items of its own in the document, just the ids of its two sets. Both
        // sets were collected from these same rules, so their elements already stand above.
        element->AddAttribute(Tag::XML_ATT_RULEANTE, Number(collected.indexOfUniqItemset(rule.getAntecedent())));
        element->AddAttribute(Tag::XML_ATT_RULECONS, Number(collected.indexOfUniqItemset(rule.getConsequent())));
    }
    // Unlike the lattice document, this one passes no document type; the root's schema attributes
    // describe it instead.
    AkXML_820::WriteTree(out, nullptr, root.get(), true);
    return &fStatus;
}

} // namespace ASSOC_NAMESPACE_800
