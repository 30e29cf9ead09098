/*
 * Reads an XML file or stream into a DOM tree and writes a DOM tree to a file, reporting failure
 * as a status plus, where there is one, a text in fMessage. The tree read last belongs to the
 * parser held here, so parser and document pointer are set and dropped together. Both operations
 * look at the setup status first, and the Xerces platform has to stay initialized for as long as
 * the parser exists.
 */
#include "xmlparse/AkXMLReadWrite.h"

#include "AkXErrorCollector.h"
#include "AkXParseStream.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXReadStatus.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/dom/DOMException.hpp>

#include <fstream>

namespace AkXML_820 {

using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE
using namespace AkXReadStatus;

namespace {

const XMLCh kLS[] = {u'L', u'S', 0};

} // namespace

AkXMLReadWrite::AkXMLReadWrite()
    : fPlatform(), fInitStatus(), fpErrors(new AkXErrorCollector()), fpParser(), fMessage(), fpDocument(nullptr) {
    if (!fPlatform.IsOK()) fInitStatus = AkStatus(kSetupFailed, false);
}

// Runs before the members are destroyed, so the parser and its document go while fPlatform still
// exists.
AkXMLReadWrite::~AkXMLReadWrite() { DropParser(); }

// The parser owns the document, so resetting it frees the tree; a pointer to that tree kept
// elsewhere dangles afterwards.
void AkXMLReadWrite::DropParser() {
    fpDocument = nullptr;
    fpParser.reset();
}

AkStatus AkXMLReadWrite::ParseToDOM(const std::string& fileName) { return ParseToDOM(fileName.c_str(), nullptr); }

AkStatus AkXMLReadWrite::ParseToDOM(std::istream& stream) { return ParseToDOM(nullptr, &stream); }

// A file name takes precedence over a stream; when both are null the parse fails with an empty
// message. The former document is dropped before the new input is opened, so a failed parse leaves
// no document behind.
AkStatus AkXMLReadWrite::ParseToDOM(const char* fileName, std::istream* stream) {
    AkStatus result = fInitStatus;
    if (!result.IsOK()) return result;
    DropParser();
    fMessage.clear();
    try {
        fpParser.reset(new AkXSafeDOMParser());
    } catch (...) {
        DropParser();
        return AkStatus(kSetupFailed, false);
    }
    // A named file is opened here and read as a stream, so the name is never taken for a URL.
    std::ifstream file;
    std::istream* in = stream;
    if (fileName != nullptr) {
        file.open(fileName, std::ios::in | std::ios::binary);
        if (!file.is_open()) {
            fMessage = std::string("unable to open file '") + fileName + "'";
            DropParser();
            return AkStatus(kParseFailed, false);
        }
        in = &file;
    }
    if (in == nullptr) {
        DropParser();
        return AkStatus(kParseFailed, false);
    }
    fpDocument = ParseStream(*fpParser, *fpErrors, *in, fMessage);
    if (fpDocument == nullptr) {
        DropParser();
        return AkStatus(kParseFailed, false);
    }
    return result;
}

// A null document means the one parsed last; if there is none either, no file is touched and the
// setup status is returned.
AkStatus AkXMLReadWrite::WriteFromDOM(const std::string& fileName, const DOMDocument* document) {
    AkStatus result = fInitStatus;
    const DOMDocument* toWrite = document != nullptr ? document : fpDocument;
    if (!result.IsOK() || toWrite == nullptr) return result;
    fMessage.clear();

    DOMLSSerializer* writer = nullptr;
    DOMLSOutput* output = nullptr;
    LocalFileFormatTarget* target = nullptr;
    try {
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(kLS);
        if (impl == nullptr) return AkStatus(kWriteFailed, false);
        writer = impl->createLSSerializer(XMLPlatformUtils::fgMemoryManager);
        DOMConfiguration* config = writer->getDomConfig();
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false)) {
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
        }
        output = impl->createLSOutput(XMLPlatformUtils::fgMemoryManager);
        // The byte form of the name goes to the file system unchanged.
        target = new LocalFileFormatTarget(fileName.c_str());
        output->setByteStream(target);
        if (!writer->write(toWrite, output)) result = AkStatus(kWriteFailed, false);
        // Flushing inside the try lets a failed write of buffered bytes be caught and become
        // kWriteFailed.
        target->flush();
    } catch (const XMLException& e) {
        fMessage = ToUTF8(e.getMessage());
        result = AkStatus(kWriteFailed, false);
    } catch (const DOMException& e) {
        fMessage = ToUTF8(e.getMessage());
        result = AkStatus(kWriteFailed, false);
    } catch (...) {
        result = AkStatus(kWriteFailed, false);
    }
    // Each pointer stays null until its object exists, so after a throw just what was created is
    // released. The target goes last because output refers to it without owning it.
    if (output != nullptr) output->release();
    if (writer != nullptr) writer->release();
    delete target;  // flushes and closes the file
    return result;
}

} // namespace AkXML_820
