#ifndef STATBASE_EXPORTFORMAT_H
#define STATBASE_EXPORTFORMAT_H

namespace AkXML_820 {

class XMLElement;

// The writing options of one write of an element tree. It also carries the current depth and
// the new-paragraph flag from one node to the next, so one instance serves exactly one write.
class ExportFormat {
public:
    ExportFormat() = default;

    // A line feed goes before the next start or end tag: formatting and new paragraph both on.
    bool IsNewParagraph() const { return m_format && m_newParagraph; }
    // Tabs go before tags and attributes: formatting and indentation both on.
    bool HasIndentation() const { return m_format && m_indentation; }

    void SetFormat(bool on) { m_format = on; }
    void SetIndentation(bool on) { m_indentation = on; }
    void SetIsNewParagraph(bool on) { m_newParagraph = on; }

private:
    friend class XMLElement;  // the element writer raises and lowers the depth

    bool m_newParagraph = true;
    bool m_indentation = false;
    bool m_format = true;
    int m_depth = 0;
};

} // namespace AkXML_820

#endif
