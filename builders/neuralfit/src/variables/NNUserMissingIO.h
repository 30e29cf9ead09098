#ifndef NEURALFIT_SRC_NNUSERMISSINGIO_H
#define NEURALFIT_SRC_NNUSERMISSINGIO_H

// What the numeric and the string user-missing definitions share: their discrete values with
// labels as PMML Value elements, as savexml leaves and in a dump.

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkNeural_820 {
namespace NNUserMissingIO {

/// One Value element per discrete value: the value, the label as displayValue when it is not
/// empty, property "missing"; appended to elements.
template <typename T>
void AppendValueElements(const std::vector<T>& values, const std::vector<std::string>& labels,
                         std::vector<AkXML_820::XMLElement*>& elements) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        AkXML_820::XMLElement* e = AkXML_820::XMLElement::Create(AkPMMLTags::XML_ELE_VALUE);
        e->AddAttribute(AkPMMLTags::XML_ATT_VALUE, values[i]);
        if (!labels[i].empty()) e->AddAttribute(AkPMMLTags::XML_ATT_DISPLAYVALUE, labels[i]);
        e->AddAttribute(AkPMMLTags::XML_ATT_PROPERTY, AkPMMLTags::XML_VAL_MISSING);
        elements.push_back(e);
    }
}

// One stored discrete value: a double or a text; bytes written, or whether it was read.
inline int WriteValue(std::ostream& out, double value) { return NNBinaryIO::WriteDouble(out, value); }
inline int WriteValue(std::ostream& out, const std::string& value) { return NNBinaryIO::WriteText(out, value); }
inline bool ReadValue(std::istream& in, double& value, int& bytes) {
    value = NNBinaryIO::ReadDouble(in);
    bytes += NNBinaryIO::kDoubleBytes;
    return true;
}
inline bool ReadValue(std::istream& in, std::string& value, int& bytes) {
    if (!NNBinaryIO::ReadText(in, value)) return false;
    bytes += NNBinaryIO::kIntBytes + static_cast<int>(value.size());
    return true;
}

/// int32 count, then each value and its label; bytes written.
template <typename T>
int WritePairs(std::ostream& out, const std::vector<T>& values, const std::vector<std::string>& labels) {
    int bytes = NNBinaryIO::WriteInt(out, static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        bytes += WriteValue(out, values[i]);
        bytes += NNBinaryIO::WriteText(out, labels[i]);
    }
    return bytes;
}

/// Reads them back into values and labels (replaced), adding the bytes read: false when the
/// count is below 0 or more entries of minEntryBytes than the rest of the stream holds, or a
/// text length is impossible. Stops reading entries once the stream reports a failure.
template <typename T>
bool ReadPairs(std::istream& in, std::vector<T>& values, std::vector<std::string>& labels, int minEntryBytes,
               int& bytes) {
    int n = 0;
    if (!NNBinaryIO::ReadCount(in, n, minEntryBytes)) return false;
    bytes += NNBinaryIO::kIntBytes;
    values.clear();
    labels.clear();
    for (int i = 0; i < n && in.good(); ++i) {
        T value{};
        std::string label;
        if (!ReadValue(in, value, bytes) || !NNBinaryIO::ReadText(in, label)) return false;
        bytes += NNBinaryIO::kIntBytes + static_cast<int>(label.size());
        values.push_back(value);
        labels.push_back(label);
    }
    return true;
}

/// Int count, then each value and its label.
template <typename T>
void WritePairsXML(std::ostream& out, const AkXML_820::XMLObj& obj, const std::vector<T>& values,
                   const std::vector<std::string>& labels) {
    obj.WriteSubElement(out, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        obj.WriteSubElement(out, values[i]);
        obj.WriteSubElement(out, labels[i]);
    }
}

/// Reads them back into values and labels (replaced); false at the first line that does not
/// fit, the count checked against the rest of the document before anything is stored.
template <typename T>
bool ReadPairsXML(std::istream& in, std::vector<T>& values, std::vector<std::string>& labels) {
    int n = 0;
    if (!AkXML_820::ParseCount(in, n)) return false;
    values.clear();
    labels.clear();
    for (int i = 0; i < n; ++i) {
        T value{};
        std::string label;
        if (!AkXML_820::ParseValue(in, value) || !AkXML_820::ParseValue(in, label)) return false;
        values.push_back(value);
        labels.push_back(label);
    }
    return true;
}

/// "Discrete missing values:" and one line per value, when there are values.
template <typename T>
void DisplayValues(std::ostream& out, const std::vector<T>& values, const std::vector<std::string>& labels) {
    if (values.empty()) return;
    out << "Discrete missing values:" << '\n';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << "\t" << i << "\t" << values[i] << ", label = " << labels[i] << '\n';
    }
}

} // namespace NNUserMissingIO
} // namespace AkNeural_820

#endif
