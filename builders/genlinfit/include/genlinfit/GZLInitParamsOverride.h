#ifndef GENLINFIT_GZLINITPARAMSOVERRIDE_H
#define GENLINFIT_GZLINITPARAMSOVERRIDE_H

#include "genlinfit/GZLSettings.h"

#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// Gives the settings other initial parameter values for the lifetime of the object and puts the
// caller's values back when it goes out of scope, on every path (errors and exceptions
// included). A refit of a reduced model on the algorithm's own design matrix reads its initial
// values from the settings, which the algorithm holds const; this is the one way to change them
// for such a refit. Without Replace nothing is changed.
class GZLInitParamsOverride {
public:
    explicit GZLInitParamsOverride(const GZLSettings& settings) : fSettings(settings), fbReplaced(false) {}
    GZLInitParamsOverride(const GZLInitParamsOverride&) = delete;
    GZLInitParamsOverride& operator=(const GZLInitParamsOverride&) = delete;
    ~GZLInitParamsOverride() { Restore(); }

    /// The settings' initial values become `values` until Restore or destruction; a second
    /// Replace keeps the values saved by the first.
    void Replace(std::vector<double> values) {
        if (!fbReplaced) {
            fvSaved = std::move(fSettings.fvInitParams);
            fbReplaced = true;
        }
        fSettings.fvInitParams = std::move(values);
    }
    /// Puts the saved values back (nothing when none were replaced).
    void Restore() {
        if (!fbReplaced)
            return;
        fSettings.fvInitParams = std::move(fvSaved);
        fvSaved.clear();
        fbReplaced = false;
    }
    bool IsReplaced() const { return fbReplaced; }

private:
    const GZLSettings& fSettings;
    std::vector<double> fvSaved;
    bool fbReplaced;
};

} // namespace GZLM_NAMESPACE_800

#endif
