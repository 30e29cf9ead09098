#ifndef SCOREHUB_SCORINGSETTINGS_H
#define SCOREHUB_SCORINGSETTINGS_H

#include "scorehub/vocab/AkScoringConst.h"

#include <string>

namespace AkScoring_820 {

/// A plain holder of the missing-value policy and the encoding, exported for the host; nothing
/// in the scoring road reads it.
class ScoringSettings {
public:
    /// Policy 0, empty encoding.
    ScoringSettings() = default;

    AkScoringConst::MissingValuePolicy GetMVPolicy() const { return fMVPolicy; }
    void SetMVPolicy(AkScoringConst::MissingValuePolicy policy) { fMVPolicy = policy; }
    /// A copy of the encoding name.
    std::string GetEncoding() const { return fEncoding; }
    void SetEncoding(const std::string& encoding) { fEncoding = encoding; }

private:
    AkScoringConst::MissingValuePolicy fMVPolicy = AkScoringConst::kMissingValuePolicyDefault;
    std::string fEncoding;
};

} // namespace AkScoring_820

#endif
