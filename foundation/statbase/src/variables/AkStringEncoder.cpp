#include "statbase/variables/AkStringEncoder.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

namespace AkXML_820 {

using AkCommon_820::AkMV;

AkStringEncoder::AkStringEncoder(const std::vector<std::string>& values) {
    for (const std::string& v : values) Encode(v);
}

AkStringEncoder::AkStringEncoder(int n) {
    if (n > 0) m_links.reserve(static_cast<std::size_t>(n));
}

AkStringEncoder::AkStringEncoder(const AkStringEncoder& other)
    : IAkEncoder(other),
      m_map(other.m_map),
      m_labels(other.m_labels),
      m_lastCode(other.m_lastCode),
      m_missing(other.m_missing),
      m_missingLabels(other.m_missingLabels) {
    CreateLinks();
}

AkStringEncoder& AkStringEncoder::operator=(const AkStringEncoder& other) {
    if (this != &other) {
        AkStringEncoder copy(other);
        m_map.swap(copy.m_map);  // map nodes move with the swap, so copy's links stay valid
        m_links.swap(copy.m_links);
        m_labels.swap(copy.m_labels);
        m_lastCode = copy.m_lastCode;
        m_missing.swap(copy.m_missing);
        m_missingLabels.swap(copy.m_missingLabels);
    }
    return *this;
}

void AkStringEncoder::CreateLinks() {
    m_links.clear();
    m_links.reserve(m_map.size());
    m_links.assign(static_cast<std::size_t>(m_lastCode + 1), nullptr);
    for (const auto& entry : m_map) {
        if (entry.second >= 0 && entry.second <= m_lastCode) {
            m_links[static_cast<std::size_t>(entry.second)] = &entry.first;
        }
    }
}

double AkStringEncoder::Encode(double /*value*/) { return -1.0; }

double AkStringEncoder::EncodeConst(double /*value*/) const { return -1.0; }

double AkStringEncoder::Encode(const std::string& value) {
    if (IsMissing(value)) return -1.0;
    auto it = m_map.find(value);
    if (it != m_map.end()) return it->second;
    const int code = m_lastCode + 1;
    m_links.reserve(m_links.size() + 1);  // nothing can fail after the map insertion
    it = m_map.emplace(value, code).first;
    m_links.push_back(&it->first);
    m_lastCode = code;
    return code;
}

double AkStringEncoder::EncodeConst(const std::string& value) const {
    if (IsMissing(value)) return -1.0;
    auto it = m_map.find(value);
    return it != m_map.end() ? it->second : -1.0;
}

bool AkStringEncoder::IsMissing(double /*value*/) const { return true; }

bool AkStringEncoder::IsMissing(const std::string& value) const {
    for (const std::string& m : m_missing) {
        if (m == value) return true;
    }
    return false;
}

std::string AkStringEncoder::Decode(int code) const {
    if (code < 0 || code > m_lastCode) return std::string();
    const std::string* text = m_links[static_cast<std::size_t>(code)];
    return text != nullptr ? *text : std::string();
}

double AkStringEncoder::DecodeNum(int /*code*/) const { return AkMV::kMissing; }

IAkEncoder* AkStringEncoder::Clone() const { return new AkStringEncoder(*this); }

void AkStringEncoder::SetValueLabels(const std::vector<std::string>& labels) {
    m_labels = labels;
}

void AkStringEncoder::SetValueLabel(int code, const std::string& label) {
    const std::size_t n = m_map.size();
    if (m_labels.size() < n) m_labels.resize(n);
    if (code >= 0 && static_cast<std::size_t>(code) < n) {
        m_labels[static_cast<std::size_t>(code)] = label;
    }
}

bool AkStringEncoder::AddDiscreteUserMissing(const std::string& value,
                                             const std::string& label) {
    m_missing.push_back(value);
    m_missingLabels.push_back(label);
    return true;
}

bool AkStringEncoder::AddDiscreteUserMissing(double /*value*/, const std::string& /*label*/) {
    return false;
}

bool AkStringEncoder::SetMissingInterval(double /*low*/, double /*high*/) { return false; }

const std::vector<double>* AkStringEncoder::GetDiscreteMissValues() const { return nullptr; }

const std::vector<std::string>* AkStringEncoder::GetDiscreteMissValuesStr() const {
    return &m_missing;
}

const std::vector<std::string>* AkStringEncoder::GetMissValueLabels() const {
    return &m_missingLabels;
}

bool AkStringEncoder::GetMissingInterval(double& /*low*/, double& /*high*/) const {
    return false;
}

int AkStringEncoder::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkStringEncoder", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(m_links.size()));
    for (const std::string* text : m_links) {
        obj.WriteSubElement(out, text != nullptr ? *text : std::string());
    }
    obj.WriteSubElement(out, static_cast<int>(m_labels.size()));
    for (const std::string& label : m_labels) obj.WriteSubElement(out, label);
    obj.WriteSubElement(out, static_cast<int>(m_missing.size()));
    for (const std::string& text : m_missing) obj.WriteSubElement(out, text);
    for (const std::string& label : m_missingLabels) obj.WriteSubElement(out, label);
    obj.EndObj(out);
    return 5 + static_cast<int>(m_links.size() + m_labels.size() + m_missing.size() +
                                m_missingLabels.size());
}

namespace {

// Reads count String lines; false at the first that does not read.
bool ReadTexts(std::ifstream& in, int count, std::vector<std::string>& texts, int& lines) {
    std::vector<std::string> read;
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (!ParseValue(in, text)) return false;
        read.push_back(std::move(text));
        ++lines;
    }
    texts.swap(read);
    return true;
}

} // namespace

int AkStringEncoder::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkStringEncoder!\n";
    if (!ParseStartObj(in, "AkStringEncoder")) ThrowReadFailure(failure);
    int lines = 1;
    m_lastCode = -1;
    m_map.clear();
    m_links.clear();
    // The document's missing texts replace these anyway; cleared first so that none of them
    // keeps a saved category from its code.
    m_missing.clear();
    m_missingLabels.clear();

    int n = 0;
    if (!ParseCount(in, n)) ThrowReadFailure(failure);
    ++lines;
    m_links.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        std::string text;
        if (!ParseValue(in, text)) ThrowReadFailure(failure);
        ++lines;
        // Every text must take the next code: a repeated text would shift the codes of the
        // texts behind it.
        if (Encode(text) != k) ThrowReadFailure(failure);
    }

    int k = 0;
    if (!ParseCount(in, k)) ThrowReadFailure(failure);
    ++lines;
    if (!ReadTexts(in, k, m_labels, lines)) ThrowReadFailure(failure);
    int m = 0;
    if (!ParseCount(in, m)) ThrowReadFailure(failure);
    ++lines;
    std::vector<std::string> missing;
    std::vector<std::string> missingLabels;
    if (!ReadTexts(in, m, missing, lines) || !ReadTexts(in, m, missingLabels, lines)) {
        ThrowReadFailure(failure);
    }
    m_missing.swap(missing);
    m_missingLabels.swap(missingLabels);
    if (!ParseEndObj(in)) ThrowReadFailure(failure);
    return lines + 1;
}

void AkStringEncoder::Display() const {
    using namespace AkDisplay_820;
    DisplayText(0L, "\tBNStringEncoder object:");
    DisplayI("Last code", m_lastCode);
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        DisplayI("\t\t", static_cast<int>(i));
        if (m_links[i] != nullptr) {
            DisplayText(0L, "\t\t" + *m_links[i]);
        } else {
            DisplayText(0L, "\t\tERROR");
        }
    }
    DisplaySV("Value Labels:", m_labels);
    if (!m_missing.empty()) {
        DisplayText(0L, "\t\tMissing Values and their Labels: ");
        DisplayText(1L, "");
        for (std::size_t i = 0; i < m_missing.size(); ++i) {
            DisplayS("", m_missing[i]);
            DisplayS("\t", i < m_missingLabels.size() ? m_missingLabels[i] : std::string());
        }
        DisplayText(1L, "");
    }
}

} // namespace AkXML_820
