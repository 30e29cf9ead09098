#include "statbase/core/AkTimeUtil.h"

#include "statbase/core/AkDisplay.h"

#include <ctime>

namespace ReVero_820 {

uint32_t AkTimeUtil::Now() {
    return static_cast<uint32_t>(std::clock());
}

AkTimeUtil::AkTimeUtil() : m_start(Now()), m_accumulated(0), m_calls(0) {}

AkTimeUtil::AkTimeUtil(const std::string& name) : m_name(name), m_start(Now()), m_accumulated(0), m_calls(0) {}

void AkTimeUtil::Reset() {
    m_start = Now();
    m_accumulated = 0;
    m_calls = 0;
}

void AkTimeUtil::Start() {
    m_start = Now();
}

int AkTimeUtil::Accumulate() {
    m_accumulated += Now() - m_start;
    ++m_calls;
    return static_cast<int>(m_accumulated);
}

int AkTimeUtil::Decrement(int n) {
    m_accumulated -= static_cast<uint32_t>(n);
    return static_cast<int>(m_accumulated);
}

void AkTimeUtil::GetTime(int& ticks, double& seconds, int& calls) const {
    ticks = static_cast<int>(m_accumulated);
    seconds = static_cast<double>(ticks) / static_cast<double>(CLOCKS_PER_SEC);
    calls = m_calls;
}

void AkTimeUtil::Display() const {
    using namespace AkDisplay_820;
    const int ticks = static_cast<int>(m_accumulated);
    const int milliseconds =
        static_cast<int>(static_cast<long long>(ticks) * 1000 / static_cast<long long>(CLOCKS_PER_SEC));
    DisplayText(1L, "AkTimeUtil display start " + m_name);
    DisplayI("Accumulated int milliseconds", milliseconds);
    DisplayI("Number of calls", m_calls);
    DisplayText(1L, "AkTimeUtil display end");
}

} // namespace ReVero_820
