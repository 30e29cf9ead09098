#include "statbase/core/AkWarnings.h"

#include <algorithm>
#include <utility>

namespace AkCommon_820 {

AkWarnings::~AkWarnings() = default;

void AkWarnings::AddUnique(std::vector<AkStatus>& list, const AkStatus& status) {
    if (std::find(list.begin(), list.end(), status) == list.end())
        list.push_back(status);
}

void AkWarnings::AddWarning(const AkStatus& status, Destination destination) {
    if (!status.IsWarning())
        return;
    switch (static_cast<int>(destination)) {
    case FIRST_LIST:
        AddUnique(m_first, status);
        break;
    case SECOND_LIST:
        AddUnique(m_second, status);
        break;
    default:
        AddUnique(m_first, status);
        AddUnique(m_second, status);
        break;
    }
}

void AkWarnings::AddWarnings(const std::vector<AkStatus>& statuses) {
    for (const AkStatus& s : statuses)
        AddWarning(s, FIRST_LIST);
}

void AkWarnings::AddWarnings(AkWarnings other) {
    for (const AkStatus& s : other.m_first)
        AddUnique(m_first, s);
    for (const AkStatus& s : other.m_second)
        AddUnique(m_second, s);
    // A code that already has parameters here keeps them; the other's are dropped.
    for (const auto& entry : other.m_paramIndex) {
        if (m_paramIndex.count(entry.first) != 0)
            continue;
        m_params.push_back(std::move(other.m_params[static_cast<size_t>(entry.second)]));
        m_paramIndex[entry.first] = static_cast<int>(m_params.size() - 1);
    }
}

std::vector<AkWarnings::AkParameterValue>& AkWarnings::ParameterList(long code) {
    auto it = m_paramIndex.find(code);
    if (it != m_paramIndex.end())
        return m_params[static_cast<size_t>(it->second)];
    m_params.emplace_back();
    m_paramIndex[code] = static_cast<int>(m_params.size() - 1);
    return m_params.back();
}

bool AkWarnings::AddParameter(const AkStatus& status, int v) {
    AkParameterValue p;
    p.SetValue(v);
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::AddParameter(const AkStatus& status, double v) {
    AkParameterValue p;
    p.SetValue(v);
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::AddParameter(const AkStatus& status, std::string v) {
    AkParameterValue p;
    p.SetValue(std::move(v));
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::HasParameter(const AkStatus& status) const {
    auto it = m_paramIndex.find(status.GetErrorCode());
    return it != m_paramIndex.end() && !m_params[static_cast<size_t>(it->second)].empty();
}

const std::vector<AkWarnings::AkParameterValue>& AkWarnings::GetParameters(const AkStatus& status) {
    auto it = m_paramIndex.find(status.GetErrorCode());
    if (it == m_paramIndex.end())
        m_result.clear();
    else
        m_result = m_params[static_cast<size_t>(it->second)];
    return m_result;
}

} // namespace AkCommon_820
