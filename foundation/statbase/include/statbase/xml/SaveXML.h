#ifndef STATBASE_SAVEXML_H
#define STATBASE_SAVEXML_H

#include <istream>
#include <ostream>
#include <string>

// The savexml persistence format: line-oriented XML in which builders save a training state
// and restore it later. A file is
//
//   <?xml version="1.0" encoding="UTF-8" ?>            (XMLDocType of the root and
//   <!DOCTYPE AkXMLRoot SYSTEM "savexml.dtd">           "savexml.dtd", written first)
//   <AkXMLRoot copyright="...">                          StartRoot
//   <Obj name="AkVarList">                               XMLObj(name, 0).StartObj
//   \t<Int value="3"/>                                   WriteSubElement, one value per line
//   \t<Obj name="AkContVar">                             nested object at depth 1
//   \t\t<Double value="0.1"/>
//   \t</Obj>
//   </Obj>                                               EndObj
//   </AkXMLRoot>                                         EndRoot (no line feed behind it)
//
// Every line after the root start tag is begun by the line feed its writer puts in front of
// it. Readers do not parse XML: each reads the next line, checks its tokens and converts its
// value, so an object is read back field by field in exactly the order it was written.
//
// Number text is locale-free: integers as decimal digits, doubles as the shortest text that
// reads back as the same double ("0.1", "2", "1e-20", "nan", "inf", "-inf"), the
// system-missing value as "Missing". Lines may be of any length.
namespace AkXML_820 {

// The writer of one object: its name and depth, the number of tabs before the object's own
// start and end lines (its values get one tab more). A nested object is written by its own
// XMLObj of depth + 1. Every operation returns 0; stream errors stay in the stream's state.
class XMLObj {
public:
    XMLObj(std::string name, int depth);

    const std::string& GetName() const { return fName; }
    int GetNTabs() const { return fDepth; }

    // A line feed, depth tabs, <Obj name="..."> (the name is written as it is).
    int StartObj(std::ostream& out) const;

    // A line feed, depth + 1 tabs and one value element: <Int value="..."/> for int,
    // unsigned int and bool (1 or 0), <Long value="..."/> for long, <Double value="..."/>,
    // and <String value="..."/> holding the escaped text (XMLUtil::Escape, so the line holds
    // no double quote, line feed or carriage return of the text).
    int WriteSubElement(std::ostream& out, int value) const;
    int WriteSubElement(std::ostream& out, unsigned int value) const;
    int WriteSubElement(std::ostream& out, bool value) const;
    int WriteSubElement(std::ostream& out, long value) const;
    int WriteSubElement(std::ostream& out, double value) const;
    int WriteSubElement(std::ostream& out, const std::string& value) const;
    // A String element; without this overload a literal text would be written as a bool.
    int WriteSubElement(std::ostream& out, const char* value) const;

    // A line feed, depth tabs, </Obj>.
    int EndObj(std::ostream& out) const;

private:
    std::string fName;
    int fDepth;
};

// The root start tag <AkXMLRoot copyright="..."> with the escaped copyright, no line feeds.
// The caller writes the document type before it.
int StartRoot(std::ostream& out, std::string copyright);
int WriteHeader(std::ostream& out, std::string copyright);  // the same as StartRoot

// A line feed and the root end tag </AkXMLRoot>.
int EndRoot(std::ostream& out);
int EndHeader(std::ostream& out);  // the same as EndRoot

// Readers. Each consumes one line (ParseStartObj two when it skips an empty line,
// ParseStartXML up to three) whether or not it matches, and answers whether it did. On a
// mismatch, a read failure or a value that does not fit the target the target is left
// unchanged; nothing is reported and nothing thrown. A failed stream stays failed. The
// readers keep no state between calls: two threads may read two files at the same time.

// Three lines whose first tokens are "?xml", "!DOCTYPE" and "AkXMLRoot"; stops at the first
// line that does not match. The rest of each line (the copyright among it) is not looked at.
bool ParseStartXML(std::istream& in);

// An object start line for the given name (the text between the quotes of name="...",
// compared exactly). One empty line before it is skipped.
bool ParseStartObj(std::istream& in, const std::string& name);

// An Int line whose value is a whole decimal integer in the target's range (for bool: 0 or
// 1, where 1 gives true). Leading blanks, a sign on an unsigned value, a fraction or an
// exponent do not make an integer.
bool ParseValue(std::istream& in, int& value);
bool ParseValue(std::istream& in, unsigned int& value);
bool ParseValue(std::istream& in, bool& value);
// A Long line whose value is a whole decimal integer in the range of long.
bool ParseValue(std::istream& in, long& value);
// A Double line whose value is "Missing" (the system-missing value), a finite number in
// decimal or exponent form that does not overflow, nan or inf (with an optional minus sign).
bool ParseValue(std::istream& in, double& value);
// A String line; the text between the quotes with the writer's character references turned
// back into their characters.
bool ParseValue(std::istream& in, std::string& value);

// A line whose first token is "/Obj".
bool ParseEndObj(std::istream& in);

// An Int line holding a count of items that follow, one item per line: a count below zero,
// or more items than the rest of the stream can hold (no item line is shorter than 17 bytes),
// is refused like a value that does not fit. Readers check every count from a document with
// it before it sizes anything. When the stream cannot tell its size, at most 2^20 are
// accepted.
bool ParseCount(std::istream& in, int& count);

// Writes the message unchanged to the standard error stream and throws a newly created
// IOException by pointer. The savexml readers of the classes call it with their own
// "Failure reading <class>!\n" text.
[[noreturn]] void ThrowReadFailure(const char* message);

} // namespace AkXML_820

#endif
