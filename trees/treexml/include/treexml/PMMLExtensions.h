#ifndef TREEXML_PMMLEXTENSIONS_H
#define TREEXML_PMMLEXTENSIONS_H

#include <string>

namespace TreeOut {

// The declarations of the tree PMML document's X- elements and x- attributes as a DTD
// internal subset: a line break, "[", the declarations, "]" and ">", each line ending with a
// line break, so that written right after an unclosed document-type declaration it adds the
// subset and closes the declaration.
class PMMLExtensions {
public:
    PMMLExtensions() = default;
    ~PMMLExtensions() = default;

    std::string GetPMMLExtensions();

private:
    std::string fText;
};

} // namespace TreeOut

#endif
