// The sequence translator: a sequence lattice document read into the sequence model.
#include "seqeval/SequentialTranslator.h"

#include "seqeval/SequentialAssocModel.h"

#include "seqbase/NTSequence.h"
#include "seqbase/SeqXMLTags.h"
#include "seqbase/SequenceCounter.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include "statbase/pmml/AkPMMLTags.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <memory>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = SeqXMLTags;
using namespace SEQUENCE_NAMESPACE_800;

// Builds a sequence model from a DOM tree in stages whose order matters: the announced counts, the
// items, the item sets, then the levels with their sequences. Later stages refer to earlier ones
// by id, through vectors indexed from 1 with a parallel vector that tells which ids were read.
// Count and Index check the attributes, and RequireRun checks a run of elements before memory is
// sized by its count. A refusal throws, so what has been read stays in vectors and smart pointers
// until the model takes it over at the end.
constexpr int kTraceLevelSteps = 1;
// The item text of an "Item" (not in the core's vocabulary).
constexpr char kMappedValue[] = "mappedValue";
// The largest maxSequenceSize: the sequence dictionary holds at most 32 levels.
constexpr int kMaxLengthLimit = 31;
constexpr int kLevelZeroBuckets = 2;
constexpr int kMinLevelBuckets = 2;
constexpr double kBucketsPerSequence = 1.5;

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// Gives null when nothing matches, so callers pass the result through one of the checks below.
DOMElement* FirstInDocument(XERCES_CPP_NAMESPACE::DOMDocument* document, const std::string& name) {
    // The first match only: the length of the list would walk the whole document.
    return static_cast<DOMElement*>(BaseTranslator::GetElementsByTagName(document, name)->item(0));
}

// The element of a run of announced elements: the next one must be there and carry the name.
void RequireNamed(const DOMElement* element, const std::string& name) {
    // The null test comes first because the tag name is read through the pointer.
    if (element == nullptr || !BaseTranslator::IsEqual(element->getTagName(), name)) {
        RaiseMessage(VlmMessageId::kMissingNode, name);
    }
}

// Checks only that the element is there, for children that are taken by position whatever their
// name.
void Require(const DOMElement* element, const std::string& name) {
    if (element == nullptr) RaiseMessage(VlmMessageId::kMissingNode, name);
}

// The run of count elements from first on that a count of the document announces, checked
// before anything is sized by that count (with the refusal the reading would give), so that a
// short document cannot ask for a large memory. With named, each must carry the name.
void RequireRun(const DOMElement* first, const std::string& name, int count, bool named) {
    const DOMElement* element = first;
    // A count of 0 checks nothing, and first may then be null. With a count of 5 and three
    // elements, the fourth round raises the message before the loop could step on from null.
    for (int i = 0; i < count; ++i, element = BaseTranslator::GetNextSiblingElt(const_cast<DOMElement*>(element))) {
        if (named) {
            RequireNamed(element, name);
        } else {
            Require(element, name);
        }
    }
}

} // namespace

// An absent attribute and an empty one look the same to the callers. Needs the transcoder, which
// ParseFromTree creates before its first call.
std::string SequentialTranslator::Text(const DOMElement* element, const char* name) {
    const XMLCh* text = GetAttribute(element, name);
    return text != nullptr && *text != 0 ? GetTranscoder()->transcodeTo(text) : std::string();
}

// The text is kept next to the number so that the message can show what the document said. Zero
// passes.
int SequentialTranslator::Count(const DOMElement* element, const char* name, const char* elementName) {
    const std::string text = Text(element, name);
    const int n = VerifyInt(text);
    if (n < 0) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, name, elementName);
    return n;
}

int SequentialTranslator::Index(const DOMElement* element, const char* name, const char* elementName,
                                const std::vector<bool>& read) {
    const std::string text = Text(element, name);
    const int id = VerifyInt(text);
    // The vector has one more entry than there are ids, so with 3 items it has 4 and the ids 1 to
    // 3 pass. The range must be tested before the vector is indexed.
    if (id < 1 || id >= static_cast<int>(read.size()) || !read[static_cast<size_t>(id)]) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, name, elementName);
    }
    return id;
}

ScoreModel* SequentialTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Enter:%s", "ParseFromTree");
    // Must come before the first Text call, which transcodes through it.
    CreateTranscoder(encoding);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_INPUTSTATS);
    const std::string version = Text(root, AkPMMLTags::XML_ATT_VERSION.c_str());

    DOMElement* stats = FirstInDocument(document, Tags::XML_ELE_INPUTSTATS);
    Require(stats, Tags::XML_ELE_INPUTSTATS);
    const char* statsName = Tags::XML_ELE_INPUTSTATS.c_str();
    // Checked for being a valid count; the number itself is not used.
    Count(stats, Tags::XML_ATT_INSEQUENCES.c_str(), statsName);
    const int numberOfSets = Count(stats, Tags::XML_ATT_INITEMSETS.c_str(), statsName);
    const int lengthLimit = Count(stats, Tags::XML_ATT_ILENGTHLIMIT.c_str(), statsName);
    const int numberOfItems = Count(stats, Tags::XML_ATT_INITEMS.c_str(), statsName);
    // Checked before the limit sizes the level tables below.
    if (lengthLimit > kMaxLengthLimit) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, Text(stats, Tags::XML_ATT_ILENGTHLIMIT.c_str()),
                     Tags::XML_ATT_ILENGTHLIMIT, Tags::XML_ELE_INPUTSTATS);
    }

    // Items by id 1..numberOfItems; a non-empty mapped value labels a variable named by the code.
    RequireRun(FirstInDocument(document, Tags::XML_ELE_ITEM), Tags::XML_ELE_ITEM, numberOfItems, true);
    // Entry 0 is unused, so that ids index the vector directly.
    std::vector<int> codeOf(static_cast<size_t>(numberOfItems) + 1, 0);
    std::vector<bool> itemRead(codeOf.size(), false);
    std::unique_ptr<BaseDictionary> dictionary;
    // All true, so Index checks only the range of an item's own id. If an id is repeated, the
    // later code replaces the earlier one; the id left out stays false in itemRead, and a
    // reference to it is refused.
    std::vector<bool> all(codeOf.size(), true);
    DOMElement* element = FirstInDocument(document, Tags::XML_ELE_ITEM);
    for (int i = 0; i < numberOfItems; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEM);
        const int id = Index(element, Tags::XML_ATT_ITEMID.c_str(), Tags::XML_ELE_ITEM.c_str(), all);
        const std::string value = Text(element, Tags::XML_ATT_ITEMVALUE.c_str());
        codeOf[static_cast<size_t>(id)] = VerifyInt(value);
        itemRead[static_cast<size_t>(id)] = true;
        const std::string mapped = Text(element, kMappedValue);
        if (mapped.empty()) continue;
        // Created for the first labelled item only; without labels it stays null and the model is
        // given null.
        if (dictionary == nullptr) dictionary = std::make_unique<BaseDictionary>();
        auto var = std::make_unique<DictVar>(value, ScoreDictVar::kNUMERIC_VAR);
        var->SetLabel(mapped);
        // var gives up ownership only when the dictionary has accepted it; otherwise it is deleted
        // at the end of the round.
        if (dictionary->AddVar(value, var.get())) var.release();
    }

    // Item sets by id 1..numberOfSets, of the items they reference.
    RequireRun(FirstInDocument(document, Tags::XML_ELE_ITEMSET), Tags::XML_ELE_ITEMSET, numberOfSets, true);
    std::vector<TimedItemSet> sets(static_cast<size_t>(numberOfSets) + 1);
    std::vector<bool> setRead(sets.size(), false);
    std::vector<bool> allSets(sets.size(), true);
    element = FirstInDocument(document, Tags::XML_ELE_ITEMSET);
    for (int i = 0; i < numberOfSets; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEMSET);
        const int id = Index(element, Tags::XML_ATT_ID.c_str(), Tags::XML_ELE_ITEMSET.c_str(), allSets);
        // This count sizes nothing, so it needs no check in advance: the loop below stops at the
        // first missing reference.
        const int k = Count(element, Tags::XML_ATT_SETNITEMS.c_str(), Tags::XML_ELE_ITEMSET.c_str());
        TimedItemSet& set = sets[static_cast<size_t>(id)];
        // Empties the set in case the same id was read before, so that the items of both do not
        // mix.
        set.Clear();
        DOMElement* ref = GetFirstChildElt(element);
        for (int r = 0; r < k; ++r, ref = GetNextSiblingElt(ref)) {
            Require(ref, Tags::XML_ELE_ITEMREF);
            // The set stores the item's code, not its id. itemRead limits references to items that
            // were read.
            set.AddItem(codeOf[static_cast<size_t>(
                Index(ref, Tags::XML_ATT_ITEMREF.c_str(), Tags::XML_ELE_ITEMREF.c_str(), itemRead))]);
        }
        setRead[static_cast<size_t>(id)] = true;
    }

    // Levels 0..lengthLimit: the sequences of level k hold k items in all.
    std::vector<std::unique_ptr<HashtableSQPair>> tables(static_cast<size_t>(lengthLimit) + 1);
    element = FirstInDocument(document, Tags::XML_ELE_LATLEVEL);
    for (int k = 0; k <= lengthLimit; ++k, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_LATLEVEL);
        const std::string levelText = Text(element, Tags::XML_ATT_LEVEL.c_str());
        // Levels are taken as consecutive siblings, and each must state its own position: the
        // first says 0, the next 1.
        if (VerifyInt(levelText) != k) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, levelText, Tags::XML_ATT_LEVEL, Tags::XML_ELE_LATLEVEL);
        }
        const int n = Count(element, Tags::XML_ATT_LATNSEQUENCES.c_str(), Tags::XML_ELE_LATLEVEL.c_str());
        // Walks the level's children once before the table is sized by n. Their names are not
        // checked.
        RequireRun(GetFirstChildElt(element), Tags::XML_ELE_SEQUENCE, n, false);
        // Ten sequences give 15 buckets. One gives 1 after the cut and an empty level 0, and both
        // are raised to 2.
        const int buckets = k == 0 ? kLevelZeroBuckets
                                   : std::max(kMinLevelBuckets, static_cast<int>(n * kBucketsPerSequence));
        HashtableSQPair& table = *(tables[static_cast<size_t>(k)] = std::make_unique<HashtableSQPair>(buckets));
        DOMElement* seqElement = GetFirstChildElt(element);
        for (int j = 0; j < n; ++j, seqElement = GetNextSiblingElt(seqElement)) {
            Require(seqElement, Tags::XML_ELE_SEQUENCE);
            const char* seqName = Tags::XML_ELE_SEQUENCE.c_str();
            const int s = Count(seqElement, Tags::XML_ATT_SEQUENCENSETS.c_str(), seqName);
            const int count = Count(seqElement, Tags::XML_ATT_SEQUENCECOUNT.c_str(), seqName);
            Sequence sequence;
            int items = 0;
            DOMElement* child = GetFirstChildElt(seqElement);
            for (int r = 0; r < s; ++r, child = GetNextSiblingElt(child)) {
                Require(child, Tags::XML_ELE_ITEMSETREF);
                const TimedItemSet& set = sets[static_cast<size_t>(
                    Index(child, Tags::XML_ATT_ITEMSETREF.c_str(), Tags::XML_ELE_ITEMSETREF.c_str(), setRead))];
                items += set.Size();
                // Stops before the set is added once the sequence is too large for its level. On
                // level 2, a set of three items makes items 3, and the test after the loop refuses
                // the sequence.
                if (items > k) break;
                sequence.AddTimedItemSet(&set);
            }
            // Catches too few items as well as too many; the message names the attribute with the
            // number of sets.
            if (items != k) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, Text(seqElement, Tags::XML_ATT_SEQUENCENSETS.c_str()),
                             Tags::XML_ATT_SEQUENCENSETS, Tags::XML_ELE_SEQUENCE);
            }
            // After the loop, child is the element behind the s references, or the first child
            // when s is 0, and that place belongs to the adjacent list.
            Require(child, Tags::XML_ELE_SEQADJLIST);
            const int m = Count(child, Tags::XML_ATT_ADJNITEMS.c_str(), Tags::XML_ELE_SEQADJLIST.c_str());
            auto counter = std::make_unique<CarmaSequenceDescriptor>(0, 0, count);
            DOMElement* adjacent = GetFirstChildElt(child);
            for (int r = 0; r < m; ++r, adjacent = GetNextSiblingElt(adjacent)) {
                Require(adjacent, Tags::XML_ELE_ADJITEM);
                const int item = codeOf[static_cast<size_t>(
                    Index(adjacent, Tags::XML_ATT_ADJITEMREF.c_str(), Tags::XML_ELE_ADJITEM.c_str(), itemRead))];
                const std::string positionText = Text(adjacent, Tags::XML_ATT_ADJITEMPOS.c_str());
                const int position = VerifyInt(positionText);
                // A sequence of two item sets accepts the positions 0 to 5.
                if (position < 0 || position > 2 * s + 1) {
                    RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, positionText, Tags::XML_ATT_ADJITEMPOS,
                                 Tags::XML_ELE_ADJITEM);
                }
                counter->addAdjacentItem(item, position);
            }
            // Set again after the adjacent items, so the document's count stands whatever adding
            // them did to it.
            counter->setCount(count);
            auto key = std::make_unique<NTSequence>(&sequence);
            // Looks the new key up before storing it, while key and counter are still owned here
            // and are freed if the message is raised.
            if (table.get(key.get()) != nullptr) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, Text(seqElement, Tags::XML_ATT_ID.c_str()),
                             Tags::XML_ATT_ID, Tags::XML_ELE_SEQUENCE);
            }
            // The table takes over both the key and the counter.
            table.put(key.release(), counter.release());
        }
    }

    // The model's constructor expects an array made with new[]. It is filled only now, when the
    // whole document has been read, because from here on the raw pointers are no longer guarded by
    // tables.
    auto** levels = new HashtableSQPair*[static_cast<size_t>(lengthLimit) + 1];
    for (int k = 0; k <= lengthLimit; ++k) levels[k] = tables[static_cast<size_t>(k)].release();
    auto model = std::make_unique<SequentialAssocModel>(levels, lengthLimit);
    // Hands over the item labels, or null when no item had one.
    model->SetScoreDictionary(dictionary.release());
    model->SetVersionInfo(new VersionInfo(version));
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
    return model.release();
}

} // namespace AkVelmoraScore_820
