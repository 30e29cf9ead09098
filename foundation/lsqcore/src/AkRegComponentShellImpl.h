/*
 * Wraps an algorithm with its settings, status and output statistics, so that components share one
 * life cycle. The constructor validates the settings and creates the algorithm only when they
 * pass; HandOutOutputStats goes through ReadyStatus and builds the statistics on first demand. The
 * shell owns both objects, and the statistics are built on the algorithm, so the algorithm has to
 * outlive them.
 */
#ifndef LSQCORE_AKREGCOMPONENTSHELLIMPL_H
#define LSQCORE_AKREGCOMPONENTSHELLIMPL_H

// The member definitions of AkRegComponentShell; a component's source file includes this with
// its algorithm and output statistics complete and instantiates the shell explicitly.

#include "lsqcore/AkRegComponentShell.h"
#include "statbase/core/AkDisplay.h"

#include <string>

namespace ReVero_820 {

template <class TSettings, class TAlgorithm, class TOutputStats>
AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::AkRegComponentShell(const TSettings& settings)
    : fCompSettings(settings), fStatus(fCompSettings.IsValidSettings(false)) {
    // With invalid settings fpAlgorithm stays null and the error stays in fStatus, which is why
    // the other methods test one or both before using the algorithm.
    if (!fStatus.IsError())
        fpAlgorithm = std::make_unique<TAlgorithm>(fCompSettings);
}

template <class TSettings, class TAlgorithm, class TOutputStats>
AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::~AkRegComponentShell() {
    // The statistics go first because they were constructed from *fpAlgorithm.
    fpOutputStats.reset();
    fpAlgorithm.reset();
}

template <class TSettings, class TAlgorithm, class TOutputStats>
bool AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::IsModelBuilt() const {
    return !fStatus.IsError() && fpAlgorithm && fpAlgorithm->IsModelBuilt();
}

template <class TSettings, class TAlgorithm, class TOutputStats>
std::vector<AkCommon_820::AkStatus> AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::GetWarnings() const {
    return fpAlgorithm ? fpAlgorithm->GetWarnings() : std::vector<AkCommon_820::AkStatus>();
}

// A settings error takes precedence over notBuiltCode, so the caller learns the earlier cause.
template <class TSettings, class TAlgorithm, class TOutputStats>
AkCommon_820::AkStatus AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::ReadyStatus(long notBuiltCode) const {
    if (fStatus.IsError())
        return fStatus;
    // Without an error there is an algorithm; the test keeps a call from ever passing without one.
    if (!fpAlgorithm || !fpAlgorithm->IsModelBuilt())
        return AkCommon_820::AkStatus(notBuiltCode, false);
    return fStatus;
}

template <class TSettings, class TAlgorithm, class TOutputStats>
AkCommon_820::AkStatus AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::HandOutOutputStats(
    long notBuiltCode, IAkRegOutputStats*& stats) {
    // Cleared first, so that a caller who gets an error never holds a stale pointer.
    stats = nullptr;
    const AkCommon_820::AkStatus ready = ReadyStatus(notBuiltCode);
    if (ready.IsError())
        return ready;
    // Built once and then reused: later calls hand out the same object, which the shell keeps
    // owning, so callers must not delete it.
    if (!fpOutputStats)
        fpOutputStats = std::make_unique<TOutputStats>(fCompSettings, *fpAlgorithm);
    stats = fpOutputStats.get();
    return ready;
}

template <class TSettings, class TAlgorithm, class TOutputStats>
void AkRegComponentShell<TSettings, TAlgorithm, TOutputStats>::DisplayShell(const char* name) const {
    using namespace AkDisplay_820;
    const std::string component(name);
    DisplayText(1L, component + " display start");
    DisplayText(1L, "fCompSettings");
    fCompSettings.Display();
    if (fpAlgorithm) {
        DisplayText(1L, "fpAlgorithm");
        fpAlgorithm->Display();
    }
    if (fpOutputStats) {
        DisplayText(1L, "fpOutputStats");
        fpOutputStats->Display();
    }
    DisplayText(1L, component + " display end");
}

} // namespace ReVero_820

#endif
