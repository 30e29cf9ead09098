/*
 * Fills, stores and prints the text lists of the category encoders. A stored list is a count
 * followed by its texts, with no name of its own, so a caller with several lists has to read them
 * in the order in which it wrote them.
 */
#include "NNEncoderIO.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {
namespace NNEncoderIO {

using namespace NNBinaryIO;

// With 3 categories and no labels yet, code 1 and "b" give "", "b", "". Code 5 would still extend
// the list to 3 texts but store nothing.
void SetValueLabel(std::vector<std::string>& labels, int count, int code, const std::string& label) {
    if (static_cast<int>(labels.size()) < count) labels.resize(static_cast<std::size_t>(count));
    if (code >= 0 && code < count) labels[static_cast<std::size_t>(code)] = label;
}

int WriteTexts(std::fstream& out, const std::vector<std::string>& texts) {
    int bytes = WriteInt(out, static_cast<std::int32_t>(texts.size()));
    for (const std::string& t : texts) bytes += WriteText(out, t);
    return bytes;
}

bool ReadTexts(std::fstream& in, std::vector<std::string>& texts, int& bytes) {
    int n = 0;
    // An impossible count has to fail here, before it sizes the list.
    if (!ReadCount(in, n, kMinTextBytes)) return false;
    bytes += kIntBytes;
    texts.assign(static_cast<std::size_t>(n), std::string());
    for (std::string& t : texts) {
        if (!ReadText(in, t)) return false;
        bytes += kIntBytes + static_cast<int>(t.size());
    }
    return true;
}

void WriteTextsXML(std::ostream& out, const std::string& objectName, int depth,
                   const std::vector<std::string>& texts) {
    // No start or end tag is written here: the leaves land in the object the caller has open.
    const AkXML_820::XMLObj obj(objectName, depth);
    obj.WriteSubElement(out, static_cast<int>(texts.size()));
    for (const std::string& t : texts) obj.WriteSubElement(out, t);
}

bool ReadTextsXML(std::ifstream& in, std::vector<std::string>& texts) {
    int n = 0;
    if (!AkXML_820::ParseCount(in, n)) return false;
    texts.assign(static_cast<std::size_t>(n), std::string());
    for (std::string& t : texts) {
        if (!AkXML_820::ParseValue(in, t)) return false;
    }
    return true;
}

void DisplayLabels(std::ostream& out, const std::vector<std::string>& labels) {
    if (labels.empty()) return;
    out << "Value labels:";
    for (const std::string& l : labels) out << '\n' << l;
    out << '\n';
}

} // namespace NNEncoderIO
} // namespace AkNeural_820
