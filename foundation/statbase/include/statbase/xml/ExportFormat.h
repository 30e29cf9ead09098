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
    bool IsNewParagraph() const { return fFormat && fNewParagraph; }
    // Tabs go before tags and attributes: formatting and indentation both on.
    bool HasIndentation() const { return fFormat && fIndentation; }

    void SetFormat(bool on) { fFormat = on; }
    void SetIndentation(bool on) { fIndentation = on; }
    void SetIsNewParagraph(bool on) { fNewParagraph = on; }
    // The depth of the element being written (0 at the root), for nodes that indent themselves.
    int GetDepth() const { return fDepth; }

private:
    friend class XMLElement;  // the element writer raises and lowers the depth

    bool fNewParagraph = true;
    bool fIndentation = false;
    bool fFormat = true;
    int fDepth = 0;
};

} // namespace AkXML_820

#endif
