#ifndef STATBASE_XMLELEMENT_H
#define STATBASE_XMLELEMENT_H

#include "statbase/xml/ExportFormat.h"

#include <ostream>
#include <string>
#include <vector>

// The in-memory XML element tree that every document of the system is built as, and the
// node classes it is made of. The tree is write-only: it is built, written any number of
// times (writing changes only the ExportFormat) and destroyed by deleting its root.
namespace AkXML_820 {

// Abstract base of every node.
class XMLInterface {
public:
    virtual ~XMLInterface() = default;
    // Appends the node's text to out (no character-set conversion); returns 0.
    virtual int ToString(std::string& out, ExportFormat& format) const = 0;
    // Writes the same text to the stream, converting it from the locale's code set to UTF-8
    // first when utf8 is set; returns 0.
    virtual int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const = 0;
    // A deep copy on the heap, owned by the caller.
    virtual XMLInterface* Clone() const = 0;
};

// An attribute: name="value". The value is stored unescaped and escaped when written.
class XMLAttribute : public XMLInterface {
public:
    XMLAttribute(const std::string& name, const std::string& value);
    // The value text is the number with 15 significant digits in the classic locale.
    XMLAttribute(const std::string& name, double value);
    // With fixed16 set the value text has fixed notation and 16 digits after the point;
    // otherwise as the previous constructor.
    XMLAttribute(const std::string& name, double value, bool fixed16);

    static XMLAttribute* Create(const std::string& name, const std::string& value);
    static XMLAttribute* Create(const std::string& name, double value);
    static XMLAttribute* Create(const std::string& name, double value, bool fixed16);

    int ToString(std::string& out, ExportFormat& format) const override;
    int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const override;
    XMLAttribute* Clone() const override;

protected:
    std::string fName;
    std::string fValue;
};

// A text node. Writing it turns the new-paragraph flag off, so that the text and the end tag
// of its element stay on one line.
class XMLString : public XMLInterface {
public:
    explicit XMLString(const std::string& text);
    static XMLString* Create(const std::string& text);

    int ToString(std::string& out, ExportFormat& format) const override;
    int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const override;
    XMLString* Clone() const override;

protected:
    std::string fText;
};

// The declaration line and a document-type declaration naming a system identifier, with an
// optional internal subset made of the lines given to AddExtension. The name, the system
// identifier and the extension lines are written as they are.
class XMLDocType : public XMLInterface {
public:
    XMLDocType(const std::string& name, const std::string& systemId, long kind);
    static XMLDocType* Create(const std::string& name, const std::string& systemId, long kind);

    // Appends a line feed and the line to the extension text.
    void AddExtension(const std::string& line);

    int ToString(std::string& out, ExportFormat& format) const override;
    int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const override;
    XMLDocType* Clone() const override;

protected:
    std::string fName;
    std::string fSystemId;
    std::string fExtension;
    long fKind;  // kept and copied; nothing reads it
};

// An element: a name, attributes in the order added (names may repeat) and children
// (elements and text nodes) in the order added. The element owns its attributes and
// children and deletes them with itself; null entries are skipped when written, copied and
// deleted. Element and attribute names are written unchanged.
class XMLElement : public XMLInterface {
public:
    explicit XMLElement(const std::string& name);
    ~XMLElement() override;
    XMLElement& operator=(const XMLElement&) = delete;

    static XMLElement* Create(const std::string& name);

    int ToString(std::string& out, ExportFormat& format) const override;
    int ToStream(std::ostream& out, ExportFormat& format, bool utf8) const override;
    XMLElement* Clone() const override;

    // Append a child that the element then owns; the new number of children.
    virtual long AddElement(XMLElement* child);
    virtual long AddElement(XMLString* child);

    // Appends an attribute that the element then owns.
    void AddAttribute(XMLAttribute* attribute);
    void AddAttribute(const std::string& name, const std::string& value);
    // Appends the number with 15 significant digits when it is finite (the system-missing
    // value included: callers test for missing values themselves); NaN and the infinities
    // add nothing.
    void AddAttribute(const std::string& name, double value);
    // As the previous form; with fixed16 set the number is written in fixed notation with 16
    // digits after the point.
    void AddAttribute(const std::string& name, double value, bool fixed16);

protected:
    // A deep copy: copies of every attribute and child. Derived classes' Clone uses it.
    XMLElement(const XMLElement& other);

    std::vector<XMLAttribute*> fvAttributes;
    std::string fName;
    std::vector<XMLInterface*> fvChildren;

private:
    template <class Sink>
    int WriteTo(Sink& sink, ExportFormat& format) const;
};

} // namespace AkXML_820

#endif
