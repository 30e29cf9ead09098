#ifndef XMLPARSE_AKXNAME_H
#define XMLPARSE_AKXNAME_H

#include "xmlparse/AkXDOMUtil.h"

#include <cstring>
#include <vector>

namespace AkXML_820 {

// A UTF-8 tag or attribute name as a parser string for one DOM call. Short ASCII names (all the
// names of the system's vocabularies) are widened into a buffer on the stack; others are
// transcoded.
class AkXName {
public:
    explicit AkXName(const char* name) : fpName(fBuffer) {
        const size_t n = std::strlen(name);
        bool ascii = n < sizeof(fBuffer) / sizeof(fBuffer[0]);
        for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(name[i]) < 0x80;
        if (ascii) {
            for (size_t i = 0; i < n; ++i) fBuffer[i] = static_cast<XMLCh>(name[i]);
            fBuffer[n] = 0;
        } else {
            fvHeap = ToUTF16(name);
            fpName = fvHeap.data();
        }
    }
    AkXName(const AkXName&) = delete;
    AkXName& operator=(const AkXName&) = delete;

    const XMLCh* Get() const { return fpName; }

private:
    XMLCh fBuffer[64];
    std::vector<XMLCh> fvHeap;
    const XMLCh* fpName;
};

} // namespace AkXML_820

#endif
