/*
 * Holds an XML document as a tree of nodes and writes it to a string or a stream. An element owns
 * its attributes and children through raw pointers, deletes them with itself and copies them in
 * depth. Both outputs run through the single template WriteTo, which sees the target only through
 * a small sink. One ExportFormat travels by reference through the whole walk and carries the
 * current depth and the new-paragraph flag, by which a node tells the next one whether to start a
 * new line.
 */
#include "statbase/xml/XMLElement.h"

#include "statbase/xml/AkXMLFormat.h"
#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

#include <cmath>

namespace AkXML_820 {

namespace {

// Where the element writer puts its pieces: into a string (no conversion) or onto a stream.
struct StringSink {
    std::string& fOut;
    void Put(const std::string& piece) { fOut += piece; }
    void Node(const XMLInterface& node, ExportFormat& format) { node.ToString(fOut, format); }
};

// Put converts the element's own pieces when fUtf8 is set. Nodes get the flag passed on and
// convert their text themselves, so nothing is converted twice.
struct StreamSink {
    std::ostream& fOut;
    bool fUtf8;
    void Put(const std::string& piece) {
        if (fUtf8) {
            WriteUTF(fOut, piece);
        } else {
            Write(fOut, piece);
        }
    }
    void Node(const XMLInterface& node, ExportFormat& format) { node.ToStream(fOut, format, fUtf8); }
};

// Only the value is escaped; the name has to be a valid XML name already.
std::string AttributeText(const std::string& name, const std::string& value) {
    std::string s = name;
    s += XMLUtil::EQUAL;
    s += XMLUtil::QUOTE;
    s += XMLUtil::Escape(value);
    s += XMLUtil::QUOTE;
    return s;
}

// Contains the declaration line as well, so a caller that writes a document type must not write
// that line separately. The bracketed part appears only when extension lines were added.
std::string DocTypeText(const std::string& name, const std::string& systemId,
                        const std::string& extension) {
    std::string s = XMLUtil::FIRST_LINE;
    s += XMLUtil::ROWSEP;
    s += XMLUtil::BEGIN_ELEMENT;
    s += XMLUtil::BEGIN_PREPROCESSOR;
    s += "DOCTYPE";
    s += XMLUtil::SPACE;
    s += name;
    s += XMLUtil::SPACE;
    s += "SYSTEM";
    s += XMLUtil::SPACE;
    s += XMLUtil::QUOTE;
    s += systemId;
    s += XMLUtil::QUOTE;
    if (!extension.empty()) {
        s += XMLUtil::ROWSEP;
        s += "[";
        s += extension;  // each line already begins with a line feed
        s += XMLUtil::ROWSEP;
        s += "]";
    }
    s += XMLUtil::END_ELEMENT;
    s += XMLUtil::ROWSEP;
    return s;
}

} // namespace

// ---------------------------------------------------------------- XMLAttribute

XMLAttribute::XMLAttribute(const std::string& name, const std::string& value)
    : fName(name), fValue(value) {}

// The number becomes text at construction; later output only copies that text.
XMLAttribute::XMLAttribute(const std::string& name, double value)
    : fName(name), fValue(Format(value, false, nullptr)) {}

XMLAttribute::XMLAttribute(const std::string& name, double value, bool fixed16)
    : fName(name), fValue(fixed16 ? ReplaceSep(value) : Format(value, false, nullptr)) {}

// The object is on the heap and belongs to the caller until an element takes it over in
// AddAttribute.
XMLAttribute* XMLAttribute::Create(const std::string& name, const std::string& value) {
    return new XMLAttribute(name, value);
}

XMLAttribute* XMLAttribute::Create(const std::string& name, double value) {
    return new XMLAttribute(name, value);
}

XMLAttribute* XMLAttribute::Create(const std::string& name, double value, bool fixed16) {
    return new XMLAttribute(name, value, fixed16);
}

int XMLAttribute::ToString(std::string& out, ExportFormat& /*format*/) const {
    out += AttributeText(fName, fValue);
    return 0;
}

int XMLAttribute::ToStream(std::ostream& out, ExportFormat& /*format*/, bool utf8) const {
    // Convert before escaping: the escapes are ASCII and so survive any conversion, while a
    // U+FFFD put in place of a forbidden character must not be converted a second time.
    if (utf8) {
        Write(out, AttributeText(MbToUTF8(fName), MbToUTF8(fValue)));
    } else {
        Write(out, AttributeText(fName, fValue));
    }
    return 0;
}

XMLAttribute* XMLAttribute::Clone() const { return new XMLAttribute(*this); }

// ---------------------------------------------------------------- XMLString

XMLString::XMLString(const std::string& text) : fText(text) {}

XMLString* XMLString::Create(const std::string& text) { return new XMLString(text); }

int XMLString::ToString(std::string& out, ExportFormat& format) const {
    // Tells the enclosing element to put no line feed before the tag that follows, since it would
    // become part of the content.
    format.SetIsNewParagraph(false);
    out += XMLUtil::EscapeText(fText);
    return 0;
}

int XMLString::ToStream(std::ostream& out, ExportFormat& format, bool utf8) const {
    format.SetIsNewParagraph(false);
    // The text is converted before it is escaped, and it then goes out through Write because it
    // needs no further conversion.
    Write(out, XMLUtil::EscapeText(utf8 ? MbToUTF8(fText) : fText));
    return 0;
}

XMLString* XMLString::Clone() const { return new XMLString(*this); }

// ---------------------------------------------------------------- XMLDocType

XMLDocType::XMLDocType(const std::string& name, const std::string& systemId, long kind)
    : fName(name), fSystemId(systemId), fKind(kind) {}

XMLDocType* XMLDocType::Create(const std::string& name, const std::string& systemId,
                               long kind) {
    return new XMLDocType(name, systemId, kind);
}

// The line goes into the document type unescaped, as markup. Lines appear in the order in which
// they were added.
void XMLDocType::AddExtension(const std::string& line) {
    fExtension += XMLUtil::ROWSEP;
    fExtension += line;
}

int XMLDocType::ToString(std::string& out, ExportFormat& /*format*/) const {
    out += DocTypeText(fName, fSystemId, fExtension);
    return 0;
}

int XMLDocType::ToStream(std::ostream& out, ExportFormat& /*format*/, bool utf8) const {
    std::string text = DocTypeText(fName, fSystemId, fExtension);
    if (utf8) {
        WriteUTF(out, text);
    } else {
        Write(out, text);
    }
    return 0;
}

XMLDocType* XMLDocType::Clone() const { return new XMLDocType(*this); }

// ---------------------------------------------------------------- XMLElement

XMLElement::XMLElement(const std::string& name) : fName(name) {}

XMLElement::XMLElement(const XMLElement& other) : XMLInterface(other), fName(other.fName) {
    // With the room reserved up front, push_back cannot throw, so a clone just made cannot be lost
    // between its creation and its storing.
    fvAttributes.reserve(other.fvAttributes.size());
    fvChildren.reserve(other.fvChildren.size());
    try {
        for (const XMLAttribute* a : other.fvAttributes) {
            fvAttributes.push_back(a != nullptr ? a->Clone() : nullptr);
        }
        for (const XMLInterface* c : other.fvChildren) {
            fvChildren.push_back(c != nullptr ? c->Clone() : nullptr);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clones made
        // so far are deleted here.
        for (XMLAttribute* a : fvAttributes) delete a;
        for (XMLInterface* c : fvChildren) delete c;
        throw;
    }
}

// A node must therefore be added to one element only, and once only, or it would be deleted twice.
// Null entries do no harm.
XMLElement::~XMLElement() {
    for (XMLAttribute* a : fvAttributes) delete a;
    for (XMLInterface* c : fvChildren) delete c;
}

XMLElement* XMLElement::Create(const std::string& name) { return new XMLElement(name); }

XMLElement* XMLElement::Clone() const { return new XMLElement(*this); }

// Takes ownership of the child and returns the new number of children, not an index: the first
// call returns 1.
long XMLElement::AddElement(XMLElement* child) {
    fvChildren.push_back(child);
    return static_cast<long>(fvChildren.size());
}

long XMLElement::AddElement(XMLString* child) {
    fvChildren.push_back(child);
    return static_cast<long>(fvChildren.size());
}

// Takes ownership. Names are not compared with those already present, so keeping them unique
// within the element is up to the caller.
void XMLElement::AddAttribute(XMLAttribute* attribute) { fvAttributes.push_back(attribute); }

void XMLElement::AddAttribute(const std::string& name, const std::string& value) {
    fvAttributes.push_back(new XMLAttribute(name, value));
}

void XMLElement::AddAttribute(const std::string& name, double value) {
    // An infinite or NaN value silently adds no attribute.
    if (std::isfinite(value)) fvAttributes.push_back(new XMLAttribute(name, value));
}

void XMLElement::AddAttribute(const std::string& name, double value, bool fixed16) {
    if (std::isfinite(value)) fvAttributes.push_back(new XMLAttribute(name, value, fixed16));
}

int XMLElement::ToString(std::string& out, ExportFormat& format) const {
    StringSink sink{out};
    return WriteTo(sink, format);
}

int XMLElement::ToStream(std::ostream& out, ExportFormat& format, bool utf8) const {
    StreamSink sink{out, utf8};
    return WriteTo(sink, format);
}

// With the flag on and no indentation, an element a holding an empty element b gives line feed,
// <a>, line feed, <b/>, line feed, </a>. Holding only the text t it gives line feed, <a>t</a>.
template <class Sink>
int XMLElement::WriteTo(Sink& sink, ExportFormat& format) const {
    // Taken before the depth changes, so that start and end tag get the same indentation.
    const std::string indent = XMLUtil::GetTabs(format.fDepth);

    std::string piece;
    if (format.IsNewParagraph()) piece += XMLUtil::ROWSEP;
    if (format.HasIndentation()) piece += indent;
    piece += XMLUtil::BEGIN_ELEMENT;
    piece += fName;
    // Has to go out before the attributes and children, which write straight to the same target.
    sink.Put(piece);

    // Attributes stay on the element's line, each behind a blank (and, with indentation,
    // one tab more than the element).
    if (!fvAttributes.empty()) {
        ++format.fDepth;
        const std::string lead = format.HasIndentation()
                                     ? XMLUtil::SPACE + XMLUtil::GetTabs(format.fDepth)
                                     : std::string(XMLUtil::SPACE);
        for (const XMLAttribute* a : fvAttributes) {
            if (a == nullptr) continue;
            sink.Put(lead);
            sink.Node(*a, format);
        }
        --format.fDepth;
    }

    // Only an empty list gives the short form; a list of null pointers still gets a start and an
    // end tag.
    if (fvChildren.empty()) {
        sink.Put("/>");
    } else {
        sink.Put(XMLUtil::END_ELEMENT);
        ++format.fDepth;
        for (const XMLInterface* c : fvChildren) {
            if (c != nullptr) sink.Node(*c, format);
        }
        --format.fDepth;
        // A text child turned the new-paragraph flag off: then the end tag follows it directly.
        piece.clear();
        // Only the last child counts: if an element follows the text, it has turned the flag on
        // again and the end tag gets its own line.
        if (format.IsNewParagraph()) piece += XMLUtil::ROWSEP;
        if (format.HasIndentation()) piece += indent;
        piece += XMLUtil::BEGIN_ELEMENT;
        piece += XMLUtil::BEGIN_END_ELEMENT;
        piece += fName;
        piece += XMLUtil::END_ELEMENT;
        sink.Put(piece);
    }
    // Whatever the children left behind, the next sibling element starts on a new line.
    format.SetIsNewParagraph(true);
    return 0;
}

} // namespace AkXML_820
