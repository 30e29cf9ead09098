#ifndef HOSTSERVICES_HOSTINTERNALS_H
#define HOSTSERVICES_HOSTINTERNALS_H

// What the stand-in's opaque handles are inside the library.

#include "hostservices/HostXML.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// One node of a host document: an element with its attributes in order and its content
// (elements and texts) in order.
struct TbXML {
    struct Content {
        std::unique_ptr<TbXML> element;  // null for a text
        std::string text;
    };
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Content> content;
};

// A record source of the stand-in host: rows of texts and the current row.
struct TbIterator {
    std::vector<std::vector<std::string>> rows;
    long current = -1;
};

// The host as the helper sees it: its host-information text, when it has one.
struct TbHost {
    bool hasInformation = false;
    std::string information;
};

namespace TbCppHelperV1 {

// The root of a document; null once disposed.
struct DocumentStore {
    std::unique_ptr<TbXML> root;
};

} // namespace TbCppHelperV1

#endif
