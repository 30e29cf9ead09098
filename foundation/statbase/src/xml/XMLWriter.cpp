#include "statbase/xml/XMLWriter.h"

#include "statbase/xml/AkXMLFormat.h"

namespace AkXML_820 {

// WriteTree and WriteTreeUTF8 are defined with the element tree, in XMLElementWriteTree.cpp.

int Write(std::ostream& out, const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

int WriteUTF(std::ostream& out, const std::string& text) {
    return Write(out, MbToUTF8(text));
}

} // namespace AkXML_820
