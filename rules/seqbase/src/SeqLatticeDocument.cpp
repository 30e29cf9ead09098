// The lattice document: every stored sequence with its count and adjacent items, level by
// level, with the item and item-set vocabularies they refer to. The sequence scoring plug-in
// restores the lattice from it.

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

// The position code with which the empty sequence lists the one-item sequences.
constexpr int kNewFirstSet = 1;

} // namespace

AkCommon_820::AkStatus SequenceDictionary::ExportLatticeXML(std::ostream& out, double supportLevel) const {
    const CollectItems collected(this);
    const double n = CountOfEmpty();
    const int largest = LargestSequence();

    std::unique_ptr<AkXML_820::XMLDocType> docType(
        AkXML_820::XMLDocType::Create(Tag::XML_ELE_ROOTMODEL_LAT, Tag::SEQASSOC_LATTICE_DTD_LOC, 0));
    std::unique_ptr<XMLElement> root(XMLElement::Create(Tag::XML_ELE_ROOTMODEL_LAT));
    root->AddAttribute(Tag::XML_ATT_ROOTVERSION, Tag::XML_VAL_ROOTVERSION_LAT);

    SeqDocumentParts::AddHeader(root.get(), Tag::XML_VAL_HEADCAR_LAT);

    XMLElement* dictionary = AddChild(root.get(), Pmml::XML_ELE_DATADICTIONARY);
    dictionary->AddAttribute(Pmml::XML_ATT_NUMBEROFFIELDS, 1.0);
    XMLElement* field = AddChild(dictionary, Pmml::XML_ELE_DATAFIELD);
    field->AddAttribute(Pmml::XML_ATT_NAME, Tag::XML_VAL_DFIELDNAME);
    field->AddAttribute(Pmml::XML_ATT_OPTYPE, Pmml::XML_VAL_CATEGORICAL);

    XMLElement* lattice = AddChild(root.get(), Tag::XML_ELE_SEQASSOCLATTICE);
    XMLElement* stats = AddChild(lattice, Tag::XML_ELE_INPUTSTATS);
    stats->AddAttribute(Tag::XML_ATT_INTRANS, n);
    stats->AddAttribute(Tag::XML_ATT_IMINSUPP, std::max(fMinSupport, supportLevel));
    stats->AddAttribute(Tag::XML_ATT_ILENGTHLIMIT, static_cast<double>(largest));
    stats->AddAttribute(Tag::XML_ATT_INITEMS, static_cast<double>(collected.GetNUniqItems()));
    stats->AddAttribute(Tag::XML_ATT_INITEMSETS, static_cast<double>(collected.GetNUniqItemsets()));
    stats->AddAttribute(Tag::XML_ATT_INSEQUENCES, static_cast<double>(collected.GetNSequences()));

    SeqDocumentParts::AddItemsAndItemsets(lattice, collected);

    int id = 0;
    for (int k = 0; k <= largest; ++k) {
        std::vector<const Sequence*> sequences;
        getSequencesOfSize(sequences, k, false);
        std::vector<std::unique_ptr<const Sequence>> owned(sequences.begin(), sequences.end());
        XMLElement* level = AddChild(lattice, Tag::XML_ELE_LATLEVEL);
        level->AddAttribute(Tag::XML_ATT_LEVEL, static_cast<double>(k));
        level->AddAttribute(Tag::XML_ATT_LATNSEQUENCES, static_cast<double>(sequences.size()));
        for (const Sequence* sequence : sequences) {
            const NTSequence key(sequence);
            const SequenceCounter* counter = getDescriptor(&key);
            const double count = counter == nullptr ? 0.0 : static_cast<double>(counter->getCount());
            XMLElement* element = AddChild(level, Tag::XML_ELE_SEQUENCE);
            element->AddAttribute(Tag::XML_ATT_SEQUENCEID, static_cast<double>(++id));
            element->AddAttribute(Tag::XML_ATT_SEQUENCESUPP, count / n);
            element->AddAttribute(Tag::XML_ATT_SEQUENCECOUNT, count);
            element->AddAttribute(Tag::XML_ATT_SEQUENCENSETS, static_cast<double>(sequence->Length()));
            for (int s = 0; s < sequence->Length(); ++s)
                AddChild(element, Tag::XML_ELE_ITEMSETREF)
                    ->AddAttribute(Tag::XML_ATT_ITEMSETREF,
                                   static_cast<double>(collected.IndexOfUniqItemset((*sequence)[s])));
            XMLElement* adjacent = AddChild(element, Tag::XML_ELE_SEQADJLIST);
            const int pairs = counter == nullptr ? 0 : counter->getNAdjacent();
            adjacent->AddAttribute(Tag::XML_ATT_ADJNITEMS, static_cast<double>(pairs));
            if (pairs == 0) continue;
            for (const auto& pair : *counter->getAdjacentItems()) {
                XMLElement* item = AddChild(adjacent, Tag::XML_ELE_ADJITEM);
                item->AddAttribute(Tag::XML_ATT_ADJITEMREF, static_cast<double>(collected.IndexOfUniqItem(pair.first)));
                item->AddAttribute(Tag::XML_ATT_ADJITEMPOS, static_cast<double>(k == 0 ? kNewFirstSet : pair.second));
            }
        }
    }
    AkXML_820::WriteTree(out, docType.get(), root.get(), true);
    return AkCommon_820::AkStatus();
}

} // namespace SEQUENCE_NAMESPACE_800
