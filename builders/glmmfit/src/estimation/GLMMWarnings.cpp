/*
 * Collects statuses in fvWarnings without duplicates, keeping first-seen order; each addition
 * scans the list for an equal status, so its cost grows with length.
 */
#include "glmmfit/estimation/GLMMWarnings.h"

#include <algorithm>

namespace AkGLMM_800 {

GLMMWarnings::~GLMMWarnings() = default;

void GLMMWarnings::AddWarning(const AkCommon_820::AkStatus& status) {
    if (std::find(fvWarnings.begin(), fvWarnings.end(), status) == fvWarnings.end()) fvWarnings.push_back(status);
}

void GLMMWarnings::AddWarnings(const std::vector<AkCommon_820::AkStatus>& statuses) {
    for (const AkCommon_820::AkStatus& s : statuses) AddWarning(s);
}

} // namespace AkGLMM_800
