#include "statbase/variables/AkCatNumEncoder.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/AkXMLFormat.h"
#include "statbase/xml/SaveXML.h"

namespace AkXML_820 {

using AkCommon_820::AkMV;

AkCatNumEncoder::AkCatNumEncoder(const std::vector<double>& values) {
    for (double v : values) Encode(v);
}

AkCatNumEncoder::AkCatNumEncoder(int n) {
    if (n > 0) m_values.reserve(static_cast<std::size_t>(n));
}

double AkCatNumEncoder::Encode(double value) {
    if (IsMissing(value)) return -1.0;
    auto it = m_map.find(value);
    if (it != m_map.end()) return it->second;
    const int code = m_lastCode + 1;
    m_map.emplace(value, code);
    m_values.push_back(value);
    m_lastCode = code;
    return code;
}

double AkCatNumEncoder::EncodeConst(double value) const {
    if (IsMissing(value)) return -1.0;
    auto it = m_map.find(value);
    return it != m_map.end() ? it->second : -1.0;
}

double AkCatNumEncoder::Encode(const std::string& /*value*/) { return -1.0; }

double AkCatNumEncoder::EncodeConst(const std::string& /*value*/) const { return -1.0; }

bool AkCatNumEncoder::IsMissing(double value) const {
    return AkMV::IsMissing(value) || m_missing.IsUserMissing(value);
}

bool AkCatNumEncoder::IsMissing(const std::string& /*value*/) const { return true; }

std::string AkCatNumEncoder::Decode(int code) const {
    if (code < 0 || code >= GetNumberOfCategories()) return std::string();
    return ReplaceSep(m_values[static_cast<std::size_t>(code)], "%.15g");
}

double AkCatNumEncoder::DecodeNum(int code) const {
    if (code < 0 || code >= GetNumberOfCategories()) return AkMV::kMissing;
    return m_values[static_cast<std::size_t>(code)];
}

IAkEncoder* AkCatNumEncoder::Clone() const { return new AkCatNumEncoder(*this); }

void AkCatNumEncoder::SetValueLabels(const std::vector<std::string>& labels) {
    m_labels = labels;
}

void AkCatNumEncoder::SetValueLabel(int code, const std::string& label) {
    const std::size_t n = m_map.size();
    if (m_labels.size() < n) m_labels.resize(n);
    if (code >= 0 && static_cast<std::size_t>(code) < n) {
        m_labels[static_cast<std::size_t>(code)] = label;
    }
}

bool AkCatNumEncoder::AddDiscreteUserMissing(const std::string& /*value*/,
                                             const std::string& /*label*/) {
    return false;
}

bool AkCatNumEncoder::AddDiscreteUserMissing(double value, const std::string& label) {
    return m_missing.AddDiscrete(value, label);
}

bool AkCatNumEncoder::SetMissingInterval(double low, double high) {
    return m_missing.SetInterval(low, high);
}

const std::vector<double>* AkCatNumEncoder::GetDiscreteMissValues() const {
    return &m_missing.Values();
}

const std::vector<std::string>* AkCatNumEncoder::GetDiscreteMissValuesStr() const {
    return nullptr;
}

const std::vector<std::string>* AkCatNumEncoder::GetMissValueLabels() const {
    return &m_missing.Labels();
}

bool AkCatNumEncoder::GetMissingInterval(double& low, double& high) const {
    return m_missing.GetInterval(low, high);
}

int AkCatNumEncoder::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkCatNumEncoder", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(m_values.size()));
    for (double v : m_values) obj.WriteSubElement(out, v);
    obj.WriteSubElement(out, static_cast<int>(m_labels.size()));
    for (const std::string& label : m_labels) obj.WriteSubElement(out, label);
    int lines = 3 + static_cast<int>(m_values.size() + m_labels.size());
    lines += m_missing.Write(out, obj);
    obj.EndObj(out);
    return lines + 1;
}

int AkCatNumEncoder::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkCatNumEncoder!\n";
    if (!ParseStartObj(in, "AkCatNumEncoder")) ThrowReadFailure(failure);
    int lines = 1;
    m_lastCode = -1;
    m_values.clear();
    m_map.clear();
    m_missing.Clear();

    int n = 0;
    if (!ParseCount(in, n)) ThrowReadFailure(failure);
    ++lines;
    m_values.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        double v = 0.0;
        if (!ParseValue(in, v)) ThrowReadFailure(failure);
        ++lines;
        // Every value must take the next code: a repeated or system-missing value would
        // shift the codes of the values behind it.
        if (Encode(v) != k) ThrowReadFailure(failure);
    }

    int k = 0;
    if (!ParseCount(in, k)) ThrowReadFailure(failure);
    ++lines;
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        std::string label;
        if (!ParseValue(in, label)) ThrowReadFailure(failure);
        labels.push_back(std::move(label));
        ++lines;
    }
    m_labels.swap(labels);

    if (!m_missing.Read(in, lines)) ThrowReadFailure(failure);
    if (!ParseEndObj(in)) ThrowReadFailure(failure);
    return lines + 1;
}

void AkCatNumEncoder::Display() const {
    using namespace AkDisplay_820;
    DisplayText(0L, "\tBNCatNumEncoder: ");
    DisplayI("Last code = ", m_lastCode);
    DisplayText(1L, "\t\tNumeric values of categories: ");
    DisplayDV("Numeric values of categories", m_values, false);
    DisplayText(1L, "");
    if (!m_labels.empty()) DisplaySV("Value Labels:", m_labels);
    m_missing.Display();
    DisplayText(1L, "");
}

} // namespace AkXML_820
