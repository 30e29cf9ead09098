#include "pmmlcore/ScoreSax2Parser.h"

#include "pmmlcore/ScoreParserFactory.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"

#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>

XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

// The element whose end stops the pre-scan.
const XMLCh kPMMLName[] = {chLatin_P, chLatin_M, chLatin_M, chLatin_L, chNull};
const char* const kTreeModelText = "TreeModel";
const XMLCh kTreeModelName[] = u"TreeModel";
const XMLCh kNodeName[] = u"Node";
const char* const kMiningModelText = "MiningModel";
const XMLCh kMiningModelName[] = u"MiningModel";
const XMLCh kSegmentationName[] = u"Segmentation";
const XMLCh kSegmentName[] = u"Segment";

// The pre-scan's handler that also notes the shape of the document around its TreeModel
// elements: the root's name and children, how many TreeModel elements there are and where,
// and what follows the first Node of a TreeModel that is a child of the root; and whether a
// MiningModel child of the root has a Segmentation and is followed by another child. Asked to,
// it stops the scan at the first Segment of such a MiningModel when it is the model the names
// choose from the root's children so far: the ensemble plug-in's reading while parsed gives up
// on everything after it that would have made the document one it does not read that way.
class ShapeHandlers : public ScoreSAX2Handlers {
public:
    ShapeHandlers(const std::string& element, const std::vector<std::string>* stopNames)
        : ScoreSAX2Handlers(element), fpStopNames(stopNames) {}

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const Attributes& attrs) override {
        try {
            ScoreSAX2Handlers::startElement(uri, localname, qname, attrs);
        } catch (ScoreSAX2Handlers::HandlerState state) {
            // The element sought, below a child of the root: the model it sits in.
            if (state == ScoreSAX2Handlers::kFound && fDepth >= 2 && !fvRootChildren.empty()) fFoundIn = fLastRootChild;
            throw;
        }
        ++fDepth;
        if (fDepth == 1) {
            fRootIsPMML = XMLString::equals(qname, kPMMLName);
            return;
        }
        // Every element passes here: names are compared in place, and only the root's children
        // are written down.
        const bool tree = XMLString::equals(qname, kTreeModelName);
        if (tree) {
            ++fTrees;
            if (fDepth == 2) fTreeDepthTwo = true;
        }
        if (fDepth == 2) {
            const std::string name = AkXML_820::ToUTF8(qname);
            fLastRootChild = name;
            if (std::find(fvRootChildren.begin(), fvRootChildren.end(), name) == fvRootChildren.end()) {
                fvRootChildren.push_back(name);
            }
            // Everything the reader of the tree reads from the root precedes the tree.
            if (fTreeEnded) fAfterTree = true;
            fInTree = tree;
            if (fEnsembles > 0) fAfterEnsemble = true;
            fInEnsemble = XMLString::equals(qname, kMiningModelName);
            fInSegmentation = false;
            if (fInEnsemble) ++fEnsembles;
        } else if (fDepth == 3 && fInEnsemble) {
            fInSegmentation = XMLString::equals(qname, kSegmentationName);
            if (fInSegmentation) fSegmented = true;
        } else if (fDepth == 4 && fInSegmentation && fpStopNames != nullptr && XMLString::equals(qname, kSegmentName) &&
                   EnsembleSoFar(*fpStopNames)) {
            throw kSegmentsBegin;
        } else if (fDepth == 3 && fInTree) {
            const bool node = XMLString::equals(qname, kNodeName);
            if (fNodeSeen && !node) fAfterNode = true;
            fNodeSeen = fNodeSeen || node;
        }
    }

    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override {
        if (fDepth == 2 && fInTree) {
            fTreeEnded = true;
            fInTree = false;
        }
        --fDepth;
        // The root's end stops the parse: the shape is whole. Inside a PMML root the end of an
        // element named PMML (in an Extension, say) does not: the scan would miss what follows
        // it, and the factory would take a road for a document it had not seen. Below another
        // root a PMML child's end stops it, as before.
        if (fDepth == 0) fWhole = true;
        if (fDepth == 0 || (!fRootIsPMML && fDepth == 1)) ScoreSAX2Handlers::endElement(uri, localname, qname);
    }

    bool StreamableTree(const std::vector<std::string>& names) const {
        if (!fWhole || !fRootIsPMML || fTrees != 1 || !fTreeDepthTwo || fAfterTree || fAfterNode) return false;
        return ChosenModel(names) == kTreeModelText;
    }

    bool StreamableEnsemble(const std::vector<std::string>& names) const { return fWhole && EnsembleSoFar(names); }
    const std::string& FoundIn() const { return fFoundIn; }

private:
    // The document read so far has the shape the ensemble's reading while parsed reads.
    bool EnsembleSoFar(const std::vector<std::string>& names) const {
        if (!fRootIsPMML || fEnsembles != 1 || !fSegmented || fAfterEnsemble) return false;
        return ChosenModel(names) == kMiningModelText;
    }

    // The model the factory chooses: the first listed name the root holds as a child.
    std::string ChosenModel(const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            if (std::find(fvRootChildren.begin(), fvRootChildren.end(), name) != fvRootChildren.end()) return name;
        }
        return std::string();
    }

    const std::vector<std::string>* fpStopNames;  // null: the scan goes on to the end
    int fDepth = 0;
    bool fWhole = false;
    bool fRootIsPMML = false;
    std::vector<std::string> fvRootChildren;
    std::string fLastRootChild;  // the name of the root's child being read
    std::string fFoundIn;        // the root's child holding the element sought; empty at the root's level
    int fTrees = 0;
    bool fTreeDepthTwo = false;
    bool fInTree = false;
    bool fTreeEnded = false;
    bool fAfterTree = false;
    bool fNodeSeen = false;
    bool fAfterNode = false;
    int fEnsembles = 0;  // MiningModel children of the root
    bool fInEnsemble = false;
    bool fSegmented = false;
    bool fInSegmentation = false;  // the current child of the ensemble is a Segmentation
    bool fAfterEnsemble = false;
};

} // namespace

ScoreSAX2Handlers::ScoreSAX2Handlers(const std::string& element) : fvElementName(AkXML_820::ToUTF16(element)) {}

ScoreSAX2Handlers::~ScoreSAX2Handlers() = default;

void ScoreSAX2Handlers::writeChars(const XMLByte* const, const XMLSize_t, XMLFormatter* const) {}

void ScoreSAX2Handlers::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                                     const Attributes&) {
    if (XMLString::equals(qname, fvElementName.data())) throw kFound;
}

void ScoreSAX2Handlers::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) {
    if (XMLString::equals(qname, kPMMLName)) throw kPMMLEnded;
}

void ScoreSAX2Handlers::characters(const XMLCh* const, const XMLSize_t) {}

void ScoreSAX2Handlers::ignorableWhitespace(const XMLCh* const, const XMLSize_t) {}

void ScoreSAX2Handlers::processingInstruction(const XMLCh* const, const XMLCh* const) {}

void ScoreSAX2Handlers::warning(const SAXParseException&) {}

void ScoreSAX2Handlers::error(const SAXParseException&) { throw kError; }

void ScoreSAX2Handlers::fatalError(const SAXParseException&) { throw kFatalError; }

namespace {

// The pre-scan with handler: the answer of the handler's state, false when the parse ended
// without one or failed in any way.
bool Scan(ScoreSAX2Handlers& handler, std::istream& in, ScoreSAX2Handlers::HandlerState& state) {
    try {
        // The factory's reader already refuses everything outside the document; the features
        // below are the pre-scan's own (namespaces on, so that prefixed names stay prefixed
        // qualified names and are compared as such).
        std::unique_ptr<AkXML_820::AkXSafeSAX2Reader> reader = ScoreParserFactory::MakeSAX2Reader();
        (*reader)->setFeature(XMLUni::fgSAX2CoreValidation, false);
        (*reader)->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        (*reader)->setFeature(XMLUni::fgXercesDynamic, true);
        (*reader)->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        (*reader)->setFeature(XMLUni::fgXercesSchema, false);
        (*reader)->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
        (*reader)->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);

        (*reader)->setContentHandler(&handler);
        (*reader)->setErrorHandler(&handler);
        try {
            AkXML_820::AkXInputSource source(in);
            (*reader)->parse(source);
        } catch (ScoreSAX2Handlers::HandlerState stopped) {
            state = stopped;
            return true;
        }
    } catch (...) {
        // XMLException, OutOfMemoryException or anything else the reader throws: the full
        // parse that follows reports the document's errors.
    }
    return false;
}

} // namespace

bool ScoreSax2Parser::IsModelType(const std::string& element, std::istream& in) {
    ScoreSAX2Handlers handler(element);
    ScoreSAX2Handlers::HandlerState state = ScoreSAX2Handlers::kError;
    return Scan(handler, in, state) && state == ScoreSAX2Handlers::kFound;
}

ScoreDocumentScan ScoreSax2Parser::ScanDocument(const std::string& element, const std::vector<std::string>& names,
                                                std::istream& in, bool stopAtSegments) {
    ShapeHandlers handler(element, stopAtSegments ? &names : nullptr);
    ScoreSAX2Handlers::HandlerState state = ScoreSAX2Handlers::kError;
    ScoreDocumentScan scan;
    if (!Scan(handler, in, state)) return scan;
    if (state == ScoreSAX2Handlers::kSegmentsBegin) {
        scan.streamableEnsemble = true;
        scan.stoppedAtSegments = true;
        return scan;
    }
    scan.found = state == ScoreSAX2Handlers::kFound;
    if (scan.found) scan.foundIn = handler.FoundIn();
    scan.streamableTree = state == ScoreSAX2Handlers::kPMMLEnded && handler.StreamableTree(names);
    scan.streamableEnsemble = state == ScoreSAX2Handlers::kPMMLEnded && handler.StreamableEnsemble(names);
    return scan;
}

bool ScoreSax2Parser::RewindStream(std::istream& in) {
    if (in.bad()) return false;
    in.clear();
    in.seekg(0);
    return !in.fail();
}

} // namespace AkVelmoraScore_820
