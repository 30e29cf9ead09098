// The PMML 3.2 SequenceModel document of the sequence rules.

#include "SeqDocumentParts.h"
#include "seqbase/CollectItems.h"
#include "seqbase/SeqXMLTags.h"
#include "seqbase/SequenceDictionary.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include <algorithm>
#include <memory>

namespace SEQUENCE_NAMESPACE_800 {

namespace {

using AkXML_820::XMLElement;
namespace Tag = SeqXMLTags;
namespace Pmml = AkPMMLTags;
using SeqDocumentParts::AddChild;

// Must match the number of data fields that ExportRulesXML adds to the data dictionary. The
// derived transaction field sits in the transformation dictionary and is not counted.
constexpr double kNumberOfFields = 3.0;

// Returns the new element so that the caller can nest more under it, as is done for the derived
// field's aggregate.
XMLElement* AddField(XMLElement* parent, const std::string& element, const std::string& name) {
    XMLElement* field = AddChild(parent, element);
    field->AddAttribute(Pmml::XML_ATT_NAME, name);
    field->AddAttribute(Pmml::XML_ATT_OPTYPE, Pmml::XML_VAL_CATEGORICAL);
    field->AddAttribute(Pmml::XML_ATT_DATATYPE, Pmml::XML_VAL_STRING);
    return field;
}

void AddMiningField(XMLElement* schema, const std::string& name, const std::string& use) {
    XMLElement* field = AddChild(schema, Pmml::XML_ELE_MININGFIELD);
    field->AddAttribute(Pmml::XML_ATT_MININGFIELDNAME, name);
    field->AddAttribute(Pmml::XML_ATT_MININGFIELDUSE, use);
}

// Wraps the reference in an element of the given name, which tells the antecedent side from the
// consequent side. The id must be one that a sequence element of the same document carries.
void AddSequenceReference(XMLElement* parent, const std::string& element, double id) {
    AddChild(AddChild(parent, element), Tag::XML_ELE_SEQREF)->AddAttribute(Tag::XML_ATT_SEQID, id);
}

void AddExtension(XMLElement* model, const std::string& name, double value) {
    XMLElement* extension = AddChild(model, Pmml::XML_ELE_EXTENSION);
    extension->AddAttribute(Pmml::XML_ATT_EXTENDER, Pmml::XML_VAL_VORNCOM);
    extension->AddAttribute(Pmml::XML_ATT_NAME, name);
    extension->AddAttribute(Pmml::XML_ATT_VALUE, value);
}

// Used both between the sets of a sequence and between the two sides of a rule, so the same gap
// description applies to both.
void AddDelimiter(XMLElement* parent) {
    XMLElement* delimiter = AddChild(parent, Tag::XML_ELE_DELIMITER);
    delimiter->AddAttribute(Tag::XML_ATT_DELIMITER, Tag::XML_VAL_DELIMITER2);
    delimiter->AddAttribute(Tag::XML_ATT_DELGAP, Tag::XML_VAL_DELGAP3);
}

} // namespace

// Generates the rules, numbers the items, itemsets and sequences they use, builds the whole
// document as a tree and writes it in one step at the end. The AddChild calls run in document
// order, and the PMML schema prescribes the order of elements, so blocks cannot be swapped freely.
AkCommon_820::AkStatus SequenceDictionary::ExportRulesXML(std::ostream& out, double lowestSupport,
                                                          double highestSupport, double lowestConfidence,
                                                          double highestConfidence, double lowestCause,
                                                          double highestCause, int maxItemsPerTransaction,
                                                          double avgItemsPerTransaction, char sortKey,
                                                          bool maximalOnly) const {
    std::vector<SeqAssociationRule> rules;
    const AkCommon_820::AkStatus status = GetRules(rules, lowestSupport, highestSupport, lowestConfidence,
                                                   highestConfidence, lowestCause, highestCause, sortKey, maximalOnly);
    // A failed or cancelled GetRules returns here, before anything is written to out.
    if (!status.IsOK()) return status;
    // This collection is the single source of the ids below. Items, itemsets, sequences and rules
    // must all take theirs from it, or the references between elements would not resolve.
    const CollectItems collected(rules);
    const double n = CountOfEmpty();
    // The count of a sequence; every sequence a rule names is stored (rules of sequences whose
    // parts are not stored are not made).
    auto countOf = [&](const Sequence& sequence) {
        // The tables are keyed by NTSequence, so the timed sequence is converted before the
        // lookup.
        const NTSequence key(&sequence);
        const SequenceCounter* counter = getDescriptor(&key);
        return counter == nullptr ? 0.0 : static_cast<double>(counter->getCount());
    };

    std::unique_ptr<AkXML_820::XMLDocType> docType(
        AkXML_820::XMLDocType::Create(Pmml::XML_ELE_PMMLMODEL, Tag::SEQASSOC_DTD_LOC, 0));
    // The smart pointers hold the document type and the root until the function returns. The
    // element pointers obtained from AddChild are only used to fill the tree and are not deleted
    // here.
    std::unique_ptr<XMLElement> root(XMLElement::Create(Pmml::XML_ELE_PMMLMODEL));
    root->AddAttribute(Pmml::XML_ATT_VERSION, Pmml::XML_VAL_PMMLVERSION);
    root->AddAttribute(Pmml::XML_ATT_XMLNS, Pmml::XML_VAL_PMMLNAMESPACE);
    root->AddAttribute(Pmml::XML_ATT_XMLNSXSI, Pmml::XML_VAL_SCHEMAINSTANCE);
    root->AddAttribute(Pmml::XML_ATT_SCHEMALOC, Pmml::XML_VAL_SCHEMAFILE);

    SeqDocumentParts::AddHeader(root.get(), Tag::XML_VAL_HEADCARMA);

    XMLElement* dictionary = AddChild(root.get(), Pmml::XML_ELE_DATADICTIONARY);
    dictionary->AddAttribute(Pmml::XML_ATT_NUMBEROFFIELDS, kNumberOfFields);
    AddField(dictionary, Pmml::XML_ELE_DATAFIELD, Tag::XML_VAL_CUSTOMER);
    AddField(dictionary, Pmml::XML_ELE_DATAFIELD, Tag::XML_VAL_TIME);
    AddField(dictionary, Pmml::XML_ELE_DATAFIELD, Tag::XML_VAL_DFIELDNAME);
    XMLElement* transformations = AddChild(root.get(), Pmml::XML_ELE_TRANSDICT);
    // The derived field gathers the item field into a multiset grouped by customer. The mining
    // schema below refers to it by the same name constant, so the two have to stay in step.
    XMLElement* derived = AddField(transformations, Pmml::XML_ELE_DERIVEDFIELD, Tag::XML_VAL_TRANSACTION);
    XMLElement* aggregate = AddChild(derived, Tag::XML_ELE_AGGREGATE);
    aggregate->AddAttribute(Tag::XML_ATT_FIELD, Tag::XML_VAL_DFIELDNAME);
    aggregate->AddAttribute(Tag::XML_ATT_FUNCTION, Tag::XML_VAL_MULTISET);
    aggregate->AddAttribute(Tag::XML_ATT_GROUPFIELD, Tag::XML_VAL_CUSTOMER);

    XMLElement* model = AddChild(root.get(), Tag::XML_ELE_SEQASSOCMODEL);
    model->AddAttribute(Tag::XML_ATT_MMNAME, Tag::XML_VAL_MMNAME);
    model->AddAttribute(Tag::XML_ATT_MMFUNCTION, Tag::XML_VAL_MMFUNCTION);
    model->AddAttribute(Tag::XML_ATT_MMALGORITHM, Tag::XML_VAL_MMALGORITHM);
    model->AddAttribute(Tag::XML_ATT_INTRANS, n);
    model->AddAttribute(Tag::XML_ATT_INMAXITEMS, static_cast<double>(maxItemsPerTransaction));
    model->AddAttribute(Tag::XML_ATT_INAVGITEMS, avgItemsPerTransaction);
    // Writes the stricter of the dictionary's own minimum and the requested one: with fMinSupport
    // 0.05 and a request of 0.02, the document says 0.05.
    AddExtension(model, Tag::XML_ATT_IMINSUPP, std::max(fMinSupport, lowestSupport));
    AddExtension(model, Tag::XML_ATT_IMINCONF, lowestConfidence);
    AddExtension(model, Tag::XML_ATT_INITEMS, static_cast<double>(collected.GetNUniqItems()));
    AddExtension(model, Tag::XML_ATT_INSETS, static_cast<double>(collected.GetNUniqItemsets()));
    AddExtension(model, Tag::XML_ATT_INSEQUENCES, static_cast<double>(collected.GetNSequences()));
    // Counts the rules that passed the filters, which is also the highest rule id written below.
    AddExtension(model, Tag::XML_ATT_INRULES, static_cast<double>(rules.size()));
    AddExtension(model, Tag::XML_ATT_INWINWIDTH, fSlidingWindow);
    AddExtension(model, Tag::XML_ATT_INMINTIME, fMinGap);
    AddExtension(model, Tag::XML_ATT_INMAXTIME, fMaxGap);
    XMLElement* schema = AddChild(model, Pmml::XML_ELE_MININGSCHEMA);
    AddMiningField(schema, Tag::XML_VAL_DFIELDNAME, Pmml::XML_VAL_MININGFIELDACT);
    AddMiningField(schema, Tag::XML_VAL_TRANSACTION, Pmml::XML_VAL_MININGFIELDACT);
    AddMiningField(schema, Tag::XML_VAL_TIME, Pmml::XML_VAL_MININGFIELDACT);
    AddMiningField(schema, Tag::XML_VAL_CUSTOMER, Tag::XML_VAL_SUPPLEMENTARY);

    // Comes before the sequences, which point to these itemsets by id.
    SeqDocumentParts::AddItemsAndItemsets(model, collected);
    // Each distinct sequence is written once, however many rules share it, and entry.second is the
    // id by which rules refer to it.
    for (const auto& entry : collected.GetUniqSequences()) {
        const Sequence& sequence = entry.first;
        const double count = countOf(sequence);
        XMLElement* element = AddChild(model, Tag::XML_ELE_SEQUENCE);
        element->AddAttribute(Tag::XML_ATT_SEQUENCEID, static_cast<double>(entry.second));
        element->AddAttribute(Tag::XML_ATT_SEQUENCENSETS, static_cast<double>(sequence.Length()));
        element->AddAttribute(Tag::XML_ATT_SEQUENCECOUNT, count);
        // Support is the fraction of the empty sequence's count: 30 out of 200 gives 0.15.
        element->AddAttribute(Tag::XML_ATT_SEQUENCESUPP, count / n);
        for (int s = 0; s < sequence.Length(); ++s) {
            // Delimiters go only between sets, so a sequence of 3 sets gets 2 and a sequence of
            // one set gets none.
            if (s > 0) AddDelimiter(element);
            AddChild(element, Tag::XML_ELE_SETREFERENCE)
                ->AddAttribute(Tag::XML_ATT_SETID, static_cast<double>(collected.IndexOfUniqItemset(sequence[s])));
        }
    }
    int id = 0;
    for (const SeqAssociationRule& rule : rules) {
        // Works on a copy, since joining extends the sequence in place and the rule's antecedent
        // is still needed for its reference.
        Sequence whole(rule.GetAntecedent());
        // Join type 1 puts the consequent after the antecedent as later sets, and it is the type
        // GetRules gives its rules. Joining {1} and {2,3} this way restores the stored sequence of
        // 2 sets.
        if (rule.GetJoinType() == 1) whole.JoinTemporal(&rule.GetConsequent());
        if (rule.GetJoinType() == 0) whole.JoinCurrent(&rule.GetConsequent());
        XMLElement* element = AddChild(model, Tag::XML_ELE_RULE);
        // The increment comes first, so rule ids start at 1 and follow the order in which GetRules
        // sorted the rules.
        element->AddAttribute(Tag::XML_ATT_RULEID, static_cast<double>(++id));
        element->AddAttribute(Tag::XML_ATT_RULESUPP, rule.GetSupport());
        element->AddAttribute(Tag::XML_ATT_RULENITEMSETS, static_cast<double>(whole.Length()));
        // A rule carries its support only as a fraction, so the absolute count is looked up again
        // through the rejoined sequence.
        element->AddAttribute(Tag::XML_ATT_RULECOUNT, countOf(whole));
        element->AddAttribute(Tag::XML_ATT_RULECONFIDENCE, rule.GetConfidence());
        // Both sides are written as ids of sequence elements already in the model, with the
        // delimiter between them.
        AddSequenceReference(element, Tag::XML_ELE_ANTESEQ,
                             static_cast<double>(collected.IndexOfUniqSequence(rule.GetAntecedent())));
        AddDelimiter(element);
        AddSequenceReference(element, Tag::XML_ELE_CONSSEQ,
                             static_cast<double>(collected.IndexOfUniqSequence(rule.GetConsequent())));
    }
    // The first and only write to out, made once the tree is complete.
    AkXML_820::WriteTree(out, docType.get(), root.get(), true);
    return AkCommon_820::AkStatus();
}

} // namespace SEQUENCE_NAMESPACE_800
