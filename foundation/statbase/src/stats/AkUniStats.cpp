#include "statbase/stats/AkUniStats.h"

#include <cmath>

namespace AkXML_820 {

using AkCommon_820::AkMV;

AkUniStats::AkUniStats() : m_name("x"), m_categorical(true), m_cases(0.0) {}

AkUniStats::AkUniStats(const std::string& name, double cases,
                       const std::vector<double>& frequencies)
    : m_name(name), m_categorical(true), m_cases(cases), m_frequencies(frequencies) {}

AkUniStats::AkUniStats(const std::string& name, double cases, const SummStats& summary,
                       const std::vector<double>& cutPoints,
                       const std::vector<double>& frequencies)
    : m_name(name),
      m_categorical(false),
      m_cases(cases),
      m_frequencies(frequencies),
      m_cutPoints(cutPoints),
      m_summary(summary) {}

namespace {

bool CutPointsValid(const std::vector<double>& cuts, std::size_t nFrequencies) {
    if (nFrequencies == 0) return cuts.empty();
    if (cuts.size() != nFrequencies + 1) return false;
    const std::size_t last = cuts.size() - 1;
    bool anyPresent = false;
    bool havePrevious = false;
    double previous = 0.0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const double c = cuts[i];
        // A NaN margin could be written neither as a bound nor as an open end.
        if (std::isnan(c)) return false;
        if (AkMV::IsMissing(c)) {
            if (i != 0 && i != last) return false;
            continue;
        }
        if (havePrevious && !(c > previous)) return false;
        anyPresent = true;
        havePrevious = true;
        previous = c;
    }
    return anyPresent;
}

} // namespace

bool AkUniStats::IsValid() const {
    if (m_name.empty() || !(m_cases >= 0.0)) return false;
    for (double f : m_frequencies) {
        if (!(f >= 0.0)) return false;
    }
    if (m_categorical) return true;

    if (!CutPointsValid(m_cutPoints, m_frequencies.size())) return false;

    const bool minPresent = !AkMV::IsMissing(m_summary.fMin);
    const bool maxPresent = !AkMV::IsMissing(m_summary.fMax);
    const bool meanPresent = !AkMV::IsMissing(m_summary.fMean);
    const bool sdPresent = !AkMV::IsMissing(m_summary.fStdDev);
    if (m_cases < 2.0 && sdPresent) return false;
    if (m_cases == 0.0 && (minPresent || maxPresent || meanPresent)) return false;
    if (sdPresent && !(m_summary.fStdDev >= 0.0)) return false;
    if (minPresent && maxPresent && m_summary.fMin > m_summary.fMax) return false;
    return true;
}

} // namespace AkXML_820
