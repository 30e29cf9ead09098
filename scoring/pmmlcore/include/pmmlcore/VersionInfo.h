/*
 * Keeps one version text behind the ScoreVersionInfo interface, so callers can set, compare and
 * clone it without knowing the concrete class.
 */
#ifndef PMMLCORE_VERSIONINFO_H
#define PMMLCORE_VERSIONINFO_H

#include "pmmlcore/ScoreVersionInfo.h"

namespace AkVelmoraScore_820 {

/// The version holder: one text, "2.1" unless given.
class VersionInfo : public ScoreVersionInfo {
public:
    static constexpr const char* kDefaultVersion = "2.1";

    VersionInfo() : fVersion(kDefaultVersion) {}
    explicit VersionInfo(const std::string& text) : fVersion(text) {}
    VersionInfo(const VersionInfo& other) = default;
    VersionInfo& operator=(const VersionInfo& other) = default;
    ~VersionInfo() override = default;

    void SetVersionInfo(const std::string& text) override { fVersion = text; }
    ScoreVersionInfo* Clone() const override { return new VersionInfo(*this); }
    // Reads the other side through its virtual getter, so any ScoreVersionInfo can be compared;
    // the match is on exact text, so "2.1" differs from "2.10".
    bool operator==(const ScoreVersionInfo& other) const override { return other.GetVersionInfo() == fVersion; }
    // The reference shows later SetVersionInfo calls and is valid only while this object lives.
    const std::string& GetVersionInfo() const override { return fVersion; }

private:
    std::string fVersion;
};

} // namespace AkVelmoraScore_820

#endif
