#ifndef PMMLCORE_SCOREVERSIONINFO_H
#define PMMLCORE_SCOREVERSIONINFO_H

#include <string>

namespace AkVelmoraScore_820 {

/// A model's version text, as its translator takes it from the document. An interface without
/// data; the virtual slot order is part of the interface.
class ScoreVersionInfo {
public:
    virtual ~ScoreVersionInfo() = default;
    /// Replaces the text.
    virtual void SetVersionInfo(const std::string& text) = 0;
    /// A copy owned by the caller.
    virtual ScoreVersionInfo* Clone() const = 0;
    /// True when the other's text equals this one byte for byte.
    virtual bool operator==(const ScoreVersionInfo& other) const = 0;
    /// The text, read-only.
    virtual const std::string& GetVersionInfo() const = 0;

protected:
    ScoreVersionInfo() = default;
    ScoreVersionInfo(const ScoreVersionInfo&) = default;
    ScoreVersionInfo& operator=(const ScoreVersionInfo&) = default;
};

} // namespace AkVelmoraScore_820

#endif
