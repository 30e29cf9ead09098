#ifndef HOSTUTIL_AKPEERAKSETTINGSREADER_H
#define HOSTUTIL_AKPEERAKSETTINGSREADER_H

#include "statbase/settings/AkSettings.h"

#include <string>
#include <vector>

namespace AkTb_820 {

/// Reads the settings that decide which fields a component uses (the keys of AkSettingsTags) and
/// checks that the field lists do not contradict each other. Every operation with an error
/// pointer sets it to 0 when it reads the settings; the reader throws nothing.
class AkPeerAkSettingsReader {
public:
    /// Over the settings (not owned; they must outlive the reader).
    explicit AkPeerAkSettingsReader(const AkXML_820::AkSettings& settings) : fpSettings(&settings) {}
    /// Over no settings when null.
    explicit AkPeerAkSettingsReader(const AkXML_820::AkSettings* settings) : fpSettings(settings) {}
    virtual ~AkPeerAkSettingsReader() = default;

    /// There are settings and they hold at least one setting.
    bool IsValidAkSettings() const;
    /// use starts true and takes "UseMetaDataRole" when present; false without settings.
    bool GetMetaDataRole(bool& use, int* error) const;
    /// "InputFieldList" without repeats (the first stays); false when empty or without settings.
    bool GetInputVariables(std::vector<std::string>& list, int* error) const;
    /// "TargetField" as a list, else as one non-empty text, without repeats; false when empty.
    bool GetOutputVariables(std::vector<std::string>& list, int* error) const;
    /// "FrequencyWeightField" and "RecordID"; false without settings.
    bool GetFreqWeightVariable(std::string& name, int* error) const;
    bool GetRecordIDVariable(std::string& name, int* error) const;
    /// For a non-empty name: found says whether it is in the list or equals the name; the answer
    /// is false for an empty name or without settings.
    bool IsInputVariable(const std::string& name, bool& found) const;
    bool IsOutputVariable(const std::string& name, bool& found) const;
    bool IsFreqWeightVariable(const std::string& name, bool& found) const;
    bool IsRecordIDVariable(const std::string& name, bool& found) const;
    /// found: some name of first is in second; false (found unchanged) when either is empty.
    bool HasSameVariable(const std::vector<std::string>& first, const std::vector<std::string>& second, bool& found,
                         int* error) const;
    /// Removes later repeats; removed says whether any went; false for an empty list.
    bool FilterSameVariable(std::vector<std::string>& list, bool& removed, int* error) const;
    /// The field lists checked against each other (see the source); the first conflict's code in
    /// error. True and valid when "UseMetaDataRole" is true or absent.
    bool IsValidVariables(bool& valid, int* error) const;

private:
    using ListGetter = bool (AkPeerAkSettingsReader::*)(std::vector<std::string>&, int*) const;
    using NameGetter = bool (AkPeerAkSettingsReader::*)(std::string&, int*) const;
    // Whether a non-empty name is in the list, or equals the name, the getter reads.
    bool IsListed(const std::string& name, bool& found, ListGetter get) const;
    bool IsNamed(const std::string& name, bool& found, NameGetter get) const;

    const AkXML_820::AkSettings* fpSettings;
};

} // namespace AkTb_820

#endif
