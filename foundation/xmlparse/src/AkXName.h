#ifndef XMLPARSE_SRC_AKXNAME_H
#define XMLPARSE_SRC_AKXNAME_H

#include "xmlparse/AkXDOMUtil.h"

#include <cstring>
#include <vector>

namespace AkXML_820 {

// A UTF-8 tag or attribute name as a parser string for one DOM call. Short ASCII names (all the
// names of the system's vocabularies) are widened into a buffer on the stack; others are
// transcoded.
class AkXName {
public:
    explicit AkXName(const char* name) : m_ptr(m_buffer) {
        const size_t n = std::strlen(name);
        bool ascii = n < sizeof(m_buffer) / sizeof(m_buffer[0]);
        for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(name[i]) < 0x80;
        if (ascii) {
            for (size_t i = 0; i < n; ++i) m_buffer[i] = static_cast<XMLCh>(name[i]);
            m_buffer[n] = 0;
        } else {
            m_heap = ToUTF16(name);
            m_ptr = m_heap.data();
        }
    }
    AkXName(const AkXName&) = delete;
    AkXName& operator=(const AkXName&) = delete;

    const XMLCh* Get() const { return m_ptr; }

private:
    XMLCh m_buffer[64];
    std::vector<XMLCh> m_heap;
    const XMLCh* m_ptr;
};

} // namespace AkXML_820

#endif
