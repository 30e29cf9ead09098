#ifndef XMLPARSE_AKXUNREADITEMS_H
#define XMLPARSE_AKXUNREADITEMS_H

// The checks that leave nothing of a build-settings document unread unsaid: an element where a
// reader reads elements that it does not read there, an attribute it does not read, an element
// without the attribute it is read by. A misspelt Value, ListValue or attribute would otherwise
// leave the document read as another one (a shorter list, a parameter without its value, a
// category without its records). Each problem is appended to `problems` as a sentence that
// names it and where it stood; nothing stops at the first one. Extension elements, which the
// document format allows anywhere, and namespace declarations are passed over. A null element
// has nothing to note.

#include <xercesc/dom/DOMElement.hpp>

#include <initializer_list>
#include <string>
#include <vector>

namespace AkXML_820 {

// Each child element of `parent` whose tag is none of `tags`: "<where>: a <tag> element is not
// read there".
void NoteUnreadChildren(const XERCES_CPP_NAMESPACE::DOMElement* parent, std::initializer_list<const char*> tags,
                        const std::string& where, std::vector<std::string>& problems);

// Each attribute of `element` that is none of `names`: "<where>: an attribute <name> is not read
// there".
void NoteUnreadAttributes(const XERCES_CPP_NAMESPACE::DOMElement* element, std::initializer_list<const char*> names,
                          const std::string& where, std::vector<std::string>& problems);

// A Parameter element: its attributes (name, value, type), its children (ListValue), their
// attributes (none) and children (Value), and the attributes of those (value), each problem
// under "parameter <name>".
void NoteUnreadParameterItems(const XERCES_CPP_NAMESPACE::DOMElement* parameter, const std::string& name,
                              std::vector<std::string>& problems);

// The dictionaries a variable list is made of, under the document's root: the DataDictionary
// holds DataField and Taxonomy elements, a DataField Value and Interval elements, a Value of a
// DataField the attributes value, displayValue and property and never lacks its value (its
// records would be dropped), a category of a numeric field reads as a number (the dictionary's
// own status says only that some value did not read); the TransformationDictionary holds
// DerivedField and DefineFunction elements.
void NoteUnreadDictionaryItems(const XERCES_CPP_NAMESPACE::DOMElement* root, std::vector<std::string>& problems);

} // namespace AkXML_820

#endif
