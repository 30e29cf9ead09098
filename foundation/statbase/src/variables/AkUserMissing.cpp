#include "statbase/variables/AkUserMissing.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/xml/SaveXML.h"

namespace AkXML_820 {

using AkCommon_820::AkMV;

bool AkUserMissing::AddDiscrete(double value, const std::string& label) {
    m_values.push_back(value);
    m_labels.push_back(label);
    return true;
}

bool AkUserMissing::SetInterval(double low, double high) {
    if (m_hasInterval || !(low < high)) return false;
    m_hasInterval = true;
    m_low = low;
    m_high = high;
    return true;
}

bool AkUserMissing::GetInterval(double& low, double& high) const {
    if (!m_hasInterval) return false;
    low = m_low;
    high = m_high;
    return true;
}

void AkUserMissing::Clear() {
    m_values.clear();
    m_labels.clear();
    m_hasInterval = false;
    m_low = AkMV::kMissing;
    m_high = AkMV::kMissing;
}

int AkUserMissing::Write(std::ostream& out, const XMLObj& obj) const {
    int lines = 0;
    obj.WriteSubElement(out, m_hasInterval);
    ++lines;
    if (m_hasInterval) {
        obj.WriteSubElement(out, m_low);
        obj.WriteSubElement(out, m_high);
        lines += 2;
    }
    const int m = static_cast<int>(m_values.size());
    obj.WriteSubElement(out, m);
    ++lines;
    for (double v : m_values) obj.WriteSubElement(out, v);
    for (const std::string& label : m_labels) obj.WriteSubElement(out, label);
    return lines + 2 * m;
}

bool AkUserMissing::Read(std::istream& in, int& lines) {
    Clear();
    bool flag = false;
    if (!ParseValue(in, flag)) return false;
    ++lines;
    if (flag) {
        double low = 0.0;
        double high = 0.0;
        if (!ParseValue(in, low) || !ParseValue(in, high)) return false;
        m_hasInterval = true;
        m_low = low;
        m_high = high;
        lines += 2;
    }
    int m = 0;
    if (!ParseCount(in, m)) return false;
    ++lines;
    // Values and labels are committed together, so that there is always one label per value.
    std::vector<double> values;
    std::vector<std::string> labels;
    values.reserve(static_cast<std::size_t>(m));
    labels.reserve(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
        double v = 0.0;
        if (!ParseValue(in, v)) return false;
        values.push_back(v);
        ++lines;
    }
    for (int k = 0; k < m; ++k) {
        std::string label;
        if (!ParseValue(in, label)) return false;
        labels.push_back(std::move(label));
        ++lines;
    }
    m_values.swap(values);
    m_labels.swap(labels);
    return true;
}

void AkUserMissing::Display() const {
    using namespace AkDisplay_820;
    DisplayDV("Discrete user missing values", m_values, false);
    if (!m_labels.empty()) DisplaySV("\t\tMissing Value Labels:", m_labels);
    if (m_hasInterval) {
        DisplayText(0L, "\t\tUser-missing interval for this encoder: ");
        DisplayText(1L, "");
        DisplayD("\t\t[ ", m_low);
        DisplayD(", ", m_high);
        DisplayText(0L, " ]");
        DisplayText(1L, "");
    }
}

} // namespace AkXML_820
