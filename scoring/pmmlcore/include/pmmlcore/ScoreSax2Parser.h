#ifndef PMMLCORE_SCORESAX2PARSER_H
#define PMMLCORE_SCORESAX2PARSER_H

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <istream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The handler of the document pre-scan. It stops the parse by throwing a HandlerState: when an
/// element whose qualified name is the wanted name starts, when the "PMML" element ends, or at
/// the first error. Text and output written to it are discarded.
class ScoreSAX2Handlers : public XERCES_CPP_NAMESPACE::DefaultHandler, public XERCES_CPP_NAMESPACE::XMLFormatTarget {
public:
    /// Why the parse was stopped.
    enum HandlerState {
        kFound = 0,       ///< the wanted element started
        kFatalError = 1,  ///< the parser reported a fatal error
        kError = 2,       ///< the parser reported an error
        kPMMLEnded = 4,   ///< the "PMML" element ended
        kSegmentsBegin = 8  ///< the first Segment of the document's ensemble started
    };

    /// A handler that looks for elements with the qualified name `element` (UTF-8).
    explicit ScoreSAX2Handlers(const std::string& element);
    ~ScoreSAX2Handlers() override;

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const formatter) override;

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attrs) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void characters(const XMLCh* const chars, const XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;

    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;

private:
    std::vector<XMLCh> fvElementName;  // the wanted name as XML text, NUL-terminated
};

/// What the one pre-scan of a model document found.
struct ScoreDocumentScan {
    /// The answer IsModelType gives for the element.
    bool found = false;
    /// When found below a child of the root (an ensemble's segment, an Extension): that
    /// child's name; empty when the element is itself a child of the root.
    std::string foundIn;
    /// The document is a PMML document whose model, chosen from the names list as the factory
    /// chooses it, is its only TreeModel element, a child of the root followed by no other
    /// child of the root, with nothing but Node elements after its first Node: a document whose
    /// tree can be read while the document is parsed.
    bool streamableTree = false;
    /// The document is a PMML document whose model, chosen as above, is its only MiningModel
    /// element among the root's children, the last of them, with a Segmentation child: a
    /// document whose segments can be read while the document is parsed.
    bool streamableEnsemble = false;
    /// The scan stopped at the first Segment of such an ensemble (ScanDocument asked to), having
    /// seen neither element nor the end of the document: what follows is the reader's to see.
    bool stoppedAtSegments = false;
};

/// The document pre-scan: tells, without building a DOM, whether a document holds a given
/// element before the end of its "PMML" element.
class ScoreSax2Parser {
public:
    /// True exactly when the document in `in` (read from its current position) holds an element
    /// whose qualified name is `element` (compared exactly, so "x:Name" is not "Name") before
    /// the "PMML" element ends. Reports nothing: a parse that ends, stops for another reason or
    /// fails in any way answers false, and the full parse that follows reports the document's
    /// errors. The stream is left where the parse stopped (RewindStream puts it back). Needs an
    /// initialised parser platform (XercesWrapper).
    static bool IsModelType(const std::string& element, std::istream& in);

    /// IsModelType for element, and the shape of the document around its TreeModel for the
    /// list of model names (ScoreDocumentScan); the scan goes on to the end of the "PMML"
    /// element unless element starts, or, with stopAtSegments, unless the first Segment of a
    /// MiningModel starts that the names choose and that could be read while parsed so far
    /// (streamableEnsemble and stoppedAtSegments answered true, element not seen before it).
    /// Reports nothing: a scan that fails answers every flag false.
    static ScoreDocumentScan ScanDocument(const std::string& element, const std::vector<std::string>& names,
                                          std::istream& in, bool stopAtSegments = false);

    /// Puts a stream back to its start after a pre-scan: unless its bad bit is set (such a
    /// stream is left alone), clears its state and seeks to position 0. The stream must be
    /// seekable; false when it is bad or the seek failed.
    static bool RewindStream(std::istream& in);
};

} // namespace AkVelmoraScore_820

#endif
