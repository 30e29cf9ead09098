// The association translator: a PMML AssociationModel read into the rule model.
#include "assoceval/AssociationTranslator.h"

#include "assoceval/AssocXMLTags.h"
#include "assoceval/AssociationLatticeModel.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

namespace Tags = AssocXMLTags;

namespace {

// The trace level of the translator's steps.
constexpr int kTraceLevelSteps = 1;
// The id a rule without one follows when it is the first rule.
constexpr int kFirstRuleIdBase = 0;
// A rule measure that the document does not give.
constexpr double kMeasureNotGiven = -1.0;
// The bucket count of the lattice's level 0 (the empty set alone), the least of any level, and
// the buckets per set of the other levels.
constexpr int kLevelZeroBuckets = 2;
constexpr int kMinLevelBuckets = 2;
constexpr double kBucketsPerSet = 1.5;
// The room for adjacent items a lattice set's descriptor starts with.
constexpr int kAdjacentCapacity = 10;

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// The element of a run of announced elements: the next one must be there and carry the name.
bool IsNamed(const DOMElement* element, const char* name) {
    // A null element counts as not matching, so a loop that tests this simply stops at the end of
    // a sibling run.
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), name);
}

void RequireNamed(const DOMElement* element, const char* name) {
    // The same message covers an element that is absent and one that carries another name, because
    // both mean the expected node is not at this place in the run.
    if (!IsNamed(element, name)) RaiseMessage(VlmMessageId::kMissingNode, name);
}

DOMElement* FirstInDocument(XERCES_CPP_NAMESPACE::DOMDocument* document, const char* name) {
    auto* list = BaseTranslator::GetElementsByTagName(document, name);
    // The search covers the whole document, not one parent's children, and takes the first match
    // in document order. Callers then go on from it by sibling steps, so the elements of a run
    // have to sit next to each other. Null means that no such element exists.
    return list->getLength() > 0 ? static_cast<DOMElement*>(list->item(0)) : nullptr;
}

} // namespace

// An absent attribute and one with empty text both come back as an empty string, so callers cannot
// tell them apart. The text goes through the transcoder, which is why ParseFromTree creates it
// before it reads any attribute.
std::string AssociationTranslator::Text(const DOMElement* element, const char* name) {
    const XMLCh* text = GetAttribute(element, name);
    return text != nullptr && *text != 0 ? GetTranscoder()->transcodeTo(text) : std::string();
}

int AssociationTranslator::Count(const DOMElement* element, const char* name, const char* elementName) {
    const std::string text = Text(element, name);
    const int n = VerifyInt(text);
    // Zero is a valid count; only negative numbers are refused here. The message carries the
    // original text, the attribute and the element, so the reader can find the place in the
    // document.
    if (n < 0) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, name, elementName);
    return n;
}

double AssociationTranslator::Measure(const DOMElement* rule, const char* name) {
    const std::string text = Text(rule, name);
    // Only missing or empty text gives the marker. Any other text has to pass VerifyDouble.
    return text.empty() ? kMeasureNotGiven : VerifyDouble(text);
}

// The root's tag chooses between two forms: a lattice document goes to ParseLattice and comes back
// as a finished model, and any other root is read as PMML into an AssociationRuleModel through
// fpModel. In both branches a unique_ptr holds the model until the end, and the caller receives a
// raw pointer that it owns.
ScoreModel* AssociationTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Enter:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    // A null document and a document without a root end here alike. The next line dereferences
    // root, so this call has to leave by exception.
    if (root == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ASSOCMODEL);
    if (IsEqual(root->getTagName(), Tags::XML_ELE_ROOTMODEL_LAT)) {
        ParseSameEncoding(root);
        const std::string version = Text(root, Tags::XML_ATT_ASSOCVERSION);
        // The model is held by a unique_ptr again at once, so an exception while the version
        // information is made still deletes it.
        std::unique_ptr<ScoreModel> model(ParseLattice(document));
        model->SetVersionInfo(new VersionInfo(version));
        ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
        return model.release();
    }

    // A VlmException leaves through the unique_ptr, which deletes the model under construction.
    auto model = std::make_unique<AssociationRuleModel>();
    // The parse helpers below add to the model through this borrowed pointer, so it has to be set
    // before ParseItems runs. Ownership stays with the local unique_ptr.
    fpModel = model.get();
    ParseSameEncoding(root);
    const std::string version = Text(root, Tags::XML_ATT_ASSOCVERSION);

    DOMElement* assoc = FirstInDocument(document, Tags::XML_ELE_ASSOCMODEL);
    if (assoc == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ASSOCMODEL);
    std::string scorable = Text(assoc, Tags::XML_ELE_ASSOCMODEL_ISCORABLE);
    // Lower-casing makes the comparison ignore the letter case of the attribute. The cast to
    // unsigned char is needed because tolower is undefined for negative char values other than
    // EOF. A missing attribute gives empty text and does not stop the reading.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == PMMLModelTags::XML_VAL_FALSE) {
        RaiseMessage(VlmMessageId::kElementFalse, Tags::XML_ELE_ASSOCMODEL_ISCORABLE, PMMLModelTags::XML_ELE_PMML);
    }
    // The three announced counts act as minimums for the loops that follow: a run that is shorter
    // is refused, while further elements of the same name directly after it are still read.
    const int numberOfItems = Count(assoc, Tags::XML_ATT_INITEMS, Tags::XML_ELE_ASSOCMODEL);
    const int numberOfItemsets = Count(assoc, Tags::XML_ATT_INITEMSETS, Tags::XML_ELE_ASSOCMODEL);
    const int numberOfRules = Count(assoc, Tags::XML_ATT_INRULES, Tags::XML_ELE_ASSOCMODEL);

    // The order matters: rules refer to item sets by id, so the sets have to be in the model
    // before ParseRules runs. The first rule is also handed to ParseItemSets, which may need the
    // rules early to work out supports that the sets leave out.
    ParseItems(FirstInDocument(document, Tags::XML_ELE_ITEM), numberOfItems);
    ParseItemSets(FirstInDocument(document, Tags::XML_ELE_ITEMSET), numberOfItemsets,
                  FirstInDocument(document, Tags::XML_ELE_RULE));
    ParseRules(FirstInDocument(document, Tags::XML_ELE_RULE), numberOfRules);

    model->SetVersionInfo(new VersionInfo(version));
    // The borrowed pointer is dropped before ownership moves to the caller, so the translator
    // keeps no link to a model that the caller may delete.
    fpModel = nullptr;
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
    return model.release();
}

// Turns an item reference into the item's code through the tables that ParseLattice fills. With an
// item of id 2 and value 17, a reference to 2 gives 17. It works only between the reading of the
// items and the clearing at the end of ParseLattice; with empty tables every id is out of range.
int AssociationTranslator::CodeOf(const DOMElement* reference, const char* elementName) {
    const std::string text = Text(reference, Tags::XML_ATT_ITEMREF);
    const int id = VerifyInt(text);
    // The separate read flag is needed because 0 is both the initial entry of fvCodeOf and a
    // possible code. Without it a reference to an id that no item declared would quietly become
    // code 0. The range tests come first, so the index is valid when the flag is looked up.
    if (id < 0 || id >= static_cast<int>(fvItemRead.size()) || !fvItemRead[static_cast<size_t>(id)]) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_ITEMREF, elementName);
    }
    return fvCodeOf[static_cast<size_t>(id)];
}

// Builds the lattice in three passes: the items give the id-to-code table, the levels give one
// hash table of sets each, and a last pass checks the links between neighbouring levels. Only then
// do the tables move into the model, so a refused document leaves no model behind.
ScoreModel* AssociationTranslator::ParseLattice(DOMDocument* document) {
    using ASSOC_NAMESPACE_800::HashtablePair;
    using ASSOC_NAMESPACE_800::ItemSet;
    using ASSOC_NAMESPACE_800::LatticeSetDescriptor;

    DOMElement* header = FirstInDocument(document, Tags::XML_ELE_HEADER);
    if (header == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_HEADER);
    const bool carma = Text(header, Tags::XML_ATT_HEADDESC) == Tags::XML_VAL_HEADCARMA_LATTICE;
    DOMElement* stats = FirstInDocument(document, Tags::XML_ELE_INPUTSTATS);
    if (stats == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_INPUTSTATS);
    const int numberOfItemsets = Count(stats, Tags::XML_ATT_INITEMSETS, Tags::XML_ELE_INPUTSTATS);
    const int lengthLimit = Count(stats, Tags::XML_ATT_ILENGTHLIMIT, Tags::XML_ELE_INPUTSTATS);
    const int numberOfItems = Count(stats, Tags::XML_ATT_INITEMS, Tags::XML_ELE_INPUTSTATS);
    // A set of the highest level holds as many distinct items as its level number, so a limit
    // above the number of items could not be met. A limit equal to it is accepted.
    if (lengthLimit > numberOfItems) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, Text(stats, Tags::XML_ATT_ILENGTHLIMIT),
                     Tags::XML_ATT_ILENGTHLIMIT, Tags::XML_ELE_INPUTSTATS);
    }

    // Items: id -> code; a non-empty mapped value labels a variable named by the code's text.
    fvCodeOf.assign(static_cast<size_t>(numberOfItems) + 1, 0);
    // One slot more than the number of items lets ids run from 0 to that number inclusive, so
    // documents that count from 0 and from 1 both fit.
    fvItemRead.assign(static_cast<size_t>(numberOfItems) + 1, false);
    std::unique_ptr<BaseDictionary> dictionary;
    DOMElement* element = FirstInDocument(document, Tags::XML_ELE_ITEM);
    for (int i = 0; i < numberOfItems; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEM);
        const std::string idText = Text(element, Tags::XML_ATT_ITEMID);
        const int id = VerifyInt(idText);
        // This test has to stand before the id is used as an index into the two tables below.
        if (id < 0 || id > numberOfItems) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, idText, Tags::XML_ATT_ITEMID, Tags::XML_ELE_ITEM);
        }
        const std::string value = Text(element, Tags::XML_ATT_ITEMVALUE);
        fvCodeOf[static_cast<size_t>(id)] = VerifyInt(value);
        // If two items share an id, the later one replaces the code of the earlier one.
        fvItemRead[static_cast<size_t>(id)] = true;
        const std::string mapped = Text(element, Tags::XML_ATT_MAPPEDVALUE);
        if (mapped.empty()) continue;
        // The dictionary is made at the first mapped value, so a document without any leaves it
        // null, and null is then what SetScoreDictionary gets.
        if (dictionary == nullptr) dictionary = std::make_unique<BaseDictionary>();
        auto var = std::make_unique<DictVar>(value, ScoreDictVar::kNUMERIC_VAR);
        var->SetLabel(mapped);
        // The variable is released only when AddVar reports success. Otherwise the unique_ptr
        // still owns it and deletes it at the end of this round.
        if (dictionary->AddVar(value, var.get())) var.release();
    }

    // Levels: the sets of level k have k distinct items; the tables stay owned here until the
    // model takes them.
    std::vector<std::unique_ptr<HashtablePair>> tables(static_cast<size_t>(lengthLimit) + 1);
    element = FirstInDocument(document, Tags::XML_ELE_LATLEVEL);
    for (int k = 0; k <= lengthLimit; ++k, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_LATLEVEL);
        const std::string levelText = Text(element, Tags::XML_ATT_LEVEL);
        // Levels have to appear in ascending order from 0 without gaps, because k serves as the
        // index into tables and as the size expected of each set in the level.
        if (VerifyInt(levelText) != k) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, levelText, Tags::XML_ATT_LEVEL, Tags::XML_ELE_LATLEVEL);
        }
        const int n = Count(element, Tags::XML_ATT_LATNITEMSETS, Tags::XML_ELE_LATLEVEL);
        // The product is cut to a whole number and then raised to the minimum: 10 sets give 15
        // buckets, 1 set gives 1.5, cut to 1 and raised to 2, and an empty level also gets 2.
        const int buckets = k == 0 ? kLevelZeroBuckets
                                   : std::max(kMinLevelBuckets, static_cast<int>(n * kBucketsPerSet));
        HashtablePair& table = *(tables[static_cast<size_t>(k)] = std::make_unique<HashtablePair>(buckets));
        DOMElement* setElement = GetFirstChildElt(element);
        for (int j = 0; j < n; ++j, setElement = GetNextSiblingElt(setElement)) {
            if (setElement == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ITEMSET);
            const int size = Count(setElement, Tags::XML_ATT_SETNITEMS, Tags::XML_ELE_ITEMSET);
            const int count = Count(setElement, Tags::XML_ATT_SETCOUNT, Tags::XML_ELE_ITEMSET);
            // Shared by two checks: a stated size that differs from the level, and references that
            // name fewer distinct items than stated.
            const auto wrongSize = [&]() {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, Text(setElement, Tags::XML_ATT_SETNITEMS),
                             Tags::XML_ATT_SETNITEMS, Tags::XML_ELE_ITEMSET);
            };
            if (size != k) wrongSize();
            std::vector<int> codes;
            DOMElement* child = GetFirstChildElt(setElement);
            // The first k children are taken as the item references. Afterwards child stands on
            // the element behind them, which is used as the adjacent list; for the empty set of
            // level 0 that is the very first child.
            for (int r = 0; r < k; ++r, child = GetNextSiblingElt(child)) {
                if (child == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ITEMREF);
                codes.push_back(CodeOf(child, Tags::XML_ELE_ITEMREF));
            }
            // References in any order; a repeated item leaves fewer items than the level.
            std::sort(codes.begin(), codes.end());
            // Unique removes only neighbouring duplicates, so the sort has to come first. At level
            // 3, references giving the codes 5, 3, 5 shrink to 3, 5, and the size check below
            // refuses the set.
            codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
            if (static_cast<int>(codes.size()) != k) wrongSize();
            if (child == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ADJACENTLIST);
            const int m = Count(child, Tags::XML_ATT_ADJNITEMS, Tags::XML_ELE_ADJACENTLIST);
            auto descriptor = std::make_unique<LatticeSetDescriptor>(count, 0, m, kAdjacentCapacity);
            DOMElement* adjacent = GetFirstChildElt(child);
            for (int r = 0; r < m; ++r, adjacent = GetNextSiblingElt(adjacent)) {
                if (adjacent == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ITEMREF);
                descriptor->getAdjacentItems().add(CodeOf(adjacent, Tags::XML_ELE_ADJACENTLIST));
            }
            descriptor->setCount(count);
            auto set = std::make_unique<ItemSet>(codes.data(), k);
            // The lookup comes before the insertion so that the same items listed twice in one
            // level are refused. Since the codes are sorted, the order of the references does not
            // hide such a repeat, and the message lists them as, for example, 3,5.
            if (table.get(set.get()) != nullptr) {
                std::string text;
                for (int code : codes) text += (text.empty() ? "" : ",") + std::to_string(code);
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, Tags::XML_ATT_ITEMREF, Tags::XML_ELE_ITEMSET);
            }
            // Both objects pass to the table here; until this line the unique_ptrs free them if a
            // check fails.
            table.put(set.release(), descriptor.release());
        }
    }

    // Every adjacent item must extend its set to a stored set one level up: the queries walk
    // through them and take their counters.
    for (int k = 0; k <= lengthLimit; ++k) {
        const HashtablePair& table = *tables[static_cast<size_t>(k)];
        for (auto it = table.begin(); it != table.end(); ++it) {
            // The cast holds because the loop above put nothing but LatticeSetDescriptor objects
            // into these tables.
            const auto* descriptor = static_cast<const LatticeSetDescriptor*>((*it).counter);
            for (int r = 0; r < descriptor->getNumberOfAdjacent(); ++r) {
                const int item = descriptor->getAdjacentItem(r);
                // The highest level has nothing above it, so any adjacent item there is refused.
                // An item the set already contains is refused too, as it would not make the set
                // larger. Testing k first also keeps the index k + 1 inside tables.
                bool stored = k < lengthLimit && !(*it).set->hasItem(item);
                if (stored) {
                    // A temporary set serves as the lookup key. For the set {3} with adjacent item
                    // 5, level 2 must hold {3, 5}.
                    const ItemSet extended(*(*it).set, item);
                    stored = tables[static_cast<size_t>(k) + 1]->get(&extended) != nullptr;
                }
                if (!stored) {
                    RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, std::to_string(item), Tags::XML_ATT_ITEMREF,
                                 Tags::XML_ELE_ADJACENTLIST);
                }
            }
        }
    }

    auto** levels = new HashtablePair*[static_cast<size_t>(lengthLimit) + 1];
    // After this loop the unique_ptrs are empty, and the raw pointers in levels are the only hold
    // on the tables until the model is built from them.
    for (int k = 0; k <= lengthLimit; ++k) levels[k] = tables[static_cast<size_t>(k)].release();
    auto model = std::make_unique<AssociationModel>(levels, numberOfItemsets, lengthLimit, carma);
    model->SetScoreDictionary(dictionary.release());
    // Both tables describe the ids of this document only. Clearing them makes CodeOf refuse every
    // reference until they are filled again.
    fvCodeOf.clear();
    fvItemRead.clear();
    return model.release();
}

// Collects groups of field names, one from each array child of the extension. The whole structure
// is optional: if the task or the extension is missing, or the extension has another name, no
// group is added and the reading goes on.
void AssociationTranslator::ParseSameEncoding(DOMElement* root) {
    DOMElement* task = GetChildByTag(root, PMMLModelTags::XML_ELE_MININGBUILDTASK);
    if (task == nullptr) return;
    DOMElement* extension = GetChildByTag(task, PMMLModelTags::XML_ELE_EXTENSION);
    if (extension == nullptr || Text(extension, PMMLModelTags::XML_ATT_NAME) != PMMLModelTags::XML_VAL_SAMEENCODING) {
        return;
    }
    for (DOMElement* child = GetFirstChildElt(extension); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), PMMLModelTags::XML_ELE_ARRAY)) continue;
        fvSameEncoding.push_back(ParseStrArray(child));
        // The string reader takes "n" 0 as no count; a group that says it is empty and names
        // fields is refused as a numeric array of that count is.
        if (Text(child, PMMLModelTags::XML_ATT_ARRAY_N) == "0" && !fvSameEncoding.back().empty()) {
            RaiseMessage(VlmMessageId::kArraySizeMismatch, "0", PMMLModelTags::XML_ATT_ARRAY_N,
                         std::to_string(fvSameEncoding.back().size()));
        }
    }
}

// Registers an item under its field and value. If a group contains the field, the item is
// registered for every member: with the group A, B the item text A=x is entered for A with x and
// for B with x, so the same value in either field leads to that item.
void AssociationTranslator::AddItemsBasedSameEncoding(const std::string& itemText) {
    // Only the first equals sign separates, so size=a=b gives the field size and the value a=b.
    // Text without the sign is a field with an empty value.
    const size_t eq = itemText.find('=');
    const std::string field = eq == std::string::npos ? itemText : itemText.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : itemText.substr(eq + 1);
    for (const std::vector<std::string>& group : fvSameEncoding) {
        for (const std::string& name : group) {
            if (name != field) continue;
            for (const std::string& member : group) fpModel->AddVarValAndItem(member, value, itemText);
            // The first group that names the field decides; later groups with the same field are
            // not looked at. The field itself is a member, so the loop above has already
            // registered it.
            return;
        }
    }
    fpModel->AddVarValAndItem(field, value, itemText);
}

void AssociationTranslator::ParseItems(DOMElement* element, int count) {
    // The second condition goes on past the announced count while items follow. If fewer are
    // present, the first condition keeps the loop running and RequireNamed refuses the missing one
    // before a further sibling step is taken.
    for (int i = 0; i < count || IsNamed(element, Tags::XML_ELE_ITEM); ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEM);
        const int id = VerifyInt(Text(element, Tags::XML_ATT_ITEMID));
        const std::string text = Text(element, Tags::XML_ATT_ITEMVALUE);
        AddItemsBasedSameEncoding(text);
        fpModel->AddItem(id, text);
    }
}

// Reads the sets into a local list first and passes them to the model only at the end, because a
// support left out may depend on other sets and on the rules.
void AssociationTranslator::ParseItemSets(DOMElement* element, int count, DOMElement* firstRule) {
    std::vector<PendingItemSet> sets;
    for (int i = 0; i < count || IsNamed(element, Tags::XML_ELE_ITEMSET); ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEMSET);
        const int id = VerifyInt(Text(element, Tags::XML_ATT_SETID));
        // A missing count and a stated 0 both give k = 0, which here means that the number of
        // references is unknown, not that the set must be empty.
        const int k = Text(element, Tags::XML_ATT_SETNITEMS).empty()
                          ? 0
                          : Count(element, Tags::XML_ATT_SETNITEMS, Tags::XML_ELE_ITEMSET);
        // "support" is optional: a set without it has its support found from the rules below.
        const std::string supportText = Text(element, Tags::XML_ATT_SETSUPPORT);
        double support = AssociationRuleModel::kSupportNotGiven;
        if (!supportText.empty()) {
            try {
                support = VerifyDouble(supportText);
            } catch (const VlmException&) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, supportText, Tags::XML_ATT_SETSUPPORT,
                             Tags::XML_ELE_ITEMSET);
            }
        }
        std::vector<int> refs;
        if (k > 0) {
            DOMElement* ref = GetFirstChildElt(element);
            // With a stated count exactly the first k children are read, and too few are refused.
            for (int j = 0; j < k; ++j, ref = GetNextSiblingElt(ref)) {
                if (ref == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ITEMREF);
                refs.push_back(VerifyInt(Text(ref, Tags::XML_ATT_ITEMREF)));
            }
        } else {
            for (DOMElement* ref = GetFirstChildElt(element); ref != nullptr; ref = GetNextSiblingElt(ref)) {
                const std::string text = Text(ref, Tags::XML_ATT_ITEMREF);
                // Without a count every child is visited, and those that carry no item reference
                // are passed over. A set with no children stays empty, which is the form of an
                // empty antecedent.
                if (!text.empty()) refs.push_back(VerifyInt(text));
            }
        }
        // FindMissingSupports relies on this sorted form without duplicates: set_union needs
        // sorted input, and comparing two item vectors for equality tells whether the sets are
        // equal only when both have the same order.
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        sets.push_back({id, std::move(refs), support});
    }
    FindMissingSupports(sets, firstRule);
    // A set for which no rule gave a support is still added, with the not-given marker in place.
    for (const PendingItemSet& set : sets) fpModel->AddItemSet(set.id, set.items, set.support);
}

void AssociationTranslator::FindMissingSupports(std::vector<PendingItemSet>& sets, DOMElement* rule) {
    const bool anyMissing = std::any_of(sets.begin(), sets.end(), [](const PendingItemSet& set) {
        // Exact comparison of doubles works here because the marker is assigned as a constant and
        // not computed.
        return set.support == AssociationRuleModel::kSupportNotGiven;
    });
    // When every set states its support, the rules are not read ahead of ParseRules at all.
    if (!anyMissing) return;
    std::map<int, size_t> byId;
    // Emplace keeps the first entry, so with a repeated id the earlier set is the one that rules
    // refer to here.
    for (size_t k = 0; k < sets.size(); ++k) byId.emplace(sets[k].id, k);
    // A rule's support is the support of its antecedent and consequent together, and its
    // confidence that support over the antecedent's: a set without its support takes the first
    // that a rule gives it.
    std::vector<int> joined;
    for (; IsNamed(rule, Tags::XML_ELE_RULE); rule = GetNextSiblingElt(rule)) {
        const auto antecedent = byId.find(VerifyInt(Text(rule, Tags::XML_ATT_RULEANTE)));
        const auto consequent = byId.find(VerifyInt(Text(rule, Tags::XML_ATT_RULECONS)));
        // A rule that names an unknown set offers no item lists to join, so it is passed over
        // before its measures are read.
        if (antecedent == byId.end() || consequent == byId.end()) continue;
        const double support = VerifyDouble(Text(rule, Tags::XML_ATT_RULESUPP));
        const double confidence = VerifyDouble(Text(rule, Tags::XML_ATT_RULECONF));
        PendingItemSet& ante = sets[antecedent->second];
        // Support 0.54 with confidence 0.9 gives the antecedent 0.54 / 0.9 = 0.6. A confidence of
        // zero would divide by zero, so such a rule says nothing about its antecedent.
        if (ante.support == AssociationRuleModel::kSupportNotGiven && confidence > 0.0) ante.support = support / confidence;
        const std::vector<int>& cons = sets[consequent->second].items;
        joined.clear();
        std::set_union(ante.items.begin(), ante.items.end(), cons.begin(), cons.end(), std::back_inserter(joined));
        for (PendingItemSet& set : sets) {
            // Matching goes by content, not by id: for {1} and {3} every set holding exactly {1,
            // 3} takes the rule's support, even if the rule does not name it. Supports stated in
            // the document or found earlier are left as they are.
            if (set.support == AssociationRuleModel::kSupportNotGiven && set.items == joined) set.support = support;
        }
    }
}

void AssociationTranslator::ParseRules(DOMElement* element, int count) {
    int previousId = kFirstRuleIdBase;
    // Every rule present is read, also beyond the announced count.
    for (int i = 0; i < count || IsNamed(element, Tags::XML_ELE_RULE); ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_RULE);
        const std::string idText = Text(element, Tags::XML_ATT_RULEID);
        // A rule without an id takes the one after the preceding rule: after id 7 it becomes 8,
        // and as the first rule it becomes 1.
        const int id = idText.empty() ? previousId + 1 : VerifyInt(idText);
        previousId = id;
        const double support = VerifyDouble(Text(element, Tags::XML_ATT_RULESUPP));
        const double confidence = VerifyDouble(Text(element, Tags::XML_ATT_RULECONF));
        const int antecedent = VerifyInt(Text(element, Tags::XML_ATT_RULEANTE));
        const int consequent = VerifyInt(Text(element, Tags::XML_ATT_RULECONS));
        // The vendor's "x-lift", else the PMML 4.1 "lift".
        double lift = Measure(element, Tags::XML_ATT_RULELIFT);
        // The choice goes by the attribute's text, not by the value read, so a given lift that
        // happens to equal the not-given marker is not replaced.
        if (Text(element, Tags::XML_ATT_RULELIFT).empty()) lift = Measure(element, Tags::XML_ATT_RULELIFT_PMML);
        const double leverage = Measure(element, Tags::XML_ATT_RULELEVERAGE);
        const double affinity = Measure(element, Tags::XML_ATT_RULEAFFINITY);
        // A rule naming an item set that was not read is dropped.
        fpModel->AddRule(id, antecedent, consequent, support, confidence, lift, leverage, affinity);
    }
    // Called once after the loop, when all item sets and rules of the document have been handed to
    // the model, and also when there are no rules.
    fpModel->BuildLattice();
}

} // namespace AkVelmoraScore_820
