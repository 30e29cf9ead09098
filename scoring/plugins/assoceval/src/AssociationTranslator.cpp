// The association translator: a PMML AssociationModel read into the rule model.
#include "assoceval/AssociationTranslator.h"

#include "assoceval/AssocXMLTags.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <cctype>
#include <memory>

namespace AkVelmoraScore_820 {

namespace Tags = AssocXMLTags;

namespace {

// The trace level of the translator's steps.
constexpr int kTraceLevelSteps = 1;
// The id a rule without one follows when it is the first rule.
constexpr int kFirstRuleIdBase = 0;
// A rule measure that the document does not give.
constexpr double kMeasureNotGiven = -1.0;

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// The element of a run of announced elements: the next one must be there and carry the name.
void RequireNamed(const DOMElement* element, const char* name) {
    if (element == nullptr || !BaseTranslator::IsEqual(element->getTagName(), name)) {
        RaiseMessage(VlmMessageId::kMissingNode, name);
    }
}

DOMElement* FirstInDocument(XERCES_CPP_NAMESPACE::DOMDocument* document, const char* name) {
    auto* list = BaseTranslator::GetElementsByTagName(document, name);
    return list->getLength() > 0 ? static_cast<DOMElement*>(list->item(0)) : nullptr;
}

} // namespace

std::string AssociationTranslator::Text(const DOMElement* element, const char* name) {
    const XMLCh* text = GetAttribute(element, name);
    return text != nullptr && *text != 0 ? GetTranscoder()->transcodeTo(text) : std::string();
}

int AssociationTranslator::Count(const DOMElement* element, const char* name, const char* elementName) {
    const std::string text = Text(element, name);
    const int n = VerifyInt(text);
    if (n < 0) RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, name, elementName);
    return n;
}

double AssociationTranslator::Measure(const DOMElement* rule, const char* name) {
    const std::string text = Text(rule, name);
    return text.empty() ? kMeasureNotGiven : VerifyDouble(text);
}

ScoreModel* AssociationTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Enter:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ASSOCMODEL);
    // The lattice form is served by the association lattice model, not built here.
    if (IsEqual(root->getTagName(), Tags::XML_ELE_ROOTMODEL_LAT)) RaiseMessage(VlmMessageId::kBuildModelFailed);

    // A VlmException leaves through the unique_ptr, which deletes the model under construction.
    auto model = std::make_unique<AssociationRuleModel>();
    fpModel = model.get();
    ParseSameEncoding(root);
    const std::string version = Text(root, Tags::XML_ATT_ASSOCVERSION);

    DOMElement* assoc = FirstInDocument(document, Tags::XML_ELE_ASSOCMODEL);
    if (assoc == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ASSOCMODEL);
    std::string scorable = Text(assoc, Tags::XML_ELE_ASSOCMODEL_ISCORABLE);
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == PMMLModelTags::XML_VAL_FALSE) {
        RaiseMessage(VlmMessageId::kElementFalse, Tags::XML_ELE_ASSOCMODEL_ISCORABLE, PMMLModelTags::XML_ELE_PMML);
    }
    const int numberOfItems = Count(assoc, Tags::XML_ATT_INITEMS, Tags::XML_ELE_ASSOCMODEL);
    const int numberOfItemsets = Count(assoc, Tags::XML_ATT_INITEMSETS, Tags::XML_ELE_ASSOCMODEL);
    const int numberOfRules = Count(assoc, Tags::XML_ATT_INRULES, Tags::XML_ELE_ASSOCMODEL);

    ParseItems(FirstInDocument(document, Tags::XML_ELE_ITEM), numberOfItems);
    ParseItemSets(FirstInDocument(document, Tags::XML_ELE_ITEMSET), numberOfItemsets);
    ParseRules(FirstInDocument(document, Tags::XML_ELE_RULE), numberOfRules);

    model->SetVersionInfo(new VersionInfo(version));
    fpModel = nullptr;
    ScoringLog::GetInstance()->TraceText(kTraceLevelSteps, "Exit:%s", "ParseFromTree");
    return model.release();
}

void AssociationTranslator::ParseSameEncoding(DOMElement* root) {
    DOMElement* task = GetChildByTag(root, PMMLModelTags::XML_ELE_MININGBUILDTASK);
    if (task == nullptr) return;
    DOMElement* extension = GetChildByTag(task, PMMLModelTags::XML_ELE_EXTENSION);
    if (extension == nullptr || Text(extension, PMMLModelTags::XML_ATT_NAME) != PMMLModelTags::XML_VAL_SAMEENCODING) {
        return;
    }
    for (DOMElement* child = GetFirstChildElt(extension); child != nullptr; child = GetNextSiblingElt(child)) {
        if (IsEqual(child->getTagName(), PMMLModelTags::XML_ELE_ARRAY)) fvSameEncoding.push_back(ParseStrArray(child));
    }
}

void AssociationTranslator::AddItemsBasedSameEncoding(const std::string& itemText) {
    const size_t eq = itemText.find('=');
    const std::string field = eq == std::string::npos ? itemText : itemText.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : itemText.substr(eq + 1);
    for (const std::vector<std::string>& group : fvSameEncoding) {
        for (const std::string& name : group) {
            if (name != field) continue;
            for (const std::string& member : group) fpModel->AddVarValAndItem(member, value, itemText);
            return;
        }
    }
    fpModel->AddVarValAndItem(field, value, itemText);
}

void AssociationTranslator::ParseItems(DOMElement* element, int count) {
    for (int i = 0; i < count; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEM);
        const int id = VerifyInt(Text(element, Tags::XML_ATT_ITEMID));
        const std::string text = Text(element, Tags::XML_ATT_ITEMVALUE);
        AddItemsBasedSameEncoding(text);
        fpModel->AddItem(id, text);
    }
}

void AssociationTranslator::ParseItemSets(DOMElement* element, int count) {
    for (int i = 0; i < count; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_ITEMSET);
        const int id = VerifyInt(Text(element, Tags::XML_ATT_SETID));
        const int k = Text(element, Tags::XML_ATT_SETNITEMS).empty()
                          ? 0
                          : Count(element, Tags::XML_ATT_SETNITEMS, Tags::XML_ELE_ITEMSET);
        const std::string supportText = Text(element, Tags::XML_ATT_SETSUPPORT);
        double support = 0.0;
        try {
            support = VerifyDouble(supportText);
        } catch (const VlmException&) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, supportText, Tags::XML_ATT_SETSUPPORT,
                         Tags::XML_ELE_ITEMSET);
        }
        std::vector<int> refs;
        if (k > 0) {
            DOMElement* ref = GetFirstChildElt(element);
            for (int j = 0; j < k; ++j, ref = GetNextSiblingElt(ref)) {
                if (ref == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_ITEMREF);
                refs.push_back(VerifyInt(Text(ref, Tags::XML_ATT_ITEMREF)));
            }
        } else {
            for (DOMElement* ref = GetFirstChildElt(element); ref != nullptr; ref = GetNextSiblingElt(ref)) {
                const std::string text = Text(ref, Tags::XML_ATT_ITEMREF);
                if (!text.empty()) refs.push_back(VerifyInt(text));
            }
        }
        fpModel->AddItemSet(id, refs, support);
    }
}

void AssociationTranslator::ParseRules(DOMElement* element, int count) {
    int previousId = kFirstRuleIdBase;
    for (int i = 0; i < count; ++i, element = GetNextSiblingElt(element)) {
        RequireNamed(element, Tags::XML_ELE_RULE);
        const std::string idText = Text(element, Tags::XML_ATT_RULEID);
        const int id = idText.empty() ? previousId + 1 : VerifyInt(idText);
        previousId = id;
        const double support = VerifyDouble(Text(element, Tags::XML_ATT_RULESUPP));
        const double confidence = VerifyDouble(Text(element, Tags::XML_ATT_RULECONF));
        const int antecedent = VerifyInt(Text(element, Tags::XML_ATT_RULEANTE));
        const int consequent = VerifyInt(Text(element, Tags::XML_ATT_RULECONS));
        // The vendor's "x-lift", else the PMML 4.1 "lift".
        double lift = Measure(element, Tags::XML_ATT_RULELIFT);
        if (Text(element, Tags::XML_ATT_RULELIFT).empty()) lift = Measure(element, Tags::XML_ATT_RULELIFT_PMML);
        const double leverage = Measure(element, Tags::XML_ATT_RULELEVERAGE);
        const double affinity = Measure(element, Tags::XML_ATT_RULEAFFINITY);
        // A rule naming an item set that was not read is dropped.
        fpModel->AddRule(id, antecedent, consequent, support, confidence, lift, leverage, affinity);
    }
    fpModel->BuildLattice();
}

} // namespace AkVelmoraScore_820
