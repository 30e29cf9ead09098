#ifndef LSQCORE_AKREGCOMPONENTSHELL_H
#define LSQCORE_AKREGCOMPONENTSHELL_H

#include "lsqcore/IAkRegComponent.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// What the regression components share around their algorithm: a private copy of the settings,
// checked at construction; the algorithm, made only when the settings are valid; the output
// statistics, made on first request; and the component status, which starts as the settings
// check and keeps an error for the life of the component. It adds no virtual operation, so the
// slot order stays the one IAkRegComponent fixes. The members are defined in the library and
// instantiated there for each component.
template <class TSettings, class TAlgorithm, class TOutputStats>
class AkRegComponentShell : public IAkRegComponent {
public:
    AkRegComponentShell(const AkRegComponentShell&) = delete;
    AkRegComponentShell& operator=(const AkRegComponentShell&) = delete;
    // The output statistics read the algorithm: they go first.
    ~AkRegComponentShell() override;

    bool IsModelBuilt() const override;
    const AkRegSettings& GetCompSettings() const override { return fCompSettings; }
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    std::vector<AkCommon_820::AkStatus> GetWarnings() const override;

    // The algorithm, null when the settings were invalid.
    const TAlgorithm* GetAlgorithm() const { return fpAlgorithm.get(); }

protected:
    explicit AkRegComponentShell(const TSettings& settings);

    // The answer to a call that needs the fitted model: the component's error, else
    // notBuiltCode (an error) before the fit, else the component status.
    AkCommon_820::AkStatus ReadyStatus(long notBuiltCode) const;
    // GetOutputStats of the components: stats = null and the ReadyStatus answer when that is an
    // error (the component status is not touched); otherwise the output statistics, made from
    // the settings copy and the algorithm on the first call, the same object on every later call.
    AkCommon_820::AkStatus HandOutOutputStats(long notBuiltCode, IAkRegOutputStats*& stats);
    // The display of the settings, the algorithm and the output statistics between the
    // "<name> display start" and "<name> display end" lines.
    void DisplayShell(const char* name) const;

    TSettings fCompSettings;
    std::unique_ptr<TAlgorithm> fpAlgorithm;
    std::unique_ptr<TOutputStats> fpOutputStats;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ReVero_820

#endif
